#pragma once
// Waits that keep the GUI thread's event loop turning, for tests whose
// results arrive through queued continuations.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFuture>

namespace testwaits {

// Runs the event loop until the future has ended; false on time-out.
inline bool waitFor(const QFuture<void>& future, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Continuations queued behind the future.
    QCoreApplication::processEvents();
    return true;
}

template <typename Predicate>
bool waitUntil(Predicate done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Turns the event loop for ms milliseconds.
inline void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace testwaits
