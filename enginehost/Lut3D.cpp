/*
 * Applies, composes and edits 3D colour tables. For pixels, apply_lut_vxm copies the context into
 * a padded, aligned table, precomputes lattice cells for 8-bit input and hands row bands to
 * applyRowsAny, which turns the interpolation kind into a template argument for applyRows. There
 * each pixel becomes three cells, one lookup and a quantised result, with a second lookup when the
 * strength is above 100. Composition uses the same lookup code on the entries of another table,
 * while the tone curve and saturation change rewrite entries directly. Bands only read the shared
 * table and cells; whatever changes a context writes to it without locking.
 */
#include "Lut3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The row code behind this switch relies on the target attribute and on __builtin_cpu_supports,
// hence the compiler test as well as the processor test.
#define LUT3D_AVX2_ROWS 1
#endif

#include "Lut1D.h"
#include "RowBands.h"

namespace {

// Lookups work on a copy of the table whose entries are padded to four
// floats, so that one entry is one 16-byte load.
constexpr int kStepB = 4;
// The strides follow the largest size, not the size in use, so they are compile-time constants: 4,
// 64 and 1024 floats. An entry r, g, b is at r * 1024 + g * 64 + b * 4 even in a 5-point table.
constexpr int kStepG = kLutMaxSize * kStepB;
constexpr int kStepR = kLutMaxSize * kStepG;

// The alignment matters: V4::load uses an aligned load, and each entry starts at a multiple of
// four floats from v, which must itself lie on a 16-byte boundary.
struct alignas(16) PaddedTable {
    float v[kLutMaxSize * kLutMaxSize * kLutMaxSize * 4];
    int n;

    // Requires a size of at most kLutMaxSize. Only the first n entries of each axis are written;
    // the rest of v stays uninitialised, so lookups must keep their cells within n - 2.
    explicit PaddedTable(const LutContext* ctx)
        : n(ctx->size)
    {
        for (int r = 0; r < n; ++r)
            for (int g = 0; g < n; ++g)
                for (int b = 0; b < n; ++b) {
                    float* e = v + r * kStepR + g * kStepG + b * kStepB;
                    std::memcpy(e, ctx->table[r][g][b], 3 * sizeof(float));
                    // Gives the padding lane a defined value, since the arithmetic runs over all
                    // four lanes.
                    e[3] = 0.0f;
                }
    }
};

// Four floats, in one register where the processor has them.
#if defined(__SSE2__)
struct V4 {
    __m128 m;
    // p must be 16-byte aligned. store, by contrast, accepts any address, because callers pass
    // plain float arrays on the stack.
    static V4 load(const float* p) { return { _mm_load_ps(p) }; }
    static V4 all(float f) { return { _mm_set1_ps(f) }; }
    V4 operator+(V4 o) const { return { _mm_add_ps(m, o.m) }; }
    V4 operator-(V4 o) const { return { _mm_sub_ps(m, o.m) }; }
    V4 operator*(V4 o) const { return { _mm_mul_ps(m, o.m) }; }
    void store(float* p) const { _mm_storeu_ps(p, m); }
    // Lanes 0..2 times max, rounded and clamped to 0..max.
    void quantise(float max, int out[3]) const
    {
        // Adding a half before the truncating conversion rounds to nearest: 0.5 at max 255 gives
        // 127.5 + 0.5 = 128.
        const __m128 s = _mm_add_ps(_mm_mul_ps(m, _mm_set1_ps(max)), _mm_set1_ps(0.5f));
        // Clamping comes before the conversion because floats beyond the int range do not convert
        // to a usable value. With s as the first operand, the max also turns a NaN into 0.
        const __m128i q = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(s, _mm_setzero_ps()), _mm_set1_ps(max)));
        out[0] = _mm_cvtsi128_si32(q);
        out[1] = _mm_cvtsi128_si32(_mm_srli_si128(q, 4));
        out[2] = _mm_cvtsi128_si32(_mm_srli_si128(q, 8));
    }
};
#else
struct V4 {
    float m[4];
    static V4 load(const float* p) { return { { p[0], p[1], p[2], p[3] } }; }
    static V4 all(float f) { return { { f, f, f, f } }; }
    V4 operator+(V4 o) const { return { { m[0] + o.m[0], m[1] + o.m[1], m[2] + o.m[2], m[3] + o.m[3] } }; }
    V4 operator-(V4 o) const { return { { m[0] - o.m[0], m[1] - o.m[1], m[2] - o.m[2], m[3] - o.m[3] } }; }
    V4 operator*(V4 o) const { return { { m[0] * o.m[0], m[1] * o.m[1], m[2] * o.m[2], m[3] * o.m[3] } }; }
    void store(float* p) const { std::memcpy(p, m, sizeof(m)); }
    void quantise(float max, int out[3]) const
    {
        for (int k = 0; k < 3; ++k) {
            const float s = m[k] * max + 0.5f;
            out[k] = int(s <= 0.0f ? 0.0f : (s >= max ? max : s));
        }
    }
};
#endif

