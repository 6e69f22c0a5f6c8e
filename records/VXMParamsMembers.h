#pragma once
// Every member of VXMParams in declaration order, as an X-macro:
// VXM_PARAMS_MEMBERS(X) expands X(name) once per member. For tests and
// tools that walk the whole record.

#define VXM_PARAMS_MEMBERS(X) \
    X(ASSOn) X(tintOn) X(tintMethod) X(fTintScale) X(TCCOn) X(iTCC) X(exposureOn) X(aggressive) \
    X(governor) X(MinStrength) X(iStrength) X(contrastOn) X(fContrast) X(sharpenOn) X(shrp_scal_1) \
    X(skinToneCorrectionOn) X(iSkinToneAux) X(fSkinToneScale) X(DCFOn) X(DCF) X(lightDiffusionOn) \
    X(noiseRemovalOn) X(presetNumber) X(noiseStrength) X(noiseDetail) X(iNoiseSensitivity) X(redeye) \
    X(pcOpacity) X(contrastMode) X(skinDepthOn) X(iSkinDepth) X(skinDepthBias) X(fbSmoothOn) \
    X(iFlawraSmooth) X(fbSmoothMode) X(fbTeethOn) X(iTeeth) X(fbFaceSlimOn) X(iFaceslim) \
    X(fbEyeEnhanceOn) X(iEyeenh) X(fbEyeEnlargeOn) X(iEyeenl) X(fbEyeCirclesOn) X(iEyecirc) \
    X(fbCatchlightOn) X(iCatchlight) X(fbBlemishOn) X(iBlemish) X(fbDeflashOn) X(iDeflash) \
    X(fbCatchlightMode) X(fbSmoothType) X(fbSkinToningOn) X(iSkinToning) X(fbSkinToningMode) \
    X(fbSkinToningType) X(fbBlushOn) X(iBlush) X(fbLipSharpOn) X(iLipSharpen) X(fbLipSharpType) \
    X(bComplexionAdjustment) X(iDynamicRangeMode) X(inLUT) X(binLUT) X(outLUT) X(boutLUT) \
    X(iOutLUTstrength) X(iInLUTstrength) X(colorSkinToning) X(colorBlush) X(iBlackEnhance) X(bMascara) \
    X(iMascara) X(bEyeshadow) X(iEyeshadow) X(bEyeliner) X(iEyeliner) X(bLipstick) X(iLipstick) \
    X(bLipliner) X(iLipliner) X(iMascaraStyle) X(iMascaraStyle2) X(iEyeshadowStyle) X(iEyelinerStyle) \
    X(colorEyeshadow3) X(colorEyeshadow2) X(colorEyeshadow1) X(colorLipstick) X(colorLipliner) \
    X(bGroupTone) X(bGroupColor) X(bGroupDetails) X(bGroupFace) X(bGroupEyes) X(bGroupSkin) \
    X(bGroupMakeup) X(bGroupLooks) X(bGroupPreprocess) X(bGroupQuickCorrect) X(bGroupFinishing) \
    X(bGroupSkintone) X(bGroupSelectiveColor) X(bFAE) X(bPreprocessEV) X(iPreprocessEV) \
    X(bBuiltinOutLutVibrancy) X(iBuiltinOutLutVibrancy) X(bBuiltinInLutSky) X(guidBuiltinInlutSky) \
    X(iBuiltinInLutSky) X(bNeutralDensity) X(iNeutralDensity) X(bBuiltinInLutFoliage) \
    X(guidBuiltinInlutFoliageGreen) X(iBuiltinInLutFoliageGreen) X(guidBuiltinInlutFoliageBrown) \
    X(iBuiltinInLutFoliageBrown) X(iLightDiffusion) X(iFidelity) X(iDeltaR) X(iDeltaG) X(iDeltaB) \
    X(iFinishTemp) X(iFinishTint) X(iFinishExposure) X(iFinishBlacks) X(iFinishShadows) \
    X(iFinishHighlights) X(iFinishWhites) X(iFinishSaturation) X(iFinishVibrancy) X(iFinishContrast) \
    X(iFinishPositiveContrast) X(bFinishTemp) X(bFinishTint) X(bFinishExposure) X(bFinishBlacks) \
    X(bFinishShadows) X(bFinishHighlights) X(bFinishWhites) X(bFinishSaturation) X(bFinishVibrancy) \
    X(bFinishContrast) X(bFinishPositiveContrast) X(bgm_bApply) X(bgm_rgbTarget) X(bgm_iBG) X(bgm_iFG) \
    X(bgm_iTolerance) X(bgm_iMaskParamA) X(bgm_iExposure) X(bgm_iMaskParamB) X(bSkip) \
    X(iHighlightPreservation) X(bHighlightPreservation) X(iLocalContrast) X(bLocalContrast) X(bDynamic) \
    X(iDynamic) X(iDynamicWB) X(bDarkSkin) X(iDarkSkin) X(iOutLUTcontrast) X(iOutLUTsaturation) \
    X(fSharpenRadius) X(iSharpenThreshold) X(bToneWhitePoint) X(iToneWhitePoint) X(bToneBlackPoint) \
    X(iToneBlackPoint) X(iPCVersion) X(bSkintone) X(iSkintoneType) X(iSkintoneStrengthLut) \
    X(iSkintoneStrengthExposure) X(bSkintoneAuto) X(iSkintoneAutoStrength) X(dp2_iDensity) \
    X(dp2_iDeltaR) X(dp2_iDeltaG) X(dp2_iDeltaB) X(dp2_fGamma) X(dp2_iContrast) X(dp2_iSaturation) \
    X(dp2_mode) X(dp2_bAuto) X(dp2_bEnable) X(bSplitColor) X(iSplitColorWarm) X(iSplitColorCold) \
    X(bSelectiveColor) X(selectiveColor)
