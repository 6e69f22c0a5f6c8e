/*
 * Mirrors a two-level model as widgets: a box for a group row and, inside it, a tile for a child
 * row. Two maps keyed by persistent indexes tie rows to widgets, and the model's signals keep them
 * in step. While the view is explicitly hidden, a reset may only set m_tilesPending; row changes
 * are then ignored until buildTiles() creates everything on showing. Clicks on boxes and arrow
 * keys go to the view's own selection model, whose signal in turn marks the widgets, opens groups
 * and scrolls.
 */
#include "ThumbnailCategoryView.h"

#include "ExpandableGroup.h"
#include "PresetGroup.h"
#include "ThumbnailGroup.h"
#include "ThumbnailWidget.h"
#include "ui_ThumbnailCategoryView.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QVBoxLayout>

ThumbnailCategoryView::ThumbnailCategoryView(QWidget* parent)
    : QScrollArea(parent)
    , m_ui(new Ui_ThumbnailCategoryView)
{
    m_ui->setupUi(this);
}

ThumbnailCategoryView::~ThumbnailCategoryView()
{
    delete m_ui;
}

// Only connects; widgets appear with the model's later signals or a call to recreateWidgets().
void ThumbnailCategoryView::setModel(QAbstractItemModel* model)
{
    m_model = model;
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) { dataChanged(topLeft, bottomRight); });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &ThumbnailCategoryView::clearWidgets);
    connect(model, &QAbstractItemModel::modelReset, this, &ThumbnailCategoryView::recreateWidgets);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ThumbnailCategoryView::createWidgets);
    // The signal sent before the removal is needed: afterwards the rows no longer have valid
    // indexes to find their widgets by.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ThumbnailCategoryView::removeWidgets);

    delete m_selectionModel;
    // Belongs to one model and is therefore replaced with it. Its connections vanish with the old
    // object and have to be made again for the new one.
    m_selectionModel = new QItemSelectionModel(model, this);
    setupSelectionModelConnections();
}

ExpandableGroup* ThumbnailCategoryView::groupObject(const QModelIndex& groupRow)
{
    return qobject_cast<ExpandableGroup*>(groupRow.data(kObjectRole).value<QObject*>());
}

ThumbnailGroup* ThumbnailCategoryView::groupWidget(const QModelIndex& groupRow) const
{
    if (!groupRow.isValid())
        return nullptr;
    return m_groupWidgets.value(QPersistentModelIndex(groupRow));
}

ThumbnailWidget* ThumbnailCategoryView::thumbnailWidget(const QModelIndex& itemRow) const
{
    if (!itemRow.isValid())
        return nullptr;
    return m_thumbnailWidgets.value(QPersistentModelIndex(itemRow));
}

int ThumbnailCategoryView::groupWidgetCount() const
{
    int count = 0;
    // An entry can outlive its widget and then holds null, so the size of the map is not the
    // answer.
    for (const auto& widget : m_groupWidgets)
        count += widget ? 1 : 0;
    return count;
}

int ThumbnailCategoryView::thumbnailWidgetCount() const
{
    int count = 0;
    for (const auto& tile : m_thumbnailWidgets)
        count += tile ? 1 : 0;
    return count;
}

void ThumbnailCategoryView::clearWidgets()
{
    for (const auto& tile : qAsConst(m_thumbnailWidgets))
        if (tile)
            tile->deleteLater();
    m_thumbnailWidgets.clear();
    for (const auto& widget : qAsConst(m_groupWidgets)) {
        if (!widget)
            continue;
        m_ui->verticalLayout_2->removeWidget(widget);
        // deleteLater() waits for the event loop. Hiding the box now keeps it from showing over
        // its successors until then, and clearing the map keeps it from being found.
        widget->hide();
        widget->deleteLater();
    }
    m_groupWidgets.clear();
}

// A widget that was never shown carries the hidden flag as well, but not the explicit one. Only a
// view put away by a call such as hide() counts, not one still waiting for its window.
bool ThumbnailCategoryView::explicitlyHidden() const
{
    return testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden);
}

