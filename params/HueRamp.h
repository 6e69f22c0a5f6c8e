#pragma once
// Conversions between a selective-colour hue ramp (r, a, m, p in degrees:
// rise, full range, fall, wrapping at 360) and its description as a range
// centre, range width and feather width.
//
// The centre tables are process-wide and may be moved at run time by the
// selective-colour tool; every call reads them fresh. The product edition
// uses kLumvaneHueRangeCenters, the engine-brand editions kHueRangeCenters.
// An index above the table's last entry is treated as the last; indices
// must not be negative.

extern int kHueRangeCenters[8];
extern int kLumvaneHueRangeCenters[6];

namespace HueRamp {

// Restores both centre tables to their built-in values.
void resetCenters();

void rangefeather2ramp(int* r, int* a, int* m, int* p, int index, int range, int feather, bool lumvane);
void range2ramp(int* r, int* a, int* m, int* p, int index, int range, bool lumvane);
// True when the ramp is ordered; writes the nearest centre's index and the
// range and feather widths (0 and 0 for an unordered ramp).
bool ramp2rangefeather(int r, int a, int m, int p, int* index, int* range, int* feather, bool lumvane);
bool ramp2range(int r, int a, int m, int p, int* index, int* range, bool lumvane);

} // namespace HueRamp
