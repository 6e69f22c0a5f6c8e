/*
 * Checks a stack of parameter layers, each with a mask, that share one crop. A stack either owns
 * its arrays or is a view that writes straight into a caller's record, and the tests follow what
 * construction, copying, assignment and destruction do in both cases. They also pin which
 * differences count when two stacks are compared, and what is lost when a stack is handed out
 * while its graduated filters are switched off. That filter switch is stored apart from the masks
 * and does not follow later writes to them.
 */
#include "QVXMParams.h"

#include "DefaultParams.h"
#include "Environment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

VXMParams defaults()
{
    VXMParams p;
    DefaultParams::initializeDefaultParams(&p);
    return p;
}

// A byte comparison includes padding, so it suits records that were filled by the same initializer
// or copied as a whole. It is stricter than the records' own equality, which leaves some members
// out.
bool sameBytes(const VXMParams& a, const VXMParams& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

} // namespace

// In a new stack only the mask of layer 0 has a type other than 0, so just one layer runs, however
// many the stack holds. The crop starts centred at full width and height.
TEST(QVXMParams, NewStack)
{
    QVXMParams s(4);
    EXPECT_EQ(s.count(), 4);
    EXPECT_TRUE(s.owns());
    const VXMParams d = defaults();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(sameBytes(s.params[i], d)) << i;
        EXPECT_EQ(s.masks[i].type, i == 0 ? 1u : 0u) << i;
        EXPECT_EQ(s.masks[i].centerX, 0.5f);
        EXPECT_EQ(s.masks[i].centerY, 0.5f);
        EXPECT_EQ(s.masks[i].feather, 0.5f);
        EXPECT_EQ(s.masks[i].width, 0.0f);
        EXPECT_FALSE(s.masks[i].invert);
    }
    EXPECT_FALSE(s.gradFiltersEnabled());
    EXPECT_EQ(s.numStackRuns(), 1);
    EXPECT_FALSE(s.finishingToolsEnabled());
    EXPECT_FALSE(s.crop->bFlipX);
    EXPECT_EQ(s.crop->crop_alpha, 0.0f);
    EXPECT_EQ(s.crop->crop_center_x, 0.5f);
    EXPECT_EQ(s.crop->crop_center_y, 0.5f);
    EXPECT_EQ(s.crop->crop_w, 1.0f);
    EXPECT_EQ(s.crop->crop_h, 1.0f);

    QVXMParams single(1);
    EXPECT_EQ(single.numStackRuns(), 1);
    EXPECT_FALSE(single.finishingToolsEnabled()); // no layer 3 to read
}

// A single record becomes layer 0 of a four-layer stack, and the other layers get the defaults, as
// the strength of 100 in layer 1 shows.
TEST(QVXMParams, FromRecordAndCopy)
{
    VXMParams record = defaults();
    record.iStrength = 33;
    QVXMParams s(&record);
    EXPECT_EQ(s.count(), 4);
    EXPECT_EQ(s.params[0].iStrength, 33);
    EXPECT_EQ(s.params[1].iStrength, 100);

    s.masks[2].type = 3;
    s.setGradFiltersEnabled(true);
    s.crop->crop_alpha = 12.0f;
    QVXMParams copy(&s);
    EXPECT_TRUE(copy.owns());
    // Different addresses with equal contents show that the copy has arrays of its own.
    EXPECT_NE(copy.params, s.params);
    EXPECT_TRUE(copy.IsEqual(&s));
    EXPECT_TRUE(copy.gradFiltersEnabled());
    EXPECT_EQ(copy.crop->crop_alpha, 12.0f);
    EXPECT_EQ(copy.masks[2].type, 3u);
}

// A stack built on a caller's record takes over its pointers without owning them. Masks 0 and 2
// have a type, so two layers run, and the type on layer 2 is enough for the graduated filters to
// start switched on.
TEST(QVXMParams, ViewOfACallersRecord)
{
    VXMParams layers[3] = { defaults(), defaults(), defaults() };
    VXMMask masks[3] = {};
    masks[0].type = 1;
    masks[2].type = 2;
    VXMCropSettings crop = {};
    VXMParamsStack record = { 3, layers, masks, &crop, nullptr, 0 };
    {
        // The inner scope destroys the view before the arrays are read again. The arrays live on
        // the stack, so a destructor that released them would fail here.
        QVXMParams view(&record);
        EXPECT_FALSE(view.owns());
        EXPECT_EQ(view.count(), 3);
        EXPECT_EQ(view.params, layers);
        EXPECT_TRUE(view.gradFiltersEnabled());
        EXPECT_EQ(view.numStackRuns(), 2);
        view.params[1].iStrength = 5;
    }
    EXPECT_EQ(layers[1].iStrength, 5); // written through, nothing released
}

