/*
 * Keeps four handle positions on a circular scale of 0 to 360 and turns mouse drags and calls from
 * code into moves of them. Each move follows the same path: moveHandle() shifts and wraps the
 * values, adjustHandles() pushes neighbours out of the way, and finish() repaints and emits
 * changed(). Collisions are judged on pixel rectangles, not on scale values, so the result depends
 * on spanWidth(). A press chooses a handle or a segment, moves apply the difference to the last
 * value, and the release clears that state.
 */
#include "FourHandleSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QSvgRenderer>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initSelectiveColorResources()
{
    Q_INIT_RESOURCE(selectivecolor);
}

namespace {

const char kOuterHandle[] = ":/Style/Images/slider_handle_outer.svg";
const char kInnerHandle[] = ":/Style/Images/slider_handle_inner.svg";
const int kNeverShownWidth = 100;

// Corrects by one turn only, which covers the -3 to 6 that adjustHandles() passes: -1 becomes 3
// and 5 becomes 1.
int wrapIndex(int index)
{
    return index < 0 ? index + 4 : (index > 3 ? index - 4 : index);
}

// The circular interval from low to high (both included).
bool inCircular(int value, int low, int high)
{
    // When low is above high the interval runs across the edge: 300 to 40 takes in 350 and 20 but
    // not 100.
    if (low <= high)
        return low <= value && value <= high;
    return value >= low || value <= high;
}

} // namespace

// The starting positions stand for the hues 270, 330, 30 and 90, a ramp centred on hue 0. An
// m_lastValue of -1 means that no drag is running; it cannot be mistaken for a scale value, as
// these start at 0.
FourHandleSlider::FourHandleSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , m_handles{ 90, 150, 210, 270 }
    , m_activeHandle(-1)
    , m_lastValue(-1)
    , m_dragSegment(0)
    , m_lastWidth(kNeverShownWidth)
{
    initResources();
    setRange(0, 360);
}

void FourHandleSlider::initResources()
{
    // The initialiser of a local static runs once per process; the comma expression merely gives
    // it a value to store.
    static const bool done = (initSelectiveColorResources(), true);
    Q_UNUSED(done);
}

// Makes the outer handles, 9 pixels wide, extend outwards from the ramp: handle 0 covers its
// position and 8 pixels to the left, handle 3 its position and 8 to the right. The inner ones, 5
// wide, are centred on theirs.
int FourHandleSlider::getHandleOffset(int index)
{
    switch (index) {
    case 0:
        return -8;
    case 3:
        return 0;
    default:
        return -2;
    }
}

int FourHandleSlider::getHandleAlignment(int index)
{
    return index == 0 ? 2 : (index == 3 ? 0 : 1);
}

int FourHandleSlider::spanWidth() const
{
    if (!isHidden() && width() > 0)
        return width();
    // At least 1, because adjustHandles() divides by this width.
    return std::max(1, m_lastWidth);
}

void FourHandleSlider::resizeEvent(QResizeEvent* event)
{
    QSlider::resizeEvent(event);
    if (!isHidden() && event->size().width() > 0)
        m_lastWidth = event->size().width();
}

int FourHandleSlider::pos(int value) const
{
    return QStyle::sliderPositionFromValue(minimum(), maximum(), value, spanWidth(), false);
}

int FourHandleSlider::valueAt(int x) const
{
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x, spanWidth(), false);
}

QRect FourHandleSlider::handleRect(int index) const
{
    return QRect(pos(m_handles[index]) + getHandleOffset(index), 0, getHandleWidth(index), height());
}

// With a span of 360, handle 0 at value 3 starts at x -5, so its copy starts at 355. A rectangle
// that just touches an edge has no copy.
QRect FourHandleSlider::getWrappedHandleRect(const QRect& rect) const
{
    const int w = spanWidth();
    if (rect.x() < 0)
        return rect.translated(w, 0);
    if (rect.x() + rect.width() > w)
        return rect.translated(-w, 0);
    return QRect(0, 0, 0, 0);
}

