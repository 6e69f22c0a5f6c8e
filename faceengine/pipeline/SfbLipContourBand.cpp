/*
 * Paints a band of 255 just inside the lip outline, following splines through the upper and lower
 * contour landmarks. The contours are scaled to the mask and expressed along the mouth's longer
 * axis, then walked one position at a time while strips are stamped inward from both curves. Other
 * mask pixels keep their values.
 */
#include "SfbLipContourBand.h"

#include <algorithm>

#include "SfbCurves.h"
#include "SfbRegionMeasure.h"

namespace {

// Element 0 is left unused, as the spline routines are given points numbered from 1. q is filled
// by the setup and read by the evaluation.
struct Curve {
    int64_t k[8]; // knots 1 .. 7
    int64_t v[8];
    int64_t q[8];
};

// Both lists run from corner 32 to corner 38, so the two curves share their ends and one range of
// positions covers both.
const int kUpper[7] = { 32, 33, 34, 35, 36, 37, 38 };
const int kLower[7] = { 32, 43, 42, 41, 40, 39, 38 };

} // namespace

SfbResult SfbPaintLipContourBand(SfbCore* core, const int32_t* p, uint32_t factor, uint32_t thickness,
    GT_IMAGE* mask)
{
    if (!core || !p || !mask || !mask->planes[0].plane || factor == 0 || thickness == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const auto X = [&](int i) { return p[2 * i]; };
    const auto Y = [&](int i) { return p[2 * i + 1]; };
    int64_t lx = X(32), hx = lx, ly = Y(32), hy = ly;
    for (int i = 33; i <= 38; ++i) {
        lx = std::min<int64_t>(lx, X(i));
        hx = std::max<int64_t>(hx, X(i));
        ly = std::min<int64_t>(ly, Y(i));
        hy = std::max<int64_t>(hy, Y(i));
    }
    // Taking the longer extent as the knot axis lets a steeply turned mouth still be described by
    // one value per position. An extent of 60 by 12 uses x, 12 by 60 uses y.
    const bool wide = hx - lx > hy - ly;
    const int64_t f = factor;
    Curve upper, lower;
    const auto fill = [&](Curve& c, const int* order) {
        for (int n = 0; n < 7; ++n) {
            const int64_t x = X(order[n]) / f, y = Y(order[n]) / f;
            c.k[n + 1] = wide ? x : y;
            c.v[n + 1] = wide ? y : x;
        }
        // The walk below runs from knot 1 up to knot 7, so it depends on the knots ascending,
        // whichever way the mouth faces.
        SfbPrepareSplinePoints(c.k, c.v, 7);
    };
    fill(upper, kUpper);
    fill(lower, kLower);
    SfbResult r = SfbSplineSetup(core, upper.k, upper.v, 7, upper.q);
    if (r == SFB_OK)
        r = SfbSplineSetup(core, lower.k, lower.v, 7, lower.q);
    if (r != SFB_OK)
        return r;

    const int64_t Wm = mask->width, Hm = mask->height;
    const int64_t stride = mask->planes[0].stride;
    uint8_t* pixels = mask->planes[0].plane;
    // Along: the knot axis; across: the curves' values.
    const int64_t alongSize = wide ? Wm : Hm, acrossSize = wide ? Hm : Wm;
    // The values are clamped to 1..acrossSize - 2, a range that is empty below 3.
    if (acrossSize < 3)
        return SFB_OK;
    // Picks the curve with the smaller across values as first, so that b - a comes out positive. A
    // mouth with 32 to the right of 38 is upside down, and its lower contour comes first.
    const bool upperFirst = wide ? X(32) < X(38) : Y(32) > Y(38);
    const Curve& first = upperFirst ? upper : lower;
    const Curve& second = upperFirst ? lower : upper;
    const int64_t t = thickness;
    const auto value = [&](const Curve& c, int64_t at) {
        const int64_t s = SfbSplineEvaluate(c.k, c.v, c.q, 7, at);
        return std::min(std::max<int64_t>(s, 1), acrossSize - 2);
    };
    // Writes across rows (or columns) [from, to) times along [start, start + t), clipped.
    const auto stamp = [&](int64_t from, int64_t to, int64_t start) {
        const int64_t a0 = std::max<int64_t>(start, 0), a1 = std::min(start + t, alongSize);
        for (int64_t c = std::max<int64_t>(from, 0); c < std::min(to, acrossSize); ++c)
            for (int64_t a = a0; a < a1; ++a)
                pixels[wide ? c * stride + a : a * stride + c] = 255;
    };
    // Positions whose runs cannot reach the mask are skipped.
    const int64_t begin = std::max(upper.k[1], -t), end = std::min(upper.k[7], alongSize + t);
    for (int64_t at = begin; at <= end; ++at) {
        const int64_t a = value(first, at), b = value(second, at);
        // Half the gap limits the depth, so the strips never cross. With a = 10, b = 30 and t = 6
        // they cover 10-15 and 24-29; with b = 17 the depth falls to 3, covering 10-12 and 14-16.
        // Near the corners it reaches 0 and nothing is drawn.
        const int64_t d = std::min(t, (b - a) / 2);
        if (d < 1)
            continue;
        // Centres the run by the depth, not the thickness: at depth 6 it starts 3 before the
        // position, at depth 3 only 1 before. Its length stays t.
        const int64_t start = at - (d >> 1);
        stamp(a, a + d, start);
        stamp(b - d, b, start);
    }
    return SFB_OK;
}
