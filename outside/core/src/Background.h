#pragma once
// Background balancing: measure the colour of a plain background, find the
// background as a mask, and move it toward a target colour.

#include "PixelFormat.h"

namespace vxm {

struct BGProfile {
    static constexpr uint32_t kMagic = 0x56584D42; // "VXMB"
    uint32_t magic = kMagic;
    bool measured = false;
    double rgb[3] = {0, 0, 0}; // 8-bit levels
};

BGProfile* bgProfileFromHandle(void* handle);

// The dominant colour of the image's border (8-bit levels).
bool measureBackground(const VXMIMAGE& image, const Format& fmt, double rgb[3]);

// Background mask: 255 where the colour is within `tolerance` levels of the
// border colour and connected to the border; softened by `passes`.
bool backgroundMask(const VXMIMAGE& image, const Format& fmt, int tolerance, int feather, int passes, bool smooth,
    uint8_t* mask, int threads);

void backgroundApply(const VXMIMAGE& image, const Format& fmt, const uint8_t* mask, int exposure, int tolerance,
    int background, int foreground, const int target[3], const double measured[3], int threads);

} // namespace vxm
