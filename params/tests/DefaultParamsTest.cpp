/*
 * Fills records under different product ids and checks them against literal tables, member by
 * member, and against each other byte by byte. The product id is shared state that selects the set
 * of defaults, and the helper that sets it does not put it back; the fixture does so after each
 * test. The fixture also resets the hue centres beforehand, so that centres changed by another
 * test cannot shift the expected ramps.
 */
#include "DefaultParams.h"

#include "Environment.h"
#include "HueRamp.h"
#include "ParamHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Leaves the given id set after returning, so later calls that depend on the edition follow it.
// The record is returned by value and is not affected by a later change of id.
VXMParams withProduct(const char* id)
{
    Environment::setProductId(id);
    VXMParams p;
    // Filled with a non-zero pattern so that a member the initializer fails to write shows up as
    // garbage, even where the expected value is 0.
    std::memset(&p, 0xAB, sizeof(p));
    DefaultParams::initializeDefaultParams(&p);
    return p;
}

// The getter widens each member to double, which lets one table hold switches, integers, floats
// and colours. A 32-bit colour fits into a double exactly.
struct ValueCase {
    const char* member;
    std::function<double(const VXMParams&)> get;
    double engineBrand;
    double product;
};

// The member name becomes the failure text. Expected values of float members need the f suffix
// unless they are exact in binary: 0.2f widens to about 0.200000003, which EXPECT_DOUBLE_EQ does
// not accept as 0.2, while 0.5 and 0.375 are the same either way.
#define VALUE(m, e, l) { #m, [](const VXMParams& p) { return double(p.m); }, double(e), double(l) }

