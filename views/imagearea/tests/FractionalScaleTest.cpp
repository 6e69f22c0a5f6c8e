// The image views on screens of a fractional device pixel ratio: their
// background covers every device pixel of the view up to its edges, with
// no lighter seam along an edge or between the two views of the two-up
// view; a picture that leaves the view leaves none of its device pixels on
// screen.

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "DoubleImageArea.h"
#include "EventLoopWaits.h"
#include "ImageAreaTestDocument.h"
#include "SingleImageArea.h"

namespace {

// Set before the application object exists.
const bool kFractionalScreens = [] {
    qputenv("QT_SCALE_FACTOR", "1.25");
    return true;
}();

const QColor kBackground(QStringLiteral("#201D22"));

// The device pixels of a shot, whose centres lie in a rectangle of logical
// pixels, that are not the background's colour.
struct OffBackground {
    int count = 0;
    QPoint first { -1, -1 };
    QColor colour;
};

OffBackground offBackground(const QImage& shot, const QRect& area)
{
    const qreal ratio = shot.devicePixelRatio();
    const QRectF device(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio);
    OffBackground out;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (!device.contains(QPointF(x + 0.5, y + 0.5)))
                continue;
            const QColor p = shot.pixelColor(x, y);
            if (qAbs(p.red() - kBackground.red()) > 2 || qAbs(p.green() - kBackground.green()) > 2
                || qAbs(p.blue() - kBackground.blue()) > 2) {
                if (out.count++ == 0) {
                    out.first = QPoint(x, y);
                    out.colour = p;
                }
            }
        }
    return out;
}

std::ostream& operator<<(std::ostream& os, const OffBackground& off)
{
    return os << off.count << " pixels, the first at (" << off.first.x() << ", " << off.first.y() << "): rgb("
              << off.colour.red() << ", " << off.colour.green() << ", " << off.colour.blue() << ")";
}

struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    QRect geometry;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Without an image, and without the split slider over the background.
QWidget* singleView(QWidget* parent)
{
    auto* view = new SingleImageArea(parent);
    view->setDisplayMode(AbstractImageArea::DISPLAY_EDITED);
    return view;
}

class FractionalScale : public ::testing::TestWithParam<Case> { };

TEST_P(FractionalScale, BackgroundFillsTheViewToItsEdges)
{
    const Case& c = GetParam();
    QWidget frame;
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, Qt::white);
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    frame.resize(c.geometry.right() + 8, c.geometry.bottom() + 8);
    QWidget* view = c.make(&frame);
    view->setGeometry(c.geometry);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTest::qWait(50);

    const QImage shot = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    ASSERT_GT(ratio, 1.0);
    ASSERT_NE(ratio, qRound(ratio));
    // Every device pixel whose centre lies in the view.
    const OffBackground off = offBackground(shot, c.geometry);
    EXPECT_EQ(off.count, 0) << off;
}

INSTANTIATE_TEST_SUITE_P(Views, FractionalScale,
    ::testing::Values(Case { "single", singleView, QRect(1, 1, 162, 122) },
        Case { "twoUp", [](QWidget* parent) -> QWidget* { return new DoubleImageArea(parent); },
            QRect(1, 1, 242, 122) }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A picture split in the middle, then an image that could not be read:
// the screen shows the background alone, also where the picture's edges
// covered device pixels only in part.
TEST(FractionalScaleScreen, APictureThatLeavesTheViewLeavesNoDevicePixel)
{
    QWidget frame;
    frame.resize(170, 130);
    auto* view = new SingleImageArea(&frame);
    view->setGeometry(1, 1, 162, 122);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // What the backing store holds, not a fresh rendering.
    const auto onScreen = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(frame.winId()).toImage().convertToFormat(
            QImage::Format_RGB32);
    };
    // Left of the split line, in the picture.
    const auto pictureShown = [&] {
        const QImage shot = onScreen();
        return shot.pixelColor((view->geometry().center() - QPoint(20, 20)) * shot.devicePixelRatio()) == Qt::green;
    };

    areatest::Document doc(QSize(160, 120), QSize(160, 120), qRgb(0, 255, 0), qRgb(0, 255, 0));
    doc.image->setLoadStatus(VxmImage::READY);
    view->setVxmImage(doc.image);
    view->centerPreviewSlider();
    ASSERT_TRUE(testwaits::waitUntil(pictureShown)) << "the picture on screen";

    const SharedVxmImage unreadable = SharedVxmImage::create(QStringLiteral("/nowhere/cut.jpg"));
    unreadable->setLoadError(QStringLiteral("Its picture data ends early."));
    unreadable->setLoadStatus(VxmImage::LOAD_FAILED);
    view->setVxmImage(unreadable);
    ASSERT_TRUE(testwaits::waitUntil([&] { return !pictureShown(); }));
    const OffBackground off = offBackground(onScreen(), view->geometry());
    EXPECT_EQ(off.count, 0) << off;
}

} // namespace
