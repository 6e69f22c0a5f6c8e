#include "GraduatedFilter.h"

#include <cmath>

namespace GraduatedFilter {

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
        const float factor = shape >= 0 ? 9.0f : -0.9f;
        const float h = factor * float(std::abs(shape)) / 100.0f + 1.0f;
        const float r = float(size) * 1.9f / 200.0f + 0.1f;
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
        mask->height = (0.0f - base) * (200.0f - float(size)) / 200.0f + base;
    }
    mask->feather = float(feather) / 100.0f;
    mask->angle = float(rotation);
}

}  // namespace GraduatedFilter
