// The facade and the dual view offscreen: rebuilds on view-mode changes,
// the orientation settings of the product build, the spinner statuses,
// and the halves of the dual view.

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QStyleOptionGraphicsItem>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

#include "DoubleImageArea.h"
#include "Environment.h"
#include "EventLoopWaits.h"
#include "ImageArea.h"
#include "ImageAreaTestDocument.h"
#include "ImageItem.h"
#include "ImagePointSelectionModel.h"
#include "SFBFacesModel.h"
#include "SingleImageArea.h"
#include "WaitingSpinnerWidget.h"

namespace {

using areatest::Document;

// Each test gets its own shown area with cleared settings. A view-mode change that rebuilds
// replaces the inner view, so pointers taken from single(), dual() or the halves must be fetched
// again after it.
class Facade : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::setProductId("Vexmoor Deskline v3");
        // Cleared before the area is built, so orientation values written by an earlier test
        // cannot reach this one.
        QSettings().clear();
        area = std::make_unique<ImageArea>();
        area->resize(805, 605);
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    }
    void TearDown() override
    {
        // The area goes before the settings are cleared, so that whatever it writes on its way out
        // is wiped too.
        area.reset();
        QSettings().clear();
    }
    // The casts give null when the other kind of inner view is live, so a non-null result also
    // tells which view the facade has built.
    SingleImageArea* single() const { return qobject_cast<SingleImageArea*>(area->imageArea()); }
    DoubleImageArea* dual() const { return qobject_cast<DoubleImageArea*>(area->imageArea()); }

    std::unique_ptr<ImageArea> area;
};

TEST_F(Facade, RebuildCarriesStateOver)
{
    Document doc(QSize(1600, 1200), QSize(400, 300));
    doc.image->setLoadStatus(VxmImage::READY);
    SFBFacesModel faces(doc.image);
    doc.image->setSFBFacesModel(&faces);
    area->setVxmImage(doc.image);
    area->setWhitesBlacksClipping(true, false);
    area->setOverlayTarget(AbstractImageArea::OVERLAY_ORIGINAL);
    area->addSFBLayer();
    // Held by pointer so that the test can destroy the model while the area still knows of it.
    auto model = std::make_unique<ImagePointSelectionModel>();
    area->addImagePointSelectionLayer(model.get());
    area->setZoom(1.0f);
    area->setCenterOn(QPointF(500, 400));
    // Read before the switch, because the single area it comes from is replaced by the rebuild.
    const QPointF centre = single()->shownRegion().center();

    QSignalSpy replaced(area.get(), &ImageArea::innerViewReplaced);
    area->setViewMode(ImageArea::VIEW_BEFORE_AFTER);
    EXPECT_EQ(replaced.count(), 1);
    ASSERT_NE(dual(), nullptr);
    SingleImageArea* left = dual()->leftArea();
    SingleImageArea* right = dual()->rightArea();
    EXPECT_EQ(left->vxmImage(), doc.image);
    EXPECT_EQ(right->vxmImage(), doc.image);
    EXPECT_EQ(left->overlayTarget(), AbstractImageArea::OVERLAY_ORIGINAL);
    EXPECT_NE(left->sfbLayerOriginal(), nullptr); // face layers on the first half only
    EXPECT_EQ(right->sfbLayerOriginal(), nullptr);
    EXPECT_EQ(right->sfbLayerEdited(), nullptr);
    // Unlike the face layers, the point layer reaches both halves: on the original item at the
    // left, on the edited item at the right.
    EXPECT_NE(left->pointLayerOriginal(), nullptr);
    EXPECT_NE(right->pointLayerEdited(), nullptr);
    // With two halves the facade itself answers DISPLAY_SPLIT and has no slider to report, hence
    // -1; the halves keep display modes of their own.
    EXPECT_EQ(area->displayMode(), AbstractImageArea::DISPLAY_SPLIT);
    EXPECT_EQ(area->sliderPosition(), -1);
    // ZOOM_KEEP comes back at the same zoom and centre.
    testwaits::spin(50);
    EXPECT_FLOAT_EQ(area->zoom(), 1.0f);
    EXPECT_NEAR(left->shownRegion().center().x(), centre.x(), 2);
    EXPECT_NEAR(left->shownRegion().center().y(), centre.y(), 2);

    // A model destroyed meanwhile is given as null: no point layer.
    model.reset();
    area->setZoomMode(AbstractImageArea::ZOOM_FILL);
    area->setViewMode(ImageArea::VIEW_SINGLE);
    EXPECT_EQ(replaced.count(), 2);
    ASSERT_NE(single(), nullptr);
    EXPECT_EQ(single()->pointLayerOriginal(), nullptr);
    EXPECT_NE(single()->sfbLayerOriginal(), nullptr);
    testwaits::spin(50);
    // ZOOM_FILL does not survive the rebuild as such: the new single view reports ZOOM_FIT.
    EXPECT_EQ(area->zoomMode(), AbstractImageArea::ZOOM_FIT);

    // Single to single rebuilds nothing.
    SingleImageArea* before = single();
    area->setViewMode(ImageArea::VIEW_SINGLE);
    // A new view could by chance get the old address, so the unchanged signal count is checked
    // along with the pointer.
    EXPECT_EQ(single(), before);
    EXPECT_EQ(replaced.count(), 2);
    // The page mode and unknown values keep the view.
    area->setViewMode(ImageArea::VIEW_PAGE);
    area->setViewMode(ImageArea::ViewMode(7));
    EXPECT_EQ(single(), before);
    EXPECT_EQ(area->viewMode(), ImageArea::VIEW_SINGLE);
    EXPECT_EQ(replaced.count(), 2);
    // The area belongs to the fixture and outlives this body, while the faces model and the
    // document end here. The image is taken away first, so that the area does not go on using
    // them.
    area->setVxmImage(SharedVxmImage());
}

