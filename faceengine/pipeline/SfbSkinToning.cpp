/*
 * Tones the skin of an image under a mask one eighth its size, whose values say how far each pixel
 * moves toward three tone tables. SfbSkinToningStage runs toneImage, which plans the sizes from
 * the largest face, gathers the colour statistics, shapes the mask, builds the tables and applies
 * them. The grey plane and the reduced copy hang on the core, and the stage releases them after
 * toneImage returns, whatever its status. SfbApplySkinToneTables turns the tables into signed
 * differences, maps the mask box to whole cells of 8 pixels and leaves the work to runBands, on
 * one thread or in bands over a pool.
 */
#include "SfbSkinToning.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SfbBoxBlur.h"
#include "SfbLutKernels.h"
#include "SfbSkinLikelihood.h"
#include "SfbTables.h"
#include "SfbThreads.h"

namespace {

// p / 1024 rounded as SfbRoundQ10, without its 32-bit limit.
int32_t roundQ10(int64_t p)
{
    // The shift by 9 keeps one extra bit for the rounding, and the -1 makes negative halves mirror
    // positive ones: 1536 gives 3, then 4 >> 1 = 2, while -1536 gives -4, then -3 >> 1 = -2.
    return int32_t((((p + (p < 0 ? -1 : 0)) >> 9) + 1) >> 1);
}

int32_t largerSide(const SfbBox& b)
{
    return std::max(b.width, b.height);
}

// A grey image of width x height with one spare row after the last (the
// planar kernel's grid may read it). Cleared when clear is set.
SfbResult allocGrey(SfbAllocator* allocator, int32_t width, int32_t height, bool clear, GT_IMAGE* out)
{
    // Zeroed ahead of both failure returns, so a refused request leaves a null plane in out and no
    // stale pointer for the stage to free later.
    std::memset(out, 0, sizeof(*out));
    const uint64_t bytes = uint64_t(width) * uint64_t(height + 1);
    // SfbAlloc takes a 32-bit size, so the product is formed in 64 bits and tested before it is
    // narrowed.
    if (bytes > UINT32_MAX)
        return SFB_ERR_OUT_OF_MEMORY;
    auto* plane = static_cast<uint8_t*>(SfbAlloc(allocator, uint32_t(bytes)));
    if (!plane)
        return SFB_ERR_OUT_OF_MEMORY;
    // Without clear the bytes are undefined. That suits the weight image, because shapeMask fills
    // it whole in the two areas that read it.
    if (clear)
        std::memset(plane, 0, size_t(bytes));
    out->format = GT_GREY8;
    out->width = uint32_t(width);
    out->height = uint32_t(height);
    out->planes[0].stride = width;
    out->planes[0].plane = plane;
    return SFB_OK;
}

uint8_t* row(GT_IMAGE& g, int32_t y)
{
    return g.planes[0].plane + int64_t(y) * g.planes[0].stride;
}

// Writes v into the part of the rectangle that lies in the image; the spare row stays untouched.
// With x = -3 and w = 10 columns 0 to 6 are written. The far edges are added in 64 bits so that a
// large size cannot wrap.
void fillRect(GT_IMAGE& g, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t v)
{
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + w, g.width));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + h, g.height));
    for (int32_t r = y0; r < y1; ++r)
        if (x1 > x0)
            std::memset(row(g, r) + x0, v, size_t(x1 - x0));
}