inline V4 lerp(V4 a, V4 b, float f) { return a + (b - a) * V4::all(f); }

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Lattice cell along one axis: offset of the lower entry and the fraction
// toward the upper one (the upper index is at most n - 1).
struct Cell {
    int offset;
    float frac;
};

inline Cell cellOf(float p, int n, int step)
{
    // p is never negative here, so truncation equals floor.
    int i = int(p);
    // The last lattice point belongs to the cell below it: with n = 16, p = 15 gives cell 14 with
    // fraction 1, so corner reads one step up stay inside the table. This needs n >= 2.
    if (i > n - 2)
        i = n - 2;
    return { i * step, p - float(i) };
}

// One of the six tetrahedra of a lattice cell: the corners reached after
// the first and the second step, and which fractions (0 r, 1 g, 2 b) are
// the largest, middle and smallest.
struct Tetrahedron {
    // Both offsets are in floats from the lower corner, and second already includes the first
    // step.
    int first;
    int second;
    int hi, mid, lo;
};

// Indexed by (fr > fg) << 2 | (fg > fb) << 1 | (fr > fb); the two orders
// that cannot occur repeat a neighbour.
constexpr Tetrahedron kTetrahedra[8] = {
    { kStepB, kStepG + kStepB, 2, 1, 0 }, // b >= g >= r
    { kStepB, kStepG + kStepB, 2, 1, 0 }, // (cannot occur)
    { kStepG, kStepG + kStepB, 1, 2, 0 }, // g > b >= r
    { kStepG, kStepR + kStepG, 1, 0, 2 }, // g >= r > b
    { kStepB, kStepR + kStepB, 2, 0, 1 }, // b >= r > g
    { kStepR, kStepR + kStepB, 0, 2, 1 }, // r > b >= g
    { kStepR, kStepR + kStepG, 0, 1, 2 }, // (cannot occur)
    { kStepR, kStepR + kStepG, 0, 1, 2 }, // r > g > b
};

// The cells must come from the matching axis, as their offsets already carry that axis's stride.
// The kind is resolved at compile time, so the pixel loop has no branch for it.
template <int Interpolation>
inline V4 lookup(const float* t, Cell r, Cell g, Cell b)
{
    if constexpr (Interpolation == LUT_INTERP_NEAREST) {
        // Each axis goes to its nearer end independently; a fraction of exactly 0.5 takes the
        // upper entry.
        return V4::load(t + r.offset + (r.frac >= 0.5f ? kStepR : 0) + g.offset + (g.frac >= 0.5f ? kStepG : 0)
            + b.offset + (b.frac >= 0.5f ? kStepB : 0));
    } else if constexpr (Interpolation == LUT_INTERP_TRILINEAR) {
        const float* c = t + r.offset + g.offset + b.offset;
        // Eight corners are reduced along b to four values, then along g to two, then along r to
        // one.
        const V4 c00 = lerp(V4::load(c), V4::load(c + kStepB), b.frac);
        const V4 c01 = lerp(V4::load(c + kStepG), V4::load(c + kStepG + kStepB), b.frac);
        const V4 c10 = lerp(V4::load(c + kStepR), V4::load(c + kStepR + kStepB), b.frac);
        const V4 c11 = lerp(V4::load(c + kStepR + kStepG), V4::load(c + kStepR + kStepG + kStepB), b.frac);
        return lerp(lerp(c00, c01, g.frac), lerp(c10, c11, g.frac), r.frac);
    } else {
        // The cell's cube is split along its main diagonal into six
        // tetrahedra; the order of the fractions picks the one holding the
        // point: from the lower corner along the axis of the largest
        // fraction, then the second, then the third. The order is looked
        // up rather than branched on, since neighbouring pixels rarely
        // share it.
        const float f[3] = { r.frac, g.frac, b.frac };
        // Fractions r 0.2, g 0.7, b 0.5 give bits 0, 1, 0, so index 2: step along g, then b, then
        // r. On ties the corner between the tied steps gets weight 0, so either neighbouring
        // tetrahedron gives the same colour.
        const int order = (f[0] > f[1]) << 2 | (f[1] > f[2]) << 1 | (f[0] > f[2]);
        const Tetrahedron& tet = kTetrahedra[order];
        const float* c000 = t + r.offset + g.offset + b.offset;
        const float hi = f[tet.hi], mid = f[tet.mid], lo = f[tet.lo];
        // The four weights sum to 1; for the fractions 0.2, 0.7, 0.5 they are 0.3, 0.2, 0.3 and
        // 0.2. Equal fractions leave only the two diagonal corners with weight, so greys depend on
        // the table's grey entries alone.
        return V4::load(c000) * V4::all(1 - hi) + V4::load(c000 + tet.first) * V4::all(hi - mid)
            + V4::load(c000 + tet.second) * V4::all(mid - lo) + V4::load(c000 + kStepR + kStepG + kStepB) * V4::all(lo);
    }
}

