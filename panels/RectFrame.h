#pragma once
// The rectangle of the crop tool: a QRectF (y grows downwards) with the hit
// tests, edge moves, clamping, scaling and relative conversions that
// dragging a crop frame needs. A plain value type without data of its own.

#include <QPointF>
#include <QRectF>

class RectFrame : public QRectF {
public:
    // Half width of every grab band, in the unit of the rectangle.
    static constexpr double kGrabTolerance = 20.0;

    RectFrame() = default;
    RectFrame(const QRectF& rect);
    RectFrame(double x, double y, double w, double h);

    // width / height; 0 when the height is 0.
    double aspectRatio() const;

    // The point clamped into the rectangle; in a rectangle of negative size
    // the left or top edge wins.
    QPointF bound(QPointF p) const;
    // Each corner of r clamped separately; a rectangle wholly outside comes
    // back degenerate on the nearest edge.
    QRectF bound(QRectF r) const;

    bool isClickLeft(QPointF p) const;
    bool isClickRight(QPointF p) const;
    bool isClickTop(QPointF p) const;
    bool isClickBottom(QPointF p) const;
    bool isClickTopLeft(QPointF p) const;
    bool isClickTopRight(QPointF p) const;
    bool isClickBottomLeft(QPointF p) const;
    bool isClickBottomRight(QPointF p) const;
    // The rectangle grown by the tolerance on every side.
    bool isClick(QPointF p) const;
    bool isClickSide(QPointF p) const;
    bool isClickCorner(QPointF p) const;

    // Moves one edge by a signed delta (positive is right or down), then
    // normalises, so an edge dragged past the opposite one turns it over.
    void expandLeft(double d);
    void expandRight(double d);
    void expandTop(double d);
    void expandBottom(double d);

    // Scales both corners about c, in place.
    RectFrame& scale(double factor, QPointF c);

    // Fractions of frame; the zero rectangle when frame has no area.
    QRectF toRelativeCoordinates(QRectF frame) const;
    // Read as fractions and placed in frame; zero when frame has no area.
    QRectF fromRelativeCoordinates(QRectF frame) const;
};
