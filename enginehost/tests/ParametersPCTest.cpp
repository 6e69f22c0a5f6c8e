/*
 * Checks how a ParametersPC set takes its values from a VXMParams record, writes them back,
 * compares, scales and reports the work they call for. FromVXMParams applies the record's group
 * switches, and the kGates table walks through them with records built by recordWithGroupsOn. A
 * new set is fresh and compares unequal, so the equality tests ask a set made by CopyParams or by
 * the constructor that takes a source. The later tests cover CopyWithUberStrength and its formula,
 * the queries for pending work, DisableUnsupported and the text form of GUIDs.
 */
#include "ParametersPC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// A record as this system makes them: zero bytes, every group on, version 6.
VXMParams recordWithGroupsOn(int version = 6)
{
    VXMParams p;
    // All bytes start at zero, so members are off and a test switches on just what it examines.
    std::memset(&p, 0, sizeof(p));
    p.bGroupTone = p.bGroupColor = p.bGroupDetails = p.bGroupFace = p.bGroupEyes = true;
    p.bGroupSkin = p.bGroupMakeup = p.bGroupLooks = p.bGroupPreprocess = p.bGroupQuickCorrect = true;
    p.bGroupFinishing = p.bGroupSkintone = p.bGroupSelectiveColor = true;
    // The version decides which group governs some members, so gate cases pass 5 where they need
    // the older rule.
    p.iPCVersion = version;
    return p;
}

// Any GUID other than zero would do; the zero GUID counts as no look at all.
VXM_GUID someGuid()
{
    return ParametersPC::guidFromString("0123456789abcdef0123456789abcdef");
}

// One row of kGates. memberOn looks at the converted set, not at the record, and compares with the
// exact value where the row sets a number or a GUID.
struct GateCase {
    // Printed with a failure; the part after the slash names the switch that gates the member.
    const char* name;
    int version;
    std::function<void(VXMParams&)> setMember; // switches the member on
    // Clears one switch and leaves the member set in the record, so that the gate alone can turn
    // it off.
    std::function<void(VXMParams&)> clearGroup;
    std::function<bool(const ParametersPC&)> memberOn;
};

