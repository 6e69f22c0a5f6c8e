/*
 * Checks the point transform and the one-dimensional filter against values worked out by hand.
 * Points go through flipRotatePoint() with an explicit centre, while the size given to the matrix
 * sets the border at which results stop. The filter tests cover both edge modes, the reversed
 * kernel and entries that must stay unwritten.
 */
#include "Convolve.h"
#include "Matrix2d.h"

#include <gtest/gtest.h>

namespace {

VXM_POINT_F pt(float x, float y) { return { x, y }; }

TEST(Matrix2d, IdentityLeavesPointsInPlace)
{
    Matrix2d m(100, 50);
    const VXM_POINT_F p = m.flipRotatePoint(pt(50, 25), pt(10, 40));
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 40);
}

TEST(Matrix2d, FlipsMirrorAboutTheCentre)
{
    Matrix2d h(100, 100);
    h.flip(true);
    // The point lies 40 to the left of the centre and lands 40 to its right: 50 + 40 = 90.
    VXM_POINT_F p = h.flipRotatePoint(pt(50, 50), pt(10, 20));
    EXPECT_FLOAT_EQ(p.x, 90);
    EXPECT_FLOAT_EQ(p.y, 20);

    Matrix2d v(100, 100);
    v.flip(false);
    p = v.flipRotatePoint(pt(50, 50), pt(10, 20));
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, 80);
}

TEST(Matrix2d, AnglesAreBroughtIntoOneTurn)
{
    Matrix2d minus(100, 100), plus(100, 100), full(100, 100), twice(100, 100);
    minus.rotate(-90);
    plus.rotate(270);
    full.rotate(360);
    twice.rotate(720);
    EXPECT_NEAR(minus.a, plus.a, 1e-6);
    EXPECT_NEAR(minus.b, plus.b, 1e-6);
    EXPECT_NEAR(minus.c, plus.c, 1e-6);
    EXPECT_NEAR(minus.d, plus.d, 1e-6);
    EXPECT_NEAR(twice.a, full.a, 1e-6);
    EXPECT_NEAR(twice.b, full.b, 1e-6);
    EXPECT_NEAR(full.a, 1, 1e-6);
    EXPECT_NEAR(full.b, 0, 1e-6);
}

TEST(Matrix2d, QuarterTurnFollowsTheFormula)
{
    Matrix2d m(200, 200);
    m.rotate(90); // gives [[0, -1], [1, 0]]
    // The offset from the centre is (50, 0). The matrix makes it (0, 50), which gives (100, 150).
    const VXM_POINT_F p = m.flipRotatePoint(pt(100, 100), pt(150, 100));
    EXPECT_NEAR(p.x, 100, 1e-4);
    EXPECT_NEAR(p.y, 150, 1e-4);
}

TEST(Matrix2d, PointsCarriedOutsideLandOnTheBorder)
{
    Matrix2d m(100, 40);
    m.rotate(90);
    // (90, 20) about (50, 20) turns to (50, 60), below the image.
    const VXM_POINT_F p = m.flipRotatePoint(pt(50, 20), pt(90, 20));
    EXPECT_NEAR(p.x, 50, 1e-4);
    EXPECT_FLOAT_EQ(p.y, 40);
    // The offset (-40, 0) turns to (0, -40), so y would be 20 - 40 = -20 and is held at 0.
    const VXM_POINT_F q = m.flipRotatePoint(pt(50, 20), pt(10, 20));
    EXPECT_FLOAT_EQ(q.y, 0);
}

TEST(Convolve, ClampedEdgesWriteEveryEntry)
{
    const float in[5] = { 1, 2, 3, 4, 5 };
    const float kernel[3] = { 1, 2, 1 };
    float out[5] = {};
    EXPECT_EQ(convolve_naive(in, out, 5, kernel, 3, true), 0);
    // The missing left neighbour is replaced by the edge value 1, and the sum is divided by the
    // kernel's sum: 5 / 4 = 1.25.
    EXPECT_FLOAT_EQ(out[0], (1 + 2 * 1 + 2) / 4.0f);
    EXPECT_FLOAT_EQ(out[2], (2 + 6 + 4) / 4.0f);
    EXPECT_FLOAT_EQ(out[4], (4 + 10 + 5) / 4.0f);
}

TEST(Convolve, KernelIsAppliedReversed)
{
    const float in[4] = { 0, 1, 0, 0 };
    const float kernel[2] = { 3, 1 };
    float out[4] = { -1, -1, -1, -1 };
    convolve_naive(in, out, 4, kernel, 2, false);
    // out[i] = in[i] * k[1] + in[i + 1] * k[0], over the kernel's sum 4.
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    EXPECT_FLOAT_EQ(out[3], -1); // the last k - 1 entries stay unwritten
}

TEST(Convolve, ShortInputWithoutClampingWritesNothing)
{
    const float in[2] = { 1, 2 };
    const float kernel[3] = { 1, 1, 1 };
    float out[2] = { 7, 7 };
    // A kernel longer than the input fits nowhere, yet the call still returns 0. The 7s show that
    // the output was left alone.
    EXPECT_EQ(convolve_naive(in, out, 2, kernel, 3, false), 0);
    EXPECT_FLOAT_EQ(out[0], 7);
    EXPECT_FLOAT_EQ(out[1], 7);
}

} // namespace
