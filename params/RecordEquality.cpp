/*
 * Decides whether two engine records would give the same result by running lists of member names
 * through checking macros, each of which returns false from the operator at the first difference;
 * reaching the end means equal. The correction record is checked in a fixed order: unconditional
 * members first, then switches joined with their group, then values that count only in some modes.
 * The later steps rely on the earlier ones having settled the groups and modes. Because the
 * parameter version and the host are read from Environment on each call, one pair of records can
 * compare differently once those change.
 */
#include "RecordEquality.h"

#include "Environment.h"
#include "ParamHelpers.h"

namespace {

// The ramp counts as much as the shifts: two entries whose H, S and L are all zero still differ
// when only r, a, m or p differ.
bool sameSelectiveColor(const VXMP_SELECTIVECOLOR& a, const VXMP_SELECTIVECOLOR& b)
{
    return a.r == b.r && a.a == b.a && a.m == b.m && a.p == b.p && a.H == b.H && a.S == b.S && a.L == b.L;
}

// Members compared directly, whatever the modes.
#define VXM_ALWAYS_COMPARED(X)                                                                             \
    X(ASSOn) X(tintMethod) X(fTintScale) X(iTCC) X(fContrast) X(shrp_scal_1) X(iSkinToneAux)                \
    X(fSkinToneScale) X(DCF) X(presetNumber) X(noiseStrength) X(noiseDetail) X(contrastMode) X(iSkinDepth)  \
    X(skinDepthBias)                                                                                        \
    X(bGroupTone) X(bGroupColor) X(bGroupDetails) X(bGroupFace) X(bGroupEyes) X(bGroupSkin)                 \
    X(bGroupMakeup) X(bGroupLooks) X(bGroupPreprocess) X(bGroupFinishing) X(bGroupSkintone)                 \
    X(bGroupSelectiveColor)                                                                                 \
    X(iFlawraSmooth) X(fbSmoothMode) X(iTeeth) X(iFaceslim) X(iEyeenh) X(iEyeenl) X(iEyecirc)               \
    X(iCatchlight) X(iBlemish) X(iDeflash) X(fbCatchlightMode) X(fbSmoothType) X(iSkinToning)               \
    X(fbSkinToningMode) X(fbSkinToningType) X(iBlush) X(iLipSharpen) X(fbLipSharpType)                      \
    X(bComplexionAdjustment) X(iDynamicRangeMode) X(inLUT) X(iInLUTstrength) X(colorSkinToning)             \
    X(colorBlush) X(iBlackEnhance)                                                                          \
    X(bMascara) X(iMascara) X(bEyeshadow) X(iEyeshadow) X(bEyeliner) X(iEyeliner) X(bLipstick)              \
    X(iLipstick) X(bLipliner) X(iLipliner) X(iMascaraStyle) X(iMascaraStyle2) X(iEyeshadowStyle)            \
    X(iEyelinerStyle) X(colorEyeshadow3) X(colorEyeshadow2) X(colorEyeshadow1) X(colorLipstick)             \
    X(colorLipliner)                                                                                        \
    X(bFAE) X(iPreprocessEV) X(iBuiltinOutLutVibrancy) X(guidBuiltinInlutSky) X(iBuiltinInLutSky)           \
    X(iBuiltinInLutFoliageGreen) X(iBuiltinInLutFoliageBrown) X(iNeutralDensity) X(iLightDiffusion)         \
    X(iFidelity)                                                                                            \
    X(iFinishTemp) X(iFinishTint) X(iFinishExposure) X(iFinishBlacks) X(iFinishShadows)                     \
    X(iFinishHighlights) X(iFinishWhites) X(iFinishSaturation) X(iFinishVibrancy) X(iFinishContrast)        \
    X(bFinishTemp) X(bFinishTint) X(bFinishExposure) X(bFinishBlacks) X(bFinishShadows)                     \
    X(bFinishHighlights) X(bFinishWhites) X(bFinishSaturation) X(bFinishVibrancy) X(bFinishContrast)        \
    X(iFinishPositiveContrast) X(bFinishPositiveContrast) X(iLocalContrast) X(iHighlightPreservation)       \
    X(bSkip)                                                                                                \
    X(bDynamic) X(iDynamic) X(iDynamicWB) X(bDarkSkin) X(iDarkSkin) X(iOutLUTcontrast)                      \
    X(iOutLUTsaturation) X(fSharpenRadius) X(iSharpenThreshold)                                             \
    X(bToneWhitePoint) X(iToneWhitePoint) X(bToneBlackPoint) X(iToneBlackPoint) X(bSkintone)                \
    X(bSkintoneAuto) X(iSkintoneAutoStrength)                                                               \
    X(bSelectiveColor) X(bSplitColor) X(iSplitColorWarm) X(iSplitColorCold) X(dp2_bEnable) X(dp2_bAuto)

// Switches that count only while their group switch is on.
#define VXM_GATED_SWITCHES(X)                                                                              \
    X(tintOn, bGroupColor) X(TCCOn, bGroupColor) X(DCFOn, bGroupColor)                                      \
    X(bBuiltinOutLutVibrancy, bGroupColor) X(bBuiltinInLutSky, bGroupColor)                                 \
    X(bBuiltinInLutFoliage, bGroupColor)                                                                    \
    X(exposureOn, bGroupTone) X(contrastOn, bGroupTone) X(lightDiffusionOn, bGroupTone)                     \
    X(bHighlightPreservation, bGroupTone) X(bLocalContrast, bGroupTone)                                     \
    X(sharpenOn, bGroupDetails) X(noiseRemovalOn, bGroupDetails)                                            \
    X(fbSmoothOn, bGroupSkin) X(fbBlemishOn, bGroupSkin) X(fbDeflashOn, bGroupSkin)                         \
    X(fbTeethOn, bGroupFace) X(fbFaceSlimOn, bGroupFace) X(fbLipSharpOn, bGroupFace)                        \
    X(fbEyeEnhanceOn, bGroupEyes) X(fbEyeEnlargeOn, bGroupEyes) X(fbEyeCirclesOn, bGroupEyes)               \
    X(fbCatchlightOn, bGroupEyes)                                                                           \
    X(fbSkinToningOn, bGroupMakeup) X(fbBlushOn, bGroupMakeup)                                              \
    X(binLUT, bGroupPreprocess) X(bPreprocessEV, bGroupPreprocess) X(bNeutralDensity, bGroupPreprocess)     \
    X(boutLUT, bGroupLooks)

// bgm_iMaskParamA and bgm_iMaskParamB are left out, so when QVXMParams::CopyJobBGMaskParams
// changes nothing but these two, the layer still compares equal to its old state.
#define VXM_BACKGROUND_MEMBERS(X) \
    X(bgm_bApply) X(bgm_rgbTarget) X(bgm_iBG) X(bgm_iFG) X(bgm_iTolerance) X(bgm_iExposure)

// Used only while a.bSkintoneAuto is off. iSkintoneAutoStrength is in the unconditional list
// instead and counts in both modes.
#define VXM_SKINTONE_LEVELS(X) X(iSkintoneType) X(iSkintoneStrengthLut) X(iSkintoneStrengthExposure)

// dp2_bEnable is not asked here: with dp2_bAuto off these values count even when dp2_bEnable is
// off in both records.
#define VXM_REPAIR_VALUES(X) \
    X(dp2_iDensity) X(dp2_iDeltaR) X(dp2_iDeltaG) X(dp2_iDeltaB) X(dp2_fGamma) X(dp2_iContrast) \
    X(dp2_iSaturation) X(dp2_mode)

// Expects records named a and b in the calling function and hides a return, so it fits only
// functions that return bool. It needs nothing but operator== from the member type, and a float
// holding NaN makes a record unequal even to itself. The bare if would capture a following else,
// so calls inside a branch need braces.
#define VXM_SAME(m) \
    if (!(a.m == b.m)) \
        return false;
// Compares the effective state, switch and group together. With bGroupColor off on both sides,
// tintOn true against false gives false != false and passes; with the group on, the same pair
// returns false. A new switch needs its group in the unconditional list too, or a differing group
// would go unnoticed while the switch is off.
#define VXM_SAME_GATED(m, group) \
    if ((a.m && a.group) != (b.m && b.group)) \
        return false;

} // namespace