// A newly gated member needs one row here. skinDepthOn and skinToneCorrectionOn have two, because
// their group changed with version 6. Looks need a switch and a GUID, so those rows set both. The
// row for iSkintoneStrengthExposure clears bSkintone instead of a group, since that switch gates
// the strength as well.
const GateCase kGates[] = {
    { "exposureOn/Tone", 6, [](VXMParams& p) { p.exposureOn = true; }, [](VXMParams& p) { p.bGroupTone = false; },
        [](const ParametersPC& s) { return s.exposureOn != 0; } },
    { "contrastOn/Tone", 6, [](VXMParams& p) { p.contrastOn = true; }, [](VXMParams& p) { p.bGroupTone = false; },
        [](const ParametersPC& s) { return s.contrastOn != 0; } },
    { "lightDiffusionOn/Tone", 6, [](VXMParams& p) { p.lightDiffusionOn = true; },
        [](VXMParams& p) { p.bGroupTone = false; }, [](const ParametersPC& s) { return s.lightDiffusionOn != 0; } },
    { "iFinishPositiveContrast/Tone", 6, [](VXMParams& p) { p.iFinishPositiveContrast = 30; },
        [](VXMParams& p) { p.bGroupTone = false; },
        [](const ParametersPC& s) { return s.iFinishPositiveContrast == 30; } },
    { "bLocalContrast/Tone", 6, [](VXMParams& p) { p.bLocalContrast = true; },
        [](VXMParams& p) { p.bGroupTone = false; }, [](const ParametersPC& s) { return s.bLocalContrast; } },
    { "bToneWhitePoint/Tone", 6, [](VXMParams& p) { p.bToneWhitePoint = true; },
        [](VXMParams& p) { p.bGroupTone = false; }, [](const ParametersPC& s) { return s.bToneWhitePoint; } },
    { "skinDepthOn/Tone v5", 5, [](VXMParams& p) { p.skinDepthOn = true; },
        [](VXMParams& p) { p.bGroupTone = false; }, [](const ParametersPC& s) { return s.skinDepthOn; } },
    { "skinDepthOn/Skintone v6", 6, [](VXMParams& p) { p.skinDepthOn = true; },
        [](VXMParams& p) { p.bGroupSkintone = false; }, [](const ParametersPC& s) { return s.skinDepthOn; } },
    { "skinToneCorrectionOn/Skin v5", 5, [](VXMParams& p) { p.skinToneCorrectionOn = true; },
        [](VXMParams& p) { p.bGroupSkin = false; },
        [](const ParametersPC& s) { return s.skinToneCorrectionOn != 0; } },
    { "skinToneCorrectionOn/Skintone v6", 6, [](VXMParams& p) { p.skinToneCorrectionOn = true; },
        [](VXMParams& p) { p.bGroupSkintone = false; },
        [](const ParametersPC& s) { return s.skinToneCorrectionOn != 0; } },
    { "tintOn/Color", 6, [](VXMParams& p) { p.tintOn = true; }, [](VXMParams& p) { p.bGroupColor = false; },
        [](const ParametersPC& s) { return s.tintOn != 0; } },
    { "TCCOn/Color", 6, [](VXMParams& p) { p.TCCOn = true; }, [](VXMParams& p) { p.bGroupColor = false; },
        [](const ParametersPC& s) { return s.TCCOn != 0; } },
    { "bBuiltinInLutSky/Color", 6, [](VXMParams& p) { p.bBuiltinInLutSky = true; },
        [](VXMParams& p) { p.bGroupColor = false; }, [](const ParametersPC& s) { return s.bBuiltinInLutSky; } },
    { "sharpenOn/Details", 6, [](VXMParams& p) { p.sharpenOn = true; }, [](VXMParams& p) { p.bGroupDetails = false; },
        [](const ParametersPC& s) { return s.sharpenOn != 0; } },
    { "noiseRemovalOn/Details", 6, [](VXMParams& p) { p.noiseRemovalOn = true; },
        [](VXMParams& p) { p.bGroupDetails = false; }, [](const ParametersPC& s) { return s.noiseRemovalOn != 0; } },
    { "fbTeethOn/Face", 6, [](VXMParams& p) { p.fbTeethOn = true; }, [](VXMParams& p) { p.bGroupFace = false; },
        [](const ParametersPC& s) { return s.fbTeethOn; } },
    { "redeye/Eyes", 6, [](VXMParams& p) { p.redeye = 1; }, [](VXMParams& p) { p.bGroupEyes = false; },
        [](const ParametersPC& s) { return s.redeye == 1; } },
    { "fbCatchlightOn/Eyes", 6, [](VXMParams& p) { p.fbCatchlightOn = true; },
        [](VXMParams& p) { p.bGroupEyes = false; }, [](const ParametersPC& s) { return s.fbCatchlightOn; } },
    { "fbSmoothOn/Skin", 6, [](VXMParams& p) { p.fbSmoothOn = true; }, [](VXMParams& p) { p.bGroupSkin = false; },
        [](const ParametersPC& s) { return s.fbSmoothOn; } },
    { "fbBlushOn/Makeup", 6, [](VXMParams& p) { p.fbBlushOn = true; }, [](VXMParams& p) { p.bGroupMakeup = false; },
        [](const ParametersPC& s) { return s.fbBlushOn; } },
    { "outLUT/Looks", 6, [](VXMParams& p) { p.boutLUT = true; p.outLUT = someGuid(); },
        [](VXMParams& p) { p.bGroupLooks = false; },
        [](const ParametersPC& s) { return s.outLUT == someGuid(); } },
    { "inLUT/Preprocess", 6, [](VXMParams& p) { p.binLUT = true; p.inLUT = someGuid(); },
        [](VXMParams& p) { p.bGroupPreprocess = false; },
        [](const ParametersPC& s) { return s.inLUT == someGuid(); } },
    { "bNeutralDensity/Preprocess", 6, [](VXMParams& p) { p.bNeutralDensity = true; },
        [](VXMParams& p) { p.bGroupPreprocess = false; }, [](const ParametersPC& s) { return s.bNeutralDensity; } },
    { "iDeltaG/QuickCorrect", 6, [](VXMParams& p) { p.iDeltaG = -7; },
        [](VXMParams& p) { p.bGroupQuickCorrect = false; }, [](const ParametersPC& s) { return s.iDeltaG == -7; } },
    { "iFinishContrast/Finishing", 6, [](VXMParams& p) { p.iFinishContrast = 40; },
        [](VXMParams& p) { p.bGroupFinishing = false; },
        [](const ParametersPC& s) { return s.iFinishContrast == 40; } },
    { "bFinishTemp/Finishing", 6, [](VXMParams& p) { p.bFinishTemp = true; },
        [](VXMParams& p) { p.bGroupFinishing = false; }, [](const ParametersPC& s) { return s.bFinishTemp; } },
    { "iSkintoneStrengthLut/Skintone", 6, [](VXMParams& p) { p.bSkintone = true; p.iSkintoneStrengthLut = 60; },
        [](VXMParams& p) { p.bGroupSkintone = false; },
        [](const ParametersPC& s) { return s.iSkintoneStrengthLut == 60; } },
    { "iSkintoneStrengthExposure/bSkintone", 6, [](VXMParams& p) { p.bSkintone = true; p.iSkintoneStrengthExposure = 60; },
        [](VXMParams& p) { p.bSkintone = false; },
        [](const ParametersPC& s) { return s.iSkintoneStrengthExposure == 60; } },
    { "bSelectiveColor/SelectiveColor", 6, [](VXMParams& p) { p.bSelectiveColor = true; },
        [](VXMParams& p) { p.bGroupSelectiveColor = false; }, [](const ParametersPC& s) { return s.bSelectiveColor; } },
    { "bSplitColor/SelectiveColor", 6, [](VXMParams& p) { p.bSplitColor = true; },
        [](VXMParams& p) { p.bGroupSelectiveColor = false; }, [](const ParametersPC& s) { return s.bSplitColor; } },
};

