/*
 * Checks how the engine turns the detector's answers into its own face list, with a scripted kit
 * supplying those answers. The fixture owns a counting allocator, an engine built on it and the
 * installed kit. A typical test fills in the kit's faces or result codes, calls detect() on a grey
 * frame, and reads the list, the count and the request the kit recorded. The list belongs to the
 * engine's allocator and must go back through freeList() before TearDown, which releases the
 * engine and expects no live block.
 */
#include "SfbEngine.h"
#include "SfbFaceDetect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CountingAllocator.h"
#include "ScriptedFaceKit.h"

namespace {

// The image's plane pointers lead into bytes, so a copied Frame would still point at the first
// one's buffer.
struct Frame {
    Frame(uint32_t w, uint32_t h)
        : bytes(size_t(w) * h * 2, 0x80)
    {
        std::memset(&image, 0, sizeof(image));
        image.format = GT_YUV420_P3;
        image.width = w;
        image.height = h;
        image.planes[0] = { int32_t(w), bytes.data() };
        // Each chroma plane gets half of w * h, more than 4:2:0 needs: at 320 x 200 they start at
        // 64000 and 96000, with a stride of 160. The stride rounds up, so an odd width such as 63
        // gives 32.
        image.planes[1] = { int32_t((w + 1) / 2), bytes.data() + size_t(w) * h };
        image.planes[2] = { int32_t((w + 1) / 2), bytes.data() + size_t(w) * h * 3 / 2 };
    }
    std::vector<uint8_t> bytes;
    GT_IMAGE image;
};

// Builds the boxes from their centres: centre 20 with side 6 puts the left edge at 17, and 17 + 3
// leads back to 20.
LfFace withEyes(LfFace f, int e1x, int e1y, int e2x, int e2y, int side)
{
    f.eye1[0] = e1x - side / 2;
    f.eye1[1] = e1y - side / 2;
    f.eye1[2] = side;
    f.eye1[3] = side;
    f.eye2[0] = e2x - side / 2;
    f.eye2[1] = e2y - side / 2;
    f.eye2[2] = side;
    f.eye2[3] = side;
    return f;
}

class Detection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SfbEngineCreate2(allocator.get(), &engine), SFB_OK);
        engineBlocks = allocator.live;
    }
    void TearDown() override
    {
        engine->ops->Release(engine);
        EXPECT_EQ(allocator.live, 0) << "every block is given back";
    }
    SfbResult detect(const GT_IMAGE& image)
    {
        return engine->ops->DetectFaces(engine, &image, &list, &count);
    }
    void freeList()
    {
        if (list)
            engine->ops->FreeFaces(engine, list, count);
        list = nullptr;
        count = 0;
    }
    CountingAllocator allocator;
    SfbEngine* engine = nullptr;
    int engineBlocks = 0;
    ScriptedFaceKit kit;
    ScriptedFaceKit::Installed installed{ &kit };
    SFB_FACE* list = nullptr;
    int count = 0;
};

TEST_F(Detection, SizesScaleBackAndTheRequestCarriesTheCopy)
{
    struct Case {
        uint32_t w, h, copyW;
        int expectX, expectY, expectW, expectH;
    };
    const Case cases[] = {
        { 320, 200, 320, 10, 20, 30, 40 }, // not scaled
        { 640, 480, 320, 20, 40, 60, 80 }, // factor 2048
        { 64, 64, 64, 10, 20, 30, 40 },
    };
    engine->ops->SetRotation(engine, 90);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Frame frame(c.w, c.h);
        // The detector answers in the coordinates of the copy, so the same face serves every case
        // and only the expected values differ.
        kit.faces = { withEyes(ScriptedFaceKit::face(10, 20, 30, 40), 20, 30, 32, 30, 6) };
        kit.faces[0].mouth[0] = 22;
        kit.faces[0].mouth[1] = 44;
        kit.faces[0].mouth[2] = 8;
        kit.faces[0].mouth[3] = 4;
        kit.faces[0].roll = 3;
        kit.faces[0].value36 = 36;
        kit.faces[0].value108 = 108;
        kit.detailsValue = 7;
        ASSERT_EQ(detect(frame.image), SFB_OK);
        ASSERT_EQ(count, 1);
        const int f = c.expectW / 30; // 1 or 2
        EXPECT_EQ(list[0].id, 1);
        EXPECT_EQ(list[0].x, c.expectX);
        EXPECT_EQ(list[0].y, c.expectY);
        EXPECT_EQ(list[0].width, c.expectW);
        EXPECT_EQ(list[0].height, c.expectH);
        EXPECT_EQ(list[0].eye1X, 20 * f);
        EXPECT_EQ(list[0].eye2X, 32 * f);
        EXPECT_EQ(list[0].eye1Y, 30 * f);
        // The result carries the centre of the mouth box: 22 + 8 / 2 is 26 and 44 + 4 / 2 is 46,
        // so 52 and 92 for the scaled frame.
        EXPECT_EQ(list[0].mouthX, 26 * f);
        EXPECT_EQ(list[0].mouthY, 46 * f);
        EXPECT_EQ(list[0].roll, 3);
        EXPECT_EQ(list[0].detectorValue1, 108);
        EXPECT_EQ(list[0].detectorValue2, 36);
        EXPECT_EQ(list[0].detectorValue3, 7);
        EXPECT_EQ(list[0].landmarks, nullptr);
        EXPECT_EQ(list[0].pointCount, 0u);

        EXPECT_EQ(kit.params.size, 80);
        EXPECT_EQ(kit.params.options, 0x0A22u);
        EXPECT_EQ(kit.params.value16, 100);
        EXPECT_EQ(kit.angles, (std::vector<int16_t>{ 0, 90, -90, 30, -30, 60, -60, 45, -45, 135, -135, 180 }));
        EXPECT_EQ(kit.request.size, 96);
        EXPECT_EQ(kit.request.format, LF_FORMAT_YUV420_P3);
        EXPECT_EQ(uint32_t(kit.request.width), c.copyW);
        EXPECT_EQ(kit.request.rotation, 90);
        EXPECT_NE(kit.request.planes[2].plane, nullptr);
        EXPECT_NE(kit.request.pixels, kit.request.planes[0].plane) << "three planes go as a list";
        freeList();
    }
    EXPECT_EQ(kit.creates, kit.releases);
    EXPECT_EQ(allocator.live, engineBlocks);
}

