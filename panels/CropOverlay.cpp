/*
 * Keeps m_imageFrame and m_cropFrame in overlay pixels and converts to fractions of the image
 * where crops enter or leave. resize() computes the image frame from the parent's size and
 * m_maxCropSize, and carries the crop frame along or resets it. A mouse press picks the kind of
 * drag and records its starting state; moves work out the frame from that state, and the release
 * clears the flag and emits resizeFinished. In ratio mode m_aspectRatio, which stays finite and
 * above 0, governs how frames are fitted and dragged. Painting first catches up with the parent's
 * size, then draws from the two frames.
 */
#include "CropOverlay.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initCropResources()
{
    // Registers the resources even when they are linked in from a static library, where they are
    // not registered by themselves.
    Q_INIT_RESOURCE(crop);
}

namespace {
constexpr double kWheelDivisor = 1553.28;

bool nearlyEqual(double a, double b)
{
    // The difference may be at most 1e-12 of the smaller magnitude. With 0 on one side only exact
    // equality passes, so 0 and 1e-20 count as different.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool usableRatio(double r)
{
    return std::isfinite(r) && r > 0;
}

QPointF rounded(QPointF p)
{
    return QPointF(qRound(p.x()), qRound(p.y()));
}

// p clamped into r, upper bound first.
QPointF clampInto(const QRectF& r, QPointF p)
{
    // If r has a negative extent the lower bound wins: with left 10 and right 5 the result is 10
    // for every x.
    return QPointF(std::max(r.left(), std::min(r.right(), p.x())),
                   std::max(r.top(), std::min(r.bottom(), p.y())));
}

QRectF centred(QSizeF size, const QRectF& in)
{
    QRectF r(QPointF(0, 0), size);
    r.moveCenter(in.center());
    return r;
}
}  // namespace

CropOverlay::CropOverlay(QWidget* parent) : QWidget(parent)
{
    initCropResources();
    m_cropFrame = RectFrame(centred(QSizeF(1, 1), m_imageFrame));
}

QRectF CropOverlay::getCropRect() const
{
    return m_cropFrame.toRelativeCoordinates(m_imageFrame);
}

void CropOverlay::setRatio(double ratio)
{
    // A ratio of 0, a negative or a non-finite one would make later drags
    // divide by zero; the previous ratio stays.
    if (usableRatio(ratio))
        m_aspectRatio = ratio;
}

QRectF CropOverlay::centredFrame(Qt::AspectRatioMode mode) const
{
    // Scales a box of ratio : 1 to the image frame. With ratio 1.5 and an image of 800 x 400,
    // KeepAspectRatio gives 600 x 400 with 100 pixels free on the left and right;
    // IgnoreAspectRatio gives the full 800 x 400.
    return centred(QSizeF(m_aspectRatio, 1).scaled(m_imageFrame.size(), mode), m_imageFrame);
}

void CropOverlay::setAspectRatioMode(double ratio)
{
    // The mode goes on even when the ratio is unusable; the frame is then checked against the
    // previous ratio.
    m_aspectRatioMode = true;
    setRatio(ratio);
    // A frame that already has the ratio keeps its place and size. Any other is replaced by the
    // largest centred one, so a frame placed by hand is lost when the ratio changes.
    if (nearlyEqual(m_cropFrame.width(), m_cropFrame.height() * m_aspectRatio))
        return;
    m_cropFrame = RectFrame(centredFrame(Qt::KeepAspectRatio));
    update();
}

void CropOverlay::setFreeResizeMode()
{
    m_aspectRatioMode = false;
}

void CropOverlay::setFrameStyle(FrameStyle style)
{
    m_frameStyle = style;
    update();
}

bool CropOverlay::hasMaxCropSizeChanged() const
{
    // An empty maximum has no ratio to compare and counts as unchanged.
    if (m_maxCropSize.width() <= 0 || m_maxCropSize.height() <= 0)
        return false;
    // Only the shape counts: 600 x 400 and 6000 x 4000 are both 1.5, so a switch between them is
    // no change. The image frame must still be the old one when this runs.
    return std::abs(m_maxCropSize.width() / m_maxCropSize.height() - m_imageFrame.aspectRatio())
        > 1e-12;
}

void CropOverlay::setCropRectMinLen(double len)
{
    // A frame of 50 x 100 with len 80 becomes 80 x 100 in free mode. In ratio mode it grows to 80
    // x 160, so that both sides reach the minimum and the shape stays.
    const QSizeF s = m_cropFrame.size().scaled(
        QSizeF(std::max(m_cropFrame.width(), len), std::max(m_cropFrame.height(), len)),
        m_aspectRatioMode ? Qt::KeepAspectRatioByExpanding : Qt::IgnoreAspectRatio);
    m_cropFrame.setSize(s);
    moveCropFrameInsideImageFrame();
}

void CropOverlay::resetCropFrame()
{
    // Free mode takes the whole image, ratio mode the largest centred frame of the ratio. No
    // repaint is requested here.
    m_cropFrame = RectFrame(
        centredFrame(m_aspectRatioMode ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio));
}

void CropOverlay::resetCrop()
{
    // With the image's own ratio the centred frame covers the whole image. Ratio mode stays on
    // afterwards, even if the user was resizing freely before.
    m_aspectRatioMode = true;
    setRatio(m_imageFrame.aspectRatio());
    m_cropFrame = RectFrame(centredFrame(Qt::KeepAspectRatio));
    update();
}

void CropOverlay::setMaxCropSize(QSizeF maxSize)
{
    if (nearlyEqual(maxSize.width(), m_maxCropSize.width())
        && nearlyEqual(maxSize.height(), m_maxCropSize.height()))
        return;
    // Must be stored before resize(), which compares it with the image frame still in place to
    // decide whether the crop frame is reset.
    m_maxCropSize = maxSize;
    resize();
}

void CropOverlay::setCropRect(RectFrame newCropRect)
{
    // The fractions become pixels of the current image frame, so setMaxCropSize has to come first:
    // a later change of shape would reset the frame set here.
    m_cropFrame = RectFrame(newCropRect.fromRelativeCoordinates(m_imageFrame));
    // In ratio mode the given rectangle dictates the ratio, measured in pixels, and later drags
    // keep its shape instead of the earlier one.
    if (m_aspectRatioMode)
        setRatio(m_cropFrame.aspectRatio());
    update();
}

void CropOverlay::resize()
{
    // This and the relative frame below are measured against the old image frame, so both must be
    // taken before it is replaced.
    const bool changed = hasMaxCropSizeChanged();
    const RectFrame rel(m_cropFrame.toRelativeCoordinates(m_imageFrame));
    const QWidget* p = parentWidget();
    const double pw = p ? p->width() : width();
    const double ph = p ? p->height() : height();
    m_widgetRect = QRectF(0, 0, pw, ph);
    // The image is fitted into the parent less 5 pixels each way. For a parent of 805 x 605 and a
    // maximum of 4000 x 2000 the image frame is 800 x 400 at (2.5, 102.5).
    if (m_maxCropSize.width() > 0 && m_maxCropSize.height() > 0)
        m_imageFrame = RectFrame(centred(
            m_maxCropSize.scaled(QSizeF(pw - 5, ph - 5), Qt::KeepAspectRatio), m_widgetRect));
    else
        m_imageFrame = RectFrame(centred(QSizeF(0, 0), m_widgetRect));
    // Fractions of an image of another shape would give a frame of the wrong ratio, so they are
    // carried over only while the shape stays the same.
    if (changed)
        resetCropFrame();
    else
        m_cropFrame = RectFrame(rel.fromRelativeCoordinates(m_imageFrame));
    // Qualified because this class's own resize(), which takes no arguments, hides the overloads
    // of QWidget.
    QWidget::resize(qRound(pw), qRound(ph));
}

void CropOverlay::moveCropFrameInsideImageFrame()
{
    // The upper limit is applied first, so a frame larger than the image ends up aligned with its
    // left or top edge.
    const double x = std::max(m_imageFrame.left(),
                              std::min(m_cropFrame.left(), m_imageFrame.right() - m_cropFrame.width()));
    const double y = std::max(m_imageFrame.top(),
                              std::min(m_cropFrame.top(), m_imageFrame.bottom() - m_cropFrame.height()));
    m_cropFrame.moveTopLeft(QPointF(x, y));
}

void CropOverlay::shrinkCropFrameToAspectRatio()
{
    // Takes the largest size of the ratio that fits into the present frame, so neither side grows:
    // 300 x 100 at ratio 2 becomes 200 x 100.
    const QSizeF s = QSizeF(m_cropFrame.height() * m_aspectRatio, m_cropFrame.height())
                         .scaled(m_cropFrame.size(), Qt::KeepAspectRatio);
    m_cropFrame.setSize(s);
}

void CropOverlay::showEvent(QShowEvent* event)
{
    // The parent may have changed size while the overlay was hidden, so the geometry is worked out
    // afresh before it appears.
    resize();
    QWidget::showEvent(event);
}

void CropOverlay::mousePressEvent(QMouseEvent* event)
{
    m_mousePressed = true;
    const QPointF p = m_imageFrame.bound(rounded(event->localPos()));
    // A press away from the frame drops it and starts an empty one at that point, which the same
    // drag then pulls open. A press on the frame pans it, unless it hits a side.
    if (!m_cropFrame.isClick(p)) {
        m_cropFrame = RectFrame(p.x(), p.y(), 0, 0);
        startResize(p);
    } else if (!m_cropFrame.isClickSide(p)) {
        startPan(p);
    } else {
        startResize(p);
    }
    update();
}

void CropOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mousePressed)
        return;
    // Not limited to the image here, unlike the press position; the drag methods below each do
    // that in their own way.
    const QPointF p = rounded(event->localPos());
    if (m_panning)
        pan(p);
    else if (m_freeResizing)
        freeResize(p);
    else if (m_cornerResizing)
        cornerResize(p);
    else if (m_sideResizing)
        sideResize(p);
}

