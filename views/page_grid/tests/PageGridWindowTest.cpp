// The page grid in a real window under a virtual X server: the frame of
// the active item, its move with the current image, the channel colours of
// the quick-correct bars, and no frame on a one-item page.

#include <QApplication>
#include <QScreen>
#include <QSettings>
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
#include "ScreenShot.h"

namespace {

using areatest::Document;

// Compares channel by channel, so each of red, green and blue may be off by the tolerance on its
// own.
bool near(QRgb a, QColor b, int tolerance = 12)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// Writes a picture only when LUMVANE_SHOTS names a directory. The checks do not depend on it.
void save(const QImage& image, const char* name)
{
    if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
        image.save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS")) + QLatin1Char('/') + QLatin1String(name));
}

// The frame's colour on the left edge of the item's image area.
bool framed(const QImage& shot, PageGridView* grid, PageItemWidget* item)
{
    const QPoint topLeft = item->imageArea()->mapTo(grid, QPoint(0, 0));
    const int y = topLeft.y() + item->imageArea()->height() / 2;
    // Samples one pixel outside the image area, half way down, so the picture itself is not hit.
    // Widget coordinates are used as pixel coordinates, which needs a shot with one pixel per
    // widget unit.
    return near(shot.pixel(topLeft.x() - 1, y), QColor(0x45, 0xc5, 0xe3));
}

QPoint centreIn(PageGridView* grid, QWidget* w)
{
    return w->mapTo(grid, w->rect().center());
}

class PageGridWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test needs windows on an X server, so any other platform plugin stops it here before
        // the body runs.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QSettings().clear();
    }
};

TEST_F(PageGridWindow, FrameFollowsTheCurrentImageAndBarsHaveChannelColours)
{
    // Even the closest of these to the frame colour, the last one, differs from it by 29 in red
    // and 27 in blue. That is beyond the tolerance of 12, so no image can pass for a frame.
    const QRgb colours[] = { qRgb(200, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 200), qRgb(200, 200, 40),
        qRgb(200, 40, 200), qRgb(40, 200, 200) };
    // Declared before the grid, so the documents outlive it.
    std::vector<std::unique_ptr<Document>> docs;
    QList<SharedVxmImage> images;
    for (QRgb c : colours) {
        docs.push_back(std::make_unique<Document>(QSize(600, 400), QSize(300, 200), c, c));
        docs.back()->image->setLoadStatus(VxmImage::READY);
        images.append(docs.back()->image);
    }
    PageGridView grid;
    grid.resize(1200, 700);
    grid.move(0, 0);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.displayImages(images, 3, 2);
    grid.setCurrentImage(images[0]);
    QImage shot = screenshot(&grid, 200);
    save(shot, "page_grid_first.png");
    EXPECT_TRUE(framed(shot, &grid, grid.items()[0]));
    EXPECT_FALSE(framed(shot, &grid, grid.items()[4]));

    PageItemWidget* item = grid.items()[0];
    const struct {
        const char* name;
        QColor colour;
    } bars[] = { { "redChannelButton", QColor(171, 34, 31) }, { "greenChannelButton", QColor(27, 147, 61) },
        { "blueChannelButton", QColor(15, 0, 197) } };
    for (const auto& b : bars) {
        QWidget* button = item->findChild<ModifierButton*>(QString::fromLatin1(b.name));
        // Three pixels above the button's lower edge, in the middle of its width, where the
        // channel colour is expected.
        const QPoint p = centreIn(&grid, button) + QPoint(0, button->height() / 2 - 3);
        EXPECT_TRUE(near(shot.pixel(p), b.colour, 20)) << b.name << " " << qPrintable(QColor(shot.pixel(p)).name());
    }

    // In three columns, item 4 is the middle one of the second row. Both items are checked again,
    // as the frame has to leave item 0 as well as reach item 4.
    grid.setCurrentImage(images[4]);
    shot = screenshot(&grid, 200);
    save(shot, "page_grid_moved.png");
    EXPECT_FALSE(framed(shot, &grid, grid.items()[0]));
    EXPECT_TRUE(framed(shot, &grid, grid.items()[4]));
}

TEST_F(PageGridWindow, OneItemPageHasNoFrame)
{
    Document doc(QSize(600, 400), QSize(300, 200), qRgb(200, 40, 40), qRgb(200, 40, 40));
    PageGridView grid;
    grid.resize(600, 400);
    grid.move(0, 0);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.displayImages({ doc.image }, 1, 1);
    // The image is made current just as on the six-item page, so the missing frame is down to the
    // page having one item.
    grid.setCurrentImage(doc.image);
    const QImage shot = screenshot(&grid, 200);
    save(shot, "page_grid_single.png");
    EXPECT_FALSE(framed(shot, &grid, grid.items()[0]));
}

} // namespace
