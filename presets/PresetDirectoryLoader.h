#pragma once
// Reads every entry directly in a folder as a preset file. Entries that are
// not preset files (subfolders, other files, a file with the other
// edition's root) give no groups. A file that stops at a reader error
// gives no groups either, so that none of its groups is written back over
// it; it is logged and left alone. GUI thread, synchronous.

#include <QList>
#include <QSharedPointer>
#include <QString>

#include "PresetFile.h"

class Preset;
class PresetGroup;

class PresetDirectoryLoader {
public:
    // An empty folder stands for the presets folder.
    explicit PresetDirectoryLoader(const QString& folder = QString());

    void load();
    // The groups of every file read, file by file and in file order within
    // a file, each with its file's path as file name. The caller owns them.
    QList<PresetGroup*> groups() const;
    // The first preset of that name over the files read.
    QSharedPointer<Preset> preset(const QString& name) const;
    QList<PresetFile> files() const { return m_files; }

private:
    QString m_folder;
    QList<PresetFile> m_files;
};
