#pragma once
// Sample access by luma position for the six YUV formats the toning and
// blush stages serve, a painter of a skin patch on a bluish ground, and a
// grey weight image with spare rows.

#include <cstdint>
#include <vector>

#include "GuardedImage.h"
#include "SfbRecords.h"

namespace skintest {

// Component c (0 Y, 1 Cb, 2 Cr) of the sample that covers luma (x, y).
inline uint8_t* samplePtr(const GT_IMAGE& g, int c, int32_t x, int32_t y)
{
    auto at = [&](int p, int32_t col, int32_t row) { return g.planes[p].plane + int64_t(row) * g.planes[p].stride + col; };
    switch (g.format) {
    case GT_YUYV:
    case GT_UYVY: {
        const int luma = g.format == GT_UYVY ? 1 : 0;
        uint8_t* pair = at(0, 4 * (x / 2), y);
        if (c == 0)
            return pair + luma + 2 * (x & 1);
        return pair + (c == 1 ? 1 - luma : 3 - luma);
    }
    case GT_YUV420_P2:
    case GT_YVU420_P2: {
        if (c == 0)
            return at(0, x, y);
        const int second = (g.format == GT_YVU420_P2) == (c == 1) ? 1 : 0;
        return at(1, 2 * (x / 2) + second, y / 2);
    }
    case GT_YUV444_P3:
        return at(c, x, y);
    case GT_YUV422_P3:
        return c == 0 ? at(0, x, y) : at(c, x / 2, y);
    default: // GT_YUV420_P3
        return c == 0 ? at(0, x, y) : at(c, x / 2, y / 2);
    }
}

inline uint8_t& sample(GuardedImage& g, int c, int32_t x, int32_t y)
{
    return *samplePtr(g.image, c, x, y);
}

// Every sample set from colour(x, y, out[3]); a shared chroma sample
// keeps the colour of the last luma position it covers.
template <typename Colour>
void paint(GuardedImage& g, Colour colour)
{
    for (int32_t y = 0; y < int32_t(g.image.height); ++y)
        for (int32_t x = 0; x < int32_t(g.image.width); ++x) {
            uint8_t v[3];
            colour(x, y, v);
            sample(g, 0, x, y) = v[0];
            sample(g, 1, x, y) = v[1];
            sample(g, 2, x, y) = v[2];
        }
}

// Skin (with a little texture) inside box, a bluish grey elsewhere.
inline void paintSkin(GuardedImage& g, const SfbBox& box)
{
    paint(g, [&](int32_t x, int32_t y, uint8_t* v) {
        const int32_t n = int32_t((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 28); // 0..15
        const bool in = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
        v[0] = uint8_t(in ? 150 + n : 90 + n);
        v[1] = uint8_t(in ? 110 + n / 4 : 150);
        v[2] = uint8_t(in ? 158 - n / 4 : 118);
    });
}

// A GT_GREY8 image of width x height (stride = width) with spare rows.
struct Grey {
    std::vector<uint8_t> bytes;
    GT_IMAGE image{};
    Grey(int32_t width, int32_t height, uint8_t fill, int32_t spareRows = 1)
        : bytes(size_t(width) * size_t(height + spareRows), fill)
    {
        image.format = GT_GREY8;
        image.width = uint32_t(width);
        image.height = uint32_t(height);
        image.planes[0] = { width, bytes.data() };
    }
    uint8_t& at(int32_t x, int32_t y) { return bytes[size_t(y) * image.width + size_t(x)]; }
};

} // namespace skintest