// Adds or removes a single turn: 370 becomes 10 and -20 becomes 340. This is enough as long as a
// move is no longer than 360. Both 0 and 360 are kept as they are, although they stand for the
// same hue.
int FourHandleSlider::clampHandleValue(int value) const
{
    if (value > maximum())
        return value - 360;
    if (value < minimum())
        return value + 360;
    return value;
}

void FourHandleSlider::moveHandle(int index, int delta)
{
    m_handles[index] = clampHandleValue(m_handles[index] + delta);
}

void FourHandleSlider::finish(bool byMouseEvent)
{
    update();
    emit changed(byMouseEvent);
}

bool FourHandleSlider::rectsCollide(const QRectF& r1, const QRectF& r2)
{
    const QRectF overlap = r1.intersected(r2);
    // Sharing one pixel column is allowed. The empty rectangle of a handle without a wrapped copy
    // has no overlap and so never collides.
    return overlap.width() > 1.0 && overlap.height() > 0.0;
}

bool FourHandleSlider::handlesCollide(int i, int j) const
{
    const QRect ri = handleRect(i);
    const QRect rj = handleRect(j);
    const QRect wi = getWrappedHandleRect(ri);
    const QRect wj = getWrappedHandleRect(rj);
    return rectsCollide(ri, rj) || rectsCollide(ri, wj) || rectsCollide(wi, rj) || rectsCollide(wi, wj);
}

// Sorts the handles by value and checks that their indices follow each other round the circle,
// wherever the sequence starts. The values 300, 350, 20, 80 sort to the indices 2, 3, 0, 1, which
// is in order. The stable sort keeps equal values in index order.
bool FourHandleSlider::correctOrderOfHandles() const
{
    std::pair<int, int> sorted[4];
    for (int i = 0; i < 4; ++i)
        sorted[i] = { m_handles[i], i };
    std::stable_sort(std::begin(sorted), std::end(sorted),
                     [](const std::pair<int, int>& x, const std::pair<int, int>& y) { return x.first < y.first; });
    for (int i = 0; i < 4; ++i) {
        if (sorted[(i + 1) % 4].second != (sorted[i].second + 1) % 4)
            return false;
    }
    return true;
}

// Holds the given handle still and visits the other three in the chosen direction, placing each
// just clear of the one before. It stops at the first neighbour that is clear while the whole
// order is right, so handles further on are not touched.
void FourHandleSlider::adjustHandles(int index, Direction direction)
{
    const int step = direction == Right ? 1 : -1;
    int reference = index;
    int value = m_handles[index];
    // One pixel in scale units, at least one unit.
    const int onePixel = int(std::ceil(360.0 / double(spanWidth())));
    for (int k = 1; k <= 3; ++k) {
        const int next = wrapIndex(direction == Right ? index + k : index - k);
        if (correctOrderOfHandles() && !handlesCollide(reference, next))
            return;
        // At equal positions handles 3 and 0 extend away from each other and share one pixel,
        // which does not count as a collision. Without this head start the search could stop there
        // at once. With a span of 100 one pixel is 4 units, so the first test is 5 units away,
        // where they overlap by two pixels or more and the search goes on.
        int jump = 0;
        if (direction == Right && reference == 3 && next == 0)
            jump = onePixel;
        else if (direction == Left && reference == 0 && next == 3)
            jump = -onePixel;
        m_handles[next] = value + jump;
        // At most one full turn, so the search ends even on a slider too narrow for a free place.
        for (int n = 0; n < 360; ++n) {
            // 0 and 360 are the same point, so the step leaves from the other end: going left 0 is
            // followed by 359, going right 360 is followed by 1.
            if (m_handles[next] == minimum() && direction == Left)
                m_handles[next] = maximum();
            else if (m_handles[next] == maximum() && direction == Right)
                m_handles[next] = minimum();
            m_handles[next] += step;
            if (!handlesCollide(reference, next)) {
                reference = next;
                value = m_handles[next];
                break;
            }
        }
    }
}