// Looks the table up at a colour in 0..1 units (clamped onto the lattice).
template <int Interpolation>
inline V4 lookupAt(const PaddedTable& t, const float v[3])
{
    // Clamping is needed because v may be a table's own output, which is not guaranteed to lie
    // within 0..1.
    const float s = float(t.n - 1);
    return lookup<Interpolation>(t.v, cellOf(clamp01(v[0]) * s, t.n, kStepR), cellOf(clamp01(v[1]) * s, t.n, kStepG),
        cellOf(clamp01(v[2]) * s, t.n, kStepB));
}

// Blends the table's answer v for input x by the strength: below 100 toward
// x, above 100 further along the table (v2 is the table's answer for v).
// amount is strength / 100 below 100 and (strength - 100) / 100 above.
inline double blendByStrength(double x, const float v[4], const float v2[4], int k, int strength, double amount)
{
    // At strength 50, x = 0.4 and v = 0.6 give 0.5. At strength 150, v = 0.6 and v2 = 0.7 give
    // 0.65. v2 is read only above 100, so callers may leave it zeroed otherwise.
    if (strength < 100)
        return x + (double(v[k]) - x) * amount;
    if (strength == 100)
        return v[k];
    return double(v[k]) + (double(v2[k]) - double(v[k])) * amount;
}

// 60 gives 0.6, 150 gives 0.5 and 200 gives 1.0.
inline double strengthAmount(int strength) { return (strength > 100 ? strength - 100 : strength) / 100.0; }

// Rounds 0..1 to a sample, clamped.
template <typename Sample, typename Real>
inline Sample quantise(Real value)
{
    constexpr Real kMax = sizeof(Sample) == 1 ? Real(255) : Real(65535);
    // The half makes the final cast round to nearest; the clamp must precede the cast, as
    // converting an out-of-range value to an integer type is undefined.
    const Real s = value * kMax + Real(0.5);
    return Sample(s <= Real(0) ? Real(0) : (s >= kMax ? kMax : s));
}

// Lattice cells of the three samples of a pixel; scale = (n - 1) / max.
inline void cellsOf(int s0, int s1, int s2, float scale, int n, Cell& r, Cell& g, Cell& b)
{
#if defined(__SSE2__)
    const __m128 p = _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(s0, s1, s2, 0)), _mm_set1_ps(scale));
    // SSE2 has no 32-bit integer minimum or low multiply, so the cell index is limited and
    // multiplied as a float. The products stay exact, the largest being 14 * 1024.
    const __m128 lower = _mm_min_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(p)), _mm_set1_ps(float(n - 2)));
    alignas(16) float frac[4];
    _mm_store_ps(frac, _mm_sub_ps(p, lower));
    alignas(16) int offset[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(offset),
        _mm_cvttps_epi32(_mm_mul_ps(lower, _mm_setr_ps(float(kStepR), float(kStepG), float(kStepB), 0.0f))));
    r = { offset[0], frac[0] };
    g = { offset[1], frac[1] };
    b = { offset[2], frac[2] };
