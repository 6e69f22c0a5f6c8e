// The face-steered whole-image correction and its estimate: the checks and
// the cases with nothing to do, bands and mask sizes, scores, the pixel
// rules of the band tasks and the effect on a cast, under-exposed face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbCore.h"
#include "SfbEngine.h"
#include "SfbThreads.h"
#include "SfbWholeImageCorrection.h"
#include "TestPhotos.h"

namespace {

using sfbtest::OwnedImage;

// Columns 96 to 159 and rows 48 to 127. The scene paints its skin patch here and coreFace uses it
// by default, so box and pixels agree.
constexpr SfbBox kFace{ 96, 48, 64, 80 };

// An under-exposed grey ramp with a bluish skin-coloured face box.
vxmtest::Rgb8 scene(int width = 256, int height = 192)
{
    vxmtest::Rgb8 rgb;
    rgb.width = width;
    rgb.height = height;
    rgb.pixels.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb.pixels[3 * (size_t(y) * size_t(width) + size_t(x))];
            const bool face = x >= kFace.x && x < kFace.x + kFace.width && y >= kFace.y && y < kFace.y + kFace.height;
            // At width 256 the ramp runs from 30 to 155 and no channel exceeds 159, which leaves
            // room for brightening before anything clips at 255.
            const int v = 30 + (x * 120) / width + (y % 7);
            if (face) {
                // Red 120 to 128, green 100 to 106, blue 115 to 119: the small variations keep the
                // patch from being one flat colour, and blue above green gives the cast.
                p[0] = uint8_t(120 + (x + y) % 9);
                p[1] = uint8_t(100 + (x * 3 + y) % 7);
                p[2] = uint8_t(115 + (x + 2 * y) % 5);
            } else {
                p[0] = uint8_t(v);
                p[1] = uint8_t(v + (x % 3));
                p[2] = uint8_t(v + (y % 5));
            }
        }
    return rgb;
}

SfbCoreFace coreFace(int32_t id, SfbBox box = kFace)
{
    SfbCoreFace f{};
    f.sizeTag = 104;
    f.faceId = id;
    f.faceBox = box;
    return f;
}

std::vector<uint8_t> bytesOf(const OwnedImage& im)
{
    std::vector<uint8_t> all;
    for (const auto& p : im.planes)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Gives each test a fresh core on its own allocator. TearDown releases the core before it reads
// the counters and expects no live block, so a test must itself free what it took from this
// allocator, such as the mask in the band test.
class WholeImageCorrection : public ::testing::Test {
protected:
    CountingAllocator allocator;
    SfbCore* core = nullptr;

    void SetUp() override { ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK); }
    void TearDown() override
    {
        core->ops->Release(core);
        EXPECT_EQ(allocator.damaged.load(), 0);
        EXPECT_EQ(allocator.live.load(), 0);
    }
    // Passes a null pointer with count 0 for an empty list, as data() of an empty vector need not
    // be null.
    SfbResult apply(GT_IMAGE* image, const std::vector<SfbCoreFace>& faces, int32_t tone, int32_t colour)
    {
        const SfbImageCorrectionParams params{ 12, tone, colour };
        return core->ops->ApplyImageCorrection(
            core, image, faces.empty() ? nullptr : faces.data(), int(faces.size()), &params);
    }
};

