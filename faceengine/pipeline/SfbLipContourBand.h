#pragma once
// The lip liner's band: splines through the upper (32 - 38) and lower
// (32, 43 - 39, 38) outer lip landmarks at the mask's reduction, and along
// them a band of at most t pixels just inside each curve, written as 255.
// The band thins out where the curves meet at the mouth corners.

#include <cstdint>

#include "SfbKernels.h"

struct SfbCore;

// Paints the band of the face whose full-resolution landmarks are given
// into mask (GT_GREY8, rows stride bytes apart), scaled down by factor.
// Every run is clipped to the mask; a mask thinner than 3 pixels across
// the mouth gets nothing. 0; -4 for a null argument, a zero factor or
// thickness; -3 when a spline set-up cannot get its scratch (nothing
// painted).
SfbResult SfbPaintLipContourBand(SfbCore* core, const int32_t* landmarks, uint32_t factor, uint32_t thickness,
    GT_IMAGE* mask);
