/*
 * Checks the helpers that scale a parameter record by one overall strength, tell whether a group
 * or face data is in use, convert GUIDs to and from text, and sort a value into a named bucket.
 * Most tests build a record that is zeroed or has its scaled members at middle levels, pass it
 * through one helper and compare the result with values worked out by hand. The scaling also
 * depends on the process-wide product id, so the fixture sets that id before each test.
 */
#include "ParamHelpers.h"

#include "Environment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Clearing the bytes turns all switches off and sets all levels to 0, so a test sets only the
// members it is about. It also starts the padding at a known value, which matters to the
// whole-record memcmp in NeutralStrengthKeepsTheBaseRecord.
VXMParams zeroParams()
{
    VXMParams p;
    std::memset(&p, 0, sizeof(p));
    return p;
}

// A base record with every scaled member at a middle value.
VXMParams strengthParams()
{
    VXMParams p = zeroParams();
    p.fTintScale = 0.5f;
    p.iTCC = 50;
    p.iStrength = 60;
    p.fContrast = 0.5f;
    p.shrp_scal_1 = 1.0f;
    p.fSkinToneScale = 0.5f;
    // The two noise members do not start at 0. Over the strength range the first runs from -30 up
    // to 30, while the second runs downward from 5 to -5.
    p.noiseStrength = 10;
    p.noiseDetail = 2;
    p.iSkinDepth = 40;
    p.iFlawraSmooth = 40;
    p.iTeeth = 40;
    p.iFaceslim = 40;
    p.iEyeenh = 40;
    p.iEyeenl = 40;
    p.iEyecirc = 40;
    p.iCatchlight = 40;
    p.iBlemish = 40;
    p.iDeflash = 40;
    p.iSkinToning = 40;
    p.iBlush = 40;
    p.iLipSharpen = 40;
    p.iBlackEnhance = 10;
    p.iHighlightPreservation = 40;
    p.iFidelity = 40;
    p.iLightDiffusion = 40;
    p.iBuiltinInLutSky = 40;
    p.iBuiltinInLutFoliageGreen = 40;
    p.iBuiltinInLutFoliageBrown = 40;
    p.iFinishPositiveContrast = 40;
    p.iLocalContrast = 20;
    p.iOutLUTstrength = 77; // not a strength member: never scaled
    return p;
}

// The strength runs from 0 to 200 with 100 as neutral. With the default offset of 0 the value is
// used as it stands.
UberSettings settingsWith(int value, int offset = 0)
{
    UberSettings s;
    s.params = strengthParams();
    s.value = value;
    s.offset = offset;
    return s;
}

// SetUp runs before each test, so the other product id that ProductBuildKeepsFaceLevels sets
// cannot leak into the tests after it.
class ParamHelpers : public ::testing::Test {
protected:
    void SetUp() override { Environment::setProductId("Vexmoor Deskline v3"); }
};

// An unknown name and a null name both fall back to 100. A misspelt name therefore goes unnoticed:
// "istrength" gets 100 where "iStrength" has 150. The whole numbers used here are exact in a
// float, so plain equality is enough.
TEST_F(ParamHelpers, ParamMaxIsExactAndCaseSensitive)
{
    EXPECT_EQ(paramMax("iStrength"), 150.0f);
    EXPECT_EQ(paramMax("iSkinDepth"), 200.0f);
    EXPECT_EQ(paramMax("iLocalContrast"), 50.0f);
    EXPECT_EQ(paramMax("istrength"), 100.0f);
    EXPECT_EQ(paramMax("iTeeth"), 100.0f);
    EXPECT_EQ(paramMax(nullptr), 100.0f);
}

