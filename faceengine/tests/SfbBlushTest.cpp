// Blush: the reduction factor and sizes, the cheek and blush boxes, their
// merging, the tint tables and the stage's statuses and buffers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"
#include "SfbBlush.h"
#include "SfbCore.h"
#include "SkinPlanes.h"

namespace {

using skintest::sample;

// The factor follows the longer side, whichever way round it is given, and steps from 1 to 2
// between 959 and 960. The cheek mask is the image divided by k and the copy is half of that, both
// rounded down as the format's chroma needs.
TEST(BlushPlan, FactorAndSizes)
{
    const struct {
        uint32_t side;
        int32_t k;
    } factors[] = { { 300, 1 }, { 640, 1 }, { 800, 1 }, { 959, 1 }, { 960, 2 }, { 1280, 2 }, { 1920, 2 },
        { 2560, 4 }, { 4000, 4 }, { 5000, 8 }, { 6400, 8 }, { 12800, 16 } };
    for (const auto& f : factors) {
        EXPECT_EQ(SfbBlushFactor(f.side, 100), f.k) << f.side;
        EXPECT_EQ(SfbBlushFactor(100, f.side), f.k) << f.side;
    }
    // 5000 x 3000 with k = 8 gives 625 x 375. 4:4:4 keeps that, the packed format makes the width
    // even (624 x 375) and 4:2:0 both sides (624 x 374). The copy's height is rounded again: half
    // of 374 is 187, which 4:2:0 lowers to 186.
    const struct {
        uint32_t format, width, height;
        SfbBlushPlan plan;
    } cases[] = {
        { GT_YUV420_P3, 800, 600, { 1, 400, 300, 800, 600 } },
        { GT_YUV420_P3, 1920, 1080, { 2, 480, 270, 960, 540 } },
        { GT_YUV420_P3, 5000, 3000, { 8, 312, 186, 624, 374 } },
        { GT_YUV444_P3, 5000, 3000, { 8, 312, 187, 625, 375 } },
        { GT_YUYV, 5000, 3000, { 8, 312, 187, 624, 375 } },
        { GT_YUV420_P3, 300, 200, { 1, 150, 100, 300, 200 } },
    };
    for (const auto& c : cases) {
        // Only the image's format and size are set; the plan needs nothing else from the core.
        SfbCore core = {};
        core.image.format = c.format;
        core.image.width = c.width;
        core.image.height = c.height;
        SfbBlushPlan p;
        SfbPlanBlush(&core, &p);
        EXPECT_EQ(p.k, c.plan.k) << c.width;
        EXPECT_EQ(p.copyWidth, c.plan.copyWidth) << c.width;
        EXPECT_EQ(p.copyHeight, c.plan.copyHeight) << c.width;
        EXPECT_EQ(p.cheekWidth, c.plan.cheekWidth) << c.width;
        EXPECT_EQ(p.cheekHeight, c.plan.cheekHeight) << c.width;
    }
}

// An 800 x 600 frame over an 800 x 600 image (k = 1) with one face.
struct CheekScene {
    SfbCore core = {};
    SfbBlushPlan plan{};
    SfbFaceRegions region = {};
    SfbFaceAnalysis analysis = {};
    explicit CheekScene(uint32_t format = GT_YUV420_P3)
    {
        core.image.format = format;
        core.image.width = 800;
        core.image.height = 600;
        // Source, working frame and cheek mask have the same size, so expected boxes can be read
        // as plain pixels with no scaling between them.
        core.sourceWidth = 800;
        core.sourceHeight = 600;
        core.workWidth = 800;
        core.workHeight = 600;
        SfbPlanBlush(&core, &plan);
        region.valid = 1;
        region.coreFace.faceBox = { 300, 200, 200, 240 };
        analysis.cheeksFound = 1;
        // Equal to the face's width, so cheek boxes are used at scale 1 until a test changes it.
        analysis.cheeksFaceWidth = 200;
    }
};

// Cheek boxes are scaled by face width over reference width, then clipped to the 800 x 600 mask. A
// reference of 100 under a 200-pixel face doubles each value; a reference of 0 gives empty boxes
// instead of a division by zero.
TEST(BlushPlan, CheekRectanglesInTheCheekMask)
{
    const struct {
        const char* name;
        int32_t reference;
        SfbBox cheek;
        SfbBox clipped;
        // The largest side is taken before clipping: the box past the right edge ends with width 0
        // but still reports 40.
        int32_t largest;
    } cases[] = {
        { "inside", 200, { 20, 100, 40, 30 }, { 20, 100, 40, 30 }, 40 },
        { "half the reference: twice the size", 100, { 20, 100, 40, 30 }, { 40, 200, 80, 60 }, 80 },
        { "past the bottom", 200, { 20, 580, 40, 30 }, { 20, 580, 40, 20 }, 40 },
        { "past the right", 200, { 900, 100, 40, 30 }, { 799, 100, 0, 30 }, 40 },
        { "left of the mask", 200, { -30, 100, 20, 50 }, { 0, 100, 20, 50 }, 50 },
        { "no reference width", 0, { 20, 100, 40, 30 }, { 0, 0, 0, 0 }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheekScene s;
        s.analysis.cheeksFaceWidth = c.reference;
        s.analysis.cheek1 = c.cheek;
        // Small enough that the first cheek decides the largest side in each case.
        s.analysis.cheek2 = { 10, 10, 4, 4 };
        SfbBox out[2];
        int32_t largest = 0;
        ASSERT_TRUE(SfbBlushCheekRects(&s.core, s.plan, s.region, s.analysis, out, &largest));
        EXPECT_EQ(out[0].x, c.clipped.x);
        EXPECT_EQ(out[0].y, c.clipped.y);
        EXPECT_EQ(out[0].width, c.clipped.width);
        EXPECT_EQ(out[0].height, c.clipped.height);
        EXPECT_EQ(largest, c.largest);
    }
    // Without found cheeks the function returns false, so its callers must not use the boxes.
    CheekScene s;
    s.analysis.cheeksFound = 0;
    SfbBox out[2];
    int32_t largest = 0;
    EXPECT_FALSE(SfbBlushCheekRects(&s.core, s.plan, s.region, s.analysis, out, &largest));
}

// The box is the union of both cheeks, grown on each side by half the largest side and then
// clipped. For the first case the union spans 20 to 180 and 100 to 130; adding 20 gives 0 to 200
// and 80 to 150, hence { 0, 80, 200, 70 }.
TEST(BlushPlan, BlushBoxesOfFaces)
{
    const struct {
        const char* name;
        uint32_t format;
        int32_t reference;
        SfbBox a, b;
        int32_t largest;
        SfbBox box;
    } cases[] = {
        { "both cheeks, grown by the largest side", GT_YUV420_P3, 200, { 20, 100, 40, 30 }, { 140, 100, 40, 30 }, 40,
            { 0, 80, 200, 70 } },
        { "odd corners, 4:2:0 even", GT_YUV420_P3, 200, { 21, 101, 41, 31 }, { 141, 101, 40, 30 }, 40,
            { 0, 80, 200, 70 } },
        { "odd corners, 4:4:4 kept", GT_YUV444_P3, 200, { 21, 101, 41, 31 }, { 141, 101, 40, 30 }, 40,
            { 1, 81, 200, 71 } },
        { "reference width 0", GT_YUV420_P3, 0, { 20, 100, 40, 30 }, { 140, 100, 40, 30 }, 40, { 0, 0, 40, 40 } },
        { "past the right edge, packed", GT_YUYV, 200, { 900, 100, 40, 30 }, { 950, 100, 40, 30 }, 40,
            { 798, 80, 0, 70 } },
        { "past the bottom", GT_YUV444_P3, 200, { 20, 560, 40, 30 }, { 140, 560, 40, 30 }, 40, { 0, 540, 200, 60 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheekScene s(c.format);
        s.analysis.cheeksFaceWidth = c.reference;
        s.analysis.cheek1 = c.a;
        s.analysis.cheek2 = c.b;
        const SfbBox box = SfbBlushBoxOfFace(&s.core, s.plan, s.region, s.analysis, c.largest);
        EXPECT_EQ(box.x, c.box.x);
        EXPECT_EQ(box.y, c.box.y);
        EXPECT_EQ(box.width, c.box.width);
        EXPECT_EQ(box.height, c.box.height);
    }
}

// Of two active boxes that meet, the one with the larger area takes the union and the other is
// switched off with its rectangle unchanged. This keeps a shared area from being tinted twice.
TEST(BlushPlan, OverlappingBoxesMerge)
{
    const struct {
        const char* name;
        std::vector<SfbBlushBox> in;
        std::vector<SfbBlushBox> out;
    } cases[] = {
        { "touching: the larger keeps the union", { { { 0, 0, 10, 10 }, 1 }, { { 10, 0, 20, 20 }, 1 } },
            { { { 0, 0, 10, 10 }, 0 }, { { 0, 0, 30, 20 }, 1 } } },
        { "larger first", { { { 0, 0, 30, 30 }, 1 }, { { 20, 20, 20, 20 }, 1 } },
            { { { 0, 0, 40, 40 }, 1 }, { { 20, 20, 20, 20 }, 0 } } },
        { "equal areas: the later", { { { 0, 0, 10, 10 }, 1 }, { { 5, 5, 10, 10 }, 1 } },
            { { { 0, 0, 10, 10 }, 0 }, { { 0, 0, 15, 15 }, 1 } } },
        { "apart", { { { 0, 0, 10, 10 }, 1 }, { { 11, 0, 10, 10 }, 1 } },
            { { { 0, 0, 10, 10 }, 1 }, { { 11, 0, 10, 10 }, 1 } } },
        { "a chain folds into one",
            { { { 0, 0, 10, 10 }, 1 }, { { 50, 50, 10, 10 }, 1 }, { { 5, 5, 50, 50 }, 1 } },
            { { { 0, 0, 10, 10 }, 0 }, { { 50, 50, 10, 10 }, 0 }, { { 0, 0, 60, 60 }, 1 } } },
        { "inactive boxes take no part", { { { 0, 0, 10, 10 }, 0 }, { { 5, 5, 10, 10 }, 1 } },
            { { { 0, 0, 10, 10 }, 0 }, { { 5, 5, 10, 10 }, 1 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SfbBlushBox> boxes = c.in;
        SfbMergeBlushBoxes(boxes.data(), int(boxes.size()));
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].active, c.out[i].active) << i;
            EXPECT_EQ(boxes[i].box.x, c.out[i].box.x) << i;
            EXPECT_EQ(boxes[i].box.y, c.out[i].box.y) << i;
            EXPECT_EQ(boxes[i].box.width, c.out[i].box.width) << i;
            EXPECT_EQ(boxes[i].box.height, c.out[i].box.height) << i;
        }
    }
}

// Each table moves its input toward the colour by a weight out of 4096, which strength 255 sets to
// 2748. An input equal to the target stays as it is, so the target is a fixed point of the table.
TEST(BlushPlan, TintTables)
{
    uint8_t y[256], cb[256], cr[256];
    const uint8_t colour[3] = { 20, 200, 60 };
    SfbBuildBlushTables(255, colour, y, cb, cr);
    EXPECT_EQ(cb[0], 134); // 2748 x 200 / 4096
    EXPECT_EQ(cb[200], 200);
    EXPECT_EQ(cr[60], 60);
    EXPECT_LT(cr[255], 255);
    // Luma tints toward 50 when the colour is darker.
    EXPECT_EQ(y[50], 50);
    // The colour's luma is 20, yet black is lifted, because 50 is the lowest target. The loop
    // checks that no entry overshoots it from either side.
    EXPECT_GT(y[0], 0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_GE(y[i], std::min(i, 50) - 0) << i;
        EXPECT_LE(y[i], std::max(i, 50)) << i;
    }
    SfbBuildBlushTables(1, colour, y, cb, cr);
    // 10 x 200 / 4096 is below 1 and truncates to 0. At the other end, 255 moves by about 0.13 to
    // 254.87 and truncates to 254.
    EXPECT_EQ(cb[0], 0); // w = 10
    EXPECT_EQ(cb[255], 254);
}

// A prepared core over a skin patch with analysed faces.
struct BlushScene {
    // The core points into regions and analyses, so these must stay alive as long as the core uses
    // them. The allocator is declared first and therefore outlives everything that takes blocks
    // from it.
    CountingAllocator allocator;
    std::unique_ptr<GuardedImage> image;
    SfbCore* core = nullptr;
    std::vector<SfbFaceRegions> regions;
    std::vector<SfbFaceAnalysis> analyses;
    int baseline = 0;

    BlushScene(uint32_t format, const SfbBox& skin, uint32_t width = 320, uint32_t height = 240)
        : image(new GuardedImage(format, width, height))
    {
        skintest::paintSkin(*image, skin);
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        EXPECT_EQ(SfbCorePrepareRun(core, &image->image, nullptr, nullptr), SFB_OK);
        core->blushStrength = 200;
        SfbRgbToYCbCr(255, 105, 180, core->settings.blushColour);
        // Taken after the core is prepared, so a comparison with live covers just the blocks that
        // the stage itself takes.
        baseline = allocator.live.load();
    }
    ~BlushScene()
    {
        // The arrays belong to this struct's vectors, so they are detached before the core is
        // released. After that, no block may be live or damaged and no guard byte of the image
        // changed.
        core->faceRegions = nullptr;
        core->faceRegionCount = 0;
        core->faceAnalyses = nullptr;
        core->faceAnalysisCount = 0;
        SfbCoreReleaseWorkImages(core);
        core->ops->Release(core);
        EXPECT_EQ(allocator.live.load(), 0);
        EXPECT_EQ(allocator.damaged.load(), 0);
        EXPECT_TRUE(image->intact());
    }
    // A face with eyes and, when cheeks, an analysis record holding them
    // (image pixels: the frame is the image).
    void face(const SfbBox& box, bool record, const SfbBox& c1, const SfbBox& c2, bool eyes = true)
    {
        SfbFaceRegions r = {};
        r.valid = 1;
        // Ids start at 1 and the analysis record gets the same one, which ties the record to its
        // face even when other faces have none.
        r.coreFace.faceId = int32_t(regions.size()) + 1;
        r.coreFace.faceBox = box;
        if (eyes) {
            // For the box { 100, 50, 120, 150 } this gives eyes at { 124, 87, 30, 18 } and { 172,
            // 87, 30, 18 }. Without this step both boxes stay empty.
            r.coreFace.eyeBox1 = { box.x + box.width / 5, box.y + box.height / 4, box.width / 4, box.height / 8 };
            r.coreFace.eyeBox2 = { box.x + box.width / 2 + box.width / 10, box.y + box.height / 4, box.width / 4,
                box.height / 8 };
        }
        regions.push_back(r);
        if (record) {
            SfbFaceAnalysis a = {};
            a.faceId = uint32_t(r.coreFace.faceId);
            a.cheeksFound = 1;
            // The reference equals the face's own width, so the cheeks are used unscaled.
            a.cheeksFaceWidth = box.width;
            a.cheek1 = c1;
            a.cheek2 = c2;
            analyses.push_back(a);
        }
        // Set again after each face, because push_back may move the vector's storage and leave the
        // core with old pointers.
        core->faceRegions = regions.data();
        core->faceRegionCount = int32_t(regions.size());
        core->faceAnalyses = analyses.empty() ? nullptr : analyses.data();
        core->faceAnalysisCount = int32_t(analyses.size());
    }
    // Averages component 2 over a box in image pixels, whatever the plane layout. The box must not
    // be empty, as its area is the divisor.
    double meanCr(const SfbBox& b)
    {
        double s = 0;
        for (int32_t y = b.y; y < b.y + b.height; ++y)
            for (int32_t x = b.x; x < b.x + b.width; ++x)
                s += sample(*image, 2, x, y);
        return s / (double(b.width) * b.height);
    }
};

const SfbBox kSkin = { 100, 50, 120, 150 };
// Both cheeks lie inside kSkin, whose box also serves as the face box, so the tint falls on
// painted skin.
const SfbBox kCheek1 = { 115, 130, 30, 24 };
const SfbBox kCheek2 = { 175, 130, 30, 24 };

// A face is tinted only if it has regions, eye boxes and an analysis record. In the other cases
// the stage must leave the image bytes alone, and in all of them it has to give back its work
// images and blocks.
TEST(BlushStage, StatusesAndBuffers)
{
    const struct {
        const char* name;
        bool face, record, eyes;
        SfbResult status;
    } cases[] = {
        { "no regions", false, false, true, SFB_NOTHING_TO_DO },
        { "no analysis record", true, false, true, SFB_NOTHING_TO_DO },
        { "no eye boxes", true, true, false, SFB_NOTHING_TO_DO },
        { "an analysed face", true, true, true, SFB_OK },
    };
    for (uint32_t format : { GT_YUV420_P3, GT_YUYV, GT_YUV420_P2 }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", format " << std::hex << format);
            BlushScene s(format, kSkin);
            if (c.face)
                s.face(kSkin, c.record, kCheek1, kCheek2, c.eyes);
            // Whole buffers, guards included, are kept for comparison. For the packed format the
            // second one is empty and compares equal.
            const std::vector<uint8_t> before[2] = { s.image->planes[0].bytes, s.image->planes[1].bytes };
            // A second image with the same paint supplies the expected samples for the area that
            // must not change.
            GuardedImage untouched(format, 320, 240);
            skintest::paintSkin(untouched, kSkin);
            const double cheekCr = s.meanCr(kCheek1), foreheadCr = s.meanCr({ 130, 60, 60, 20 });
            EXPECT_EQ(SfbBlushStage(s.core), c.status);
            EXPECT_EQ(s.allocator.live.load(), s.baseline);
            EXPECT_EQ(s.core->analysisGrey.planes[0].plane, nullptr);
            EXPECT_EQ(s.core->workImage.planes[0].plane, nullptr);
            const bool changed = s.image->planes[0].bytes != before[0] || s.image->planes[1].bytes != before[1];
            EXPECT_EQ(changed, c.status == SFB_OK);
            if (c.status == SFB_OK) {
                EXPECT_GT(s.meanCr(kCheek1) - cheekCr, 3.0);
                // The forehead may pick up some tint, but the cheeks must gain more, so an even
                // tint over the whole face would fail.
                EXPECT_GT(s.meanCr(kCheek1) - cheekCr, s.meanCr({ 130, 60, 60, 20 }) - foreheadCr);
                // Nothing outside the face box grown by half its width.
                for (int32_t y = 0; y < 240; ++y)
                    for (int32_t x = 0; x < 320; ++x)
                        if (x < 40 || x >= 280) {
                            // This c is the component and hides the case of the same name.
                            for (int c = 0; c < 3; ++c)
                                ASSERT_EQ(sample(*s.image, c, x, y), sample(untouched, c, x, y)) << x << "," << y;
                        }
            }
        }
    }
}

TEST(BlushStage, BoxCutAtTheEdgeLeavesTheOtherFacesTinted)
{
    BlushScene s(GT_YUYV, kSkin);
    // The first face's cheeks lie past the right edge: its box is cut to
    // nothing; the second face is still tinted.
    s.face({ 250, 60, 60, 60 }, true, { 400, 80, 20, 20 }, { 420, 80, 20, 20 });
    s.face(kSkin, true, kCheek1, kCheek2);
    const double before = s.meanCr(kCheek1);
    EXPECT_EQ(SfbBlushStage(s.core), SFB_OK);
    EXPECT_GT(s.meanCr(kCheek1) - before, 3.0);
}

TEST(BlushStage, FacesAreCheckedInTheWorkingFrame)
{
    // 2048 x 1536 works in a 1024 x 768 frame (k = 2: the cheek mask has
    // the frame's size). The second face lies past 1024: inside the image,
    // outside the frame its box belongs to, so it is not tinted.
    BlushScene s(GT_YUV420_P3, { 300, 150, 1500, 1000 }, 2048, 1536);
    // The face boxes below are in frame pixels, so the test depends on this halving.
    ASSERT_EQ(s.core->workWidth, 1024);
    s.face({ 200, 100, 300, 300 }, true, { 240, 250, 60, 50 }, { 400, 250, 60, 50 });
    s.face({ 1100, 100, 200, 200 }, true, { 600, 300, 60, 50 }, { 700, 300, 60, 50 });
    // Image pixels, twice the frame's: the first box is the first face's cheek { 240, 250, 60, 50
    // }, and the second covers both cheeks of the other face, from 600 to 760 in the frame.
    const double first = s.meanCr({ 480, 500, 120, 100 }), second = s.meanCr({ 1200, 600, 320, 100 });
    EXPECT_EQ(SfbBlushStage(s.core), SFB_OK);
    EXPECT_GT(s.meanCr({ 480, 500, 120, 100 }) - first, 3.0);
    // Exact equality is meant: the second face's cheeks lie within the frame and on skin, so any
    // tint would move this mean.
    EXPECT_EQ(s.meanCr({ 1200, 600, 320, 100 }), second);
    EXPECT_EQ(s.allocator.live.load(), s.baseline);
}

// Fails a different request in each round, with a fresh scene, so that each exit of the stage has
// to clean up after itself. Success is allowed too, since higher numbers may lie past the stage's
// last request.
TEST(BlushStage, RefusedBlocksLeaveNothingBehind)
{
    int completed = 0;
    for (int refuse = 1; refuse < 20; ++refuse) {
        SCOPED_TRACE(refuse);
        BlushScene s(GT_YUV420_P3, kSkin);
        s.face(kSkin, true, kCheek1, kCheek2);
        // Setup has already made requests, so their number is added: refuse = 1 stands for the
        // stage's first one.
        s.allocator.refuseAt = s.allocator.requests.load() + refuse;
        const SfbResult r = SfbBlushStage(s.core);
        EXPECT_TRUE(r == SFB_OK || r == SFB_ERR_OUT_OF_MEMORY) << r;
        EXPECT_EQ(s.allocator.live.load(), s.baseline);
        EXPECT_EQ(s.core->analysisGrey.planes[0].plane, nullptr);
        completed += r == SFB_OK;
    }
    // At least one round must run through; otherwise the loop might have stopped short of the
    // stage's last request.
    EXPECT_GT(completed, 0);
}

} // namespace
