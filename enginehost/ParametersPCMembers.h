#pragma once
// Member lists of the engine-side parameter set, shared by its conversions
// and comparisons so that every member is handled in one place.

// Held with the record's name and type, compared in every case.
#define VXM_PC_VALUES(X) \
    X(int32_t, tintMethod) \
    X(float, fTintScale) \
    X(int32_t, iTCC) \
    X(int32_t, MinStrength) \
    X(float, fContrast) \
    X(float, shrp_scal_1) \
    X(int32_t, iSkinToneAux) \
    X(float, fSkinToneScale) \
    X(int32_t, DCF) \
    X(int32_t, presetNumber) \
    X(int32_t, noiseStrength) \
    X(int32_t, noiseDetail) \
    X(int32_t, iNoiseSensitivity) \
    X(int32_t, redeye) \
    X(int32_t, pcOpacity) \
    X(int32_t, contrastMode) \
    X(bool, skinDepthOn) \
    X(int32_t, iSkinDepth) \
    X(int32_t, skinDepthBias) \
    X(bool, fbSmoothOn) \
    X(int32_t, iFlawraSmooth) \
    X(int32_t, fbSmoothMode) \
    X(bool, fbTeethOn) \
    X(int32_t, iTeeth) \
    X(bool, fbFaceSlimOn) \
    X(int32_t, iFaceslim) \
    X(bool, fbEyeEnhanceOn) \
    X(int32_t, iEyeenh) \
    X(bool, fbEyeEnlargeOn) \
    X(int32_t, iEyeenl) \
    X(bool, fbEyeCirclesOn) \
    X(int32_t, iEyecirc) \
    X(bool, fbCatchlightOn) \
    X(int32_t, iCatchlight) \
    X(bool, fbBlemishOn) \
    X(int32_t, iBlemish) \
    X(bool, fbDeflashOn) \
    X(int32_t, iDeflash) \
    X(int32_t, fbCatchlightMode) \
    X(int32_t, fbSmoothType) \
    X(bool, fbSkinToningOn) \
    X(int32_t, iSkinToning) \
    X(int32_t, fbSkinToningMode) \
    X(int32_t, fbSkinToningType) \
    X(bool, fbBlushOn) \
    X(int32_t, iBlush) \
    X(bool, fbLipSharpOn) \
    X(int32_t, iLipSharpen) \
    X(int32_t, fbLipSharpType) \
    X(bool, bComplexionAdjustment) \
    X(int32_t, iDynamicRangeMode) \
    X(int32_t, iOutLUTstrength) \
    X(int32_t, iInLUTstrength) \
    X(uint32_t, colorSkinToning) \
    X(uint32_t, colorBlush) \
    X(int32_t, iBlackEnhance) \
    X(bool, bMascara) \
    X(int32_t, iMascara) \
    X(bool, bEyeshadow) \
    X(int32_t, iEyeshadow) \
    X(bool, bEyeliner) \
    X(int32_t, iEyeliner) \
    X(bool, bLipstick) \
    X(int32_t, iLipstick) \
    X(bool, bLipliner) \
    X(int32_t, iLipliner) \
    X(int32_t, iMascaraStyle) \
    X(int32_t, iMascaraStyle2) \
    X(int32_t, iEyeshadowStyle) \
    X(int32_t, iEyelinerStyle) \
    X(uint32_t, colorEyeshadow3) \
    X(uint32_t, colorEyeshadow2) \
    X(uint32_t, colorEyeshadow1) \
    X(uint32_t, colorLipstick) \
    X(uint32_t, colorLipliner) \
    X(bool, bFAE) \
    X(bool, bPreprocessEV) \
    X(int32_t, iPreprocessEV) \
    X(bool, bBuiltinOutLutVibrancy) \
    X(int32_t, iBuiltinOutLutVibrancy) \
    X(bool, bBuiltinInLutSky) \
    X(int32_t, iBuiltinInLutSky) \
    X(bool, bNeutralDensity) \
    X(int32_t, iNeutralDensity) \
    X(bool, bBuiltinInLutFoliage) \
    X(int32_t, iBuiltinInLutFoliageGreen) \
    X(int32_t, iBuiltinInLutFoliageBrown) \
    X(int32_t, iLightDiffusion) \
    X(int32_t, iFidelity) \
    X(int32_t, iDeltaR) \
    X(int32_t, iDeltaG) \
    X(int32_t, iDeltaB) \
    X(int32_t, iFinishTemp) \
    X(int32_t, iFinishTint) \
    X(int32_t, iFinishExposure) \
    X(int32_t, iFinishBlacks) \
    X(int32_t, iFinishShadows) \
    X(int32_t, iFinishHighlights) \
    X(int32_t, iFinishWhites) \
    X(int32_t, iFinishSaturation) \
    X(int32_t, iFinishVibrancy) \
    X(int32_t, iFinishContrast) \
    X(int32_t, iFinishPositiveContrast) \
    X(bool, bFinishTemp) \
    X(bool, bFinishTint) \
    X(bool, bFinishExposure) \
    X(bool, bFinishBlacks) \
    X(bool, bFinishShadows) \
    X(bool, bFinishHighlights) \
    X(bool, bFinishWhites) \
    X(bool, bFinishSaturation) \
    X(bool, bFinishVibrancy) \
    X(bool, bFinishContrast) \
    X(bool, bFinishPositiveContrast) \
    X(bool, bgm_bApply) \
    X(uint32_t, bgm_rgbTarget) \
    X(int32_t, bgm_iBG) \
    X(int32_t, bgm_iFG) \
    X(int32_t, bgm_iTolerance) \
    X(int32_t, bgm_iMaskParamA) \
    X(int32_t, bgm_iExposure) \
    X(int32_t, bgm_iMaskParamB) \
    X(int32_t, iHighlightPreservation) \
    X(bool, bHighlightPreservation) \
    X(int32_t, iLocalContrast) \
    X(bool, bLocalContrast) \
    X(bool, bDynamic) \
    X(int32_t, iDynamic) \
    X(int32_t, iDynamicWB) \
    X(bool, bDarkSkin) \
    X(int32_t, iDarkSkin) \
    X(int32_t, iOutLUTcontrast) \
    X(int32_t, iOutLUTsaturation) \
    X(float, fSharpenRadius) \
    X(int32_t, iSharpenThreshold) \
    X(bool, bToneWhitePoint) \
    X(int32_t, iToneWhitePoint) \
    X(bool, bToneBlackPoint) \
    X(int32_t, iToneBlackPoint) \
    X(int32_t, iSkintoneType) \
    X(int32_t, iSkintoneStrengthLut) \
    X(int32_t, iSkintoneStrengthExposure) \
    X(bool, dp2_bAuto) \
    X(bool, dp2_bEnable) \
    X(bool, bSplitColor) \
    X(int32_t, iSplitColorWarm) \
    X(int32_t, iSplitColorCold) \
    X(bool, bSelectiveColor)

