/*
 * Consumes a wheel event when the widget it reached lacks focus, and lets every other event pass.
 */
#include "WheelEventFilter.h"

#include <QEvent>
#include <QWidget>

WheelEventFilter::WheelEventFilter(QObject* parent)
    : QObject(parent)
{
}

bool WheelEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    return !static_cast<QWidget*>(watched)->hasFocus();
}
