/*
 * Checks the band routines that resample an image through the warp field, byte by byte, against
 * sampling rules written out here. For each format the field is shifted by a constant, a window of
 * the image is copied into the filter's band buffer, and one job rewrites part of the image from
 * that copy. The expected bytes are computed from the same copy at the positions given by
 * SfbWarpRowPositions. The offsets push sources over the window's edges, where the formats clamp
 * differently. Empty jobs must leave the luma plane as it was.
 */
#include "SfbWarpKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"
#include "SfbRegionGeometry.h"
#include "SfbThreads.h"
#include "SfbWarpFilter.h"

namespace {

// A 62 x 42 image, grid cells of about 5 px, a band buffer of columns 10 .. 39
// and rows 8 .. 27, the field moved by a constant offset.
const int32_t kW = 62, kH = 42, kCols = 15, kRows = 11;
const SfbBox kWindow{ 10, 8, 30, 20 };

struct Expect {
    int32_t x0, x1, upper, lower;
};

// Turns a source position in 1/256 image pixel into buffer columns and rows. The rules part at the
// right edge: for column 35 in a window 30 wide, rule B uses column 29 twice, while the other rule
// stays at 28 and 29 and still blends them. Rows are treated alike in both: past the bottom the
// last row is used twice, above the top rows 0 and 1 are blended.
Expect columnsAndRows(int32_t sx, int32_t sy, bool ruleB)
{
    const int32_t w = kWindow.width, h = kWindow.height;
    const int32_t ix = (sx >> 8) - kWindow.x, iy = (sy >> 8) - kWindow.y;
    Expect e{};
    if (ruleB) {
        e.x0 = std::min(std::max(ix, 0), w - 1);
        e.x1 = std::max(ix, 0) < w - 1 ? e.x0 + 1 : w - 1;
    } else {
        e.x0 = std::min(std::max(ix, 0), w - 2);
        e.x1 = e.x0 + 1;
    }
    const int32_t r = std::max(iy, 0);
    e.upper = r < h - 1 ? r : h - 1;
    e.lower = r < h - 1 ? r + 1 : h - 1;
    return e;
}

// Blends down the columns first, then across, and truncates after each step; the comparison is
// exact, so order and rounding must match the routines. The shift rounds down for negative
// differences too: halfway from 10 to 13 gives 11, and halfway from 13 to 10 also gives 11.
uint8_t bilinear(const uint8_t a0, const uint8_t a1, const uint8_t b0, const uint8_t b1, int32_t gx, int32_t gy)
{
    const int32_t s0 = a0 + (((b0 - a0) * gy) >> 8), s1 = a1 + (((b1 - a1) * gy) >> 8);
    return uint8_t(s0 + (((s1 - s0) * gx) >> 8));
}

TEST(SfbWarpKernels, SourcesOutsideTheBandBufferUseTheRowsAndColumnsOfTheRules)
{
    struct Offset {
        const char* name;
        int32_t dx, dy; // 1/256 pixel
    } offsets[] = {
        { "inside", 150, 70 },
        { "left", -14 * 256 + 90, 40 },
        { "right", 16 * 256 + 100, 20 },
        { "above", 60, -12 * 256 + 130 },
        { "below", 30, 13 * 256 + 77 },
        { "below right", 9 * 256 + 200, 9 * 256 + 200 },
    };
    struct Format {
        uint32_t format;
        SfbJob routine;
    } formats[] = { { GT_YUV420_P3, SfbWarpBandYuv420P3 }, { GT_YUV420_P2, SfbWarpBandYuv420P2 },
        { GT_YUV422_P3, SfbWarpBandYuv422P3 }, { GT_YUYV, SfbWarpBandYuyv }, { GT_UYVY, SfbWarpBandUyvy } };
    CountingAllocator alloc;
    for (const Format& fm : formats) {
        for (const Offset& o : offsets) {
            SCOPED_TRACE(std::string(o.name) + " format " + std::to_string(fm.format));
            std::unique_ptr<SfbWarpFilter, void (*)(SfbWarpFilter*)> f(
                SfbWarpFilterCreate(alloc.get(), kW, kH, kCols, kRows), [](SfbWarpFilter* p) { p->ops->Release(p); });
            ASSERT_TRUE(f);
            SfbWarpBuildField(nullptr, f.get(), kW, kH);
            for (int32_t n = 0; n < kCols * kRows; ++n) {
                f->gridX[n] += o.dx;
                f->gridY[n] += o.dy;
            }
            GuardedImage img(fm.format, kW, kH);
            // Modulo 251, neighbouring columns differ by 37, rows by 101 and planes by 53, so a
            // byte fetched from a neighbouring place shows.
            for (int p = 0; p < 3; ++p) {
                for (size_t r = 0; r < img.planes[p].rows; ++r) {
                    for (size_t i = 0; i < img.planes[p].rowBytes; ++i)
                        img.row(p, r)[i] = uint8_t((i * 37 + r * 101 + p * 53) % 251);
                }
            }
            // Copied before the routine runs, since the job writes into the image the copy is
            // taken from.
            ASSERT_EQ(SfbImageCropCopy(alloc.get(), &kWindow, &img.image, &f->bandBuffer), SFB_OK);
            f->bandX = kWindow.x;
            f->bandY = kWindow.y;
            const GT_IMAGE& buf = f->bandBuffer;
            // Output rows and columns inside the window.
            SfbWarpBandJob job{ 12, 24, f.get(), &f->bandBuffer, &img.image, 14, 34 };
            fm.routine(&job);
            EXPECT_TRUE(img.intact());
            const bool packedFormat = fm.format == GT_YUYV || fm.format == GT_UYVY;
            const int lumaAt = fm.format == GT_UYVY ? 1 : 0;
            auto bufLuma = [&](int32_t x, int32_t y) {
                return buf.planes[0].plane[size_t(y) * size_t(buf.planes[0].stride) + (packedFormat ? 2 * x + lumaAt : x)];
            };
            auto bufAt = [&](int p, int32_t i, int32_t y) {
                return buf.planes[p].plane[size_t(y) * size_t(buf.planes[p].stride) + size_t(i)];
            };
            std::vector<int32_t> sx(20), sy(20);
            for (int32_t y = job.firstRow; y < job.endRow; ++y) {
                // The positions come from the filter's own function, so the comparisons below
                // judge the sampling, not the positions.
                SfbWarpRowPositions(f.get(), y, job.firstColumn, job.endColumn, sx.data(), sy.data());
                const bool chromaRow = (y - job.firstRow) % 2 == 0;
                // Rule B holds for planar 4:2:2 and for those planar 4:2:0 rows that also write
                // chroma, counted from the job's first row.
                const bool ruleB = fm.format == GT_YUV422_P3 || (fm.format == GT_YUV420_P3 && chromaRow);
                for (int32_t x = job.firstColumn; x < job.endColumn; ++x) {
                    const int32_t px = sx[size_t(x - job.firstColumn)], py = sy[size_t(x - job.firstColumn)];
                    const Expect e = columnsAndRows(px, py, ruleB);
                    const uint8_t want = bilinear(bufLuma(e.x0, e.upper), bufLuma(e.x1, e.upper), bufLuma(e.x0, e.lower),
                        bufLuma(e.x1, e.lower), px & 255, py & 255);
                    const uint8_t got = packedFormat ? img.at(0, size_t(2 * x + lumaAt), size_t(y)) : img.at(0, size_t(x), size_t(y));
                    ASSERT_EQ(got, want) << "luma " << x << "," << y;

                    const int32_t ix = (px >> 8) - kWindow.x, iy = (py >> 8) - kWindow.y;
                    const int32_t w = kWindow.width, h = kWindow.height;
                    auto clampTo = [](int32_t v, int32_t hi) { return std::min(std::max(v, 0), hi); };
                    if (packedFormat) {
                        // The pair's chroma comes from its second pixel.
                        if (x % 2 == 0)
                            continue;
                        // Chroma is taken unblended from the upper row. For x0 = 13 the pair
                        // starts at byte 4 * 6 = 24, which puts YUYV chroma at 25 and 27 and UYVY
                        // chroma at 24 and 26.
                        const int32_t pairX = 4 * (e.x0 >> 1);
                        const int uo = fm.format == GT_YUYV ? 1 : 0;
                        ASSERT_EQ(img.at(0, size_t(4 * (x >> 1) + uo), size_t(y)), bufAt(0, pairX + uo, e.upper)) << x;
                        ASSERT_EQ(img.at(0, size_t(4 * (x >> 1) + uo + 2), size_t(y)), bufAt(0, pairX + uo + 2, e.upper)) << x;
                    } else if (x % 2 == 0) {
                        if (fm.format == GT_YUV422_P3) {
                            // 4:2:2 keeps chroma at full height, so only the column is halved.
                            const int32_t r = clampTo(iy, h - 1), c = clampTo(ix >> 1, w / 2 - 1);
                            ASSERT_EQ(img.at(1, size_t(x >> 1), size_t(y)), bufAt(1, c, r)) << x << "," << y;
                            ASSERT_EQ(img.at(2, size_t(x >> 1), size_t(y)), bufAt(2, c, r)) << x << "," << y;
                        } else if (chromaRow && fm.format == GT_YUV420_P3) {
                            const int32_t r = iy < 0 ? 0 : std::min(iy >> 1, h / 2 - 1), c = clampTo(ix >> 1, w / 2 - 1);
                            ASSERT_EQ(img.at(1, size_t(x >> 1), size_t(y >> 1)), bufAt(1, c, r)) << x << "," << y;
                            ASSERT_EQ(img.at(2, size_t(x >> 1), size_t(y >> 1)), bufAt(2, c, r)) << x << "," << y;
                        } else if (chromaRow) {
                            const int32_t r = std::min(clampTo(iy, h - 1) >> 1, h / 2 - 1);
                            // Interleaved chroma needs an even byte to start a pair: column 17
                            // becomes 16, with the second component at 17, and the clamp stops at
                            // 28.
                            const int32_t c = clampTo(ix & ~1, (w - 1) & ~1);
                            ASSERT_EQ(img.at(1, size_t(x), size_t(y >> 1)), bufAt(1, c, r)) << x << "," << y;
                            ASSERT_EQ(img.at(1, size_t(x + 1), size_t(y >> 1)), bufAt(1, c + 1, r)) << x << "," << y;
                        }
                    }
                }
            }
            SfbImageFree(alloc.get(), &f->bandBuffer);
        }
    }
    EXPECT_EQ(alloc.live, 0);
}

TEST(SfbWarpKernels, EmptyJobsWriteNothing)
{
    CountingAllocator alloc;
    SfbWarpFilter* f = SfbWarpFilterCreate(alloc.get(), kW, kH, kCols, kRows);
    ASSERT_TRUE(f);
    SfbWarpBuildField(nullptr, f, kW, kH);
    GuardedImage img(GT_YUV420_P3, kW, kH);
    ASSERT_EQ(SfbImageCropCopy(alloc.get(), &kWindow, &img.image, &f->bandBuffer), SFB_OK);
    for (size_t r = 0; r < img.planes[0].rows; ++r)
        std::fill(img.row(0, r), img.row(0, r) + img.planes[0].rowBytes, uint8_t(9));
    // No rows, an end row before the first, and no columns.
    const SfbWarpBandJob jobs[] = { { 12, 12, f, &f->bandBuffer, &img.image, 14, 34 },
        { 14, 12, f, &f->bandBuffer, &img.image, 14, 34 }, { 12, 20, f, &f->bandBuffer, &img.image, 20, 20 } };
    for (SfbWarpBandJob job : jobs) {
        for (SfbJob routine : { SfbWarpBandYuv420P3, SfbWarpBandYuv420P2, SfbWarpBandYuv422P3 })
            routine(&job);
    }
    for (size_t r = 0; r < img.planes[0].rows; ++r)
        EXPECT_TRUE(std::all_of(img.row(0, r), img.row(0, r) + img.planes[0].rowBytes, [](uint8_t v) { return v == 9; }));
    // The band buffer is not freed separately; the live count of 0 below shows that Release gives
    // it back along with the filter.
    f->ops->Release(f);
    EXPECT_EQ(alloc.live, 0);
}

} // namespace