// The full-body smoothing: each mask pixel moves toward the mean of its
// P x P window (clipped to the mask) by the weight. Sums are of the mask
// as it was before the step, kept as P + 1 rows of row prefix sums.
SfbResult smoothFullBody(SfbCore* core, GT_IMAGE& mask, const GT_IMAGE& weight, int32_t P)
{
    // P must be odd, so that the window reaches r pixels to each side: P = 7 gives r = 3.
    const int32_t mw = int32_t(mask.width), mh = int32_t(mask.height), r = (P - 1) / 2;
    // With P + 1 slots, row y + r + 1 lands in the slot of row y - r - 1, which has already left
    // the window. Each row of sums has one entry more than the mask is wide, for the leading zero.
    const int32_t rows = P + 1, stride = mw + 1;
    const uint64_t bytes = uint64_t(rows + 1) * uint64_t(stride) * sizeof(uint32_t);
    if (bytes > UINT32_MAX)
        return SFB_ERR_OUT_OF_MEMORY;
    auto* ring = static_cast<uint32_t*>(SfbAlloc(core->allocator, uint32_t(bytes)));
    if (!ring)
        return SFB_ERR_OUT_OF_MEMORY;
    uint32_t* vertical = ring + int64_t(rows) * stride; // sum of the window's prefix rows
    // The ring needs no clearing because addRow writes a slot before anything reads it, but this
    // row is added to from the start.
    std::memset(vertical, 0, size_t(stride) * sizeof(uint32_t));
    auto prefixOf = [&](int32_t y) { return ring + int64_t(y % rows) * stride; };
    auto addRow = [&](int32_t y) {
        uint32_t* p = prefixOf(y);
        const uint8_t* m = row(mask, y);
        p[0] = 0;
        for (int32_t x = 0; x < mw; ++x)
            p[x + 1] = p[x] + m[x];
        for (int32_t x = 0; x <= mw; ++x)
            vertical[x] += p[x];
    };
    auto dropRow = [&](int32_t y) {
        const uint32_t* p = prefixOf(y);
        for (int32_t x = 0; x <= mw; ++x)
            vertical[x] -= p[x];
    };
    // Fills the window of row 0, which is rows 0 to r, or fewer when the mask is shorter than
    // that.
    for (int32_t y = 0; y < std::min(r + 1, mh); ++y)
        addRow(y);
    // Reciprocal of the full window in 20 fraction bits, rounded. For P = 5 it is 83886 + 1 >> 1 =
    // 41943. The later shift truncates, so 25 pixels of 255 give a mean of 254.
    const int64_t kFull = ((2097152 / (int64_t(P) * P)) + 1) >> 1;
    for (int32_t y = 0; y < mh; ++y) {
        const int32_t top = std::max(y - r, 0), bottom = std::min(y + r, mh - 1);
        const int32_t wrows = bottom - top + 1;
        // Reciprocal for windows cut at the top or bottom but of full width. It depends on the row
        // count, so it is taken once per row.
        const int64_t kRows = 1048576 / (int64_t(wrows) * P);
        // The row's values before the step are kept in the ring's prefix sums.
        const uint32_t* own = prefixOf(y);
        uint8_t* out = row(mask, y);
        const uint8_t* wgt = weight.planes[0].plane + int64_t(y) * weight.planes[0].stride;
        for (int32_t x = 0; x < mw; ++x) {
            const int32_t left = std::max(x - r, 0), right = std::min(x + r, mw - 1);
            const int32_t cols = right - left + 1;
            // The difference of two column entries is the sum over the whole window, left and
            // right included. Unsigned wrap in the running sums would cancel in the subtraction.
            const uint64_t S = vertical[right + 1] - vertical[left];
            uint64_t mean;
            // Near the left and right edges the pixel count changes from column to column, so the
            // division is done directly. A mask narrower than P takes this branch throughout.
            if (cols < P)
                mean = S / uint64_t(wrows * cols);
            else if (wrows < P)
                mean = (S * uint64_t(kRows)) >> 20;
            else
                mean = (S * uint64_t(kFull)) >> 20;
            const uint32_t m = own[x + 1] - own[x], w = wgt[x];
            const uint64_t v = mean * w + uint64_t(m) * (255 - w);
            // Division by 255 with rounding, without a divide. A mean of 200, a pixel of 100 and a
            // weight of 51 give v = 30600 and a result of 120. A weight of 0 returns the pixel
            // unchanged, and 255 returns the mean.
            out[x] = uint8_t((v * 257 + 32639) >> 16);
        }
        if (y - r >= 0)
            dropRow(y - r);
        // Row y + r + 1 has not been smoothed yet, so its sums are still those of the old mask.
        // Adding it any later than its first use in a window would break the in-place update.
        if (y + r + 1 < mh)
            addRow(y + r + 1);
    }
    SfbFree(core->allocator, ring);
    return SFB_OK;
}