TEST_F(Facade, OrientationSettingsInTheProductBuild)
{
    // Under the product id from SetUp, asking twice for the same mode neither turns the halves nor
    // writes a key. The table below shows the same repeat doing both under another id.
    area->setViewMode(ImageArea::VIEW_BEFORE_AFTER);
    area->setViewMode(ImageArea::VIEW_BEFORE_AFTER);
    EXPECT_FALSE(dual()->isStacked());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("SameViewMode")));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("ViewsHorizontal")));
    area->setViewMode(ImageArea::VIEW_SINGLE);

    // Changed after the area was built, so the id must be looked up at the view-mode change and
    // not remembered from construction.
    Environment::setProductId("Lumvane Photo");
    // The expected state after one step. The stacked value is compared just for the before/after
    // steps, since dual() is null in the single view.
    struct Step {
        ImageArea::ViewMode mode;
        bool sameViewMode;
        bool viewsHorizontal;
        bool stacked;
    };
    // The steps build on one another and cannot be reordered. The first request stores false for
    // both keys; each repeat sets SameViewMode and flips ViewsHorizontal: true, false, true. Going
    // to the single view clears SameViewMode but leaves ViewsHorizontal, so the last step comes
    // back stacked without another flip.
    const Step steps[] = {
        { ImageArea::VIEW_BEFORE_AFTER, false, false, false },
        { ImageArea::VIEW_BEFORE_AFTER, true, true, true },
        { ImageArea::VIEW_BEFORE_AFTER, true, false, false },
        { ImageArea::VIEW_BEFORE_AFTER, true, true, true },
        { ImageArea::VIEW_SINGLE, false, true, true },
        { ImageArea::VIEW_BEFORE_AFTER, false, true, true },
    };
    int i = 0;
    for (const Step& s : steps) {
        area->setViewMode(s.mode);
        QSettings settings;
        // A missing key also reads as false here, so the first step passes whether the keys were
        // written as false or not at all.
        EXPECT_EQ(settings.value(QStringLiteral("SameViewMode")).toBool(), s.sameViewMode) << i;
        EXPECT_EQ(settings.value(QStringLiteral("ViewsHorizontal")).toBool(), s.viewsHorizontal) << i;
        if (s.mode == ImageArea::VIEW_BEFORE_AFTER)
            EXPECT_EQ(dual()->isStacked(), s.stacked) << i;
        ++i;
    }
}

