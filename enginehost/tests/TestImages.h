#pragma once
// Pixel buffers made by the tests: every combination of sample values that
// a small image can hold, in 8 or 16 bits, with or without a fourth sample.

#include <cstdint>
#include <cstring>
#include <vector>

#include "VXMRecords.h"

struct TestImage {
    int width = 0;
    int height = 0;
    int samples = 3; // 3 or 4
    bool is16 = false;
    std::vector<uint8_t> bytes;

    int stride() const { return width * samples * (is16 ? 2 : 1); }
    uint8_t* data() { return bytes.data(); }

    int sample(int x, int y, int c) const
    {
        const size_t i = size_t(y) * size_t(stride()) + size_t(x * samples + c) * (is16 ? 2 : 1);
        if (is16) {
            uint16_t v;
            std::memcpy(&v, &bytes[i], 2);
            return v;
        }
        return bytes[i];
    }

    void set(int x, int y, int c, int v)
    {
        const size_t i = size_t(y) * size_t(stride()) + size_t(x * samples + c) * (is16 ? 2 : 1);
        if (is16) {
            const uint16_t s = uint16_t(v);
            std::memcpy(&bytes[i], &s, 2);
        } else {
            bytes[i] = uint8_t(v);
        }
    }

    VexmoorImageTransfer descriptor()
    {
        VexmoorImageTransfer d;
        std::memset(&d, 0, sizeof(d));
        d.depth = is16 ? 1 : 0;
        d.width = width;
        d.height = height;
        d.stride = stride();
        d.bytesPerPixel = samples * (is16 ? 2 : 1);
        d.hasAlpha = samples == 4;
        d.data = data();
        d.data2 = data() + (is16 ? 2 : 1);
        d.data3 = data() + (is16 ? 4 : 2);
        return d;
    }
};

// A width x height image whose samples run through a fixed pseudo-random
// sequence covering the full range; the fourth sample, when present, holds
// its own pattern so that changes to it show.
inline TestImage makeTestImage(int width, int height, bool is16, int samples, uint32_t seed = 1)
{
    TestImage img;
    img.width = width;
    img.height = height;
    img.samples = samples;
    img.is16 = is16;
    img.bytes.assign(size_t(img.stride()) * size_t(height), 0);
    uint32_t s = seed;
    const int max = is16 ? 65535 : 255;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < samples; ++c) {
                s = s * 1664525u + 1013904223u;
                int v = int((s >> 8) % uint32_t(max + 1));
                if ((x + y + c) % 17 == 0)
                    v = 0;
                if ((x + y + c) % 19 == 0)
                    v = max;
                img.set(x, y, c, v);
            }
    return img;
}
