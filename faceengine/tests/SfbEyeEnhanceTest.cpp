// Eye enhancement's geometry from the eye box and the frames, its tables,
// and what a call changes.
#include <gtest/gtest.h>

#include "CountingAllocator.h"
#include "EyeTestImage.h"
#include "SfbCore.h"
#include "SfbEyeEnhance.h"

namespace {

// Builds a core from the counting allocator and copies in the source size, the work size and the
// strength. The destructor releases the core and then expects no live block and no damaged one, so
// a leak in the code under test fails the test that uses the frame.
struct Frame {
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    Frame(int32_t w, int32_t h, int32_t workW, int32_t workH, int32_t strength = 255)
    {
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        core->sourceWidth = w;
        core->sourceHeight = h;
        core->workWidth = workW;
        core->workHeight = workH;
        core->eyeEnhancementStrength = strength;
    }
    ~Frame()
    {
        // Clears the borrowed image descriptor before Release. A test image declared after its
        // Frame is destroyed first, so by now the descriptor can hold pointers to freed planes.
        core->image = GT_IMAGE{};
        core->ops->Release(core);
        EXPECT_EQ(allocator.live.load(), 0);
        EXPECT_EQ(allocator.damaged.load(), 0);
    }
};

TEST(EyeEnhanceLayout, BoxesFramesStepsAndContrast)
{
    // In the rows with a step, it is the largest power of two not above source size over work
    // size: 600 / 200 = 3 gives 2, 1000 / 200 = 5 gives 4 and 400 / 100 = 4 gives 4.
    struct Case {
        const char* name;
        int32_t w, h, workW, workH, strength;
        SfbBox eye;
        bool nullBox;
        SfbResult result;
        int32_t step; // 0: not checked
    } cases[] = {
        { "null box", 600, 400, 600, 400, 255, {}, true, SFB_NOTHING_TO_DO, 0 },
        { "negative x", 600, 400, 600, 400, 255, { -1, 10, 20, 10 }, false, SFB_NOTHING_TO_DO, 0 },
        { "beyond the frame", 600, 400, 600, 400, 255, { 590, 10, 20, 10 }, false, SFB_NOTHING_TO_DO, 0 },
        { "empty box", 600, 400, 600, 400, 255, { 10, 10, 0, 10 }, false, SFB_NOTHING_TO_DO, 0 },
        { "frame equal to the image", 600, 400, 600, 400, 255, { 200, 100, 40, 20 }, false, SFB_OK, 1 },
        { "frame three times smaller", 600, 402, 200, 134, 255, { 60, 30, 14, 8 }, false, SFB_OK, 2 },
        { "frame five times smaller", 1000, 600, 200, 120, 255, { 60, 30, 14, 8 }, false, SFB_OK, 4 },
        { "tiny eye, step 4", 400, 400, 100, 100, 255, { 50, 50, 1, 1 }, false, SFB_NOTHING_TO_DO, 4 },
        { "large eye at strength 1", 600, 400, 600, 400, 1, { 150, 50, 200, 120 }, false, SFB_OK, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(c.w, c.h, c.workW, c.workH, c.strength);
        SfbEyeEnhanceGeometry g{};
        EXPECT_EQ(SfbEyeEnhanceLayout(f.core, c.nullBox ? nullptr : &c.eye, &g), c.result);
        // The geometry starts zeroed, so the tiny-eye row also requires the step to be written
        // although the call ends in SFB_NOTHING_TO_DO.
        if (c.step) {
            EXPECT_EQ(g.step, c.step);
        }
        if (c.result == SFB_OK) {
            // At d = 149 the gain d / (2d - 255) is 149 / 43, about 3.5, and it climbs steeply as
            // d nears 127.5, where the divisor is zero.
            EXPECT_GE(g.d, 149);
            EXPECT_EQ(g.weightWidth % 2, 0);
            EXPECT_EQ(g.grown.width % 2, 0);
            EXPECT_LE(g.grown.x + g.grown.width, c.w);
        }
        // Above 255 the same gain drops under 1: d = 300 gives 300 / 345, or 0.87.
        if (c.strength == 1) {
            EXPECT_GT(g.d, 255); // the contrast step softens
        }
    }
    // Strength 255 on the smallest eye gives the lowest d: a local contrast
    // gain d / (2d - 255) of 1.74, not the 3.5 that blackens irises.
    Frame f(4000, 3000, 1000, 750, 255);
    const SfbBox small{ 500, 300, 1, 1 };
    SfbEyeEnhanceGeometry g{};
    SfbEyeEnhanceLayout(f.core, &small, &g);
    EXPECT_EQ(g.d, 179);
    // The cast matters: in integers 179 / 103 is 1 and the check would pass for far too strong a
    // contrast as well.
    EXPECT_LT(double(g.d) / (2 * g.d - 255), 1.8);
}

TEST(EyeEnhanceLayout, AnEyeAtTheTopLeftKeepsItsFullWeightFurtherInside)
{
    Frame f(600, 400, 600, 400);
    const SfbBox eye{ 2, 3, 40, 24 };
    SfbEyeEnhanceGeometry g{};
    ASSERT_EQ(SfbEyeEnhanceLayout(f.core, &eye, &g), SFB_OK);
    EXPECT_EQ(g.grown.x, 0);
    EXPECT_EQ(g.grown.y, 0);
    // One margin in and half a margin more, from the clipped edge.
    EXPECT_EQ(g.filled.x, 3 * g.margin / 2);
    EXPECT_EQ(g.filled.y, 3 * g.margin / 2);
    // With the two equalities above this needs a margin over 2: 3m/2 exceeds 2 + m/2 only when m
    // is greater than eye.x.
    EXPECT_GT(g.filled.x, eye.x + g.margin / 2);
    // At the right edge the far side is clipped with the grown box.
    const SfbBox right{ 600 - 41, 100, 40, 24 };
    ASSERT_EQ(SfbEyeEnhanceLayout(f.core, &right, &g), SFB_OK);
    EXPECT_GE(g.grown.x + g.grown.width, 599); // clipped, then made even
    // The filled box is measured from the grown box's corner, not from the frame's, which is why
    // its far side is held against the weight map's width.
    EXPECT_LE(g.filled.x + g.filled.width, g.weightWidth);
}

TEST(EyeEnhanceTables, IdentityAtZeroAndCurvesAtFull)
{
    uint8_t y[256], cb[256], cr[256];
    SfbEyeEnhanceTables(0, y, cb, cr);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(y[i] == i && cb[i] == i && cr[i] == i) << i;
    SfbEyeEnhanceTables(255, y, cb, cr);
    EXPECT_EQ(y[0], 0);
    EXPECT_EQ(y[255], 255);
    EXPECT_GE(y[128], 139);
    // Chroma moves away from the neutral 128 on both sides while 128 itself stays, so colours gain
    // saturation and greys remain grey.
    EXPECT_LT(cb[100], 100);
    EXPECT_GT(cr[200], 200);
    EXPECT_EQ(cb[128], 128);
}

TEST(EyeEnhance, StrengthZeroStillSharpensTheLumaButKeepsTheChroma)
{
    Frame f(200, 160, 200, 160, 0);
    EyeTestImage img(0x30200001u, 200, 160), before(0x30200001u, 200, 160);
    const auto paint = [](int32_t x, int32_t y, uint8_t* v) {
        // Squares of 3 by 3 pixels alternate between 110 and 140 to give the sharpening edges to
        // work on. The flat chroma, 120 and 136, lies on either side of 128, so a saturation curve
        // that was not the identity could show.
        v[0] = uint8_t(110 + ((x / 3 + y / 3) % 2) * 30);
        v[1] = 120;
        v[2] = 136;
    };
    img.paint(paint);
    before.paint(paint);
    f.core->image = img.image;
    const SfbBox eye{ 80, 60, 40, 24 };
    EXPECT_EQ(SfbEnhanceEye(f.core, &eye), SFB_OK);
    EXPECT_TRUE(img.intact());
    EXPECT_NE(img.planes[0].bytes, before.planes[0].bytes);
    EXPECT_EQ(img.planes[1].bytes, before.planes[1].bytes);
    EXPECT_EQ(img.planes[2].bytes, before.planes[2].bytes);
    // Refused memory: -3 and nothing changed, whichever request it is.
    for (int refuse = 1; refuse <= 3; ++refuse) {
        EyeTestImage again(0x30200001u, 200, 160);
        again.paint(paint);
        f.core->image = again.image;
        // The request to refuse is counted from the requests already made, so the loop fails the
        // first, second and third one of this call in turn. Each round paints a fresh image, as
        // the successful call has already altered img.
        f.allocator.refuseAt = f.allocator.requests.load() + refuse;
        EXPECT_EQ(SfbEnhanceEye(f.core, &eye), SFB_ERR_OUT_OF_MEMORY) << refuse;
        EXPECT_EQ(again.planes[0].bytes, before.planes[0].bytes) << refuse;
        f.allocator.refuseAt = 0;
    }
}

} // namespace