#else
    r = cellOf(float(s0) * scale, n, kStepR);
    g = cellOf(float(s1) * scale, n, kStepG);
    b = cellOf(float(s2) * scale, n, kStepB);
#endif
}

// Lattice cells of every 8-bit value along the three axes.
struct AxisCells {
    Cell r[256];
    Cell g[256];
    Cell b[256];

    // 8-bit input has only 256 values per axis, so the cell arithmetic is done once here instead
    // of per pixel. The fractions agree between axes; the three arrays differ in the stride built
    // into the offsets.
    explicit AxisCells(int n)
    {
        // With n = 16 the scale is 15 / 255, so value 128 lands at about 7.53: cell 7, fraction
        // 0.53. Value 255 stays in cell 14 even if rounding puts it slightly above or below 15.
        const float scale = float(n - 1) / 255.0f;
        for (int v = 0; v < 256; ++v) {
            r[v] = cellOf(float(v) * scale, n, kStepR);
            g[v] = cellOf(float(v) * scale, n, kStepG);
            b[v] = cellOf(float(v) * scale, n, kStepB);
        }
    }
};

#if defined(LUT3D_AVX2_ROWS)
// Tetrahedral lookups at full strength of 8-bit pixels of four samples,
// eight pixels at a time with AVX2. Every lane does what applyRows does
// for one pixel, in the same order and without fused multiply-adds, so
// the results are the same; the largest, middle and smallest fraction are
// picked by comparisons, as the table of tetrahedra picks them. Returns the
// number of pixels of the row done; the rest are left to applyRows.
// Lattice offsets and fractions of eight 8-bit samples along one axis.
__attribute__((target("avx2"))) inline __m256i cellOf8(__m256i v, __m256 scale, __m256i top, __m256i step, __m256* frac)
{
    const __m256 p = _mm256_mul_ps(_mm256_cvtepi32_ps(v), scale);
    // top is n - 2, the same limit as in cellOf, so the last lattice point is reached with a
    // fraction of about 1.
    const __m256i i = _mm256_min_epi32(_mm256_cvttps_epi32(p), top);
    *frac = _mm256_sub_ps(p, _mm256_cvtepi32_ps(i));
    return _mm256_mullo_epi32(i, step);
}

