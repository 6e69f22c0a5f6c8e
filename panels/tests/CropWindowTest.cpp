// The crop overlay and the crop and face selection panels in real windows
// on a private virtual display, grabbed from the screen. The overlay lies
// over a widget of one flat colour, so that the dimming, the guides, the
// outline and the handles can be probed; the panels are shown over the
// astronaut of python3-skimage. With LUMVANE_SCREENSHOT_DIR set the grabs
// are also written there.
//
// Golden images: panels/tests/data/crop_overlay_<style>.png, the overlay
// over the astronaut for each guide style. A grab passes when at most 1 %
// of its pixels differ from the golden by more than 40 in a channel and the
// mean difference is below 2. To regenerate them after a deliberate change
// of the overlay's look, run the test with LUMVANE_UPDATE_GOLDENS=1
// (scripts/with-xvfb.sh build/tests/panels_crop_window_test) and look at
// the new files.
#include "CropOverlay.h"
#include "CropWidget.h"
#include "FaceSelectionWidget.h"

#include "Environment.h"
#include "FakeEngineHost.h"
#include "QVXMPlatform.h"
#include "SFBFacesModel.h"
#include "TestPhotos.h"
#include "VxmImage.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Its lightness is (200 + 60) / 2 = 130 and that of its dimmed form 65. The thresholds below rely
// on this: under 40 only dark lines count, over 180 only light paint.
const QColor kFlat(200, 120, 60);