void CropOverlay::mouseReleaseEvent(QMouseEvent*)
{
    m_mousePressed = false;
    update();
    if (m_panning) {
        // The flags are cleared before the signal goes out, so a connected slot finds the drag
        // already ended.
        m_panning = false;
        emit resizeFinished();
    } else if (m_freeResizing) {
        m_freeResizing = m_resizeLeft = m_resizeRight = m_resizeTop = m_resizeBottom = false;
        emit resizeFinished();
    } else if (m_cornerResizing) {
        finishCornerResize();
    } else if (m_sideResizing) {
        m_sideResizing = false;
        emit resizeFinished();
    }
}

void CropOverlay::wheelEvent(QWheelEvent* event)
{
    const QPointF pos = event->position();
    if (!m_cropFrame.contains(pos))
        return;
    // A usual wheel notch of 120 gives a factor of about 1.077, and one of -120 about 0.923.
    const double factor = event->angleDelta().y() / kWheelDivisor + 1;
    // The scaling is tried on a copy. If the result would leave the image the step is dropped
    // whole, since clipping it would change the ratio.
    RectFrame s = m_cropFrame;
    s.scale(factor, pos);
    if (!m_imageFrame.contains(s))
        return;
    m_cropFrame = s;
    if (m_aspectRatioMode)
        shrinkCropFrameToAspectRatio();
    update();
}

