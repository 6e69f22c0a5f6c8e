/*
 * Checks box blurring, region histogram levels, mask rotation and nearest-neighbour resampling on
 * small images whose answers can be worked out by hand. The blur is compared byte for byte with a
 * slow reference that sums each window afresh, each pass feeding the next. Pictures move in and
 * out of the guarded images as tightly packed vectors, so whole results compare at once. A
 * counting allocator runs alongside: a test makes one request fail by setting refuseAt relative to
 * the requests so far, then looks for leftovers through live.
 */
#include "SfbBoxBlur.h"
#include "SfbEngine.h"
#include "SfbMaskKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"

namespace {

// The core holds the pointer obtained from this object's own alloc, so a copy would still refer to
// the first object's allocator.
struct CoreOn {
    CountingAllocator alloc;
    SfbCore core{};
    CoreOn() { core.allocator = alloc.get(); }
};

// One pass of the clipped box mean, pixel by pixel, with the three
// rounding forms: whole window, rows cut, columns cut.
std::vector<uint8_t> referencePass(const std::vector<uint8_t>& in, int W, int H, SfbBox b, uint32_t window)
{
    // Reads come from in and writes go to out, so a mean never includes pixels already blurred in
    // this pass. Pixels outside the box keep their value but still count in the windows of box
    // pixels near its edge.
    std::vector<uint8_t> out = in;
    // An even window grows to the next odd size: 8 gives P = 9 and r = 4.
    const int P = int(window | 1u), r = int(window >> 1);
    // This is 2^20 / (P * P) rounded to nearest, a fixed-point reciprocal. For P = 3, 2097152 / 9
    // = 233016, plus 1 and halved is 116508.
    const uint32_t M = ((2097152u / uint32_t(P * P)) + 1) >> 1;
    for (int Y = b.y; Y < b.y + b.height; ++Y)
        for (int X = b.x; X < b.x + b.width; ++X) {
            uint32_t s = 0, R = 0, C = 0;
            for (int j = -r; j <= r; ++j) {
                if (Y + j < 0 || Y + j >= H)
                    continue;
                ++R;
                // C restarts on each row, so it ends as the width of the clipped window and not
                // its area; R * C is then the number of pixels summed.
                C = 0;
                for (int i = -r; i <= r; ++i) {
                    if (X + i < 0 || X + i >= W)
                        continue;
                    ++C;
                    s += in[size_t((Y + j) * W + X + i)];
                }
            }
            // The three forms round differently and cannot be merged. With P = 7 on a uniform 100,
            // a whole window gives 4900 * 21400 >> 20 = 100, but one cut row gives 4200 * 24966 >>
            // 20 = 99.
            uint32_t v;
            // Columns are tested first, so a corner divides exactly. A window wider than the image
            // can send every pixel here: at width 23 and r = 15, X < 15 or X > 7 holds everywhere.
            if (X < r || X > W - 1 - r)
                v = s / (R * C);
            else if (Y < r || Y > H - 1 - r)
                v = (s * (1048576u / (uint32_t(P) * R))) >> 20;
            else
                v = (s * M) >> 20;
            out[size_t(Y * W + X)] = uint8_t(v);
        }
    return out;
}

std::vector<uint8_t> pixels(GuardedImage& g)
{
    const int W = int(g.image.width), H = int(g.image.height);
    std::vector<uint8_t> v(size_t(W * H));
    for (int y = 0; y < H; ++y)
        std::memcpy(&v[size_t(y * W)], g.row(0, y), size_t(W));
    return v;
}

void setPixels(GuardedImage& g, const std::vector<uint8_t>& v)
{
    const int W = int(g.image.width);
    for (int y = 0; y < int(g.image.height); ++y)
        std::memcpy(g.row(0, y), &v[size_t(y * W)], size_t(W));
}

} // namespace

