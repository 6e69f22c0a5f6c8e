/*
 * Checks the arithmetic between the filter's control values and a VXMMask, in both directions.
 * Control values go through fillParamsMaskFromUI, and the resulting fields are compared with the
 * numbers worked out in kCases or read back through controlsFromMask. Masks built by hand then
 * show that reading gives values inside the control ranges even for NaN, infinities and huge
 * numbers. Last, maskForSecondLayer has to derive from a layer 1 mask what a direct fill for layer
 * 2 gives. The tests share only the constant table and defaultMask, so they can run in any order.
 */
#include "GraduatedFilter.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// One set of control values, layer to strength, followed by the mask fields it must produce, type
// to invert. Layer 2 differs from layer 1 by invert for a radial mask, which stays type 2, and by
// type for a linear one, 4 instead of 3.
struct MaskCase {
    const char* name;
    int layer;
    bool radial;
    int shape, size, feather, rotation;
    float cx, cy;
    int strength;
    uint32_t type;
    float width, height;
    bool invert;
};

// In the radial rows size fixes the diagonal and shape the ratio of width to height: shapes -100,
// 0, 50 and 100 give 0.1, 1, 5.5 and 10. For shape 50 and size 100 the diagonal is 1.05, so height
// is 1.05 / sqrt(1 + 5.5 * 5.5) = 1.05 / sqrt(31.25) and width is 5.5 times that. In the linear
// rows size 100 at centre y 0.25 gives half of either side: 0.75 / 2 = 0.375 for type 3, 0.25 / 2
// = 0.125 for type 4.
const MaskCase kCases[] = {
    {"radial round", 1, true, 0, 100, 50, 0, 0.5f, 0.5f, 100, 2, 1.05f / std::sqrt(2.0f), 1.05f / std::sqrt(2.0f), false},
    {"radial wide", 1, true, 50, 100, 50, 30, 0.3f, 0.4f, 100, 2, 5.5f * 1.05f / std::sqrt(31.25f), 1.05f / std::sqrt(31.25f), false},
    {"radial outside", 2, true, 0, 100, 50, 0, 0.5f, 0.5f, 100, 2, 1.05f / std::sqrt(2.0f), 1.05f / std::sqrt(2.0f), true},
    {"radial smallest", 1, true, -100, 0, 0, -90, 0.0f, 0.0f, 0, 2, 0.1f * 0.1f / std::sqrt(1.01f), 0.1f / std::sqrt(1.01f), false},
    {"radial largest", 1, true, 100, 200, 100, 90, 1.0f, 1.0f, 100, 2, 10.0f * 2.0f / std::sqrt(101.0f), 2.0f / std::sqrt(101.0f), false},
    {"linear top", 1, false, 0, 100, 50, 0, 0.5f, 0.25f, 100, 3, 0.0f, 0.375f, false},
    {"linear bottom", 2, false, 0, 100, 50, 0, 0.5f, 0.25f, 0, 4, 0.0f, 0.125f, false},
};

}  // namespace

TEST(GraduatedFilterMask, GeometryToMaskFields)
{
    for (const MaskCase& c : kCases) {
        SCOPED_TRACE(c.name);
        VXMMask m{};
        // Not zero beforehand, so the check for 0 below shows that the fill writes radius.
        m.radius = 7.0f;
        GraduatedFilter::fillParamsMaskFromUI(&m, c.layer, c.radial, c.shape, c.size, c.feather,
                                              c.rotation, c.cx, c.cy, c.strength);
        EXPECT_EQ(m.type, c.type);
        EXPECT_NEAR(m.width, c.width, 1e-5f);
        EXPECT_NEAR(m.height, c.height, 1e-5f);
        EXPECT_EQ(m.invert, c.invert);
        EXPECT_EQ(m.radius, 0.0f);
        EXPECT_FLOAT_EQ(m.feather, c.feather / 100.0f);
        EXPECT_FLOAT_EQ(m.angle, float(c.rotation));
        EXPECT_FLOAT_EQ(m.centerX, c.cx);
        EXPECT_FLOAT_EQ(m.centerY, c.cy);
        EXPECT_NEAR(m.transparency, 1.0f - c.strength / 100.0f, 1e-6f);
        if (c.radial) {
            // The diagonal depends on size alone: size 0 gives 0.1, size 100 gives 0.95 + 0.1 =
            // 1.05 and size 200 gives 2.0.
            EXPECT_NEAR(std::sqrt(m.width * m.width + m.height * m.height),
                        c.size * 1.9f / 200.0f + 0.1f, 1e-5f);
        }
    }
}