void CropOverlay::startResize(QPointF p)
{
    // Free mode treats sides and corners alike. Ratio mode needs two methods, because a corner
    // drag follows a diagonal while a side drag keeps the frame centred on the axis through its
    // anchor.
    if (!m_aspectRatioMode)
        startFreeResize(p);
    else if (m_cropFrame.isClickCorner(p))
        startCornerResize(p);
    else
        startSideResize(p);
}

void CropOverlay::startPan(QPointF p)
{
    m_panning = true;
    m_pressPos = p;
    m_savedCropFrame = m_cropFrame;
    // The pointer positions for which the frame stays inside the image. With the image at (0, 0)
    // sized 800 x 400, a frame of 200 x 100 at (100, 50) and a press at (150, 80), x may run from
    // 50 to 650, which puts the left edge at 0 to 600.
    m_panBounds = QRectF(p + (m_imageFrame.topLeft() - m_cropFrame.topLeft()),
                         m_imageFrame.size() - m_cropFrame.size());
}

void CropOverlay::pan(QPointF p)
{
    // Each move starts from the frame as it was at the press, so nothing accumulates and the frame
    // follows again once the pointer comes back within bounds.
    m_cropFrame = RectFrame(m_savedCropFrame);
    const QPointF q = clampInto(m_panBounds, p);
    m_cropFrame.moveTopLeft(m_savedCropFrame.topLeft() + (q - m_pressPos));
    update();
}

