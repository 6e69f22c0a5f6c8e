// Real windows under a virtual X server, checked in screenshots of the
// screen: the split, the dual view, the clipping overlay, the checkerboard,
// the face-detection boxes of a turned picture, the navigator's frame and
// the averaged screen colour. No window manager runs, so a window goes
// where it is moved. Text stays out of the checked regions.

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "DoubleImageArea.h"
#include "Environment.h"
#include "ImageArea.h"
#include "ImageAreaTestDocument.h"
#include "ImageModel.h"
#include "ImageNavigator.h"
#include "SingleImageArea.h"
#include "ScreenShot.h"

namespace {

using areatest::Document;

// Largest difference allowed in a colour channel of 0 to 255: against 255, a value of 243 passes
// and 242 fails.
const int kTolerance = 12;

// Compares red, green and blue one by one and leaves alpha out, so one channel that is too far off
// is enough to fail.
bool near(QRgb a, QColor b, int tolerance = kTolerance)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// A true screenshot of the widget's area on the screen.
void showAt(QWidget* widget, QPoint position, QSize size)
{
    widget->resize(size);
    widget->move(position);
    widget->show();
    // ASSERT_TRUE returns from this helper only, which is why the helper must be void. The calling
    // test goes on after a failure here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
}

// Writes a picture only when LUMVANE_SHOTS is set; its value is the directory that the name is
// appended to. The result of the write is not checked, so it has no effect on a test's outcome.
void save(const QImage& image, const char* name)
{
    if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
        image.save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS")) + QLatin1Char('/') + QLatin1String(name));
}

// Settings are cleared before and after each test, so nothing stored by one test reaches the next.
class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the pixel checks don't
        // run on a platform other than xcb.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // Tests below switch the product, so each one starts from the same product here.
        Environment::setProductId("Vexmoor Deskline v3");
        QSettings().clear();
    }
    void TearDown() override { QSettings().clear(); }
};

TEST_F(Window, SplitLineHandleAndHalves)
{
    // The product is set before the area is made, and the expected line colour is then read from
    // isLumvane(), so one body covers both colours.
    for (const char* product : { "Vexmoor Deskline v3", "Lumvane Photo" }) {
        Environment::setProductId(product);
        const QColor line(Environment::isLumvane() ? "#e6932e" : "#3fa9f5");
        Document doc(QSize(800, 600), QSize(400, 300), qRgb(255, 0, 0), qRgb(0, 0, 255));
        doc.image->setLoadStatus(VxmImage::READY);
        SingleImageArea area;
        // Of 805 x 605 pixels, 800 x 600 are available to the picture, so this document fits at
        // zoom 1.
        showAt(&area, QPoint(20, 20), QSize(805, 605));
        area.setVxmImage(doc.image);
        // At zoom 1 a split on a pixel's centre: the antialiased cosmetic
        // line then fills exactly one column.
        area.setSliderPosition(300.5);
        const QImage shot = screenshot(&area);
        save(shot, Environment::isLumvane() ? "split-product.png" : "split.png");
        // mapFromScene rounds to whole pixels, so the split may come out one column off. The scan
        // below therefore covers two columns on either side.
        const QPoint split = area.mapFromScene(QPointF(300.5, 300));
        const QRect region = area.mapFromScene(area.shownRegion()).boundingRect();
        // This row is well clear of the handle: in a region 600 pixels high the disc is centred at
        // row 540.
        const int y = region.top() + 100;
        // The cosmetic line is one pixel wide, at the split's column.
        int lineColumns = 0;
        for (int x = split.x() - 2; x <= split.x() + 2; ++x)
            if (near(shot.pixel(x, y), line))
                ++lineColumns;
        // A line spread over two columns would be blended in both and could match in neither, so
        // exactly one match also proves that it is sharp.
        EXPECT_EQ(lineColumns, 1) << product;

        EXPECT_TRUE(near(shot.pixel(split.x() - 4, y), Qt::red)) << product;
        EXPECT_TRUE(near(shot.pixel(split.x() + 4, y), Qt::blue)) << product;
        // Checks near the outer edges as well, so that each half is known to reach across to its
        // own side.
        EXPECT_TRUE(near(shot.pixel(region.left() + 5, y), Qt::red)) << product;
        EXPECT_TRUE(near(shot.pixel(region.right() - 5, y), Qt::blue)) << product;
        // The handle disc: centred 60 pixels above the region's bottom, 30
        // pixels across.
        const int cy = region.bottom() + 1 - 60;
        // True where the bare picture shows. The handle and the split line both make it false.
        auto plain = [&](int x, int yy) {
            const QRgb p = shot.pixel(x, yy);
            return near(p, Qt::red) || near(p, Qt::blue);
        };
        // The disc's radius is 15, so points 10 pixels from its centre must be covered and points
        // 19 pixels away must not.
        EXPECT_FALSE(plain(split.x() - 10, cy)) << product;
        EXPECT_FALSE(plain(split.x() + 10, cy)) << product;
        EXPECT_FALSE(plain(split.x(), cy - 10)) << product;
        EXPECT_FALSE(plain(split.x(), cy + 10)) << product;
        EXPECT_TRUE(plain(split.x() - 19, cy)) << product;
        EXPECT_TRUE(plain(split.x() + 19, cy)) << product;
        // The probes above and below the disc are moved 4 pixels sideways, since the split line
        // runs through the centre column and is neither red nor blue.
        EXPECT_TRUE(plain(split.x() - 4, cy - 19)) << product;
        EXPECT_TRUE(plain(split.x() + 4, cy + 19)) << product;
        area.setVxmImage(SharedVxmImage());
    }
}

