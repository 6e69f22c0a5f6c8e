/*
 * Pins down how crop settings turn into the engine's crop record and when two settings count as
 * equal. The conversion is driven by a table of rectangles and angles, while the comparison tests
 * change one member at a time on otherwise default settings.
 */
#include "CropSettings.h"

#include <gtest/gtest.h>

namespace {

struct RecordCase {
    const char* name;
    double angle;
    QRectF rect;
    float cx, cy, w, h;
};

// The left half has its centre at (0.25, 0.5); at 90 degrees the record holds (0.5, 0.75) with
// width and height exchanged. In the clipped row 0.8 + 0.5 = 1.3 is cut at 1, which leaves a width
// of 0.2 around 0.9.
const RecordCase kRecords[] = {
    { "default", 0, QRectF(0, 0, 1, 1), 0.5f, 0.5f, 1, 1 },
    { "quarter turn of the left half", 90, QRectF(0, 0, 0.5, 1), 0.5f, 0.75f, 1, 0.5f },
    { "clipped to the unit square", 0, QRectF(0.8, 0.8, 0.5, 0.5), 0.9f, 0.9f, 0.2f, 0.2f },
    { "wholly outside", 0, QRectF(1.5, 1.5, 0.2, 0.2), 0, 0, 0, 0 },
};

TEST(CropSettings, EngineRecord)
{
    for (const RecordCase& c : kRecords) {
        CropSettings s;
        s.angle = c.angle;
        s.rect = c.rect;
        const VXMCropSettings r = s.toVXMSettings();
        EXPECT_NEAR(r.crop_center_x, c.cx, 1e-6) << c.name;
        EXPECT_NEAR(r.crop_center_y, c.cy, 1e-6) << c.name;
        EXPECT_NEAR(r.crop_w, c.w, 1e-6) << c.name;
        EXPECT_NEAR(r.crop_h, c.h, 1e-6) << c.name;
        EXPECT_FLOAT_EQ(r.crop_alpha, float(c.angle)) << c.name;
        EXPECT_FALSE(r.bFlipX) << c.name;
    }
}

TEST(CropSettings, FlipsGoToTheRecordUnchangedRectangle)
{
    CropSettings s;
    s.flipH = true;
    s.rect = QRectF(0, 0, 0.5, 0.5);
    const VXMCropSettings r = s.toVXMSettings();
    EXPECT_TRUE(r.bFlipX);
    EXPECT_FALSE(r.bFlipY);
    EXPECT_NEAR(r.crop_center_x, 0.25f, 1e-6); // flips do not move the rectangle
}

TEST(CropSettings, ToleranceOfTheComparison)
{
    CropSettings a, b;
    b.rect.setWidth(1 - 1e-15);
    EXPECT_TRUE(a == b);

    // The tolerance scales with the values, so against an exact 0 even 1e-300 is a difference.
    CropSettings zero, tiny;
    tiny.rect.moveLeft(1e-300);
    EXPECT_TRUE(zero != tiny);
}

TEST(CropSettings, HeadCropPropertiesCountOnlyForHeadCrops)
{
    CropSettings a, b;
    b.headCropProperties.headSize = 2;
    EXPECT_TRUE(a == b);
    a.headCrop = b.headCrop = true;
    EXPECT_FALSE(a == b);

    CropSettings c;
    c.headCrop = true;
    EXPECT_TRUE(c != CropSettings());
}

TEST(CropSettings, AspectRatioComparesAsARatio)
{
    // a keeps its default ratio, so this holds only while that default equals 8 / 10, for example
    // 4 to 5.
    CropSettings a, b;
    a.headCrop = b.headCrop = true;
    b.headCropProperties.ratioWidth = 8;
    b.headCropProperties.ratioHeight = 10;
    EXPECT_TRUE(a == b);
    b.headCropProperties.reservedValue = 99; // never compared
    EXPECT_TRUE(a == b);
    b.headCropProperties.headTop = 0.2;
    EXPECT_FALSE(a == b);
}

} // namespace
