#pragma once
// The items of the preset catalogue tree: one root, one item per preset
// group shown and one per preset shown. Each item adapts its group or
// preset to what an item view asks for (text, tool tip, icon, flags,
// payload).
//
// Ownership: an item owns its children and destroys them with itself.
// takeChild and deleteChild only take an item out of the list; the caller
// then owns it. Plain objects, GUI thread only, no signals: announcing
// changes is the model's task.

#include <QList>
#include <QVariant>
#include <Qt>

class PresetCatalogItem {
public:
    PresetCatalogItem() = default;
    // Destroys every child.
    virtual ~PresetCatalogItem();

    PresetCatalogItem(const PresetCatalogItem&) = delete;
    PresetCatalogItem& operator=(const PresetCatalogItem&) = delete;

    // The group or preset the item shows, as an untyped pointer; null for
    // the root.
    virtual void* userData() const = 0;
    virtual QVariant displayData() const = 0;
    virtual QVariant toolTipData() const = 0;
    // Applies a value from the model's edit role; true when something
    // changed.
    virtual bool setDisplayData(const QVariant& value) = 0;
    virtual QVariant icon() const = 0;
    virtual Qt::ItemFlags flags() const = 0;

    // Null when row is outside 0..childCount() - 1.
    PresetCatalogItem* child(int row) const;
    void appendChild(PresetCatalogItem* item);
    // Rows are clamped to 0..childCount(); a null item is ignored. This
    // item becomes the child's parent.
    void insertChild(int row, PresetCatalogItem* item);
    // Take the item out of the children without destroying it; nothing
    // when it is not a child. deleteChild also clears its parent link.
    void takeChild(PresetCatalogItem* item);
    void deleteChild(PresetCatalogItem* item);
    // The first child whose userData() (or displayData()) equals the key;
    // with recursive, each child's own children are searched (one level,
    // no deeper) before the next child is visited. Null when none.
    PresetCatalogItem* findChild(const void* payload, bool recursive) const;
    PresetCatalogItem* findChild(const QVariant& value, bool recursive) const;

    int childCount() const { return m_childItems.size(); }
    int columnCount() const { return 1; }
    // Index among the parent's children; 0 without a parent, -1 when the
    // parent does not list this item.
    int row() const;
    PresetCatalogItem* parentItem() const { return m_parentItem; }

private:
    QList<PresetCatalogItem*> m_childItems;
    PresetCatalogItem* m_parentItem = nullptr;
};
