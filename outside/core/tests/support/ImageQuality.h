#pragma once
// Known degradations of a photograph, the per-channel levels stretch used
// as a baseline, and the differences measured against the original.

#include <string>
#include <vector>

#include "PhotoIO.h"

namespace vxmtest {

enum class Degradation {
    None,
    Under,
    Over,
    Flat,
    Warm,
    Cool,
    Green,
    Noise,
    OverMild, // +0.7 stop, little clipping
    Tungsten, // red/blue 2.5 times too high
    Shade, // red/blue 2.5 times too low
    Fluorescent, // strongly green
    UnderWarm, // -1.3 stops under a warm light
};

struct DegradationInfo {
    Degradation kind;
    const char* name;
};

const std::vector<DegradationInfo>& allDegradations(); // without None
// All of the above and the strong casts, mild over-exposure and mixed faults.
const std::vector<DegradationInfo>& widerDegradations();

// The photograph degraded in a known way (deterministic).
Rgb8 degrade(const Rgb8& original, Degradation kind);

// Per-channel stretch of the 1st to the 99th percentile to 0..255.
Rgb8 levelsStretch(const Rgb8& image);

// sRGB's transfer curves, values 0..1 (the encoding clamps first).
double srgbToLinear(double v);
double linearToSrgb(double v);

// The photograph under a light: each channel times its gain in linear light.
Rgb8 underLight(const Rgb8& image, const double gain[3]);

// Mean CIEDE2000 difference (sRGB, D65) and PSNR in dB over all samples.
double meanDeltaE2000(const Rgb8& a, const Rgb8& b);
double psnr(const Rgb8& a, const Rgb8& b);

} // namespace vxmtest