TEST(ParametersPC, GroupSwitchesGateTheirMembers)
{
    for (const GateCase& c : kGates) {
        VXMParams p = recordWithGroupsOn(c.version);
        // The member is set once and stays set for both conversions; between them the gate changes
        // and nothing else.
        c.setMember(p);
        ParametersPC on;
        on.FromVXMParams(&p);
        EXPECT_TRUE(c.memberOn(on)) << c.name << " with its group on";

        c.clearGroup(p);
        // Copied after the gate is cleared, so that the byte comparison sees only what
        // FromVXMParams might do.
        const VXMParams before = p;
        // A second set, so that no value of the first conversion can linger.
        ParametersPC off;
        off.FromVXMParams(&p);
        EXPECT_FALSE(c.memberOn(off)) << c.name << " with its group off";
        EXPECT_EQ(std::memcmp(&before, &p, sizeof(p)), 0) << c.name << ": the record is read, never changed";
    }
}

TEST(ParametersPC, OtherVersionGroupDoesNotGate)
{
    // Version 6 moved the infrared correction from the skin to the skin-tone group.
    VXMParams p = recordWithGroupsOn(6);
    p.skinToneCorrectionOn = true;
    // Clearing the group that ruled in version 5 must have no effect on a version 6 record.
    p.bGroupSkin = false;
    ParametersPC s;
    s.FromVXMParams(&p);
    EXPECT_EQ(s.skinToneCorrectionOn, 1);
}

TEST(ParametersPC, NegativeVibrancySwitchesVibrancyOff)
{
    VXMParams p = recordWithGroupsOn();
    p.TCCOn = true;
    // The switch and its group are both on, yet -1 turns vibrancy off. The number itself is kept
    // in the set.
    p.iTCC = -1;
    ParametersPC s;
    s.FromVXMParams(&p);
    EXPECT_EQ(s.TCCOn, 0);
    EXPECT_EQ(s.iTCC, -1);
}

TEST(ParametersPC, RedEyeOnlyForModeOne)
{
    VXMParams p = recordWithGroupsOn();
    // The group is on, so the 0 comes from the mode alone: 2 is not carried over.
    p.redeye = 2;
    ParametersPC s;
    s.FromVXMParams(&p);
    EXPECT_EQ(s.redeye, 0);
}

