#include "SfbWarpKernels.h"

#include <algorithm>

#include "SfbWarpFilter.h"

namespace {

// The grid along one image row: the source position exact at the first
// pixel of each cell, then advanced by the cell's increments. The cell
// indices are held inside the grid, so any size and node count read
// within it.
struct RowWalk {
    const int32_t* upperX;
    const int32_t* lowerX;
    const int32_t* upperY;
    const int32_t* lowerY;
    int64_t fy;
    int64_t stepX;
    int64_t rx;
    int32_t k;
    int32_t maxK;
    int32_t xl, xr, yl, yr;
    int32_t sx, sy, dx, dy;

    static int32_t down(const int32_t* upper, const int32_t* lower, int i, int64_t f)
    {
        return int32_t(upper[i] + ((int64_t(lower[i]) - upper[i]) * f >> 8));
    }
    void edges()
    {
        xl = down(upperX, lowerX, k + 1, fy);
        xr = down(upperX, lowerX, k + 2, fy);
        yl = down(upperY, lowerY, k + 1, fy);
        yr = down(upperY, lowerY, k + 2, fy);
    }
    void fresh()
    {
        const int64_t fx = (rx >> 12) & 255;
        sx = int32_t(xl + ((int64_t(xr) - xl) * fx >> 8));
        sy = int32_t(yl + ((int64_t(yr) - yl) * fx >> 8));
        dx = int32_t((int64_t(xr) - xl) * stepX >> 20);
        dy = int32_t((int64_t(yr) - yl) * stepX >> 20);
    }
    int32_t cellOf(int64_t r) const { return int32_t(std::min<int64_t>(r >> 20, maxK)); }

