#pragma once
// Lip liner: per eligible face a thin band inside the outer lip contour,
// painted into a reduced mask, softened and coloured toward the liner's
// colour (chroma by the strength's weight, luma by half of it).

#include <cstdint>

#include "SfbCore.h"
#include "SfbMouthWorkBox.h"

// The mask-scale work box of a mouth at reduction factor f.
SfbBox SfbLipLinerMaskBox(const SfbMouthBounds& mouth, uint32_t f, uint32_t width, uint32_t height);

// The band thickness in mask pixels: a twelfth of the distance between
// the means of landmarks 34 - 36 and 40 - 42, over f, at least 1.
uint32_t SfbLipLinerThickness(const int32_t* landmarks, uint32_t f);

// The feature's status: 97 without faces or when none was lined, -3 when
// the landmark list cannot be had, else the last lined face's result (a
// later 97 never hides an earlier success).
SfbResult SfbLipLinerPass(SfbCore* core);
