/*
 * Warps the face regions of an image in place, using a coarse grid of source positions that
 * narrows a face below the eyes. The grid is built on demand: changing the elements clears
 * fieldValid, and ensureField rebuilds the grid and widens the element extents before a region is
 * queried or an image warped. For a valid face, apply scales its box to the image and calls
 * warpRegion, which keeps source rows in the band buffer while runBand splits the band among
 * threads. Callers reach these functions through the table set by SfbWarpFilterCreate. A filter
 * has a single band buffer and grid, so calls on one filter must not overlap.
 */
#include "SfbWarpFilter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "SfbCore.h"
#include "SfbKernels.h"
#include "SfbRegionGeometry.h"
#include "SfbThreads.h"
#include "SfbWarpKernels.h"

// Sixteen points make fifteen segments, read by linear interpolation in SfbWarpBuildField; the
// values rise from 0 to 1024, where 1024 means the full pull.
const int32_t SfbWarpEaseCurve[16] = { 0, 61, 123, 184, 246, 358, 492, 645, 768, 840, 891, 942, 983, 1004, 1014, 1024 };

namespace {

// The slimming profile's shape in 1/1024 of its peak.
const int32_t kProfileShape[17] = { 0, 102, 184, 256, 358, 512, 666, 799, 881, 973, 1024, 942, 870, 758, 481, 256, 0 };

// cellSize divides by nodes - 3, so four nodes are the fewest that leave one cell between the
// outer rings.
constexpr int32_t kMinNodes = 4;
constexpr int32_t kMaxNodes = 4096;
// Positions in 1/256 pixel, the outer ring's included, must fit in 32 bits.
constexpr int32_t kMaxSize = (1 << 21) - 1;
// Bytes of image data aimed at per band; warpRegion turns them into a number of rows.
constexpr uint32_t kBandBudget = 4194304;

// Distance between neighbouring nodes in 1/256 pixel. Node 1 lies on pixel 0 and node nodes - 2 on
// or just before the last pixel, with one ring node beyond at either end. For size 641 and 19
// nodes this is 640 * 256 / 16 = 10240, or 40 pixels.
int32_t cellSize(int32_t size, int32_t nodes)
{
    const uint32_t divisor = uint32_t(nodes - 3);
    return divisor ? int32_t((uint32_t(size) * 256u - 256u) / divisor) : 0;
}

// Reciprocal of a cell, scaled so that pixel * step has the cell index above bit 20 and its
// fraction in 1/256 just below. A cell of 10240 gives 26214; pixel 60 gives 1572840, which is cell
// 1 and fraction 127, about half way. A cell of 0, from a size of one pixel, gives step 0 and so
// cell 0.
int32_t stepOf(int32_t cell) { return cell ? int32_t((1 << 28) / cell) : 0; }

int32_t roundShift(int64_t v, int s) { return int32_t(SfbRoundShift64(v, s)); }

// Resets what follows from the description, undoing any earlier widening. Extents are in 1/256
// pixel, radiusSquared in whole pixels squared. The reaches set here are placeholders for
// directional elements: SfbWarpWidenExtents replaces them with values on the scale that touches()
// compares, so it must run before a touch test.
void deriveElement(SfbWarpElement* e)
{
    const int32_t r = e->desc.radius;
    e->amountPerRadius = r ? int32_t(int64_t(e->desc.amount) * 256 / r) : 0;
    e->radiusSquared = int32_t(int64_t(r) * r);
    e->extentLeft = e->extentRight = e->extentTop = e->extentBottom = int32_t(int64_t(r) * 256);
    e->reachLeftTop = e->reachRightTop = e->reachRightBottom = e->reachLeftBottom = e->radiusSquared;
}

// Null for an empty list; the list keeps no tail pointer, so this walks it.
SfbWarpElement* lastElement(SfbWarpFilter* f)
{
    SfbWarpElement* e = f->firstElement;
    while (e && e->next)
        e = e->next;
    return e;
}

// -1 picks the first element and -2 the last. An id that is not in the list also picks the last,
// so the result is null only when the list is empty.
SfbWarpElement* selectElement(SfbWarpFilter* f, int32_t id)
{
    if (!f->firstElement)
        return nullptr;
    if (id == -1)
        return f->firstElement;
    if (id != -2) {
        for (SfbWarpElement* e = f->firstElement; e; e = e->next) {
            if (e->id == id)
                return e;
        }
    }
    return lastElement(f);
}

// Declared early because kOps names it before its definition, which in turn needs clearElements
// and releaseBand.
void release(SfbWarpFilter* f);

// Appends a copy of the description, so id -2 then means the newest element. outId is written only
// on success.
SfbResult addElement(SfbWarpFilter* f, const SfbWarpElementDesc* desc, int32_t* outId)
{
    if (!f || !desc)
        return SFB_ERR_INVALID_ARGUMENT;
    auto* e = static_cast<SfbWarpElement*>(SfbAlloc(f->allocator, sizeof(SfbWarpElement)));
    if (!e)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memset(e, 0, sizeof(*e));
    e->desc = *desc;
    deriveElement(e);
    // Ids count up from 1 and are not reused after a removal, so they stay clear of the selectors
    // -1 and -2 until the counter overflows.
    e->id = f->nextId++;
    if (outId)
        *outId = e->id;
    // Looked up before the new element is linked, so this is the previous tail, or null for the
    // first element.
    SfbWarpElement* last = lastElement(f);
    e->previous = last;
    if (last)
        last->next = e;
    else
        f->firstElement = e;
    f->fieldValid = 0;
    return SFB_OK;
}

// Replaces the description but keeps the element's id and place in the list. With an empty list
// nothing changes and the caller gets SFB_NOTHING_TO_DO.
SfbResult updateElement(SfbWarpFilter* f, int32_t id, const SfbWarpElementDesc* desc)
{
    if (!f || !desc)
        return SFB_ERR_INVALID_ARGUMENT;
    SfbWarpElement* e = selectElement(f, id);
    if (!e)
        return SFB_NOTHING_TO_DO;
    e->desc = *desc;
    deriveElement(e);
    // deriveElement has just reset the extents; clearing the flag makes ensureField widen them
    // again.
    f->fieldValid = 0;
    return SFB_OK;
}

SfbResult removeElement(SfbWarpFilter* f, int32_t id, SfbWarpElementDesc* outDesc)
{
    if (!f)
        return SFB_ERR_INVALID_ARGUMENT;
    SfbWarpElement* e = selectElement(f, id);
    if (!e)
        return SFB_NOTHING_TO_DO;
    // Must be copied out before the element is freed.
    if (outDesc)
        *outDesc = e->desc;
    if (e->previous)
        e->previous->next = e->next;
    else
        f->firstElement = e->next;
    if (e->next)
        e->next->previous = e->previous;
    SfbFree(f->allocator, e);
    f->fieldValid = 0;
    return SFB_OK;
}

// Empties the list but leaves nextId alone, so later elements still get fresh ids.
void clearElements(SfbWarpFilter* f)
{
    if (!f)
        return;
    SfbWarpElement* e = f->firstElement;
    while (e) {
        // Read the link first: it is gone once the element is freed.
        SfbWarpElement* next = e->next;
        SfbFree(f->allocator, e);
        e = next;
    }
    f->firstElement = nullptr;
    f->fieldValid = 0;
}

void releaseBand(SfbWarpFilter* f)
{
    SfbImageFree(f->allocator, &f->bandBuffer);
    // warpRegion takes a null plane 0 to mean that no band is loaded, so the record has to be
    // zeroed for the next region to start with a fresh crop.
    std::memset(&f->bandBuffer, 0, sizeof(f->bandBuffer));
}

// Brings grid and extents up to date for this size, in that order. Face data and slimming strength
// are read only during a build, so a valid grid of the right size is kept as it is. A null core
// gives the unwarped grid.
void ensureField(SfbCore* core, SfbWarpFilter* f, int32_t width, int32_t height)
{
    if (!f->fieldValid || f->builtWidth != width || f->builtHeight != height) {
        SfbWarpBuildField(core, f, width, height);
        SfbWarpWidenExtents(f);
    }
}

// Source position (1/256 pixel) of pixel (x, y), each node row
// interpolated across first, then the two rows down.
void positionAcrossFirst(const SfbWarpFilter* f, int32_t x, int32_t y, int32_t* sx, int32_t* sy)
{
    const int64_t rx = int64_t(x) * f->stepX, ry = int64_t(y) * f->stepY;
    // The cell size is rounded down, so the last pixels can fall past the last inner node. With
    // width 640 and 20 columns, pixel 639 lands in cell 17, whose right-hand nodes are in column
    // 19, the outer ring. The clamp stops there, as one cell more would read beyond the row.
    const int32_t k = int32_t(std::min<int64_t>(rx >> 20, f->columns - 3));
    const int32_t j = int32_t(std::min<int64_t>(ry >> 20, f->rows - 3));
    const int64_t fx = (rx >> 12) & 255, fy = (ry >> 12) & 255;
    // The + 1 on both axes skips the outer ring, since node 1 belongs to pixel 0.
    const size_t n = size_t(f->columns) * size_t(j + 1) + size_t(k + 1);
    const size_t below = n + size_t(f->columns);
    // The shift rounds down at each stage, so interpolating down first could change the last bit
    // of the result.
    auto across = [fx](const int32_t* g, size_t i) { return g[i] + ((int64_t(g[i + 1]) - g[i]) * fx >> 8); };
    const int64_t x0 = across(f->gridX, n), x1 = across(f->gridX, below);
    const int64_t y0 = across(f->gridY, n), y1 = across(f->gridY, below);
    *sx = int32_t(x0 + ((x1 - x0) * fy >> 8));
    *sy = int32_t(y0 + ((y1 - y0) * fy >> 8));
}

// Follows the border of rect through the warp and returns the source box it needs, clipped to the
// image. The top and bottom rows are measured with their corners, the side columns without them. A
// side that no element touches counts as unmoved, while a measured side gets two pixels of margin.
SfbResult getSourceRegion(SfbCore* core, SfbWarpFilter* f, const int32_t* size, const SfbBox* rect, SfbBox* outRect)
{
    if (!f || !size || !rect || !outRect)
        return SFB_ERR_INVALID_ARGUMENT;
    if (size[0] != f->width || size[1] != f->height)
        return SFB_ERR_INVALID_ARGUMENT;
    ensureField(core, f, size[0], size[1]);
    const int64_t x = rect->x, y = rect->y, w = rect->width, h = rect->height;
    const int64_t right = x + w, bottom = y + h;
    // B as edges: [left, rightEdge) x [top, bottomEdge).
    int64_t left, top, rightEdge, bottomEdge;
    // Reused for the top and bottom rows; row() resizes them to the width of rect.
    std::vector<int32_t> px, py;
    auto row = [&](int64_t ry) {
        const int64_t n = std::max<int64_t>(right - x, 0);
        px.assign(size_t(n), 0);
        py.assign(size_t(n), 0);
        if (n)
            SfbWarpRowPositions(f, int32_t(ry), int32_t(x), int32_t(right), px.data(), py.data());
    };
    // The test for a positive width also guards px[0] and px.back(), which need at least one
    // pixel.
    if (w > 0 && SfbWarpRowTouched(f, int32_t(x), int32_t(right), int32_t(y))) {
        row(y);
        left = px[0] >> 8;
        top = py[0] >> 8;
        rightEdge = left + 1;
        bottomEdge = top + 1;
        // The whole row is searched for its highest point, but its horizontal limits come from its
        // two end pixels.
        for (size_t i = 1; i < px.size(); ++i)
            top = std::min<int64_t>(top, py[i] >> 8);
        rightEdge = std::max<int64_t>(rightEdge, (px.back() >> 8) + 1);
        top -= 2;
    } else {
        left = x;
        top = y;
        rightEdge = right;
        bottomEdge = y + 1;
    }
    // True from a height of three: the rows strictly between the top and bottom ones are left for
    // the side columns.
    const bool columnRows = bottom - 2 >= y + 1;
    if (columnRows && SfbWarpColumnTouched(f, int32_t(x), int32_t(y + 1), int32_t(bottom))) {
        int64_t least = std::numeric_limits<int64_t>::max();
        for (int64_t r = y + 1; r <= bottom - 2; ++r) {
            int32_t sx, sy;
            positionAcrossFirst(f, int32_t(x), int32_t(r), &sx, &sy);
            least = std::min<int64_t>(least, sx >> 8);
        }
        // Only the side facing outwards gets the margin; min keeps whatever the top row already
        // asked for.
        left = std::min(left, least - 2);
    } else {
        left = std::min(left, x);
    }
    if (columnRows && w > 0 && SfbWarpColumnTouched(f, int32_t(right - 1), int32_t(y + 1), int32_t(bottom))) {
        int64_t most = std::numeric_limits<int64_t>::min();
        for (int64_t r = y + 1; r <= bottom - 2; ++r) {
            int32_t sx, sy;
            positionAcrossFirst(f, int32_t(right - 1), int32_t(r), &sx, &sy);
            most = std::max<int64_t>(most, sx >> 8);
        }
        // One to turn the last pixel into an exclusive edge, two for the margin.
        rightEdge = std::max(rightEdge, most + 1 + 2);
    } else {
        rightEdge = std::max(rightEdge, right);
    }
    if (w > 0 && h > 0 && SfbWarpRowTouched(f, int32_t(x), int32_t(right), int32_t(bottom - 1))) {
        row(bottom - 1);
        left = std::min<int64_t>(left, px[0] >> 8);
        rightEdge = std::max<int64_t>(rightEdge, (px.back() >> 8) + 1);
        for (int32_t v : py)
            bottomEdge = std::max<int64_t>(bottomEdge, (v >> 8) + 1);
        bottomEdge += 2;
    } else {
        left = std::min(left, x);
        // An unmoved bottom row still asks for one more column and row; the clamp below drops them
        // at the image border.
        rightEdge = std::max(rightEdge, right + 1);
        bottomEdge = std::max(bottomEdge, bottom + 1);
    }
    // Margins and displaced positions can lie outside the image, so the clip comes last; a box
    // lying wholly outside ends with width or height 0.
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    rightEdge = std::min<int64_t>(rightEdge, size[0]);
    bottomEdge = std::min<int64_t>(bottomEdge, size[1]);
    *outRect = SfbBox{ int32_t(left), int32_t(top), int32_t(std::max<int64_t>(rightEdge - left, 0)),
        int32_t(std::max<int64_t>(bottomEdge - top, 0)) };
    return SFB_OK;
}

// Copies rows [first, first + count) of the image into buffer rows from
// at, columns from x0 (plane 0 in bytes of the format).
void copyRows(const GT_IMAGE* image, GT_IMAGE* buffer, int32_t x0, int32_t first, int32_t count, int32_t at)
{
    const uint32_t format = image->format;
    const bool packed = format == GT_YUYV || format == GT_UYVY;
    const size_t w = buffer->width;
    auto copy = [](const GT_PLANE& s, const GT_PLANE& d, size_t sx, int32_t sy, int32_t dy, int32_t n, size_t bytes) {
        for (int32_t r = 0; r < n; ++r) {
            std::memcpy(d.plane + size_t(dy + r) * size_t(d.stride), s.plane + size_t(sy + r) * size_t(s.stride) + sx,
                bytes);
        }
    };
    copy(image->planes[0], buffer->planes[0], size_t(x0) * (packed ? 2 : 1), first, at, count, w * (packed ? 2 : 1));
    if (format == GT_YUV422_P3) {
        for (int p = 1; p <= 2; ++p)
            copy(image->planes[p], buffer->planes[p], size_t(x0 / 2), first, at, count, w / 2);
    } else if (format == GT_YUV420_P3) {
        for (int p = 1; p <= 2; ++p)
            copy(image->planes[p], buffer->planes[p], size_t(x0 / 2), first / 2, at / 2, count / 2, w / 2);
    } else if (format == GT_YUV420_P2) {
        copy(image->planes[1], buffer->planes[1], size_t(x0), first / 2, at / 2, count / 2, w);
    }
}

// Moves the buffer's rows [shift, height) to the top.
void slideRows(GT_IMAGE* buffer, int32_t shift, int32_t kept)
{
    const uint32_t format = buffer->format;
    const bool packed = format == GT_YUYV || format == GT_UYVY;
    const size_t w = buffer->width;
    auto move = [](GT_PLANE& p, int32_t from, int32_t n, size_t bytes) {
        for (int32_t r = 0; r < n; ++r)
            std::memmove(p.plane + size_t(r) * size_t(p.stride), p.plane + size_t(from + r) * size_t(p.stride), bytes);
    };
    move(buffer->planes[0], shift, kept, w * (packed ? 2 : 1));
    if (format == GT_YUV422_P3) {
        for (int p = 1; p <= 2; ++p)
            move(buffer->planes[p], shift, kept, w / 2);
    } else if (format == GT_YUV420_P3) {
        for (int p = 1; p <= 2; ++p)
            move(buffer->planes[p], shift / 2, kept / 2, w / 2);
    } else if (format == GT_YUV420_P2) {
        move(buffer->planes[1], shift / 2, kept / 2, w);
    }
}

// These formats are split in four among single workers; GT_YUV420_P2 goes through a thread pool
// instead.
bool fourJobFormat(uint32_t format)
{
    return format == GT_YUYV || format == GT_UYVY || format == GT_YUV422_P3 || format == GT_YUV420_P3;
}

// Null marks a format that cannot be warped; warpRegion checks for it before calling runBand. The
// routines all take an SfbWarpBandJob as their argument.
SfbJob bandRoutine(uint32_t format)
{
    switch (format) {
    case GT_YUYV:
        return SfbWarpBandYuyv;
    case GT_UYVY:
        return SfbWarpBandUyvy;
    case GT_YUV422_P3:
        return SfbWarpBandYuv422P3;
    case GT_YUV420_P3:
        return SfbWarpBandYuv420P3;
    case GT_YUV420_P2:
        return SfbWarpBandYuv420P2;
    default:
        return nullptr;
    }
}

// Runs the band's jobs; a band whose threads cannot be had stays unwarped.
void runBand(SfbWarpFilter* f, GT_IMAGE* image, int32_t top, int32_t rows, int32_t x0, int32_t regionWidth)
{
    const uint32_t format = image->format;
    SfbWarpBandJob base{ 0, 0, f, &f->bandBuffer, image, x0, x0 + regionWidth };
    const SfbJob routine = bandRoutine(format);
    if (fourJobFormat(format)) {
        // Four nearly equal parts of the band, as offsets from top.
        int32_t bounds[5] = { 0, rows / 4, rows / 2, 3 * rows / 4, rows };
        if (format == GT_YUV420_P3) {
            // Inner bounds are made even so that two jobs never share a chroma row; top is even
            // already. Ten rows give 0, 2, 5, 7, 10 and then 0, 2, 4, 6, 10.
            for (int i = 1; i <= 3; ++i) {
                if ((bounds[i] & 1) && bounds[i] != rows)
                    --bounds[i];
            }
        }
        // The jobs live on this stack frame and the workers keep pointers to them, so every worker
        // must be waited for before returning.
        SfbWarpBandJob jobs[4];
        SfbWorker* workers[4] = {};
        // All four workers are created before any job is posted, so a refused thread leaves the
        // whole band untouched rather than a quarter of it warped.
        for (int i = 0; i < 4; ++i) {
            if (SfbWorkerCreate(&workers[i]) != SFB_OK) {
                for (int k = 0; k < i; ++k)
                    SfbWorkerDestroy(workers[k]);
                return;
            }
        }
        for (int i = 0; i < 4; ++i) {
            jobs[i] = base;
            jobs[i].firstRow = top + bounds[i];
            jobs[i].endRow = top + bounds[i + 1];
            // A new worker is idle, so this post is not dropped.
            SfbWorkerPost(workers[i], routine, &jobs[i]);
        }
        for (int i = 0; i < 4; ++i)
            SfbWorkerWait(workers[i]);
        for (int i = 0; i < 4; ++i)
            SfbWorkerDestroy(workers[i]);
        return;
    }
    SfbThreadPool* pool = nullptr;
    if (SfbThreadPoolCreate(f->allocator, 4, &pool) != SFB_OK)
        return;
    // Tasks of about 75 rows. Their bounds alternate to stay even, so no chroma row is split: 200
    // rows become [0, 74), [74, 150) and [150, 200). The last pass takes the remainder.
    const int32_t full = rows / 75;
    for (int32_t i = 0; i <= full; ++i) {
        int32_t first, end;
        if (i < full) {
            first = (i & 1) ? 75 * i - 1 : 75 * i;
            end = (i & 1) ? 75 * i + 75 : 75 * i + 74;
        } else {
            first = 75 * i - ((i & 1) ? 1 : 0);
            end = rows;
        }
        end = std::min(end, rows);
        // With exactly 150 rows the last pass would be [150, 150), so there is nothing to queue.
        if (first >= end)
            continue;
        SfbWarpBandJob job = base;
        job.firstRow = top + first;
        job.endRow = top + end;
        // The pool copies the job, so the loop's local may go out of scope; the filter, buffer and
        // image it points to must last until the wait below returns.
        SfbThreadPoolAddTask(pool, routine, &job, sizeof(job));
    }
    SfbThreadPoolStart(pool);
    SfbThreadPoolWait(pool);
    SfbThreadPoolStop(pool);
    SfbThreadPoolDestroy(pool);
}

// Warps one face's region [x0, x0 + w) x [y0, y0 + h). 0 or the crop
// copy's code; -4 for a format without a band routine.
SfbResult warpRegion(SfbCore* core, SfbWarpFilter* f, GT_IMAGE* image, int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    const uint32_t format = image->format;
    const int32_t imageW = int32_t(image->width), imageH = int32_t(image->height);
    const bool is420 = format == GT_YUV420_P3 || format == GT_YUV420_P2;
    // Bytes are turned into rows by dividing by the width and then by the format's bytes per
    // pixel: 1.5 for 4:2:0, 2 for 4:2:2. A 4:2:0 region 1000 wide gives 4194, then 2796 rows.
    uint32_t budget = kBandBudget / uint32_t(w);
    if (is420)
        budget = 2 * budget / 3;
    else if (format == GT_YUYV || format == GT_UYVY || format == GT_YUV422_P3)
        budget /= 2;
    const int64_t m2 = 2 * int64_t(core->warpMargin);
    const int64_t spare = int64_t(budget) - m2;
    // The margin rows above and below come out of the same budget: 2796 rows with a margin of 16
    // leave bands of 2764. The height is kept even so each next top is even, and 10 rows is the
    // fallback when little is left.
    const int32_t bandHeight = (spare > 10 && int64_t(budget) > m2) ? int32_t(spare & ~int64_t(1)) : 10;
    const int32_t me = core->warpMargin & ~1;
    for (int32_t top = y0; top < y0 + h;) {
        const int32_t rows = std::min(bandHeight, y0 + h - top);
        const int32_t bandBottom = top + rows;
        // Even, so that the buffer starts on a whole chroma row.
        const int32_t windowTop = std::max(0, top - me) & ~1;
        const int32_t windowWidth = (std::min(x0 + w, imageW) - x0) & ~1;
        // The first band crops its rows with the margin on both sides; later bands slide the same
        // buffer down.
        if (!f->bandBuffer.planes[0].plane) {
            const SfbBox box{ x0, windowTop, windowWidth, std::min(rows + 2 * me, imageH - windowTop) };
            const SfbResult r = SfbImageCropCopy(f->allocator, &box, image, &f->bandBuffer);
            if (r != SFB_OK) {
                releaseBand(f);
                return r;
            }
            f->bandX = box.x;
            f->bandY = box.y;
        } else if (top > me && bandBottom <= imageH) {
            // Near the bottom the shift only reaches the end of the image. With height 1000,
            // margin 16, top 900 and 90 rows, the buffer ended at row 916, so it moves by 84 and
            // ends at 1000.
            int32_t shift = bandBottom + me < imageH ? std::min(rows, top - me) : std::max(0, imageH - top - me);
            if (is420)
                shift &= ~1; // keeps the buffer's first row even, as its chroma rows need
            const int32_t height = int32_t(f->bandBuffer.height);
            const int32_t kept = std::max(0, height - shift);
            if (kept)
                slideRows(&f->bandBuffer, std::min(shift, height), kept);
            f->bandY += shift;
            // The first image row the buffer does not hold yet: bandY has already moved, and kept
            // rows follow it.
            int32_t first = f->bandY + kept;
            int32_t count = std::min(shift, height - kept);
            // Past the last image row there is nothing to copy, so the buffer is shortened to the
            // rows that exist.
            if (first + count > imageH) {
                count = std::max(0, imageH - first);
                f->bandBuffer.height = uint32_t(std::max(0, imageH - f->bandY));
            }
            if (is420) {
                first &= ~1;
                count &= ~1;
            }
            if (count > 0)
                copyRows(image, &f->bandBuffer, x0, first, count, first - f->bandY);
        }
        if (!bandRoutine(format)) {
            releaseBand(f);
            return SFB_ERR_INVALID_ARGUMENT;
        }
        runBand(f, image, top, rows, x0, w);
        top = bandBottom;
    }
    // The next face has its own column range and needs a new crop, which also picks up what this
    // region has just changed.
    releaseBand(f);
    return SFB_OK;
}

// The planes a served format needs are there and hold their rows.
bool planesUsable(const GT_IMAGE* image)
{
    const int64_t w = image->width;
    auto ok = [&](int p, int64_t bytes) { return image->planes[p].plane && image->planes[p].stride >= bytes; };
    switch (image->format) {
    case GT_YUYV:
    case GT_UYVY:
        return ok(0, 2 * w);
    case GT_YUV422_P3:
    case GT_YUV420_P3:
        return ok(0, w) && ok(1, w / 2) && ok(2, w / 2);
    case GT_YUV420_P2:
        return ok(0, w) && ok(1, w);
    default:
        return true; // refused further on
    }
}

// Only the boxes of valid faces are warped; without faces this succeeds and leaves the image
// alone. An error ends the loop, and faces handled before it stay warped.
SfbResult apply(SfbCore* core, SfbWarpFilter* f, GT_IMAGE* image, const GT_IMAGE* target)
{
    if (!core || !f || !image || !target)
        return SFB_ERR_INVALID_ARGUMENT;
    if (int64_t(image->width) != f->width || int64_t(image->height) != f->height || !planesUsable(image))
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t width = f->width, height = f->height;
    ensureField(core, f, width, height);
    if (!core->faceRegions || core->faceRegionCount < 1)
        return SFB_OK;
    // Scale from the core's working size to the image in 1/1024: working width 480 and image width
    // 1920 give 4096, so x = 100 becomes 400. A missing working size gives 0, hence empty face
    // boxes.
    const int64_t gx = core->workWidth > 0 ? int64_t(width) * 1024 / core->workWidth : 0;
    const int64_t gy = core->workHeight > 0 ? int64_t(height) * 1024 / core->workHeight : 0;
    // Scale from the image to the built grid in 1/256. ensureField has just matched the two sizes,
    // so it comes to 256, a factor of one.
    const int64_t fx = int64_t(f->builtWidth) * 256 / width;
    const int64_t fy = int64_t(f->builtHeight) * 256 / height;
    for (int32_t i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& region = core->faceRegions[i];
        if (!region.valid)
            continue;
        SfbCoreFace face{};
        face.faceId = region.coreFace.faceId;
        const SfbBox& b = region.coreFace.faceBox;
        face.faceBox = SfbBox{ roundShift(b.x * gx, 10), roundShift(b.y * gy, 10), roundShift(b.width * gx, 10),
            roundShift(b.height * gy, 10) };
        SfbBox box{};
        SfbMapFaceQuad(core, SfbWarpCellX(f), SfbWarpCellY(f), &face, &box);
        if (box.width <= 0 || box.height <= 0)
            continue;
        // Scales one axis, clips it to the image and rounds start and length down to even, as
        // shared chroma samples require. Start 101 and length 51 at factor 256 become 100 and 50;
        // start -6 and length 50 become 0 and 44.
        auto span = [](int64_t start, int64_t length, int64_t factor, int64_t limit, int32_t& outStart,
                        int32_t& outLength) {
            int64_t lo = std::max<int64_t>((start * factor) >> 8, 0);
            const int64_t hi = std::min<int64_t>(((start * factor) >> 8) + ((factor * length) >> 8), limit);
            outStart = int32_t(lo & ~int64_t(1));
            outLength = int32_t(std::max<int64_t>(hi - lo, 0) & ~int64_t(1));
        };
        int32_t x0, w, y0, h;
        span(box.x, box.width, fx, width, x0, w);
        span(box.y, box.height, fy, height, y0, h);
        if (w <= 0 || h <= 0 || x0 + w > width || y0 + h > height)
            continue;
        const SfbResult r = warpRegion(core, f, image, x0, y0, w, h);
        if (r != SFB_OK)
            return r;
    }
    releaseBand(f);
    return SFB_OK;
}

// Filled by position, so the order must match the members of SfbWarpFilterOps.
const SfbWarpFilterOps kOps = { release, addElement, updateElement, removeElement, clearElements, getSourceRegion,
    apply };

// The elements, the band and the grids are reached through the record, so the record itself goes
// last.
void release(SfbWarpFilter* f)
{
    if (!f)
        return;
    SfbAllocator* a = f->allocator;
    clearElements(f);
    releaseBand(f);
    SfbFree(a, f->gridX);
    SfbFree(a, f->gridY);
    SfbFree(a, f);
}

} // namespace