// The record that is filled in points at the stack's own arrays and crop, so it is valid only as
// long as the stack lives. The call also changes the stack itself: it stamps the version into
// layer 0 and, with graduated filters off, clears the mask types of layers 1 and 2.
TEST(QVXMParams, ToVXMParamsStack)
{
    QVXMParams s(4);
    s.params[0].iPCVersion = 0;
    s.masks[1].type = 2;
    s.masks[2].type = 4;
    s.masks[3].type = 1;
    // The masks were given types after construction, and the stored switch does not follow such
    // writes.
    EXPECT_FALSE(s.gradFiltersEnabled());

    VXMParamsStack out;
    // Filling the record with 0xFF first means that the null faces pointer and the zero count
    // below can only come from the call.
    std::memset(&out, 0xFF, sizeof(out));
    EXPECT_EQ(s.ToVXMParamsStack(&out), Environment::pcversion());
    EXPECT_EQ(out.count, 4);
    EXPECT_EQ(out.params, s.params);
    EXPECT_EQ(out.masks, s.masks);
    EXPECT_EQ(out.crop, s.crop);
    EXPECT_EQ(out.faces, nullptr);
    EXPECT_EQ(out.faceCount, 0);
    EXPECT_EQ(s.params[0].iPCVersion, 6);
    // Switched-off graduated filters are gone for good; layer 3 stays.
    EXPECT_EQ(s.masks[1].type, 0u);
    EXPECT_EQ(s.masks[2].type, 0u);
    EXPECT_EQ(s.masks[3].type, 1u);
    s.setGradFiltersEnabled(true);
    EXPECT_EQ(s.masks[1].type, 0u);

    QVXMParams on(4);
    on.masks[1].type = 2;
    // Works the switch out again from the mask types, so the mask survives the call that follows.
    on.initializeGradFiltersEnabled();
    EXPECT_TRUE(on.gradFiltersEnabled());
    on.ToVXMParamsStack(&out);
    EXPECT_EQ(on.masks[1].type, 2u);
}

// A difference that counts is undone or matched on the other side before the next check, while
// those that do not count stay in place. That way an unequal result has a single cause.
TEST(QVXMParams, EqualityOfStacks)
{
    QVXMParams a(4);
    QVXMParams b(4);
    EXPECT_TRUE(a.IsEqual(&b));

    // The crop counts only once a layer after 0 runs.
    a.crop->crop_alpha = 5.0f;
    EXPECT_TRUE(a.IsEqual(&b));
    // The same type on both sides makes layer 1 run in both stacks, which leaves the crop as the
    // only difference that counts.
    a.masks[1].type = 2;
    b.masks[1].type = 2;
    EXPECT_FALSE(a.IsEqual(&b));
    b.crop->crop_alpha = 5.0f;
    EXPECT_TRUE(a.IsEqual(&b));

    // Masks that are off on both sides are not compared.
    a.masks[2].radius = 0.3f;
    EXPECT_TRUE(a.IsEqual(&b));
    a.masks[1].invert = true;
    EXPECT_FALSE(a.IsEqual(&b));
    a.masks[1].invert = false;

    // Layers compare effectively: a blend strength does not count.
    a.params[3].pcOpacity = 0;
    EXPECT_TRUE(a.IsEqual(&b));
    a.params[3].iFinishTemp = 12;
    EXPECT_FALSE(a.IsEqual(&b));
    a.params[3].iFinishTemp = b.params[3].iFinishTemp;

    // The filter switch counts by itself, even though the masks are the same on both sides.
    a.setGradFiltersEnabled(true);
    EXPECT_FALSE(a.IsEqual(&b));
    a.setGradFiltersEnabled(false);

    QVXMParams shorter(3);
    EXPECT_FALSE(shorter.IsEqual(&b));
}