TEST_F(WholeImageCorrection, ChecksAndNothingToDoLeaveThePixels)
{
    struct Case {
        const char* name;
        uint32_t format;
        std::vector<SfbCoreFace> faces;
        int32_t tone, colour;
        SfbResult expected;
    };
    const SfbBox outside{ 200, 150, 80, 80 };
    // The rows fix the order and the limits of the checks. Strengths of 0 win over duplicate ids,
    // which are an error once a strength is set. An id of 0 may not repeat beside a face with
    // another id, though a list of zeros alone passes in a later test.
    const Case cases[] = {
        { "both strengths 0 before the face checks", GT_YUV420_P3, { coreFace(5), coreFace(5) }, 0, 0,
            SFB_NOTHING_TO_DO },
        { "ids 5 and 5", GT_YUV420_P3, { coreFace(5), coreFace(5) }, 200, 200, SFB_ERR_INVALID_ARGUMENT },
        { "ids 0, 0 and 3", GT_YUV420_P3, { coreFace(0), coreFace(0), coreFace(3) }, 200, 200,
            SFB_ERR_INVALID_ARGUMENT },
        { "no faces", GT_YUV420_P3, {}, 200, 200, SFB_ERR_INVALID_ARGUMENT },
        { "face box outside", GT_YUV420_P3, { coreFace(1, outside) }, 200, 200, SFB_ERR_INVALID_ARGUMENT },
        { "zero-area faces", GT_YVU420_P2, { coreFace(1, { 10, 10, 0, 20 }), coreFace(2, { 10, 10, 20, 0 }) },
            200, 200, SFB_NOTHING_TO_DO },
        { "format without a band task", GT_GREY8, { coreFace(1) }, 200, 200, SFB_ERR_UNSUPPORTED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Grey is made as 4:4:4 and then relabelled; plane 0 has one byte per pixel in both, so
        // the format tag alone decides the result.
        OwnedImage im = sfbtest::toEngine(scene(), c.format == GT_GREY8 ? GT_YUV444_P3 : c.format);
        if (c.format == GT_GREY8)
            im.image.format = GT_GREY8;
        const std::vector<uint8_t> before = bytesOf(im);
        // A start would use up the refused one.
        SfbFailThreadStartForTesting(c.expected == SFB_NOTHING_TO_DO && c.tone == 0 ? 1 : 0);
        EXPECT_EQ(apply(&im.image, c.faces, c.tone, c.colour), c.expected);
        // The refusal armed above must still be unused: creating a worker fails here only if the
        // call itself started no thread. The 0 then disarms it for the following cases.
        if (c.tone == 0) {
            SfbWorker* w = nullptr;
            EXPECT_NE(SfbWorkerCreate(&w), SFB_OK);
            SfbFailThreadStartForTesting(0);
        }
        EXPECT_EQ(bytesOf(im), before);
        EXPECT_EQ(im.image.format, c.format);
    }
    // A 4:2:2 two-plane image: refused, untouched.
    OwnedImage im = sfbtest::toEngine(scene(), GT_YUV422_P3);
    im.image.format = GT_YUV422_P2;
    const std::vector<uint8_t> before = bytesOf(im);
    EXPECT_LT(apply(&im.image, { coreFace(1) }, 200, 200), 0);
    EXPECT_EQ(bytesOf(im), before);
    const SfbCoreFace one = coreFace(1);
    EXPECT_EQ(core->ops->ApplyImageCorrection(core, &im.image, &one, 1, nullptr), SFB_ERR_INVALID_ARGUMENT);
}

TEST_F(WholeImageCorrection, ARefusedAllocationFailsWithThePixelsAsTheyWere)
{
    const int before = allocator.requests.load();
    const int live = allocator.live.load(); // the core
    {
        OwnedImage im = sfbtest::toEngine(scene(), GT_YVU420_P2);
        ASSERT_EQ(apply(&im.image, { coreFace(1) }, 255, 255), SFB_OK);
    }
    // A successful run first counts the requests one call makes; the loop then refuses them one by
    // one. The count is a difference, because creating the core has used requests already.
    const int needed = allocator.requests.load() - before;
    ASSERT_GT(needed, 4);
    for (int n = 1; n <= needed; ++n) {
        OwnedImage im = sfbtest::toEngine(scene(), GT_YVU420_P2);
        const std::vector<uint8_t> original = bytesOf(im);
        allocator.refuseAt = allocator.requests.load() + n;
        const SfbResult r = apply(&im.image, { coreFace(1) }, 255, 255);
        allocator.refuseAt = 0;
        EXPECT_EQ(im.image.format, GT_YVU420_P2);
        // A refusal may be survived, so SFB_OK is accepted. After a failure the image must be byte
        // for byte as before, which rules out a partly corrected picture.
        if (r != SFB_OK) {
            EXPECT_TRUE(r == SFB_ERR_OUT_OF_MEMORY || r == SFB_ERR_INVALID_ARGUMENT || r == SFB_ERR_UNSUPPORTED) << n;
            EXPECT_EQ(bytesOf(im), original) << n;
        }
        // Back to the core's own blocks after each round, so a failing call may not leak.
        EXPECT_EQ(allocator.live.load(), live) << n;
    }
}

TEST_F(WholeImageCorrection, IdsThatPassAndTheChromaOrderComesBack)
{
    OwnedImage uv = sfbtest::toEngine(scene(), GT_YUV420_P2);
    OwnedImage vu = sfbtest::toEngine(scene(), GT_YVU420_P2);
    ASSERT_EQ(apply(&uv.image, { coreFace(0), coreFace(5, { 10, 10, 30, 30 }) }, 200, 200), SFB_OK);
    // Ids 0 and 5 are distinct and leave the flag at 0; the list below, in which all ids are 0,
    // sets it.
    EXPECT_EQ(core->assignFaceIds, 0);
    ASSERT_EQ(apply(&vu.image, { coreFace(0), coreFace(0, { 10, 10, 30, 30 }) }, 200, 200), SFB_OK);
    EXPECT_EQ(core->assignFaceIds, 1);
    EXPECT_EQ(vu.image.format, GT_YVU420_P2);
    EXPECT_NE(bytesOf(uv), bytesOf(sfbtest::toEngine(scene(), GT_YUV420_P2)));
    EXPECT_EQ(uv.planes[0], vu.planes[0]);
    ASSERT_EQ(uv.planes[1].size(), vu.planes[1].size());
    // The same chroma values in swapped byte order: the result must not depend on whether U or V
    // comes first.
    for (size_t i = 0; i + 1 < uv.planes[1].size(); i += 2) {
        ASSERT_EQ(uv.planes[1][i], vu.planes[1][i + 1]) << i;
        ASSERT_EQ(uv.planes[1][i + 1], vu.planes[1][i]) << i;
    }
    EXPECT_NE(core->usage & SFB_CORE_USED_APPLY_IMAGE_CORRECTION, 0u);
}

TEST(SfbCorrectionBands, LimitsOfTheBands)
{
    struct Case {
        uint32_t height, step;
        bool even;
        std::vector<int32_t> limits;
    };
    // n bands need n + 1 limits, from 0 to the height, and the last band may be shorter. With even
    // set, odd limits drop by one: 101 becomes 100 and 303 becomes 302, while 202 stays. That
    // keeps two luma rows that share a 4:2:0 chroma row in one band.
    const Case cases[] = {
        { 600, 1, false, { 0, 101, 202, 303, 404, 505, 600 } },
        { 600, 1, true, { 0, 100, 202, 302, 404, 504, 600 } },
        { 64, 1, false, { 0, 64 } },
        { 250, 1, false, { 0, 100, 200, 250 } },
        // d = 104 in steps of 8; limits on multiples of 8.
        { 500, 8, true, { 0, 104, 208, 312, 416, 500 } },
    };
    for (const Case& c : cases) {
        int32_t limits[64];
        const int32_t n = SfbCorrectionBands(c.height, c.step, c.even, limits, 64);
        EXPECT_EQ(std::vector<int32_t>(limits, limits + n + 1), c.limits) << c.height << " " << c.step;
    }
}

TEST(SfbFaceMaskReduction, PowerNearestTheLongSideOver640)
{
    // 1920 / 640 = 3 is as far from 2 as from 4 and goes to 2, while 2240 / 640 = 3.5 goes to 4. A
    // long side of 300 stays at 1, and for 480 by 6000 the height counts.
    const struct {
        uint32_t w, h, e;
    } cases[] = { { 300, 200, 1 }, { 640, 480, 1 }, { 1280, 720, 2 }, { 1920, 1080, 2 }, { 2240, 100, 4 },
        { 6000, 4000, 8 }, { 480, 6000, 8 } };
    for (const auto& c : cases)
        EXPECT_EQ(SfbFaceMaskReduction(c.w, c.h), c.e) << c.w << "x" << c.h;
}

SfbToneTargets fixedTargets()
{
    // Value-initialised, so the levels start at 0 and the tone test sets them itself. The outer
    // curve is the identity. In the face curve the weights 5115 and 1019 differ by 4096, so an
    // entry whose base equals its index maps to itself.
    SfbToneTargets t{};
    for (int i = 0; i < 256; ++i) {
        t.outer[i] = uint8_t(i);
        t.face[i] = uint8_t((5115 * int32_t(SfbFaceToneBase[i]) - 1019 * i) / 4096);
    }
    return t;
}

TEST(SfbCorrectionScores, ToneAndColourLimits)
{
    // With b0 = b2 = 0 and b1 = b3 = y, D = (255 + y) / 2.
    const struct {
        // The entries sit on both sides of the limits: 198 gives D = 226.5 and score 3, 199 gives
        // 227 and 4; 240 gives 247.5 and 4, 241 gives 248 and 5.
        int32_t white;
        int tone;
    } tones[] = { { 0, 3 }, { 198, 3 }, { 199, 4 }, { 240, 4 }, { 241, 5 }, { 255, 5 } };
    // Unit gains, 1024 being 1, so that the colour score stays at 5 while the tone varies.
    int32_t flat[3][256];
    for (auto& g : flat)
        std::fill(g, g + 256, 1024);
    for (const auto& c : tones) {
        SfbToneTargets t = fixedTargets();
        t.levels[0] = t.levels[2] = 0;
        t.levels[1] = t.levels[3] = c.white;
        uint8_t tone = 0, colour = 0;
        SfbCorrectionScores(t, flat, &tone, &colour);
        EXPECT_EQ(tone, c.tone) << c.white;
        EXPECT_EQ(colour, 5);
    }
    // A uniform deviation d on each curve gives S3 = 3 d.
    const struct {
        // The values mark the limits of S3: 31 gives 93 and score 5, 32 gives 96 and 4, 48 gives
        // 144 and 3, 80 gives 240 and 1. The entry -90 shows that the sign does not matter.
        int32_t d;
        int colour;
    } colours[] = { { 31, 5 }, { 32, 4 }, { 47, 4 }, { 48, 3 }, { 64, 2 }, { 79, 2 }, { 80, 1 }, { -90, 1 } };
    for (const auto& c : colours) {
        int32_t g[3][256];
        for (auto& curve : g)
            std::fill(curve, curve + 256, 1024 + c.d);
        uint8_t tone = 0, colour = 0;
        SfbCorrectionScores(fixedTargets(), g, &tone, &colour);
        EXPECT_EQ(colour, c.colour) << c.d;
    }
}

// Only a view: the image points into bytes, so the vector must outlive it and must not grow while
// it is in use. Rows follow each other without padding.
GT_IMAGE rgbView(std::vector<uint8_t>& bytes, uint32_t w, uint32_t h)
{
    GT_IMAGE im{};
    im.format = GT_RGB24;
    im.width = w;
    im.height = h;
    im.planes[0] = { int32_t(3 * w), bytes.data() };
    return im;
}

TEST(SfbBuildColourGains, NoSkinGivesUnitGainsAndCastsAreCountered)
{
    // Saturated primaries: no skin candidate at all.
    std::vector<uint8_t> primaries;
    for (int i = 0; i < 400; ++i) {
        const uint8_t px[3][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };
        primaries.insert(primaries.end(), px[i % 3], px[i % 3] + 3);
    }
    GT_IMAGE none = rgbView(primaries, 20, 20);
    int32_t gains[3][256];
    ASSERT_EQ(SfbBuildColourGains(&none, gains), SFB_OK);
    // Red and green stay at 1; the reference blue of bands 1 and 2 differs
    // by more than the smoothing allows, so band 1 moves a little.
    for (int j = 0; j < 256; ++j) {
        ASSERT_EQ(gains[0][j], 1024) << j;
        ASSERT_EQ(gains[1][j], 1024) << j;
        ASSERT_GE(gains[2][j], 990) << j;
        ASSERT_LE(gains[2][j], 1024) << j;
        if (j >= 107) {
            ASSERT_EQ(gains[2][j], 1024) << j;
        }
    }
    uint8_t tone, colour;
    SfbCorrectionScores(fixedTargets(), gains, &tone, &colour);
    EXPECT_EQ(colour, 5);

    // A blue mid-tone skin: blue gains below 1, ends eased to 1024.
    std::vector<uint8_t> blue;
    for (int i = 0; i < 400; ++i) {
        // The smallest values 130, 110 and 135 average 125, the index read from the curves below.
        // Against that mean blue is 1.08, above the mid-band reference of 870 / 1024 = 0.85, so
        // its gain falls below 1024; red, at 1.04, is under 1290 / 1024 = 1.26 and is raised.
        const uint8_t px[3] = { uint8_t(130 + i % 5), 110, uint8_t(135 + i % 3) };
        blue.insert(blue.end(), px, px + 3);
    }
    GT_IMAGE cast = rgbView(blue, 20, 20);
    ASSERT_EQ(SfbBuildColourGains(&cast, gains), SFB_OK);
    EXPECT_LT(gains[2][125], 1000);
    EXPECT_GT(gains[0][125], 1024);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(gains[c][0], 1024);
        for (int j = 230; j < 256; ++j)
            EXPECT_EQ(gains[c][j], 1024);
    }
    // Dark skin almost without red in bands 1 and 2: red gains of
    // thousands, still bounded and eased smoothly from 1024.
    std::vector<uint8_t> dark;
    for (int i = 0; i < 400; ++i) {
        const bool band2 = i % 2 != 0;
        // Even pixels average about 63 and odd ones about 87, two brightness groups of 200 pixels
        // each. Red is 1 in 13 and 17 of them and 0 in the rest, so the average red is tiny but
        // not zero, and the gain becomes huge instead of undefined.
        const uint8_t px[3] = { uint8_t(i / 2 < (band2 ? 17 : 13) ? 1 : 0), uint8_t(band2 ? 130 : 94), uint8_t(band2 ? 130 : 94) };
        dark.insert(dark.end(), px, px + 3);
    }
    GT_IMAGE noRed = rgbView(dark, 20, 20);
    ASSERT_EQ(SfbBuildColourGains(&noRed, gains), SFB_OK);
    EXPECT_GT(gains[0][70], 500000);
    EXPECT_LE(gains[0][70], 1 << 20);
    EXPECT_EQ(gains[0][0], 1024);
    // No dip on the way up from 1024, so up to index 70 no darker level gets more gain than a
    // brighter one.
    for (int j = 1; j <= 70; ++j)
        ASSERT_GE(gains[0][j], gains[0][j - 1]) << j;

    // Shares the pixels of cast and differs in the tag, so the format alone causes the refusal.
    GT_IMAGE grey = cast;
    grey.format = GT_GREY8;
    EXPECT_EQ(SfbBuildColourGains(&grey, gains), SFB_ERR_UNSUPPORTED);
    EXPECT_EQ(SfbBuildColourGains(nullptr, gains), SFB_ERR_INVALID_ARGUMENT);
}

