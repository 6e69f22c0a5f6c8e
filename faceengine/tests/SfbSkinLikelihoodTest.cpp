/*
 * Drives the region scaler, the colour statistics, the likelihood mask and the face averages with
 * synthetic images, and compares the results with worked-out values or a plain reference. The
 * colour tests go through paint, which asks a callback for a colour and lets put store it in the
 * byte order of the image's format, so one case table can serve six layouts. The mask tests read
 * their output from MaskFixture, whose core points at a byte vector.
 */
#include "SfbSkinLikelihood.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "GuardedImage.h"
#include "SfbCore.h"
#include "SfbFaceRecords.h"

namespace {

// Writes one pixel's Y and its chroma sample (shared samples take the last write).
void put(GuardedImage& img, int x, int y, int Y, int Cb, int Cr)
{
    // In the packed forms two pixels share four bytes. In the first one pixel 5 has its Y at byte
    // 10 and its chroma at bytes 9 and 11; the second swaps the places of Y and chroma.
    switch (img.image.format) {
    case 0x20000001u:
        img.at(0, 2 * x, y) = uint8_t(Y);
        img.at(0, 4 * (x / 2) + 1, y) = uint8_t(Cb);
        img.at(0, 4 * (x / 2) + 3, y) = uint8_t(Cr);
        break;
    case 0x20000002u:
        img.at(0, 2 * x + 1, y) = uint8_t(Y);
        img.at(0, 4 * (x / 2), y) = uint8_t(Cb);
        img.at(0, 4 * (x / 2) + 2, y) = uint8_t(Cr);
        break;
    case 0x30100001u:
        img.at(0, x, y) = uint8_t(Y);
        // Cb and Cr sit side by side in one plane, so the pair for pixels 4 and 5 starts at byte
        // 4, and one chroma row serves two image rows.
        img.at(1, x & ~1, y / 2) = uint8_t(Cb);
        img.at(1, (x & ~1) + 1, y / 2) = uint8_t(Cr);
        break;
    default: {
        const int cx = img.image.format == 0x10200001u ? x : x / 2;
        const int cy = img.image.format == 0x30200001u ? y / 2 : y;
        img.at(0, x, y) = uint8_t(Y);
        img.at(1, cx, cy) = uint8_t(Cb);
        img.at(2, cx, cy) = uint8_t(Cr);
    }
    }
}

// Paints 2 x 2 blocks of one colour each.
template <typename Colour>
void paint(GuardedImage& img, Colour colour)
{
    for (int y = 0; y < int(img.image.height); ++y)
        for (int x = 0; x < int(img.image.width); ++x) {
            int Y, Cb, Cr;
            // The callback runs once per pixel but gets the block's even corner. If it depends on
            // its arguments alone, the block has one colour and it does not matter which write to
            // shared chroma comes last. A random callback gives each pixel its own Y, and shared
            // chroma keeps the last draw.
            colour(x & ~1, y & ~1, &Y, &Cb, &Cr);
            put(img, x, y, Y, Cb, Cr);
        }
}

const uint32_t kStatFormats[] = { 0x20000001u, 0x20000002u, 0x10200001u, 0x20200001u, 0x30200001u, 0x30100001u };

TEST(SfbResampleRegion, CopiesAndScalesEveryFormat)
{
    const uint32_t formats[] = { 0x40000001u, 0x10000001u, 0x10200001u, 0x20200001u, 0x30200001u, 0x30100001u,
        0x20000001u, 0x20000002u };
    const int planesOf[] = { 1, 1, 3, 3, 3, 2, 1, 1 };
    for (size_t f = 0; f < 8; ++f) {
        SCOPED_TRACE(testing::Message() << std::hex << formats[f]);
        GuardedImage src(formats[f], 40, 24);
        for (int p = 0; p < planesOf[f]; ++p)
            for (size_t y = 0; y < src.planes[p].rows; ++y)
                for (size_t x = 0; x < src.planes[p].rowBytes; ++x)
                    src.at(p, x, y) = uint8_t(x * 7 + y * 13 + p * 50);
        SfbImageView view{ src.image, 0, 0, 40, 24 };
        // Even offsets and sizes keep the rectangle on whole chroma samples in every layout, so
        // the result at the same size can be an exact copy.
        const SfbBox rect{ 8, 4, 16, 12 };
        // Same size: an exact copy of the rectangle, every plane.
        GuardedImage same(formats[f], 16, 12);
        ASSERT_EQ(SfbResampleRegion(&view, &rect, &same.image), SFB_OK);
        for (int p = 0; p < planesOf[f]; ++p) {
            // Plane 0 has 1, 2 or 3 bytes per pixel. For chroma, cx divides the byte offset:
            // interleaved Cb and Cr at half width fill as many bytes as luma, so cx stays 1 there,
            // and byte 8 becomes byte 4 only in separate planes of half width.
            const size_t bytesPerPixel = src.planes[0].rowBytes / 40;
            const size_t cx = p == 0 ? 1 : (formats[f] == 0x10200001u || formats[f] == 0x30100001u ? 1 : 2);
            const size_t cy = p == 0 || formats[f] == 0x10200001u || formats[f] == 0x20200001u ? 1 : 2;
            for (size_t y = 0; y < same.planes[p].rows; ++y)
                for (size_t x = 0; x < same.planes[p].rowBytes; ++x)
                    ASSERT_EQ(same.at(p, x, y), src.at(p, 8 * bytesPerPixel / cx + x, 4 / cy + y))
                        << "plane " << p << " at " << x << "," << y;
        }
        EXPECT_TRUE(same.intact());
        // Twice the size: each luma sample repeated twice both ways.
        GuardedImage twice(formats[f], 32, 24);
        ASSERT_EQ(SfbResampleRegion(&view, &rect, &twice.image), SFB_OK);
        const bool packed = formats[f] == 0x20000001u || formats[f] == 0x20000002u;
        // Only the luma byte is followed here, or the first byte of a three-byte pixel. Output x =
        // 5 must show source pixel 8 + 5 / 2 = 10.
        const size_t step = formats[f] == 0x10000001u ? 3 : (packed ? 2 : 1);
        const size_t lumaAt = formats[f] == 0x20000002u ? 1 : 0;
        for (size_t y = 0; y < 24; ++y)
            for (size_t x = 0; x < 32; ++x)
                ASSERT_EQ(twice.at(0, x * step + lumaAt, y), src.at(0, (8 + x / 2) * step + lumaAt, 4 + y / 2));
        EXPECT_TRUE(twice.intact());
    }
    // Planar 4:2:2 from an odd x: chroma with half a sample of phase.
    GuardedImage src(0x20200001u, 40, 8);
    for (size_t x = 0; x < 20; ++x)
        for (size_t y = 0; y < 8; ++y)
            src.at(1, x, y) = uint8_t(x);
    SfbImageView view{ src.image, 0, 0, 40, 8 };
    // Chroma holds its own column number, so an output value names its source column. From x = 3
    // chroma starts at 1.5 and moves by 0.5 per output sample: 1.5, 2, 2.5 and 3 are cut to 1, 2,
    // 2 and 3. From x = 2 it starts at 1 and columns repeat in pairs.
    const int expected[2][8] = { { 1, 1, 2, 2, 3, 3, 4, 4 }, { 1, 2, 2, 3, 3, 4, 4, 5 } };
    for (int odd = 0; odd < 2; ++odd) {
        const SfbBox rect{ 2 + odd, 0, 8, 8 };
        GuardedImage out(0x20200001u, 16, 8);
        ASSERT_EQ(SfbResampleRegion(&view, &rect, &out.image), SFB_OK);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(out.at(1, i, 3), expected[odd][i]) << "odd " << odd << " sample " << i;
    }
    GuardedImage rgb(0x50000001u, 8, 8), dst(0x50000001u, 8, 8);
    SfbImageView rgbView{ rgb.image, 0, 0, 8, 8 };
    // The second box ends at column 4 + 8 = 12 of an image 8 wide.
    const SfbBox all{ 0, 0, 8, 8 }, outside{ 4, 0, 8, 8 };
    EXPECT_EQ(SfbResampleRegion(&rgbView, &all, &dst.image), SFB_ERR_UNSUPPORTED);
    GuardedImage grey(0x40000001u, 8, 8), greyOut(0x40000001u, 8, 8);
    SfbImageView greyView{ grey.image, 0, 0, 8, 8 };
    EXPECT_EQ(SfbResampleRegion(&greyView, &outside, &greyOut.image), SFB_ERR_INVALID_ARGUMENT);
}

TEST(SfbRegionColourStats, ExclusionsAndSingleColours)
{
    // Below Cb 169 a sample is left out when Cb and Cr both lie in 119 to 137; from 169 on, when
    // Cr lies in 104 to 152. The cases stand on both sides of these limits, such as 119,137
    // against 118,128.
    struct Case {
        int Cb, Cr;
        bool counted;
    } const cases[] = {
        { 128, 128, false }, { 119, 137, false }, { 118, 128, true }, { 138, 128, true }, { 128, 138, true },
        { 169, 104, false }, { 169, 152, false }, { 169, 103, true }, { 200, 153, true }, { 168, 110, true },
    };
    for (uint32_t format : kStatFormats) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << format << std::dec << " " << c.Cb << "," << c.Cr);
            GuardedImage img(format, 16, 8);
            paint(img, [&](int, int, int* Y, int* Cb, int* Cr) { *Y = 90, *Cb = c.Cb, *Cr = c.Cr; });
            int32_t mean[3] = { -1, -1, -1 }, cov[9];
            // Junk in the outputs beforehand shows that they are set to 0 even when no sample
            // counts.
            std::memset(cov, 0x7f, sizeof(cov));
            const SfbBox box{ 2, 2, 8, 4 };
            ASSERT_EQ(SfbRegionColourStats(&img.image, &box, mean, cov), c.counted ? SFB_OK : SFB_NOTHING_TO_DO);
            const int32_t want[3] = { c.counted ? 90 : 0, c.counted ? c.Cb : 0, c.counted ? c.Cr : 0 };
            EXPECT_EQ(std::vector<int32_t>(mean, mean + 3), std::vector<int32_t>(want, want + 3));
            EXPECT_EQ(std::vector<int32_t>(cov, cov + 9), std::vector<int32_t>(9, 0));
        }
    }
    GuardedImage rgb(0x10000001u, 8, 8);
    int32_t mean[3], cov[9];
    const SfbBox box{ 0, 0, 8, 8 };
    EXPECT_EQ(SfbRegionColourStats(&rgb.image, &box, mean, cov), SFB_ERR_UNSUPPORTED);
}

