#pragma once
// Paints the rows of the scene-group chooser's popup: the style draws
// background, selection and icon, the delegate the group's name, in orange
// for a pre-installed group and cut off at the right edge, never elided.
// Rows that hold no group are painted the standard way.

#include <QColor>
#include <QStyledItemDelegate>

class PresetGroup;
class QVariant;

extern const QColor preInstalledPresetGroupColor;

// The group a row's Qt::UserRole holds, or null.
PresetGroup* presetGroupFromVariant(const QVariant& value);
// The font and inset of a group name in the chooser and its popup.
QFont presetGroupNameFont();
constexpr int kPresetGroupNameInset = 7;

class PresetGroupDelegate : public QStyledItemDelegate {
public:
    PresetGroupDelegate() = default;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