TEST_F(Window, DualViewSideBySideThenStacked)
{
    Environment::setProductId("Lumvane Photo");
    Document doc(QSize(800, 600), QSize(400, 300), qRgb(255, 0, 0), qRgb(0, 0, 255));
    doc.image->setLoadStatus(VxmImage::READY);
    ImageArea area;
    showAt(&area, QPoint(20, 20), QSize(1000, 700));
    area.setVxmImage(doc.image);
    // Asking for the same mode again is not a no-op: the first call puts the two views side by
    // side, the second one below stacks them.
    area.setViewMode(ImageArea::VIEW_BEFORE_AFTER);
    QImage shot = screenshot(&area);
    save(shot, "dual-side-by-side.png");
    // The middles of the left and right halves of a 1000 x 700 window.
    EXPECT_TRUE(near(shot.pixel(250, 350), Qt::red));
    EXPECT_TRUE(near(shot.pixel(750, 350), Qt::blue));
    area.setViewMode(ImageArea::VIEW_BEFORE_AFTER);
    shot = screenshot(&area);
    save(shot, "dual-stacked.png");
    // Stacked, each half is 350 pixels high, so the middles lie at 175 and 525.
    EXPECT_TRUE(near(shot.pixel(500, 175), Qt::red));
    EXPECT_TRUE(near(shot.pixel(500, 525), Qt::blue));
    area.setVxmImage(SharedVxmImage());
}

// The face-detection boxes of a picture turned after they were switched
// on: on the face in the turned picture in the dual view and in the split
// view made again after it, not where the face was before the turn.
TEST_F(Window, FaceBoxesStayOnTheFaceOfTheTurnedPictureInEveryNewView)
{
    Document doc(QSize(800, 600), QSize(400, 300), qRgb(255, 0, 0), qRgb(0, 0, 255));
    const QRectF face(100, 100, 200, 150); // image pixels
    VXM_FACE_FD found {};
    // Three rectangles as x, y, width and height: the first equals the face above, the other two
    // are 20 x 20 and lie inside it.
    const int coords[12] = { 100, 100, 200, 150, 130, 140, 20, 20, 230, 140, 20, 20 };
    std::copy(coords, coords + 12, found.coords);
    found.flag1 = true; // a green face box
    found.flag2 = true; // red eye boxes
    doc.host.faceListFD = { found };
    doc.image->setLoadStatus(VxmImage::READY);
    ImageArea area;
    showAt(&area, QPoint(20, 20), QSize(1000, 700));
    area.setVxmImage(doc.image);
    // The layer has to be switched on before the turn; the case under test is boxes that already
    // exist when the picture's transform changes.
    area.addFDLayer();
    doc.model->setTransform(QTransform().rotate(90));
    const QRectF turned = doc.model->viewTransform().mapRect(face);
    // If the two rectangles overlapped, the new box could give hits on the old outline and the
    // count of 0 expected below would prove nothing.
    ASSERT_FALSE(turned.intersects(face));

    // Green in the box's colour, also where an antialiased edge blends it
    // half into the picture; not the split's line, nor white.
    auto green = [](QRgb p) {
        // Half of pure green over red gives about (128, 128, 0) and passes. White fails because
        // red and blue are both high; the line colours fail because #e6932e has more red than
        // green and #3fa9f5 more blue.
        return qGreen(p) >= 100 && qGreen(p) >= qRed(p) && qGreen(p) >= qBlue(p) && qMin(qRed(p), qBlue(p)) < 150;
    };
    // How many of 40 points along the outline of a scene rectangle have
    // green within two pixels across the edge.
    auto outlineHits = [&](SingleImageArea* view, const QImage& shot, const QRectF& r) {
        int hits = 0;
        for (int i = 1; i <= 10; ++i) {
            // Fractions from 1/11 to 10/11 leave out the corners, where two edges meet.
            const double f = i / 11.0;
            const QPointF onEdge[4] = { { r.left() + f * r.width(), r.top() }, { r.left() + f * r.width(), r.bottom() },
                { r.left(), r.top() + f * r.height() }, { r.right(), r.top() + f * r.height() } };
            // Edges 0 and 1 are the top and bottom, so the search steps vertically; 2 and 3 are
            // the left and right, so it steps sideways. It stops at the first green pixel, and a
            // point counts once at most.
            for (int e = 0; e < 4; ++e) {
                const QPoint c = view->mapFromScene(onEdge[e]);
                bool hit = false;
                for (int d = -2; d <= 2 && !hit; ++d) {
                    const QPoint p = e < 2 ? QPoint(c.x(), c.y() + d) : QPoint(c.x() + d, c.y());
                    // The bounds test must come first, as pixel() may not be asked for a point
                    // outside the image.
                    hit = shot.rect().contains(p) && green(shot.pixel(p));
                }
                hits += hit;
            }
        }
        return hits;
    };
    for (const ImageArea::ViewMode mode : { ImageArea::VIEW_BEFORE_AFTER, ImageArea::VIEW_SINGLE }) {
        const char* name = mode == ImageArea::VIEW_SINGLE ? "split" : "dual";
        area.setViewMode(mode);
        // Fetched after the mode is set, because the type of imageArea() depends on the mode. The
        // dual view is checked through its left area.
        SingleImageArea* view = mode == ImageArea::VIEW_SINGLE
            ? qobject_cast<SingleImageArea*>(area.imageArea())
            : qobject_cast<DoubleImageArea*>(area.imageArea())->leftArea();
        ASSERT_NE(view, nullptr) << name;
        const QImage shot = screenshot(view);
        save(shot, mode == ImageArea::VIEW_SINGLE ? "faces-split.png" : "faces-dual.png");
        EXPECT_EQ(outlineHits(view, shot, turned), 40) << name << ": the box on the face of the turned picture";
        EXPECT_EQ(outlineHits(view, shot, face), 0) << name << ": no box where the face was before the turn";
    }
    area.setVxmImage(SharedVxmImage());
}