TEST_F(WholeImageCorrection, HalvesKeepLumaOrGreyness)
{
    // Tone off: every pixel keeps its luma up to rounding.
    OwnedImage im = sfbtest::toEngine(scene(), GT_YUV444_P3);
    const OwnedImage before = im;
    ASSERT_EQ(apply(&im.image, { coreFace(1) }, 0, 255), SFB_OK);
    int worst = 0;
    for (size_t i = 0; i < im.planes[0].size(); ++i)
        worst = std::max(worst, std::abs(int(im.planes[0][i]) - int(before.planes[0][i])));
    EXPECT_LE(worst, 2);
    // Unchanged luma would also hold for an untouched image, so the chroma must have moved.
    EXPECT_NE(im.planes[1], before.planes[1]);

    // Colour off: grey pixels stay grey, and luma keeps its order.
    vxmtest::Rgb8 greys = scene();
    for (size_t i = 0; i < greys.pixels.size(); i += 3)
        greys.pixels[i + 1] = greys.pixels[i + 2] = greys.pixels[i];
    OwnedImage g = sfbtest::toEngine(greys, GT_YUV444_P3);
    const OwnedImage g0 = g;
    ASSERT_EQ(apply(&g.image, { coreFace(1) }, 255, 0), SFB_OK);
    EXPECT_NE(g.planes[0], g0.planes[0]);
    for (size_t i = 0; i < g.planes[1].size(); ++i) {
        ASSERT_NEAR(g.planes[1][i], 128, 1) << i;
        ASSERT_NEAR(g.planes[2][i], 128, 1) << i;
    }
    // Away from the face box the same curve applies to every pixel.
    for (size_t a = 0; a < g.planes[0].size(); a += 97) {
        for (size_t b = 0; b < g.planes[0].size(); b += 89) {
            // Both pixels lie in columns 0 to 79, 16 short of the face at column 96. The strides
            // 97 and 89 share no factor with the width of 256, so the samples wander over those
            // columns instead of repeating a few.
            const bool outside = a % 256 < 80 && b % 256 < 80;
            if (outside && g0.planes[0][a] < g0.planes[0][b]) {
                ASSERT_LE(g.planes[0][a], g.planes[0][b]) << a << " " << b;
            }
        }
    }
}