void FourHandleSlider::setRamp(int r, int a, int m, int p)
{
    // All four hues are checked before any is stored, so one bad hue leaves the whole ramp as it
    // was.
    if (!hueValid(r) || !hueValid(a) || !hueValid(m) || !hueValid(p))
        return;
    const int hues[4] = { r, a, m, p };
    for (int i = 0; i < 4; ++i)
        m_handles[i] = clampHandleValue(hueToHandleValue(hues[i]));
    adjustHandles(0, Right);
    finish(false);
}

void FourHandleSlider::add(int hue)
{
    if (!hueValid(hue))
        return;
    const int v = hueToHandleValue(hue);
    const int a = m_handles[1];
    const int m = m_handles[2];
    const bool inside = (a < m && a <= v && v <= m) || (m < a && (v >= a || v <= m));
    if (inside)
        return;
    // The nearer edge of the flat part moves to the hue and its outer handle moves by the same
    // amount, which keeps the slope's width. From 90, 150, 210, 270, hue 60 is value 240: it is 30
    // from handle 2, so handles 2 and 3 go to 240 and 300.
    if (std::abs(v - a) < std::abs(v - m)) {
        moveHandle(0, v - a);
        m_handles[1] = clampHandleValue(v);
        adjustHandles(0, Left);
    } else {
        moveHandle(3, v - m);
        m_handles[2] = clampHandleValue(v);
        adjustHandles(3, Right);
    }
    finish(false);
}

void FourHandleSlider::subtract(int hue)
{
    if (!hueValid(hue))
        return;
    const int v = hueToHandleValue(hue);
    const int r = m_handles[0];
    const int a = m_handles[1];
    const int m = m_handles[2];
    const int p = m_handles[3];
    // A hue outside the ramp has no weight to take away, so nothing moves and no signal is sent.
    const bool outside = (r < p && (v <= r || v >= p)) || (p < r && p <= v && v <= r);
    if (outside)
        return;
    const int d1 = v - middle(r, a);
    const int d2 = v - middle(m, p);
    // From 90, 150, 210, 270, hue 45 is value 225. The slope middles are 120 and 240, so the
    // second slope is nearer and moves by -15, to 195 and 255.
    if (std::abs(d1) < std::abs(d2)) {
        moveHandle(0, d1);
        moveHandle(1, d1);
        adjustHandles(1, Right);
    } else {
        moveHandle(2, d2);
        moveHandle(3, d2);
        adjustHandles(2, Left);
    }
    finish(false);
}

int FourHandleSlider::center() const
{
    const int a = handleValueToHue(m_handles[1]);
    const int m = handleValueToHue(m_handles[2]);
    // A first hue above the second means that the flat part crosses hue 0: 300 and 20 give -20,
    // which the next step turns into 340.
    int c = a > m ? ((a + m - 360) / 2) % 360 : (a + m) / 2;
    if (c < 0)
        c += 360;
    return c;
}

int FourHandleSlider::getCenter(int a, int m)
{
    const int c = a > m ? ((a + m - 360) / 2) % 360 : (a + m) / 2;
    if (c < 0)
        return c + 360;
    if (c > 360)
        return c - 360;
    return c;
}

void FourHandleSlider::setCenter(int hue)
{
    if (!hueValid(hue))
        return;
    const int e = center();
    if (hue == e)
        return;
    const int d = hue - e;
    // The same shift for all handles keeps every width; the leading handle then stays put while
    // the others are checked against it.
    for (int i = 0; i < 4; ++i)
        moveHandle(i, d);
    if (d < 0)
        adjustHandles(0, Left);
    else
        adjustHandles(3, Right);
    finish(false);
}

