// The navigator drawn offscreen beside an image area, and the point-picking
// button with the window's operation stack.

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "EventLoopWaits.h"
#include "GlobalOperationsManager.h"
#include "ImageArea.h"
#include "ImageAreaTestDocument.h"
#include "ImageModel.h"
#include "ImageNavigator.h"
#include "ImagePointSelectionWidget.h"
#include "SingleImageArea.h"

namespace {

using areatest::Document;

bool isRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}
// Accepts a frame line blended with the blue picture as long as red outweighs blue: (150, 0, 105)
// passes, an even (128, 0, 128) does not.
bool isReddish(QRgb p)
{
    return qRed(p) > 120 && qRed(p) > qBlue(p) && qGreen(p) < 60;
}
bool isBlue(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
}

// The original is white and the edited picture blue, so a blue sample shows that the navigator
// drew the edited one. Binding is a separate step, which lets a test set crop, transform or region
// beforehand.
struct Bound {
    // Declared first and so destroyed last, after the area and the navigator that show its image.
    Document doc { QSize(1600, 1200), QSize(400, 300), qRgb(255, 255, 255), qRgb(0, 0, 255) };
    ImageArea area;
    ImageNavigator navigator;
    Bound()
    {
        doc.image->setLoadStatus(VxmImage::READY);
        area.resize(805, 605);
        area.show();
        // The fatal ASSERT macros return from the function and cannot be used in a constructor, so
        // a failure here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.setVxmImage(doc.image);
        navigator.resize(200, 150);
    }
    void bind()
    {
        navigator.setImageArea(&area, false);
        navigator.setVxmImage(doc.image);
    }
    // The widget at device resolution.
    QImage shot()
    {
        // The grab is in device pixels, so callers multiply widget coordinates by the image's
        // device pixel ratio. RGB32 leaves no alpha to consider in the colour checks.
        QImage image = navigator.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return image;
    }
};

TEST(Navigator, CropIsDrawnCentredAndTheFrameClipped)
{
    Bound b;
    b.doc.model->setCrop(QRectF(0.25, 0.25, 0.5, 0.5));
    // Twice as wide as the 200 x 150 crop needs at half its height ratio of 2:1, which leaves a
    // margin of 50 at both sides for the samples to hit.
    b.navigator.resize(300, 150);
    b.bind();
    b.area.setZoomMode(AbstractImageArea::ZOOM_FIT);
    const QImage shot = b.shot();
    const double r = shot.devicePixelRatio();
    // Takes widget coordinates: at ratio 2, at(150, 75) reads pixel (300, 150).
    auto at = [&](double x, double y) { return shot.pixel(int(x * r), int(y * r)); };
    // The 200 x 150 crop of the preview is centred: x 50 to 250.
    EXPECT_FALSE(isBlue(at(20, 75)));
    EXPECT_FALSE(isBlue(at(280, 75)));
    EXPECT_TRUE(isBlue(at(150, 75)));
    // The area shows the whole crop and more: the frame runs along the
    // drawn image's edges, not outside them.
    EXPECT_TRUE(isRed(at(50, 75)) || isRed(at(51, 75)));
    EXPECT_FALSE(isRed(at(40, 75)));
    EXPECT_FALSE(isRed(at(260, 75)));
}

TEST(Navigator, FrameFollowsTheRegionAfterBindingAndResize)
{
    for (const QTransform& t : { QTransform(), QTransform().rotate(90), QTransform::fromScale(-1, 1) }) {
        Bound b;
        b.doc.model->setTransform(t);
        QSignalSpy regions(&b.area, &ImageArea::shownRegionChanged);
        b.area.setZoom(1.0f);
        // The region is set before the navigator is bound. The frame therefore has to be read from
        // the area at binding, as no signal will bring it.
        b.area.setCenterOn(QPointF(500, 400));
        // Guards the last() below, which must not be called on an empty spy.
        ASSERT_FALSE(regions.isEmpty());
        const QRectF reported = regions.last().at(0).toRectF();
        b.bind();
        // Straight after binding: the image region, as the area reports it.
        EXPECT_NEAR(b.navigator.shownRegion().center().x(), reported.center().x(), 1);
        EXPECT_NEAR(b.navigator.shownRegion().center().y(), reported.center().y(), 1);
        EXPECT_NEAR(b.navigator.shownRegion().width(), reported.width(), 1);
        b.navigator.resize(240, 180);
        // The navigator is never shown, and a hidden widget gets no resize event at once, so one
        // is sent by hand.
        QResizeEvent resize(QSize(240, 180), QSize(200, 150));
        QApplication::sendEvent(&b.navigator, &resize);
        EXPECT_EQ(b.navigator.shownRegion(), b.navigator.shownRegion());
        // The region is in image coordinates, so a new widget size must not move it.
        EXPECT_NEAR(b.navigator.shownRegion().center().x(), reported.center().x(), 1);
    }
}