int32_t SfbWarpCellX(const SfbWarpFilter* f) { return cellSize(f->width, f->columns); }
int32_t SfbWarpCellY(const SfbWarpFilter* f) { return cellSize(f->height, f->rows); }

// Returns null for sizes out of range or lack of memory, with nothing left allocated. The grid is
// not built here: its contents mean nothing until ensureField has run.
SfbWarpFilter* SfbWarpFilterCreate(SfbAllocator* allocator, int32_t width, int32_t height, int32_t columns,
    int32_t rows)
{
    if (!allocator || columns < kMinNodes || rows < kMinNodes || columns > kMaxNodes || rows > kMaxNodes
        || width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
        return nullptr;
    // At most 4096 * 4096 * 4 bytes, or 64 MiB, under the node limits; the check protects the
    // 32-bit size passed to SfbAlloc should those limits grow.
    const uint64_t gridBytes = uint64_t(columns) * uint64_t(rows) * sizeof(int32_t);
    if (gridBytes > std::numeric_limits<uint32_t>::max())
        return nullptr;
    auto* f = static_cast<SfbWarpFilter*>(SfbAlloc(allocator, sizeof(SfbWarpFilter)));
    if (!f)
        return nullptr;
    // Zeroing also gives an empty list, no band and fieldValid 0, so the first use builds the
    // grid.
    std::memset(f, 0, sizeof(*f));
    f->ops = &kOps;
    f->allocator = allocator;
    f->width = width;
    f->height = height;
    f->columns = columns;
    f->rows = rows;
    f->nextId = 1;
    f->gridX = static_cast<int32_t*>(SfbAlloc(allocator, uint32_t(gridBytes)));
    f->gridY = f->gridX ? static_cast<int32_t*>(SfbAlloc(allocator, uint32_t(gridBytes))) : nullptr;
    // gridY needs no release: it is requested only once gridX exists, so if it were there this
    // branch would not be taken.
    if (!f->gridX || !f->gridY) {
        SfbFree(allocator, f->gridX);
        SfbFree(allocator, f);
        return nullptr;
    }
    std::memset(f->gridX, 0, size_t(gridBytes));
    std::memset(f->gridY, 0, size_t(gridBytes));
    return f;
}

// A directional element whose offset exceeds half its radius reaches one cell further on that
// side. With radius 40, an offsetY of -30 is -7680 against a limit of -5120, so the top extent
// becomes one cell plus 40 pixels. Extents are computed from the radius, not added to, so repeated
// calls do not accumulate.
void SfbWarpWidenExtents(SfbWarpFilter* f)
{
    if (!f)
        return;
    const int64_t cellX = SfbWarpCellX(f), cellY = SfbWarpCellY(f);
    for (SfbWarpElement* e = f->firstElement; e; e = e->next) {
        if (e->desc.type != SFB_WARP_DIRECTIONAL)
            continue;
        const int64_t half = int64_t(e->desc.radius) * 128;
        const int64_t full = int64_t(e->desc.radius) * 256;
        const int64_t oy = int64_t(e->desc.offsetY) * 256, ox = int64_t(e->desc.offsetX) * 256;
        if (oy < -half)
            e->extentTop = int32_t(cellY + full);
        else if (oy > half)
            e->extentBottom = int32_t(cellY + full);
        if (ox < -half)
            e->extentLeft = int32_t(cellX + full);
        else if (ox > half)
            e->extentRight = int32_t(cellX + full);
        // One reach per corner, in squared pixels times 256. Two extents of 40 pixels give 10240 *
        // 10240 >> 8 = 409600, which is 1600 * 256.
        e->reachLeftTop = int32_t(int64_t(e->extentLeft) * e->extentTop >> 8);
        e->reachRightTop = int32_t(int64_t(e->extentRight) * e->extentTop >> 8);
        e->reachRightBottom = int32_t(int64_t(e->extentRight) * e->extentBottom >> 8);
        e->reachLeftBottom = int32_t(int64_t(e->extentLeft) * e->extentBottom >> 8);
    }
}

// Stretches the profile shape over n entries, in 1/1024 pixel, indexed by distance from the face's
// centre line. It is 0 at the centre and falls towards 0 at the far end, so the pull fades out at
// both. The caller frees the array with the same allocator; null means bad arguments or no memory.
int32_t* SfbWarpProfile(SfbAllocator* allocator, int32_t n, int32_t peak)
{
    if (!allocator || n < 1 || uint64_t(n) * sizeof(int32_t) > std::numeric_limits<uint32_t>::max())
        return nullptr;
    auto* out = static_cast<int32_t*>(SfbAlloc(allocator, uint32_t(n * sizeof(int32_t))));
    if (!out)
        return nullptr;
    // The peak is capped at a third of the length: 300 entries allow at most 102400, or 100
    // pixels.
    const int64_t g = std::min<int64_t>(peak, int64_t(n) * 1024 / 3);
    int64_t v[17];
    for (int i = 0; i < 17; ++i)
        v[i] = g * kProfileShape[i] >> 10;
    // Positions are in 1/1024 of a shape segment. Rounding down keeps i * step below 16384, so c
    // is at most 15 and v[c + 1] exists. With n = 64, entry 42 is at 10752, half way from point 10
    // to 11, and gets about 983/1024 of the peak.
    const int64_t step = 16384 / n;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t p = i * step;
        const int64_t c = p >> 10;
        out[i] = int32_t(v[c] + (((v[c + 1] - v[c]) * (p & 1023)) >> 10));
    }
    return out;
}