void FourHandleSlider::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->pos();
    const int v = valueAt(point.x());
    const int w = spanWidth();
    for (int i = 0; i < 4; ++i) {
        const QRect rect = handleRect(i);
        // The shifted rectangles catch the part of a handle that shows at the opposite edge. Where
        // handles overlap, the lowest index wins.
        if (rect.translated(-w, 0).contains(point) || rect.contains(point) || rect.translated(w, 0).contains(point)) {
            m_activeHandle = i;
            m_lastValue = v;
            return;
        }
    }
    if (inCircular(v, m_handles[0], m_handles[1]))
        m_dragSegment = 1;
    else if (inCircular(v, m_handles[1], m_handles[2]))
        m_dragSegment = 2;
    else if (inCircular(v, m_handles[2], m_handles[3]))
        m_dragSegment = 3;
    else
        m_dragSegment = 0;
    // A press outside the ramp leaves m_lastValue at -1, so the moves that follow are ignored.
    if (m_dragSegment != 0)
        m_lastValue = v;
}

void FourHandleSlider::mouseMoveEvent(QMouseEvent* event)
{
    const int v = valueAt(qRound(event->localPos().x()));
    if (m_lastValue == -1 || v == m_lastValue)
        return;
    const int d = v - m_lastValue;
    m_lastValue = v;
    const Direction direction = d >= 0 ? Right : Left;
    if (m_activeHandle >= 0) {
        moveHandle(m_activeHandle, d);
        adjustHandles(m_activeHandle, direction);
    } else if (m_dragSegment > 0) {
        // Segment 1 moves handles 0 and 1, segment 3 moves 2 and 3, and the flat segment 2 moves
        // the whole ramp.
        const int first = m_dragSegment == 3 ? 2 : 0;
        const int last = m_dragSegment == 1 ? 1 : 3;
        for (int i = first; i <= last; ++i)
            moveHandle(i, d);
        adjustHandles(d < 0 ? first : last, direction);
    } else {
        return;
    }
    finish(true);
}

void FourHandleSlider::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_dragSegment = 0;
    m_activeHandle = -1;
    m_lastValue = -1;
}

void FourHandleSlider::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int w = spanWidth();
    const int h = height();
    for (int s = 0; s < 3; ++s) {
        const QColor color = s == 1 ? QColor(161, 161, 161) : QColor(126, 126, 126);
        const int from = pos(m_handles[s]);
        const int to = pos(m_handles[s + 1]);
        // The segment crosses the edge and is painted in two pieces. A QRect made from two points
        // includes both corners, hence the -1.
        if (to < from) {
            painter.fillRect(QRect(QPoint(from, 0), QPoint(w - 1, h - 1)), color);
            painter.fillRect(QRect(QPoint(0, 0), QPoint(to - 1, h - 1)), color);
        } else {
            painter.fillRect(QRect(QPoint(from, 0), QPoint(to - 1, h - 1)), color);
        }
    }
    QSvgRenderer outer(QString::fromLatin1(kOuterHandle));
    QSvgRenderer inner(QString::fromLatin1(kInnerHandle));
    for (int i = 0; i < 4; ++i) {
        QSvgRenderer& renderer = outerHandle(i) ? outer : inner;
        const QRect rect = handleRect(i);
        if (i == 3) {
            // The right-hand end is the outer picture mirrored in its rectangle.
            painter.save();
            // With the origin at the right edge and x reversed, drawing from 0 to the width fills
            // the same rectangle mirrored.
            painter.translate(rect.x() + rect.width(), 0);
            painter.scale(-1, 1);
            renderer.render(&painter, QRectF(0, rect.y(), rect.width(), rect.height()));
            painter.restore();
        } else {
            renderer.render(&painter, QRectF(rect));
        }
        const QRect wrapped = getWrappedHandleRect(rect);
        if (!wrapped.isEmpty())
            renderer.render(&painter, QRectF(wrapped));
    }
}
