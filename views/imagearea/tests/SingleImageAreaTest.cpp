// The single image area offscreen: regions, clipping overlays, display
// modes and layers, the full-resolution switch, the mask preview over a
// gated engine double, and input.

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include "EventLoopWaits.h"
#include "ImageAreaTestDocument.h"
#include "ImageItem.h"
#include "ImageLoader.h"
#include "ImagePointSelectionLayer.h"
#include "ImagePointSelectionModel.h"
#include "SFBFacesLayer.h"
#include "SFBFacesModel.h"
#include "ScriptedEngineHost.h"
#include "SingleImageArea.h"
#include "SplitView.h"
#include "SplitViewModel.h"

namespace {

using areatest::Document;

// The image is set after the window is exposed, when the area already has its size. The area is
// declared after the document and so goes before it.
struct Shown {
    Document doc;
    SingleImageArea area;
    explicit Shown(QSize full = QSize(1600, 1200), QSize low = QSize(400, 300), QRgb original = qRgb(255, 0, 0),
        QRgb edited = qRgb(0, 0, 255))
        : doc(full, low, original, edited)
    {
        area.resize(805, 605);
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.setVxmImage(doc.image);
    }
};

bool near(const QPointF& a, const QPointF& b, double tolerance)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

// Compares the four edges, so an error in position and one in size are both caught.
bool near(const QRectF& a, const QRectF& b, double tolerance = 1.5)
{
    return qAbs(a.left() - b.left()) <= tolerance && qAbs(a.top() - b.top()) <= tolerance
        && qAbs(a.right() - b.right()) <= tolerance && qAbs(a.bottom() - b.bottom()) <= tolerance;
}

TEST(SingleAreaRegions, ImageSpaceRegionsUnderTransforms)
{
    struct Case {
        const char* name;
        QTransform transform;
    };
    const Case cases[] = {
        { "0 degrees", QTransform() },
        { "90 degrees", QTransform().rotate(90) },
        { "flipped", QTransform::fromScale(-1, 1) },
    };
    for (const Case& c : cases) {
        Shown s(QSize(1600, 1200));
        s.doc.model->setTransform(c.transform);
        QSignalSpy regions(&s.area, &SingleImageArea::shownRegionChanged);
        const QRectF imageRegion(600, 500, 400, 300);
        // Two coordinate systems meet here. setShownRegion() takes image coordinates and the
        // signal reports them, while shownRegion() and setShownRegionParams() work in scene
        // coordinates.
        s.area.setShownRegion(imageRegion);
        ASSERT_FALSE(regions.isEmpty()) << c.name;
        const QRectF reported = regions.last().at(0).toRectF();
        // The region fitted with the view's aspect contains what was asked for.
        EXPECT_TRUE(reported.adjusted(-1.5, -1.5, 1.5, 1.5).contains(imageRegion)) << c.name;
        EXPECT_NEAR(reported.center().x(), imageRegion.center().x(), 1.5) << c.name;
        EXPECT_NEAR(reported.center().y(), imageRegion.center().y(), 1.5) << c.name;
        // The scene region maps to the reported image region.
        EXPECT_TRUE(near(s.doc.model->viewTransform().inverted().mapRect(s.area.shownRegion()), reported)) << c.name;
        // A scene region given back shows the same.
        const QRectF scene = s.area.shownRegion();
        // Zoomed away first, so that giving the region back has something to restore.
        s.area.setZoom(s.area.zoom() * 2);
        s.area.setShownRegionParams(scene);
        EXPECT_TRUE(s.area.shownRegion().adjusted(-1.5, -1.5, 1.5, 1.5).contains(scene)) << c.name;
        EXPECT_TRUE(near(s.area.shownRegion().center(), scene.center(), 1.5)) << c.name;
    }
}

TEST(SingleAreaRegions, RelativeCoordinatesOnOffsetCrop)
{
    Shown s(QSize(1600, 1200));
    // A crop away from the top left corner gives the scene rectangle a non-zero origin, so both
    // conversions have to account for the offset.
    s.doc.model->setCrop(QRectF(0.25, 0.5, 0.5, 0.25));
    const QRectF sceneRect = s.area.sceneRect();
    ASSERT_GT(sceneRect.x(), 0);
    ASSERT_GT(sceneRect.y(), 0);
    const QRectF region(sceneRect.x() + 40, sceneRect.y() + 20, 100, 50);
    const QRectF relative = s.area.regionToRelativeCoordinates(region);
    EXPECT_TRUE(near(s.area.regionFromRelativeCoordinates(relative), region, 1e-6));
    // One side of zero is enough to make the whole result zero, the height of 10 included.
    EXPECT_EQ(s.area.regionToRelativeCoordinates(QRectF(0, 0, 0, 10)), QRectF(0, 0, 0, 0));
}

TEST(SingleAreaRegions, LimitedToMaxZoom)
{
    Shown s(QSize(1600, 1200));
    const double r = s.area.devicePixelRatioUsed();
    const QRectF v = s.area.mapToScene(s.area.viewport()->rect()).boundingRect();
    // The visible width in scene units times the view's scale gives logical pixels, and the device
    // ratio turns these into device pixels.
    const double vw = v.width() * s.area.transform().m11() * r;
    const double vh = v.height() * s.area.transform().m11() * r;
    // A small face grows to about min(Vw, Vh) / 8, centred.
    const QRect small = s.area.regionLimitedToMaxZoom(QRect(800, 600, 10, 10));
    // A region this wide fills the shorter side at eight device pixels to one image pixel. With a
    // side of 600 the face of 10 grows to about 75.
    EXPECT_NEAR(small.width(), qMin(vw, vh) / 8, 2);
    // QRect keeps its right edge inclusive: 10 pixels from 800 end at 809, and the integer centre
    // is 804.
    EXPECT_NEAR(small.center().x(), 804, 2);
    EXPECT_NEAR(small.center().y(), 604, 2);
    // A large face keeps its size.
    const QRect large(400, 300, 600, 600);
    const QRect kept = s.area.regionLimitedToMaxZoom(large);
    EXPECT_NEAR(kept.width(), 600, 1);
    EXPECT_NEAR(kept.height(), 600, 1);
    // An empty region comes back as it is, clipped to the crop, with no
    // division by zero.
    const QRect empty = s.area.regionLimitedToMaxZoom(QRect(500, 500, 0, 10));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_LE(qAbs(empty.left() - 500), 1);
    // Without a model: a null rectangle.
    SingleImageArea bare;
    EXPECT_TRUE(bare.regionLimitedToMaxZoom(QRect(0, 0, 10, 10)).isNull());
}

TEST(SingleAreaOverlays, ClippedPixelsOnBothSourceDepths)
{
    struct Pixel {
        QRgb colour;
        bool white;
        bool black;
    };
    // The rows sit on the limits. One channel at 254 is enough for white and 253 is not; black
    // needs all three at zero, so a single 1 in blue is already too much.
    const Pixel pixels[] = {
        { qRgb(255, 10, 10), true, false },
        { qRgb(253, 253, 253), false, false },
        { qRgb(0, 0, 0), false, true },
        { qRgb(0, 0, 1), false, false },
        { qRgb(10, 254, 10), true, false },
    };
    for (bool alpha : { true, false }) { // 32-bit and RGB888 sources
        for (const Pixel& p : pixels) {
            Document doc(QSize(64, 48), QSize(16, 12), qRgb(128, 128, 128), p.colour);
            doc.host.corrected = areatest::solid(16, 12, p.colour | 0xFF000000u, alpha);
            // The document has already taken its pictures from the host, so the preview is set
            // again to pick up the replaced one.
            doc.image->setImages(VxmImage::CORRECTED_LOWRES);
            // Makes sure that the two passes really meet different source depths, as the alpha
            // flag alone does not prove it.
            ASSERT_EQ(doc.image->image(VxmImage::CORRECTED_LOWRES).depth(), alpha ? 32 : 24);
            SingleImageArea area;
            area.resize(805, 605);
            area.setVxmImage(doc.image);
            area.setWhitesBlacksClipping(true, true);
            // The overlays are opaque where a pixel is clipped. The picture is one solid colour,
            // so any pixel inside its 16 x 12 would do.
            EXPECT_EQ(qAlpha(area.whitesOverlay().pixel(5, 5)) == 255, p.white) << std::hex << p.colour << alpha;
            EXPECT_EQ(qAlpha(area.blacksOverlay().pixel(5, 5)) == 255, p.black) << std::hex << p.colour << alpha;
        }
    }
}

TEST(SingleAreaOverlays, TargetAndFlags)
{
    Shown s(QSize(64, 48), QSize(16, 12), qRgb(255, 255, 255), qRgb(0, 0, 0));
    ImageItem* original = s.area.originalItem();
    ImageItem* edited = s.area.editedItem();
    // Paints one item on a transparent image and returns its middle pixel as it is. It serves for
    // either overlay and either item, whatever its name says.
    auto whitesAt = [](ImageItem* item) {
        QImage out(64, 48, QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
        return out.pixel(32, 24);
    };
    // Taken before any overlay exists, as the reference for an item with nothing drawn over it.
    const QRgb plainEdited = whitesAt(edited);
    s.area.setWhitesBlacksClipping(false, true);
    // Edited is black: the blacks overlay (blue) over the edited item.
    EXPECT_EQ(qBlue(whitesAt(edited)), 255);
    // The old overlays move to the other item at once.
    s.area.setOverlayTarget(AbstractImageArea::OVERLAY_ORIGINAL);
    EXPECT_EQ(whitesAt(edited), plainEdited);
    EXPECT_EQ(qBlue(whitesAt(original)), 255);
    // Recomputed from the original (white) at its next image update.
    s.doc.image->setImages(VxmImage::ORIGINAL_LOWRES);
    s.area.setWhitesBlacksClipping(true, false);
    EXPECT_EQ(qRed(whitesAt(original)), 255);
    EXPECT_EQ(qBlue(whitesAt(original)), 0);
    s.area.setWhitesBlacksClipping(false, false);
    // With both flags off the white original shows plain again.
    EXPECT_EQ(qRgb(255, 255, 255), whitesAt(original) | 0xFF000000u);
}

TEST(SingleAreaLayers, DisplayModesAndLayers)
{
    Shown s;
    SFBFacesModel faces(s.doc.image);
    s.area.setSFBFacesModel(&faces);
    s.area.setDisplayMode(AbstractImageArea::DISPLAY_EDITED);
    s.area.addSFBLayer();
    // Layers are added just to the items that the display mode shows: DISPLAY_EDITED gives the
    // edited layer alone, DISPLAY_SPLIT gives both.
    EXPECT_EQ(s.area.sfbLayerOriginal(), nullptr);
    ASSERT_NE(s.area.sfbLayerEdited(), nullptr);
    // As a child of the image item, the layer shares that item's coordinates and follows its
    // position and visibility.
    EXPECT_EQ(s.area.sfbLayerEdited()->parentItem(), s.area.editedItem());
    s.area.setDisplayMode(AbstractImageArea::DISPLAY_SPLIT);
    s.area.addSFBLayer();
    // Kept to prove below that the mode change leaves this very layer in place instead of building
    // a new one.
    SFBFacesLayer* first = s.area.sfbLayerOriginal();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(s.area.sfbLayerEdited(), nullptr);
    // A display mode change keeps the layers.
    s.area.setDisplayMode(AbstractImageArea::DISPLAY_ORIGINAL);
    EXPECT_EQ(s.area.sfbLayerOriginal(), first);
    s.area.removeSFBLayer();
    EXPECT_EQ(s.area.sfbLayerOriginal(), nullptr);

    // Point layers follow the model.
    s.area.setDisplayMode(AbstractImageArea::DISPLAY_SPLIT);
    auto model = std::make_unique<ImagePointSelectionModel>();
    s.area.addImagePointSelectionLayer(model.get());
    ASSERT_NE(s.area.pointLayerOriginal(), nullptr);
    ASSERT_NE(s.area.pointLayerEdited(), nullptr);
    model->setPoint(QPointF(0.5, 0.5), false);
    // The model holds the point as a fraction of the image, so (0.5, 0.5) of 1600 x 1200 is (800,
    // 600).
    const QPointF abs = s.area.pointLayerEdited()->relativeToAbsoluteCoordinates(model->selectedPoint());
    EXPECT_NEAR(abs.x(), 800, 1);
    EXPECT_NEAR(abs.y(), 600, 1);
    s.area.addImagePointSelectionLayer(nullptr);
    // Giving a null model takes the layers away.
    EXPECT_EQ(s.area.pointLayerOriginal(), nullptr);
}

TEST(SingleAreaImages, FullResolutionWhileMagnified)
{
    // Preview at half the full size: magnified above zoom 0.5, the fit zoom.
    Shown s(QSize(1600, 1200), QSize(800, 600));
    EXPECT_FALSE(s.doc.image->shouldComputeFullRes());
    EXPECT_EQ(s.area.editedItem()->getImage().width(), 800);
    s.area.setZoom(0.75f);
    EXPECT_TRUE(s.doc.image->shouldComputeFullRes());
    // The document already holds its full-size pictures, so the item can switch within the
    // setZoom() call, with no waiting.
    EXPECT_EQ(s.area.editedItem()->getImage().width(), 1600);
    s.area.setZoomMode(AbstractImageArea::ZOOM_FIT);
    EXPECT_FALSE(s.doc.image->shouldComputeFullRes());
}

// Paints the edited item at a quarter of its size, which fits 1600 x 1200 into 400 x 300. The
// pixel returned, (100, 100), lies at (400, 400) of the item.
QRgb editedPixel(SingleImageArea& area)
{
    QImage out(400, 300, QImage::Format_ARGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.scale(0.25, 0.25);
    QStyleOptionGraphicsItem option;
    area.editedItem()->paint(&painter, &option, nullptr);
    painter.end();
    return out.pixel(100, 100);
}

TEST(SingleAreaMask, GatedComputations)
{
    // Starts closed and holds each mask computation until it is opened. It is declared outside the
    // blocks because the worker threads still pass through it while an area goes away.
    Gate gate(false);
    {
        Shown s;
        // Both masks are opaque white, so a shown mask turns the blue edited picture white and a
        // hidden one leaves it blue.
        s.doc.host.firstMask = areatest::solid(16, 12, qRgba(255, 255, 255, 255), true);
        s.doc.host.secondMask = areatest::solid(16, 12, qRgba(255, 255, 255, 255), true);
        s.doc.host.maskGate = [&gate] { gate.pass(); };
        emit s.doc.image->showMask();
        // Goes on only when a worker is really inside the computation; otherwise the next requests
        // could arrive before it had started.
        ASSERT_TRUE(gate.waitForHeld(1, 5000));
        // Two requests during a computation are merged into one that follows it, which makes two
        // calls for three requests.
        emit s.doc.image->showMask();
        emit s.doc.image->showMask();
        gate.open();
        ASSERT_TRUE(testwaits::waitUntil([&] { return s.doc.host.maskCalls.load() == 2; }));
        // Gives a wrong third call time to appear before the count is read again.
        testwaits::spin(100);
        EXPECT_EQ(s.doc.host.maskCalls.load(), 2);

        EXPECT_EQ(qRgb(255, 255, 255), editedPixel(s.area) | 0xFF000000u);

        // A hide while computing leaves no mask shown.
        gate.close();
        emit s.doc.image->showMask();
        ASSERT_TRUE(gate.waitForHeld(1, 5000));
        emit s.doc.image->hideMask();
        // Lets the hide be handled while the computation is still held, before its result can come
        // in.
        testwaits::spin(20);
        gate.open();
        ASSERT_TRUE(testwaits::waitUntil([&] { return s.doc.host.maskCalls.load() == 3; }));
        testwaits::spin(200);
        EXPECT_EQ(qRgb(0, 0, 255), editedPixel(s.area) | 0xFF000000u);
        // Closed for the next block, which again needs its computation to be caught midway.
        gate.close();

        // An area destroyed while a mask computes: its continuation never runs.
        s.doc.host.maskCalls = 0;
    }
    {
        Document doc(QSize(1600, 1200), QSize(400, 300));
        doc.host.maskGate = [&gate] { gate.pass(); };
        auto area = std::make_unique<SingleImageArea>();
        area->setVxmImage(doc.image);
        emit doc.image->showMask();
        ASSERT_TRUE(gate.waitForHeld(1, 5000));
        // The gate is still closed here, so the area's destructor must not wait for the
        // computation: this thread opens the gate one line later, and the test would hang.
        area.reset();
        gate.open();
        testwaits::spin(200);
        // The computation itself runs to its end on the living document; what falls away is the
        // delivery to the area.
        EXPECT_EQ(doc.host.maskCalls.load(), 1);
    }
}

TEST(SingleAreaMask, ABridgeDeletedWhileItsMaskComputesWaitsForIt)
{
    // As the loader does: a magnified image gets a full-size bridge and the
    // preview one is deleted; an unloaded image's bridge is deleted. Either
    // may happen while a graduated filter's mask computes on the old one.
    struct Case {
        const char* what;
        bool replace;
    } cases[] = { { "zoomed past 1:1", true }, { "unloaded", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gate gate(false);
        Shown s(QSize(1600, 1200), QSize(800, 600));
        s.doc.host.firstMask = areatest::solid(16, 12, qRgba(255, 255, 255, 255), true);
        s.doc.host.secondMask = areatest::solid(16, 12, qRgba(255, 255, 255, 255), true);
        s.doc.host.maskGate = [&gate] { gate.pass(); };
        emit s.doc.image->showMask();
        ASSERT_TRUE(gate.waitForHeld(1, 5000));
        if (c.replace)
            s.area.setZoom(1.5f);

        // Kept before the swap, since the image hands out the new platform, or null, afterwards.
        QVXMPlatform* old = s.doc.image->platform();
        s.doc.image->setPlatform(c.replace ? new QVXMPlatform(&s.doc.host, true, s.doc.image.data()) : nullptr);
        std::atomic<bool> opened { false };
        // The gate is opened from another thread because this one will be blocked in the deletion,
        // waiting for the task that the gate holds.
        std::thread opener([&] {
            QThread::msleep(100);
            // Set before the gate opens, so a deletion that waited for the task is sure to find it
            // true.
            opened = true;
            gate.open();
        });
        old->deleteLater();
        // Runs the deletion here and now. If it did not wait for the mask, it would return well
        // within the 100 ms and find the flag still false.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(opened.load()) << "the bridge went before the mask task that used it ended";
        opener.join();
        ASSERT_TRUE(testwaits::waitUntil([&] { return s.doc.host.maskCalls.load() == 1; }));
        // Runs the event loop so that a result still on its way arrives while the area and the
        // document exist.
        testwaits::spin(50);
    }
}

TEST(SingleAreaMask, AMaskComputesWhileTheLoaderRaisesAndThenUnloadsTheImage)
{
    // The real loader over scripted engine hosts: a preview-only bridge is
    // replaced by a full-size one once the image is magnified past 1:1, and
    // deleted; the image is unloaded and its bridge deleted. A graduated
    // filter's mask computes on the bridge each time.
    Gate gate(false);
    EngineHostScript script;
    ImageLoader loader(true);
    // Called for each bridge the loader makes, so every host gets the masks and the gate. Host 0
    // is the preview bridge's, host 1 the full-size one's.
    loader.setPlatformFactory([&](QVXMPlatform::Modes modes, QObject* parent) {
        ScriptedEngineHost* host = script.makeHost(modes.testFlag(QVXMPlatform::LOWRES_ONLY));
        host->firstMask = areatest::solid(16, 12, qRgba(255, 255, 255, 255), true);
        host->secondMask = areatest::solid(16, 12, qRgba(255, 255, 255, 255), true);
        host->maskGate = [&gate] { gate.pass(); };
        return new QVXMPlatform(host, false, parent);
    });
    const SharedVxmImage image = SharedVxmImage::create(QStringLiteral("/nowhere/mask.jpg"));
    image->setVisibilityStatus(VxmImage::VISIBLE);
    ASSERT_TRUE(testwaits::waitFor(loader.loadForDisplay(image)));
    ASSERT_EQ(image->loadStatus(), VxmImage::READY);

    SingleImageArea area;
    area.resize(805, 605);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.setVxmImage(image);

    // Lets the mask task go a little later, from another thread: a bridge
    // whose deletion waits for it would otherwise wait for ever.
    std::atomic<bool> opened { false };
    // Waits for the condition up to 1000 times 10 ms, then 300 ms more, and opens the gate even if
    // the condition never came true. A failure therefore ends in a failed check and not in a hang.
    // The condition is copied into the thread, while the gate and the flag are used by reference
    // and must outlive it.
    auto openLater = [&](std::function<bool()> after) {
        return std::thread([&, after] {
            for (int i = 0; i < 1000 && !after(); ++i)
                QThread::msleep(10);
            QThread::msleep(300);
            opened = true;
            gate.open();
        });
    };

    emit image->showMask();
    ASSERT_TRUE(gate.waitForHeld(1, 5000));
    // Turns null when the bridge is deleted, which is how the test sees the moment of deletion.
    const QPointer<QVXMPlatform> preview = image->platform();
    // Opens once the full-size bridge has corrected its image, when the
    // loader is about to delete the preview one.
    std::thread opener = openLater(
        [&] { return script.hostCount() == 2 && script.host(1)->fullApplies.load() >= 1; });
    area.setZoom(1.5f);
    ASSERT_TRUE(testwaits::waitUntil([&] { return image->platform() != preview.data(); }));
    ASSERT_TRUE(testwaits::waitUntil([&] {
        // Deferred deletions may stay queued while a test merely waits in a nested event loop, so
        // each poll sends them itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return preview.isNull();
    }));
    EXPECT_TRUE(opened.load()) << "the preview bridge went before the mask task that used it ended";
    // Joined before the variable is used again, because assigning to a thread that is still
    // joinable ends the program.
    opener.join();
    ASSERT_TRUE(testwaits::waitUntil([&] { return script.host(0)->maskCalls.load() == 1; }));
    testwaits::spin(50);

    // Gate and flag are both set back, so that the unload is judged by itself and not by the first
    // round.
    gate.close();
    opened = false;
    emit image->showMask();
    ASSERT_TRUE(gate.waitForHeld(1, 5000));
    const QPointer<QVXMPlatform> full = image->platform();
    ASSERT_FALSE(full.isNull());
    // There is nothing to wait for this time, so the gate opens about 300 ms after this, with the
    // unload already under way.
    opener = openLater([] { return true; });
    loader.unloadForDisplay(image);
    ASSERT_TRUE(testwaits::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return full.isNull();
    }));
    EXPECT_TRUE(opened.load()) << "the unloaded image's bridge went before the mask task that used it ended";
    opener.join();
    gate.open();
    // No task may still use the gate or the hosts when the locals are destroyed. The gate has to
    // be open by now, or this wait would not end.
    QThreadPool::globalInstance()->waitForDone();
    area.setVxmImage(SharedVxmImage());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SingleAreaInput, WheelPressKeysAndColour)
{
    Shown s(QSize(1600, 1200));
    s.area.setZoom(1.0f);
    const QPoint centre = s.area.viewport()->rect().center();
    auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
        // The angle delta is 120 for one notch, and the pixel delta stays empty, as with an
        // ordinary mouse wheel.
        QWheelEvent event(QPointF(centre), s.area.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, delta),
            Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.area.viewport(), &event);
    };
    const QRectF before = s.area.shownRegion();
    wheel(Qt::NoModifier, 120);
    EXPECT_FLOAT_EQ(s.area.zoom(), 1.0f);
    // Without Ctrl the wheel does nothing at all: it neither zooms nor scrolls the view.
    EXPECT_EQ(s.area.shownRegion(), before);
    const float r = float(s.area.devicePixelRatioUsed());
    wheel(Qt::ControlModifier, 120);
    // The steps are whole device pixels per image pixel. At ratio 1 the zoom goes from 1 to 2; at
    // ratio 2 it goes from 2 to 3 device pixels, a zoom of 1.5.
    EXPECT_NEAR(s.area.zoom() * r, r == 2 ? 3.0f : 2.0f, 1e-4);
    wheel(Qt::ControlModifier, -120);
    EXPECT_NEAR(s.area.zoom(), 1.0f, 1e-4);

