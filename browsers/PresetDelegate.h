#pragma once
// Paints the rows of the preset list and turns clicks on the small action
// icon at a row's right end into actions: revert a preset to its kept
// state, ask to delete a preset or a group, or ask for the scene preset of
// a category group. Rows of built-in groups shown while a scene engine is
// loaded (role Qt::UserRole + 2) are painted unselected; their icon still
// follows the real state. Rows of a list that is off are greyed out, in no
// colour of their own, and show no icon. Reads the rows of a PresetModel
// (internal pointers are catalogue items). GUI thread only.

#include <QRect>
#include <QRectF>
#include <QSharedPointer>
#include <QStyledItemDelegate>

class Preset;
class PresetGroup;

class PresetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PresetDelegate(QWidget* parent = nullptr);

    // Two thirds of the row's height, from the row rectangle.
    static int actionExtent(const QRect& row);
    static QRectF iconRect(const QRect& row);
    // Both corners inside.
    static QRect hotRect(const QRect& row);

    // The resource of the icon the row shows in this state, or empty.
    QString actionIcon(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The tool tip at pos, or empty for none.
    QString actionToolTip(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& pos) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

protected:
    // A list shown with no room for icons (icon size 0 x 0) draws none: a
    // selected row's icon would be tinted on an empty picture.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

signals:
    void requestDeletePreset(QSharedPointer<Preset> preset);
    void requestDeleteGroup(PresetGroup* group);
    void requestCategoryPreset();
};
