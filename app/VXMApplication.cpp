/*
 * Turns a file-open event into a signal; the constant bounds each wait of the election, first for
 * the lock, then for the probe.
 */
#include "VXMApplication.h"

#include <QFileOpenEvent>

namespace {

const int kElectionTimeoutMs = 1000;

} // namespace

VXMApplication::VXMApplication(int& argc, char** argv, Election election)
    : SingleApplication(argc, argv, kElectionTimeoutMs, election)
{
}

bool VXMApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        QString file = static_cast<QFileOpenEvent*>(event)->file();
        emit requestOpenFile(file);
    }
    return SingleApplication::event(event);
}