TEST_F(Detection, AreaOrderKeepsDetectorOrderAndIds)
{
    Frame frame(320, 240);
    kit.faces = { ScriptedFaceKit::face(0, 0, 10, 10), ScriptedFaceKit::face(50, 0, 10, 10),
        ScriptedFaceKit::face(100, 0, 20, 20), ScriptedFaceKit::face(150, 0, 5, 20) };
    ASSERT_EQ(detect(frame.image), SFB_OK);
    ASSERT_EQ(count, 4);
    // The areas are 100, 100, 400 and 100. An id is the detector's position counted from 1, while
    // the list runs from the largest face down: the third comes first with id 3, and the three
    // equal ones keep their order 1, 2, 4.
    const int ids[] = { 3, 1, 2, 4 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list[i].id, ids[i]) << i;
    freeList();

    // No face: the caller's list and count stay as they were.
    kit.faces.clear();
    // Only its address matters here. It is not engine memory and must not reach FreeFaces, hence
    // the reset of the fixture's pointer afterwards.
    SFB_FACE mine;
    list = &mine;
    count = 7;
    EXPECT_EQ(detect(frame.image), SFB_OK);
    EXPECT_EQ(list, &mine);
    EXPECT_EQ(count, 7);
    list = nullptr;
    count = 0;
    EXPECT_EQ(allocator.live, engineBlocks);
}

