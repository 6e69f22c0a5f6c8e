// The pipeline driver over a hand-made core: faces to regions, the
// analysis it makes and frees, and the order of its positions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"
#include "SfbCore.h"
#include "SfbKernels.h"
#include "SfbPipeline.h"
#include "SfbTables.h"

namespace {

// Everything else stays zero: no landmarks, empty eye boxes. Tests add what they need.
SfbCoreFace makeFace(int32_t id, SfbBox box)
{
    SfbCoreFace f = {};
    f.sizeTag = 104;
    f.faceId = id;
    f.faceBox = box;
    return f;
}

class PipelineDriver : public ::testing::Test {
protected:
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    GuardedImage image{ GT_YUV420_P3, 1024, 768 };
    SfbProcessReport report = {};

    void SetUp() override
    {
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        ASSERT_EQ(SfbCorePrepareRun(core, &image.image, nullptr, nullptr), SFB_OK);
        // Marks each status as unwritten, so a test can tell a position that was skipped from one
        // that ran and reported a result.
        for (int32_t& s : report.statuses)
            s = SFB_STATUS_NOT_RUN;
        core->report = &report;
        // As the cases below show, bit 0 allows a run without faces and bit 1 keeps small faces.
        core->settings.runFlags = 3;
    }
    void TearDown() override
    {
        // The region list and the core have to be given back before the live count is read. The
        // report belongs to the fixture and is detached from the core first.
        SfbCoreReleaseWorkImages(core);
        core->report = nullptr;
        core->ops->Release(core);
        EXPECT_EQ(allocator.live.load(), 0);
        EXPECT_EQ(allocator.damaged.load(), 0);
        EXPECT_TRUE(image.intact());
    }
    bool statusesUntouched() const
    {
        for (int32_t s : report.statuses)
            if (s != SFB_STATUS_NOT_RUN)
                return false;
        return true;
    }
};

TEST_F(PipelineDriver, EarlyResultsReserveNothingAndWriteNoStatus)
{
    struct Case {
        const char* name;
        int count;
        uint32_t runFlags;
        int refuseNext; // refuse the next allocator request
        SfbResult expected;
    } cases[] = {
        { "no faces, no run without faces", 0, 2, 0, SFB_NOTHING_TO_DO },
        { "negative count", -1, 3, 0, SFB_NOTHING_TO_DO },
        { "count whose reservation would wrap", -101, 3, 0, SFB_NOTHING_TO_DO },
        { "most negative count", INT32_MIN, 3, 0, SFB_NOTHING_TO_DO },
        { "region list refused", 1, 3, 1, SFB_ERR_OUT_OF_MEMORY },
    };
    const SfbCoreFace face = makeFace(1, { 300, 200, 200, 200 });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->settings.runFlags = c.runFlags;
        // A strength above zero gives the teeth position something to run for, so an untouched
        // status shows that the run ended before the positions.
        core->teethWhiteningStrength = 200;
        const int before = allocator.requests.load();
        const int live = allocator.live.load();
        // refuseAt counts requests from the allocator's start, hence the offset from before; 0
        // refuses nothing.
        allocator.refuseAt = c.refuseNext ? before + 1 : 0;
        EXPECT_EQ(SfbProcessPipeline(core, &face, c.count), c.expected);
        allocator.refuseAt = 0;
        EXPECT_EQ(allocator.live.load(), live);
        // Negative counts must return before any request is made, not merely give the memory back.
        // The other cases may ask first.
        if (c.count < 0) {
            EXPECT_EQ(allocator.requests.load(), before);
        }
        EXPECT_EQ(core->faceRegionCount, 0);
        EXPECT_TRUE(statusesUntouched());
        SfbCoreReleaseWorkImages(core);
    }
}

