/*
 * Resamples rows of an image through the warp grid, writing into a job's output from a separate
 * source buffer that holds the rows being read. A row walker turns grid nodes into source
 * positions one cell at a time, and the cell walk labels each run of pixels as needing border
 * clamping or not. The format routines then blend luma bilinearly and copy the nearest chroma
 * sample. Output coordinates are those of the whole image, while source coordinates are relative
 * to the filter's bandX and bandY. Grid and band origin are only read here, so both must be set
 * before a job starts and stay unchanged while it runs.
 */
#include "SfbWarpKernels.h"

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <type_traits>

#include "SfbWarpFilter.h"

#if defined(__SSE2__) && defined(__x86_64__)
// The 64-bit condition is needed because _mm_cvtsi64_si128 moves a whole 64-bit register. The
// plain loop gives the same bytes where this is not defined.
#define SFB_WARP_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// The grid along one image row: the source position exact at the first
// pixel of each cell, then advanced by the cell's increments. The cell
// indices are held inside the grid, so any size and node count read
// within it.
struct RowWalk {
    // These point at the starts of the node rows above and below the image row, inside the
    // filter's gridX and gridY, so the walker must not outlive the grid.
    const int32_t* upperX;
    const int32_t* lowerX;
    const int32_t* upperY;
    const int32_t* lowerY;
    // The weight of the lower node row, 0 to 255, fixed for the whole walk.
    int64_t fy;
    int64_t stepX;
    // The current column in 2^20 units per cell: the bits above 20 select the cell and the next
    // eight are the fraction inside it.
    int64_t rx;
    int32_t k;
    int32_t maxK;
    // Source positions on the left and right edges of the current cell, already blended
    // vertically, so that a step along the row needs only horizontal work.
    int32_t xl, xr, yl, yr;
    int32_t sx, sy, dx, dy;

    // The product is taken in 64 bits, and the shift rounds towards minus infinity for falling as
    // well as rising differences.
    static int32_t down(const int32_t* upper, const int32_t* lower, int i, int64_t f)
    {
        return int32_t(upper[i] + ((int64_t(lower[i]) - upper[i]) * f >> 8));
    }
    // Cell k lies between nodes k + 1 and k + 2 because node 0 belongs to the outer ring.
    void edges()
    {
        xl = down(upperX, lowerX, k + 1, fy);
        xr = down(upperX, lowerX, k + 2, fy);
        yl = down(upperY, lowerY, k + 1, fy);
        yr = down(upperY, lowerY, k + 2, fy);
    }
    // Recomputes the position from rx instead of carrying it on. The increments are rounded down,
    // so their error grows with each step, and restarting here confines it to one cell. With xl =
    // 1000, xr = 2024 and stepX = 2^18, dx is 1024 * 2^18 >> 20 = 256, one source pixel per image
    // pixel.
    void fresh()
    {
        const int64_t fx = (rx >> 12) & 255;
        sx = int32_t(xl + ((int64_t(xr) - xl) * fx >> 8));
        sy = int32_t(yl + ((int64_t(yr) - yl) * fx >> 8));
        dx = int32_t((int64_t(xr) - xl) * stepX >> 20);
        dy = int32_t((int64_t(yr) - yl) * stepX >> 20);
    }
    // Holding k at columns - 3 keeps the right node, k + 2, at the last column of the grid.
    int32_t cellOf(int64_t r) const { return int32_t(std::min<int64_t>(r >> 20, maxK)); }

