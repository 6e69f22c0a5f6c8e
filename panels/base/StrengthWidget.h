#pragma once
// A "Strength" row: a caption, a slider and a spin box (0 to 200) that
// move together. Used by the looks panel, the floating strength widget and
// the colour-grade group, and driven by the main window. GUI thread.

#include <QWidget>

class Ui_StrengthWidget;

class StrengthWidget : public QWidget {
    Q_OBJECT
public:
    explicit StrengthWidget(QWidget* parent = nullptr);
    ~StrengthWidget() override;

    // The slider's value.
    int value() const;
    void setLabel(const QString& text);
    // The value a double-click on the slider restores.
    void setDefault(int value);

public slots:
    // Moves both controls; emits nothing.
    void setValue(int value);

signals:
    // A change the user made on the slider or the spin box, with the
    // control's still-moving flag; follows from the event loop.
    void valueChanged(int value, bool moving);
    // The slider was double-clicked; follows from the event loop after the
    // report of its return to the default.
    void strengthReset();

private:
    Ui_StrengthWidget* m_ui;
};