TEST(ParametersPC, LookNeedsBothSwitchAndGuid)
{
    VXMParams p = recordWithGroupsOn();
    // Each look lacks one half: the first has a switch without a GUID, the second a GUID without a
    // switch. Both must end up as the zero GUID.
    p.binLUT = true; // zero GUID
    p.outLUT = someGuid(); // switch off
    ParametersPC s;
    s.FromVXMParams(&p);
    EXPECT_EQ(s.inLUT, ParametersPC::zeroGuid());
    EXPECT_EQ(s.outLUT, ParametersPC::zeroGuid());
}

TEST(ParametersPC, UngatedMembersAreCopiedAsTheyAre)
{
    VXMParams p;
    // With no group on, the members below still arrive. Some belong to gated features:
    // iSplitColorWarm and guidBuiltinInlutSky are copied although their switches, bSplitColor and
    // bBuiltinInLutSky, would be held back.
    std::memset(&p, 0, sizeof(p)); // every group off
    p.bFAE = true;
    p.bDynamic = true;
    p.dp2_bEnable = true;
    p.bgm_iTolerance = 17;
    p.iSplitColorWarm = -20;
    p.selectiveColor[3].H = 44;
    p.guidBuiltinInlutSky = someGuid();
    ParametersPC s;
    s.FromVXMParams(&p);
    EXPECT_TRUE(s.bFAE);
    EXPECT_TRUE(s.bDynamic);
    EXPECT_TRUE(s.dp2_bEnable);
    EXPECT_EQ(s.bgm_iTolerance, 17);
    EXPECT_EQ(s.iSplitColorWarm, -20);
    EXPECT_EQ(s.selectiveColor[3].H, 44);
    EXPECT_EQ(s.guidBuiltinInlutSky, someGuid());
}

TEST(ParametersPC, FromVXMParamsKeepsEngineSideState)
{
    ParametersPC s;
    // Set before the conversion, to show that filling from a record does not put engine-side
    // values back to their defaults; iIso would return to -1.
    s.iIso = 800;
    s.setDoFB(false);
    // Serves as a recognisable address: the test compares it and does not follow it.
    LutContext* fake = reinterpret_cast<LutContext*>(&s);
    s.lutSky = fake;
    VXMParams p = recordWithGroupsOn();
    s.FromVXMParams(&p);
    EXPECT_EQ(s.iIso, 800);
    EXPECT_TRUE(s.bSkipFB);
    EXPECT_TRUE(s.bFresh);
    EXPECT_EQ(s.lutSky, fake);
}

TEST(ParametersPC, ToVXMParamsWritesDerivedSwitches)
{
    VXMParams in = recordWithGroupsOn();
    in.tintOn = true;
    in.binLUT = true;
    in.inLUT = someGuid();
    in.iStrength = 77;
    ParametersPC s;
    s.FromVXMParams(&in);

    VXMParams out;
    // The record starts at zero and then gets a few values of its own, which tells members that
    // are written from those left alone.
    std::memset(&out, 0, sizeof(out));
    out.bSkip = true;
    out.iPCVersion = 4;
    out.bSkintoneAuto = true;
    out.iSkintoneAutoStrength = 9;
    s.ToVXMParams(&out);
    EXPECT_TRUE(out.tintOn);
    EXPECT_EQ(out.iStrength, 77);
    // These switches come from the GUIDs: inLUT is set, so binLUT is on; outLUT is zero, so
    // boutLUT is off.
    EXPECT_TRUE(out.binLUT);
    EXPECT_FALSE(out.boutLUT);
    // A group left off would make the next FromVXMParams drop the members it gates, so a record
    // written here can be read back with them.
    EXPECT_TRUE(out.bGroupTone && out.bGroupColor && out.bGroupDetails && out.bGroupFace && out.bGroupEyes);
    EXPECT_TRUE(out.bGroupSkin && out.bGroupMakeup && out.bGroupLooks && out.bGroupPreprocess);
    EXPECT_TRUE(out.bGroupQuickCorrect && out.bGroupFinishing);
    EXPECT_FALSE(out.bGroupSkintone); // left as the record held it
    EXPECT_FALSE(out.bGroupSelectiveColor);
    EXPECT_TRUE(out.bSkip);
    EXPECT_EQ(out.iPCVersion, 4);
    // The automatic skin tone is cleared in the record, while bSkip and iPCVersion above keep what
    // it held.
    EXPECT_FALSE(out.bSkintoneAuto);
    EXPECT_EQ(out.iSkintoneAutoStrength, 0);
}