TEST_F(Facade, SpinnerStatuses)
{
    // The initial status is set before the facade gets the image, the later ones while it shows
    // it. The statuses list holds the signal arguments expected over the whole run, the last field
    // the state at the end.
    struct Case {
        const char* name;
        VxmImage::LoadStatus initial;
        QList<VxmImage::LoadStatus> later;
        QList<bool> statuses;
        bool spinning;
    };
    // LOADED still counts as loading: the fourth case starts the spinner with it, and the failure
    // stops it. An image that has already failed still gives one signal, with false, although the
    // spinner never ran.
    const Case cases[] = {
        { "not loaded then ready", VxmImage::NOT_LOADED, { VxmImage::READY }, { true, false }, false },
        { "not loaded", VxmImage::NOT_LOADED, {}, { true }, true },
        { "failed", VxmImage::LOAD_FAILED, {}, { false }, false },
        { "loaded then failed", VxmImage::LOADED, { VxmImage::LOAD_FAILED }, { true, false }, false },
    };
    for (const Case& c : cases) {
        ImageArea facade;
        Document doc(QSize(160, 120), QSize(80, 60));
        doc.image->setLoadStatus(c.initial);
        // Connected before the image is set, because that call already emits the first status.
        QSignalSpy spy(&facade, &ImageArea::spinerChangedStatus);
        facade.setVxmImage(doc.image);
        for (VxmImage::LoadStatus s : c.later)
            doc.image->setLoadStatus(s);
        QList<bool> got;
        for (const QList<QVariant>& args : spy)
            got << args.at(0).toBool();
        EXPECT_EQ(got, c.statuses) << c.name;
        EXPECT_EQ(facade.spinner()->isSpinning(), c.spinning) << c.name;
        // The facade takes no input while it spins, and must be enabled again as soon as the
        // spinner stops.
        EXPECT_EQ(facade.isEnabled(), !c.spinning) << c.name;
    }
    // A ready image after one still loading stops the spinner.
    ImageArea facade;
    // No status is set here, so the image keeps the one it was created with; that must count as
    // loading for the two signals expected below.
    Document loading(QSize(160, 120), QSize(80, 60));
    Document ready(QSize(160, 120), QSize(80, 60));
    ready.image->setLoadStatus(VxmImage::READY);
    QSignalSpy spy(&facade, &ImageArea::spinerChangedStatus);
    facade.setVxmImage(loading.image);
    facade.setVxmImage(ready.image);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    EXPECT_FALSE(facade.spinner()->isSpinning());
    EXPECT_TRUE(facade.isEnabled());
}

// A file that could not be read shows its name and the reason over the
// view as soon as the load fails, also after a view-mode change; a load
// that was only stopped, and a later good load, show nothing.
TEST_F(Facade, UnreadableFileNotice)
{
    struct Case {
        const char* name;
        QString reason;
        QList<VxmImage::LoadStatus> statuses;
        bool shown;
    };
    const Case cases[] = {
        { "failed with a reason", QStringLiteral("The file does not exist."), { VxmImage::LOAD_FAILED }, true },
        { "stopped (no reason)", QString(), { VxmImage::LOAD_FAILED }, false },
        { "loading", QString(), { VxmImage::NOT_LOADED }, false },
        { "ready", QString(), { VxmImage::LOADED, VxmImage::READY }, false },
    };
    for (const Case& c : cases) {
        Document doc(QSize(160, 120), QSize(80, 60));
        // The image is given before the reason and the failure, so the notice has to come from the
        // status change and not from setting the image.
        area->setVxmImage(doc.image);
        // The label may not exist before it is first needed, so missing and hidden are equally
        // good.
        EXPECT_TRUE(!area->loadErrorLabel() || area->loadErrorLabel()->isHidden()) << c.name;
        // The reason goes in ahead of the status, since it has to be there when the failure is
        // handled. An empty one is all that sets a stopped load apart from a failed one.
        doc.image->setLoadError(c.reason);
        for (VxmImage::LoadStatus status : c.statuses)
            doc.image->setLoadStatus(status);
        QLabel* label = area->loadErrorLabel();
        const bool shown = label && label->isVisible();
        EXPECT_EQ(shown, c.shown) << c.name;
        if (shown) {
            const QString text = label->text();
            EXPECT_TRUE(text.contains(QFileInfo(doc.image->filePath()).fileName())) << text.toStdString();
            // The label holds the reason in escaped form, so the plain reason would not match if
            // it had characters such as < or &.
            EXPECT_TRUE(text.contains(c.reason.toHtmlEscaped())) << text.toStdString();
            EXPECT_FALSE(area->spinner()->isSpinning());
            // Inside the view, above the picture.
            EXPECT_TRUE(area->rect().contains(label->geometry())) << c.name;
            EXPECT_GE(label->height(), label->sizeHint().height() - 1) << "its text is not cut";
            area->setViewMode(ImageArea::VIEW_BEFORE_AFTER);
            // Asked for again instead of using the pointer from before, which the change of view
            // may have made stale.
            ASSERT_TRUE(area->loadErrorLabel());
            EXPECT_TRUE(area->loadErrorLabel()->isVisible()) << "after a rebuild";
            area->setViewMode(ImageArea::VIEW_SINGLE);
            // The file reads again after a reload.
            doc.image->setLoadError(QString());
            // LOADED is enough to take the notice away; it does not wait for READY.
            doc.image->setLoadStatus(VxmImage::LOADED);
            EXPECT_FALSE(area->loadErrorLabel()->isVisible()) << c.name;
        }
        // The document ends with this pass of the loop while the area stays for the next, so the
        // image is released here. Releasing it must hide the notice as well.
        area->setVxmImage(SharedVxmImage());
        EXPECT_TRUE(!area->loadErrorLabel() || area->loadErrorLabel()->isHidden()) << c.name;
    }
}

