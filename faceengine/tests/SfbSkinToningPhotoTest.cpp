// Skin toning and blush on the astronaut photograph through the core's
// run: what each mode does to the skin, where nothing may change, every
// run format, and the blush on the cheeks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "AstronautTest.h"
#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbCore.h"
#include "SfbFaceRegionParts.h"
#include "SfbSkinToning.h"
#include "SkinPlanes.h"
#include "TestPhotos.h"

namespace {

using skintest::samplePtr;

// Runs skin toning and blush through a whole core and compares the processed photograph with an
// untouched copy in the same format. Each test builds two images from one source, run() processes
// one of them in place with a fresh core, and stats(), changedOutside() and meanChange() measure
// the pair. Regions are given in pixels of the original photograph, and enlarged images are mapped
// back to them by dividing by the scale. Stats holds the mean of each plane and the chroma
// variance over such a region.
struct Stats {
    double y = 0, cb = 0, cr = 0, variance = 0;
    // Distance of the mean chroma from grey and from a colour.
    double grey() const { return std::hypot(cb - 128, cr - 128); }
    double from(double c1, double c2) const { return std::hypot(cb - c1, cr - c2); }
};

// The base class supplies the photograph, the measured face and the allocator. The helpers add
// regions and measurements on top and keep no state of their own between runs.
class AstronautSkin : public sfbtest::AstronautTest {
protected:
    // One run of a fresh core; settings(core) switches the features on.
    // The statuses of skin toning and blush in *toning and *blush.
    void run(GT_IMAGE* image, int scale, const std::function<void(SfbCore*)>& settings, int32_t* toning,
        int32_t* blush)
    {
        SfbCore* core = nullptr;
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        // Set before settings is called, so a test's own settings have the last word.
        core->settings.runFlags = 3;
        settings(core);
        // The face must be in the pixels of the image being processed, so it grows by the same
        // factor as the photograph.
        sfbtest::MeasuredFace face = scale == 1 ? measured : sfbtest::enlarged(measured, scale);
        SfbCoreFace f = face.coreFace();
        SfbProcessReport* report = nullptr;
        const SfbResult r = core->ops->Process(core, image, &f, 1, &report, nullptr, nullptr);
        // A partial result is accepted here because the callers judge the status of the single
        // feature they test.
        EXPECT_TRUE(r == SFB_OK || r == SFB_PARTIAL) << r;
        *toning = report ? report->statuses[3] : -1000;
        *blush = report ? report->statuses[8] : -1000;
        // The report goes back first, while the core that produced it still exists.
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
    }

    // The face box minus eyes, brows and mouth (photograph pixels).
    bool skin(int32_t x, int32_t y) const
    {
        const SfbBox& f = measured.face;
        if (x < f.x || x >= f.x + f.width || y < f.y || y >= f.y + f.height)
            return false;
        const SfbBox& e1 = measured.eye1;
        const SfbBox& e2 = measured.eye2;
        // One rectangle runs from the left edge of eye1 to the right edge of eye2, so the bridge
        // of the nose is left out too. It needs eye1 to be the left one in the image. The 14
        // pixels above take in the brows.
        if (x >= e1.x - 4 && x < e2.x + e2.width + 4 && y >= e1.y - 14 && y < e2.y + e2.height + 3)
            return false;
        // Points 32 to 43 outline the mouth. The minima start at 1 << 20, above any coordinate
        // here, and the maxima at 0, so the first point replaces them.
        int32_t mx0 = 1 << 20, my0 = 1 << 20, mx1 = 0, my1 = 0;
        for (int i = 32; i <= 43; ++i) {
            mx0 = std::min(mx0, measured.x(i));
            mx1 = std::max(mx1, measured.x(i));
            my0 = std::min(my0, measured.y(i));
            my1 = std::max(my1, measured.y(i));
        }
        return !(x >= mx0 - 4 && x <= mx1 + 4 && y >= my0 - 4 && y <= my1 + 4);
    }

