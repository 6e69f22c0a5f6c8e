#include "PresetThumbnailCategoryView.h"

#include "Preset.h"
#include "PresetItem.h"
#include "PresetModel.h"
#include "ThumbnailWidget.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>

namespace {

PresetItem* presetItem(const QModelIndex& index)
{
    auto* item = static_cast<PresetCatalogItem*>(index.data(PresetModel::CatalogItemRole).value<void*>());
    return dynamic_cast<PresetItem*>(item);
}

} // namespace

PresetThumbnailCategoryView::PresetThumbnailCategoryView(QWidget* parent)
    : ThumbnailCategoryView(parent)
{
}

QWidget* PresetThumbnailCategoryView::createTile(const QModelIndex& index)
{
    auto* tile = new ThumbnailWidget(index.data(Qt::DisplayRole).toString(), nullptr);
    updateTile(tile, index);
    const QPersistentModelIndex row(index);
    connect(tile, &ThumbnailWidget::selected, this, [this, row] {
        PresetItem* item = presetItem(row);
        if (!item || !selectionModel() || selectionModel()->currentIndex() == row)
            return;
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
        emit presetSelected(item->preset());
    });
    connect(tile, &ThumbnailWidget::favorite, this, [this, row](bool on) {
        if (PresetItem* item = presetItem(row))
            emit presetFavorited(item->preset(), on);
    });
    return tile;
}

void PresetThumbnailCategoryView::updateTile(QWidget* widget, const QModelIndex& index)
{
    auto* tile = static_cast<ThumbnailWidget*>(widget);
    PresetItem* item = presetItem(index);
    if (!item)
        return;
    tile->setLabelText(index.data(Qt::DisplayRole).toString());
    tile->setToolTip(index.data(Qt::ToolTipRole).toString());
    tile->setStarred(item->isFavorite());
    tile->setThumbnail(item->thumbnail());
    tile->setLoadingIndicator(item->loadingIndicator());
}

void PresetThumbnailCategoryView::setTileSelected(QWidget* widget, bool selected)
{
    auto* tile = static_cast<ThumbnailWidget*>(widget);
    if (selected)
        tile->select();
    else
        tile->deselect();
}
