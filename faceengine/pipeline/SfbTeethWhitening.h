#pragma once
// Teeth whitening: three 256-entry tables from the strength, applied under
// a soft teeth mask made at a power-of-two sampling step, and the pass that
// finds each face's teeth and whitens them.

#include <cstdint>

#include "SfbCore.h"

// The target curves of luma, Cb and Cr at full strength.
extern const uint8_t kSfbTeethCurveY[256];
extern const uint8_t kSfbTeethCurveU[256];
extern const uint8_t kSfbTeethCurveV[256];

// T[k] = (k (256 - s) + f[k] s) / 256 for each of the three curves.
void SfbBuildTeethTables(int32_t strength, uint8_t* tableY, uint8_t* tableU, uint8_t* tableV);

// v moved toward table value t by weight q (0..255): v + floor((t - v) q / 256).
inline uint8_t SfbTeethBlend(uint8_t v, uint8_t t, int32_t q)
{
    return uint8_t(v + (((int32_t(t) - int32_t(v)) * q) >> 8));
}

// Applies the tables inside box (full-scale pixels, the mask's rectangle
// times step) under mask, a GT_GREY8 image of box / step: at step 1 each
// sample takes its own mask byte, above it the bilinear weight between
// cell corners, the last row of cells reusing the pair of mask rows above
// it. The tables may be consumed (the step-1 kernels keep them, later
// kernels need not): build them per call. 0; -4 for a box outside the image, an empty box,
// no mask or an image without size or planes; -6 for another format.
SfbResult SfbApplyTeethTables(GT_IMAGE* image, const SfbBox& box, int32_t step, const GT_IMAGE* mask,
    uint8_t* tableY, uint8_t* tableU, uint8_t* tableV);

// The sampling step for an image whose long side is longSide: 1 up to 1535,
// then the power of two nearest to round(long side / 1024), the lower on a tie.
int32_t SfbTeethSamplingStep(int32_t width, int32_t height);

// The blur window of a rotated teeth map whose longer side is size: odd,
// at least 5, about size / 18.
uint32_t SfbTeethBlurWindow(int32_t size);

// One face: 0 whitened, 97 skipped, anything else a hard error.
SfbResult SfbWhitenFaceTeeth(SfbCore* core, const SfbFaceRegions* region);

// Every region in order; writes the feature's status into the report.
// Nothing at all when the teeth strength is 0.
void SfbTeethWhiteningPass(SfbCore* core);
