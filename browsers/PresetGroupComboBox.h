#pragma once
// The combo box of scene groups: each row holds the group's name and the
// group under Qt::UserRole. The closed box and the popup draw the name
// themselves (see PresetGroupDelegate).

#include <QComboBox>

class PresetGroupComboBox : public QComboBox {
public:
    explicit PresetGroupComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