// Compared only under a condition (automatic strength, image-repair auto).
#define VXM_PC_CONDITIONAL_VALUES(X) \
    X(int32_t, aggressive) \
    X(int32_t, governor) \
    X(int32_t, iStrength) \
    X(int32_t, dp2_iDensity) \
    X(int32_t, dp2_iDeltaR) \
    X(int32_t, dp2_iDeltaG) \
    X(int32_t, dp2_iDeltaB) \
    X(float, dp2_fGamma) \
    X(int32_t, dp2_iContrast) \
    X(int32_t, dp2_iSaturation) \
    X(int32_t, dp2_mode)

// The core's on/off switches, held as int32 0 or 1.
#define VXM_PC_SWITCHES(X) \
    X(ASSOn) \
    X(tintOn) \
    X(TCCOn) \
    X(exposureOn) \
    X(contrastOn) \
    X(sharpenOn) \
    X(skinToneCorrectionOn) \
    X(DCFOn) \
    X(lightDiffusionOn) \
    X(noiseRemovalOn)

#define VXM_PC_GUIDS(X) \
    X(inLUT) \
    X(outLUT) \
    X(guidBuiltinInlutSky) \
    X(guidBuiltinInlutFoliageGreen) \
    X(guidBuiltinInlutFoliageBrown)

#define VXM_PC_LUT_SLOTS(X) \
    X(lutIn) \
    X(lutOut) \
    X(lutSky) \
    X(lutFoliageGreen) \
    X(lutFoliageBrown) \
    X(lutVibrancy) \
    X(lutNeutralDensity) \
    X(lutDarkSkin) \
    X(lutSkintone) \
    X(lutSplitWarm) \
    X(lutSplitCold) \
    X(lutFinishSaturationMinus) \
    X(lutFinishSaturationPlus) \
    X(lutFinishTempMinus) \
    X(lutFinishTempPlus) \
    X(lutFinishTintMinus) \
    X(lutFinishTintPlus) \
    X(lutFinishVibranceMinus) \
    X(lutFinishVibrancePlus)
