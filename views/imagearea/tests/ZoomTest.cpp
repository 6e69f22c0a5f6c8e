// Zoom steps, bounds, anchors and fit against fill of the single area; the
// same cases run at device pixel ratio 1 and 2 (image_area_dpr2_test).

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ImageAreaTestDocument.h"
#include "SingleImageArea.h"

namespace {

using areatest::Document;

// An area of 800 x 600 available pixels showing a document.
struct Shown {
    // Declared before the area, so that the area is destroyed first, while the document still
    // exists.
    Document doc;
    SingleImageArea area;
    explicit Shown(QSize full, QSize low = QSize(400, 300))
        : doc(full, low)
    {
        area.resize(805, 605);
        area.show();
        // GoogleTest's ASSERT macros return from the function and can't be used in a constructor,
        // so this is an EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.setVxmImage(doc.image);
    }
};

float ratio()
{
    SingleImageArea probe;
    return float(probe.devicePixelRatioUsed());
}

TEST(SingleAreaZoom, StepsInDevicePixels)
{
    const float r = ratio();
    // Zooms here count device pixels and are divided by the ratio for the area: at ratio 2, a step
    // in from 0.5 starts at zoom 0.25 and ends at 0.3335.
    struct Case {
        float deviceFrom;
        bool in;
        float deviceTo;
    };
    const Case cases[] = {
        { 1.0f, true, 2.0f },
        { 1.0f, false, 0.9f },
        { 0.5f, true, 0.667f },
        { 0.5f, false, 0.333f },
        { 0.9f, false, 0.667f },
        { 7.0f, true, 8.0f },
        { 8.0f, true, 8.0f }, // nothing above 8
        { 3.5f, false, 3.0f },
        { 3.5f, true, 4.0f },
    };
    for (const Case& c : cases) {
        // The fit zoom of this picture is 800 / 6000, about 0.133, below every target even at
        // ratio 2, so the fit limit doesn't disturb the steps.
        Shown s(QSize(6000, 4000), QSize(1500, 1000));
        s.area.setZoom(c.deviceFrom / r);
        ASSERT_FLOAT_EQ(s.area.zoom(), c.deviceFrom / r);
        if (c.in)
            s.area.zoomIn();
        else
            s.area.zoomOut();
        // The tolerance is tight enough to tell the step 0.667 from 2/3.
        EXPECT_NEAR(s.area.zoom() * r, c.deviceTo, 1e-4) << c.deviceFrom << (c.in ? " in" : " out");
    }
    if (r == 2.0f) {
        Shown s(QSize(6000, 4000), QSize(1500, 1000));
        s.area.setZoom(0.5f);
        s.area.zoomIn();
        EXPECT_FLOAT_EQ(s.area.zoom(), 1.0f);
    }
}

TEST(SingleAreaZoom, BoundsAndFit)
{
    const float r = ratio();
    {
        // Fit zoom 800 / 30000 lies below the first step.
        Shown s(QSize(30000, 20000));
        const float fit = s.area.zoom();
        EXPECT_EQ(s.area.zoomMode(), AbstractImageArea::ZOOM_FIT);
        EXPECT_NEAR(fit, 800.0 / 30000, 1e-6);
        // At ratio 1 the fit zoom is about 0.027 and no lower step is left, so zooming out must
        // change nothing. At ratio 2 it is about 0.053 and the check is skipped.
        if (fit * r <= 0.04f) {
            s.area.zoomOut();
            EXPECT_FLOAT_EQ(s.area.zoom(), fit);
        }
    }
    {
        Shown s(QSize(8000, 6000));
        s.area.setZoom(20);
        EXPECT_FLOAT_EQ(s.area.zoom(), 8.0f);
        s.area.setZoom(2);
        QSignalSpy modes(&s.area, &SingleImageArea::zoomModeChanged);
        s.area.setZoomMode(AbstractImageArea::ZOOM_FIT);
        // Drops the signal from the switch to fit, so that only those caused by setZoom are
        // counted.
        modes.clear();
        s.area.setZoom(0.01f);
        EXPECT_NEAR(s.area.zoom(), 0.1, 1e-6);
        // A zoom below the fit zoom of 0.1 first leaves fit mode and is then raised to fit, which
        // gives two signals in this order.
        ASSERT_EQ(modes.count(), 2);
        EXPECT_EQ(modes.at(0).at(0).value<AbstractImageArea::ZoomMode>(), AbstractImageArea::ZOOM_KEEP);
        EXPECT_EQ(modes.at(1).at(0).value<AbstractImageArea::ZoomMode>(), AbstractImageArea::ZOOM_FIT);
        // Stepping out below the fit zoom lands on fit.
        s.area.setZoom(0.3f);
        for (int i = 0; i < 5; ++i)
            s.area.zoomOut();
        EXPECT_NEAR(s.area.zoom(), 0.1, 1e-6);
        EXPECT_EQ(s.area.zoomMode(), AbstractImageArea::ZOOM_FIT);
    }
    {
        // A tiny image keeps a fit zoom above 8.
        Shown s(QSize(40, 30), QSize(40, 30));
        // 800 / 40 and 600 / 30 are both 20; the limit of 8 on a requested zoom doesn't cut the
        // fit zoom.
        EXPECT_FLOAT_EQ(s.area.zoom(), 20.0f);
        EXPECT_EQ(s.area.zoomMode(), AbstractImageArea::ZOOM_FIT);
    }
}

TEST(SingleAreaZoom, AnchorKeepsImagePoint)
{
    Shown s(QSize(4000, 3000));
    s.area.setZoom(0.5f);
    // Off centre on purpose: if the zoom held the centre instead, the scene point here would move
    // by about 200 across and 150 down, far beyond the 2 allowed.
    const QPoint anchor(600, 150);
    const QPointF before = s.area.mapToScene(anchor);
    s.area.setZoom(1.0f, anchor);
    EXPECT_NEAR((s.area.mapToScene(anchor) - before).manhattanLength(), 0, 2.0);
    const QPointF centreBefore = s.area.mapToScene(s.area.viewport()->rect().center());
    // With no anchor given, the middle of the viewport must stay in place.
    s.area.setZoom(2.0f);
    EXPECT_NEAR((s.area.mapToScene(s.area.viewport()->rect().center()) - centreBefore).manhattanLength(), 0, 2.0);
}

TEST(SingleAreaZoom, FitAgainstFill)
{
    // Fit takes the smaller of the two side ratios and fill the larger: for 4000 x 1000 these are
    // 0.2 and 0.6.
    struct Case {
        QSize full;
        double fit;
        double fill;
    };
    const Case cases[] = {
        { QSize(4000, 1000), 800.0 / 4000, 600.0 / 1000 }, // wide
        { QSize(1000, 4000), 600.0 / 4000, 800.0 / 1000 }, // tall
    };
    for (const Case& c : cases) {
        Shown s(c.full, QSize(c.full.width() / 4, c.full.height() / 4));
        EXPECT_NEAR(s.area.zoom(), c.fit, 1e-6);
        s.area.setZoomMode(AbstractImageArea::ZOOM_FILL);
        EXPECT_NEAR(s.area.zoom(), c.fill, 1e-6);
        s.area.setZoomMode(AbstractImageArea::ZOOM_FIT);
        EXPECT_NEAR(s.area.zoom(), c.fit, 1e-6);
    }
}

} // namespace