// Does not remove old widgets, so clearWidgets() has to run first, as it does before a model reset
// and in buildTiles().
void ThumbnailCategoryView::recreateWidgets()
{
    if (!m_model)
        return;
    if (m_tilesWaitForShowing && explicitlyHidden()) {
        // Marks the build as owed. Until it is done, createWidgets() and removeWidgets() do
        // nothing, because the later build reads the rows as they are by then.
        m_tilesPending = true;
        return;
    }
    m_tilesPending = false;
    for (int row = 0; row < m_model->rowCount(); ++row)
        createGroupWidget(m_model->index(row, 0));
}

// Makes up for a postponed build, then brings the new widgets to the state they would have reached
// through signals: first the expanded boxes, then the selection.
void ThumbnailCategoryView::buildTiles()
{
    clearWidgets();
    recreateWidgets();
    // The boxes would have followed their groups since the reset.
    for (auto it = m_groupWidgets.cbegin(); it != m_groupWidgets.cend(); ++it) {
        ExpandableGroup* group = groupObject(it.key());
        if (it.value() && group && group->isExpanded())
            it.value()->setExpanded(true);
    }
    // The selection's groups were opened when it was made; the boxes show
    // the groups as they are now.
    m_replayingSelection = true;
    // The entire selection is replayed as newly selected. The flag stops selectionChanged() from
    // expanding groups, so one folded since the selection was made stays folded.
    if (m_selectionModel)
        selectionChanged(m_selectionModel->selection(), QItemSelection());
    m_replayingSelection = false;
}

void ThumbnailCategoryView::createWidget(const QModelIndex& parent, int first)
{
    createWidgets(parent, first, first);
}

void ThumbnailCategoryView::removeWidget(const QModelIndex& parent, int first)
{
    removeWidgets(parent, first, first);
}

void ThumbnailCategoryView::createWidgets(const QModelIndex& parent, int first, int last)
{
    if (!m_model || m_tilesPending)
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (parent.isValid())
            createThumbnailWidget(index);
        else
            createGroupWidget(index);
    }
    // New tiles go to the end of the grid; rows inserted before others
    // need the grid in row order again, as the arrow keys expect.
    if (parent.isValid() && last < m_model->rowCount(parent) - 1)
        relayTiles(parent);
}

// Puts the tiles of one group back into the grid in row order; rows without a tile are skipped.
void ThumbnailCategoryView::relayTiles(const QModelIndex& parent)
{
    ThumbnailGroup* box = groupWidget(parent);
    auto* grid = box ? box->findChild<QGridLayout*>() : nullptr;
    if (!grid)
        return;
    QList<ThumbnailWidget*> tiles;
    for (int row = 0; row < m_model->rowCount(parent); ++row)
        if (ThumbnailWidget* tile = thumbnailWidget(m_model->index(row, 0, parent)))
            tiles << tile;
    // All tiles leave the grid before the first goes back, otherwise those still in it would keep
    // their old cells.
    for (ThumbnailWidget* tile : qAsConst(tiles))
        grid->removeWidget(tile);
    for (ThumbnailWidget* tile : qAsConst(tiles))
        box->addPreviewItem(tile);
}

void ThumbnailCategoryView::removeWidgets(const QModelIndex& parent, int first, int last)
{
    if (!m_model || m_tilesPending)
        return;
    // The model still has all its rows at this point, so the row numbers do not shift while the
    // loop runs.
    for (int row = first; row <= last; ++row)
        removeOneWidget(parent, row);
    if (parent.isValid())
        if (ThumbnailGroup* group = groupWidget(parent))
            group->reposition();
}

void ThumbnailCategoryView::removeOneWidget(const QModelIndex& parent, int row)
{
    const QPersistentModelIndex index(m_model->index(row, 0, parent));
    if (!index.isValid())
        return;
    if (!parent.isValid()) {
        // take() removes the entry while the index is still valid as a key.
        QPointer<ThumbnailGroup> widget = m_groupWidgets.take(index);
        if (!widget)
            return;
        // The model may take the group row without its children first; the
        // tiles die with the box, so their entries go now.
        forgetTilesOf(widget);
        m_ui->verticalLayout_2->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
        return;
    }
    QPointer<ThumbnailWidget> tile = m_thumbnailWidgets.take(index);
    // Deleted at once and not later, so that it has left the grid when removeWidgets() closes the
    // gaps with reposition().
    delete tile.data();
    if (m_selectionModel && m_selectionModel->currentIndex() == index)
        m_selectionModel->select(index, QItemSelectionModel::Deselect);
}

