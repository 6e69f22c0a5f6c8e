#pragma once
// Rendering a scene into an image and sending scene mouse events, shared by
// the scene tests.

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>

namespace scenetest {

// The scene rectangle rendered at zoom screen pixels per scene unit onto a
// transparent image.
inline QImage render(QGraphicsScene& scene, const QRectF& rect, double zoom = 1.0)
{
    QImage out(qRound(rect.width() * zoom), qRound(rect.height() * zoom), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    scene.render(&painter, QRectF(out.rect()), rect);
    painter.end();
    return out;
}

// A left-button event at a scene position, dispatched by the scene as a
// view would.
inline bool sendMouse(QGraphicsScene& scene, QEvent::Type type, QPointF scenePos)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setScreenPos(scenePos.toPoint());
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    for (Qt::MouseButton b : { Qt::LeftButton }) {
        event.setButtonDownPos(b, scenePos);
        event.setButtonDownScenePos(b, scenePos);
        event.setButtonDownScreenPos(b, scenePos.toPoint());
    }
    event.setAccepted(false);
    QApplication::sendEvent(&scene, &event);
    return event.isAccepted();
}

inline bool sameRgb(QRgb a, QRgb b, int tolerance = 2)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace scenetest
