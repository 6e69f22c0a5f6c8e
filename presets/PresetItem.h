#pragma once
// The catalogue item of one preset, with what belongs to the preset's
// place in the catalogue rather than to the preset: the thumbnail rendered
// from the current source image (while rendering, the uncorrected source
// thumbnail), the loading indicator and the favourite mark.
//
// Copyable, and registered as the meta-type "PresetItem" so that an item's
// state travels in a QVariant: a copy has the same preset, thumbnail and
// flags, and no parent or children.

#include "PresetCatalogItem.h"

#include <QImage>
#include <QMetaType>
#include <QSharedPointer>

class Preset;

class PresetItem : public PresetCatalogItem {
public:
    PresetItem();
    explicit PresetItem(const QSharedPointer<Preset>& preset);
    PresetItem(const PresetItem& other);
    PresetItem& operator=(const PresetItem&) = delete;

    QSharedPointer<Preset> preset() const { return m_preset; }
    void setPreset(const QSharedPointer<Preset>& preset) { m_preset = preset; }
    QImage thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QImage& thumbnail) { m_thumbnail = thumbnail; }
    bool isFavorite() const { return m_favorite; }
    void setFavorite(bool favorite) { m_favorite = favorite; }
    bool loadingIndicator() const { return m_loadingIndicator; }
    void setLoadingIndicator(bool on) { m_loadingIndicator = on; }

    // The preset object.
    void* userData() const override;
    // The preset's name in the interface language.
    QVariant displayData() const override;
    // "<p>description</p>" with HTML line breaks; invalid for an empty
    // description.
    QVariant toolTipData() const override;
    // Takes the favourite mark, thumbnail and loading indicator of a
    // PresetItem value (any other value counts as an empty item); true when
    // any of them differed. The preset is never changed here.
    bool setDisplayData(const QVariant& value) override;
    // Preset::icon().
    QVariant icon() const override;
    // Selectable and enabled; draggable when the preset's group is
    // writable.
    Qt::ItemFlags flags() const override;

private:
    QSharedPointer<Preset> m_preset;
    QImage m_thumbnail;
    bool m_loadingIndicator = false;
    bool m_favorite = false;
};

Q_DECLARE_METATYPE(PresetItem)
