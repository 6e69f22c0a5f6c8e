// Skin smoothing on the astronaut photograph through the core's run: the
// skin of the face loses fine detail while the eyes, mouth, flag and wall
// keep theirs; strength and type behave; the layouts agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbCore.h"
#include "TestPhotos.h"

namespace {

struct Luma {
    std::vector<uint8_t> y;
    int width = 0, height = 0;
    int at(int x, int yy) const { return y[size_t(yy) * size_t(width) + size_t(x)]; }
};

Luma lumaOf(const GT_IMAGE& im)
{
    Luma l;
    l.width = int(im.width), l.height = int(im.height);
    l.y.resize(size_t(l.width) * size_t(l.height));
    const bool packed = im.format == GT_YUYV || im.format == GT_UYVY;
    const int off = im.format == GT_UYVY ? 1 : 0;
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x)
            l.y[size_t(y) * size_t(l.width) + size_t(x)]
                = im.planes[0].plane[size_t(y) * size_t(im.planes[0].stride) + size_t(packed ? 2 * x + off : x)];
    return l;
}

// RMS of luma minus its 5 x 5 mean over a box, and the mean luma.
struct Detail {
    double rms = 0, mean = 0;
    int darkPits = 0, brightSpecks = 0; // more than 8 below or above the local mean
};

Detail measure(const Luma& l, const SfbBox& b)
{
    Detail d;
    double sum = 0, total = 0;
    int n = 0;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x) {
            int s = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    s += l.at(x + dx, y + dy);
            const double e = l.at(x, y) - s / 25.0;
            sum += e * e;
            total += l.at(x, y);
            d.darkPits += e < -8;
            d.brightSpecks += e > 8;
            ++n;
        }
    d.rms = std::sqrt(sum / n);
    d.mean = total / n;
    return d;
}

SfbBox scaled(const SfbBox& b, int f)
{
    return { b.x * f, b.y * f, b.width * f, b.height * f };
}

class AstronautSmoothing : public ::testing::Test {
protected:
    vxmtest::Rgb8 photo;
    sfbtest::MeasuredFace measured;

    void SetUp() override
    {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(folder, why);
        ASSERT_TRUE(vxmtest::loadPhoto(folder + "/astronaut.png", &photo));
        ASSERT_TRUE(sfbtest::astronautFace(&measured, &why)) << why;
    }

    // Boxes in the 512 x 512 photograph: the cheeks under the eyes and the
    // forehead above them (from the landmarks), the eyes, the mouth (lip
    // contour), the flag and the wall beside the hair.
    SfbBox cheek1() const { return { measured.x(15), measured.y(14) + 8, measured.x(12) - measured.x(15), 16 }; }
    SfbBox cheek2() const { return { measured.x(18), measured.y(22) + 8, measured.x(21) - measured.x(18), 16 }; }
    // The fringe hides the forehead down to the brows (its shadowed strip is
    // not taken for skin): what shows is the skin between the brows.
    SfbBox forehead() const
    {
        return { measured.x(12) + 7, measured.eye1.y - 4, 12, 6 };
    }
    SfbBox mouth() const
    {
        int x0 = 1 << 20, x1 = 0, y0 = 1 << 20, y1 = 0;
        for (int i = 32; i <= 43; ++i) {
            x0 = std::min(x0, measured.x(i)), x1 = std::max(x1, measured.x(i));
            y0 = std::min(y0, measured.y(i)), y1 = std::max(y1, measured.y(i));
        }
        return { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
    }
    static SfbBox flag() { return { 4, 150, 36, 100 }; }
    static SfbBox wall() { return { 318, 30, 34, 40 }; }

    // A run through Process on the photograph enlarged by factor; the luma
    // before and after.
    void run(int factor, uint32_t format, int32_t type, int32_t strength, Luma* before, Luma* after,
        std::vector<uint8_t>* chromaBefore = nullptr, std::vector<uint8_t>* chromaAfter = nullptr)
    {
        const vxmtest::Rgb8 rgb = factor == 1 ? photo : sfbtest::enlarged(photo, factor);
        sfbtest::MeasuredFace face = factor == 1 ? measured : sfbtest::enlarged(measured, factor);
        sfbtest::OwnedImage image = sfbtest::toEngine(rgb, format);
        *before = lumaOf(image.image);
        if (chromaBefore)
            *chromaBefore = image.planes[1];
        CountingAllocator allocator;
        SfbCore* core = nullptr;
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        core->settings.runFlags = 3;
        core->settings.smoothType = type;
        core->settings.smoothMode = 1;
        core->settings.smoothLevel = 3;
        core->smoothingStrength = strength;
        SfbCoreFace f = face.coreFace();
        SfbProcessReport* report = nullptr;
        EXPECT_EQ(core->ops->Process(core, &image.image, &f, 1, &report, nullptr, nullptr), SFB_OK);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->statuses[0], SFB_OK);
        report->ops->Release(report);
        core->ops->Release(core);
        EXPECT_EQ(allocator.live.load(), 0);
        *after = lumaOf(image.image);
        if (chromaAfter)
            *chromaAfter = image.planes[1];
    }
};

