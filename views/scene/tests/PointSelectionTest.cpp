// The point picker: clamping and announcing points, the dot's place and
// size, presses and drags on the layer, and a model that dies first.
#include "ImagePointSelectionLayer.h"
#include "ImagePointSelectionModel.h"
#include "SceneTestUtils.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

using scenetest::render;
using scenetest::sendMouse;

// The cases run on one model in order, each compared with the point and flag that the one before
// left. The fourth repeats the stored point but turns moving from true to false, and that alone is
// announced.
TEST(ImagePointSelectionModel, PointsAreClampedAndOnlyChangesAnnounced)
{
    struct Case {
        QPointF given;
        bool moving;
        QPointF stored;
        bool announced;
    };
    const Case cases[] = {
        { QPointF(0.3, 0.2), true, QPointF(0.3, 0.2), true },
        { QPointF(0.3, 0.2), true, QPointF(0.3, 0.2), false }, // unchanged
        { QPointF(0.3, 0.2 + 1e-14), true, QPointF(0.3, 0.2), false }, // fuzzily equal
        { QPointF(0.3, 0.2), false, QPointF(0.3, 0.2), true }, // only the flag changed
        { QPointF(-0.5, 1.7), false, QPointF(0, 1), true },
        { QPointF(2, -3), true, QPointF(1, 0), true },
    };
    ImagePointSelectionModel model;
    QSignalSpy spy(&model, &ImagePointSelectionModel::pointSelected);
    for (const Case& c : cases) {
        // Cleared for each case, so the count is either 0 or 1 and index 0 is this case's signal.
        spy.clear();
        model.setPoint(c.given, c.moving);
        // QPointF compares fuzzily, so the tiny offset of 1e-14 in the third case passes as equal
        // here too.
        EXPECT_EQ(model.selectedPoint(), c.stored);
        ASSERT_EQ(spy.count(), c.announced ? 1 : 0) << c.given.x() << "," << c.given.y();
        if (c.announced) {
            EXPECT_EQ(spy.at(0).at(0).toPointF(), c.stored);
            EXPECT_EQ(spy.at(0).at(1).toBool(), c.moving);
        }
    }
}

TEST(ImagePointSelectionLayer, PressesAndDragsBecomePoints)
{
    QGraphicsScene scene;
    ImagePointSelectionModel model;
    auto* layer = new ImagePointSelectionLayer;
    scene.addItem(layer);
    layer->setModel(&model);
    // Points are fractions of this size with y counted from the bottom: (40, 180) becomes 40 / 400
    // = 0.1 and 1 - 180 / 200 = 0.1.
    layer->setTargetSize(QSizeF(400, 200));
    layer->setZoom(1);
    QSignalSpy spy(&model, &ImagePointSelectionModel::pointSelected);

    // One spot: announced while moving, then once more on release.
    EXPECT_TRUE(sendMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(40, 180)));
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(40, 180));
    // The release does not move the point, but it ends the moving state, and that change sends the
    // second signal.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toPointF(), QPointF(0.1, 0.1));
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_FALSE(spy.at(1).at(1).toBool());

    // A drag beyond the image's edges ends on them.
    spy.clear();
    EXPECT_TRUE(sendMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(100, 50)));
    EXPECT_EQ(model.selectedPoint(), QPointF(0.25, 0.75));
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(500, -20));
    // Outside the image the fractions would be 500 / 400 = 1.25 and 1 + 20 / 200 = 1.1; both are
    // clamped to 1.
    EXPECT_EQ(model.selectedPoint(), QPointF(1, 1));
    EXPECT_TRUE(model.isMoving());
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(500, -20));
    EXPECT_FALSE(model.isMoving());
    // One signal each for press, move and release.
    EXPECT_EQ(spy.count(), 3);

    // The two conversions undo each other: 0.3 × 400 = 120 and (1 - 0.2) × 200 = 160.
    EXPECT_EQ(layer->relativeToAbsoluteCoordinates(QPointF(0.3, 0.2)), QPointF(120, 160));
    EXPECT_EQ(layer->absoluteToRelativeCoordinates(QPointF(120, 160)), QPointF(0.3, 0.2));
}

TEST(ImagePointSelectionLayer, TheDotSitsOnThePointAtEightViewPixels)
{
    // One zoom below 1 and one above, so a dot sized in scene units instead of view pixels would
    // fail.
    for (double zoom : { 0.5, 2.0 }) {
        SCOPED_TRACE(zoom);
        QGraphicsScene scene;
        ImagePointSelectionModel model;
        auto* layer = new ImagePointSelectionLayer;
        scene.addItem(layer);
        layer->setModel(&model);
        layer->setTargetSize(QSizeF(200, 100));
        layer->setZoom(zoom);
        model.setPoint(QPointF(0.3, 0.2), false);

        const QImage out = render(scene, QRectF(0, 0, 200, 100), zoom);
        // The dot is centred 30 % from the left and 20 % from the bottom and
        // measures 8 pixels across plus the outline of the painter's pen (one
        // scene unit wide).
        QRect dot;
        // The scan collects the bounding box of all pixels that are not fully transparent,
        // including soft edges, and counts the solid red ones separately to check the fill.
        int red = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                if (qAlpha(p) > 0)
                    dot |= QRect(x, y, 1, 1);
                if (qAlpha(p) == 255 && qRed(p) > 200 && qGreen(p) < 60)
                    ++red;
            }
        ASSERT_FALSE(dot.isNull());
        EXPECT_GT(red, 0);
        // QRect's centre is a whole pixel index; adding 0.5 gives the middle of that pixel, which
        // can be compared with a fraction of the width.
        EXPECT_NEAR(dot.center().x() + 0.5, 0.3 * out.width(), 1.0);
        EXPECT_NEAR(dot.center().y() + 0.5, 0.8 * out.height(), 1.0);
        // The outline's one scene unit measures zoom pixels, so about 8.5 pixels are expected at
        // zoom 0.5 and 10 at zoom 2.
        EXPECT_NEAR(dot.width(), 8 + zoom, 1.5);
        EXPECT_NEAR(dot.height(), 8 + zoom, 1.5);
    }
}

TEST(ImagePointSelectionLayer, AModelThatDiesFirstLeavesAnInertLayer)
{
    QGraphicsScene scene;
    // Held by a unique_ptr so that the test can destroy it while the layer is still in the scene.
    auto model = std::make_unique<ImagePointSelectionModel>();
    auto* layer = new ImagePointSelectionLayer;
    scene.addItem(layer);
    layer->setModel(model.get());
    layer->setTargetSize(QSizeF(200, 100));
    layer->setZoom(1);
    model->setPoint(QPointF(0.5, 0.5), false);
    model.reset();

    const QImage out = render(scene, QRectF(0, 0, 200, 100));
    // (100, 50) is where the dot for (0.5, 0.5) sat, so a transparent pixel there means it is no
    // longer drawn.
    EXPECT_EQ(qAlpha(out.pixel(100, 50)), 0);
    // Without a model the press is not taken, and the release that follows must do no harm either.
    EXPECT_FALSE(sendMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(100, 50)));
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(100, 50));

    // A new model is shown again.
    ImagePointSelectionModel next;
    layer->setModel(&next);
    EXPECT_TRUE(sendMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(50, 25)));
    // The layer kept its target size of 200 × 100 across the change of model: 50 / 200 = 0.25 and
    // 1 - 25 / 100 = 0.75.
    EXPECT_EQ(next.selectedPoint(), QPointF(0.25, 0.75));
}
