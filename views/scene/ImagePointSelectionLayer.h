#pragma once
// Shows the picked point as a red dot 8 view pixels across and turns
// presses and drags on the image into points. Layer coordinates are
// full-resolution image pixels; the model is not owned and may die first.

#include <QGraphicsItem>
#include <QObject>
#include <QPointer>

#include "ImagePointSelectionModel.h"

class ImagePointSelectionLayer : public QObject, public QGraphicsItem {
public:
    explicit ImagePointSelectionLayer(QGraphicsItem* parent = nullptr);

    void setModel(ImagePointSelectionModel* model);
    void setTargetSize(QSizeF size);
    void setZoom(double zoom) { m_zoom = zoom; }

    QPointF relativeToAbsoluteCoordinates(QPointF point) const;
    QPointF absoluteToRelativeCoordinates(QPointF point) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPointer<ImagePointSelectionModel> m_model;
    QSizeF m_targetSize { -1, -1 };
    double m_zoom = 0;
};
