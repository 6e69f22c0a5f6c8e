#pragma once
// The copies of photographs kept once the window writes over their files,
// in one folder of the session inside the cache folder. The folder is
// locked while its session runs and removed when the session ends; the
// folders of sessions that ended without removing theirs (a signal, a
// logout, a crash) are removed by the next session. A running session's
// folder is never touched.

#include <memory>

#include <QString>

class QTemporaryDir;

class ReadCopies {
public:
    ReadCopies() = delete;

    // A new empty folder for one copy inside the session's folder, which is
    // made on first use and again after a failure; null when none can be
    // made, with the cause in why.
    static std::unique_ptr<QTemporaryDir> newFolder(QString* why);
    // Removes the folders of sessions that no longer run, once a process.
    static void removeEndedSessions();
    // The session's folder; empty until one was made.
    static QString sessionFolder();
};