// The first number is for the engine brand, the second for the product edition: iEyeenl is 50 in
// one and 5 in the other. A changed default has to be changed here in the column of its edition.
const ValueCase kValues[] = {
    VALUE(ASSOn, 1, 1), VALUE(tintMethod, 1, 1), VALUE(fTintScale, 0.0, 0.375), VALUE(exposureOn, 1, 1),
    VALUE(governor, 50, 50), VALUE(iStrength, 100, 100), VALUE(contrastOn, 1, 1),
    VALUE(fContrast, 0.5f, 0.2f), VALUE(sharpenOn, 1, 1), VALUE(shrp_scal_1, 0.5f, 0.4f),
    VALUE(fSkinToneScale, 1.0f, 0.4f), VALUE(noiseRemovalOn, 1, 1), VALUE(iNoiseSensitivity, -1, -1),
    VALUE(redeye, 1, 1), VALUE(pcOpacity, 100, 100), VALUE(contrastMode, 0, 1), VALUE(iSkinDepth, 100, 100),
    VALUE(skinDepthBias, 2, 5), VALUE(fbSmoothOn, 1, 1), VALUE(iFlawraSmooth, 50, 25),
    VALUE(fbSmoothMode, 1, 1), VALUE(iTeeth, 50, 25), VALUE(iFaceslim, 50, 25), VALUE(iEyeenh, 50, 50),
    VALUE(iEyeenl, 50, 5), VALUE(iEyecirc, 50, 35), VALUE(iCatchlight, 50, 35), VALUE(iBlemish, 50, 25),
    VALUE(iDeflash, 50, 25), VALUE(fbCatchlightMode, 1, 1), VALUE(fbSmoothType, 1, 1),
    VALUE(iSkinToning, 50, 25), VALUE(fbSkinToningMode, 1, 1), VALUE(fbSkinToningType, 2, 2),
    VALUE(iBlush, 50, 50), VALUE(iLipSharpen, 50, 25), VALUE(fbLipSharpType, 1, 1),
    VALUE(iDynamicRangeMode, 1, 1), VALUE(iOutLUTstrength, 100, 100), VALUE(iInLUTstrength, 100, 50),
    VALUE(colorSkinToning, 0xFFF5BCA9u, 0xFF7D4040u), VALUE(colorBlush, 0xFFFD7171u, 0xFF7D4040u),
    VALUE(iBlackEnhance, 12, 12), VALUE(iMascara, 50, 50), VALUE(iEyeshadow, 50, 50),
    VALUE(iEyeliner, 50, 50), VALUE(iLipstick, 50, 50), VALUE(iLipliner, 50, 50), VALUE(iMascaraStyle, 1, 1),
    VALUE(iMascaraStyle2, 1, 1), VALUE(iEyeshadowStyle, 1, 1), VALUE(iEyelinerStyle, 1, 1),
    VALUE(colorEyeshadow3, 0xFFFACBACu, 0xFFFACBACu), VALUE(colorEyeshadow2, 0xFFFF8284u, 0xFFFF8284u),
    VALUE(colorEyeshadow1, 0xFF401F1Au, 0xFF401F1Au), VALUE(colorLipstick, 0xFFFF5655u, 0xFFFF5655u),
    VALUE(colorLipliner, 0xFF960000u, 0xFF960000u), VALUE(bFAE, 1, 1), VALUE(iBuiltinOutLutVibrancy, 10, 10),
    VALUE(iBuiltinInLutSky, 50, 0), VALUE(iNeutralDensity, 70, 70), VALUE(iBuiltinInLutFoliageGreen, 10, 10),
    VALUE(iBuiltinInLutFoliageBrown, 10, 10), VALUE(iLightDiffusion, 50, 10), VALUE(iFidelity, 50, 15),
    VALUE(bgm_iBG, 90, 90), VALUE(bgm_iFG, 20, 20), VALUE(bgm_iTolerance, 8, 8),
    VALUE(bgm_iMaskParamA, 32, 32), VALUE(bgm_iMaskParamB, 100, 100), VALUE(iHighlightPreservation, 50, 50),
    VALUE(iLocalContrast, 20, 10), VALUE(iDynamic, 80, 50), VALUE(iDynamicWB, 100, 50),
    VALUE(iDarkSkin, 0, 20), VALUE(fSharpenRadius, 1.0, 1.0), VALUE(iPCVersion, 6, 6),
    VALUE(iSkintoneAutoStrength, 0, 20), VALUE(dp2_fGamma, 1.0, 1.0),
    // Notable zeros: no group, look or optional switch is on in a new record.
    VALUE(bGroupTone, 0, 0), VALUE(bGroupColor, 0, 0), VALUE(bGroupFinishing, 0, 0),
    VALUE(bGroupSkintone, 0, 0), VALUE(bGroupSelectiveColor, 0, 0), VALUE(binLUT, 0, 0), VALUE(boutLUT, 0, 0),
    VALUE(bBuiltinInLutFoliage, 0, 0), VALUE(bDynamic, 0, 0), VALUE(bSkintoneAuto, 0, 0),
    VALUE(dp2_bEnable, 0, 0), VALUE(bMascara, 0, 0), VALUE(bFinishTemp, 0, 0), VALUE(bgm_bApply, 0, 0),
    VALUE(tintOn, 0, 0), VALUE(iTCC, 0, 0), VALUE(aggressive, 0, 0),
};

// Four hues in degrees, in order around the colour circle, so a ramp that crosses 0 has smaller
// numbers after larger ones.
struct Ramp {
    int r, a, m, p;
};

// Neighbouring corners lie 15 degrees apart. In the first row the ramp rises from 337 to 352,
// stays full through 0 to 7 and falls off at 22.
const Ramp kEngineBrandRamps[8] = { { 337, 352, 7, 22 },    { 357, 12, 27, 42 },   { 37, 52, 67, 82 },
                                    { 97, 112, 127, 142 },  { 157, 172, 187, 202 }, { 217, 232, 247, 262 },
                                    { 257, 272, 287, 302 }, { 297, 312, 327, 342 } };