// Only this function and its helper are compiled for AVX2, so callers must have checked haveAvx2
// first. The result is a multiple of 8; up to 7 pixels remain for the caller's loop.
__attribute__((target("avx2"))) int tetrahedralRow8x4(const PaddedTable& table, uint8_t* row, int width, bool bgr)
{
    const float* t = table.v;
    const int n = table.n;
    const __m256 scale = _mm256_set1_ps(float(n - 1) / 255.0f);
    const __m256i top = _mm256_set1_epi32(n - 2);
    const __m256i stepR = _mm256_set1_epi32(kStepR), stepG = _mm256_set1_epi32(kStepG), stepB = _mm256_set1_epi32(kStepB);
    // The corner offsets are copied from kTetrahedra into vectors, so that one permute by order
    // looks up eight of them at once.
    alignas(32) int first[8], second[8];
    for (int k = 0; k < 8; ++k) {
        first[k] = kTetrahedra[k].first;
        second[k] = kTetrahedra[k].second;
    }
    const __m256i firstOf = _mm256_load_si256(reinterpret_cast<const __m256i*>(first));
    const __m256i secondOf = _mm256_load_si256(reinterpret_cast<const __m256i*>(second));
    const __m256i far = _mm256_set1_epi32(kStepR + kStepG + kStepB);
    const __m256i low8 = _mm256_set1_epi32(0xFF);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps();
    const __m256 maxValue = _mm256_set1_ps(255.0f);
    // A pixel is loaded as one little-endian 32-bit integer, so sample 0 is in the lowest byte.
    // Swapping these two shifts is all that BGR needs, both for reading and for writing back.
    const int shiftR = bgr ? 16 : 0, shiftB = bgr ? 0 : 16;
    int x = 0;
    // A block is taken only when eight whole pixels remain, so neither the load nor the store
    // passes the end of the row.
    for (; x + 8 <= width; x += 8) {
        uint8_t* p = row + size_t(x) * 4;
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256 fr, fg, fb;
        const __m256i oR = cellOf8(_mm256_and_si256(_mm256_srl_epi32(px, _mm_cvtsi32_si128(shiftR)), low8), scale, top, stepR, &fr);
        const __m256i oG = cellOf8(_mm256_and_si256(_mm256_srli_epi32(px, 8), low8), scale, top, stepG, &fg);
        const __m256i oB = cellOf8(_mm256_and_si256(_mm256_srl_epi32(px, _mm_cvtsi32_si128(shiftB)), low8), scale, top, stepB, &fb);
        const __m256i base = _mm256_add_epi32(_mm256_add_epi32(oR, oG), oB);
        const __m256i rg = _mm256_castps_si256(_mm256_cmp_ps(fr, fg, _CMP_GT_OQ));
        const __m256i gb = _mm256_castps_si256(_mm256_cmp_ps(fg, fb, _CMP_GT_OQ));
        const __m256i rb = _mm256_castps_si256(_mm256_cmp_ps(fr, fb, _CMP_GT_OQ));
        // Builds the same 4, 2, 1 index as the scalar lookup; the comparison masks are all ones,
        // so the AND leaves just the wanted bit.
        const __m256i order = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(rg, _mm256_set1_epi32(4)),
                                                  _mm256_and_si256(gb, _mm256_set1_epi32(2))),
            _mm256_and_si256(rb, _mm256_set1_epi32(1)));
        const __m256 hi = _mm256_max_ps(_mm256_max_ps(fr, fg), fb);
        const __m256 lo = _mm256_min_ps(_mm256_min_ps(fr, fg), fb);
        // The median without branches: for 0.2, 0.7, 0.5 it is max(0.2, min(0.7, 0.5)) = 0.5.
        const __m256 mid = _mm256_max_ps(_mm256_min_ps(fr, fg), _mm256_min_ps(_mm256_max_ps(fr, fg), fb));
        const __m256 w0 = _mm256_sub_ps(one, hi), w1 = _mm256_sub_ps(hi, mid), w2 = _mm256_sub_ps(mid, lo);
        const __m256i i1 = _mm256_add_epi32(base, _mm256_permutevar8x32_epi32(firstOf, order));
        const __m256i i2 = _mm256_add_epi32(base, _mm256_permutevar8x32_epi32(secondOf, order));
        const __m256i i3 = _mm256_add_epi32(base, far);
        // Starts from the fourth sample alone, which therefore passes through unchanged.
        __m256i out = _mm256_and_si256(px, alphaMask);
        for (int c = 0; c < 3; ++c) {
            // Offsetting the base by c makes each gather read component c of the entries; the
            // gather scale of 4 is the size of a float.
            const float* tc = t + c;
            const __m256 a = _mm256_mul_ps(_mm256_i32gather_ps(tc, base, 4), w0);
            const __m256 b = _mm256_mul_ps(_mm256_i32gather_ps(tc, i1, 4), w1);
            const __m256 d = _mm256_mul_ps(_mm256_i32gather_ps(tc, i2, 4), w2);
            const __m256 e = _mm256_mul_ps(_mm256_i32gather_ps(tc, i3, 4), lo);
            // The order of the additions matches the scalar sum; regrouping them could change the
            // last bits and make block pixels differ from the leftover ones.
            const __m256 v = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(a, b), d), e);
            const __m256 s = _mm256_add_ps(_mm256_mul_ps(v, maxValue), half);
            const __m256i q = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(s, zero), maxValue));
            const int shift = c == 0 ? shiftR : (c == 1 ? 8 : shiftB);
            // q is already within 0..255 and its byte in out is still zero, so the OR cannot
            // disturb a neighbouring sample.
            out = _mm256_or_si256(out, _mm256_sll_epi32(q, _mm_cvtsi32_si128(shift)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), out);
    }
    return x;
}

