/*
 * Runs the warp filter on synthetic pictures and compares pixels, grid values and source regions
 * with what geometry predicts. A typical test creates a filter on a counting allocator, puts a
 * face in a WarpScene, fills a GuardedImage with patterns and calls Apply in place, with the same
 * image as source and destination. Helpers read luma the same way for planar and packed formats,
 * work out the region the warp may touch and measure where stripe edges lie. Others compare banded
 * work with a single piece, and check that refused memory or threads leave the luma as it was.
 * Grid positions and cell sizes are in 1/256 pixel.
 */
#include "SfbWarpFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"
#include "SfbRegionGeometry.h"
#include "SfbThreads.h"
#include "SfbWarpKernels.h"
#include "WarpScene.h"

namespace {

// Releases the filter through its own ops table, also when an ASSERT leaves the test early. The
// allocator is declared before the FilterPtr in each test, so it still exists when Release runs.
struct FilterDeleter {
    void operator()(SfbWarpFilter* f) const
    {
        if (f)
            f->ops->Release(f);
    }
};
using FilterPtr = std::unique_ptr<SfbWarpFilter, FilterDeleter>;

using Pattern = std::function<uint8_t(int x, int y)>;

// Formats that keep luma and chroma together in plane 0, four bytes for two pixels.
bool packed(uint32_t f) { return f == GT_YUYV || f == GT_UYVY; }

int lumaOffset(uint32_t f) { return f == GT_UYVY ? 1 : 0; }

// Gives a reference, so the same helper reads and writes. Pixel 3 of a GT_UYVY row is byte 2 * 3 +
// 1 = 7 of plane 0; in a planar format it is byte 3.
uint8_t& lumaRef(GuardedImage& img, int x, int y)
{
    const uint32_t f = img.image.format;
    return packed(f) ? img.at(0, 2 * x + lumaOffset(f), y) : img.at(0, x, y);
}

// Luma, U and V patterns; chroma sampled at the first pixel of each chroma
// sample's block.
void fill(GuardedImage& img, const Pattern& luma, const Pattern& u, const Pattern& v)
{
    const uint32_t f = img.image.format;
    const int w = int(img.image.width), h = int(img.image.height);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            lumaRef(img, x, y) = luma(x, y);
    }
    for (int y = 0; y < h; ++y) {
        // Steps over whole pixel pairs; with an odd width the last column would get no chroma of
        // its own.
        for (int x = 0; x + 1 < w; x += 2) {
            if (packed(f)) {
                // A pair is stored as Y U Y V or U Y V Y, so U is at byte 1 or 0 and V two bytes
                // later.
                const int uo = f == GT_YUYV ? 1 : 0;
                img.at(0, 2 * x + uo, y) = u(x, y);
                img.at(0, 2 * x + uo + 2, y) = v(x, y);
            } else if (f == GT_YUV422_P3) {
                img.at(1, x / 2, y) = u(x, y);
                img.at(2, x / 2, y) = v(x, y);
            } else if ((f == GT_YUV420_P3 || f == GT_YUV420_P2) && y % 2 == 0) {
                if (f == GT_YUV420_P3) {
                    img.at(1, x / 2, y / 2) = u(x, y);
                    img.at(2, x / 2, y / 2) = v(x, y);
                } else {
                    // U and V alternate in plane 1. As x is even, U lands on the even byte and V
                    // on the odd one after it.
                    img.at(1, x, y / 2) = u(x, y);
                    img.at(1, x + 1, y / 2) = v(x, y);
                }
            }
        }
    }
}

// Copies rowBytes of each row through row(), so bytes between rows take no part in a comparison.
std::vector<uint8_t> planeBytes(GuardedImage& img, int p)
{
    std::vector<uint8_t> out;
    for (size_t r = 0; r < img.planes[p].rows; ++r)
        out.insert(out.end(), img.row(p, r), img.row(p, r) + img.planes[p].rowBytes);
    return out;
}

