#pragma once
// Pictures for the benchmarks of views: smooth ramps over an 8-bit RGB
// buffer, brighter with base, so that painting does real work.

#include "FakeEngineHost.h"

#include <cstddef>
#include <cstdint>

inline FakeEngineHost::Picture rampPicture(int width, int height, uint8_t base)
{
    FakeEngineHost::Picture p;
    p.width = width;
    p.height = height;
    p.stride = width * 3;
    p.pixels.resize(size_t(p.stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &p.pixels[size_t(y) * p.stride + size_t(x) * 3];
            px[0] = uint8_t(base + x / 16);
            px[1] = uint8_t(y / 16);
            px[2] = uint8_t((x + y) / 32);
        }
    return p;
}