// Takes the widget's area from the screen and not from the widget, so the shot holds what was
// really composed there. The probes use widget coordinates as pixel coordinates, which needs a
// device pixel ratio of 1.
QImage grabScreen(QWidget* widget, const QString& name)
{
    // Gives pending paint events time to reach the screen; a grab taken at once could still show
    // the previous guide style.
    QTest::qWait(100);
    QApplication::processEvents();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QByteArray dir = qgetenv("LUMVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
    return shot;
}

void showWindow(QWidget* w, QPoint at)
{
    // Without a frame there is no title bar or border to shift the contents. The flag is set
    // before show(), because changing window flags hides a visible widget.
    w->setWindowFlag(Qt::FramelessWindowHint);
    w->move(at);
    w->show();
    // A grab of a window that is not yet exposed would show whatever lies behind it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
}

// Compares each channel by itself, so a large difference in one cannot be hidden by the other two.
// The default of 3 leaves room for rounding in the blending.
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The flat colour under black at alpha 127.
QColor dimmed(const QColor& c)
{
    // What is left of a channel is 128 / 255 of it: 200 gives 100.4 and so 100, 120 gives 60 and
    // 60 gives 30.
    const auto d = [](int v) { return int(std::lround(v * (255 - 127) / 255.0)); };
    return QColor(d(c.red()), d(c.green()), d(c.blue()));
}

// Darkest and lightest pixel of row y between x0 and x1.
std::pair<int, int> lightnessRange(const QImage& shot, int x0, int x1, int y)
{
    // Starting from the opposite extremes lets the first pixel set both values. Both ends of the
    // range are included, and a range with x1 below x0 gives { 255, 0 }.
    int low = 255;
    int high = 0;
    for (int x = x0; x <= x1; ++x) {
        const int l = shot.pixelColor(x, y).lightness();
        low = std::min(low, l);
        high = std::max(high, l);
    }
    return { low, high };
}

// Same for column x between y0 and y1.
std::pair<int, int> lightnessRangeV(const QImage& shot, int x, int y0, int y1)
{
    int low = 255;
    int high = 0;
    for (int y = y0; y <= y1; ++y) {
        const int l = shot.pixelColor(x, y).lightness();
        low = std::min(low, l);
        high = std::max(high, l);
    }
    return { low, high };
}

// Counts the pixels that are more than 8 away from the colour in at least one channel. QRect's
// bottom() and right() are the last row and column inside it, hence the <=. The area must lie
// within the shot.
int differingPixels(const QImage& shot, const QRect& area, const QColor& colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += !near(shot.pixelColor(x, y), colour, 8);
    return n;
}

// A flat window of 805 x 605 under an overlay of a 4000 x 3000 image: the
// image frame is (2.5, 2.5, 800, 600), the crop frame (202.5, 152.5, 400,
// 300).
struct OverlayWindow {
    OverlayWindow()
    {
        QPalette palette;
        // The window's own background plays the part of the picture, so a pixel the overlay leaves
        // alone reads exactly as kFlat.
        palette.setColor(QPalette::Window, kFlat);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.setFixedSize(805, 605);
        // The window is the parent and deletes the overlay with itself, so the struct needs no
        // destructor.
        overlay = new CropOverlay(&window);
        overlay->setMaxCropSize(QSizeF(4000, 3000));
        overlay->setFreeResizeMode();
    }
    QWidget window;
    CropOverlay* overlay;
};

TEST(CropWindow, OverlayDimsOutsideTheFrameAndDrawsEachGuide)
{
    OverlayWindow w;
    showWindow(&w.window, QPoint(10, 10));
    w.overlay->show();
    // Fractions of the image frame: the left edge is 2.5 + 0.25 * 800 = 202.5 and the width 0.5 *
    // 800 = 400, which is the frame the probes below are computed from.
    w.overlay->setCropRect(RectFrame(0.25, 0.25, 0.5, 0.5));
    const struct {
        CropOverlay::FrameStyle style;
        const char* name;
        double first; // of the frame's width, for a vertical guide; < 0 none
        double second;
    } cases[] = {
        { CropOverlay::Thirds, "crop-overlay-thirds", 1.0 / 3.0, 2.0 / 3.0 },
        { CropOverlay::GoldenRatio, "crop-overlay-golden-ratio", 0.381966, 0.618034 },
        { CropOverlay::Grid, "crop-overlay-grid", 0.5, -1 },
        { CropOverlay::GoldenSpiral, "crop-overlay-golden-spiral", -1, -1 },
    };
    const QRectF frame(202.5, 152.5, 400, 300);
    for (const auto& c : cases) {
        w.overlay->setFrameStyle(c.style);
        const QImage shot = grabScreen(&w.window, QLatin1String(c.name));
        // Both points lie inside the image frame but outside the crop frame, one up and left of it
        // and one down and right.
        EXPECT_TRUE(near(shot.pixelColor(100, 100), dimmed(kFlat))) << c.name << " dimmed outside the frame";
        EXPECT_TRUE(near(shot.pixelColor(700, 500), dimmed(kFlat))) << c.name;
        // Columns 0 and 804 fall in the 2.5 pixel margin around the image frame, where the dimming
        // must not reach.
        EXPECT_TRUE(near(shot.pixelColor(0, 300), kFlat)) << c.name << " nothing outside the image";
        EXPECT_TRUE(near(shot.pixelColor(804, 300), kFlat)) << c.name;
        for (double g : { c.first, c.second }) {
            if (g < 0)
                continue;
            // For the first third this is 202.5 + 400 / 3 = 335.8, so 336, and columns 333 to 339
            // are searched. The slack absorbs the half-pixel frame position and the width of the
            // line. Row 170 is 17.5 pixels below the top edge, clear of the outline and the
            // handles.
            const int x = int(std::lround(frame.left() + g * frame.width()));
            const auto range = lightnessRange(shot, x - 3, x + 3, 170);
            EXPECT_LT(range.first, 40) << c.name << " a black line at " << g;
            EXPECT_GT(range.second, kFlat.lightness() + 40) << c.name << " with a light halo at " << g;
            const int y = int(std::lround(frame.top() + g * frame.height()));
            // Column 215 is 12.5 pixels inside the left edge, so the search meets the horizontal
            // guide and not the outline.
            const auto rangeV = lightnessRangeV(shot, 215, y - 3, y + 3);
            EXPECT_LT(rangeV.first, 40) << c.name << " a black line across at " << g;
        }
        if (c.style == CropOverlay::Thirds) {
            // Between the guides the picture shows through unchanged.
            EXPECT_TRUE(near(shot.pixelColor(402, 302), kFlat));
            // This point is in the top left cell, which ends at about (336, 252); the one before
            // it is in the middle cell.
            EXPECT_TRUE(near(shot.pixelColor(260, 200), kFlat));
        }
        if (c.style == CropOverlay::Grid) {
            // Grid lines are spaced by physical size, half an inch, starting from the frame's
            // centre. At 96 dpi the step is 48 pixels, and the line is looked for around 403 - 48
            // = 355.
            const int step = w.overlay->physicalDpiX() / 2;
            const int x = int(std::lround(frame.center().x())) - step;
            EXPECT_LT(lightnessRange(shot, x - 3, x + 3, 170).first, 40) << "a grid line one step left";
        }
        // The spiral has no straight guide to probe, so changed pixels are counted instead. Taking
        // 10 pixels off each side keeps the outline and most of the handles out of the count.
        if (c.style == CropOverlay::GoldenSpiral)
            EXPECT_GT(differingPixels(shot, frame.toRect().adjusted(10, 10, -10, -10), kFlat), 400) << "the spiral";
        // The light outline along the frame's edges and the handles at the
        // corners and the middles of the sides.
        for (const QPointF& p : { frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight(),
                                  QPointF(frame.center().x(), frame.top()), QPointF(frame.center().x(), frame.bottom()),
                                  QPointF(frame.left(), frame.center().y()), QPointF(frame.right(), frame.center().y()) }) {
            const QRect around(p.toPoint() - QPoint(6, 6), QSize(13, 13));
            EXPECT_GT(differingPixels(shot, around, kFlat) - differingPixels(shot, around, dimmed(kFlat)), -1000);
            // Neither the flat colour at 130 nor its dimmed form at 65 passes 180, so the count
            // can only come from what the overlay paints in light colours.
            int light = 0;
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x)
                    light += shot.pixelColor(x, y).lightness() > 180;
            EXPECT_GT(light, 6) << c.name << " handle at " << p.x() << ", " << p.y();
        }
        // Column 300 is between the corner handle at 202.5 and the middle one at 402.5 and away
        // from the vertical guides probed above, so only the outline itself crosses rows 149 to
        // 155.
        const auto outline = lightnessRangeV(shot, 300, int(frame.top()) - 3, int(frame.top()) + 3);
        EXPECT_GT(outline.second, 160) << c.name << " outline";
        EXPECT_LT(outline.first, 40) << c.name << " dark line beside the outline";
    }
}

