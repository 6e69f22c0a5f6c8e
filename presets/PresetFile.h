#pragma once
// A preset file as a whole: XML whose root is "lumvaneProfiles" in the
// product build and "profiles" in the other editions, holding groups and
// presets outside groups. A file with the other build's root reads as
// empty.
//
// A plain value; copies share the listed objects. The file never deletes
// its groups: whoever reads a file owns the groups read. Runs on the
// calling thread.

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

class Preset;
class PresetGroup;

class PresetFile {
public:
    PresetFile() = default;

    QList<PresetGroup*> groups() const { return m_groups; }
    void setGroups(const QList<PresetGroup*>& groups) { m_groups = groups; }
    QList<QSharedPointer<Preset>> ungroupedPresets() const { return m_ungroupedPresets; }
    void setUngroupedPresets(const QList<QSharedPointer<Preset>>& presets) { m_ungroupedPresets = presets; }
    void appendUngroupedPreset(const QSharedPointer<Preset>& preset) { m_ungroupedPresets << preset; }
    // The path the file was read from by a folder reader; empty otherwise.
    QString loadedPath() const { return m_loadedPath; }
    void setLoadedPath(const QString& path) { m_loadedPath = path; }

    // Whether the last read stopped at an error (malformed or truncated XML,
    // a preset of a version this build cannot hold); what was read before
    // stays. errorString() says why.
    bool hasError() const { return m_hasError; }
    QString errorString() const { return m_errorString; }

    // Writes the groups, then the ungrouped presets, replacing the file
    // only once the whole document is written. False when the file cannot
    // be written; the old file is then left as it was.
    bool save(const QString& path, bool asEditable) const;
    // The document save writes.
    QByteArray content(bool asEditable) const;

    static QString profilesElementName();

    // Reads a file; an empty file object when it cannot be opened. Scene
    // groups (with a uuid) are dropped while no scene-detection engine is
    // installed.
    static PresetFile fromFile(const QString& path, bool builtIn, bool withIcons);

    // A new group (caller owns) named `name` under "user", sharing the
    // ungrouped presets.
    PresetGroup* ungroupedAsGroup(const QString& name) const;
    // The first ungrouped preset of that name, else the first found in the
    // groups in order; null when none.
    QSharedPointer<Preset> preset(const QString& name) const;
    void removeUngroupedPreset(const QString& name);
    // The ungrouped preset of that name, or else that name's preset in every
    // group.
    void removePreset(const QString& name);

private:
    QList<PresetGroup*> m_groups;
    QList<QSharedPointer<Preset>> m_ungroupedPresets;
    QString m_loadedPath;
    bool m_hasError = false;
    QString m_errorString;
};
