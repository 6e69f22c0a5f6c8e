/*
 * Translates format codes into a sample layout, vets images against it and converts rows between
 * stored samples and float colour. The row converters check nothing themselves: they index by the
 * layout they are given, so the image has to pass validImage first, with the Format it fills in.
 */
#include "PixelFormat.h"

#include <algorithm>
#include <cmath>

namespace vxm {

bool formatFromCode(int32_t code, Format* out)
{
    Format f;
    switch (code) {
    case VXM_FMT_BGR8: f = {false, true, 3}; break;
    case VXM_FMT_RGB8: f = {false, false, 3}; break;
    case VXM_FMT_RGBA8: f = {false, false, 4}; break;
    case VXM_FMT_BGR16: f = {true, true, 3}; break;
    case VXM_FMT_BGRA16: f = {true, true, 4}; break;
    case VXM_FMT_BGRA8: f = {false, true, 4}; break;
    case VXM_FMT_RGB16: f = {true, false, 3}; break;
    case VXM_FMT_RGBA16: f = {true, false, 4}; break;
    default: return false;
    }
    // Written on success only; for an unknown code the caller's Format keeps its old value.
    if (out)
        *out = f;
    return true;
}

bool validImage(const VXMIMAGE* image, Format* fmt)
{
    if (!image || !image->pixels || image->width <= 0 || image->height <= 0)
        return false;
    Format f;
    if (!formatFromCode(image->format, &f))
        return false;
    // Taken in 64 bits, because a width of 300,000,000 at 8 bytes a pixel already exceeds a 32-bit
    // int.
    const int64_t rowBytes = int64_t(image->width) * f.bytesPerPixel();
    if (image->stride <= 0 || image->stride < rowBytes)
        return false;
    // Rows are accessed through uint16_t pointers. An even base and an even stride together make
    // every row start even.
    if (f.is16 && (image->stride % 2 != 0 || reinterpret_cast<uintptr_t>(image->pixels) % 2 != 0))
        return false;
    if (fmt)
        *fmt = f;
    return true;
}

void readRowRGB(const uint8_t* row, int width, const Format& fmt, float* rgb)
{
    const int ri = fmt.redIndex(), bi = fmt.blueIndex(), n = fmt.channels;
    if (fmt.is16) {
        const uint16_t* p = reinterpret_cast<const uint16_t*>(row);
        const float k = 1.0f / 65535.0f;
        for (int x = 0; x < width; ++x, p += n, rgb += 3) {
            rgb[0] = p[ri] * k;
            rgb[1] = p[1] * k;
            rgb[2] = p[bi] * k;
        }
    } else {
        const float k = 1.0f / 255.0f;
        for (int x = 0; x < width; ++x, row += n, rgb += 3) {
            rgb[0] = row[ri] * k;
            rgb[1] = row[1] * k;
            rgb[2] = row[bi] * k;
        }
    }
}

static inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Clamping comes before the cast, since converting a float outside the integer type's range is
// undefined. Adding 0.5 turns truncation into rounding: 0.5 becomes 127.5 + 0.5 = 128 in 8 bits.
void writeRowRGB(uint8_t* row, int width, const Format& fmt, const float* rgb)
{
    const int ri = fmt.redIndex(), bi = fmt.blueIndex(), n = fmt.channels;
    if (fmt.is16) {
        uint16_t* p = reinterpret_cast<uint16_t*>(row);
        for (int x = 0; x < width; ++x, p += n, rgb += 3) {
            p[ri] = static_cast<uint16_t>(clamp01(rgb[0]) * 65535.0f + 0.5f);
            p[1] = static_cast<uint16_t>(clamp01(rgb[1]) * 65535.0f + 0.5f);
            p[bi] = static_cast<uint16_t>(clamp01(rgb[2]) * 65535.0f + 0.5f);
        }
    } else {
        for (int x = 0; x < width; ++x, row += n, rgb += 3) {
            row[ri] = static_cast<uint8_t>(clamp01(rgb[0]) * 255.0f + 0.5f);
            row[1] = static_cast<uint8_t>(clamp01(rgb[1]) * 255.0f + 0.5f);
            row[bi] = static_cast<uint8_t>(clamp01(rgb[2]) * 255.0f + 0.5f);
        }
    }
}

} // namespace vxm
