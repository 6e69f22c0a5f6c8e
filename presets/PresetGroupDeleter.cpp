/*
 * Compares cleaned absolute paths as text and removes the group's file only when it lies directly
 * in the given folder.
 */
#include "PresetGroupDeleter.h"

#include "Environment.h"
#include "PresetGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PresetGroupDeleter::PresetGroupDeleter(PresetGroup* group)
    : m_group(group)
{
}

bool PresetGroupDeleter::deleteGroup(const QString& folder)
{
    if (!m_group || m_group->fileName().isEmpty())
        return false;
    const QString dir = QDir::cleanPath(QFileInfo(folder.isEmpty() ? Environment::presetsLocation() : folder)
                                            .absoluteFilePath());
    const QFileInfo file(m_group->fileName());
    // A file in a subfolder has a different absolutePath and is left as well.
    if (QDir::cleanPath(file.absolutePath()) != dir)
        return false;
    return QFile::remove(file.absoluteFilePath());
}
