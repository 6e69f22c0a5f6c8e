/*
 * Maps aspect-ratio choices to width / height numbers and back through one table of fixed ratios
 * that all three public functions search.
 */
#include "CropWidgetUtils.h"

#include <cmath>

namespace {

struct FixedRatio {
    AspectRatio choice;
    int width;
    int height;
};

// In the order realToAspectRatio tries them.
const FixedRatio kFixedRatios[] = {
    { Ratio16x10, 16, 10 },
    { Ratio16x9, 16, 9 },
    { Ratio7x5, 7, 5 },
    { Ratio5x4, 5, 4 },
    { Ratio4x3, 4, 3 },
    { Ratio3x2, 3, 2 },
    { Ratio1x1, 1, 1 },
    { Ratio2x3, 2, 3 },
    { Ratio3x4, 3, 4 },
    { Ratio4x5, 4, 5 },
    { Ratio5x7, 5, 7 },
    { Ratio9x16, 9, 16 },
    { Ratio10x16, 10, 16 },
};

const FixedRatio* fixedRatio(AspectRatio ratio)
{
    for (const FixedRatio& fixed : kFixedRatios) {
        if (fixed.choice == ratio)
            return &fixed;
    }
    return nullptr;
}

// Relative comparison: the difference may be at most 1e-12 of the smaller magnitude, which absorbs
// division rounding but keeps 1.5 and 1.5001 apart. Against zero only an exact match passes.
bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

namespace CropWidgetUtils {

double aspectRatioToReal(AspectRatio ratio, const QSizeF& imageSize)
{
    if (ratio == Original) {
        if (imageSize.width() <= 0 || imageSize.height() <= 0)
            return 1.0;
        return imageSize.width() / imageSize.height();
    }
    if (const FixedRatio* fixed = fixedRatio(ratio))
        return double(fixed->width) / double(fixed->height);
    return -1;
}

AspectRatio realToAspectRatio(double ratio, const QSizeF& imageSize)
{
    // Tested before the table, so 1.5 on a 6000 x 4000 image gives Original, not Ratio3x2. A 0 x 0
    // size makes the quotient NaN, which matches nothing, and the table is searched next.
    if (nearlyEqual(ratio, imageSize.width() / imageSize.height()))
        return Original;
    for (const FixedRatio& fixed : kFixedRatios) {
        if (nearlyEqual(ratio, double(fixed.width) / double(fixed.height)))
            return fixed.choice;
    }
    return FreeResize;
}

QPair<int, int> aspectRatioToHeadRatio(AspectRatio ratio)
{
    if (const FixedRatio* fixed = fixedRatio(ratio))
        return { fixed->width, fixed->height };
    return { 5, 4 };
}

} // namespace CropWidgetUtils