void CropOverlay::startFreeResize(QPointF p)
{
    m_freeResizing = true;
    m_pressPos = p;
    m_savedCropFrame = m_cropFrame;
    // Right wins over left and bottom over top, so opposite edges are never dragged together, even
    // where one point hits both.
    m_resizeRight = m_cropFrame.isClickRight(p);
    m_resizeLeft = !m_resizeRight && m_cropFrame.isClickLeft(p);
    m_resizeBottom = m_cropFrame.isClickBottom(p);
    m_resizeTop = !m_resizeBottom && m_cropFrame.isClickTop(p);
    // With no edge hit, the drag pulls the right and bottom edges.
    if (!m_resizeLeft && !m_resizeRight && !m_resizeTop && !m_resizeBottom)
        m_resizeRight = m_resizeBottom = true;
}

void CropOverlay::freeResize(QPointF p)
{
    m_cropFrame = RectFrame(m_savedCropFrame);
    const QPointF d = p - m_pressPos;
    if (m_resizeLeft)
        m_cropFrame.expandLeft(d.x());
    else if (m_resizeRight)
        m_cropFrame.expandRight(d.x());
    if (m_resizeTop)
        m_cropFrame.expandTop(d.y());
    else if (m_resizeBottom)
        m_cropFrame.expandBottom(d.y());
    // The edges follow the pointer without a limit above, so the result is bounded to the image
    // only here.
    m_cropFrame = RectFrame(m_imageFrame.bound(QRectF(m_cropFrame)));
    update();
}

void CropOverlay::repairEmptyFrame()
{
    if (m_cropFrame.width() > 0 && m_cropFrame.height() > 0)
        return;
    // QSizeF::scaled returns the target size when a side is 0, so a frame of 0 x 0 becomes 0.1 x
    // 0.1. Ratio drags thus start from a frame whose opposite corners and edges differ.
    m_cropFrame.setSize(m_cropFrame.size().scaled(
        QSizeF(std::max(m_cropFrame.width(), 0.1), std::max(m_cropFrame.height(), 0.1)),
        Qt::KeepAspectRatioByExpanding));
    if (m_cropFrame.width() <= 0 || m_cropFrame.height() <= 0)
        m_cropFrame.setSize(QSizeF(0.1, 0.1));
    // A frame begun on the right or bottom edge of the image would otherwise stick out by the
    // added 0.1.
    moveCropFrameInsideImageFrame();
}

