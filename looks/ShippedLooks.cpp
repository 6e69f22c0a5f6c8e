/*
 * Copies each shipped look folder that the user lacks into the looks folder, one group at a time.
 * A group is built in a temporary folder and renamed at the end, so a failure part-way leaves no
 * half-filled group under its real name.
 */
#include "ShippedLooks.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

int installShippedLooks(const QString& shipped, const QString& installed)
{
    const QDir from(shipped);
    if (!from.exists())
        return 0;
    int copied = 0;
    bool failed = false;
    for (const QFileInfo& group : from.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString target = QDir(installed).filePath(group.fileName());
        // Anything of that name counts, a plain file too, so a group the user has edited is left
        // as it is.
        if (QFileInfo::exists(target))
            continue;
        // Filled beside the target under a name of its own, then renamed.
        const QString partial = QDir(installed).filePath(
            QStringLiteral(".") + group.fileName() + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128));
        // Also creates the installed folder itself when it is missing.
        bool ok = QDir().mkpath(partial);
        for (const QFileInfo& file : QDir(group.filePath()).entryInfoList(QDir::Files, QDir::Name)) {
            // The first failed copy ends the group; the remaining files would be thrown away with
            // the partial folder.
            if (!ok)
                break;
            ok = QFile::copy(file.filePath(), QDir(partial).filePath(file.fileName()));
        }
        if (ok)
            ok = QDir().rename(partial, target);
        if (!ok) {
            qWarning().noquote() << QStringLiteral("Cannot install the looks %1 into %2").arg(group.filePath(), target);
            QDir(partial).removeRecursively();
            failed = true;
            // The other groups are still tried. With two copied and one failed the result is -1,
            // yet the two stay installed.
            continue;
        }
        ++copied;
    }
    return failed ? -1 : copied;
}