TEST_F(WholeImageCorrection, SamplesFromTheLargestFaceMaskOnTheFirst)
{
    const SfbBox small{ 10, 10, 40, 40 };
    // The tone strength is 0, so a difference between two results can come only from the colour
    // half.
    const auto colourOnly = [&](const std::vector<SfbCoreFace>& faces) {
        OwnedImage im = sfbtest::toEngine(scene(), GT_YUV444_P3);
        EXPECT_EQ(apply(&im.image, faces, 0, 255), SFB_OK);
        return bytesOf(im);
    };
    // The colour half sees only the sample, which the largest face gives.
    EXPECT_EQ(colourOnly({ coreFace(1, small), coreFace(2) }), colourOnly({ coreFace(2) }));
    // The small face alone gives another result, without which the equality above would prove
    // nothing.
    EXPECT_NE(colourOnly({ coreFace(1, small), coreFace(2) }), colourOnly({ coreFace(1, small) }));

    // The face curve brightens grey around the first face only.
    vxmtest::Rgb8 grey = scene();
    // One grey everywhere, so that different results can come only from the curve applied at a
    // place.
    std::fill(grey.pixels.begin(), grey.pixels.end(), uint8_t(110));
    OwnedImage im = sfbtest::toEngine(grey, GT_YUV444_P3);
    ASSERT_EQ(apply(&im.image, { coreFace(1, small), coreFace(2) }, 255, 0), SFB_OK);
    // Position 30, 30 is the middle of the first face, 128, 88 that of the larger second one, and
    // 250, 180 lies outside both. The second face must equal the background, so being the largest
    // does not earn it the face curve.
    const auto y = [&](int x, int row) { return int(im.planes[0][size_t(row) * 256 + size_t(x)]); };
    EXPECT_GT(y(30, 30), y(250, 180) + 5);
    EXPECT_EQ(y(128, 88), y(250, 180));
}

