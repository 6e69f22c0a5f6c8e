/*
 * Fills a ParametersPCStack from a caller's record and checks what it holds, what work it reports
 * and when two stacks are equal. CallerStack owns the record side, which the tests edit before
 * handing it to FromVXMParamsStack; later edits need a new call, since the stack keeps its own
 * values. A stack filled this way is still fresh and compares unequal, so the comparison tests
 * first pass it through CopyParams and ask that copy.
 */
#include "ParametersPCStack.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A caller-side stack of n zeroed layers with every group on.
struct CallerStack {
    // n must be at least 1, because the first mask is written. stack points into this object's
    // vectors and crop, so a copy of the object would still point into the original.
    explicit CallerStack(int n)
        : params(size_t(n))
        , masks(size_t(n))
    {
        for (VXMParams& p : params) {
            std::memset(&p, 0, sizeof(p));
            p.bGroupTone = p.bGroupColor = p.bGroupDetails = p.bGroupEyes = p.bGroupSkin = true;
            p.iPCVersion = 6;
        }
        for (VXMMask& m : masks)
            std::memset(&m, 0, sizeof(m));
        // The first layer gets type 1, as in a new ParametersPCStack; the others stay at 0, which
        // keeps them from running.
        masks[0].type = 1;
        std::memset(&crop, 0, sizeof(crop));
        crop.crop_center_x = crop.crop_center_y = 0.5f;
        crop.crop_w = crop.crop_h = 1;
        stack.count = n;
        stack.params = params.data();
        stack.masks = masks.data();
        stack.crop = &crop;
        stack.faces = nullptr;
        stack.faceCount = 0;
    }
    std::vector<VXMParams> params;
    std::vector<VXMMask> masks;
    VXMCropSettings crop;
    VXMParamsStack stack;
};

TEST(ParametersPCStack, NewStackHasNeutralLayers)
{
    ParametersPCStack s(4);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.masks[0].type, 1u);
    EXPECT_EQ(s.masks[3].type, 0u);
    EXPECT_FLOAT_EQ(s.masks[2].centerX, 0.5f);
    EXPECT_FLOAT_EQ(s.masks[2].feather, 0);
    EXPECT_FLOAT_EQ(s.crop.crop_w, 1);
    EXPECT_FLOAT_EQ(s.crop.crop_center_y, 0.5f);
    EXPECT_EQ(s.facesData(), nullptr);
    // Layers of type 0 add no run, so just the first one counts.
    EXPECT_EQ(s.numStackRuns(), 1);
}

TEST(ParametersPCStack, ShorterCallerStackFillsItsLayersOnly)
{
    CallerStack c(2);
    c.params[1].exposureOn = true;
    c.masks[1].type = 2;
    VXMSaveSettings settings;
    std::memset(&settings, 0, sizeof(settings));
    settings.iSaveExtra = 7;

    ParametersPCStack s(4);
    s.FromVXMParamsStack(&c.stack, &settings);
    EXPECT_EQ(s.params[1].exposureOn, 1);
    EXPECT_EQ(s.masks[1].type, 2u);
    EXPECT_EQ(s.masks[2].type, 0u);
    EXPECT_TRUE(s.params[2].bFresh); // layers 2 and 3 keep their defaults
    // Layers 0 and 1 have a mask type, hence two runs.
    EXPECT_EQ(s.numStackRuns(), 2);
    EXPECT_EQ(s.saveExtra, 7);
    EXPECT_EQ(s.facesData(), nullptr);
    EXPECT_EQ(s.faceCount, 0);
}

TEST(ParametersPCStack, SkippedStackDoesNoWork)
{
    CallerStack c(4);
    c.params[0].bSkip = true;
    c.params[0].redeye = 1;
    c.params[0].noiseRemovalOn = true;
    c.params[0].dp2_bEnable = true;
    c.params[0].fbSmoothOn = true;
    c.params[0].iFlawraSmooth = 50;
    // Would raise the number of runs to two if the skip did not hold it at one.
    c.masks[1].type = 1;
    ParametersPCStack s(4);
    s.FromVXMParamsStack(&c.stack, nullptr);
    EXPECT_TRUE(s.Skip());
    EXPECT_EQ(s.numStackRuns(), 1);
    EXPECT_FALSE(s.doFB());
    EXPECT_FALSE(s.doRedEye());
    EXPECT_FALSE(s.doNoise());
    EXPECT_FALSE(s.doPC());

    // The same record without the skip turns the four answers round, so the refusals above came
    // from the skip alone.
    c.params[0].bSkip = false;
    s.FromVXMParamsStack(&c.stack, nullptr);
    EXPECT_TRUE(s.doFB());
    EXPECT_TRUE(s.doRedEye());
    EXPECT_TRUE(s.doNoise());
    EXPECT_TRUE(s.doPC());
}

