#include "ColorScale.h"

#include <QPainter>

ColorScale::ColorScale(QWidget* parent)
    : QWidget(parent)
    , m_hueOffset(0.0)
{
}

void ColorScale::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < w; ++i) {
        // A one-column bar shows the hue at its offset.
        const double x = (w > 1 ? double(i) / (w - 1) : 0.0) + m_hueOffset;
        const double hue = x > 1.0 ? x - 1.0 : x;
        const QColor color = QColor::fromHslF(hue, 1.0, 0.5, 1.0);
        painter.setPen(color);
        painter.setBrush(color);
        // Filled without an outline, so no column bleeds into the next.
        painter.fillRect(QRect(QPoint(i, 0), QPoint(i, h - 1)), painter.brush());
    }
}