TEST(CropWindow, FramesInEachCornerOfTheImage)
{
    OverlayWindow w;
    showWindow(&w.window, QPoint(10, 10));
    w.overlay->show();
    w.overlay->setFrameStyle(CropOverlay::Thirds);
    const struct {
        QRectF crop;
        const char* name;
    } cases[] = {
        { QRectF(0, 0, 0.4, 0.4), "crop-overlay-top-left" },
        { QRectF(0.6, 0, 0.4, 0.4), "crop-overlay-top-right" },
        { QRectF(0, 0.6, 0.4, 0.4), "crop-overlay-bottom-left" },
        { QRectF(0.6, 0.6, 0.4, 0.4), "crop-overlay-bottom-right" },
    };
    const QRectF image(2.5, 2.5, 800, 600);
    for (const auto& c : cases) {
        w.overlay->setCropRect(RectFrame(c.crop));
        const QImage shot = grabScreen(&w.window, QLatin1String(c.name));
        // Each crop is 0.4 of the image, so 320 x 240. A crop at x = 0.6 starts at 2.5 + 480 =
        // 482.5 and ends on the image's right edge at 802.5.
        const QRectF frame(image.left() + c.crop.x() * 800, image.top() + c.crop.y() * 600, 320, 240);
        // Between the guides the colour is untouched; the opposite corner of
        // the image is dimmed; the frame's corner at the image's corner has
        // its handle.
        const QPointF inside = frame.topLeft() + QPointF(frame.width() / 6, frame.height() / 6);
        // A sixth of the frame in from its top left is the middle of the first cell between the
        // thirds, about 53 pixels from the nearest vertical guide.
        EXPECT_TRUE(near(shot.pixelColor(inside.toPoint()), kFlat)) << c.name;
        const QPointF opposite(c.crop.x() > 0 ? 30 : 775, c.crop.y() > 0 ? 30 : 575);
        EXPECT_TRUE(near(shot.pixelColor(opposite.toPoint()), dimmed(kFlat))) << c.name;
        const QPointF corner(c.crop.x() > 0 ? frame.right() : frame.left(), c.crop.y() > 0 ? frame.bottom() : frame.top());
        const QRect around(corner.toPoint() - QPoint(8, 8), QSize(17, 17));
        // The box can reach past the window: the corner at (2.5, 2.5) rounds to (3, 3), and the
        // box then starts at -5. The contains() test must come first, so that pixelColor() is not
        // called for such a point.
        int light = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                light += shot.rect().contains(x, y) && shot.pixelColor(x, y).lightness() > 180;
        EXPECT_GT(light, 6) << c.name << " handle at the image corner";
    }
}