// A new member of the record has no influence until it is added to one of the lists or branches;
// until then two records that differ only there count as equal.
bool operator==(const VXMParams& a, const VXMParams& b)
{
    // Must run first: it proves the gating group switches and the modes ASSOn, bSkintoneAuto and
    // dp2_bAuto equal, which lets later branches read them from one record. Amounts listed here
    // count even while their switch is off: with fbTeethOn off on both sides, iTeeth 25 against 50
    // is still a difference.
    VXM_ALWAYS_COMPARED(VXM_SAME)
    for (int i = 0; i < 8; ++i)
        if (!sameSelectiveColor(a.selectiveColor[i], b.selectiveColor[i]))
            return false;

    VXM_GATED_SWITCHES(VXM_SAME_GATED)
    // Before parameter version 6 the skin-tone switches sat in the skin
    // and tone groups.
    if (Environment::pcversion() < 6) {
        VXM_SAME_GATED(skinToneCorrectionOn, bGroupSkin)
        VXM_SAME_GATED(skinDepthOn, bGroupTone)
    } else {
        // From version 6 on, both switches follow bGroupSkintone. If skinToneCorrectionOn differs
        // while bGroupSkin is off and bGroupSkintone is on, the records pass this step at version
        // 5 and fail it at version 6.
        VXM_SAME_GATED(skinToneCorrectionOn, bGroupSkintone)
        VXM_SAME_GATED(skinDepthOn, bGroupSkintone)
    }

    // Only the red-eye mode 1 removes red eyes.
    if (a.bGroupEyes && (a.redeye == 1) != (b.redeye == 1))
        return false;

    // ASSOn is equal on both sides by now. While it is on, iStrength 80 against 100 is no
    // difference; while it is off, governor, aggressive and MinStrength may differ freely.
    if (b.ASSOn) {
        VXM_SAME(governor)
        VXM_SAME(aggressive)
        VXM_SAME(MinStrength)
    } else {
        VXM_SAME(iStrength)
    }
    // The group and the gated switch have already been matched, so when this holds for b it holds
    // for a as well. iOutLUTcontrast and iOutLUTsaturation are not covered by this condition; they
    // were compared above.
    if (b.bGroupLooks && b.boutLUT) {
        VXM_SAME(outLUT)
        VXM_SAME(iOutLUTstrength)
    }
    // With the colour group off, the gated check lets this switch differ between the records, so
    // the left-hand one alone decides whether the two GUIDs are compared.
    if (a.bBuiltinInLutFoliage) {
        VXM_SAME(guidBuiltinInlutFoliageGreen)
        VXM_SAME(guidBuiltinInlutFoliageBrown)
    }
    // One record with the group on is enough. bGroupQuickCorrect is missing from the unconditional
    // list, so while the group is off on both sides neither it nor the three deltas count.
    if (groupIsOn("QuickCorrect", &a) || groupIsOn("QuickCorrect", &b)) {
        VXM_SAME(iDeltaR)
        VXM_SAME(iDeltaG)
        VXM_SAME(iDeltaB)
        VXM_SAME(bGroupQuickCorrect)
    }
    if (!Environment::isPhotoshopPlugin()) {
        VXM_BACKGROUND_MEMBERS(VXM_SAME)
    }
    if (!a.bSkintoneAuto) {
        VXM_SKINTONE_LEVELS(VXM_SAME)
    }
    if (!a.dp2_bAuto) {
        VXM_REPAIR_VALUES(VXM_SAME)
    }
    return true;
}

