#pragma once
// The item model of the preset catalogue: preset groups as top-level rows
// and their shown presets (the root presets of a scene group) below them,
// in one column. Beyond showing them it renames user groups in place,
// moves a preset into another group by drag and drop (asking what to do
// when the target already has a preset of that name), keeps favourite
// marks, follows presets added to the groups shown, keeps one group
// expanded at a time, and keeps a thumbnail per preset: the current image
// corrected with the preset, rendered by a ThumbnailProcessor group by
// group as the groups are expanded.
//
// Roles: the usual display, decoration and tool tip; the foreground of a
// built-in group (orange while a scene-detection engine is installed);
// CatalogItemRole, the item as void*; CatalogObjectRole, the PresetGroup*
// or Preset*; BuiltInGroupRole, true under the same condition as the
// foreground. Index internal pointers are the PresetCatalogItem of the row.
//
// Drag payload: the MIME format "VXMPresetModel" holding the address of
// the dragged item as decimal text. It means something only to this model
// while that item lives: a drop is taken only when the number equals the
// address of a preset item now in this model's tree, found by comparing
// numbers, so a forged or stale payload is refused and never followed.
//
// Ownership: the groups are not owned (the preset manager owns them); the
// tree is, and items taken out of it are destroyed. Groups removed from the
// model are no longer followed. GUI thread only; thumbnails arrive queued
// from the processor's pool thread.

#include <QAbstractItemModel>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include "ThumbnailInfo.h"

class Preset;
class PresetCatalogItem;
class PresetGroup;
class PresetGroupItem;
class PresetItem;
class PresetRootItem;
class QVXMPlatform;
class ThumbnailProcessor;

class PresetModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        CatalogItemRole = Qt::UserRole,
        CatalogObjectRole = Qt::UserRole + 1,
        BuiltInGroupRole = Qt::UserRole + 2,
    };

    static const char* const kMimeFormat; // "VXMPresetModel"

    // What to do with a dropped preset whose name the target group has:
    // 0 skip, 1 overwrite the existing preset, 2 add it as newName.
    struct NameCollisionAnswer {
        int result = 0;
        QString newName;
    };
    using NameCollisionHandler
        = std::function<NameCollisionAnswer(const QSharedPointer<Preset>& dragged, PresetGroup* target)>;

    explicit PresetModel(QObject* parent = nullptr);
    // Stops the thumbnail processor and waits for its running work.
    ~PresetModel() override;

    // ---- Item model ------------------------------------------------------------

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Qt::EditRole only: a user group's new name, or a PresetItem value
    // whose favourite mark, thumbnail and loading indicator the row takes.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    // The payload of the first index's item; null for no index.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // A move carrying the payload format; the payload itself is checked by
    // dropMimeData.
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) const override;
    // Moves the dragged preset into the group of parent (a group row) at
    // row (-1 appends). Refused (false, nothing changes) for a payload that
    // names no draggable preset item of this tree, a target that is no
    // writable group row, or a target equal to the preset's own group. On
    // a name collision the collision handler decides; an overwrite gives
    // the existing preset the dragged one's values and announces it.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;

    // By default a modal PresetNameCollisionDialog; tests answer it here.
    void setNameCollisionHandler(NameCollisionHandler handler);

    // ---- Groups and presets ----------------------------------------------------

    // Model reset: shows these groups (null entries are left out).
    void setPresetGroups(QList<PresetGroup*> groups);
    // row is clamped to 0..number of groups; a group shown already or null
    // is ignored.
    void insertPresetGroup(PresetGroup* group, int row);
    void appendPresetGroup(PresetGroup* group);
    void prependPresetGroup(PresetGroup* group);
    void removeGroup(PresetGroup* group);
    // Removes the preset's row while the preset is still in its group (on
    // the catalogue's presetAboutToBeRemoved).
    void removePreset(QSharedPointer<Preset> preset);

    QList<PresetGroup*> presetGroups() const { return m_groups; }
    // The expanded groups, in row order.
    QList<PresetGroup*> openPresetGroups() const;
    // The first group row whose group's name is exactly name.
    QModelIndex findGroup(const QString& name) const;
    PresetGroupItem* groupItemFor(PresetGroup* group) const;
    // The row of a preset of a shown group; a sub-category preset answers
    // with its root preset's row. Invalid otherwise.
    QModelIndex indexFor(QSharedPointer<Preset> preset) const;
    // Every shown preset of exactly that name, depth first in row order.
    QList<QSharedPointer<Preset>> findPreset(const QString& name) const;
    // Marks or unmarks the preset row at index; announces only a change.
    void setFavorite(const QModelIndex& index, bool favorite);

    // ---- Thumbnails --------------------------------------------------------------

    // A new processor on the platform (not owned; null for one of its own).
    void setupThumbnailProcessor(QVXMPlatform* platform);
    // Starts a cycle for a new source image: every thumbnail cleared, no
    // group rendered yet, a new processor loading filePath.
    void startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform);
    // Every preset of every shown group: no thumbnail, loading.
    void clearThumbnails();
    // No source image (the current one cannot be read): the processor
    // stopped, every thumbnail dropped without a loading indicator, and
    // nothing rendered until the next start.
    void dropThumbnails();
    // Stores the image scaled down to the tile's width (132 pixels times
    // the primary screen's pixel ratio); narrower images are kept as they
    // are.
    void setThumbnailForPreset(QSharedPointer<Preset> preset, const QImage& image, bool loadingIndicator);
    // Renders one preset (its first layer only).
    void enqueuePresetForProcessing(QSharedPointer<Preset> preset);
    // One job per root preset of the groups, with the variant of the
    // current category preset's sub-category where a scene group has one.
    QList<ThumbnailInfo> computePresetsToApply(QList<PresetGroup*> groups) const;

