/*
 * Smooths a rectangle of a grey image in place with a box mean, using sliding sums instead of
 * adding up each window again. SfbBoxBlur checks the arguments and runs the passes, each over the
 * result of the one before. blurPass keeps one running sum per column, moves it down a row at a
 * time and turns it into prefix sums, so a window sum is one subtraction.
 */
#include "SfbBoxBlur.h"

#include <algorithm>
#include <cstring>

#include "SfbEngine.h"

namespace {

// One pass. Vertical window sums per column come from a ring of the
// original rows, so rows already written are never read back.
SfbResult blurPass(SfbAllocator* allocator, uint8_t* pixels, int64_t W, int64_t H, const SfbBox& b, int64_t P)
{
    const int64_t r = P / 2;
    const int64_t c0 = std::max<int64_t>(0, b.x - r);
    const int64_t c1 = std::min<int64_t>(W - 1, int64_t(b.x) + b.width - 1 + r);
    const int64_t span = c1 - c0 + 1;
    const int64_t ringRows = P + 1;
    const int64_t bytes = ringRows * span + (2 * span + 1) * int64_t(sizeof(uint32_t));
    if (bytes > int64_t(UINT32_MAX))
        return SFB_ERR_OUT_OF_MEMORY;
    auto* scratch = static_cast<uint8_t*>(SfbAlloc(allocator, uint32_t(bytes)));
    if (!scratch)
        return SFB_ERR_OUT_OF_MEMORY;
    // The 32-bit sums come first and the byte ring last, so the sums keep the block's alignment.
    auto* vs = reinterpret_cast<uint32_t*>(scratch);
    uint32_t* pre = vs + span;
    uint8_t* ring = reinterpret_cast<uint8_t*>(pre + span + 1);
    std::memset(vs, 0, size_t(span) * sizeof(uint32_t));

    auto addRow = [&](int64_t row) {
        uint8_t* keep = ring + (row % ringRows) * span;
        std::memcpy(keep, pixels + row * W + c0, size_t(span));
        for (int64_t i = 0; i < span; ++i)
            vs[i] += keep[i];
    };
    auto dropRow = [&](int64_t row) {
        const uint8_t* keep = ring + (row % ringRows) * span;
        for (int64_t i = 0; i < span; ++i)
            vs[i] -= keep[i];
    };

    // 1 / P^2 in 20-bit fixed point, rounded: P = 3 gives 116508, and a sum of 905 gives (905 *
    // 116508) >> 20 = 100.
    const uint32_t interior = ((2097152u / uint32_t(P * P)) + 1) >> 1;
    for (int64_t row = std::max<int64_t>(0, b.y - r); row <= std::min<int64_t>(H - 1, b.y + r); ++row)
        addRow(row);
    for (int64_t Y = b.y; Y < int64_t(b.y) + b.height; ++Y) {
        if (Y > b.y) {
            if (Y - r - 1 >= 0)
                dropRow(Y - r - 1);
            if (Y + r <= H - 1)
                addRow(Y + r);
        }
        // Prefix sums may wrap over a wide span; the unsigned difference stays exact because one
        // window sum is at most 255 * 4095^2 = 4276101375, below 2^32.
        pre[0] = 0;
        for (int64_t i = 0; i < span; ++i)
            pre[i + 1] = pre[i] + vs[i];
        const int64_t R = std::min<int64_t>(H - 1, Y + r) - std::max<int64_t>(0, Y - r) + 1;
        const bool rowsCut = Y < r || Y > H - 1 - r;
        const uint32_t rowsCutFactor = 1048576u / uint32_t(P * R);
        uint8_t* out = pixels + Y * W;
        for (int64_t X = b.x; X < int64_t(b.x) + b.width; ++X) {
            const int64_t lo = std::max<int64_t>(0, X - r), hi = std::min<int64_t>(W - 1, X + r);
            const uint32_t s = pre[hi - c0 + 1] - pre[lo - c0];
            uint32_t v;
            // Near the left or right edge the sample count changes with X, so the sum is divided
            // directly: P = 5 at X = 0, Y = 0 covers 3 x 3 pixels and divides by 9.
            if (X < r || X > W - 1 - r)
                v = s / uint32_t(R * (hi - lo + 1));
            else if (rowsCut)
                v = (s * rowsCutFactor) >> 20;
            else
                v = (s * interior) >> 20;
            out[X] = uint8_t(v);
        }
    }
    SfbFree(allocator, scratch);
    return SFB_OK;
}

} // namespace

SfbResult SfbBoxBlur(SfbCore* core, GT_IMAGE* image, const SfbBox* box, uint32_t window, uint32_t passes)
{
    if (window < 2 || passes == 0)
        return SFB_OK;
    if (!core || !core->allocator || !image || !image->planes[0].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    const int64_t W = image->width, H = image->height;
    const SfbBox b = box ? *box : SfbBox{ 0, 0, int32_t(W), int32_t(H) };
    if (b.x < 0 || b.y < 0 || b.width < 0 || b.height < 0 || int64_t(b.x) + b.width > W)
        return SFB_ERR_INVALID_ARGUMENT;
    if (window > 4095)
        return SFB_ERR_INVALID_ARGUMENT;
    // An odd window centres on its pixel: 4 becomes 5.
    const int64_t P = int64_t(window | 1u);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        if (int64_t(b.y) + b.height > H)
            return SFB_ERR_INVALID_ARGUMENT;
        if (b.width == 0 || b.height == 0)
            continue;
        const SfbResult r = blurPass(core->allocator, image->planes[0].plane, W, H, b, P);
        if (r != SFB_OK)
            return r;
    }
    return SFB_OK;
}
