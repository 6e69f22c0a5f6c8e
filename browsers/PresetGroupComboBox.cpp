/*
 * Draws the closed box in two stages when the current row holds a group: the style paints the
 * frame and an empty label, then the group's name goes on top in its own font and colour. Any
 * other row is painted the standard way.
 */
#include "PresetGroupComboBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>

#include "PresetGroup.h"
#include "PresetGroupDelegate.h"

PresetGroupComboBox::PresetGroupComboBox(QWidget* parent)
    : QComboBox(parent)
{
    auto* delegate = new PresetGroupDelegate;
    // As a child of the box, the delegate is freed with it.
    delegate->setParent(this);
    setItemDelegate(delegate);
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void PresetGroupComboBox::paintEvent(QPaintEvent* event)
{
    PresetGroup* group = presetGroupFromVariant(currentData(Qt::UserRole));
    if (!group) {
        QComboBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
    const QString text = option.currentText;
    // Cleared so that the style does not draw the name a second time beneath the one below.
    option.currentText.clear();
    style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, this);
    // Off, the name keeps the greyed text of the box.
    if (group->isBuiltIn() && isEnabled())
        painter.setPen(preInstalledPresetGroupColor);
    painter.setFont(presetGroupNameFont());
    painter.drawText(option.rect.adjusted(kPresetGroupNameInset, 0, 0, 0), Qt::AlignVCenter, text);
}
