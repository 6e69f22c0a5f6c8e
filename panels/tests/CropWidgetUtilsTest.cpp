/*
 * Checks how aspect ratio choices turn into numbers and back again. The first test feeds each
 * choice through the conversions to a real ratio and to a head pair; the second goes from a ratio
 * and an image size back to a choice. Both loop over local tables and share no state.
 */
#include "CropWidgetUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(CropWidgetUtilsTest, EveryChoiceHasItsRatioAndHeadPair)
{
    const QSizeF image(4000, 3000);
    const struct {
        // An int, so that the table can also hold -1 and 16, which must give the same -1 and 5:4
        // as FreeResize.
        int choice;
        double ratio;
        int headWidth;
        int headHeight;
    } cases[] = {
        { Original, 4000.0 / 3000.0, 5, 4 }, { FreeResize, -1, 5, 4 }, { Custom, -1, 5, 4 },
        { Ratio16x10, 1.6, 16, 10 }, { Ratio16x9, 16.0 / 9.0, 16, 9 }, { Ratio7x5, 1.4, 7, 5 },
        { Ratio5x4, 1.25, 5, 4 }, { Ratio4x3, 4.0 / 3.0, 4, 3 }, { Ratio3x2, 1.5, 3, 2 },
        { Ratio1x1, 1.0, 1, 1 }, { Ratio2x3, 2.0 / 3.0, 2, 3 }, { Ratio3x4, 0.75, 3, 4 },
        { Ratio4x5, 0.8, 4, 5 }, { Ratio5x7, 5.0 / 7.0, 5, 7 }, { Ratio9x16, 0.5625, 9, 16 },
        { Ratio10x16, 0.625, 10, 16 }, { -1, -1, 5, 4 }, { 16, -1, 5, 4 },
    };
    for (const auto& c : cases) {
        const AspectRatio choice = AspectRatio(c.choice);
        EXPECT_EQ(CropWidgetUtils::aspectRatioToReal(choice, image), c.ratio) << c.choice;
        EXPECT_EQ(CropWidgetUtils::aspectRatioToHeadRatio(choice), qMakePair(c.headWidth, c.headHeight)) << c.choice;
    }
    // Without a positive width and height Original falls back to 1.0; 300 / -2 would otherwise
    // give -150.
    EXPECT_EQ(CropWidgetUtils::aspectRatioToReal(Original, QSizeF(0, 0)), 1.0);
    EXPECT_EQ(CropWidgetUtils::aspectRatioToReal(Original, QSizeF(300, -2)), 1.0);
}

TEST(CropWidgetUtilsTest, RatiosMatchTheImageFirstAndOtherwiseExactly)
{
    const struct {
        double ratio;
        QSizeF image;
        AspectRatio expected;
    } cases[] = {
        { 1.5, QSizeF(3000, 2000), Original },
        { 1.5, QSizeF(4000, 3000), Ratio3x2 },
        { 1.5000001, QSizeF(4000, 3000), FreeResize },
        { 4.0 / 3.0, QSizeF(4000, 3000), Original },
        { 16.0 / 9.0, QSizeF(4000, 3000), Ratio16x9 },
        { 5.0 / 7.0, QSizeF(4000, 3000), Ratio5x7 },
        { 0.625, QSizeF(4000, 3000), Ratio10x16 },
        { 2.0, QSizeF(4000, 3000), FreeResize },
        { -1, QSizeF(4000, 3000), FreeResize },
        { 1.0, QSizeF(0, 0), Ratio1x1 },
    };
    // The image decides first: 1.5 is Original for 3000 x 2000 but Ratio3x2 for 4000 x 3000.
    for (const auto& c : cases)
        EXPECT_EQ(CropWidgetUtils::realToAspectRatio(c.ratio, c.image), c.expected) << c.ratio;
    // No ratio in the sweep may come back as Custom.
    for (double r = 0.05; r < 5; r += 0.05)
        EXPECT_NE(CropWidgetUtils::realToAspectRatio(r, QSizeF(4000, 3000)), Custom) << r;
}

} // namespace
