#pragma once
// An invisible item that clips its children to a rectangle in its own
// coordinates. It draws nothing itself.

#include <QGraphicsItem>

class ItemClipper : public QGraphicsItem {
public:
    explicit ItemClipper(QGraphicsItem* parent = nullptr);

    void setClipRect(QRectF rect);
    QRectF clipRect() const { return m_clipRect; }

    QRectF boundingRect() const override { return m_clipRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_clipRect { 0, 0, 0, 0 };
};
