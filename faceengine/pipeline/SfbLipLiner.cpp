/*
 * Tints a thin band along the lips of each eligible face. SfbLipLinerPass builds one set of colour
 * tables for the run and hands them to lineFace, which paints and blurs a reduced whole-image mask
 * and then applies the tables through it. The reduction factor ties the steps together: mask size,
 * band thickness and blur box are all computed from the same f.
 */
#include "SfbLipLiner.h"

#include <algorithm>
#include <cstring>

#include "SfbBoxBlur.h"
#include "SfbLipContourBand.h"
#include "SfbLutKernels.h"
#include "SfbMaskReduction.h"

namespace {

int32_t even(int64_t v)
{
    return int32_t(v) & ~1;
}

SfbResult lineFace(SfbCore* core, const SfbFaceRegions& region, const uint8_t* tableY, const uint8_t* tableCb,
    const uint8_t* tableCr)
{
    const uint32_t W = core->image.width, H = core->image.height;
    const int32_t* p = region.coreFace.landmarks;
    const SfbMouthBounds mouth = SfbMouthWorkBox(p, int32_t(W), int32_t(H));
    SfbBox work = mouth.work;
    const uint32_t f = SfbMaskReductionFactor(W, H, SfbUpperLipExtent(p));
    // Either quotient below would be 0 and the mask would have no pixels.
    if (f > W || f > H)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbBox maskBox = SfbLipLinerMaskBox(mouth, f, W, H);
    GT_IMAGE mask;
    SfbResult r = SfbImageAlloc(core->allocator, &mask, W / f, H / f, GT_GREY8);
    if (r != SFB_OK)
        return r;
    // The painter writes only the 255 pixels, so the background must be 0 first; rows are cleared
    // one by one because they lie a stride apart.
    for (uint32_t y = 0; y < mask.height; ++y)
        std::memset(mask.planes[0].plane + int64_t(y) * mask.planes[0].stride, 0, mask.width);
    r = SfbPaintLipContourBand(core, p, f, SfbLipLinerThickness(p, f), &mask);
    if (r == SFB_OK)
        r = SfbBoxBlur(core, &mask, &maskBox, 3, 1);
    if (r == SFB_OK)
        r = SfbApplyLutsLumaWeighted(&core->image, &work, tableCr, tableCb, tableY, mask.planes[0].plane,
            int32_t(mask.width));
    SfbImageFree(core->allocator, &mask);
    return r;
}

} // namespace

// With f 2, x0 401 and width 203 the scaled start is 200 and the width 100; a fifth, 20, goes on
// each side, giving x 180 and width 140 if the image leaves room.
SfbBox SfbLipLinerMaskBox(const SfbMouthBounds& m, uint32_t f, uint32_t width, uint32_t height)
{
    const int64_t F = f;
    const int64_t xm = even(m.x0 / F), ym = even(m.y0 / F);
    const int64_t wm = even(std::max(m.width, 0) / F), hm = even(std::max(m.height, 0) / F);
    const int64_t dxm = wm / 5, dym = hm / 5;
    const int64_t x = std::max<int64_t>(0, xm - dxm), y = std::max<int64_t>(0, ym - dym);
    const int64_t w = std::min(int64_t(width / f) - x, wm + 2 * dxm);
    const int64_t h = std::min(int64_t(height / f) - y, hm + 2 * dym);
    return { even(x), even(y), even(w), even(h) };
}

uint32_t SfbLipLinerThickness(const int32_t* p, uint32_t f)
{
    const auto mean = [&](int a, int c) {
        return (int64_t(p[2 * a + c]) + p[2 * (a + 1) + c] + p[2 * (a + 2) + c]) / 3;
    };
    const int64_t dx = mean(34, 0) - mean(40, 0), dy = mean(34, 1) - mean(40, 1);
    // The squared distance is capped before it is narrowed to 32 bits. A distance of 96 at f 2
    // gives 96 / 12 / 2 = 4; anything under 12 f is raised to 1.
    const uint32_t d = SfbIsqrt32(uint32_t(std::min<int64_t>(dx * dx + dy * dy, UINT32_MAX)));
    return std::max<uint32_t>(1, d / 12 / std::max<uint32_t>(f, 1));
}

SfbResult SfbLipLinerPass(SfbCore* core)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    if (core->faceRegionCount == 0 || !core->faceRegions)
        return SFB_NOTHING_TO_DO;
    auto* list = static_cast<uint8_t*>(SfbAlloc(core->allocator, sizeof(kSfbMouthLandmarks)));
    if (!list)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memcpy(list, kSfbMouthLandmarks, sizeof(kSfbMouthLandmarks));
    uint8_t tableY[256], tableCb[256], tableCr[256];
    SfbBuildLipColourTables(core->feature2000Strength, core->settings.liplinerColour, tableY, tableCb, tableCr);
    // Starting at 97 lets the first lined face replace it, and a run where no face is eligible
    // returns it.
    SfbResult status = SFB_NOTHING_TO_DO;
    for (int32_t i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& region = core->faceRegions[i];
        if (SfbLipFaceEligible(region, false))
            status = SfbLipStatusAfterFace(status, lineFace(core, region, tableY, tableCb, tableCr));
    }
    SfbFree(core->allocator, list);
    return status;
}
