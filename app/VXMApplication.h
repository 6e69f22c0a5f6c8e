#pragma once
// The standalone program's application object: the single-instance
// application (secondaries allowed, one primary per user, 1000 ms election
// time-out, elected at once or when asked) that also passes the desktop's
// requests to open a file on as a signal.

#include <QString>

#include "SingleApplication.h"

class VXMApplication : public SingleApplication {
    Q_OBJECT
public:
    VXMApplication(int& argc, char** argv, Election election = Election::Now);

    // A file-open event emits requestOpenFile; every event then goes on to
    // QApplication::event, whose answer is returned.
    bool event(QEvent* event) override;

signals:
    void requestOpenFile(QString& fileName);
};