    RowWalk(const SfbWarpFilter* f, int32_t y, int32_t x)
    {
        // With stepY = 2^18 and y = 5, ry is 1310720, which gives j = 1 and fy = 64: a quarter of
        // the way from node row 2 to node row 3.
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
    // Pixels from here to the end of the cell, at most rest.
    int32_t inCell(int32_t rest) const
    {
        // The last cell has no following boundary, and a step of zero or less would never reach
        // one, nor could it serve as the divisor below.
        if (k >= maxK || stepX <= 0)
            return rest;
        const int64_t boundary = (int64_t(k) + 1) << 20;
        // The division rounds up, so a pixel exactly on the boundary belongs to the next cell.
        // With stepX = 300000 and rx = 0 the result is 4: pixels 0 to 3 lie below 2^20 and pixel
        // 4, at 1200000, lies beyond it.
        return int32_t(std::min<int64_t>((boundary - rx + stepX - 1) / stepX, rest));
    }
    // Moves on by n pixels of the current cell.
    void skip(int32_t n)
    {
        rx += stepX * n;
        const int32_t nk = cellOf(rx);
        // Within one cell this equals n calls of next(), since both add the same fixed increments.
        if (nk == k) {
            sx += dx * n;
            sy += dy * n;
            return;
        }
        // The old right edge becomes the new left edge, saving two blends. The other branch serves
        // steps that jump over a whole cell.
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
    // The single-pixel form of skip(). It restarts at the same pixels, so positions listed one by
    // one match those walkCells hands out from the same first column.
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
    // ix and iy may lie outside the buffer until a rule clamps them; gx and gy are 0 to 255.
    int32_t ix, iy, gx, gy;
};

struct Rows {
    int32_t upper, lower;
};

// At or below the last row both entries are h - 1, so the vertical blend returns that row
// unchanged whatever the fraction.
inline Rows lumaRows(int32_t iy, int32_t h)
{
    const int32_t r = std::max(iy, 0);
    return r < h - 1 ? Rows{ r, r + 1 } : Rows{ h - 1, h - 1 };
}

// The two rules differ only from ix = w - 1 on. With w = 10 and ix = 9, RuleB reads column 9
// twice, while the other rule reads columns 8 and 9 and still blends them by gx. That second rule
// needs w of at least 2, or x0 would become negative.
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
    // The shift rounds down, also for negative differences: 100 over 50 with gy = 128 gives 100 +
    // (-6400 >> 8) = 75. The result stays between the two inputs, so the final cast to a byte
    // loses nothing.
    const int32_t s0 = a0 + (((b0 - a0) * s.gy) >> 8);
    const int32_t s1 = a1 + (((b1 - a1) * s.gy) >> 8);
    // The packed formats take their chroma from the same clamped column and row, so these are
    // handed back instead of being worked out again.
    if (outX0)
        *outX0 = x0;
    if (outUpper)
        *outUpper = r.upper;
    return uint8_t(s0 + (((s1 - s0) * s.gx) >> 8));
}

inline int32_t clampTo(int32_t v, int32_t hi) { return std::min(std::max(v, 0), hi); }

// Bilinear luma where both columns and both rows lie in the buffer.
template <int Bpp, int Offset>
inline uint8_t lumaInside(const GT_PLANE p, const Sample& s)
{
    // Nothing is clamped here: ix must be in 0 .. w - 2 and iy in 0 .. h - 2, as the Inside tag
    // guarantees. The signed offsets avoid wrapping in the address arithmetic.
    const uint8_t* a = p.plane + ptrdiff_t(s.iy) * p.stride + ptrdiff_t(s.ix) * Bpp + Offset;
    const uint8_t* b = a + p.stride;
    const int32_t a0 = a[0], a1 = a[Bpp], b0 = b[0], b1 = b[Bpp];
    const int32_t s0 = a0 + (((b0 - a0) * s.gy) >> 8);
    const int32_t s1 = a1 + (((b1 - a1) * s.gy) >> 8);
    return uint8_t(s0 + (((s1 - s0) * s.gx) >> 8));
}

using Inside = std::true_type;
using Clamped = std::false_type;

// Walks columns [x0, x1) of row y cell by cell and calls
// segment(tag, x, n, sx, sy, dx, dy) for the n pixels from x whose source
// positions are (sx, sy) + i (dx, dy); the tag is Inside where every
// sample of the cell (both columns, both rows) lies in the w x h buffer,
// so the rules' clamping is the identity there, else Clamped.
template <class Segment>
inline void walkCells(const SfbWarpFilter* f, int32_t y, int32_t x0, int32_t x1, int32_t w, int32_t h,
    Segment&& segment)
{
    RowWalk walk(f, y, x0);
    const int32_t bx = f->bandX, by = f->bandY;
    for (int32_t x = x0; x < x1;) {
        const int32_t n = walk.inCell(x1 - x);
        // Positions change linearly within a run, so its two ends bound every pixel between them
        // and testing the ends is enough.
        const int64_t endX = walk.sx + int64_t(walk.dx) * (n - 1), endY = walk.sy + int64_t(walk.dy) * (n - 1);
        const int64_t lowX = (std::min<int64_t>(walk.sx, endX) >> 8) - bx;
        const int64_t highX = (std::max<int64_t>(walk.sx, endX) >> 8) - bx;
        const int64_t lowY = (std::min<int64_t>(walk.sy, endY) >> 8) - by;
        const int64_t highY = (std::max<int64_t>(walk.sy, endY) >> 8) - by;
        // The upper limits are w - 2 and h - 2 because the blend also reads the next column and
        // row. One pixel outside sends the whole run down the clamped path, which gives the same
        // result for those pixels that are inside.
        if (lowX >= 0 && highX <= w - 2 && lowY >= 0 && highY <= h - 2)
            segment(Inside(), x, n, walk.sx, walk.sy, walk.dx, walk.dy);
        else
            segment(Clamped(), x, n, walk.sx, walk.sy, walk.dx, walk.dy);
        walk.skip(n);
        x += n;
    }
}

// The same walk, pixel(tag, x, sample) for each pixel.
template <class Pixel>
inline void walkRow(const SfbWarpFilter* f, int32_t y, int32_t x0, int32_t x1, int32_t w, int32_t h, Pixel&& pixel)
{
    // The band origin is subtracted only after the shift to whole pixels, so the fractions stay
    // those of the absolute position.
    const int32_t bx = f->bandX, by = f->bandY;
    walkCells(f, y, x0, x1, w, h,
        [&](auto tag, int32_t x, int32_t n, int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
            for (int32_t i = 0; i < n; ++i, sx += dx, sy += dy)
                pixel(tag, x + i, Sample{ (sx >> 8) - bx, (sy >> 8) - by, sx & 255, sy & 255 });
        });
}

// Planar luma of n pixels whose samples all lie in the buffer, into
// out[0 .. n). The same arithmetic as lumaInside, four pixels at a time
// where SSE2 serves: 16-bit pairs (a, b) times (-g, g) give (b - a) g
// exactly in 32 bits, times (1, 0) give a.
inline void lumaSegmentInside(const GT_PLANE p, int32_t bx, int32_t by, int32_t sx, int32_t sy, int32_t dx,
    int32_t dy, int32_t n, uint8_t* out)
{
    int32_t i = 0;
#if defined(SFB_WARP_SSE2)
    const __m128i zero = _mm_setzero_si128();
    const __m128i low16 = _mm_set1_epi32(0xFFFF);
    const __m128i first = _mm_set1_epi32(1);
    // Puts g in the upper and -g in the lower 16 bits of each lane. The mask keeps the sign bits
    // of -g from spilling into the upper half.
    auto pairs = [&](__m128i g) { return _mm_or_si128(_mm_slli_epi32(g, 16), _mm_and_si128(_mm_sub_epi32(zero, g), low16)); };
    const __m128i mask = _mm_set1_epi32(255);
    __m128i px4 = _mm_setr_epi32(sx, sx + dx, sx + 2 * dx, sx + 3 * dx);
    __m128i py4 = _mm_setr_epi32(sy, sy + dy, sy + 2 * dy, sy + 3 * dy);
    const __m128i stepX4 = _mm_set1_epi32(4 * dx), stepY4 = _mm_set1_epi32(4 * dy);
    // Only whole groups of four run here; with n = 10 this covers pixels 0 to 7 and the plain loop
    // below finishes 8 and 9.
    for (; i + 4 <= n; i += 4) {
        // The two bytes of each pixel's upper and lower row, four pixels
        // packed into 64 bits.
        uint64_t upper = 0, lower = 0;
        for (int k = 0; k < 4; ++k) {
            // Addresses are computed per pixel because SSE2 has no gather load. The vector
            // positions px4 and py4 supply only the fractions and must advance in step with i.
            const int32_t px = sx + (i + k) * dx, py = sy + (i + k) * dy;
            const uint8_t* a = p.plane + ptrdiff_t((py >> 8) - by) * p.stride + ((px >> 8) - bx);
            uint16_t u, l;
            // memcpy reads the left and right byte together from an address that may be odd.
            std::memcpy(&u, a, 2);
            std::memcpy(&l, a + p.stride, 2);
            upper |= uint64_t(u) << (16 * k);
            lower |= uint64_t(l) << (16 * k);
        }
        // Interleaving the rows gives left upper, left lower, right upper, right lower for each
        // pixel, the (a, b) pairs that the multiply-add expects.
        const __m128i ab = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(upper)), _mm_cvtsi64_si128(int64_t(lower)));
        const __m128i fx4 = _mm_and_si128(px4, mask), fy4 = _mm_and_si128(py4, mask);
        px4 = _mm_add_epi32(px4, stepX4);
        py4 = _mm_add_epi32(py4, stepY4);
        const __m128i lo = _mm_unpacklo_epi8(ab, zero), hi = _mm_unpackhi_epi8(ab, zero);
        const __m128i gy = pairs(fy4);
        // Each vertical fraction is doubled because a pixel has a left and a right pair. The
        // arithmetic shift rounds down as the plain code does, which keeps both paths identical.
        const __m128i sLo = _mm_add_epi32(_mm_madd_epi16(lo, first),
            _mm_srai_epi32(_mm_madd_epi16(lo, _mm_unpacklo_epi32(gy, gy)), 8));
        const __m128i sHi = _mm_add_epi32(_mm_madd_epi16(hi, first),
            _mm_srai_epi32(_mm_madd_epi16(hi, _mm_unpackhi_epi32(gy, gy)), 8));
        const __m128i s01 = _mm_packs_epi32(sLo, sHi); // s0 s1 per pixel
        const __m128i gx = pairs(fx4);
        __m128i r = _mm_add_epi32(_mm_madd_epi16(s01, first), _mm_srai_epi32(_mm_madd_epi16(s01, gx), 8));
        // Both packs saturate, but the values are already 0 to 255, so they only narrow.
        r = _mm_packs_epi32(r, r);
        r = _mm_packus_epi16(r, r);
        const int32_t bytes = _mm_cvtsi128_si32(r);
        std::memcpy(out + i, &bytes, 4);
    }
