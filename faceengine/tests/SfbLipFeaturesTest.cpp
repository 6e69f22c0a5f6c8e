// Lip colour, lip liner and lip sharpening on drawn faces: their tables,
// the mouth boxes, the band of the liner, the statuses over several faces
// and which faces each feature takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CountingAllocator.h"
#include "FaceLandmarkFixture.h"
#include "GuardedImage.h"
#include "SfbCore.h"
#include "SfbLipColour.h"
#include "SfbLipContourBand.h"
#include "SfbLipLiner.h"
#include "SfbLipSharpen.h"
#include "SfbMaskReduction.h"
#include "SfbMouthWorkBox.h"
#include "SfbRegionMeasure.h"

namespace {

// Checks the lip features from the bottom up: first the pure helpers that build tables, boxes,
// thicknesses and statuses, then the band painter on a guarded mask, then the complete colour,
// liner and sharpen passes on drawn images. Both fixtures create a core on a counting allocator
// and release it before reading the counters, so a leaked block fails the test that caused it. For
// the pass tests, an image is painted and its bytes are saved, use() links the image and the face
// records to the core, and the pass runs on that core. The result is judged by its status, by the
// bytes that changed and by the guards round the image.
TEST(LipTables, WeightsFromStrength)
{
    // The expected values agree with a blend in 4096ths, (i * (4096 - a) + colour * a) / 4096,
    // with luma at half the weight. For a 3730 and colour 200, index 0 gives 200 * 3730 / 4096 =
    // 182, and luma with 1865 gives 91. Strength 0 must leave a table as the identity, hence 77 to
    // 77.
    struct Case {
        int32_t strength;
        uint8_t colour[3];
        int table; // 0 luma, 1 Cb, 2 Cr
        int index;
        int expected;
    } cases[] = {
        { 140, { 16, 200, 128 }, 1, 100, 150 }, // a 2048
        { 140, { 200, 128, 128 }, 0, 100, 125 }, // aY 1024
        { 255, { 16, 200, 128 }, 1, 0, 182 }, // a 3730
        { 255, { 200, 128, 128 }, 0, 0, 91 }, // aY 1865
        { 255, { 16, 128, 60 }, 2, 255, 77 },
        { 1, { 16, 255, 0 }, 2, 255, 254 }, // a 14
        { 0, { 16, 255, 0 }, 1, 77, 77 },
    };
    for (const Case& c : cases) {
        uint8_t t[3][256];
        SfbBuildLipColourTables(c.strength, c.colour, t[0], t[1], t[2]);
        EXPECT_EQ(t[c.table][c.index], c.expected) << c.strength << " table " << c.table << " at " << c.index;
        // Whatever the weight, an entry must lie between its index and the target colour, so a
        // rounding slip or a wrapped byte shows up at indices the cases above do not name.
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(t[k][i] >= std::min<int>(i, c.colour[k]) && t[k][i] <= std::max<int>(i, c.colour[k]))
                    << k << " " << i;
    }
}

// A mouth whose twelve landmarks span [x, x + w] x [y, y + h].
std::vector<int32_t> mouthSpan(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Room for 251 x, y pairs. Points other than 32 to 43 stay at (0, 0), so a box that took in
    // any other landmark would be pulled to the origin.
    std::vector<int32_t> p(2 * 251, 0);
    for (int i = 32; i <= 43; ++i) {
        // The division by 11 is exact at both ends: point 32 lands on x and point 43 on x + w. Odd
        // points sit on the bottom row and even ones on the top, so the span is exact though the
        // points trace no real lip outline.
        p[size_t(2 * i)] = x + w * (i - 32) / 11;
        p[size_t(2 * i + 1)] = y + (i % 2 ? h : 0);
    }
    return p;
}

TEST(MouthWorkBox, GrownByAFifthEvenAndInsideTheImage)
{
    // bw and bh count both end pixels and only the part inside the image. In the first row 81 / 5
    // = 16 moves x from 400 to 384, and 81 + 32 = 113 is cut to the even 112. Likewise 31 / 5 = 6
    // gives y 594 and a height of 43, cut to 42.
    struct Case {
        int32_t x, y, w, h, W, H;
        int32_t bw, bh;
        SfbBox work;
    } cases[] = {
        { 400, 600, 80, 30, 2000, 2000, 81, 31, { 384, 594, 112, 42 } },
        { 401, 601, 80, 30, 2000, 2000, 81, 31, { 384, 594, 112, 42 } }, // 385, 595 rounded down
        { 950, 100, 150, 40, 1000, 1000, 51, 41, { 940, 92, 60, 56 } }, // past the right edge
        { -30, -10, 100, 50, 1000, 1000, 71, 41, { 0, 0, 98, 56 } }, // past the top left
    };
    // In the last row the mouth is first cut to 0 .. 70, 71 wide, and a fifth is 14. The left edge
    // stops at 0, yet the width is still 71 + 28 = 99, cut to 98. In the third row the image ends
    // the box instead: 1000 - 940 = 60.
    for (const Case& c : cases) {
        const std::vector<int32_t> p = mouthSpan(c.x, c.y, c.w, c.h);
        const SfbMouthBounds b = SfbMouthWorkBox(p.data(), c.W, c.H);
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(b.width, c.bw);
        EXPECT_EQ(b.height, c.bh);
        EXPECT_EQ(b.work.x, c.work.x);
        EXPECT_EQ(b.work.y, c.work.y);
        EXPECT_EQ(b.work.width, c.work.width);
        EXPECT_EQ(b.work.height, c.work.height);
        // The even rounding and the growth must both leave the box within the image, because a box
        // that ran past it would address pixels that do not exist.
        EXPECT_LE(b.work.x + b.work.width, c.W);
        EXPECT_LE(b.work.y + b.work.height, c.H);
    }
}

TEST(LipStatus, FaceResultsFoldIntoTheFeatureStatus)
{
    // In these rows a later OK or error replaces the status, while SFB_NOTHING_TO_DO leaves an
    // earlier OK standing but does replace an earlier error. The order of the faces therefore
    // matters: out of memory followed by OK ends as OK, and the reverse ends as out of memory.
    struct Case {
        SfbResult start;
        std::vector<SfbResult> faces;
        SfbResult expected;
    } cases[] = {
        { SFB_NOTHING_TO_DO, { SFB_ERR_INVALID_ARGUMENT, SFB_NOTHING_TO_DO }, SFB_NOTHING_TO_DO },
        { SFB_NOTHING_TO_DO, { SFB_OK, SFB_NOTHING_TO_DO }, SFB_OK },
        { SFB_NOTHING_TO_DO, { SFB_ERR_OUT_OF_MEMORY, SFB_OK }, SFB_OK },
        { SFB_NOTHING_TO_DO, { SFB_OK, SFB_ERR_OUT_OF_MEMORY }, SFB_ERR_OUT_OF_MEMORY },
        { SFB_NOTHING_TO_DO, {}, SFB_NOTHING_TO_DO },
        { SFB_OK, { SFB_ERR_OUT_OF_MEMORY, SFB_OK }, SFB_OK },
        { SFB_OK, { SFB_ERR_OUT_OF_MEMORY }, SFB_ERR_OUT_OF_MEMORY },
        { SFB_OK, { SFB_NOTHING_TO_DO }, SFB_OK },
        { SFB_OK, {}, SFB_OK },
    };
    // The start value is part of the rule: with no faces it comes back unchanged, and starting
    // from SFB_OK a lone face with nothing to do still reports OK.
    for (const Case& c : cases) {
        SfbResult s = c.start;
        for (SfbResult r : c.faces)
            s = SfbLipStatusAfterFace(s, r);
        EXPECT_EQ(s, c.expected) << "start " << c.start << ", " << c.faces.size() << " faces";
    }
}

TEST(LipLinerGeometry, ReductionThicknessAndMaskBox)
{
    // Image size and lip extent each ask for a factor and the larger one wins. 4096 x 4096 is
    // still 2 and two more columns make it 4. On a small image extent 99 gives 1, 100 gives 2 and
    // 200 gives 4, while 6000 x 4000 stays at 4 even for an extent of 10.
    struct Factor {
        uint32_t w, h, extent, f;
    } factors[] = { { 4096, 4096, 0, 2 }, { 4098, 4096, 0, 4 }, { 1000, 1000, 150, 2 }, { 1000, 1000, 99, 1 },
        { 1000, 1000, 100, 2 }, { 1000, 1000, 199, 2 }, { 1000, 1000, 200, 4 }, { 6000, 4000, 10, 4 },
        { 6000, 4000, 300, 4 } };
    for (const Factor& c : factors)
        EXPECT_EQ(SfbMaskReductionFactor(c.w, c.h, c.extent), c.f) << c.w << " x " << c.h << ", " << c.extent;

    // The fixture's upper lip runs from x 100 to 160, hence the extent of 60.
    FaceLandmarkFixture open;
    EXPECT_EQ(SfbUpperLipExtent(open.points.data()), 60u);
    // Means (130, 149) and (130, 174): d 25.
    EXPECT_EQ(SfbLipLinerThickness(open.points.data(), 1), 2u);
    // The same lip distance at half scale gives half the thickness, so the liner keeps its width
    // relative to the face once the mask is scaled back.
    EXPECT_EQ(SfbLipLinerThickness(open.points.data(), 2), 1u);
    FaceLandmarkFixture closed;
    // Points 40, 41 and 42 take the heights of 36, 35 and 34, which closes the gap between the
    // lips. The thickness must then stop at 1, since a liner of 0 would vanish.
    for (int i = 40; i <= 42; ++i)
        closed.set(i, closed.x(i), closed.y(76 - i));
    EXPECT_EQ(SfbLipLinerThickness(closed.points.data(), 1), 1u);

    // 80 x 30 at (400, 600): x0 400, w 81 at F 2 gives 200, 40 and 1/5 of it.
    const std::vector<int32_t> p = mouthSpan(400, 600, 80, 30);
    const SfbMouthBounds b = SfbMouthWorkBox(p.data(), 2000, 2000);
    // The mask box is worked out from the mouth bounds at the reduced scale and is not the work
    // box halved. Halving 384, 594, 112, 42 would give y 297 and height 21, where 298 and 18 are
    // expected.
    const SfbBox m = SfbLipLinerMaskBox(b, 2, 2000, 2000);
    EXPECT_EQ(m.x, 192);
    EXPECT_EQ(m.y, 298);
    EXPECT_EQ(m.width, 56);
    EXPECT_EQ(m.height, 18);
    const SfbBox edge = SfbLipLinerMaskBox(SfbMouthWorkBox(mouthSpan(950, 100, 150, 40).data(), 1000, 1000), 2, 1000, 1000);
    // A 1000 pixel wide image has a 500 pixel wide mask at factor 2, so the box has to end there
    // although the mouth runs on to x 1100.
    EXPECT_LE(edge.x + edge.width, 500);
}

// The band painted into a guarded grey mask.
class LipBand : public ::testing::Test {
protected:
    CountingAllocator allocator;
    SfbCore* core = nullptr;

