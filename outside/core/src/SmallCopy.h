#pragma once
// Small 8-bit red, green, blue copies of an image for measuring: area
// averaging, split between the core's worker threads.

#include <cstdint>
#include <vector>

#include "PixelFormat.h"

namespace vxm {

// Converts an image to an 8-bit red, green, blue copy (interleaved) whose
// long side is at most maxSide, each pixel the mean of the source area it
// covers. False when memory runs out.
bool makeSmallCopy(const VXMIMAGE& image, const Format& fmt, int maxSide, std::vector<uint8_t>* rgb, int* width,
    int* height, int threads = 1);

} // namespace vxm