const int32_t kW = 400, kH = 480, kCols = 24, kRows = 24;

// Symmetric about x = 190: the face box spans 90 to 290, and the two small boxes span 130 to 160
// and 220 to 250. The stripe test relies on this when it compares left with right.
WarpFace uprightFace() { return WarpFace{ { 90, 80, 200, 260 }, { 130, 150, 30, 20 }, { 220, 150, 30, 20 }, -90, 90 }; }

// Stripes 6 px wide, mirrored about the face's axis x = 190.
uint8_t stripes(int x, int) { return (std::abs(x - 190) / 6) % 2 ? 40 : 210; }
// Varies from sample to sample within 60 to 149, and flatV within 121 to 200, so a chroma sample
// that moves is likely to show.
uint8_t flatU(int x, int y) { return uint8_t(60 + (x / 2 + y) % 90); }
uint8_t flatV(int x, int y) { return uint8_t(200 - (x + y / 2) % 80); }

// The face region Apply warps: the quad's box (here the face box) widened
// to whole grid cells, clipped and made even.
SfbBox regionOf(const SfbBox& face, double cellX, double cellY, int w, int h)
{
    // Example with cells of 20 px and a limit of 400: 90 to 290 widens to 80 to 300, so start is
    // 80 and the 221 pixels are cut to a length of 220. The upper end goes one cell further even
    // when hi falls exactly on a cell border.
    auto span = [](double lo, double hi, double cell, int limit, int32_t& start, int32_t& length) {
        const double a = std::floor(lo / cell) * cell, b = (std::floor(hi / cell) + 1) * cell;
        const int s = std::max(0, int(std::lround(a)));
        const int e = std::min(limit - 1, int(std::lround(b)));
        // Start and length are both even, so the region never splits a pair of pixels that share
        // chroma.
        start = s & ~1;
        length = (e - s + 1) & ~1;
    };
    SfbBox out{};
    span(face.x, face.x + face.width, cellX, w, out.x, out.width);
    span(face.y, face.y + face.height, cellY, h, out.y, out.height);
    return out;
}

// Subpixel positions where a row's luma crosses 125, as distances from x0
// going left (dir -1) or right (dir 1).
std::vector<double> crossings(GuardedImage& img, int y, int x0, int dir, int reach)
{
    std::vector<double> out;
    // Reads reach + 1 pixels, so x0 + dir * reach has to lie inside the picture.
    for (int d = 0; d < reach; ++d) {
        const int a = lumaRef(img, x0 + dir * d, y), b = lumaRef(img, x0 + dir * (d + 1), y);
        // A sign change means 125 lies strictly between the two pixels. From 210 to 40 the
        // crossing is at 85 / 170 = 0.5 past pixel d.
        if ((a - 125) * (b - 125) < 0)
            out.push_back(d + double(a - 125) / (a - b));
    }
    return out;
}