void CropOverlay::startCornerResize(QPointF p)
{
    m_cornerResizing = true;
    repairEmptyFrame();
    const RectFrame& f = m_cropFrame;
    // The anchor is the corner opposite the one pressed and stays fixed for the whole drag. Bottom
    // left is what remains when the other three tests fail.
    if (f.isClickTopLeft(p))
        m_anchor = QPointF(f.x() + f.width(), f.y() + f.height());
    else if (f.isClickBottomRight(p))
        m_anchor = QPointF(f.x(), f.y());
    else if (f.isClickTopRight(p))
        m_anchor = QPointF(f.x(), f.y() + f.height());
    else
        m_anchor = QPointF(f.x() + f.width(), f.y());
}

void CropOverlay::cornerResize(QPointF p)
{
    const QPointF a = m_anchor;
    // The angle of the frame's diagonal, in degrees as QLineF::setAngle expects: 45 for ratio 1,
    // about 26.57 for ratio 2. The two lines through the anchor are the diagonals on which the
    // dragged corner may lie.
    const double theta = std::atan(1.0 / m_aspectRatio) * 57.29577951308232;
    QLineF l1(a, a + QPointF(1, 0));
    l1.setAngle(theta);
    QLineF l2(a, a + QPointF(1, 0));
    l2.setAngle(180 - l1.angle());
    // Drops a perpendicular from p onto the line and returns its foot. The intersection counts
    // beyond the ends of both lines, so the unit length of l1 and l2 does not matter.
    auto project = [&p](const QLineF& l) {
        QLineF n = l.normalVector();
        n.translate(p - n.p1());
        QPointF i;
        l.intersects(n, &i);
        return i;
    };
    const QPointF i1 = project(l1);
    const QPointF i2 = project(l2);
    // The nearer diagonal wins, so the frame can flip over to any side of its anchor while the
    // ratio holds.
    QPointF target = QLineF(p, i1).length() < QLineF(p, i2).length() ? i1 : i2;
    if (!m_imageFrame.contains(target)) {
        const QRectF& r = m_imageFrame;
        const QLineF edges[] = { QLineF(r.topLeft(), r.topRight()),
                                 QLineF(r.topRight(), r.bottomRight()),
                                 QLineF(r.bottomRight(), r.bottomLeft()),
                                 QLineF(r.bottomLeft(), r.topLeft()) };
        const QLineF ray(a, target);
        QPointF found = a;
        // Cuts the diagonal where it leaves the image: from (0, 0) towards (900, 450) in an image
        // of 800 x 600 the corner stops at (800, 400). Hits at the anchor are skipped, since it
        // may itself lie on an edge; with no other hit the frame collapses onto the anchor.
        for (const QLineF& e : edges) {
            QPointF i;
            if (ray.intersects(e, &i) == QLineF::BoundedIntersection && i != a) {
                found = i;
                break;
            }
        }
        target = found;
    }
    m_cropFrame = RectFrame(QRectF(a, target).normalized());
    update();
}

void CropOverlay::finishCornerResize()
{
    m_cornerResizing = false;
    // Bounding can trim one side alone, so the ratio is restored after it and not before.
    m_cropFrame = RectFrame(m_imageFrame.bound(QRectF(m_cropFrame)));
    shrinkCropFrameToAspectRatio();
    emit resizeFinished();
}

void CropOverlay::startSideResize(QPointF p)
{
    m_sideResizing = true;
    repairEmptyFrame();
    m_pressPos = p;
    m_savedCropFrame = m_cropFrame;
    const RectFrame& f = m_cropFrame;
    // The anchor is the middle of the opposite side. m_sideHorizontal tells sideResize whether the
    // pointer's x or y sets the size.
    if (f.isClickLeft(p)) {
        m_anchor = QPointF(f.x() + f.width(), f.y() + f.height() / 2);
        m_sideHorizontal = true;
    } else if (f.isClickRight(p)) {
        m_anchor = QPointF(f.x(), f.y() + f.height() / 2);
        m_sideHorizontal = true;
    } else {
        m_anchor = QPointF(f.x() + f.width() / 2, f.isClickTop(p) ? f.y() + f.height() : f.y());
        m_sideHorizontal = false;
    }
}