namespace {

// Whether the segment a .. b (1/256 pixel along it) at distance d across
// it from the element's centre line meets the element; c is the centre's
// coordinate along the segment.
bool touches(const SfbWarpElement* e, int64_t a, int64_t b, int64_t c, int64_t d, bool column)
{
    // t is the gap from the centre to the nearer end of the segment, so this holds only when the
    // centre lies beyond one of the ends. Both squares are scaled to pixels squared times 256, the
    // unit of reach.
    auto hit = [&](int64_t reach) {
        const int64_t t = c < a ? a - c : c - b;
        return (t * t >> 8) + (d * d >> 8) < reach;
    };
    if (e->desc.type != SFB_WARP_DIRECTIONAL) {
        const int64_t r = int64_t(e->desc.radius) * 256;
        // A cheap bounding-box test first. All comparisons are strict, so merely meeting the
        // border does not count.
        if (!(c - r < b && a < c + r && -r < d && d < r))
            return false;
        // When the centre is level with the segment, the nearest distance is d itself, which the
        // box test has already checked.
        return (a <= c && c <= b) || hit(int64_t(e->radiusSquared) * 256);
    }
    // Along the segment: before / after the centre; across it: d's sign.
    const int64_t before = column ? e->extentTop : e->extentLeft;
    const int64_t after = column ? e->extentBottom : e->extentRight;
    const int64_t acrossLow = column ? e->extentLeft : e->extentTop;
    const int64_t acrossHigh = column ? e->extentRight : e->extentBottom;
    if (!(-acrossLow < d && d < acrossHigh && a < c + after && c - before < b))
        return false;
    if (a <= c && c <= b)
        return true;
    // The quadrant in which the segment lies, seen from the centre, selects the corner reach; a
    // row and a column use the two flags for opposite axes.
    const bool low = b < c; // the segment lies left of (above) the centre
    const bool neg = d < 0;
    int64_t reach;
    if (!column)
        reach = low ? (neg ? e->reachLeftTop : e->reachLeftBottom) : (neg ? e->reachRightTop : e->reachRightBottom);
    else
        reach = low ? (neg ? e->reachLeftTop : e->reachRightTop) : (neg ? e->reachLeftBottom : e->reachRightBottom);
    return hit(reach);
}

// Factor from pixels of the built grid to 1/256 pixel of the filter's size. It is 0 before the
// first build, which puts every position at the origin, so ensureField must come before the touch
// tests.
int64_t scaleOf(int32_t size, int32_t built) { return built ? int64_t(uint32_t(size) * 256u / uint32_t(built)) : 0; }

} // namespace

