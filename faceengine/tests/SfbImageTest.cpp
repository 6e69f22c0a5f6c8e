/*
 * Checks allocation, scaled copies, resampling, luma extraction and region sampling against a
 * plain model of nearest-neighbour sampling. makeImage fills an image with a position-dependent
 * pattern, the function under test produces a second image, and the expected value is read back
 * from the first one at the position nearest() computes. sampleAt is the one place that knows each
 * format's byte order, and it serves both filling and checking. Images are freed with the
 * allocator that made them, and where a CountingAllocator is used its counters show what was
 * requested or is still held.
 */
#include "SfbImage.h"

#include "CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Sample grid of one component: byte 0 of plane 0 for packed RGB formats
// stands for the whole pixel and the component is its byte.
struct Layout {
    uint32_t format;
    // Right shifts applied to width and height: 1 halves the chroma grid in that direction, 0
    // keeps it at full size. They must agree with the format, since the grids and expected
    // positions are computed from them.
    int cs, rs; // chroma shifts
};

const Layout kLayouts[] = {
    { GT_YUYV, 1, 0 }, { GT_UYVY, 1, 0 }, { GT_RGB24, 0, 0 }, { GT_RGBX32, 0, 0 },
    { GT_YUV420_P2, 1, 1 }, { GT_YVU420_P2, 1, 1 }, { GT_YUV444_P3, 0, 0 },
    { GT_YUV422_P3, 1, 0 }, { GT_YUV420_P3, 1, 1 },
};

bool isRgb(uint32_t f) { return f == GT_RGB24 || f == GT_RGBX32; }

// Address of sample (sx, sy) of a component in its own grid.
uint8_t* sampleAt(const GT_IMAGE& im, int c, int64_t sx, int64_t sy)
{
    const GT_PLANE* p = im.planes;
    switch (im.format) {
    case GT_YUYV:
        // Two pixels share four bytes, Y0 U Y1 V. Luma sample 3 is at byte 6, and chroma sample 1,
        // which belongs to pixels 2 and 3, has U at byte 5 and V at byte 7.
        return p[0].plane + sy * p[0].stride + (c == 0 ? 2 * sx : 4 * sx + (c == 1 ? 1 : 3));
    case GT_UYVY:
        return p[0].plane + sy * p[0].stride + (c == 0 ? 2 * sx + 1 : 4 * sx + (c == 1 ? 0 : 2));
    case GT_RGB24:
        return p[0].plane + sy * p[0].stride + 3 * sx + c;
    case GT_RGBX32:
        return p[0].plane + sy * p[0].stride + 4 * sx + c;
    case GT_YUV420_P2: case GT_YVU420_P2: {
        if (c == 0)
            return p[0].plane + sy * p[0].stride + sx;
        // True when the component is the first byte of its chroma pair: component 1 in
        // GT_YUV420_P2, component 2 in GT_YVU420_P2. Comparing the two conditions for equality
        // handles both orders.
        const bool first = (c == 1) == (im.format == GT_YUV420_P2);
        return p[1].plane + sy * p[1].stride + 2 * sx + (first ? 0 : 1);
    }
    default:
        return p[c].plane + sy * p[c].stride + sx;
    }
}

int gridWidth(const Layout& l, const GT_IMAGE& im, int c)
{
    // Odd sizes round down, so a 37-pixel row with halved chroma has 18 chroma samples and its
    // last pixel has none of its own.
    return (c == 0 || isRgb(l.format)) ? int(im.width) : int(im.width >> l.cs);
}
int gridHeight(const Layout& l, const GT_IMAGE& im, int c)
{
    return (c == 0 || isRgb(l.format)) ? int(im.height) : int(im.height >> l.rs);
}

// Distinct values per component and position.
uint8_t pattern(int c, int x, int y) { return uint8_t(x * 7 + y * 31 + c * 85 + (x * y) % 13); }

