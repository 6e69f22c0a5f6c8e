#include "GraduatedFilter.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cmath>

namespace {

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
        EXPECT_EQ(qRound(GraduatedFilter::scaleLinearly(1, 0, 0, 100, m.transparency)), blend);
    }
}

TEST(GraduatedFilterMask, NullMaskIsIgnored)
{
    GraduatedFilter::fillParamsMaskFromUI(nullptr, 1, true, 0, 100, 50, 0, 0.5f, 0.5f, 100);
}