// Whether pixels x0 to x1 of row y, in built-grid coordinates, meet any element. Returns at the
// first hit; an empty list or a null filter gives 0.
int SfbWarpRowTouched(const SfbWarpFilter* f, int32_t x0, int32_t x1, int32_t y)
{
    if (!f)
        return 0;
    const int64_t sx = scaleOf(f->width, f->builtWidth), sy = scaleOf(f->height, f->builtHeight);
    const int64_t a = sx * x0, b = sx * x1, yy = sy * y;
    for (const SfbWarpElement* e = f->firstElement; e; e = e->next) {
        if (touches(e, a, b, int64_t(e->desc.centreX) * 256, yy - int64_t(e->desc.centreY) * 256, false))
            return 1;
    }
    return 0;
}

// The same test with the axes swapped: the segment runs down column x, and the distance across it
// is horizontal.
int SfbWarpColumnTouched(const SfbWarpFilter* f, int32_t x, int32_t y0, int32_t y1)
{
    if (!f)
        return 0;
    const int64_t sx = scaleOf(f->width, f->builtWidth), sy = scaleOf(f->height, f->builtHeight);
    const int64_t a = sy * y0, b = sy * y1, xx = sx * x;
    for (const SfbWarpElement* e = f->firstElement; e; e = e->next) {
        if (touches(e, a, b, int64_t(e->desc.centreY) * 256, xx - int64_t(e->desc.centreX) * 256, true))
            return 1;
    }
    return 0;
}