TEST_F(AstronautSmoothing, SkinLosesDetailFeaturesKeepIt)
{
    for (int factor : { 1, 4 }) {
        Luma before, after;
        std::vector<uint8_t> cb0, cb1;
        run(factor, GT_YUV420_P3, 2, 255, &before, &after, &cb0, &cb1);
        EXPECT_EQ(cb0, cb1) << "chroma is left alone";
        double skinFall = 0;
        // Measured at 1x: the cheeks' detail falls from 4.5 to 2.5 and 4.2 to
        // 1.6, between the brows from 3.2 to 0.8; in the 2048 copy the cheeks
        // from 2.6 to 1.5 and 2.7 to 0.5. Means move by at most 3.9.
        // In the 2048 copy the skin between the brows is under 3 pixels of
        // the small copy wide, and the mask's final erosion drops it: there
        // only the cheeks are measured.
        std::vector<SfbBox> skin = { cheek1(), cheek2() };
        if (factor == 1)
            skin.push_back(forehead());
        for (const SfbBox& b : skin) {
            const Detail d0 = measure(before, scaled(b, factor)), d1 = measure(after, scaled(b, factor));
            EXPECT_LT(d1.rms, d0.rms * 2 / 3) << "factor " << factor << " box " << b.x << "," << b.y;
            EXPECT_NEAR(d1.mean, d0.mean, 4.0);
            skinFall += (1 - d1.rms / d0.rms) / double(skin.size());
        }
        // The eyes and the mouth fall by less than half of the skin's share
        // (measured: 6 to 13 per cent against 60).
        for (const SfbBox& b : { measured.eye1, measured.eye2, mouth() }) {
            const Detail d0 = measure(before, scaled(b, factor)), d1 = measure(after, scaled(b, factor));
            EXPECT_LT(1 - d1.rms / d0.rms, skinFall / 2) << "factor " << factor << " box " << b.x << "," << b.y;
        }
        // Far from the face nothing moves.
        for (const SfbBox& b : { flag(), wall() }) {
            const SfbBox s = scaled(b, factor);
            for (int y = s.y; y < s.y + s.height; ++y)
                for (int x = s.x; x < s.x + s.width; ++x)
                    ASSERT_EQ(after.at(x, y), before.at(x, y)) << "factor " << factor << " at " << x << "," << y;
        }
    }
}

TEST_F(AstronautSmoothing, StrengthAndType)
{
    Luma before, strong, weak, toned;
    run(1, GT_YUV420_P3, 2, 255, &before, &strong);
    run(1, GT_YUV420_P3, 2, 64, &before, &weak);
    run(1, GT_YUV420_P3, 1, 255, &before, &toned);
    for (const SfbBox& b : { cheek1(), cheek2() }) {
        // Measured: 4.5 before, 2.5 at 255, 3.6 at 64; 4.2, 1.6 and 3.0.
        EXPECT_LT(measure(strong, b).rms, measure(weak, b).rms);
        EXPECT_LT(measure(weak, b).rms, measure(before, b).rms);
    }
    // Type 1 lifts dark pits more than it lowers bright specks: over the face
    // box the pixels more than 8 below their 5 x 5 mean fall in number more
    // than those more than 8 above, and on average a pit moves up further
    // than a speck moves down (measured: pits 1354 -> 1147, specks 1314 ->
    // 1116; a pit rises by 3.9 on average, a speck falls by 0.8).
    const Detail d0 = measure(before, measured.face), d1 = measure(toned, measured.face);
    EXPECT_GT(d0.darkPits - d1.darkPits, d0.brightSpecks - d1.brightSpecks);
    double lift = 0, lower = 0;
    int pits = 0, specks = 0;
    const SfbBox& f = measured.face;
    for (int y = f.y; y < f.y + f.height; ++y)
        for (int x = f.x; x < f.x + f.width; ++x) {
            int s = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    s += before.at(x + dx, y + dy);
            const double e = before.at(x, y) - s / 25.0;
            if (e < -8)
                lift += toned.at(x, y) - before.at(x, y), ++pits;
            else if (e > 8)
                lower += before.at(x, y) - toned.at(x, y), ++specks;
        }
    EXPECT_GT(lift / pits, lower / specks);
}

TEST_F(AstronautSmoothing, LayoutsAgree)
{
    struct Pair {
        uint32_t a, b;
    } pairs[] = { { GT_YUV420_P3, GT_YUV420_P2 }, { GT_YUV422_P3, GT_YUYV }, { GT_YUV422_P3, GT_UYVY } };
    for (const Pair& p : pairs) {
        Luma before, a, b;
        run(1, p.a, 2, 255, &before, &a);
        run(1, p.b, 2, 255, &before, &b);
        EXPECT_NE(a.y, before.y);
        EXPECT_EQ(a.y, b.y) << std::hex << p.a << " and " << p.b;
    }
}

} // namespace
