/*
 * Checks how a crop's flips and quarter turns combine, both in the stored flags and in the matrix
 * built from them.
 */
#include "TransformModel.h"

#include <gtest/gtest.h>

#include <QPointF>

#include "CropSettings.h"

// flipH() mirrors what is seen on screen. After a turn of 90 or 270 degrees in either direction,
// the horizontal on screen is the image's vertical, so the other flag changes.
TEST(TransformModel, FlipsWhileQuarterTurnedMirrorTheOtherAxis)
{
    struct Case {
        float angle;
        bool flipsV; // flipH() changes the vertical flag
    } const cases[] = { { 0, false }, { 90, true }, { 180, false }, { 270, true }, { -90, true }, { -180, false },
        { -270, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        TransformModel model;
        model.rotate(c.angle);
        model.flipH();
        EXPECT_EQ(model.isFlipV(), c.flipsV);
        EXPECT_EQ(model.isFlipH(), !c.flipsV);
        model.flipV();
        EXPECT_EQ(model.isFlipH(), true);
        EXPECT_EQ(model.isFlipV(), true);
    }
}

// Four quarter turns end at 0 and not at 360, and a turn to the left stays negative.
TEST(TransformModel, RotationWrapsWithinPlusMinus360)
{
    TransformModel model;
    for (float expected : { 90.0f, 180.0f, 270.0f, 0.0f }) {
        model.rotate(90);
        EXPECT_FLOAT_EQ(model.rotationAngle(), expected);
    }
    model.rotate(-90);
    EXPECT_FLOAT_EQ(model.rotationAngle(), -90.0f);
}

TEST(TransformModel, MirrorsBeforeItRotates)
{
    CropSettings settings;
    settings.flipH = true;
    settings.angle = 90;
    const TransformModel model(settings);
    EXPECT_TRUE(model.isFlipH());
    EXPECT_FALSE(model.isFlipV());
    // (1, 0) mirrored is (-1, 0); turned a quarter clockwise on screen it is (0, -1).
    const QPointF p = model.getTransformation().map(QPointF(1, 0));
    // The tolerance absorbs the rounding of the rotation matrix.
    EXPECT_NEAR(p.x(), 0.0, 1e-12);
    EXPECT_NEAR(p.y(), -1.0, 1e-12);
}