TEST(SfbRegionColourStats, LargeRegionMatchesAWideReference)
{
    for (uint32_t format : { 0x10200001u, 0x20000001u }) {
        SCOPED_TRACE(testing::Message() << std::hex << format);
        GuardedImage img(format, 1004, 1002, false);
        std::mt19937 rng(3);
        paint(img, [&](int, int, int* Y, int* Cb, int* Cr) {
            *Y = int(rng() % 256), *Cb = 60 + int(rng() % 150), *Cr = 90 + int(rng() % 120);
        });
        const SfbBox box{ 2, 2, 1000, 1000 };
        // Reference: every qualifying sample in long double.
        long double n = 0, s[3] = {}, ss[3][3] = {};
        for (int y = 2; y < 1002; ++y) {
            for (int x = 2; x < 1002; ++x) {
                int v[3];
                if (format == 0x10200001u) {
                    v[0] = img.at(0, x, y), v[1] = img.at(1, x, y), v[2] = img.at(2, x, y);
                } else {
                    // A pair's shared chroma counts twice, once with each Y. The values are read
                    // back from the image because random painting overwrites shared chroma.
                    v[0] = img.at(0, 2 * x, y), v[1] = img.at(0, 4 * (x / 2) + 1, y), v[2] = img.at(0, 4 * (x / 2) + 3, y);
                }
                if (v[1] < 169 ? (v[1] >= 119 && v[1] <= 137 && v[2] >= 119 && v[2] <= 137) : (v[2] >= 104 && v[2] <= 152))
                    continue;
                n += 1;
                for (int a = 0; a < 3; ++a) {
                    s[a] += v[a];
                    for (int b = 0; b < 3; ++b)
                        ss[a][b] += v[a] * v[b];
                }
            }
        }
        int32_t mean[3], cov[9];
        ASSERT_EQ(SfbRegionColourStats(&img.image, &box, mean, cov), SFB_OK);
        for (int a = 0; a < 3; ++a) {
            // The casts cut towards zero, for the mean and for negative covariances alike.
            EXPECT_EQ(mean[a], int32_t(s[a] / n));
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(cov[3 * a + b], int32_t((n * ss[a][b] - s[a] * s[b]) / (n * n))) << a << b;
        }
        // Y drawn evenly from 0 to 255 has a variance near (256 * 256 - 1) / 12 = 5461, a little
        // above this limit.
        EXPECT_GT(cov[0], 5000); // a real spread, not zeros on both sides
    }
}

