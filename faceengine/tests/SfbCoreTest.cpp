/*
 * Drives a core through its operation table and an engine through its Process call, on synthetic
 * frames. A run takes an image and faces and returns a result plus, if asked for, a report with
 * one status per feature, which the caller must release. SfbCorePrepareRun works out the scaled
 * sizes and comes before any direct call of the core's per-format function pointers. All memory
 * comes from a counting allocator, so the fixture can demand that no block is left once the core
 * is released.
 */
#include "SfbCore.h"
#include "SfbEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CountingAllocator.h"

namespace {

// Owns the pixel bytes and an image that points into them. The pointers are set once in the
// constructor, so the vector must not be resized afterwards, and a copied Frame would still point
// at the first one's bytes.
struct Frame {
    Frame(uint32_t w, uint32_t h, uint32_t format)
        : bytes(size_t(w) * h * 3 + 64)
    {
        // The pattern gives neighbouring bytes different values, so swapped or shifted bytes can
        // be noticed.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7 + 3);
        std::memset(&image, 0, sizeof(image));
        image.format = format;
        image.width = w;
        image.height = h;
        // Each plane gets room for w * h bytes and a stride of w, whatever the format's real
        // chroma size. Tests find the second plane at w * h and the third at 2 * w * h, and packed
        // formats have to correct the stride themselves.
        image.planes[0] = { int32_t(w), bytes.data() };
        image.planes[1] = { int32_t(w), bytes.data() + size_t(w) * h };
        // Two bits of the format tell whether there is a third plane. Without it the pointer stays
        // null from the memset above.
        if (((format >> 20) & 3) == 2)
            image.planes[2] = { int32_t(w), bytes.data() + size_t(w) * h * 2 };
    }
    std::vector<uint8_t> bytes;
    GT_IMAGE image;
};

class Core : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK); }
    void TearDown() override
    {
        // The release has to come before the count, and a test that takes a report itself must
        // have released it by then.
        core->ops->Release(core);
        EXPECT_EQ(allocator.live, 0) << "every block is given back";
    }
    SfbResult run(GT_IMAGE& image, const std::vector<SfbCoreFace>& faces, SfbProgressCallback progress = nullptr,
        void* user = nullptr)
    {
        // Starts as null, so the check below can tell whether a report was handed out.
        SfbProcessReport* r = nullptr;
        const SfbResult result = core->ops->Process(
            core, &image, faces.empty() ? nullptr : faces.data(), int(faces.size()), &r, progress, user);
        // The statuses are copied first because the report is gone after Release. When no report
        // arrives, the array keeps the values of the run before.
        if (r) {
            std::memcpy(statuses, r->statuses, sizeof(statuses));
            r->ops->Release(r);
        }
        return result;
    }
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    int32_t statuses[kSfbFeatureCount] = {};
};

// The box stays empty, so such a face passes the id checks but has no area to work on.
SfbCoreFace withId(int id)
{
    SfbCoreFace f;
    std::memset(&f, 0, sizeof(f));
    f.sizeTag = sizeof(f);
    f.faceId = id;
    return f;
}

TEST_F(Core, PreparationSizesAndFactors)
{
    struct Case {
        uint32_t w, h;
        int32_t frameW, frameH, copyW, copyH;
        int32_t factors[6];
        int32_t measure;
    };
    // Factors are fixed point with 1024 as 1.0. For 4000 x 3000 the longer side is brought to 1024
    // and to 320, which gives 4000 * 1024 / 1024 = 4000, 4000 * 1024 / 320 = 12800 and, the other
    // way, 1024 * 1024 / 4000 = 262. A 200 x 100 image is not enlarged.
    const Case cases[] = {
        { 4000, 3000, 1024, 768, 320, 240, { 4000, 4000, 12800, 12800, 262, 262 }, 75 },
        { 3000, 4000, 768, 1024, 240, 320, { 4000, 4000, 12800, 12800, 262, 262 }, 75 },
        { 200, 100, 200, 100, 200, 100, { 1024, 1024, 1024, 1024, 1024, 1024 }, 19 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        GT_IMAGE image;
        std::memset(&image, 0, sizeof(image));
        // The planes stay null: preparing a run needs the format and size, not the pixels.
        image.format = GT_YUV420_P3;
        image.width = c.w;
        image.height = c.h;
        ASSERT_EQ(SfbCorePrepareRun(core, &image, nullptr, nullptr), SFB_OK);
        EXPECT_EQ(core->workWidth, c.frameW);
        EXPECT_EQ(core->workHeight, c.frameH);
        EXPECT_EQ(core->analysisWidth, c.copyW);
        EXPECT_EQ(core->analysisHeight, c.copyH);
        const int32_t got[6] = { core->workToImageScaleY, core->workToImageScaleX, core->analysisToImageScaleY,
            core->analysisToImageScaleX, core->imageToWorkScaleY, core->imageToWorkScaleX };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], c.factors[i]) << "factor " << i;
        // The values fit one 1024th of the analysis area, rounded down: 320 * 240 / 1024 = 75 and
        // 200 * 100 / 1024 = 19.
        EXPECT_EQ(core->minSkinBlobPixels, c.measure);
        EXPECT_EQ(core->skinCoverageMode, 1);
        EXPECT_EQ(core->sourceWidth, int32_t(c.w));
    }
    EXPECT_EQ(SfbCorePrepareRun(core, nullptr, nullptr, nullptr), SFB_ERR_INVALID_ARGUMENT);
}

