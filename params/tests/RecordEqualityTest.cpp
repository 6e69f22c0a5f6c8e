/*
 * Checks that two parameter records are equal when their differences have no effect in the current
 * mode, and not only when their bytes match. One test flips bits in the listed members to find out
 * which of them count, and a table of paired changes covers the groups and modes that hide a
 * member. Further tests cover the process-wide plugin flag, the clearing of the group switches,
 * and raw settings, where the white balance mode selects the values that matter.
 */
#include "RecordEquality.h"

#include "DefaultParams.h"
#include "Environment.h"
#include "VXMParamsMembers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

// Where a member lies in the record, so that the test can change its bytes without knowing its
// type.
struct Span {
    const char* name;
    size_t offset;
    size_t size;
};

// The macro list expands to one entry per member, so a member added to that list is tested without
// a change here. Unless the new member counts in both strength modes, it also has to go into one
// of the exception sets below.
const Span kMembers[] = {
#define SPAN(m) { #m, offsetof(VXMParams, m), sizeof(VXMParams::m) },
    VXM_PARAMS_MEMBERS(SPAN)
#undef SPAN
};

VXMParams defaults()
{
    VXMParams p;
    DefaultParams::initializeDefaultParams(&p);
    return p;
}

// Every group and the modes that let the most members count.
VXMParams everythingCounts()
{
    VXMParams p = defaults();
    p.bGroupTone = p.bGroupColor = p.bGroupDetails = p.bGroupFace = p.bGroupEyes = p.bGroupSkin = true;
    p.bGroupMakeup = p.bGroupLooks = p.bGroupPreprocess = p.bGroupQuickCorrect = p.bGroupFinishing = true;
    p.bGroupSkintone = p.bGroupSelectiveColor = true;
    // These settings lift conditions that would hide other members. The two look switches make
    // their GUIDs count, a shift other than 0 makes the quick-correct switch count, and turning
    // off the two automatic modes makes their manual values count.
    p.boutLUT = true;
    p.bBuiltinInLutFoliage = true;
    p.iDeltaR = 3;
    p.bSkintoneAuto = false;
    p.dp2_bAuto = false;
    return p;
}

} // namespace

// Flipping one bit of any member makes the records differ, except for the
// members that never count and the automatic-strength limits, which count
// only while the second record selects strength automatically.
TEST(RecordEquality, EveryMemberCountsInSomeMode)
{
    const std::set<std::string> neverCompared = { "iNoiseSensitivity", "pcOpacity", "bgm_iMaskParamA",
                                                  "bgm_iMaskParamB", "iPCVersion" };
    const std::set<std::string> automaticOnly = { "governor", "aggressive", "MinStrength" };
    // The reverse of the set above: while ASSOn is set, iStrength drops out of the comparison.
    const std::set<std::string> manualOnly = { "iStrength" };

    for (bool automatic : { false, true }) {
        VXMParams base = everythingCounts();
        base.ASSOn = automatic;
        // A record that differs from itself would make the results below meaningless, so this
        // stops the test at once.
        ASSERT_TRUE(base == base);
        for (const Span& m : kMembers) {
            const std::string name = m.name;
            // Going through a member byte by byte shows that arrays and GUIDs are compared over
            // their whole length and not just at the start.
            for (size_t byte = 0; byte < m.size; ++byte) {
                VXMParams other = base;
                // Flipping the lowest bit turns 0 into 1 and keeps a bool valid. In the low byte
                // of a float it is the smallest possible change, so a comparison with a tolerance
                // would fail here.
                reinterpret_cast<unsigned char*>(&other)[m.offset + byte] ^= 1;
                bool counts = neverCompared.count(name) == 0;
                if (automaticOnly.count(name) && !automatic)
                    counts = false;
                if (manualOnly.count(name) && automatic)
                    counts = false;
                if (name == "ASSOn")
                    counts = true;
                EXPECT_EQ(!(base == other), counts) << name << " byte " << byte << " automatic " << automatic;
            }
        }
    }
}

// Both functions start from a record with default values, and equal is the result expected from
// ==. A function that does nothing leaves its side at the defaults.
struct EqualityCase {
    const char* what;
    std::function<void(VXMParams&)> first;
    std::function<void(VXMParams&)> second;
    bool equal;
};

