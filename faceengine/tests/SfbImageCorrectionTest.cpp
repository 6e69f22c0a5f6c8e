/*
 * Checks the arithmetic of the colour correction on small images and tables whose results can be
 * worked out by hand. Tone levels are taken from sample bytes and combined with curves into
 * targets, stretch tables spread a range over the full byte scale, and skin ratios per colour and
 * brightness band become gain curves. The last test converts each listed source format to RGB and
 * compares it with a separate floating-point conversion. The tests share no state.
 */
#include "SfbImageCorrection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The image points into the object's own bytes, so the object must outlive any use of the image,
// and a copy's image would still point at the first object's buffer. Rows are packed at 3 * w
// bytes.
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
    // Black is held at 50 at most and white at 230 at least. Flat 128 hits both limits, while
    // bytes of 10 give black 11, one above their value, and white is raised to 230.
    const Case cases[] = {
        { &ramp, 307, 1, 249 }, // 98 % at or below 249
        { &flat, 307, 50, 230 }, // both limited
        { &dark, 461, 11, 230 },
        { &ramp, 0, 0, 249 },
    };
    for (const Case& c : cases) {
        // Starting at -1, outside the byte range, shows that both outputs were written.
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
    // Flat 128 in both samples drives the levels to their limits of 50 and 230, which makes the
    // curve lookups below predictable.
    Rgb whole(40, 30, 128, 128, 128), face(20, 20, 128, 128, 128);
    SfbToneTargets t;
    ASSERT_EQ(SfbComputeToneTargets(&whole.image, &face.image, &t), SFB_OK);
    EXPECT_EQ(t.outer[77], 77);
    EXPECT_EQ(t.face[0], 0);
    EXPECT_EQ(t.face[255], 255);
    // b2 is the face curve at 50 (57) limited to 50 +- 15; b1 and b3 the curve at 230.
    EXPECT_EQ(t.levels[0], 50);
    // The curve gives 233 at 230. The 57 at 50 lies within 35 to 65, so that limit does not change
    // it.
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
    // The values fit (x - lo + 1) * 256 / (hi - lo), truncated and held at 255: for 10 to 210, x
    // 110 gives 101 * 256 / 200 = 129, and x 209 gives 256, held at 255. With lo above hi the
    // table becomes a step, 0 at 49 and 255 at 50.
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
    // Entry 0 looks up 0 and gives 1 * 256 / 128 = 2; entry 255 looks up 127 and reaches the top.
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
    // The ratios are smoothed in place, so checks of the raw values have to come before this call
    // and checks of the smoothed ones after it.
    SfbSkinGainCurves(ratios, gains);
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 256; ++j) {
            // Blue below 107, the knot of band 2, is left out because the smoothed band 1 pulls
            // its gains away from 1024.
            if (c < 2 || j >= 107) {
                ASSERT_EQ(gains[c][j], 1024) << c << " " << j;
            }
        }
    // Neighbouring bands may differ by 154 at most. Blue's reference steps from 717 to 881, which
    // is 164, so band 1 is raised to 727 and its gain at knot 64 falls to 1009.
    EXPECT_EQ(ratios[2][1], 881 - 154);
    EXPECT_EQ(gains[2][64], 717 * 1024 / 727);

    // Grey skin in band 2: ratios 1024 there; red's neighbours are smoothed
    // to within 154 of it.
    Rgb grey(10, 10, 100, 100, 100);
    ASSERT_EQ(SfbSkinBandStats(&grey.image, ratios), SFB_OK);
    // Equal channels give a ratio of 1024, and band 0, which has no pixels, keeps its reference.
    EXPECT_EQ(ratios[0][2], 1024);
    EXPECT_EQ(ratios[0][0], SfbSkinReferenceRatios[0][0]);
    SfbSkinGainCurves(ratios, gains);
    EXPECT_EQ(ratios[0][3], 1024 + 154);
    EXPECT_EQ(ratios[0][1], 1024 + 154);
    EXPECT_EQ(gains[0][107], 1311); // band 2's knot: reference / measured
    // The neighbour's reference 1270 over its smoothed ratio 1178 gives 1103, the second knot
    // value used two lines below.
    EXPECT_EQ(gains[0][150], 1270 * 1024 / 1178);
    EXPECT_EQ(gains[1][107], 870);
    // The knots at 107 and 150 are 43 apart and 128 is 21 past the first, so the gain is 1311 -
    // 101 = 1210.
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