TEST(Navigator, FrameLiesWhereTheRegionSays)
{
    Bound b;
    b.bind();
    b.area.setZoom(1.0f);
    b.area.setCenterOn(QPointF(600, 500));
    const QRectF region = b.navigator.shownRegion();
    // Full resolution to widget: 1/4 to the preview, 1/2 to the widget.
    const QRectF frame(region.x() / 8, region.y() / 8, region.width() / 8, region.height() / 8);
    // With the factor of 1/8, the requested centre (600, 500) belongs at (75, 62.5) in the 200 x
    // 150 widget.
    const QImage shot = b.shot();
    const double r = shot.devicePixelRatio();
    EXPECT_EQ(shot.width(), qRound(200 * r));
    auto at = [&](double x, double y) { return shot.pixel(int(x * r), int(y * r)); };
    const double midY = frame.center().y();
    // The frame's left line: one device pixel, antialiased where it falls
    // between pixels; blue on both sides.
    const int x = int(frame.left() * r);
    const int y = int(midY * r);
    EXPECT_TRUE(isReddish(shot.pixel(x, y)) || isReddish(shot.pixel(x + 1, y))) << frame.left();
    // Two pixels to the left and three to the right are clear of the line, which may cover x, x +
    // 1 or both.
    EXPECT_TRUE(isBlue(shot.pixel(x - 2, y)));
    EXPECT_TRUE(isBlue(shot.pixel(x + 3, y)));
    EXPECT_TRUE(isBlue(at(frame.center().x(), midY)));
    // The top line lies where the region says too.
    const int top = int(frame.top() * r);
    const int cx = int(frame.center().x() * r);
    EXPECT_TRUE(isReddish(shot.pixel(cx, top)) || isReddish(shot.pixel(cx, top + 1))) << frame.top();
    EXPECT_TRUE(isBlue(shot.pixel(cx, top - 2)));
}