// The offset moves the neutral point to 100 + offset, while the ends stay at 0 and 200 and the
// stretch on either side is rescaled to fit. With offset 20 the neutral point is 120, so 150 lies
// 30 of 80 steps above it: 100 + 37.5, truncated to 137. At the extreme offsets both ends still
// hold: 200 with offset 100 gives 200, and 0 with offset -100 gives 0.
TEST_F(ParamHelpers, UberWithOffset)
{
    struct Case {
        int value, offset, expected;
    };
    const Case cases[] = {
        { 100, 0, 100 }, { 0, 37, 0 },    { 200, 37, 200 }, { 0, -99, 0 },  { 200, 99, 200 },
        { 137, 37, 100 }, { 50, -50, 100 }, { 150, 20, 137 }, { 200, 100, 200 }, { 1, 100, 0 },
        { 199, 100, 100 }, { 0, -100, 0 }, { 2, -100, 100 }, { 200, -100, 200 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(uberWithOffset(c.value, c.offset), c.expected) << c.value << " offset " << c.offset;
}

// Strength 100 must change no byte, unscaled members included. The three switches are on because
// at other strengths this combination clears ASSOn, and neutral has to leave even that alone.
TEST_F(ParamHelpers, NeutralStrengthKeepsTheBaseRecord)
{
    UberSettings s = settingsWith(100);
    s.params.ASSOn = true;
    s.params.bGroupTone = true;
    s.params.exposureOn = true;
    const VXMParams out = uberParams(s);
    EXPECT_EQ(std::memcmp(&out, &s.params, sizeof(out)), 0);
}

// Zero strength means the low end of a member's range, which is 0 for the levels but -30 and 5 for
// the two noise members. The output look strength keeps its 77 because it takes no part in the
// scaling.
TEST_F(ParamHelpers, ZeroStrengthEmptiesEveryScaledMember)
{
    const VXMParams out = uberParams(settingsWith(0));
    EXPECT_EQ(out.fTintScale, 0.0f);
    EXPECT_EQ(out.iTCC, 0);
    EXPECT_EQ(out.iStrength, 0);
    EXPECT_EQ(out.shrp_scal_1, 0.0f);
    EXPECT_EQ(out.iSkinDepth, 0);
    EXPECT_EQ(out.iLipSharpen, 0);
    EXPECT_EQ(out.iBlackEnhance, 0);
    EXPECT_EQ(out.iLocalContrast, 0);
    EXPECT_EQ(out.noiseStrength, -30);
    EXPECT_EQ(out.noiseDetail, 5);
    EXPECT_EQ(out.iOutLUTstrength, 77);
}

// At 200 a member lands on its own maximum whatever its base level was, so iSkinDepth goes from 40
// to 200 and iTeeth from 40 to 100. The float members are compared with a tolerance of a few units
// in the last place, since they come out of an interpolation.
TEST_F(ParamHelpers, FullStrengthReachesEveryMaximum)
{
    const VXMParams out = uberParams(settingsWith(200));
    EXPECT_FLOAT_EQ(out.fTintScale, 1.5f);
    EXPECT_EQ(out.iTCC, 200);
    EXPECT_EQ(out.iStrength, 150);
    EXPECT_FLOAT_EQ(out.fContrast, 1.0f);
    EXPECT_FLOAT_EQ(out.shrp_scal_1, 2.0f);
    EXPECT_EQ(out.iSkinDepth, 200);
    EXPECT_EQ(out.iTeeth, 100);
    EXPECT_EQ(out.iBlackEnhance, 25);
    EXPECT_EQ(out.iFinishPositiveContrast, 200);
    EXPECT_EQ(out.iLocalContrast, 50);
    EXPECT_EQ(out.noiseStrength, 30);
    EXPECT_EQ(out.noiseDetail, -5);
}

// Both strengths lie halfway between neutral and an end. Of the five results only the noise detail
// has a fraction, so it alone tells truncating from rounding, which would give 4.
TEST_F(ParamHelpers, HalfwayValuesAreTruncated)
{
    // u = 50: 60 + (150 - 60) * 50 / 100 = 105; 50 + 150 * 0.5 = 125.
    const VXMParams up = uberParams(settingsWith(150));
    EXPECT_EQ(up.iStrength, 105);
    EXPECT_EQ(up.iTCC, 125);
    // u = -50: 40 * 50 / 100 = 20; noise strength -30 + 40 * 0.5 = -10.
    const VXMParams down = uberParams(settingsWith(50));
    EXPECT_EQ(down.iTeeth, 20);
    EXPECT_EQ(down.noiseStrength, -10);
    // w = 50 for the detail offset: 2 + (5 - 2) * 0.5 = 3.5, truncated.
    EXPECT_EQ(down.noiseDetail, 3);
}

// Scaling drops ASSOn only when the tone group and the exposure switch are both on; either one
// alone leaves it set. The strength is 120 because a neutral 100 returns the record unchanged and
// would hide the effect.
TEST_F(ParamHelpers, AutomaticStrengthClearedOnlyWithToneAndExposure)
{
    struct Case {
        bool tone, exposure, assoAfter;
    };
    const Case cases[] = { { true, true, false }, { true, false, true }, { false, true, true } };
    for (const Case& c : cases) {
        UberSettings s = settingsWith(120);
        s.params.ASSOn = true;
        s.params.bGroupTone = c.tone;
        s.params.exposureOn = c.exposure;
        // The message prints the two switches as digits, so "10" means tone on and exposure off.
        EXPECT_EQ(uberParams(s).ASSOn, c.assoAfter) << c.tone << c.exposure;
    }
}

// With this product id the three face levels checked here stay at their base of 40 even at
// strength 0, while iStrength is still scaled down to 0. The id has to be set before uberParams is
// called, because it decides which members are scaled.
TEST_F(ParamHelpers, ProductBuildKeepsFaceLevels)
{
    Environment::setProductId("Lumvane Photo");
    const VXMParams out = uberParams(settingsWith(0));
    EXPECT_EQ(out.iSkinDepth, 40);
    EXPECT_EQ(out.iFlawraSmooth, 40);
    EXPECT_EQ(out.iLipSharpen, 40);
    EXPECT_EQ(out.iStrength, 0);
}

// A face level asks for faces only when its group, its switch and a level above 0 come together.
// The test takes away one condition at a time, first the level and then the group.
TEST_F(ParamHelpers, DependsOnFacelist)
{
    VXMParams p = zeroParams();
    p.bGroupSkin = p.bGroupMakeup = p.bGroupFace = p.bGroupEyes = true;
    p.fbSmoothOn = p.fbSkinToningOn = p.fbBlushOn = p.fbTeethOn = p.fbEyeEnhanceOn = p.fbBlemishOn = true;
    EXPECT_FALSE(dependsOnFacelist(&p)) << "switches on, every level 0";

    // One level above 0 is enough, since the face group and the teeth switch are already on.
    p.iTeeth = 5;
    EXPECT_TRUE(dependsOnFacelist(&p));
    p.bGroupFace = false;
    EXPECT_FALSE(dependsOnFacelist(&p)) << "a face level counts only with its group on";

    VXMParams mascara = zeroParams();
    mascara.bMascara = true;
    mascara.iMascara = 1;
    EXPECT_TRUE(dependsOnFacelist(&mascara)) << "make-up pairs need no group switch";
}

// A group's state is worked out from its members and not from its own bGroup switch, as the
// QuickCorrect case with only that switch set shows. Red eye counts at 1 but not at 2, a negative
// shift counts like a positive one, and a group name in the wrong case is not on.
TEST_F(ParamHelpers, GroupIsOn)
{
    struct Case {
        const char* group;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(VXMParams&);
        bool expected;
    };
    const Case cases[] = {
        { "Tone", [](VXMParams& p) { p.bLocalContrast = true; }, true },
        { "Tone", [](VXMParams& p) { p.skinDepthOn = true; }, false },
        { "Color", [](VXMParams& p) { p.bBuiltinInLutFoliage = true; }, true },
        { "Details", [](VXMParams& p) { p.noiseRemovalOn = true; }, true },
        { "Face", [](VXMParams& p) { p.fbLipSharpOn = true; }, true },
        { "Eyes", [](VXMParams& p) { p.redeye = 1; }, true },
        { "Eyes", [](VXMParams& p) { p.redeye = 2; }, false },
        { "Skin", [](VXMParams& p) { p.fbDeflashOn = true; }, true },
        { "Skin", [](VXMParams& p) { p.skinToneCorrectionOn = true; }, false },
        { "Makeup", [](VXMParams& p) { p.fbBlushOn = true; }, true },
        { "Looks", [](VXMParams& p) { p.boutLUT = true; }, true },
        { "Looks", [](VXMParams& p) { p.binLUT = true; }, false },
        { "Preprocess", [](VXMParams& p) { p.binLUT = true; }, true },
        { "QuickCorrect", [](VXMParams& p) { p.iDeltaB = -3; }, true },
        { "QuickCorrect", [](VXMParams& p) { p.bGroupQuickCorrect = true; }, false },
        // Skin tone counts as on whenever the automatic skin tone is off.
        { "Skintone", [](VXMParams&) {}, true },
        { "Skintone", [](VXMParams& p) { p.bSkintoneAuto = true; }, false },
        { "Skintone", [](VXMParams& p) { p.bSkintoneAuto = true; p.iSkintoneStrengthLut = 4; }, true },
        { "tone", [](VXMParams& p) { p.exposureOn = true; }, false },
    };
    for (const Case& c : cases) {
        // A fresh zeroed record for each case keeps the members set by one case out of the next.
        VXMParams p = zeroParams();
        c.set(p);
        EXPECT_EQ(groupIsOn(c.group, &p), c.expected) << c.group;
    }
}

// Sixteen bytes become 32 lower-case digits, two per byte with leading zeros kept. Reading accepts
// either case and ignores what follows the 32nd digit, but a text that is too short gives the zero
// GUID and not a partly filled one.
TEST_F(ParamHelpers, GuidText)
{
    EXPECT_EQ(stringFromGuid(zeroGuid()), std::string(32, '0'));

    VXM_GUID g;
    // The bytes step by 17 so that both digits change each time: 10 is 0a and 27 is 1b. The last
    // one, 265, wraps to 9 and gives 09, so a single-digit byte stands at both ends.
    for (int i = 0; i < 16; ++i)
        g.data[i] = uint8_t(i * 17 + 10);
    const std::string text = stringFromGuid(g);
    EXPECT_EQ(text, "0a1b2c3d4e5f708192a3b4c5d6e7f809");
    EXPECT_TRUE(guidFromString(text) == g);

    std::string upper = text;
    for (char& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(guidFromString(upper) == g);
    EXPECT_TRUE(guidFromString(text + "trailing") == g);

    EXPECT_TRUE(guidFromString("") == zeroGuid());
    EXPECT_TRUE(guidFromString("zz") == zeroGuid());
    EXPECT_TRUE(guidFromString(text.substr(0, 30)) == zeroGuid()) << "fifteen fields";
}

// The bucket follows from value / maximum with limits at 0.33, 0.67 and 1. For a maximum of 150,
// 49 gives 0.327 and "1-32", 50 gives 0.333 and "33-66", and 101 gives 0.673 and "67-99". Values
// above the maximum stay in "100", a negative value falls in the lowest bucket, and exactly 0 or a
// disabled setting is "off".
TEST_F(ParamHelpers, BucketFromValue)
{
    struct Case {
        float value;
        bool enabled;
        float maximum;
        const char* expected;
    };
    const Case cases[] = {
        { 49.0f, true, 150.0f, "1-32" },
        { 50.0f, true, 150.0f, "33-66" },
        { 100.0f, true, 150.0f, "33-66" },
        { 101.0f, true, 150.0f, "67-99" },
        { 149.0f, true, 150.0f, "67-99" },
        { 150.0f, true, 150.0f, "100" },
        { 300.0f, true, 150.0f, "100" },
        { -20.0f, true, 150.0f, "1-32" },
        { 0.0f, true, 150.0f, "off" },
        { 10.0f, false, 150.0f, "off" },
        { 25.0f, true, 50.0f, "33-66" },
        // 33 / 100 in single precision lies just above 0.33.
        { 33.0f, true, 100.0f, "33-66" },
        { 32.999996f, true, 100.0f, "1-32" },
        // 1.005 / 1.5 is 0.6699999... in double precision but rounds to
        // 0.67000002 in single precision: the single-precision quotient counts.
        { 1.005f, true, 1.5f, "67-99" },
        { 1.004f, true, 1.5f, "33-66" },
        { 0.99999994f, true, 1.0f, "67-99" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(getBucketFromValue(c.value, c.enabled, c.maximum), c.expected)
            << c.value << " of " << c.maximum << (c.enabled ? "" : " (not enabled)");
}

} // namespace