GT_IMAGE makeImage(const Layout& l, uint32_t w, uint32_t h)
{
    GT_IMAGE im;
    // A non-fatal check, because ASSERT_EQ returns without a value and so cannot be used in a
    // function that returns an image. The caller owns the result and must free it with the default
    // allocator.
    EXPECT_EQ(SfbImageAlloc(SfbDefaultAllocator(), &im, w, h, l.format), SFB_OK);
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < gridHeight(l, im, c); ++y) {
            for (int x = 0; x < gridWidth(l, im, c); ++x)
                *sampleAt(im, c, x, y) = pattern(c, x, y);
        }
    }
    return im;
}

// Source sample of destination position j in a grid: 16.16 nearest neighbour.
int64_t nearest(int64_t j, int64_t from, int64_t to, int64_t phase = 0)
{
    // The step is truncated before it is multiplied, and the tests expect the same truncation.
    // From 37 to 18 the step is 2424832 / 18 = 134712, so position 17 reads 2290104 >> 16 = 34.
    // With phase 0 the result stays below from for each j below to.
    return (phase + j * ((from << 16) / to)) >> 16;
}

} // namespace

TEST(SfbImage, EdgeCases)
{
    SfbAllocator* a = SfbDefaultAllocator();
    struct SizeCase {
        // ew and eh are the expected size. The short side is not rounded to the nearest integer:
        // 999 * 640 / 1001 is 638.7 and 638 is expected. An image that already fits the limit
        // keeps its size, odd values included, as 101 x 77 shows.
        uint32_t w, h, limit, ew, eh;
    } sizes[] = {
        { 4000, 3000, 320, 320, 240 },
        { 3001, 4000, 320, 240, 320 },
        { 320, 200, 320, 320, 200 },
        { 101, 77, 101, 101, 77 },
        { 1001, 999, 640, 640, 638 },
    };
    for (const SizeCase& c : sizes) {
        GT_IMAGE src, out;
        ASSERT_EQ(SfbImageAlloc(a, &src, c.w, c.h, GT_YUV420_P3), SFB_OK);
        ASSERT_EQ(SfbImageScaledCopy(a, &src, c.limit, &out), SFB_OK);
        EXPECT_EQ(out.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(out.height, c.eh) << c.w << "x" << c.h;
        EXPECT_EQ(out.format, GT_YUV420_P3);
        SfbImageFree(a, &out);
        SfbImageFree(a, &src);
    }

    // A long side equal to the limit, and a resample to a width not below
    // the source's, copy at the source's size.
    GT_IMAGE src = makeImage({ GT_YUV420_P3, 1, 1 }, 64, 48);
    // The requested height of 7 must have no effect here: once the width is not reduced, the whole
    // request turns into a plain copy of 64 x 48. Rows are compared one at a time, so the two
    // images may differ in stride.
    for (uint32_t w : { 64u, 65u, 500u }) {
        GT_IMAGE out;
        ASSERT_EQ(SfbImageResample(a, &src, w, 7, &out), SFB_OK);
        EXPECT_EQ(out.width, 64u);
        EXPECT_EQ(out.height, 48u);
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < (c ? 24 : 48); ++y)
                ASSERT_EQ(std::memcmp(sampleAt(out, c, 0, y), sampleAt(src, c, 0, y), c ? 32 : 64), 0);
        SfbImageFree(a, &out);
    }
    SfbImageFree(a, &src);

    GT_IMAGE small;
    ASSERT_EQ(SfbImageAlloc(a, &small, 5, 5, GT_YUV420_P3), SFB_OK);
    // Rows carry no padding, and chroma strides come from 5 >> 1 = 2. Later checks that index a
    // grey image by its width depend on this tight layout.
    EXPECT_EQ(small.planes[0].stride, 5);
    EXPECT_EQ(small.planes[1].stride, 2);
    EXPECT_EQ(small.planes[2].stride, 2);
    SfbImageFree(a, &small);
    EXPECT_EQ(small.planes[0].plane, nullptr);

    // The allocator call further down refuses this same format code, for which the bytes per pixel
    // are 0.
    EXPECT_EQ(SfbFormatBytesPerPixel(0x50000005u), 0u);
    EXPECT_EQ(SfbFormatBytesPerPixel(0x41000001u), 2u);
    EXPECT_EQ(SfbFormatBytesPerPixel(GT_RGB24), 3u);
    EXPECT_EQ(SfbFormatBytesPerPixel(0x51000004u), 8u);

    // Refusals.
    GT_IMAGE out;
    EXPECT_EQ(SfbImageAlloc(a, &out, 0, 5, GT_GREY8), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbImageAlloc(a, &out, 5, 5, 0x50000005u), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbImageAlloc(a, nullptr, 5, 5, GT_GREY8), SFB_ERR_INVALID_ARGUMENT);
    GT_IMAGE empty = {};
    EXPECT_EQ(SfbImageScaledCopy(a, &empty, 320, &out), SFB_ERR_INVALID_ARGUMENT);
}