// Bilinear weight of one position in a box of whole 8 x 8 cells: the box's
// first cell reads the mask at (gx0, gy0), its last cell of a row repeats
// its own samples to the right, and the mask's last row repeats itself.
struct CellWeights {
    const uint8_t* mask;
    // lastX is the mask column of the box's last cell, at most width - 1. The mask is addressed
    // with a stride equal to its width.
    int32_t width, height, gx0, gy0, lastX;
    int32_t at(int32_t X, int32_t Y) const // box-relative image position
    {
        const int32_t gx = std::min(gx0 + (X >> 3), width - 1), gy = std::min(gy0 + (Y >> 3), height - 1);
        const int32_t c = X & 7, r = Y & 7;
        const int32_t gyNext = std::min(gy + 1, height - 1);
        // From this column on the right neighbour is replaced by the cell's own sample, which also
        // keeps gx + 1 from reading past the end of a mask row.
        const bool last = gx >= lastX;
        const int32_t m00 = mask[int64_t(gy) * width + gx], m10 = mask[int64_t(gyNext) * width + gx];
        const int32_t m01 = last ? m00 : mask[int64_t(gy) * width + gx + 1];
        const int32_t m11 = last ? m10 : mask[int64_t(gyNext) * width + gx + 1];
        // Weights are in eighths along each axis, hence 64 in total and the shift by 6. With m00 =
        // m10 = 0, m01 = m11 = 64, c = 4 and r = 0 the sum is 2048 and the weight 32, half way.
        return (64 * m00 + 8 * c * (m01 - m00) + 8 * r * (m10 - m00) + c * r * (m11 - m10 - m01 + m00)) >> 6;
    }
};

// Moves v by the fraction w / 256 of its difference. The shift rounds down, so with w = 255 a
// difference of 10 adds 9 and one of -10 takes off 10. There is no clamp: the result stays in a
// byte as long as v + delta[v] does.
inline uint8_t move(uint8_t v, int32_t w, const int8_t* delta)
{
    return uint8_t(v + ((w * delta[v]) >> 8));
}

// The chroma plane of a two-plane image can take the cells of the work box.
bool twoPlaneChromaFits(const GT_IMAGE* image, const GT_IMAGE* mask, const SfbBox& work)
{
    const GT_PLANE& c = image->planes[1];
    return image->width && image->height && c.plane && c.stride && mask && mask->planes[0].plane && mask->width
        && work.x >= 0 && work.y >= 0 && work.width >= 1 && work.height >= 1
        && int64_t(work.x) + work.width <= image->width && int64_t(work.y) + work.height <= image->height
        && image->width / mask->width == 8;
}

// The U, V pairs of rows first .. end - 1 of the work box (cells of 8).
void twoPlaneChroma(GT_IMAGE* image, const GT_IMAGE* mask, const SfbBox& work, int32_t first, int32_t end,
    const int8_t* dCb, const int8_t* dCr)
{
    const GT_PLANE& c = image->planes[1];
    const int32_t cellsX = work.width / 8, rows = std::min(end, (work.height / 8) * 8);
    // Built from the whole work box, not from the band, so every band reads the same weights it
    // would get in a single run.
    const CellWeights weights{ mask->planes[0].plane, int32_t(mask->width), int32_t(mask->height), work.x >> 3,
        work.y >> 3, std::min((work.x >> 3) + cellsX - 1, int32_t(mask->width) - 1) };
    for (int32_t q = first / 2; q < rows / 2; ++q) {
        // A U, V pair takes two bytes and covers two pixels, so the byte offset in the row equals
        // work.x. That needs an even x, which the alignment to 8 provides.
        uint8_t* pairs = c.plane + int64_t((work.y >> 1) + q) * c.stride + work.x;
        for (int32_t p = 0; p < cellsX * 4; ++p) {
            // Both bytes of a pair take the weight of the top left pixel of their 2 x 2 block.
            const int32_t w = weights.at(2 * p, 2 * q);
            pairs[2 * p] = move(pairs[2 * p], w, dCb);
            pairs[2 * p + 1] = move(pairs[2 * p + 1], w, dCr);
        }
    }
}

// Rows first .. end - 1 of a packed area of whole cells of 8 at (x0, Y).
void packedRows(GT_IMAGE* image, const GT_IMAGE* mask, const SfbBox& area, int32_t first, int32_t end,
    const int8_t* dY, const int8_t* dCb, const int8_t* dCr)
{
    const GT_PLANE& p0 = image->planes[0];
    const int32_t x0 = area.x, cellsX = area.width / 8;
    const CellWeights weights{ mask->planes[0].plane, int32_t(mask->width), int32_t(mask->height), x0 >> 3,
        area.y >> 3, std::min((x0 >> 3) + cellsX - 1, int32_t(mask->width) - 1) };
    // Four bytes hold two pixels, with luma at bytes 0 and 2 for YUYV and 1 and 3 for UYVY. The
    // indices 1 - luma and 3 - luma then find the chroma bytes in either order.
    const int luma = image->format == GT_UYVY ? 1 : 0;
    for (int32_t r = first; r < end; ++r) {
        uint8_t* line = p0.plane + int64_t(area.y + r) * p0.stride + int64_t(x0) * 2;
        for (int32_t c = 0; c < area.width; c += 2) {
            uint8_t* g = line + int64_t(c) * 2;
            // Each luma byte has its own weight; the two chroma bytes they share follow the first
            // pixel.
            const int32_t w0 = weights.at(c, r), w1 = weights.at(c + 1, r);
            g[luma] = move(g[luma], w0, dY);
            g[1 - luma] = move(g[1 - luma], w0, dCb);
            g[3 - luma] = move(g[3 - luma], w0, dCr);
            g[luma + 2] = move(g[luma + 2], w1, dY);
        }
    }
}

