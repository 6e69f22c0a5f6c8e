/*
 * Builds masks from plain numbers and checks the pixels that come out, first on the square
 * primitive bitmap, then on the finished image-sized mask, and last on a blend. The image-sized
 * cases run through fullMask, which chains allocPrimitiveMask, allocUnitMask and allocFullMask and
 * hands the scale and size of one stage to the next. Ramps are compared with values worked out by
 * hand. The closing cases cover the crop helpers that decide how quarter turns swap the sides and
 * which rectangle is kept.
 */
#include "Masks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "TestImages.h"

namespace {

// The mask functions return raw buffers that are released with std::free, so unique_ptr must not
// use its default delete on them.
struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, Free>;

VXMMask makeMask(uint32_t type, float cx, float cy, float w, float h, float feather)
{
    VXMMask m;
    // Zeroing first means that angle, radius, transparency and invert are off unless a test sets
    // them afterwards.
    std::memset(&m, 0, sizeof(m));
    m.type = type;
    m.centerX = cx;
    m.centerY = cy;
    m.width = w;
    m.height = h;
    m.feather = feather;
    return m;
}

VXMCropSettings neutralCrop()
{
    VXMCropSettings c;
    CropSettings_Init(&c);
    return c;
}

// An image-sized mask as the stacked correction builds it.
struct FullMask {
    Buffer data;
    int width;
    int height;
    int stride;
    bool is16;