bool haveAvx2()
{
    // The processor is asked once; initialisation of a local static is thread-safe, so concurrent
    // bands may call this.
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

// Handles rows firstRow to endRow - 1. For 8-bit samples cells8 must be set and built for the same
// size as the table; 16-bit samples ignore it and compute their cells per pixel.
template <typename Sample, int Interpolation>
void applyRows(const PaddedTable& table, const AxisCells* cells8, uint8_t* pixels, int stride, int width,
    int firstRow, int endRow, bool bgr, int step, int strength)
{
    constexpr double kMax = sizeof(Sample) == 1 ? 255.0 : 65535.0;
    constexpr double kInvMax = 1.0 / kMax;
    const float* t = table.v;
    const int n = table.n;
    const float scale = float(n - 1) / float(kMax);
    const double amount = strengthAmount(strength);
    const int ir = bgr ? 2 : 0;
    const int ib = bgr ? 0 : 2;
#if defined(LUT3D_AVX2_ROWS)
    // The block routine covers just this combination: it reads whole 32-bit pixels and has no
    // blending step. Everything else takes the loop below.
    const bool wide = sizeof(Sample) == 1 && Interpolation == LUT_INTERP_TETRAHEDRAL && strength == 100 && step == 4
        && haveAvx2();
#endif
    for (int y = firstRow; y < endRow; ++y) {
        // stride counts bytes, so the row address is formed before the cast to Sample.
        auto* p = reinterpret_cast<Sample*>(pixels + size_t(y) * size_t(stride));
        int x = 0;
#if defined(LUT3D_AVX2_ROWS)
        if (wide) {
            x = tetrahedralRow8x4(table, reinterpret_cast<uint8_t*>(p), width, bgr);
            p += size_t(x) * 4;
        }
#endif
        for (; x < width; ++x, p += step) {
            // Copied in R, G, B order before anything is written, as the pixel is overwritten in
            // place and the blend still needs the original values.
            const Sample in[3] = { p[ir], p[1], p[ib] };
            V4 vv;
            if constexpr (sizeof(Sample) == 1)
                vv = lookup<Interpolation>(t, cells8->r[in[0]], cells8->g[in[1]], cells8->b[in[2]]);
            else {
                Cell cr, cg, cb;
                cellsOf(in[0], in[1], in[2], scale, n, cr, cg, cb);
                vv = lookup<Interpolation>(t, cr, cg, cb);
            }
            // Full strength skips the blend and quantises straight from the register.
            if (strength == 100) {
                int q[3];
                vv.quantise(float(kMax), q);
                p[ir] = Sample(q[0]);
                p[1] = Sample(q[1]);
                p[ib] = Sample(q[2]);
            } else {
                float v[4], v2[4] = { 0, 0, 0, 0 };
                vv.store(v);
                // Feeds the table's answer through the table again; this is the point that
                // strengths above 100 move toward.
                if (strength > 100)
                    lookupAt<Interpolation>(table, v).store(v2);
                // An 8-bit 102 is 0.4; with a table answer of 0.7 at strength 50 the blend is
                // 0.55, which is written as 140.
                p[ir] = quantise<Sample>(blendByStrength(in[0] * kInvMax, v, v2, 0, strength, amount));
                p[1] = quantise<Sample>(blendByStrength(in[1] * kInvMax, v, v2, 1, strength, amount));
                p[ib] = quantise<Sample>(blendByStrength(in[2] * kInvMax, v, v2, 2, strength, amount));
            }
        }
    }
}

// Selects the interpolation once per band.
template <typename Sample>
void applyRowsAny(const PaddedTable& table, const AxisCells* cells8, uint8_t* pixels, int stride, int width,
    int firstRow, int endRow, bool bgr, int step, int interpolation, int strength)
{
    switch (interpolation) {
    case LUT_INTERP_NEAREST:
        applyRows<Sample, LUT_INTERP_NEAREST>(
            table, cells8, pixels, stride, width, firstRow, endRow, bgr, step, strength);
        break;
    case LUT_INTERP_TRILINEAR:
        applyRows<Sample, LUT_INTERP_TRILINEAR>(
            table, cells8, pixels, stride, width, firstRow, endRow, bgr, step, strength);
        break;
    // Any value other than nearest or trilinear ends up as tetrahedral.
    default:
        applyRows<Sample, LUT_INTERP_TETRAHEDRAL>(
            table, cells8, pixels, stride, width, firstRow, endRow, bgr, step, strength);
        break;
    }
}

} // namespace

