// The session's folder of copies: made as soon as the cache folder can be
// written, also after a failure; the folders of ended sessions are removed,
// those of running ones (this one's too, when another process sweeps) and
// anything else in the cache are not.
#include "ReadCopies.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Environment.h"

namespace {

// True if the file could be opened and took the whole content; it is closed on return.
bool putFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// A first failure must not stick: once the obstacle is gone, the next request makes the folder.
TEST(ReadCopies, TheSessionFolderIsMadeOnceTheCacheCanBeWritten)
{
    const QString cache = Environment::cacheLocation();
    ASSERT_FALSE(cache.isEmpty());
    QDir(cache).removeRecursively();
    QDir().mkpath(QFileInfo(cache).absolutePath());
    // A plain file at the cache path blocks the creation of the folder for any user, root
    // included, which removing write permission would not.
    ASSERT_TRUE(putFile(cache, "not a folder"));

    QString why;
    EXPECT_EQ(ReadCopies::newFolder(&why), nullptr);
    EXPECT_TRUE(why.contains(QStringLiteral("cannot be written"))) << why.toStdString();
    // The failed attempt must not leave a session path that callers could take for a usable
    // folder.
    EXPECT_TRUE(ReadCopies::sessionFolder().isEmpty());

    ASSERT_TRUE(QFile::remove(cache));
    why.clear();
    const std::unique_ptr<QTemporaryDir> folder = ReadCopies::newFolder(&why);
    ASSERT_NE(folder, nullptr) << why.toStdString();
    EXPECT_TRUE(folder->isValid());
    const QString session = ReadCopies::sessionFolder();
    EXPECT_TRUE(session.startsWith(cache + QStringLiteral("/read-"))) << session.toStdString();
    EXPECT_TRUE(folder->path().startsWith(session + QLatin1Char('/')));
}

TEST(ReadCopies, OnlyTheFoldersOfEndedSessionsAreRemoved)
{
    const QString cache = Environment::cacheLocation();
    ASSERT_TRUE(QDir().mkpath(cache));
    QString why;
    // Makes this process a running session before the sweep, so its own folder is there to be
    // spared.
    const std::unique_ptr<QTemporaryDir> own = ReadCopies::newFolder(&why);
    ASSERT_NE(own, nullptr) << why.toStdString();
    ASSERT_TRUE(putFile(own->filePath(QStringLiteral("a.jpg")), "ours"));
    const QDir dir(cache);
    // The first has the prefix and no lock, the second will be locked by the child, and the third
    // lacks the prefix. The nested file means that removal has to be recursive.
    for (const char* name : { "read-ended1", "read-running", "other" }) {
        ASSERT_TRUE(dir.mkpath(QLatin1String(name) + QStringLiteral("/x")));
        ASSERT_TRUE(putFile(dir.filePath(QLatin1String(name) + QStringLiteral("/x/photo.jpg")), "copy"));
    }

    // Another session that runs: it holds its folder's lock.
    int ready[2], done[2];
    // One pipe tells the parent that the lock is held; the other keeps the child alive until the
    // parent closes it.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    // Encoded before the fork, so the child needs nothing but system calls.
    const QByteArray running = QFile::encodeName(dir.filePath(QStringLiteral("read-running")));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child closes its copy of the write end of done; with that copy open, its read would
    // never see the end of the pipe.
    if (child == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        const int fd = ::open(running.constData(), O_RDONLY | O_DIRECTORY);
        // The lock belongs to this open descriptor and lasts until the child exits.
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1)
            ::_exit(1);
        char end;
        ::read(done[0], &end, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char ok = 0;
    // Waits for the child's answer; without it the sweep could run before the lock is taken and
    // remove the folder.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');

    // Must run before done is closed, as closing it ends the child and frees its lock.
    ReadCopies::removeEndedSessions();
    ::close(done[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);

    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("read-ended1")))) << "an ended session's copies";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("read-running/x/photo.jpg"))))
        << "a running session's copies";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("other/x/photo.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(own->filePath(QStringLiteral("a.jpg")))) << "this session's own";
}

// Another session that starts sweeps in a process of its own: it removes
// the folders of ended sessions, never this running session's.
TEST(ReadCopies, AnotherSessionsSweepLeavesThisSessionsFolder)
{
    const QString cache = Environment::cacheLocation();
    ASSERT_TRUE(QDir().mkpath(cache));
    QString why;
    const std::unique_ptr<QTemporaryDir> own = ReadCopies::newFolder(&why);
    ASSERT_NE(own, nullptr) << why.toStdString();
    const QString ours = own->filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(putFile(ours, "ours"));
    const QDir dir(cache);
    ASSERT_TRUE(dir.mkpath(QStringLiteral("read-ended2/x")));

    // A separate process has no memory of this session's folder, so it has to see from outside
    // that the session is running.
    QProcess sweep;
    // Errors go to the test's own error output, so standard output holds just the printed path.
    sweep.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sweep.start(QStringLiteral(SWEEPER_PATH),
        { QCoreApplication::organizationName(), QCoreApplication::applicationName() });
    ASSERT_TRUE(sweep.waitForFinished(30000));
    EXPECT_EQ(sweep.exitCode(), 0);
    // If the sweeper used another cache folder, this session's copies would survive without having
    // been tested.
    EXPECT_EQ(QFile::decodeName(sweep.readAllStandardOutput().trimmed()), cache) << "the same cache folder";

    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("read-ended2")))) << "an ended session's folder";
    EXPECT_TRUE(QFileInfo::exists(ours)) << "this session's own";
}