TEST(SfbWarpApply, NoFacesLeaveThePictureAsItIs)
{
    CountingAllocator alloc;
    FilterPtr f(SfbWarpFilterCreate(alloc.get(), kW, kH, kCols, kRows));
    WarpScene scene(kW, kH, 255);
    GuardedImage img(GT_YUV420_P3, kW, kH);
    fill(img, stripes, flatU, flatV);
    const auto before = planeBytes(img, 0);
    EXPECT_EQ(f->ops->Apply(scene.core.get(), f.get(), &img.image, &img.image), SFB_OK);
    EXPECT_EQ(planeBytes(img, 0), before);
    const int64_t cellX = SfbWarpCellX(f.get()), cellY = SfbWarpCellY(f.get());
    for (int32_t j = 0; j < kRows; ++j) {
        for (int32_t k = 0; k < kCols; ++k) {
            // Without faces Apply still fills the grid, with no displacement. Node k sits at k - 1
            // cells: column 1 is at x = 0 and column 0 lies one cell left of the picture. Rows
            // work the same way.
            ASSERT_EQ(f->gridX[j * kCols + k], (k - 1) * cellX);
            ASSERT_EQ(f->gridY[j * kCols + k], (j - 1) * cellY);
        }
    }
    // Null arguments, a missing plane and a size other than the creation
    // size are refused.
    GT_IMAGE noChroma = img.image;
    noChroma.planes[2] = GT_PLANE{ 0, nullptr };
    EXPECT_EQ(f->ops->Apply(scene.core.get(), f.get(), &noChroma, &noChroma), SFB_ERR_INVALID_ARGUMENT);
    // The width stays even, so the size mismatch is the one thing wrong with this picture.
    GuardedImage other(GT_YUV420_P3, kW - 2, kH);
    EXPECT_EQ(f->ops->Apply(scene.core.get(), f.get(), &other.image, &other.image), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(f->ops->Apply(scene.core.get(), f.get(), &img.image, nullptr), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(f->ops->Apply(scene.core.get(), nullptr, &img.image, &img.image), SFB_ERR_INVALID_ARGUMENT);
    const int32_t size[2] = { kW, kH + 2 };
    SfbBox rect{ 10, 10, 20, 20 }, out{};
    EXPECT_EQ(f->ops->GetSourceRegion(scene.core.get(), f.get(), size, &rect, &out), SFB_ERR_INVALID_ARGUMENT);
}

TEST(SfbWarpApply, StripesBesideTheFaceMoveTowardItsAxis)
{
    CountingAllocator alloc;
    FilterPtr f(SfbWarpFilterCreate(alloc.get(), kW, kH, kCols, kRows));
    WarpScene scene(kW, kH, 255);
    scene.add(uprightFace());
    // The element sits on the face's axis, x = 190, so both sides are expected to move alike.
    SfbWarpElementDesc element{ SFB_WARP_CIRCULAR, 190, 210, 200, 0, 0, 0, -45 };
    ASSERT_EQ(f->ops->AddElement(f.get(), &element, nullptr), SFB_OK);
    GuardedImage img(GT_YUV420_P3, kW, kH);
    fill(img, stripes, flatU, flatV);
    // Apply overwrites img, so a second picture with the same fill serves as the reference.
    GuardedImage original(GT_YUV420_P3, kW, kH);
    fill(original, stripes, flatU, flatV);
    ASSERT_EQ(f->ops->Apply(scene.core.get(), f.get(), &img.image, &img.image), SFB_OK);
    EXPECT_TRUE(img.intact());
    // The band buffer lives just for the duration of Apply and is given back before it returns.
    EXPECT_EQ(f->bandBuffer.planes[0].plane, nullptr);
    EXPECT_EQ(alloc.live, 4); // the filter, its grids and the element

    const SfbBox region = regionOf(uprightFace().face, SfbWarpCellX(f.get()) / 256.0, SfbWarpCellY(f.get()) / 256.0,
        kW, kH);
    // Nothing outside the region changes.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool in = x >= region.x && x < region.x + region.width && y >= region.y && y < region.y + region.height;
            if (!in) {
                ASSERT_EQ(lumaRef(img, x, y), lumaRef(original, x, y)) << x << "," << y;
            }
            // Chroma is compared once per 2 x 2 block, at its even corner. That is enough because
            // the region's edges are even and no block lies half inside.
            if (!in && x % 2 == 0 && y % 2 == 0) {
                ASSERT_EQ(img.at(1, x / 2, y / 2), original.at(1, x / 2, y / 2)) << x << "," << y;
                ASSERT_EQ(img.at(2, x / 2, y / 2), original.at(2, x / 2, y / 2)) << x << "," << y;
            }
        }
    }
    // Rows below the eyes: the stripes' edges move inward by the same
    // amount on both sides; above the eyes they stay.
    double largest = 0;
    for (int y : { 120, 200, 260, 300, 330 }) {
        // A reach of 95 reads x from 95 to 285, which stays within the face box of 90 to 290.
        const auto left = crossings(img, y, 190, -1, 95), right = crossings(img, y, 190, 1, 95);
        const auto was = crossings(original, y, 190, 1, 95);
        // Equal counts let index i stand for the same stripe edge in the three lists. These are
        // ASSERTs because the loop below indexes them together.
        ASSERT_EQ(left.size(), right.size()) << y;
        ASSERT_EQ(left.size(), was.size()) << y;
        for (size_t i = 0; i < left.size(); ++i) {
            EXPECT_NEAR(left[i], right[i], 1.0) << "row " << y << " edge " << i;
            // An edge may move toward the axis or stay, but not move outward by more than the 1 px
            // tolerance.
            EXPECT_LE(right[i], was[i] + 1.0) << "row " << y << " edge " << i;
            largest = std::max(largest, was[i] - right[i]);
            if (y < 160) {
                EXPECT_NEAR(right[i], was[i], 1.0) << "row " << y;
            }
        }
    }
    // A filter that did nothing would meet the checks above; this one demands real movement.
    EXPECT_GT(largest, 4.0);

    // The source region of the warped box holds every luma sample the warp
    // weighs.
    const int32_t size[2] = { kW, kH };
    SfbBox source{};
    ASSERT_EQ(f->ops->GetSourceRegion(scene.core.get(), f.get(), size, &region, &source), SFB_OK);
    std::vector<int32_t> sx(size_t(region.width)), sy(size_t(region.width));
    for (int y = region.y; y < region.y + region.height; ++y) {
        SfbWarpRowPositions(f.get(), y, region.x, region.x + region.width, sx.data(), sy.data());
        for (int i = 0; i < region.width; ++i) {
            // Splits a position into pixel and fraction. 25700 is 100 * 256 + 100, so columns 100
            // and 101 are both weighed; 25600 falls exactly on column 100 and needs no neighbour.
            // This is why x1 and y1 advance just for a non-zero fraction.
            const int x0 = sx[size_t(i)] >> 8, y0 = sy[size_t(i)] >> 8;
            const int x1 = x0 + ((sx[size_t(i)] & 255) ? 1 : 0), y1 = y0 + ((sy[size_t(i)] & 255) ? 1 : 0);
            ASSERT_GE(x0, source.x) << region.x + i << "," << y;
            ASSERT_GE(y0, source.y) << region.x + i << "," << y;
            ASSERT_LT(x1, source.x + source.width) << region.x + i << "," << y;
            ASSERT_LT(y1, source.y + source.height) << region.x + i << "," << y;
        }
    }
    // Outside every element the region is the rectangle itself, and one
    // more row and column for the interpolation.
    SfbBox far{ 320, 10, 40, 30 }, farSource{};
    // Takes out the element added above, so the far rectangle is mapped without it. The rectangle
    // also starts at x = 320, right of the face box's end at 290.
    ASSERT_EQ(f->ops->RemoveElement(f.get(), -1, nullptr), SFB_OK);
    ASSERT_EQ(f->ops->GetSourceRegion(scene.core.get(), f.get(), size, &far, &farSource), SFB_OK);
    EXPECT_EQ(farSource.x, 320);
    EXPECT_EQ(farSource.y, 10);
    EXPECT_EQ(farSource.width, 41);
    EXPECT_EQ(farSource.height, 31);
}

