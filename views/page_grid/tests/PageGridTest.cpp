// The page grid and its items offscreen over the engine host's test
// double: shapes, the active item, quick-correct forwarding, the zoom lock
// and the parameter fill.

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Environment.h"
#include "ImageArea.h"
#include "ImageAreaTestDocument.h"
#include "ModifierButton.h"
#include "PageGridView.h"
#include "PageItemWidget.h"
#include "SingleImageArea.h"
#include "SplitView.h"
#include "SplitViewModel.h"

namespace {

using areatest::Document;

// Every document made by page() stays in docs until the test ends, so docs indexes run on across
// pages: after page(4) and page(6), docs[6] is the third image of the second page.
class PageGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings outlive a test, so they are emptied before the grid is built and can read them.
        QSettings().clear();
        grid = std::make_unique<PageGridView>();
        grid->resize(900, 600);
        grid->show();
        // A fatal failure here makes gtest skip the test body, so the tests can count on an
        // exposed grid.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }

    QList<SharedVxmImage> page(int count)
    {
        QList<SharedVxmImage> images;
        for (int i = 0; i < count; ++i) {
            docs.push_back(std::make_unique<Document>(QSize(600, 400), QSize(300, 200)));
            images.append(docs.back()->image);
        }
        return images;
    }

    // Looks the button up by object name among the item's descendants. An unknown name gives null,
    // and the callers dereference the result at once, so a renamed button has to be renamed here
    // too.
    ModifierButton* buttonOf(PageItemWidget* item, const char* name)
    {
        return item->findChild<ModifierButton*>(QString::fromLatin1(name));
    }

    // Three images side by side, the first current.
    QList<SharedVxmImage> threeInARow()
    {
        const QList<SharedVxmImage> images = page(3);
        grid->displayImages(images, 3, 1);
        grid->setCurrentImage(images[0]);
        return images;
    }

    // Each quick-correct press the grid forwards, as "qc<action>/<button>".
    void recordQuickCorrect(std::vector<QString>* events)
    {
        // The lambda keeps the caller's pointer and the connection lasts as long as the grid, so
        // the vector has to stay alive for every press that is still to come.
        QObject::connect(grid.get(), &PageGridView::quickCorrectChanged,
            [events](QuickCorrectAction a, Qt::MouseButton b, Qt::KeyboardModifiers) {
                events->push_back(QStringLiteral("qc%1/%2").arg(int(a)).arg(int(b)));
            });
    }

    // Declared before the grid so that it is destroyed after it: members go in reverse order, and
    // the grid is gone before the documents behind its images.
    std::vector<std::unique_ptr<Document>> docs;
    std::unique_ptr<PageGridView> grid;
};

TEST_F(PageGrid, ShapesHideUnusedItemsAndKeepModes)
{
    // Four images in a 3 by 2 shape still make six items. Items 4 and 5 are hidden but keep their
    // room in the layout, so the four shown ones do not grow into the empty cells.
    grid->displayImages(page(4), 3, 2, ImageArea::ViewMode(0));
    ASSERT_EQ(grid->items().size(), 6);
    EXPECT_EQ(grid->activeItem(), nullptr); // a rebuild leaves no active item
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(grid->items()[i]->isVisible(), i < 4) << i;
        EXPECT_EQ(grid->items()[i]->sizePolicy().retainSizeWhenHidden(), i >= 4) << i;
    }
    const QList<PageItemWidget*> before = grid->items();
    // The shape is again 3 by 2, so the same item objects are reused, and they keep mode 0
    // although mode 1 is passed. Only the images change.
    grid->displayImages(page(6), 3, 2, ImageArea::ViewMode(1));
    EXPECT_EQ(grid->items(), before);
    for (PageItemWidget* item : grid->items())
        EXPECT_EQ(int(item->imageArea()->viewMode()), 0);
    grid->setCurrentImage(docs[6]->image);
    EXPECT_EQ(grid->activeItem(), grid->items()[2]);
    // The 4 is the index of the item expected to become active; 9 would lie beyond the six items.
    grid->currentFileIndexChanged(9, 1, 4);
    EXPECT_EQ(grid->activeItem(), grid->items()[4]);
}