// The core's analysis image is a view of mask, so at() shows what a call wrote and fill shows what
// it left alone. A copied fixture would still point at the first one's buffer.
struct MaskFixture {
    SfbCore core{};
    std::vector<uint8_t> mask;
    MaskFixture(int w, int h, uint8_t fill)
        : mask(size_t(w) * h, fill)
    {
        core.analysisGrey.format = GT_GREY8;
        core.analysisGrey.width = uint32_t(w);
        core.analysisGrey.height = uint32_t(h);
        core.analysisGrey.planes[0] = { w, mask.data() };
    }
    int at(int x, int y) const { return mask[size_t(y) * core.analysisGrey.width + x]; }
};

// A model whose distance is 128 x (|Cb - 114| + |Cr - 147|): on the axis line
// whatever the luma.
const int32_t kChromaAxes[9] = { 0, 0, 0, 128, 0, 0, 0, 128, 0 };

TEST(SfbSkinLikelihoodMask, AxisPixelsByRegionFloorAndRuleSet)
{
    for (uint32_t format : kStatFormats) {
        SCOPED_TRACE(testing::Message() << std::hex << format);
        // One colour: no spread, nothing written.
        GuardedImage flat(format, 8, 4);
        paint(flat, [](int, int, int* Y, int* Cb, int* Cr) { *Y = 100, *Cb = 110, *Cr = 150; });
        MaskFixture untouched(8, 4, 33);
        const int32_t flatMean[3] = { 100, 110, 150 };
        EXPECT_EQ(SfbBuildSkinLikelihoodMask(&untouched.core, &flat.image, flatMean, kChromaAxes, 0), SFB_NOTHING_TO_DO);
        EXPECT_EQ(untouched.mask, std::vector<uint8_t>(32, 33));

        // Blocks along x: inner, middle-only, outside chroma on the axis line
        // (the model's mean moves with them), then the farthest colours.
        struct Case {
            // The Y needed for 255 rises with the mean: 45 is enough at mean 79 but not at 80,
            // where 65 is, and at 120 it takes 85. The two large offsets are neighbours and fix
            // the exact point where 127 drops to 63.
            int meanY, Y, Cb, Cr;
            int64_t offset;
            // -1 stands for a value in between, checked only to lie above the fill of 9 and below
            // 255.
            int expected;
        } const cases[] = {
            { 130, 130, 110, 150, 0, 255 }, { 130, 130, 118, 134, 0, 127 }, { 130, 130, 160, 100, 0, 63 },
            { 130, 130, 118, 134, 8189951, 127 }, { 130, 130, 118, 134, 8189952, 63 },
            { 79, 45, 110, 150, 0, 255 }, { 80, 45, 110, 150, 0, -1 }, { 80, 65, 110, 150, 0, 255 },
            { 119, 65, 110, 150, 0, 255 }, { 120, 65, 110, 150, 0, -1 }, { 120, 85, 110, 150, 0, 255 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mean Y " << c.meanY << " Y " << c.Y << " chroma " << c.Cb << ","
                                            << c.Cr << " offset " << c.offset);
            GuardedImage img(format, 8, 4);
            paint(img, [&](int x, int, int* Y, int* Cb, int* Cr) {
                *Y = c.Y, *Cb = c.Cb, *Cr = c.Cr;
                // Without a second colour the image would have no spread, and the call would end
                // with SFB_NOTHING_TO_DO as above.
                if (x >= 4) // the two farthest blocks, equally far
                    *Cb = c.Cb + 40, *Cr = c.Cr + 20;
            });
            MaskFixture m(8, 4, 9);
            const int32_t mean[3] = { c.meanY, c.Cb, c.Cr };
            ASSERT_EQ(SfbBuildSkinLikelihoodMask(&m.core, &img.image, mean, kChromaAxes, c.offset), SFB_OK);
            if (c.expected >= 0) {
                EXPECT_EQ(m.at(0, 0), c.expected);
            } else {
                EXPECT_LT(m.at(0, 0), 255);
                EXPECT_GT(m.at(0, 0), 9);
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 4; x < 8; ++x)
                    EXPECT_EQ(m.at(x, y), 9); // at the largest distance
        }
    }
    SfbCore core{};
    GuardedImage img(0x10200001u, 4, 4);
    const int32_t mean[3] = { 1, 2, 3 };
    EXPECT_EQ(SfbBuildSkinLikelihoodMask(&core, &img.image, mean, kChromaAxes, 0), SFB_ERR_INVALID_ARGUMENT);
    MaskFixture m(4, 4, 0);
    GuardedImage rgb(0x10000001u, 4, 4);
    EXPECT_EQ(SfbBuildSkinLikelihoodMask(&m.core, &rgb.image, mean, kChromaAxes, 0), SFB_ERR_UNSUPPORTED);
}

