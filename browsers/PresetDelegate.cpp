/*
 * Maps each row back to its catalogue item and lets that item's state decide the icon, the tool
 * tip and the result of a click. Painting, tool tips and mouse handling share the geometry
 * computed from the row rectangle, so a change there moves all of them together. A press on the
 * icon is only consumed; the release reverts the preset directly or emits a request, and deleting
 * is left to whoever receives it.
 */
#include "PresetDelegate.h"

#include "Preset.h"
#include "PresetCatalogItem.h"
#include "PresetGroup.h"
#include "PresetGroupItem.h"
#include "PresetItem.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolTip>

// Kept outside the unnamed namespace below, where Q_INIT_RESOURCE could not be used.
static void initPresetPanelResources()
{
    Q_INIT_RESOURCE(presetpanel);
}

namespace {

const QString kTrash = QStringLiteral(":/Style/Images/trashcan.svg");
const QString kRevert = QStringLiteral(":/Style/Images/clean.svg");
constexpr int kBuiltInGroupRole = Qt::UserRole + 2;

// The cast relies on the index coming straight from the model that stores these pointers. An index
// of a proxy model carries a different internal pointer and would have to be mapped to its source
// first.
PresetCatalogItem* catalogItem(const QModelIndex& index)
{
    return index.isValid() ? static_cast<PresetCatalogItem*>(index.internalPointer()) : nullptr;
}

PresetGroup* groupOf(const QModelIndex& index)
{
    auto* item = dynamic_cast<PresetGroupItem*>(catalogItem(index));
    return item ? item->group() : nullptr;
}

QSharedPointer<Preset> presetOf(const QModelIndex& index)
{
    auto* item = dynamic_cast<PresetItem*>(catalogItem(index));
    return item ? item->preset() : QSharedPointer<Preset>();
}

bool erasableGroupOf(const Preset& preset)
{
    return preset.group() && preset.group()->isErasable();
}

// A group the user may delete.
bool deletable(const PresetGroup& group)
{
    return group.isErasable() && !group.isReadOnly();
}

} // namespace

PresetDelegate::PresetDelegate(QWidget* parent)
    : QStyledItemDelegate(parent)
{
    initPresetPanelResources();
}

// The row's bottom minus top is its height less one, and the added 2 rounds the division up. A row
// 32 high gives (2 * 31 + 2) / 3 = 21.
int PresetDelegate::actionExtent(const QRect& row)
{
    return (2 * (row.bottom() - row.top()) + 2) / 3;
}

QRectF PresetDelegate::iconRect(const QRect& row)
{
    const int e = actionExtent(row);
    return QRectF(row.right() - e - 5, row.top(), e + 4, e + 4);
}

// Starts at the icon's left edge but reaches down almost the whole row. For a row 200 wide and 31
// high at 0, 0, the extent is 20, so x runs from 174 to 198 and y from 0 to 29.
QRect PresetDelegate::hotRect(const QRect& row)
{
    const int e = actionExtent(row);
    return QRect(QPoint(row.right() - e - 5, row.top()), QPoint(row.right() - 1, row.bottom() - 1));
}

QString PresetDelegate::actionIcon(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A list that is off offers no action, though a row kept its hover.
    const bool active = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
    if (!active || !(option.state & QStyle::State_Enabled))
        return QString();
    if (PresetGroup* group = groupOf(index))
        return group->isErasable() ? kTrash : QString();
    if (const QSharedPointer<Preset> preset = presetOf(index)) {
        // Revert comes before delete, in the same order as in editorEvent() and actionToolTip(),
        // so icon, click and tip agree for a revertable preset.
        if (preset->isRevertable())
            return kRevert;
        if (erasableGroupOf(*preset))
            return kTrash;
    }
    return QString();
}

void PresetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem shown(option);
    // Only the copy loses the selected state. The icon below is chosen from the untouched option,
    // so a selected built-in row can still show it.
    if (index.data(kBuiltInGroupRole).toBool())
        shown.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, shown, index);

    const QString icon = actionIcon(option, index);
    if (icon.isEmpty())
        return;
    QSvgRenderer renderer(icon);
    renderer.render(painter, iconRect(option.rect));
}

void PresetDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The row's own colour (the built-in groups' orange) is that of a row
    // that takes input; a row that is off keeps the list's greyed text.
    const QBrush offText = option->palette.brush(QPalette::Disabled, QPalette::Text);
    // The base call puts the model's own text colour into every colour group of the palette, which
    // is why the disabled brush is read before it and put back after it.
    QStyledItemDelegate::initStyleOption(option, index);
    option->palette.setBrush(QPalette::Disabled, QPalette::Text, offText);
    if (option->decorationSize.isEmpty()) {
        option->features &= ~QStyleOptionViewItem::HasDecoration;
        option->icon = QIcon();
    }
}

bool PresetDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
    const QModelIndex& index)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
        const bool onHot = hotRect(option.rect).contains(pos);
        PresetGroup* group = groupOf(index);
        // This shared pointer keeps the preset alive while revert() or the slots of the delete
        // request run, even if they drop it from its group.
        const QSharedPointer<Preset> preset = presetOf(index);
        if (type == QEvent::MouseButtonPress) {
            // Consumed, so the view neither selects nor moves the current row.
            if (group && deletable(*group) && onHot)
                return true;
            if (preset && !preset->isReadOnly() && onHot)
                return true;
        } else if (group) {
            // A category group that cannot be deleted answers a release anywhere on its row, not
            // just on the icon. Other groups that cannot be deleted fall through to the standard
            // handling.
            if (!deletable(*group)) {
                if (group->isCategoryGroup()) {
                    emit requestCategoryPreset();
                    return true;
                }
            } else if (onHot) {
                emit requestDeleteGroup(group);
                return true;
            }
        } else if (preset && onHot) {
            if (preset->isRevertable()) {
                preset->revert();
                return true;
            }
            if (erasableGroupOf(*preset)) {
                emit requestDeletePreset(preset);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QString PresetDelegate::actionToolTip(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& pos) const
{
    const bool onHot = hotRect(option.rect).contains(pos);
    if (PresetGroup* group = groupOf(index)) {
        if (!deletable(*group))
            return group->isCategoryGroup() ? tr("Apply AI Preset Selection") : QString();
        return onHot ? tr("Delete group") : QString();
    }
    if (const QSharedPointer<Preset> preset = presetOf(index)) {
        if (!onHot)
            return QString();
        if (preset->isRevertable())
            return tr("Revert to AI Preset Selection");
        if (!preset->isReadOnly())
            return tr("Delete preset");
    }
    return QString();
}

bool PresetDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
    const QModelIndex& index)
{
    if (!event || !view)
        return false;
    // Tool tips never reach the base class, which would show the model's Qt::ToolTipRole text; a
    // row without an action tip therefore shows none.
    if (event->type() != QEvent::ToolTip)
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    const QString text = actionToolTip(option, index, event->pos());
    if (text.isEmpty())
        return false;
    QToolTip::showText(event->globalPos(), text, view);
    return true;
}
