/*
 * Sharpens an image in place by adding back the difference between its luma and a blurred luma,
 * and separately measures how sharp an image is. unsharpMask converts the settings to the 0..1
 * scale and picks the path by blur width: narrow blurs are convolved at full resolution in strips,
 * wide ones are computed on a reduced copy and interpolated. Both paths add one luma difference
 * equally to red, green and blue, which keeps the differences between the colours until a sample
 * clips. sharpnessOf shares no state with them and leaves the image unchanged.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __AVX2__
#include <immintrin.h>
#endif

#include <opencv2/imgproc.hpp>

#include "SmallCopy.h"
#include "Bands.h"
#include "Color.h"
#include "Filters.h"
#include "ThreadPool.h"

namespace vxm {

namespace {

inline float lumaOf(const float* p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; }

// Adds the luma difference d (0..1 scale) to every colour sample.
inline void addDetail(float* p, float d)
{
    p[0] += d;
    p[1] += d;
    p[2] += d;
}

// The threshold is subtracted as well as tested, so detail grows from zero without a jump. With y
// 0.50, blur 0.40, threshold 0.02 and gain 1.5 the result is 0.08 * 1.5 = 0.12; with y 0.30 it is
// -0.12.
inline float detailOf(float y, float blur, float gain, float threshold)
{
    float d = y - blur;
    const float a = std::fabs(d);
    if (a <= threshold)
        return 0.0f;
    d = (d > 0 ? a - threshold : threshold - a);
    return gain * d;
}

// Luma of one row of samples, 0..1.
template <typename T, int N, bool BGR> void lumaRow(const T* __restrict px, int n, float* __restrict y)
{
    constexpr int ri = BGR ? 2 : 0, bi = BGR ? 0 : 2;
    constexpr float k = sizeof(T) == 1 ? 1.0f / 255.0f : 1.0f / 65535.0f;
    for (int i = 0; i < n; ++i)
        y[i] = (0.299f * px[N * i + ri] + 0.587f * px[N * i + 1] + 0.114f * px[N * i + bi]) * k;
}

inline int32_t clampLevel(int32_t v, int32_t maxLevel)
{
    v = v > 0 ? v : 0;
    return v < maxLevel ? v : maxLevel;
}

// Eight floats through the GCC and Clang vector extension, which also builds without AVX2. Values
// go in and out by memcpy because the sample pointers need not be 32-byte aligned.
typedef float Float8 __attribute__((vector_size(32)));
#ifdef __AVX2__
// The detail of the first pixels of a row of four 8-bit samples a pixel,
// eight pixels at a time, two to a vector of whole pixels: each colour
// sample gets what the one-sample loop gives it (the saturating packs clamp
// as clampLevel does) and the fourth keeps its value. Returns how many
// pixels are done.
inline int addDetail8(uint8_t* __restrict p, const float* __restrict d, int n)
{
    const __m256i fourth = _mm256_set1_epi32(int32_t(0xFF000000u));
    // The packs work within 128-bit halves, which leaves the pixels as 0, 2, 4, 6, 1, 3, 5, 7;
    // this permutation restores their order.
    const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // Repeats each pixel's detail four times, once per sample. The fourth sample is changed by it
    // too, until the final blend puts its original byte back.
    const __m256i spread[4] = {
        _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1),
        _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3),
        _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5),
        _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7),
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint8_t* q = p + size_t(i) * 4;
        const __m256 dd = _mm256_loadu_ps(d + i);
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        __m256i out[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + 8 * k));
            const __m256 in = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(two));
            // Truncates as the int32_t cast of the scalar loop does; the 0.5 for rounding is
            // already part of d.
            out[k] = _mm256_cvttps_epi32(_mm256_add_ps(in, _mm256_permutevar8x32_ps(dd, spread[k])));
        }
        const __m256i words = _mm256_packus_epi16(_mm256_packus_epi32(out[0], out[1]), _mm256_packus_epi32(out[2], out[3]));
        const __m256i pixels = _mm256_permutevar8x32_epi32(words, inOrder);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_blendv_epi8(pixels, bytes, fourth));
    }
    return i;
}
#else
// Zero pixels done leaves the whole row to the scalar loop of addDetailRow.
inline int addDetail8(uint8_t*, const float*, int) { return 0; }
#endif

// Adds the detail of luma y over its blur to every colour sample of the
// row; the fourth sample is left alone.
template <typename T, int N, bool BGR>
void addDetailRow(T* __restrict px, const float* __restrict y, const float* __restrict blur, int n, float gain,
    float threshold)
{
    constexpr int ri = BGR ? 2 : 0, bi = BGR ? 0 : 2;
    constexpr float maxValue = sizeof(T) == 1 ? 255.0f : 65535.0f;
    constexpr int32_t maxLevel = int32_t(maxValue);
    constexpr int chunk = 256;
    const float scale = gain * maxValue;
    float d[chunk];
    for (int c0 = 0; c0 < n; c0 += chunk) {
        const int m = std::min(chunk, n - c0);
        const float* __restrict yy = y + c0;
        const float* __restrict bb = blur + c0;
        for (int i = 0; i < m; ++i) {
            // The rule of detailOf without a branch, scaled to sample levels, with 0.5 added for
            // rounding. In 8 bits, a difference of -0.1 with threshold 0.02 and gain 1.5 gives
            // -30.6 + 0.5 = -30.1, taking a sample of 100 to 69. Below the threshold d is 0.5 and
            // truncation returns the sample unchanged.
            const float diff = yy[i] - bb[i];
            const float over = std::max(std::fabs(diff) - threshold, 0.0f);
            d[i] = std::copysign(over, diff) * scale + 0.5f;
        }
        T* __restrict p = px + size_t(c0) * N;
        int i = 0;
        // One call serves both colour orders, as the three colours receive the same amount.
        if constexpr (sizeof(T) == 1 && N == 4)
            i = addDetail8(p, d, m);
        for (; i < m; ++i) {
            p[N * i + ri] = T(clampLevel(int32_t(p[N * i + ri] + d[i]), maxLevel));
            p[N * i + 1] = T(clampLevel(int32_t(p[N * i + 1] + d[i]), maxLevel));
            p[N * i + bi] = T(clampLevel(int32_t(p[N * i + bi] + d[i]), maxLevel));
        }
    }
}

// out[i] = the sum over k of kernel[k] * in[i + k * step], the terms added
// in the order of k, each sample's sum kept in a register until it is done.
inline void convolve(const float* __restrict in, size_t step, const float* __restrict kernel, int taps, int n,
    float* __restrict out)
{
    // The caller must provide n + (taps - 1) * step readable values from in, and out must not
    // overlap them. The narrower loops below finish what is left after the blocks of 32.
    int i = 0;
    // Four vectors at a time, so that their additions overlap.
    for (; i + 32 <= n; i += 32) {
        Float8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        for (int k = 0; k < taps; ++k) {
            const float* p = in + i + k * step;
            Float8 v0, v1, v2, v3;
            std::memcpy(&v0, p, sizeof(v0));
            std::memcpy(&v1, p + 8, sizeof(v1));
            std::memcpy(&v2, p + 16, sizeof(v2));
            std::memcpy(&v3, p + 24, sizeof(v3));
            a0 += kernel[k] * v0;
            a1 += kernel[k] * v1;
            a2 += kernel[k] * v2;
            a3 += kernel[k] * v3;
        }
        std::memcpy(out + i, &a0, sizeof(a0));
        std::memcpy(out + i + 8, &a1, sizeof(a1));
        std::memcpy(out + i + 16, &a2, sizeof(a2));
        std::memcpy(out + i + 24, &a3, sizeof(a3));
    }
    for (; i + 8 <= n; i += 8) {
        Float8 acc = {};
        for (int k = 0; k < taps; ++k) {
            Float8 v;
            std::memcpy(&v, in + i + k * step, sizeof(v));
            acc += kernel[k] * v;
        }
        std::memcpy(out + i, &acc, sizeof(acc));
    }
    for (; i < n; ++i) {
        float acc = 0.0f;
        for (int k = 0; k < taps; ++k)
            acc += kernel[k] * in[i + k * step];
        out[i] = acc;
    }
}

// Luma is read through the band's rows and only the result goes to the image. Each strip takes up
// to R extra columns on both sides, so its blur does not change at strip borders; the strip width
// bounds the size of the luma plane.
template <typename T, int N, bool BGR>
void sharpenSmallOf(const VXMIMAGE& image, float gain, float threshold, const std::vector<float>& kernel, int threads)
{
    const int R = int(kernel.size() / 2);
    const int w = image.width;
    constexpr int strip = 1024;
    processBands(image, R, threads, [&](int y0, int y1, const BandRows& rows) {
        std::vector<float> Y, padded, H;
        for (int x0 = 0; x0 < w; x0 += strip) {
            const int x1 = std::min(w, x0 + strip);
            const int px0 = std::max(0, x0 - R), px1 = std::min(w, x1 + R);
            const int pw = px1 - px0, ph = (y1 - y0) + 2 * R, py0 = y0 - R;
            Y.resize(size_t(pw) * ph);
            padded.resize(size_t(pw) + 2 * R);
            H.resize(size_t(pw));
            for (int j = 0; j < ph; ++j)
                lumaRow<T, N, BGR>(reinterpret_cast<const T*>(rows.row(py0 + j)) + size_t(px0) * N, pw,
                    &Y[size_t(j) * pw]);
            // Offset of the strip's first output pixel within the padded plane. For w 3000, R 6
            // and x0 1024, px0 is 1018, pw is 1036, i0 is 6 and n is 1024.
            const int i0 = x0 - px0, n = x1 - x0;
            for (int y = y0; y < y1; ++y) {
                const int j = y - py0;
                // Vertical, then horizontal along the row padded with its
                // end samples.
                float* __restrict t = padded.data() + R;
                // The plane starts R rows above the band, so j - R is never negative and j + R
                // stays inside it. All pw columns are blurred, as the horizontal pass needs the
                // extra ones.
                convolve(&Y[size_t(j - R) * pw], size_t(pw), kernel.data(), 2 * R + 1, pw, t);
                // These samples are read only where the strip comes within R pixels of the image's
                // left or right edge; elsewhere the extra columns cover the kernel's reach.
                for (int k = 1; k <= R; ++k) {
                    t[-k] = t[0];
                    t[pw - 1 + k] = t[pw - 1];
                }
                float* __restrict hb = H.data();
                convolve(t + i0 - R, 1, kernel.data(), 2 * R + 1, n, hb);
                addDetailRow<T, N, BGR>(reinterpret_cast<T*>(rowPtrMut(image, y)) + size_t(x0) * N,
                    &Y[size_t(j) * pw + i0], hb, n, gain, threshold);
            }
        }
    });
}

// Turns the run-time layout into template constants, so the inner loops carry no format tests.
template <typename T>
void sharpenSmallAs(const VXMIMAGE& image, const Format& fmt, float gain, float threshold,
    const std::vector<float>& kernel, int threads)
{
    if (fmt.channels == 3)
        fmt.bgr ? sharpenSmallOf<T, 3, true>(image, gain, threshold, kernel, threads)
                : sharpenSmallOf<T, 3, false>(image, gain, threshold, kernel, threads);
    else
        fmt.bgr ? sharpenSmallOf<T, 4, true>(image, gain, threshold, kernel, threads)
                : sharpenSmallOf<T, 4, false>(image, gain, threshold, kernel, threads);
}

// The kernel reaches three standard deviations each way: sigma 1 gives R 3 and 7 taps, sigma 6
// gives 37. sigma must be above zero because it is a divisor.
void sharpenSmall(const VXMIMAGE& image, const Format& fmt, float gain, float threshold, float sigma, int threads)
{
    const int R = std::max(1, int(std::ceil(3.0f * sigma)));
    std::vector<float> kernel(size_t(2 * R + 1));
    float ks = 0;
    for (int i = -R; i <= R; ++i)
        ks += kernel[size_t(i + R)] = std::exp(-0.5f * i * i / (sigma * sigma));
    // With weights summing to 1, a flat area blurs to its own luma and gains no detail beyond
    // rounding error.
    for (float& k : kernel)
        k /= ks;
    if (fmt.is16)
        sharpenSmallAs<uint16_t>(image, fmt, gain, threshold, kernel, threads);
    else
        sharpenSmallAs<uint8_t>(image, fmt, gain, threshold, kernel, threads);
}

// Wide radii (local contrast): the blur is computed on a reduced luma copy
// and interpolated back, so its cost does not grow with the radius.
void sharpenWide(const VXMIMAGE& image, const Format& fmt, float gain, float threshold, float sigma, int threads)
{
    // The reduction follows sigma, so the blur on the small copy stays between 3 and 4.5 pixels:
    // sigma 30 gives f 10 and a blur of 3.
    const int f = std::max(2, int(sigma / 3.0f));
    const int w = image.width, h = image.height;
    const int sw = (w + f - 1) / f, sh = (h + f - 1) / f;
    cv::Mat small(sh, sw, CV_32F);
    // Averages f by f blocks. This pass has to be complete before the second one starts writing
    // the image, or sharpened pixels would enter the blur.
    parallelRows(sh, 8, threads, [&](int r0, int r1) {
        std::vector<float> rgb(size_t(w) * 3);
        std::vector<double> acc(static_cast<size_t>(sw));
        for (int sy = r0; sy < r1; ++sy) {
            std::fill(acc.begin(), acc.end(), 0.0);
            const int ya = sy * f, yb = std::min(h, ya + f);
            for (int y = ya; y < yb; ++y) {
                readRowRGB(rowPtr(image, y), w, fmt, rgb.data());
                for (int x = 0; x < w; ++x)
                    acc[size_t(x / f)] += lumaOf(&rgb[3 * size_t(x)]);
            }
            float* d = small.ptr<float>(sy);
            for (int sx = 0; sx < sw; ++sx) {
                // The last block of a row or column may be smaller, so the sum is divided by the
                // pixels it really covers. With w 1001 and f 10, block 100 is one pixel wide.
                const int cw = std::min(w, (sx + 1) * f) - sx * f;
                d[sx] = float(acc[size_t(sx)] / double(cw * (yb - ya)));
            }
        }
    });
    const double ss = sigma / f;
    cv::GaussianBlur(small, small, cv::Size(0, 0), ss, ss, cv::BORDER_REPLICATE);
    parallelRows(h, 32, threads, [&](int y0, int y1) {
        std::vector<float> rgb(size_t(w) * 3);
        for (int y = y0; y < y1; ++y) {
            // Maps pixel centres to block centres: with f 10, row 25 lands at 2.05, 5 percent of
            // the way from block 2 to 3. Clamping holds the outermost value at the borders.
            const float fy = std::clamp((y + 0.5f) / f - 0.5f, 0.0f, float(sh - 1));
            // Stopping at sh - 2 leaves a following row to interpolate with; on the last row ty is
            // then 1. A copy of a single row uses row 0 twice.
            const int iy = std::min(sh - 2 < 0 ? 0 : sh - 2, int(fy));
            const int iy1 = std::min(sh - 1, iy + 1);
            const float ty = fy - iy;
            const float* r0 = small.ptr<float>(iy);
            const float* r1 = small.ptr<float>(iy1);
            uint8_t* row = rowPtrMut(image, y);
            readRowRGB(row, w, fmt, rgb.data());
            for (int x = 0; x < w; ++x) {
                const float fx = std::clamp((x + 0.5f) / f - 0.5f, 0.0f, float(sw - 1));
                const int ix = std::min(sw - 2 < 0 ? 0 : sw - 2, int(fx));
                const int ix1 = std::min(sw - 1, ix + 1);
                const float tx = fx - ix;
                const float top = r0[ix] + (r0[ix1] - r0[ix]) * tx;
                const float bot = r1[ix] + (r1[ix1] - r1[ix]) * tx;
                const float blur = top + (bot - top) * ty;
                float* p = &rgb[3 * size_t(x)];
                // Sums may leave 0..1 here; writeRowRGB clamps them.
                addDetail(p, detailOf(lumaOf(p), blur, gain, threshold));
            }
            writeRowRGB(row, w, fmt, rgb.data());
        }
    });
}

} // namespace

void unsharpMask(const VXMIMAGE& image, const Format& fmt, float amount, float threshold, float radius, int threads)
{
    if (amount <= 0.0f)
        return;
    // 100 percent adds the difference once, and the threshold joins the luma's 0..1 scale. The
    // lower limit on sigma keeps the kernel's division away from zero.
    const float gain = amount / 100.0f;
    const float thr = std::max(0.0f, threshold) / 255.0f;
    const float sigma = std::clamp(radius, 0.3f, 200.0f);
    if (sigma <= 6.0f)
        sharpenSmall(image, fmt, gain, thr, sigma, threads);
    else
        sharpenWide(image, fmt, gain, thr, sigma, threads);
}

// edgeDensity is written on every path and must not be null. Below 3 by 3 there are no inner
// pixels to average over, so both results are 0.
float sharpnessOf(const VXMIMAGE& image, const Format& fmt, float* edgeDensity)
{
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!makeSmallCopy(image, fmt, 1000, &rgb, &w, &h) || w < 3 || h < 3) {
        *edgeDensity = 0;
        return 0;
    }
    // src wraps the memory of rgb without copying, so the vector must stay alive and unresized
    // while src is in use.
    cv::Mat src(h, w, CV_8UC3, rgb.data()), grey, lap;
    cv::cvtColor(src, grey, cv::COLOR_RGB2GRAY);
    cv::Laplacian(grey, lap, CV_32F, 1);
    double sum = 0;
    size_t edges = 0;
    // The outer ring is skipped because the edge test reads a neighbour on all four sides.
    for (int y = 1; y < h - 1; ++y) {
        const float* l = lap.ptr<float>(y);
        const uint8_t* g = grey.ptr<uint8_t>(y);
        for (int x = 1; x < w - 1; ++x) {
            sum += std::fabs(l[x]);
            // Adds the horizontal and vertical steps across the pixel: 30 and 15 make 45 and count
            // as an edge, 20 and 20 do not.
            if (std::abs(int(g[x + 1]) - int(g[x - 1])) + std::abs(int(grey.ptr<uint8_t>(y + 1)[x]) - int(grey.ptr<uint8_t>(y - 1)[x])) > 40)
                ++edges;
        }
    }
    const double n = double(w - 2) * (h - 2);
    *edgeDensity = float(edges / n);
    return float(sum / n / 255.0);
}

} // namespace vxm