TEST(ParametersPC, FreshSetsAreNeverEqual)
{
    ParametersPC a;
    // Freshness is tested on the set whose method is called, so a fresh set is unequal even to
    // itself.
    EXPECT_FALSE(a.IsEqual(&a));
    ParametersPC b;
    b.CopyParams(&a);
    EXPECT_FALSE(b.bFresh);
    EXPECT_TRUE(b.IsEqual(&a)); // the source may be fresh
    // The same pair the other way round: now the fresh set does the asking.
    EXPECT_FALSE(a.IsEqual(&b));
}

TEST(ParametersPC, EqualityIgnoresWhatDoesNotCount)
{
    ParametersPC src;
    src.ASSOn = 1;
    ParametersPC copy;
    copy.CopyParams(&src);

    ParametersPC other(&src);
    other.governor = 3; // not compared while ASSOn is on
    // iStrength, the face skip and the table pointer set next differ as well, and none of them may
    // matter.
    other.iStrength = 140;
    other.setDoFB(false);
    other.lutOut = reinterpret_cast<LutContext*>(&other);
    EXPECT_TRUE(copy.IsEqual(&other));

    // One compared member is enough to make the sets unequal.
    other.aggressive = 2; // compared while ASSOn is on
    EXPECT_FALSE(copy.IsEqual(&other));
}

TEST(ParametersPC, EqualityRulesOfManualStrengthAndRepair)
{
    ParametersPC src;
    // With a manual strength governor counts and aggressive does not, the reverse of the test
    // before.
    src.ASSOn = 0;
    src.dp2_bAuto = true;
    // The constructor that takes a source yields a set that is not fresh; otherwise a could not be
    // equal to b below.
    ParametersPC a(&src);

    ParametersPC b(&src);
    b.aggressive = 0; // not compared with a manual strength
    b.dp2_iContrast = 50; // not compared with automatic image repair
    EXPECT_TRUE(a.IsEqual(&b));

    // b keeps the two differences that were ignored above, so governor alone decides.
    b.governor = 10;
    EXPECT_FALSE(a.IsEqual(&b));

    // Each further case starts from src again and so differs in a single member.
    ParametersPC c(&src);
    c.iIso = 100;
    EXPECT_FALSE(a.IsEqual(&c));

    ParametersPC d(&src);
    d.selectiveColor[7].L = 1;
    EXPECT_FALSE(a.IsEqual(&d));

    ParametersPC e(&src);
    e.MinStrength = 5;
    EXPECT_FALSE(a.IsEqual(&e));
}

TEST(ParametersPC, CopyDoesNotTakeFaceSkip)
{
    ParametersPC src;
    // The face skip belongs to the set it was called on and is left behind by a copy. Code that
    // copies a set and wants the skip must call setDoFB again.
    src.setDoFB(false);
    ParametersPC dst;
    dst.CopyParams(&src);
    EXPECT_FALSE(dst.bSkipFB);
}

TEST(ParametersPC, DummyKeepsToneAndSkinToneState)
{
    ParametersPC s;
    // Recognisable values, so that what SetToDummy keeps can be seen; iBlush is set to watch it go
    // back to 20.
    s.bDynamic = true;
    s.iDynamic = 33;
    s.iDynamicWB = 44;
    s.bDarkSkin = true;
    s.iDarkSkin = 55;
    s.iSkintoneType = 3;
    s.iSkintoneStrengthLut = 66;
    s.iSkintoneStrengthExposure = 77;
    s.iBlush = 90;
    s.SetToDummy();
    // One sum covers the six switches that the doPC test clears by hand.
    EXPECT_EQ(s.TCCOn + s.exposureOn + s.contrastOn + s.sharpenOn + s.skinToneCorrectionOn + s.noiseRemovalOn, 0);
    EXPECT_EQ(s.redeye, 0);
    EXPECT_TRUE(s.bDynamic);
    EXPECT_EQ(s.iDynamic, 33);
    EXPECT_EQ(s.iDynamicWB, 44);
    EXPECT_TRUE(s.bDarkSkin);
    EXPECT_EQ(s.iDarkSkin, 55);
    EXPECT_EQ(s.iSkintoneType, 3);
    EXPECT_EQ(s.iSkintoneStrengthLut, 66);
    EXPECT_EQ(s.iSkintoneStrengthExposure, 77);
    EXPECT_EQ(s.iBlush, 20); // back to the default
    EXPECT_TRUE(s.bFresh);
}

