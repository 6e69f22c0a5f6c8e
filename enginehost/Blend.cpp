/*
 * Mixes two images row by row, weighting each pixel either by one strength or by a mask. DoBlend
 * checks its input, settles the sample type and splits the rows into bands; blendRows then works
 * on one band with integer arithmetic.
 */
#include "Blend.h"

#include <algorithm>
#include <cstdint>

#include "RowBands.h"

namespace {

template <typename Sample>
void blendRows(const VexmoorImageTransfer* source, VexmoorImageTransfer* target, int strength,
    const VexmoorImageTransfer* mask, bool invert, int firstRow, int endRow)
{
    const int bpp = target->bytesPerPixel;
    // Samples to move per pixel: 8 bytes of 16-bit samples give 4, 6 bytes give 3.
    const int step = (sizeof(Sample) == 1 ? bpp > 3 : bpp > 6) ? 4 : 3;
    const bool mask16 = mask && mask->depth != 0;
    // Strength 50 gives 65535 - 32767 = 32768, about half from each side.
    const uint32_t fixedWeight = uint32_t(65535 - strength * 65535 / 100);
    for (int y = firstRow; y < endRow; ++y) {
        const size_t rowOffset = size_t(y) * size_t(target->stride);
        const auto* s = reinterpret_cast<const Sample*>(source->data + rowOffset);
        auto* t = reinterpret_cast<Sample*>(target->data + rowOffset);
        const uint8_t* m8 = mask ? mask->data + size_t(y) * size_t(mask->stride) : nullptr;
        const auto* m16 = reinterpret_cast<const uint16_t*>(m8);
        for (int x = 0; x < target->width; ++x, s += step, t += step) {
            uint32_t w = fixedWeight;
            if (mask16)
                w = invert ? (m16[x] ^ 65535u) : m16[x];
            else if (mask)
                w = invert ? 65535u - uint32_t(m8[x]) * 257u : uint32_t(m8[x]) * 257u;
            // The two weights add up to 65535, so the sum below is at most 65535 * 65535 + 32767,
            // which still fits 32 bits.
            const uint32_t rest = 65535u - w;
            // Rounded division by the full weight: weight 0 keeps the target
            // and the full weight takes the source, exactly.
            for (int k = 0; k < 3; ++k)
                t[k] = Sample((w * uint32_t(s[k]) + rest * uint32_t(t[k]) + 32767u) / 65535u);
        }
    }
}

} // namespace

int blendThreadCount(int height)
{
    // 600 rows give 2 threads; 200 rows give 0, raised to 1.
    const int n = height < 2048 ? height / 256 : 8;
    return std::max(1, n);
}

int DoBlend(const VexmoorImageTransfer* source, VexmoorImageTransfer* target, int strength,
    const VexmoorImageTransfer* mask, bool invert)
{
    if (!source || !target || !source->data || !target->data || target->width <= 0 || target->height <= 0)
        return 0;
    // A mask without data counts as none, so the strength applies.
    if (mask && !mask->data)
        mask = nullptr;
    strength = std::min(100, std::max(0, strength));
    // Weight 0 everywhere would change nothing. With a mask the strength is not used, so this
    // shortcut must not apply.
    if (strength == 100 && !mask)
        return 0;
    const bool is16 = target->depth != 0;
    // Bands write separate rows, so the threads need no lock.
    forEachRowBand(target->height, blendThreadCount(target->height), [&](int first, int end) {
        if (is16)
            blendRows<uint16_t>(source, target, strength, mask, invert, first, end);
        else
            blendRows<uint8_t>(source, target, strength, mask, invert, first, end);
    });
    return 0;
}