    RowWalk(const SfbWarpFilter* f, int32_t y, int32_t x)
    {
        const int64_t ry = int64_t(y) * f->stepY;
        const int32_t j = int32_t(std::min<int64_t>(ry >> 20, f->rows - 3));
        fy = (ry >> 12) & 255;
        upperX = f->gridX + size_t(f->columns) * size_t(j + 1);
        lowerX = upperX + f->columns;
        upperY = f->gridY + size_t(f->columns) * size_t(j + 1);
        lowerY = upperY + f->columns;
        stepX = f->stepX;
        maxK = f->columns - 3;
        rx = int64_t(x) * stepX;
        k = cellOf(rx);
        edges();
        fresh();
    }
    void next()
    {
        rx += stepX;
        const int32_t nk = cellOf(rx);
        if (nk == k) {
            sx += dx;
            sy += dy;
            return;
        }
        if (nk == k + 1) {
            k = nk;
            xl = xr;
            yl = yr;
            xr = down(upperX, lowerX, k + 2, fy);
            yr = down(upperY, lowerY, k + 2, fy);
        } else {
            k = nk;
            edges();
        }
        fresh();
    }
};

// One source sample: integer position in the band buffer and fractions.
struct Sample {
    int32_t ix, iy, gx, gy;
};

inline Sample sampleOf(const RowWalk& w, const SfbWarpFilter* f)
{
    return Sample{ (w.sx >> 8) - f->bandX, (w.sy >> 8) - f->bandY, w.sx & 255, w.sy & 255 };
}

struct Rows {
    int32_t upper, lower;
};

inline Rows lumaRows(int32_t iy, int32_t h)
{
    const int32_t r = std::max(iy, 0);
    return r < h - 1 ? Rows{ r, r + 1 } : Rows{ h - 1, h - 1 };
}

template <bool RuleB>
inline void lumaColumns(int32_t ix, int32_t w, int32_t& x0, int32_t& x1)
{
    if (RuleB) {
        const int32_t m = std::max(ix, 0);
        x0 = std::min(m, w - 1);
        x1 = m < w - 1 ? x0 + 1 : w - 1;
    } else {
        x0 = std::min(std::max(ix, 0), w - 2);
        x1 = x0 + 1;
    }
}

// Bilinear luma, first down, then across. Luma byte of column x at
// x * Bpp + Offset.
template <bool RuleB, int Bpp, int Offset>
inline uint8_t luma(const GT_PLANE& p, int32_t w, int32_t h, const Sample& s, int32_t* outX0 = nullptr,
    int32_t* outUpper = nullptr)
{
    const Rows r = lumaRows(s.iy, h);
    int32_t x0, x1;
    lumaColumns<RuleB>(s.ix, w, x0, x1);
    const uint8_t* a = p.plane + size_t(r.upper) * size_t(p.stride);
    const uint8_t* b = p.plane + size_t(r.lower) * size_t(p.stride);
    const int32_t a0 = a[x0 * Bpp + Offset], a1 = a[x1 * Bpp + Offset];
    const int32_t b0 = b[x0 * Bpp + Offset], b1 = b[x1 * Bpp + Offset];
    const int32_t s0 = a0 + (((b0 - a0) * s.gy) >> 8);
    const int32_t s1 = a1 + (((b1 - a1) * s.gy) >> 8);
    if (outX0)
        *outX0 = x0;
    if (outUpper)
        *outUpper = r.upper;
    return uint8_t(s0 + (((s1 - s0) * s.gx) >> 8));
}

inline int32_t clampTo(int32_t v, int32_t hi) { return std::min(std::max(v, 0), hi); }

// The band buffer can hold the samples the rules read.
bool usable(const SfbWarpBandJob* job)
{
    return job && job->filter && job->source && job->output && job->source->planes[0].plane
        && job->output->planes[0].plane && job->source->width >= 2 && job->source->height >= 1
        && job->firstRow < job->endRow && job->firstColumn < job->endColumn;
}

template <bool RuleB>
void lumaRow(const SfbWarpFilter* f, const GT_IMAGE* src, int32_t y, int32_t x0, int32_t x1, uint8_t* out)
{
    const int32_t w = int32_t(src->width), h = int32_t(src->height);
    RowWalk walk(f, y, x0);
    for (int32_t x = x0; x < x1; ++x) {
        out[x] = luma<RuleB, 1, 0>(src->planes[0], w, h, sampleOf(walk, f));
        walk.next();
    }
}

// The 4:2:0 routines: rows in pairs, the first with chroma.
template <bool Interleaved>
void band420(const SfbWarpBandJob* job)
{
    const SfbWarpFilter* f = job->filter;
    const GT_IMAGE* src = job->source;
    GT_IMAGE* out = job->output;
    const int32_t w = int32_t(src->width), h = int32_t(src->height);
    const int32_t ch = h / 2 - 1;
    if (ch < 0)
        return;
    for (int32_t y = job->firstRow; y < job->endRow; y += 2) {
        uint8_t* outY = out->planes[0].plane + size_t(y) * size_t(out->planes[0].stride);
        RowWalk walk(f, y, job->firstColumn);
        for (int32_t x = job->firstColumn; x < job->endColumn; ++x) {
            const Sample s = sampleOf(walk, f);
            outY[x] = luma<!Interleaved, 1, 0>(src->planes[0], w, h, s);
            if (((x - job->firstColumn) & 1) == 0) {
                if (Interleaved) {
                    const int32_t row = std::min(clampTo(s.iy, h - 1) >> 1, ch);
                    const int32_t col = clampTo(s.ix & ~1, (w - 1) & ~1);
                    const uint8_t* c = src->planes[1].plane + size_t(row) * size_t(src->planes[1].stride) + col;
                    uint8_t* o = out->planes[1].plane + size_t(y >> 1) * size_t(out->planes[1].stride) + (x & ~1);
                    o[0] = c[0];
                    o[1] = c[1];
                } else {
                    const int32_t row = s.iy < 0 ? 0 : std::min(s.iy >> 1, ch);
                    const int32_t col = clampTo(s.ix >> 1, w / 2 - 1);
                    for (int p = 1; p <= 2; ++p) {
                        out->planes[p].plane[size_t(y >> 1) * size_t(out->planes[p].stride) + size_t(x >> 1)]
                            = src->planes[p].plane[size_t(row) * size_t(src->planes[p].stride) + size_t(col)];
                    }
                }
            }
            walk.next();
        }
        if (y + 1 < job->endRow) {
            uint8_t* next = out->planes[0].plane + size_t(y + 1) * size_t(out->planes[0].stride);
            SfbWarpLumaRow(f, src, y + 1, job->firstColumn, job->endColumn, next);
        }
    }
}

// Packed 4:2:2: luma at byte 2x + LumaOffset, U and V of the pair at
// UOffset and UOffset + 2.
template <int LumaOffset, int UOffset>
void bandPacked(const SfbWarpBandJob* job)
{
    const SfbWarpFilter* f = job->filter;
    const GT_IMAGE* src = job->source;
    GT_IMAGE* out = job->output;
    const int32_t w = int32_t(src->width), h = int32_t(src->height);
    for (int32_t y = job->firstRow; y < job->endRow; ++y) {
        uint8_t* o = out->planes[0].plane + size_t(y) * size_t(out->planes[0].stride);
        RowWalk walk(f, y, job->firstColumn);
        for (int32_t x = job->firstColumn; x < job->endColumn; ++x) {
            int32_t x0 = 0, upper = 0;
            o[2 * x + LumaOffset] = luma<false, 2, LumaOffset>(src->planes[0], w, h, sampleOf(walk, f), &x0, &upper);
            const uint8_t* pair = src->planes[0].plane + size_t(upper) * size_t(src->planes[0].stride) + 4 * (x0 >> 1);
            uint8_t* target = o + 4 * (x >> 1);
            target[UOffset] = pair[UOffset];
            target[UOffset + 2] = pair[UOffset + 2];
            walk.next();
        }
    }
}

} // namespace