void CropOverlay::sideResize(QPointF p)
{
    const QPointF a = m_anchor;
    const double r = m_aspectRatio;
    const QPointF q = m_imageFrame.bound(p);
    if (m_sideHorizontal) {
        // Negative when the pointer has crossed the anchor; normalized() then turns the frame
        // over. With the anchor at (100, 200), ratio 2 and x at 300 the frame is 200 x 100 and
        // spans y 150 to 250.
        const double w = q.x() - a.x();
        const double h = std::abs(w / r);
        m_cropFrame = RectFrame(QRectF(a.x(), a.y() - h / 2, w, h).normalized());
    } else {
        const double h = q.y() - a.y();
        const double w = std::abs(h * r);
        m_cropFrame = RectFrame(QRectF(a.x() - w / 2, a.y(), w, h).normalized());
    }
    // The pointer is bounded already, so what can stick out is the side that follows from the
    // ratio.
    if (m_cropFrame.width() > 0 && m_cropFrame.height() > 0 && !m_imageFrame.contains(m_cropFrame)) {
        const QRectF i = m_imageFrame.intersected(m_cropFrame);
        double x, y, w, h;
        if (m_sideHorizontal) {
            // The distance from the anchor to the nearer edge limits half the height, as the frame
            // stays centred on the anchor. In an image of 800 x 400 at (0, 0), with ratio 2, the
            // anchor at (100, 50) and x at 500, m is 50, so 400 x 200 shrinks to 200 x 100 with y
            // from 0.
            const double m = std::min(i.y() + i.height() - a.y(), a.y() - i.y());
            w = std::min(i.width(), r * 2 * m);
            h = w / r;
            // Keeps the frame against the anchor on the side where the pointer is, at the reduced
            // width.
            x = std::max(a.x() - w, std::min(a.x(), q.x()));
            y = a.y() - h / 2;
        } else {
            const double m = std::min(i.x() + i.width() - a.x(), a.x() - i.x());
            w = std::min(2 * m, i.height() * r);
            h = w / r;
            x = a.x() - w / 2;
            y = std::max(a.y() - h, std::min(a.y(), q.y()));
        }
        m_cropFrame = RectFrame(x, y, w, h);
    }
    update();
}

void CropOverlay::paintEvent(QPaintEvent*)
{
    // A change of the parent's size is noticed here, when the overlay is next painted. The size
    // test keeps ordinary repaints from recomputing the geometry.
    if (parentWidget() && size() != parentWidget()->size())
        resize();
    drawBackground();
    drawFrameContent();
    drawOutline();
    drawHandles();
}

void CropOverlay::drawBackground()
{
    QPainter painter(this);
    QPainterPath image;
    image.addRect(m_imageFrame);
    QPainterPath crop;
    crop.addRect(m_cropFrame);
    // Only the part of the image outside the crop is dimmed; the margin around the image is left
    // alone.
    painter.fillPath(image.subtracted(crop), QColor(0, 0, 0, 127));
}

