/*
 * Exercises the engine's function table apart from the details of detection: the built-in
 * allocator, creation, face lists, the rotation hint, and analysis and processing without usable
 * faces. The fixture builds its engine on a counting allocator, and TearDown checks that releasing
 * the engine returns the blocks but leaves a caller's allocator alone. List tests pass the same
 * list and count from call to call, since AddFaces replaces both with the extended list. Refusals
 * are checked by the result code, often together with what must stay unchanged, such as the count,
 * the rotation or the usage flags.
 */
#include "SfbEngine.h"

#include "CountingAllocator.h"
#include "ScriptedFaceKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

struct Planes {
    explicit Planes(uint32_t w, uint32_t h)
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

SFB_FACE faceWithId(int id)
{
    SFB_FACE f;
    // Zeroing leaves landmarks and points null, so the record owns no buffers.
    std::memset(&f, 0, sizeof(f));
    f.id = id;
    f.eye1X = 10 * id;
    return f;
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SfbEngineCreate2(&allocator.base, &engine), SFB_OK); }
    void TearDown() override
    {
        if (engine)
            engine->ops->Release(engine);
        EXPECT_EQ(allocator.live, 0) << "every block is given back";
        EXPECT_EQ(allocator.releases, 0) << "a caller's allocator is never released";
    }
    CountingAllocator allocator;
    SfbEngine* engine = nullptr;
};

} // namespace

TEST(SfbAllocator, BuiltInBlocks)
{
    SfbAllocator* a = SfbDefaultAllocator();
    // A request for zero bytes yields null, and freeing null below is allowed.
    EXPECT_EQ(SfbAlloc(a, 0), nullptr);
    auto* block = static_cast<uint8_t*>(SfbAlloc(a, 1));
    ASSERT_NE(block, nullptr);
    block[0] = 7;
    SfbFree(a, block);
    SfbFree(a, nullptr);
    // A size whose slack would wrap around is refused, not shortened.
    EXPECT_EQ(SfbAlloc(a, 0xFFFFFFF0u), nullptr);
    // Releasing does not end the built-in allocator: the same pointer comes back afterwards, and
    // engines made by SfbEngineCreate use it.
    a->ops->Release(a);
    EXPECT_EQ(SfbDefaultAllocator(), a);
}

TEST(SfbEngineCreation, EntryPoints)
{
    EXPECT_EQ(SfbEngineCreate(nullptr), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbEngineCreate2(nullptr, nullptr), SFB_ERR_INVALID_ARGUMENT);
    // A non-null junk value shows that creation overwrites the pointer, and in the refusal test
    // below that it is set to null.
    SfbEngine* engine = reinterpret_cast<SfbEngine*>(1);
    ASSERT_EQ(SfbEngineCreate(&engine), SFB_OK);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->allocator, SfbDefaultAllocator());
    EXPECT_EQ(engine->ownsAllocator, 1);
    EXPECT_EQ(engine->defaultConfig.size, 200u);
    EXPECT_EQ(engine->defaultConfig.runFlags, 3u);
    EXPECT_EQ(engine->core->settings.features, 0u);
    EXPECT_EQ(engine->rotation, 0);
    engine->ops->Release(engine); // frees the engine
    engine = nullptr;
    EXPECT_STREQ(SfbGetVersion(), "Zevur Oved Oriroruzizozoz Urezuv macOS Dornak v.2.5.2.27");
    // This compares addresses, so both calls must return the same string object.
    EXPECT_EQ(SfbGetVersion(), SfbGetVersion());
}

TEST(SfbEngineCreation, RefusedMemoryLeavesNothingBehind)
{
    // Refusing the second request also proves that the block from the first is given back.
    for (int refuse : { 1, 2 }) {
        CountingAllocator allocator;
        allocator.refuseAt = refuse;
        SfbEngine* engine = reinterpret_cast<SfbEngine*>(1);
        EXPECT_EQ(SfbEngineCreate2(&allocator.base, &engine), SFB_ERR_OUT_OF_MEMORY) << refuse;
        EXPECT_EQ(engine, nullptr);
        EXPECT_EQ(allocator.live, 0);
        EXPECT_EQ(allocator.releases, 0);
    }
}

