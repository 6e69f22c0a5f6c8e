#pragma once
// One named, ordered group of presets: a folder of the presets panel, the
// content of one preset file, the favourites group or a scene group from
// which scene detection takes the preset for a detected scene label.
//
// Created without a parent; whoever holds it (the preset manager, a file
// reader's caller) deletes it. The presets are shared pointers; deleting a
// group releases them. GUI thread only: signals reach listeners directly,
// presetAboutToBeRemoved while the preset is still listed, presetRemoved
// after it has left.
//
// Uids in a scene group: a root preset has a uid below 1000, variant n of
// root r has n * 1000 + r.

#include "ExpandableGroup.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QSharedPointer>
#include <QString>

class Preset;
class QXmlStreamReader;
class QXmlStreamWriter;

class PresetGroup : public ExpandableGroup {
    Q_OBJECT
public:
    // A non-empty name becomes the "user" name.
    explicit PresetGroup(const QString& name = QString());
    ~PresetGroup() override;

    // ---- Names -------------------------------------------------------------

    void setName(const QString& name, const QString& language);
    QMap<QString, QString> names() const { return m_names; }
    void setNames(const QMap<QString, QString>& names) { m_names = names; }
    // "user", else the language (null: the interface language), else "en",
    // else the smallest key, else empty text. Not trimmed.
    QString name(const QString& language) const override;

    // ---- Reading the presets -------------------------------------------------

    QList<QSharedPointer<Preset>> presets() const { return m_presets; }
    // In a scene group the root presets only; all presets otherwise.
    QList<QSharedPointer<Preset>> visiblePresets() const;
    // Entry of visiblePresets(); null outside it.
    QSharedPointer<Preset> preset(int index) const;
    // Position in visiblePresets() of the first preset equal by value; -1.
    int indexOf(const QSharedPointer<Preset>& preset) const;
    // The first preset named `name` (exactly) in `language`; "Intelligent
    // Auto" falls back to "Kestra Classic". Null when none.
    QSharedPointer<Preset> preset(const QString& name, const QString& language) const;
    // The preset for a scene label: its mapped uid, else the default uid.
    QSharedPointer<Preset> presetByGuid(int label) const;
    bool isRootCategoryPreset(const QSharedPointer<Preset>& preset) const;
    QSharedPointer<Preset> rootCategoryPreset(const QSharedPointer<Preset>& preset) const;
    QSharedPointer<Preset> subCategoryPreset(const QSharedPointer<Preset>& preset, int n) const;
    // The variant numbers of a root preset in a scene group, in list order.
    QList<int32_t> presetSubcategories(const QSharedPointer<Preset>& root) const;

    // ---- Changing the presets ------------------------------------------------

    // Index -1 appends; others are clamped to 0..count. A preset without a
    // group becomes this group's; one of another group keeps its owner.
    void insertPreset(const QSharedPointer<Preset>& preset, int index);
    void appendPreset(const QSharedPointer<Preset>& preset);
    // Emits presetAboutToBeRemoved and presetRemoved; the owner stays.
    void removePresetAt(int index);
    // The same object (not an equal one), through removePresetAt.
    void removePreset(const QSharedPointer<Preset>& preset);
    // Removes the same object without a signal and clears its owner.
    void takePreset(const QSharedPointer<Preset>& preset);
    // Replaces the list without a signal; every preset becomes this
    // group's.
    void setPresets(const QList<QSharedPointer<Preset>>& presets);

    // ---- Flags and texts ---------------------------------------------------

    bool isBuiltIn() const { return m_builtIn; }
    void setBuiltIn(bool builtIn) { m_builtIn = builtIn; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isSavedAsReadOnly() const { return m_savedAsReadOnly; }
    void setSavedAsReadOnly(bool savedAsReadOnly) { m_savedAsReadOnly = savedAsReadOnly; }
    bool isErasable() const { return m_erasable; }
    void setErasable(bool erasable) { m_erasable = erasable; }
    bool isAppendable() const { return m_appendable; }
    void setAppendable(bool appendable) { m_appendable = appendable; }
    bool isCategoryGroup() const { return m_categoryGroup; }
    // Switching it on gives every preset its sub-category (uid / 1000).
    void setCategoryGroup(bool on);
    QString uuid() const { return m_uuid; }
    void setUuid(const QString& uuid) { m_uuid = uuid; }
    // The file the group was read from or last written to; empty for a
    // group that has no file yet.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    // Whether a preset of the group has a version the writer leaves out.
    bool holdsUnwritablePresets() const;
    // What the folder saver would have written for the group when it was
    // read from its file, kept only for a group that holds unwritable
    // presets: while the group still writes the same, the user has changed
    // nothing and the file, which still holds those presets, is left alone.
    QByteArray contentAsRead() const { return m_contentAsRead; }
    void setContentAsRead(const QByteArray& content) { m_contentAsRead = content; }
    int32_t defaultUid() const { return m_defaultUid; }
    void setDefaultUid(int32_t uid) { m_defaultUid = uid; }
    QMap<int32_t, int32_t> labelsToUid() const { return m_labelsToUid; }
    void setLabelsToUid(const QMap<int32_t, int32_t>& map) { m_labelsToUid = map; }

    // ---- Scene map -----------------------------------------------------------

    // Sets the one entry uid -> uid.
    void resetMap(int uid);
    // One debug line with the map.
    void printMap() const;
    // Same model uuid and, unless this group has a default uid, the same
    // scene presets: the distinct labels of this map equal the other's uids.
    bool matchesUUIDs(const PresetGroup& other) const;

    // ---- Copy ------------------------------------------------------------------

    // A new group (caller owns) with the names, read-only flag, uuid,
    // default uid, label map and copies of the presets; other flags at
    // their initial values.
    PresetGroup* clone() const;

    // ---- XML ---------------------------------------------------------------------

    // One "group" element. Read-only markers are written unless asEditable.
    void toXml(QXmlStreamWriter& writer, bool asEditable) const;
    // Called on a "group" start element; a new group the caller owns. On a
    // reader error the group is partial; callers drop it.
    static PresetGroup* fromXml(QXmlStreamReader& reader, bool builtIn, bool withIcons);
    void writeNames(QXmlStreamWriter& writer) const;
    static QMap<QString, QString> readNames(QXmlStreamReader& reader);

signals:
    void presetAdded(QSharedPointer<Preset> preset);
    void presetAboutToBeRemoved(QSharedPointer<Preset> preset);
    void presetRemoved(QSharedPointer<Preset> preset);
    void presetChanged(QSharedPointer<Preset> preset);

private:
    void relayChanges(const QSharedPointer<Preset>& preset);
    // Ends the relay unless the preset is still listed.
    void endRelay(Preset* preset);

    bool m_builtIn = false;
    QMap<QString, QString> m_names;
    QList<QSharedPointer<Preset>> m_presets;
    bool m_readOnly = false;
    bool m_savedAsReadOnly = false;
    QString m_uuid;
    bool m_erasable = true;
    bool m_appendable = true;
    bool m_categoryGroup = false;
    QMap<int32_t, int32_t> m_labelsToUid;
    int32_t m_defaultUid = -1;
    QString m_fileName;
    QByteArray m_contentAsRead;
    QHash<Preset*, QMetaObject::Connection> m_relays;
};

// Same names, read-only flag and presets equal pair by pair in order.
bool operator==(const PresetGroup& a, const PresetGroup& b);
inline bool operator!=(const PresetGroup& a, const PresetGroup& b) { return !(a == b); }
