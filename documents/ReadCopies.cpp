/*
 * Gives each copy its own temporary folder inside one locked folder per process, and clears away
 * the folders of processes that are gone. newFolder makes the session folder on demand through the
 * single Session object, while sessionFolder and removeEndedSessions only ask whether it was made.
 * The lock is the sign of life between processes: the sweep removes a folder only after getting
 * its lock.
 */
#include "ReadCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "Environment.h"

namespace {

const char kPrefix[] = "read-";

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The session's folder, locked through its descriptor for as long as the
// process lives: the kernel lets go of the lock however the process ends.
class Session {
public:
    ~Session()
    {
        // Removed while the lock is still held, so a sweep in another process skips the folder in
        // the meantime.
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    QString path(QString* why)
    {
        QMutexLocker lock(&m_mutex);
        if (m_path.isEmpty())
            make(why);
        return m_path;
    }

    QString made()
    {
        QMutexLocker lock(&m_mutex);
        return m_path;
    }

private:
    // Made under a hidden name and locked before it takes its name, so that
    // no other session sees it unlocked.
    void make(QString* why)
    {
        const QString cache = Environment::cacheLocation();
        if (cache.isEmpty()) {
            *why = QCoreApplication::translate("ReadCopies", "there is no cache folder");
            return;
        }
        QDir().mkpath(cache);
        // mkdtemp overwrites the six X characters in this buffer, so afterwards pattern holds the
        // real path.
        QByteArray pattern = QFile::encodeName(cache + QStringLiteral("/.") + QLatin1String(kPrefix)) + "XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            *why = QCoreApplication::translate("ReadCopies", "the cache folder %1 cannot be written: %2")
                       .arg(QDir::toNativeSeparators(cache), systemError(errno));
            return;
        }
        const QString hidden = QFile::decodeName(pattern);
        // The lock lasts while this descriptor stays open. O_CLOEXEC keeps a program started from
        // here from inheriting it and holding the lock after this process ends.
        const int fd = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The random suffix carries over: .read-a1B2c3 becomes read-a1B2c3.
        const QString named = cache + QLatin1Char('/') + QLatin1String(kPrefix) + hidden.right(6);
        // The lock belongs to the opened folder and not to its name, so it survives the rename.
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0
            || ::rename(pattern.constData(), QFile::encodeName(named).constData()) != 0) {
            *why = QCoreApplication::translate("ReadCopies", "the cache folder %1 cannot be written: %2")
                       .arg(QDir::toNativeSeparators(cache), systemError(errno));
            if (fd >= 0)
                ::close(fd);
            ::rmdir(pattern.constData());
            return;
        }
        m_fd = fd;
        m_path = named;
    }

    QMutex m_mutex;
    QString m_path;
    int m_fd = -1;
};

Session& session()
{
    static Session instance;
    return instance;
}

} // namespace

std::unique_ptr<QTemporaryDir> ReadCopies::newFolder(QString* why)
{
    QString cause;
    const QString folder = session().path(&cause);
    if (folder.isEmpty()) {
        if (why)
            *why = cause;
        return nullptr;
    }
    // QTemporaryDir deletes its folder when destroyed, so the copy lasts as long as the caller
    // keeps the returned pointer.
    auto copy = std::make_unique<QTemporaryDir>(folder + QStringLiteral("/XXXXXX"));
    if (!copy->isValid()) {
        if (why)
            *why = QCoreApplication::translate("ReadCopies", "the folder %1 cannot be written: %2")
                       .arg(QDir::toNativeSeparators(folder), copy->errorString());
        return nullptr;
    }
    return copy;
}

void ReadCopies::removeEndedSessions()
{
    // The initialiser of a static local runs once; later calls find it done and skip the sweep.
    static const bool removed = [] {
        const QString cache = Environment::cacheLocation();
        if (cache.isEmpty())
            return true;
        // made() is used because path() would create a folder just for the comparison.
        const QString own = session().made();
        const QDir dir(cache);
        // The pattern read-* does not match .read-*, so a folder that is still being set up is not
        // listed.
        const QStringList folders = dir.entryList({ QLatin1String(kPrefix) + QLatin1Char('*') },
            QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
        for (const QString& name : folders) {
            const QString folder = dir.filePath(name);
            if (folder == own)
                continue;
            const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            // Held: its session still runs.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                qInfo().noquote() << QStringLiteral("removing the copies of an ended session: %1").arg(folder);
                QDir(folder).removeRecursively();
            }
            ::close(fd);
        }
        return true;
    }();
    Q_UNUSED(removed);
}

QString ReadCopies::sessionFolder()
{
    return session().made();
}
