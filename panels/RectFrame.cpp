/*
 * Hit tests grow bands of 20 units around the frame's edges, and edge moves and scaling change the
 * stored rectangle in place. A drag typically asks a hit test which edge or corner the point is
 * on, then calls the matching edge move with the distance. The clamping and conversion methods
 * leave the frame as it is and return a new value.
 */
#include "RectFrame.h"

#include <algorithm>

namespace {
constexpr double t = RectFrame::kGrabTolerance;

// With hi below lo the outer max decides: lo 10, hi 4, v 7 gives 10.
double clampTo(double lo, double hi, double v)
{
    // Upper bound first, lower bound last.
    return std::max(lo, std::min(hi, v));
}
}  // namespace

RectFrame::RectFrame(const QRectF& rect) : QRectF(rect) {}

RectFrame::RectFrame(double x, double y, double w, double h) : QRectF(x, y, w, h) {}

double RectFrame::aspectRatio() const
{
    return height() == 0.0 ? 0.0 : width() / height();
}

QPointF RectFrame::bound(QPointF p) const
{
    return QPointF(clampTo(x(), x() + width(), p.x()), clampTo(y(), y() + height(), p.y()));
}

QRectF RectFrame::bound(QRectF r) const
{
    // Both corners are clamped, not the size, so a rectangle that sticks out is cut, not shifted.
    const double r0 = x() + width();
    const double b0 = y() + height();
    const double x1 = clampTo(x(), r0, r.x());
    const double y1 = clampTo(y(), b0, r.y());
    const double x2 = clampTo(x(), r0, r.x() + r.width());
    const double y2 = clampTo(y(), b0, r.y() + r.height());
    return QRectF(x1, y1, x2 - x1, y2 - y1);
}

bool RectFrame::isClickLeft(QPointF p) const
{
    // A left edge at 100 is hit from 80 to 120; the band also reaches 20 past both ends, so corner
    // bands overlap.
    return QRectF(x() - t, y() - t, 2 * t, height() + 2 * t).contains(p);
}

bool RectFrame::isClickRight(QPointF p) const
{
    return QRectF(x() + width() - t, y() - t, 2 * t, height() + 2 * t).contains(p);
}

bool RectFrame::isClickTop(QPointF p) const
{
    return QRectF(x() - t, y() - t, width() + 2 * t, 2 * t).contains(p);
}

bool RectFrame::isClickBottom(QPointF p) const
{
    return QRectF(x() - t, y() + height() - t, width() + 2 * t, 2 * t).contains(p);
}

bool RectFrame::isClickTopLeft(QPointF p) const { return isClickLeft(p) && isClickTop(p); }
bool RectFrame::isClickTopRight(QPointF p) const { return isClickRight(p) && isClickTop(p); }
bool RectFrame::isClickBottomLeft(QPointF p) const { return isClickLeft(p) && isClickBottom(p); }
bool RectFrame::isClickBottomRight(QPointF p) const { return isClickRight(p) && isClickBottom(p); }

bool RectFrame::isClick(QPointF p) const
{
    return QRectF(x() - t, y() - t, width() + 2 * t, height() + 2 * t).contains(p);
}

bool RectFrame::isClickSide(QPointF p) const
{
    // In a frame under 40 wide a point can hit left and right at once, so callers need an order of
    // preference.
    return isClickLeft(p) || isClickRight(p) || isClickTop(p) || isClickBottom(p);
}

bool RectFrame::isClickCorner(QPointF p) const
{
    return isClickTopLeft(p) || isClickTopRight(p) || isClickBottomLeft(p) || isClickBottomRight(p);
}

void RectFrame::expandLeft(double d)
{
    // Taking d off the width keeps the right edge still. From x 100, width 50, d 70 gives x 170,
    // width -20, normalised to x 150, width 20.
    setRect(x() + d, y(), width() - d, height());
    *this = RectFrame(normalized());
}

void RectFrame::expandRight(double d)
{
    setWidth(width() + d);
    *this = RectFrame(normalized());
}

void RectFrame::expandTop(double d)
{
    setRect(x(), y() + d, width(), height() - d);
    *this = RectFrame(normalized());
}

void RectFrame::expandBottom(double d)
{
    setHeight(height() + d);
    *this = RectFrame(normalized());
}

RectFrame& RectFrame::scale(double factor, QPointF c)
{
    // Both corners are computed before either is stored; a negative factor leaves a negative size.
    const QPointF tl = c + (topLeft() - c) * factor;
    const QPointF br = c + (bottomRight() - c) * factor;
    setCoords(tl.x(), tl.y(), br.x(), br.y());
    return *this;
}

QRectF RectFrame::toRelativeCoordinates(QRectF f) const
{
    if (f.width() <= 0 || f.height() <= 0)
        return QRectF(0, 0, 0, 0);
    // x 200 and width 100 in a frame at 100, 400 wide, give 0.25 and 0.25.
    return QRectF((x() - f.x()) / f.width(), (y() - f.y()) / f.height(), width() / f.width(),
                  height() / f.height());
}

QRectF RectFrame::fromRelativeCoordinates(QRectF f) const
{
    if (f.width() <= 0 || f.height() <= 0)
        return QRectF(0, 0, 0, 0);
    return QRectF(f.x() + f.width() * x(), f.y() + f.height() * y(), f.width() * width(),
                  f.height() * height());
}