TEST(ParametersPC, DefaultsOfTheEngineSide)
{
    // Other tests build on the defaults: red-eye, exposure and the skin tone correction start
    // switched on, so a new set is not without work. Changing a default can shift the results of
    // the strength and query tests as well.
    ParametersPC s;
    EXPECT_EQ(s.tintMethod, 1);
    EXPECT_EQ(s.iTCC, 5);
    EXPECT_EQ(s.governor, 100);
    EXPECT_EQ(s.iNoiseSensitivity, -1);
    EXPECT_EQ(s.fbSmoothType, 2);
    EXPECT_EQ(s.colorEyeshadow1, 0xFF401F1Au);
    EXPECT_EQ(s.colorBlush, 0xFFFD7171u);
    EXPECT_EQ(s.iBlackEnhance, 12);
    EXPECT_EQ(s.bgm_iMaskParamA, 32);
    EXPECT_EQ(s.iIso, -1);
    EXPECT_EQ(s.lutFinishVibrancePlus, nullptr);
    EXPECT_FALSE(s.bSkipFB);
}

TEST(ParametersPC, UberAtZeroReproducesTheSource)
{
    ParametersPC src;
    src.ASSOn = 1;
    src.iStrength = 70;
    src.noiseDetail = 3;
    src.presetNumber = 2;
    src.pcOpacity = 40;
    src.iIso = 200;
    src.setDoFB(false);
    ParametersPC s;
    // Strength 0 leaves the values where they are. The state around them is not taken over: the
    // result is not fresh, and the face skip of src stays behind.
    s.CopyWithUberStrength(&src, 0);
    EXPECT_FALSE(s.bFresh);
    EXPECT_FALSE(s.bSkipFB);
    EXPECT_TRUE(s.IsEqual(&src));
    // ASSOn survives at strength 0, whereas full strength turns it off in the next test.
    EXPECT_EQ(s.ASSOn, 1);
    EXPECT_EQ(s.iStrength, 70);
    EXPECT_EQ(s.noiseDetail, 3);
    EXPECT_EQ(s.pcOpacity, 40);
}

TEST(ParametersPC, UberAtFullStrengthReachesTheMaxima)
{
    ParametersPC src;
    src.ASSOn = 1;
    src.iStrength = 50;
    src.noiseDetail = 2;
    src.pcOpacity = 20;
    ParametersPC s;
    // At 100 a value lands on its maximum wherever it started: 50 + (150 - 50) = 150. Members not
    // set in src go up from their defaults, as iTCC does from 5 to 200.
    s.CopyWithUberStrength(&src, 100);
    EXPECT_EQ(s.ASSOn, 0); // exposure is on in the defaults
    EXPECT_EQ(s.iStrength, 150);
    EXPECT_EQ(s.iTCC, 200);
    EXPECT_FLOAT_EQ(s.fTintScale, 1.5f);
    EXPECT_FLOAT_EQ(s.shrp_scal_1, 2.0f);
    EXPECT_FLOAT_EQ(s.fContrast, 1.0f);
    EXPECT_EQ(s.iFlawraSmooth, 100);
    EXPECT_EQ(s.iLipliner, 100);
    EXPECT_EQ(s.iSkinDepth, 100);
    EXPECT_EQ(s.noiseStrength, 30);
    // This range runs backwards: its strong end is -5 and its weak end 5, so full strength leads
    // from 2 downwards.
    EXPECT_EQ(s.noiseDetail, -5);
    EXPECT_EQ(s.presetNumber, 4);
    EXPECT_EQ(s.pcOpacity, 100);
}

