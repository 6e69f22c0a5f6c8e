/*
 * Drives the crop settings object from hand-made records and checks the values it derives. A test
 * fills a record, wraps it by address, then reads back angle, centre, size and flips, or asks for
 * pixel rectangles and rotated sizes. Centres and extents are fractions of the image, so the
 * expected rectangles follow from multiplying them by the image size. The last test carries
 * settings from an upright view over to the stored pixel layout through the EXIF orientation
 * number.
 */
#include "HostCropSettings.h"

#include <gtest/gtest.h>

namespace {

// The defaults describe the uncropped picture: centre at one half, extents of one. Note that the
// braces take the flips before the angle, while the parameters start with the angle.
VXMCropSettings record(float angle, bool flipX = false, bool flipY = false, float cx = 0.5f, float cy = 0.5f,
    float w = 1, float h = 1)
{
    return VXMCropSettings { flipX, flipY, angle, cx, cy, w, h };
}

} // namespace

TEST(HostCropSettings, NullRecordIsTheWholeImage)
{
    HostCropSettings c(nullptr);
    EXPECT_FALSE(c.bFlipX());
    EXPECT_FALSE(c.bFlipY());
    EXPECT_EQ(c.crop_alpha(), 0);
    EXPECT_EQ(c.crop_center_x(), 0.5f);
    EXPECT_EQ(c.crop_w(), 1);
    EXPECT_TRUE(c.isFullCrop());
    EXPECT_FALSE(c.needCropRotate());
}

TEST(HostCropSettings, ConversionFromTheRecord)
{
    struct Case {
        VXMCropSettings in;
        float angle, cx, cy;
        int quarterTurns;
    };
    // A single flip reverses the sense of rotation, so 90 becomes 360 - 90 = 270; two flips cancel
    // and leave 90. A flipped axis also mirrors its centre, 0.3 to 0.7. Angles are brought into
    // range by whole turns, -90 to 270 and 450 to 90, but 360 stays 360 and counts as four quarter
    // turns.
    const Case cases[] = {
        { record(90, true, false, 0.3f, 0.4f), 270, 0.7f, 0.4f, 3 },
        { record(90, true, true, 0.3f, 0.4f), 90, 0.7f, 0.6f, 1 },
        { record(-90), 270, 0.5f, 0.5f, 3 },
        { record(450), 90, 0.5f, 0.5f, 1 },
        { record(360), 360, 0.5f, 0.5f, 4 },
        { record(180, false, true, 0.25f, 0.25f), 180, 0.25f, 0.75f, 2 },
    };
    for (const Case& k : cases) {
        HostCropSettings c(&k.in);
        EXPECT_FLOAT_EQ(c.crop_alpha(), k.angle) << k.in.crop_alpha;
        EXPECT_FLOAT_EQ(c.crop_center_x(), k.cx) << k.in.crop_alpha;
        EXPECT_FLOAT_EQ(c.crop_center_y(), k.cy) << k.in.crop_alpha;
        EXPECT_EQ(c.getNumber90Rotations(), k.quarterTurns) << k.in.crop_alpha;
        EXPECT_TRUE(c.needCropRotate());
    }
}

TEST(HostCropSettings, RectanglesAndSizes)
{
    // Centre 0.25 with width 0.5 spans 0 to 0.5 of the image, which is 0 to 2000 of 4000 pixels.
    VXMCropSettings r = record(0, false, false, 0.25f, 0.5f, 0.5f, 1);
    HostCropSettings c(&r);
    const QSizeF size(4000, 3000);
    EXPECT_EQ(c.getCropRectInImageSize(size), QRectF(0, 0, 2000, 3000));
    EXPECT_EQ(c.getRectInImageSize(size), QRectF(0, 0, 2000, 3000));
    EXPECT_EQ(c.getCropRotateSizeForImageSize(size), QSizeF(2000, 3000));
    c.setCrop_alpha(90);
    EXPECT_EQ(c.getCropRotateSizeForImageSize(size), QSizeF(3000, 2000));

    VXMCropSettings top = record(0, false, false, 0.5f, 0.25f, 1, 0.5f);
    HostCropSettings t(&top);
    EXPECT_EQ(t.getCropRectInImageSize(size), QRectF(0, 0, 4000, 1500));
    // The crop covers the top 1500 rows, so measured from the bottom it starts at 3000 - 1500 =
    // 1500.
    EXPECT_EQ(t.getRectInImageSize(size), QRectF(0, 1500, 4000, 1500)); // origin at the bottom
}

TEST(HostCropSettings, RotatingRectanglesBackAndForth)
{
    VXMCropSettings r = record(90);
    HostCropSettings c(&r);
    const QRectF rect(10, 20, 30, 40);
    const QPointF centre(50, 50);
    const QRectF turned = c.getRect(rect, centre);
    // A quarter turn swaps the sides, 30 x 40 to 40 x 30. The turned position is only checked
    // through the way back.
    EXPECT_EQ(turned.size(), QSizeF(40, 30));
    EXPECT_EQ(c.getRectRotatedBack(turned, centre), rect);
}

TEST(HostCropSettings, CropsOnStoredImagesOfTurnedFiles)
{
    // Upright 3000 x 4000 of a stored 4000 x 3000 file turned by orientation 6.
    VXMCropSettings r = record(0, false, false, 0.5f, 0.25f, 1, 0.5f);
    HostCropSettings c(&r);
    // With orientation 6 the stored left edge is the upright top, so the upper half becomes the
    // left half: centre (0.5, 0.25) turns into (0.25, 0.5) and the extents swap.
    std::unique_ptr<HostCropSettings> s = HostCropSettings::getCropSettingsForEXIFOrientation(6, &c, QSizeF(4000, 3000));
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->crop_center_x(), 0.25f);
    EXPECT_FLOAT_EQ(s->crop_center_y(), 0.5f);
    EXPECT_FLOAT_EQ(s->crop_w(), 0.5f);
    EXPECT_FLOAT_EQ(s->crop_h(), 1);

    VXMCropSettings turned = record(90);
    HostCropSettings t(&turned);
    // Orientation 2 is a mirror and reverses the angle to 270; orientation 3 is a half turn and
    // keeps 90.
    EXPECT_FLOAT_EQ(HostCropSettings::getCropSettingsForEXIFOrientation(2, &t, QSizeF(100, 50))->crop_alpha(), 270);
    EXPECT_FLOAT_EQ(HostCropSettings::getCropSettingsForEXIFOrientation(3, &t, QSizeF(100, 50))->crop_alpha(), 90);

    VXMCropSettings any = record(30, true, false, 0.3f, 0.6f, 0.4f, 0.2f);
    HostCropSettings a(&any);
    std::unique_ptr<HostCropSettings> same = HostCropSettings::getCropSettingsForEXIFOrientation(1, &a, QSizeF(640, 480));
    // Orientation 1 changes nothing, so the result is compared with the converted settings and not
    // with the record, whose centre and angle the flip has already altered.
    EXPECT_EQ(same->crop_alpha(), a.crop_alpha());
    EXPECT_FLOAT_EQ(same->crop_center_x(), a.crop_center_x());
    EXPECT_FLOAT_EQ(same->crop_center_y(), a.crop_center_y());
    EXPECT_FLOAT_EQ(same->crop_w(), a.crop_w());
    EXPECT_FLOAT_EQ(same->crop_h(), a.crop_h());
    EXPECT_EQ(same->bFlipX(), a.bFlipX());
    EXPECT_EQ(HostCropSettings::getCropSettingsForEXIFOrientation(6, nullptr, QSizeF(1, 1)), nullptr);
}