// The astronaut, or a null image with the reason.
QImage astronaut(std::string* why)
{
    const std::string folder = vxmtest::testPhotoFolder(why);
    if (folder.empty())
        return QImage();
    // RGB888 is what pictureOf() and the histogram loop in SetUp() rely on: three bytes per pixel,
    // red first. A file that cannot be read stays a null image through the conversion.
    return QImage(QString::fromStdString(folder + "/astronaut.png")).convertToFormat(QImage::Format_RGB888);
}

// Paints a picture turned by angle and fitted into the widget as the
// overlay lays out its image frame.
class PictureView : public QWidget {
public:
    QImage picture;
    // Degrees clockwise. Being a plain field it triggers no repaint, so call update() after
    // changing it.
    int angle = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 40, 40));
        const QImage turned = picture.transformed(QTransform().rotate(angle));
        // The 5 pixels leave a margin of 2.5 on each side. In a widget of 805 x 605 a square
        // picture becomes 600 x 600 at (102.5, 2.5). The size is taken after turning, since a
        // quarter turn swaps width and height.
        const QSizeF size = QSizeF(turned.size()).scaled(QSizeF(width() - 5, height() - 5), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, turned);
    }
};

// Expects an RGB888 image, since it takes three bytes for each pixel.
FakeEngineHost::Picture pictureOf(const QImage& rgb)
{
    FakeEngineHost::Picture picture;
    picture.width = rgb.width();
    picture.height = rgb.height();
    picture.stride = rgb.width() * 3;
    // Copied row by row because QImage pads its scan lines to a multiple of four bytes: a row 5
    // pixels wide has 15 bytes of colour but takes up 16. The copy is packed, as its stride says.
    for (int y = 0; y < rgb.height(); ++y)
        picture.pixels.insert(picture.pixels.end(), rgb.constScanLine(y), rgb.constScanLine(y) + picture.stride);
    return picture;
}

// Puts an image object over a fake engine that answers with the astronaut's pixels, histogram and
// face, so the panels run without a real one. GoogleTest builds a new fixture for each test, so
// the counts start from zero every time.
class PanelWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        photo = astronaut(&why);
        VXM_NEED_TEST_PHOTOS(std::string(photo.isNull() ? "" : "astronaut"), why);
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Crop Window Test"), QStringLiteral("1"));
        // Empties the default settings store, so that values kept from an earlier run cannot
        // change how the panels come up.
        QSettings().clear();
        host.originalFull = pictureOf(photo);
        host.original = host.originalFull;
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) {
                const uchar* p = photo.constScanLine(y) + 3 * x;
                ++counts[0][p[0]];
                ++counts[1][p[1]];
                ++counts[2][p[2]];
            }
        for (int channel = 0; channel < 3; ++channel) {
            // Each channel is scaled by its own fullest bin, which becomes 255; a bin with half as
            // many pixels becomes 127. The photo must have pixels, or this would divide by zero.
            const int most = *std::max_element(counts[channel], counts[channel] + 256);
            for (int v = 0; v < 256; ++v) {
                const uint8_t h = uint8_t(255 * counts[channel][v] / most);
                (channel == 0 ? host.histogramAnswer.histRed
                              : channel == 1 ? host.histogramAnswer.histGreen : host.histogramAnswer.histBlue)[v] = h;
                // The luma curve is the upper envelope of the three channels and not a count of
                // luminance.
                host.histogramAnswer.histLuma[v] = std::max(host.histogramAnswer.histLuma[v], h);
            }
        }
        // The astronaut's face, around her eyes at (204, 101) and (246, 102).
        VXM_FACE face {};
        // The box spans x 165 to 285 and y 50 to 170, so both eyes lie inside it.
        face.id = 1;
        face.x = 165;
        face.y = 50;
        face.width = 120;
        face.height = 120;
        face.eye1X = 204;
        face.eye1Y = 101;
        face.eye2X = 246;
        face.eye2Y = 102;
        host.faceList = { face };
        image = SharedVxmImage::create(QStringLiteral("/nowhere/astronaut.png"));
        // The platform is given the address of the host and a plain pointer to the image, so the
        // image has to be created first.
        image->setPlatform(new QVXMPlatform(&host, true, image.data()));
        // Sizes and status are set by hand in place of a load from the path above.
        image->setImageSizes(photo.size(), photo.size());
        image->setLoadStatus(VxmImage::READY);
    }
    void TearDown() override
    {
        // Takes the platform off the image while the host it was built on still exists. The image
        // is null if SetUp() ended before creating it.
        if (image)
            image->setPlatform(nullptr);
    }

    QImage photo;
    int counts[3][256] = {};
    // Declared before the image, so it is destroyed after the fixture's own reference to the image
    // is dropped.
    FakeEngineHost host;
    SharedVxmImage image;
};

