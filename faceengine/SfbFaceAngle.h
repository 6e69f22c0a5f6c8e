#pragma once
// The direction of a pixel offset in whole degrees, read from the 1-degree
// sine table.

#include <cstdint>

// The direction of the vector (-dx, -dy), that is from the end point to the
// start point when dx, dy = start - end: atan2(-dy, -dx) in whole degrees,
// -180 .. 180, y pointing down; 0 for a zero vector. The sine of the
// measured component is taken to 16 fraction bits and matched to the
// nearest table entry (ties to the larger angle).
int32_t SfbDirectionOfDelta(int64_t dx, int64_t dy);
