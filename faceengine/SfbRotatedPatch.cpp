#include "SfbRotatedPatch.h"

#include <cstring>

namespace {

// Where one plane's sample of a source pixel lies: plane p, row y >> sy,
// byte ((x >> sx) & mask) + offset.
struct PlaneRead {
    int plane;
    int sx;
    int sy;
    int64_t mask;
    int offset;
};

bool planarRead(uint32_t format, int component, PlaneRead* r)
{
    if (component < 0 || component > 2)
        return false;
    if (component == 0) {
        if (format == 0x40000001u || format == 0x10200001u || format == 0x20200001u || format == 0x30100001u
            || format == 0x30100002u || format == 0x30200001u) {
            *r = { 0, 0, 0, ~int64_t(0), 0 };
            return true;
        }
        return false;
    }
    const bool cb = component == 1;
    switch (format) {
    case 0x10200001u:
        *r = { cb ? 1 : 2, 0, 0, ~int64_t(0), 0 };
        return true;
    case 0x20200001u:
        *r = { cb ? 1 : 2, 1, 0, ~int64_t(0), 0 };
        return true;
    case 0x30100001u:
        *r = { 1, 0, 1, ~int64_t(1), cb ? 0 : 1 };
        return true;
    case 0x30100002u:
        *r = { 1, 0, 1, ~int64_t(1), cb ? 1 : 0 };
        return true;
    case 0x30200001u:
        *r = { cb ? 1 : 2, 1, 1, ~int64_t(0), 0 };
        return true;
    default:
        return false;
    }
}

bool argumentsOk(SfbAllocator* allocator, const GT_IMAGE* image, SfbPoint size, int32_t step, uint8_t** out)
{
    return allocator && image && out && size.x > 0 && size.y > 0 && step >= 1;
}

// Walks the rotated grid and calls read(sourceX, sourceY) for every patch
// pixel; read returns the sample or -1 for a pixel outside the image.
template <class Read>
SfbResult samplePatch(SfbAllocator* allocator, SfbPoint centre, SfbPoint size, int32_t angle, int32_t step,
    uint8_t fill, uint8_t** out, Read read)
{
    const int64_t bytes = int64_t(size.x) * size.y;
    if (bytes > int64_t(UINT32_MAX))
        return SFB_ERR_OUT_OF_MEMORY;
    auto* patch = static_cast<uint8_t*>(SfbAlloc(allocator, uint32_t(bytes)));
    if (!patch)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memset(patch, fill, size_t(bytes));
    const int i = SfbAngleIndex(angle);
    const int64_t C = SfbCos16[i];
    const int64_t S = SfbSin16[i];
    int64_t rowU = -(C * (size.x / 2) + S * (size.y / 2));
    int64_t rowV = S * (size.x / 2) - C * (size.y / 2);
    uint8_t* dst = patch;
    for (int32_t row = 0; row < size.y; ++row) {
        int64_t u = rowU, v = rowV;
        for (int32_t col = 0; col < size.x; ++col, ++dst) {
            const int64_t sx = (centre.x + SfbRoundShift64(u, 16)) * step;
            const int64_t sy = (centre.y + SfbRoundShift64(v, 16)) * step;
            const int sample = read(sx, sy);
            if (sample >= 0)
                *dst = uint8_t(sample);
            u += C;
            v -= S;
        }
        rowU += S;
        rowV += C;
    }
    *out = patch;
    return SFB_OK;
}

} // namespace

SfbResult SfbExtractRotatedPatchPlanar(int component, SfbAllocator* allocator, const GT_IMAGE* image,
    SfbPoint centre, SfbPoint size, int32_t angle, int32_t step, uint8_t** out)
{
    if (!argumentsOk(allocator, image, size, step, out))
        return SFB_ERR_INVALID_ARGUMENT;
    PlaneRead r;
    if (!planarRead(image->format, component, &r))
        return SFB_ERR_UNSUPPORTED;
    const GT_PLANE& p = image->planes[r.plane];
    if (!p.plane || !p.stride)
        return SFB_ERR_INVALID_ARGUMENT;
    const int64_t w = image->width, h = image->height;
    const uint8_t fill = image->format == 0x40000001u ? 0 : 128;
    return samplePatch(allocator, centre, size, angle, step, fill, out, [&](int64_t x, int64_t y) -> int {
        if (x < 0 || x >= w || y < 0 || y >= h)
            return -1;
        return p.plane[(y >> r.sy) * p.stride + ((x >> r.sx) & r.mask) + r.offset];
    });
}

SfbResult SfbExtractRotatedPatchPacked(int component, SfbAllocator* allocator, const GT_IMAGE* image,
    SfbPoint centre, SfbPoint size, int32_t angle, int32_t step, uint8_t** out)
{
    if (!argumentsOk(allocator, image, size, step, out) || (component != 1 && component != 2))
        return SFB_ERR_INVALID_ARGUMENT;
    if (image->format != 0x20000001u && image->format != 0x20000002u)
        return SFB_ERR_INVALID_ARGUMENT;
    const GT_PLANE& p = image->planes[0];
    if (!p.plane || !p.stride)
        return SFB_ERR_INVALID_ARGUMENT;
    // Byte offsets from X for an even and an odd pixel of the pair.
    int even, odd;
    if (image->format == 0x20000001u) {
        even = component == 1 ? 1 : 3;
        odd = component == 1 ? -1 : 1;
    } else {
        even = component == 1 ? 0 : 2;
        odd = component == 1 ? -2 : 0;
    }
    const int64_t h = image->height;
    const int64_t w = image->width;
        const int64_t stride = p.stride;
    return samplePatch(allocator, centre, size, angle, step, 128, out, [&](int64_t x, int64_t y) -> int {
        const int64_t X = x * 2;
        if (x < 0 || x >= w || (X & ~int64_t(3)) + 4 > stride || y < 0 || y >= h)
            return -1;
        return p.plane[y * p.stride + X + ((X & 2) ? odd : even)];
    });
}

SfbResult SfbExtractRotatedPatch(int component, SfbAllocator* allocator, const GT_IMAGE* image, SfbPoint centre,
    SfbPoint size, int32_t angle, int32_t step, uint8_t** out)
{
    if (!image)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t f = image->format;
    if (f == 0x20000001u || f == 0x20000002u) {
        if (component == 1 || component == 2)
            return SfbExtractRotatedPatchPacked(component, allocator, image, centre, size, angle, step, out);
        if (component != 0)
            return SFB_ERR_UNSUPPORTED;
        if (!out)
            return SFB_ERR_INVALID_ARGUMENT;
        *out = nullptr;
        if (!argumentsOk(allocator, image, size, step, out) || !image->planes[0].plane || !image->planes[0].stride)
            return SFB_ERR_INVALID_ARGUMENT;
        const GT_PLANE& p = image->planes[0];
        const int64_t h = image->height;
        const int64_t w = image->width;
        const int64_t stride = p.stride;
        const int o = f == 0x20000001u ? 0 : 1;
        return samplePatch(allocator, centre, size, angle, step, 128, out, [&](int64_t x, int64_t y) -> int {
            const int64_t X = x * 2;
            if (x < 0 || x >= w || (X & ~int64_t(3)) + 4 > stride || y < 0 || y >= h)
                return -1;
            return p.plane[y * p.stride + X + o];
        });
    }
    if (f == 0x10200001u || f == 0x20200001u || f == 0x30100001u || f == 0x30100002u || f == 0x30200001u)
        return SfbExtractRotatedPatchPlanar(component, allocator, image, centre, size, angle, step, out);
    return SFB_ERR_UNSUPPORTED;
}
