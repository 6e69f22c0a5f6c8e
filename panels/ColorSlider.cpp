/*
 * Paints a slider as a colour gradient, inset by half a handle at each end, with the handle in the
 * colour of the current value. The setters store the colour model, the end colours and the varying
 * component, then ask for a repaint. paintEvent calls getColor for each column and again for the
 * handle, so both follow the same formula.
 */
#include "ColorSlider.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QStyleOptionSlider>

#include <cmath>

// Until setColorSpec names HSL or HSV, getColor returns an invalid colour.
ColorSlider::ColorSlider(QWidget* parent)
    : SliderWrapper(parent)
    , m_colorSpec(QColor::Invalid)
    , m_component(Hue)
{
}

void ColorSlider::setColorSpec(QColor::Spec spec)
{
    m_colorSpec = spec;
    update();
}

void ColorSlider::setColorRange(const QColor& from, const QColor& to)
{
    m_colorFrom = from;
    m_colorTo = to;
    update();
}

void ColorSlider::setVariableComponent(VariableComponent component)
{
    m_component = component;
    update();
}

QColor ColorSlider::getColor(double t) const
{
    const bool hsl = m_colorSpec == QColor::Hsl;
    if (!hsl && m_colorSpec != QColor::Hsv)
        return QColor();
    if (t > 1.0)
        t = 1.0;
    // The negated comparison also turns NaN into 0, since NaN fails every comparison.
    if (!(t >= 0.0))
        t = 0.0;
    // Qt reports hue -1 for greys, which counts as 0 here.
    const auto hue = [](const QColor& c) { return std::max(0.0, double(c.hslHueF())); };
    const auto saturation = [hsl](const QColor& c) {
        return double(hsl ? c.hslSaturationF() : c.hsvSaturationF());
    };
    const auto lightness = [hsl](const QColor& c) { return double(hsl ? c.lightnessF() : c.valueF()); };
    double h = 0, s = 0, l = 0;
    switch (m_component) {
    case Hue: {
        const double h0 = hue(m_colorFrom);
        double h1 = hue(m_colorTo);
        // Hue runs upward and wraps: from 0.9 to 0.1 the end becomes 1.1, and t = 0.75 gives 1.05,
        // shown as 0.05. Equal hues give a full turn.
        if (h0 >= h1)
            h1 += 1.0;
        h = interpolate(h0, h1, t);
        if (h > 1.0)
            h -= 1.0;
        s = saturation(m_colorFrom);
        l = lightness(m_colorFrom);
        break;
    }
    case Saturation:
        h = hue(m_colorFrom);
        l = lightness(m_colorFrom);
        s = interpolate(saturation(m_colorFrom), saturation(m_colorTo), t);
        break;
    case Lightness:
        h = hue(m_colorFrom);
        s = saturation(m_colorFrom);
        l = interpolate(lightness(m_colorFrom), lightness(m_colorTo), t);
        break;
    }
    return hsl ? QColor::fromHslF(h, s, l, 1.0) : QColor::fromHsvF(h, s, l, 1.0);
}

void ColorSlider::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const double half = (handle.right() - handle.left() + 1) * 0.5;
    const int hw = int(half);
    // A groove 200 wide with a handle 13 wide gives hw 6 and a bar 188 wide.
    const int x0 = groove.left() + hw;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpr = screen ? screen->devicePixelRatio() : 1.0;
    const int width = int(std::lround(dpr * (groove.width() - 2 * hw)));
    const int height = int(std::lround(dpr * groove.height()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (width > 0 && height > 0) {
        QPixmap gradient(width, height);
        {
            QPainter p(&gradient);
            for (int i = 0; i < width; ++i) {
                p.setPen(getColor(width > 1 ? double(i) / (width - 1) : 0.0));
                p.drawLine(i, 0, i, height - 1);
            }
        }
        QPixmap pill(width, height);
        // A new pixmap has undefined content; the corners outside the clip must stay transparent.
        pill.fill(Qt::transparent);
        {
            QPainter p(&pill);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(0, 0, width, height), height / 2.0, height / 2.0);
            p.setClipPath(clip);
            p.drawPixmap(0, 0, gradient);
        }
        // Set after drawing, because the painters above count in device pixels. From here on the
        // pixmap is drawn at its logical size.
        pill.setDevicePixelRatio(dpr);
        painter.drawPixmap(x0, groove.top(), pill);
    }
    if (isEnabled()) {
        // An empty value range would divide by zero, so it takes the start colour.
        const int span = maximum() - minimum();
        painter.setBrush(getColor(span != 0 ? double(value() - minimum()) / span : 0.0));
        painter.drawEllipse(QPointF(handle.left() + half, handle.top() + handle.height() * 0.5), half - 1, half - 1);
        // Only the handle is drawn by the style; its groove would cover the gradient.
        option.subControls = QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    }
}