TEST(Navigator, PressCentresDragFollowsLeaveEnds)
{
    Bound b;
    b.bind();
    b.area.setZoom(1.0f);
    b.shot(); // the first paint sets the widget-to-image mapping
    // Maps the area's scene region back through the view transform, so that the numbers below are
    // full-resolution image coordinates. It reads the area anew at each call.
    auto centre = [&] {
        return b.area.imageModel()->viewTransform().inverted().mapRect(b.area.shownRegion()).center();
    };
    QTest::mousePress(&b.navigator, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    // One widget pixel stands for 1600 / 200 = 8 image pixels: the press at (100, 75) gives (800,
    // 600), and the move to (110, 80) gives (880, 640).
    EXPECT_NEAR(centre().x(), 800, 2);
    EXPECT_NEAR(centre().y(), 600, 2);
    // A move names no button of its own; the held left button is in the button state, which is
    // what marks it as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(110, 80), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&b.navigator, &move);
    EXPECT_NEAR(centre().x(), 880, 2);
    EXPECT_NEAR(centre().y(), 640, 2);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b.navigator, &leave);
    QMouseEvent after(QEvent::MouseMove, QPointF(60, 40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&b.navigator, &after);
    // The move to (60, 40) would have centred on x 480. After the leave event it is ignored,
    // although the left button still counts as held.
    EXPECT_NEAR(centre().x(), 880, 2);
    // Other buttons do nothing.
    QTest::mousePress(&b.navigator, Qt::RightButton, Qt::NoModifier, QPoint(60, 40));
    EXPECT_NEAR(centre().x(), 880, 2);
}

// Members are destroyed from the last to the first, so the button goes while the manager, the area
// and the image it works with still exist.
struct Picker {
    Document doc { QSize(1600, 1200), QSize(400, 300) };
    ImageArea area;
    GlobalOperationsManager manager;
    ImagePointSelectionWidget button;
    Picker()
    {
        doc.image->setLoadStatus(VxmImage::READY);
        area.resize(805, 605);
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.setVxmImage(doc.image);
        button.setImageArea(&area);
        button.setGlobalOpsManager(&manager);
    }
    SingleImageArea* single() const { return qobject_cast<SingleImageArea*>(area.imageArea()); }
};

bool crossCursor()
{
    // The override cursor is null when none is set, so that is tested before its shape is read.
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::CrossCursor;
}

TEST(PointPicker, CycleWithTheOperationStack)
{
    int suspended = 0;
    int resumed = 0;
    // Stands for an operation already running when picking starts. It and its counters are
    // declared outside the block, so they outlive the manager that holds its address.
    GlobalOperationsManager::GlobalOperation crop;
    crop.suspend = [&] { ++suspended; };
    crop.resume = [&] { ++resumed; };
    {
        Picker p;
        p.manager.addOperation(&crop);
        const QPointF start = p.button.selectedPoint();
        p.button.click();
        EXPECT_TRUE(p.button.isPicking());
        EXPECT_NE(p.single()->pointLayerOriginal(), nullptr);
        EXPECT_TRUE(crossCursor());
        // Starting to pick puts the button's own operation above the crop, and the manager
        // suspends the one below.
        EXPECT_EQ(suspended, 1);
        EXPECT_EQ(p.manager.operations().size(), 2);
        // Ctrl+Return: no accept callback, nothing happens.
        p.manager.accept();
        EXPECT_TRUE(p.button.isPicking());
        // A point set from outside never ends picking.
        QSignalSpy points(&p.button, &ImagePointSelectionWidget::selectedPointChanged);
        p.button.setSelectedPoint(QPointF(0.2, 0.3));
        EXPECT_TRUE(p.button.isPicking());
        ASSERT_EQ(points.count(), 1);
        // The second argument is true while the point is still moving, and false once a release
        // has settled it.
        EXPECT_TRUE(points.at(0).at(1).toBool());
        p.button.setSelectedPoint(QPointF(0.2, 0.3));
        // The same point set again emits nothing, so the count stays at one.
        EXPECT_EQ(points.count(), 1);
        // Esc ends picking, the point stays.
        p.manager.cancel();
        EXPECT_FALSE(p.button.isPicking());
        EXPECT_EQ(p.single()->pointLayerOriginal(), nullptr);
        EXPECT_EQ(p.button.selectedPoint(), QPointF(0.2, 0.3));
        EXPECT_FALSE(crossCursor());
        // Ending the pick takes its operation off the stack, which resumes the crop.
        EXPECT_EQ(resumed, 1);
        EXPECT_EQ(p.manager.operations().size(), 1);
        (void)start;

        // Picking again after moving points: Esc still reaches the picker.
        p.button.click();
        p.button.setSelectedPoint(QPointF(0.6, 0.6));
        p.manager.cancel();
        EXPECT_FALSE(p.button.isPicking());
        EXPECT_EQ(p.manager.operations().size(), 1);

        // A press and release on the image ends picking with moving false.
        p.button.click();
        // Created after the click, so it holds just the signals of the press and release below.
        QSignalSpy final(&p.button, &ImagePointSelectionWidget::selectedPointChanged);
        QWidget* viewport = p.single()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, viewport->rect().center() + QPoint(30, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, viewport->rect().center() + QPoint(30, 0));
        ASSERT_FALSE(final.isEmpty());
        EXPECT_FALSE(final.last().at(1).toBool());
        EXPECT_FALSE(p.button.isPicking());
        EXPECT_FALSE(crossCursor());
        EXPECT_GT(p.button.selectedPoint().x(), 0.5);
        p.manager.removeOperation(&crop);
    }
    // The override cursor belongs to the whole application, so one left behind by the picker would
    // outlive it and show up in later tests.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(PointPicker, WithoutAnAreaNothingHappens)
{
    GlobalOperationsManager manager;
    ImagePointSelectionWidget button;
    button.setGlobalOpsManager(&manager);
    // With a manager but no area, the click must leave no trace: no operation on the stack and no
    // override cursor.
    button.click();
    EXPECT_FALSE(button.isPicking());
    EXPECT_TRUE(manager.operations().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
