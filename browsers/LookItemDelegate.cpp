/*
 * Passes painting and editor events straight to QStyledItemDelegate; the constructor ignores its
 * second argument, so both values give the same behaviour.
 */
#include "LookItemDelegate.h"

LookItemDelegate::LookItemDelegate(QWidget* parent, bool /*compact*/)
    : QStyledItemDelegate(parent)
{
}

void LookItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}

bool LookItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
    const QModelIndex& index)
{
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