// The last three entries repeat the ramp around 300, so this edition has only six different ramps
// although the record still holds eight entries. HueRampTest expects the same four numbers for
// index 6 of the product edition.
const Ramp kProductRamps[8] = { { 337, 352, 7, 22 },    { 37, 52, 67, 82 },     { 97, 112, 127, 142 },
                                { 157, 172, 187, 202 }, { 217, 232, 247, 262 }, { 277, 292, 307, 322 },
                                { 277, 292, 307, 322 }, { 277, 292, 307, 322 } };

// Also requires zero H, S and L in each entry: a new record carries the ramps but shifts no
// colour.
void expectRamps(const VXMParams& p, const Ramp* ramps, const char* edition)
{
    for (int i = 0; i < 8; ++i) {
        const VXMP_SELECTIVECOLOR& c = p.selectiveColor[i];
        EXPECT_EQ(c.r, ramps[i].r) << edition << " entry " << i;
        EXPECT_EQ(c.a, ramps[i].a) << edition << " entry " << i;
        EXPECT_EQ(c.m, ramps[i].m) << edition << " entry " << i;
        EXPECT_EQ(c.p, ramps[i].p) << edition << " entry " << i;
        EXPECT_EQ(c.H, 0);
        EXPECT_EQ(c.S, 0);
        EXPECT_EQ(c.L, 0);
    }
}

class DefaultParamsTest : public ::testing::Test {
protected:
    void SetUp() override { HueRamp::resetCenters(); }
    // Needed because the tests end with whatever id they set last, which would otherwise carry
    // over into the next test.
    void TearDown() override { Environment::setProductId("Vexmoor Deskline v3"); }
};

} // namespace

TEST_F(DefaultParamsTest, BothEditions)
{
    const VXMParams engineBrand = withProduct("Vexmoor Deskline v3");
    const VXMParams product = withProduct("Lumvane Photo");
    for (const ValueCase& c : kValues) {
        EXPECT_DOUBLE_EQ(c.get(engineBrand), c.engineBrand) << c.member;
        EXPECT_DOUBLE_EQ(c.get(product), c.product) << c.member;
    }
    expectRamps(engineBrand, kEngineBrandRamps, "engine brand");
    expectRamps(product, kProductRamps, "product");

    // GUIDs do not fit the double-valued table and are checked here for both editions. The two
    // foliage GUIDs are filled in although bBuiltinInLutFoliage is off in a new record.
    for (const VXMParams* p : { &engineBrand, &product }) {
        EXPECT_EQ(p->inLUT, zeroGuid());
        EXPECT_EQ(p->outLUT, zeroGuid());
        EXPECT_EQ(p->guidBuiltinInlutSky, zeroGuid());
        EXPECT_EQ(stringFromGuid(p->guidBuiltinInlutFoliageGreen), "7215dd55be396c262099798f7d37f084");
        EXPECT_EQ(stringFromGuid(p->guidBuiltinInlutFoliageBrown), "a5dc5b180d3e730407cdf780dd7e3a8c");
    }
}

// A sibling name, a lower-case spelling and another engine-brand id must all fall back to the
// engine-brand set. Two members that differ between the sets, 0 against 0.375 and 50 against 5,
// are enough to tell which one was used.
TEST_F(DefaultParamsTest, ProductSetNeedsTheExactProductId)
{
    for (const char* id : { "Lumvane Manager", "lumvane photo", "Vexmoor Benchline v3" }) {
        const VXMParams p = withProduct(id);
        EXPECT_EQ(p.fTintScale, 0.0f) << id;
        EXPECT_EQ(p.iEyeenl, 50) << id;
    }
    // The id left by the loop selects the engine-brand set, so 0.375 here shows that the explicit
    // call ignores the current id.
    VXMParams explicitProduct;
    DefaultParams::initializeDefaultLumvaneParams(&explicitProduct);
    EXPECT_EQ(explicitProduct.fTintScale, 0.375f);
}