// Zeroed memory makes a new context empty, with size 0. The source's path is not carried over. The
// caller owns the result.
LutContext* createLutContext(const LutContext* source)
{
    auto* ctx = static_cast<LutContext*>(std::calloc(1, sizeof(LutContext)));
    if (!ctx)
        return nullptr;
    ctx->path = static_cast<char*>(std::calloc(1, kLutPathCapacity));
    if (!ctx->path) {
        // Releases the half-built context, so a failure leaves nothing allocated.
        std::free(ctx);
        return nullptr;
    }
    if (source) {
        ctx->size = source->size;
        std::memcpy(ctx->table, source->table, sizeof(ctx->table));
    }
    return ctx;
}

void deleteLutContext(LutContext* context)
{
    if (!context)
        return;
    // The path goes first, since its pointer is stored in the context.
    std::free(context->path);
    std::free(context);
}

bool setLutContextPath(LutContext* context, const char* path)
{
    if (!context || !path)
        return false;
    const size_t len = std::strlen(path);
    // At most 999 bytes fit, leaving room for the terminating zero. A path that is too long leaves
    // the previous one untouched.
    if (len >= size_t(kLutPathCapacity))
        return false;
    // Clearing the whole buffer removes the tail of a longer earlier path and supplies the
    // terminator, which the copy does not include.
    std::memset(context->path, 0, kLutPathCapacity);
    std::memcpy(context->path, path, len);
    return true;
}

void setLutContextIdentity(LutContext* context, int size)
{
    // An unsuitable size leaves the context as it was, without a report. Sizes below 2 would also
    // divide by zero below.
    if (!context || size < 2 || size > kLutMaxSize)
        return;
    context->size = size;
    // Dividing by size - 1 puts the ends exactly on 0 and 1; size 5 gives 0, 0.25, 0.5, 0.75 and
    // 1.
    const float d = float(size - 1);
    for (int r = 0; r < size; ++r)
        for (int g = 0; g < size; ++g)
            for (int b = 0; b < size; ++b) {
                float* e = context->table[r][g][b];
                e[0] = float(r) / d;
                e[1] = float(g) / d;
                e[2] = float(b) / d;
            }
}

void apply_lut_vxm(const LutContext* context, uint8_t* pixels, int stride, int width, int height, bool is16Bit,
    bool bgr, bool hasAlpha, int interpolation, int strength)
{
    if (!context || !pixels || strength < 1 || context->size < 2 || width <= 0 || height <= 0)
        return;
    // Keeps the blend amount at 1 or less, so the strongest result is the table applied twice.
    strength = std::min(strength, 200);
    const int step = hasAlpha ? 4 : 3;
    // Built once per call and shared by the bands; the context itself is not read after this block
    // of setup.
    const auto table = std::make_unique<PaddedTable>(context);
    std::unique_ptr<AxisCells> cells8;
    if (!is16Bit)
        cells8 = std::make_unique<AxisCells>(context->size);
    // Widened before multiplying: 50000 by 50000 pixels would overflow a 32-bit int.
    const int threads = pixelThreadCount((long long)width * height);
    // The table and cells are captured by reference, so they must outlive every band. Bands
    // covering separate rows write to separate pixels and need no lock.
    forEachRowBand(height, threads, [&](int first, int end) {
        if (is16Bit)
            applyRowsAny<uint16_t>(*table, nullptr, pixels, stride, width, first, end, bgr, step, interpolation,
                strength);
        else
            applyRowsAny<uint8_t>(*table, cells8.get(), pixels, stride, width, first, end, bgr, step, interpolation,
                strength);
    });
}

int combineWithLutContext(LutContext* destination, const LutContext* source, int strength)
{
    // Checked first, so with nothing to compose even a null destination counts as success.
    if (!source || strength <= 0)
        return 1;
    if (!destination || source->size < 2 || source->size > kLutMaxSize)
        return 0;
    if (destination->size != 0 && destination->size != source->size)
        return 0;
    const int n = source->size;
    // Starting from the identity makes the first composition yield the source itself, blended by
    // the strength.
    if (destination->size == 0)
        setLutContextIdentity(destination, n);
    // Reading from this copy also keeps the result right when source and destination are the same
    // context, as the loop overwrites entries while later lookups still need the old ones.
    const auto table = std::make_unique<PaddedTable>(source);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                float* e = destination->table[r][g][b];
                float v[4], v2[4] = { 0, 0, 0, 0 };
                // The destination's output colour is the input to the source, which gives the
                // order destination first, source second. Only lattice points are composed;
                // colours between them are interpolated when the result is applied.
                lookupAt<LUT_INTERP_TETRAHEDRAL>(*table, e).store(v);
                if (strength > 100)
                    lookupAt<LUT_INTERP_TETRAHEDRAL>(*table, v).store(v2);
                // Both lookups are finished before the first component is overwritten, so updating
                // e in place is harmless.
                for (int k = 0; k < 3; ++k)
                    e[k] = float(blendByStrength(double(e[k]), v, v2, k, strength, strengthAmount(strength)));
            }
    return 1;
}

