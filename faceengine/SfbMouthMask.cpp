#include "SfbMouthMask.h"

#include <algorithm>
#include <cstring>

#include "SfbBoxBlur.h"
#include "SfbCore.h"
#include "SfbCurves.h"
#include "SfbMaskReduction.h"
#include "SfbRegionMeasure.h"

namespace {

constexpr int kLandmarkSlots = 250;

struct Spline {
    int64_t xs[8];
    int64_t ys[8];
    int64_t y2[8];
    int32_t n;
};

} // namespace

int32_t SfbMouthMaskFactor(uint32_t width, uint32_t height, int32_t bw, int32_t bh)
{
    return int32_t(SfbMaskReductionFactor(width, height, uint32_t(std::max({ bw, bh, 0 }))));
}

SfbResult SfbBuildMouthMask(SfbCore* core, const SfbFaceRegions* face, const uint8_t* pointNumbers,
    uint8_t pointCount, GT_IMAGE* mask)
{
    if (!core || !core->allocator || !face || !face->coreFace.landmarks || !pointNumbers || !mask)
        return SFB_ERR_INVALID_ARGUMENT;
    const int listed = std::max<int>(pointCount, 1);
    for (int i = 0; i < listed; ++i)
        if (pointNumbers[i] >= kLandmarkSlots)
            return SFB_ERR_INVALID_ARGUMENT;
    const int32_t* p = face->coreFace.landmarks;
    const auto X = [&](int i) { return p[2 * i]; };
    const auto Y = [&](int i) { return p[2 * i + 1]; };

    int32_t xmin = X(32), xmax = X(32), ymin = Y(32), ymax = Y(32);
    for (int i = 33; i <= 38; ++i) {
        xmin = std::min(xmin, X(i));
        xmax = std::max(xmax, X(i));
        ymin = std::min(ymin, Y(i));
        ymax = std::max(ymax, Y(i));
    }
    const int32_t bw = xmax - xmin, bh = ymax - ymin;
    const int32_t W = int32_t(core->image.width), H = int32_t(core->image.height);
    const int32_t f = SfbMouthMaskFactor(core->image.width, core->image.height, bw, bh);
    if (f > core->sourceWidth || f > core->sourceHeight)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t Mw = core->sourceWidth / f, Mh = core->sourceHeight / f;

    int32_t lx = X(pointNumbers[0]), hx = lx, ly = Y(pointNumbers[0]), hy = ly;
    for (int i = 1; i < listed; ++i) {
        lx = std::min(lx, X(pointNumbers[i]));
        hx = std::max(hx, X(pointNumbers[i]));
        ly = std::min(ly, Y(pointNumbers[i]));
        hy = std::max(hy, Y(pointNumbers[i]));
    }
    const auto even = [](int32_t v) { return v & ~1; };
    const int32_t x0 = std::max(lx, 0), y0 = std::max(ly, 0);
    const int32_t x0m = even(x0 / f), y0m = even(y0 / f);
    const int32_t wm = even((std::min(W, hx) - x0 + 1) / f), hm = even((std::min(H, hy) - y0 + 1) / f);
    const int32_t mx = wm / 5, my = hm / 5;
    SfbBox blur;
    blur.x = even(std::max(x0m - mx, 0));
    blur.y = even(std::max(y0m - my, 0));
    blur.width = even(std::min(Mw - blur.x, wm + 2 * mx));
    blur.height = even(std::min(Mh - blur.y, hm + 2 * my));

    std::memset(mask, 0, sizeof(*mask));
    auto* pixels = static_cast<uint8_t*>(SfbAlloc(core->allocator, uint32_t(Mw) * uint32_t(Mh)));
    if (!pixels)
        return SFB_ERR_OUT_OF_MEMORY;
    mask->format = GT_GREY8;
    mask->width = uint32_t(Mw);
    mask->height = uint32_t(Mh);
    mask->planes[0].stride = Mw;
    mask->planes[0].plane = pixels;
    std::memset(pixels, 0, size_t(Mw) * size_t(Mh));

    const bool horizontal = bw > bh;
    const auto along = [&](int i) { return int64_t((horizontal ? X(i) : Y(i)) / f); };
    const auto across = [&](int i) { return int64_t((horizontal ? Y(i) : X(i)) / f); };
    static const int kSets[4][7] = { { 32, 33, 34, 35, 36, 37, 38 }, { 32, 43, 42, 41, 40, 39, 38 },
        { 32, 62, 63, 64, 38, -1, -1 }, { 32, 65, 66, 67, 38, -1, -1 } };
    Spline sets[4];
    for (int s = 0; s < 4; ++s) {
        Spline& sp = sets[s];
        sp.n = 0;
        for (int k = 0; k < 7 && kSets[s][k] >= 0; ++k) {
            ++sp.n;
            sp.xs[sp.n] = along(kSets[s][k]);
            sp.ys[sp.n] = across(kSets[s][k]);
        }
        SfbPrepareSplinePoints(sp.xs, sp.ys, sp.n);
    }
    for (Spline& sp : sets)
        if (SfbSplineSetup(core, sp.xs, sp.ys, sp.n, sp.y2) != SFB_OK)
            return SFB_ERR_OUT_OF_MEMORY;

    // Scan lines run across the mouth: columns for a horizontal mouth.
    const int32_t lines = horizontal ? Mw : Mh;
    const int32_t size = horizontal ? Mh : Mw;
    const bool upperFirst = horizontal ? X(32) < X(38) : Y(32) > Y(38);
    const auto value = [&](const Spline& sp, int64_t c) {
        return std::min(std::max(SfbSplineEvaluate(sp.xs, sp.ys, sp.y2, sp.n, c), 1), size - 2);
    };
    const auto fill = [&](int32_t line, int32_t from, int32_t to) {
        from = std::max(from, 0);
        to = std::min(to, size - 1);
        for (int32_t q = from; q <= to; ++q) {
            const size_t at = horizontal ? size_t(q) * size_t(Mw) + size_t(line) : size_t(line) * size_t(Mw) + size_t(q);
            pixels[at] = 255;
        }
    };
    const Spline& outerUpper = sets[0];
    const int64_t first = std::max<int64_t>(outerUpper.xs[1], 0);
    const int64_t last = std::min<int64_t>(outerUpper.xs[outerUpper.n], lines - 1);
    for (int64_t c = first; c <= last && size >= 3; ++c) {
        const int32_t ou = value(sets[0], c), ol = value(sets[1], c);
        const int32_t iu = value(sets[2], c), il = value(sets[3], c);
        const int32_t o1 = upperFirst ? ou : ol, o2 = upperFirst ? ol : ou;
        const int32_t i1 = upperFirst ? iu : il, i2 = upperFirst ? il : iu;
        if (i1 == i2) {
            fill(int32_t(c), o1, o2 - 1);
        } else {
            fill(int32_t(c), o1, i1 - 2);
            fill(int32_t(c), i2 + 1, o2 - 1);
        }
    }
    return SfbBoxBlur(core, mask, &blur, 3, 2);
}