TEST(SfbWarpApply, EveryServedFormatGivesTheSameLuma)
{
    const uint32_t served[] = { GT_YUV420_P3, GT_YUV420_P2, GT_YUV422_P3, GT_YUYV, GT_UYVY };
    CountingAllocator alloc;
    std::vector<uint8_t> reference;
    SfbBox region{};
    // The small boxes sit at heights 140 and 158, so this face is tilted, unlike uprightFace, and
    // the formats are compared on a warp without left-right symmetry.
    const WarpFace face{ { 90, 80, 200, 260 }, { 130, 140, 30, 20 }, { 220, 158, 30, 20 }, -90, 90 };
    for (uint32_t format : served) {
        SCOPED_TRACE(format);
        FilterPtr f(SfbWarpFilterCreate(alloc.get(), kW, kH, kCols, kRows));
        WarpScene scene(kW, kH, 255);
        scene.add(face);
        GuardedImage img(format, kW, kH);
        fill(img, stripes, flatU, flatV);
        ASSERT_EQ(f->ops->Apply(scene.core.get(), f.get(), &img.image, &img.image), SFB_OK);
        EXPECT_TRUE(img.intact());
        std::vector<uint8_t> luma;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x)
                luma.push_back(lumaRef(img, x, y));
        }
        // The first format, GT_YUV420_P3, supplies the reference luma and the region; the later
        // formats are compared with it.
        if (reference.empty()) {
            reference = luma;
            region = regionOf(face.face, SfbWarpCellX(f.get()) / 256.0, SfbWarpCellY(f.get()) / 256.0, kW, kH);
            int changed = 0;
            GuardedImage original(format, kW, kH);
            fill(original, stripes, flatU, flatV);
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x)
                    changed += lumaRef(original, x, y) != luma[size_t(y * kW + x)];
            }
            // No element was added, so the face alone has to move this many pixels. Without this
            // check the formats could agree by changing nothing.
            EXPECT_GT(changed, 1000);
            continue;
        }
        // Rules A and B differ only in the region's last column.
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // The skipped column is the last one inside the region, as the region ends before
                // x + width.
                if (x == region.x + region.width - 1)
                    continue;
                ASSERT_EQ(luma[size_t(y * kW + x)], reference[size_t(y * kW + x)]) << x << "," << y;
            }
        }
    }
    // Formats without a band routine leave the picture as it is.
    struct Refused {
        uint32_t format;
        SfbResult code;
    } refused[] = { { GT_YUV444_P3, SFB_ERR_INVALID_ARGUMENT }, { GT_GREY8, SFB_ERR_INVALID_ARGUMENT },
        { GT_RGB24, SFB_ERR_INVALID_ARGUMENT }, { GT_YUV422_P2, SFB_ERR_UNSUPPORTED } };
    for (const Refused& r : refused) {
        FilterPtr f(SfbWarpFilterCreate(alloc.get(), kW, kH, kCols, kRows));
        WarpScene scene(kW, kH, 255);
        scene.add(face);
        GuardedImage img(r.format, kW, kH);
        if (r.format == GT_YUV422_P2) { // two planes: Y, then U V pairs at full height
            // Plane 1 borrows plane 0's memory, which has a row for each picture row as this
            // format needs. The format is refused, so nothing should be written through it.
            img.image.planes[1] = img.image.planes[0];
        }
        for (int y = 0; y < kH; ++y)
            std::memset(img.row(0, size_t(y)), 77, img.planes[0].rowBytes);
        const auto before = planeBytes(img, 0);
        EXPECT_EQ(f->ops->Apply(scene.core.get(), f.get(), &img.image, &img.image), r.code) << r.format;
        EXPECT_EQ(planeBytes(img, 0), before);
        EXPECT_EQ(f->bandBuffer.planes[0].plane, nullptr);
    }
    // Each filter was released at the end of its loop pass, so a leak on a served or a refused
    // format would show here.
    EXPECT_EQ(alloc.live, 0);
}