TEST_F(DefaultParamsTest, RecordsAreZeroedFirst)
{
    // Padding included: two records filled over different garbage are
    // byte-identical.
    VXMParams a, b;
    std::memset(&a, 0x11, sizeof(a));
    std::memset(&b, 0xEE, sizeof(b));
    DefaultParams::initializeDefaultParams(&a);
    DefaultParams::initializeDefaultParams(&b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);

    VXMParams empty;
    std::memset(&empty, 0x5A, sizeof(empty));
    // An empty record is all zero bytes except pcOpacity. Its iPCVersion stays 0, whereas a
    // default record carries 6.
    DefaultParams::initializeEmptyParams(&empty);
    VXMParams expected;
    std::memset(&expected, 0, sizeof(expected));
    expected.pcOpacity = 100;
    EXPECT_EQ(std::memcmp(&empty, &expected, sizeof(empty)), 0);
    EXPECT_EQ(empty.iPCVersion, 0);

    // The returned record belongs to the caller, who must delete it. It matches a because both
    // were made under the same product id.
    VXMParams* made = DefaultParams::defaultParams();
    EXPECT_EQ(std::memcmp(made, &a, sizeof(a)), 0);
    delete made;
}

TEST_F(DefaultParamsTest, GlobalDefaultsAreTheEngineBrandSet)
{
    const VXMParams engineBrand = withProduct("Vexmoor Deskline v3");
    // Switched to the product edition before the global is read, to show that the global does not
    // follow the current id: iLightDiffusion would be 10 in the product set.
    Environment::setProductId("Lumvane Photo");
    EXPECT_EQ(VXM::DEFAULT_PARAMS.iLightDiffusion, 50);
    EXPECT_EQ(std::memcmp(&VXM::DEFAULT_PARAMS, &engineBrand, sizeof(engineBrand)), 0);
}

TEST_F(DefaultParamsTest, RawDefaults)
{
    const QSharedPointer<VXMRAWParams> raw = DefaultParams::defaultRawParams();
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->bUseRawParams);
    EXPECT_TRUE(raw->bLensCorrection);
    EXPECT_EQ(raw->dBlacks, 0.0);
    EXPECT_TRUE(raw->bExposure);
    EXPECT_EQ(raw->fExposure, 0.0f);
    EXPECT_TRUE(raw->bHighlights);
    EXPECT_EQ(raw->iHighlights, 0);
    EXPECT_EQ(raw->iHighlightRange, 25);
    EXPECT_TRUE(raw->bFillLight);
    EXPECT_EQ(raw->dFillLight, 0.0);
    EXPECT_EQ(raw->dFillRange, 0.25);
    EXPECT_EQ(raw->iRawContrast, 0);
    EXPECT_EQ(raw->iRawSharpen, 3);
    EXPECT_TRUE(raw->bWhiteBalance);
    EXPECT_EQ(raw->iWhiteBalance, 0);
    EXPECT_EQ(raw->iRawProfile, 1);
    EXPECT_EQ(raw->iCustomWB1, 0);
    EXPECT_EQ(raw->iCustomWB2, 0);
    EXPECT_EQ(raw->iTint, 0);
    EXPECT_EQ(raw->iTemperature, 6500);
    EXPECT_EQ(raw->iOutputDepth, 0);
    EXPECT_FALSE(raw->bPreviewQuality);
    // The embedded correction record is expected to be all zero, not filled with correction
    // defaults, so even its pcOpacity is 0 here.
    VXMParams zero;
    std::memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(std::memcmp(&raw->params, &zero, sizeof(zero)), 0);

    // Writing the defaults leaves the embedded record alone.
    raw->params.iStrength = 77;
    raw->iTemperature = 3000;
    DefaultParams::initializeDefaultRawParams(raw);
    EXPECT_EQ(raw->iTemperature, 6500);
    EXPECT_EQ(raw->params.iStrength, 77);
    // A null pointer must be accepted; the test only requires that the call returns.
    DefaultParams::initializeDefaultRawParams(QSharedPointer<VXMRAWParams>());

    ASSERT_TRUE(VXM::DEFAULT_RAW_PARAMS);
    EXPECT_EQ(VXM::DEFAULT_RAW_PARAMS->iTemperature, 6500);
}