void CropOverlay::drawFrameContent()
{
    QPainter painter(this);
    if (m_frameStyle == GoldenSpiral) {
        // Maps the unit square around the origin onto the crop frame. The quarter turn for tall
        // frames happens inside that square, so the turned spiral still fills the frame.
        painter.translate(m_cropFrame.center());
        painter.scale(m_cropFrame.width(), m_cropFrame.height());
        if (m_cropFrame.height() > m_cropFrame.width())
            painter.rotate(-90);
        QSvgRenderer spiral(QStringLiteral("://Style/Images/golden-ratio-spiral-outlined.svg"));
        spiral.render(&painter, QRectF(-0.5, -0.5, 1, 1));
        return;
    }
    painter.setBrush(Qt::NoBrush);
    // The wide white line goes down first and the thin black one over it, so that the guides show
    // on dark and light pictures.
    const QPen pens[] = { QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
                          QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin) };
    // The guides in overlay pixels: mapping the ends here rather than
    // scaling the painter keeps line drawing on its fast path.
    QVector<QLineF> lines;
    const QRectF& f = m_cropFrame;
    if (m_frameStyle == Grid) {
        // Half an inch at the screen's resolution, for example 48 pixels at 96 dpi. A frame 200
        // wide then gets vertical lines at its centre and 48 and 96 pixels to each side. The tests
        // for a > 0 matter, as a step of 0 would never end the loops.
        const int a = physicalDpiX() / 2;
        const QPointF c = f.center();
        lines << QLineF(c.x(), f.top(), c.x(), f.bottom()) << QLineF(f.left(), c.y(), f.right(), c.y());
        for (int k = 1; a > 0 && k * a < f.width() / 2; ++k)
            lines << QLineF(c.x() + k * a, f.top(), c.x() + k * a, f.bottom())
                  << QLineF(c.x() - k * a, f.top(), c.x() - k * a, f.bottom());
        for (int k = 1; a > 0 && k * a < f.height() / 2; ++k)
            lines << QLineF(f.left(), c.y() + k * a, f.right(), c.y() + k * a)
                  << QLineF(f.left(), c.y() - k * a, f.right(), c.y() - k * a);
    } else {
        const double lo = m_frameStyle == Thirds ? 0.33333 : 0.381966;
        const double hi = m_frameStyle == Thirds ? 0.66667 : 0.618034;
        for (double v : { lo, hi }) {
            const double y = f.top() + v * f.height();
            const double x = f.left() + v * f.width();
            lines << QLineF(f.left(), y, f.right(), y) << QLineF(x, f.top(), x, f.bottom());
        }
    }
    for (QPen pen : pens) {
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawLines(lines);
    }
}

void CropOverlay::drawOutline()
{
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(240, 240, 240));
    // The light line runs on the frame and the black one a pixel outside it, so one of them stands
    // out on any picture.
    painter.drawRect(m_cropFrame);
    painter.setPen(Qt::black);
    painter.drawRect(m_cropFrame.adjusted(-1, -1, 1, 1));
}

void CropOverlay::drawHandles()
{
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    const QRectF r = m_cropFrame.adjusted(-1, -1, 1, 1);
    const QPen black(Qt::black, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const QPen white(Qt::white, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const std::pair<QPointF, double> sides[] = { { QPointF(r.center().x(), r.top()), 0 },
                                                 { QPointF(r.right(), r.center().y()), 90 },
                                                 { QPointF(r.center().x(), r.bottom()), 180 },
                                                 { QPointF(r.left(), r.center().y()), -90 } };
    // One horizontal bar is drawn at the origin and turned into place for each side. The white
    // stroke is narrower and shorter than the black one, which leaves a dark border.
    for (const auto& [at, angle] : sides) {
        painter.save();
        painter.translate(at);
        painter.rotate(angle);
        painter.setPen(black);
        painter.drawLine(QLineF(-9, 0, 9, 0));
        painter.setPen(white);
        painter.drawLine(QLineF(-8, 0, 8, 0));
        painter.restore();
    }
    const std::pair<QPointF, double> corners[] = { { r.topLeft(), 0 }, { r.topRight(), 90 },
                                                   { r.bottomRight(), 180 }, { r.bottomLeft(), -90 } };
    // The angle shape opens right and down, as the top left corner needs; clockwise quarter turns
    // make it point inwards at the other three.
    for (const auto& [at, angle] : corners) {
        painter.save();
        painter.translate(at);
        painter.rotate(angle);
        painter.setPen(black);
        painter.drawPolyline(QPolygonF({ QPointF(0, 11), QPointF(0, 0), QPointF(11, 0) }));
        painter.setPen(white);
        painter.drawPolyline(QPolygonF({ QPointF(0, 10), QPointF(0, 0), QPointF(10, 0) }));
        painter.restore();
    }
}