// Starts from an unwarped grid and then moves the nodes inside each slimmed face, so that they
// point at source pixels further from the face's centre line, which makes the face narrower. The
// ring around the grid is filled last, since it depends on the finished inner nodes.
void SfbWarpBuildField(SfbCore* core, SfbWarpFilter* f, int32_t width, int32_t height)
{
    if (!f)
        return;
    const int32_t cols = f->columns, rows = f->rows;
    const int64_t cellX = SfbWarpCellX(f), cellY = SfbWarpCellY(f);
    int32_t* gX = f->gridX;
    int32_t* gY = f->gridY;
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t k = 0; k < cols; ++k) {
            // Ring nodes get index -1 and so start one cell outside the image.
            gX[size_t(j) * cols + k] = int32_t((k - 1) * cellX);
            gY[size_t(j) * cols + k] = int32_t((j - 1) * cellY);
        }
    }
    if (core) {
        core->warpMargin = 0;
        const int64_t gx = core->workWidth > 0 ? int64_t(width) * 1024 / core->workWidth : 0;
        const int64_t gy = core->workHeight > 0 ? int64_t(height) * 1024 / core->workHeight : 0;
        for (int32_t i = 0; core->faceRegions && i < core->faceRegionCount; ++i) {
            const SfbFaceRegions& region = core->faceRegions[i];
            if (!region.valid)
                continue;
            const SfbFaceAnalysis* record = nullptr;
            for (int32_t a = 0; core->faceAnalyses && a < core->faceAnalysisCount; ++a) {
                if (core->faceAnalyses[a].faceId == uint32_t(region.coreFace.faceId)) {
                    record = &core->faceAnalyses[a];
                    break;
                }
            }
            // Slimming needs the analysis record with the same face id; a face without one stays
            // as it is.
            if (!record)
                continue;
            auto scaled = [&](const SfbBox& b) {
                return SfbBox{ roundShift(b.x * gx, 10), roundShift(b.y * gy, 10), roundShift(b.width * gx, 10),
                    roundShift(b.height * gy, 10) };
            };
            const SfbBox face = scaled(region.coreFace.faceBox);
            const SfbBox eye1 = scaled(region.coreFace.eyeBox1);
            const SfbBox eye2 = scaled(region.coreFace.eyeBox2);
            if (record->slimQuad.valid != 1)
                continue;
            SfbFaceQuad quad{};
            quad.referenceWidth = face.width;
            quad.referenceHeight = face.height;
            quad.centreX = face.x + face.width / 2;
            quad.centreY = face.y + face.height / 2;
            SfbScaleQuad(&record->slimQuad, &quad);
            if (!quad.valid)
                continue;
            if (!SfbRectsOverlapInImage(&face, &eye1, &eye2, width, height) || !eye1.width || !eye1.height)
                continue;
            int32_t angle = 0, distance = 0;
            SfbBoxAngle(&eye1, &eye2, region.coreFace.rollAngle, &angle, &distance);
            const int k = SfbAngleIndex(angle);
            // Cosine and sine in 1/65536, hence the shifts by 16.
            const int64_t c = SfbCos16[k], s = SfbSin16[k];
            const int64_t cx = face.x + face.width / 2, cy = face.y + face.height / 2;
            // Turns a box's centre upright around the face's centre. ux is an absolute image
            // column, but uy is relative to cy; v below follows the same convention, and the way
            // back adds cy again.
            auto upright = [&](const SfbBox& e, int64_t& ux, int64_t& uy) {
                const int64_t ex = e.x + e.width / 2, ey = e.y + e.height / 2;
                ux = cx + roundShift(c * (ex - cx) - s * (ey - cy), 16);
                uy = roundShift(c * (ey - cy) + s * (ex - cx), 16);
            };
            int64_t ux1, uy1, ux2, uy2;
            upright(eye1, ux1, uy1);
            upright(eye2, ux2, uy2);
            // Distance between the eyes; the widths and heights of the slimmed area below are
            // multiples of it.
            const int64_t D = SfbIsqrt64((uy2 - uy1) * (uy2 - uy1) + (ux2 - ux1) * (ux2 - ux1));
            const int64_t E = (ux1 + ux2) / 2;
            const int64_t U = uy1;
            const int64_t q = 3 * D / 4;
            // Either side extends at least three quarters of the eye distance from the middle of
            // the eyes, further if the quad does.
            int64_t leftEdge = std::min<int64_t>(E + quad.extentX, E - q);
            int64_t rightEdge = E + std::max<int64_t>(quad.extentY, q);
            if (leftEdge < 3)
                leftEdge = 2;
            if (rightEdge < 3)
                rightEdge = 2;
            const int64_t lx = E - leftEdge, rx = rightEdge - E;
            const uint32_t P = uint32_t(D) * uint32_t(core->faceSlimmingStrength) * 5u;
            // Largest pull in 1/1024 pixel, and below it the same pull rounded to whole pixels.
            // Eye distance 80 and strength 100 give P = 40000, a peak of 5000 and m = 5.
            const int32_t peak = int32_t((P >> 3) & 0xFFFFFF);
            const uint32_t m = (((P >> 12) & 0x7FFF) + 1) >> 1;
            const uint32_t sinPercent = uint32_t(std::abs(SfbSinPercent[k]));
            // The pull runs along the face's own horizontal, so only the sine of its tilt moves
            // pixels up or down: 5 pixels at 50 percent need 2 rows, an upright face none. The
            // mask keeps the margin even. warpRegion reads it to size its bands.
            core->warpMargin
                = int32_t(((std::max(uint32_t(core->warpMargin), m) * sinPercent) / 100u) & 0x3FFFFFEu);
            if (lx + 1 > kMaxSize || rx + 1 > kMaxSize)
                continue;
            SfbAllocator* alloc = f->allocator;
            // One entry more than the width, so the distance lx itself is a legal index.
            int32_t* left = SfbWarpProfile(alloc, int32_t(lx + 1), peak);
            int32_t* right = SfbWarpProfile(alloc, int32_t(rx + 1), peak);
            auto* ease = static_cast<int32_t*>(SfbAlloc(alloc, 256 * sizeof(int32_t)));
            // Without memory this face and the ones after it are left unslimmed; the ring is still
            // filled from the nodes as they stand.
            if (!left || !right || !ease) {
                SfbFree(alloc, left);
                SfbFree(alloc, right);
                SfbFree(alloc, ease);
                break;
            }
            for (int e = 0; e < 256; ++e) {
                const int32_t a = 60 * e;
                const int32_t t0 = SfbWarpEaseCurve[a >> 10], t1 = SfbWarpEaseCurve[(a >> 10) + 1];
                // 60 * e is a multiple of 4, so masking with 1020 keeps the whole fraction. For e
                // = 128, a = 7680 lies half way from 645 to 768 and gives 706. The largest a is
                // 15300, so the last index used is 15.
                ease[e] = t0 + (((t1 - t0) * (a & 1020)) >> 10);
            }
            // Weakens the pull on the narrower side by the ratio of the widths: 60 entries on the
            // left and 80 on the right give bl = 768 and br = 1024.
            int64_t bl = (lx + 1) * 1024 / (rx + 1), br = 1024;
            if (bl > 1024) {
                bl = 1024;
                br = (rx + 1) * 1024 / (lx + 1);
            }
            const int64_t v5 = 5 * D / 2;
            // Rounds the angle to the nearest 5 degrees as a table index: -7 gives 355 / 5 = 71.
            // These factors turn a moved node back to the image.
            const int kb = int((angle + 362) % 360 / 5);
            const int64_t cb = SfbCos16[kb], sb = SfbSin16[kb];
            const SfbFaceQuad& Q = quad;
            const int64_t p0x = Q.corners[0][0], p0y = Q.corners[0][1], p1x = Q.corners[1][0], p1y = Q.corners[1][1];
            const int64_t p2x = Q.corners[2][0], p2y = Q.corners[2][1], p3x = Q.corners[3][0], p3y = Q.corners[3][1];
            for (size_t n = 0; n < size_t(cols) * size_t(rows); ++n) {
                // Read from the grid as it stands, so where faces overlap a later one moves nodes
                // already moved by an earlier one.
                const int64_t N = roundShift(gX[n], 8), M = roundShift(gY[n], 8);
                if (N < 0 || N >= width || M < 0 || M >= height)
                    continue;
                // Four cross products, one per edge of the quad. They are strict, so a node
                // exactly on an edge keeps its place.
                if (!((p1y - p0y) * (N - p0x) < (p1x - p0x) * (M - p0y)
                        && (p3x - p0x) * (M - p0y) < (p3y - p0y) * (N - p0x)
                        && (p3y - p2y) * (N - p2x) < (M - p2y) * (p3x - p2x)
                        && (p2y - p1y) * (N - p1x) < (p2x - p1x) * (M - p1y)))
                    continue;
                // Height relative to cy in the upright face; nodes level with the first eye or
                // above it are not moved.
                const int64_t v = roundShift(s * (N - cx) + c * (M - cy), 16);
                if (v <= U)
                    continue;
                int64_t u = cx + roundShift(c * (N - cx) - s * (M - cy), 16);
                const int64_t t = v5 ? (v - U) * 1024 / v5 : 0;
                // A tent down the face: 0 at the eyes, full at two thirds of 2.5 eye distances, 0
                // again at the end and clamped there. With D = 80, a node 100 below the eyes has t
                // = 512, w = 768 and ease index 191.
                int64_t w = t < 682 ? 1024 * t / 682 : (1048576 - 1024 * t) / 342;
                w = std::min<int64_t>(std::max<int64_t>(w, 0), 1024);
                const int64_t e = ease[((w * 255 >> 9) + 1) >> 1];
                const int64_t d = u - E;
                // Removes the ease's scale and then the profile's, rounding to whole pixels: 5000
                // * 1024 becomes 5.
                auto pull = [](int64_t z) { return ((((z >> 10) + (z < 0 ? -1 : 0)) >> 9) + 1) >> 1; };
                if (d < 0 && -d <= lx)
                    u -= pull(((left[-d] * bl) >> 10) * e);
                else if (d > 0 && d <= rx)
                    u += pull(((right[d] * br) >> 10) * e);
                // Back to image coordinates, in whole pixels times 256. Nodes with no pull also
                // make the round trip and may be rounded.
                gX[n] = int32_t((cx + roundShift(cb * (u - cx) - sb * v, 16)) * 256);
                gY[n] = int32_t((cy + roundShift(cb * v + sb * (u - cx), 16)) * 256);
            }
            SfbFree(alloc, ease);
            SfbFree(alloc, left);
            SfbFree(alloc, right);
        }
    }
    // Outer ring: linear extrapolation of the two nodes inside it.
    if (cols > 2) {
        for (int32_t* g : { gX, gY }) {
            auto outward = [](int32_t inner, int32_t next) {
                return int32_t(std::min<int64_t>(std::max<int64_t>(2 * int64_t(inner) - next, INT32_MIN), INT32_MAX));
            };
            // Top and bottom rows come first, without corners; the column pass below then derives
            // the corners from those ring nodes, so the order matters. Inner nodes at 0 and 10240
            // put the ring node at -10240.
            for (int32_t k = 1; k <= cols - 2; ++k) {
                g[k] = outward(g[size_t(cols) + k], g[size_t(2 * cols) + k]);
                g[size_t(rows - 1) * cols + k] = outward(g[size_t(rows - 2) * cols + k], g[size_t(rows - 3) * cols + k]);
            }
            for (int32_t j = 0; j < rows; ++j) {
                int32_t* r = g + size_t(j) * cols;
                r[0] = outward(r[1], r[2]);
                r[cols - 1] = outward(r[cols - 2], r[cols - 3]);
            }
        }
    }
    // Set only now that the inner nodes and the ring are complete; ensureField compares the
    // recorded size on the next call.
    f->fieldValid = 1;
    f->builtWidth = width;
    f->builtHeight = height;
    // Taken from the requested size, while the node positions use the filter's own, so pixels of
    // another size still map across the whole grid.
    f->stepX = stepOf(cellSize(width, cols));
    f->stepY = stepOf(cellSize(height, rows));
}