TEST_F(Detection, RefusalsAndDetectorCodes)
{
    Frame narrow(63, 1000);
    const int before = allocator.requests;
    EXPECT_EQ(detect(narrow.image), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(allocator.requests, before) << "refused before any allocation";
    EXPECT_EQ(kit.creates, 0);

    Frame frame(640, 480);
    kit.faces = { ScriptedFaceKit::face(1, 1, 10, 10) };
    struct Code {
        int32_t detector;
        SfbResult expected;
    };
    // Codes -2 to -6 have their own results, -2 passing through as the same number; -1, -7 and the
    // positive 5 all become the general failure.
    const Code codes[] = { { -6, SFB_ERR_UNSUPPORTED }, { -5, SFB_ERR_NOT_FOUND }, { -4, SFB_ERR_INVALID_ARGUMENT },
        { -3, SFB_ERR_OUT_OF_MEMORY }, { -2, SfbResult(-2) }, { -1, SFB_ERR_FAILED }, { -7, SFB_ERR_FAILED },
        { 5, SFB_ERR_FAILED } };
    for (const Code& c : codes) {
        // Stage 0 fails while the detector is created; stage 1 lets that succeed and fails the
        // detection, so a created detector has to be released as well.
        for (int stage = 0; stage < 2; ++stage) {
            SCOPED_TRACE(testing::Message() << "code " << c.detector << (stage ? " at detection" : " at creation"));
            kit.createCode = stage == 0 ? c.detector : 0;
            kit.detectCode = stage == 1 ? c.detector : 0;
            EXPECT_EQ(detect(frame.image), c.expected);
            EXPECT_EQ(list, nullptr);
            EXPECT_EQ(allocator.live, engineBlocks) << "nothing stays allocated";
        }
    }
    kit.createCode = 0;
    kit.detectCode = 0;

    // Each refused allocation (copy planes, detector, list) fails cleanly.
    for (int refuse = 1;; ++refuse) {
        // Restarting the count makes refuseAt relative to this call. The loop moves the refusal
        // one request further each time and ends when the call makes fewer requests than that and
        // succeeds.
        allocator.requests = 0;
        allocator.refuseAt = refuse;
        const SfbResult r = detect(frame.image);
        allocator.refuseAt = 0;
        if (r == SFB_OK) {
            freeList();
            break;
        }
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(allocator.live, engineBlocks);
        ASSERT_LT(refuse, 20);
    }
}

TEST_F(Detection, WithoutTheKitDetectionFails)
{
    const LfKit none = {};
    SfbSetFaceKit(&none);
    Frame frame(320, 240);
    EXPECT_EQ(detect(frame.image), SFB_ERR_FAILED);
    EXPECT_EQ(allocator.live, engineBlocks);
}

TEST_F(Detection, MouthEstimatedFromTheEyes)
{
    const SfbBox face = { 60, 60, 120, 120 };
    const SfbBox eye1 = { 90, 90, 21, 21 }; // centre (100, 100)
    const SfbBox eye2 = { 130, 90, 21, 21 }; // centre (140, 100)
    struct Case {
        int roll;
        int32_t x, y;
    };
    // The eyes are 40 apart around (120, 100). Rolls 0 and -1 put the mouth 45 below that point,
    // 90 and -180 put it 45 above, and 181 gives (0, 0); the size is 44 x 28 in all five.
    const Case cases[] = { { 0, 120, 145 }, { 90, 120, 55 }, { -1, 120, 145 }, { -180, 120, 55 }, { 181, 0, 0 } };
    for (const Case& c : cases) {
        int32_t point[2] = { -1, -1 };
        int32_t size[2] = { -1, -1 };
        SfbEstimateMouthBox(&face, &eye1, &eye2, c.roll, point, size);
        EXPECT_EQ(point[0], c.x) << c.roll;
        EXPECT_EQ(point[1], c.y) << c.roll;
        EXPECT_EQ(size[0], 44);
        EXPECT_EQ(size[1], 28);
    }
    const SfbBox empty = { 0, 0, 0, 5 };
    int32_t point[2] = { -1, -1 };
    SfbEstimateMouthBox(&face, &empty, &eye2, 0, point, nullptr);
    EXPECT_EQ(point[0], -1) << "an empty eye box writes nothing";

    // A detected face without a mouth box gets the estimate, scaled back.
    Frame frame(640, 480);
    LfFace f = ScriptedFaceKit::face(30, 30, 60, 60);
    f.eye1[0] = 45; f.eye1[1] = 45; f.eye1[2] = 11; f.eye1[3] = 11; // centre (50, 50)
    f.eye2[0] = 65; f.eye2[1] = 45; f.eye2[2] = 11; f.eye2[3] = 11; // centre (70, 50)
    kit.faces = { f };
    ASSERT_EQ(detect(frame.image), SFB_OK);
    ASSERT_EQ(count, 1);
    // 20 apart: (60, 50 + 22) in the copy, doubled.
    EXPECT_EQ(list[0].mouthX, 120);
    // The estimate is a whole number in the copy before it is doubled, hence 144 and not the 145
    // that eyes 40 apart would give at full size.
    EXPECT_EQ(list[0].mouthY, 144);
    freeList();
}

TEST_F(Detection, CopyFaceGivesBackReplacedBuffers)
{
    SFB_FACE placed[2];
    std::memset(placed, 0, sizeof(placed));
    ASSERT_EQ(engine->ops->AddFaces(engine, placed, 2, &list, &count), SFB_OK);
    for (int i = 0; i < 2; ++i) {
        // The buffers must come from the engine's allocator, because CopyFace and FreeFaces give
        // them back to it.
        list[i].landmarks = static_cast<int32_t*>(SfbAlloc(engine->allocator, 2012));
        list[i].points = static_cast<int32_t*>(SfbAlloc(engine->allocator, 2000));
    }
    const int held = allocator.live;

    // Shared buffers stay shared.
    SFB_FACE same = list[0];
    // A plain struct copy, so both pointers are the entry's own; freeing them on replacement would
    // leave the entry with dead buffers.
    same.eye1X = 9;
    EXPECT_EQ(engine->ops->CopyFace(engine, &same, list, count), SFB_OK);
    EXPECT_EQ(allocator.live, held);
    EXPECT_EQ(list[0].eye1X, 9);

    // A record without buffers replaces the entry: its buffers go back.
    SFB_FACE bare;
    std::memset(&bare, 0, sizeof(bare));
    bare.id = list[1].id;
    EXPECT_EQ(engine->ops->CopyFace(engine, &bare, list, count), SFB_OK);
    EXPECT_EQ(allocator.live, held - 2);
    EXPECT_EQ(list[1].landmarks, nullptr);
    bare.id = 42;
    EXPECT_EQ(engine->ops->CopyFace(engine, &bare, list, count), SFB_ERR_NOT_FOUND);
    freeList();
}

} // namespace