TEST_F(WholeImageCorrection, PackedAndPlanarFourTwoTwoAgree)
{
    OwnedImage packed = sfbtest::toEngine(scene(), GT_YUYV);
    OwnedImage planar = sfbtest::toEngine(scene(), GT_YUV422_P3);
    ASSERT_EQ(apply(&packed.image, { coreFace(1) }, 180, 255), SFB_OK);
    ASSERT_EQ(apply(&planar.image, { coreFace(1) }, 180, 255), SFB_OK);
    for (uint32_t y = 0; y < planar.image.height; ++y)
        for (uint32_t x = 0; x < planar.image.width; ++x) {
            // A group of four bytes holds two pixels as Y0 U Y1 V, so luma is at 0 and 2 and the
            // shared chroma at 1 and 3.
            const uint8_t* p = &packed.planes[0][size_t(y) * packed.image.planes[0].stride + (x / 2) * 4];
            ASSERT_EQ(p[x % 2 ? 2 : 0], planar.planes[0][size_t(y) * planar.image.planes[0].stride + x]);
            ASSERT_EQ(p[1], planar.planes[1][size_t(y) * planar.image.planes[1].stride + x / 2]);
            ASSERT_EQ(p[3], planar.planes[2][size_t(y) * planar.image.planes[2].stride + x / 2]);
        }
}

