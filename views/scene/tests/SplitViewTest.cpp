// The before/after split: where the split starts and how it follows the
// visible region, clamping, the handle's size on screen, dragging and
// clicking in a view, the slide animation and the items' ownership.
#include "SplitView.h"

#include "ItemClipper.h"
#include "SceneTestUtils.h"
#include "SplitViewModel.h"
#include "SplitViewSlider.h"

#include <gtest/gtest.h>

#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using scenetest::render;
using scenetest::sameRgb;

namespace {

// A coloured rectangle that counts its own destruction.
class Plate : public QGraphicsRectItem {
public:
    // The brush alone fills the rectangle: without a pen no outline widens the bounding rectangle
    // or mixes into the sampled pixels.
    Plate(const QRectF& rect, QColor color, int* deaths)
        : QGraphicsRectItem(rect)
        , m_deaths(deaths)
    {
        setBrush(color);
        setPen(Qt::NoPen);
    }
    ~Plate() override { ++*m_deaths; }

private:
    // Not owned; the counter must outlive the item, since the destructor writes through it.
    int* m_deaths;
};

// The end of the running slide, without waiting for it.
void finishAnimation(SplitView& view)
{
    QPropertyAnimation* animation = view.slider()->animation();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
    // Jumping to the full duration applies the end value and stops the animation, so callers can
    // check the final position at once.
    animation->setCurrentTime(animation->duration());
}

} // namespace

// Three fresh views show how the first region places the split. By default it lands one unit
// before the region, 100 - 1 = 99, so the second item gets the whole width and the first none.
TEST(SplitView, TheFirstRegionPutsTheSplitBeforeItUnlessACentreWasAsked)
{
    {
        SplitView view;
        view.setSplitRect(QRectF(100, 20, 200, 100));
        EXPECT_DOUBLE_EQ(view.sliderPosition(), 99);
        EXPECT_DOUBLE_EQ(view.slider()->pos().x(), 99);
        EXPECT_EQ(view.secondClipper()->clipRect(), QRectF(100, 20, 200, 100)); // edited fills the region
        EXPECT_DOUBLE_EQ(view.firstClipper()->clipRect().width(), 0);
    }
    {
        SplitView view;
        view.set_SliderType(true);
        view.setSplitRect(QRectF(100, 20, 200, 100));
        // The model keeps 20 - 1 = 19, outside the region, while the slider's y stops at the
        // region's top. In the vertical case above both stand at 99.
        EXPECT_DOUBLE_EQ(view.model()->splitterPosHorizontal(), 19);
        EXPECT_DOUBLE_EQ(view.slider()->pos().y(), 20); // clamped to the top
        EXPECT_EQ(view.secondClipper()->clipRect(), QRectF(100, 20, 200, 100));
    }
    {
        SplitView view;
        // Asked for before there is a region, the centre is remembered. The null region does not
        // use the request up; the first real one does, giving 100 + 200 / 2 = 200.
        view.centerSlider();
        view.setSplitRect(QRectF());
        view.setSplitRect(QRectF(100, 20, 200, 100));
        EXPECT_DOUBLE_EQ(view.sliderPosition(), 200);
        EXPECT_EQ(view.firstClipper()->clipRect(), QRectF(100, 20, 100, 100));
        EXPECT_EQ(view.secondClipper()->clipRect(), QRectF(200, 20, 100, 100));
    }
}

