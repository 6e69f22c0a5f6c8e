#pragma once
// Hue, saturation and brightness sliders with spin boxes that together make
// one colour (HSV). setCurrentColor shows a colour without a signal; a
// slider or spin-box edit emits the colour of the three sliders. GUI thread.

#include <QColor>
#include <QWidget>

class Ui_HsbColorWidget;

class HsbColorWidget : public QWidget {
    Q_OBJECT
public:
    explicit HsbColorWidget(QWidget* parent = nullptr);
    ~HsbColorWidget() override;

    QColor currentColor() const { return m_currentColor; }
    // Sliders, spin boxes and slider gradients from color, without signals.
    void updateSliders(QColor color);

public slots:
    // Nothing when the RGB value is the current one.
    void setCurrentColor(QColor color);
    void calculateColor(int value, bool moving);

signals:
    void currentColorChanged(QColor color, bool moving);

private:
    QColor m_currentColor;
    Ui_HsbColorWidget* m_ui;
};
