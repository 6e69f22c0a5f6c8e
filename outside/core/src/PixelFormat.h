#pragma once
// Pixel-format facts and the argument checks every entry point shares.
// Images are interleaved; a fourth sample (alpha) is read past and never
// written. Working values inside the core are red, green, blue.

#include <cstddef>
#include <cstdint>

#include "VexmoorCore.h"

namespace vxm {

struct Format {
    bool is16 = false;
    bool bgr = false;
    int channels = 3; // 3 or 4 samples per pixel
    int bytesPerPixel() const { return channels * (is16 ? 2 : 1); }
    int redIndex() const { return bgr ? 2 : 0; }
    int blueIndex() const { return bgr ? 0 : 2; }
};

// False for an unknown format code.
bool formatFromCode(int32_t code, Format* out);

// True when the image can be read: known format, pixels, positive size and
// a stride that holds a row (aligned to the sample size for 16 bits).
bool validImage(const VXMIMAGE* image, Format* fmt = nullptr);

inline const uint8_t* rowPtr(const VXMIMAGE& image, int y) { return image.pixels + static_cast<ptrdiff_t>(image.stride) * y; }
inline uint8_t* rowPtrMut(const VXMIMAGE& image, int y) { return image.pixels + static_cast<ptrdiff_t>(image.stride) * y; }

// Row conversion to and from interleaved float red, green, blue in 0..1.
void readRowRGB(const uint8_t* row, int width, const Format& fmt, float* rgb);
void writeRowRGB(uint8_t* row, int width, const Format& fmt, const float* rgb);

} // namespace vxm
