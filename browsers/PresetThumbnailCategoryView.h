#pragma once
// The thumbnail grid of a PresetModel: one tile per preset with its name,
// thumbnail, loading state and favourite star. Tells which preset the user
// picked (a tile clicked, or the current row moved onto a preset) and whose
// star was switched. GUI thread only.

#include <QSharedPointer>

#include "ThumbnailCategoryView.h"

class Preset;

class PresetThumbnailCategoryView : public ThumbnailCategoryView {
    Q_OBJECT
public:
    explicit PresetThumbnailCategoryView(QWidget* parent = nullptr);

signals:
    void presetSelected(QSharedPointer<Preset> preset);
    void presetFavorited(QSharedPointer<Preset> preset, bool favorite);

protected:
    QWidget* createTile(const QModelIndex& index) override;
    void updateTile(QWidget* tile, const QModelIndex& index) override;
    void setTileSelected(QWidget* tile, bool selected) override;
};
