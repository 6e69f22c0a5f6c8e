/*
 * Tests the colour effects through the engine's function table, through the core and band
 * functions directly, and by reading the lookup tables. Images are filled with a fixed arithmetic
 * pattern, so filling a second image of the same format and size with the same ranges reproduces
 * the picture from before an effect ran. Both are then read back as Y, U and V whatever their
 * layout, which lets one set of checks cover planar, two-plane and packed formats. The table tests
 * need no engine, while the others get one from the fixture.
 */
#include "SfbColourEffects.h"

#include "GuardedImage.h"
#include "SfbCore.h"
#include "SfbEffectCurvePoints.h"
#include "SfbEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Yuv {
    int y, u, v;
};

// Y, U and V at a pixel; chroma from the sample the format gives it.
Yuv sampleAt(GuardedImage& im, uint32_t x, uint32_t y)
{
    switch (im.image.format) {
    case GT_YUYV: {
        // Two pixels share a group of four bytes. For x = 5 the group starts at byte 8, so Y is
        // byte 10 and the shared U and V are bytes 9 and 11.
        uint8_t* p = im.row(0, y) + (x / 2) * 4;
        return { p[x % 2 ? 2 : 0], p[1], p[3] };
    }
    case GT_UYVY: {
        uint8_t* p = im.row(0, y) + (x / 2) * 4;
        return { p[x % 2 ? 3 : 1], p[0], p[2] };
    }
    case GT_YUV444_P3: return { im.at(0, x, y), im.at(1, x, y), im.at(2, x, y) };
    case GT_YUV422_P3: return { im.at(0, x, y), im.at(1, x / 2, y), im.at(2, x / 2, y) };
    case GT_YUV420_P3: return { im.at(0, x, y), im.at(1, x / 2, y / 2), im.at(2, x / 2, y / 2) };
    // Chroma samples alternate in plane 1, so x is rounded down to even first: x = 5 reads bytes 4
    // and 5. The next case differs in the order of the two.
    case GT_YUV420_P2: return { im.at(0, x, y), im.at(1, x / 2 * 2, y / 2), im.at(1, x / 2 * 2 + 1, y / 2) };
    case GT_YVU420_P2: return { im.at(0, x, y), im.at(1, x / 2 * 2 + 1, y / 2), im.at(1, x / 2 * 2, y / 2) };
    // A format without a case reads as zeros, so two such images would compare equal whatever they
    // hold. A new format in these tests needs its own case here.
    default: return { 0, 0, 0 };
    }
}

// Fills every sample with a pattern within the given ranges.
void fill(GuardedImage& im, int yLow, int yHigh, int cLow, int cHigh)
{
    for (int p = 0; p < 3; ++p) {
        const GuardedImage::Plane& pl = im.planes[p];
        for (size_t r = 0; r < pl.rows; ++r)
            for (size_t i = 0; i < pl.rowBytes; ++i) {
                // Packed formats hold chroma inside plane 0, at odd bytes in YUYV and even bytes
                // in UYVY. Those bytes must get the chroma range, or tests that limit luma and
                // chroma separately would feed the wrong values.
                const bool luma = p == 0
                    && !((im.image.format == GT_YUYV && i % 2 == 1) || (im.image.format == GT_UYVY && i % 2 == 0));
                const int low = luma ? yLow : cLow, span = (luma ? yHigh : cHigh) - low + 1;
                // The value depends on position and range alone, which makes two fills identical.
                // With the range 16 to 235 the span is 220, so byte 1 of row 2 in plane 0 gives
                // (37 + 202) % 220 = 19 and the sample is 35.
                im.row(p, r)[i] = uint8_t(low + int((i * 37 + r * 101 + p * 13) % size_t(span)));
            }
    }
}

std::vector<uint8_t> bytesOf(const GuardedImage& im)
{
    std::vector<uint8_t> all;
    for (const auto& pl : im.planes)
        all.insert(all.end(), pl.bytes.begin(), pl.bytes.end());
    return all;
}

// Googletest builds a new fixture for each test, so usage bits and other engine state do not carry
// over from one test to the next. Within a test the engine is shared by all its cases.
class Effects : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SfbEngineCreate(&engine), SFB_OK); }
    void TearDown() override { engine->ops->Release(engine); }
    SfbResult apply(GuardedImage& im, int effect) { return engine->ops->ApplyColourEffect(engine, &im.image, effect); }
    SfbEngine* engine = nullptr;
};

