#pragma once
// A drop-down whose entries are large pictures with a caption: an "active"
// picture while the entry is hovered, a "normal" one otherwise. The list
// opens as wide as the box, at its left edge. GUI thread.

#include <QComboBox>
#include <QSize>
#include <QStyledItemDelegate>

class VisualComboBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit VisualComboBoxDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QSize m_size;
};

class VisualComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit VisualComboBox(QWidget* parent = nullptr);

    void addVisualItem(const QString& text, const QString& activeImage, const QString& normalImage);
    void showPopup() override;
};
