/*
 * Turns a timer into a spinning picture: each timeout steps a counter by one line and repaints,
 * and painting derives a line's opacity from its distance to that counter. Setters that change the
 * geometry or the caption refit the fixed size and the position; those that change the speed or
 * the number of lines recompute the timer interval. An event filter on the parent recentres the
 * widget, while starting and stopping tie the timer to visibility and, if asked, to the parent's
 * enabled state.
 */
#include "WaitingSpinnerWidget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget* parent, bool centerOnParent, bool disableParentWhenSpinning)
    : QWidget(parent)
    , m_centerOnParent(centerOnParent)
    , m_disableParentWhenSpinning(disableParentWhenSpinning)
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_timer, &QTimer::timeout, this, &WaitingSpinnerWidget::rotate);
    if (parent)
        parent->installEventFilter(this);
    updateSize();
    updateTimer();
    // An explicit hide keeps Qt from showing this child along with its parent; start() shows it.
    hide();
}

void WaitingSpinnerWidget::setColor(QColor color)
{
    m_color = color;
    update();
}

void WaitingSpinnerWidget::setRevolutionsPerSecond(double revolutions)
{
    m_revolutionsPerSecond = revolutions;
    updateTimer();
}

void WaitingSpinnerWidget::setInnerRadius(int radius)
{
    m_innerRadius = radius;
    updateSize();
}

void WaitingSpinnerWidget::setLineLength(int length)
{
    m_lineLength = length;
    updateSize();
}

void WaitingSpinnerWidget::setLineWidth(int width)
{
    m_lineWidth = width;
    updateSize();
}

void WaitingSpinnerWidget::setNumberOfLines(int lines)
{
    // At least one line, as the count is a divisor in the interval, the step and the angles. The
    // counter returns to 0 so that it stays below the new count.
    m_numberOfLines = std::max(1, lines);
    m_currentCounter = 0;
    updateTimer();
}

void WaitingSpinnerWidget::setText(const QString& text)
{
    m_text = text;
    updateSize();
}

void WaitingSpinnerWidget::setTextFont(const QFont& font)
{
    m_textFont = font;
    updateSize();
}

void WaitingSpinnerWidget::setTextColor(QColor color)
{
    m_textColor = color;
    update();
}

void WaitingSpinnerWidget::start()
{
    updatePosition();
    m_spinning = true;
    show();
    raise();
    if (m_disableParentWhenSpinning && parentWidget())
        parentWidget()->setEnabled(false);
    if (!m_timer->isActive()) {
        m_timer->start();
        m_currentCounter = 0;
    }
}

void WaitingSpinnerWidget::stop()
{
    m_spinning = false;
    hide();
    if (m_disableParentWhenSpinning && parentWidget())
        parentWidget()->setEnabled(true);
    m_timer->stop();
    m_currentCounter = 0;
}

void WaitingSpinnerWidget::rotate()
{
    m_currentCounter = (m_currentCounter + 1) % m_numberOfLines;
    update();
}

void WaitingSpinnerWidget::updateTimer()
{
    // Milliseconds per line: 20 lines at 1 turn per second give 50, at 0.75 turns 66. The floor of
    // 0.01 avoids dividing by zero.
    const double perLine = 1000.0 / (m_numberOfLines * std::max(0.01, m_revolutionsPerSecond));
    m_timer->setInterval(std::max(1, int(perLine)));
}

void WaitingSpinnerWidget::updateSize()
{
    const int disc = (m_innerRadius + m_lineLength) * 2;
    int width = disc;
    int height = disc;
    if (!m_text.isEmpty()) {
        const QFontMetrics metrics(m_textFont);
        width = std::max(width, metrics.horizontalAdvance(m_text) + 8);
        // 4 pixels above the caption, matching the offset in paintEvent(), and 4 below.
        height += metrics.height() + 8;
    }
    setFixedSize(width, height);
    updatePosition();
    update();
}

void WaitingSpinnerWidget::updatePosition()
{
    if (!parentWidget() || !m_centerOnParent)
        return;
    move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
}

bool WaitingSpinnerWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only recentres; the event still goes on to the parent.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        updatePosition();
    return QWidget::eventFilter(watched, event);
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int disc = (m_innerRadius + m_lineLength) * 2;
    const QPointF centre(width() / 2.0, disc / 2.0);
    for (int i = 0; i < m_numberOfLines; ++i) {
        painter.save();
        painter.translate(centre);
        painter.rotate(360.0 * i / m_numberOfLines);
        // The line at the counter is brightest; the trail fades behind it.
        const int distance = (m_currentCounter - i + m_numberOfLines) % m_numberOfLines;
        QColor c = m_color;
        c.setAlphaF(std::max(0.15, 1.0 - double(distance) / m_numberOfLines));
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawRoundedRect(QRectF(m_innerRadius, -m_lineWidth / 2.0, m_lineLength, m_lineWidth),
            m_lineWidth / 2.0, m_lineWidth / 2.0);
        painter.restore();
    }
    if (!m_text.isEmpty()) {
        painter.setFont(m_textFont);
        painter.setPen(m_textColor);
        painter.drawText(QRect(0, disc + 4, width(), height() - disc - 4), Qt::AlignHCenter | Qt::AlignTop, m_text);
    }
}