TEST(ParametersPC, UberDownScalesTowardTheMinima)
{
    ParametersPC src;
    src.iStrength = 101;
    src.noiseStrength = 10;
    src.noiseDetail = 1;
    src.presetNumber = 2;
    ParametersPC s;
    // A negative strength shrinks the distance to the minimum, here by half. The minimum of
    // noiseStrength is -30 and not 0, and that of noiseDetail is 5, which is why the detail rises.
    s.CopyWithUberStrength(&src, -50);
    EXPECT_EQ(s.iStrength, 50); // 101 * 0.5 truncated
    EXPECT_EQ(s.noiseStrength, -10); // -30 + 40 * 0.5
    EXPECT_EQ(s.noiseDetail, 3); // 1 + 4 * 0.5
    EXPECT_EQ(s.presetNumber, 0);
    // src does not set this member, so it is the default that is halved.
    EXPECT_EQ(s.iFlawraSmooth, 25);

    // A new set for the extreme: at -100 nothing of the source value is left and the minima
    // appear.
    ParametersPC t;
    t.CopyWithUberStrength(&src, -100);
    EXPECT_EQ(t.iStrength, 0);
    EXPECT_EQ(t.noiseStrength, -30);
    EXPECT_EQ(t.noiseDetail, 5);
}

TEST(ParametersPC, UberFormula)
{
    // The arguments are value, minimum, maximum and strength. Upwards the gap to the maximum
    // closes: 40 + 60 * 0.5 = 70. Downwards the gap to the minimum closes: 0 + 40 * 0.5 = 20. The
    // fourth case has a minimum of 10 and ends exactly on it.
    EXPECT_FLOAT_EQ(Uber(40, 0, 100, 0), 40);
    EXPECT_FLOAT_EQ(Uber(40, 0, 100, 50), 70);
    EXPECT_FLOAT_EQ(Uber(40, 0, 100, -50), 20);
    EXPECT_FLOAT_EQ(Uber(40, 10, 100, -100), 10);
    EXPECT_FLOAT_EQ(Uber(40, 0, 100, 100), 100);
}

TEST(ParametersPC, GetMaxByName)
{
    EXPECT_FLOAT_EQ(ParametersPC::GetMax("iStrength"), 150);
    EXPECT_FLOAT_EQ(ParametersPC::GetMax("iTCC"), 200);
    EXPECT_FLOAT_EQ(ParametersPC::GetMax("fTintScale"), 1.5f);
    EXPECT_FLOAT_EQ(ParametersPC::GetMax("iNoiseSensitivity"), 6);
    EXPECT_FLOAT_EQ(ParametersPC::GetMax("shrp_scal_1"), 2);
    EXPECT_FLOAT_EQ(ParametersPC::GetMax("iFlawrasmooth"), 100);
    // An unknown name is no error but gets 100, so a mistyped name would pass unnoticed.
    EXPECT_FLOAT_EQ(ParametersPC::GetMax("anything"), 100);
}

TEST(ParametersPC, DoFBNeedsSwitchAndStrength)
{
    ParametersPC s;
    // Face strengths of a new set may be above zero, but without a face switch there is nothing to
    // do.
    EXPECT_FALSE(s.doFB());
    s.fbTeethOn = true;
    // A switch without strength is no work; a strength of 1 already is.
    s.iTeeth = 0;
    EXPECT_FALSE(s.doFB());
    s.iTeeth = 1;
    EXPECT_TRUE(s.doFB());
    // The skip wins over both the switch and the strength.
    s.setDoFB(false);
    EXPECT_FALSE(s.doFB());
}

TEST(ParametersPC, DoPCAndDoVXMPlatform)
{
    ParametersPC s;
    // Some of these are on by default and would make doPC answer yes, so all six are cleared
    // first.
    s.TCCOn = s.exposureOn = s.contrastOn = s.sharpenOn = s.skinToneCorrectionOn = s.noiseRemovalOn = 0;
    EXPECT_FALSE(s.doPC());
    // A skin tone strength counts by itself once it is in the set, without any of the six
    // switches.
    s.iSkintoneStrengthExposure = 5;
    EXPECT_TRUE(s.doPC());

    // The strength set above does not count for this query, while iDeltaB does, even at -1.
    EXPECT_FALSE(s.doVXMPlatform());
    s.iDeltaB = -1;
    EXPECT_TRUE(s.doVXMPlatform());
}

