/*
 * Checks RectFrame's geometry with worked numbers: which grab bands a point falls in, how moved
 * edges are normalised, how points and rectangles are clamped, and how frames scale and convert to
 * relative coordinates. Hit tests are gathered into one bit mask per point, and rectangles go
 * through one helper that compares each coordinate. Degenerate frames, with zero or negative
 * sizes, are part of the cases because the results for them are fixed as well.
 */
#include "RectFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One bit for each hit test, so that a single comparison also catches a test that answers true
// when it should not.
enum Band : unsigned {
    Left = 1u << 0,
    Right = 1u << 1,
    Top = 1u << 2,
    Bottom = 1u << 3,
    TopLeft = 1u << 4,
    TopRight = 1u << 5,
    BottomLeft = 1u << 6,
    BottomRight = 1u << 7,
    Click = 1u << 8,
    Side = 1u << 9,
    Corner = 1u << 10,
};

unsigned bandsOf(const RectFrame& f, QPointF p)
{
    unsigned b = 0;
    b |= f.isClickLeft(p) ? Left : 0u;
    b |= f.isClickRight(p) ? Right : 0u;
    b |= f.isClickTop(p) ? Top : 0u;
    b |= f.isClickBottom(p) ? Bottom : 0u;
    b |= f.isClickTopLeft(p) ? TopLeft : 0u;
    b |= f.isClickTopRight(p) ? TopRight : 0u;
    b |= f.isClickBottomLeft(p) ? BottomLeft : 0u;
    b |= f.isClickBottomRight(p) ? BottomRight : 0u;
    b |= f.isClick(p) ? Click : 0u;
    b |= f.isClickSide(p) ? Side : 0u;
    b |= f.isClickCorner(p) ? Corner : 0u;
    return b;
}

// Comparing the four numbers separately shows which one is off, and EXPECT_DOUBLE_EQ allows for
// the last few bits of rounding.
void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_DOUBLE_EQ(actual.x(), expected.x());
    EXPECT_DOUBLE_EQ(actual.y(), expected.y());
    EXPECT_DOUBLE_EQ(actual.width(), expected.width());
    EXPECT_DOUBLE_EQ(actual.height(), expected.height());
}

TEST(RectFrameTest, HitTestsFollowTheGrabBands)
{
    const unsigned all = Left | Right | Top | Bottom | TopLeft | TopRight | BottomLeft
        | BottomRight | Click | Side | Corner;
    struct Case {
        QRectF frame;
        QPointF point;
        unsigned bands;
    };
    // The bands reach 20 to each side of an edge. With the left edge at 100, x = 80 still counts.
    // Inside the frame, (10, 10) is within 20 of both the left and the top edge, so it is a side
    // and a corner at once, while (50, 25) is 25 from the nearest edge and is only a click.
    const std::vector<Case> cases = {
        // Exactly on the band's outer border counts, just past it not.
        { QRectF(100, 100, 200, 100), QPointF(80, 150), Left | Click | Side },
        { QRectF(100, 100, 200, 100), QPointF(79.9999, 150), 0 },
        { QRectF(0, 0, 100, 50), QPointF(10, 10), Left | Top | TopLeft | Click | Side | Corner },
        { QRectF(0, 0, 100, 50), QPointF(50, 25), Click },
        { QRectF(0, 0, 100, 50), QPointF(121, 25), 0 },
        { QRectF(0, 0, 100, 50), QPointF(95, 45),
          Right | Bottom | BottomRight | Click | Side | Corner },
        { QRectF(0, 0, 100, 50), QPointF(50, 65), Bottom | Click | Side },
        // A zero-size frame is all bands at its own point.
        { QRectF(30, 40, 0, 0), QPointF(30, 40), all },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bandsOf(RectFrame(c.frame), c.point), c.bands)
            << "frame " << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x"
            << c.frame.height() << " point " << c.point.x() << "," << c.point.y();
}

