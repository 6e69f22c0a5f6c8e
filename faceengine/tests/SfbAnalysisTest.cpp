/*
 * Runs face analysis and automatic settings through the engine's operations, then the core's
 * analysis records and box checks directly. The Analysis fixture owns the engine, a counting
 * allocator and a scripted kit; a test places faces, scripts the locator's answers, calls the
 * engine and inspects both the face list and what the kit recorded. The list is engine memory, so
 * it is freed through the engine before the engine is released, and the allocator must then hold
 * no blocks. The core tests create their core themselves.
 */
#include "SfbEngine.h"
#include "SfbAutoSettings.h"
#include "SfbFaceAnalysis.h"
#include "SfbRegionAnalysis.h"
#include "SfbRegionGeometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CountingAllocator.h"
#include "ScriptedFaceKit.h"

namespace {

// A flat frame with every sample at 0x80. For 640 x 480 the buffer has 614400 bytes and the second
// and third planes start at 307200 and 460800, leaving each more room than its 320 x 240 samples
// need. The image points into bytes, so the Frame must outlive each call that uses it.
struct Frame {
    Frame(uint32_t w, uint32_t h)
        : bytes(size_t(w) * h * 2, 0x80)
    {
        std::memset(&image, 0, sizeof(image));
        image.format = GT_YUV420_P3;
        image.width = w;
        image.height = h;
        image.planes[0] = { int32_t(w), bytes.data() };
        image.planes[1] = { int32_t((w + 1) / 2), bytes.data() + size_t(w) * h };
        image.planes[2] = { int32_t((w + 1) / 2), bytes.data() + size_t(w) * h * 3 / 2 };
    }
    std::vector<uint8_t> bytes;
    GT_IMAGE image;
};

// A 200 x 200 box with level eyes 80 pixels apart and the mouth centred below them. Only x moves
// the face; all vertical positions are fixed, so the frame must be at least 300 rows high.
SFB_FACE faceAt(int id, int x)
{
    SFB_FACE f;
    std::memset(&f, 0, sizeof(f));
    f.id = id;
    f.x = x;
    f.y = 100;
    f.width = 200;
    f.height = 200;
    f.eye1X = x + 60;
    f.eye1Y = 160;
    f.eye2X = x + 140;
    f.eye2Y = 160;
    f.mouthX = x + 100;
    f.mouthY = 240;
    return f;
}

// Point i is (base + i, base + 2i), so a swapped x and y or a shifted index changes the value:
// with base 10, point 61 is (71, 132).
std::vector<int32_t> pointsOf(int n, int base)
{
    std::vector<int32_t> p;
    for (int i = 0; i < n; ++i) {
        p.push_back(base + i);
        p.push_back(base + 2 * i);
    }
    return p;
}

// Member order matters: installed comes after kit, so it is destroyed first and the engine never
// keeps a table whose kit is gone. TearDown runs before either, so the engine is released with the
// kit's functions still in place.
class Analysis : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SfbEngineCreate2(allocator.get(), &engine), SFB_OK); }
    void TearDown() override
    {
        // A test that frees the list itself must reset list and count, or the same faces would be
        // freed here again.
        engine->ops->FreeFaces(engine, list, count);
        engine->ops->Release(engine);
        EXPECT_EQ(allocator.live, 0) << "every block is given back";
        EXPECT_EQ(kit.blocksHeld, 0);
    }
    // Boxes start at x = 10, 260, 510 and so on, 50 pixels apart. All faces go in with id 0 and
    // the engine numbers them from 1, as the check for id 2 on the second face shows.
    void place(int n)
    {
        std::vector<SFB_FACE> faces;
        for (int i = 0; i < n; ++i)
            faces.push_back(faceAt(0, 250 * i + 10));
        ASSERT_EQ(engine->ops->AddFaces(engine, faces.data(), n, &list, &count), SFB_OK);
    }
    CountingAllocator allocator;
    SfbEngine* engine = nullptr;
    ScriptedFaceKit kit;
    ScriptedFaceKit::Installed installed{ &kit };
    SFB_FACE* list = nullptr;
    int count = 0;
};