TEST(ParametersPCStack, LocalLayersCountForTheCoreOnlyWithAMask)
{
    CallerStack c(4);
    // Switches groups of the first layer off so that it gives doPC no reason of its own.
    c.params[0].bGroupTone = false;
    c.params[0].bGroupColor = false;
    c.params[0].bGroupDetails = false;
    c.params[0].bGroupSkin = false;
    c.params[2].exposureOn = true;
    ParametersPCStack s(4);
    s.FromVXMParamsStack(&c.stack, nullptr);
    EXPECT_FALSE(s.doPC());
    // Layer 2 now runs although layer 1 still has type 0: running layers may have gaps between
    // them.
    c.masks[2].type = 3;
    s.FromVXMParamsStack(&c.stack, nullptr);
    EXPECT_TRUE(s.doPC());
}

TEST(ParametersPCStack, FacesAreCopied)
{
    CallerStack c(1);
    VXM_FACE faces[2];
    std::memset(faces, 0, sizeof(faces));
    faces[0].id = 1;
    faces[1].id = 5;
    c.stack.faces = faces;
    c.stack.faceCount = 2;
    ParametersPCStack s(4);
    s.FromVXMParamsStack(&c.stack, nullptr);
    // Changing the caller's array after the call must not reach the stack, which keeps 5.
    faces[1].id = 9;
    ASSERT_EQ(s.faceCount, 2);
    EXPECT_EQ(s.facesData()[1].id, 5);

    // A null pointer empties the list, even with a count of 3.
    s.CopyFaces(nullptr, 3);
    EXPECT_EQ(s.faceCount, 0);
    EXPECT_EQ(s.facesData(), nullptr);
}

TEST(ParametersPCStack, CropCountsOnlyWithLocalLayers)
{
    CallerStack c(4);
    ParametersPCStack applied(4);
    applied.FromVXMParamsStack(&c.stack, nullptr);
    ParametersPCStack last(4);
    // last plays the part of the parameters applied before. Being a copy it is not fresh and can
    // therefore be equal.
    last.CopyParams(&applied);

    c.crop.crop_w = 0.5f;
    ParametersPCStack request(4);
    request.FromVXMParamsStack(&c.stack, nullptr);
    // Crop width 1 against 0.5 makes no difference while layers 1 to 3 are of type 0.
    EXPECT_TRUE(last.IsEqual(&request));

    c.masks[1].type = 1;
    // Filled again so that both sides have the local layer and the crop width, 0.5 against 0.25,
    // is the sole difference.
    applied.FromVXMParamsStack(&c.stack, nullptr);
    last.CopyParams(&applied);
    c.crop.crop_w = 0.25f;
    request.FromVXMParamsStack(&c.stack, nullptr);
    EXPECT_FALSE(last.IsEqual(&request));
}

TEST(ParametersPCStack, EqualityComparesMasksOfRunningLayers)
{
    CallerStack c(4);
    c.masks[1].type = 1;
    c.masks[1].radius = 0.3f;
    c.masks[2].radius = 0.9f; // type 0: never compared
    ParametersPCStack applied(4);
    applied.FromVXMParamsStack(&c.stack, nullptr);
    ParametersPCStack last(4);
    last.CopyParams(&applied);

    c.masks[2].radius = 0.1f;
    ParametersPCStack same(4);
    same.FromVXMParamsStack(&c.stack, nullptr);
    EXPECT_TRUE(last.IsEqual(&same));

    // Layer 1 runs, so a change in one member of its mask is enough.
    c.masks[1].invert = true;
    ParametersPCStack differs(4);
    differs.FromVXMParamsStack(&c.stack, nullptr);
    EXPECT_FALSE(last.IsEqual(&differs));
}

TEST(ParametersPCStack, FreshStackIsNotEqual)
{
    CallerStack c(4);
    ParametersPCStack a(4), b(4);
    a.FromVXMParamsStack(&c.stack, nullptr);
    b.FromVXMParamsStack(&c.stack, nullptr);
    EXPECT_FALSE(a.IsEqual(&b)); // sets filled from records stay fresh
    ParametersPCStack copy(4);
    copy.CopyParams(&a);
    EXPECT_TRUE(copy.IsEqual(&b));
}

TEST(ParametersPCStack, DifferentLayerCountsAreUnequal)
{
    ParametersPCStack a(4), b(2);
    // A copy does the asking, so freshness cannot be the reason for the result.
    ParametersPCStack copy(4);
    copy.CopyParams(&a);
    EXPECT_FALSE(copy.IsEqual(&b));
}

} // namespace