void SfbWarpRowPositions(const SfbWarpFilter* filter, int32_t y, int32_t firstColumn, int32_t endColumn,
    int32_t* outX, int32_t* outY)
{
    if (!filter || !filter->gridX || firstColumn >= endColumn)
        return;
    RowWalk walk(filter, y, firstColumn);
    for (int32_t x = firstColumn; x < endColumn; ++x) {
        outX[x - firstColumn] = walk.sx;
        outY[x - firstColumn] = walk.sy;
        walk.next();
    }
}

void SfbWarpLumaRow(const SfbWarpFilter* filter, const GT_IMAGE* source, int32_t y, int32_t firstColumn,
    int32_t endColumn, uint8_t* outputRow)
{
    if (!filter || !source || !outputRow || source->width < 2 || source->height < 1 || firstColumn >= endColumn)
        return;
    lumaRow<false>(filter, source, y, firstColumn, endColumn, outputRow);
}

void SfbWarpBandYuv420P3(void* argument)
{
    const auto* job = static_cast<const SfbWarpBandJob*>(argument);
    if (usable(job))
        band420<false>(job);
}

void SfbWarpBandYuv420P2(void* argument)
{
    const auto* job = static_cast<const SfbWarpBandJob*>(argument);
    if (usable(job))
        band420<true>(job);
}

void SfbWarpBandYuv422P3(void* argument)
{
    const auto* job = static_cast<const SfbWarpBandJob*>(argument);
    if (!usable(job))
        return;
    const SfbWarpFilter* f = job->filter;
    const GT_IMAGE* src = job->source;
    GT_IMAGE* out = job->output;
    const int32_t w = int32_t(src->width), h = int32_t(src->height);
    for (int32_t y = job->firstRow; y < job->endRow; ++y) {
        uint8_t* outY = out->planes[0].plane + size_t(y) * size_t(out->planes[0].stride);
        RowWalk walk(f, y, job->firstColumn);
        for (int32_t x = job->firstColumn; x < job->endColumn; ++x) {
            const Sample s = sampleOf(walk, f);
            outY[x] = luma<true, 1, 0>(src->planes[0], w, h, s);
            if (((x - job->firstColumn) & 1) == 0) {
                const int32_t row = clampTo(s.iy, h - 1);
                const int32_t col = clampTo(s.ix >> 1, w / 2 - 1);
                for (int p = 1; p <= 2; ++p) {
                    out->planes[p].plane[size_t(y) * size_t(out->planes[p].stride) + size_t(x >> 1)]
                        = src->planes[p].plane[size_t(row) * size_t(src->planes[p].stride) + size_t(col)];
                }
            }
            walk.next();
        }
    }
}

void SfbWarpBandYuyv(void* argument)
{
    const auto* job = static_cast<const SfbWarpBandJob*>(argument);
    if (usable(job))
        bandPacked<0, 1>(job);
}

void SfbWarpBandUyvy(void* argument)
{
    const auto* job = static_cast<const SfbWarpBandJob*>(argument);
    if (usable(job))
        bandPacked<1, 0>(job);
}
