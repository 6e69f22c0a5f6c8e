#include "SfbImageCorrection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Rgb {
    explicit Rgb(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b)
        : bytes(size_t(w) * h * 3)
    {
        for (size_t i = 0; i < bytes.size(); i += 3) {
            bytes[i] = r;
            bytes[i + 1] = g;
            bytes[i + 2] = b;
        }
        image = {};
        image.format = GT_RGB24;
        image.width = w;
        image.height = h;
        image.planes[0] = { int32_t(3 * w), bytes.data() };
    }
    std::vector<uint8_t> bytes;
    GT_IMAGE image;
};

TEST(SfbToneLevels, BlackAndWhitePoints)
{
    std::vector<uint8_t> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[size_t(i)] = uint8_t(i);
    const std::vector<uint8_t> flat(1000, 128), dark(1000, 10);
    struct Case {
        const std::vector<uint8_t>* bytes;
        int32_t threshold;
        int32_t black;
        int32_t white;
    };
    const Case cases[] = {
        { &ramp, 307, 1, 249 }, // 98 % at or below 249
        { &flat, 307, 50, 230 }, // both limited
        { &dark, 461, 11, 230 },
        { &ramp, 0, 0, 249 },
    };
    for (const Case& c : cases) {
        int32_t black = -1, white = -1;
        ASSERT_EQ(SfbToneLevels(c.bytes->data(), c.bytes->size(), c.threshold, &black, &white), SFB_OK);
        EXPECT_EQ(black, c.black);
        EXPECT_EQ(white, c.white);
    }
    int32_t black, white;
    EXPECT_EQ(SfbToneLevels(ramp.data(), 0, 307, &black, &white), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbToneLevels(nullptr, 10, 307, &black, &white), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbToneLevels(ramp.data(), 10, 307, nullptr, &white), SFB_ERR_INVALID_ARGUMENT);
}

TEST(SfbToneTargets, LevelsOfTheTwoSamples)
{
    Rgb whole(40, 30, 128, 128, 128), face(20, 20, 128, 128, 128);
    SfbToneTargets t;
    ASSERT_EQ(SfbComputeToneTargets(&whole.image, &face.image, &t), SFB_OK);
    EXPECT_EQ(t.outer[77], 77);
    EXPECT_EQ(t.face[0], 0);
    EXPECT_EQ(t.face[255], 255);
    // b2 is the face curve at 50 (57) limited to 50 +- 15; b1 and b3 the curve at 230.
    EXPECT_EQ(t.levels[0], 50);
    EXPECT_EQ(t.levels[1], 233);
    EXPECT_EQ(t.levels[2], 57);
    EXPECT_EQ(t.levels[3], 233);
    GT_IMAGE empty = {};
    EXPECT_EQ(SfbComputeToneTargets(&empty, &face.image, &t), SFB_ERR_INVALID_ARGUMENT);
}

TEST(SfbBuildStretchLut, StretchesLoToHi)
{
    uint8_t identity[256], out[256];
    for (int i = 0; i < 256; ++i)
        identity[i] = uint8_t(i);
    struct Case {
        int32_t lo, hi, x, value;
    };
    const Case cases[] = { { 10, 210, 9, 0 }, { 10, 210, 10, 1 }, { 10, 210, 110, 129 }, { 10, 210, 209, 255 },
        { 10, 210, 210, 255 }, { 100, 50, 49, 0 }, { 100, 50, 50, 255 }, { 0, 255, 254, 255 },
        { 0, 255, 127, 128 } };
    for (const Case& c : cases) {
        SfbBuildStretchLut(identity, c.lo, c.hi, out);
        EXPECT_EQ(out[c.x], c.value) << c.lo << ".." << c.hi << " at " << c.x;
    }
    // The source curve is looked up first.
    uint8_t half[256];
    for (int i = 0; i < 256; ++i)
        half[i] = uint8_t(i / 2);
    SfbBuildStretchLut(half, 0, 128, out);
    EXPECT_EQ(out[255], 255);
    EXPECT_EQ(out[0], 2);
}

TEST(SfbSkinGains, BandsRatiosAndCurves)
{
    int32_t ratios[3][kSfbSkinBands];
    int32_t gains[3][256];
    // No skin candidate (saturated red): reference ratios, gains 1024 but
    // where smoothing narrows blue's own step from band 1 to band 2.
    Rgb red(10, 10, 255, 0, 0);
    ASSERT_EQ(SfbSkinBandStats(&red.image, ratios), SFB_OK);
    for (int c = 0; c < 3; ++c)
        for (int b = 0; b < kSfbSkinBands; ++b)
            EXPECT_EQ(ratios[c][b], SfbSkinReferenceRatios[c][b]);
    SfbSkinGainCurves(ratios, gains);
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 256; ++j) {
            if (c < 2 || j >= 107) {
                ASSERT_EQ(gains[c][j], 1024) << c << " " << j;
            }
        }
    EXPECT_EQ(ratios[2][1], 881 - 154);
    EXPECT_EQ(gains[2][64], 717 * 1024 / 727);

    // Grey skin in band 2: ratios 1024 there; red's neighbours are smoothed
    // to within 154 of it.
    Rgb grey(10, 10, 100, 100, 100);
    ASSERT_EQ(SfbSkinBandStats(&grey.image, ratios), SFB_OK);
    EXPECT_EQ(ratios[0][2], 1024);
    EXPECT_EQ(ratios[0][0], SfbSkinReferenceRatios[0][0]);
    SfbSkinGainCurves(ratios, gains);
    EXPECT_EQ(ratios[0][3], 1024 + 154);
    EXPECT_EQ(ratios[0][1], 1024 + 154);
    EXPECT_EQ(gains[0][107], 1311); // band 2's knot: reference / measured
    EXPECT_EQ(gains[0][150], 1270 * 1024 / 1178);
    EXPECT_EQ(gains[1][107], 870);
    EXPECT_EQ(gains[0][128], 1311 + (1103 - 1311) * 21 / 43); // between knots, truncated

    EXPECT_EQ(SfbSkinBandOf(41), 0);
    EXPECT_EQ(SfbSkinBandOf(42), 1);
    EXPECT_EQ(SfbSkinBandOf(213), 4);
    EXPECT_EQ(SfbSkinBandOf(214), 5);
    Rgb other(4, 4, 1, 2, 3);
    other.image.format = GT_RGBX32;
    EXPECT_EQ(SfbSkinBandStats(&other.image, ratios), SFB_ERR_UNSUPPORTED);
}

} // namespace
