#include <algorithm>
#include <cmath>
#include <vector>

#ifdef __AVX2__
#include <immintrin.h>
#endif

#include "Bands.h"
#include "Filters.h"
#include "PixelFormat.h"

namespace vxm {

namespace {

// Planes of one strip and the rows the box sums run over.
struct Work {
    std::vector<float> Y, Cb, Cr, A, B, rowsA;
};

// Box sum of radius R along a row: in[x] + ... + in[x + 2R], added in that
// order, in padded by R samples at each end.
template <int R> inline float boxAt(const float* __restrict in, int x)
{
    float s = in[x];
    for (int k = 1; k <= 2 * R; ++k)
        s += in[x + k];
    return s;
}

// a * b + c, fused where the build has FMA: with both products in one
// expression, the compiler would be free to fuse either.
inline float mulAdd(float a, float b, float c)
{
#ifdef __FMA__
    return __builtin_fmaf(a, b, c);
#else
    return a * b + c;
#endif
}

// Replicates the first and last of the w samples at acc + R into the R
// samples on each side.
template <int R> inline void padEnds(float* acc, int w)
{
    for (int k = 0; k < R; ++k) {
        acc[k] = acc[R];
        acc[R + w + k] = acc[R + w - 1];
    }
}

// Self-guided filter (He et al.): smooths where the local variance is
// like the noise and keeps edges where it is much larger. Box means of
// radius R with borders replicated; the vertical sums run down the plane
// while the horizontal ones are taken row by row.
template <int R> void guided(float* plane, int w, int h, float eps, float detail, Work& work)
{
    const size_t n = size_t(w) * h;
    const float norm = 1.0f / float((2 * R + 1) * (2 * R + 1));
    work.A.resize(n);
    work.B.resize(n);
    const size_t padded = size_t(w) + 2 * R;
    work.rowsA.resize(padded * 2);
    float* __restrict accP = work.rowsA.data();
    float* __restrict accQ = accP + padded;
    const auto row = [&](const float* p, int y) { return p + size_t(std::clamp(y, 0, h - 1)) * w; };

    // Means of the plane and of its square, then the linear coefficients.
    std::fill(accP, accP + 2 * padded, 0.0f);
    for (int k = -R; k <= R; ++k) {
        const float* __restrict r = row(plane, k);
        for (int x = 0; x < w; ++x) {
            accP[R + x] += r[x];
            accQ[R + x] += r[x] * r[x];
        }
    }
    for (int y = 0; y < h; ++y) {
        padEnds<R>(accP, w);
        padEnds<R>(accQ, w);
        float* __restrict a = work.A.data() + size_t(y) * w;
        float* __restrict b = work.B.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const float mean = boxAt<R>(accP, x) * norm, square = boxAt<R>(accQ, x) * norm;
            const float var = std::max(0.0f, mulAdd(-mean, mean, square));
            const float k = var / (var + eps);
            a[x] = k;
            b[x] = mulAdd(-k, mean, mean);
        }
        const float* __restrict add = row(plane, y + R + 1);
        const float* __restrict sub = row(plane, y - R);
        for (int x = 0; x < w; ++x) {
            accP[R + x] += add[x] - sub[x];
            accQ[R + x] += add[x] * add[x] - sub[x] * sub[x];
        }
    }

    // Means of the coefficients, applied to the plane.
    std::fill(accP, accP + 2 * padded, 0.0f);
    for (int k = -R; k <= R; ++k) {
        const float* __restrict ra = row(work.A.data(), k);
        const float* __restrict rb = row(work.B.data(), k);
        for (int x = 0; x < w; ++x) {
            accP[R + x] += ra[x];
            accQ[R + x] += rb[x];
        }
    }
    for (int y = 0; y < h; ++y) {
        padEnds<R>(accP, w);
        padEnds<R>(accQ, w);
        float* __restrict p = plane + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const float q = mulAdd(boxAt<R>(accP, x) * norm, p[x], boxAt<R>(accQ, x) * norm);
            p[x] = q + detail * (p[x] - q);
        }
        const float* __restrict addA = row(work.A.data(), y + R + 1);
        const float* __restrict subA = row(work.A.data(), y - R);
        const float* __restrict addB = row(work.B.data(), y + R + 1);
        const float* __restrict subB = row(work.B.data(), y - R);
        for (int x = 0; x < w; ++x) {
            accP[R + x] += addA[x] - subA[x];
            accQ[R + x] += addB[x] - subB[x];
        }
    }
}