TEST_F(PageGrid, PressInAnotherViewRequestsItWithoutSwitching)
{
    const QList<SharedVxmImage> images = page(2);
    grid->displayImages(images, 2, 1);
    grid->setCurrentImage(images[0]);
    QSignalSpy requests(grid.get(), &PageGridView::requestCurrentImageChange);
    // Selecting the area of item 1 only emits a request carrying index 1. The active item changes
    // when setCurrentImage() answers, which does not happen here, so item 0 stays active.
    grid->imageAreaSelected(qobject_cast<SingleImageArea*>(grid->items()[1]->imageArea()->imageArea()));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].toInt(), 1);
    EXPECT_EQ(grid->activeItem(), grid->items()[0]);
    // Selecting the area that is already active asks for nothing, so the count stays at 1.
    grid->imageAreaSelected(qobject_cast<SingleImageArea*>(grid->activeSingleArea()));
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(PageGrid, QuickCorrectForwarding)
{
    const QList<SharedVxmImage> images = threeInARow();
    std::vector<QString> events;
    recordQuickCorrect(&events);
    // Writes to the same vector as recordQuickCorrect(), which makes the order between the two
    // signals visible; two separate spies would show only their counts.
    QObject::connect(grid.get(), &PageGridView::changed, [&](bool moving) {
        events.push_back(moving ? QStringLiteral("changed(true)") : QStringLiteral("changed(false)"));
    });
    QSignalSpy requests(grid.get(), &PageGridView::requestCurrentImageChange);

    // The active item: the press, then changed(false).
    emit buttonOf(grid->items()[0], "redChannelButton")->clicked(Qt::RightButton, Qt::ShiftModifier);
    // The entry reads action 2, red, and button 2, Qt::RightButton. The modifier is not recorded.
    EXPECT_EQ(events, (std::vector<QString> { "qc2/2", "changed(false)" }));
    events.clear();

    // Presses on items 2 and 1 both stay pending; the first item made
    // active gets its press and drops the other one.
    emit buttonOf(grid->items()[2], "blueChannelButton")->clicked(Qt::LeftButton, Qt::NoModifier);
    emit buttonOf(grid->items()[1], "greenChannelButton")->clicked(Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(requests.size(), 2);
    EXPECT_TRUE(events.empty());
    grid->setCurrentImage(images[1]);
    // The delivered press is green with the left button, 3 and 1. Unlike a press on the active
    // item, it is not followed by changed(false).
    EXPECT_EQ(events, (std::vector<QString> { "qc3/1" }));
    // Activating item 2 shows that its blue press is really gone, and going back to item 1 shows
    // that the green press is not delivered a second time.
    grid->setCurrentImage(images[2]);
    grid->setCurrentImage(images[1]);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(PageGrid, EarlierPendingQuickCorrectSurvivesALaterPress)
{
    const QList<SharedVxmImage> images = threeInARow();
    std::vector<QString> events;
    recordQuickCorrect(&events);
    // The two presses differ in action and button, so the recorded text tells which one was
    // delivered: blue left is qc4/1, green right would be qc3/2.
    emit buttonOf(grid->items()[2], "blueChannelButton")->clicked(Qt::LeftButton, Qt::NoModifier);
    emit buttonOf(grid->items()[1], "greenChannelButton")->clicked(Qt::RightButton, Qt::NoModifier);
    // The session answers the first request only.
    grid->setCurrentImage(images[2]);
    // Item 2 was pressed first, yet its press is still there after the one on item 1. A single
    // slot for the latest press would have lost it.
    EXPECT_EQ(events, (std::vector<QString> { "qc4/1" }));
    grid->setCurrentImage(images[1]);
    EXPECT_EQ(events.size(), 1u);
}

// A turned image has another aspect in its view, so it shows the same
// relative centre and at least the same relative region.
void expectSameRelative(SingleImageArea* a, SingleImageArea* b, bool sameAspect)
{
    // Regions are compared as fractions of each image, because absolute coordinates of a plain and
    // a turned image do not correspond.
    const QRectF ra = a->regionToRelativeCoordinates(a->shownRegion());
    const QRectF rb = b->regionToRelativeCoordinates(b->shownRegion());
    EXPECT_NEAR(ra.center().x(), rb.center().x(), 0.02);
    EXPECT_NEAR(ra.center().y(), rb.center().y(), 0.02);
    if (sameAspect) {
        EXPECT_NEAR(ra.width(), rb.width(), 0.02);
        EXPECT_NEAR(ra.height(), rb.height(), 0.02);
    } else {
        EXPECT_TRUE(rb.width() >= ra.width() - 0.02 && rb.height() >= ra.height() - 0.02);
        // One axis has to match closely. Without this check, an item zoomed out much too far would
        // also pass as showing at least the same region.
        EXPECT_TRUE(qAbs(rb.width() - ra.width()) < 0.02 || qAbs(rb.height() - ra.height()) < 0.02);
    }
}

// Where the split lies within the shown region, from 0 at the left or top edge to 1 at the far
// edge. A vertical split at 160 in a region that starts at 100 and is 200 wide gives 60 / 200 =
// 0.3. The position comes from the split view's model for a horizontal split and from the slider
// for a vertical one.
double splitFraction(SingleImageArea* area)
{
    const QRectF r = area->shownRegion();
    return area->isSplitHorizontal()
        ? (area->splitView()->model()->splitterPosHorizontal() - r.top()) / r.height()
                                     : (area->sliderPosition() - r.left()) / r.width();
}

TEST_F(PageGrid, ZoomLockFollowsTheActiveItem)
{
    struct Case {
        const char* name;
        qreal otherRotation;
        bool horizontalSplit;
    };
    for (const Case& c : { Case { "plain", 0, false }, Case { "turned 90", 90, false }, Case { "horizontal", 0, true } }) {
        SCOPED_TRACE(c.name);
        // Each case gets a new grid, so zoom, split position and lock do not carry over from the
        // case before.
        grid = std::make_unique<PageGridView>();
        grid->resize(900, 600);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        const QList<SharedVxmImage> images = page(2);
        // docs still holds the documents of earlier cases, so the image just made for item 1 is
        // found at the back. It is turned before the grid displays it.
        if (c.otherRotation != 0)
            docs.back()->model->setTransform(QTransform().rotate(c.otherRotation));
        grid->displayImages(images, 2, 1);
        grid->setCurrentImage(images[0]);
        // Runs the event loop so that layout and any deferred updates are done before regions are
        // read.
        QTest::qWait(50);
        auto* active = qobject_cast<SingleImageArea*>(grid->activeSingleArea());
        auto* other = qobject_cast<SingleImageArea*>(grid->items()[1]->imageArea()->imageArea());
        ASSERT_TRUE(active && other);
        active->set_SliderType(c.horizontalSplit);
        other->set_SliderType(c.horizontalSplit);
        const QRectF otherBefore = other->shownRegion();

        grid->imageAreas()[0]->setZoom(2.0f);
        QTest::qWait(20);
        EXPECT_EQ(other->shownRegion(), otherBefore); // lock off

        grid->toggleZoomLock(true);
        grid->imageAreas()[0]->setZoom(3.0f);
        // With the centre left in the middle, a follower that copied only the zoom would still
        // pass the centre check.
        grid->imageAreas()[0]->setCenterOn(QPointF(180, 120)); // off the centre
        QTest::qWait(20);
        expectSameRelative(active, other, c.otherRotation == 0);

        const QRectF a = active->shownRegion();
        // The position is set to 30% of the active region and compared as a fraction, since the
        // regions of the two items may differ in size and place.
        active->setSliderPosition(c.horizontalSplit ? a.top() + 0.3 * a.height() : a.left() + 0.3 * a.width());
        QTest::qWait(20);
        EXPECT_NEAR(splitFraction(active), 0.3, 0.02);
        EXPECT_NEAR(splitFraction(other), 0.3, 0.02);

        // Only the active item leads.
        const QRectF activeRegion = active->shownRegion();
        grid->imageAreas()[1]->setZoom(5.0f);
        QTest::qWait(20);
        EXPECT_EQ(active->shownRegion(), activeRegion);
    }
    // Mode 2 leaves the lock on, while mode 1 switches it off. In mode 1 the active area is not a
    // SingleImageArea, so the cast gives null.
    grid->setActiveViewMode(ImageArea::ViewMode(2));
    EXPECT_TRUE(grid->zoomLock());
    grid->setActiveViewMode(ImageArea::ViewMode(1));
    EXPECT_FALSE(grid->zoomLock());
    EXPECT_EQ(qobject_cast<SingleImageArea*>(grid->activeSingleArea()), nullptr); // the dual view
    // A lock asked for in mode 1 does not survive the change back to mode 0.
    grid->toggleZoomLock(true);
    grid->setActiveViewMode(ImageArea::ViewMode(0));
    EXPECT_FALSE(grid->zoomLock());
}

TEST_F(PageGrid, ParameterFill)
{
    const QList<SharedVxmImage> images = page(1);
    grid->displayImages(images, 2, 1);
    grid->setCurrentImage(images[0]);
    PageItemWidget* item = grid->activeItem();
    ASSERT_TRUE(item);
    grid->setQuickCorrectValue(QC_RED, 7);
    grid->setQuickCorrectValue(QC_GREEN, -3);
    grid->setQuickCorrectValue(QC_BLUE, 12);
    QVXMParams stack(1);
    // A copy taken before the fill. With the three channel values patched in, it must equal the
    // filled entry byte for byte, so a fill that touched any other parameter fails the comparison.
    VXMParams saved = *stack.params;
    grid->fillParams(&stack);
    EXPECT_EQ(stack.params->iDeltaR, 7);
    EXPECT_EQ(stack.params->iDeltaG, -3);
    EXPECT_EQ(stack.params->iDeltaB, 12);
    saved.iDeltaR = 7;
    saved.iDeltaG = -3;
    saved.iDeltaB = 12;
    EXPECT_EQ(memcmp(&saved, stack.params, sizeof(VXMParams)), 0);

    // The exposure button caps at 150 and passes negatives.
    item->setQuickCorrectValue(QC_EXPOSURE, 200);
    EXPECT_EQ(item->quickCorrectValue(QC_EXPOSURE), 150);
    // The limits differ from those of the quick-correct panel, which shows -100 for the same
    // input.
    item->setQuickCorrectValue(QC_EXPOSURE, -250);
    EXPECT_EQ(item->quickCorrectValue(QC_EXPOSURE), -250);

    struct Case {
        bool asso;
        bool done;
        int expected;
    };
    // The detector's 42 is shown only if ASSOn and bAutoExposureDone are both set; otherwise
    // iStrength, 20, is. The 42 case runs first on the same item, so the later ones also show that
    // an old automatic value does not linger.
    for (const Case& c : { Case { true, true, 42 }, Case { true, false, 20 }, Case { false, true, 20 } }) {
        QVXMParams p(1);
        p.params->ASSOn = c.asso;
        p.params->iStrength = 20;
        VXMDetector detector {};
        detector.bAutoExposureDone = c.done;
        detector.iAutoexposure = 42;
        // postApply() has to come before readParams(): it takes in the detector result that the
        // read then shows.
        grid->postApply(&p, &detector);
        grid->readParams(&p);
        EXPECT_EQ(item->quickCorrectValue(QC_EXPOSURE), c.expected) << c.asso << c.done;
    }
}

TEST_F(PageGrid, ItemButtonsFollowThePresetAcrossViewModes)
{
    const QList<SharedVxmImage> images = page(2);
    grid->displayImages(images, 2, 1);
    PageItemWidget* item = grid->items()[1];
    // Points into the image's own preset, so writing through it changes the document without
    // telling the item. The buttons catch up only when the item reads the preset again.
    VXMParams* p = docs[1]->image->preset()->params(0);
    p->bDynamic = false;
    p->iDynamic = 33;
    p->iDeltaR = 5;
    item->setQuickCorrectValues(docs[1]->image);
    // With bDynamic off the strength reads 0, although iDynamic holds 33.
    EXPECT_EQ(item->quickCorrectValue(QC_STRENGTH), 0);
    EXPECT_EQ(buttonOf(item, "redChannelButton")->text(), QStringLiteral("5"));
    p->bDynamic = true;
    item->imageArea()->setViewMode(ImageArea::ViewMode(1));
    item->imageArea()->setViewMode(ImageArea::ViewMode(0));
    // Fetched after the two mode changes, since the area in place before them need not be the one
    // in place now.
    auto* inner = qobject_cast<SingleImageArea*>(item->imageArea()->imageArea());
    ASSERT_TRUE(inner);
    // The signal has to reach the item from the area now in place. If that link were lost in the
    // mode changes, the strength would stay at 0 instead of becoming 33.
    emit inner->editedLowResUpdated(docs[1]->image);
    EXPECT_EQ(item->quickCorrectValue(QC_STRENGTH), 33);
    EXPECT_EQ(buttonOf(item, "strengthButton")->text(), QStringLiteral("S: 33"));
}

} // namespace
