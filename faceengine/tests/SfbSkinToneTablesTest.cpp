// The skin-tone curves' sums, moments and rises, and the tables each toning mode
// builds from strength, face statistics and colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "SfbSkinToneTables.h"

namespace {

// Pins the skin-tone curves by checksum and spot value, then checks the luma, Cb and Cr tables
// that SfbBuildSkinToneTables derives from them. The curve test runs over constant data, while the
// table tests call the builder with a mode, a strength, two face statistics scaled by 4096 and a
// target colour. Nothing is shared between tests except those constant curves, so they can run in
// any order. A deliberate change to a curve needs new sums and moments here, and usually new spot
// values too.
struct CurveCase {
    const char* name;
    const uint8_t* curve;
    int64_t sum, moment; // sum of entries, sum of i * C[i]
    bool monotonic;
};

TEST(SkinToneCurves, SumsMomentsAndRisesOfEveryCurve)
{
    // An identity curve would have sum 32640 and moment 5559680. The chroma curves all sum to
    // 32639, so the moment tells them apart: the neutralising ones lie below the identity's
    // because they pull values toward the middle, and the mode-3, strong and mild ones lie above
    // it because they push values outward.
    const CurveCase cases[] = {
        { "mode-1 luma", kSkinToneLumaMode1, 41637, 6659037, true },
        { "mode-2 luma", kSkinToneLumaMode2, 34359, 5750869, true },
        { "neutralising Cb", kSkinToneNeutralCb, 32639, 5426187, true },
        { "neutralising Cr", kSkinToneNeutralCr, 32639, 5444683, true },
        { "mode-3 luma", kSkinToneLumaMode3, 31795, 5438785, true },
        { "mode-3 Cb", kSkinToneCbMode3, 32639, 5631899, true },
        { "strong chroma", kSkinToneStrongChroma, 32639, 5644693, true },
        { "mode-4 luma", kSkinToneLumaMode4, 23244, 4220986, true },
        { "mild chroma", kSkinToneMildChroma, 32639, 5603633, true },
        { "upper band", kSkinToneBandUpper, 39798, 6475625, true },
        { "lower band", kSkinToneBandLower, 25537, 4650496, false },
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t sum = 0, moment = 0;
        bool rising = true;
        for (int i = 0; i < 256; ++i) {
            sum += c.curve[i];
            // Weighting by position catches entries that were swapped, which the plain sum would
            // miss.
            moment += int64_t(i) * c.curve[i];
            // Equal neighbours still count as rising; only a drop clears the flag. The test on i
            // keeps the first step from reading before the curve.
            if (i && c.curve[i] < c.curve[i - 1])
                rising = false;
        }
        EXPECT_EQ(sum, c.sum);
        EXPECT_EQ(moment, c.moment);
        EXPECT_EQ(rising, c.monotonic);
        EXPECT_EQ(c.curve[0], 0);
        // The lower band is the one curve that falls somewhere, and also the one that ends at 254.
        EXPECT_EQ(c.curve[255], c.monotonic ? 255 : 254);
    }
    // The two bands enclose the identity and stray from it by at most 42 levels. At 128 the lower
    // band is 17 below and the upper 28 above.
    for (int i = 0; i < 256; ++i) {
        EXPECT_GE(kSkinToneBandUpper[i], i);
        EXPECT_LE(kSkinToneBandLower[i], i);
        EXPECT_LE(kSkinToneBandUpper[i] - i, 42);
        EXPECT_LE(i - kSkinToneBandLower[i], 42);
    }
    EXPECT_EQ(kSkinToneLumaMode1[128], 181);
    EXPECT_EQ(kSkinToneLumaMode2[128], 137);
    EXPECT_EQ(kSkinToneNeutralCb[64], 77);
    EXPECT_EQ(kSkinToneNeutralCb[192], 179);
    // A flat stretch around the middle sends nearly grey Cb values to exactly 128.
    for (int i = 126; i <= 130; ++i)
        EXPECT_EQ(kSkinToneNeutralCb[i], 128);
    EXPECT_EQ(kSkinToneBandLower[128], 111);
    EXPECT_EQ(kSkinToneBandUpper[128], 156);
    // From 112 at 129 the lower band drops to 102 at 134, the fall that makes it non-monotonic.
    EXPECT_EQ(kSkinToneBandLower[129], 112);
    EXPECT_EQ(kSkinToneBandLower[134], 102);
    // Factors in tenths by mean luma / 10.
    const struct {
        int32_t index;
        uint8_t mode1, mode4;
    } factors[] = { { 0, 6, 6 }, { 9, 8, 6 }, { 10, 9, 7 }, { 11, 10, 8 }, { 12, 10, 9 }, { 13, 10, 10 },
        { 16, 9, 10 }, { 21, 7, 10 }, { 25, 6, 10 } };
    // Index 12 stands for means 120 to 129. There mode 1 already has its full 10 tenths while mode
    // 4 has 9 and reaches 10 at index 13.
    for (const auto& f : factors) {
        EXPECT_EQ(kSkinToneLumaFactorMode1[f.index], f.mode1) << f.index;
        EXPECT_EQ(kSkinToneLumaFactorMode4[f.index], f.mode4) << f.index;
    }
}

// L has to stay first: spots that a case leaves out are zero-filled, and the loop recognises them
// as plane L with input and output 0.
enum Plane { L, B, R }; // luma, Cb, Cr

// The statistics are given in whole levels and scaled by 4096 at the call. The colour cb, cr is
// non-zero just in the mode 5 cases.
struct SpotCase {
    const char* name;
    int32_t mode, strength, meanLuma, chroma;
    uint8_t cb, cr;
    struct {
        Plane plane;
        int input, output;
    } spots[8];
};

TEST(SkinToneTables, SpotValuesOfEveryMode)
{
    // Several cases sit on either side of a step. In mode 4 at strength 255, mean 130 takes luma
    // 128 down to 76, but mean 99, with a factor of 6 tenths, only to 96. Cb 64 becomes 57 at
    // chroma 399 and 61 at 400; it is still 61 at 600 and stays 64 at 601.
    const SpotCase cases[] = {
        { "mode 1 at 128, mean 130", 1, 128, 130, 557, 0, 0,
            { { L, 64, 93 }, { L, 128, 160 }, { L, 192, 212 }, { B, 64, 69 }, { B, 192, 186 }, { R, 64, 65 },
                { R, 192, 190 }, { L, 255, 255 } } },
        { "mode 1 at 100, mean 40", 1, 100, 40, 557, 0, 0, { { L, 128, 144 } } },
        { "mode 1 at 255", 1, 255, 130, 557, 0, 0, { { L, 128, 180 } } },
        { "mode 1 at 225, mean 159", 1, 225, 159, 557, 0, 0, { { L, 128, 180 } } },
        { "mode 1 at 1", 1, 1, 130, 557, 0, 0, { { L, 128, 134 } } },
        { "mode 2 at 1", 2, 1, 130, 557, 0, 0,
            { { L, 64, 64 }, { L, 128, 128 }, { L, 192, 192 }, { B, 192, 191 }, { R, 192, 191 } } },
        { "mode 2 at 255", 2, 255, 20, 557, 0, 0,
            { { L, 128, 136 }, { B, 64, 79 }, { B, 192, 176 }, { R, 64, 77 }, { R, 192, 178 }, { B, 0, 0 },
                { B, 255, 255 } } },
        { "mode 3 at 255", 3, 255, 130, 557, 0, 0,
            { { L, 64, 61 }, { L, 128, 123 }, { L, 192, 187 }, { B, 64, 56 }, { B, 192, 199 }, { R, 64, 54 },
                { R, 192, 201 }, { B, 128, 128 } } },
        { "mode 3 at 1", 3, 1, 30, 900, 0, 0,
            { { L, 128, 127 }, { B, 1, 0 }, { B, 64, 63 }, { B, 128, 128 }, { B, 192, 192 }, { R, 1, 0 },
                { R, 64, 63 }, { R, 192, 192 } } },
        { "mode 4 without a face", 4, 128, 130, 557, 0, 0,
            { { L, 64, 49 }, { L, 128, 102 }, { L, 192, 164 }, { B, 64, 62 }, { B, 192, 193 }, { R, 64, 62 },
                { R, 192, 193 } } },
        { "mode 4 at 255, Q 200", 4, 255, 130, 200, 0, 0,
            { { L, 128, 76 }, { B, 64, 53 }, { B, 192, 202 }, { B, 254, 255 }, { R, 64, 52 }, { R, 192, 203 },
                { R, 254, 255 }, { R, 1, 0 } } },
        { "mode 4 at 255, Q 0", 4, 255, 130, 0, 0, 0, { { B, 64, 53 }, { R, 64, 52 }, { R, 192, 203 } } },
        { "mode 4, M 99, Q 399", 4, 255, 99, 399, 0, 0, { { L, 128, 96 }, { B, 64, 57 } } },
        { "mode 4, M 99, Q 400", 4, 255, 99, 400, 0, 0, { { L, 128, 96 }, { B, 64, 61 } } },
        { "mode 4, Q 600", 4, 255, 130, 600, 0, 0, { { B, 64, 61 } } },
        { "mode 4, Q 601", 4, 255, 130, 601, 0, 0,
            { { B, 64, 64 }, { B, 192, 192 }, { R, 64, 60 }, { R, 192, 195 } } },
        { "mode 4, M 0 as M 99", 4, 255, 0, 399, 0, 0, { { L, 128, 96 } } },
        { "mode 4 at 1, M 200, Q 300", 4, 1, 200, 300, 0, 0, { { L, 254, 253 } } },
        { "mode 5 toward (100, 180) at 255", 5, 255, 130, 557, 100, 180,
            { { B, 64, 87 }, { B, 100, 100 }, { B, 128, 111 }, { B, 192, 159 }, { R, 64, 97 }, { R, 128, 156 },
                { R, 180, 180 }, { R, 192, 184 } } },
        { "mode 5 toward (100, 180) at 128", 5, 128, 130, 557, 100, 180,
            { { B, 64, 75 }, { B, 128, 118 }, { B, 192, 161 }, { R, 128, 145 }, { R, 192, 188 }, { L, 77, 77 } } },
        { "mode 5 toward (140, 150)", 5, 255, 130, 557, 140, 150,
            { { B, 128, 133 }, { B, 192, 185 }, { R, 180, 172 } } },
    };
    for (const SpotCase& c : cases) {
        SCOPED_TRACE(c.name);
        SfbSkinToneTables t;
        ASSERT_TRUE(SfbBuildSkinToneTables(
            c.mode, c.strength, int64_t(c.meanLuma) * 4096, int64_t(c.chroma) * 4096, c.cb, c.cr, &t));
        for (const auto& s : c.spots) {
            // The plane is part of the condition so that a real spot such as Cb 0 to 0 in mode 2
            // is still checked.
            if (s.input == 0 && s.output == 0 && s.plane == L)
                continue; // unused slot
            const uint8_t* table = s.plane == L ? t.luma : (s.plane == B ? t.cb : t.cr);
            EXPECT_EQ(table[s.input], s.output) << "plane " << s.plane << " input " << s.input;
        }
    }
}

// Luma factor steps of mode 4 at 129 / 130, and statistics read rounded.
TEST(SkinToneTables, StatisticsSelectTheirStep)
{
    SfbSkinToneTables a, b, c;
    // Mean 129 falls under index 12, with 9 tenths of the weight, and mean 130 under index 13,
    // with all of it.
    SfbBuildSkinToneTables(4, 255, 129 * 4096, 300 * 4096, 0, 0, &a);
    SfbBuildSkinToneTables(4, 255, 130 * 4096, 300 * 4096, 0, 0, &b);
    EXPECT_GT(a.luma[128], b.luma[128]); // 0.9 of the weight darkens less
    // 129.5 rounds up to 130.
    SfbBuildSkinToneTables(4, 255, 129 * 4096 + 2048, 300 * 4096, 0, 0, &c);
    EXPECT_EQ(c.luma[128], b.luma[128]);
    // Mode 2 reads no statistics; mode 1 only the tenth of the mean luma.
    SfbBuildSkinToneTables(2, 200, 10 * 4096, 0, 0, 0, &a);
    // Mean and chroma both differ widely from the previous call, so equal bytes show that neither
    // is used.
    SfbBuildSkinToneTables(2, 200, 250 * 4096, 900 * 4096, 0, 0, &b);
    EXPECT_EQ(0, memcmp(&a, &b, sizeof(a)));
    // 110 and 119 both divide down to index 11.
    SfbBuildSkinToneTables(1, 200, 110 * 4096, 0, 0, 0, &a);
    SfbBuildSkinToneTables(1, 200, 119 * 4096, 0, 0, 0, &b);
    EXPECT_EQ(0, memcmp(&a, &b, sizeof(a)));
}

// The target colour is a fixed point of the chroma tables at each strength tried, and other values
// move toward it only as far as the band curves allow. The last two colours put the target far
// from the middle, where a table is most likely to overshoot.
TEST(SkinToneTables, ModeFiveKeepsItsBandAndTarget)
{
    const struct {
        uint8_t cb, cr;
    } colours[] = { { 128, 128 }, { 100, 180 }, { 140, 150 }, { 60, 200 }, { 250, 5 } };
    for (const auto& col : colours) {
        for (int32_t s : { 1, 64, 128, 255 }) {
            SfbSkinToneTables t;
            SfbBuildSkinToneTables(5, s, 0, 0, col.cb, col.cr, &t);
            EXPECT_EQ(t.cb[col.cb], col.cb);
            EXPECT_EQ(t.cr[col.cr], col.cr);
            for (int i = 0; i < 256; ++i) {
                EXPECT_EQ(t.luma[i], i);
                EXPECT_LE(t.cb[i], kSkinToneBandUpper[i]);
                EXPECT_GE(t.cb[i], kSkinToneBandLower[i]);
                // A grey target asks for no shift, so the chroma tables must be the identity
                // whatever the strength.
                if (col.cb == 128 && col.cr == 128) {
                    EXPECT_EQ(t.cb[i], i);
                    EXPECT_EQ(t.cr[i], i);
                }
            }
        }
    }
}

TEST(SkinToneTables, UnknownModeGivesIdentity)
{
    for (int32_t mode : { 0, 6, -1 }) {
        SfbSkinToneTables t;
        // Filling with 7 first proves that the refused call wrote the identity itself, since
        // otherwise only entry 7 would match.
        memset(&t, 7, sizeof(t));
        EXPECT_FALSE(SfbBuildSkinToneTables(mode, 255, 0, 0, 0, 0, &t));
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(t.luma[i] == i && t.cb[i] == i && t.cr[i] == i) << mode;
    }
}

} // namespace
