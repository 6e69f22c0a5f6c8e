// The whole-image mask's reduction factor.
#include <gtest/gtest.h>

#include "SfbMaskReduction.h"

TEST(SfbMaskReduction, PixelLimitAndExtentSteps)
{
    struct Case {
        uint32_t width, height, extent, factor;
    } const cases[] = {
        { 4096, 4096, 0, 2 }, // 2048 x 2048 is exactly the limit
        { 4098, 4096, 0, 4 }, // 2049 x 2048 is one column too many
        { 1000, 1000, 150, 2 },
        { 2000, 1500, 160, 2 },
        { 4000, 3000, 90, 2 },
        { 2000, 1500, 99, 1 },
        { 2000, 1500, 100, 2 },
        { 2000, 1500, 199, 2 },
        { 2000, 1500, 200, 4 },
        { 2000, 1500, 10000, 4 },
        { 8192, 8192, 200, 4 },
        { 16385, 16384, 0, 8 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SfbMaskReductionFactor(c.width, c.height, c.extent), c.factor)
            << c.width << " x " << c.height << " extent " << c.extent;
}
