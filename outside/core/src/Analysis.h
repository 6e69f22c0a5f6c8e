#pragma once
// VXM_Calc's measurements: the analysis copy, tone, colour cast, noise,
// skin, faces and clip-art descriptors.

#include "Engine.h"
#include "PixelFormat.h"
#include "Profile.h"

namespace vxm {

struct NoiseEstimate {
    float luma = 0; // standard deviation in 8-bit levels
    float chroma = 0;
    bool valid = false;
};

// Noise of an image at its own resolution, from a grid of small blocks;
// threads > 1 shares the rows of blocks between the core's threads.
NoiseEstimate estimateNoise(const VXMIMAGE& image, const Format& fmt, int threads = 1);

// Fills a new profile; never returns null (errors are in its header).
Profile* analyse(const VXMIMAGE& image, const Format& fmt, uint32_t features, int iso, Engine* engine);

} // namespace vxm