// Must run while the tiles are still inside the box, since they are found by ancestry. Entries
// whose tile is already gone are dropped along the way.
void ThumbnailCategoryView::forgetTilesOf(const ThumbnailGroup* group)
{
    for (auto it = m_thumbnailWidgets.begin(); it != m_thumbnailWidgets.end();) {
        if (!it.value() || group->isAncestorOf(it.value()))
            it = m_thumbnailWidgets.erase(it);
        else
            ++it;
    }
}

void ThumbnailCategoryView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid() || !topLeft.model())
        return;
    const QModelIndex parent = topLeft.parent();
    // A missing bottomRight, or one under another parent, gives no usable range, so only the row
    // of topLeft is updated.
    const int last = bottomRight.isValid() && bottomRight.parent() == parent ? bottomRight.row() : topLeft.row();
    for (int row = topLeft.row(); row <= last; ++row)
        updateThumbnailWidget(topLeft.sibling(row, 0));
}

void ThumbnailCategoryView::createGroupWidget(QModelIndex index)
{
    if (!index.isValid() || !index.model())
        return;
    ExpandableGroup* group = groupObject(index);
    if (!group)
        return;

    auto* widget = new ThumbnailGroup;
    widget->setTitle(group->name(QString()));
    widget->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 400; padding-top: 2px;"));
    widget->setShowTitle(m_showTitle);
    if (auto* presetGroup = qobject_cast<PresetGroup*>(group)) {
        widget->setIsCategoryItem(presetGroup->isCategoryGroup());
        // Hidden, not left out: the box keeps its place in the layout and its entry in the map.
        if (presetGroup->isCategoryGroup() && !m_showCategoryGroup)
            widget->hide();
        connect(widget, &ThumbnailGroup::requestCategoryPreset, this, &ThumbnailCategoryView::requestCategoryPreset);
        widget->setPreInstalled(presetGroup->isBuiltIn());
    }
    // This pair ties box and group in both directions, so folding either one reaches the other.
    connect(group, &ExpandableGroup::statusChanged, widget, &ThumbnailGroup::setExpanded);
    connect(widget, &ThumbnailGroup::expandedChanged, group, &ExpandableGroup::setExpanded);

    // Rows can move while the box lives, so the click handler keeps a persistent index and not a
    // row number.
    const QPersistentModelIndex row(index);
    if (m_selectionModel) {
        QItemSelectionModel* selection = m_selectionModel;
        // The selection model is the context object, so the connection ends when setModel()
        // deletes it and the lambda never uses a dangling pointer.
        connect(widget, &ThumbnailGroup::selected, selection, [selection, row] {
            selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
        });
    }

    QVBoxLayout* layout = m_ui->verticalLayout_2;
    // The layout may hold fewer boxes than the row number suggests: row 4 with three items in the
    // layout goes to position 3, the end.
    layout->insertWidget(qBound(0, index.row(), layout->count()), widget);
    m_groupWidgets.insert(row, widget);

    for (int child = 0; child < m_model->rowCount(index); ++child)
        createThumbnailWidget(m_model->index(child, 0, index));
}

// A tile needs both steps. Without the map entry it would be missed by selection, reordering and
// removal.
void ThumbnailCategoryView::addThumbnailWidget(const QModelIndex& index, ThumbnailWidget* tile, ThumbnailGroup* group)
{
    group->addPreviewItem(tile);
    m_thumbnailWidgets.insert(QPersistentModelIndex(index), tile);
}

void ThumbnailCategoryView::setupSelectionModelConnections()
{
    connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this, &ThumbnailCategoryView::selectionChanged);
}

