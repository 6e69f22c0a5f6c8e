#pragma once
// The line and the round handle of a before/after split. Dragging moves
// the split; a click without a move slides it to an edge in one second.
// The handle keeps a constant size on screen at every zoom.

#include <QGraphicsItemGroup>
#include <QList>
#include <QMetaObject>
#include <QPointer>

class QGraphicsLineItem;
class QGraphicsPixmapItem;
class QPropertyAnimation;
class QTimer;
class SplitViewModel;

class SplitViewSlider : public QGraphicsItemGroup {
public:
    // model is not owned.
    SplitViewSlider(SplitViewModel* model, QGraphicsItem* parent = nullptr);
    ~SplitViewSlider() override;

    void updatePosition(double pos);
    void updateHorizontalPosition(double pos);
    void restorePreviusSliderPosition();

    void animateToTop();
    void animateToBottom();
    void animateToLeft();
    void animateToRight();

    void set_SliderType(bool horizontal);
    bool isHorizontal() const;
    bool isMoving() const { return m_moving; }

    QGraphicsPixmapItem* verticalHandle() const { return m_verticalHandle; }
    QGraphicsPixmapItem* horizontalHandle() const { return m_horizontalHandle; }
    QGraphicsLineItem* verticalLine() const { return m_verticalLine; }
    QGraphicsLineItem* horizontalLine() const { return m_horizontalLine; }
    QPropertyAnimation* animation() const { return m_animation; }
    // Whether a delayed slide back to the start is pending.
    bool hasPendingReturn() const;
    QTimer* returnTimer() const { return m_returnTimer; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void animateTo(double end);
    void placeHandles(double zoom);
    void returnLater(bool horizontal);

    SplitViewModel* m_model;
    QGraphicsLineItem* m_verticalLine;
    QGraphicsLineItem* m_horizontalLine;
    QGraphicsPixmapItem* m_verticalHandle;
    QGraphicsPixmapItem* m_horizontalHandle;
    QPropertyAnimation* m_animation;
    bool m_moving = false;
    QPointF m_lastPointerPos { 0, 0 };
    QList<QMetaObject::Connection> m_connections;
    double m_lastHorizontalPos = 0;
    double m_lastVerticalPos = 0;
    bool m_horizontal = false;
    // The delayed return; owned, so that it dies with the slider.
    QTimer* m_returnTimer;
};