    void SetUp() override { ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK); }
    void TearDown() override
    {
        // The core's own blocks come from this allocator, so the counters mean something only
        // after the release.
        core->ops->Release(core);
        EXPECT_EQ(allocator.live.load(), 0);
        EXPECT_EQ(allocator.damaged.load(), 0);
    }
    // Returns the positions holding 255 along one line: the rows of column at when column is true,
    // otherwise the columns of row at. It also fails on any value besides 0 and 255, since the
    // band has no soft edge.
    static std::vector<int32_t> painted(GuardedImage& g, int32_t at, bool column)
    {
        std::vector<int32_t> out;
        const int32_t n = int32_t(column ? g.image.height : g.image.width);
        for (int32_t q = 0; q < n; ++q) {
            const uint8_t v = column ? g.at(0, size_t(at), size_t(q)) : g.at(0, size_t(q), size_t(at));
            EXPECT_TRUE(v == 0 || v == 255);
            if (v == 255)
                out.push_back(q);
        }
        return out;
    }
    // Counts the painted pixels of the whole mask, so a test can tell an empty mask from a painted
    // one without knowing the band's shape.
    static int64_t count(GuardedImage& g)
    {
        int64_t n = 0;
        for (uint32_t y = 0; y < g.image.height; ++y)
            for (uint32_t x = 0; x < g.image.width; ++x)
                n += g.at(0, x, y) == 255;
        return n;
    }
};

