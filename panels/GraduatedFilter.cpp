/*
 * Converts between the whole-number controls of a graduated filter and the floating-point mask
 * that describes it. fillParamsMaskFromUI() builds a mask for one layer, and controlsFromMask()
 * derives bounded control values from a mask, with defaults for what is not finite.
 * maskForSecondLayer() uses both: it reads the size from the first mask and builds the matching
 * second band from it.
 */
#include "GraduatedFilter.h"

#include <algorithm>
#include <cmath>

#include <QtGlobal>

namespace GraduatedFilter {

// Does not clamp, and either range may run backwards: (1, 0, 0, 100, 0.25) gives 75. The two
// source ends must differ, or it divides by zero.
float scaleLinearly(float srcLow, float dstLow, float srcHigh, float dstHigh, float value)
{
    return (dstHigh - dstLow) * (value - srcLow) / (srcHigh - srcLow) + dstLow;
}

void fillParamsMaskFromUI(VXMMask* mask, int layer, bool radial, int shape, int size, int feather,
                          int rotation, float centerX, float centerY, int strength)
{
    if (!mask)
        return;
    mask->centerX = centerX;
    mask->centerY = centerY;
    mask->transparency = float(strength) / -100.0f + 1.0f;
    mask->radius = 0.0f;
    if (radial) {
        mask->type = 2;
        mask->invert = (layer == 2);
        // Shape becomes a width to height ratio between 0.1 and 10: 50 gives 5.5, 0 gives 1 and
        // -50 gives 0.55.
        const float factor = shape >= 0 ? 9.0f : -0.9f;
        const float h = factor * float(std::abs(shape)) / 100.0f + 1.0f;
        const float r = float(size) * 1.9f / 200.0f + 0.1f;
        // Chosen so that width and height have the ratio h and their squares add up to r squared;
        // shape thus never changes the size. Size 100 gives r 1.05, and with shape 0 both sides
        // are about 0.742.
        const float g = float(double(r) / std::sqrt(double(h) * double(h) + 1.0));
        mask->width = h * g;
        mask->height = g;
    } else {
        mask->width = 0.0f;
        mask->invert = false;
        float base;
        if (layer == 1) {
            mask->type = 3;
            base = 1.0f - centerY;
        } else {
            mask->type = 4;
            base = centerY;
        }
        // Works out as base * size / 200: with centerY 0.4, layer 1 has base 0.6, and size 100
        // gives a height of 0.3.
        mask->height = (0.0f - base) * (200.0f - float(size)) / 200.0f + base;
    }
    mask->feather = float(feather) / 100.0f;
    mask->angle = float(rotation);
}

namespace {

// A control value: the default when not finite, else within [low, high]
// and rounded half up.
int rounded(float value, int low, int high, int fallback)
{
    // Tested before the conversion, because turning a NaN into an int is undefined.
    if (!std::isfinite(value))
        return fallback;
    return qRound(std::min(float(high), std::max(float(low), value)));
}

float unit(float value)
{
    return std::isfinite(value) ? std::min(1.0f, std::max(0.0f, value)) : 0.5f;
}

}  // namespace

Controls controlsFromMask(const VXMMask& mask)
{
    Controls c;
    c.radial = mask.type == 2;
    c.feather = rounded(mask.feather * 100.0f, 0, 100, 50);
    // The fraction is cut off here, not rounded: 12.7 shows as 12.
    c.rotation = std::isfinite(mask.angle) ? int(std::min(90.0f, std::max(-90.0f, mask.angle))) : 0;
    c.strength = rounded(scaleLinearly(1.0f, 0.0f, 0.0f, 100.0f, mask.transparency), 0, 100, 100);
    c.centerX = unit(mask.centerX);
    c.centerY = unit(mask.centerY);

    // Geometry that is not finite shows the default size and shape; large
    // finite values are bounded first so that no square overflows.
    const auto bounded = [](float value) { return std::min(1e6f, std::max(-1e6f, value)); };
    float size = 100.0f;
    float shape = 0.0f;
    if (c.radial) {
        if (std::isfinite(mask.width) && std::isfinite(mask.height)) {
            const float width = bounded(mask.width);
            const float height = bounded(mask.height);
            const float r = std::sqrt(height * height + width * width);
            size = scaleLinearly(0.1f, 0.0f, 2.0f, 200.0f, r);
            // Without two positive sides there is no usable ratio; q is then 1, which gives shape
            // 0.
            const bool positive = height > 0.0f && width > 0.0f;
            const float q = positive ? width / height : 1.0f;
            // Undoes the two branches of the shape formula: a ratio of 5.5 gives 50 and 0.55 gives
            // -50.
            if (positive && q > 1.0f)
                shape = scaleLinearly(1.0f, 0.0f, 10.0f, 100.0f, q);
            else
                shape = -scaleLinearly(0.1f, 100.0f, 1.0f, 0.0f, q);
        }
    } else if (std::isfinite(mask.height)) {
        float base = c.centerY;
        float divisor = 1.0f;
        if (mask.type == 3) {
            base = 1.0f - c.centerY;
            divisor = base;
        }
        // A band at the very bottom has no length to measure against.
        if (divisor != 0.0f)
            size = 200.0f - scaleLinearly(0.0f, 0.0f, divisor, 200.0f, base - bounded(mask.height));
    }
    c.size = rounded(size, 0, 200, 100);
    c.shape = rounded(shape, -100, 100, 0);
    return c;
}

bool isFinite(const VXMMask& mask)
{
    for (float value : { mask.centerX, mask.centerY, mask.width, mask.height, mask.radius, mask.feather, mask.angle,
                         mask.transparency })
        if (!std::isfinite(value))
            return false;
    return true;
}

void maskForSecondLayer(const VXMMask& first, VXMMask* second)
{
    if (!second)
        return;
    if (first.type == 2) {
        *second = first;
        // The same ellipse serves both layers; the second one covers the other side of it.
        second->invert = true;
        return;
    }
    if (first.type == 0) {
        *second = first;
        return;
    }
    // The bottom band's own length for the size the panel shows; the rest
    // as in mask 1.
    const Controls c = controlsFromMask(first);
    fillParamsMaskFromUI(second, 2, false, c.shape, c.size, c.feather, c.rotation, c.centerX, c.centerY, c.strength);
    // The controls were rounded to whole numbers, so the exact values are copied back: a feather
    // of 0.333 would otherwise become 0.33 and differ between the two masks.
    second->centerX = first.centerX;
    second->centerY = first.centerY;
    second->feather = first.feather;
    second->angle = first.angle;
    second->transparency = first.transparency;
}

}  // namespace GraduatedFilter
