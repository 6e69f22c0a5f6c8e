/*
 * Walks the group list twice: the first pass collects the paths in use, the second picks a path
 * for each writable group, writes it through a PresetFile holding just that group and records the
 * path in the group. One failed write makes the result false but does not stop the others. A group
 * that carries its content as read is compared first and keeps its file when nothing has changed.
 */
#include "PresetDirectorySaver.h"

#include "Environment.h"
#include "PresetFile.h"
#include "PresetFileNameSanitizer.h"
#include "PresetGroup.h"
#include "PresetXmlValues.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Absolute and normalised, because paths are compared as text in taken.contains(): "a/../b" and
// "b" must come out the same.
QString cleanPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

PresetDirectorySaver::PresetDirectorySaver(const QList<PresetGroup*>& groups)
    : m_groups(groups)
{
}

QString PresetDirectorySaver::newFilePath(const QString& folder, const PresetGroup* group, const QStringList& taken)
{
    const QDir dir(folder);
    const QString base = PresetFileNameSanitizer::sanitizeFileName(group->name(QString()));
    const QString extension = Environment::presetExtension();
    QString path = cleanPath(dir.filePath(base + extension));
    // With "Night" and "Night 2" taken, n runs to 3 and the path ends in "Night 3" plus the
    // extension. The list covers paths given out earlier in the same save, the disk check covers
    // files no group knows.
    for (int n = 2; taken.contains(path) || QFileInfo::exists(path); ++n)
        path = cleanPath(dir.filePath(QStringLiteral("%1 %2").arg(base).arg(n) + extension));
    return path;
}

bool PresetDirectorySaver::save(const QString& folder)
{
    const QString dir = folder.isEmpty() ? Environment::presetsLocation() : folder;
    bool result = true;

    // Files that belong to groups already; a group without a file of its
    // own must not overwrite one of them.
    QStringList taken;
    for (const PresetGroup* group : qAsConst(m_groups))
        if (!group->isReadOnly() && !group->fileName().isEmpty())
            taken << cleanPath(group->fileName());

    bool folderReady = false;
    for (PresetGroup* group : qAsConst(m_groups)) {
        if (group->isReadOnly()) {
            qCDebug(lcPresetFile).noquote() << "  skipping writing for read only group" << group->name(QString());
            continue;
        }
        // Done at the first writable group, so a list of read-only groups creates no folder.
        if (!folderReady)
            folderReady = QDir().mkpath(dir);
        QString path = group->fileName();
        if (path.isEmpty()) {
            path = newFilePath(dir, group, taken);
            taken << path;
        }
        PresetFile file;
        file.setGroups({ group });
        if (!group->contentAsRead().isEmpty() && file.content(true) == group->contentAsRead()) {
            qCDebug(lcPresetFile).noquote() << "  keeping the file of unchanged group" << group->name(QString());
            continue;
        }
        const bool written = file.save(path, true);
        qCDebug(lcPresetFile).noquote() << "  + saving group" << group->name(QString());
        if (written) {
            group->setFileName(path);
            group->setContentAsRead(QByteArray()); // the file no longer holds what the writer leaves out
        }
        else
            result = false;
    }
    return result;
}