namespace {

TEST(SfbImageToRgb, EveryFormatTakesTheChromaCoveringThePixel)
{
    // Luma 100 + x, U and V set per chroma sample; the expected colour
    // comes from the conversion of the covering sample.
    const auto rgbOf = [](int y, int u, int v) {
        // Results are held to 0 to 255 and rounded to the nearest value.
        const auto c = [](double d) { return d < 0 ? 0 : d > 255 ? 255 : int(d + 0.5); };
        return std::vector<int>{ c(y + 1.402 * (v - 128)), c(y - 0.344136 * (u - 128) - 0.714136 * (v - 128)),
            c(y + 1.772 * (u - 128)) };
    };
    const uint32_t formats[] = { GT_GREY8, GT_YUV444_P3, GT_YUV422_P3, GT_YUV420_P3, GT_YUV420_P2, GT_YVU420_P2,
        GT_YUYV, GT_UYVY };
    for (uint32_t format : formats) {
        SCOPED_TRACE(format);
        constexpr uint32_t w = 8, h = 4;
        // The stride of 64 is wider than any row used here, so a conversion that ignored it would
        // read the wrong rows.
        std::vector<uint8_t> p0(64 * h), p1(64 * h), p2(64 * h);
        GT_IMAGE src = {};
        src.format = format;
        src.width = w;
        src.height = h;
        src.planes[0] = { 64, p0.data() };
        if (format != GT_GREY8 && format != GT_YUYV && format != GT_UYVY)
            src.planes[1] = { 64, p1.data() };
        if (format == GT_YUV444_P3 || format == GT_YUV422_P3 || format == GT_YUV420_P3)
            src.planes[2] = { 64, p2.data() };
        std::vector<int> expectU(w * h), expectV(w * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const int Y = 100 + int(x) * 3;
                const uint32_t cx = format == GT_YUV444_P3 ? x : x / 2;
                // Formats whose top four bits are 3 halve the rows as well as the columns. For
                // these, pixel 5, 3 takes chroma sample 2, 1: luma 115, U 120 and V 150, which
                // makes about 146, 102, 101.
                const uint32_t cy = (format >> 28) == 3 ? y / 2 : y;
                // Each sample gets its own value, so picking a neighbour shows up as a colour
                // error. The values stay within a byte: the far corner of 4:4:4 has U 250 and V
                // 40.
                const int U = 60 + int(cx * 10 + cy * 40), V = 200 - int(cx * 10 + cy * 30);
                expectU[y * w + x] = format == GT_GREY8 ? 128 : U;
                expectV[y * w + x] = format == GT_GREY8 ? 128 : V;
                switch (format) {
                case GT_GREY8: p0[y * 64 + x] = uint8_t(Y); break;
                case GT_YUYV: case GT_UYVY: {
                    // Two pixels share four bytes. Pixel 5 belongs to the group at byte 8 and has
                    // its luma at byte 10 in YUYV and at 11 in UYVY.
                    uint8_t* pair = &p0[y * 64 + x / 2 * 4];
                    const bool yFirst = format == GT_YUYV;
                    pair[(yFirst ? 0 : 1) + (x & 1) * 2] = uint8_t(Y);
                    pair[yFirst ? 1 : 0] = uint8_t(U);
                    pair[yFirst ? 3 : 2] = uint8_t(V);
                    break;
                }
                case GT_YUV420_P2: case GT_YVU420_P2:
                    p0[y * 64 + x] = uint8_t(Y);
                    p1[cy * 64 + cx * 2 + (format == GT_YUV420_P2 ? 0 : 1)] = uint8_t(U);
                    p1[cy * 64 + cx * 2 + (format == GT_YUV420_P2 ? 1 : 0)] = uint8_t(V);
                    break;
                default:
                    p0[y * 64 + x] = uint8_t(Y);
                    p1[cy * 64 + cx] = uint8_t(U);
                    p2[cy * 64 + cx] = uint8_t(V);
                }
            }
        for (uint32_t outFormat : { GT_RGB24, GT_RGBX32 }) {
            const size_t bpp = outFormat == GT_RGB24 ? 3 : 4;
            // The fill value shows afterwards that the fourth byte of each RGBX pixel is left
            // alone.
            std::vector<uint8_t> rgb(w * h * bpp, 0xEE);
            GT_IMAGE out = {};
            out.format = outFormat;
            out.width = w;
            out.height = h;
            out.planes[0] = { int32_t(w * bpp), rgb.data() };
            ASSERT_EQ(SfbImageToRgb(&src, &out), SFB_OK);
            for (uint32_t i = 0; i < w * h; ++i) {
                const std::vector<int> e = rgbOf(100 + int(i % w) * 3, expectU[i], expectV[i]);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(rgb[i * bpp + size_t(c)], e[size_t(c)], 1) << i << " " << c;
                if (bpp == 4) {
                    ASSERT_EQ(rgb[i * 4 + 3], 0xEE);
                }
            }
        }
    }
    std::vector<uint8_t> bytes(64 * 64);
    GT_IMAGE src = {}, out = {};
    src.format = GT_RGB24;
    src.width = out.width = 4;
    src.height = out.height = 4;
    src.planes[0] = out.planes[0] = { 16, bytes.data() };
    out.format = GT_RGB24;
    // RGB is not taken as a source, even when both sizes match.
    EXPECT_EQ(SfbImageToRgb(&src, &out), SFB_ERR_INVALID_ARGUMENT);
    src.format = GT_GREY8;
    // Now the source format is fine and the differing width alone causes the refusal.
    out.width = 5;
    EXPECT_EQ(SfbImageToRgb(&src, &out), SFB_ERR_INVALID_ARGUMENT);
}

} // namespace
