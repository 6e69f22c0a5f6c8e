// Tables of the shine and spot stages by their shape, the grey range
// stretch and the block blend of one plane.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GuardedImage.h"
#include "SfbBlemish.h"
#include "SfbDeflash.h"

namespace {

// Equal neighbours pass, so flat stretches at 0 or 255 are allowed. Starting at 1 keeps t[i - 1]
// inside the table.
bool nonDecreasing(const uint8_t* t)
{
    for (int i = 1; i < 256; ++i)
        if (t[i] < t[i - 1])
            return false;
    return true;
}

TEST(ShineSpotTables, CurvesHaveTheirShapes)
{
    EXPECT_TRUE(nonDecreasing(kDeflashGainCurve));
    EXPECT_EQ(kDeflashGainCurve[0], 0);
    // Entry 126 below 255 together with the loop from 127 on pins the exact index where the gain
    // becomes full.
    EXPECT_LT(kDeflashGainCurve[126], 255);
    for (int i = 127; i < 256; ++i)
        EXPECT_EQ(kDeflashGainCurve[i], 255) << i;

    struct Luma {
        const uint8_t* t;
        // identityTo is the last index of the run that maps to itself, last the value at 255. As
        // the curve never falls, last is also its ceiling: the low curve gives at most 206.
        int identityTo, last;
    } luma[] = { { kDeflashLumaCurveLow, 25, 206 }, { kDeflashLumaCurveHigh, 93, 224 } };
    for (const Luma& l : luma) {
        EXPECT_TRUE(nonDecreasing(l.t));
        for (int i = 0; i <= l.identityTo; ++i)
            EXPECT_EQ(l.t[i], i) << i;
        // Without this check a longer identity run would pass unnoticed: entry 26 of the low curve
        // must already differ from 26.
        EXPECT_NE(l.t[l.identityTo + 1], l.identityTo + 1);
        EXPECT_EQ(l.t[255], l.last);
    }
    for (const uint8_t* t : { kDeflashCrCurveLow, kDeflashCrCurveHigh }) {
        EXPECT_TRUE(nonDecreasing(t));
        EXPECT_EQ(t[128], 128);
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[255], 255);
        // Values below 128 may only move down and the others only up, so the curve pushes samples
        // away from 128 or leaves them.
        for (int i = 0; i < 256; ++i)
            EXPECT_TRUE(i < 128 ? t[i] <= i : t[i] >= i) << i;
    }
    // The steeper curve spreads further at the same distance from 128.
    EXPECT_GT(kDeflashCrCurveHigh[160], kDeflashCrCurveLow[160]);

    uint8_t curve[256];
    struct Strength {
        // The end value is three quarters of the strength, rounded down: 255 * 3 / 4 = 191 and 128
        // * 3 / 4 = 96. At strength 0 both ends are 0 and the curve never falls, so all of it is
        // 0.
        int32_t s, at255;
    } strengths[] = { { 255, 191 }, { 128, 96 }, { 0, 0 } };
    for (const Strength& s : strengths) {
        SfbDeflashStrengthCurve(s.s, curve);
        EXPECT_TRUE(nonDecreasing(curve));
        EXPECT_EQ(curve[0], 0);
        EXPECT_EQ(curve[255], s.at255) << s.s;
    }

    struct Gain {
        const uint8_t* t;
        // The first index that gives 255; the entry before it has to be lower.
        int fullFrom;
    } gains[] = { { kBlemishGainY, 250 }, { kBlemishGainCb, 251 }, { kBlemishGainCr, 249 } };
    for (const Gain& g : gains) {
        EXPECT_TRUE(nonDecreasing(g.t));
        EXPECT_LT(g.t[g.fullFrom - 1], 255);
        EXPECT_EQ(g.t[g.fullFrom], 255);
        for (int i = 0; i < 256; ++i)
            EXPECT_GE(g.t[i], i);
    }
}

TEST(ShineSpotTables, StretchGreyRange)
{
    // The results follow (v - min) * top / (max - min), rounded down. With values 10 to 30 and top
    // 255, 20 gives 10 * 255 / 20 = 127 and 25 gives 191. An image of one value has no range to
    // divide by and becomes 0.
    struct Case {
        std::vector<uint8_t> in;
        int32_t top;
        std::vector<uint8_t> out;
    } cases[] = {
        { { 7, 7, 7, 7 }, 255, { 0, 0, 0, 0 } },
        { { 10, 20, 30, 25 }, 255, { 0, 127, 255, 191 } },
        { { 0, 255, 100, 50 }, 100, { 0, 100, 39, 19 } },
        { { 3, 5, 4, 5 }, 0, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.in;
        GT_IMAGE g{};
        g.format = GT_GREY8;
        g.width = 2;
        g.height = 2;
        g.planes[0] = { 2, bytes.data() };
        SfbStretchGreyRange(&g, c.top);
        EXPECT_EQ(bytes, c.out);
    }
    // Nothing happens without size or plane.
    std::vector<uint8_t> bytes = { 1, 2, 3, 4 };
    GT_IMAGE g{};
    g.format = GT_GREY8;
    g.width = 2;
    g.height = 0;
    g.planes[0] = { 2, bytes.data() };
    SfbStretchGreyRange(&g, 255);
    // The height is valid again, so the zero in the plane's first field is the only reason left
    // for doing nothing.
    g.height = 2;
    g.planes[0] = { 0, bytes.data() };
    SfbStretchGreyRange(&g, 255);
    SfbStretchGreyRange(nullptr, 255);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{ 1, 2, 3, 4 }));
}

