#pragma once
// Guarded test images with per-format sample access: luma and chroma at a
// luma position, for the layouts the eye stages read.

#include <cstdint>

#include "GuardedImage.h"

struct EyeTestImage : GuardedImage {
    EyeTestImage(uint32_t format, uint32_t width, uint32_t height)
        : GuardedImage(format, width, height)
    {
    }
    uint8_t& luma(int32_t x, int32_t y)
    {
        switch (image.format) {
        case 0x20000001u: case 0x20000003u: return at(0, size_t(2 * x), size_t(y));
        case 0x20000002u: return at(0, size_t(2 * x + 1), size_t(y));
        case 0x10000001u: return at(0, size_t(3 * x), size_t(y));
        default: return at(0, size_t(x), size_t(y));
        }
    }
    // c: 1 Cb, 2 Cr; the sample that covers luma position (x, y).
    uint8_t& chroma(int c, int32_t x, int32_t y)
    {
        const size_t h = size_t(x / 2), v = size_t(y / 2);
        switch (image.format) {
        case 0x20000001u: case 0x20000003u: return at(0, 4 * h + (c == 1 ? 1 : 3), size_t(y));
        case 0x20000002u: return at(0, 4 * h + (c == 1 ? 0 : 2), size_t(y));
        case 0x10000001u: return at(0, size_t(3 * x + c), size_t(y));
        case 0x10200001u: return at(c, size_t(x), size_t(y));
        case 0x20200001u: return at(c, h, size_t(y));
        case 0x30100001u: return at(1, 2 * h + size_t(c - 1), v);
        default: return at(c, h, v);
        }
    }
    bool hasChroma() const { return image.format != 0x40000001u; }
    // Fills every pixel from f(x, y, yuv[3]).
    template <typename F>
    void paint(F f)
    {
        for (int32_t y = 0; y < int32_t(image.height); ++y)
            for (int32_t x = 0; x < int32_t(image.width); ++x) {
                uint8_t v[3];
                f(x, y, v);
                luma(x, y) = v[0];
                if (hasChroma()) {
                    chroma(1, x, y) = v[1];
                    chroma(2, x, y) = v[2];
                }
            }
    }
};
