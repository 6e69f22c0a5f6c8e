/*
 * Checks the region measurement code on synthetic data, where the right rows and columns are known
 * beforehand. MouthPatch builds the luma, chroma and traced curves that the mouth marker reads;
 * Records holds three faces whose inner lip points the measurement writes through their region
 * records. The SfbMeasure fixture makes a core on a CountingAllocator, whose live, requests and
 * refuseAt members let the tests look for leaks and make a chosen allocation fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CountingAllocator.h"
#include "FaceLandmarkFixture.h"
#include "SfbCore.h"
#include "SfbRegionMeasure.h"

namespace {

TEST(SfbResampleProfile, StretchesShrinksAndCopies)
{
    // The step through the source is source size over output size. Two values into four give
    // positions 0, 0.5, 1 and 1.5; the last lies past the final value and continues the slope,
    // hence 25. Four into two steps by 2 and picks 1 and 3.
    struct Case {
        std::vector<int32_t> source;
        std::vector<int32_t> expected;
    } cases[] = {
        { { 10, 20 }, { 10, 15, 20, 25 } },
        { { 1, 2, 3, 4 }, { 1, 3 } },
        { { 5, 6, 7 }, { 5, 6, 7 } },
        { { 42 }, { 42, 42, 42, 42, 42 } },
    };
    for (const Case& c : cases) {
        std::vector<int32_t> out(c.expected.size(), -1);
        SfbResampleProfile(c.source.data(), int32_t(c.source.size()), out.data(), int32_t(out.size()));
        EXPECT_EQ(out, c.expected) << c.source.size() << " -> " << c.expected.size();
    }
    // An output count of zero must leave the target unwritten.
    int32_t one = 3, untouched = -1;
    SfbResampleProfile(&one, 1, &untouched, 0);
    EXPECT_EQ(untouched, -1);
}

TEST(SfbMouthPatchStep, NearestPowerOfTwoOfTheLongSide)
{
    // The short side has no say: 6656 x 10 still gives 8. 1535 is one below 1.5 x 1024 and stays
    // at 1; 3583 is one below 3.5 x 1024 and stays at 2.
    struct Case {
        int32_t width, height, step;
    } cases[] = { { 800, 600, 1 }, { 1535, 900, 1 }, { 1600, 1200, 2 }, { 3000, 2000, 2 }, { 3583, 100, 2 },
        { 4000, 3000, 4 }, { 6656, 10, 8 } };
    for (const Case& c : cases)
        EXPECT_EQ(SfbMouthPatchStep(c.width, c.height), c.step) << c.width << " x " << c.height;
}

// A 40 x 30 mouth patch: bright chroma above and below a dark band in rows
// 12 .. 18, the traced contours at rows 5, 15 and 25 over columns 5 .. 34.
struct MouthPatch {
    static constexpr int W = 40, H = 30;
    std::vector<uint8_t> luma = std::vector<uint8_t>(W * H, 120);
    std::vector<uint8_t> chroma = std::vector<uint8_t>(W * H, 170);
    // The mask starts at 9, neither 0 nor 1, so a pixel the marker skipped shows up in the
    // comparison.
    std::vector<uint8_t> mask = std::vector<uint8_t>(W * H, 9);
    std::vector<int32_t> upper = std::vector<int32_t>(W, -1), lower = std::vector<int32_t>(W, -1);
    std::vector<int32_t> top = std::vector<int32_t>(W, 5), middle = std::vector<int32_t>(W, 15),
                         bottom = std::vector<int32_t>(W, 25);
    SfbFaceAnalysis analysis{};
    SfbBox box{ 0, 0, W, H };

    MouthPatch()
    {
        for (int r = 12; r <= 18; ++r)
            std::memset(&chroma[size_t(r * W)], 90, W);
        // The curves go in as top, bottom, middle, then the first and last column of the span.
        // They point into this object's own vectors, so refilling those in place changes what the
        // marker reads, but a copy of a MouthPatch would still point at the first object's curves.
        analysis.mouth = { top.data(), bottom.data(), middle.data(), 5, 34, W, W, 1 };
    }
    SfbResult run(SfbCore* core)
    {
        return SfbMarkMouthOpening(core, &box, { W, H }, luma.data(), chroma.data(), &analysis, mask.data(),
            upper.data(), lower.data());
    }
    int at(int r, int c) const { return mask[size_t(r * W + c)]; }
};

class SfbMeasure : public ::testing::Test {
protected:
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    void SetUp() override { ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK); }
    void TearDown() override
    {
        core->ops->Release(core);
        EXPECT_EQ(allocator.damaged.load(), 0);
    }
};

TEST_F(SfbMeasure, MouthOpeningMarksTheDarkBand)
{
    MouthPatch p;
    const int live = allocator.live.load();
    ASSERT_EQ(p.run(core), SFB_OK);
    EXPECT_EQ(allocator.live.load(), live);
    // The two lines are expected over the full patch width, beyond columns 5 .. 34 too, with one
    // row of tolerance outside the band. The mask must match exactly and stay inside the span: 7
    // rows of 30 columns, 210 pixels.
    for (int c = 0; c < MouthPatch::W; ++c) {
        EXPECT_GE(p.upper[size_t(c)], 11) << c;
        EXPECT_LE(p.upper[size_t(c)], 12) << c;
        EXPECT_GE(p.lower[size_t(c)], 18) << c;
        EXPECT_LE(p.lower[size_t(c)], 19) << c;
        for (int r = 0; r < MouthPatch::H; ++r) {
            const bool inBand = r >= 12 && r <= 18 && c >= 5 && c <= 34;
            EXPECT_EQ(p.at(r, c), inBand ? 1 : 0) << r << ", " << c;
        }
    }
}

TEST_F(SfbMeasure, MouthOpeningRefusals)
{
    {
        MouthPatch p; // a dark slit: every marked pixel is below the luma threshold
        std::fill(p.luma.begin(), p.luma.end(), 30);
        EXPECT_EQ(p.run(core), SFB_NOTHING_TO_DO);
        // A refusal still clears the mask: the 9 it started with is gone from the whole 1200
        // pixels.
        EXPECT_EQ(std::count(p.mask.begin(), p.mask.end(), 0), MouthPatch::W * MouthPatch::H);
    }
    {
        MouthPatch p; // a span of one column leaves seven pixels
        p.analysis.mouth.startColumn = 20;
        p.analysis.mouth.endColumn = 20;
        EXPECT_EQ(p.run(core), SFB_NOTHING_TO_DO);
    }
    MouthPatch p;
    EXPECT_EQ(SfbMarkMouthOpening(core, &p.box, { 40, 30 }, p.luma.data(), p.chroma.data(), &p.analysis, nullptr,
                  nullptr, nullptr),
        SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbMarkMouthOpening(core, &p.box, { 0, 30 }, p.luma.data(), p.chroma.data(), &p.analysis,
                  p.mask.data(), nullptr, nullptr),
        SFB_ERR_INVALID_ARGUMENT);
    // Lets the first request of the run through and refuses the second, so the memory already
    // granted has to be given back on the error path.
    allocator.refuseAt = allocator.requests + 2;
    EXPECT_EQ(p.run(core), SFB_ERR_OUT_OF_MEMORY);
    allocator.refuseAt = 0;
    EXPECT_EQ(allocator.live.load(), 1) << "only the core stays";
}

TEST_F(SfbMeasure, EmptySearchRangesKeepTheGuides)
{
    // -2 marks the side a case does not check. With top at 20 and middle at 15 there are no rows
    // between them to search, so the upper line takes 20; with bottom at 10 the lower line takes
    // 10.
    struct Case {
        int32_t top, middle, bottom;
        int32_t upper, lower;
    } cases[] = {
        { 20, 15, 25, 20, -2 }, // upper range empty: the larger guide
        { 5, 15, 10, -2, 10 }, // lower range empty: the smaller guide
    };
    for (const Case& c : cases) {
        MouthPatch p;
        std::fill(p.top.begin(), p.top.end(), c.top);
        std::fill(p.middle.begin(), p.middle.end(), c.middle);
        std::fill(p.bottom.begin(), p.bottom.end(), c.bottom);
        p.run(core);
        if (c.upper >= 0)
            EXPECT_EQ(p.upper[20], c.upper);
        if (c.lower >= 0)
            EXPECT_EQ(p.lower[20], c.lower);
    }
}

TEST(SfbInnerLipPoints, AveragesNearTheMiddleStrictlyBetweenThePair)
{
    FaceLandmarkFixture f; // pair 35 / 41: x 130, y 150 .. 175
    // A line exactly on an outer lip point does not count as between: 150 equals the upper one and
    // 175 the lower, so those outputs keep their initial 0.
    struct Case {
        int32_t upperY, lowerY;
        bool upperPlaced, lowerPlaced;
    } cases[] = { { 158, 166, true, true }, { 150, 166, false, true }, { 158, 175, true, false },
        { 140, 180, false, false } };
    for (const Case& c : cases) {
        std::vector<SfbPoint> upper, lower;
        for (int x = 100; x <= 160; ++x) {
            upper.push_back({ x, c.upperY });
            lower.push_back({ x, c.lowerY });
        }
        int32_t outU[2] = { 0, 0 }, outL[2] = { 0, 0 };
        SfbInnerLipPoints(f.points.data(), 35, 41, int32_t(upper.size()), upper.data(), lower.data(), outU, outL);
        EXPECT_EQ(outU[0], c.upperPlaced ? 130 : 0);
        EXPECT_EQ(outU[1], c.upperPlaced ? c.upperY : 0);
        EXPECT_EQ(outL[0], c.lowerPlaced ? 130 : 0);
        EXPECT_EQ(outL[1], c.lowerPlaced ? c.lowerY : 0);
    }
}

struct Records {
    FaceLandmarkFixture faces[3];
    SfbFaceRegions regions[3] = {};
    Records()
    {
        for (int i = 0; i < 3; ++i) {
            faces[i].face.faceId = i + 1;
            regions[i].coreFace = faces[i].face;
            regions[i].valid = 1;
            regions[i].shapeOk = 1;
        }
    }
    int32_t* points(int i) { return regions[i].coreFace.landmarks; }
    // Points lie as x, y pairs, so index 2 * 62 is the x of point 62, which stays 0 until the
    // point is placed.
    bool measured(int i) { return points(i)[2 * 62] != 0; }
};

TEST_F(SfbMeasure, WithoutAnAnalysisThePointsLieOnTheCornerLine)
{
    Records r;
    r.faces[0].set(38, 160, 170); // a tilted corner line: 100,160 .. 160,170
    r.regions[1].shapeOk = 0;
    r.faces[2].set(64, 145, 158); // measured already
    const auto before1 = r.faces[1].points, before2 = r.faces[2].points;
    const int live = allocator.live.load();
    SfbMeasureFaceRegions(core, r.regions, 3, 1024, 1024);
    EXPECT_EQ(allocator.live.load(), live);
    const int32_t* p = r.points(0);
    const int pairs[3][2] = { { 33, 42 }, { 35, 41 }, { 37, 40 } };
    for (int j = 0; j < 3; ++j) {
        const int32_t x = (p[2 * pairs[j][0]] + p[2 * pairs[j][1]]) / 2;
        EXPECT_EQ(p[2 * (62 + j)], x) << j;
        EXPECT_GT(p[2 * (62 + j) + 1], 160) << j; // on the spline between the corners
        EXPECT_LT(p[2 * (62 + j) + 1], 170) << j;
        // With no analysis to separate the lips, the lower point falls on the upper one.
        EXPECT_EQ(p[2 * (65 + j)], p[2 * (62 + j)]) << j;
        EXPECT_EQ(p[2 * (65 + j) + 1], p[2 * (62 + j) + 1]) << j;
    }
    EXPECT_EQ(r.faces[1].points, before1);
    EXPECT_EQ(r.faces[2].points, before2);
}

TEST_F(SfbMeasure, RefusedSplineStopsAtThatRecord)
{
    // Each record sets up two splines; the second record's lower one is refused.
    Records r;
    // Requests 1 and 2 belong to record 0, 3 and 4 to record 1. After the refusal record 2 stays
    // unmeasured as well, and the upper spline of record 1 has to be freed, which the live count
    // of 1 confirms.
    allocator.refuseAt = allocator.requests + 4;
    SfbMeasureFaceRegions(core, r.regions, 3, 1024, 1024);
    EXPECT_TRUE(r.measured(0));
    EXPECT_FALSE(r.measured(1));
    EXPECT_FALSE(r.measured(2));
    EXPECT_EQ(allocator.live.load(), 1);
}

} // namespace