// The image holds a pointer into bytes, so a copied Grey would still point at the first object's
// buffer, and resizing bytes could leave the pointer dangling.
struct Grey {
    std::vector<uint8_t> bytes;
    GT_IMAGE image{};
    Grey(int w, int h, uint8_t fill)
        : bytes(size_t(w) * h, fill)
    {
        image.format = GT_GREY8;
        image.width = uint32_t(w);
        image.height = uint32_t(h);
        image.planes[0] = { w, bytes.data() };
    }
};

TEST(ShineSpotTables, BlendPlaneBlocks)
{
    uint8_t identity[256];
    for (int i = 0; i < 256; ++i)
        identity[i] = uint8_t(i);
    struct Case {
        const char* name;
        uint32_t format;
        int plane;
        int block;
        uint8_t weight;
        SfbBox box;
        SfbResult result;
        int sx, sy; // subsampling of the plane
    } cases[] = {
        { "4:4:4 chroma", GT_YUV444_P3, 1, 1, 255, { 2, 2, 8, 8 }, SFB_OK, 1, 1 },
        { "4:2:2 chroma", GT_YUV422_P3, 2, 2, 255, { 2, 2, 8, 8 }, SFB_OK, 2, 1 },
        { "4:2:0 chroma", GT_YUV420_P3, 1, 2, 255, { 2, 2, 8, 8 }, SFB_OK, 2, 2 },
        { "two-plane luma", GT_YUV420_P2, 0, 4, 255, { 1, 1, 4, 4 }, SFB_OK, 1, 1 },
        { "zero weights", GT_YUV420_P3, 0, 2, 0, { 2, 2, 8, 8 }, SFB_OK, 1, 1 },
        { "two-plane chroma", GT_YUV420_P2, 1, 2, 255, { 2, 2, 8, 8 }, SFB_ERR_UNSUPPORTED, 0, 0 },
        { "grey", GT_GREY8, 0, 2, 255, { 2, 2, 8, 8 }, SFB_ERR_UNSUPPORTED, 0, 0 },
        { "box past the image", GT_YUV444_P3, 0, 1, 255, { 30, 2, 8, 8 }, SFB_ERR_INVALID_ARGUMENT, 0, 0 },
        { "empty box", GT_YUV444_P3, 0, 1, 255, { 2, 2, 0, 8 }, SFB_ERR_INVALID_ARGUMENT, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedImage image(c.format, 32, 32);
        for (int p = 0; p < 3; ++p)
            for (size_t r = 0; r < image.planes[p].rows; ++r)
                std::memset(image.row(p, r), 100, image.planes[p].rowBytes);
        // Map over the box; source at the plane's reduced size, rising to the right.
        Grey map(c.box.width ? c.box.width : 1, c.box.height, c.weight);
        // Refused cases carry sx and sy of 0; the fallback avoids a division by zero and still
        // gives a source of one sample.
        const int sw = c.sx ? c.box.width / c.sx : 1, sh = c.sy ? c.box.height / c.sy : 1;
        Grey source(sw, sh, 0);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                source.bytes[size_t(y * sw + x)] = uint8_t(40 + 10 * x);
        const SfbPoint at = { 2 * c.box.x, 2 * c.box.y };
        EXPECT_EQ(SfbBlendPlaneBlocks(c.plane, &image.image, &source.image, &map.image, at, &c.box, &c.box, identity,
                      c.block),
            c.result);
        EXPECT_TRUE(image.intact());
        if (c.result != SFB_OK)
            continue;
        // Cell (i, j) covers block x block samples from the plane position of at.
        const int cells = c.box.width / c.sx - 1, rows = c.box.height / c.sy - 1;
        // Cells lie between neighbouring source samples, so 4 samples make 3 cells. In the 4:2:0
        // case at is 4, which is chroma column 2, and 3 cells of 2 cover columns 2 to 7.
        const int x0 = at.x / c.sx, y0 = at.y / c.sy;
        int changed = 0;
        for (size_t y = 0; y < image.planes[c.plane].rows; ++y)
            for (size_t x = 0; x < image.planes[c.plane].rowBytes; ++x) {
                const int v = image.at(c.plane, x, y);
                const bool inside = int(x) >= x0 && int(x) < x0 + cells * c.block && int(y) >= y0
                    && int(y) < y0 + rows * c.block;
                if (!inside || c.weight == 0) {
                    EXPECT_EQ(v, 100) << x << "," << y;
                    continue;
                }
                // Weight 255: the interpolated source value, to within one level.
                const int u = int(x) - x0;
                // Inside a cell the value moves evenly towards the next source sample. With block
                // 2 and u = 3 it is 40 + 30 / 2 = 55, halfway between 50 and 60.
                const int expected = 40 + (10 * u) / c.block;
                EXPECT_NEAR(v, expected, 1) << x << "," << y;
                ++changed;
            }
        // The count takes in covered samples even where the result equals the old 100, as at u = 6
        // with block 1. For 4:2:0 it is 3 * 3 * 2 * 2 = 36, which also shows that the whole
        // covered area lies inside the plane.
        EXPECT_EQ(changed, c.weight ? cells * rows * c.block * c.block : 0);
    }
}

} // namespace
