/*
 * Tests the integer curve helpers against values worked out separately. SfbSplineSetup computes
 * second derivatives that SfbSplineEvaluate then needs together with the same points, and both
 * count their points from 1, leaving entry 0 of each array unused. SfbSampleCurve spreads points
 * along a line of four control points, and SfbDeriveContourPoints adds contour points to a
 * landmark array in place. Refused memory must leave outputs untouched and no block alive.
 */
#include "SfbCurves.h"
#include "SfbEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CountingAllocator.h"

namespace {

// The functions take a whole core, but a zeroed one with an allocator is enough for them.
struct CoreOn {
    CountingAllocator alloc;
    SfbCore core{};
    CoreOn() { core.allocator = alloc.get(); }
};

} // namespace

TEST(SfbCurves, SplineThroughItsPointsAndClamped)
{
    CoreOn c;
    { // two points: exact at both ends, y2 starts at 0
        // The first entry of each array is a filler, so the two points are (0, 5) and (10, 25).
        const int64_t xs[] = { 0, 0, 10 }, ys[] = { 0, 5, 25 };
        // The 99s make sure that both results are really written by the setup.
        int64_t y2[3] = { 0, 99, 99 };
        ASSERT_EQ(SfbSplineSetup(&c.core, xs, ys, 2, y2), SFB_OK);
        EXPECT_EQ(y2[1], 0);
        // The start has no curvature, but the end does, and its value is cut off at the lower
        // limit.
        EXPECT_EQ(y2[2], -7208) << "-3 x slope / h is beyond the clamp";
        EXPECT_EQ(SfbSplineEvaluate(xs, ys, y2, 2, 0), 5);
        EXPECT_EQ(SfbSplineEvaluate(xs, ys, y2, 2, 10), 25);
        const int32_t mid = SfbSplineEvaluate(xs, ys, y2, 2, 5);
        // A straight line would give 15 at the middle. The negative second derivative makes the
        // curve bulge upwards, so the result may be higher but not lower.
        EXPECT_GE(mid, 15);
        EXPECT_LE(mid, 22);
    }
    { // five knots: each evaluates to its value, between them the curve is smooth
        const int64_t xs[] = { 0, 0, 10, 20, 30, 40 }, ys[] = { 0, 0, 8, 12, 10, 4 };
        int64_t y2[6] = {};
        ASSERT_EQ(SfbSplineSetup(&c.core, xs, ys, 5, y2), SFB_OK);
        for (int k = 1; k <= 5; ++k)
            EXPECT_NEAR(SfbSplineEvaluate(xs, ys, y2, 5, xs[k]), ys[k], 1) << k;
        // The steepest stretch rises 8 over 10, less than 1 per step. A difference above 2 between
        // neighbours would mean a jump, most likely where two pieces meet at a knot.
        for (int x = 0; x < 40; ++x) {
            const int32_t a = SfbSplineEvaluate(xs, ys, y2, 5, x), b = SfbSplineEvaluate(xs, ys, y2, 5, x + 1);
            EXPECT_LE(std::abs(a - b), 2) << x;
        }
    }
    { // strongly bent points: every second derivative stays within the clamp
        // Values that swing by 1000 at every step of 1 call for second derivatives far beyond the
        // limits.
        const int64_t xs[] = { 0, 0, 1, 2, 3, 4, 5 }, ys[] = { 0, 0, 1000, 0, 1000, 0, 1000 };
        int64_t y2[7] = {};
        ASSERT_EQ(SfbSplineSetup(&c.core, xs, ys, 6, y2), SFB_OK);
        bool atBound = false;
        for (int k = 1; k <= 6; ++k) {
            EXPECT_GE(y2[k], -7208) << k;
            EXPECT_LE(y2[k], 7209) << k;
            atBound = atBound || y2[k] == -7208 || y2[k] == 7209;
        }
        // At least one value has to sit on a limit. Without this, the range check above would also
        // pass for a curve that never needed clamping.
        EXPECT_TRUE(atBound);
    }
    { // refused work array: -3, y2 untouched
        const int64_t xs[] = { 0, 0, 10, 20 }, ys[] = { 0, 1, 2, 3 };
        int64_t y2[4] = { 7, 7, 7, 7 };
        // The counter has advanced in the blocks above, so the refusal is aimed at the next
        // request from here.
        c.alloc.refuseAt = c.alloc.requests + 1;
        EXPECT_EQ(SfbSplineSetup(&c.core, xs, ys, 3, y2), SFB_ERR_OUT_OF_MEMORY);
        for (int64_t v : y2)
            EXPECT_EQ(v, 7);
        c.alloc.refuseAt = 0;
    }
    EXPECT_EQ(c.alloc.live, 0);
    EXPECT_EQ(c.alloc.damaged, 0);
}