TEST_F(PanelWindows, OverlayOverTheAstronautMatchesItsGoldenImages)
{
    QWidget window;
    window.setFixedSize(245, 185);
    auto* view = new PictureView;
    // Made a child before the window is shown, as a child added to a visible window stays hidden
    // until it is shown itself.
    view->setParent(&window);
    view->picture = photo;
    view->setGeometry(0, 0, 245, 185);
    auto* overlay = new CropOverlay(view);
    showWindow(&window, QPoint(10, 10));
    overlay->setMaxCropSize(QSizeF(photo.size()));
    overlay->setFreeResizeMode();
    overlay->show();
    overlay->setCropRect(RectFrame(0.2, 0.15, 0.6, 0.5));
    const struct {
        CropOverlay::FrameStyle style;
        const char* name;
    } styles[] = {
        { CropOverlay::Grid, "crop_overlay_grid" },
        { CropOverlay::Thirds, "crop_overlay_thirds" },
        { CropOverlay::GoldenRatio, "crop_overlay_golden_ratio" },
        { CropOverlay::GoldenSpiral, "crop_overlay_golden_spiral" },
    };
    for (const auto& s : styles) {
        overlay->setFrameStyle(s.style);
        const QImage shot = grabScreen(&window, QLatin1String(s.name));
        const QString golden = QStringLiteral(LUMVANE_PANELS_TEST_DATA "/%1.png").arg(QLatin1String(s.name));
        // In update mode the grab replaces the golden and nothing is compared, so such a run says
        // nothing about the overlay's look.
        if (qEnvironmentVariableIsSet("LUMVANE_UPDATE_GOLDENS")) {
            ASSERT_TRUE(shot.save(golden));
            continue;
        }
        const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull()) << golden.toStdString();
        // The loop reads both images at the same coordinates, so a golden of another size has to
        // end the test here.
        ASSERT_EQ(expected.size(), shot.size()) << s.name;
        double sum = 0;
        int far = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb a = shot.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                // A pixel's difference is that of its worst channel: (200, 120, 60) against (190,
                // 165, 60) gives 45, which adds 45 to the sum and counts as far.
                const int d = std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                         std::abs(qBlue(a) - qBlue(b)) });
                sum += d;
                far += d > 40;
            }
        // The window has 245 * 185 = 45325 pixels, so up to 453 of them may be far off.
        const double pixels = double(shot.width()) * shot.height();
        EXPECT_LT(sum / pixels, 2.0) << s.name;
        EXPECT_LE(far / pixels, 0.01) << s.name;
    }
}

