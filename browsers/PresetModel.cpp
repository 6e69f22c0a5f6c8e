// The catalogue tree, its roles and the group list.

#include "PresetModel.h"

#include "CategoryBroadcaster.h"
#include "Environment.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetGroupItem.h"
#include "PresetItem.h"
#include "PresetNameCollisionDialog.h"
#include "PresetRootItem.h"
#include "ThumbnailProcessor.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace {

// Built on the first call and then shared, as is the brush below, so data() constructs no new
// colour for each row it highlights.
const QColor& orange()
{
    static const QColor color(QStringLiteral("#F95A00"));
    return color;
}

const QBrush& orangeBrush()
{
    static const QBrush brush(orange());
    return brush;
}

// Built-in groups stand out while scene detection can pick from them.
bool highlighted(const PresetGroup* group)
{
    // The engine is asked for at each call and nothing is cached; a view shows a change only once
    // it asks for the row's data again.
    return group && group->isBuiltIn() && Environment::aiEngine() != nullptr;
}

// The default collision handler. exec() blocks in its own event loop and its result becomes the
// answer as it is; dropMimeData acts on 1 and 2 only, so any other result leaves both groups as
// they were.
PresetModel::NameCollisionAnswer askWithDialog(const QSharedPointer<Preset>& dragged, PresetGroup* target)
{
    PresetNameCollisionDialog dialog(dragged, target, nullptr);
    PresetModel::NameCollisionAnswer answer;
    answer.result = dialog.exec();
    answer.newName = dialog.newName();
    return answer;
}

} // namespace

const char* const PresetModel::kMimeFormat = "VXMPresetModel";

PresetModel::PresetModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_rootItem(new PresetRootItem)
    , m_nameCollisionHandler(&askWithDialog)
{
    // The setup calls the virtual makeThumbnailProcessor, which during construction reaches this
    // class's version; an override takes effect from the next setup on.
    setupThumbnailProcessor(nullptr);
    connect(CategoryBroadcaster::instance(), &CategoryBroadcaster::currentPresetsChanged, this,
        &PresetModel::categoryPresetsChanged);
}

PresetModel::~PresetModel()
{
    if (m_thumbnailProcessor)
        m_thumbnailProcessor->stop(true);
    delete m_rootItem;
}

// ---- Item model ---------------------------------------------------------------

PresetCatalogItem* PresetModel::itemFor(const QModelIndex& index) const
{
    // An invalid index stands for the root, so callers need no special case for top-level rows.
    // The cast is unchecked: an index of another model must be turned away before it gets here, as
    // setFavorite and dropMimeData do.
    return index.isValid() ? static_cast<PresetCatalogItem*>(index.internalPointer()) : m_rootItem;
}

QModelIndex PresetModel::groupIndex(int row) const
{
    return index(row, 0, QModelIndex());
}

QModelIndex PresetModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex compares row and column with rowCount and columnCount, so child() is asked only for
    // rows that exist; row -1, for example, gives an invalid index.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, itemFor(parent)->child(row));
}

QModelIndex PresetModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    // The root has no index of its own, so a group row's parent is the invalid index. A preset in
    // the second group gets the index (1, 0) of that group's item.
    PresetCatalogItem* parentItem = itemFor(index)->parentItem();
    if (!parentItem || parentItem == m_rootItem)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int PresetModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, the usual convention for Qt tree models.
    if (parent.column() > 0)
        return 0;
    return itemFor(parent)->childCount();
}

int PresetModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant PresetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    PresetCatalogItem* item = itemFor(index);
    // Null for a preset row, which then has no value for the roles that only groups answer.
    auto* groupItem = dynamic_cast<PresetGroupItem*>(item);
    switch (role) {
    case Qt::DisplayRole:
        return item->displayData();
    case Qt::DecorationRole:
        return item->icon();
    case Qt::ToolTipRole:
        return item->toolTipData();
    case Qt::ForegroundRole:
        return groupItem && highlighted(groupItem->group()) ? QVariant(orangeBrush()) : QVariant();
    case CatalogItemRole:
        // The pointer is converted from PresetCatalogItem*, so a reader must cast it back to
        // exactly that type before going on to a derived one.
        return QVariant::fromValue(static_cast<void*>(item));
    case CatalogObjectRole:
        if (groupItem)
            return QVariant::fromValue(groupItem->group());
        if (auto* presetItem = dynamic_cast<PresetItem*>(item))
            return QVariant::fromValue(presetItem->preset().data());
        return QVariant();
    case BuiltInGroupRole:
        return groupItem && highlighted(groupItem->group()) ? QVariant(true) : QVariant();
    default:
        return QVariant();
    }
}