void modifyLutContext(LutContext* context, const uint8_t* curve, int saturation)
{
    if (!context)
        return;
    // An empty context gives n = 0 and the loops do nothing.
    const int n = std::min(context->size, kLutMaxSize);
    // -100 gives a gain of 0, 0 gives 1 and 50 gives 1.5.
    const float gain = 1.0f + float(saturation) / 100.0f;
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                float* e = context->table[r][g][b];
                if (curve) {
                    for (int k = 0; k < 3; ++k) {
                        // The index is truncated, not rounded: 0.5 gives 127.5 and reads
                        // curve[127]. Entries outside 0..1 use the end entries of the curve.
                        const int i = std::min(255, std::max(0, int(e[k] * 255.0f)));
                        e[k] = std::min(1.0f, float(curve[i]) / 255.0f);
                    }
                }
                // Skipped at 0, so entries are neither clamped nor shifted by the rounding of the
                // coefficients.
                if (saturation != 0) {
                    const float R = e[0], G = e[1], B = e[2];
                    // Splits the colour into a brightness and two colour differences and scales
                    // only the differences. The offsets added here are subtracted again below. For
                    // R = G = B both differences cancel, so greys stay as they are to within about
                    // 0.0002.
                    const float yOff = 0.257f * R + 0.504f * G + 0.098f * B + 0.063f;
                    const float cbOff = -0.148f * R - 0.291f * G + 0.439f * B + 0.502f;
                    const float crOff = 0.439f * R - 0.368f * G - 0.071f * B + 0.502f;
                    const float Y = 1.164f * (yOff - 0.063f);
                    const float Cb = (cbOff - 0.502f) * gain;
                    const float Cr = (crOff - 0.502f) * gain;
                    // A gain above 1 can leave the range: pure red at saturation 50 gives about
                    // 1.35 for R and -0.15 for G and B, clamped to 1, 0 and 0.
                    e[0] = clamp01(Y + 1.596f * Cr);
                    e[1] = clamp01(Y - 0.392f * Cb - 0.813f * Cr);
                    e[2] = clamp01(Y + 2.017f * Cb);
                }
            }
}

// A null source or a strength of 0 or less also returns true, since the composition reports 1 for
// having nothing to do.
bool CombineLuts(void* destination, void* source, int strength)
{
    return combineWithLutContext(static_cast<LutContext*>(destination), static_cast<const LutContext*>(source),
               strength)
        == 1;
}

// The result is true in every case, including a null image, so it does not tell whether pixels
// were changed.
bool DoLUT(void* context, const VexmoorImageTransfer* image, bool bgr, int strength)
{
    if (image) {
        const bool is16 = image->depth != 0;
        const int bpc = is16 ? 2 : 1;
        // Alpha is derived from the samples per pixel: 8 bytes at 16 bits are 4 samples, 6 bytes
        // are 3.
        apply_lut_vxm(static_cast<const LutContext*>(context), image->data, image->stride, image->width,
            image->height, is16, bgr, image->bytesPerPixel / bpc > 3, LUT_INTERP_TETRAHEDRAL, strength);
    }
    return true;
}

void applyContrastSaturationToLutContext(void* context, int contrast, int saturation)
{
    if (contrast == 0 && saturation == 0)
        return;
    // A null curve makes modifyLutContext skip the tone step. The table belongs to this function,
    // which frees it after use; freeing null does nothing.
    uint8_t* curve = contrast != 0 ? alloc1DLut8(LUT_CONTRAST, contrast, 0) : nullptr;
    modifyLutContext(static_cast<LutContext*>(context), curve, saturation);
    std::free(curve);
}
