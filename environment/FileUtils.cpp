#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

FileUtils::Stamp FileUtils::stampOf(const QString& path)
{
    Stamp stamp;
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

QString FileUtils::identityOf(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const Stamp stamp = stampOf(path);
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
    const QString folderForm = folderInfo.canonicalFilePath() + QLatin1Char('/');
    const QString pathForm = pathInfo.canonicalFilePath() + QLatin1Char('/');
    return pathForm.startsWith(folderForm, Qt::CaseSensitive);
}

QString FileUtils::expandHome(const QString& path)
{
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
