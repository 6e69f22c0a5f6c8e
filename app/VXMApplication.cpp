#include "VXMApplication.h"

#include <QFileOpenEvent>

namespace {

const int kElectionTimeoutMs = 1000;

} // namespace

VXMApplication::VXMApplication(int& argc, char** argv)
    : SingleApplication(argc, argv, kElectionTimeoutMs)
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
