#pragma once
// The thumbnail grid of the preset catalogue (PresetModel): a tile per
// preset with its name, rendered thumbnail, loading state, tool tip and
// star. presetSelected is emitted once per change of the current preset
// row, by a click on a tile or by the arrow keys; a click on the current
// tile emits nothing. Tiles of scene-category presets carry the property
// "categoryMatches" after each broadcast of the current image's presets.
// GUI thread only.

#include "ThumbnailCategoryView.h"

#include <QSharedPointer>
#include <QString>

class Preset;

class PresetThumbnailCategoryView : public ThumbnailCategoryView {
    Q_OBJECT
public:
    explicit PresetThumbnailCategoryView(QWidget* parent = nullptr);

    // "<p><b>name</b></p><p>description</p>", or "<p>name</p>" without a
    // description; empty for no preset.
    static QString generateToolTip(QSharedPointer<Preset> preset);

signals:
    void presetSelected(QSharedPointer<Preset> preset);
    void presetFavorited(QSharedPointer<Preset> preset, bool favorite);

protected:
    void createThumbnailWidget(QModelIndex index) override;
    void updateThumbnailWidget(const QModelIndex& index) override;
    void setupSelectionModelConnections() override;
};
