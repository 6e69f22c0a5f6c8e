#include "VerticalLabel.h"

#include <QPainter>

VerticalLabel::VerticalLabel(QWidget* parent)
    : QLabel(parent)
{
}

void VerticalLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // x runs up from the bottom edge, y from the left edge to the right.
    painter.translate(0, height());
    painter.rotate(-90);
    painter.drawText(QRect(5, 0, height(), width() - 5), int(alignment()), text());
}
