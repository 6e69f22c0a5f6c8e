/*
 * Checks the conversions between a hue band, given as an index with its widths, and the four
 * corners of its ramp, in both directions and across the wrap at 360 degrees. The centres are a
 * writable global array, so each test resets them before it relies on a number.
 */
#include "HueRamp.h"

#include <gtest/gtest.h>

namespace {

struct RampCase {
    bool lumvane;
    int index, range, feather;
    int r, a, m, p;
};

// In the first row the centre is 60: half of 50 on either side gives 35 and 85, and a feather of
// 15 beyond them gives 20 and 100. With centre 320 and range 100 the upper edge is 370, which
// wraps to 10.
const RampCase kRamps[] = {
    { false, 2, 50, 15, 20, 35, 85, 100 },
    { false, 0, 2, 1, 358, 359, 1, 2 },
    { false, 7, 100, 99, 171, 270, 10, 109 },
    { false, 2, 15, 15, 37, 52, 67, 82 }, // the default records' width and feather
    { false, 9, 15, 15, 297, 312, 327, 342 }, // above the last index: centre 320
    { true, 6, 15, 15, 277, 292, 307, 322 }, // product edition: centre 300
    { true, 1, 15, 15, 37, 52, 67, 82 },
};

TEST(HueRamp, RangeAndFeatherToRamp)
{
    HueRamp::resetCenters();
    for (const RampCase& c : kRamps) {
        int r, a, m, p;
        HueRamp::rangefeather2ramp(&r, &a, &m, &p, c.index, c.range, c.feather, c.lumvane);
        EXPECT_EQ(r, c.r) << c.index << "/" << c.range << "/" << c.feather;
        EXPECT_EQ(a, c.a) << c.index << "/" << c.range << "/" << c.feather;
        EXPECT_EQ(m, c.m) << c.index << "/" << c.range << "/" << c.feather;
        EXPECT_EQ(p, c.p) << c.index << "/" << c.range << "/" << c.feather;
    }
}

TEST(HueRamp, CentresAreReadFreshAndReset)
{
    HueRamp::resetCenters();
    // Moving the centre from 60 to 75 shifts all four corners by 15.
    kHueRangeCenters[2] = 75;
    int r, a, m, p;
    HueRamp::rangefeather2ramp(&r, &a, &m, &p, 2, 15, 15, false);
    EXPECT_EQ((std::vector<int> { r, a, m, p }), (std::vector<int> { 52, 67, 82, 97 }));
    HueRamp::resetCenters();
    HueRamp::rangefeather2ramp(&r, &a, &m, &p, 2, 15, 15, false);
    EXPECT_EQ((std::vector<int> { r, a, m, p }), (std::vector<int> { 37, 52, 67, 82 }));
}

TEST(HueRamp, RampBackToRangeAndFeather)
{
    HueRamp::resetCenters();
    int index, range, feather;
    EXPECT_TRUE(HueRamp::ramp2rangefeather(337, 352, 7, 22, &index, &range, &feather, false));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(range, 15);
    EXPECT_EQ(feather, 15);

    // The distance to a centre runs upwards only.
    EXPECT_TRUE(HueRamp::ramp2rangefeather(40, 55, 70, 85, &index, &range, &feather, false));
    // The middle of this ramp is 62.5, just past centre 60, so the next centre upwards, 120 at
    // index 3, is chosen although 60 is nearer.
    EXPECT_EQ(index, 3);

    // With a equal to m there is no full-strength part; the call fails and sets both widths to 0.
    EXPECT_FALSE(HueRamp::ramp2rangefeather(10, 20, 20, 30, &index, &range, &feather, false));
    EXPECT_EQ(range, 0);
    EXPECT_EQ(feather, 0);
}

TEST(HueRamp, RoundTripsOverTheWidths)
{
    HueRamp::resetCenters();
    // Odd ranges such as 9 have no whole half, yet must come back unchanged. The index that comes
    // back is not compared.
    for (int range = 2; range <= 100; range += 7) {
        for (int feather = 1; feather <= 99; feather += 11) {
            int r, a, m, p, index, backRange, backFeather;
            HueRamp::rangefeather2ramp(&r, &a, &m, &p, 4, range, feather, false);
            ASSERT_TRUE(HueRamp::ramp2rangefeather(r, a, m, p, &index, &backRange, &backFeather, false));
            EXPECT_EQ(backRange, range);
            EXPECT_EQ(backFeather, feather);
        }
    }
}

TEST(HueRamp, TotalWidthRamp)
{
    HueRamp::resetCenters();
    int r, a, m, p;
    HueRamp::range2ramp(&r, &a, &m, &p, 2, 50, false);
    EXPECT_EQ((std::vector<int> { r, a, m, p }), (std::vector<int> { 33, 50, 67, 86 }));
    HueRamp::range2ramp(&r, &a, &m, &p, 0, 10, false);
    EXPECT_EQ((std::vector<int> { r, a, m, p }), (std::vector<int> { 353, 357, 1, 6 }));
    // Width 0 collapses all four corners onto the centre.
    HueRamp::range2ramp(&r, &a, &m, &p, 3, 0, false);
    EXPECT_EQ((std::vector<int> { r, a, m, p }), (std::vector<int> { 120, 120, 120, 120 }));

    int index, width;
    HueRamp::range2ramp(&r, &a, &m, &p, 5, 40, false);
    EXPECT_TRUE(HueRamp::ramp2range(r, a, m, p, &index, &width, false));
    EXPECT_EQ(width, 40);
}

} // namespace
