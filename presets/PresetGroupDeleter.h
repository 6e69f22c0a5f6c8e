#pragma once
// Removes the preset file of one group: the file it was read from or last
// written to. A group that has no file (never read from the folder nor
// written there) has nothing to remove, so another group's file that
// happens to carry its name is never touched. GUI thread, synchronous; the
// group is not owned.

#include <QString>

class PresetGroup;

class PresetGroupDeleter {
public:
    explicit PresetGroupDeleter(PresetGroup* group);

    // True when a file was removed. The folder (empty: the presets folder)
    // only bounds where the file may lie: a file name outside it is left.
    bool deleteGroup(const QString& folder = QString());

private:
    PresetGroup* m_group;
};