enum ToneKind { kThreePlanes, kTwoPlanes, kPacked };

// One band of rows (a multiple of 8 from the area's top) of the work.
struct ToneBand {
    GT_IMAGE* image;
    const GT_IMAGE* mask;
    const int8_t* delta[3];
    SfbBox area; // image pixels, whole cells
    ToneKind kind;
    int32_t first;
    int32_t end;
    SfbResult* status; // this band's own slot
};

void toneBand(void* argument)
{
    const ToneBand& b = *static_cast<const ToneBand*>(argument);
    if (b.kind == kPacked) {
        packedRows(b.image, b.mask, b.area, b.first, b.end, b.delta[0], b.delta[1], b.delta[2]);
        *b.status = SFB_OK;
        return;
    }
    // The band box is in image pixels and the grid is the whole mask. Chroma follows after luma
    // succeeds, so a refusal by the kernel leaves the chroma of this band alone.
    const SfbBox band = { b.area.x, b.area.y + b.first, b.area.width, b.end - b.first };
    const uint8_t* grid = b.mask->planes[0].plane;
    const int32_t gw = int32_t(b.mask->width);
    SfbResult r = SfbApplyPlaneLutBox(0, b.image, &band, b.delta[0], grid, gw);
    if (r == SFB_OK && b.kind == kTwoPlanes)
        twoPlaneChroma(b.image, b.mask, b.area, b.first, b.end, b.delta[1], b.delta[2]);
    if (r == SFB_OK && b.kind == kThreePlanes) {
        r = SfbApplyPlaneLutBox(1, b.image, &band, b.delta[1], grid, gw);
        if (r == SFB_OK)
            r = SfbApplyPlaneLutBox(2, b.image, &band, b.delta[2], grid, gw);
    }
    *b.status = r;
}

constexpr int kToneBands = 32;
constexpr int64_t kThreadedPixels = int64_t(1) << 20;

// The work in bands over a pool of four threads when the area is large
// and the cells are 8 pixels; else on this thread. Bands that cannot be
// queued run here. The first band's failure in band order is the status.
SfbResult runBands(SfbAllocator* allocator, ToneBand job)
{
    const int32_t rows = job.area.height;
    SfbResult statuses[kToneBands] = {};
    SfbThreadPool* pool = nullptr;
    // The pool is created last in the chain, so small jobs never start threads, and a failed
    // creation falls back to this thread. The ratio of 8 matters because bands are cut at
    // multiples of 8 rows, which match mask cells at that ratio.
    const bool threaded = allocator && job.mask->width && job.image->width / job.mask->width == 8
        && int64_t(job.area.width) * rows >= kThreadedPixels && SfbThreadPoolCreate(allocator, 4, &pool) == SFB_OK;
    if (!threaded) {
        job.first = 0;
        job.end = rows;
        job.status = &statuses[0];
        toneBand(&job);
        return statuses[0];
    }
    // Rows per band, rounded up to 32 bands at most and then to whole cells. 1080 rows give 34,
    // then 40, so 27 bands; the last one holds the remaining 40 rows.
    const int32_t bandRows = ((rows + kToneBands - 1) / kToneBands + 7) & ~7;
    int bands = 0;
    for (int32_t first = 0; first < rows && bands < kToneBands; first += bandRows, ++bands) {
        ToneBand b = job;
        b.first = first;
        b.end = std::min(first + bandRows, rows);
        b.status = &statuses[bands];
        if (SfbThreadPoolAddTask(pool, toneBand, &b, sizeof(b)) != SFB_OK)
            toneBand(&b);
    }
    // The statuses live on this stack and are written by the workers, so the wait must finish
    // before they are read or the function returns.
    SfbThreadPoolStart(pool);
    SfbThreadPoolWait(pool);
    SfbThreadPoolStop(pool);
    SfbThreadPoolDestroy(pool);
    for (int i = 0; i < bands; ++i)
        if (statuses[i] != SFB_OK)
            return statuses[i];
    return SFB_OK;
}

} // namespace