// The split keeps its fraction of the region: new start + (pos - old start) / old size * new size.
// For the zoom-in case that is (250 - 100) / 200 = 0.75, then 150 + 0.75 * 100 = 225. The
// horizontal rows do the same with y and height: 25 / 100 = 0.25, then 40 + 0.25 * 100 = 65.
TEST(SplitView, PanningAndZoomingKeepTheSplitsRelativePlace)
{
    struct Case {
        bool horizontal;
        QRectF before;
        double pos;
        QRectF after;
        double expected;
    };
    const Case cases[] = {
        { false, QRectF(0, 0, 200, 100), 50, QRectF(100, 0, 200, 100), 150 }, // pan
        { false, QRectF(0, 0, 200, 100), 50, QRectF(0, 0, 400, 200), 100 }, // zoom out
        { false, QRectF(100, 0, 200, 100), 250, QRectF(150, 0, 100, 50), 225 }, // zoom in
        { true, QRectF(0, 0, 200, 100), 25, QRectF(0, 40, 200, 100), 65 },
        { true, QRectF(0, 0, 200, 100), 25, QRectF(0, 0, 400, 200), 50 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SplitView view;
        view.set_SliderType(c.horizontal);
        view.setSplitRect(c.before);
        view.setSliderAtPosition(c.pos);
        // Attached after the split is placed, so it counts just the announcement made by the
        // region change.
        QSignalSpy moved(&view, &SplitView::splitterPositionChanged);
        view.setSplitRect(c.after);
        const double pos = c.horizontal ? view.model()->splitterPosHorizontal() : view.model()->splitterPos();
        EXPECT_DOUBLE_EQ(pos, c.expected);
        ASSERT_EQ(moved.count(), 1);
        EXPECT_DOUBLE_EQ(moved.at(0).at(0).toDouble(), c.expected);
    }
}

// The region spans x 100 to 300, and the split may stand one unit outside either end: 1000 becomes
// 301 and -50 becomes 99. The clip rectangles stay within the region, so at 301 the first is 200
// wide, not 201.
TEST(SplitView, PositionsAreClampedAndUnchangedOnesAreNotAnnounced)
{
    SplitView view;
    view.setSplitRect(QRectF(100, 0, 200, 100));
    view.setSliderAtPosition(1000);
    EXPECT_EQ(view.firstClipper()->clipRect(), QRectF(100, 0, 200, 100));
    EXPECT_DOUBLE_EQ(view.secondClipper()->clipRect().width(), 0);
    EXPECT_DOUBLE_EQ(view.slider()->pos().x(), 301);
    view.setSliderAtPosition(-50);
    EXPECT_DOUBLE_EQ(view.firstClipper()->clipRect().width(), 0);
    EXPECT_DOUBLE_EQ(view.slider()->pos().x(), 99);

    view.setSliderAtPosition(180);
    QSignalSpy moved(&view, &SplitView::splitterPositionChanged);
    view.slider()->setPos(10, 0); // displaced behind the model's back
    // A step of 1e-11 counts as no change, yet the slider is put back. EXPECT_DOUBLE_EQ allows
    // about 1.1e-13 near 180, so the check also shows that the slider takes the stored 180 and not
    // the new value.
    view.setSliderAtPosition(180 + 1e-11);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_DOUBLE_EQ(view.slider()->pos().x(), 180); // placed all the same
}

TEST(SplitView, WithoutASplitTheFirstItemFillsTheRegion)
{
    int deaths = 0;
    QGraphicsScene scene;
    auto* original = new Plate(QRectF(0, 0, 200, 100), Qt::red, &deaths);
    auto* edited = new Plate(QRectF(0, 0, 200, 100), Qt::blue, &deaths);
    auto* view = new SplitView;
    scene.addItem(view);
    view->setViews(original, edited);
    view->setSplitRect(QRectF(0, 0, 200, 100));
    view->setSliderAtPosition(100);

    // With the split at 100, x = 50 samples the first item and x = 150 the second. Row 20 misses
    // the handle, which at zoom 1 covers y 25 to 55: centre 100 - 60 = 40, half size 15.
    QImage out = render(scene, QRectF(0, 0, 200, 100));
    EXPECT_TRUE(sameRgb(out.pixel(50, 20), qRgb(255, 0, 0)));
    EXPECT_TRUE(sameRgb(out.pixel(150, 20), qRgb(0, 0, 255)));

    view->setHasSplit(false);
    EXPECT_FALSE(view->slider()->isVisible());
    out = render(scene, QRectF(0, 0, 200, 100));
    for (int x : { 50, 100, 150, 195 })
        EXPECT_TRUE(sameRgb(out.pixel(x, 20), qRgb(255, 0, 0))) << x;

    view->setHasSplit(true);
    EXPECT_TRUE(view->slider()->isVisible());
    out = render(scene, QRectF(0, 0, 200, 100));
    EXPECT_TRUE(sameRgb(out.pixel(150, 20), qRgb(0, 0, 255)));
    // Deleting the view must leave both plates alive; the test then deletes them itself.
    delete view;
    EXPECT_EQ(deaths, 0);
    delete original;
    delete edited;
}

// Zoom is screen pixels per scene unit, so the handle measures 30 / zoom units and its centre lies
// 60 / zoom inside the edge. At 0.25 that is 120 and 240 units, which puts a vertical split's
// handle at y = 3000 - 240 = 2760; at 4 it is 7.5 and 15.
TEST(SplitView, TheHandleKeepsItsSizeAndInsetOnScreen)
{
    for (double zoom : { 0.25, 1.0, 4.0 }) {
        SCOPED_TRACE(zoom);
        for (bool horizontal : { false, true }) {
            QGraphicsScene scene;
            auto* view = new SplitView;
            scene.addItem(view);
            view->set_SliderType(horizontal);
            view->setSplitRect(QRectF(0, 0, 4000, 3000));
            view->setZoom(zoom);
            view->setSliderAtPosition(horizontal ? 1500 : 2000);
            QGraphicsPixmapItem* handle
                = horizontal ? view->slider()->horizontalHandle() : view->slider()->verticalHandle();
            ASSERT_TRUE(handle->isVisible());
            const QRectF onScreen = handle->sceneBoundingRect();
            EXPECT_NEAR(onScreen.width() * zoom, 30, 1e-6);
            EXPECT_NEAR(onScreen.height() * zoom, 30, 1e-6);
            const QPointF centre = onScreen.center();
            if (horizontal) {
                // A horizontal split has its handle near the right edge, a vertical one near the
                // bottom; on the other axis the centre stays on the split.
                EXPECT_NEAR((4000 - centre.x()) * zoom, 60, 1e-6);
                EXPECT_NEAR(centre.y(), 1500, 1e-6);
            } else {
                EXPECT_NEAR((3000 - centre.y()) * zoom, 60, 1e-6);
                EXPECT_NEAR(centre.x(), 2000, 1e-6);
            }
        }
    }
}

TEST(SplitView, DraggingTheHandleInAViewMovesTheSplit)
{
    QGraphicsScene scene(0, 0, 400, 200);
    auto* split = new SplitView;
    scene.addItem(split);
    split->setSplitRect(QRectF(0, 0, 400, 200));
    split->setSliderAtPosition(200);
    // The view has the scene's size and neither frame nor scroll bars, so scene and viewport
    // coordinates match and a 100-pixel drag moves the split by 100 units.
    QGraphicsView view(&scene);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QWidget* viewport = view.viewport();
    const QPoint handle = view.mapFromScene(QPointF(200, 200 - 60));
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, handle);
    for (int dx : { 10, 60, 100 }) {
        // Built by hand because the event has to carry the held left button, which
        // QTest::mouseMove has no argument for.
        QMouseEvent move(QEvent::MouseMove, handle + QPoint(dx, 0), viewport->mapToGlobal(handle + QPoint(dx, 0)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    EXPECT_TRUE(split->sliderIsMoving());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, handle + QPoint(100, 0));
    EXPECT_FALSE(split->sliderIsMoving());
    EXPECT_NEAR(split->sliderPosition(), 300, 1);
    EXPECT_NEAR(split->firstClipper()->clipRect().width(), 300, 1);
    EXPECT_EQ(split->slider()->animation()->state(), QAbstractAnimation::Stopped); // a drag, not a click

    // A press beside the line and the handle does not reach the slider.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, view.mapFromScene(QPointF(100, 100)));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, view.mapFromScene(QPointF(100, 100)));
    EXPECT_EQ(split->slider()->animation()->state(), QAbstractAnimation::Stopped);
}

// No view is involved: press and release go straight to the scene at one spot, which the slider
// takes as a click. The split goes from 200 to -1, from -1 to 401, and back to -1 when the timer
// fires.
TEST(SplitView, AClickSlidesTheSplitToAnEdgeAndBack)
{
    QGraphicsScene scene(0, 0, 400, 200);
    auto* split = new SplitView;
    scene.addItem(split);
    split->setSplitRect(QRectF(0, 0, 400, 200));
    split->setSliderAtPosition(200);
    const QPointF handle(200, 200 - 60);

    // Inside the region: to the left edge, where the edited image fills it.
    scenetest::sendMouse(scene, QEvent::GraphicsSceneMousePress, handle);
    scenetest::sendMouse(scene, QEvent::GraphicsSceneMouseRelease, handle);
    EXPECT_EQ(split->slider()->animation()->duration(), 1000);
    finishAnimation(*split);
    EXPECT_DOUBLE_EQ(split->sliderPosition(), -1);
    EXPECT_FALSE(split->slider()->hasPendingReturn());

    // At the left edge: to the right edge, and back 2.5 s later.
    const QPointF edgeHandle(-1, 200 - 60);
    scenetest::sendMouse(scene, QEvent::GraphicsSceneMousePress, edgeHandle);
    scenetest::sendMouse(scene, QEvent::GraphicsSceneMouseRelease, edgeHandle);
    finishAnimation(*split);
    EXPECT_DOUBLE_EQ(split->sliderPosition(), 401);
    EXPECT_EQ(split->firstClipper()->clipRect(), QRectF(0, 0, 400, 200)); // the original fills it
    QTimer* back = split->slider()->returnTimer();
    ASSERT_TRUE(back->isActive());
    EXPECT_EQ(back->interval(), 2500);
    // Restarting with 0 also replaces the interval, so the 2500 is checked before. The timeout
    // arrives only through the event loop, which therefore has to run before the return slide can
    // be finished.
    back->start(0); // its time has come
    QTest::qWait(0);
    QCoreApplication::processEvents();
    finishAnimation(*split);
    EXPECT_DOUBLE_EQ(split->sliderPosition(), -1);

    // A slider destroyed while the return is pending takes its timer along.
    scenetest::sendMouse(scene, QEvent::GraphicsSceneMousePress, edgeHandle);
    scenetest::sendMouse(scene, QEvent::GraphicsSceneMouseRelease, edgeHandle);
    const QPointer<QTimer> pending = split->slider()->returnTimer();
    // Checked right after the release, without ending the slide: the timer is already running by
    // then. QPointer turns null when the timer is destroyed.
    ASSERT_TRUE(pending->isActive());
    delete split;
    EXPECT_TRUE(pending.isNull());
}

// The two directions keep separate positions. Switching swaps the visible parts, aims the
// animation at the horizontal property and leaves the vertical 150 untouched, so switching back
// restores it.
TEST(SplitView, AHorizontalSplitSwapsTheLineAndTheHandle)
{
    SplitView view;
    view.setSplitRect(QRectF(0, 0, 400, 200));
    view.setSliderAtPosition(150);
    view.set_SliderType(true);
    EXPECT_TRUE(view.isHorizontal());
    EXPECT_TRUE(view.slider()->horizontalLine()->isVisible());
    EXPECT_TRUE(view.slider()->horizontalHandle()->isVisible());
    EXPECT_FALSE(view.slider()->verticalLine()->isVisible());
    EXPECT_FALSE(view.slider()->verticalHandle()->isVisible());
    EXPECT_EQ(view.slider()->animation()->propertyName(), QByteArray("splitterPosHorizontal"));

    view.setSliderAtPosition(30);
    EXPECT_DOUBLE_EQ(view.model()->splitterPosHorizontal(), 30);
    EXPECT_DOUBLE_EQ(view.sliderPosition(), 150); // the vertical one
    EXPECT_EQ(view.firstClipper()->clipRect(), QRectF(0, 0, 400, 30));
    EXPECT_EQ(view.secondClipper()->clipRect(), QRectF(0, 30, 400, 170));
    EXPECT_DOUBLE_EQ(view.slider()->pos().y(), 30);

    // Hidden while there is no split, the slider keeps its direction.
    view.setHasSplit(false);
    EXPECT_TRUE(view.isHorizontal());
    // Set through the model, the value goes to the direction in use even while the slider is
    // hidden: y becomes 60 and the vertical position stays 150.
    view.model()->setSplitterPos(60);
    EXPECT_DOUBLE_EQ(view.slider()->pos().y(), 60);
    EXPECT_DOUBLE_EQ(view.sliderPosition(), 150);
    view.setHasSplit(true);

    view.set_SliderType(false);
    EXPECT_FALSE(view.isHorizontal());
    EXPECT_EQ(view.firstClipper()->clipRect(), QRectF(0, 0, 150, 200));
    EXPECT_DOUBLE_EQ(view.slider()->pos().x(), 150);
}

// A QGraphicsItem deletes its children, and setViews makes the original a child of the first
// clipper. The plates survive only if they are detached before the clippers go, which the null
// parents and the zero count confirm.
TEST(SplitView, DestroyedOutsideAnySceneItLeavesItsItemsAlive)
{
    int deaths = 0;
    auto* original = new Plate(QRectF(0, 0, 10, 10), Qt::red, &deaths);
    auto* edited = new Plate(QRectF(0, 0, 10, 10), Qt::blue, &deaths);
    auto* view = new SplitView;
    view->setViews(original, edited);
    EXPECT_EQ(original->parentItem(), view->firstClipper());
    delete view;
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(original->parentItem(), nullptr);
    EXPECT_EQ(edited->parentItem(), nullptr);
    delete original; // the owner's own deletion is the only one
    delete edited;
    EXPECT_EQ(deaths, 2);
}
