#pragma once
// sRGB transfer functions and small colour helpers used by analysis and
// correction. Values are 0..1.

#include <algorithm>
#include <cmath>

namespace vxm {

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

inline float srgbToLinear(float v)
{
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

inline float linearToSrgb(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

// Luma of encoded values (Rec. 709 weights).
inline float luma(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

// Weight 0..1 of how much a colour looks like skin, from its encoded
// red, green and blue: red above green above blue, with the hue of skin.
inline float skinWeight(float r, float g, float b)
{
    if (!(r > g && g > b) || r < 0.15f)
        return 0.0f;
    const float span = r - b;
    if (span < 0.04f)
        return 0.0f;
    const float hue = (g - b) / span; // 0 red .. 1 yellow
    const float sat = span / r;
    float w = 1.0f - std::fabs(hue - 0.5f) / 0.3f;
    if (w <= 0.0f)
        return 0.0f;
    if (sat > 0.75f)
        w *= std::max(0.0f, 1.0f - (sat - 0.75f) / 0.15f);
    if (sat < 0.12f)
        w *= sat / 0.12f;
    return clamp01(w);
}

// Sampled transfer tables for fast conversions.
struct TransferTables {
    float toLinear8[256];
    float toLinear16[4097]; // index v * 4096
    float toSrgb[4097]; // index linear * 4096
    TransferTables()
    {
        for (int i = 0; i < 256; ++i)
            toLinear8[i] = srgbToLinear(i / 255.0f);
        for (int i = 0; i <= 4096; ++i) {
            toLinear16[i] = srgbToLinear(i / 4096.0f);
            toSrgb[i] = linearToSrgb(i / 4096.0f);
        }
    }
    float decode(float v) const { return sample(toLinear16, v); }
    float encode(float v) const { return sample(toSrgb, v); }
    static float sample(const float* t, float v)
    {
        v = clamp01(v) * 4096.0f;
        int i = int(v);
        if (i >= 4096)
            return t[4096];
        const float f = v - float(i);
        return t[i] + (t[i + 1] - t[i]) * f;
    }
};

const TransferTables& transfer();

} // namespace vxm