TEST(SfbImage, PlanesTooLargeForTheAllocatorAreRefused)
{
    // 70000 x 70000 bytes wraps to a small 32-bit size; 0x10000 x 0x10000
    // grey is exactly 2^32; 24-bit rows of 2^30 pixels overflow the stride.
    struct Case {
        // The four-byte case has 65536 * 65535 = 4294901760 pixels, a count that still fits in 32
        // bits; it goes over once multiplied by four bytes. The size check therefore has to use
        // the byte count and not the pixel count.
        uint32_t w, h, format;
    } cases[] = {
        { 70000, 70000, GT_GREY8 },
        { 65536, 65536, GT_GREY8 },
        { 1u << 30, 1, GT_RGB24 },
        { 65536, 65535, GT_RGBX32 },
        { 0xFFFFFFFFu, 0xFFFFFFFFu, GT_YUV420_P3 },
    };
    for (const Case& c : cases) {
        CountingAllocator counting;
        GT_IMAGE out;
        // The fill proves that a refusal clears the whole struct. A caller that frees or inspects
        // the image after the error then finds null planes and no leftover pointers.
        std::memset(&out, 0xAB, sizeof(out));
        EXPECT_EQ(SfbImageAlloc(counting.get(), &out, c.w, c.h, c.format), SFB_ERR_INVALID_ARGUMENT);
        // The size must be judged before the allocator is asked: a wrapped size could be granted,
        // and the image would then claim more memory than it has.
        EXPECT_EQ(counting.requests, 0);
        const GT_IMAGE zero = {};
        EXPECT_EQ(std::memcmp(&out, &zero, sizeof(out)), 0);
    }
}

TEST(SfbImage, ResampledFormatsMatchNearestNeighbour)
{
    SfbAllocator* a = SfbDefaultAllocator();
    struct Size {
        // Source size, then target size. Each target is narrower than its source, since a width
        // that is not reduced would take the plain copy path. Odd sources with even targets test
        // the rounding of the chroma grids.
        uint32_t w, h, tw, th;
    } sizes[] = { { 37, 29, 18, 14 }, { 36, 28, 20, 8 }, { 41, 40, 40, 2 }, { 64, 17, 6, 16 } };
    for (const Layout& l : kLayouts) {
        for (const Size& s : sizes) {
            GT_IMAGE src = makeImage(l, s.w, s.h);
            GT_IMAGE dst;
            ASSERT_EQ(SfbImageResample(a, &src, s.tw, s.th, &dst), SFB_OK);
            ASSERT_EQ(dst.width, s.tw);
            ASSERT_EQ(dst.format, l.format);
            for (int c = 0; c < 3; ++c) {
                // Red and blue change places in the four-byte format.
                const int from = (l.format == GT_RGBX32 && c != 1) ? 2 - c : c;
                for (int i = 0; i < gridHeight(l, dst, c); ++i) {
                    for (int j = 0; j < gridWidth(l, dst, c); ++j) {
                        // Chroma uses the step of the full image size and not that of its own
                        // grid. Going from 37 to 18 wide, chroma column 8 reads 8 * 134712 >> 16 =
                        // 16, inside the source's 18 chroma columns.
                        const uint8_t want = *sampleAt(src, from, nearest(j, s.w, s.tw), nearest(i, s.h, s.th));
                        ASSERT_EQ(*sampleAt(dst, c, j, i), want)
                            << std::hex << l.format << std::dec << " " << s.w << "x" << s.h << " c" << c << " (" << j
                            << "," << i << ")";
                    }
                }
            }
            SfbImageFree(a, &dst);
            SfbImageFree(a, &src);
        }
    }
}

