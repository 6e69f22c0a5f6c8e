// The skin likelihood and the face colour statistics on a real photograph.

#include "SfbSkinLikelihood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PhotoIO.h"
#include "SfbCore.h"
#include "SfbFaceRecords.h"
#include "TestPhotos.h"

namespace {

// Loads a photograph, converts it to three full-size YCbCr planes and checks the skin likelihood
// and colour statistics on known areas. Photo owns the pixels, while its image descriptor only
// points into planes, so the Photo has to outlive each user of that descriptor. Fixture hands the
// descriptor to a core as its work image and gives the core a 128x128 grey buffer, mask, which the
// tests average after SfbFaceColourStats has run.
struct Photo {
    vxmtest::Rgb8 rgb;
    std::vector<uint8_t> planes[3];
    GT_IMAGE image{};
    bool load(const std::string& path)
    {
        if (!vxmtest::loadPhoto(path, &rgb))
            return false;
        const size_t n = size_t(rgb.width) * rgb.height;
        for (auto& p : planes)
            p.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const double r = rgb.pixels[3 * i], g = rgb.pixels[3 * i + 1], b = rgb.pixels[3 * i + 2];
            // Clamping comes before the narrowing to a byte, which would otherwise wrap. Pure red
            // gives Cr 128 + 127.5 = 255.5, held at 255.
            auto clamp = [](double v) { return uint8_t(std::lround(v < 0 ? 0 : (v > 255 ? 255 : v))); };
            planes[0][i] = clamp(0.299 * r + 0.587 * g + 0.114 * b);
            planes[1][i] = clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
            planes[2][i] = clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
        }
        image.format = GT_YUV444_P3;
        image.width = uint32_t(rgb.width);
        image.height = uint32_t(rgb.height);
        for (int p = 0; p < 3; ++p)
            image.planes[p] = { rgb.width, planes[p].data() };
        return true;
    }
};

struct Fixture {
    // Declared before folder because members initialise in order and folder's initialiser writes
    // through &why.
    std::string why;
    std::string folder = vxmtest::testPhotoFolder(&why);
    Photo photo;
    SfbCore core{};
    std::vector<uint8_t> mask = std::vector<uint8_t>(128 * 128, 0);
    void setUp()
    {
        ASSERT_TRUE(photo.load(folder + "/astronaut.png"));
        ASSERT_EQ(photo.image.width, 512u);
        core.workImage = photo.image;
        core.workWidth = 512;
        core.workHeight = 512;
        core.analysisGrey.format = GT_GREY8;
        core.analysisGrey.width = core.analysisGrey.height = 128;
        core.analysisGrey.planes[0] = { 128, mask.data() };
    }
    // Mean mask value over a box given in photograph pixels.
    double meanOver(int x, int y, int w, int h) const
    {
        double sum = 0;
        // One mask cell covers 4x4 photograph pixels (512 / 128). The left cheek at 180, 120,
        // sized 24x24, reads columns 45 to 50 and rows 30 to 35, 36 cells. Coordinates and sizes
        // must be multiples of 4 so that the divisor matches the cells visited.
        for (int v = y / 4; v < (y + h) / 4; ++v)
            for (int u = x / 4; u < (x + w) / 4; ++u)
                sum += mask[size_t(v) * 128 + u];
        return sum / ((w / 4) * (h / 4));
    }
};

// Regions of the astronaut photograph, in its pixels.
struct Area {
    const char* name;
    int x, y, w, h;
    bool skin;
};
const Area kAreas[] = {
    { "left cheek", 180, 120, 24, 24, true },
    { "right cheek", 244, 120, 24, 24, true },
    { "blue of the flag", 4, 8, 36, 56, false },
    { "grey wall", 300, 24, 48, 64, false },
};

// The lowest mean over the skin areas and the highest over the others.
void skinAndRest(const Fixture& f, double* skin, double* rest)
{
    *skin = 255;
    *rest = 0;
    for (const Area& a : kAreas) {
        const double m = f.meanOver(a.x, a.y, a.w, a.h);
        if (a.skin)
            *skin = std::min(*skin, m);
        else
            *rest = std::max(*rest, m);
    }
}

TEST(SfbSkinPhoto, DefaultModelAndMeasuredFace)
{
    Fixture f;
    VXM_NEED_TEST_PHOTOS(f.folder, f.why);
    f.setUp();
    int64_t luma = 0, chroma = 0;
    double skin, rest;
    // With no face given, the scores come from the default model. The mask must be read before the
    // next call, which scores it anew.
    ASSERT_EQ(SfbFaceColourStats(&f.core, nullptr, &luma, &chroma), SFB_OK);
    skinAndRest(f, &skin, &rest);
    EXPECT_GT(skin, 60);
    EXPECT_GT(skin, 1.8 * rest);
    // The face box of the photograph: its centre measures a skin colour,
    // and the measured model scores the cheeks higher still.
    SfbFaceRegions face{};
    face.coreFace.faceBox = { 172, 56, 104, 128 };
    ASSERT_EQ(SfbFaceColourStats(&f.core, &face, &luma, &chroma), SFB_OK);
    // Both statistics carry 12 fractional bits, so 4096 stands for one level.
    const int64_t Y = luma / 4096;
    EXPECT_GT(Y, 90);
    EXPECT_LT(Y, 200);
    EXPECT_GT(chroma, 200 * 4096); // clearly coloured
    skinAndRest(f, &skin, &rest);
    EXPECT_GT(skin, 200);
    EXPECT_GT(skin, 1.8 * rest);
}

TEST(SfbSkinPhoto, MeasuredMeanIsSkin)
{
    Fixture f;
    VXM_NEED_TEST_PHOTOS(f.folder, f.why);
    f.setUp();
    int32_t mean[3], cov[9];
    const SfbBox box{ 190, 80, 68, 96 };
    // These means are whole levels in the order Y, Cb, Cr, without the 4096 scale, and are read
    // straight from the photograph's planes instead of through the core.
    ASSERT_EQ(SfbRegionColourStats(&f.photo.image, &box, mean, cov), SFB_OK);
    EXPECT_GT(mean[2], mean[1]); // Cr above Cb
    EXPECT_GT(mean[0], 90);
    EXPECT_LT(mean[0], 200);
}

} // namespace
