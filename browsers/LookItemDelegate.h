#pragma once
// Item delegate of the look rows in the looks panel's list: paints and
// handles events as the styled default does.

#include <QStyledItemDelegate>

class LookItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    LookItemDelegate(QWidget* parent, bool compact);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
};
