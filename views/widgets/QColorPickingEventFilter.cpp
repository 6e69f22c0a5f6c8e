/*
 * Reads a single screen pixel on a press of whichever mouse button and emits its colour.
 */
#include "QColorPickingEventFilter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

QColorPickingEventFilter::QColorPickingEventFilter(QObject* parent)
    : QObject(parent)
{
}

bool QColorPickingEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    const QPoint at = static_cast<QMouseEvent*>(event)->screenPos().toPoint();
    // Starts invalid and is emitted that way when there is no primary screen or the grab yields a
    // null image.
    QColor color;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QImage pixel = screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
        if (!pixel.isNull())
            color = pixel.pixelColor(0, 0);
    }
    emit colorPicked(color);
    return true;
}