bool PresetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    if (!itemFor(index)->setDisplayData(value))
        return false;
    // An empty role list tells views that any role may have changed. A value the item refuses has
    // returned above without a signal.
    emit dataChanged(index, index, {});
    return true;
}

Qt::ItemFlags PresetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? itemFor(index)->flags() : Qt::NoItemFlags;
}

void PresetModel::setNameCollisionHandler(NameCollisionHandler handler)
{
    m_nameCollisionHandler = handler ? std::move(handler) : NameCollisionHandler(&askWithDialog);
}

// ---- Groups and presets ---------------------------------------------------------

void PresetModel::followGroup(PresetGroup* group)
{
    // Dropping earlier connections first makes a second follow harmless; with two connections each
    // added preset would be handled twice.
    unfollowGroup(group);
    connect(group, &PresetGroup::presetAdded, this, &PresetModel::presetAdded);
    connect(group, &ExpandableGroup::statusChanged, this, [this, group](bool open) { groupStatusChanged(group, open); });
}

void PresetModel::unfollowGroup(PresetGroup* group)
{
    // Cuts every connection from the group to this model, including the lambda on statusChanged,
    // which has no name to disconnect by. The group must still be alive.
    disconnect(group, nullptr, this, nullptr);
}

void PresetModel::appendPresetItems(PresetGroupItem* item, PresetGroup* group)
{
    // Only root presets get a row. indexFor leads the others to the row of their root preset.
    for (const QSharedPointer<Preset>& preset : group->presets())
        if (group->isRootCategoryPreset(preset))
            item->appendChild(new PresetItem(preset));
}

void PresetModel::setPresetGroups(QList<PresetGroup*> groups)
{
    // The loops below dereference each entry, and other methods rely on m_groups holding no null.
    groups.removeAll(nullptr);
    beginResetModel();
    // This runs over the old list, so the groups shown until now must still exist when the new
    // ones are set.
    for (PresetGroup* group : qAsConst(m_groups))
        unfollowGroup(group);
    m_groups = groups;
    // Groups no longer shown may be deleted soon; forget them.
    for (auto it = m_thumbnailedGroups.begin(); it != m_thumbnailedGroups.end();)
        it = m_groups.contains(*it) ? std::next(it) : m_thumbnailedGroups.erase(it);
    // Indexes carry raw item pointers, so the old tree may go only inside the reset, which makes
    // views discard the indexes they hold.
    delete m_rootItem;
    m_rootItem = new PresetRootItem;
    for (PresetGroup* group : qAsConst(m_groups)) {
        followGroup(group);
        auto* item = new PresetGroupItem(group);
        m_rootItem->appendChild(item);
        appendPresetItems(item, group);
    }
    endResetModel();
}

void PresetModel::insertPresetGroup(PresetGroup* group, int row)
{
    if (!group || m_groups.contains(group))
        return;
    // With three groups, row 7 becomes 3, which appends, and row -1 becomes 0.
    row = std::clamp(row, 0, int(m_groups.size()));
    beginInsertRows(QModelIndex(), row, row);
    // m_groups and the root's children run in parallel: group n belongs to child n. Lookups take a
    // row from one and use it in the other, so both must change together.
    m_groups.insert(row, group);
    auto* item = new PresetGroupItem(group);
    m_rootItem->insertChild(row, item);
    followGroup(group);
    // Filled before endInsertRows, so the group appears complete and its presets need no insert
    // signals of their own.
    appendPresetItems(item, group);
    endInsertRows();
}

void PresetModel::appendPresetGroup(PresetGroup* group)
{
    insertPresetGroup(group, m_groups.size());
}

void PresetModel::prependPresetGroup(PresetGroup* group)
{
    insertPresetGroup(group, 0);
}

void PresetModel::removeGroup(PresetGroup* group)
{
    const int row = m_groups.indexOf(group);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_groups.removeAt(row);
    PresetCatalogItem* item = m_rootItem->child(row);
    m_rootItem->deleteChild(item);
    endRemoveRows();
    delete item;
    unfollowGroup(group);
    // The set holds bare addresses; a later group created at the same address would otherwise
    // count as rendered already.
    m_thumbnailedGroups.remove(group);
}

void PresetModel::removePreset(QSharedPointer<Preset> preset)
{
    if (!preset)
        return;
    // The group is read from the preset itself, so the row must be removed before the preset loses
    // its group. A preset without a row changes nothing.
    PresetGroup* group = preset->group();
    const int groupRow = m_groups.indexOf(group);
    if (!group || groupRow < 0)
        return;
    PresetCatalogItem* groupItem = m_rootItem->child(groupRow);
    PresetCatalogItem* item = groupItem->findChild(preset.data(), false);
    if (!item)
        return;
    const int row = item->row();
    beginRemoveRows(groupIndex(groupRow), row, row);
    groupItem->deleteChild(item);
    endRemoveRows();
    delete item;
}