int32_t SfbSkinToningAngleIndex(int32_t roll)
{
    // Rounds up to the next multiple of 5 degrees after bringing a negative angle into the
    // positive turn: 7 gives 2, -7 gives 357 / 5 = 71. The index runs from 0 to 72, so the tables
    // need 73 entries.
    const int32_t a = roll % 360;
    return a < 0 ? (a + 364) / 5 : (a + 4) / 5;
}

SfbResult SfbPlanSkinToning(const SfbCore* core, SfbSkinToningPlan* plan)
{
    std::memset(plan, 0, sizeof(*plan));
    plan->largest = -1;
    plan->area = core->settings.skinToningMode;
    // Plain integers: a 16.16 quotient would overflow from 32768 px on.
    plan->maskWidth = int32_t(core->image.width / 8);
    plan->maskHeight = int32_t(core->image.height / 8);
    if (plan->maskWidth == 0 || plan->maskHeight == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& r = core->faceRegions[i];
        if (!r.valid)
            continue;
        const uint32_t side = uint32_t(largerSide(r.coreFace.faceBox));
        // A strict comparison, so of two faces of equal size the first in the list stays the
        // largest.
        if (side > plan->faceMax) {
            plan->faceMax = side;
            plan->largest = i;
        }
    }
    const int32_t A = std::max(core->workWidth, core->workHeight);
    if (plan->faceMax != 0) {
        if (core->settings.skinToningType == 5)
            plan->area = SFB_TONING_AREA_FACE;
        // A face that fills much of the frame switches to the full-body area, even after type 5
        // chose faces. With A = 640 this holds from a face side of 247 (6400 / 247 = 25) and not
        // at 246 (26).
        if (uint32_t(10 * A) / plan->faceMax <= 25)
            plan->area = SFB_TONING_AREA_FULL_BODY;
        plan->faceScale = plan->faceMax;
    } else {
        // The sizes, area and largest are already set here, and toneImage relies on the mask size
        // after this status.
        if (!(core->settings.runFlags & 1))
            return SFB_NOTHING_TO_DO;
        // Without a face a fifth of the larger side stands in for one, so that the windows below
        // still scale with the image.
        plan->faceScale = uint32_t(A) / 5;
    }
    // For a mask 240 wide, a working frame of 640 and a face of 160, F is 60. The mask blurs are
    // then 5 and 3, the faces' weight blur 15, the smoothing window 7 and the pad 22.
    const uint32_t F = core->workWidth > 0
        ? uint32_t((uint64_t(plan->maskWidth) * plan->faceScale) / uint32_t(core->workWidth))
        : 0;
    plan->faceInMask = F;
    plan->maskBlur[0] = std::max(F / 12, 3u);
    plan->maskBlur[1] = F / 16;
    plan->noFaceBlur = std::max(F / 8, 3u);
    plan->weightBlur = plan->area == SFB_TONING_AREA_FULL_BODY ? std::max(F / 8, 3u) : std::max(F / 4, 3u);
    plan->window = int32_t(std::max(F / 8, 3u) | 1u);
    plan->ringRows = plan->window + 1;
    plan->ringWidth = plan->maskWidth + 1;
    // Three blur passes with a window of F / 4 spread the weight by about 3F / 8, so this margin
    // takes in the feathered edge.
    plan->pad = int32_t(std::max((3 * F) >> 3, 3u));
    return SFB_OK;
}