    // inside is asked in photograph pixels and must accept at least one, because the sums are
    // divided by the count. In subsampled formats a chroma sample counts once for each pixel it
    // covers.
    template <typename Inside>
    static Stats stats(const GT_IMAGE& g, int scale, Inside inside)
    {
        Stats s;
        double n = 0, cb2 = 0, cr2 = 0;
        for (int32_t y = 0; y < int32_t(g.height); ++y)
            for (int32_t x = 0; x < int32_t(g.width); ++x) {
                // At scale 3, columns 300 to 302 all map to photograph column 100.
                if (!inside(x / scale, y / scale))
                    continue;
                const double Y = *samplePtr(g, 0, x, y), B = *samplePtr(g, 1, x, y), R = *samplePtr(g, 2, x, y);
                s.y += Y;
                s.cb += B;
                s.cr += R;
                cb2 += B * B;
                cr2 += R * R;
                ++n;
            }
        s.y /= n;
        s.cb /= n;
        s.cr /= n;
        // Mean of the squares minus square of the mean, added up over Cb and Cr, so it has to
        // follow the divisions above. Cb values of 100 and 104 have mean 102 and contribute 10408
        // - 10404 = 4.
        s.variance = cb2 / n - s.cb * s.cb + cr2 / n - s.cr * s.cr;
        return s;
    }
    Stats skinStats(const GT_IMAGE& g, int scale) const
    {
        return stats(g, scale, [&](int32_t x, int32_t y) { return skin(x, y); });
    }