TEST(RecordEquality, ModesAndGroups)
{
    // The cases build on the defaults, in which ASSOn is on while automatic skin tone and the
    // colour group are off; a case that needs another mode sets it on both sides. Red eye matters
    // only as 1 or not 1, so 2 and 3 are equal while 1 and 0 differ. The quick-correct switch
    // counts only when there is a shift for it to act on.
    const EqualityCase cases[] = {
        { "tint differs, colour group off in both", [](VXMParams& p) { p.tintOn = true; },
          [](VXMParams& p) { p.tintOn = false; }, true },
        { "tint differs, colour group on", [](VXMParams& p) { p.tintOn = true; p.bGroupColor = true; },
          [](VXMParams& p) { p.tintOn = false; p.bGroupColor = true; }, false },
        { "strength differs with automatic strength",
          [](VXMParams& p) { p.iStrength = 10; }, [](VXMParams& p) { p.iStrength = 90; }, true },
        { "governor differs with automatic strength",
          [](VXMParams& p) { p.governor = 10; }, [](VXMParams& p) { p.governor = 90; }, false },
        { "strength differs without automatic strength",
          [](VXMParams& p) { p.ASSOn = false; p.iStrength = 10; },
          [](VXMParams& p) { p.ASSOn = false; p.iStrength = 90; }, false },
        { "governor differs without automatic strength",
          [](VXMParams& p) { p.ASSOn = false; p.governor = 10; },
          [](VXMParams& p) { p.ASSOn = false; p.governor = 90; }, true },
        { "blend strength only", [](VXMParams& p) { p.pcOpacity = 0; }, [](VXMParams&) {}, true },
        { "noise sensitivity only", [](VXMParams& p) { p.iNoiseSensitivity = 4; }, [](VXMParams&) {}, true },
        { "red eye 2 and 3 with eyes on", [](VXMParams& p) { p.bGroupEyes = true; p.redeye = 2; },
          [](VXMParams& p) { p.bGroupEyes = true; p.redeye = 3; }, true },
        { "red eye 1 and 0 with eyes on", [](VXMParams& p) { p.bGroupEyes = true; p.redeye = 1; },
          [](VXMParams& p) { p.bGroupEyes = true; p.redeye = 0; }, false },
        { "red eye 1 and 0 with eyes off", [](VXMParams& p) { p.redeye = 1; },
          [](VXMParams& p) { p.redeye = 0; }, true },
        { "output look differs while it is off", [](VXMParams& p) { p.outLUT.data[0] = 1; },
          [](VXMParams&) {}, true },
        { "output look differs while it is on",
          [](VXMParams& p) { p.outLUT.data[0] = 1; p.bGroupLooks = p.boutLUT = true; },
          [](VXMParams& p) { p.bGroupLooks = p.boutLUT = true; }, false },
        { "foliage GUID differs, foliage off", [](VXMParams& p) { p.guidBuiltinInlutFoliageGreen.data[3] = 9; },
          [](VXMParams&) {}, true },
        { "foliage GUID differs, foliage on",
          [](VXMParams& p) { p.bBuiltinInLutFoliage = true; p.guidBuiltinInlutFoliageBrown.data[3] = 9; },
          [](VXMParams& p) { p.bBuiltinInLutFoliage = true; }, false },
        { "quick-correct switch alone", [](VXMParams& p) { p.bGroupQuickCorrect = true; },
          [](VXMParams&) {}, true },
        { "quick-correct switch with a shift on one side",
          [](VXMParams& p) { p.bGroupQuickCorrect = true; p.iDeltaB = 2; },
          [](VXMParams& p) { p.iDeltaB = 2; }, false },
        { "a shift on the second side only", [](VXMParams&) {}, [](VXMParams& p) { p.iDeltaG = -1; }, false },
        { "skin-tone levels with automatic skin tone",
          [](VXMParams& p) { p.bSkintoneAuto = true; p.iSkintoneStrengthLut = 30; },
          [](VXMParams& p) { p.bSkintoneAuto = true; }, true },
        { "skin-tone levels without automatic skin tone", [](VXMParams& p) { p.iSkintoneType = 2; },
          [](VXMParams&) {}, false },
        { "image repair values in automatic repair",
          [](VXMParams& p) { p.dp2_bAuto = true; p.dp2_fGamma = 2.0f; },
          [](VXMParams& p) { p.dp2_bAuto = true; }, true },
        { "skin depth switch, skin-tone group on",
          [](VXMParams& p) { p.bGroupSkintone = true; p.skinDepthOn = true; },
          [](VXMParams& p) { p.bGroupSkintone = true; }, false },
        { "skin depth switch, only the tone group on",
          [](VXMParams& p) { p.bGroupTone = true; p.skinDepthOn = true; },
          [](VXMParams& p) { p.bGroupTone = true; }, true },
        { "a selective-colour hue", [](VXMParams& p) { p.selectiveColor[7].H = 5; }, [](VXMParams&) {}, false },
    };
    for (const EqualityCase& c : cases) {
        VXMParams a = defaults();
        VXMParams b = defaults();
        c.first(a);
        c.second(b);
        EXPECT_EQ(a == b, c.equal) << c.what;
        // Tests != as well, because it is an operator of its own and must stay the exact opposite
        // of ==.
        EXPECT_EQ(a != b, !c.equal) << c.what;
    }
}