TEST(SfbImage, ScaledLumaIsTheLumaOfTheScaledCopy)
{
    SfbAllocator* a = SfbDefaultAllocator();
    struct Size {
        // The first, second and last rows shrink the image. Both 64 x 40 rows already fit their
        // limits, so there the luma must equal the source's own luma plane.
        uint32_t w, h, limit;
    } sizes[] = { { 600, 400, 128 }, { 402, 600, 127 }, { 64, 40, 64 }, { 64, 40, 100 }, { 63, 41, 21 } };
    for (const Layout& l : kLayouts) {
        for (const Size& s : sizes) {
            SCOPED_TRACE(testing::Message() << std::hex << l.format << std::dec << " " << s.w << "x" << s.h << " to "
                                            << s.limit);
            GT_IMAGE src = makeImage(l, s.w, s.h);
            CountingAllocator counting;
            GT_IMAGE luma;
            const SfbResult r = SfbImageScaledLuma(counting.get(), &src, s.limit, &luma);
            // Formats without a separate luma plane are refused, and before any memory is
            // requested. The source is freed here because continue skips the cleanup at the end of
            // the loop.
            if (l.format == GT_YUYV || l.format == GT_UYVY || isRgb(l.format)) {
                EXPECT_EQ(r, SFB_ERR_UNSUPPORTED);
                EXPECT_EQ(counting.requests, 0);
                SfbImageFree(a, &src);
                continue;
            }
            ASSERT_EQ(r, SFB_OK);
            GT_IMAGE copy;
            ASSERT_EQ(SfbImageScaledCopy(a, &src, s.limit, &copy), SFB_OK);
            EXPECT_EQ(luma.format, GT_GREY8);
            ASSERT_EQ(luma.width, copy.width);
            ASSERT_EQ(luma.height, copy.height);
            // Width and height were asserted equal just above, so these bounds hold for both
            // images. Only width bytes per row are compared, each image with its own stride.
            for (uint32_t y = 0; y < copy.height; ++y)
                ASSERT_EQ(std::memcmp(luma.planes[0].plane + size_t(y) * luma.planes[0].stride,
                              copy.planes[0].plane + size_t(y) * copy.planes[0].stride, copy.width),
                    0)
                    << "row " << y;
            SfbImageFree(counting.get(), &luma);
            EXPECT_EQ(counting.live, 0);
            SfbImageFree(a, &copy);
            SfbImageFree(a, &src);
        }
    }
    GT_IMAGE out;
    EXPECT_EQ(SfbImageScaledLuma(SfbDefaultAllocator(), nullptr, 64, &out), SFB_ERR_INVALID_ARGUMENT);
}