TEST_F(LipBand, LiesInsideBothCurvesInEveryOrientation)
{
    // The fixture's wide mouth: at column 130 the upper lip is at 150, the
    // lower at 175, so t 3 gives rows 150 .. 152 and 172 .. 174. Upside
    // down and turned a quarter the lips meet the line at 144 and 169.
    struct Case {
        // lo is inclusive and hi exclusive. The turned cases allow one pixel of rounding on either
        // side of the lips, 143 and 169, while the upright one allows row 149 but not row 175
        // itself.
        const char* name;
        int turn; // 0 upright, 180 upside down, 90 a quarter turn (tall)
        int32_t line;
        std::vector<int32_t> expected;
        int32_t lo, hi;
    } cases[] = {
        { "upright", 0, 130, { 150, 151, 152, 172, 173, 174 }, 149, 175 },
        { "upside down", 180, 259 - 130, { 144, 145, 146, 166, 167, 168 }, 143, 170 },
        { "tall", 90, 130, { 144, 145, 146, 166, 167, 168 }, 143, 170 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaceLandmarkFixture f;
        for (int i = 32; i <= 43; ++i) {
            // Both coordinates are read before the point is written, because the quarter turn
            // swaps them. Upright y 150 becomes 319 - 150 = 169 and y 175 becomes 144, which is
            // why the turned cases expect the lips there.
            const int32_t x = f.x(i), y = f.y(i);
            if (c.turn == 180)
                f.set(i, 259 - x, 319 - y);
            else if (c.turn == 90)
                f.set(i, 319 - y, x);
        }
        GuardedImage mask(GT_GREY8, 320, 320);
        ASSERT_EQ(SfbPaintLipContourBand(core, f.points.data(), 1, 3, &mask.image), SFB_OK);
        EXPECT_TRUE(mask.intact());
        // The line has to cross both lips: a column for the wide mouths, a row for the tall one.
        const std::vector<int32_t> across = painted(mask, c.line, c.turn != 90);
        for (int32_t e : c.expected)
            EXPECT_TRUE(std::find(across.begin(), across.end(), e) != across.end()) << e;
        for (int32_t q : across)
            EXPECT_TRUE(q >= c.lo && q < c.hi) << q;
        // The checks above look at a single line; this one makes sure the band also runs along the
        // lips.
        EXPECT_GT(count(mask), 100);
    }
}

TEST_F(LipBand, EqualExtentsAreTakenAsATallMouth)
{
    // 32 above 38; the upper lip bulges right to 190, the lower left to 100:
    // both extents of 32 .. 38 are 60.
    FaceLandmarkFixture f;
    // Listed in order from landmark 32 to 43. From 32 to 38, x spans 130 to 190 and y spans 100 to
    // 160. Each lip leaves x 130 and comes back to it, so a curve of y over x would have two
    // values per column, while x over y has one per row.
    const int32_t pts[12][2] = { { 130, 100 }, { 150, 110 }, { 175, 120 }, { 190, 130 }, { 175, 140 }, { 150, 150 },
        { 130, 160 }, { 115, 150 }, { 105, 140 }, { 100, 130 }, { 105, 120 }, { 115, 110 } };
    for (int i = 0; i < 12; ++i)
        f.set(32 + i, pts[i][0], pts[i][1]);
    GuardedImage mask(GT_GREY8, 256, 256);
    ASSERT_EQ(SfbPaintLipContourBand(core, f.points.data(), 1, 3, &mask.image), SFB_OK);
    EXPECT_TRUE(mask.intact());
    // Row 130 meets the lips at their widest, x 100 at point 41 and x 190 at point 35. Three
    // pixels inward from each give 100 .. 102 and 187 .. 189.
    const std::vector<int32_t> row = painted(mask, 130, false);
    for (int32_t e : { 100, 101, 102, 187, 188, 189 })
        EXPECT_TRUE(std::find(row.begin(), row.end(), e) != row.end()) << e;
    for (int32_t q : row)
        EXPECT_TRUE(q >= 99 && q <= 190) << q;
}

TEST_F(LipBand, CornersCloseCurvesClampedRowsAndClippedRuns)
{
    // Only the sign of lowerLift is read: a negative value replaces the heights of both lips. The
    // shifts move the fixture's mouth, x 100 .. 160 and at column 130 y 150 .. 175, towards or
    // over an edge of the mask.
    struct Case {
        const char* name;
        int32_t shiftX, shiftY;
        int32_t lowerLift; // moves the lower lip up onto the upper one
        uint32_t maskW, maskH, factor, t;
        bool paints;
    } cases[] = {
        { "curves a pixel apart", 0, 0, -1, 320, 240, 1, 3, false },
        { "near the top", 0, -152, 0, 320, 240, 1, 3, true },
        { "near the bottom", 0, 75, 0, 320, 240, 1, 3, true },
        { "at the left edge", -110, 0, 0, 320, 240, 1, 4, true },
        { "past the left edge", -130, 0, 0, 320, 240, 1, 6, true },
        { "past the right edge", 190, 0, 0, 320, 240, 1, 6, true },
        { "past every edge", 600, 600, 0, 320, 240, 1, 6, false },
        { "mask two rows high", 0, -150, 0, 320, 2, 1, 3, false },
        { "at half size", 0, 0, 0, 160, 120, 2, 2, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaceLandmarkFixture f;
        // The shift is in image pixels, before the painter divides by the factor. At -110 the
        // mouth spans x -10 .. 50, and at 190 it spans 290 .. 350 in a mask 320 wide.
        for (int i = 32; i <= 43; ++i)
            f.set(i, f.x(i) + c.shiftX, f.y(i) + c.shiftY);
        if (c.lowerLift < 0) // a flat upper lip at 150, the lower one a pixel under it
            for (int i = 32; i <= 43; ++i)
                f.set(i, f.x(i), i <= 38 ? 150 : 151);
        GuardedImage mask(GT_GREY8, c.maskW, c.maskH);
        ASSERT_EQ(SfbPaintLipContourBand(core, f.points.data(), c.factor, c.t, &mask.image), SFB_OK);
        EXPECT_TRUE(mask.intact()) << "a write outside the mask";
        EXPECT_EQ(count(mask) > 0, c.paints);
        const int32_t Hm = int32_t(c.maskH);
        // Rows are kept to 1 .. Hm - 3, so the first row and the last two stay empty even when the
        // mouth reaches them. A mask two rows high has no such row, which is why that case paints
        // nothing.
        if (Hm >= 3) {
            EXPECT_TRUE(painted(mask, 0, false).empty());
            EXPECT_TRUE(painted(mask, Hm - 1, false).empty());
            EXPECT_TRUE(painted(mask, Hm - 2, false).empty());
        }
        // Moved up by 152 the upper lip stands at -2 in the middle; its run is held at row 1 and
        // not dropped.
        if (c.shiftY == -152) {
            EXPECT_FALSE(painted(mask, 1, false).empty());
        }
        // Moved down by 75 the lower lip stands at row 250 of 240, and the band is held at row
        // 237, the last one allowed.
        if (c.shiftY == 75) {
            EXPECT_FALSE(painted(mask, Hm - 3, false).empty());
        }
        // Columns have no such margin: a run cut by the left or right side is painted right up to
        // column 0 or the last column.
        if (c.shiftX == -110 || c.shiftX == -130) {
            EXPECT_FALSE(painted(mask, 0, true).empty());
        }
        if (c.shiftX == 190) {
            EXPECT_FALSE(painted(mask, int32_t(c.maskW) - 1, true).empty());
        }
    }
}

TEST(LipBandKnots, RepeatedKnotsMoveOnAndCurvesSort)
{
    // Knots after scaling (index 0 unused); values travel with their knots.
    struct Case {
        // The result has to increase strictly, since a spline divides by the gap between
        // neighbouring knots and two equal ones would give a zero divisor.
        std::vector<int64_t> k, expectedK, expectedV;
    } cases[] = {
        { { 0, 55, 55, 60 }, { 0, 55, 56, 60 }, { 0, 1, 2, 3 } },
        { { 0, 55, 55, 56 }, { 0, 55, 56, 57 }, { 0, 1, 2, 3 } }, // 56 taken: on to 57
        { { 0, 70, 55, 55 }, { 0, 55, 56, 70 }, { 0, 2, 3, 1 } }, // an upside-down curve sorts
    };
    for (const Case& c : cases) {
        // v starts as each knot's own index, so the output shows where every value went. In the
        // last case 70 moves to the end with its value 1, and the two 55s keep their order as 2
        // and 3 before the second becomes 56.
        std::vector<int64_t> k = c.k, v = { 0, 1, 2, 3 };
        SfbPrepareSplinePoints(k.data(), v.data(), 3);
        EXPECT_EQ(k, c.expectedK);
        EXPECT_EQ(v, c.expectedV);
    }
}

TEST_F(LipBand, RefusedSplineScratchPaintsNothing)
{
    FaceLandmarkFixture f;
    GuardedImage mask(GT_GREY8, 320, 240);
    for (int refuse = 1; refuse <= 2; ++refuse) {
        // The target is counted from the requests made so far, so refuse 1 fails the painter's
        // first request and refuse 2 lets that one through and fails the second. In the second
        // round the block already granted must be given back, which TearDown checks.
        allocator.refuseAt = allocator.requests.load() + refuse;
        EXPECT_EQ(SfbPaintLipContourBand(core, f.points.data(), 1, 3, &mask.image), SFB_ERR_OUT_OF_MEMORY);
        EXPECT_EQ(count(mask), 0);
    }
    allocator.refuseAt = 0;
    // Refusals are switched off first, so these two results come from the null core and the zero
    // factor alone.
    EXPECT_EQ(SfbPaintLipContourBand(nullptr, f.points.data(), 1, 3, &mask.image), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbPaintLipContourBand(core, f.points.data(), 0, 3, &mask.image), SFB_ERR_INVALID_ARGUMENT);
}

TEST(LipSharpenSettings, LevelsDivisorsAndPackedMaskRows)
{
    // The level falls as the strength rises, in step with 209 - 60 * strength / 255 in whole
    // numbers: 128 takes off 30 and 255 takes off 60. The divisors are 96 divided by the type.
    EXPECT_EQ(SfbLipSharpenLevel(1), 209);
    EXPECT_EQ(SfbLipSharpenLevel(128), 179);
    EXPECT_EQ(SfbLipSharpenLevel(255), 149);
    EXPECT_EQ(SfbLipSharpenDivisor(1), 96u);
    EXPECT_EQ(SfbLipSharpenDivisor(2), 48u);
    EXPECT_EQ(SfbLipSharpenDivisor(3), 32u);

    CountingAllocator allocator;
    // Rows that already lie end to end are handed back in place with copy left null; padded rows
    // have to be gathered into a new block, which the caller owns.
    for (bool pad : { false, true }) {
        GuardedImage mask(GT_GREY8, 9, 4, pad);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 9; ++x)
                mask.at(0, x, y) = uint8_t(10 * y + x);
        // Columns stop at 8, so 10 * y + x differs for every pixel and a row read with the wrong
        // stride cannot match by chance.
        uint8_t* copy = nullptr;
        const uint8_t* rows = SfbPackedMaskRows(allocator.get(), &mask.image, &copy);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(copy != nullptr, pad);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 9; ++x)
                ASSERT_EQ(rows[y * 9 + x], 10 * y + x) << x << ", " << y;
        // Freed only after the rows are read, because in the padded run they may lie in this
        // block.
        SfbFree(allocator.get(), copy);
    }
    EXPECT_EQ(allocator.live.load(), 0);
}