    int at(int x, int y) const
    {
        // stride counts bytes, so the row is found on the byte pointer before the cast to 16 bits;
        // casting first would step twice as far down.
        const uint8_t* row = data.get() + size_t(y) * size_t(stride);
        return is16 ? reinterpret_cast<const uint16_t*>(row)[x] : row[x];
    }
};

FullMask fullMask(const VXMMask& m, int width, int height, const VXMCropSettings& crop, bool is16 = false)
{
    // Shape of the cropped frame as width over height: a full crop of 400 by 300 gives 1.333. A
    // quarter turn exchanges the sides, so the value is then inverted to 0.75.
    float aspect = (crop.crop_w / crop.crop_h) * (float(width) / float(height));
    if (needSwapWH(crop.crop_alpha))
        aspect = 1.0f / aspect;
    // allocPrimitiveMask writes the factor by which it shrank the shape, and allocUnitMask needs
    // the same factor to bring the shape back to size; a top band sets it to 1.5.
    float scale = 1.0f;
    Buffer primitive(allocPrimitiveMask(&m, aspect, &scale, kMaskBase));
    // Passed by address: the size that holds after allocUnitMask is the one allocFullMask must
    // read the unit mask with.
    int w = kMaskBase, h = kMaskBase;
    Buffer unit(allocUnitMask(&m, primitive.get(), aspect, scale, &crop, &w, &h, kMaskBase, 2));
    int stride = 0;
    Buffer full(allocFullMask(width, height, &crop, &m, unit.get(), w, h, &stride, nullptr, is16));
    return { std::move(full), width, height, stride, is16 };
}

TEST(PrimitiveMask, RadialKeepsItsSizeAndRamps)
{
    // Width 0.4 puts the edge 0.2 * 1024 = 204.8 pixels from the centre. The samples at 153, 184
    // and 215 pixels fall before, on and after the ramp.
    const VXMMask m = makeMask(MASK_RADIAL, 0.5f, 0.5f, 0.4f, 0.4f, 0.2f);
    float scale = 0;
    Buffer p(allocPrimitiveMask(&m, 1.5f, &scale, kMaskBase));
    EXPECT_EQ(scale, 1.0f);
    const auto at = [&](double dx) { return int(p.get()[512 * 1024 + int(512 + dx)]); };
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(at(0.15 * 1024), 0);
    EXPECT_GT(at(0.18 * 1024), 0);
    EXPECT_LT(at(0.18 * 1024), 255);
    EXPECT_EQ(at(0.21 * 1024), 255);
    EXPECT_EQ(p.get()[0], 255);
}

TEST(PrimitiveMask, BandsAreShrunkToLeaveRoomForRotation)
{
    const VXMMask top = makeMask(MASK_TOP, 0.5f, 0.5f, 0, 0.25f, 0.1f);
    // Starts at zero so that the 1.5 below can only have been written by the call.
    float scale = 0;
    Buffer p(allocPrimitiveMask(&top, 1.0f, &scale, kMaskBase));
    EXPECT_FLOAT_EQ(scale, 1.5f);
    // Edge at (0.5 - 0.25 / 1.5) * 1024 = 341, ramp of 0.1 / 1.5 * 1024 = 68 rows.
    EXPECT_EQ(p.get()[340 * 1024], 255);
    EXPECT_EQ(p.get()[341 * 1024], 255);
    // Row 375 lies 34 rows into the 68-row ramp, so half of 255 is gone; int() cuts 127.5 to 127.
    EXPECT_EQ(p.get()[375 * 1024], int(255.0 - 34 * 255.0 / 68));
    EXPECT_EQ(p.get()[409 * 1024], 0);

    const VXMMask bottom = makeMask(MASK_BOTTOM, 0.5f, 0.5f, 0, 0.25f, 0.1f);
    Buffer b(allocPrimitiveMask(&bottom, 1.0f, &scale, kMaskBase));
    // e = trunc((0.25 / 1.5 + 0.5) * 1024) = 682, s = 682 - 68.
    EXPECT_EQ(b.get()[613 * 1024], 0);
    // The bottom ramp rises from row 614 to row 682, and row 648 is again its middle: 127.
    EXPECT_EQ(b.get()[648 * 1024], int(34 * 255.0 / 68));
    EXPECT_EQ(b.get()[682 * 1024], 255);
}

TEST(PrimitiveMask, RoundedRectangleRampsInsideItsEdges)
{
    VXMMask m = makeMask(MASK_ROUNDRECT, 0.5f, 0.5f, 0.5f, 0.5f, 0.05f);
    m.radius = 0.1f;
    float scale = 0;
    Buffer p(allocPrimitiveMask(&m, 1.0f, &scale, kMaskBase));
    EXPECT_EQ(scale, 1.0f);
    // Rectangle 256..768 on both axes, feather 51 pixels, corner radius 102.4.
    const auto at = [&](int x, int y) { return int(p.get()[y * 1024 + x]); };
    EXPECT_EQ(at(512, 512), 0);
    EXPECT_EQ(at(100, 100), 255);
    // x = 300 is 44 pixels inside the left edge at 256, so 44 * 5 = 220 is taken from 255 and 35
    // remains. The next line does the same from the bottom edge: 28 pixels leave 115.
    EXPECT_NEAR(at(300, 512), 255 - 44 * 255 / 51, 2);
    EXPECT_NEAR(at(512, 740), 255 - 28 * 255 / 51, 2);
    EXPECT_EQ(at(258, 258), 255); // cut off by the rounded corner
    // The corner's circle is centred at 256 + 102.4 = 358.4 on both axes. The point is 82.6 pixels
    // from it, 19.8 inside the arc, which gives about 156.
    const double delta = std::hypot(358.4 - 300, 358.4 - 300);
    EXPECT_NEAR(at(300, 300), 255.0 - (102.4 - delta) * 255.0 / 51.0, 3);
}

TEST(PrimitiveMask, FullTransparencyRemovesTheEffect)
{
    for (uint32_t type : { MASK_TOP, MASK_BOTTOM, MASK_RADIAL, MASK_ROUNDRECT }) {
        VXMMask m = makeMask(type, 0.5f, 0.5f, 0.5f, 0.3f, 0.2f);
        m.radius = 0.05f;
        m.transparency = 1.0f;
        Buffer p(allocPrimitiveMask(&m, 1.2f, nullptr, 256));
        // A fully transparent radial mask becomes 255 throughout, the value it otherwise has
        // outside its ellipse; the other three kinds become 0.
        const int want = type == MASK_RADIAL ? 255 : 0;
        // ASSERT ends the test at the first wrong pixel, so a failure is reported once and not for
        // each of 65536 pixels.
        for (int i = 0; i < 256 * 256; ++i)
            ASSERT_EQ(p.get()[i], want) << "kind " << type;
    }
}

TEST(PrimitiveMask, DegenerateAndNonFiniteGeometryIsHarmless)
{
    // Only the allocation is checked, since no particular pixel value is expected for such input.
    // The second call also gets an extreme aspect, and fullMask carries the same mask through all
    // three stages.
    VXMMask m = makeMask(MASK_RADIAL, NAN, INFINITY, 0, 1e30f, NAN);
    Buffer p(allocPrimitiveMask(&m, NAN, nullptr, 64));
    ASSERT_TRUE(p);
    m.type = MASK_ROUNDRECT;
    Buffer q(allocPrimitiveMask(&m, 1e-30f, nullptr, 64));
    ASSERT_TRUE(q);
    const VXMCropSettings crop = neutralCrop();
    const FullMask f = fullMask(m, 50, 40, crop);
    ASSERT_TRUE(f.data);
}

TEST(FullMask, TopBandAtKnownPoints)
{
    // Centre 0.3 from the bottom, band edge 0.25 above it: masked above
    // 1 - 0.55 = 0.45 of the height from the top, ramp of 0.1 below.
    const VXMMask m = makeMask(MASK_TOP, 0.5f, 0.3f, 0, 0.25f, 0.1f);
    const FullMask f = fullMask(m, 400, 300, neutralCrop());
    for (int x : { 0, 200, 399 }) {
        EXPECT_EQ(f.at(x, 10), 255);
        EXPECT_EQ(f.at(x, 120), 255);
        // 150 / 300 = 0.5 is the middle of the ramp from 0.45 to 0.55. The ramp takes 30 rows at
        // 8.5 each, so a tolerance of 12 allows an offset of about one row.
        EXPECT_NEAR(f.at(x, 150), 128, 12);
        EXPECT_EQ(f.at(x, 180), 0);
        EXPECT_EQ(f.at(x, 299), 0);
    }
}

TEST(FullMask, BottomBandAtKnownPoints)
{
    // Masked below 0.4 - 0.25 = 0.15 from the bottom (0.85 from the top).
    const VXMMask m = makeMask(MASK_BOTTOM, 0.5f, 0.4f, 0, 0.25f, 0.1f);
    const FullMask f = fullMask(m, 400, 300, neutralCrop(), true);
    EXPECT_EQ(f.at(100, 0), 0);
    EXPECT_EQ(f.at(100, 200), 0);
    // With 16 bits the full value is 65535. The ramp covers rows 225 to 255, so row 240 is halfway
    // at about 32768; one row is worth roughly 2185.
    EXPECT_NEAR(f.at(100, 240), 32768, 4000);
    EXPECT_EQ(f.at(100, 270), 65535);
    EXPECT_EQ(f.at(100, 299), 65535);
}

TEST(FullMask, RadialEllipseFollowsTheFrame)
{
    const VXMMask m = makeMask(MASK_RADIAL, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f);
    const FullMask f = fullMask(m, 400, 300, neutralCrop());
    EXPECT_EQ(f.at(200, 150), 0);
    EXPECT_EQ(f.at(280, 150), 0); // inside the semi-axis of 100 pixels
    EXPECT_EQ(f.at(320, 150), 255);
    EXPECT_EQ(f.at(200, 100), 0); // inside the semi-axis of 75 pixels
    EXPECT_EQ(f.at(200, 250), 255);
}

TEST(FullMask, AngleTurnsTheBand)
{
    VXMMask m = makeMask(MASK_TOP, 0.5f, 0.5f, 0, 0.1f, 0.05f);
    // Turned by 90 degrees the top band lies on the right, with its edge at (0.5 + 0.1) * 300 =
    // 180, and no longer depends on y.
    m.angle = 90;
    const FullMask f = fullMask(m, 300, 300, neutralCrop());
    for (int y : { 20, 150, 280 }) {
        EXPECT_EQ(f.at(250, y), 255);
        EXPECT_EQ(f.at(100, y), 0);
    }
}

TEST(FullMask, CropFlipsAndQuarterTurnsMoveTheShape)
{
    // Centre at x = 75 with a semi-axis of 30 pixels, so the mirrored shape at 225 and the turned
    // one at (150, 225) do not overlap the old place.
    const VXMMask m = makeMask(MASK_RADIAL, 0.25f, 0.5f, 0.2f, 0.2f, 0.0f);
    VXMCropSettings crop = neutralCrop();
    EXPECT_EQ(fullMask(m, 300, 300, crop).at(75, 150), 0);

    crop.bFlipX = true;
    const FullMask flipped = fullMask(m, 300, 300, crop);
    EXPECT_EQ(flipped.at(225, 150), 0);
    EXPECT_EQ(flipped.at(75, 150), 255);

    // Starting again from neutral drops the mirror, so only the turn acts.
    crop = neutralCrop();
    crop.crop_alpha = 90;
    const FullMask turned = fullMask(m, 300, 300, crop);
    EXPECT_EQ(turned.at(150, 225), 0);
    EXPECT_EQ(turned.at(75, 150), 255);
}

TEST(FullMask, OutsideTheCropRectangleIsZero)
{
    const VXMMask all = makeMask(MASK_ALL, 0.5f, 0.5f, 0, 0, 0);
    VXMCropSettings crop = neutralCrop();
    // Half of each side around the centre keeps columns 50 to 150 and rows 25 to 75. Even a mask
    // of kind MASK_ALL is 0 beyond them.
    crop.crop_w = 0.5f;
    crop.crop_h = 0.5f;
    const FullMask f = fullMask(all, 200, 100, crop);
    EXPECT_EQ(f.stride, 200);
    EXPECT_EQ(f.at(100, 50), 255);
    EXPECT_EQ(f.at(10, 50), 0);
    EXPECT_EQ(f.at(100, 5), 0);
}

TEST(BlendWithMask, RadialShowsTheSourceInside)
{
    TestImage source, target;
    source.width = target.width = 120;
    source.height = target.height = 80;
    // Width and height are set above, before stride() is asked for the bytes in a row; 80 is the
    // number of rows.
    source.bytes.assign(size_t(source.stride()) * 80, 200);
    target.bytes.assign(size_t(target.stride()) * 80, 50);
    VXMUTILSMask m { makeMask(MASK_RADIAL, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f) };
    EXPECT_TRUE(blendWithMask(source.data(), target.data(), target.stride(), 120, 80, false, 0, false, &m));
    // The radial mask is 0 in its centre, yet the source shows there: blending reads this kind the
    // other way round, as maskBlendInverted reports.
    EXPECT_EQ(target.sample(60, 40, 0), 200);
    EXPECT_EQ(target.sample(2, 2, 1), 50);
    EXPECT_TRUE(maskBlendInverted(&m.mask));
    m.mask.invert = true;
    EXPECT_FALSE(maskBlendInverted(&m.mask));
    // invert is still set, so the band kind now gives the opposite answer to the radial one.
    m.mask.type = MASK_TOP;
    EXPECT_TRUE(maskBlendInverted(&m.mask));
}

TEST(CropHelpers, QuarterTurns)
{
    // A full turn counts as 4, not 0, and so does 720, while -720 gives 0. The sides swap for the
    // odd counts.
    const struct {
        float angle;
        int turns;
        bool swap;
    } cases[] = { { 0, 0, false }, { 89.9f, 0, false }, { 90, 1, true }, { -90, 3, true }, { 180, 2, false },
        { 360, 4, false }, { 450, 1, true }, { 720, 4, false }, { -720, 0, false } };
    for (const auto& c : cases) {
        EXPECT_EQ(getNum90Rotations(c.angle), c.turns) << c.angle;
        EXPECT_EQ(needSwapWH(c.angle), c.swap) << c.angle;
    }
    VXMCropSettings crop = neutralCrop();
    // -0.5 gives 0 but -1 gives 3, which fits dropping the fraction before the angle is brought
    // into one turn, where -1 becomes 359.
    for (const auto& c : { std::make_pair(-0.5f, 0), std::make_pair(-1.0f, 3), std::make_pair(720.0f, 4),
             std::make_pair(90.7f, 1) }) {
        crop.crop_alpha = c.first;
        EXPECT_EQ(CropSettings_GetNumberOf90Rotations(&crop), c.second) << c.first;
    }
    crop.crop_alpha = 1e30f; // brought into one turn without looping
    EXPECT_GE(CropSettings_GetNumberOf90Rotations(&crop), 0);
    EXPECT_LE(CropSettings_GetNumberOf90Rotations(&crop), 4);
}

TEST(CropHelpers, BoundingRectIsClampedToTheImage)
{
    VXMCropSettings crop = neutralCrop();
    EXPECT_EQ(crop.crop_w, 1.0f);
    crop.crop_w = 0.5f;
    crop.crop_h = 0.5f;
    // Left edge (0.5 - 0.25) * 400 = 100, top edge (0.5 - 0.25) * 300 = 75.
    VXM_RECT r = CropSettings_GetBoundingRect(&crop, 400, 300);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 75);
    EXPECT_EQ(r.width, 200);
    EXPECT_EQ(r.height, 150);

    crop.crop_center_x = 0.9f;
    crop.bFlipX = true; // flips are not applied
    r = CropSettings_GetBoundingRect(&crop, 400, 300);
    // Left edge (0.9 - 0.25) * 400 = 260. The right edge would be at 460 and is cut at 400,
    // leaving 140.
    EXPECT_EQ(r.x, 260);
    EXPECT_EQ(r.width, 140);
}

} // namespace
