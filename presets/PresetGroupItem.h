#pragma once
// The catalogue item of one preset group; its children are the group's
// shown presets. The group is not owned (the preset manager owns it).

#include "PresetCatalogItem.h"

class PresetGroup;

class PresetGroupItem : public PresetCatalogItem {
public:
    explicit PresetGroupItem(PresetGroup* group);

    PresetGroup* group() const { return m_group; }

    // The group.
    void* userData() const override;
    // The group's name in the interface language.
    QVariant displayData() const override;
    QVariant toolTipData() const override { return QVariant(); }
    // Renames a group the user named (one with a "user" name) to the
    // value's text, unchecked; false and no change for any other group.
    bool setDisplayData(const QVariant& value) override;
    QVariant icon() const override { return QVariant(); }
    // Selectable and enabled; a writable group is also editable and takes
    // drops.
    Qt::ItemFlags flags() const override;

private:
    PresetGroup* m_group;
};