// Assignment takes over layers, masks, the layer count and the filter switch, but the target keeps
// its own crop. CopyParams behaves the other way round: it copies the crop and keeps the target's
// count.
TEST(QVXMParams, AssignmentLeavesTheCrop)
{
    QVXMParams source(4);
    source.crop->crop_alpha = 30.0f;
    source.params[2].iTeeth = 7;
    source.masks[1].type = 5;
    source.setGradFiltersEnabled(true);

    QVXMParams target(2);
    target = source;
    EXPECT_TRUE(target.owns());
    EXPECT_EQ(target.count(), 4);
    EXPECT_EQ(target.params[2].iTeeth, 7);
    EXPECT_EQ(target.masks[1].type, 5u);
    EXPECT_TRUE(target.gradFiltersEnabled());
    EXPECT_EQ(target.crop->crop_alpha, 0.0f);
    EXPECT_NE(target.params, source.params);

    QVXMParams& self = target;
    // Assigning a stack to itself must not release the arrays it is about to copy from.
    target = self;
    EXPECT_EQ(target.count(), 4);
    EXPECT_EQ(target.params[2].iTeeth, 7);

    // A view that is assigned to becomes owning and leaves the caller's
    // arrays and crop alone.
    VXMParams layer = VXMParams();
    VXMMask mask = {};
    VXMCropSettings crop = {};
    crop.crop_w = 0.25f;
    VXMParamsStack record = { 1, &layer, &mask, &crop, nullptr, 0 };
    {
        QVXMParams view(&record);
        view = source;
        EXPECT_TRUE(view.owns());
        EXPECT_EQ(view.count(), 4);
        EXPECT_EQ(view.crop->crop_w, 0.25f);
        // After the assignment the view holds a crop of its own with the caller's values, so this
        // write must not reach the caller's crop.
        view.crop->crop_w = 0.5f;
    }
    EXPECT_EQ(crop.crop_w, 0.25f);
    EXPECT_EQ(layer.iTeeth, 0);
}

TEST(QVXMParams, CopyParams)
{
    QVXMParams source(4);
    source.params[3].bGroupFinishing = true;
    source.masks[3].type = 1;
    source.crop->bFlipY = true;
    source.setGradFiltersEnabled(true);

    QVXMParams target(4);
    target.CopyParams(&source);
    EXPECT_TRUE(target.finishingToolsEnabled());
    EXPECT_EQ(target.masks[3].type, 1u);
    EXPECT_TRUE(target.crop->bFlipY);
    EXPECT_TRUE(target.gradFiltersEnabled());
    EXPECT_EQ(target.count(), 4);

    // A smaller target keeps its two layers and does not grow to four. CalcAutoSDParameters relies
    // on CopyParams only when the source has at least as many layers as the target.
    QVXMParams small(2);
    small.CopyParams(&source);
    EXPECT_EQ(small.count(), 2);
    EXPECT_TRUE(small.crop->bFlipY);
}

// Four of the five background values are copied. bgm_iBG is left out, so the target still has its
// default of 90 and not the source's 5.
TEST(QVXMParams, BackgroundMaskValues)
{
    QVXMParams source(1);
    source.params[0].bgm_iTolerance = 1;
    source.params[0].bgm_iMaskParamA = 2;
    source.params[0].bgm_iExposure = 3;
    source.params[0].bgm_iMaskParamB = 4;
    source.params[0].bgm_iBG = 5;

    QVXMParams target(4);
    target.CopyJobBGMaskParams(&source);
    // A null source is ignored and leaves the values just copied in place.
    target.CopyJobBGMaskParams(nullptr);
    EXPECT_EQ(target.params[0].bgm_iTolerance, 1);
    EXPECT_EQ(target.params[0].bgm_iMaskParamA, 2);
    EXPECT_EQ(target.params[0].bgm_iExposure, 3);
    EXPECT_EQ(target.params[0].bgm_iMaskParamB, 4);
    EXPECT_EQ(target.params[0].bgm_iBG, 90);
}

// Layers and masks are swapped separately, so moving a layer together with its mask takes both
// calls. Swapping an index with itself has to leave the element intact.
TEST(QVXMParams, Swaps)
{
    QVXMParams s(4);
    s.params[1].iTeeth = 11;
    s.params[2].iTeeth = 22;
    s.masks[1].type = 2;
    s.masks[2].radius = 0.75f;

    QVXMParams before(&s);
    s.swapParams(1, 1);
    s.swapMasks(2, 2);
    EXPECT_TRUE(sameBytes(s.params[1], before.params[1]));
    EXPECT_EQ(std::memcmp(&s.masks[2], &before.masks[2], sizeof(VXMMask)), 0);

    s.swapParams(1, 2);
    EXPECT_EQ(s.params[1].iTeeth, 22);
    EXPECT_EQ(s.params[2].iTeeth, 11);
    EXPECT_EQ(s.masks[1].type, 2u); // masks stay

    s.swapMasks(1, 2);
    EXPECT_EQ(s.masks[1].radius, 0.75f);
    EXPECT_EQ(s.masks[2].type, 2u);
}
