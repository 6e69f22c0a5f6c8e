// Writes the colour effects' curve bank and chroma maps: the curves known
// at points as monotone piecewise-cubic (Fritsch-Carlson) interpolations,
// the maps as the projection of every chroma onto one axis.

#include <cmath>
#include <cstdio>
#include <vector>

#include "SfbEffectCurvePoints.h"

namespace {

using namespace sfbeffects;

std::vector<int> interpolate(const int* ys)
{
    double h[kPointCount - 1], delta[kPointCount - 1], m[kPointCount];
    for (int i = 0; i + 1 < kPointCount; ++i) {
        h[i] = kPointX[i + 1] - kPointX[i];
        delta[i] = (ys[i + 1] - ys[i]) / h[i];
    }
    m[0] = delta[0];
    m[kPointCount - 1] = delta[kPointCount - 2];
    for (int i = 1; i + 1 < kPointCount; ++i) {
        if (delta[i - 1] * delta[i] <= 0) {
            m[i] = 0;
        } else {
            const double w1 = 2 * h[i] + h[i - 1], w2 = h[i] + 2 * h[i - 1];
            m[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i]);
        }
    }
    for (int i = 0; i + 1 < kPointCount; ++i) {
        if (delta[i] == 0) {
            m[i] = m[i + 1] = 0;
        }
    }
    std::vector<int> out(256);
    for (int x = 0; x < 256; ++x) {
        int i = 0;
        while (i + 2 < kPointCount && x > kPointX[i + 1])
            ++i;
        const double t = (x - kPointX[i]) / h[i];
        const double t2 = t * t, t3 = t2 * t;
        const double v = (2 * t3 - 3 * t2 + 1) * ys[i] + (t3 - 2 * t2 + t) * h[i] * m[i]
            + (-2 * t3 + 3 * t2) * ys[i + 1] + (t3 - t2) * h[i] * m[i + 1];
        const long r = std::lround(v);
        out[size_t(x)] = int(r < 0 ? 0 : r > 255 ? 255 : r);
    }
    return out;
}

int clamp8(double v)
{
    const long r = std::lround(v);
    return int(r < 0 ? 0 : r > 255 ? 255 : r);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.cpp\n", argv[0]);
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Written by sfb_effect_tables_gen; do not edit.\n#include \"SfbColourEffects.h\"\n\n");
    std::fprintf(out, "const uint8_t SfbEffectCurves[%d][256] = {\n", kCurveCount);
    for (int c = 0; c < kCurveCount; ++c) {
        std::vector<int> curve(256);
        if (ClosedForm(c, 0) >= 0) {
            for (int x = 0; x < 256; ++x)
                curve[size_t(x)] = ClosedForm(c, x);
        } else {
            for (const PointCurve& p : kPointCurves)
                if (p.curve == c)
                    curve = interpolate(p.y);
        }
        std::fprintf(out, "    {");
        for (int x = 0; x < 256; ++x)
            std::fprintf(out, "%s%d,", x % 32 ? "" : "\n        ", curve[size_t(x)]);
        std::fprintf(out, "\n    },\n");
    }
    std::fprintf(out, "};\n\n");

    const double a = kAxisDegrees * M_PI / 180.0;
    const double wu = std::cos(a), wv = -std::sin(a);
    std::fprintf(out, "const uint8_t SfbEffectChromaMap[2][65536] = {\n");
    for (int component = 0; component < 2; ++component) {
        std::fprintf(out, "    {");
        for (int i = 0; i < 65536; ++i) {
            const int u = i >> 8, v = i & 255;
            const double p = (u - 128) * wu + (v - 128) * wv;
            const double value = kAxisCentre + kAxisGain * p * (component == 0 ? wu : wv);
            std::fprintf(out, "%s%d,", i % 32 ? "" : "\n        ", clamp8(value));
        }
        std::fprintf(out, "\n    },\n");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