// A core over a guarded image with hand-made region records: textured
// luma, lips in a dull red inside the fixture's outer contour.
class LipPasses : public ::testing::Test {
protected:
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    // The core holds plain pointers into regions, and each record points into the matching entry
    // of faces, so neither vector may be resized between use() and the end of a pass.
    std::vector<SfbFaceRegions> regions;
    std::vector<FaceLandmarkFixture> faces;

    void SetUp() override { ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK); }
    void TearDown() override
    {
        // The records belong to the fixture's vector and not to the core's allocator, so they are
        // detached before the core is released.
        core->faceRegions = nullptr;
        core->faceRegionCount = 0;
        core->ops->Release(core);
        EXPECT_EQ(allocator.live.load(), 0);
        EXPECT_EQ(allocator.damaged.load(), 0);
    }
    static void paint(GuardedImage& g)
    {
        const GT_IMAGE& im = g.image;
        const bool packed = im.format == GT_YUYV || im.format == GT_UYVY;
        for (uint32_t y = 0; y < im.height; ++y)
            for (uint32_t x = 0; x < im.width; ++x) {
                // The lip rectangle is darker and redder than the skin: luma 90 .. 138 against 130
                // .. 178, Cr 170 against 140. The five-step pattern in the luma gives the
                // sharpening some detail to work on.
                const bool lips = x >= 100 && x <= 160 && y >= 149 && y <= 175;
                const uint8_t Y = uint8_t(90 + ((x * 7 + y * 13) % 5) * 12 + (lips ? 0 : 40));
                const uint8_t cb = lips ? 118 : 110, cr = lips ? 170 : 140;
                if (packed) {
                    const bool yuyv = im.format == GT_YUYV;
                    // For packed formats the column given to at() is a byte position. Pixel 5 in
                    // YUYV has its luma at byte 10 and, being odd, a Cr at byte 11; UYVY swaps the
                    // two bytes.
                    g.at(0, 2 * x + (yuyv ? 0 : 1), y) = Y;
                    g.at(0, 2 * x + (yuyv ? 1 : 0), y) = x % 2 ? cr : cb;
                } else {
                    g.at(0, x, y) = Y;
                    // Chroma is written only at pixels that fall on a sample: every pixel for
                    // 4:4:4, every second column for 4:2:2, and every second row as well for
                    // 4:2:0.
                    const uint32_t sx = im.format == GT_YUV444_P3 ? 1 : 2, sy = im.format == GT_YUV420_P3 ? 2 : 1;
                    if (x % sx == 0 && y % sy == 0) {
                        g.at(1, x / sx, y / sy) = cb;
                        g.at(2, x / sx, y / sy) = cr;
                    }
                }
            }
    }
    void use(GuardedImage& g, int faceCount)
    {
        // Must run before each pass on a new image, which has to outlive that pass. It rebuilds
        // all the records and settings, so a test makes its own changes afterwards or they are
        // lost.
        core->image = g.image;
        core->sourceWidth = int32_t(g.image.width);
        core->sourceHeight = int32_t(g.image.height);
        // Both vectors get their final size before any address is taken, because a later
        // reallocation would leave the records pointing at freed landmarks.
        faces.assign(size_t(faceCount), FaceLandmarkFixture());
        regions.assign(size_t(faceCount), SfbFaceRegions{});
        for (int i = 0; i < faceCount; ++i) {
            regions[size_t(i)].coreFace = faces[size_t(i)].face;
            regions[size_t(i)].coreFace.landmarks = faces[size_t(i)].points.data();
            regions[size_t(i)].valid = 1;
            regions[size_t(i)].shapeOk = 1;
        }
        core->faceRegions = regions.data();
        core->faceRegionCount = faceCount;
        core->feature0800Strength = 255;
        core->feature2000Strength = 255;
        core->lipSharpenStrength = 255;
        core->settings.lipstickColour[0] = 80;
        core->settings.lipstickColour[1] = 100;
        core->settings.lipstickColour[2] = 230;
        std::memcpy(core->settings.liplinerColour, core->settings.lipstickColour, 3);
        // Type 3 gives a window wide enough to change the small fixture mouth; with type 1 the
        // sharpening cases would see no change.
        core->settings.lipSharpenType = 3;
    }
    // Moves face i's mouth entirely past the image's right edge.
    void offImage(int i)
    {
        // The records already point at these landmarks, so moving them in place is enough. x 100
        // .. 160 becomes 1100 .. 1160, far outside the 320 pixel wide test image.
        for (int p = 32; p <= 43; ++p)
            faces[size_t(i)].set(p, faces[size_t(i)].x(p) + 1000, faces[size_t(i)].y(p));
    }
};

