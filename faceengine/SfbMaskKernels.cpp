/*
 * Works on 8-bit planes in integer arithmetic: it picks levels out of a box's luma counts, turns a
 * mask and rescales a plane. Both level functions get their table from lumaCounts, walk it from
 * opposite ends and free it before they write the result. Rotation and rescaling walk the
 * destination and look up one source pixel per position, with 16 fractional bits. Nothing is kept
 * between calls.
 */
#include "SfbMaskKernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SfbEngine.h"

namespace {

// Counts the box's luma into a 256-entry table from the core's allocator;
// null when the requirements fail.
uint32_t* lumaCounts(SfbCore* core, const GT_IMAGE* image, const SfbBox* box)
{
    if (!core || !core->allocator || !image || !box)
        return nullptr;
    if (!image->width || !image->height || !image->format)
        return nullptr;
    const int64_t w = image->width, h = image->height;
    // The sums are widened to 64 bits so that a huge x plus width cannot wrap round and pass the
    // test.
    if (box->x < 0 || box->y < 0 || box->width <= 0 || box->height <= 0 || box->x + int64_t(box->width) > w
        || box->y + int64_t(box->height) > h)
        return nullptr;
    // These pick the luma bytes of a row: in the two packed formats every second byte is luma, so
    // pixel 3 is byte 6 or, with offset 1, byte 7.
    int step = 1, offset = 0;
    switch (image->format) {
    case 0x10200001u: case 0x20200001u: case 0x30100001u: case 0x30100002u: case 0x30200001u: case 0x40000001u:
        break;
    case 0x20000001u:
        step = 2;
        break;
    case 0x20000002u:
        step = 2, offset = 1;
        break;
    default:
        return nullptr;
    }
    const GT_PLANE& p = image->planes[0];
    if (!p.plane || !p.stride)
        return nullptr;
    auto* counts = static_cast<uint32_t*>(SfbAlloc(core->allocator, 256 * sizeof(uint32_t)));
    if (!counts)
        return nullptr;
    std::memset(counts, 0, 256 * sizeof(uint32_t));
    for (int64_t y = box->y; y < int64_t(box->y) + box->height; ++y) {
        const uint8_t* row = p.plane + y * p.stride + offset;
        for (int64_t x = box->x; x < int64_t(box->x) + box->width; ++x)
            ++counts[row[x * step]];
    }
    return counts;
}

} // namespace

void SfbRegionHistogram(SfbCore* core, const GT_IMAGE* image, const SfbBox* box, int32_t* level)
{
    if (!level)
        return;
    uint32_t* counts = lumaCounts(core, image, box);
    if (!counts)
        return;
    const int64_t area = int64_t(box->width) * box->height;
    int32_t l = 255;
    int64_t u = 0;
    // With 100 pixels the walk stops once 4 are counted: 3 at level 255 and 1 at 254 give 253, the
    // level just below the last one added. A dark box ends at 0.
    while (l > 0 && 100 * u < 4 * area) {
        u += counts[l];
        --l;
    }
    SfbFree(core->allocator, counts);
    *level = l;
}

void SfbRegionDarkPercentile(SfbCore* core, const GT_IMAGE* image, const SfbBox* box, int32_t percent,
    int32_t* level)
{
    if (!level)
        return;
    uint32_t* counts = lumaCounts(core, image, box);
    if (!counts)
        return;
    const int64_t area = int64_t(box->width) * box->height;
    int32_t l = 0;
    int64_t v = 0;
    // The mirror of the bright walk: with 100 pixels and 50 per cent, 30 at level 0 and 20 at
    // level 1 give 2. Zero per cent gives 0 at once.
    while (l < 255 && 100 * v < int64_t(percent) * area) {
        v += counts[l];
        ++l;
    }
    SfbFree(core->allocator, counts);
    *level = l;
}

SfbResult SfbRotateMask(SfbAllocator* allocator, const uint8_t* source, int32_t width, int32_t height, int32_t angle,
    uint8_t** out, int32_t* outWidth, int32_t* outHeight)
{
    if (!out || !outWidth || !outHeight)
        return SFB_ERR_INVALID_ARGUMENT;
    *out = nullptr;
    *outWidth = 0;
    *outHeight = 0;
    if (!allocator || !source || width < 1 || height < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    const int i = SfbAngleIndex(angle);
    const int64_t cs = SfbCos16[i], sn = SfbSin16[i];
    // The turned box uses absolute cosine and sine, as its size doesn't depend on the direction of
    // the turn.
    const int64_t nw = SfbRoundShift64(width * std::llabs(cs) + height * std::llabs(sn), 16);
    const int64_t nh = SfbRoundShift64(height * std::llabs(cs) + width * std::llabs(sn), 16);
    if (nw < 1 || nh < 1 || nw * nh > int64_t(UINT32_MAX))
        return SFB_ERR_OUT_OF_MEMORY;
    auto* buffer = static_cast<uint8_t*>(SfbAlloc(allocator, uint32_t(nw * nh)));
    if (!buffer)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memset(buffer, 0, size_t(nw * nh));
    for (int64_t yo = 0; yo < nh; ++yo) {
        // Each output pixel is mapped back into the source, which leaves no holes. The row's start
        // is computed once; each step right then adds cs and takes off sn.
        int64_t hx = cs * (0 - nw / 2) + sn * (yo - nh / 2);
        int64_t hy = -sn * (0 - nw / 2) + cs * (yo - nh / 2);
        for (int64_t xo = 0; xo < nw; ++xo, hx += cs, hy -= sn) {
            const int64_t sx = width / 2 + SfbRoundShift64(hx, 16);
            const int64_t sy = height / 2 + SfbRoundShift64(hy, 16);
            if (sx >= 0 && sx < width && sy >= 0 && sy < height)
                buffer[yo * nw + xo] = source[sy * width + sx];
        }
    }
    *out = buffer;
    *outWidth = int32_t(nw);
    *outHeight = int32_t(nh);
    return SFB_OK;
}

void SfbResampleNearest(const GT_IMAGE* source, GT_IMAGE* destination)
{
    if (!source || !destination || !source->planes[0].plane || !destination->planes[0].plane)
        return;
    const int64_t sw = source->width, sh = source->height, dw = destination->width, dh = destination->height;
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1)
        return;
    // The steps are rounded down, so the last position stays inside the source: 100 to 30 pixels
    // gives a step of 218453, and pixel 29 reads column 96.
    const int64_t sx = sw * 65536 / dw, sy = sh * 65536 / dh;
    const GT_PLANE& s = source->planes[0];
    const GT_PLANE& d = destination->planes[0];
    for (int64_t y = 0; y < dh; ++y) {
        const uint8_t* in = s.plane + ((y * sy) >> 16) * s.stride;
        uint8_t* o = d.plane + y * d.stride;
        int64_t x = 0, pos = 0;
        for (; x + 4 <= dw; x += 4, pos += 4 * sx) {
            o[x] = in[pos >> 16];
            o[x + 1] = in[(pos + sx) >> 16];
            o[x + 2] = in[(pos + 2 * sx) >> 16];
            o[x + 3] = in[(pos + 3 * sx) >> 16];
        }
        for (; x < dw; ++x, pos += sx)
            o[x] = in[pos >> 16];
    }
}