SfbBox SfbSkinToningFaceRect(const SfbCore* core, const SfbSkinToningPlan& plan, const SfbFaceRegions& region)
{
    const int32_t mw = plan.maskWidth, mh = plan.maskHeight;
    // Scale from the working frame to the mask in 1/1024 units, separate for each axis. 240 over
    // 640 gives 384, so a face at x = 100 lands at 37.5, rounded to 38.
    const uint32_t fx = core->workWidth > 0 ? uint32_t(mw) * 1024u / uint32_t(core->workWidth) : 0;
    const uint32_t fy = core->workHeight > 0 ? uint32_t(mh) * 1024u / uint32_t(core->workHeight) : 0;
    const SfbBox& f = region.coreFace.faceBox;
    const int32_t X = roundQ10(int64_t(f.x) * fx), W = roundQ10(int64_t(f.width) * fx);
    const int32_t Y = roundQ10(int64_t(f.y) * fy), H = roundQ10(int64_t(f.height) * fy);
    const int32_t index = SfbSkinToningAngleIndex(region.coreFace.rollAngle);
    const int32_t c = SfbCosPercent[index], s = SfbSinPercent[index];
    const int32_t turn = region.coreFace.secondAngle;
    const int32_t u = (turn == 45 || turn == 90) ? 1 : ((turn == -45 || turn == -90) ? -1 : 0);
    // b and d widen the rectangle on both sides according to roll; a and e shift it by an eighth
    // of the face toward the turn. An upright face of 60 x 80 with turn 45 gets b = 0, d = 20, a =
    // 7 and e = 0, so it moves 7 to the right and becomes 120 high.
    const int32_t b = std::abs(((W / 4) * s) / 100), d = std::abs(((H / 4) * c) / 100);
    const int32_t a = (((u * W) / 8) * c) / 100, e = (((u * H) / 8) * s) / 100;
    // 11776 is 11.5 in these units, so faces that round to fewer than 12 mask pixels across get 3
    // extra pixels on each side.
    const int32_t margin = int64_t(f.width) * fx >= 11776 ? 0 : 3;
    SfbBox rect;
    rect.x = std::max(X + a - b - margin, 0);
    rect.y = std::max(Y + e - d - margin, 0);
    // Can be zero or negative for a face beyond the mask; shapeMask tests the size before filling.
    rect.width = std::min(mw - rect.x, W + 2 * b + 2 * margin);
    rect.height = std::min(mh - rect.y, H + 2 * d + 2 * margin);
    const uint32_t family = core->image.format >> 28;
    if (family == 2 || family == 3) {
        rect.x &= ~1;
        rect.width &= ~1;
    }
    if (family == 3) {
        rect.y &= ~1;
        rect.height &= ~1;
    }
    return rect;
}

SfbBox SfbSkinToningBoxOfUnion(const SfbSkinToningPlan& plan, int32_t left, int32_t top, int32_t right,
    int32_t bottom)
{
    // shapeMask starts with left and top at the far edges and right and bottom at 0, so a union
    // that nothing widened lands here.
    if (uint32_t(right) <= uint32_t(left) || uint32_t(bottom) <= uint32_t(top))
        return { 0, 0, plan.maskWidth, plan.maskHeight };
    SfbBox box;
    // The size is taken from the clamped corner. In a mask of 240 x 135 with pad 22 a union from
    // (50, 10) to (110, 70) gives x = 28, y = 0, width 104 and height 92.
    box.x = std::max(left - plan.pad, 0);
    box.y = std::max(top - plan.pad, 0);
    box.width = std::min(right + plan.pad, plan.maskWidth) - box.x;
    box.height = std::min(bottom + plan.pad, plan.maskHeight) - box.y;
    return box;
}

