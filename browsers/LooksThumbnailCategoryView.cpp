/*
 * Fills the base grid with look tiles: a look row becomes a tile inside its group's box, and later
 * updates copy the look's state onto that tile again. A click does not touch the model directly;
 * it moves the selection model's current row, and the currentChanged handler passes that row to
 * LooksModel. A click on the star only goes out as lookFavorited, for a listener to act on.
 */
#include "LooksThumbnailCategoryView.h"

#include "Look.h"
#include "LookGroup.h"
#include "LooksModel.h"
#include "ThumbnailGroup.h"
#include "ThumbnailWidget.h"

#include <QItemSelectionModel>

namespace {

const int kObjectRole = Qt::UserRole + 1;

// The look of a look row whose parent row holds a look group.
Look* lookAt(const QModelIndex& index)
{
    // Group rows have no parent and are turned away here, so only rows below a group can yield a
    // look.
    if (!index.isValid() || !index.model() || !index.parent().isValid())
        return nullptr;
    if (!index.parent().data(kObjectRole).value<LookGroup*>())
        return nullptr;
    return index.data(kObjectRole).value<Look*>();
}

} // namespace

LooksThumbnailCategoryView::LooksThumbnailCategoryView(QWidget* parent)
    : ThumbnailCategoryView(parent)
{
}

QString LooksThumbnailCategoryView::generateToolTip(Look* look)
{
    if (!look)
        return QString();
    return QStringLiteral("<p>%1</p>").arg(look->name(QString()));
}

void LooksThumbnailCategoryView::createThumbnailWidget(QModelIndex index)
{
    Look* look = lookAt(index);
    // A row whose group has no box would make a stray top-level tile.
    ThumbnailGroup* group = look ? groupWidget(index.parent()) : nullptr;
    if (!group)
        return;

    auto* tile = new ThumbnailWidget(look->name(QString()), group);
    tile->setThumbnail(look->thumbnail());
    tile->setLoadingIndicator(look->loadingIndicator());
    tile->setToolTip(generateToolTip(look));
    addThumbnailWidget(index, tile, group);

    // Rows inserted or removed above would leave a plain QModelIndex pointing at another look by
    // the time of a click; the persistent one moves with its row.
    const QPersistentModelIndex row(index);
    connect(tile, &ThumbnailWidget::selected, this, [this, row] {
        if (!selectionModel())
            return;
        if (selectionModel()->currentIndex() == row)
            selectionModel()->setCurrentIndex(
                QModelIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
        else
            selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    });
    connect(tile, &ThumbnailWidget::favorite, this, [this, look](bool on) { emit lookFavorited(look, on); });
}

void LooksThumbnailCategoryView::updateThumbnailWidget(const QModelIndex& index)
{
    if (!index.isValid() || !index.model() || !index.parent().isValid())
        return;
    ThumbnailWidget* tile = thumbnailWidget(index);
    if (!tile)
        return;
    if (const Look* look = index.data(kObjectRole).value<Look*>()) {
        tile->setThumbnail(look->thumbnail());
        tile->setLoadingIndicator(look->loadingIndicator());
        tile->setStarred(look->isFavorite());
    }
}

void LooksThumbnailCategoryView::setupSelectionModelConnections()
{
    ThumbnailCategoryView::setupSelectionModelConnections();
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // Clearing the current row arrives here as an invalid index and stops, which is how the
        // model keeps its look when the current tile is clicked off.
        if (!current.isValid() || !current.model() || !current.parent().isValid())
            return;
        if (auto* looks = qobject_cast<LooksModel*>(model()))
            looks->setCurrentLook(current);
    });
}
