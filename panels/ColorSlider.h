#pragma once
// A panel slider whose groove shows the colours its values stand for: a
// hue, saturation or lightness gradient between two end colours in HSL or
// HSV, with the handle in the colour of the current value. Without HSL or
// HSV as its model it paints no gradient colour. GUI thread.

#include <QColor>

#include "SliderWrapper.h"

class ColorSlider : public SliderWrapper {
    Q_OBJECT
public:
    enum VariableComponent { Hue = 0, Saturation = 1, Lightness = 2 };

    explicit ColorSlider(QWidget* parent = nullptr);

    void setColorSpec(QColor::Spec spec);
    void setColorRange(const QColor& from, const QColor& to);
    void setVariableComponent(VariableComponent component);
    void setVariableComponent(int component) { setVariableComponent(VariableComponent(component)); }

    // The gradient colour at fraction t (clamped to 0..1) of the way from
    // the start colour to the end colour; invalid without HSL or HSV.
    QColor getColor(double t) const;
    double interpolate(double a, double b, double t) const { return a + t * (b - a); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor::Spec m_colorSpec;
    QColor m_colorFrom;
    QColor m_colorTo;
    VariableComponent m_component;
};