constexpr int kLumaRadius = 2, kChromaRadius = 3;
constexpr int kHalo = 2 * kChromaRadius;
constexpr int kStrip = 512;

// Samples of one layout into luma and colour differences in 8-bit levels.
template <typename T, int N, bool BGR>
void toPlanes(const T* __restrict px, int n, float* __restrict yy, float* __restrict cb, float* __restrict cr)
{
    constexpr int ri = BGR ? 2 : 0, bi = BGR ? 0 : 2;
    constexpr float toLevels = sizeof(T) == 1 ? 1.0f : 255.0f / 65535.0f;
    for (int i = 0; i < n; ++i) {
        const float r = px[N * i + ri] * toLevels, g = px[N * i + 1] * toLevels, b = px[N * i + bi] * toLevels;
        // Grey gives colour differences of exactly zero.
        const float l = g + 0.299f * (r - g) + 0.114f * (b - g);
        yy[i] = l;
        cb[i] = b - l;
        cr[i] = r - l;
    }
}

// Clamped in integers, which the loops around it vectorise (rounded
// towards zero, a negative value ends at 0 as it would clamped first).
inline int32_t clampLevel(int32_t v, int32_t maxLevel)
{
    v = v > 0 ? v : 0;
    return v < maxLevel ? v : maxLevel;
}

#ifdef __AVX2__
// The first pixels of a row of four 8-bit samples a pixel from three rows
// of levels already clamped, eight pixels at a time; the fourth sample
// keeps its value. Returns how many pixels are done.
inline int interleave8(const int32_t* s0, const int32_t* s1, const int32_t* s2, int n, uint8_t* __restrict out)
{
    const __m256i fourth = _mm256_set1_epi32(int32_t(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* q = reinterpret_cast<__m256i*>(out + size_t(i) * 4);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s0 + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s1 + i));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s2 + i));
        const __m256i colours = _mm256_or_si256(a, _mm256_or_si256(_mm256_slli_epi32(b, 8), _mm256_slli_epi32(c, 16)));
        _mm256_storeu_si256(q, _mm256_or_si256(colours, _mm256_and_si256(_mm256_loadu_si256(q), fourth)));
    }
    return i;
}
#else
inline int interleave8(const int32_t*, const int32_t*, const int32_t*, int, uint8_t*) { return 0; }
#endif

// Back from luma and colour differences; the fourth sample is left alone.
// The colours are rounded in chunks of planar samples first, so that the
// arithmetic runs over contiguous values.
template <typename T, int N, bool BGR>
void fromPlanes(const float* __restrict yy, const float* __restrict cb, const float* __restrict cr, int n,
    T* __restrict out)
{
    constexpr int ri = BGR ? 2 : 0, bi = BGR ? 0 : 2;
    constexpr float maxValue = sizeof(T) == 1 ? 255.0f : 65535.0f;
    constexpr float fromLevels = maxValue / 255.0f;
    constexpr int32_t maxLevel = int32_t(maxValue);
    constexpr float invG = 1.0f / 0.587f;
    constexpr int chunk = 256;
    int32_t r8[chunk], g8[chunk], b8[chunk];
    for (int c0 = 0; c0 < n; c0 += chunk) {
        const int m = std::min(chunk, n - c0);
        const float* __restrict ly = yy + c0;
        const float* __restrict lb = cb + c0;
        const float* __restrict lr = cr + c0;
        for (int i = 0; i < m; ++i) {
            const float l = ly[i];
            const float r = l + lr[i], b = l + lb[i];
            const float g = l - (0.299f * lr[i] + 0.114f * lb[i]) * invG;
            r8[i] = clampLevel(int32_t(r * fromLevels + 0.5f), maxLevel);
            g8[i] = clampLevel(int32_t(g * fromLevels + 0.5f), maxLevel);
            b8[i] = clampLevel(int32_t(b * fromLevels + 0.5f), maxLevel);
        }
        T* __restrict o = out + size_t(c0) * N;
        int i = 0;
        if constexpr (sizeof(T) == 1 && N == 4)
            i = BGR ? interleave8(b8, g8, r8, m, o) : interleave8(r8, g8, b8, m, o);
        for (; i < m; ++i) {
            o[N * i + ri] = T(r8[i]);
            o[N * i + 1] = T(g8[i]);
            o[N * i + bi] = T(b8[i]);
        }
    }
}

