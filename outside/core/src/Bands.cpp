#include "Bands.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ThreadPool.h"

namespace vxm {

namespace {

class Fetcher : public BandRows {
public:
    const VXMIMAGE* image = nullptr;
    int y0 = 0, y1 = 0, halo = 0;
    const uint8_t* own = nullptr; // rows y0..y1-1
    const uint8_t* above = nullptr; // saved block of the upper boundary, first row y0 - halo
    int aboveFirst = 0;
    const uint8_t* below = nullptr; // saved block of the lower boundary, first row y1 - halo
    int belowFirst = 0;

    const uint8_t* row(int y) const override
    {
        y = std::clamp(y, 0, image->height - 1);
        const size_t stride = size_t(image->stride);
        if (y >= y0 && y < y1)
            return own + stride * size_t(y - y0);
        if (y < y0)
            return above + stride * size_t(y - aboveFirst);
        return below + stride * size_t(y - belowFirst);
    }
};

} // namespace

void processBands(const VXMIMAGE& image, int halo, int threads,
    const std::function<void(int, int, const BandRows&)>& body)
{
    const int h = image.height;
    threads = std::max(1, threads);
    // About three bands per thread, never thinner than the halo needs.
    int bandRows = std::max({2 * halo, 16, (h + threads * 3 - 1) / (threads * 3)});
    bandRows = std::min(bandRows, std::max(64, 2 * halo));
    const int bands = (h + bandRows - 1) / bandRows;
    const size_t stride = size_t(image.stride);

    // Boundary k lies between band k-1 and band k; it keeps rows
    // [k*bandRows - halo, k*bandRows + halo) clamped to the image.
    std::vector<std::vector<uint8_t>> saved(size_t(bands) + 1);
    std::vector<int> savedFirst(size_t(bands) + 1, 0);
    parallelFor(bands + 1, threads, [&](int k) {
        const int yb = k * bandRows;
        const int first = std::max(0, yb - halo), last = std::min(h, yb + halo);
        savedFirst[k] = first;
        if (last <= first || halo == 0)
            return;
        saved[k].resize(size_t(last - first) * stride);
        std::memcpy(saved[k].data(), image.pixels + stride * first, size_t(last - first) * stride);
    });

    parallelFor(bands, threads, [&](int b) {
        Fetcher f;
        f.image = &image;
        f.y0 = b * bandRows;
        f.y1 = std::min(h, f.y0 + bandRows);
        f.halo = halo;
        // Not zeroed: the copy fills it.
        const size_t bytes = size_t(f.y1 - f.y0) * stride;
        std::unique_ptr<uint8_t[]> own(new uint8_t[bytes]);
        std::memcpy(own.get(), image.pixels + stride * f.y0, bytes);
        f.own = own.get();
        f.above = saved[b].data();
        f.aboveFirst = savedFirst[b];
        f.below = saved[b + 1].data();
        f.belowFirst = savedFirst[b + 1];
        body(f.y0, f.y1, f);
    });
}

} // namespace vxm
