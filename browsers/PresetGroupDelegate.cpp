/*
 * Draws a group row in two passes: the style paints the item with its text blanked, then the
 * group's name is drawn on top in its own font and inset. The group is read from the row's
 * variant, which may hold it as a QObject pointer or as a PresetGroup pointer. A row without one
 * goes to the base class unchanged.
 */
#include "PresetGroupDelegate.h"

#include <QApplication>
#include <QPainter>

#include "PresetGroup.h"

const QColor preInstalledPresetGroupColor(231, 100, 42);

PresetGroup* presetGroupFromVariant(const QVariant& value)
{
    QObject* object = nullptr;
    if (value.canConvert<QObject*>())
        object = value.value<QObject*>();
    if (!object && value.canConvert<PresetGroup*>())
        object = value.value<PresetGroup*>();
    return qobject_cast<PresetGroup*>(object);
}

QFont presetGroupNameFont()
{
    QFont font(QStringLiteral("SF Pro Text"));
    font.setPointSize(12);
    return font;
}

void PresetGroupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    PresetGroup* group = index.model() ? presetGroupFromVariant(index.data(Qt::UserRole)) : nullptr;
    if (!group) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    // Otherwise the style would draw the name as well, under the delegate's own.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    painter->save();
    if (group->isBuiltIn())
        painter->setPen(preInstalledPresetGroupColor);
    painter->setFont(presetGroupNameFont());
    painter->drawText(option.rect.adjusted(kPresetGroupNameInset, 0, 0, 0), Qt::AlignVCenter,
        index.data(Qt::DisplayRole).toString());
    painter->restore();
}