    // Samples outside box (photograph pixels) that differ.
    static int64_t changedOutside(const GT_IMAGE& a, const GT_IMAGE& b, int scale, const SfbBox& box)
    {
        // Both images need the same size and format. The box may reach past the image edges, since
        // it is only compared against and never used to address samples.
        int64_t n = 0;
        for (int32_t y = 0; y < int32_t(a.height); ++y)
            for (int32_t x = 0; x < int32_t(a.width); ++x) {
                const int32_t px = x / scale, py = y / scale;
                if (px >= box.x && px < box.x + box.width && py >= box.y && py < box.y + box.height)
                    continue;
                for (int c = 0; c < 3; ++c)
                    n += *samplePtr(a, c, x, y) != *samplePtr(b, c, x, y);
            }
        return n;
    }
    // Unlike changedOutside, this reads samples straight from the box, so the box must lie inside
    // the image and the image must be at photograph size.
    static double meanChange(const GT_IMAGE& a, const GT_IMAGE& b, const SfbBox& box)
    {
        double s = 0;
        for (int32_t y = box.y; y < box.y + box.height; ++y)
            for (int32_t x = box.x; x < box.x + box.width; ++x)
                for (int c = 0; c < 3; ++c)
                    s += std::abs(int(*samplePtr(a, c, x, y)) - int(*samplePtr(b, c, x, y)));
        return s / (3.0 * box.width * box.height);
    }
    // The margin is a share of the face width on all four sides: a box 100 wide grown by 0.5 gains
    // 50 on each side and becomes 200 wide. The origin can turn negative.
    SfbBox grown(double by) const
    {
        const SfbBox& f = measured.face;
        const int32_t m = int32_t(f.width * by);
        return { f.x - m, f.y - m, f.width + 2 * m, f.height + 2 * m };
    }
};

std::function<void(SfbCore*)> toning(int32_t mode, int32_t area, uint8_t r = 128, uint8_t g = 128, uint8_t b = 128)
{
    // Captured by value, because the function returned outlives the arguments.
    return [=](SfbCore* core) {
        core->skinToningStrength = 200;
        core->settings.skinToningType = mode;
        core->settings.skinToningMode = area;
        uint8_t ycc[3];
        SfbRgbToYCbCr(r, g, b, ycc);
        // Only the chroma of the colour is passed on; its luma in ycc[0] is dropped. The default
        // grey therefore asks for Cb and Cr of 128.
        core->settings.skinToningCb = ycc[1];
        core->settings.skinToningCr = ycc[2];
    };
}

TEST_F(AstronautSkin, EachModeOnTheFace)
{
    // The same RGB colour goes to toning() below, so entries 1 and 2 are the chroma that mode 5
    // should approach.
    uint8_t tan[3];
    SfbRgbToYCbCr(198, 134, 66, tan);
    for (int scale : { 1, 3 }) {
        const vxmtest::Rgb8 rgb = scale == 1 ? photo : sfbtest::enlarged(photo, scale);
        const sfbtest::OwnedImage original = sfbtest::toEngine(rgb, GT_YUV420_P3);
        const Stats before = skinStats(original.image, scale);
        double lift1 = 0;
        // Modes must run in rising order, because mode 2 is compared with the lift that mode 1
        // stored.
        for (int32_t mode = 1; mode <= 5; ++mode) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " at " << scale << "x");
            // A new copy for each mode, as the run overwrites its image and effects would
            // otherwise add up.
            sfbtest::OwnedImage image = sfbtest::toEngine(rgb, GT_YUV420_P3);
            int32_t status = 0, blush = 0;
            run(&image.image, scale, toning(mode, SFB_TONING_AREA_FACE, 198, 134, 66), &status, &blush);
            EXPECT_EQ(status, SFB_OK);
            const Stats after = skinStats(image.image, scale);
            const double lift = after.y - before.y;
            switch (mode) {
            case 1:
                lift1 = lift;
                // Mode 1 brightens, moves the mean chroma toward grey and evens out its spread.
                EXPECT_GE(lift, 4);
                EXPECT_LT(after.grey(), before.grey());
                EXPECT_LT(after.variance, before.variance);
                break;
            case 2:
                EXPECT_GT(lift, 0);
                // Mode 2 does the same with a gentler luma curve, so its lift must stay below that
                // of mode 1.
                EXPECT_LT(lift, lift1);
                EXPECT_LT(after.grey(), before.grey());
                EXPECT_LT(after.variance, before.variance);
                break;
            case 3:
                // Mode 3 strengthens colour, moving chroma away from grey, and may darken the skin
                // by 5 levels at most.
                EXPECT_GT(after.grey(), before.grey());
                EXPECT_LT(lift, 0);
                EXPECT_GE(lift, -5);
                break;
            case 4:
                EXPECT_LT(lift, -2);
                break;
            default:
                // The mean chroma has to end more than one level nearer to the target than it
                // began.
                EXPECT_LT(after.from(tan[1], tan[2]), before.from(tan[1], tan[2]) - 1);
            }
            // Grown by a full face width on each side, the box is three faces wide; beyond it not
            // one sample may differ.
            EXPECT_EQ(changedOutside(original.image, image.image, scale, grown(1.0)), 0);
        }
    }
}

TEST_F(AstronautSkin, GreyColourLeavesThePhotographAsItWas)
{
    const sfbtest::OwnedImage original = sfbtest::toEngine(photo, GT_YUV420_P3);
    sfbtest::OwnedImage image = sfbtest::toEngine(photo, GT_YUV420_P3);
    int32_t status = 0, blush = 0;
    // Mode 5 with a grey colour builds identity tables, so the step runs and reports success while
    // the planes stay equal byte for byte.
    run(&image.image, 1, toning(5, SFB_TONING_AREA_FACE), &status, &blush);
    EXPECT_EQ(status, SFB_OK);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(image.planes[p], original.planes[p]) << p;
}

TEST_F(AstronautSkin, EveryRunFormat)
{
    // These cover planar, semi-planar and packed layouts with differing chroma subsampling;
    // samplePtr hides the layout from the measurements.
    for (uint32_t format :
        { GT_YUV420_P3, GT_YUV420_P2, GT_YVU420_P2, GT_YUYV, GT_UYVY, GT_YUV422_P3, GT_YUV444_P3 }) {
        SCOPED_TRACE(::testing::Message() << std::hex << format);
        // Converting the reference to the same format keeps conversion losses out of the
        // comparison.
        const sfbtest::OwnedImage original = sfbtest::toEngine(photo, format);
        sfbtest::OwnedImage image = sfbtest::toEngine(photo, format);
        int32_t status = 0, blush = 0;
        run(&image.image, 1, toning(1, SFB_TONING_AREA_FACE), &status, &blush);
        EXPECT_EQ(status, SFB_OK);
        const Stats before = skinStats(original.image, 1), after = skinStats(image.image, 1);
        EXPECT_GE(after.y - before.y, 4);
        EXPECT_LT(after.grey(), before.grey());
        EXPECT_EQ(changedOutside(original.image, image.image, 1, grown(1.0)), 0);
    }
}

