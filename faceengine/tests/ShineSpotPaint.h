#pragma once
// Shine and red spots painted on a photograph of the astronaut, at the
// places of her measured face in the 512 x 512 photograph.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "PhotoIO.h"

namespace sfbtest {

struct Spot {
    double x, y; // image pixels of the 512 photograph
};

// Spots on the cheeks and the chin, shine on the forehead and the nose tip.
const Spot kSpots[] = { { 192, 115 }, { 200, 124 }, { 252, 115 }, { 244, 124 }, { 214, 162 }, { 234, 162 },
    { 219, 170 }, { 229, 170 } };
const Spot kShine[] = { { 224, 83 }, { 225, 124 } };
// Shine spread, share of the way to white at its centre, spot radius.
inline double shineSigma(double faceWidth)
{
    return 0.04 * faceWidth;
}
constexpr double kShineAmount = 0.9;
inline double spotRadius(double faceWidth)
{
    return std::max(2.0, 0.02 * faceWidth);
}

// A soft white blob: luma toward 235, chroma toward neutral.
inline void paintShine(vxmtest::Rgb8* rgb, double cx, double cy, double sigma, double amount)
{
    const int x0 = std::max(0, int(cx - 3 * sigma)), x1 = std::min(rgb->width - 1, int(cx + 3 * sigma) + 1);
    const int y0 = std::max(0, int(cy - 3 * sigma)), y1 = std::min(rgb->height - 1, int(cy + 3 * sigma) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 > 9 * sigma * sigma)
                continue;
            const double g = amount * std::exp(-d2 / (2 * sigma * sigma));
            uint8_t* p = &rgb->pixels[size_t(3) * (size_t(y) * rgb->width + x)];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::lround(p[c] + (255 - p[c]) * g));
        }
}

// Discs with Cr + 10 and luma - 10 (BT.601 limited range in RGB terms).
// Redder spots (Cr + 20) lie outside this face's skin likelihood and are
// left alone by design.
inline void paintSpot(vxmtest::Rgb8* rgb, double cx, double cy, double radius)
{
    const double cr = 10, yy = 10;
    const double dR = -1.164 * yy + 1.596 * cr, dG = -1.164 * yy - 0.813 * cr, dB = -1.164 * yy;
    for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
        for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius)
                continue;
            uint8_t* p = &rgb->pixels[size_t(3) * (size_t(y) * rgb->width + x)];
            const double d[3] = { dR, dG, dB };
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::max(0.0, std::min(255.0, std::round(p[c] + d[c]))));
        }
}

} // namespace sfbtest