#endif
    for (; i < n; ++i) {
        const int32_t px = sx + i * dx, py = sy + i * dy;
        out[i] = lumaInside<1, 0>(p, Sample{ (px >> 8) - bx, (py >> 8) - by, px & 255, py & 255 });
    }
}

// The band buffer can hold the samples the rules read.
bool usable(const SfbWarpBandJob* job)
{
    // Two columns are the least that the column rules can work with. A job that fails this test
    // leaves its output untouched.
    return job && job->filter && job->source && job->output && job->source->planes[0].plane
        && job->output->planes[0].plane && job->source->width >= 2 && job->source->height >= 1
        && job->firstRow < job->endRow && job->firstColumn < job->endColumn;
}

// out is the start of the image row, column 0, not the first column of the band. RuleB matters
// only in clamped runs, since inside the buffer both rules pick the same columns.
template <bool RuleB>
void lumaRow(const SfbWarpFilter* f, const GT_IMAGE* src, int32_t y, int32_t x0, int32_t x1, uint8_t* out)
{
    const int32_t w = int32_t(src->width), h = int32_t(src->height);
    const GT_PLANE plane = src->planes[0];
    const int32_t bx = f->bandX, by = f->bandY;
    walkCells(f, y, x0, x1, w, h, [&](auto tag, int32_t x, int32_t n, int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
        if constexpr (decltype(tag)::value) {
            lumaSegmentInside(plane, bx, by, sx, sy, dx, dy, n, out + x);
        } else {
            for (int32_t i = 0; i < n; ++i, sx += dx, sy += dy)
                out[x + i] = luma<RuleB, 1, 0>(plane, w, h, Sample{ (sx >> 8) - bx, (sy >> 8) - by, sx & 255, sy & 255 });
        }
    });
}

