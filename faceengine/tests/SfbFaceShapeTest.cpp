/*
 * Checks the test that decides whether a set of landmarks looks like a face. SfbCheckFaceShape
 * first asks whether the points lie inside the image, then makes a scaled and levelled copy and
 * tests the order and heights of eyes and mouth on it. Without a copy, the inside result stands
 * alone. The cases start from a well-formed landmark fixture and change it, and the core supplies
 * the allocator and the record that holds the reference width.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CountingAllocator.h"
#include "FaceLandmarkFixture.h"
#include "SfbCore.h"
#include "SfbFaceShape.h"

namespace {

class SfbFaceShape : public ::testing::Test {
protected:
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    // The planes stay empty: the drawn face passes with only format and size given.
    GT_IMAGE image{ GT_YUV420_P3, 320, 240, {} };

    void SetUp() override { ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK); }
    void TearDown() override
    {
        core->ops->Release(core);
        EXPECT_EQ(allocator.damaged.load(), 0);
    }
};

TEST_F(SfbFaceShape, DrawnFacePassesAndFreesItsCopy)
{
    FaceLandmarkFixture f;
    // The core itself is a live block, so the count is compared with its value before the call and
    // not with 0.
    const int live = allocator.live.load();
    EXPECT_EQ(SfbCheckFaceShape(core, &image, &f.face), 1);
    EXPECT_EQ(allocator.live.load(), live);
    EXPECT_EQ(SfbCheckFaceShape(core, &image, nullptr), 0);
}

TEST_F(SfbFaceShape, FacesThatAreNotFacesFail)
{
    // Ties fail as well as reversals: equal x on a lid, equal y of the lids, or a mouth point
    // level with the lowest eye point. Coordinates end one before the size, so x 320 in a 320 wide
    // image is already outside.
    struct Case {
        const char* what;
        std::function<void(FaceLandmarkFixture&)> change;
    } cases[] = {
        { "all-zero buffer", [](FaceLandmarkFixture& f) { f.points.fill(0); } },
        { "eye point at x = width", [](FaceLandmarkFixture& f) { f.set(21, 320, 100); } },
        { "mouth point at y = height", [](FaceLandmarkFixture& f) { f.set(41, 130, 240); } },
        { "negative derived point", [](FaceLandmarkFixture& f) { f.set(63, -1, 160); } },
        { "eye contours swapped",
            [](FaceLandmarkFixture& f) {
                for (int i = 0; i < 6; ++i) {
                    // Points 12 to 17 trade places with 18 to 23. Both coordinates are saved first
                    // because the next line overwrites them.
                    const int32_t x = f.x(12 + i), y = f.y(12 + i);
                    f.set(12 + i, f.x(18 + i), f.y(18 + i));
                    f.set(18 + i, x, y);
                }
            } },
        { "equal x on an upper lid", [](FaceLandmarkFixture& f) { f.set(16, 88, 95); } },
        { "equal y of the lids", [](FaceLandmarkFixture& f) { f.set(20, 165, 105); } },
        { "eye A reaching past eye B", [](FaceLandmarkFixture& f) { f.set(12, 150, 100); } },
        { "mouth above an eye", [](FaceLandmarkFixture& f) { f.set(35, 130, 90); } },
        { "mouth level with the lowest eye point", [](FaceLandmarkFixture& f) { f.set(38, 160, 105); } },
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the changes from adding up.
        FaceLandmarkFixture f;
        c.change(f);
        EXPECT_EQ(SfbCheckFaceShape(core, &image, &f.face), 0) << c.what;
    }
    // The inside test takes 0 as a coordinate inside the image.
    FaceLandmarkFixture edge;
    edge.set(62, 0, 0);
    EXPECT_EQ(SfbLandmarksInsideImage(edge.points.data(), 320, 240), 1);
    EXPECT_EQ(SfbLandmarksInsideImage(nullptr, 320, 240), 0);
    EXPECT_EQ(SfbShapeOrderOk(nullptr), 0);
    EXPECT_EQ(SfbShapeHeightsOk(nullptr), 0);
}

TEST_F(SfbFaceShape, UprightCopyScalesToTheReferenceAndLevelsTheEyes)
{
    FaceLandmarkFixture f;
    int32_t* copy = nullptr;
    // Width 200 against a reference of 100: every coordinate doubles.
    f.face.faceBox = { 0, 0, 200, 200 };
    f.face.eyeBox1 = { 80, 90, 30, 20 }; // a level eye line: no turn
    f.face.eyeBox2 = { 150, 90, 30, 20 };
    ASSERT_EQ(SfbLandmarksToUpright(allocator.get(), 100, &f.face, &copy), SFB_OK);
    // The copy holds x at the even index and y at the odd one.
    for (int i = 0; i < 62; ++i) {
        EXPECT_EQ(copy[2 * i], 2 * f.x(i)) << i;
        EXPECT_EQ(copy[2 * i + 1], 2 * f.y(i)) << i;
    }
    SfbFree(allocator.get(), copy);

    // Without eye boxes the roll angle turns the points about the box centre.
    struct Turn {
        int32_t roll;
        int32_t dy; // of a point 1000 pixels right of the centre
    } turns[] = { { 2, 0 }, { 3, -87 }, { -3, 87 } };
    for (const Turn& t : turns) {
        FaceLandmarkFixture g;
        g.face.faceBox = { 0, 0, 100, 100 };
        // One empty eye box is enough to make the roll angle decide.
        g.face.eyeBox1 = {};
        g.face.rollAngle = t.roll;
        g.set(0, 1050, 50);
        ASSERT_EQ(SfbLandmarksToUpright(allocator.get(), 100, &g.face, &copy), SFB_OK);
        EXPECT_EQ(copy[1], 50 + t.dy) << t.roll;
        EXPECT_NEAR(copy[0], 1050, 4) << t.roll;
        SfbFree(allocator.get(), copy);
    }

    // Any recognisable address will do, as it is only compared: a failed call must leave the
    // output pointer as it was.
    int32_t* untouched = reinterpret_cast<int32_t*>(&f);
    EXPECT_EQ(SfbLandmarksToUpright(allocator.get(), 0, &f.face, &untouched), SFB_ERR_INVALID_ARGUMENT);
    allocator.refuseAt = allocator.requests + 1;
    EXPECT_EQ(SfbLandmarksToUpright(allocator.get(), 100, &f.face, &untouched), SFB_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(untouched, reinterpret_cast<int32_t*>(&f));
}

TEST_F(SfbFaceShape, ReferenceWidthComesFromTheFacesAnalysis)
{
    // The face's record gives the reference width; a zero one means no
    // upright copy, so the inside test alone decides.
    FaceLandmarkFixture f;
    // The matching record is the second one, so it has to be found by face id and not by position.
    SfbFaceAnalysis records[2] = {};
    records[1].faceId = uint32_t(f.face.faceId);
    records[1].eyesFaceWidth = f.face.faceBox.width;
    core->faceAnalyses = records;
    core->faceAnalysisCount = 2;
    // This mouth point lies inside the image but above an eye, so the result depends on whether
    // the copy is made.
    f.set(35, 130, 90);
    EXPECT_EQ(SfbCheckFaceShape(core, &image, &f.face), 0);
    records[1].eyesFaceWidth = 0;
    EXPECT_EQ(SfbCheckFaceShape(core, &image, &f.face), 1);
    // The records live on the stack, so they are taken off the core before TearDown releases it
    // together with its record array.
    core->faceAnalyses = nullptr;
    core->faceAnalysisCount = 0;
}

TEST_F(SfbFaceShape, RefusedCopyGivesTheInsideResult)
{
    FaceLandmarkFixture f;
    f.set(35, 130, 90); // fails the heights test when a copy is made
    EXPECT_EQ(SfbCheckFaceShape(core, &image, &f.face), 0);
    allocator.refuseAt = allocator.requests + 1;
    EXPECT_EQ(SfbCheckFaceShape(core, &image, &f.face), 1);
    f.set(21, 320, 100);
    // The refusal is set again from the current request count, because the earlier number has
    // already been passed.
    allocator.refuseAt = allocator.requests + 1;
    EXPECT_EQ(SfbCheckFaceShape(core, &image, &f.face), 0);
}

} // namespace