TEST(ParametersPC, DisableUnsupportedKinds)
{
    ParametersPC one;
    // Switched on to show that kind 1 leaves noise removal alone while it clears red-eye and the
    // first face strengths.
    one.noiseRemovalOn = 1;
    EXPECT_TRUE(one.DisableUnsupported(1));
    EXPECT_EQ(one.redeye, 0);
    EXPECT_EQ(one.iEyeenh, 0);
    EXPECT_EQ(one.iFlawraSmooth, 0);
    EXPECT_EQ(one.iLipliner, 50); // not among the strengths it clears
    EXPECT_EQ(one.noiseRemovalOn, 1);

    ParametersPC two;
    // Both are cleared so that the first call has to find skinToneCorrectionOn to answer true.
    two.redeye = 0;
    two.noiseRemovalOn = 0;
    EXPECT_TRUE(two.DisableUnsupported(2)); // skinToneCorrectionOn is on by default
    EXPECT_EQ(two.skinToneCorrectionOn, 0);
    // The result tells whether the call changed something, so repeating it gives false.
    EXPECT_FALSE(two.DisableUnsupported(2)); // nothing left to switch off

    ParametersPC other;
    // Kind 3 reports no change, and red-eye stays at its default of 1.
    EXPECT_FALSE(other.DisableUnsupported(3));
    EXPECT_EQ(other.redeye, 1);
}

struct GuidTextCase {
    const char* text;
    // What comes back after parsing the text and printing the GUID: 32 lower-case digits.
    const char* printed;
};

// Parsing reads two digits per byte, and a text that does not fill all sixteen bytes gives the
// zero GUID instead of a partial one. So 30 digits are refused while 31 are accepted: the last
// byte is then the single digit e, printed as 0e.
const GuidTextCase kGuidTexts[] = {
    { "00000000000000000000000000000000", "00000000000000000000000000000000" },
    { "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcdef" },
    // 30 digits convert only fifteen fields.
    { "0123456789abcdef0123456789abcd", "00000000000000000000000000000000" },
    // 31 digits: the last digit alone is byte 15.
    { "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcd0e" },
    // More than 32 digits: the first 32 count.
    { "0123456789abcdef0123456789abcdef99", "0123456789abcdef0123456789abcdef" },
    { "zz", "00000000000000000000000000000000" },
    { "", "00000000000000000000000000000000" },
};

TEST(ParametersPC, GuidTextForms)
{
    // Upper case is not kept, so the result is compared with the printed column and not with the
    // input.
    for (const GuidTextCase& c : kGuidTexts)
        EXPECT_EQ(ParametersPC::stringFromGuid(ParametersPC::guidFromString(c.text)), c.printed) << c.text;
}

TEST(ParametersPC, BuiltInLookGuidsAreTextForms)
{
    const std::string all[] = { ParametersPC::GetVibrancyLutGuid(), ParametersPC::GetSkinToneLutGuid(),
        ParametersPC::GetNeutralDensityLutGuid(), ParametersPC::GetFinishingSaturationMinusLutGuid(),
        ParametersPC::GetFinishingSaturationPlusLutGuid(), ParametersPC::GetFinishingTempMinusLutGuid(),
        ParametersPC::GetFinishingTempPlusLutGuid(), ParametersPC::GetFinishingTintMinusLutGuid(),
        ParametersPC::GetFinishingTintPlusLutGuid(), ParametersPC::GetFinishingVibranceMinusLutGuid(),
        ParametersPC::GetFinishingVibrancePlusLutGuid(), ParametersPC::GetSplitColorColdMinusGuid(),
        ParametersPC::GetSplitColorColdPlusGuid(), ParametersPC::GetSplitColorWarmMinusGuid(),
        ParametersPC::GetSplitColorWarmPlusGuid() };
    // A text that comes back unchanged has 32 lower-case digits: text that is too short would turn
    // into zeros, extra digits would be cut off and capitals would be lowered.
    for (const std::string& g : all)
        EXPECT_EQ(ParametersPC::stringFromGuid(ParametersPC::guidFromString(g)), g);
    // Entry 0 is the vibrancy look, so the order of the array matters here.
    EXPECT_EQ(all[0], "a6a3452137ae3e0e5bb2bbf6baacce92");
}

} // namespace