SfbResult SfbApplySkinToneTables(SfbAllocator* allocator, GT_IMAGE* image, SfbSkinToneTables* tables,
    const GT_IMAGE* mask, const SfbBox& box)
{
    if (!image || !tables)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t mw = mask ? mask->width : 0, mh = mask ? mask->height : 0;
    const uint32_t sx = mw ? (image->width << 10) / mw : 0, sy = mh ? (image->height << 10) / mh : 0;
    // Each entry becomes its signed distance from its index, modulo 256. Entry 0 already is that
    // distance, so the loop stops at 1. This happens before the format and box are tested, so the
    // tables cannot be used for a second call whatever the status.
    for (int i = 255; i >= 1; --i) {
        tables->luma[i] = uint8_t(tables->luma[i] - i);
        tables->cb[i] = uint8_t(tables->cb[i] - i);
        tables->cr[i] = uint8_t(tables->cr[i] - i);
    }
    ToneBand job = { image, mask,
        { reinterpret_cast<const int8_t*>(tables->luma), reinterpret_cast<const int8_t*>(tables->cb),
            reinterpret_cast<const int8_t*>(tables->cr) },
        {}, kThreePlanes, 0, 0, nullptr };
    // The scale is the true ratio, not 8, so that a full mask box covers the full image: for 1925
    // over 240 it is 8213, and 240 mask pixels map back to 1925.
    const int32_t X = roundQ10(int64_t(box.x) * sx), Y = roundQ10(int64_t(box.y) * sy);
    const int32_t W = roundQ10(int64_t(box.width) * sx), H = roundQ10(int64_t(box.height) * sy);
    const uint32_t f = image->format;
    if (f == GT_YUYV || f == GT_UYVY) {
        const GT_PLANE& p0 = image->planes[0];
        if (!image->width || !image->height || !p0.plane || !p0.stride || W <= 0 || H <= 0 || X < 0 || Y < 0
            || !mask || !mask->planes[0].plane || !mw || !mh || int64_t(X) + W > image->width
            || int64_t(Y) + H > image->height)
            return SFB_ERR_INVALID_ARGUMENT;
        // The mask is one eighth of the image by construction: cells of 8
        // for every width (image width / mask width would give cells of 9
        // to 15 pixels under 64 px and weights past 255).
        const int32_t cellsX = W >> 3, cellsY = H >> 3;
        if (cellsX < 1 || cellsY < 1)
            return SFB_OK;
        job.kind = kPacked;
        // An even x starts the area on a four-byte group. Up to 7 pixels at the right and bottom
        // of the box that do not fill a cell keep their values.
        job.area = { X & ~1, Y, cellsX * 8, cellsY * 8 };
        return runBands(allocator, job);
    }
    if (f != GT_YUV444_P3 && f != GT_YUV422_P3 && f != GT_YUV420_P3 && f != GT_YUV420_P2)
        return SFB_ERR_UNSUPPORTED;
    if (!mask || !mask->planes[0].plane || !mw)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t left = X & ~7, top = Y & ~7;
    // The +1 lets an edge that rounding left one pixel short complete its cell: an end at 1055
    // becomes 1056. The image's own last whole cell is the limit.
    const int32_t right = int32_t(std::min<int64_t>((int64_t(X) + W + 1) & ~int64_t(7), image->width & ~7u));
    const int32_t bottom = int32_t(std::min<int64_t>((int64_t(Y) + H + 1) & ~int64_t(7), image->height & ~7u));
    job.area = { left, top, right - left, bottom - top };
    if (job.area.width < 1 || job.area.height < 1) // the kernel's own refusal
        return SfbApplyPlaneLutBox(0, image, &job.area, job.delta[0], mask->planes[0].plane, int32_t(mw));
    if (f == GT_YUV420_P2) {
        // Tested before any band starts, because twoPlaneChroma has no checks of its own. When it
        // fails, luma is still toned and the error is returned afterwards.
        if (!twoPlaneChromaFits(image, mask, job.area)) {
            const SfbResult r
                = SfbApplyPlaneLutBox(0, image, &job.area, job.delta[0], mask->planes[0].plane, int32_t(mw));
            return r != SFB_OK ? r : SFB_ERR_INVALID_ARGUMENT;
        }
        job.kind = kTwoPlanes;
    }
    return runBands(allocator, job);
}

namespace {

// Shapes the mask for the toning area and fixes the toning box.
SfbResult shapeMask(SfbCore* core, const SfbSkinToningPlan& plan, GT_IMAGE& mask, GT_IMAGE& weight, SfbBox* box)
{
    const int32_t mw = plan.maskWidth, mh = plan.maskHeight;
    *box = { 0, 0, mw, mh };
    SfbResult r = SfbBoxBlur(core, &mask, nullptr, plan.maskBlur[0], 1);
    if (r == SFB_OK)
        r = SfbBoxBlur(core, &mask, nullptr, plan.maskBlur[1], 1);
    if (r != SFB_OK)
        return r;
    if (plan.area == SFB_TONING_AREA_FULL_BODY) {
        fillRect(weight, 0, 0, mw, mh, 255);
        // One scale for both axes, from the larger sides; the face rectangles for the faces area
        // use one per axis.
        const int32_t s = int32_t((int64_t(std::max(mw, mh)) * 1024) / std::max(core->workWidth, core->workHeight));
        for (int i = 0; i < core->faceRegionCount; ++i) {
            const SfbFaceRegions& region = core->faceRegions[i];
            if (!region.valid)
                continue;
            const SfbBox& f = region.coreFace.faceBox;
            const int32_t X = roundQ10(int64_t(f.x) * s), Y = roundQ10(int64_t(f.y) * s);
            const int32_t W = roundQ10(int64_t(f.width) * s), H = roundQ10(int64_t(f.height) * s);
            // The hole covers the middle two thirds of the face's width and stops a little above
            // its lower edge. For 60 x 80 it is 40 wide, starts 10 in and has 80 - 6 = 74 rows. A
            // weight of 0 there keeps the face's own mask detail from being averaged.
            const int32_t t = W / 3, cw = W - t, rows = H - cw / 6;
            if (rows >= 1)
                fillRect(weight, X + (t >> 1), Y, cw, rows, 0);
        }
        r = SfbBoxBlur(core, &weight, nullptr, plan.weightBlur, 2);
        return r != SFB_OK ? r : smoothFullBody(core, mask, weight, plan.window);
    }
    if (plan.area != SFB_TONING_AREA_FACE)
        return SFB_OK;
    fillRect(weight, 0, 0, mw, mh, 0);
    // An inverted empty union, which the first face replaces through min and max.
    int32_t left = mw, top = mh, right = 0, bottom = 0;
    bool met = false;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& region = core->faceRegions[i];
        if (!region.valid)
            continue;
        met = true;
        const SfbBox rect = SfbSkinToningFaceRect(core, plan, region);
        if (rect.width >= 1 && rect.height >= 1)
            fillRect(weight, rect.x, rect.y, rect.width, rect.height, 255);
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.x + rect.width);
        bottom = std::max(bottom, rect.y + rect.height);
    }
    // With no region in use the weight would be zero everywhere and erase the mask, so it is
    // skipped and the box stays the whole mask.
    if (!met)
        return SfbBoxBlur(core, &mask, nullptr, plan.noFaceBlur, 1);
    r = SfbBoxBlur(core, &weight, nullptr, plan.weightBlur, 3);
    if (r != SFB_OK)
        return r;
    *box = SfbSkinToningBoxOfUnion(plan, left, top, right, bottom);
    for (int32_t y = 0; y < mh; ++y) {
        uint8_t* m = row(mask, y);
        const uint8_t* w = row(weight, y);
        for (int32_t x = 0; x < mw; ++x)
            m[x] = uint8_t((m[x] * w[x]) >> 8);
    }
    return SFB_OK;
}

