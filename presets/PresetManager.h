#pragma once
// The preset catalogue: the ordered list of all preset groups, lookups of
// groups and presets, the default preset of an edition, the scene group
// from which scene detection takes presets (remembered in the settings
// "lastSdGroupName" and "lastSdModelUid"), sorted insertion of new groups,
// new preset uids, and the change signals of every group passed on as its
// own.
//
// Owns its groups: deletes them when they are replaced, removed or when
// the catalogue is destroyed. GUI thread only; signals reach listeners
// directly, presetGroupsChanged while the old groups still exist.

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <functional>

class Preset;
class PresetGroup;
class QVXMParams;

class PresetManager : public QObject {
    Q_OBJECT
public:
    using GroupTransformation = std::function<QList<PresetGroup*>(const QList<PresetGroup*>&)>;

    explicit PresetManager(QObject* parent = nullptr);
    ~PresetManager() override;

    // ---- Lookups (null when not found) -------------------------------------

    QList<PresetGroup*> groups() const { return m_groups; }
    // The first group whose name in the interface language (the user's name
    // first) is exactly `name`.
    PresetGroup* group(const QString& name) const;
    PresetGroup* findGroup(const QString& name) const { return group(name); }
    PresetGroup* groupByUuid(const QString& uuid) const;
    // The first preset of that name over the groups in order.
    QSharedPointer<Preset> preset(const QString& name) const;
    QSharedPointer<Preset> presetInGroup(const QString& groupName, const QString& presetName) const;
    // The first preset of the first group, visible or not.
    QSharedPointer<Preset> theVeryFirstPreset() const;
    // The first preset whose stack equals `params`.
    QSharedPointer<Preset> findMatchingToParams(const QVXMParams* params) const;
    // The engine-brand editions' default, else theVeryFirstPreset().
    QSharedPointer<Preset> defaultPresetForProduct(const char* productId) const;
    // The scene group's preset for the label, else the edition's default.
    QSharedPointer<Preset> presetForCategory(int label) const;
    PresetGroup* categoryPresetGroup() const { return m_categoryPresetGroup; }
    // Whether the user has a scene group of their own (not read-only).
    bool hasUserCategoryGroup() const;
    QString modelUuid() const { return m_modelUuid; }
    // 1 + the largest preset uid (at least 0) of all groups.
    int generatePresetUid() const;

    // ---- Changes ---------------------------------------------------------------

    // Stores the group (one of groups(), or null), remembers it in the
    // settings, updates the skin-tone need and emits
    // categoryPresetGroupChanged.
    void setCategoryPresetGroup(PresetGroup* group);
    // Takes the new groups and deletes the old ones, after
    // presetGroupsChanged. The list must not hold old groups. A scene group
    // among the old ones is let go first.
    void setPresetGroups(QList<PresetGroup*> groups);
    // Applied by setPresetGroups to every incoming list; empty removes it.
    void setPresetGroupTransformation(const GroupTransformation& transformation)
    {
        m_groupTransformation = transformation;
    }
    void setModelUuid(const QString& uuid) { m_modelUuid = uuid; }

public slots:
    // Each takes ownership of an added group, or deletes a removed one.
    void sortedAddGroup(PresetGroup* group);
    void appendGroup(PresetGroup* group);
    // position is clamped to 0..count.
    void insertGroup(PresetGroup* group, int position);
    // Deletes the group's file from the presets folder too.
    void removeGroup(PresetGroup* group);

signals:
    void activePresetChanged(Preset* preset);
    void presetGroupsChanged(QList<PresetGroup*> groups);
    void presetAdded(QSharedPointer<Preset> preset);
    void presetChanged(QSharedPointer<Preset> preset);
    void presetAboutToBeRemoved(QSharedPointer<Preset> preset);
    void presetRemoved(QSharedPointer<Preset> preset);
    void presetGroupAdded(PresetGroup* group, int position);
    void presetGroupAboutToBeRemoved(PresetGroup* presetGroup);
    void categoryPresetGroupChanged(PresetGroup* currentGroup);

private:
    void relayPresetSignals(PresetGroup* group);
    // Appendable without a uuid; a scene group with a uuid of a known model.
    static void applyGroupKind(PresetGroup* group);

    PresetGroup* m_categoryPresetGroup = nullptr;
    QList<PresetGroup*> m_groups;
    QString m_modelUuid;
    GroupTransformation m_groupTransformation;
};