TEST(GraduatedFilterMask, EveryBlendReadsBackUnchanged)
{
    for (int blend = 0; blend <= 100; ++blend) {
        VXMMask m{};
        GraduatedFilter::fillParamsMaskFromUI(&m, 1, true, 0, 100, 50, 0, 0.5f, 0.5f, blend);
        // Maps transparency 1..0 back to 0..100. Blend 30 is stored as about 0.7, which float
        // cannot hold exactly, so the result is rounded before it is compared.
        EXPECT_EQ(qRound(GraduatedFilter::scaleLinearly(1, 0, 0, 100, m.transparency)), blend);
    }
}

TEST(GraduatedFilterMask, NullMaskIsIgnored)
{
    // No EXPECT is needed: the test passes when the call returns.
    GraduatedFilter::fillParamsMaskFromUI(nullptr, 1, true, 0, 100, 50, 0, 0.5f, 0.5f, 100);
}

TEST(GraduatedFilterMask, MasksOfTypeTwoAndThreeReadBackToTheirControls)
{
    for (const MaskCase& c : kCases) {
        // Type 4 does not read back to the size that made it: the "linear bottom" row writes
        // height 0.125 for size 100, and the foreign type 4 mask further down, with the same
        // height and centre, reads as 175.
        if (c.type == 4)
            continue;
        SCOPED_TRACE(c.name);
        VXMMask m{};
        GraduatedFilter::fillParamsMaskFromUI(&m, c.layer, c.radial, c.shape, c.size, c.feather, c.rotation, c.cx,
                                              c.cy, c.strength);
        const GraduatedFilter::Controls back = GraduatedFilter::controlsFromMask(m);
        EXPECT_EQ(back.radial, c.radial);
        // A linear mask has width 0, so it cannot carry a shape.
        EXPECT_EQ(back.shape, c.radial ? c.shape : 0);
        EXPECT_EQ(back.size, c.size);
        EXPECT_EQ(back.feather, c.feather);
        EXPECT_EQ(back.rotation, c.rotation);
        EXPECT_EQ(back.strength, c.strength);
        EXPECT_FLOAT_EQ(back.centerX, c.cx);
        EXPECT_FLOAT_EQ(back.centerY, c.cy);
    }
    // The layer-2 radial case of odd values.
    VXMMask m{};
    GraduatedFilter::fillParamsMaskFromUI(&m, 2, true, -50, 40, 20, 30, 0.3f, 0.6f, 70);
    EXPECT_TRUE(m.invert);
    EXPECT_NEAR(m.transparency, 0.3f, 1e-6f);
    const GraduatedFilter::Controls back = GraduatedFilter::controlsFromMask(m);
    EXPECT_EQ(back.shape, -50);
    EXPECT_EQ(back.size, 40);
    EXPECT_EQ(back.feather, 20);
    EXPECT_EQ(back.rotation, 30);
    EXPECT_EQ(back.strength, 70);
}

TEST(GraduatedFilterMask, EveryShapeAndSizeReadsBack)
{
    // Every whole shape is tried because a result cut off instead of rounded would come back one
    // step away. ASSERT stops at the first mismatch, and the streamed value names the other half
    // of the pair.
    for (int shape = -100; shape <= 100; ++shape)
        for (int size : { 0, 1, 37, 100, 199, 200 }) {
            VXMMask m{};
            GraduatedFilter::fillParamsMaskFromUI(&m, 1, true, shape, size, 50, 0, 0.5f, 0.5f, 100);
            const GraduatedFilter::Controls back = GraduatedFilter::controlsFromMask(m);
            ASSERT_EQ(back.shape, shape) << size;
            ASSERT_EQ(back.size, size) << shape;
        }
}

namespace {

VXMMask defaultMask()
{
    // The fields left at zero matter too: type 0 is the empty mask, and transparency 0 reads as
    // strength 100.
    VXMMask m{};
    m.centerX = m.centerY = 0.5f;
    m.feather = 0.5f;
    return m;
}

} // namespace

