#pragma once
// One face on the image: its box and two draggable eye markers. Presses on
// an eye marker start an edit; other presses pass to the items below.
// Coordinates are full-resolution image pixels.

#include <QGraphicsRectItem>
#include <QObject>

#include "SFBFace.h"

class SFBEyeItem;

class SFBFaceItem : public QObject, public QGraphicsRectItem {
    Q_OBJECT

public:
    SFBFaceItem(int faceId, VXM_FACE face, QGraphicsItem* parent = nullptr);

    int faceId() const { return m_faceId; }
    SFBEyeItem* leftEye() const { return m_leftEye; }
    SFBEyeItem* rightEye() const { return m_rightEye; }

    QRectF boundingRect() const override;

signals:
    void requestEditStart(int faceId);
    void requestEyeMove(int faceId, bool isLeft, VXM_POINT newPos);
    void requestEditEnd(int faceId);

public slots:
    void updateFace(VXM_FACE face);
    void setZoom(double zoom);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    // Presses on the eye markers reach the face item through here.
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;

private:
    VXM_FACE m_face;
    int m_faceId;
    SFBEyeItem* m_leftEye;
    SFBEyeItem* m_rightEye;
    QGraphicsItem* m_draggedEye = nullptr;
};

// Integer image coordinates of a pointer position, halves away from zero.
VXM_POINT roundedImagePoint(const QPointF& pos);
