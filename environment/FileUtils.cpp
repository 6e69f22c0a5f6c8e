/*
 * Fingerprints files through POSIX calls and xxHash, and copies, moves and creates them through
 * Qt. Stamps taken by name and from an open descriptor come from one conversion, so they can be
 * compared with each other. Reading a file yields its stamp, digest and optional copy in a single
 * pass over one descriptor. The moving and copying calls build on the smaller helpers and pass the
 * first failure up as false. No state is kept between calls.
 */
#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace {

FileUtils::Stamp stampOfStat(const struct stat& st)
{
    FileUtils::Stamp stamp;
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

bool writeAll(int fd, const char* data, ssize_t size)
{
    // A write may take fewer bytes than asked: if 4 of 10 are written, the next round starts 4
    // bytes further on with 6 left.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

FileUtils::Stamp FileUtils::stampOf(const QString& path)
{
    struct stat st;
    // Every failure of stat gives the same stamp with exists false; contentOf tells the reasons
    // apart by errno.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Stamp();
    return stampOfStat(st);
}

FileUtils::Content FileUtils::contentOf(const QString& path, const QString& copyTo, bool* copied, QString* copyError)
{
    // Both outputs are set before the first early return, so a caller never sees values from an
    // earlier call.
    if (copied)
        *copied = false;
    if (copyError)
        copyError->clear();
    // The first reason wins: a write error is not replaced by the general text set at the end.
    const auto copyFailed = [copyError](const QString& why) {
        if (copyError && copyError->isEmpty())
            *copyError = why;
    };
    Content content;
    if (path.isEmpty())
        return content;
    // A pipe is not even opened: that alone would let its writer go. The
    // open never blocks on one put at the name since.
    const QByteArray name = QFile::encodeName(path);
    struct stat named;
    if (::stat(name.constData(), &named) == 0 && !S_ISREG(named.st_mode)) {
        content.stamp = stampOfStat(named);
        content.readError = QStringLiteral("not a regular file");
        return content;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, because the stat inside stampOf may overwrite errno.
        const int why = errno;
        content.stamp = stampOf(path);
        // Only a name that leads nowhere is gone: a link loop or a folder
        // that may not be searched keeps the system's reason.
        if (content.stamp.exists || why != ENOENT)
            content.readError = QString::fromLocal8Bit(std::strerror(why));
        return content;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        content.readError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        content.stamp = stampOf(path);
        return content;
    }
    content.stamp = stampOfStat(st);
    // Checked again on the descriptor, as the name may lead to another file since the first stat.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        content.readError = QStringLiteral("not a regular file");
        return content;
    }
    int out = -1;
    const QByteArray copyName = QFile::encodeName(copyTo);
    if (!copyTo.isEmpty()) {
        // O_EXCL makes the open fail when the name is taken, so the unlink below can only follow a
        // file created here. Mode 0600 limits access to the owner.
        out = ::open(copyName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0)
            copyFailed(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Tracked apart from ok: a failed copy stops further writes, but reading and hashing go on, so
    // the digest is still complete.
    bool copyOk = out >= 0;
    XXH3_state_t* state = XXH3_createState();
    bool ok = state && XXH3_128bits_reset(state) == XXH_OK;
    std::vector<char> buffer(1 << 20);
    while (ok) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            content.readError = QString::fromLocal8Bit(std::strerror(errno));
            ok = false;
            break;
        }
        // End of file. An empty file arrives here on its first read and still gets a digest, that
        // of no bytes, so it counts as read.
        if (got == 0)
            break;
        ok = XXH3_128bits_update(state, buffer.data(), size_t(got)) == XXH_OK;
        if (copyOk) {
            copyOk = writeAll(out, buffer.data(), got);
            if (!copyOk)
                copyFailed(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    ::close(fd);
    if (ok) {
        XXH128_canonical_t canonical;
        // The canonical form has a fixed byte order, so the 16 digest bytes do not depend on the
        // machine.
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state));
        content.digest = QByteArray(reinterpret_cast<const char*>(canonical.digest), int(sizeof(canonical.digest)));
    }
    XXH3_freeState(state);
    if (out >= 0) {
        // Closing can report a write error that was delayed until now, so its result counts
        // towards the copy.
        const bool closed = ::close(out) == 0;
        if (!closed)
            copyFailed(QString::fromLocal8Bit(std::strerror(errno)));
        copyOk = copyOk && closed && ok;
        if (!copyOk) {
            copyFailed(QStringLiteral("the file could not be read"));
            ::unlink(copyName.constData());
        }
    }
    if (copied)
        *copied = copyOk;
    return content;
}

QString FileUtils::identityOf(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const Stamp stamp = stampOf(path);
    // Device 2049 and inode 77 give "file:2049:77"; the differing prefixes keep this form apart
    // from the name form below.
    if (stamp.exists)
        return QStringLiteral("file:%1:%2").arg(stamp.device).arg(stamp.inode);
    return QStringLiteral("name:") + QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool FileUtils::mkdirForFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QDir dir = QFileInfo(path).dir();
    if (dir.exists())
        return true;
    return QDir().mkpath(dir.absolutePath());
}

bool FileUtils::forceRename(const QString& from, const QString& to)
{
    // QFile::rename refuses an existing target, so that has to go first.
    if (QFileInfo::exists(to) && !QFile::remove(to))
        return false;
    return QFile::rename(from, to);
}

bool FileUtils::forcedMoveFile(const QString& from, const QString& to)
{
    if (!mkdirForFile(to))
        return false;
    return forceRename(from, to);
}

bool FileUtils::cp(const QString& source, const QString& targetFolder)
{
    const QFileInfo info(source);
    if (info.isDir())
        return copyDirectory(source, targetFolder);
    if (info.isFile()) {
        if (!QDir().mkpath(targetFolder))
            return false;
        return QFile::copy(source, targetFolder + QLatin1Char('/') + info.fileName());
    }
    return false;
}

bool FileUtils::copyDir(const QString& source, const QString& targetFolder, bool overwrite)
{
    const QDir sourceDir(source);
    if (!QFileInfo(source).isDir())
        return false;
    // Source "/a/photos" and target "/b" give "/b/photos". The recursion passes this root as its
    // target, so a subfolder "x" lands in "/b/photos/x".
    const QString root = targetFolder + QLatin1Char('/') + sourceDir.dirName();
    if (!QDir().mkpath(root))
        return false;
    const QFileInfoList entries = sourceDir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!copyDir(source + QLatin1Char('/') + entry.fileName(), root, overwrite))
                return false;
        } else if (entry.isFile()) {
            const QString target = root + QLatin1Char('/') + entry.fileName();
            // The result of the removal needs no check: if the target is still there, QFile::copy
            // fails and ends the walk.
            if (overwrite && QFileInfo::exists(target))
                QFile::remove(target);
            if (!QFile::copy(entry.absoluteFilePath(), target))
                return false;
        }
    }
    return true;
}

bool FileUtils::copyDirectory(const QString& source, const QString& targetFolder)
{
    return copyDir(source, targetFolder, false);
}

QString FileUtils::relativePath(const QString& folder, const QString& path)
{
    return QDir(folder).relativeFilePath(path);
}

bool FileUtils::directoryContains(const QString& folder, const QString& path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo folderInfo(folder);
    const QFileInfo pathInfo(path);
    if (!folderInfo.isDir() || !pathInfo.isDir())
        return false;
    // The added slash makes the prefix end at a folder name: "/a/bc/" does not start with "/a/b/",
    // while a folder still matches itself.
    const QString folderForm = folderInfo.canonicalFilePath() + QLatin1Char('/');
    const QString pathForm = pathInfo.canonicalFilePath() + QLatin1Char('/');
    return pathForm.startsWith(folderForm, Qt::CaseSensitive);
}

QString FileUtils::expandHome(const QString& path)
{
    // Dropping only the tilde keeps the slash as separator; "~" alone and "~name/x" come back
    // unchanged.
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

bool FileUtils::touchFile(const QString& path)
{
    if (!mkdirForFile(path))
        return false;
    QFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    file.close();
    return opened;
}