TEST_F(WholeImageCorrection, BandsGiveThePixelsOfOneBand)
{
    int32_t difference[256], outer[256], gains[3][768];
    for (int i = 0; i < 256; ++i) {
        // The outer curve is held in 1/256 and the face curve as its difference from it: for level
        // 100 outer is 125 * 256 = 32000 and the difference 150 - 125 = 25.
        outer[i] = std::min(255, i * 5 / 4) * 256;
        difference[i] = std::min(255, i * 3 / 2) - outer[i] / 256;
    }
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 768; ++s)
            gains[c][s] = 900 + ((s / 3) * (c + 1)) % 300;
    for (uint32_t format : { GT_YUV420_P3, GT_YUV420_P2, GT_YUV422_P3, GT_YUV444_P3, GT_YUYV, GT_UYVY }) {
        SCOPED_TRACE(format);
        OwnedImage one = sfbtest::toEngine(scene(256, 600), format);
        OwnedImage many = one;
        // The copy needs plane pointers to its own bytes, or both runs would write one buffer and
        // the comparison would mean nothing.
        for (int e = 0; e < 3; ++e)
            many.image.planes[e].plane = many.planes[e].empty() ? nullptr : many.planes[e].data();
        GT_IMAGE mask{};
        // Built from the image before it is corrected and shared by both runs, so that the
        // division into bands is the one difference.
        ASSERT_EQ(SfbBuildFaceMask(core, &one.image, &kFace, 1, &mask), SFB_OK);
        SfbCorrectionTask task{ 0, 0, 600, &one.image, difference, outer, &mask, gains[0], gains[1], gains[2],
            200, 89 };
        const bool packed = format == GT_YUYV || format == GT_UYVY;
        (packed ? SfbCorrectBandPacked : SfbCorrectBandPlanar)(&task);
        int32_t limits[16];
        // 600 rows make 6 bands, so the 7 limits fit in 16. Formats whose top four bits are 3 are
        // cut at even rows.
        const int32_t n = SfbCorrectionBands(600, 1, format >> 28 == 3, limits, 16);
        task.image = &many.image;
        // Backwards, so that a band reading its neighbour's rows would show.
        for (int32_t i = n - 1; i >= 0; --i) {
            task.firstRow = limits[i];
            task.endRow = limits[i + 1];
            (packed ? SfbCorrectBandPacked : SfbCorrectBandPlanar)(&task);
        }
        SfbImageFree(allocator.get(), &mask);
        EXPECT_EQ(bytesOf(one), bytesOf(many));
        // Two runs that did nothing would also agree, so a change is required.
        EXPECT_NE(bytesOf(one), bytesOf(sfbtest::toEngine(scene(256, 600), format)));
    }
}