TEST_F(Analysis, LocatorAnswersAndScaling)
{
    // 2560 x 1920: the grey copy is 1280 x 960, faces go in halved and
    // points come back doubled.
    Frame frame(2560, 1920);
    // answers holds the locator's code per face, and fitted tells which faces should end up with
    // points. After 101 or 102 for the second face, the third stays unfitted too, although its own
    // answer is 0.
    struct Case {
        std::vector<int32_t> answers;
        SfbResult expected;
        std::vector<bool> fitted;
    };
    const Case cases[] = {
        { { 0, 0, 0 }, SFB_OK, { true, true, true } },
        { { 0, 101, 0 }, SFB_OK, { true, false, false } },
        { { 0, 102, 0 }, SFB_OK, { true, false, false } },
        // No face for the locator: buffers go, classification still runs.
        { { -102, 0, 0 }, SFB_OK, { false, false, false } },
        { { -101, 0, 0 }, SFB_ERR_FAILED, { false, false, false } },
        { { 0, -7, 0 }, SfbResult(-7), { false, false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answers[0] << " " << c.answers[1]);
        // Each case needs fresh faces, because a face that is already fitted is not asked for
        // again.
        place(3);
        kit.answers = c.answers;
        kit.points = { pointsOf(62, 10), pointsOf(62, 20), pointsOf(62, 30) };
        EXPECT_EQ(engine->ops->AnalyzeFaces(engine, &frame.image, list, count), c.expected);
        ASSERT_EQ(kit.added.size(), 3u);
        // The second face starts at x = 260 with its first eye at 320, so the halved copy sees 130
        // and 160.
        EXPECT_EQ(kit.added[1].x, 130) << "boxes scaled into the grey copy";
        EXPECT_EQ(kit.added[1].eye1X, 160);
        EXPECT_EQ(kit.added[1].id, 2);
        EXPECT_EQ(kit.grey.width, 1280u);
        EXPECT_EQ(kit.grey.format, GT_GREY8);
        for (int i = 0; i < 3; ++i) {
            const bool buffers = list[i].landmarks != nullptr;
            // Buffers survive only a successful call whose first face was not answered with -102;
            // a hard error on a later face takes back those of the first one as well.
            EXPECT_EQ(buffers, c.answers[0] != -102 && c.expected == SFB_OK) << i;
            if (!buffers) {
                EXPECT_EQ(list[i].pointCount, 0u);
                continue;
            }
            // The count is 250 for unfitted faces too, so it doesn't tell whether a fit took
            // place; the fitted slot does.
            EXPECT_EQ(list[i].pointCount, 250u);
            EXPECT_EQ(list[i].landmarks[kSfbFittedSlot], c.fitted[size_t(i)] ? 1 : 0) << i;
            if (c.fitted[size_t(i)]) {
                // Values are interleaved x, y. The bases are 10, 20 and 30, so the first face's
                // point 0 has x = 20 after doubling and its point 61 has y = 2 x (10 + 122) = 264.
                EXPECT_EQ(list[i].landmarks[0], 2 * (10 * (i + 1)));
                EXPECT_EQ(list[i].landmarks[2 * 61 + 1], 2 * (10 * (i + 1) + 122));
                // landmarks is the engine's record and points the copy a caller may edit. The eye
                // group, from point 12, is copied over, while point 0 is set in the record only.
                EXPECT_EQ(list[i].points[2 * 12], list[i].landmarks[2 * 12]) << "eye group copied";
                EXPECT_EQ(list[i].points[0], 0) << "brows stay in the record";
            }
        }
        engine->ops->FreeFaces(engine, list, count);
        // Tells TearDown that nothing is left to free, also after the last case.
        list = nullptr;
        count = 0;
    }
}

// Covers reported counts beyond 62, below zero and exact, then a repeated analysis. The frame is
// small enough to be used at full size, so points come back unscaled.
TEST_F(Analysis, FittedFacesKeepTheirPointsAndCountsAreBounded)
{
    Frame frame(1280, 720);
    place(3);
    kit.points = { pointsOf(70, 1), pointsOf(62, 2), pointsOf(62, 3) };
    // The first face really has 70 points behind its count, so an overlong copy would show up as
    // non-zero slots rather than as a read past the data.
    kit.pointCounts = { 70, -5, 62 };
    ASSERT_EQ(engine->ops->AnalyzeFaces(engine, &frame.image, list, count), SFB_OK);
    // Point 61 with base 1 has x = 62.
    EXPECT_EQ(list[0].landmarks[2 * 61], 62) << "the 62nd point";
    EXPECT_EQ(list[0].landmarks[2 * 62], 0) << "derived slots untouched";
    EXPECT_EQ(list[1].landmarks[0], 0) << "a negative count copies nothing";
    // A face with a 0 answer counts as fitted even when no points were copied.
    EXPECT_EQ(list[1].landmarks[kSfbFittedSlot], 1);

    // A second analysis asks only for faces not fitted yet; none here.
    list[0].points[2 * 12] = 999;
    // New points with base 50 would show in the record if a fitted face were asked for again.
    kit.points = { pointsOf(62, 50), pointsOf(62, 50), pointsOf(62, 50) };
    kit.pointCounts.clear();
    ASSERT_EQ(engine->ops->AnalyzeFaces(engine, &frame.image, list, count), SFB_OK);
    EXPECT_TRUE(kit.asked.empty());
    ASSERT_NE(list[2].landmarks, nullptr);
    EXPECT_EQ(list[2].landmarks[0], 3) << "fitted points kept";
    // The caller's 999 is overwritten, so edits to points do not survive another analysis.
    EXPECT_EQ(list[0].points[2 * 12], list[0].landmarks[2 * 12]) << "groups copied again from the record";
}

// A fit with 68 points carries the inner lips: they fill points 62-67 (the
// region measurement then leaves them); the first 62 go where they always go.
TEST_F(Analysis, SixtyEightPointFitsFillTheInnerLipSlots)
{
    Frame frame(1280, 720);
    place(2);
    // The second face reports 67 points, one short of a full set, to show that the inner lips are
    // taken whole or not at all.
    kit.points = { pointsOf(68, 1), pointsOf(67, 2) };
    kit.pointCounts = { 68, 67 };
    ASSERT_EQ(engine->ops->AnalyzeFaces(engine, &frame.image, list, count), SFB_OK);
    EXPECT_EQ(list[0].landmarks[2 * 61], 62);
    for (int i = 62; i <= 67; ++i) {
        // With base 1, point i has x = i + 1, so slot 62 holds 63 and slot 67 holds 68.
        EXPECT_EQ(list[0].landmarks[2 * i], i + 1) << i;
        EXPECT_EQ(list[0].points[2 * i], list[0].landmarks[2 * i]) << "inner lips in the editable copy";
    }
    EXPECT_EQ(list[0].landmarks[2 * 68], 0) << "nothing past the inner lips";
    EXPECT_EQ(list[1].landmarks[2 * 62], 0) << "another count gives no inner lips";
}

// Steps through refusals on one list. After each failure the faces must be without buffers, and
// where live is compared it must be back at base, so that the next step starts from the same
// state.
TEST_F(Analysis, RefusalsAndMissingKit)
{
    Frame frame(640, 480);
    place(2);
    // One pixel narrower than 64; the height is fine, so the width alone causes the refusal.
    Frame small(63, 480);
    EXPECT_EQ(engine->ops->AnalyzeFaces(engine, &small.image, list, count), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->ops->AnalyzeFaces(engine, &frame.image, list, 0), SFB_ERR_INVALID_ARGUMENT);

    // The second face's record cannot be had: the first face's buffers go too.
    const int base = allocator.live;
    // Counting restarts here, so refuseAt = 3 means the third request of the next call, not of the
    // whole test.
    allocator.requests = 0;
    allocator.refuseAt = 3;
    EXPECT_EQ(engine->ops->AnalyzeFaces(engine, &frame.image, list, count), SFB_ERR_OUT_OF_MEMORY);
    allocator.refuseAt = 0;
    EXPECT_EQ(allocator.live, base);
    EXPECT_EQ(list[0].landmarks, nullptr);
    EXPECT_EQ(list[0].pointCount, 0u);

    // The kit's -3 stands for a refused block and comes back as the engine's out-of-memory result;
    // the buffers made before the locator are freed again.
    kit.locatorCreateCode = -3;
    EXPECT_EQ(engine->ops->AnalyzeFaces(engine, &frame.image, list, count), SFB_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(list[0].landmarks, nullptr);
    kit.locatorCreateCode = 0;

    // A table whose entries are all null: the engine has to notice this before calling through it.
    const LfKit none = {};
    SfbSetFaceKit(&none);
    EXPECT_EQ(engine->ops->AnalyzeFaces(engine, &frame.image, list, count), SFB_ERR_FAILED);
    EXPECT_EQ(allocator.live, base);

    // Faces whose eyes are not usable get no buffers and are not asked for.
    SfbSetFaceKit(&ScriptedFaceKit::kTable);
    // The first face's eyes coincide and the second has an eye left of the image. Both are still
    // added to the locator, which keeps its indices in step with the list, but neither is asked
    // for.
    list[0].eye2X = list[0].eye1X;
    list[0].eye2Y = list[0].eye1Y;
    list[1].eye1X = -1;
    // The core's geometry check refuses the eye box that leaves the image.
    EXPECT_EQ(engine->ops->AnalyzeFaces(engine, &frame.image, list, count), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(list[0].landmarks, nullptr);
    EXPECT_EQ(list[1].landmarks, nullptr);
    EXPECT_TRUE(kit.asked.empty());
    EXPECT_EQ(kit.added.size(), 2u) << "every face is added";
}

} // namespace

namespace {

// Checks that a refused call writes no settings, that both faces get the same fixed values, and
// that faces without an earlier analysis are classified on the way.
TEST_F(Analysis, AutomaticSettings)
{
    Frame frame(640, 480);
    place(2);
    // The first box reaches one pixel over the right border.
    list[0].x = 441;
    list[0].eye1X = 500;
    list[0].eye2X = 560;
    _SFB_ENGINE_CFG settings[2];
    // The fill pattern makes any write visible, since the memcmp below covers both entries
    // completely.
    std::memset(settings, 0x5A, sizeof(settings));
    const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(settings), reinterpret_cast<uint8_t*>(settings + 2));
    // The outcome depends on the order: with the overhanging box last the call is refused, and
    // with it first the same two faces are accepted.
    std::swap(list[0], list[1]); // the bad face last
    EXPECT_EQ(engine->ops->GetAutoSettings(engine, &frame.image, list, count, settings), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(std::memcmp(settings, before.data(), sizeof(settings)), 0) << "nothing written";
    std::swap(list[0], list[1]);
    ASSERT_EQ(engine->ops->GetAutoSettings(engine, &frame.image, list, count, settings), SFB_OK);
    for (const _SFB_ENGINE_CFG& s : settings) {
        EXPECT_EQ(s.smoothStrength, 105);
        EXPECT_EQ(s.smoothType, 1);
        EXPECT_EQ(s.smoothMode, 1);
        EXPECT_EQ(s.skinToningStrength, 30);
        EXPECT_EQ(s.skinToningColour[0], 254);
        EXPECT_EQ(s.skinToningColour[2], 107);
        EXPECT_EQ(s.teethWhitenStrength, 50);
        EXPECT_EQ(s.eyeEnhanceStrength, 71);
        EXPECT_EQ(s.faceSlimStrength, 35);
        EXPECT_EQ(s.catchlightMode, 1);
        EXPECT_EQ(s.eyeshadowColours[2][1], 107);
        EXPECT_EQ(s.lipstickColour[2], 140);
        EXPECT_EQ(s.eyeCircleStrength, 130);
        EXPECT_EQ(s.blemishStrength, 146);
        EXPECT_EQ(s.blushStrength, 0);
    }
    // Faces never analysed get buffers, their attribute entry at the start.
    EXPECT_NE(list[0].landmarks, nullptr);
    EXPECT_NE(list[0].points, nullptr);
    // The buffers exist, but no landmark fit has run, so there are no points to count.
    EXPECT_EQ(list[0].pointCount, 0u);
    EXPECT_NE(engine->ops->GetFaceAttribute(engine, &list[0]), 0) << "classified";
    EXPECT_EQ(list[0].landmarks[1], engine->ops->GetFaceAttribute(engine, &list[0]));

    // Before any analysis record: the configured features and -4.
    uint32_t mask = 7;
    engine->core->settings.features = SFB_FEATURE_TEETH;
    // The mask is written even though the call reports an error: 7 is replaced by the configured
    // features.
    EXPECT_EQ(SfbCoreGetFaceFeatureMask(engine->core, 1, &mask), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(mask, uint32_t(SFB_FEATURE_TEETH));
    // An empty list is fine here, unlike in AnalyzeFaces, which refuses a count of 0.
    EXPECT_EQ(engine->ops->GetAutoSettings(engine, &frame.image, list, 0, settings), SFB_OK);
}

} // namespace

namespace {

// sizeTag carries the struct's size. Without eyes only the second eye box is empty, with width 0;
// the first stays usable, so one missing eye is enough to lose preference.
SfbCoreFace coreFace(int id, int side, bool eyes)
{
    SfbCoreFace f;
    std::memset(&f, 0, sizeof(f));
    f.sizeTag = sizeof(f);
    f.faceId = id;
    f.faceBox = { 10, 10, side, side };
    f.eyeBox1 = { 20, 20, 10, 10 };
    f.eyeBox2 = { 40, 20, eyes ? 10 : 0, 10 };
    return f;
}

// ids returns the preferred order: faces with both eye boxes come first, the larger before the
// smaller, so the 200-pixel face without a second eye ends up last.
TEST(SfbCoreAnalysis, RecordsByIdAndPreferenceOrder)
{
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
    Frame frame(640, 480);
    uint32_t mask = 9;
    EXPECT_EQ(SfbCoreGetFaceFeatureMask(core, 1, &mask), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(mask, 0u) << "configured features: none";

    // A (100, eyes), B (200, one eye box empty), C (150, eyes): C, A, B.
    const SfbCoreFace faces[3] = { coreFace(1, 100, true), coreFace(2, 200, false), coreFace(3, 150, true) };
    int32_t ids[3] = {};
    ASSERT_EQ(SfbCoreAnalyzeFaces(core, &frame.image, faces, 3, ids), SFB_OK);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 2);
    ASSERT_EQ(core->faceAnalysisCount, 3);
    // The records keep the order of the input, not that of ids: face 3 came in last and sits in
    // the last record, although it is preferred.
    EXPECT_EQ(core->faceAnalyses[2].faceId, 3u);
    EXPECT_EQ(SfbCoreGetFaceFeatureMask(core, 2, &mask), SFB_OK);
    EXPECT_EQ(SfbCoreGetFaceFeatureMask(core, 7, &mask), SFB_ERR_INVALID_ARGUMENT);
    // Known ids keep their records; repeated ids and boxes outside are refused.
    ASSERT_EQ(SfbCoreAnalyzeFaces(core, &frame.image, faces, 2, nullptr), SFB_OK);
    EXPECT_EQ(core->faceAnalysisCount, 3);
    const SfbCoreFace twice[2] = { coreFace(4, 50, true), coreFace(4, 60, true) };
    EXPECT_EQ(SfbCoreAnalyzeFaces(core, &frame.image, twice, 2, nullptr), SFB_ERR_INVALID_ARGUMENT);
    SfbCoreFace outside = coreFace(5, 50, true);
    // 600 + 50 = 650, past the right border at 640.
    outside.faceBox.x = 600;
    EXPECT_EQ(SfbCoreAnalyzeFaces(core, &frame.image, &outside, 1, nullptr), SFB_ERR_INVALID_ARGUMENT);
    core->ops->Release(core);
    EXPECT_EQ(allocator.live, 0);
}

// The first box is tested against the other two, and all of them against the image size. One
// non-empty box away from the first gives 0 even if the other lies inside it, while an empty box
// does not count against the result.
TEST(SfbRegionGeometry, BoxesInTheImage)
{
    const SfbBox face = { 10, 10, 100, 100 };
    const SfbBox eye = { 20, 20, 10, 10 };
    const SfbBox none = { 0, 0, 0, 0 };
    // The face spans x = 10 to 110, so this box starts exactly on its right edge.
    const SfbBox touching = { 110, 50, 5, 5 };
    const SfbBox apart = { 200, 50, 5, 5 };
    // 630 + 11 = 641 leaves the 640-pixel image by one.
    const SfbBox over = { 630, 10, 11, 5 };
    EXPECT_EQ(SfbRectsOverlapInImage(&face, &eye, &none, 640, 480), 1);
    EXPECT_EQ(SfbRectsOverlapInImage(&face, &touching, &eye, 640, 480), 1) << "touching edges overlap";
    EXPECT_EQ(SfbRectsOverlapInImage(&face, &apart, &eye, 640, 480), 0);
    EXPECT_EQ(SfbRectsOverlapInImage(&over, &none, &none, 640, 480), 0);
    EXPECT_EQ(SfbRectsOverlapInImage(&face, nullptr, &eye, 640, 480), 0);
}

} // namespace
