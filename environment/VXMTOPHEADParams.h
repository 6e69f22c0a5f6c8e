#pragma once
// Tuning of the automatic head crop. The head-crop computation reads
// topHeadAdjustDisabled and the three top-gap values; the other members
// are carried unchanged. Natural alignment (doubles on 8 bytes).

#include <cstdint>

struct VXMTOPHEADParams {
    int32_t topHeadAdjustDisabled = 0; // non-zero: no top-of-head adjustment
    double reservedScale = 0.25;
    int32_t reservedInts[5] = { 31, 10, 5, 3, 15 };
    double reservedDoubles[9] = { 0.9, 0.7, 0.9, 0.1, 0.03, 0.1, 0.01, 0, 0.2 };
    int32_t reservedInt = 22;
    double reservedFraction = 0.1;
    double minTopHeadGap = 0.1; // a requested top gap at or below this is left as it is
    double topHeadGapTolerance = 0.2; // relative deviation accepted without adjustment
    double topHeadGapDamping = 0.5; // share of the correction held back
};
static_assert(sizeof(VXMTOPHEADParams) == 152, "VXMTOPHEADParams layout");
