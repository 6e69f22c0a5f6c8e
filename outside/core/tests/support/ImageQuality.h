#pragma once
// Known degradations of a photograph, the per-channel levels stretch used
// as a baseline, and the differences measured against the original.

#include <cmath>
#include <cstdint>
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

// A made-up picture from a function linearAt(x, y, rgb) giving the linear
// red, green, blue of each pixel, encoded to sRGB (above 1 clips).
template <typename F>
Rgb8 fromLinear(int width, int height, F linearAt)
{
    Rgb8 image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double rgb[3] = {0, 0, 0};
            linearAt(x, y, rgb);
            uint8_t* p = &image.pixels[3 * (size_t(y) * width + x)];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::lround(255.0 * linearToSrgb(rgb[c])));
        }
    return image;
}

// The photograph under a light: each channel times its gain in linear light.
Rgb8 underLight(const Rgb8& image, const double gain[3]);

// Mean CIEDE2000 difference (sRGB, D65) and PSNR in dB over all samples.
double meanDeltaE2000(const Rgb8& a, const Rgb8& b);
double psnr(const Rgb8& a, const Rgb8& b);

} // namespace vxmtest
