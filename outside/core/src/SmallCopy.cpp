/*
 * Builds a reduced 8-bit colour copy in which an output pixel is the weighted mean of the source
 * pixels beneath it. The entry function picks the output size, then runs one reduction routine for
 * 8-bit or 16-bit samples. That routine works out the overlap weights for both axes once and
 * shares them read-only between bands of output rows. Each band first collapses source rows into a
 * float row, then collapses that row across into pixels.
 */
#include "SmallCopy.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ThreadPool.h"

namespace vxm {

namespace {

// The source samples an output sample covers along one axis: first index,
// count and the weight of each (shares of the covered length, adding up to 1).
struct Spans {
    // Output sample o uses count[o] source samples from first[o] on, with its weights starting at
    // weight[offset[o]]; one flat array serves them all.
    std::vector<int> first, count;
    std::vector<size_t> offset; // into weight
    std::vector<float> weight;

    Spans(int from, int to)
    {
        const double step = double(from) / to;
        first.resize(size_t(to));
        count.resize(size_t(to));
        offset.resize(size_t(to));
        for (int o = 0; o < to; ++o) {
            // With from 10 and to 4, step is 2.5. Output 1 covers 2.5 to 5, so it reads samples 2,
            // 3 and 4 with weights 0.2, 0.4 and 0.4. The min keeps rounding in the last product
            // from reaching past the final sample.
            const double a = o * step, b = std::min(double(from), (o + 1) * step);
            const int i0 = int(std::floor(a)), i1 = std::min(from, int(std::ceil(b)));
            first[size_t(o)] = i0;
            count[size_t(o)] = std::max(1, i1 - i0);
            offset[size_t(o)] = weight.size();
            for (int i = i0; i < i0 + count[size_t(o)]; ++i) {
                const double lo = std::max(a, double(i)), hi = std::min(b, double(i + 1));
                weight.push_back(float(std::max(0.0, hi - lo) / step));
            }
        }
    }
};

template <typename T>
void reduce(const VXMIMAGE& image, const Format& fmt, int w, int h, uint8_t* dst, int threads)
{
    const Spans xs(image.width, w), ys(image.height, h);
    const int n = fmt.channels, ri = fmt.redIndex(), bi = fmt.blueIndex();
    const size_t rowSamples = size_t(image.width) * n;
    // 65535 / 257 is 255, so 16-bit sums land on the same 0..255 scale as 8-bit ones.
    const float scale = sizeof(T) == 1 ? 1.0f : 1.0f / 257.0f;
    parallelRows(h, 8, threads, [&](int y0, int y1) {
        // Allocated per band, so threads never share it; a band writes only its own rows of dst.
        std::vector<float> acc(rowSamples);
        for (int y = y0; y < y1; ++y) {
            // Down the rows first (a plain weighted sum of whole rows, which
            // vectorises), then across.
            std::fill(acc.begin(), acc.end(), 0.0f);
            const float* wy = &ys.weight[ys.offset[size_t(y)]];
            for (int k = 0; k < ys.count[size_t(y)]; ++k) {
                const T* src = reinterpret_cast<const T*>(rowPtr(image, ys.first[size_t(y)] + k));
                const float wk = wy[k];
                float* a = acc.data();
                for (size_t i = 0; i < rowSamples; ++i)
                    a[i] += wk * float(src[i]);
            }
            uint8_t* d = dst + size_t(y) * w * 3;
            for (int x = 0; x < w; ++x, d += 3) {
                const float* wx = &xs.weight[xs.offset[size_t(x)]];
                const float* p = acc.data() + size_t(xs.first[size_t(x)]) * n;
                float r = 0, g = 0, b = 0;
                for (int k = 0; k < xs.count[size_t(x)]; ++k, p += n) {
                    r += wx[k] * p[ri];
                    g += wx[k] * p[1];
                    b += wx[k] * p[bi];
                }
                // Adding 0.5 before the cast, which truncates, rounds to nearest; the clamp comes
                // first because converting an out-of-range float to uint8_t is undefined.
                d[0] = uint8_t(std::clamp(r * scale + 0.5f, 0.0f, 255.0f));
                d[1] = uint8_t(std::clamp(g * scale + 0.5f, 0.0f, 255.0f));
                d[2] = uint8_t(std::clamp(b * scale + 0.5f, 0.0f, 255.0f));
            }
        }
    });
}

} // namespace

bool makeSmallCopy(const VXMIMAGE& image, const Format& fmt, int maxSide, std::vector<uint8_t>* rgb, int* width,
    int* height, int threads)
{
    try {
        const int longSide = std::max(image.width, image.height);
        int w = image.width, h = image.height;
        // Only ever shrinks. With maxSide 1000, 4000 by 3000 becomes 1000 by 750, and a 5000 by 1
        // strip keeps a height of 1 rather than rounding to 0.
        if (longSide > maxSide) {
            const double s = double(maxSide) / longSide;
            w = std::max(1, int(std::lround(image.width * s)));
            h = std::max(1, int(std::lround(image.height * s)));
        }
        rgb->resize(size_t(w) * h * 3);
        if (fmt.is16)
            reduce<uint16_t>(image, fmt, w, h, rgb->data(), threads);
        else
            reduce<uint8_t>(image, fmt, w, h, rgb->data(), threads);
        *width = w;
        *height = h;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace vxm