TEST_F(AstronautSkin, WholeBodySparesFlagAndWall)
{
    const sfbtest::OwnedImage original = sfbtest::toEngine(photo, GT_YUV420_P3);
    sfbtest::OwnedImage image = sfbtest::toEngine(photo, GT_YUV420_P3);
    int32_t status = 0, blush = 0;
    run(&image.image, 1, toning(1, SFB_TONING_AREA_FULL_BODY), &status, &blush);
    EXPECT_EQ(status, SFB_OK);
    EXPECT_GE(skinStats(image.image, 1).y - skinStats(original.image, 1).y, 4);
    // The flag box is a strongly non-skin colour, so its mean change per sample must stay under
    // one level.
    EXPECT_LT(meanChange(original.image, image.image, { 15, 30, 25, 60 }), 1.0); // the flag's blue
    // The warm grey wall rates as skin-like in the likelihood mask: it
    // changes, but far less than the face.
    const SfbBox wall = { 290, 10, 50, 40 };
    const SfbBox cheek = { 190, 118, 20, 14 };
    EXPECT_LT(meanChange(original.image, image.image, wall), meanChange(original.image, image.image, cheek) / 2);
    EXPECT_GT(changedOutside(original.image, image.image, 1, grown(1.0)), 0); // more than the face
}

TEST_F(AstronautSkin, BlushOnTheCheeks)
{
    SfbBox cheeks[2];
    SfbCoreFace face = measured.coreFace();
    SfbCheekBoxes(&face, &cheeks[0], &cheeks[1]);
    // Control areas: the nose lies between the cheeks and the forehead above them, and both should
    // redden less.
    const SfbBox nose = { 218, 112, 14, 18 }, forehead = { 205, 74, 40, 8 };
    for (uint32_t format : { GT_YUV420_P3, GT_YUYV }) {
        SCOPED_TRACE(::testing::Message() << std::hex << format);
        const sfbtest::OwnedImage original = sfbtest::toEngine(photo, format);
        sfbtest::OwnedImage image = sfbtest::toEngine(photo, format);
        int32_t toningStatus = 0, status = 0;
        run(&image.image, 1,
            [](SfbCore* core) {
                core->blushStrength = 200;
                // This pink has a Cr of about 197 by the full-range BT.601 formula, well above
                // 128, so blush shows as a rise in Cr.
                SfbRgbToYCbCr(255, 105, 180, core->settings.blushColour);
            },
            &toningStatus, &status);
        EXPECT_EQ(status, SFB_OK);
        auto meanCr = [&](const GT_IMAGE& g, const SfbBox& b) {
            return stats(g, 1, [&](int32_t x, int32_t y) {
                return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
            }).cr;
        };
        // The rise is averaged over both cheeks, so uneven lighting on one side weighs only half.
        const double rise = (meanCr(image.image, cheeks[0]) - meanCr(original.image, cheeks[0])
                                + meanCr(image.image, cheeks[1]) - meanCr(original.image, cheeks[1]))
            / 2;
        EXPECT_GE(rise, 3);
        EXPECT_GT(rise, meanCr(image.image, nose) - meanCr(original.image, nose));
        EXPECT_GT(rise, meanCr(image.image, forehead) - meanCr(original.image, forehead));
        // Blush has to stay closer to the face than toning: half a face width of margin instead of
        // a whole one.
        EXPECT_EQ(changedOutside(original.image, image.image, 1, grown(0.5)), 0);
    }
}

} // namespace