// One job over the whole region with a band buffer of its whole window.
void warpInOnePiece(SfbWarpFilter* f, SfbCore* core, GT_IMAGE* image, const SfbBox& region, SfbJob routine)
{
    // Needs an earlier Apply on the same filter and core, which leaves the field and warpMargin
    // behind. The margin is rounded down to even to keep whole chroma rows: with region.y = 50 and
    // warpMargin = 7, me is 6 and the window starts at row 44.
    const int32_t me = core->warpMargin & ~1;
    const int32_t top = std::max(0, region.y - me) & ~1;
    // The margin widens the window up and down, clipped to the picture; its columns are the
    // region's own.
    const SfbBox window{ region.x, top, region.width,
        std::min(int32_t(image->height), region.y + region.height + me) - top };
    // The routine reads from this copy and writes into image. Reading from image directly would
    // pick up rows it has already warped. A failed ASSERT here leaves this helper, not the calling
    // test.
    ASSERT_EQ(SfbImageCropCopy(f->allocator, &window, image, &f->bandBuffer), SFB_OK);
    // The buffer's first pixel is picture pixel (window.x, window.y). The routine works in picture
    // coordinates, so the origin has to be set before it runs.
    f->bandX = window.x;
    f->bandY = window.y;
    // Rows and columns are half-open ranges in picture coordinates, covering the region without
    // the margin.
    SfbWarpBandJob job{ region.y, region.y + region.height, f, &f->bandBuffer, image, region.x,
        region.x + region.width };
    routine(&job);
    SfbImageFree(f->allocator, &f->bandBuffer);
}

