// Image items: the pre-scaled copy, the checkerboard, overlays and masks
// over the full-resolution item, the clipper and the split handle image.
#include "ImageItem.h"
#include "ItemClipper.h"
#include "SceneTestUtils.h"

#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QPainter>
#include <QSvgRenderer>

using scenetest::render;
using scenetest::sameRgb;

namespace {

// Each call returns an image with its own cache key, even for the same size and colour; the cache
// test further down relies on that.
QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace

TEST(ImageItem, ThePreScaledCopyIsDrawnUpToZoomOneHalf)
{
    struct Case {
        double zoom;
        bool scaled;
        QSize size;
    };
    // The copy's size is target size times zoom and does not depend on the 800 × 400 source: 400 ×
    // 200 at 0.25 gives 100 × 50. The limit 0.5 itself still gets a copy, 0.51 does not.
    const Case cases[] = {
        { 0.25, true, QSize(100, 50) },
        { 0.5, true, QSize(200, 100) },
        { 0.51, false, QSize() },
        { 2.0, false, QSize() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        ImageItem item;
        item.setTargetSize(QSizeF(400, 200));
        item.setZoomForCheckers(c.zoom);
        item.setImage(solid(800, 400, Qt::red));
        EXPECT_EQ(!item.cachedScaledImage().isNull(), c.scaled);
        if (c.scaled) {
            EXPECT_EQ(item.cachedScaledImage().size(), c.size);
            // With the zoom as pixel ratio, a copy 100 pixels wide at 0.25 measures 100 / 0.25 =
            // 400 units and so fills the target width.
            EXPECT_DOUBLE_EQ(item.cachedScaledImage().devicePixelRatio(), c.zoom);
        }
    }
}

TEST(ImageItem, CheckerZoomsOutsideTheRangeAreIgnored)
{
    ImageItem item;
    item.setZoomForCheckers(2.0);
    // Both limits are excluded: 0.05 and 10 leave the earlier 2.0 in place, while 9.99 below is
    // taken.
    for (double zoom : { 0.04, 0.05, 10.0, 12.0, -1.0 }) {
        item.setZoomForCheckers(zoom);
        EXPECT_DOUBLE_EQ(item.zoomForCheckers(), 2.0) << zoom;
    }
    item.setZoomForCheckers(9.99);
    EXPECT_DOUBLE_EQ(item.zoomForCheckers(), 9.99);
}

TEST(ImageItem, CheckerSquaresStayAtLeastOneUnitAndAreDrawn)
{
    struct Case {
        double zoom;
        int square;
    };
    // The expected sizes fit 4 / zoom with a floor of 1: zoom 1 gives 4, zoom 4 gives 1, and zoom
    // 8 would give half a unit but stays at 1.
    for (const Case& c : { Case { 1, 4 }, Case { 4, 1 }, Case { 8, 1 }, Case { 9.5, 1 } }) {
        SCOPED_TRACE(c.zoom);
        QGraphicsScene scene;
        auto* item = new ImageItem;
        scene.addItem(item);
        item->setTargetSize(QSizeF(16, 16));
        item->setZoomForCheckers(c.zoom);
        EXPECT_EQ(item->checkerSquareSize(), c.square);
        // No image: the checkerboard shows inside the one-pixel margin, grey
        // between its two shades (the texture is filtered when magnified).
        const QImage out = render(scene, QRectF(0, 0, 16, 16), c.zoom);
        const QRgb centre = out.pixel(out.width() / 2, out.height() / 2);
        EXPECT_EQ(qAlpha(centre), 255);
        EXPECT_EQ(qRed(centre), qGreen(centre));
        EXPECT_EQ(qRed(centre), qBlue(centre));
        // Qt's darkGray is 128 and lightGray 192 per channel, so a filtered mix of the two lies
        // between them.
        EXPECT_GE(qRed(centre), qRed(QColor(Qt::darkGray).rgb()));
        EXPECT_LE(qRed(centre), qRed(QColor(Qt::lightGray).rgb()));
    }
}

TEST(ImageItem, OverlaysAndMasksCoverTheWholeItem)
{
    QGraphicsScene scene;
    auto* item = new ImageItem;
    scene.addItem(item);
    item->setTargetSize(QSizeF(100, 50));
    item->setImage(solid(100, 50, Qt::white));
    // Stretched from 10 × 5 to 100 × 50, each overlay pixel covers 10 × 10 units. Pixel (9, 4)
    // therefore lands on x 90 to 100 and y 40 to 50, around the probe at (95, 47).
    QImage overlay = solid(10, 5, Qt::transparent);
    overlay.setPixel(9, 4, qRgba(255, 0, 0, 255)); // bottom-right
    item->setImageOverlays({ overlay });
    QImage out = render(scene, QRectF(0, 0, 100, 50));
    EXPECT_TRUE(sameRgb(out.pixel(95, 47), qRgb(255, 0, 0), 30));
    EXPECT_TRUE(sameRgb(out.pixel(50, 25), qRgb(255, 255, 255)));

    // Each pixel of the 4 × 2 mask covers 25 × 25 units, so (0, 0) reaches the probe at (5, 5).
    // The red overlay corner must still show once the mask is set.
    QImage mask = solid(4, 2, Qt::transparent);
    mask.setPixel(0, 0, qRgba(0, 0, 255, 255)); // top-left, over the overlay
    item->setMask({ mask });
    out = render(scene, QRectF(0, 0, 100, 50));
    EXPECT_TRUE(sameRgb(out.pixel(5, 5), qRgb(0, 0, 255), 30));
    EXPECT_TRUE(sameRgb(out.pixel(95, 47), qRgb(255, 0, 0), 30));
}

TEST(ImageItem, TheSameCacheKeyChangesNothing)
{
    ImageItem item;
    item.setTargetSize(QSizeF(200, 100));
    // At 0.5 a pre-scaled copy exists, and its cache key reveals whether it was built again.
    item.setZoomForCheckers(0.5);
    const QImage first = solid(200, 100, Qt::red);
    item.setImage(first);
    const qint64 scaledKey = item.cachedScaledImage().cacheKey();
    const QImage copy = first; // shares the pixels and the key
    item.setImage(copy);
    EXPECT_EQ(item.cachedScaledImage().cacheKey(), scaledKey);
    // Same size and colour but a new key: images are told apart by key, not by comparing pixels,
    // so the copy is rebuilt.
    item.setImage(solid(200, 100, Qt::red));
    EXPECT_NE(item.cachedScaledImage().cacheKey(), scaledKey);
}

TEST(ItemClipper, ShowsOnlyItsRectangleOfItsChild)
{
    QGraphicsScene scene;
    auto* clipper = new ItemClipper;
    scene.addItem(clipper);
    auto* child = new QGraphicsRectItem(0, 0, 100, 50, clipper);
    child->setBrush(Qt::red);
    child->setPen(Qt::NoPen);
    clipper->setClipRect(QRectF(20, 10, 30, 20));
    // The bounds are the clip rectangle, not the larger 100 × 50 child.
    EXPECT_EQ(clipper->boundingRect(), QRectF(20, 10, 30, 20));
    const QImage out = render(scene, QRectF(0, 0, 100, 50));
    EXPECT_TRUE(sameRgb(out.pixel(30, 20), qRgb(255, 0, 0)));
    // One point on each side of the clip, which spans x 20 to 50 and y 10 to 30: left, right,
    // above and below. All four lie within the child, so without clipping they would be red.
    for (QPoint outside : { QPoint(10, 20), QPoint(60, 20), QPoint(30, 5), QPoint(30, 40) })
        EXPECT_EQ(qAlpha(out.pixel(outside)), 0) << outside.x() << "," << outside.y();
}

TEST(SplitHandleImage, AnOrangeDiscWithLighterArrowheads)
{
    // Registers the resource explicitly. When resources are linked from a static library, their
    // automatic registration can be dropped and the path below would not be found.
    Q_INIT_RESOURCE(splitview);
    QSvgRenderer renderer(QStringLiteral(":/Style/Images/handle.svg"));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.defaultSize(), QSize(1024, 1024));
    QImage image(225, 225, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this the transparent corners could not be
    // checked.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter);
    painter.end();

    const QRgb disc = qRgb(0xE6, 0x93, 0x2E);
    EXPECT_TRUE(sameRgb(image.pixel(112, 112), disc));
    EXPECT_EQ(qAlpha(image.pixel(112, 112)), 255);
    for (QPoint corner : { QPoint(0, 0), QPoint(224, 0), QPoint(0, 224), QPoint(224, 224) })
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
    // The sum of the three channels. The disc has 230 + 147 + 46 = 423, so an arrowhead must come
    // out above 483.
    auto lightness = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
    // Both columns lie 72 pixels from the centre column 112, one in each arrowhead.
    for (int x : { 40, 184 }) {
        const QRgb arrow = image.pixel(x, 112);
        EXPECT_GT(lightness(arrow), lightness(disc) + 60) << x;
        EXPECT_EQ(qAlpha(arrow), 255) << x;
    }
}