TEST(SfbBoxBlur, MatchesThePerPixelFormulas)
{
    // The fixed seed repeats the same bytes on each run. The generator carries on from case to
    // case, so inserting a case changes the data of those after it.
    std::mt19937 rng(7);
    struct Case {
        int W, H;
        bool whole;
        SfbBox box;
        uint32_t window, passes;
    } cases[] = {
        { 40, 30, true, {}, 2, 1 }, { 40, 30, true, {}, 3, 1 }, { 40, 30, true, {}, 5, 2 },
        { 57, 33, true, {}, 8, 1 }, { 57, 33, false, { 1, 1, 5, 5 }, 5, 1 }, { 57, 33, false, { 10, 6, 30, 20 }, 7, 3 },
        { 64, 48, false, { 0, 40, 64, 8 }, 9, 1 }, { 23, 19, true, {}, 31, 1 }, { 100, 7, false, { 3, 0, 90, 7 }, 4, 2 },
    };
    for (const Case& c : cases) {
        CoreOn k;
        GuardedImage img(GT_GREY8, c.W, c.H, false);
        std::vector<uint8_t> v(size_t(c.W * c.H));
        for (uint8_t& p : v)
            p = uint8_t(rng());
        setPixels(img, v);
        // A null box has to mean the whole image, so the reference gets that box spelled out while
        // the blur gets nullptr.
        const SfbBox box = c.whole ? SfbBox{ 0, 0, c.W, c.H } : c.box;
        ASSERT_EQ(SfbBoxBlur(&k.core, &img.image, c.whole ? nullptr : &c.box, c.window, c.passes), SFB_OK);
        for (uint32_t p = 0; p < c.passes; ++p)
            v = referencePass(v, c.W, c.H, box, c.window);
        EXPECT_EQ(pixels(img), v) << c.W << "x" << c.H << " window " << c.window << " box " << box.x << "," << box.y;
        EXPECT_TRUE(img.intact());
        EXPECT_EQ(k.alloc.live, 0);
        EXPECT_EQ(k.alloc.damaged, 0);
    }
}