TEST_F(Window, WhitesClippingAndCheckerboard)
{
    {
        Document doc(QSize(800, 600), QSize(400, 300), qRgb(128, 128, 128), qRgb(255, 255, 255));
        doc.image->setLoadStatus(VxmImage::READY);
        SingleImageArea area;
        showAt(&area, QPoint(20, 20), QSize(805, 605));
        area.setDisplayMode(AbstractImageArea::DISPLAY_EDITED);
        area.setVxmImage(doc.image);
        const QPoint centre = area.mapFromScene(QPointF(400, 300));
        // White before the overlay is switched on, so the red found afterwards can only come from
        // the clipping display.
        EXPECT_TRUE(near(screenshot(&area).pixel(centre), Qt::white));
        area.setWhitesBlacksClipping(true, false);
        const QImage shot = screenshot(&area);
        save(shot, "whites.png");
        EXPECT_TRUE(near(shot.pixel(centre), Qt::red));
        area.setVxmImage(SharedVxmImage());
    }
    {
        Document doc(QSize(800, 600), QSize(400, 300));
        // Both sizes of the edited picture are fully transparent, so the checkerboard shows
        // through whichever one is drawn.
        doc.host.corrected = areatest::solid(400, 300, qRgba(0, 0, 0, 0), true);
        doc.host.correctedFull = areatest::solid(800, 600, qRgba(0, 0, 0, 0), true);
        doc.image->setImages(VxmImage::CORRECTED_LOWRES | VxmImage::CORRECTED_FULLRES);
        doc.image->setLoadStatus(VxmImage::READY);
        SingleImageArea area;
        showAt(&area, QPoint(20, 20), QSize(805, 605));
        area.setDisplayMode(AbstractImageArea::DISPLAY_EDITED);
        area.setVxmImage(doc.image);
        const QImage shot = screenshot(&area);
        save(shot, "checkers.png");
        // Four pixels are cut off each side to keep the region's border out of the samples.
        const QRect region = area.mapFromScene(area.shownRegion()).boundingRect().adjusted(4, 4, -4, -4);
        QSet<QRgb> greys;
        bool allGrey = true;
        for (int y = region.top(); y < region.bottom(); y += 7)
            for (int x = region.left(); x < region.right(); x += 7) {
                const QRgb p = shot.pixel(x, y);
                // Grey means red within 3 of green and of blue; the lower limit of 90 also rejects
                // black and dark grey.
                if (qAbs(qRed(p) - qGreen(p)) > 3 || qAbs(qRed(p) - qBlue(p)) > 3 || qRed(p) < 90)
                    allGrey = false;
                // The mask drops alpha and the low four bits of each channel, so 200 and 204 both
                // become 192 and count as one shade. Two shades or more then mean a pattern, not a
                // flat fill.
                greys.insert(p & 0xF0F0F0);
            }
        EXPECT_TRUE(allGrey);
        EXPECT_GE(greys.size(), 2);
        area.setVxmImage(SharedVxmImage());
    }
}