TEST_F(PipelineDriver, WithoutFacesTheRegionPositionsHaveNothingToDo)
{
    // Bit 0 alone: the run goes ahead without faces. The teeth position then reports that it has
    // nothing to do, while the run as a whole succeeds.
    core->settings.runFlags = 1;
    core->teethWhiteningStrength = 200;
    EXPECT_EQ(SfbProcessPipeline(core, nullptr, 0), SFB_OK);
    EXPECT_EQ(report.statuses[2], SFB_NOTHING_TO_DO);
    EXPECT_EQ(core->faceRegionCount, 0);
    EXPECT_EQ(core->skinBrightnessGuard, 1);
    // Every face filtered out: no position runs.
    report.statuses[2] = SFB_STATUS_NOT_RUN;
    // Its side of 40 is below 1024 / 16 = 64. Faces that were passed in but all dropped end the
    // run early, unlike an empty list.
    const SfbCoreFace small = makeFace(1, { 100, 100, 40, 40 });
    EXPECT_EQ(SfbProcessPipeline(core, &small, 1), SFB_NOTHING_TO_DO);
    EXPECT_EQ(report.statuses[2], SFB_STATUS_NOT_RUN);
}

TEST_F(PipelineDriver, FacesAreKeptOrSkippedByTheirSize)
{
    // Working frame 1024 x 768: L = 1024, L / 16 = 64, L / 5 = 204.8.
    struct Case {
        const char* name;
        SfbBox box;
        uint32_t runFlags;
        SfbResult expected;
        int regions;
    } cases[] = {
        { "short side below a sixteenth", { 100, 100, 63, 300 }, 3, SFB_NOTHING_TO_DO, 0 },
        { "short side a sixteenth", { 100, 100, 64, 300 }, 3, SFB_OK, 1 },
        { "a tenth, small faces kept", { 100, 100, 102, 102 }, 3, SFB_OK, 1 },
        { "a tenth, small faces dropped", { 100, 100, 102, 102 }, 1, SFB_NOTHING_TO_DO, 0 },
        { "a fifth, small faces dropped", { 100, 100, 205, 205 }, 1, SFB_OK, 1 },
        { "partly outside yet small", { 1000, 100, 30, 30 }, 3, SFB_ERR_INVALID_ARGUMENT, 0 },
        { "partly outside", { -10, 100, 300, 300 }, 3, SFB_ERR_INVALID_ARGUMENT, 0 },
    };
    // 102 lies between the two limits and so depends on bit 1, while 205 is just above 204.8 and
    // is kept without it. The box at x = 1000 ends at 1030, past the width of 1024; it is also too
    // small, yet the error is expected, so bounds are checked before size.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->settings.runFlags = c.runFlags;
        const SfbCoreFace face = makeFace(7, c.box);
        EXPECT_EQ(SfbProcessPipeline(core, &face, 1), c.expected);
        EXPECT_EQ(core->faceRegionCount, c.regions);
        if (c.regions == 1) {
            const SfbFaceRegions& r = core->faceRegions[0];
            EXPECT_EQ(r.valid, 1);
            EXPECT_EQ(r.coreFace.faceId, 7);
            EXPECT_EQ(r.workFaceBox.width, c.box.width);
            // Working to small frame: 320 / 1024.
            EXPECT_EQ(r.smallFaceBox.width, SfbRoundQ10(c.box.width * 320));
        }
        EXPECT_EQ(core->faceAnalyses, nullptr);
        SfbCoreReleaseWorkImages(core);
    }
}

TEST_F(PipelineDriver, SmallEyeBoxClearsBothEyesOfTheRecordInUse)
{
    for (int separate = 0; separate <= 1; ++separate) {
        SCOPED_TRACE(separate ? "separate working image" : "full-scale faces");
        core->noWorkingImage = separate ? 0 : 1;
        // Rebuilt in each pass because the run can change the caller's records.
        SfbCoreFace faces[2] = { makeFace(1, { 100, 100, 300, 300 }), makeFace(2, { 500, 100, 300, 300 }) };
        // One pixel below the minimum width of 16. That alone clears both eyes of this face,
        // although the second box is large enough; the other face has exactly 16 and keeps its
        // eyes.
        faces[0].eyeBox1 = { 150, 150, 15, 40 };
        faces[0].eyeBox2 = { 300, 150, 40, 40 };
        faces[1].eyeBox1 = { 550, 150, 16, 40 };
        faces[1].eyeBox2 = { 700, 150, 40, 40 };
        ASSERT_EQ(SfbProcessPipeline(core, faces, 2), SFB_OK);
        ASSERT_EQ(core->faceRegionCount, 2);
        EXPECT_EQ(core->faceRegions[0].coreFace.eyeBox1.width, 0);
        EXPECT_EQ(core->faceRegions[0].coreFace.eyeBox2.width, 0);
        EXPECT_EQ(core->faceRegions[0].coreFace.eyeBox2.height, 0);
        EXPECT_EQ(core->faceRegions[1].coreFace.eyeBox1.width, 16);
        EXPECT_EQ(core->faceRegions[1].coreFace.eyeBox2.width, 40);
        // With a separate working image the clearing also reaches the caller's record; with
        // full-scale faces only the region's copy changes and the caller still sees 40.
        EXPECT_EQ(faces[0].eyeBox2.width, separate ? 0 : 40);
        SfbCoreReleaseWorkImages(core);
    }
}

