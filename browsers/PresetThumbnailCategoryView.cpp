/*
 * Builds a tile for each preset row and keeps it in step with its item. A click on a tile only
 * moves the selection model's current row; the reaction to that change emits presetSelected, so
 * mouse, keyboard and code share one path. Stars take a separate path, straight from the tile to
 * presetFavorited. Tiles of category groups also listen to the CategoryBroadcaster to mark the
 * picked preset.
 */
#include "PresetThumbnailCategoryView.h"

#include "CategoryBroadcaster.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetItem.h"
#include "ThumbnailGroup.h"
#include "ThumbnailWidget.h"

#include <QItemSelectionModel>
#include <QStyle>

namespace {

// Gives null for anything but a preset row: group rows have no parent and are turned away before
// the cast. The void pointer becomes the base type first, because dynamic_cast cannot start from
// void*.
PresetItem* presetItemAt(const QModelIndex& index)
{
    if (!index.isValid() || !index.model() || !index.parent().isValid() || !index.internalPointer())
        return nullptr;
    return dynamic_cast<PresetItem*>(static_cast<PresetCatalogItem*>(index.internalPointer()));
}

} // namespace

PresetThumbnailCategoryView::PresetThumbnailCategoryView(QWidget* parent)
    : ThumbnailCategoryView(parent)
{
}

QString PresetThumbnailCategoryView::generateToolTip(QSharedPointer<Preset> preset)
{
    if (!preset)
        return QString();
    // Both texts go through one arg() call, so a "%2" inside a preset's name is not replaced by
    // the description.
    if (!preset->description(QString()).isEmpty())
        return QStringLiteral("<p><b>%1</b></p><p>%2</p>")
            .arg(preset->name(QString()), preset->descriptionHTML(QString()));
    return QStringLiteral("<p>%1</p>").arg(preset->name(QString()));
}

void PresetThumbnailCategoryView::createThumbnailWidget(QModelIndex index)
{
    PresetItem* item = presetItemAt(index);
    if (!item)
        return;
    const QSharedPointer<Preset> preset = item->preset();
    // A row whose group has no box would make a stray top-level tile.
    ThumbnailGroup* group = groupWidget(index.parent());
    if (!preset || !group)
        return;

    auto* tile = new ThumbnailWidget(preset->name(QString()), group);
    tile->setThumbnail(item->thumbnail());
    tile->setLoadingIndicator(item->loadingIndicator());
    tile->setToolTip(generateToolTip(preset));
    tile->setStarred(item->isFavorite());

    if (preset->group() && preset->group()->isCategoryGroup()) {
        // Only compared by address, never dereferenced.
        const Preset* own = preset.data();
        // A tile made after the image's presets were sent shows them too.
        const CategoryBroadcaster* broadcaster = CategoryBroadcaster::instance();
        const QSharedPointer<Preset> current = broadcaster->currentPreset();
        if (current && current == broadcaster->aiPickedPreset() && current.data() == own)
            tile->setProperty("categoryMatches", true);
        // The tile is the context object, so the connection ends with it.
        connect(CategoryBroadcaster::instance(), &CategoryBroadcaster::currentPresetsChanged, tile,
            [tile, own](QSharedPointer<Preset> current, QSharedPointer<Preset> aiPicked) {
                tile->setProperty("categoryMatches", current && current == aiPicked && current.data() == own);
                // Qt does not re-evaluate style sheet rules when a dynamic property changes;
                // polishing again makes the new value show.
                tile->style()->unpolish(tile);
                tile->style()->polish(tile);
            });
    }

    addThumbnailWidget(index, tile, group);

    // A persistent index follows its row when others are inserted or removed, which a plain
    // QModelIndex would not.
    const QPersistentModelIndex row(index);
    connect(tile, &ThumbnailWidget::selected, this, [this, row] {
        // The current-change reaction emits presetSelected.
        if (selectionModel() && selectionModel()->currentIndex() != row)
            selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    });
    connect(tile, &ThumbnailWidget::favorite, this, [this, preset](bool on) { emit presetFavorited(preset, on); });
}

void PresetThumbnailCategoryView::updateThumbnailWidget(const QModelIndex& index)
{
    PresetItem* item = presetItemAt(index);
    if (!item)
        return;
    ThumbnailWidget* tile = thumbnailWidget(index);
    if (!tile)
        return;
    tile->setThumbnail(item->thumbnail());
    tile->setLoadingIndicator(item->loadingIndicator());
    tile->setStarred(item->isFavorite());
}

void PresetThumbnailCategoryView::setupSelectionModelConnections()
{
    ThumbnailCategoryView::setupSelectionModelConnections();
    // Fires for moves made by code as well, so receivers must expect the preset they have just
    // set.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (PresetItem* item = presetItemAt(current))
            emit presetSelected(item->preset());
    });
}