TEST_F(Window, NavigatorFrame)
{
    Document doc(QSize(1600, 1200), QSize(400, 300), qRgb(255, 255, 255), qRgb(0, 0, 255));
    doc.image->setLoadStatus(VxmImage::READY);
    ImageArea area;
    showAt(&area, QPoint(300, 20), QSize(805, 605));
    area.setVxmImage(doc.image);
    ImageNavigator navigator;
    // 200 x 150 is an eighth of the 1600 x 1200 picture in both directions, hence the divisions by
    // 8 below.
    showAt(&navigator, QPoint(20, 20), QSize(200, 150));
    navigator.setImageArea(&area, false);
    navigator.setVxmImage(doc.image);
    area.setZoom(1.0f);
    // At zoom 1 the area shows about 800 x 600 around this point, so the region starts near (200,
    // 200) and the frame near (25, 25), about 100 x 75 in size.
    area.setCenterOn(QPointF(600, 500));
    const QRectF region = navigator.shownRegion();
    const QRectF frame(region.x() / 8, region.y() / 8, region.width() / 8, region.height() / 8);
    const QImage shot = screenshot(&navigator);
    save(shot, "navigator.png");
    const int left = int(frame.left());
    const int midY = int(frame.center().y());
    // Accepts a frame line blended with the blue picture: 60 percent red over blue is (153, 0,
    // 102) and passes.
    auto reddish = [](QRgb p) { return qRed(p) > 120 && qRed(p) > qBlue(p) && qGreen(p) < 60; };
    // The frame's edge may fall between two pixels, so either of the neighbouring columns will do.
    EXPECT_TRUE(reddish(shot.pixel(left, midY)) || reddish(shot.pixel(left + 1, midY)));
    EXPECT_TRUE(near(shot.pixel(left - 3, midY), Qt::blue));
    // Blue in the middle shows that the frame is an outline and not a filled box.
    EXPECT_TRUE(near(shot.pixel(int(frame.center().x()), midY), Qt::blue));
    const int right = int(frame.right());
    EXPECT_TRUE(reddish(shot.pixel(right, midY)) || reddish(shot.pixel(right - 1, midY)));
    area.setVxmImage(SharedVxmImage());
}

TEST_F(Window, GrabScreenColourAveragesHues)
{
    QImage patches(200, 100, QImage::Format_RGB32);
    QPainter painter(&patches);
    // Hues of exactly 350 and 10 degrees.
    painter.fillRect(0, 0, 100, 100, QColor(240, 0, 40));
    painter.fillRect(100, 0, 100, 100, QColor(240, 40, 0));
    // Painting must have ended before the image is turned into a pixmap.
    painter.end();
    QLabel label;
    label.setPixmap(QPixmap::fromImage(patches));
    label.setContentsMargins(0, 0, 0, 0);
    showAt(&label, QPoint(40, 40), QSize(200, 100));
    // An exposed window may not have its contents on the screen yet, and the grab reads the
    // screen.
    QTest::qWait(150);
    // This point lies on the border of the two patches, so the square takes in both colours.
    const QPoint centre = label.mapToGlobal(QPoint(100, 50));
    const QColor colour = SingleImageArea::grabScreenColor(centre, 10, 10);
    // Hue is an angle: 350 and 10 must average to 0, where a plain mean would give 180.
    EXPECT_EQ(colour.hslHue(), 0);
    EXPECT_EQ(QColor(240, 0, 40).hslHue(), 350);
    EXPECT_EQ(QColor(240, 40, 0).hslHue(), 10);
    // Both patches have 240 as their highest channel and 0 as their lowest, so they share
    // saturation and lightness, and averaging must leave these unchanged.
    EXPECT_EQ(colour.hslSaturation(), QColor(240, 40, 0).hslSaturation());
    EXPECT_EQ(colour.lightness(), QColor(240, 40, 0).lightness());
    // At the screen's corner the grab comes back smaller: only its own
    // pixels count.
    const QColor corner = SingleImageArea::grabScreenColor(QPoint(0, 0), 9, 9);
    // A 9 x 9 square centred on (0, 0) has only 5 x 5 pixels on the screen. Their colour isn't
    // known here, so only validity is checked.
    EXPECT_TRUE(corner.isValid());
}

} // namespace
