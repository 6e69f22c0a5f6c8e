#pragma once
// Paints the rows of the scene preset list and turns the right end of a row
// whose preset holds a revert state into a revert button: an undo icon
// while the row is selected or under the mouse, a click there reverts the
// preset, and a tool tip there says so. The row's preset is a
// QSharedPointer<Preset> under role 257 (Qt::UserRole + 1).

#include <QRect>
#include <QRectF>
#include <QStyledItemDelegate>

class SceneDetectionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SceneDetectionDelegate(QWidget* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // s = two thirds of the row height h (bottom - top); the icon spans s
    // pixels ending 5 before the right edge, the hit area reaches from its
    // left edge to one pixel before the right and bottom edges.
    static QRectF iconRect(const QRect& row);
    static QRect hitArea(const QRect& row);
};
