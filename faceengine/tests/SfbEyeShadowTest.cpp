// Eye shadow: the layer tables, where the layers land on a face and the
// position's run over hand-placed faces.
#include <gtest/gtest.h>

#include <cstring>

#include "EyeFaceScene.h"
#include "SfbEyeShadow.h"
#include "SfbKernels.h"
#include "SfbPipeline.h"

namespace {

using Face = EyeFaceScene::Face;

const uint8_t kColours[3][3] = { { 90, 160, 100 }, { 60, 110, 170 }, { 200, 100, 140 } };

} // namespace

TEST(SfbEyeShadowTables, StrengthModeAndTargets)
{
    struct Case {
        int32_t strength, mode;
        int layer, component, entry, value;
    } const cases[] = {
        { 200, 1, 1, 0, 100, (100 * (4096 - 3212) + 3212 * 60) >> 12 }, // w = 3212
        { 255, 1, 0, 1, 3, 160 }, // full strength: the target itself
        { 255, 2, 2, 2, 250, 140 },
        { 300, 3, 1, 2, 0, 170 }, // above 255 counts as 255
        { 1, 1, 0, 0, 255, (255 * 4080 + 16 * 90) >> 12 },
        { 255, 4, 0, 0, 17, 250 }, // mode 4: fixed lumas, colour 1's chroma
        { 255, 4, 1, 0, 17, 175 },
        { 255, 4, 2, 0, 17, 125 },
        { 255, 4, 2, 1, 17, 160 },
        { 255, 4, 1, 2, 17, 100 },
        { 255, 0, 2, 0, 9, 200 }, // mode 0 draws as mode 1
        { 255, 7, 2, 0, 9, 125 }, // mode 7 as mode 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength << " mode " << c.mode << " layer " << c.layer);
        uint8_t tables[kSfbEyeShadowTableBytes];
        SfbBuildEyeShadowTables(c.strength, c.mode, kColours, tables);
        EXPECT_EQ(tables[(3 * c.layer + c.component) * 256 + c.entry], c.value);
        if (c.strength >= 255) {
            const uint8_t* t = tables + (3 * c.layer + c.component) * 256;
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(t[i], t[0]) << i;
        }
    }
    // Strength 1 keeps tables almost the identity: 255 toward 0 gives 254.
    const uint8_t black[3][3] = {};
    uint8_t tables[kSfbEyeShadowTableBytes];
    SfbBuildEyeShadowTables(1, 1, black, tables);
    EXPECT_EQ(tables[255], 254);
    EXPECT_EQ(SfbEyeShadowMode(-3), 1);
    EXPECT_EQ(SfbEyeShadowMode(7), 4);
}