TEST(SfbWarpApply, BandsGiveTheResultOfOnePiece)
{
    // A region about 3000 px wide: bands of some 900 rows.
    const int32_t w = 3200, h = 2800, cols = 50, rows = 44;
    const WarpFace face{ { 200, 100, 2800, 2600 }, { 760, 900, 300, 200 }, { 1960, 1080, 300, 200 }, -1300, 1300 };
    // Going down a column the value repeats only after 251 rows, so a band that read its source
    // from a row nearby would give different bytes.
    const Pattern luma = [](int x, int y) { return uint8_t((x * 7 + y * 3) % 251); };
    struct Case {
        uint32_t format;
        SfbJob routine;
    } cases[] = { { GT_YUV420_P3, SfbWarpBandYuv420P3 }, { GT_YUV420_P2, SfbWarpBandYuv420P2 },
        { GT_YUYV, SfbWarpBandYuyv } };
    CountingAllocator alloc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        FilterPtr f(SfbWarpFilterCreate(alloc.get(), w, h, cols, rows));
        WarpScene scene(w, h, 120);
        scene.add(face);
        GuardedImage banded(c.format, w, h, false), whole(c.format, w, h, false);
        fill(banded, luma, flatU, flatV);
        fill(whole, luma, flatU, flatV);
        ASSERT_EQ(f->ops->Apply(scene.core.get(), f.get(), &banded.image, &banded.image), SFB_OK);
        // With a margin above 4 a band depends on source rows beyond its own edges, which is where
        // banded work could differ from one piece.
        EXPECT_GT(scene.core->warpMargin, 4);
        const SfbBox region = regionOf(face.face, SfbWarpCellX(f.get()) / 256.0, SfbWarpCellY(f.get()) / 256.0, w, h);
        // Runs after Apply because it reuses the grids and margin Apply computed. The picture is a
        // separate one, still unwarped.
        warpInOnePiece(f.get(), scene.core.get(), &whole.image, region, c.routine);
        for (int p = 0; p < 3; ++p) {
            // Formats with fewer than three planes leave the remaining ones empty.
            if (banded.planes[p].bytes.empty())
                continue;
            EXPECT_TRUE(banded.planes[p].bytes == whole.planes[p].bytes) << "plane " << p;
        }
    }
    EXPECT_EQ(alloc.live, 0);
}

