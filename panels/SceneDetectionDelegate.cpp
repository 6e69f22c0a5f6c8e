/*
 * Each row's preset is looked up through its model index, and painting, clicks and tool tips all
 * depend on whether that preset can be reverted. The icon and the click area are computed from the
 * same row rectangle, so they stay aligned. Events that do not concern the button go on to the
 * base delegate.
 */
#include "SceneDetectionDelegate.h"

#include "Preset.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolTip>

namespace {

// Must equal the role under which the list's model stores the preset, or the rows lose their
// button.
const int kPresetRole = Qt::UserRole + 1;

int iconSide(const QRect& row)
{
    // QRect's bottom is top + height - 1, so a row 24 high gives h = 23 and a side of 48 / 3 = 16.
    const int h = row.bottom() - row.top();
    return (2 * h + 2) / 3;
}

QSharedPointer<Preset> rowPreset(const QModelIndex& index)
{
    return index.data(kPresetRole).value<QSharedPointer<Preset>>();
}

} // namespace

SceneDetectionDelegate::SceneDetectionDelegate(QWidget* parent)
    : QStyledItemDelegate(parent)
{
}

QRectF SceneDetectionDelegate::iconRect(const QRect& row)
{
    const int s = iconSide(row);
    return QRectF(row.right() - s - 5, row.top(), s, row.bottom() - row.top());
}

QRect SceneDetectionDelegate::hitArea(const QRect& row)
{
    const int s = iconSide(row);
    // With right at 199 and a side of 16, the icon covers 178 to 194 and clicks count from 178 to
    // 198.
    return QRect(QPoint(row.right() - s - 5, row.top()), QPoint(row.right() - 1, row.bottom() - 1));
}

void SceneDetectionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
    const QModelIndex& index) const
{
    // The row is drawn first so that the icon lies on top of it.
    QStyledItemDelegate::paint(painter, option, index);
    const QSharedPointer<Preset> preset = rowPreset(index);
    if (!preset || !preset->isRevertable())
        return;
    if (!(option.state & (QStyle::State_Selected | QStyle::State_MouseOver)))
        return;
    QSvgRenderer renderer(QStringLiteral(":/Style/Images/undo.svg"));
    renderer.render(painter, iconRect(option.rect));
}

bool SceneDetectionDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QSharedPointer<Preset> preset = rowPreset(index);
    if (!preset)
        return false;
    const QPoint position = static_cast<QMouseEvent*>(event)->localPos().toPoint();
    if (preset->isRevertable() && hitArea(option.rect).contains(position)) {
        // Returning true marks the release as handled, so the base class does not see it.
        preset->revert();
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool SceneDetectionDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!event || !view)
        return false;
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QSharedPointer<Preset> preset = rowPreset(index);
    // False without asking the base class, so a tool tip stored in the item is not shown here.
    if (!preset || !preset->isRevertable() || !hitArea(option.rect).contains(event->pos()))
        return false;
    QToolTip::showText(event->globalPos(), tr("Revert to AI Preset Selection"), view);
    return true;
}
