/*
 * Turns each listed entry of a preset folder into a PresetFile and hands out the groups and
 * presets found there. load has to run first, because groups() and preset() only go through the
 * list it fills. They do so in the order of the folder listing, which is not sorted.
 */
#include "PresetDirectoryLoader.h"

#include "Environment.h"
#include "PresetGroup.h"
#include "PresetXmlValues.h"

#include <QDir>
#include <QFileInfo>

PresetDirectoryLoader::PresetDirectoryLoader(const QString& folder)
    : m_folder(folder.isEmpty() ? Environment::presetsLocation() : folder)
{
}

void PresetDirectoryLoader::load()
{
    const QDir dir(m_folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString path = QDir::cleanPath(entry.absoluteFilePath());
        PresetFile file = entry.isFile() ? PresetFile::fromFile(path, false, true) : PresetFile();
        if (file.hasError()) {
            qCWarning(lcPresetFile).noquote() << "Preset file" << path << "is damaged (" << file.errorString()
                                              << "); its groups are not loaded and the file is kept as it is";
            // Has to come before file is replaced, which drops the list that leads to these
            // groups.
            qDeleteAll(file.groups());
            file = PresetFile();
        }
        // Set after the replacement, so a damaged file keeps its path in the list.
        file.setLoadedPath(path);
        m_files << file;
    }
}

QList<PresetGroup*> PresetDirectoryLoader::groups() const
{
    QList<PresetGroup*> result;
    for (const PresetFile& file : m_files) {
        for (PresetGroup* group : file.groups()) {
            group->setFileName(file.loadedPath());
            result << group;
        }
    }
    return result;
}

QSharedPointer<Preset> PresetDirectoryLoader::preset(const QString& name) const
{
    // The first file that has the name wins.
    for (const PresetFile& file : m_files)
        if (QSharedPointer<Preset> found = file.preset(name))
            return found;
    return {};
}
