/*
 * Passes mouse positions to the model as relative points and repaints when the model signals a new
 * point. The layer stores no point itself; paint() reads it from the model. setTargetSize() has to
 * come before any mouse input, since both conversions scale by that size.
 */
#include "ImagePointSelectionLayer.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

ImagePointSelectionLayer::ImagePointSelectionLayer(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

void ImagePointSelectionLayer::setModel(ImagePointSelectionModel* model)
{
    // The old model may live on, and its signal would keep repainting this layer.
    if (m_model)
        QObject::disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model)
        QObject::connect(model, &ImagePointSelectionModel::pointSelected, this, [this] { update(); });
}

void ImagePointSelectionLayer::setTargetSize(QSizeF size)
{
    if (qFuzzyCompare(size.width(), m_targetSize.width()) && qFuzzyCompare(size.height(), m_targetSize.height()))
        return;
    prepareGeometryChange();
    m_targetSize = size;
}

// The y axis is flipped: at 4000 x 3000, (0.25, 0.75) becomes (1000, 750).
QPointF ImagePointSelectionLayer::relativeToAbsoluteCoordinates(QPointF point) const
{
    return QPointF(point.x() * m_targetSize.width(), (1 - point.y()) * m_targetSize.height());
}

QPointF ImagePointSelectionLayer::absoluteToRelativeCoordinates(QPointF point) const
{
    return QPointF(point.x() / m_targetSize.width(), 1 - point.y() / m_targetSize.height());
}

QRectF ImagePointSelectionLayer::boundingRect() const
{
    return QRectF(0, 0, m_targetSize.width(), m_targetSize.height());
}

void ImagePointSelectionLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_model || m_zoom <= 0)
        return;
    painter->save();
    painter->setBrush(QBrush(Qt::red));
    const QPointF c = relativeToAbsoluteCoordinates(m_model->selectedPoint());
    // Dividing by the zoom undoes the view's scaling: at zoom 0.5 the radius is 8 units, shown as
    // 4 pixels.
    const double r = 4 / m_zoom;
    painter->drawEllipse(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
    painter->restore();
}

void ImagePointSelectionLayer::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_model) {
        event->ignore();
        return;
    }
    // The accepted press makes the layer the mouse grabber, so the moves and the release come here
    // too.
    event->accept();
    m_model->setPoint(absoluteToRelativeCoordinates(event->pos()), true);
}

void ImagePointSelectionLayer::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_model)
        m_model->setPoint(absoluteToRelativeCoordinates(event->pos()), true);
}

void ImagePointSelectionLayer::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_model)
        m_model->setPoint(absoluteToRelativeCoordinates(event->pos()), false);
}
