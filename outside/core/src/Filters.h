#pragma once
// Neighbourhood steps of the core: edge-preserving noise removal and
// unsharp masking. Both work in place on bands of rows (Bands.h).

#include "PixelFormat.h"

namespace vxm {

struct NoiseSettings {
    float sigmaLuma = 0; // measured noise, 8-bit levels
    float sigmaChroma = 0;
    float strength = 1; // 0.2 .. 2.5
    float detail = 0.15f; // share of the removed luma detail given back, 0 .. 0.6
};

void removeNoise(const VXMIMAGE& image, const Format& fmt, const NoiseSettings& s, int threads);

// Unsharp mask on luminance: amount in percent, threshold in 8-bit levels,
// radius as the blur's standard deviation in pixels.
void unsharpMask(const VXMIMAGE& image, const Format& fmt, float amount, float threshold, float radius, int threads);

// Mean absolute Laplacian of luminance on a grey copy; a measure of sharpness.
float sharpnessOf(const VXMIMAGE& image, const Format& fmt, float* edgeDensity);

} // namespace vxm