using Pass = SfbResult (*)(SfbCore*);

// Every byte of every plane, for comparing runs.
std::vector<uint8_t> bytesOf(GuardedImage& g)
{
    std::vector<uint8_t> out;
    // Whole plane buffers are taken, guard bytes included, so a stray write outside the picture
    // also counts as a difference.
    for (const GuardedImage::Plane& p : g.planes)
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    return out;
}

TEST_F(LipPasses, StatusesOverFacesAndWhichFacesEachFeatureTakes)
{
    // With the eye boxes emptied the three features part ways: colour skips the face and reports
    // nothing to do, sharpen reports OK without changing a byte, and the liner still draws. With
    // two faces the later result decides the status, but what was painted on a good first face
    // stays.
    struct Case {
        const char* name;
        Pass pass;
        int faces;
        int offImageFace; // -1 none
        bool clearEyes; // of every face
        SfbResult expected;
        bool changes;
    } cases[] = {
        { "colour, no regions", SfbLipColourPass, 0, -1, false, SFB_NOTHING_TO_DO, false },
        { "liner, no regions", SfbLipLinerPass, 0, -1, false, SFB_NOTHING_TO_DO, false },
        { "sharpen, no regions", SfbLipSharpenPass, 0, -1, false, SFB_NOTHING_TO_DO, false },
        { "colour, one face", SfbLipColourPass, 1, -1, false, SFB_OK, true },
        { "liner, one face", SfbLipLinerPass, 1, -1, false, SFB_OK, true },
        { "sharpen, one face", SfbLipSharpenPass, 1, -1, false, SFB_OK, true },
        { "colour, eyes cleared", SfbLipColourPass, 1, -1, true, SFB_NOTHING_TO_DO, false },
        { "sharpen, eyes cleared", SfbLipSharpenPass, 1, -1, true, SFB_OK, false },
        { "liner, eyes cleared", SfbLipLinerPass, 1, -1, true, SFB_OK, true },
        { "colour, failing then good", SfbLipColourPass, 2, 0, false, SFB_OK, true },
        { "colour, good then failing", SfbLipColourPass, 2, 1, false, SFB_ERR_INVALID_ARGUMENT, true },
        { "liner, good then failing", SfbLipLinerPass, 2, 1, false, SFB_ERR_INVALID_ARGUMENT, true },
        { "sharpen, failing then good", SfbLipSharpenPass, 2, 0, false, SFB_OK, true },
        { "sharpen, only face failing", SfbLipSharpenPass, 1, 0, false, SFB_ERR_INVALID_ARGUMENT, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedImage g(GT_YUV420_P3, 320, 240);
        paint(g);
        const std::vector<uint8_t> before = bytesOf(g);
        use(g, c.faces);
        if (c.offImageFace >= 0)
            offImage(c.offImageFace);
        // Done after use(), which would otherwise put the eye boxes back.
        for (SfbFaceRegions& r : regions)
            if (c.clearEyes)
                r.coreFace.eyeBox1 = r.coreFace.eyeBox2 = SfbBox{};
        EXPECT_EQ(c.pass(core), c.expected);
        EXPECT_TRUE(g.intact());
        EXPECT_EQ(bytesOf(g) != before, c.changes);
        // Nothing outside the fixture mouth's work box (88 .. 172, 144 .. 180).
        GuardedImage untouched(GT_YUV420_P3, 320, 240);
        paint(untouched);
        // The limits follow from a mouth 61 x 27 at (100, 149): 61 / 5 = 12 gives x 88 and 61 + 24
        // = 85, cut to 84; 27 / 5 = 5 gives y 144 and 37, cut to 36. Only the luma plane is
        // compared.
        for (uint32_t y = 0; y < 240; ++y)
            for (uint32_t x = 0; x < 320; ++x)
                if (x < 88 || x >= 172 || y < 144 || y >= 180) {
                    ASSERT_EQ(g.at(0, x, y), untouched.at(0, x, y)) << x << ", " << y;
                }
    }
}

TEST_F(LipPasses, RefusedBuffersEndFacesWithTheirOwnResult)
{
    // refuse counts the requests made by the pass itself, so it depends on the order in which each
    // pass allocates. Adding or moving an allocation in a pass means renumbering these rows.
    struct Case {
        const char* name;
        Pass pass;
        int refuse; // the n-th request of the pass
        SfbResult expected;
    } cases[] = {
        { "colour table", SfbLipColourPass, 2, SFB_ERR_OUT_OF_MEMORY },
        { "liner list", SfbLipLinerPass, 1, SFB_ERR_OUT_OF_MEMORY },
        { "liner mask", SfbLipLinerPass, 2, SFB_ERR_OUT_OF_MEMORY },
        { "sharpen list", SfbLipSharpenPass, 1, SFB_ERR_OUT_OF_MEMORY },
        { "sharpen mouth mask", SfbLipSharpenPass, 2, SFB_ERR_OUT_OF_MEMORY },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedImage g(GT_YUV420_P3, 320, 240);
        paint(g);
        const std::vector<uint8_t> before = bytesOf(g);
        use(g, 1);
        // The core holds blocks of its own, so the count is compared with the one just before the
        // pass and not with zero.
        const int live = allocator.live.load();
        allocator.refuseAt = allocator.requests.load() + c.refuse;
        EXPECT_EQ(c.pass(core), c.expected);
        allocator.refuseAt = 0;
        // A refused buffer has to end the face before its first pixel is written, so no
        // half-painted mouth is left behind.
        EXPECT_EQ(bytesOf(g), before);
        EXPECT_EQ(allocator.live.load(), live);
    }
}

TEST_F(LipPasses, SharpeningTypesAndSmallMouths)
{
    // The fixture's work box is 84 x 36: a window of 84 / 96 = 0 for type 1
    // leaves the image as it was, 84 / 32 = 2 for type 3 sharpens.
    struct Case {
        // Types outside 1 .. 3 are pulled to the nearer end and written back to the settings. Type
        // 2 gives a window of 84 / 48 = 1, which also leaves the image alone. Type 3 must stay
        // ahead of type 7, which is compared with its saved bytes.
        int32_t type;
        int32_t stored;
        bool changes;
    } cases[] = { { 0, 1, false }, { 1, 1, false }, { 2, 2, false }, { 3, 3, true }, { 7, 3, true } };
    std::vector<uint8_t> typeThree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        GuardedImage g(GT_YUV420_P3, 320, 240);
        paint(g);
        const std::vector<uint8_t> before = bytesOf(g);
        use(g, 1);
        core->settings.lipSharpenType = c.type;
        EXPECT_EQ(SfbLipSharpenPass(core), SFB_OK);
        EXPECT_EQ(core->settings.lipSharpenType, c.stored);
        EXPECT_EQ(bytesOf(g) != before, c.changes);
        if (c.type == 3)
            typeThree = bytesOf(g);
        if (c.type == 7) {
            EXPECT_EQ(bytesOf(g), typeThree);
        }
    }
}