TEST(SfbEyeShadowPlacement, ReductionWorkLandmarksAndFramesOfATiltedEye)
{
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);

    // The eye corners (640, 600) and (800, 620) of a 2000 x 1500 image.
    Face full;
    full.set(15, 640, 600);
    full.set(12, 800, 620);
    full.set(0, -5, 7);
    EXPECT_EQ(SfbEyeShadowReduction(2000, 1500, full.points.data()), 2u);
    EXPECT_EQ(SfbEyeShadowReduction(4000, 3000, full.points.data()), 2u);
    full.set(12, 640 + 90, 600);
    EXPECT_EQ(SfbEyeShadowReduction(4000, 3000, full.points.data()), 2u);
    EXPECT_EQ(SfbEyeShadowReduction(2000, 1500, full.points.data()), 1u);
    full.set(12, 800, 620);
    Face work;
    SfbEyeShadowWorkLandmarks(full.points.data(), 2, work.points.data());
    EXPECT_EQ(work.x(15), 320);
    EXPECT_EQ(work.y(15), 300);
    EXPECT_EQ(work.x(12), 400);
    EXPECT_EQ(work.y(12), 310);
    EXPECT_EQ(work.x(0), -2); // toward zero
    EXPECT_EQ(work.y(0), 3);

    // a = 7 -> k = 71: c = 65287, s = -5711; d = 80, so u = -51, v = -71,
    // n = 20, b = 35; round(u c / 65536) = -51, round(u s / 65536) = 4 ...
    ASSERT_EQ(SfbCos16[71], 65287);
    ASSERT_EQ(SfbSin16[71], -5711);
    SfbEyeShadowFrames(core, work.points.data());
    struct Expect {
        int n;
        int32_t x, y;
    } const expected[] = {
        { 111, 320 - 51, 300 - 4 }, // on the axis, outward of the outer corner
        { 106, 320 - 51 + 6, 300 - 71 - 4 }, // v s / 65536 = 6.2, v c / 65536 = -70.7
        { 112, 320 - 51 - 3, 300 + 35 - 4 }, // b s = -3.05, b c = 34.9
        { 110, 400 + 20 + 6, 310 - 71 + 2 }, // n c = 19.9, n s = -1.7
        { 116, 400 + 20 - 3, 310 + 35 + 2 },
        { 108, 351, 233 }, // the top edge's middle, (275.5 + 426) / 2 rounded away
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(work.x(e.n), e.x) << e.n;
        EXPECT_EQ(work.y(e.n), e.y) << e.n;
    }

    // A level first eye of distance 100 and a smaller, tilted second eye:
    // both frames along the first eye's axis, each of its own size.
    Face level;
    level.set(15, 100, 200);
    level.set(12, 200, 200);
    level.set(18, 300, 200);
    level.set(21, 350, 230); // distance 58
    for (int n : { 13, 14, 16, 17 })
        level.set(n, 150, 200 + (n < 15 ? 8 : -8));
    for (int n : { 19, 20, 22, 23 })
        level.set(n, 325, 215 + (n < 21 ? -8 : 8));
    SfbEyeShadowFrames(core, level.points.data());
    const struct {
        int n;
        SfbPoint p;
    } levelled[] = {
        { 111, { 100 - 63, 200 } }, // |u| = 20000 / 313
        { 106, { 100 - 63, 200 - 89 } }, // |v| above 111
        { 112, { 100 - 63, 200 + 44 } },
        { 110, { 200 + 25, 200 - 89 } },
        { 161, { 350 + 37, 230 } }, // 200 * 58 / 313 beyond 21, level
        { 160, { 350 + 37, 230 - 51 } },
        { 166, { 350 + 37, 230 + 25 } },
        { 156, { 300 - 14, 200 - 51 } },
        { 162, { 300 - 14, 200 + 25 } },
    };
    for (const auto& e : levelled) {
        EXPECT_EQ(level.x(e.n), e.p.x) << e.n;
        EXPECT_EQ(level.y(e.n), e.p.y) << e.n;
    }
    core->ops->Release(core);
    EXPECT_EQ(allocator.live.load(), 0);
}

namespace {

// Changed luma samples inside [x0, x1) of the image.
int changedIn(EyeFaceScene& s, const GuardedImage& before, int32_t x0, int32_t x1)
{
    int n = 0;
    for (int32_t y = 0; y < int32_t(s.image.image.height); ++y)
        for (int32_t x = std::max(x0, 0); x < std::min<int32_t>(x1, int32_t(s.image.image.width)); ++x)
            n += s.luma(x, y) != const_cast<GuardedImage&>(before).at(0, size_t(x), size_t(y));
    return n;
}

void copyPlanes(const GuardedImage& from, GuardedImage& to)
{
    for (int p = 0; p < 3; ++p)
        to.planes[p].bytes = from.planes[p].bytes;
}

void configure(SfbCore* core, int32_t strength, int32_t mode)
{
    core->feature0400Strength = strength;
    core->settings.eyeshadowStyle = mode;
    std::memcpy(core->settings.eyeshadowColours, kColours, sizeof(kColours));
}

} // namespace