TEST(SfbBoxBlur, WindowsUniformAreasAndBadBoxes)
{
    // The value expected at the centre of a uniform 100. For window 3 the reciprocal was rounded
    // down, and 900 * 116508 >> 20 = 99; for window 7 it was rounded up, which gives 100.
    struct Uniform {
        uint32_t window;
        int inside;
    } uniform[] = { { 3, 99 }, { 5, 99 }, { 7, 100 } };
    for (const Uniform& u : uniform) {
        CoreOn k;
        GuardedImage img(GT_GREY8, 30, 30, false);
        setPixels(img, std::vector<uint8_t>(900, 100));
        ASSERT_EQ(SfbBoxBlur(&k.core, &img.image, nullptr, u.window, 1), SFB_OK);
        EXPECT_EQ(img.at(0, 15, 15), u.inside) << u.window;
        EXPECT_EQ(img.at(0, 0, 15), 100) << "a cut column divides exactly";
        EXPECT_EQ(img.at(0, 29, 0), 100);
    }
    CoreOn k;
    GuardedImage img(GT_GREY8, 20, 10, false);
    std::vector<uint8_t> v(200);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(i * 37);
    setPixels(img, v);
    // Windows 0 and 1 change nothing; 2 and 3 are the same 3 x 3 window.
    EXPECT_EQ(SfbBoxBlur(&k.core, &img.image, nullptr, 0, 1), SFB_OK);
    EXPECT_EQ(SfbBoxBlur(&k.core, &img.image, nullptr, 1, 3), SFB_OK);
    EXPECT_EQ(SfbBoxBlur(&k.core, &img.image, nullptr, 5, 0), SFB_OK);
    EXPECT_EQ(pixels(img), v);
    // In this 20 x 10 image, wide ends at 15 + 6 = 21, tall ends at 7 + 4 = 11, and negative
    // starts left of column 0.
    const SfbBox wide = { 15, 0, 6, 4 }, tall = { 0, 7, 4, 4 }, negative = { -1, 0, 4, 4 };
    EXPECT_EQ(SfbBoxBlur(&k.core, &img.image, &wide, 3, 1), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbBoxBlur(&k.core, &img.image, &tall, 3, 1), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbBoxBlur(&k.core, &img.image, &negative, 3, 1), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(pixels(img), v) << "bad boxes change nothing";
    ASSERT_EQ(SfbBoxBlur(&k.core, &img.image, nullptr, 2, 1), SFB_OK);
    const std::vector<uint8_t> two = pixels(img);
    setPixels(img, v);
    ASSERT_EQ(SfbBoxBlur(&k.core, &img.image, nullptr, 3, 1), SFB_OK);
    EXPECT_EQ(pixels(img), two);
    // Refusing the second pass keeps the first pass's result.
    setPixels(img, v);
    // Counted from here, the first request succeeds and the second is refused. The check on the
    // kept result therefore relies on the blur making one request per pass.
    k.alloc.refuseAt = k.alloc.requests + 2;
    EXPECT_EQ(SfbBoxBlur(&k.core, &img.image, nullptr, 3, 2), SFB_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(pixels(img), two);
    EXPECT_EQ(k.alloc.live, 0);
    EXPECT_TRUE(img.intact());
}

TEST(SfbMaskKernels, HistogramLevels)
{
    // step is the distance in bytes between neighbouring brightness samples, and offset is where
    // the first one sits in a row.
    struct Format {
        uint32_t format;
        int step, offset;
    } formats[] = { { GT_GREY8, 1, 0 }, { 0x30200001u, 1, 0 }, { 0x30100002u, 1, 0 }, { 0x20000001u, 2, 0 },
        { 0x20000002u, 2, 1 } };
    for (const Format& f : formats) {
        CoreOn k;
        GuardedImage img(f.format, 16, 16);
        // A 10 x 10 box of luma 100 with five pixels at 250.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                img.at(0, size_t(x * f.step + f.offset), size_t(y)) = uint8_t(y >= 3 && y < 13 && x >= 2 && x < 12 && y == 5 && x < 7 ? 250 : 100);
        const SfbBox box = { 2, 3, 10, 10 };
        int32_t level = -1;
        SfbRegionHistogram(&k.core, &img.image, &box, &level);
        EXPECT_EQ(level, 249) << std::hex << f.format;
        // The expected levels fit a count of pixels strictly below the level: 0 percent needs
        // none, 95 of the 100 pixels lie below 101, and all 100 lie below 251.
        SfbRegionDarkPercentile(&k.core, &img.image, &box, 0, &level);
        EXPECT_EQ(level, 0);
        SfbRegionDarkPercentile(&k.core, &img.image, &box, 95, &level);
        EXPECT_EQ(level, 101);
        SfbRegionDarkPercentile(&k.core, &img.image, &box, 100, &level);
        EXPECT_EQ(level, 251);
        const SfbBox uniform = { 2, 8, 10, 4 };
        SfbRegionDarkPercentile(&k.core, &img.image, &uniform, 100, &level);
        EXPECT_EQ(level, 101) << "p = 100 on value v gives v + 1";
        // Unmet requirements leave the level alone.
        level = -7;
        // In order: a negative start, a zero width, 10 + 7 = 17 past the 16 columns, and 13 + 4 =
        // 17 past the 16 rows.
        const SfbBox bad[] = { { -1, 0, 4, 4 }, { 0, 0, 0, 4 }, { 10, 0, 7, 4 }, { 0, 13, 4, 4 } };
        for (const SfbBox& b : bad) {
            SfbRegionHistogram(&k.core, &img.image, &b, &level);
            SfbRegionDarkPercentile(&k.core, &img.image, &b, 50, &level);
        }
        k.alloc.refuseAt = k.alloc.requests + 1;
        SfbRegionHistogram(&k.core, &img.image, &box, &level);
        EXPECT_EQ(level, -7);
        EXPECT_EQ(k.alloc.live, 0);
        EXPECT_EQ(k.alloc.damaged, 0);
    }
    CoreOn k;
    GuardedImage rgb(0x50000001u, 8, 8);
    int32_t level = -7;
    const SfbBox box = { 0, 0, 4, 4 };
    SfbRegionHistogram(&k.core, &rgb.image, &box, &level);
    EXPECT_EQ(level, -7);
}

TEST(SfbMaskKernels, RotateAndResample)
{
    CountingAllocator alloc;
    const int w = 6, h = 4;
    std::vector<uint8_t> mask(size_t(w * h));
    // The values 1 to 24 are all different and none is 0, so a 0 in the output can only be fill.
    for (int i = 0; i < w * h; ++i)
        mask[size_t(i)] = uint8_t(i + 1);
    uint8_t* out = nullptr;
    int32_t ow = -1, oh = -1;
    ASSERT_EQ(SfbRotateMask(alloc.get(), mask.data(), w, h, 0, &out, &ow, &oh), SFB_OK);
    EXPECT_EQ(ow, w);
    EXPECT_EQ(oh, h);
    EXPECT_EQ(std::vector<uint8_t>(out, out + w * h), mask);
    SfbFree(alloc.get(), out);
    ASSERT_EQ(SfbRotateMask(alloc.get(), mask.data(), w, h, 90, &out, &ow, &oh), SFB_OK);
    EXPECT_EQ(ow, h);
    EXPECT_EQ(oh, w);
    // A quarter turn: output (xo, yo) reads source (6 - yo, xo); the column
    // that falls beyond the source stays 0.
    for (int yo = 0; yo < oh; ++yo)
        for (int xo = 0; xo < ow; ++xo) {
            // Output row 0 reads sx = 6, past the last column 5, and expects 0. Row 5 reads sx =
            // 1, so source column 0 appears nowhere in the output.
            const int sx = 6 - yo, sy = xo;
            EXPECT_EQ(out[yo * ow + xo], sx < w ? mask[size_t(sy * w + sx)] : 0) << xo << "," << yo;
        }
    SfbFree(alloc.get(), out);
    EXPECT_EQ(SfbRotateMask(alloc.get(), nullptr, w, h, 0, &out, &ow, &oh), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbRotateMask(alloc.get(), mask.data(), 0, h, 0, &out, &ow, &oh), SFB_ERR_INVALID_ARGUMENT);
    alloc.refuseAt = alloc.requests + 1;
    EXPECT_EQ(SfbRotateMask(alloc.get(), mask.data(), w, h, 30, &out, &ow, &oh), SFB_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ow, 0);
    EXPECT_EQ(alloc.live, 0);
    EXPECT_EQ(alloc.damaged, 0);

    GuardedImage src(GT_GREY8, 13, 9), same(GT_GREY8, 13, 9), half(GT_GREY8, 6, 4);
    // Each pixel gets its own value, at most 12 * 16 + 8 = 200, so reading a wrong neighbour
    // always shows.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            src.at(0, x, y) = uint8_t(x * 16 + y);
    SfbResampleNearest(&src.image, &same.image);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(same.at(0, x, y), src.at(0, x, y));
    SfbResampleNearest(&src.image, &half.image);
    // Steps are truncated 16.16 fixed point: 851968 / 6 = 141994, so columns 0 to 5 read 0, 2, 4,
    // 6, 8 and 10. Rows step by 2.25 and read 0, 2, 4 and 6.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(half.at(0, x, y), src.at(0, (x * (13 * 65536 / 6)) >> 16, (y * (9 * 65536 / 4)) >> 16));
    EXPECT_TRUE(same.intact());
    EXPECT_TRUE(half.intact());
}