TEST(SfbWarpApply, GridsFinerThanThePixelsAreReadInsideTheGrid)
{
    // Cells of a fifth of a pixel across: the last pixels' cell indices
    // would pass the grid's end.
    const int32_t cols = 2000, rows = 30;
    CountingAllocator alloc;
    // 2000 columns over 400 pixels give cells of about 0.2 px.
    FilterPtr f(SfbWarpFilterCreate(alloc.get(), kW, kH, cols, rows));
    ASSERT_TRUE(f);
    WarpScene scene(kW, kH, 255);
    scene.add(uprightFace());
    GuardedImage img(GT_YUV420_P3, kW, kH);
    fill(img, stripes, flatU, flatV);
    ASSERT_EQ(f->ops->Apply(scene.core.get(), f.get(), &img.image, &img.image), SFB_OK);
    EXPECT_TRUE(img.intact());
    std::vector<int32_t> sx(kW), sy(kW);
    // These rows lie above and below the face box, which spans y from 80 to 340, so each position
    // should stay within 1 px of its own pixel.
    for (int32_t y : { 0, 20, kH - 1 }) {
        SfbWarpRowPositions(f.get(), y, 0, kW, sx.data(), sy.data());
        for (int32_t x = 0; x < kW; ++x) {
            ASSERT_NEAR(sx[size_t(x)] / 256.0, x, 1.0) << x << "," << y;
            ASSERT_NEAR(sy[size_t(x)] / 256.0, y, 1.0) << x << "," << y;
        }
    }
}

TEST(SfbWarpApply, RefusedMemoryAndThreads)
{
    CountingAllocator alloc;
    GuardedImage original(GT_YUV420_P3, kW, kH);
    fill(original, stripes, flatU, flatV);
    // The band buffer refused: its code, and the picture as it was.
    {
        FilterPtr f(SfbWarpFilterCreate(alloc.get(), kW, kH, kCols, kRows));
        WarpScene scene(kW, kH, 255);
        scene.add(uprightFace());
        SfbWarpBuildField(scene.core.get(), f.get(), kW, kH);
        GuardedImage img(GT_YUV420_P3, kW, kH);
        fill(img, stripes, flatU, flatV);
        // Refuses the very next request, which is expected to be the band buffer's. The filter and
        // its grids already exist by now.
        alloc.refuseAt = alloc.requests + 1;
        EXPECT_EQ(f->ops->Apply(scene.core.get(), f.get(), &img.image, &img.image), SFB_ERR_OUT_OF_MEMORY);
        // Turns refusal off again, as the later blocks create filters from the same allocator.
        alloc.refuseAt = 0;
        EXPECT_EQ(planeBytes(img, 0), planeBytes(original, 0));
        EXPECT_EQ(f->bandBuffer.planes[0].plane, nullptr);
    }
    // Threads refused: the band stays unwarped, no error.
    for (uint32_t format : { GT_YUV420_P3, GT_YUV420_P2 }) {
        // Lets the first, second, third and fourth thread start fail in turn.
        for (int n = 1; n <= 4; ++n) {
            FilterPtr f(SfbWarpFilterCreate(alloc.get(), kW, kH, kCols, kRows));
            WarpScene scene(kW, kH, 255);
            scene.add(uprightFace());
            GuardedImage img(format, kW, kH), before(format, kW, kH);
            fill(img, stripes, flatU, flatV);
            fill(before, stripes, flatU, flatV);
            SfbFailThreadStartForTesting(n);
            EXPECT_EQ(f->ops->Apply(scene.core.get(), f.get(), &img.image, &img.image), SFB_OK);
            // No fixture resets the hook here. The EXPECT above does not leave the test, so this
            // line is reached even if the result is wrong.
            SfbFailThreadStartForTesting(0);
            // Holds for n = 4 too, where three starts had succeeded: one refused thread leaves the
            // luma wholly unwarped, not partly.
            EXPECT_EQ(planeBytes(img, 0), planeBytes(before, 0)) << format << " " << n;
            if (format == GT_YUV420_P2)
                break; // the pool starts its threads in one call
        }
    }
    EXPECT_EQ(alloc.live, 0);
}

} // namespace
