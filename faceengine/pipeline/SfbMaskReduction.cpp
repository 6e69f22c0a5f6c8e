/*
 * Halves both sides until the mask fits, so 6000 x 4000 takes 4, then lets a large extent raise
 * the factor.
 */
#include "SfbMaskReduction.h"

uint32_t SfbMaskReductionFactor(uint32_t width, uint32_t height, uint32_t extent)
{
    uint32_t f1 = 1;
    while (uint64_t(width / f1) * uint64_t(height / f1) > 4194304u)
        f1 <<= 1;
    const uint32_t q = extent / 50;
    const uint32_t f2 = q >= 4 ? 4u : q >= 2 ? 2u : 1u;
    return f1 > f2 ? f1 : f2;
}