TEST_F(Core, RunResultsIdsAndFormats)
{
    Frame frame(64, 64, GT_YUV420_P3);
    struct IdCase {
        std::vector<int> ids;
        SfbResult expected;
        int assign;
    };
    // Ids are either all 0, in which case the core assigns them, or all set and different from
    // each other. A mixture or a repeated id is refused.
    const IdCase idCases[] = {
        // Empty face boxes: the pipeline filters every face out.
        { { 0, 0, 0 }, SFB_NOTHING_TO_DO, 1 },
        { { 0, 0, 5 }, SFB_ERR_INVALID_ARGUMENT, -1 },
        { { 1, 2, 1 }, SFB_ERR_INVALID_ARGUMENT, -1 },
        { { 1, 2, 3 }, SFB_NOTHING_TO_DO, 0 },
    };
    for (const IdCase& c : idCases) {
        std::vector<SfbCoreFace> faces;
        for (int id : c.ids)
            faces.push_back(withId(id));
        EXPECT_EQ(run(frame.image, faces), c.expected) << c.ids[2];
        // An expected value of -1 marks the refused cases, where the flag is not looked at.
        if (c.assign >= 0) {
            EXPECT_EQ(core->assignFaceIds, c.assign);
        }
    }
    // A count of 2 without a face array is refused, while a null array with count 0, as run passes
    // it for an empty list, is fine.
    EXPECT_EQ(core->ops->Process(core, &frame.image, nullptr, 2, nullptr, nullptr, nullptr),
        SFB_ERR_INVALID_ARGUMENT);

    // No face, no run without faces: smoothing and skin toning have nothing
    // to do, blush is never reached.
    core->settings.runFlags = 0;
    core->settings.features = SFB_FEATURE_SMOOTH | SFB_FEATURE_BLUSH;
    EXPECT_EQ(run(frame.image, {}), SFB_PARTIAL);
    EXPECT_EQ(statuses[0], SFB_NOTHING_TO_DO);
    EXPECT_EQ(statuses[8], SFB_STATUS_NOT_RUN);
    // With runFlags bit 0 the pipeline runs; a position not built yet
    // keeps its status.
    core->settings.runFlags = 3;
    EXPECT_EQ(run(frame.image, {}), SFB_OK);
    EXPECT_EQ(statuses[8], SFB_STATUS_NOT_RUN);
    core->settings.features = 0;
    EXPECT_EQ(run(frame.image, {}), SFB_OK);

    for (uint32_t format : { GT_YUV422_P2, GT_GREY8 }) {
        Frame other(64, 64, format);
        EXPECT_EQ(run(other.image, {}), SFB_ERR_UNSUPPORTED) << std::hex << format;
    }

    // The report cannot be had: -3 and no report handed out.
    allocator.requests = 0;
    allocator.refuseAt = 1;
    // A non-null start value, never followed as a pointer, shows that the call itself writes null
    // on failure. A caller may then test the pointer without setting it first.
    SfbProcessReport* report = reinterpret_cast<SfbProcessReport*>(&frame);
    EXPECT_EQ(core->ops->Process(core, &frame.image, nullptr, 0, &report, nullptr, nullptr), SFB_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(report, nullptr);
    allocator.refuseAt = 0;
}

// Receives the progress calls through the user pointer, notes each phase and can look at the
// chroma plane while the run is under way.
struct Progress {
    std::vector<int> phases;
    int answerAtStart = 0;
    const uint8_t* chroma = nullptr;
    uint8_t seenChroma[2] = {};
    static int32_t call(void* user, int32_t phase, int32_t)
    {
        auto* p = static_cast<Progress*>(user);
        p->phases.push_back(phase);
        if (p->chroma && phase == 0) {
            p->seenChroma[0] = p->chroma[0];
            p->seenChroma[1] = p->chroma[1];
        }
        // A non-zero answer asks the core to stop. It is given in phase 0 alone, so any later call
        // is answered with 0.
        return phase == 0 ? p->answerAtStart : 0;
    }
};

TEST_F(Core, ProgressAndTheVuSwap)
{
    Frame frame(64, 64, GT_YUV420_P3);
    core->settings.features = SFB_FEATURE_SMOOTH;
    Progress stop;
    stop.answerAtStart = 1;
    EXPECT_EQ(run(frame.image, { withId(1) }, Progress::call, &stop), SFB_CANCELLED);
    // A run cancelled at its start still makes the closing call with phase 2, so a caller can
    // count on the pair.
    EXPECT_EQ(stop.phases, (std::vector<int>{ 0, 2 }));
    EXPECT_EQ(statuses[0], SFB_STATUS_NOT_RUN) << "no stage ran";

    // Odd height 5: rows 0 and 1 of the chroma plane are UV during the run
    // and VU again after it.
    Frame vu(64, 5, GT_YVU420_P2);
    vu.image.width = 64;
    // The whole buffer is kept, luma included, to show that the run restores every byte and not
    // just the first chroma pair.
    const std::vector<uint8_t> before = vu.bytes;
    Progress watch;
    watch.chroma = vu.image.planes[1].plane;
    core->settings.runFlags = 3;
    core->ops->Process(core, &vu.image, nullptr, 0, nullptr, Progress::call, &watch);
    // The plane starts at byte 64 * 5 = 320, where the pattern gives 195 and then 202. During the
    // run the callback must see 202 first and 195 second.
    EXPECT_EQ(watch.seenChroma[0], before[64 * 5 + 1]);
    EXPECT_EQ(watch.seenChroma[1], before[64 * 5]);
    EXPECT_EQ(vu.bytes, before);
    // The format value and the core's flag have to be put back along with the bytes, or the next
    // run would start from a wrong state.
    EXPECT_EQ(vu.image.format, GT_YVU420_P2);
    EXPECT_EQ(core->imageWasVu, 0);
}

TEST_F(Core, ReportQueries)
{
    SfbProcessReport* report = nullptr;
    Frame frame(64, 64, GT_YUV420_P3);
    ASSERT_EQ(core->ops->Process(core, &frame.image, nullptr, 0, &report, nullptr, nullptr), SFB_OK);
    ASSERT_NE(report, nullptr);
    // The statuses are overwritten by hand, so the queries are tested independently of what the
    // run produced.
    for (int32_t& s : report->statuses)
        s = SFB_STATUS_NOT_RUN;
    // Bit n of the answer stands for statuses[n], and with all 17 entries equal all 17 bits are
    // set. It also shows that SFB_STATUS_NOT_RUN is 100.
    EXPECT_EQ(report->ops->FeaturesWithStatus(report, 100), 0x1FFFFu);
    EXPECT_EQ(report->ops->FeaturesWithStatus(report, -100), 0u);
    report->statuses[1] = 0;
    report->statuses[4] = -3;
    // The mask names positions 0 and 1, which hold 100 and 0, and the answer is that of position
    // 1.
    EXPECT_EQ(report->ops->GetFeatureStatus(report, 0x3), 0);
    EXPECT_EQ(report->ops->GetFeatureStatus(report, 0x10), -3);
    // 0x20000 is bit 17, one past the last feature, and a mask of 0 names no feature at all. Both
    // are refused.
    EXPECT_EQ(report->ops->GetFeatureStatus(report, 0x20000), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(report->ops->GetFeatureStatus(report, 0), SFB_ERR_INVALID_ARGUMENT);
    // Asking for -100 is not a search for that exact number: it finds position 4, which holds -3.
    EXPECT_EQ(report->ops->FeaturesWithStatus(report, -100), 0x10u);
    EXPECT_EQ(report->ops->FeaturesWithStatus(report, 0), 0x2u);
    report->ops->Release(report);
}

TEST_F(Core, EveryTableSlotReachesItsOperation)
{
    // Reads the table as an array of pointers, which works as long as it has nothing but pointers
    // in it. An operation added later is then covered without a change here.
    const void* const* slots = reinterpret_cast<const void* const*>(core->ops);
    for (size_t i = 0; i < sizeof(SfbCoreOps) / sizeof(void*); ++i)
        EXPECT_NE(slots[i], nullptr) << "slot " << i;

    // Each operation answers its own refusals and marks its use.
    Frame frame(64, 64, GT_YUV420_P3);
    SfbCoreFace face = withId(3);
    face.faceBox = { 80, 80, 10, 10 }; // outside the image
    EXPECT_EQ(core->ops->AnalyzeFaces(core, &frame.image, nullptr, 1, nullptr), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(core->ops->AnalyzeFaces(core, &frame.image, &face, 1, nullptr), SFB_ERR_INVALID_ARGUMENT);
    // The usage bit is set although both calls were refused, so it records the attempt and not the
    // success.
    EXPECT_TRUE(core->usage & 0x8u);

    // Starting from all ones shows that the mask is written even though the call returns an error.
    uint32_t mask = 0xFFFFFFFFu;
    EXPECT_EQ(core->ops->GetFaceFeatureMask(core, 3, &mask), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(mask, core->settings.features) << "no analysis yet: the configured features";
    EXPECT_TRUE(core->usage & 0x200u);

    SfbCoreConfig config{};
    EXPECT_EQ(core->ops->GetAutoSettings(core, &frame.image, &face, 1, &config), SFB_ERR_INVALID_ARGUMENT);
    // This box ends at 10 + 30 = 40 and so lies inside the 64 x 64 image.
    face.faceBox = { 10, 10, 30, 30 };
    EXPECT_EQ(core->ops->GetAutoSettings(core, &frame.image, &face, 1, &config), SFB_OK);
    EXPECT_TRUE(core->usage & 0x10u);
}

TEST_F(Core, FaceConversion)
{
    GT_IMAGE image;
    std::memset(&image, 0, sizeof(image));
    image.width = 1000;
    image.height = 1000;
    struct Case {
        int e1x, e1y, e2x, e2y;
        int32_t distance;
        SfbBox box1, box2;
    };
    // A box is centred on its eye with half the eye distance as its side: 40 gives 20, from 100 -
    // 10 = 90. An eye at x = 5 leaves room for 5 pixels on its left, so both boxes shrink to 10.
    // Equal eye positions give empty boxes.
    const Case cases[] = {
        { 100, 100, 140, 100, 40, { 90, 90, 20, 20 }, { 130, 90, 20, 20 } },
        { 5, 100, 45, 100, 40, { 0, 95, 10, 10 }, { 40, 95, 10, 10 } },
        { 100, 100, 100, 100, 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        // Far apart: the squares pass 32 bits.
        { -30000, -30000, 30000, 30000, 84852, { -30000, -30000, -60000, -60000 }, { 30000, 30000, -60000, -60000 } },
    };
    for (const Case& c : cases) {
        SFB_FACE face;
        std::memset(&face, 0, sizeof(face));
        face.id = 4;
        face.eye1X = c.e1x;
        face.eye1Y = c.e1y;
        face.eye2X = c.e2x;
        face.eye2Y = c.e2y;
        SfbCoreFace out;
        // The return value is the eye distance, rounded down. For the far pair the sum of squares
        // is 2 * 60000 * 60000 = 7.2 billion, more than 32 bits hold, and its root is 84852.
        EXPECT_EQ(SfbFaceToCoreFace(&face, &out, &image), c.distance) << c.e1x;
        EXPECT_EQ(out.sizeTag, 104);
        EXPECT_EQ(out.faceId, 4);
        // The far pair is there for its distance, so its boxes are not compared.
        if (c.distance < 1000) {
            EXPECT_EQ(std::memcmp(&out.eyeBox1, &c.box1, sizeof(SfbBox)), 0) << c.e1x;
            EXPECT_EQ(std::memcmp(&out.eyeBox2, &c.box2, sizeof(SfbBox)), 0) << c.e1x;
        }
    }

    // The attribute entry behind the points; a foreign count beyond the
    // record's 250 slots means no landmarks.
    std::vector<int32_t> record(2 * 251 + 2, 0);
    // The attribute entry sits directly after the last point, at index 2 * count. With 250 points
    // its second number is at 501, and with 62 points at 125.
    record[2 * 250 + 1] = 3;
    record[2 * 62 + 1] = 2;
    SFB_FACE face;
    std::memset(&face, 0, sizeof(face));
    face.landmarks = record.data();
    // 0xFFFFFFFF would be -1 as a signed number and pass a test for at most 250, so the count has
    // to be judged as unsigned.
    for (uint32_t count : { 250u, 62u, 251u, 0xFFFFFFFFu }) {
        face.pointCount = count;
        SfbCoreFace out;
        SfbFaceToCoreFace(&face, &out, &image);
        const int32_t expected = count == 250 ? 3 : count == 62 ? 2 : 0;
        EXPECT_EQ(out.attribute[1], expected) << count;
        EXPECT_EQ(out.landmarkCapacity, count <= 250 ? int32_t(count) : 0);
        EXPECT_EQ(out.landmarks, count <= 250 ? record.data() : nullptr);
    }
}

// Boxes of full-resolution eyes: the similarity's intermediate product
// passes 64 bits, the answer must not.
TEST_F(Core, MirrorSimilarityOfLargeMirroredBoxes)
{
    const uint32_t side = 200;
    Frame frame(2 * side, side, GT_YUV420_P3);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            // The right half of each row repeats the left half backwards, so box b is the exact
            // mirror image of box a.
            const uint8_t v = uint8_t((x * 7 + y * 3) % 256);
            frame.bytes[size_t(y) * 2 * side + x] = v;
            frame.bytes[size_t(y) * 2 * side + 2 * side - 1 - x] = v;
        }
    ASSERT_EQ(SfbCorePrepareRun(core, &frame.image, nullptr, nullptr), SFB_OK);
    const SfbBox a = { 0, 0, int32_t(side), int32_t(side) };
    const SfbBox b = { int32_t(side), 0, int32_t(side), int32_t(side) };
    // 1024 stands for a perfect match. The small tolerance leaves room for integer rounding.
    EXPECT_NEAR(core->mirrorSimilarity(core, &frame.image, &a, &b), 1024, 2);
}

TEST_F(Core, PerFormatOperations)
{
    Frame frame(8, 8, GT_YUV420_P3);
    // Fills the 64 luma bytes of the 8 x 8 image, so both boxes are equally bright and the
    // comparison ends in a tie.
    std::fill(frame.bytes.begin(), frame.bytes.begin() + 64, uint8_t(100));
    ASSERT_EQ(SfbCorePrepareRun(core, &frame.image, nullptr, nullptr), SFB_OK);
    const SfbBox a = { 0, 0, 2, 2 };
    const SfbBox b = { 4, 4, 2, 2 };
    EXPECT_EQ(core->mirrorSimilarity(core, &frame.image, &a, &b), 1024);
    EXPECT_EQ(core->darkerOfTwoBoxes(core, &frame.image, &a, &b), 1) << "ties give 1";
    frame.bytes[0] = 101;
    // The answer is the number of the darker box. One brighter pixel in box a makes b the darker
    // one.
    EXPECT_EQ(core->darkerOfTwoBoxes(core, &frame.image, &a, &b), 2);
    const SfbBox empty = { 0, 0, 0, 2 };
    EXPECT_EQ(core->mirrorSimilarity(core, &frame.image, &a, &empty), 0);

    uint8_t yuv[3];
    frame.bytes[64 + 1] = 11; // U at (1, 0) of the 4:2:0 plane, stride 8
    frame.bytes[128 + 1] = 22;
    // Pixel (3, 1) shares its chroma with a 2 x 2 group and therefore reads column 1, row 0 of the
    // U plane at byte 64 and of the V plane at byte 128.
    core->pixelFetch(&frame.image, 3, 1, yuv);
    EXPECT_EQ(yuv[0], 100);
    EXPECT_EQ(yuv[1], 11);
    EXPECT_EQ(yuv[2], 22);

    Frame packed(8, 2, GT_YUYV);
    // YUYV takes two bytes per pixel, so 8 pixels need a stride of 16 instead of the 8 that Frame
    // sets.
    packed.image.planes[0].stride = 16;
    const uint8_t row[8] = { 10, 20, 11, 30, 12, 40, 13, 50 };
    std::memcpy(packed.bytes.data(), row, 8);
    // The core is prepared again because the image format has changed, and pixelFetch has to suit
    // the image it is given.
    ASSERT_EQ(SfbCorePrepareRun(core, &packed.image, nullptr, nullptr), SFB_OK);
    core->pixelFetch(&packed.image, 1, 0, yuv);
    // The first four bytes hold two pixels as Y0, U, Y1, V. Pixel 1 has its own Y of 11 and shares
    // U 20 and V 30 with pixel 0.
    EXPECT_EQ(yuv[0], 11);
    EXPECT_EQ(yuv[1], 20);
    EXPECT_EQ(yuv[2], 30);
}

TEST(SfbEngineProcess, ReachesThePipeline)
{
    CountingAllocator allocator;
    SfbEngine* engine = nullptr;
    ASSERT_EQ(SfbEngineCreate2(allocator.get(), &engine), SFB_OK);
    Frame frame(64, 64, GT_YUV420_P3);
    _SFB_ENGINE_CFG cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    EXPECT_EQ(engine->ops->Process(engine, &frame.image, nullptr, 0, &cfg), SFB_OK);
    cfg.smoothStrength = 100;
    cfg.smoothMode = 1;
    cfg.smoothType = 1;
    // Smoothing finds no skin on the blank frame: nothing to do.
    EXPECT_EQ(engine->ops->Process(engine, &frame.image, nullptr, 0, &cfg), SFB_PARTIAL);
    // The array really holds 101 faces, so the refusal below is about the count and not about
    // missing data.
    std::vector<SFB_FACE> faces(101);
    std::memset(faces.data(), 0, sizeof(SFB_FACE) * faces.size());
    EXPECT_EQ(engine->ops->Process(engine, &frame.image, faces.data(), 101, &cfg), SFB_ERR_INVALID_ARGUMENT);
    // Faces without boxes are filtered out.
    EXPECT_EQ(engine->ops->Process(engine, &frame.image, faces.data(), 2, &cfg), SFB_NOTHING_TO_DO);

    // The caller's edits of the eye, lip and inner-lip groups reach the
    // landmark record; other points stay.
    std::vector<int32_t> points(500, 7);
    std::vector<int32_t> landmarks(503, 0);
    faces[0].points = points.data();
    faces[0].landmarks = landmarks.data();
    // 250 points match the 500 numbers in points. The second face has no points and no landmarks,
    // which the call accepts.
    faces[0].pointCount = 250;
    faces[0].id = 1;
    faces[1].id = 2;
    EXPECT_EQ(engine->ops->Process(engine, &frame.image, faces.data(), 2, &cfg), SFB_NOTHING_TO_DO);
    // The edits are in the record although the run found nothing to do, so they are copied
    // regardless of that result. Indices 12 and 43 lie in copied groups, while 11 and 44, just
    // next to them, stay 0.
    EXPECT_EQ(landmarks[2 * 12], 7);
    EXPECT_EQ(landmarks[2 * 43 + 1], 7);
    EXPECT_EQ(landmarks[2 * 67 + 1], 7);
    EXPECT_EQ(landmarks[2 * 11], 0);
    EXPECT_EQ(landmarks[2 * 44], 0);

    for (int refuse = 1; refuse < 4; ++refuse) {
        // Restarting the count makes refuseAt the number of the request within this one call. Each
        // of the first three refusals has to surface as out of memory.
        allocator.requests = 0;
        allocator.refuseAt = refuse;
        EXPECT_EQ(engine->ops->Process(engine, &frame.image, faces.data(), 2, &cfg), SFB_ERR_OUT_OF_MEMORY)
            << refuse;
    }
    allocator.refuseAt = 0;
    // The engine keeps blocks of its own between calls, so the live count can reach 0 only after
    // the release.
    engine->ops->Release(engine);
    EXPECT_EQ(allocator.live, 0);
}

} // namespace
