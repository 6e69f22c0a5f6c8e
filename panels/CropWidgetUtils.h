#pragma once
// Translations between the crop panel's aspect-ratio choices (the indices
// of its combo box), width / height ratios and the integer ratio pairs of
// the automatic head crop. Pure functions.

#include <QPair>
#include <QSizeF>

enum AspectRatio {
    Original = 0,
    FreeResize = 1,
    Custom = 2,
    Ratio16x10 = 3,
    Ratio16x9 = 4,
    Ratio7x5 = 5,
    Ratio5x4 = 6,
    Ratio4x3 = 7,
    Ratio3x2 = 8,
    Ratio1x1 = 9,
    Ratio2x3 = 10,
    Ratio3x4 = 11,
    Ratio4x5 = 12,
    Ratio5x7 = 13,
    Ratio9x16 = 14,
    Ratio10x16 = 15,
};

namespace CropWidgetUtils {

// Width / height of the choice; Original is the image's own ratio (1.0 for
// an image without area); Free Resize, Custom and unknown values give -1.
double aspectRatioToReal(AspectRatio ratio, const QSizeF& imageSize);
// The choice a ratio matches, the image's own ratio first; Free Resize when
// none does. Never Custom.
AspectRatio realToAspectRatio(double ratio, const QSizeF& imageSize);
// (width part, height part) for the head crop; 5 : 4 where the choice has
// no fixed ratio.
QPair<int, int> aspectRatioToHeadRatio(AspectRatio ratio);

} // namespace CropWidgetUtils
