#include "LooksModel.h"

#include "Look.h"
#include "LookGroup.h"

#include <QStandardItem>

#include <algorithm>

namespace {

const int kNameRole = Qt::UserRole;
const int kObjectRole = Qt::UserRole + 1;

QStandardItem* makeRow(const QString& name, const QVariant& object)
{
    auto* item = new QStandardItem(name);
    item->setToolTip(name);
    item->setData(name, kNameRole);
    item->setData(object, kObjectRole);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

LooksModel::LooksModel(QObject* parent)
    : QStandardItemModel(parent)
{
}

void LooksModel::setGroups(QList<LookGroup*> groups)
{
    clear();
    for (LookGroup* old : qAsConst(m_groups))
        disconnect(old, nullptr, this, nullptr);
    m_groups.clear();
    std::sort(groups.begin(), groups.end(),
        [](const LookGroup* a, const LookGroup* b) { return a->name(QString()) < b->name(QString()); });
    for (LookGroup* group : qAsConst(groups))
        insertGroup(group, m_groups.size());
}

void LooksModel::insertGroup(LookGroup* group, int row)
{
    if (!group)
        return;
    row = std::clamp(row, 0, int(m_groups.size()));
    m_groups.insert(row, group);
    QStandardItem* item = makeRow(group->name(QString()), QVariant::fromValue(group));
    insertRow(row, item);

    disconnect(group, nullptr, this, nullptr);
    connect(group, &LookGroup::lookAdded, this, &LooksModel::addLook);
    connect(group, &LookGroup::lookRemoved, this, &LooksModel::removeLook);

    for (Look* look : group->looks())
        addLookItem(look, item);
}

void LooksModel::appendGroup(LookGroup* group)
{
    insertGroup(group, m_groups.size());
}

void LooksModel::removeGroup(LookGroup* group)
{
    const int row = m_groups.indexOf(group);
    if (row < 0)
        return;
    m_groups.removeAt(row);
    removeRow(row);
    disconnect(group, nullptr, this, nullptr);
}

void LooksModel::addLookItem(Look* look, QStandardItem* parentItem)
{
    if (!look || !parentItem)
        return;
    parentItem->appendRow(makeRow(look->name(QString()), QVariant::fromValue(look)));
}

QModelIndex LooksModel::findGroup(const QString& name) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex groupIndex = index(row, 0);
        const LookGroup* group = groupIndex.data(kObjectRole).value<LookGroup*>();
        if (group && group->name(QString()) == name)
            return groupIndex;
    }
    return QModelIndex();
}

QModelIndex LooksModel::indexFor(Look* look, const QModelIndex& parent) const
{
    const LookGroup* group = parent.data(kObjectRole).value<LookGroup*>();
    if (!group || parent.model() != this)
        return QModelIndex();
    const int row = group->looks().indexOf(look);
    return row >= 0 ? index(row, 0, parent) : QModelIndex();
}

void LooksModel::removeLook(QModelIndex index)
{
    if (index.isValid() && index.model() == this)
        removeRow(index.row(), index.parent());
}

QModelIndex LooksModel::addLook(Look* look)
{
    if (!look)
        return QModelIndex();
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem* groupItem = item(row);
        if (groupItem->data(kObjectRole).value<LookGroup*>() == look->group()) {
            addLookItem(look, groupItem);
            return indexFromItem(groupItem->child(groupItem->rowCount() - 1));
        }
    }
    return QModelIndex();
}
