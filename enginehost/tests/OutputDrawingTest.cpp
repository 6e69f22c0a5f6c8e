// The drawing of the output bitmap: crop, quarter turns, mirroring,
// scaling, watermark, and the core's resize and sharpening.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BitmapUtils.h"
#include "EngineHostTesting.h"
#include "HostCropSettings.h"
#include "SaveSettings.h"
#include "VXMPlatformImpl.h"

using namespace testing_support;

namespace {

// Each pixel holds its own coordinates: R = x, G = y, B = 7, opaque.
Bitmap coordinates(int w, int h)
{
    // Coordinates are stored in single bytes and wrap at 256, so exact positions can be read only
    // from images up to 256 pixels a side. The 400 by 300 image of the core test is checked by
    // size alone.
    Bitmap b = Bitmap::create(w, h, 8, 4, Bitmap::SRGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.row(y) + 4 * x;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 7;
            p[3] = 255;
        }
    return b;
}

struct XY {
    int x, y;
    // EXPECT_EQ needs this operator to compare two positions.
    bool operator==(const XY& o) const { return x == o.x && y == o.y; }
};

XY at(const Bitmap& b, int x, int y)
{
    // Steps four bytes per pixel, so b must be 8-bit with four channels.
    const uint8_t* p = b.row(y) + 4 * x;
    return XY { p[0], p[1] };
}

HostCropSettings crop(float angle, bool flipX, bool flipY)
{
    // Centre 0.5 and size 1 keep the whole image, so just the angle and the mirrors act.
    VXMCropSettings r { flipX, flipY, angle, 0.5f, 0.5f, 1, 1 };
    return HostCropSettings(&r);
}

class Drawing : public ::testing::Test {
protected:
    // Runs before each test and points the data directory into a temporary folder, so that the
    // user's own is not used. The folder goes away with the fixture.
    void SetUp() override { qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8()); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Drawing, QuarterTurnsAndMirrors)
{
    const Bitmap source = coordinates(40, 30);
    const int w = 40, h = 30;
    struct Case {
        float angle;
        bool flipX, flipY;
        int outW, outH;
        // Source pixel shown at the output's top-left and top-right corners.
        XY topLeft, topRight;
    };
    // Traced for 90 with flipX on 40 by 30: the mirror turns 90 into 270, whose top row runs from
    // (39, 0) to (39, 29); mirroring that row gives (39, 29) to (39, 0). Mirroring the plain 90
    // result would show source column 0 instead.
    const Case cases[] = {
        { 0, false, false, w, h, { 0, 0 }, { w - 1, 0 } },
        { 90, false, false, h, w, { 0, h - 1 }, { 0, 0 } }, // top row: left column from the bottom up
        { 180, false, false, w, h, { w - 1, h - 1 }, { 0, h - 1 } },
        { 270, false, false, h, w, { w - 1, 0 }, { w - 1, h - 1 } },
        { 0, true, false, w, h, { w - 1, 0 }, { 0, 0 } },
        { 0, false, true, w, h, { 0, h - 1 }, { w - 1, h - 1 } },
        // Turned first, mirrored after (the record's mirror also turns the angle).
        { 90, true, false, h, w, { w - 1, h - 1 }, { w - 1, 0 } },
    };
    for (const Case& k : cases) {
        HostCropSettings c = crop(k.angle, k.flipX, k.flipY);
        const Bitmap out = BitmapUtils::createCropRotatedBitmapImageRepWithCurrentSettings(source, &c);
        // Stops the test before pixels of a null bitmap are read.
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(out.width(), k.outW) << k.angle << k.flipX << k.flipY;
        EXPECT_EQ(out.height(), k.outH) << k.angle << k.flipX << k.flipY;
        EXPECT_EQ(at(out, 0, 0), k.topLeft) << k.angle << k.flipX << k.flipY;
        EXPECT_EQ(at(out, out.width() - 1, 0), k.topRight) << k.angle << k.flipX << k.flipY;
    }
}

TEST_F(Drawing, CropsAndScaling)
{
    const Bitmap source = coordinates(40, 30);
    // Centre 0.75 with width 0.5 spans 0.5 to 1.0, columns 20 to 39 of 40, so the output's first
    // pixel is source column 20.
    VXMCropSettings right { false, false, 0, 0.75f, 0.5f, 0.5f, 1 };
    HostCropSettings c(&right);
    Bitmap out = BitmapUtils::createCropRotatedBitmapImageRep(source, &c, nullptr, {});
    ASSERT_EQ(out.width(), 20);
    EXPECT_EQ(at(out, 0, 0), (XY { 20, 0 }));

    // Nothing to do: a same-size copy; with resize mode 8, half the size.
    SaveSettings s;
    // A null record stands for no crop: the output keeps all 40 columns.
    HostCropSettings whole(nullptr);
    out = BitmapUtils::createCropRotatedBitmapImageRep(source, &whole, &s, {});
    EXPECT_EQ(out.width(), 40);
    // Even with nothing to do the result must have pixels of its own, so that drawing on it leaves
    // the source as it was.
    EXPECT_NE(out.data(), source.data());
    s.bResize = true;
    s.iResizeMode = 8;
    out = BitmapUtils::createCropRotatedBitmapImageRep(source, &whole, &s, {});
    EXPECT_EQ(out.width(), 20);
    EXPECT_EQ(out.height(), 15);
    // Depth 1 asks for 16 bits per sample; the resize stays on, so both are done in one call.
    s.depth = 1;
    EXPECT_EQ(BitmapUtils::createCropRotatedBitmapImageRep(source, &whole, &s, {}).bitsPerSample(), 16);
}

TEST_F(Drawing, Watermarks)
{
    struct Case {
        int imageW, imageH, markW, markH;
        int stampW, stampH;
    };
    // The mark is fitted into a third of each image side, 1000 by 666 here. 600 by 200 is bounded
    // by the width: 1000 * 200 / 600 = 333. 200 by 600 is bounded by the height: 666 * 200 / 600 =
    // 222.
    const Case cases[] = { { 3000, 2000, 600, 200, 1000, 333 }, { 3000, 2000, 200, 600, 222, 666 } };
    for (const Case& k : cases) {
        Bitmap image = Bitmap::create(k.imageW, k.imageH, 8, 4, Bitmap::SRGB);
        std::vector<uint8_t> pixels(size_t(k.markW) * k.markH * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = 200;
            pixels[i + 1] = 100;
            pixels[i + 2] = 50;
            pixels[i + 3] = 255;
        }
        VXMImageTransfer mark;
        std::memset(&mark, 0, sizeof(mark));
        mark.width = k.markW;
        mark.height = k.markH;
        mark.stride = k.markW * 4;
        mark.bytesPerPixel = 4;
        mark.hasAlpha = true;
        // The record borrows the vector's memory, so the alpha bytes changed further down take
        // effect through the same record.
        mark.data = pixels.data();
        BitmapUtils::applyWatermark(&mark, &image);
        // Stamped flush into the bottom-right corner and nowhere else.
        EXPECT_EQ(image.row(k.imageH - 1)[4 * (k.imageW - 1)], 200);
        // The stamp's own top-left pixel is covered. The next two lines look one row above the
        // stamp and one column left of it, where the new bitmap still holds 0.
        EXPECT_EQ(image.row(k.imageH - k.stampH)[4 * (k.imageW - k.stampW)], 200) << k.markW;
        EXPECT_EQ(image.row(k.imageH - k.stampH - 1)[4 * (k.imageW - 1)], 0) << k.markW;
        EXPECT_EQ(image.row(k.imageH - 1)[4 * (k.imageW - k.stampW - 1)], 0) << k.markW;

        // Half-transparent: D = 50, an even mix; without alpha nothing happens.
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 128;
        Bitmap grey = Bitmap::create(k.imageW, k.imageH, 8, 4, Bitmap::SRGB);
        // The fill sets alpha to 100 as well as the colours. Mixing 200 and 100 evenly gives the
        // 150 expected below.
        std::memset(grey.data(), 100, grey.byteCount());
        BitmapUtils::applyWatermark(&mark, &grey);
        EXPECT_EQ(grey.row(k.imageH - 1)[4 * (k.imageW - 1)], 150);
        // Without the alpha flag the call must leave the image alone, although the alpha bytes are
        // still there.
        mark.hasAlpha = false;
        Bitmap untouched = Bitmap::create(k.imageW, k.imageH, 8, 4, Bitmap::SRGB);
        BitmapUtils::applyWatermark(&mark, &untouched);
        EXPECT_EQ(untouched.row(k.imageH - 1)[4 * (k.imageW - 1)], 0);
    }
}

TEST_F(Drawing, CoreResizeAndSharpening)
{
    // Drops what earlier tests left in the fakes, so the sharpening amount read below comes from
    // this run.
    resetFakes();
    IVXMPlatform* p = VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), "", "", true, false, 0);
    // applyVXMResizeAndSharp takes the implementation type. The cast adds no owner: the object is
    // given back once, through p.
    auto* platform = static_cast<VXMPlatformImpl*>(p);
    const Bitmap source = coordinates(400, 300);
    SaveSettings s;
    s.bResize = true;
    s.iCustomW = 80;
    s.iCustomH = 60;
    struct Case {
        int mode;
        int w, h;
    };
    // Modes 6 and 7 agree here because 400 by 300 has the same 4:3 shape as the box; the square
    // below tells them apart.
    for (const Case& k : { Case { 6, 80, 60 }, Case { 7, 80, 60 } }) {
        s.iResizeMode = k.mode;
        // The call works in place, so each mode starts from a new copy.
        Bitmap b = source;
        BitmapUtils::applyVXMResizeAndSharp(&b, s, platform);
        ASSERT_FALSE(b.isNull()) << k.mode;
        EXPECT_EQ(b.width(), k.w) << k.mode;
        EXPECT_EQ(b.height(), k.h) << k.mode;
    }
    // Fill crops a square to the box's shape; fit keeps the image's shape.
    const Bitmap square = coordinates(200, 200);
    s.iResizeMode = 6;
    Bitmap filled = square;
    BitmapUtils::applyVXMResizeAndSharp(&filled, s, platform);
    EXPECT_EQ(filled.width(), 80);
    EXPECT_EQ(filled.height(), 60);
    // Fit takes the smaller factor, 60 / 200 = 0.3 against 80 / 200 = 0.4, which gives 60 by 60.
    // Fill above ends at the full 80 by 60.
    s.iResizeMode = 7;
    Bitmap fitted = square;
    BitmapUtils::applyVXMResizeAndSharp(&fitted, s, platform);
    EXPECT_EQ(fitted.width(), 60);
    EXPECT_EQ(fitted.height(), 60);

    // With resizing off the core is asked to sharpen alone, and the amount of 40 must reach it
    // unchanged.
    s.bResize = false;
    s.bSharpen = true;
    s.iSharpen = 40;
    Bitmap b = source;
    BitmapUtils::applyVXMResizeAndSharp(&b, s, platform);
    EXPECT_EQ(fakeCore()->lastSharpenAmount, 40);
    // The fake core is read before this call; afterwards neither p nor platform may be used.
    p->Release();

    // Without the core the resize fails and leaves no bitmap.
    s.bResize = true;
    s.iResizeMode = 6;
    Bitmap none = source;
    BitmapUtils::applyVXMResizeAndSharp(&none, s, nullptr);
    EXPECT_TRUE(none.isNull());
}