// Masks the panel did not write: the bottom band, the empty mask, values
// from files.
TEST(GraduatedFilterMask, ForeignMasksShowWithinTheControls)
{
    struct Foreign {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*edit)(VXMMask&);
        bool radial;
        int shape, size, feather, rotation, strength;
        float cx, cy;
    };
    const Foreign cases[] = {
        { "type 0 shows linear size 100", [](VXMMask&) {}, false, 0, 100, 50, 0, 100, 0.5f, 0.5f },
        { "type 4 has its divisor 1, not its base",
          [](VXMMask& m) {
              m.type = 4;
              m.centerY = 0.25f;
              m.height = 0.125f;
          },
          false, 0, 175, 50, 0, 100, 0.5f, 0.25f },
        { "type 3 at the bottom edge",
          [](VXMMask& m) {
              m.type = 3;
              m.centerY = 1.0f;
              m.height = 0.3f;
          },
          false, 0, 100, 50, 0, 100, 0.5f, 1.0f },
        { "not a number everywhere",
          [](VXMMask& m) {
              m.type = 2;
              // A field that is not a number shows its control's default: centre 0.5, feather 50,
              // rotation 0, strength 100, and for width and height together shape 0 and size 100.
              m.centerX = m.centerY = m.width = m.height = m.feather = m.angle = m.transparency = std::nanf("");
          },
          true, 0, 100, 50, 0, 100, 0.5f, 0.5f },
        { "infinite radial",
          [](VXMMask& m) {
              m.type = 2;
              // Infinity counts as no value, not as a large one: feather shows 50 instead of 100,
              // and one infinite side is enough to bring both shape and size to their defaults.
              m.width = INFINITY;
              m.height = 1.0f;
              m.angle = -INFINITY;
              m.feather = INFINITY;
          },
          true, 0, 100, 50, 0, 100, 0.5f, 0.5f },
        { "far out of range",
          [](VXMMask& m) {
              m.type = 2;
              // Finite values are limited to the range instead of replaced: feather 1e30 shows
              // 100, angle 1e30 shows 90 and centre x -3 shows 0.
              m.width = 1e30f;
              m.height = 1e-30f;
              m.feather = 1e30f;
              m.angle = 1e30f;
              m.transparency = -1e30f;
              m.centerX = -3.0f;
              m.centerY = 1e30f;
          },
          true, 100, 200, 100, 90, 100, 0.0f, 1.0f },
        { "linear height beyond the band",
          [](VXMMask& m) {
              m.type = 3;
              m.centerY = 0.5f;
              m.height = -1e30f;
              m.transparency = 5.0f;
              m.angle = -400.0f;
          },
          false, 0, 0, 50, -90, 0, 0.5f, 0.5f },
    };
    for (const Foreign& c : cases) {
        SCOPED_TRACE(c.name);
        VXMMask m = defaultMask();
        c.edit(m);
        const GraduatedFilter::Controls shown = GraduatedFilter::controlsFromMask(m);
        EXPECT_EQ(shown.radial, c.radial);
        EXPECT_EQ(shown.shape, c.shape);
        EXPECT_EQ(shown.size, c.size);
        EXPECT_EQ(shown.feather, c.feather);
        EXPECT_EQ(shown.rotation, c.rotation);
        EXPECT_EQ(shown.strength, c.strength);
        EXPECT_FLOAT_EQ(shown.centerX, c.cx);
        EXPECT_FLOAT_EQ(shown.centerY, c.cy);
    }
}

TEST(GraduatedFilterMask, SecondMaskFollowsTheFirst)
{
    VXMMask radial{};
    GraduatedFilter::fillParamsMaskFromUI(&radial, 1, true, 30, 80, 40, 10, 0.3f, 0.4f, 60);
    VXMMask second = defaultMask();
    GraduatedFilter::maskForSecondLayer(radial, &second);
    VXMMask expected{};
    GraduatedFilter::fillParamsMaskFromUI(&expected, 2, true, 30, 80, 40, 10, 0.3f, 0.4f, 60);
    // Compares the bytes up to the first one of invert; what follows it, such as padding at the
    // end, need not match.
    EXPECT_EQ(std::memcmp(&second, &expected, offsetof(VXMMask, invert) + 1), 0);

    VXMMask linear{};
    GraduatedFilter::fillParamsMaskFromUI(&linear, 1, false, 0, 120, 40, -20, 0.5f, 0.25f, 60);
    // second still has invert set from the radial call, so the EXPECT_FALSE below shows that a
    // linear mask clears it.
    GraduatedFilter::maskForSecondLayer(linear, &second);
    GraduatedFilter::fillParamsMaskFromUI(&expected, 2, false, 0, 120, 40, -20, 0.5f, 0.25f, 60);
    EXPECT_EQ(second.type, 4u);
    EXPECT_FLOAT_EQ(second.height, expected.height);
    EXPECT_FLOAT_EQ(second.feather, expected.feather);
    EXPECT_FLOAT_EQ(second.angle, expected.angle);
    EXPECT_FLOAT_EQ(second.transparency, expected.transparency);
    EXPECT_FALSE(second.invert);

    VXMMask off = defaultMask();
    // Begins as a bottom band, so type 0 afterwards shows that an empty first mask empties the
    // second as well.
    second.type = 4;
    GraduatedFilter::maskForSecondLayer(off, &second);
    EXPECT_EQ(second.type, 0u);
}