TEST_F(PipelineDriver, AbsentIdsNumberTheKeptRegionsAndTheAnalysisIsTheRunsOwn)
{
    core->assignFaceIds = 1;
    // The second face is too small and is dropped. Ids follow the kept regions, so the remaining
    // three become 1, 2 and 3 without a gap.
    const SfbCoreFace faces[4] = { makeFace(0, { 0, 0, 300, 300 }), makeFace(0, { 400, 0, 20, 20 }),
        makeFace(0, { 400, 300, 300, 300 }), makeFace(0, { 0, 400, 300, 300 }) };
    const int before = allocator.live.load();
    ASSERT_EQ(SfbProcessPipeline(core, faces, 4), SFB_OK);
    ASSERT_EQ(core->faceRegionCount, 3);
    EXPECT_EQ(core->faceRegions[0].coreFace.faceId, 1);
    EXPECT_EQ(core->faceRegions[1].coreFace.faceId, 2);
    EXPECT_EQ(core->faceRegions[1].coreFace.faceBox.x, 400);
    EXPECT_EQ(core->faceRegions[2].coreFace.faceId, 3);
    // The analysis made by the run is gone; only the region list remains.
    EXPECT_EQ(core->faceAnalyses, nullptr);
    EXPECT_EQ(core->faceAnalysisCount, 0);
    // The one extra block is the region list.
    EXPECT_EQ(allocator.live.load(), before + 1);
    SfbCoreReleaseWorkImages(core);

    // An analysis made before the run stays for later runs.
    auto* kept = static_cast<SfbFaceAnalysis*>(SfbAlloc(allocator.get(), 4 * sizeof(SfbFaceAnalysis)));
    std::memset(kept, 0, 4 * sizeof(SfbFaceAnalysis));
    kept[0].faceId = 1;
    core->faceAnalyses = kept;
    core->faceAnalysisCount = 4;
    ASSERT_EQ(SfbProcessPipeline(core, faces, 4), SFB_OK);
    // The same pointer and count show that the run neither replaced nor freed an analysis it did
    // not make.
    EXPECT_EQ(core->faceAnalyses, kept);
    EXPECT_EQ(core->faceAnalysisCount, 4);
}