TEST_F(WholeImageCorrection, EstimateScoresWithoutChangingTheImage)
{
    for (uint32_t format : { GT_YUV420_P3, GT_YVU420_P2, GT_YUYV }) {
        OwnedImage im = sfbtest::toEngine(scene(), format);
        const std::vector<uint8_t> before = bytesOf(im);
        const SfbCoreFace faces[2] = { coreFace(1), coreFace(2, { 0, 0, 10, 10 }) };
        uint8_t tone = 0, colour = 0;
        ASSERT_EQ(core->ops->EstimateImageCorrection(core, &im.image, faces, 2, &tone, &colour), SFB_OK);
        EXPECT_GE(tone, 3);
        EXPECT_LE(tone, 5);
        EXPECT_GE(colour, 1);
        EXPECT_LE(colour, 4); // the bluish face needs some colour correction
        EXPECT_EQ(bytesOf(im), before);
        EXPECT_EQ(im.image.format, format);
    }
    OwnedImage im = sfbtest::toEngine(scene(), GT_YUV420_P3);
    const SfbCoreFace flat = coreFace(1, { 5, 5, 0, 0 });
    // 9 lies outside the scores, so a tone still at 9 shows that nothing was written to it when
    // there is nothing to do.
    uint8_t tone = 9, colour = 9;
    EXPECT_EQ(core->ops->EstimateImageCorrection(core, &im.image, &flat, 1, &tone, &colour), SFB_NOTHING_TO_DO);
    EXPECT_EQ(tone, 9);
    // The same flat face with a null output is an argument error, so the pointers are checked
    // before the face's area.
    EXPECT_EQ(core->ops->EstimateImageCorrection(core, &im.image, &flat, 1, nullptr, &colour),
        SFB_ERR_INVALID_ARGUMENT);
}

TEST(SfbEngineImageCorrection, EngineSlotsCheckAndCallTheCore)
{
    SfbEngine* engine = nullptr;
    ASSERT_EQ(SfbEngineCreate2(nullptr, &engine), SFB_OK);
    OwnedImage im = sfbtest::toEngine(scene(), GT_YUV420_P3);
    SFB_FACE face{};
    face.id = 1;
    face.x = kFace.x;
    face.y = kFace.y;
    face.width = kFace.width;
    face.height = kFace.height;
    const int32_t strengths[2] = { 200, 200 };
    int32_t tone = -1, colour = -1;
    EXPECT_EQ(engine->ops->EstimateImageCorrection(engine, &im.image, &face, 1, nullptr, &colour),
        SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->ops->EstimateImageCorrection(engine, &im.image, &face, 1, &tone, nullptr),
        SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->ops->ApplyImageCorrection(engine, &im.image, nullptr, 0, strengths), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->ops->ApplyImageCorrection(engine, &im.image, &face, 0, strengths), SFB_ERR_INVALID_ARGUMENT);
    ASSERT_EQ(engine->ops->EstimateImageCorrection(engine, &im.image, &face, 1, &tone, &colour), SFB_OK);
    EXPECT_GE(tone, 3);
    EXPECT_GE(colour, 1);
    // Taken after the estimate, so the difference below comes from the correction.
    const std::vector<uint8_t> before = bytesOf(im);
    ASSERT_EQ(engine->ops->ApplyImageCorrection(engine, &im.image, &face, 1, strengths), SFB_OK);
    EXPECT_NE(bytesOf(im), before);
    EXPECT_EQ(engine->usage & (SFB_USED_APPLY_IMAGE_CORRECTION | SFB_USED_ESTIMATE_IMAGE_CORRECTION),
        SFB_USED_APPLY_IMAGE_CORRECTION | SFB_USED_ESTIMATE_IMAGE_CORRECTION);
    engine->ops->Release(engine);
}