// Paints the item directly, without scene or view, on black at its target size and returns the
// middle pixel: (32, 24) for a 64 x 48 item. The target size must not be empty.
QRgb paintedCentre(ImageItem* item)
{
    const QSizeF size = item->targetSize();
    QImage out(size.toSize(), QImage::Format_ARGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    painter.end();
    // The alpha is forced to opaque so that the result compares equal to a qRgb() value.
    return out.pixel(out.width() / 2, out.height() / 2) | 0xFF000000u;
}

TEST_F(Facade, DualViewHalves)
{
    // Both pictures are pure white, so whites clipping marks every pixel and one sample decides
    // whether an overlay was drawn.
    Document doc(QSize(64, 48), QSize(16, 12), qRgb(255, 255, 255), qRgb(255, 255, 255));
    doc.image->setLoadStatus(VxmImage::READY);
    area->setVxmImage(doc.image);
    area->setViewMode(ImageArea::VIEW_BEFORE_AFTER);
    area->setWhitesBlacksClipping(true, false);
    SingleImageArea* left = dual()->leftArea();
    SingleImageArea* right = dual()->rightArea();
    // Overlays are drawn only over the edited half: red over white.
    EXPECT_EQ(paintedCentre(right->editedItem()), qRgb(255, 0, 0));
    EXPECT_EQ(paintedCentre(left->originalItem()), qRgb(255, 255, 255));
    area->setOverlayTarget(AbstractImageArea::OVERLAY_ORIGINAL);
    // Aiming the overlays at the original takes the red off the right half, yet does not bring it
    // to the left one.
    EXPECT_EQ(paintedCentre(right->editedItem()), qRgb(255, 255, 255));
    EXPECT_EQ(paintedCentre(left->originalItem()), qRgb(255, 255, 255));
    EXPECT_EQ(left->displayMode(), AbstractImageArea::DISPLAY_ORIGINAL);
    EXPECT_EQ(right->displayMode(), AbstractImageArea::DISPLAY_EDITED);

    // Synchronisation without an echo, both ways.
    Document big(QSize(1600, 1200), QSize(400, 300));
    big.image->setLoadStatus(VxmImage::READY);
    area->setVxmImage(big.image);
    QSignalSpy leftRegions(left, &SingleImageArea::shownRegionChanged);
    left->setZoom(1.0f);
    EXPECT_FLOAT_EQ(right->zoom(), 1.0f);
    EXPECT_LE((right->shownRegion().center() - left->shownRegion().center()).manhattanLength(), 2);
    // Taken after the left half's own zoom, so that the difference below counts just what the
    // right half's zoom causes.
    const int afterLeft = leftRegions.count();
    right->setZoom(2.0f);
    EXPECT_FLOAT_EQ(left->zoom(), 2.0f);
    // A few updates are allowed for one zoom. Halves that answered each other's changes would push
    // the count well past this.
    EXPECT_LE(leftRegions.count() - afterLeft, 3);

    // The wheel over either half zooms both.
    const QPoint centre = right->viewport()->rect().center();
    // One notch back with Ctrl held, sent straight to the right viewport; the left half can change
    // through synchronisation alone.
    QWheelEvent event(QPointF(centre), right->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(right->viewport(), &event);
    EXPECT_LT(left->zoom(), 2.0f);
    EXPECT_FLOAT_EQ(right->zoom(), left->zoom());
    area->setVxmImage(SharedVxmImage());
}

} // namespace
