/*
 * Walks a looks folder and its subfolders and gathers the look groups found there. A folder gives
 * a LookFile when it has a localize.xml, else a folder group when it holds cube files, else
 * nothing. groups() joins both lists, those from XML first. The GUID functions work on text alone
 * and do not depend on load().
 */
#include "LookDirectoryLoader.h"

#include "BuiltinLookIds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "Environment.h"
#include "LookFile.h"
#include "LookGroup.h"

namespace {

const QString kLocalizeFile = QStringLiteral("/localize.xml");

} // namespace

LookDirectoryLoader::LookDirectoryLoader(const QString& rootFolder)
    : m_rootFolder(rootFolder.isEmpty() ? Environment::looksLocation() : rootFolder)
{
}

void LookDirectoryLoader::load(const QString& prefix)
{
    const QFileInfo root(m_rootFolder);
    // "/data/looks" gives base "/data" and relative names such as "looks/Film"; with a trailing
    // slash the base is "/data/looks" and the name "Film". These names enter the GUID text.
    const QString baseFolder = root.dir().absolutePath();
    if (!root.isDir())
        return;
    // The iterator below yields subfolders only, so the root is loaded separately.
    loadFolder(m_rootFolder, baseFolder, root.fileName(), prefix);
    const QDir base(baseFolder);
    QDirIterator it(m_rootFolder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = it.next();
        loadFolder(folder, baseFolder, base.relativeFilePath(folder), prefix);
    }
}

void LookDirectoryLoader::loadFolder(const QString& folder, const QString& baseFolder,
    const QString& relativeFolder, const QString& prefix)
{
    const QString localize = folder + kLocalizeFile;
    if (QFileInfo::exists(localize))
        m_files.append(LookFile::fromFile(localize, baseFolder, prefix));
    else if (containsCubes(folder))
        m_folderGroups.append(LookGroup::fromPath(baseFolder, relativeFolder, prefix));
}

QList<LookGroup*> LookDirectoryLoader::groups() const
{
    QList<LookGroup*> result;
    for (const LookFile* file : m_files)
        result += file->groups();
    return result + m_folderGroups;
}

QString LookDirectoryLoader::calculateGuid(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString LookDirectoryLoader::guidOfText(const QString& text)
{
    // Paths in the built-in table keep their fixed identifiers; other text gets its MD5.
    if (const char* id = builtinLookIdOfPath(text.toUtf8().constData()))
        return QString::fromLatin1(id);
    return calculateGuid(text);
}

QString LookDirectoryLoader::canonicalGuid(const QString& guid)
{
    const QByteArray latin = guid.toLatin1();
    const char* id = canonicalBuiltinLookId(latin.constData());
    // An unchanged pointer means nothing was replaced, so the given string is returned without a
    // conversion.
    return id == latin.constData() ? guid : QString::fromLatin1(id);
}

bool LookDirectoryLoader::containsCubes(const QString& folder)
{
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        // The comparison is case-sensitive: "a.cube" counts, "a.CUBE" does not.
        if (it.fileInfo().suffix() == QLatin1String("cube"))
            return true;
    }
    return false;
}