// The 4:2:0 routines: rows in pairs, the first with chroma.
template <bool Interleaved>
void band420(const SfbWarpBandJob* job)
{
    const SfbWarpFilter* f = job->filter;
    const GT_IMAGE* src = job->source;
    GT_IMAGE* out = job->output;
    const int32_t w = int32_t(src->width), h = int32_t(src->height);
    // The last chroma row of the buffer. A source of a single row has none, so nothing is written,
    // luma included.
    const int32_t ch = h / 2 - 1;
    if (ch < 0)
        return;
    for (int32_t y = job->firstRow; y < job->endRow; y += 2) {
        uint8_t* outY = out->planes[0].plane + size_t(y) * size_t(out->planes[0].stride);
        uint8_t* outC1 = out->planes[1].plane + size_t(y >> 1) * size_t(out->planes[1].stride);
        uint8_t* outC2 = Interleaved ? nullptr : out->planes[2].plane + size_t(y >> 1) * size_t(out->planes[2].stride);
        const int32_t first = job->firstColumn;
        // Planar images use RuleB for the first row of a pair, while the second row goes through
        // SfbWarpLumaRow and the other rule. Interleaved images use the same rule for both.
        lumaRow<!Interleaved>(f, src, y, first, job->endColumn, outY);
        const int32_t bx = f->bandX, by = f->bandY;
        // Chroma takes a second walk from the same first column, so it sees exactly the positions
        // the luma used.
        walkCells(f, y, first, job->endColumn, w, h,
            [&](auto tag, int32_t x, int32_t n, int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
                constexpr bool inside = decltype(tag)::value;
                // Keeps the every-second-pixel rhythm across cell borders, counted from the first
                // column: a run starting at first + 3 begins with i = 1, which is pixel first + 4.
                for (int32_t i = (x - first) & 1; i < n; i += 2) {
                    const int32_t ix = ((sx + i * dx) >> 8) - bx, iy = ((sy + i * dy) >> 8) - by;
                    const int32_t at = x + i;
                    if constexpr (Interleaved) {
                        // With h = 5, ch is 1: a sample at iy = 4 would give chroma row 2 and is
                        // held at row 1.
                        const int32_t row = inside ? iy >> 1 : std::min(clampTo(iy, h - 1) >> 1, ch);
                        // Clearing the low bit turns the luma column into the byte offset of its
                        // two-byte chroma pair, so column 7 reads bytes 6 and 7.
                        const int32_t col = inside ? ix & ~1 : clampTo(ix & ~1, (w - 1) & ~1);
                        const uint8_t* c = src->planes[1].plane + size_t(row) * size_t(src->planes[1].stride) + col;
                        outC1[at & ~1] = c[0];
                        outC1[(at & ~1) + 1] = c[1];
                    } else {
                        const int32_t row = inside ? iy >> 1 : (iy < 0 ? 0 : std::min(iy >> 1, ch));
                        // The shift comes before the clamp; a column of -1 stays -1 and is then
                        // raised to 0.
                        const int32_t col = inside ? ix >> 1 : clampTo(ix >> 1, w / 2 - 1);
                        outC1[at >> 1] = src->planes[1].plane[size_t(row) * size_t(src->planes[1].stride) + size_t(col)];
                        outC2[at >> 1] = src->planes[2].plane[size_t(row) * size_t(src->planes[2].stride) + size_t(col)];
                    }
                }
            });
        // A band with an odd number of rows ends on a first row without a partner.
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
    const GT_PLANE plane = src->planes[0];
    for (int32_t y = job->firstRow; y < job->endRow; ++y) {
        uint8_t* o = out->planes[0].plane + size_t(y) * size_t(out->planes[0].stride);
        walkRow(f, y, job->firstColumn, job->endColumn, w, h, [&](auto tag, int32_t x, const Sample& s) {
            // Inside the buffer these already are the clamped values. In the other branch luma()
            // replaces them, so the chroma address below is valid either way.
            int32_t x0 = s.ix, upper = s.iy;
            if constexpr (decltype(tag)::value)
                o[2 * x + LumaOffset] = lumaInside<2, LumaOffset>(plane, s);
            else
                o[2 * x + LumaOffset] = luma<false, 2, LumaOffset>(plane, w, h, s, &x0, &upper);
            // Two pixels share four bytes, hence 4 * (x0 >> 1). Both pixels of an output pair
            // write its chroma and the one on the right, written later, decides it.
            const uint8_t* pair = plane.plane + size_t(upper) * size_t(plane.stride) + 4 * (x0 >> 1);
            uint8_t* target = o + 4 * (x >> 1);
            target[UOffset] = pair[UOffset];
            target[UOffset + 2] = pair[UOffset + 2];
        });
    }
}

} // namespace

