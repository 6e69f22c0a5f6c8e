#pragma once
// Writes each group that is not read-only into its own preset file in a
// folder: the file it was read from or last written to, else one named
// after the group. A group that has no file yet never takes a file that
// exists already or that another group of the list uses; it gets a
// numbered name instead ("Name 2.lumvane"). The path written is kept in
// the group. GUI thread, synchronous; the groups are not owned.

#include <QList>
#include <QString>

class PresetGroup;

class PresetDirectorySaver {
public:
    explicit PresetDirectorySaver(const QList<PresetGroup*>& groups);

    // An empty folder stands for the presets folder, which is created when
    // missing. True when every group that was to be written was written.
    bool save(const QString& folder);

    // The file a group without one would get in `folder`: the sanitised
    // name and the preset extension, numbered when that path is taken.
    static QString newFilePath(const QString& folder, const PresetGroup* group, const QStringList& taken);

private:
    QList<PresetGroup*> m_groups;
};
