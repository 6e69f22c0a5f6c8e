#pragma once

#include "VXMRecords.h"

// Gradient geometry of the graduated-filter panel to and from a mask record.
namespace GraduatedFilter {

// Maps value from [srcLow, srcHigh] onto [dstLow, dstHigh].
float scaleLinearly(float srcLow, float dstLow, float srcHigh, float dstHigh, float value);

// Writes one mask: layer 1 is the inside (or top), layer 2 the outside (or bottom).
void fillParamsMaskFromUI(VXMMask* mask, int layer, bool radial, int shape, int size, int feather,
                          int rotation, float centerX, float centerY, int strength);

}  // namespace GraduatedFilter
