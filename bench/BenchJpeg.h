#pragma once
// The 24-megapixel JPEG that the window, loader and program benchmarks
// open: ramps with fine grain, so decoding and correcting do real work.

#include <cstdint>
#include <string>

#include "TestFiles.h"

inline void writeBenchJpeg(const std::string& path, int width, int height)
{
    const auto pixel = [](int x, int y) {
        const uint32_t r = uint32_t((x / 24 + (x * 7 + y * 3) % 13) & 255);
        const uint32_t g = uint32_t((y / 16 + (x + y * 5) % 11) & 255);
        const uint32_t b = uint32_t(((x + y) / 40) & 255);
        return r << 16 | g << 8 | b;
    };
    testimages::writeJpeg(path, width, height, pixel, 3, {}, 92);
}