TEST(SfbImage, RegionsOfViewsMatchNearestNeighbour)
{
    SfbAllocator* a = SfbDefaultAllocator();
    const Layout planar[] = { { GT_YUV444_P3, 0, 0 }, { GT_YUV422_P3, 1, 0 }, { GT_YUV420_P3, 1, 1 },
        { GT_YUV420_P2, 1, 1 }, { GT_YVU420_P2, 1, 1 } };
    // The four starts cover each mix of even and odd x and y, which selects the half-step phases
    // below. All lie to the right of and below the view's start at (4, 2). The 16 x 16 region with
    // the 16 x 16 target samples at a step of exactly one.
    const SfbRegion regions[] = { { 10, 6, 30, 20 }, { 11, 7, 29, 21 }, { 9, 4, 16, 16 }, { 6, 9, 33, 12 } };
    const uint32_t targets[][2] = { { 14, 10 }, { 8, 6 }, { 16, 16 } };
    for (const Layout& l : planar) {
        GT_IMAGE full = makeImage(l, 60, 40);
        // The view starts at (4, 2) of the full image.
        SfbImageView view = { full, 4, 2, 60, 40 };
        // Only the pointers move; regions stay in the coordinates of the full image, as the
        // expected values below show. The kernels must therefore subtract the view's start. The
        // view borrows the memory of full, which remains the one to free.
        view.image.planes[0].plane += 2 * full.planes[0].stride + 4;
        const bool twoPlane = l.format == GT_YUV420_P2 || l.format == GT_YVU420_P2;
        // Chroma pointers move by the same start in chroma units. With two planes, x = 4 is two
        // pairs of two bytes, hence 4 bytes; with three planes it is 4 >> cs samples.
        for (int p = 1; p <= (twoPlane ? 1 : 2); ++p)
            view.image.planes[p].plane += (2 >> l.rs) * full.planes[p].stride + (twoPlane ? 4 : (4 >> l.cs));
        for (const SfbRegion& r : regions) {
            for (const auto& t : targets) {
                GT_IMAGE dst;
                ASSERT_EQ(SfbImageAlloc(a, &dst, t[0], t[1], l.format), SFB_OK);
                if (twoPlane)
                    SfbResampleTwoPlane(&view, &r, &dst);
                else
                    SfbResampleThreePlane(&view, &r, &dst);
                for (int i = 0; i < int(t[1]); ++i)
                    for (int j = 0; j < int(t[0]); ++j)
                        ASSERT_EQ(*sampleAt(dst, 0, j, i),
                            *sampleAt(full, 0, r.x + nearest(j, r.width, t[0]), r.y + nearest(i, r.height, t[1])));
                // Chroma samples from the region's own chroma position;
                // an odd start moves the sampling by half a step.
                const int64_t phx = (r.x & 1) ? 32768 : 0;
                const int64_t phy = (r.y & 1) ? 32768 : 0;
                for (int c = 1; c <= 2; ++c) {
                    for (int i = 0; i < gridHeight(l, dst, c); ++i) {
                        for (int j = 0; j < gridWidth(l, dst, c); ++j) {
                            int64_t sx, sy;
                            if (twoPlane) {
                                // Two-plane chroma is sampled in luma columns and halved
                                // afterwards, while its rows take no phase at all. For x = 11 and
                                // width 29 to 8, column 1 is at 7.25 + 0.5, cut to 7, which gives
                                // (11 + 7) >> 1 = 9.
                                sx = (r.x + nearest(2 * j, r.width, t[0], phx)) >> 1;
                                sy = r.y / 2 + nearest(i, r.height, t[1]);
                            } else {
                                sx = (r.x >> l.cs) + nearest(j, r.width, t[0], phx);
                                sy = (r.y >> l.rs) + nearest(i, r.height, t[1], phy);
                            }
                            ASSERT_EQ(*sampleAt(dst, c, j, i), *sampleAt(full, c, sx, sy))
                                << std::hex << l.format << std::dec << " region " << r.x << "," << r.y << " c" << c
                                << " (" << j << "," << i << ")";
                        }
                    }
                }
                SfbImageFree(a, &dst);
            }
        }
        SfbImageFree(a, &full);
    }
}