    // A left press selects the area; the split hides while dragging.
    SFBFacesModel faces(s.doc.image);
    s.area.setSFBFacesModel(&faces);
    QSignalSpy selected(&s.area, &SingleImageArea::imageAreaSelected);
    QTest::mousePress(s.area.viewport(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(100, 0));
    EXPECT_EQ(selected.count(), 1);
    EXPECT_FALSE(s.area.splitView()->model()->hasSplit());
    QTest::mouseRelease(s.area.viewport(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(100, 0));
    EXPECT_TRUE(s.area.splitView()->model()->hasSplit());

    // Arrow keys pan and the shown region follows.
    QSignalSpy regions(&s.area, &SingleImageArea::shownRegionChanged);
    const QRectF beforeKey = s.area.shownRegion();
    QTest::keyClick(&s.area, Qt::Key_Right);
    ASSERT_FALSE(regions.isEmpty());
    // The view moves right over the image, so the left edge of the shown region grows.
    EXPECT_GT(s.area.shownRegion().x(), beforeKey.x());

    // Selective colour: the press samples and does not pan.
    s.area.setSelectiveColorMode(true);
    QSignalSpy colours(&s.area, &SingleImageArea::colorSelected);
    const QRectF beforeColour = s.area.shownRegion();
    QTest::mousePress(s.area.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseMove(s.area.viewport(), centre + QPoint(50, 50));
    QTest::mouseRelease(s.area.viewport(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(50, 50));
    // One sample for the whole gesture: the move and the release add none, and the mode has
    // switched itself off.
    EXPECT_EQ(colours.count(), 1);
    EXPECT_FALSE(s.area.selectiveColorMode());
    EXPECT_EQ(s.area.shownRegion(), beforeColour);
}

} // namespace