TEST_F(Effects, RefusalsLeavePixelsAsTheyWere)
{
    struct Case {
        uint32_t format;
        int effect;
        SfbResult result;
        // Tells at which level the refusal happens: effects 1, 12, -1 and 1000 are settled before
        // the core records a call, while a bad format is found after that.
        bool reachesCore;
    };
    const Case cases[] = {
        { GT_RGB24, 1, SFB_NOTHING_TO_DO, false }, // before any format check
        { GT_YUV420_P3, 1, SFB_NOTHING_TO_DO, false },
        { GT_YUV420_P3, 12, SFB_ERR_INVALID_ARGUMENT, false },
        { GT_YUV420_P3, -1, SFB_ERR_INVALID_ARGUMENT, false },
        { GT_YUV420_P3, 1000, SFB_ERR_INVALID_ARGUMENT, false },
        { GT_RGB24, 0, SFB_ERR_UNSUPPORTED, true },
        { GT_GREY8, 4, SFB_ERR_UNSUPPORTED, true },
        { GT_YUV422_P2, 4, SFB_ERR_UNSUPPORTED, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        GuardedImage im(c.format, 64, 64);
        fill(im, 16, 235, 16, 240);
        const std::vector<uint8_t> before = bytesOf(im);
        // The engine is shared by the cases, so a bit left by an earlier one would hide whether
        // this call reached the core.
        engine->core->usage = 0;
        EXPECT_EQ(apply(im, c.effect), c.result);
        EXPECT_EQ(bytesOf(im), before);
        EXPECT_EQ((engine->core->usage & SFB_CORE_USED_APPLY_COLOUR_EFFECT) != 0, c.reachesCore);
        EXPECT_TRUE(engine->usage & SFB_USED_APPLY_COLOUR_EFFECT);
    }
    // Effect 0 is valid and the format is supported, as the next test shows at a width of 64, so
    // the refusal comes from the width of 62.
    GuardedImage small(GT_YUV420_P3, 62, 64);
    EXPECT_EQ(apply(small, 0), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbCoreApplyColourEffect(nullptr, &small.image, 0), SFB_ERR_INVALID_ARGUMENT);
}

TEST_F(Effects, PropertiesOfTheLooksInEveryFormat)
{
    const uint32_t formats[] = { GT_YUV444_P3, GT_YUV422_P3, GT_YUV420_P3, GT_YUV420_P2, GT_YVU420_P2, GT_YUYV,
        GT_UYVY };
    for (uint32_t format : formats) {
        SCOPED_TRACE(format);
        const bool p2 = format == GT_YUV420_P2 || format == GT_YVU420_P2;
        // Effect 0: in-gamut colours come back within rounding.
        {
            GuardedImage im(format, 64, 66, !p2);
            // Chroma stays within 24 of 128 and luma away from both ends, so no colour is clipped
            // on the way and the remaining error is rounding.
            fill(im, 60, 190, 104, 152);
            GuardedImage was(format, 64, 66, !p2);
            fill(was, 60, 190, 104, 152);
            ASSERT_EQ(apply(im, 0), SFB_OK);
            EXPECT_EQ(im.image.format, format);
            EXPECT_TRUE(im.intact());
            // The largest difference over the three components is gathered first, so a bad format
            // reports one figure and not a failure for every pixel.
            int worst = 0;
            for (uint32_t y = 0; y < 66; ++y)
                for (uint32_t x = 0; x < 64; ++x) {
                    const Yuv a = sampleAt(was, x, y), b = sampleAt(im, x, y);
                    worst = std::max({ worst, std::abs(a.y - b.y), std::abs(a.u - b.u), std::abs(a.v - b.v) });
                }
            EXPECT_LE(worst, 2);
        }
        // Effect 4: grey chroma, luma kept.
        {
            GuardedImage im(format, 64, 64, !p2);
            // The full byte range is used because this effect must be exact at the extremes too:
            // luma is compared for equality, not within a tolerance.
            fill(im, 0, 255, 0, 255);
            GuardedImage was(format, 64, 64, !p2);
            fill(was, 0, 255, 0, 255);
            ASSERT_EQ(apply(im, 4), SFB_OK);
            for (uint32_t y = 0; y < 64; ++y)
                for (uint32_t x = 0; x < 64; ++x) {
                    const Yuv b = sampleAt(im, x, y);
                    ASSERT_EQ(b.u, 128);
                    ASSERT_EQ(b.v, 128);
                    ASSERT_EQ(b.y, sampleAt(was, x, y).y);
                }
        }
        // Effect 3: one warm tint away from black and white, luma about kept.
        {
            GuardedImage im(format, 64, 64, !p2);
            // Luma is kept off both ends but chroma runs over the whole range: the tint must come
            // out the same whatever colour went in.
            fill(im, 64, 190, 0, 255);
            GuardedImage was(format, 64, 64, !p2);
            fill(was, 64, 190, 0, 255);
            ASSERT_EQ(apply(im, 3), SFB_OK);
            // The test fixes just the direction of the tint, U below and V above 128. The first
            // pixel then serves as the measure for the rest, within 1.
            const Yuv first = sampleAt(im, 0, 0);
            EXPECT_LT(first.u, 128);
            EXPECT_GT(first.v, 128);
            for (uint32_t y = 0; y < 64; ++y)
                for (uint32_t x = 0; x < 64; ++x) {
                    const Yuv b = sampleAt(im, x, y);
                    ASSERT_LE(std::abs(b.u - first.u), 1);
                    ASSERT_LE(std::abs(b.v - first.v), 1);
                    ASSERT_LE(std::abs(b.y - sampleAt(was, x, y).y), 2);
                }
        }
        // Effect 11: luma kept, chroma from the maps.
        {
            GuardedImage im(format, 64, 64, !p2);
            fill(im, 0, 255, 0, 255);
            GuardedImage was(format, 64, 64, !p2);
            fill(was, 0, 255, 0, 255);
            ASSERT_EQ(apply(im, 11), SFB_OK);
            for (uint32_t y = 0; y < 64; ++y)
                for (uint32_t x = 0; x < 64; ++x) {
                    const Yuv a = sampleAt(was, x, y), b = sampleAt(im, x, y);
                    ASSERT_EQ(b.y, a.y);
                    // The maps are indexed by the old U and V together, so both new values need
                    // the untouched picture. U = 128 and V = 96 give entry 32864 in either map.
                    ASSERT_EQ(b.u, SfbEffectChromaMap[0][a.u * 256 + a.v]);
                    ASSERT_EQ(b.v, SfbEffectChromaMap[1][a.u * 256 + a.v]);
                }
        }
    }
}

// Packed formats set a pair's chroma from its second pixel, planar ones
// from the first; 4:2:0 from the lower row of a row pair.
TEST_F(Effects, WhichPixelSetsTheChroma)
{
    const int effects[] = { 2, 5, 8 };
    for (int effect : effects) {
        SCOPED_TRACE(effect);
        // The five images hold the same colours in different arrangements. If a format takes
        // chroma from a certain pixel, moving that pixel's luma to the place another format looks
        // at must give equal chroma.
        GuardedImage packed(GT_YUYV, 64, 64), planar(GT_YUV422_P3, 64, 64), swapped(GT_YUV422_P3, 64, 64);
        GuardedImage quarter(GT_YUV420_P3, 64, 64), lowerRows(GT_YUV422_P3, 64, 64);
        fill(packed, 16, 235, 16, 240);
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                const Yuv s = sampleAt(packed, x, y);
                planar.at(0, x, y) = uint8_t(s.y);
                // Flipping the lowest bit swaps the two lumas of a pair (0 with 1, 2 with 3) while
                // the pair's chroma stays. The first pixel here therefore has the luma of the
                // second pixel in the packed image.
                swapped.at(0, x ^ 1, y) = uint8_t(s.y);
                planar.at(1, x / 2, y) = swapped.at(1, x / 2, y) = uint8_t(s.u);
                planar.at(2, x / 2, y) = swapped.at(2, x / 2, y) = uint8_t(s.v);
                // 4:2:0 keeps the chroma of even rows; lowerRows has it on both rows of a pair.
                quarter.at(0, x, y) = lowerRows.at(0, x, y) = uint8_t(s.y);
                // Clearing the lowest bit of y gives both rows of a pair the chroma of the even
                // one, which is what a 4:2:0 image can store.
                const Yuv even = sampleAt(packed, x, y & ~1u);
                quarter.at(1, x / 2, y / 2) = lowerRows.at(1, x / 2, y) = uint8_t(even.u);
                quarter.at(2, x / 2, y / 2) = lowerRows.at(2, x / 2, y) = uint8_t(even.v);
            }
        for (GuardedImage* im : { &packed, &planar, &swapped, &quarter, &lowerRows })
            ASSERT_EQ(apply(*im, effect), SFB_OK);
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                // Luma must agree with the plain planar image, chroma with the swapped one.
                // Reading at x ^ 1 undoes the swap for luma and stays in the same pair, so it
                // finds the same chroma sample.
                const Yuv a = sampleAt(packed, x, y), b = sampleAt(planar, x, y), c = sampleAt(swapped, x ^ 1, y);
                ASSERT_EQ(a.y, b.y);
                ASSERT_EQ(a.u, c.u);
                ASSERT_EQ(a.v, c.v);
                // In the 4:2:2 image each row gets chroma from its own luma, so row y | 1 shows
                // what the lower row of the pair yields. The 4:2:0 result must equal that.
                const Yuv q = sampleAt(quarter, x, y), l = sampleAt(lowerRows, x, y | 1);
                ASSERT_EQ(q.y, sampleAt(lowerRows, x, y).y);
                ASSERT_EQ(q.u, l.u);
                ASSERT_EQ(q.v, l.v);
            }
    }
}