// One loop per sample layout, so that the offsets are constants.
template <typename T, int N, bool BGR>
void removeNoiseOf(const VXMIMAGE& image, const NoiseSettings& s, float epsY, float epsC, int threads)
{
    const int w = image.width;
    processBands(image, kHalo, threads, [&](int y0, int y1, const BandRows& rows) {
        Work work;
        for (int x0 = 0; x0 < w; x0 += kStrip) {
            const int x1 = std::min(w, x0 + kStrip);
            const int px0 = std::max(0, x0 - kHalo), px1 = std::min(w, x1 + kHalo);
            const int pw = px1 - px0;
            const int py0 = y0 - kHalo, ph = (y1 - y0) + 2 * kHalo;
            const size_t n = size_t(pw) * ph;
            work.Y.resize(n);
            work.Cb.resize(n);
            work.Cr.resize(n);
            for (int j = 0; j < ph; ++j) {
                const size_t k = size_t(j) * pw;
                toPlanes<T, N, BGR>(reinterpret_cast<const T*>(rows.row(py0 + j)) + size_t(px0) * N, pw,
                    &work.Y[k], &work.Cb[k], &work.Cr[k]);
            }
            guided<kLumaRadius>(work.Y.data(), pw, ph, epsY, s.detail, work);
            guided<kChromaRadius>(work.Cb.data(), pw, ph, epsC, 0.0f, work);
            guided<kChromaRadius>(work.Cr.data(), pw, ph, epsC, 0.0f, work);
            for (int y = y0; y < y1; ++y) {
                const size_t k = size_t(y - py0) * pw + size_t(x0 - px0);
                fromPlanes<T, N, BGR>(&work.Y[k], &work.Cb[k], &work.Cr[k], x1 - x0,
                    reinterpret_cast<T*>(rowPtrMut(image, y)) + size_t(x0) * N);
            }
        }
    });
}

template <typename T>
void removeNoiseAs(const VXMIMAGE& image, const Format& fmt, const NoiseSettings& s, float epsY, float epsC,
    int threads)
{
    if (fmt.channels == 3)
        fmt.bgr ? removeNoiseOf<T, 3, true>(image, s, epsY, epsC, threads)
                : removeNoiseOf<T, 3, false>(image, s, epsY, epsC, threads);
    else
        fmt.bgr ? removeNoiseOf<T, 4, true>(image, s, epsY, epsC, threads)
                : removeNoiseOf<T, 4, false>(image, s, epsY, epsC, threads);
}

} // namespace

void removeNoise(const VXMIMAGE& image, const Format& fmt, const NoiseSettings& s, int threads)
{
    const float sigY = std::max(0.5f, s.sigmaLuma), sigC = std::max(0.5f, s.sigmaChroma);
    const float epsY = (1.6f * s.strength * sigY) * (1.6f * s.strength * sigY);
    const float epsC = (2.6f * s.strength * sigC) * (2.6f * s.strength * sigC);
    if (fmt.is16)
        removeNoiseAs<uint16_t>(image, fmt, s, epsY, epsC, threads);
    else
        removeNoiseAs<uint8_t>(image, fmt, s, epsY, epsC, threads);
}

} // namespace vxm