TEST(SfbImage, ExtractedComponentsMatchNearestNeighbour)
{
    SfbAllocator* a = SfbDefaultAllocator();
    const Layout served[] = { { GT_YUYV, 1, 0 }, { GT_UYVY, 1, 0 }, { GT_YUV444_P3, 0, 0 },
        { GT_YUV422_P3, 1, 0 }, { GT_YUV420_P2, 1, 1 }, { GT_YVU420_P2, 1, 1 }, { GT_YUV420_P3, 1, 1 } };
    struct Case {
        bool whole;
        SfbRegion region;
        // Each region is a whole multiple of its target, so sampling uses integer steps: 36 x 22
        // to 9 x 11 steps by 4 and 2. Steps of 3 and 1 are checked for luma alone.
        uint32_t dw, dh;
        bool chroma; // chroma is sampled on even steps only
    } cases[] = {
        { true, {}, 24, 16, true },
        { false, { 3, 5, 20, 16 }, 10, 8, true },
        { false, { 4, 2, 36, 22 }, 9, 11, true },
        { false, { 2, 4, 18, 12 }, 6, 4, false },
        { false, { 7, 3, 13, 9 }, 13, 9, false },
    };
    for (const Layout& l : served) {
        GT_IMAGE src = makeImage(l, 48, 32);
        for (const Case& k : cases) {
            const SfbRegion r = k.whole ? SfbRegion{ 0, 0, 48, 32 } : k.region;
            const int sx = r.width / int(k.dw), sy = r.height / int(k.dh);
            for (int c = 0; c < (k.chroma ? 3 : 1); ++c) {
                GT_IMAGE dst;
                ASSERT_EQ(SfbImageAlloc(a, &dst, k.dw, k.dh, GT_GREY8), SFB_OK);
                SfbExtractComponent(&src, c, k.whole ? nullptr : &k.region, &dst);
                for (int i = 0; i < int(k.dh); ++i) {
                    for (int j = 0; j < int(k.dw); ++j) {
                        const int x = r.x + j * sx, y = r.y + i * sy;
                        // Packed pairs starting at an odd column take U from the
                        // next pair, as near to the pixel as its own.
                        const bool packed = l.format == GT_YUYV || l.format == GT_UYVY;
                        // With a region starting at x = 3 and a step of 2, the first pixel takes U
                        // from chroma column 2 and V from column 1. For planar formats, and for an
                        // even start, both come from x >> cs.
                        const int cx = (packed && c == 1 && (r.x & 1)) ? (x + 1) >> 1 : x >> l.cs;
                        const uint8_t want = c == 0 ? *sampleAt(src, 0, x, y) : *sampleAt(src, c, cx, y >> l.rs);
                        ASSERT_EQ(dst.planes[0].plane[i * int(k.dw) + j], want)
                            << std::hex << l.format << std::dec << " c" << c << " (" << j << "," << i << ")";
                    }
                }
                SfbImageFree(a, &dst);
            }
        }
        SfbImageFree(a, &src);
    }
}

TEST(SfbImage, RefusedAllocationsLeaveNothingBehind)
{
    const Layout l = { GT_YUV420_P3, 1, 1 };
    GT_IMAGE src = makeImage(l, 100, 80);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Limits 100 and
        // 40 on the 100-pixel-wide source take the copying and the scaling path.
        SfbResult (*run)(SfbAllocator*, const GT_IMAGE*, GT_IMAGE*);
    } cases[] = {
        { "alloc", [](SfbAllocator* a, const GT_IMAGE*, GT_IMAGE* o) { return SfbImageAlloc(a, o, 9, 7, GT_YUV420_P3); } },
        { "copy", [](SfbAllocator* a, const GT_IMAGE* s, GT_IMAGE* o) { return SfbImageScaledCopy(a, s, 100, o); } },
        { "scaled", [](SfbAllocator* a, const GT_IMAGE* s, GT_IMAGE* o) { return SfbImageScaledCopy(a, s, 40, o); } },
        { "resample", [](SfbAllocator* a, const GT_IMAGE* s, GT_IMAGE* o) { return SfbImageResample(a, s, 30, 20, o); } },
    };
    for (const Case& c : cases) {
        CountingAllocator probe;
        GT_IMAGE out;
        ASSERT_EQ(c.run(probe.get(), &src, &out), SFB_OK) << c.what;
        // A first run without refusals tells how many requests there are to refuse, here one for
        // each of the three planes.
        const int needed = probe.requests;
        EXPECT_EQ(needed, 3) << c.what;
        SfbImageFree(probe.get(), &out);
        for (int n = 1; n <= needed; ++n) {
            CountingAllocator refusing;
            refusing.refuseAt = n;
            EXPECT_EQ(c.run(refusing.get(), &src, &out), SFB_ERR_OUT_OF_MEMORY) << c.what << " " << n;
            // When the third request is refused, two planes have already been granted. They must
            // be released inside the call, as the test does not free anything after a failure.
            EXPECT_EQ(refusing.live, 0) << c.what << " " << n;
            EXPECT_EQ(out.planes[0].plane, nullptr);
        }
    }
    SfbImageFree(SfbDefaultAllocator(), &src);
}
