/*
 * Keeps the parent and child links of the catalogue tree and finds items by payload or by
 * displayed value. insertChild is the place where a parent link is set, and appendChild goes
 * through it. row() looks the position up in the parent's list on each call, so no stored index
 * has to be corrected after an insertion or removal.
 */
#include "PresetCatalogItem.h"

#include <algorithm>

PresetCatalogItem::~PresetCatalogItem()
{
    qDeleteAll(m_childItems);
}

PresetCatalogItem* PresetCatalogItem::child(int row) const
{
    return row >= 0 && row < m_childItems.size() ? m_childItems.at(row) : nullptr;
}

void PresetCatalogItem::appendChild(PresetCatalogItem* item)
{
    insertChild(childCount(), item);
}

void PresetCatalogItem::insertChild(int row, PresetCatalogItem* item)
{
    if (!item)
        return;
    // With three children, row 9 becomes 3 and row -1 becomes 0.
    m_childItems.insert(std::clamp(row, 0, childCount()), item);
    item->m_parentItem = this;
}

void PresetCatalogItem::takeChild(PresetCatalogItem* item)
{
    m_childItems.removeOne(item);
}

void PresetCatalogItem::deleteChild(PresetCatalogItem* item)
{
    // The link is cleared only if the item was in this list, so a child of another parent keeps
    // its own.
    if (m_childItems.removeOne(item))
        item->m_parentItem = nullptr;
}

PresetCatalogItem* PresetCatalogItem::findChild(const void* payload, bool recursive) const
{
    for (PresetCatalogItem* item : m_childItems) {
        if (item->userData() == payload)
            return item;
        if (recursive)
            if (PresetCatalogItem* found = item->findChild(payload, false))
                return found;
    }
    return nullptr;
}

PresetCatalogItem* PresetCatalogItem::findChild(const QVariant& value, bool recursive) const
{
    for (PresetCatalogItem* item : m_childItems) {
        if (item->displayData() == value)
            return item;
        if (recursive)
            if (PresetCatalogItem* found = item->findChild(value, false))
                return found;
    }
    return nullptr;
}

int PresetCatalogItem::row() const
{
    return m_parentItem ? m_parentItem->m_childItems.indexOf(const_cast<PresetCatalogItem*>(this)) : 0;
}