TEST_F(Engine, AddedFacesFollowTheLargestId)
{
    SFB_FACE* list = nullptr;
    int count = 0;
    const SFB_FACE two[2] = { faceWithId(0), faceWithId(0) };
    ASSERT_EQ(engine->ops->AddFaces(engine, two, 2, &list, &count), SFB_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].id, 1);
    EXPECT_EQ(list[1].id, 2);
    engine->ops->FreeFaces(engine, list, count);

    const SFB_FACE old[2] = { faceWithId(3), faceWithId(7) };
    list = nullptr;
    count = 0;
    ASSERT_EQ(engine->ops->AddFaces(engine, old, 2, &list, &count), SFB_OK);
    // Set by hand in the list: the next ids must follow 7, the largest, and not the number of
    // entries, so 8 and 9 are expected.
    list[0].id = 3;
    list[1].id = 7;
    // Landmark buffers move with their records into the new list.
    list[1].landmarks = static_cast<int32_t*>(SfbAlloc(engine->allocator, 2012));
    std::memset(list[1].landmarks, 0, 2012);
    list[1].landmarks[1] = 4; // attribute behind zero points
    // The old list is not freed here; the call takes it over, and the block count in TearDown
    // would show it if it stayed.
    ASSERT_EQ(engine->ops->AddFaces(engine, two, 2, &list, &count), SFB_OK);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list[2].id, 8);
    EXPECT_EQ(list[3].id, 9);
    // With a point count of 0 in landmarks[0], the attribute is the next value; a face without
    // landmarks answers 0.
    EXPECT_EQ(engine->ops->GetFaceAttribute(engine, &list[1]), 4);
    EXPECT_EQ(engine->ops->GetFaceAttribute(engine, &list[0]), 0);

    EXPECT_EQ(engine->ops->AddFaces(engine, two, 0, &list, &count), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->ops->AddFaces(engine, nullptr, 1, &list, &count), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->ops->AddFaces(engine, two, 1, nullptr, &count), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(count, 4);

    SFB_FACE replacement = faceWithId(8);
    replacement.eye2X = 55;
    EXPECT_EQ(engine->ops->CopyFace(engine, &replacement, list, count), SFB_OK);
    EXPECT_EQ(list[2].eye2X, 55);
    replacement.id = 42;
    EXPECT_EQ(engine->ops->CopyFace(engine, &replacement, list, count), SFB_ERR_NOT_FOUND);
    // A count of 0 is a bad argument, whereas an id that no entry has is reported as not found.
    EXPECT_EQ(engine->ops->CopyFace(engine, &replacement, list, 0), SFB_ERR_INVALID_ARGUMENT);

    engine->ops->FreeFaces(engine, list, count);
    EXPECT_TRUE(engine->usage & SFB_USED_FREE_FACES);
}

TEST_F(Engine, RotationHint)
{
    EXPECT_EQ(engine->ops->SetRotation(nullptr, 0), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->ops->SetRotation(engine, 181), SFB_ERR_INVALID_ARGUMENT);
    // The flag is set although the angle was refused, while the rotation itself stays at 0.
    EXPECT_TRUE(engine->usage & SFB_USED_SET_ROTATION);
    // The accepted range is -179 to 180, so the half turn has a single spelling.
    EXPECT_EQ(engine->ops->SetRotation(engine, -180), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->rotation, 0);
    EXPECT_EQ(engine->ops->SetRotation(engine, -179), SFB_OK);
    EXPECT_EQ(engine->rotation, -179);
    EXPECT_EQ(engine->ops->SetRotation(engine, 180), SFB_OK);
    EXPECT_EQ(engine->rotation, 180);
}

TEST_F(Engine, DetectionFindsNoFaceAndProcessingChangesNothing)
{
    ScriptedFaceKit kit; // finds no face
    ScriptedFaceKit::Installed installed(&kit);
    Planes small(63, 1000);
    SFB_FACE* list = nullptr;
    int count = 0;
    EXPECT_EQ(engine->ops->DetectFaces(engine, &small.image, &list, &count), SFB_ERR_INVALID_ARGUMENT);
    // Unlike a refused rotation, a refused frame leaves no usage flag.
    EXPECT_EQ(engine->usage & SFB_USED_DETECT_FACES, 0u);

    Planes image(64, 64);
    EXPECT_EQ(engine->ops->DetectFaces(engine, &image.image, &list, &count), SFB_OK);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(engine->usage & SFB_USED_DETECT_FACES);

    _SFB_ENGINE_CFG cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.smoothStrength = 200;
    cfg.smoothMode = 1;
    cfg.smoothType = 2;
    // A copy of all planes, to prove that the run alters no pixel.
    const std::vector<uint8_t> before = image.bytes;
    // Without faces the run still reaches the pipeline (run flags 3), where
    // smoothing finds no skin on the grey frame: nothing to do.
    EXPECT_EQ(engine->ops->Process(engine, &image.image, nullptr, 0, &cfg), SFB_PARTIAL);
    EXPECT_EQ(image.bytes, before);
    EXPECT_EQ(engine->core->settings.features, uint32_t(SFB_FEATURE_SMOOTH));
    // The same call that just ran is refused once these three values are added.
    cfg.skinToningStrength = 10;
    cfg.skinToningMode = 1;
    cfg.skinToningType = 6;
    EXPECT_EQ(engine->ops->Process(engine, &image.image, nullptr, 0, &cfg), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->ops->Process(engine, &image.image, nullptr, 101, &cfg), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->ops->Process(engine, &image.image, nullptr, 1, &cfg), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->ops->Process(engine, &small.image, nullptr, 0, &cfg), SFB_ERR_INVALID_ARGUMENT);

    // Faces the user placed survive analysis without landmarks.
    const SFB_FACE placed = faceWithId(0);
    ASSERT_EQ(engine->ops->AddFaces(engine, &placed, 1, &list, &count), SFB_OK);
    // Its empty box is too small for the classifier, whose answer is the
    // call's.
    EXPECT_EQ(engine->ops->AnalyzeFaces(engine, &image.image, list, count), SFB_ERR_CLASSIFIER_REJECTED);
    EXPECT_EQ(list[0].pointCount, 0u);
    _SFB_ENGINE_CFG automatic;
    // All bits set makes a signed field read -1, so a field still at -1 afterwards was not given a
    // setting.
    std::memset(&automatic, 0xFF, sizeof(automatic));
    // Its box is empty: no settings are written.
    EXPECT_EQ(engine->ops->GetAutoSettings(engine, &image.image, list, count, &automatic), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(automatic.smoothStrength, -1);
    EXPECT_EQ(automatic.blemishStrength, -1);
    engine->ops->FreeFaces(engine, list, count);
}