void ThumbnailCategoryView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_tilesPending) {
        // What a tile's selection does to its group happens without tiles too.
        for (const QModelIndex& index : selected.indexes())
            if (index.parent().isValid())
                if (ExpandableGroup* group = groupObject(index.parent()))
                    group->expand();
        return;
    }
    for (auto it = m_groupWidgets.cbegin(); it != m_groupWidgets.cend(); ++it) {
        ThumbnailGroup* widget = it.value();
        if (!widget || !it.key().isValid())
            continue;
        if (selected.contains(it.key())) {
            widget->select();
            // Scrolls to the top left corner of the box and not to the whole of it, which may be
            // taller than the view.
            const QPoint position = widget->mapTo(this->widget(), QPoint(0, 0));
            ensureVisible(position.x(), position.y(), 20, 20);
        }
        if (deselected.contains(it.key()))
            widget->deselect();
    }
    for (auto it = m_thumbnailWidgets.cbegin(); it != m_thumbnailWidgets.cend(); ++it) {
        ThumbnailWidget* tile = it.value();
        if (!tile || !it.key().isValid())
            continue;
        if (selected.contains(it.key())) {
            tile->select();
            if (ExpandableGroup* group = groupObject(it.key().parent())) {
                if (!m_replayingSelection)
                    group->expand();
                // Comes after expand(), because a tile in a folded group has no useful position to
                // scroll to.
                ensureWidgetVisible(tile, 50, 50);
            }
        }
        if (deselected.contains(it.key()))
            tile->deselect();
    }
}

// Ignoring an invalid index is what ends movement at the edges: callers may pass a row before the
// first or after the last, and the selection stays where it is.
void ThumbnailCategoryView::makeCurrent(const QModelIndex& index)
{
    if (index.isValid())
        m_selectionModel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
}

void ThumbnailCategoryView::moveBy(const QModelIndex& from, int delta)
{
    makeCurrent(from.sibling(from.row() + delta, from.column()));
}

void ThumbnailCategoryView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down)
        return;
    if (!m_selectionModel)
        return;
    const QModelIndex current = m_selectionModel->currentIndex();
    if (!current.isValid() || !current.model())
        return;

    const QModelIndex parent = current.parent();
    if (parent.isValid()) {
        const int r = current.row();
        const int n = m_model->rowCount(parent);
        const QModelIndex nextGroup = parent.sibling(parent.row() + 1, 0);
        // Tiles stand in two columns, so Up and Down move by two rows. With five tiles, Up from 0
        // or 1 reaches the group's title, and Down from 1 goes to 3.
        switch (key) {
        case Qt::Key_Left:
            r == 0 ? makeCurrent(parent) : moveBy(current, -1);
            break;
        case Qt::Key_Up:
            r <= 1 ? makeCurrent(parent) : moveBy(current, -2);
            break;
        case Qt::Key_Right:
            r == n - 1 ? makeCurrent(nextGroup) : moveBy(current, 1);
            break;
        default:
            // Down leaves the group from its last line. With four tiles that is 2 and 3. With
            // five, 3 has nothing right below it and moves to 4, which alone leads to the next
            // group.
            if (r == n - 1 || (r == n - 2 && n % 2 == 0))
                makeCurrent(nextGroup);
            else if (r == n - 2)
                moveBy(current, 1);
            else
                moveBy(current, 2);
            break;
        }
        return;
    }

    ExpandableGroup* group = groupObject(current);
    if (!group)
        return;
    // On a title, Left folds the group and Right unfolds it; a second Right enters its first tile.
    switch (key) {
    case Qt::Key_Left:
        group->collapse();
        break;
    case Qt::Key_Up: {
        // Invalid above the first group. groupObject() then gives null and makeCurrent() does
        // nothing.
        const QModelIndex above = current.sibling(current.row() - 1, 0);
        ExpandableGroup* aboveGroup = groupObject(above);
        // Moving up into an open group lands on its last tile, so going up passes through the
        // group in the reverse order of going down.
        if (aboveGroup && aboveGroup->isExpanded())
            makeCurrent(m_model->index(m_model->rowCount(above) - 1, 0, above));
        else
            makeCurrent(above);
        break;
    }
    case Qt::Key_Right:
        if (group->isExpanded())
            makeCurrent(m_model->index(0, 0, current));
        else
            group->expand();
        break;
    default:
        if (group->isExpanded())
            makeCurrent(m_model->index(0, 0, current));
        else
            makeCurrent(current.sibling(current.row() + 1, 0));
        break;
    }
}

void ThumbnailCategoryView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    emit shown();
}

bool ThumbnailCategoryView::event(QEvent* event)
{
    // Sent when the view is unhidden, whether or not its window shows yet.
    if (event->type() == QEvent::ShowToParent && m_tilesPending)
        buildTiles();
    return QScrollArea::event(event);
}
