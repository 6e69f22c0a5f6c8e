/*
 * Notes whether the pressed row is selected before QTreeView handles the press, which may itself
 * select the row, and deselects it afterwards.
 */
#include "DeselectableTreeView.h"

#include <QItemSelectionModel>
#include <QMouseEvent>

void DeselectableTreeView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    const bool wasSelected = selectionModel() && index.isValid() && selectionModel()->isSelected(index);
    QTreeView::mousePressEvent(event);
    if (wasSelected && selectionModel())
        selectionModel()->select(index, QItemSelectionModel::Deselect);
}
