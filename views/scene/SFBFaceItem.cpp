/*
 * Draws a face box with two eye markers and turns a drag of a marker into signals:
 * requestEditStart, requestEyeMove for the moves, then requestEditEnd. The drag doesn't move the
 * marker directly; that happens when updateFace() is called with new data. A drag can begin in
 * sceneEventFilter() or in mousePressEvent(), and both record the marker in m_draggedEye.
 */
#include "SFBFaceItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QPen>
#include <cmath>

#include "SFBEyeItem.h"

// Also used by SFBFacesLayer, so placed and dragged eyes fall on the same whole pixels: 10.4 gives
// 10, 10.5 gives 11.
VXM_POINT roundedImagePoint(const QPointF& pos)
{
    return VXM_POINT { int32_t(std::round(pos.x())), int32_t(std::round(pos.y())) };
}

SFBFaceItem::SFBFaceItem(int faceId, VXM_FACE face, QGraphicsItem* parent)
    : QGraphicsRectItem(parent)
    , m_face(face)
    , m_faceId(faceId)
    , m_leftEye(new SFBEyeItem(this))
    , m_rightEye(new SFBEyeItem(this))
{
    setFlag(ItemIsFocusable, false);
    // Sends the markers' events through sceneEventFilter() before the markers see them.
    setFiltersChildEvents(true);
    QPen pen(QColor(63, 169, 245), 1);
    pen.setCosmetic(true);
    setPen(pen);
    setBrush(Qt::NoBrush);
    updateFace(face);
}

QRectF SFBFaceItem::boundingRect() const
{
    return QGraphicsRectItem::boundingRect().united(childrenBoundingRect());
}

void SFBFaceItem::updateFace(VXM_FACE face)
{
    prepareGeometryChange();
    setRect(face.x, face.y, face.width, face.height);
    m_leftEye->setPos(face.eye1X, face.eye1Y);
    m_leftEye->setVisible(SFBFace::isLeftEyeSet(face));
    m_rightEye->setPos(face.eye2X, face.eye2Y);
    m_rightEye->setVisible(SFBFace::isRightEyeSet(face));
}

// The inverse scale cancels the view's: at zoom 0.25 a marker is scaled by 4 to 80 units, shown as
// 20 pixels. The zoom must not be 0.
void SFBFaceItem::setZoom(double zoom)
{
    m_leftEye->setScale(1.0 / zoom);
    m_rightEye->setScale(1.0 / zoom);
}

void SFBFaceItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF pos = event->pos();
    if (m_leftEye->isVisible() && m_leftEye->shape().contains(m_leftEye->mapFromParent(pos)))
        m_draggedEye = m_leftEye;
    else if (m_rightEye->isVisible() && m_rightEye->shape().contains(m_rightEye->mapFromParent(pos)))
        m_draggedEye = m_rightEye;
    if (m_draggedEye) {
        event->accept();
        emit requestEditStart(m_faceId);
        return;
    }
    QGraphicsRectItem::mousePressEvent(event);
}

void SFBFaceItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_draggedEye) {
        emit requestEyeMove(m_faceId, m_draggedEye == m_leftEye, roundedImagePoint(event->pos()));
        return;
    }
    QGraphicsRectItem::mouseMoveEvent(event);
}

void SFBFaceItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_draggedEye) {
        // Cleared before the signal, so the drag is already over when the slots run.
        m_draggedEye = nullptr;
        emit requestEditEnd(m_faceId);
        return;
    }
    QGraphicsRectItem::mouseReleaseEvent(event);
}

bool SFBFaceItem::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    if (watched != m_leftEye && watched != m_rightEye)
        return false;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMouseRelease:
        break;
    default:
        return false;
    }
    auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_draggedEye = watched;
        // Accepting keeps the marker as mouse grabber, so the moves and the release pass through
        // this filter as well.
        mouse->accept();
        emit requestEditStart(m_faceId);
        return true;
    case QEvent::GraphicsSceneMouseMove:
        if (m_draggedEye != watched)
            return false;
        // The event's own pos() is in the coordinates of the scaled marker, so the scene position
        // is mapped to the face item, whose units are image pixels.
        emit requestEyeMove(m_faceId, watched == m_leftEye, roundedImagePoint(mapFromScene(mouse->scenePos())));
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        if (m_draggedEye != watched)
            return false;
        m_draggedEye = nullptr;
        emit requestEditEnd(m_faceId);
        return true;
    default:
        return false;
    }
}
