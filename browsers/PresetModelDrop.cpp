// Dragging a preset into another group of the catalogue.

#include "PresetModel.h"

#include "Preset.h"
#include "PresetGroup.h"
#include "PresetGroupItem.h"
#include "PresetItem.h"
#include "PresetRootItem.h"

#include <QMimeData>
#include <QPointer>

#include <limits>

namespace {

// The digits of a 64-bit address, nothing else.
bool parseAddress(const QByteArray& text, quintptr* address)
{
    // The largest 64-bit value, 18446744073709551615, has 20 digits. The loop below also refuses
    // signs and spaces, which the conversion alone would let through.
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    // The second test matters where pointers are narrower than 64 bits: a larger number would be
    // cut down to some other address. The output is written only on success.
    if (!ok || value > std::numeric_limits<quintptr>::max())
        return false;
    *address = quintptr(value);
    return true;
}

} // namespace

QStringList PresetModel::mimeTypes() const
{
    return { QString::fromLatin1(kMimeFormat) };
}

QMimeData* PresetModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !indexes.first().isValid() || indexes.first().model() != this)
        return nullptr;
    auto* data = new QMimeData;
    // A group row gets a payload too, but liveItemAt searches only the level below the groups, so
    // such a drop finds no item.
    data->setData(QString::fromLatin1(kMimeFormat), QByteArray::number(qulonglong(quintptr(itemFor(indexes.first())))));
    return data;
}

bool PresetModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex&) const
{
    return action == Qt::MoveAction && data && data->hasFormat(QString::fromLatin1(kMimeFormat));
}

PresetItem* PresetModel::liveItemAt(quintptr address) const
{
    // Only addresses are compared; nothing is reached through the number.
    for (int g = 0; g < m_rootItem->childCount(); ++g) {
        PresetCatalogItem* groupItem = m_rootItem->child(g);
        for (int p = 0; p < groupItem->childCount(); ++p) {
            PresetCatalogItem* item = groupItem->child(p);
            if (quintptr(item) == address)
                return dynamic_cast<PresetItem*>(item);
        }
    }
    return nullptr;
}

PresetItem* PresetModel::liveDraggedItem(const QMimeData* data) const
{
    quintptr address = 0;
    if (!parseAddress(data->data(QString::fromLatin1(kMimeFormat)), &address))
        return nullptr;
    return liveItemAt(address);
}

bool PresetModel::dropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    // canDropMimeData comes first because it rules out null data, which liveDraggedItem
    // dereferences. The model check must precede itemFor, which trusts the index's pointer.
    if (!canDropMimeData(data, action, row, column, parent) || !parent.isValid() || parent.model() != this)
        return false;
    // Null when the drop lands on a preset row, which is refused.
    auto* targetItem = dynamic_cast<PresetGroupItem*>(itemFor(parent));
    if (!targetItem || !targetItem->group() || !(targetItem->flags() & Qt::ItemIsDropEnabled))
        return false;

    PresetItem* dragged = liveDraggedItem(data);
    if (!dragged || !dragged->preset() || !(dragged->flags() & Qt::ItemIsDragEnabled))
        return false;
    // The cast holds because liveItemAt returns only children of group items.
    auto* sourceItem = static_cast<PresetGroupItem*>(dragged->parentItem());
    PresetGroup* source = sourceItem->group();
    PresetGroup* target = targetItem->group();
    // The groups are compared with their own operator, not by address.
    if (!source || *source == *target)
        return false;

    // This reference keeps the preset alive after its item is destroyed and while the dialog is
    // open.
    const QSharedPointer<Preset> preset = dragged->preset();
    const QSharedPointer<Preset> existing = target->preset(preset->name(QString()), QString());
    if (!existing) {
        movePreset(dragged, source, target, row);
        return true;
    }

    // The dialog runs an event loop, in which the catalogue may change:
    // afterwards everything is looked up again.
    const quintptr draggedAddress = quintptr(dragged);
    const QPointer<PresetGroup> sourceGuard(source);
    const QPointer<PresetGroup> targetGuard(target);
    const NameCollisionAnswer answer = m_nameCollisionHandler(preset, target);
    if (answer.result != 1 && answer.result != 2)
        return false;
    dragged = liveItemAt(draggedAddress);
    // The guards turn null if a group was destroyed meanwhile, so they are tested before either
    // group is used. A matching address is not enough, since a new item may have been created
    // there; it must also hold the same preset in the same source group.
    if (!sourceGuard || !targetGuard || !m_groups.contains(target) || !dragged || dragged->preset() != preset
        || static_cast<PresetGroupItem*>(dragged->parentItem())->group() != source)
        return false;

    if (answer.result == 2) {
        // Renamed before the move, so the target receives the preset, and the new row shows it,
        // under its final name.
        preset->setName(answer.newName, QStringLiteral("user"));
        movePreset(dragged, source, target, row);
        return true;
    }

    // The existing preset may have left the target during the dialog; the shared pointer keeps it
    // alive but says nothing about its place.
    if (!target->presets().contains(existing))
        return false;
    existing->copyValues(preset);
    // indexFor below starts from the preset's group, so that must be the target whatever the
    // copied values were.
    existing->setGroup(target);
    takeOutOfSource(dragged, source);
    // Refresh the row, and let the catalogue save the changed preset.
    const QModelIndex changed = indexFor(existing);
    if (changed.isValid())
        emit dataChanged(changed, changed, {});
    emit existing->changed();
    return true;
}

void PresetModel::takeOutOfSource(PresetItem* dragged, PresetGroup* source)
{
    PresetCatalogItem* sourceItem = dragged->parentItem();
    const int row = dragged->row();
    const QSharedPointer<Preset> preset = dragged->preset();
    // Item and preset both leave before endRemoveRows, so views never see the tree and the group
    // disagree. The row is read beforehand, while the item is still in its parent.
    beginRemoveRows(groupIndex(m_groups.indexOf(source)), row, row);
    sourceItem->takeChild(dragged);
    source->takePreset(preset);
    endRemoveRows();
    delete dragged;
}

void PresetModel::movePreset(PresetItem* dragged, PresetGroup* source, PresetGroup* target, int row)
{
    const QSharedPointer<Preset> preset = dragged->preset();
    // This destroys the dragged item, which is why the preset was copied out of it first.
    takeOutOfSource(dragged, source);
    // The target announces presetAdded, which adds the row.
    target->insertPreset(preset, row);
}