SfbResult toneImage(SfbCore* core)
{
    SfbAllocator* allocator = core->allocator;
    SfbResult r = SfbImageResample(allocator, &core->image, uint32_t(core->analysisWidth),
        uint32_t(core->analysisHeight), &core->workImage);
    if (r != SFB_OK)
        return r;
    // Tells the stage that the reduced copy exists and has to be freed, whichever return is taken
    // below.
    core->workImageValid = 1;
    if (uint32_t(core->analysisWidth) >= core->image.width) {
        core->analysisWidth = int32_t(core->image.width);
        core->analysisHeight = int32_t(core->image.height);
    }
    SfbSkinToningPlan plan;
    r = SfbPlanSkinToning(core, &plan);
    // Other statuses go on: without a face the grey plane is still allocated before the test on
    // plan.largest ends the run.
    if (r == SFB_ERR_INVALID_ARGUMENT)
        return r;
    r = allocGrey(allocator, plan.maskWidth, plan.maskHeight, true, &core->analysisGrey);
    if (r != SFB_OK)
        return r;
    if (plan.largest < 0 && !(core->settings.runFlags & 1))
        return SFB_NOTHING_TO_DO;
    // The override is stored in the settings, so a later plan on this core starts from it unless
    // the mode is set again.
    core->settings.skinToningMode = plan.area;
    int64_t M = 0, Q = 0;
    r = SfbFaceColourStats(core, plan.largest >= 0 ? &core->faceRegions[plan.largest] : nullptr, &M, &Q);
    if (r != SFB_OK)
        return r;
    GT_IMAGE weight;
    r = allocGrey(allocator, plan.maskWidth, plan.maskHeight, false, &weight);
    if (r != SFB_OK)
        return r;
    SfbBox box;
    r = shapeMask(core, plan, core->analysisGrey, weight, &box);
    // Freed before the status is looked at, so that a failed blur does not leak it.
    SfbImageFree(allocator, &weight);
    if (r != SFB_OK)
        return r;
    SfbSkinToneTables tables; // this run's own
    // A mode the configuration never stores leaves identity tables: nothing to do.
    if (!SfbBuildSkinToneTables(core->settings.skinToningType, core->skinToningStrength, M, Q,
            core->settings.skinToningCb, core->settings.skinToningCr, &tables))
        return SFB_NOTHING_TO_DO;
    // The spare row repeats the last, for grids read one row past the mask.
    GT_IMAGE& mask = core->analysisGrey;
    // Uses the extra row allocGrey reserved, and has to come after shapeMask so that it repeats
    // the final values.
    std::memcpy(row(mask, plan.maskHeight), row(mask, plan.maskHeight - 1), size_t(plan.maskWidth));
    return SfbApplySkinToneTables(core->allocator, &core->image, &tables, &mask, box);
}

} // namespace

SfbResult SfbSkinToningStage(SfbCore* core)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbResult r = toneImage(core);
    if (core->workImageValid)
        SfbImageFree(core->allocator, &core->workImage);
    std::memset(&core->workImage, 0, sizeof(core->workImage));
    SfbImageFree(core->allocator, &core->analysisGrey);
    std::memset(&core->analysisGrey, 0, sizeof(core->analysisGrey));
    return r;
}