// Writes absolute source positions in 1/256 pixel, without subtracting the band origin. The output
// arrays are indexed from firstColumn, so each needs endColumn - firstColumn entries; they stay
// untouched when the range is empty.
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

// outputRow is indexed by image column, so it must point at column 0 even when firstColumn is
// larger.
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

// Chroma has full height here, so every row samples its own instead of one row in two, and only
// the column is halved.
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
        uint8_t* outU = out->planes[1].plane + size_t(y) * size_t(out->planes[1].stride);
        uint8_t* outV = out->planes[2].plane + size_t(y) * size_t(out->planes[2].stride);
        const int32_t first = job->firstColumn;
        lumaRow<true>(f, src, y, first, job->endColumn, outY);
        // The tag is ignored: the clamps below change nothing for samples inside the buffer.
        walkRow(f, y, first, job->endColumn, w, h, [&](auto, int32_t x, const Sample& s) {
            if ((x - first) & 1)
                return;
            const int32_t row = clampTo(s.iy, h - 1);
            // The width of at least 2 checked by usable() keeps this upper limit from going below
            // 0.
            const int32_t col = clampTo(s.ix >> 1, w / 2 - 1);
            outU[x >> 1] = src->planes[1].plane[size_t(row) * size_t(src->planes[1].stride) + size_t(col)];
            outV[x >> 1] = src->planes[2].plane[size_t(row) * size_t(src->planes[2].stride) + size_t(col)];
        });
    }
}

// Pixel 5 has its luma at byte 10, and its pair starts at byte 8 with U at 9 and V at 11.
void SfbWarpBandYuyv(void* argument)
{
    const auto* job = static_cast<const SfbWarpBandJob*>(argument);
    if (usable(job))
        bandPacked<0, 1>(job);
}

// Here pixel 5 has its luma at byte 11, with U at 8 and V at 10.
void SfbWarpBandUyvy(void* argument)
{
    const auto* job = static_cast<const SfbWarpBandJob*>(argument);
    if (usable(job))
        bandPacked<1, 0>(job);
}
