#pragma once
// The faces of a face list model on one image item: one face item per
// shown face. While a face is being added, presses on the layer place its
// eyes; otherwise presses pass to the items below. Coordinates are
// full-resolution image pixels; the model is not owned.

#include <QGraphicsItem>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include "SFBFace.h"

class SFBFaceItem;
class SFBFacesModel;

class SFBFacesLayer : public QGraphicsItem {
public:
    explicit SFBFacesLayer(QGraphicsItem* parent = nullptr);
    ~SFBFacesLayer() override;

    void setTargetSize(QSizeF size);
    void setSFBFacesModel(SFBFacesModel* model);
    void setZoom(double zoom);
    void rebuild();
    void addFaceItem(const SFBFace& face);
    void closeConnections();

    SFBFaceItem* item(int faceId) const { return m_items.value(faceId); }
    QList<int> itemIds() const { return m_items.keys(); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPointer<SFBFacesModel> m_model;
    QHash<int, SFBFaceItem*> m_items;
    QList<QMetaObject::Connection> m_connections;
    double m_zoom = 1.0;
    bool m_placingLeftEye = true;
    QSizeF m_targetSize { -1, -1 };
};
