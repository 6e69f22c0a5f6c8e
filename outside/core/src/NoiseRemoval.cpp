#include <algorithm>
#include <cmath>
#include <vector>

#include "Bands.h"
#include "Filters.h"
#include "PixelFormat.h"

namespace vxm {

namespace {

// Box mean of radius r over a w x h plane, borders replicated.
void boxMean(const float* in, float* out, float* tmp, int w, int h, int r)
{
    const float norm = 1.0f / float((2 * r + 1) * (2 * r + 1));
    // Horizontal sums.
    for (int y = 0; y < h; ++y) {
        const float* s = in + size_t(y) * w;
        float* d = tmp + size_t(y) * w;
        float acc = 0;
        for (int k = -r; k <= r; ++k)
            acc += s[std::clamp(k, 0, w - 1)];
        for (int x = 0; x < w; ++x) {
            d[x] = acc;
            acc += s[std::min(w - 1, x + r + 1)] - s[std::max(0, x - r)];
        }
    }
    // Vertical sums, row by row so the loops vectorise.
    std::vector<float> acc(size_t(w), 0.0f);
    for (int k = -r; k <= r; ++k) {
        const float* s = tmp + size_t(std::clamp(k, 0, h - 1)) * w;
        for (int x = 0; x < w; ++x)
            acc[x] += s[x];
    }
    for (int y = 0; y < h; ++y) {
        float* d = out + size_t(y) * w;
        const float* add = tmp + size_t(std::min(h - 1, y + r + 1)) * w;
        const float* sub = tmp + size_t(std::max(0, y - r)) * w;
        for (int x = 0; x < w; ++x) {
            d[x] = acc[x] * norm;
            acc[x] += add[x] - sub[x];
        }
    }
}

// Self-guided filter (He et al.): smooths where the local variance is
// like the noise and keeps edges where it is much larger.
void guided(float* plane, int w, int h, int r, float eps, float detail, std::vector<float>& work)
{
    const size_t n = size_t(w) * h;
    work.resize(n * 4);
    float* mean = work.data();
    float* sq = mean + n;
    float* tmp = sq + n;
    float* prod = tmp + n;
    for (size_t i = 0; i < n; ++i)
        prod[i] = plane[i] * plane[i];
    boxMean(plane, mean, tmp, w, h, r);
    boxMean(prod, sq, tmp, w, h, r);
    for (size_t i = 0; i < n; ++i) {
        const float var = std::max(0.0f, sq[i] - mean[i] * mean[i]);
        const float a = var / (var + eps);
        sq[i] = mean[i] - a * mean[i]; // b
        mean[i] = a;
    }
    boxMean(mean, prod, tmp, w, h, r); // mean of a
    boxMean(sq, mean, tmp, w, h, r); // mean of b
    for (size_t i = 0; i < n; ++i) {
        const float q = prod[i] * plane[i] + mean[i];
        plane[i] = q + detail * (plane[i] - q);
    }
}

} // namespace

void removeNoise(const VXMIMAGE& image, const Format& fmt, const NoiseSettings& s, int threads)
{
    constexpr int rLuma = 2, rChroma = 3;
    constexpr int halo = 2 * rChroma;
    constexpr int strip = 768;
    const float sigY = std::max(0.5f, s.sigmaLuma), sigC = std::max(0.5f, s.sigmaChroma);
    const float epsY = (1.6f * s.strength * sigY) * (1.6f * s.strength * sigY);
    const float epsC = (2.6f * s.strength * sigC) * (2.6f * s.strength * sigC);
    const int w = image.width;
    const int bpp = fmt.bytesPerPixel();

    processBands(image, halo, threads, [&](int y0, int y1, const BandRows& rows) {
        std::vector<float> rgb, Y, Cb, Cr, work;
        for (int x0 = 0; x0 < w; x0 += strip) {
            const int x1 = std::min(w, x0 + strip);
            const int px0 = std::max(0, x0 - halo), px1 = std::min(w, x1 + halo);
            const int pw = px1 - px0;
            const int py0 = y0 - halo, ph = (y1 - y0) + 2 * halo;
            const size_t n = size_t(pw) * ph;
            rgb.resize(size_t(pw) * 3);
            Y.resize(n);
            Cb.resize(n);
            Cr.resize(n);
            for (int j = 0; j < ph; ++j) {
                readRowRGB(rows.row(py0 + j) + size_t(px0) * bpp, pw, fmt, rgb.data());
                float* yy = &Y[size_t(j) * pw];
                float* cb = &Cb[size_t(j) * pw];
                float* cr = &Cr[size_t(j) * pw];
                for (int i = 0; i < pw; ++i) {
                    const float r = rgb[3 * i] * 255.0f, g = rgb[3 * i + 1] * 255.0f, b = rgb[3 * i + 2] * 255.0f;
                    const float l = 0.299f * r + 0.587f * g + 0.114f * b;
                    yy[i] = l;
                    cb[i] = b - l;
                    cr[i] = r - l;
                }
            }
            guided(Y.data(), pw, ph, rLuma, epsY, s.detail, work);
            guided(Cb.data(), pw, ph, rChroma, epsC, 0.0f, work);
            guided(Cr.data(), pw, ph, rChroma, epsC, 0.0f, work);
            for (int y = y0; y < y1; ++y) {
                const size_t j = size_t(y - py0) * pw;
                float* out = rgb.data();
                for (int x = x0; x < x1; ++x, out += 3) {
                    const size_t k = j + size_t(x - px0);
                    const float l = Y[k];
                    const float r = l + Cr[k], b = l + Cb[k];
                    const float g = (l - 0.299f * r - 0.114f * b) / 0.587f;
                    out[0] = r / 255.0f;
                    out[1] = g / 255.0f;
                    out[2] = b / 255.0f;
                }
                writeRowRGB(rowPtrMut(image, y) + size_t(x0) * bpp, x1 - x0, fmt, rgb.data());
            }
        }
    });
}

} // namespace vxm
