#pragma once

#include "VXMRecords.h"

// Gradient geometry of the graduated-filter panel to and from a mask record.
namespace GraduatedFilter {

// Maps value from [srcLow, srcHigh] onto [dstLow, dstHigh].
float scaleLinearly(float srcLow, float dstLow, float srcHigh, float dstHigh, float value);

// Writes one mask: layer 1 is the inside (or top), layer 2 the outside (or bottom).
void fillParamsMaskFromUI(VXMMask* mask, int layer, bool radial, int shape, int size, int feather,
                          int rotation, float centerX, float centerY, int strength);

// What the panel's controls show for a mask: the inverse of
// fillParamsMaskFromUI for masks of type 2 and 3. A value that is not
// finite gives the control's default, any other is kept within the
// control's range; a linear mask of type 3 at centerY 1 shows size 100.
struct Controls {
    bool radial = false;
    int shape = 0;
    int size = 100;
    int feather = 50;
    int rotation = 0;
    int strength = 100;
    float centerX = 0.5f;
    float centerY = 0.5f;
};
Controls controlsFromMask(const VXMMask& mask);

// True when every float of the mask is finite.
bool isFinite(const VXMMask& mask);

// Mask 2 of a stack whose mask 1 was just read from a tool preset, which
// holds mask 1 only: the same ellipse inverted, or the bottom band of the
// same linear geometry; off when mask 1 is off.
void maskForSecondLayer(const VXMMask& first, VXMMask* second);

}  // namespace GraduatedFilter