TEST_F(PipelineDriver, LandmarksAreCopiedIntoTheRegionsOwnBuffer)
{
    std::vector<int32_t> points(2 * 260 + 2);
    // Starting at 1 keeps zero out of the data, so copied values can be told from the cleared rest
    // of the buffer.
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = int32_t(i) + 1;
    struct Case {
        const char* name;
        const int32_t* buffer;
        int32_t count;
        int32_t regionCount; // the region's point count
        int32_t copied; // pairs copied
    } cases[] = {
        { "more points than the buffer holds", points.data(), 260, 250, 250 },
        { "a few points", points.data(), 20, 250, 20 },
        { "count zero", points.data(), 0, 0, 0 },
        { "negative count", points.data(), -5, 0, 0 },
        { "no buffer", nullptr, 60, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SfbCoreFace face = makeFace(1, { 100, 100, 300, 300 });
        face.landmarks = const_cast<int32_t*>(c.buffer);
        face.landmarkCapacity = c.count;
        face.attribute[0] = -77;
        ASSERT_EQ(SfbProcessPipeline(core, &face, 1), SFB_OK);
        const SfbCoreFace& r = core->faceRegions[0].coreFace;
        // The region reports the full 250 points even when only 20 were copied, and 0 when there
        // is nothing to copy.
        EXPECT_EQ(r.landmarkCapacity, c.regionCount);
        if (c.regionCount == 0) {
            EXPECT_EQ(r.landmarks, nullptr);
        } else {
            ASSERT_NE(r.landmarks, nullptr);
            EXPECT_NE(r.landmarks, c.buffer);
            // With 20 points, integers 0 .. 39 match the source and 40 .. 499 must be zero.
            for (int i = 0; i < 2 * 250; ++i)
                ASSERT_EQ(r.landmarks[i], i < 2 * c.copied ? points[size_t(i)] : 0) << i;
            // The integer right after the 250 pairs carries the face's first attribute. With 260
            // source points a copy that ran too far would leave 501 here.
            EXPECT_EQ(r.landmarks[500], -77);
        }
        SfbCoreReleaseWorkImages(core);
        EXPECT_EQ(allocator.damaged.load(), 0);
    }
}

TEST(PipelineScaling, BoxesScaledBackStayInsideTheImage)
{
    // Factor 1500 / 1024 along x, 1000 / 682 along y.
    const uint32_t fx = SfbGridFactor(1500, 1024), fy = SfbGridFactor(1000, 682);
    struct Case {
        SfbBox in;
        SfbBox out;
    } cases[] = {
        { { 128, 0, 896, 682 }, { 188, 0, 1312, 1000 } },
        { { 0, 100, 100, 100 }, { 0, 147, 146, 147 } },
        { { 1100, 700, 10, 10 }, { 1611, 1026, 0, 0 } },
    };
    // 128 * 1500 / 1024 is 187.5, rounded to 188. A width of 896 scales to 1312.5 and must be
    // 1312, because 188 + 1313 would pass the right edge at 1500. The last box starts outside the
    // image: it keeps its scaled origin but has no area.
    for (const Case& c : cases) {
        const SfbBox b = SfbScaleBoxInside(c.in, fx, fy, 1500, 1000);
        EXPECT_EQ(b.x, c.out.x);
        EXPECT_EQ(b.y, c.out.y);
        EXPECT_EQ(b.width, c.out.width);
        EXPECT_EQ(b.height, c.out.height);
    }
    // A zero divisor gives a factor of 0 instead of a division by zero.
    EXPECT_EQ(SfbGridFactor(10, 0), 0u);
}

TEST(PipelineScaling, AngleIndexesStayInTheTable)
{
    // Entry k serves the angles -(5k + 2) .. -(5k - 2), modulo 360.
    struct Case {
        // Angle 3 equals -357, which lies in -357 .. -353 and belongs to entry 71. -1000 equals
        // -280, five times -56, so entry 56.
        int32_t angle;
        int index;
    } cases[] = { { 0, 0 }, { 2, 0 }, { 3, 71 }, { -3, 1 }, { 90, 54 }, { -90, 18 }, { 180, 36 },
        { -180, 36 }, { 362, 0 }, { 363, 71 }, { 725, 71 }, { -1000, 56 } };
    for (const Case& c : cases)
        EXPECT_EQ(SfbAngleIndex(c.angle), c.index) << c.angle;
    // INT32_MIN has no positive counterpart, so the index cannot be found by simply negating the
    // angle.
    for (int32_t angle : { INT32_MIN, INT32_MIN + 1, INT32_MAX, -361, 361, 719, -719 }) {
        const int k = SfbAngleIndex(angle);
        EXPECT_GE(k, 0) << angle;
        EXPECT_LT(k, 73) << angle;
        // The remainder keeps the sign in C++, so -361 becomes -1; reducing an angle beforehand
        // must not change its entry.
        EXPECT_EQ(k, SfbAngleIndex(angle % 360)) << angle;
    }
}

// Positions that record their calls, for the order of the sequence.
std::vector<int> gCalls;
// The table holds plain function pointers, which carry no data, so the id and the result are built
// in as template arguments.
template <int Id, SfbResult Result>
SfbResult recordingPosition(SfbCore*)
{
    gCalls.push_back(Id);
    return Result;
}

TEST_F(PipelineDriver, PositionsRunInOrderAndNoneStopsTheOthers)
{
    // Each entry names a status bit, the strength that switches it on and the function to call. A
    // zero strength or a null function skips the entry and leaves its status unwritten; a strength
    // of 1 is enough to run.
    const SfbPipelinePosition positions[] = {
        { 2, &SfbCore::teethWhiteningStrength, recordingPosition<1, SFB_ERR_OUT_OF_MEMORY> },
        { 5, &SfbCore::deflashStrength, recordingPosition<2, SFB_OK> },
        { 0, &SfbCore::smoothingStrength, recordingPosition<3, SFB_CANCELLED> },
        { 3, &SfbCore::skinToningStrength, recordingPosition<4, SFB_NOTHING_TO_DO> },
        { 6, &SfbCore::faceSlimmingStrength, nullptr },
    };
    core->teethWhiteningStrength = 200;
    core->deflashStrength = 0;
    core->smoothingStrength = 10;
    core->skinToningStrength = 1;
    core->faceSlimmingStrength = 255;
    gCalls.clear();
    SfbRunPipelinePositions(core, positions, 5);
    // Positions 3 and 4 still run after the out-of-memory result, and 4 also after the
    // cancellation.
    EXPECT_EQ(gCalls, (std::vector<int>{ 1, 3, 4 }));
    EXPECT_EQ(report.statuses[2], SFB_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(report.statuses[5], SFB_STATUS_NOT_RUN);
    EXPECT_EQ(report.statuses[0], SFB_CANCELLED);
    EXPECT_EQ(report.statuses[3], SFB_NOTHING_TO_DO);
    EXPECT_EQ(report.statuses[6], SFB_STATUS_NOT_RUN);

    // The fixed sequence: every feature bit once.
    uint32_t bits = 0;
    for (int i = 0; i < kSfbPipelinePositionCount; ++i)
        bits |= 1u << kSfbPipelinePositions[i].bit;
    // As many positions as features, with every feature bit present in the union, means that no
    // bit can occur twice.
    EXPECT_EQ(kSfbPipelinePositionCount, kSfbFeatureCount);
    EXPECT_EQ(bits, (1u << kSfbFeatureCount) - 1);
    // ... in the order of the run: the eye, lip and teeth features, then
    // deflash, eye enhancement, blemishes, smoothing, toning, blush and
    // slimming.
    const int order[] = { 7, 10, 11, 13, 14, 12, 9, 15, 4, 2, 5, 1, 16, 0, 3, 8, 6 };
    // Has to stop the test on failure, since the loop below indexes order by the position count.
    ASSERT_EQ(sizeof(order) / sizeof(order[0]), size_t(kSfbPipelinePositionCount));
    for (int i = 0; i < kSfbPipelinePositionCount; ++i)
        EXPECT_EQ(kSfbPipelinePositions[i].bit, order[i]) << "position " << i;
}

// The analysis the run makes is valid only when it succeeded: with no
// analysed feature set it finds nothing to do.
TEST_F(PipelineDriver, AnalysisValidOnlyWhenTheAnalysisSucceeded)
{
    SfbCoreFace face = makeFace(1, { 300, 200, 300, 300 });
    face.eyeBox1 = { 360, 300, 60, 40 };
    face.eyeBox2 = { 480, 300, 60, 40 };
    const struct {
        const char* name;
        int32_t smoothing;
        int32_t valid;
    } cases[] = { { "smoothing set", 10, 1 }, { "nothing to analyse", 0, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The run leaves its region list behind, which the direct call below analyses.
        ASSERT_EQ(SfbProcessPipeline(core, &face, 1), SFB_OK);
        core->smoothingStrength = c.smoothing;
        // A value the analysis never sets, so both 1 and 0 must have been written by the call.
        core->faceAnalysisValid = -1;
        // Returns true even when nothing was analysed; only faceAnalysisValid tells the two
        // outcomes apart.
        ASSERT_TRUE(SfbPipelineAnalyseRegions(core));
        EXPECT_EQ(core->faceAnalysisValid, c.valid);
        // A full run frees the analyses itself; after the direct call the test has to do it.
        SfbPipelineFreeAnalyses(core);
        SfbCoreReleaseWorkImages(core);
    }
}

} // namespace