TEST(SfbFaceColourStats, CentralBoxAndDefaults)
{
    // Work image and analysis frame at the same scale.
    GuardedImage work(0x10200001u, 160, 120);
    MaskFixture m(40, 30, 0);
    // The work size equals the image's own size, so the face boxes below count image pixels
    // directly.
    m.core.workWidth = 160;
    m.core.workHeight = 120;
    m.core.workImage = work.image;
    int64_t luma = 0, chroma = 0;
    paint(work, [](int x, int y, int* Y, int* Cb, int* Cr) {
        *Y = 60 + (x + y) % 120, *Cb = 100 + x % 20, *Cr = 150 + y % 10;
    });
    EXPECT_EQ(SfbFaceColourStats(&m.core, nullptr, &luma, &chroma), SFB_OK);
    // With no face the results are fixed defaults: 532480 is 130 * 4096, and 2281472 is (14 * 14 +
    // 19 * 19) * 4096, the same form as the squared chroma distances from 128 below.
    EXPECT_EQ(luma, 532480);
    EXPECT_EQ(chroma, 2281472);

    // The border of the face box (a sixth each side, a tenth top and bottom)
    // is another colour; the mean sees only the centre.
    struct Case {
        SfbBox face;
        // Margins are whole-number shares: 120 / 6 = 20 and 100 / 10 = 10. At width 5 the side
        // margin is 0, yet column 14 is painted as border, so the expected mean also needs the odd
        // fifth column left out.
        int innerX0, innerX1, innerY0, innerY1; // the central box, inclusive
    } const cases[] = {
        { { 0, 0, 120, 100 }, 20, 99, 10, 89 },
        { { 10, 20, 5, 40 }, 10, 13, 24, 55 }, // narrower than 6: keeps its width
    };
    for (const Case& c : cases) {
        paint(work, [&](int x, int y, int* Y, int* Cb, int* Cr) {
            const bool inner = x >= c.innerX0 && x <= c.innerX1 && y >= c.innerY0 && y <= c.innerY1;
            *Y = inner ? 100 + 10 * ((x - c.innerX0) & 2) : 220, *Cb = inner ? 110 : 200, *Cr = inner ? 150 : 90;
        });
        SfbFaceRegions face{};
        face.coreFace.faceBox = c.face;
        ASSERT_EQ(SfbFaceColourStats(&m.core, &face, &luma, &chroma), SFB_OK);
        // Y alternates between 100 and 120 every two columns, which averages 110 because both
        // central widths, 80 and 4, are multiples of 4. Chroma 110 and 150 lie 18 and 22 away from
        // 128.
        EXPECT_EQ(luma, 110 * 4096);
        EXPECT_EQ(chroma, (18 * 18 + 22 * 22) * 4096);
    }
    EXPECT_TRUE(work.intact());
    SfbFaceRegions off{};
    off.coreFace.faceBox = { 200, 0, 40, 40 };
    // Preset so that the last check shows a refused box leaves the output alone; the box starts at
    // 200, past the width of 160.
    luma = chroma = -5;
    EXPECT_EQ(SfbFaceColourStats(&m.core, &off, &luma, &chroma), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(luma, -5);
}

} // namespace