// The same pair of records is unequal outside the plugin and equal inside it, because the
// background values then drop out.
TEST(RecordEquality, BackgroundMembersCountOutsideThePlugin)
{
    VXMParams a = defaults();
    VXMParams b = defaults();
    b.bgm_iTolerance = 40;
    EXPECT_FALSE(a == b);
    Environment::setIsPhotoshopPlugin(true);
    EXPECT_TRUE(a == b);
    // The flag is process-wide, so it is put back for the tests that run later. The checks above
    // do not end the test when they fail, so this line is still reached.
    Environment::setIsPhotoshopPlugin(false);
}

// The record starts with all thirteen groups on, so a switch found off was cleared by the call.
// Eleven are cleared and two stay on. The call returns the pointer it was given.
TEST(RecordEquality, DisablingGroupsKeepsSkinToneAndSelectiveColour)
{
    VXMParams p = everythingCounts();
    EXPECT_EQ(disableAllProcessingGroups(&p), &p);
    const bool cleared[] = { p.bGroupTone, p.bGroupColor, p.bGroupDetails, p.bGroupFace, p.bGroupEyes,
                             p.bGroupSkin, p.bGroupMakeup, p.bGroupLooks, p.bGroupPreprocess,
                             p.bGroupQuickCorrect, p.bGroupFinishing };
    for (bool on : cleared)
        EXPECT_FALSE(on);
    EXPECT_TRUE(p.bGroupSkintone);
    EXPECT_TRUE(p.bGroupSelectiveColor);
    EXPECT_TRUE(p.exposureOn); // the switches themselves stay
}

// The white balance mode decides which values count: 128 compares the custom values, 129 compares
// temperature and tint, and the automatic mode 0 ignores a changed tint. Output depth and the
// embedded correction record do not count in the cases here.
TEST(RecordEquality, RawSettings)
{
    const QSharedPointer<VXMRAWParams> a = DefaultParams::defaultRawParams();
    const QSharedPointer<VXMRAWParams> b = DefaultParams::defaultRawParams();
    EXPECT_TRUE(*a == *b);

    struct RawCase {
        const char* what;
        int whiteBalance;
        std::function<void(VXMRAWParams&)> change;
        bool equal;
    };
    const RawCase cases[] = {
        { "temperature, custom balance", 128, [](VXMRAWParams& r) { r.iTemperature = 5000; }, true },
        { "temperature, tint and temperature", 129, [](VXMRAWParams& r) { r.iTemperature = 5000; }, false },
        { "tint, automatic balance", 0, [](VXMRAWParams& r) { r.iTint = 4; }, true },
        { "custom value, custom balance", 128, [](VXMRAWParams& r) { r.iCustomWB2 = 7; }, false },
        { "custom value, tint and temperature", 129, [](VXMRAWParams& r) { r.iCustomWB1 = 7; }, true },
        { "output depth", 0, [](VXMRAWParams& r) { r.iOutputDepth = 1; }, true },
        { "embedded correction", 0, [](VXMRAWParams& r) { r.params.iStrength = 3; }, true },
        { "fill range", 0, [](VXMRAWParams& r) { r.dFillRange = 0.5; }, false },
        { "preview quality", 0, [](VXMRAWParams& r) { r.bPreviewQuality = true; }, false },
    };
    for (const RawCase& c : cases) {
        VXMRAWParams x = *a;
        x.iWhiteBalance = c.whiteBalance;
        // y is copied after the mode is set, so both sides share it and differ only by the change
        // under test.
        VXMRAWParams y = x;
        c.change(y);
        EXPECT_EQ(x == y, c.equal) << c.what;
        EXPECT_EQ(x != y, !c.equal) << c.what;
    }
}
