/*
 * Sends mouse and wheel events to a crop overlay and checks the frame it ends with, both in widget
 * pixels and as fractions of the image. The fixture fixes the geometry so that expected numbers
 * can be worked out by hand; its tests cover layout changes, free drags, drags bound to a ratio,
 * and the wheel. A last test stands apart: it renders the spiral picture from the resources and
 * probes its pixels.
 */
#include "CropOverlay.h"

#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void expectRect(const QRectF& a, const QRectF& e, double tol = 1e-9)
{
    EXPECT_NEAR(a.x(), e.x(), tol);
    EXPECT_NEAR(a.y(), e.y(), tol);
    EXPECT_NEAR(a.width(), e.width(), tol);
    EXPECT_NEAR(a.height(), e.height(), tol);
}

// The overlay over a plain parent of 805 x 605 showing a 4000 x 3000 image:
// the image frame is (2.5, 2.5, 800, 600).
class CropOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(805, 605);
        // The parent widget owns the overlay and deletes it, so the fixture keeps a plain pointer.
        overlay = new CropOverlay(&parent);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        // With this size one image pixel is 0.2 widget pixels on both axes: 800 / 4000 and 600 /
        // 3000.
        overlay->setMaxCropSize(QSizeF(4000, 3000));
        overlay->show();
    }

    // Mouse positions are whole pixels while frames often end in .5, so expected values must be
    // built from the rounded point.
    QPoint at(double x, double y) const { return QPoint(qRound(x), qRound(y)); }
    void press(QPoint p) { QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, p); }
    void move(QPoint p) { QTest::mouseMove(overlay, p); }
    void release(QPoint p) { QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, p); }
    // QTest::mouseMove does not carry the pressed button; send the event.
    void drag(QPoint p)
    {
        // A move names no button as its cause; the held button goes into the following buttons
        // argument. sendEvent delivers at once, so the frame can be read on the next line.
        QMouseEvent e(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(overlay, &e);
    }
    // The delta is passed as the angle delta, with an empty pixel delta. 120 is one notch of an
    // ordinary wheel.
    void wheel(QPointF p, int delta)
    {
        QWheelEvent e(p, overlay->mapToGlobal(p.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(overlay, &e);
    }

    QWidget parent;
    CropOverlay* overlay = nullptr;
};

TEST_F(CropOverlayTest, LayoutKeepsTheRelativeCropAndResetsOnAQuarterTurn)
{
    expectRect(overlay->imageFrame(), QRectF(2.5, 2.5, 800, 600));
    const QRectF crop(0.25, 0.25, 0.5, 0.5);
    overlay->setCropRect(RectFrame(crop));
    expectRect(overlay->getCropRect(), crop);
    // The new size has other proportions, so the image frame changes shape as well as scale; the
    // crop must keep its fractions through that.
    parent.resize(1203, 433);
    QApplication::processEvents();
    overlay->repaint();
    EXPECT_EQ(overlay->size(), parent.size());
    expectRect(overlay->getCropRect(), crop);
    parent.resize(805, 605);
    overlay->repaint();
    // 2000 x 1500 is still 4 : 3, so this counts as another size of the same picture and the crop
    // stays.
    overlay->setMaxCropSize(QSizeF(2000, 1500));
    expectRect(overlay->getCropRect(), crop);

    // A quarter turn: the free mode takes the whole image, the aspect mode
    // the largest centred frame of its ratio.
    overlay->setFreeResizeMode();
    overlay->setMaxCropSize(QSizeF(1500, 2000));
    expectRect(overlay->getCropRect(), QRectF(0, 0, 1, 1));
    overlay->setAspectRatioMode(2.0);
    // The image frame is 800 x 600 again. At ratio 2 the full width of 800 needs a height of 400,
    // which fits, so the width is the limit.
    overlay->setMaxCropSize(QSizeF(2000, 1500));
    const QRectF f = overlay->cropFrame();
    EXPECT_NEAR(f.width() / f.height(), 2.0, 1e-9);
    EXPECT_NEAR(f.width(), 800, 1e-9);
    EXPECT_EQ(f.center(), overlay->imageFrame().center());

    // An image without a size shrinks to the overlay's centre, 805 / 2 and 605 / 2. The relative
    // crop must then be zeros and not the result of a division by a zero width.
    overlay->setMaxCropSize(QSizeF(0, 0));
    expectRect(overlay->imageFrame(), QRectF(402.5, 302.5, 0, 0));
    expectRect(overlay->getCropRect(), QRectF(0, 0, 0, 0));
}

TEST_F(CropOverlayTest, FreeDragsDrawMoveAndStopAtTheImage)
{
    overlay->setFreeResizeMode();
    overlay->setCropRect(RectFrame(QRectF(0.5, 0.5, 0.25, 0.25)));
    const QRectF f0 = overlay->cropFrame(); // (402.5, 302.5, 200, 150)
    // One signal is expected per press and release, including the click that changes nothing. The
    // setCropRect call between the drags adds none, or the counts below would be higher.
    QSignalSpy finished(overlay, &CropOverlay::resizeFinished);

    // A new frame drawn up-left from 30 pixels outside the old one.
    const QPoint start = at(f0.left() - 30, f0.top() - 30);
    press(start);
    drag(start - QPoint(100, 50));
    release(start - QPoint(100, 50));
    // The start (372.5, 272.5) rounds to (373, 273), so the frame drawn up-left from it is (273,
    // 223, 100, 50).
    expectRect(overlay->cropFrame(), QRectF(start.x() - 100, start.y() - 50, 100, 50));
    EXPECT_EQ(finished.count(), 1);

    // A click inside a large frame is a move that changes nothing.
    overlay->setCropRect(RectFrame(QRectF(0.5, 0.5, 0.25, 0.25)));
    press(f0.center().toPoint());
    release(f0.center().toPoint());
    expectRect(overlay->cropFrame(), f0);
    EXPECT_EQ(finished.count(), 2);

    // A move stops exactly at the image's edges.
    press(f0.center().toPoint());
    drag(f0.center().toPoint() + QPoint(2000, 2000));
    const QRectF image = overlay->imageFrame();
    EXPECT_DOUBLE_EQ(overlay->cropFrame().right(), image.right());
    EXPECT_DOUBLE_EQ(overlay->cropFrame().bottom(), image.bottom());
    // The button is still down: the same drag turns back and must reach the opposite edges without
    // a new press.
    drag(f0.center().toPoint() - QPoint(2000, 2000));
    EXPECT_DOUBLE_EQ(overlay->cropFrame().left(), image.left());
    EXPECT_DOUBLE_EQ(overlay->cropFrame().top(), image.top());
    release(QPoint(0, 0));
    EXPECT_EQ(finished.count(), 3);
}

TEST_F(CropOverlayTest, AspectDragsKeepTheRatio)
{
    overlay->setAspectRatioMode(1.5);
    overlay->setCropRect(RectFrame(QRectF(0.25, 0.25, 0.3, 0.3)));
    // Read back after setCropRect and not assumed to be 1.5, because 0.3 x 0.3 of the 800 x 600
    // image frame is 240 x 180, which is 4 : 3.
    const double r = overlay->aspectRatio();
    const QRectF f = overlay->cropFrame();
    const QRectF image = overlay->imageFrame();

    // Corner drag far outside: the largest frame of the ratio from the
    // anchor to the image edge along the diagonal.
    press(f.bottomRight().toPoint());
    drag(QPoint(5000, 5000));
    release(QPoint(5000, 5000));
    QRectF c = overlay->cropFrame();
    EXPECT_NEAR(c.width() / c.height(), r, 1e-9);
    EXPECT_NEAR(c.left(), f.left(), 1e-9);
    EXPECT_NEAR(c.top(), f.top(), 1e-9);
    // Which edge stops the frame depends on the ratio. From (202.5, 152.5) there are 600 pixels to
    // the right and 450 below: 4 : 3 reaches both edges together, while 1.5 would stop at the
    // right one with 600 x 400.
    EXPECT_TRUE(std::abs(c.right() - image.right()) < 1e-6
                || std::abs(c.bottom() - image.bottom()) < 1e-6);

    // Side drag: centred on the anchor's line.
    overlay->setCropRect(RectFrame(QRectF(0.3, 0.3, 0.2, 0.2)));
    const QRectF s = overlay->cropFrame();
    const double mid = s.center().y();
    press(QPoint(qRound(s.right()), qRound(mid)));
    drag(QPoint(qRound(s.right()) + 80, qRound(mid)));
    release(QPoint(qRound(s.right()) + 80, qRound(mid)));
    c = overlay->cropFrame();
    // The centre line lies at 242.5 but the pointer ran along 243, so the centre has to come from
    // the frame and not from the pointer.
    EXPECT_NEAR(c.center().y(), mid, 1e-9);
    EXPECT_NEAR(c.width() / c.height(), overlay->aspectRatio(), 1e-9);

    // A frame of zero height keeps the earlier ratio; side drags stay finite.
    const double before = overlay->aspectRatio();
    // Width over height would divide by zero here. Zero and NaN, passed next, are no usable ratios
    // either and must also leave the value alone.
    overlay->setCropRect(RectFrame(QRectF(0.4, 0.4, 0.2, 0)));
    EXPECT_DOUBLE_EQ(overlay->aspectRatio(), before);
    overlay->setAspectRatioMode(0.0);
    overlay->setAspectRatioMode(std::nan(""));
    EXPECT_DOUBLE_EQ(overlay->aspectRatio(), before);
    const QRectF z = overlay->cropFrame();
    press(QPoint(qRound(z.right()), qRound(z.top())));
    drag(QPoint(qRound(z.right()) + 60, qRound(z.top())));
    release(QPoint(qRound(z.right()) + 60, qRound(z.top())));
    c = overlay->cropFrame();
    EXPECT_TRUE(std::isfinite(c.width()) && std::isfinite(c.height()));
    EXPECT_TRUE(image.contains(c));
}

TEST_F(CropOverlayTest, WheelScalesAboutTheCursorInsideTheImageOnly)
{
    overlay->setFreeResizeMode();
    overlay->setCropRect(RectFrame(QRectF(0.25, 0.25, 0.5, 0.5)));
    const RectFrame f(overlay->cropFrame());
    const QPointF p = f.center() + QPointF(10, 5);
    wheel(p, 120);
    // The expected frame comes from RectFrame's own scale, so the check is on the factor and fixed
    // point the overlay chooses. One notch gives 1 + 120 / 1553.28, about 1.077.
    RectFrame expected = f;
    expected.scale(1 + 120 / 1553.28, p);
    expectRect(overlay->cropFrame(), expected);

    // Outside the frame, or where the result would leave the image: nothing.
    const QRectF now = overlay->cropFrame();
    // (5, 5) is inside the image frame, which starts at 2.5, but outside the crop frame, so it is
    // the crop frame that decides.
    wheel(QPointF(5, 5), 120);
    expectRect(overlay->cropFrame(), now);
    overlay->setCropRect(RectFrame(QRectF(0, 0, 1, 1)));
    const QRectF whole = overlay->cropFrame();
    wheel(whole.center(), 120);
    expectRect(overlay->cropFrame(), whole);
}

}  // namespace

namespace {

TEST(CropSpiralPictureTest, RendersTransparentCornersAndTheOuterArc)
{
    QWidget host;
    CropOverlay overlay(&host); // registers the crop resources
    QSvgRenderer renderer(QStringLiteral("://Style/Images/golden-ratio-spiral-outlined.svg"));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 1024, 1024));
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; without the fill the alpha checks on the corners would
    // read leftovers.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    for (const QPoint& c : { QPoint(0, 0), QPoint(1023, 0), QPoint(0, 1023), QPoint(1023, 1023) })
        EXPECT_EQ(qAlpha(image.pixel(c)), 0) << c.x() << "," << c.y();
    // The outer arc: a quarter ellipse from the bottom-left of the box
    // (16, 1008) to (629, 16) about (629, 1008); probed every 10 degrees.
    const double phi = (1 + std::sqrt(5.0)) / 2;
    const double rx = 992 / phi, ry = 992, cx = 16 + rx, cy = 1008;
    for (int deg = 5; deg <= 85; deg += 10) {
        const double t = deg * M_PI / 180;
        // y grows downwards, so the sine is subtracted. At 5 degrees the point is about (18, 922),
        // just above the arc's bottom-left end.
        const QPoint p(qRound(cx - rx * std::cos(t)), qRound(cy - ry * std::sin(t)));
        int drawn = 0;
        // A window of 5 x 5 pixels around the point allows for rounding and for where the line's
        // width falls; one drawn pixel in it is enough.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                drawn += qAlpha(image.pixel(p + QPoint(dx, dy))) > 0;
        EXPECT_GT(drawn, 0) << "at " << deg << " degrees";
    }
}

}  // namespace