TEST_F(LipPasses, PackedPairsTakeTheirOwnMaskSamplesAndKeepChroma)
{
    // The luma of packed 4:2:2 comes out as that of the planar 4:2:2 run,
    // whose every luma sample has its own mask sample.
    GuardedImage planar(GT_YUV422_P3, 320, 240);
    paint(planar);
    use(planar, 1);
    ASSERT_EQ(SfbLipSharpenPass(core), SFB_OK);
    for (uint32_t format : { GT_YUYV, GT_UYVY }) {
        SCOPED_TRACE(format);
        GuardedImage packed(format, 320, 240);
        paint(packed);
        GuardedImage original(format, 320, 240);
        paint(original);
        use(packed, 1);
        ASSERT_EQ(SfbLipSharpenPass(core), SFB_OK);
        EXPECT_TRUE(packed.intact());
        // Offset of the luma byte in a pixel's pair; 1 - luma is then the chroma byte, which
        // sharpening must leave untouched.
        const int luma = format == GT_YUYV ? 0 : 1;
        int64_t changed = 0;
        for (uint32_t y = 0; y < 240; ++y)
            for (uint32_t x = 0; x < 320; ++x) {
                ASSERT_EQ(packed.at(0, 2 * x + luma, y), planar.at(0, x, y)) << x << ", " << y;
                ASSERT_EQ(packed.at(0, 2 * x + 1 - luma, y), original.at(0, 2 * x + 1 - luma, y));
                changed += packed.at(0, 2 * x + luma, y) != original.at(0, 2 * x + luma, y);
            }
        // Without this, a pass that did nothing would satisfy both comparisons above.
        EXPECT_GT(changed, 200);
    }
}