QList<PresetGroup*> PresetModel::openPresetGroups() const
{
    QList<PresetGroup*> open;
    for (PresetGroup* group : m_groups)
        if (group->isExpanded())
            open << group;
    return open;
}

QModelIndex PresetModel::findGroup(const QString& name) const
{
    for (int row = 0; row < m_groups.size(); ++row)
        if (m_groups[row]->name(QString()) == name)
            return groupIndex(row);
    return QModelIndex();
}

PresetGroupItem* PresetModel::groupItemFor(PresetGroup* group) const
{
    const int row = m_groups.indexOf(group);
    // The cast holds because only PresetGroupItem objects are ever added directly below the root.
    return row < 0 ? nullptr : static_cast<PresetGroupItem*>(m_rootItem->child(row));
}

QModelIndex PresetModel::indexFor(QSharedPointer<Preset> preset) const
{
    if (!preset)
        return QModelIndex();
    PresetGroup* group = preset->group();
    if (!group || !m_groups.contains(group) || !group->presets().contains(preset))
        return QModelIndex();
    // If a sub-category preset's root sits at row 4 of its group, the result is row 4 below that
    // group.
    const QSharedPointer<Preset> root = group->rootCategoryPreset(preset);
    PresetCatalogItem* item = root ? m_rootItem->findChild(root.data(), true) : nullptr;
    if (!item)
        return QModelIndex();
    // The item's own row: the same as the root preset's place among the
    // shown presets, and right even when two presets are equal by value.
    return createIndex(item->row(), 0, item);
}

namespace {

void findPresetRecursive(const PresetCatalogItem* item, const QString& name, QList<QSharedPointer<Preset>>& found)
{
    if (auto* presetItem = dynamic_cast<const PresetItem*>(item)) {
        if (presetItem->preset() && presetItem->preset()->name(QString()) == name)
            found << presetItem->preset();
        // Presets are leaves here, and a group whose own name matches is not reported.
        return;
    }
    for (int row = 0; row < item->childCount(); ++row)
        findPresetRecursive(item->child(row), name, found);
}

} // namespace

QList<QSharedPointer<Preset>> PresetModel::findPreset(const QString& name) const
{
    QList<QSharedPointer<Preset>> found;
    findPresetRecursive(m_rootItem, name, found);
    return found;
}

void PresetModel::setFavorite(const QModelIndex& index, bool favorite)
{
    // Another model's internal pointer would be misread as an item of this tree.
    if (!index.isValid() || index.model() != this)
        return;
    auto* item = dynamic_cast<PresetItem*>(itemFor(index));
    if (!item || item->isFavorite() == favorite)
        return;
    item->setFavorite(favorite);
    emit dataChanged(index, index, {});
}

void PresetModel::presetAdded(QSharedPointer<Preset> preset)
{
    // The group is known only through sender(), so a direct call, which has no sender, does
    // nothing. Null is never in m_groups and gives row -1.
    auto* group = qobject_cast<PresetGroup*>(sender());
    const int groupRow = m_groups.indexOf(group);
    if (!group || groupRow < 0 || !preset)
        return;
    PresetCatalogItem* groupItem = m_rootItem->child(groupRow);
    // The preset's place among the shown presets, by identity: a preset
    // equal by value to an earlier one still gets its own place.
    int row = -1;
    if (group->isRootCategoryPreset(preset) && !groupItem->findChild(preset.data(), false)) {
        // Counts the shown presets ahead of the new one: in the order root, sub-category, root,
        // new, the count reaches 2, although the new preset is at position 3 in the group.
        int shown = 0;
        for (const QSharedPointer<Preset>& p : group->presets()) {
            if (p == preset) {
                row = shown;
                break;
            }
            if (group->isRootCategoryPreset(p))
                ++shown;
        }
    }
    if (row >= 0) {
        // The tree can hold fewer rows than the group has shown presets, for example when several
        // were added before the first signal; an insert beyond the last row would be invalid.
        row = std::min(row, groupItem->childCount());
        beginInsertRows(groupIndex(groupRow), row, row);
        groupItem->insertChild(row, new PresetItem(preset));
        endInsertRows();
    }
    enqueuePresetForProcessing(preset);
}

void PresetModel::categoryPresetsChanged(QSharedPointer<Preset>, QSharedPointer<Preset> second)
{
    // Kept even when null: computePresetsToApply then works with sub-category 0.
    m_currentCategoryPreset = second;
    if (!second)
        return;
    PresetGroup* group = second->group();
    if (!group || !m_rootItem->findChild(group, true))
        return;
    const int row = m_groups.indexOf(group);
    if (row < 0)
        return;
    const QModelIndex index = groupIndex(row);
    emit dataChanged(index, index, { Qt::ForegroundRole });
}