// Values count whatever their switches say: fExposure is compared with bExposure off, and all
// these settings are compared even with bUseRawParams off.
bool operator==(const VXMRAWParams& a, const VXMRAWParams& b)
{
    VXM_SAME(bUseRawParams)
    VXM_SAME(bLensCorrection)
    VXM_SAME(dBlacks)
    VXM_SAME(bExposure)
    VXM_SAME(fExposure)
    VXM_SAME(bHighlights)
    VXM_SAME(iHighlights)
    VXM_SAME(iHighlightRange)
    VXM_SAME(bFillLight)
    VXM_SAME(dFillLight)
    VXM_SAME(dFillRange)
    VXM_SAME(iRawContrast)
    VXM_SAME(iRawSharpen)
    VXM_SAME(bWhiteBalance)
    VXM_SAME(iWhiteBalance)
    VXM_SAME(iRawProfile)
    VXM_SAME(bPreviewQuality)
    if (a.iWhiteBalance == 128) {
        // iWhiteBalance was compared above, so testing a covers both records. Under 129 these two
        // may differ and the records stay equal; under any value but 128 and 129 none of the four
        // matters.
        VXM_SAME(iCustomWB1)
        VXM_SAME(iCustomWB2)
    } else if (a.iWhiteBalance == 129) {
        VXM_SAME(iTint)
        VXM_SAME(iTemperature)
    }
    return true;
}

// Works in place and hands null straight back. Only the group switches are cleared, not the
// switches and amounts inside them, so setting a group again brings its former settings back.
VXMParams* disableAllProcessingGroups(VXMParams* params)
{
    if (!params)
        return params;
    params->bGroupTone = false;
    params->bGroupColor = false;
    params->bGroupDetails = false;
    params->bGroupFace = false;
    params->bGroupEyes = false;
    params->bGroupSkin = false;
    params->bGroupMakeup = false;
    params->bGroupLooks = false;
    params->bGroupPreprocess = false;
    params->bGroupQuickCorrect = false;
    params->bGroupFinishing = false;
    return params;
}
