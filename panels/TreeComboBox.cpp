/*
 * Shows a two-level model in a combo box, which by itself knows only rows under one root index.
 * Opening moves the root to the top of the tree; closing or selectIndex moves it to the parent of
 * the chosen item. The event filter sees each press before the list reacts and decides whether the
 * next hidePopup is skipped.
 */
#include "TreeComboBox.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QMouseEvent>
#include <QTreeView>

#include "Look.h"
#include "LookGroup.h"

TreeComboBox::TreeComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_view(new QTreeView(this))
    , m_keepPopupOpen(false)
{
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setWordWrap(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->header()->hide();
    setView(m_view);
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the view.
    m_view->viewport()->installEventFilter(this);
}

void TreeComboBox::showPopup()
{
    const QAbstractItemModel* itemModel = model();
    bool anyExpanded = false;
    for (int row = 0; row < itemModel->rowCount() && !anyExpanded; ++row)
        anyExpanded = m_view->isExpanded(itemModel->index(row, 0));
    if (!anyExpanded && itemModel->rowCount() > 0)
        m_view->expand(itemModel->index(0, 0));
    // The last choice left a group as root; without this reset the list would show only that
    // group's looks.
    setRootModelIndex(QModelIndex());
    QComboBox::showPopup();
}

void TreeComboBox::hidePopup()
{
    // A request while the list is hidden must not change root or row.
    if (!m_view->isVisible())
        return;
    if (m_keepPopupOpen)
        m_keepPopupOpen = false;
    else
        QComboBox::hidePopup();
    const QModelIndex current = m_view->currentIndex();
    // The root goes first, as the row counts under it: the second look of the third group is root
    // row 2, current row 1.
    setRootModelIndex(current.parent());
    setCurrentIndex(current.row());
}

bool TreeComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
        // Over empty space the index is invalid and its rectangle empty, so the press keeps the
        // list open.
        const QModelIndex index = m_view->indexAt(pos);
        // A branch arrow or empty space lies outside the item's rectangle.
        m_keepPopupOpen = !m_view->visualRect(index).contains(pos);
    }
    return false;
}

void TreeComboBox::selectIndex(const QModelIndex& index)
{
    setRootModelIndex(index.parent());
    setCurrentIndex(index.row());
}

// Asks for one hit, starting at the first top-level row. Without Qt::MatchRecursive only the
// groups are compared.
QModelIndex TreeComboBox::findIndex(const QVariant& value, int role, Qt::MatchFlags flags) const
{
    const QAbstractItemModel* itemModel = model();
    const QModelIndex start = itemModel->index(0, modelColumn(), QModelIndex());
    if (!start.isValid())
        return QModelIndex();
    const QModelIndexList found = itemModel->match(start, role, value, 1, flags);
    return found.isEmpty() ? QModelIndex() : found.first();
}

void TreeComboBox::setLookGroups(const QList<LookGroup*>& groups)
{
    clear();
    auto* model = new QStandardItemModel(this);
    for (LookGroup* group : groups) {
        auto* groupItem = new QStandardItem(group->name(QString()));
        // Leaves out the selectable flag, while enabled keeps the branch usable.
        groupItem->setFlags(Qt::ItemIsEnabled);
        for (Look* look : group->looks()) {
            auto* item = new QStandardItem(look->name(QString()));
            item->setData(look->guid(), Qt::UserRole);
            item->setToolTip(look->name(QString()));
            groupItem->appendRow(item);
        }
        model->appendRow(groupItem);
    }
    // The combo box deletes the model it replaces, whose parent it is.
    setModel(model);
}