// Over 4 megapixels the lip masks are made at half scale, (W / 2) x (H / 2)
// bytes; with the mouth on the last rows of an odd height and each block
// ending at a protected page, no feature reads past its mask.
TEST_F(LipPasses, MouthOnTheLastRowsOfAnOddHeightReadsNoMaskRowPastTheLast)
{
    const Pass passes[] = { SfbLipColourPass, SfbLipLinerPass };
    for (uint32_t format : { GT_YUYV, GT_UYVY, GT_YUV422_P3 })
        for (uint32_t H : { 1451u, 1453u }) {
            SCOPED_TRACE(testing::Message() << "format " << std::hex << format << std::dec << " height " << H);
            const uint32_t W = 2900;
            GuardedImage g(format, W, H);
            for (GuardedImage::Plane& p : g.planes)
                for (size_t y = 0; y < p.rows; ++y)
                    std::memset(p.bytes.data() + GuardedImage::kGuardBytes + y * p.stride, 128, p.rowBytes);
            use(g, 1);
            const int32_t down = int32_t(H) - 177; // the lower lip (y 175) on the second-last row
            // Landmarks the fixture leaves at (0, 0) are not moved, so they stay recognisable as
            // unset.
            for (int i = 0; i < 251; ++i)
                if (faces[0].x(i) || faces[0].y(i))
                    faces[0].set(i, faces[0].x(i), faces[0].y(i) + down);
            // The face and eye boxes move with the landmarks so that the face stays consistent;
            // the face box is then shortened to end at the image's last row.
            for (SfbBox* b : { &regions[0].coreFace.faceBox, &regions[0].coreFace.eyeBox1, &regions[0].coreFace.eyeBox2 })
                b->y += down;
            regions[0].coreFace.faceBox.height = std::min<int32_t>(regions[0].coreFace.faceBox.height,
                int32_t(H) - regions[0].coreFace.faceBox.y);
            // Switched on only round the passes, so it applies to the blocks they request. A read
            // past the end of a mask then stops the test at once instead of returning a stray
            // byte.
            allocator.endAtProtectedPage = true;
            for (Pass pass : passes)
                EXPECT_EQ(pass(core), SFB_OK);
            allocator.endAtProtectedPage = false;
            EXPECT_TRUE(g.intact());
            int64_t changed = 0;
            const int luma = format == GT_UYVY ? 1 : 0;
            const bool packed = format == GT_YUYV || format == GT_UYVY;
            // The moved mouth covers rows H - 28 to H - 2, so these 30 rows take in all of it. The
            // count rules out a pass that avoids the bad read by skipping the mouth.
            for (uint32_t y = H - 30; y < H; ++y)
                for (uint32_t x = 100; x <= 160; ++x)
                    changed += g.at(0, packed ? 2 * x + luma : x, y) != 128;
            EXPECT_GT(changed, 100) << "the lips on the last rows are painted";
        }
}

} // namespace
