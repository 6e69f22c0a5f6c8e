#pragma once
// The colour effects' curves: closed forms and the curves known at eleven
// points, which the generator interpolates monotonically.

#include <cstdint>

namespace sfbeffects {

constexpr int kCurveCount = 26;
constexpr int kPointCount = 11;
constexpr int kPointX[kPointCount] = { 0, 16, 32, 64, 96, 128, 160, 192, 224, 240, 255 };

struct PointCurve {
    int curve;
    int y[kPointCount];
};

constexpr PointCurve kPointCurves[] = {
    { 7, { 0, 0, 0, 31, 73, 115, 157, 199, 241, 255, 255 } },
    { 8, { 0, 0, 13, 48, 82, 117, 152, 187, 221, 239, 255 } },
    { 9, { 35, 47, 58, 81, 105, 128, 151, 174, 197, 209, 220 } },
    { 12, { 0, 4, 8, 16, 47, 130, 193, 239, 248, 252, 254 } },
    { 13, { 0, 10, 19, 43, 88, 131, 171, 211, 240, 248, 254 } },
    { 14, { 0, 20, 41, 90, 97, 102, 107, 142, 212, 240, 254 } },
    { 15, { 0, 0, 3, 45, 86, 128, 170, 211, 253, 255, 255 } },
    { 16, { 0, 50, 73, 109, 139, 165, 190, 213, 235, 245, 255 } },
    { 17, { 0, 16, 32, 63, 95, 127, 159, 191, 224, 240, 255 } },
    { 18, { 0, 9, 19, 42, 69, 99, 133, 171, 212, 234, 255 } },
    { 19, { 51, 61, 70, 90, 109, 128, 147, 166, 186, 195, 204 } },
    { 20, { 0, 0, 2, 29, 60, 93, 129, 168, 212, 233, 254 } },
    { 21, { 0, 13, 27, 55, 84, 116, 148, 183, 219, 237, 254 } },
    { 22, { 20, 46, 62, 94, 122, 150, 177, 203, 230, 243, 254 } },
    { 23, { 0, 19, 38, 73, 100, 128, 160, 192, 224, 240, 255 } },
    { 24, { 0, 10, 20, 45, 87, 128, 160, 192, 224, 240, 255 } },
    { 25, { 0, 14, 28, 55, 89, 124, 160, 192, 224, 240, 255 } },
};

// Entry x of a closed-form curve; -1 for the curves given by points.
inline int ClosedForm(int curve, int x)
{
    switch (curve) {
    case 0: return x;
    case 1: return (235 * x + 127) / 255;
    case 2: return x > 20 ? x - 20 : 0;
    case 3: return 40 + (150 * x + 127) / 255;
    case 4: return 105;
    case 5: return 141;
    case 6: return 128;
    case 10: return 50 + (x + 1) / 2;
    case 11: return 70 + (x + 1) / 2;
    default: return -1;
    }
}

// The chroma remap's axis: degrees below the U axis, and its gain.
constexpr double kAxisDegrees = 35.6;
constexpr double kAxisGain = 2.4;
constexpr double kAxisCentre = 127.0;

} // namespace sfbeffects