// Mean ratio of each channel to intensity over the face box, and the 1st
// and 99th percentile of luma over the whole image.
struct Measures {
    double ratio[3];
    int low, high;
};

// Dividing by the summed intensity makes the ratios independent of brightness: neutral grey gives
// 1 per channel, and the three add up to 3. The box must lie inside the image and not be all
// black. The percentiles are read from the sorted lumas at 1/100 and 99/100 of their count, so a
// few extreme pixels do not decide them. The luma weights 77, 150 and 29 add up to 256, so white
// stays 255 after the shift.
Measures measure(const vxmtest::Rgb8& rgb, const SfbBox& box)
{
    Measures m{};
    double sums[3] = {}, sumI = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            const uint8_t* p = &rgb.pixels[3 * (size_t(y) * size_t(rgb.width) + size_t(x))];
            for (int c = 0; c < 3; ++c)
                sums[c] += p[c];
            sumI += (p[0] + p[1] + p[2]) / 3.0;
        }
    for (int c = 0; c < 3; ++c)
        m.ratio[c] = sums[c] / sumI;
    std::vector<int> lumas;
    for (size_t i = 0; i < rgb.pixels.size(); i += 3)
        lumas.push_back((77 * rgb.pixels[i] + 150 * rgb.pixels[i + 1] + 29 * rgb.pixels[i + 2]) >> 8);
    std::sort(lumas.begin(), lumas.end());
    m.low = lumas[lumas.size() / 100];
    m.high = lumas[lumas.size() * 99 / 100];
    return m;
}

TEST_F(WholeImageCorrection, CastAndDarkAstronautMovesTowardSkinAndFullRange)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    vxmtest::Rgb8 photo;
    ASSERT_TRUE(vxmtest::loadPhoto(folder + "/astronaut.png", &photo));
    sfbtest::MeasuredFace measured;
    ASSERT_TRUE(sfbtest::astronautFace(&measured, &why)) << why;
    // A blue cast and a flat exposure: black lifted to 45, white at 220.
    for (size_t i = 0; i < photo.pixels.size(); i += 3) {
        // White becomes 210, 215, 220 and black 45 in all three channels, so blue ends up
        // strongest and the channels keep only 165 to 175 of their 255 levels.
        photo.pixels[i] = uint8_t(45 + photo.pixels[i] * 165 / 255);
        photo.pixels[i + 1] = uint8_t(45 + photo.pixels[i + 1] * 170 / 255);
        photo.pixels[i + 2] = uint8_t(45 + photo.pixels[i + 2] * 175 / 255);
    }
    // Reference ratios of the mid bands, over 1024.
    const double reference[3] = { 1290 / 1024.0, 870 / 1024.0, 870 / 1024.0 };
    const SfbBox& box = measured.face;
    // The middle half in each direction, from a quarter to three quarters, which leaves out the
    // box's edge, where hair and background may lie.
    const SfbBox inner{ box.x + box.width / 4, box.y + box.height / 4, box.width / 2, box.height / 2 };
    for (uint32_t format : { GT_YUV420_P3, GT_YUV420_P2, GT_YUYV, GT_YUV444_P3 }) {
        SCOPED_TRACE(format);
        OwnedImage im = sfbtest::toEngine(photo, format);
        // Measured after conversion to the tested format, so losses from chroma subsampling are in
        // both measurements and do not count as an effect.
        const Measures before = measure(sfbtest::toRgb(im.image), inner);
        const SfbCoreFace f = measured.coreFace(1);
        const SfbImageCorrectionParams params{ 12, 255, 255 };
        ASSERT_EQ(core->ops->ApplyImageCorrection(core, &im.image, &f, 1, &params), SFB_OK);
        const Measures after = measure(sfbtest::toRgb(im.image), inner);
        double distBefore = 0, distAfter = 0;
        for (int c = 0; c < 3; ++c) {
            // A sum of absolute deviations, so one channel may move away from its reference if the
            // others come closer by more.
            distBefore += std::abs(before.ratio[c] - reference[c]);
            distAfter += std::abs(after.ratio[c] - reference[c]);
        }
        EXPECT_LT(distAfter, distBefore);
        EXPECT_LT(after.low, before.low - 10);
        EXPECT_GT(after.high, before.high + 5);
    }
}

} // namespace