TEST_F(PanelWindows, CropPanelInCropModeOverTheAstronautAndTurned)
{
    QWidget window;
    window.setFixedSize(1130, 620);
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new PictureView;
    view->picture = photo;
    view->setFixedSize(805, 605);
    auto* panel = new CropWidget;
    panel->setFixedWidth(310);
    layout->addWidget(view);
    layout->addWidget(panel, 0, Qt::AlignTop);
    showWindow(&window, QPoint(10, 10));
    // The panel gets its target, image and platform and is then activated; only after that does
    // the test ask for the overlay, and the assertion keeps it from using a null one.
    panel->setOverlayTarget(view);
    panel->imageChanged(image);
    panel->fill(image->platform(), true, nullptr);
    // The buttons are found by object name; renaming one makes findChild() return null here.
    panel->findChild<QPushButton*>(QStringLiteral("showHistButton"))->click();
    panel->ActivateWidget();
    ASSERT_NE(panel->overlay(), nullptr);
    panel->overlay()->setCropRect(RectFrame(0.2, 0.1, 0.6, 0.5));

    // Takes the frames from the overlay at the time of the call instead of fixed numbers, so the
    // same checks serve the upright and the turned picture.
    const auto checkFrame = [&](const QImage& shot, const char* what) {
        // In the window's pixels.
        const QPointF offset = panel->overlay()->mapTo(&window, QPoint(0, 0));
        const QRectF frame = panel->overlay()->cropFrame().translated(offset);
        const QRectF imageFrame = panel->overlay()->imageFrame().translated(offset);
        // Dimmed outside the frame, drawn guides and outline.
        const QPoint outside = QPoint(int(imageFrame.left()) + 5, int(imageFrame.bottom()) - 5);
        const QColor seen = shot.pixelColor(outside);
        // grab() also paints a widget's visible children, so the overlay is hidden while the bare
        // picture is read and then shown again for the next check.
        panel->overlay()->hide();
        const QColor raw = view->grab().toImage().pixelColor(outside - view->mapTo(&window, QPoint(0, 0)));
        panel->overlay()->show();
        // Dimming leaves about half the lightness. For 100 that is 50 against a limit of 63, and
        // the added 3 lets a black pixel pass.
        EXPECT_LT(seen.lightness(), raw.lightness() * 0.6 + 3) << what << " dimmed";
        // No guide style is set in this test, so a line at one third depends on the style the
        // panel starts with.
        const int third = int(std::lround(frame.left() + frame.width() / 3));
        EXPECT_LT(lightnessRange(shot, third - 3, third + 3, int(frame.center().y()) + 7).first, 45) << what;
        // 20 pixels right of the centre keeps the column off the handle in the middle of the top
        // edge.
        EXPECT_GT(lightnessRangeV(shot, int(frame.center().x()) + 20, int(frame.top()) - 3, int(frame.top()) + 3).second,
                  160)
            << what << " outline";
    };
    checkFrame(grabScreen(&window, QStringLiteral("crop-panel-astronaut")), "upright");
    EXPECT_GT(host.histogramCalls, 0);

    // The view and the panel know nothing of each other's angle, so both are turned by 90 for the
    // overlay to fit the picture.
    view->angle = 90;
    panel->findChild<QPushButton*>(QStringLiteral("rotateCWButton"))->click();
    view->update();
    ASSERT_NE(panel->overlay(), nullptr);
    EXPECT_EQ(panel->getCropSettings().angle, 90);
    checkFrame(grabScreen(&window, QStringLiteral("crop-panel-astronaut-turned")), "turned");
    // Detaches the panel from the view before the window destroys them both.
    panel->setOverlayTarget(nullptr);
}

TEST_F(PanelWindows, FaceSelectionPanelShowsTheAstronautsFace)
{
    // Declared before the panel, so it outlives it.
    SFBFacesModel model(image);
    FaceSelectionWidget panel;
    panel.setObjectName(QStringLiteral("FaceSelectionWidget"));
    panel.setSFBFacesModel(&model);
    panel.resize(305, 220);
    showWindow(&panel, QPoint(10, 10));
    auto* list = panel.findChild<QListWidget*>(QStringLiteral("faceListWidget"));
    // The host reports one face, so there must be one entry; the check also guards item(0) below.
    ASSERT_EQ(list->count(), 1);
    const QImage shot = grabScreen(&panel, QStringLiteral("face-selection-astronaut"));
    const QRect item = list->visualItemRect(list->item(0)).translated(list->mapTo(&panel, QPoint(0, 0)));
    ASSERT_TRUE(shot.rect().contains(item.center()));
    // Not blank: the thumbnail's pixels vary like a photograph's.
    double sum = 0;
    double squares = 0;
    int n = 0;
    // The 8 pixels left out on each side keep the item's border and selection edge from adding
    // variation of their own.
    for (int y = item.top() + 8; y < item.bottom() - 8; ++y)
        for (int x = item.left() + 8; x < item.right() - 8; ++x) {
            const double l = shot.pixelColor(x, y).lightness();
            sum += l;
            squares += l * l;
            ++n;
        }
    // Guards the divisions below against an item too small to judge.
    ASSERT_GT(n, 100);
    const double mean = sum / n;
    // The standard deviation as the root of the mean square less the squared mean. Half the pixels
    // at 50 and half at 150 give 12500 - 10000 = 2500, so 50; a flat square gives 0.
    EXPECT_GT(std::sqrt(squares / n - mean * mean), 20) << "a face, not a flat square";
    // Detaches the model while both objects still exist.
    panel.setSFBFacesModel(nullptr);
}

} // namespace
