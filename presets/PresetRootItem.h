#pragma once
// The top of the preset catalogue tree: no payload, no text, no flags; its
// children are the group items.

#include "PresetCatalogItem.h"

class PresetRootItem : public PresetCatalogItem {
public:
    void* userData() const override { return nullptr; }
    QVariant displayData() const override { return QVariant(); }
    QVariant toolTipData() const override { return QVariant(); }
    bool setDisplayData(const QVariant&) override { return false; }
    QVariant icon() const override { return QVariant(); }
    Qt::ItemFlags flags() const override { return Qt::NoItemFlags; }
};