TEST(RectFrameTest, EdgeMovesNormalise)
{
    struct Case {
        void (RectFrame::*move)(double);
        double delta;
        QRectF expected;
    };
    // The delta is added to the edge's coordinate, so a positive one moves the left edge right,
    // into the frame. An edge that passes its opposite swaps with it: the left edge at 0 + 150
    // lies beyond the right edge at 100, which gives x 100 and width 50. Likewise the bottom at 50
    // - 70 = -20 becomes the new top.
    const std::vector<Case> cases = {
        { &RectFrame::expandLeft, 150, QRectF(100, 0, 50, 50) },
        { &RectFrame::expandLeft, -10, QRectF(-10, 0, 110, 50) },
        { &RectFrame::expandRight, -130, QRectF(-30, 0, 30, 50) },
        { &RectFrame::expandTop, 20, QRectF(0, 20, 100, 30) },
        { &RectFrame::expandBottom, -70, QRectF(0, -20, 100, 20) },
    };
    for (const Case& c : cases) {
        RectFrame f(0, 0, 100, 50);
        (f.*c.move)(c.delta);
        expectRect(f, c.expected);
    }
}

TEST(RectFrameTest, BoundClampsPointsAndRectangles)
{
    const RectFrame f(0, 0, 100, 100);
    // Each edge is clamped on its own, so the part outside is cut off and the rectangle is not
    // shifted: -10 to 40 becomes 0 to 40.
    expectRect(f.bound(QRectF(-10, -10, 50, 50)), QRectF(0, 0, 40, 40));
    expectRect(f.bound(QRectF(20, 30, 10, 10)), QRectF(20, 30, 10, 10));
    // Wholly outside: degenerate, on the nearest edge.
    expectRect(f.bound(QRectF(150, 20, 30, 30)), QRectF(100, 20, 0, 30));
    EXPECT_EQ(f.bound(QPointF(-5, 120)), QPointF(0, 100));
    EXPECT_EQ(f.bound(QPointF(40, 60)), QPointF(40, 60));
    // A negative size: the left and top edges win.
    EXPECT_EQ(RectFrame(10, 10, -20, -20).bound(QPointF(0, 50)), QPointF(10, 10));
}

TEST(RectFrameTest, ScaleRatioAndRelativeForms)
{
    RectFrame f(10, 20, 40, 30);
    // Taken before scaling, as the fixed point. The centre is (30, 35), and doubling the half
    // sizes 20 and 15 gives a left edge of 30 - 40 = -10 and a top edge of 35 - 30 = 5.
    const QPointF centre = f.center();
    f.scale(2, centre);
    expectRect(f, QRectF(-10, 5, 80, 60));
    EXPECT_EQ(f.center(), centre);

    EXPECT_DOUBLE_EQ(RectFrame(0, 0, 16, 9).aspectRatio(), 16.0 / 9.0);
    // A height of zero gives the ratio 0 instead of a division by zero.
    EXPECT_EQ(RectFrame(0, 0, 16, 0).aspectRatio(), 0.0);

    const QRectF image(50, 100, 200, 400);
    const RectFrame crop(100, 200, 50, 100);
    // The offset from the image's corner is divided by its size: (100 - 50) / 200 and (200 - 100)
    // / 400 are both 0.25. The way back multiplies and adds the corner again.
    const QRectF rel = crop.toRelativeCoordinates(image);
    expectRect(rel, QRectF(0.25, 0.25, 0.25, 0.25));
    expectRect(RectFrame(rel).fromRelativeCoordinates(image), crop);

    // A reference without area gives the zero rectangle, which placed in a
    // real reference is a point at its top-left.
    const QRectF zero = crop.toRelativeCoordinates(QRectF(50, 100, 0, 400));
    expectRect(zero, QRectF(0, 0, 0, 0));
    expectRect(RectFrame(zero).fromRelativeCoordinates(image), QRectF(50, 100, 0, 0));
    expectRect(RectFrame(rel).fromRelativeCoordinates(QRectF(0, 0, 100, -1)), QRectF(0, 0, 0, 0));
}

}  // namespace
