#include "SfbMaskReduction.h"

#include <algorithm>

uint32_t SfbMaskReductionFactor(uint32_t width, uint32_t height, uint32_t extent)
{
    uint32_t f1 = 1;
    while (f1 < (1u << 31) && uint64_t(width / f1) * uint64_t(height / f1) > 4194304u)
        f1 *= 2;
    const uint32_t f2 = extent < 100 ? 1 : extent < 200 ? 2 : 4;
    return std::max(f1, f2);
}