TEST_F(Effects, BandsOnThePoolMatchOneBandOverTheImage)
{
    struct Case {
        uint32_t format;
        uint32_t height;
        int effect;
    };
    const Case cases[] = { { GT_YUV420_P3, 250, 7 }, { GT_YUV420_P3, 64, 10 }, { GT_UYVY, 250, 9 },
        { GT_YUV444_P3, 201, 6 }, { GT_YUV420_P2, 250, 11 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        GuardedImage pooled(c.format, 96, c.height), whole(c.format, 96, c.height);
        fill(pooled, 0, 255, 0, 255);
        fill(whole, 0, 255, 0, 255);
        ASSERT_EQ(apply(pooled, c.effect), SFB_OK);
        SfbColourEffectTask task = {};
        task.image = &whole.image;
        task.firstRow = 0;
        task.endRow = int32_t(c.height);
        // Starts at a value other than success, so the 0 expected below must have been written by
        // the band function.
        task.result = -1;
        // The task has to receive the curves of its effect before a band function runs on it.
        SfbColourEffectSetCurves(&task, uint32_t(c.effect));
        const bool packed = c.format == GT_UYVY;
        (packed ? SfbColourEffectBandPacked : SfbColourEffectBandPlanar)(&task);
        EXPECT_EQ(task.result, 0);
        EXPECT_EQ(bytesOf(pooled), bytesOf(whole));
    }
    // A band changes its own rows only.
    GuardedImage im(GT_YUV420_P3, 64, 300), was(GT_YUV420_P3, 64, 300);
    fill(im, 0, 255, 0, 255);
    fill(was, 0, 255, 0, 255);
    SfbColourEffectTask task = {};
    task.image = &im.image;
    // The end row is exclusive, so rows 100 to 199 change. Both limits are even, which keeps a
    // 4:2:0 chroma row from lying half inside the band: rows 100 and 101 share chroma row 50, row
    // 99 uses row 49.
    task.firstRow = 100;
    task.endRow = 200;
    SfbColourEffectSetCurves(&task, 4);
    SfbColourEffectBandPlanar(&task);
    for (uint32_t y = 0; y < 300; ++y) {
        const bool inside = y >= 100 && y < 200;
        // Effect 4 sets chroma to 128, so U may stay equal inside the band just where it was 128
        // already. A U of 90 in row 150 must change, and in row 99 it must not.
        EXPECT_EQ(sampleAt(im, 1, y).u == sampleAt(was, 1, y).u, !inside || sampleAt(was, 1, y).u == 128) << y;
    }
}

TEST(EffectTables, CurvesPassTheirPointsAndNeverFall)
{
    for (int c = 0; c < sfbeffects::kCurveCount; ++c) {
        SCOPED_TRACE(c);
        for (int x = 1; x < 256; ++x)
            ASSERT_GE(SfbEffectCurves[c][x], SfbEffectCurves[c][x - 1]) << x;
        // A negative value at 0 marks a curve without a closed form. Such a curve is left to the
        // control points below.
        if (sfbeffects::ClosedForm(c, 0) >= 0) {
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(SfbEffectCurves[c][x], sfbeffects::ClosedForm(c, x)) << x;
        }
    }
    for (const auto& p : sfbeffects::kPointCurves)
        for (int i = 0; i < sfbeffects::kPointCount; ++i)
            EXPECT_EQ(SfbEffectCurves[p.curve][sfbeffects::kPointX[i]], p.y[i]) << p.curve << " at " << i;
    // A few closed-form entries written out.
    EXPECT_EQ(SfbEffectCurves[1][128], 118);
    EXPECT_EQ(SfbEffectCurves[3][255], 190);
    EXPECT_EQ(SfbEffectCurves[10][0], 50);
    EXPECT_EQ(SfbEffectCurves[11][255], 198);
}

TEST(EffectTables, ChromaMapHitsTheTellingEntries)
{
    struct Case {
        int u, v, newU, newV;
    };
    const Case cases[] = { { 128, 0, 255, 25 }, { 128, 96, 164, 101 }, { 128, 224, 19, 204 }, { 64, 0, 169, 97 },
        { 64, 64, 98, 147 }, { 64, 128, 25, 200 }, { 192, 128, 230, 54 }, { 192, 224, 120, 132 },
        { 0, 128, 0, 255 } };
    // The neutral entry, index 32896, maps to 127 and not 128. It is checked exactly, the other
    // entries within 2.
    EXPECT_EQ(SfbEffectChromaMap[0][128 * 256 + 128], 127);
    EXPECT_EQ(SfbEffectChromaMap[1][128 * 256 + 128], 127);
    for (const Case& c : cases) {
        EXPECT_NEAR(SfbEffectChromaMap[0][c.u * 256 + c.v], c.newU, 2) << c.u << "," << c.v;
        EXPECT_NEAR(SfbEffectChromaMap[1][c.u * 256 + c.v], c.newV, 2) << c.u << "," << c.v;
    }
}

} // namespace
