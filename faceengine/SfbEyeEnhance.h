#pragma once
// Eye enhancement: local luma contrast, a brightening luma curve and more
// saturated chroma over one eye, faded in by a soft weight that is full
// over the eye and falls off around it. Shared rules: SfbKernels.h.

#include "SfbKernels.h"

struct SfbCore;

// The luma brightening curve (0 and 255 fixed, mid-tones up to 13 higher).
extern const uint8_t SfbEyeLumaCurve[256];

// One eye of core->image, eyeBox in the workWidth x workHeight frame, at
// core->eyeEnhancementStrength. 0; 97 for a null box, a box outside the
// frame or an eye too small for the weight's reduction step (image
// untouched); -4 for an empty weight; -3 without memory; the kernels'
// codes otherwise (-6 for a format they do not serve).
SfbResult SfbEnhanceEye(SfbCore* core, const SfbBox* eyeBox);

// The geometry the stage derives from an eye box, for checking.
struct SfbEyeEnhanceGeometry {
    SfbBox grown; // image pixels, even width and height
    int32_t size; // larger side of the eye in image pixels
    int32_t margin;
    int32_t step; // reduction step c of the weight
    int32_t weightWidth;
    int32_t weightHeight;
    SfbBox inner; // the eye in weight pixels, one reduced margin in
    SfbBox filled; // full-weight rectangle in weight pixels (before the blur)
    int32_t d; // contrast parameter
};
// 0 with the geometry; 97 as the stage; -4 for an empty weight.
SfbResult SfbEyeEnhanceLayout(const SfbCore* core, const SfbBox* eyeBox, SfbEyeEnhanceGeometry* out);

// The three tables of strength s (0 .. 255): Y, Cb, Cr, 256 entries each.
void SfbEyeEnhanceTables(int32_t s, uint8_t* y, uint8_t* cb, uint8_t* cr);