TEST(SfbEyeShadowPass, FacesTheChecksAndTheStatus)
{
    struct Case {
        const char* name;
        int faces;
        int spoilt; // this face's eye box emptied (-1 none)
        int mode;
        SfbResult status;
        int modeAfter;
    } const cases[] = {
        { "one face, mode 0", 1, -1, 0, SFB_OK, 1 },
        { "five faces, the third skipped", 5, 2, 7, SFB_OK, 4 },
        { "the only face without an eye box", 1, 0, 2, SFB_NOTHING_TO_DO, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EyeFaceScene s(GT_YUV420_P3, 1800, 200);
        for (int k = 0; k < c.faces; ++k)
            s.addFace(60 + 360 * k, 110);
        s.makeRegions();
        if (c.spoilt >= 0)
            s.regions[size_t(c.spoilt)].coreFace.eyeBox2.height = 0;
        const std::vector<Face> landmarks = s.faces;
        GuardedImage before(GT_YUV420_P3, 1800, 200);
        copyPlanes(s.image, before);
        configure(s.core, 255, c.mode);
        EXPECT_EQ(SfbEyeShadowPass(s.core), c.status);
        EXPECT_EQ(s.core->settings.eyeshadowStyle, c.modeAfter);
        for (int k = 0; k < c.faces; ++k) {
            const int changed = changedIn(s, before, 360 * k, 360 * (k + 1));
            if (k == c.spoilt)
                EXPECT_EQ(changed, 0) << "face " << k;
            else
                EXPECT_GT(changed, 500) << "face " << k;
            EXPECT_EQ(s.faces[size_t(k)].points, landmarks[size_t(k)].points) << "face " << k;
        }
        EXPECT_TRUE(s.image.intact());
        EXPECT_EQ(s.allocator.damaged.load(), 0);
    }
}

TEST(SfbEyeShadowPass, EarlyEndsAndFailuresOfOneFace)
{
    // No region list: 97 and nothing allocated.
    {
        EyeFaceScene s(GT_YUV420_P3, 400, 200);
        configure(s.core, 200, 1);
        const int before = s.allocator.requests.load();
        EXPECT_EQ(SfbEyeShadowPass(s.core), SFB_NOTHING_TO_DO);
        EXPECT_EQ(s.allocator.requests.load(), before);
    }
    // A table refused: -3, the mode not written back.
    {
        EyeFaceScene s(GT_YUV420_P3, 400, 200);
        s.addFace(60, 110);
        s.makeRegions();
        configure(s.core, 200, 9);
        s.allocator.refuseAt = s.allocator.requests.load() + 5;
        EXPECT_EQ(SfbEyeShadowPass(s.core), SFB_ERR_OUT_OF_MEMORY);
        EXPECT_EQ(s.core->settings.eyeshadowStyle, 9);
        EXPECT_EQ(s.allocator.live.load(), 1); // the core itself
    }
    // The requests before the face loop, then the layer mask refused.
    int beforeFaces = 0;
    {
        EyeFaceScene s(GT_YUV420_P3, 400, 200);
        s.addFace(60, 110);
        s.makeRegions();
        s.regions[0].shapeOk = 0;
        configure(s.core, 200, 1);
        const int start = s.allocator.requests.load();
        EXPECT_EQ(SfbEyeShadowPass(s.core), SFB_NOTHING_TO_DO);
        beforeFaces = s.allocator.requests.load() - start;
    }
    struct Case {
        const char* name;
        int refuse; // request after the face loop's start, 0 none
        int32_t firstEyeX; // the first eye's outer corner
        SfbResult status;
        bool secondEyeDrawn;
    } const cases[] = {
        { "layer mask refused", 1, 60, SFB_ERR_OUT_OF_MEMORY, false },
        { "work landmarks refused", 2, 60, SFB_ERR_OUT_OF_MEMORY, false },
        { "first eye left of the image", 0, -400, SFB_ERR_INVALID_ARGUMENT, false },
        { "first eye at the left edge", 0, -60, SFB_OK, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EyeFaceScene s(GT_YUV420_P3, 480, 200);
        s.addFace(c.firstEyeX, 110, 80, 80, 240 - c.firstEyeX);
        s.makeRegions();
        GuardedImage before(GT_YUV420_P3, 480, 200);
        copyPlanes(s.image, before);
        configure(s.core, 255, 1);
        if (c.refuse)
            s.allocator.refuseAt = s.allocator.requests.load() + beforeFaces + c.refuse;
        EXPECT_EQ(SfbEyeShadowPass(s.core), c.status);
        const int second = changedIn(s, before, 300, 480);
        if (c.secondEyeDrawn)
            EXPECT_GT(second, 500);
        else
            EXPECT_EQ(second, 0);
        EXPECT_EQ(s.allocator.live.load(), 1);
        EXPECT_TRUE(s.image.intact());
    }
}

TEST(SfbEyeShadowPass, AMissingTemplateOrAFactorBeyondTheImageIsReported)
{
    // The first layer's template refused (the request after the nine
    // tables): the other five layers are still drawn.
    {
        EyeFaceScene s(GT_YUV420_P3, 480, 200);
        s.addFace(60, 110);
        s.makeRegions();
        GuardedImage before(GT_YUV420_P3, 480, 200);
        copyPlanes(s.image, before);
        configure(s.core, 255, 1);
        s.allocator.refuseAt = s.allocator.requests.load() + 10;
        EXPECT_EQ(SfbEyeShadowPass(s.core), SFB_ERR_OUT_OF_MEMORY);
        EXPECT_GT(changedIn(s, before, 300, 480), 500);
        EXPECT_EQ(s.allocator.live.load(), 1);
    }
    // A 2 x 2 image under eyes 200 pixels apart: factor 4.
    {
        EyeFaceScene s(GT_YUV420_P3, 2, 2);
        s.addFace(0, 1, 200, 200);
        s.makeRegions();
        configure(s.core, 255, 1);
        EXPECT_EQ(SfbEyeShadowPass(s.core), SFB_ERR_INVALID_ARGUMENT);
        EXPECT_TRUE(s.image.intact());
        EXPECT_EQ(s.allocator.live.load(), 1);
    }
}

TEST(SfbEyeShadowPass, LayersReachingPastTheImageStopAtItsEdge)
{
    // Packed 4:2:2 boxes must end inside the image; the mask is drawn at
    // half scale (corner distance 120) and its box ends at its last column.
    struct Case {
        uint32_t format, width, height;
    } const cases[] = { { 0x20000001u, 1282, 700 }, { GT_YUV420_P3, 1286, 702 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format);
        EyeFaceScene s(c.format, c.width, c.height);
        s.addFace(int32_t(c.width) - 420, int32_t(c.height) - 20, 120, 120, 110);
        s.makeRegions();
        configure(s.core, 255, 3);
        EXPECT_EQ(SfbEyeShadowPass(s.core), SFB_OK);
        int nearEdge = 0;
        for (int32_t y = int32_t(c.height) - 60; y < int32_t(c.height); ++y)
            for (int32_t x = int32_t(c.width) - 120; x < int32_t(c.width); ++x)
                nearEdge += s.luma(x, y) != 150;
        EXPECT_GT(nearEdge, 100);
        EXPECT_TRUE(s.image.intact());
        EXPECT_EQ(s.allocator.live.load(), 1);
    }
}

// The mask is (W / 2) x (H / 2) bytes; with the eyes on the last rows of an
// odd height and every block ending at a protected page, the colour kernel
// reads no mask row past the last.
TEST(SfbEyeShadowPass, EyesOnTheLastRowsOfAnOddHeightReadNoMaskRowPastTheLast)
{
    for (uint32_t format : { 0x20000001u, uint32_t(GT_YUV422_P3), uint32_t(GT_YUV420_P3) })
        for (uint32_t H : { 701u, 703u }) {
            SCOPED_TRACE(testing::Message() << std::hex << format << std::dec << " height " << H);
            const uint32_t W = 1282;
            EyeFaceScene s(format, W, H);
            s.addFace(int32_t(W) - 420, int32_t(H) - 4, 120, 120, 110);
            s.makeRegions();
            configure(s.core, 255, 3);
            s.allocator.endAtProtectedPage = true;
            EXPECT_EQ(SfbEyeShadowPass(s.core), SFB_OK);
            s.allocator.endAtProtectedPage = false;
            int lastRows = 0;
            for (int32_t y = int32_t(H) - 8; y < int32_t(H); ++y)
                for (int32_t x = int32_t(W) - 420; x < int32_t(W); ++x)
                    lastRows += s.luma(x, y) != 150;
            EXPECT_GT(lastRows, 20);
            EXPECT_TRUE(s.image.intact());
            EXPECT_EQ(s.allocator.damaged.load(), 0);
        }
}

TEST(SfbEyeShadowPass, ThePipelineRunsItOnlyWithAStrength)
{
    struct Case {
        int32_t shadow, liner, lashes;
        int32_t status[3]; // report slots 10, 12 and 9
        int32_t modeAfter;
    } const cases[] = {
        { 0, 0, 0, { SFB_STATUS_NOT_RUN, SFB_STATUS_NOT_RUN, SFB_STATUS_NOT_RUN }, 9 },
        { 200, 0, 0, { SFB_OK, SFB_STATUS_NOT_RUN, SFB_STATUS_NOT_RUN }, 4 },
        { 0, 200, 200, { SFB_STATUS_NOT_RUN, SFB_OK, SFB_OK }, 9 },
    };
    for (const Case& c : cases) {
        EyeFaceScene s(GT_YUV420_P3, 480, 200);
        s.addFace(60, 110);
        s.makeRegions();
        SfbProcessReport report{};
        for (int32_t& v : report.statuses)
            v = SFB_STATUS_NOT_RUN;
        s.core->report = &report;
        configure(s.core, c.shadow, 9);
        s.core->feature1000Strength = c.liner;
        s.core->feature0200Strength = c.lashes;
        SfbRunPipelinePositions(s.core, kSfbPipelinePositions, kSfbPipelinePositionCount);
        s.core->report = nullptr;
        EXPECT_EQ(report.statuses[10], c.status[0]);
        EXPECT_EQ(report.statuses[12], c.status[1]);
        EXPECT_EQ(report.statuses[9], c.status[2]);
        EXPECT_EQ(s.core->settings.eyeshadowStyle, c.modeAfter);
    }
}