TEST(SfbCurves, SampleCurve)
{
    const SfbPoint line[4] = { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 } };
    // The samples divide the line into n + 1 parts and leave out its ends: n = 2 gives 10 and 20,
    // n = 1 gives 15. With n = 5 the outer two land at 4 and 26 instead of 5 and 25, so the
    // spacing is not exact near the ends.
    struct Case {
        int32_t n;
        std::vector<int32_t> xs;
    } cases[] = { { 5, { 4, 10, 15, 20, 26 } }, { 2, { 10, 20 } }, { 1, { 15 } } };
    for (const Case& k : cases) {
        CoreOn c;
        // One slot more than requested, filled with -1, reveals a write past the last sample.
        std::vector<SfbPoint> out(size_t(k.n) + 1, SfbPoint{ -1, -1 });
        SfbSampleCurve(&c.core, line, out.data(), k.n);
        for (int32_t j = 0; j < k.n; ++j) {
            EXPECT_EQ(out[size_t(j)].x, k.xs[size_t(j)]) << k.n << " " << j;
            EXPECT_EQ(out[size_t(j)].y, 0);
        }
        EXPECT_EQ(out[size_t(k.n)].x, -1) << "nothing beyond n";
        EXPECT_EQ(c.alloc.live, 0);
        EXPECT_EQ(c.alloc.damaged, 0);
    }
    // Nothing is written for zero length, n = 0 or a refused list.
    const SfbPoint still[4] = { { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 } };
    CoreOn c;
    SfbPoint out[3] = { { -1, -1 }, { -1, -1 }, { -1, -1 } };
    SfbSampleCurve(&c.core, still, out, 3);
    SfbSampleCurve(&c.core, line, out, 0);
    c.alloc.refuseAt = c.alloc.requests + 1;
    SfbSampleCurve(&c.core, line, out, 3);
    // The calls are not asked for a result, so the untouched -1 values are what shows that nothing
    // was done.
    for (const SfbPoint& p : out)
        EXPECT_EQ(p.x, -1);
    EXPECT_EQ(c.alloc.live, 0);
}

TEST(SfbCurves, ContourPointsFollowTheEyeLine)
{
    struct Case {
        double degrees;
    } cases[] = { { 0 }, { 30 } };
    for (const Case& k : cases) {
        const double r = k.degrees * M_PI / 180;
        const double co = std::cos(r), si = std::sin(r);
        const double ox = 400, oy = 300;
        // Place a point at offset (u, v) of the eye-line frame around the origin.
        auto at = [&](double u, double v) {
            // Turns the offset by the case's angle and rounds to whole pixels. At 30 degrees the
            // offset (100, 0) becomes (487, 350).
            return SfbPoint{ int32_t(std::lround(ox + u * co - v * si)), int32_t(std::lround(oy + u * si + v * co)) };
        };
        // Points are stored as x, y pairs, with point i at 2 * i and 2 * i + 1. The function reads
        // four of them here and writes its results into the same array.
        std::vector<int32_t> lm(2 * 251, 0);
        auto set = [&](int i, SfbPoint p) {
            lm[size_t(2 * i)] = p.x;
            lm[size_t(2 * i + 1)] = p.y;
        };
        auto get = [&](int i) { return SfbPoint{ lm[size_t(2 * i)], lm[size_t(2 * i + 1)] }; };
        set(15, at(0, 0));
        set(12, at(100, 0));
        set(18, at(200, 0));
        set(21, at(300, 0));
        SfbDeriveContourPoints(lm.data());

        const SfbPoint p15 = get(15), p12 = get(12), p18 = get(18), p21 = get(21);
        // The lengths are taken from the rounded points, as integers. At 30 degrees the
        // differences are 87 and 50, and the root of 10069 is cut to 100, the same as for the
        // level line.
        const int64_t l = SfbIsqrt32(uint32_t((p12.x - p15.x) * (p12.x - p15.x) + (p12.y - p15.y) * (p12.y - p15.y)));
        const int64_t L = SfbIsqrt32(uint32_t((p21.x - p18.x) * (p21.x - p18.x) + (p21.y - p18.y) * (p21.y - p18.y)));
        // Offsets are percentages of the eye-line length, cut towards zero. A length of 100 gives
        // -23, -58 and 35.
        const int64_t m = -23 * l / 100, rr = -58 * l / 100, q = 35 * l / 100;
        const int64_t G = -58 * L / 100, I = 23 * L / 100, Q35 = 35 * L / 100;
        // Works with the true angle and without rounding, which is why the comparison allows 1
        // pixel. For point 112 at 30 degrees the offset (-23, -58) leads to about (409.1, 238.3).
        auto turned = [&](SfbPoint p, double u, double v) { return std::make_pair(p.x + u * co - v * si, p.y + u * si + v * co); };
        struct Expect {
            int index;
            std::pair<double, double> at;
        } expected[] = {
            { 112, turned(p15, double(m), double(rr)) }, { 119, turned(p12, 0, double(rr)) },
            { 120, turned(p15, double(m), 0) }, { 121, turned(p15, double(m), double(q)) },
            { 128, turned(p12, 0, double(q)) }, { 162, turned(p18, 0, double(G)) },
            { 169, turned(p21, double(I), double(G)) }, { 170, turned(p21, double(I), 0) },
            { 171, turned(p18, 0, double(Q35)) }, { 178, turned(p21, double(I), double(Q35)) },
        };
        for (const Expect& e : expected) {
            EXPECT_NEAR(get(e.index).x, e.at.first, 1.0) << k.degrees << " point " << e.index;
            EXPECT_NEAR(get(e.index).y, e.at.second, 1.0) << k.degrees << " point " << e.index;
        }
        if (k.degrees == 0) { // the level line gives the exact truncated offsets
            EXPECT_EQ(get(112).x, 400 - 23);
            EXPECT_EQ(get(112).y, 300 - 58);
            EXPECT_EQ(get(128).x, 500);
            EXPECT_EQ(get(128).y, 300 + 35);
        }
        // Each of these starts a row of eight points whose six inner ones divide the distance
        // evenly. On the level line points 112 and 119 are at x = 377 and 500, so a step is 123 /
        // 7 and point 113 belongs near 394.6.
        for (int first : { 112, 121, 162, 171 }) {
            const SfbPoint a = get(first), b = get(first + 7);
            for (int i = 0; i < 6; ++i) {
                EXPECT_NEAR(get(first + 1 + i).x, a.x + (b.x - a.x) * (i + 1) / 7.0, 1.0) << first + 1 + i;
                EXPECT_NEAR(get(first + 1 + i).y, a.y + (b.y - a.y) * (i + 1) / 7.0, 1.0) << first + 1 + i;
            }
        }
    }
}