public slots:
    // From a shown group (the sender): a row for a shown preset, and its
    // thumbnail queued.
    void presetAdded(QSharedPointer<Preset> preset);
    // Keeps one group expanded (scene groups aside, which stay open) and
    // renders an expanded group's thumbnails once per source image.
    void groupStatusChanged(PresetGroup* group, bool open);
    // The source image is loaded: the jobs of the expanded groups.
    QList<ThumbnailInfo> imageLoaded();
    // A rendered thumbnail; dropped unless it is of the current source.
    void setThumbnailAsync(QVariant uid, QImage thumbnail, QString filePath, bool loadingIndicator);

protected:
    // ThumbnailProcessor::makeThumbnailProcessor; tests render on doubles.
    virtual QSharedPointer<ThumbnailProcessor> makeThumbnailProcessor(QVXMPlatform* platform);

private:
    PresetCatalogItem* itemFor(const QModelIndex& index) const;
    QModelIndex groupIndex(int row) const;
    void followGroup(PresetGroup* group);
    void unfollowGroup(PresetGroup* group);
    void appendPresetItems(PresetGroupItem* item, PresetGroup* group);
    void categoryPresetsChanged(QSharedPointer<Preset> first, QSharedPointer<Preset> second);

    // The preset item of this tree, below a group item, whose address is
    // the payload's number; null otherwise.
    PresetItem* liveDraggedItem(const QMimeData* data) const;
    PresetItem* liveItemAt(quintptr address) const;
    // Takes the dragged item out of its group row and the preset out of
    // its group, and destroys the item.
    void takeOutOfSource(PresetItem* dragged, PresetGroup* source);
    void movePreset(PresetItem* dragged, PresetGroup* source, PresetGroup* target, int row);

    PresetRootItem* m_rootItem;
    QList<PresetGroup*> m_groups;
    QSharedPointer<ThumbnailProcessor> m_thumbnailProcessor;
    QSet<PresetGroup*> m_thumbnailedGroups;
    // Set by dropThumbnails, cleared by the next start.
    bool m_noSource = false;
    // The last image scaled for the tiles, so that the source image given
    // to every preset of a group is scaled once and shared.
    qint64 m_scaledSourceKey = 0;
    QImage m_scaledThumbnail;
    QSharedPointer<Preset> m_currentCategoryPreset;
    NameCollisionHandler m_nameCollisionHandler;
};
