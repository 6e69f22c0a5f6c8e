#pragma once
// The correction parameter record shared with the correction core and the
// host-side plug-in. The layout is binary and fixed: natural alignment,
// 956 bytes. Records made here start as all zero bytes (padding included).

#include <cstddef>
#include <cstdint>

// A look identifier: sixteen bytes, byte-aligned, so it may start on an odd
// offset. All zeros means "no look". Copy it bytewise.
struct VXM_GUID {
    uint8_t data[16];
};
static_assert(sizeof(VXM_GUID) == 16 && alignof(VXM_GUID) == 1, "VXM_GUID layout");

inline bool operator==(const VXM_GUID& a, const VXM_GUID& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.data[i] != b.data[i])
            return false;
    return true;
}
inline bool operator!=(const VXM_GUID& a, const VXM_GUID& b) { return !(a == b); }

// One selective-colour range: the hue ramp r..a..m..p in degrees 0..359
// (rise, full range, fall) and the hue, saturation and lightness shifts.
struct VXMP_SELECTIVECOLOR {
    int32_t r;
    int32_t a;
    int32_t m;
    int32_t p;
    int32_t H;
    int32_t S;
    int32_t L;
};
static_assert(sizeof(VXMP_SELECTIVECOLOR) == 28, "VXMP_SELECTIVECOLOR layout");

struct VXMParams {
    bool ASSOn;                             // automatic strength selection: the core chooses the correction strength itself
    bool tintOn;                            // tint (colour-cast) removal on
    int32_t tintMethod;                     // tint correction method: 0 aggressive, 1 default, 2 conservative, 3 strongest (older presets: whiteBalanceType)
    float fTintScale;                       // tint removal strength, 0.0 .. 1.5
    bool TCCOn;                             // vibrancy (true-colour) correction on
    int32_t iTCC;                           // vibrancy strength, 0 .. 200; negative switches vibrancy off in the engine-side set
    bool exposureOn;                        // exposure correction on
    int32_t aggressive;                     // exposure aggressiveness: 0 conservative, 1 moderate, 2 aggressive
    int32_t governor;                       // maximum automatic exposure strength
    int32_t MinStrength;                    // minimum automatic exposure strength
    int32_t iStrength;                      // exposure strength, 0 .. 150
    bool contrastOn;                        // depth (contrast) on
    float fContrast;                        // depth strength, 0.0 .. 1.0
    bool sharpenOn;                         // sharpening on
    float shrp_scal_1;                      // sharpening strength, 0.0 .. 2.0
    bool skinToneCorrectionOn;              // infrared (skin-tone) correction on
    int32_t iSkinToneAux;                   // 32-bit value carried through every conversion and comparison; nothing else reads it
    float fSkinToneScale;                   // infrared (skin-tone) correction strength, 0.0 .. 1.0
    bool DCFOn;                             // colour fidelity (DCF) on
    int32_t DCF;                            // colour fidelity mode: 0 standard, non-zero vivid
    bool lightDiffusionOn;                  // light diffusion on
    bool noiseRemovalOn;                    // noise removal on
    int32_t presetNumber;                   // noise removal preset
    int32_t noiseStrength;                  // noise removal strength offset
    int32_t noiseDetail;                    // noise removal detail offset (older presets: noiseDetails)
    int32_t iNoiseSensitivity;              // noise sensitivity, -1 = none, else 0 .. 6
    int32_t redeye;                         // red-eye mode; 1 = remove red eyes (kept by the preset as its redeye element)
    int32_t pcOpacity;                      // strength at which the core correction is blended over the original, 0 .. 100; 0 switches the core correction off
    int32_t contrastMode;                   // depth mode: 0 high contrast, non-zero high definition
    bool skinDepthOn;                       // skin-aware exposure bias on
    int32_t iSkinDepth;                     // exposure bias strength, 0 .. 100 (the core gets it divided by 100)
    int32_t skinDepthBias;                  // exposure bias mode: 0 none, 1 Asian preference, 2 average preference, 3 brighter preference, 5 automatic
    bool fbSmoothOn;                        // skin smoothing on
    int32_t iFlawraSmooth;                  // skin smoothing strength, 0 .. 100
    int32_t fbSmoothMode;                   // skin smoothing area: 0 face, 1 body (written 1-based in presets)
    bool fbTeethOn;                         // teeth whitening on
    int32_t iTeeth;                         // teeth whitening strength, 0 .. 100
    bool fbFaceSlimOn;                      // face slimming on
    int32_t iFaceslim;                      // face slimming strength, 0 .. 100
    bool fbEyeEnhanceOn;                    // eye enhancement on
    int32_t iEyeenh;                        // eye enhancement strength, 0 .. 100
    bool fbEyeEnlargeOn;                    // eye enlargement on
    int32_t iEyeenl;                        // eye enlargement strength, 0 .. 100
    bool fbEyeCirclesOn;                    // dark-circle removal on
    int32_t iEyecirc;                       // dark-circle removal strength, 0 .. 100
    bool fbCatchlightOn;                    // catch-light on
    int32_t iCatchlight;                    // catch-light strength, 0 .. 100
    bool fbBlemishOn;                       // blemish removal on
    int32_t iBlemish;                       // blemish removal strength, 0 .. 100
    bool fbDeflashOn;                       // shine (flash) removal on
    int32_t iDeflash;                       // shine removal strength, 0 .. 100
    int32_t fbCatchlightMode;               // catch-light style
    int32_t fbSmoothType;                   // skin smoothing type: 0 subtle, 1 default, 2 super-smooth (written 1-based in presets)
    bool fbSkinToningOn;                    // skin toning on
    int32_t iSkinToning;                    // skin toning strength, 0 .. 100
    int32_t fbSkinToningMode;               // skin toning area: 0 face, 1 body (written 1-based in presets)
    int32_t fbSkinToningType;               // skin toning type: 0 white, 1 pale, 2 warm, 3 tan, 4 foundation (written 1-based in presets)
    bool fbBlushOn;                         // blush on
    int32_t iBlush;                         // blush strength, 0 .. 100
    bool fbLipSharpOn;                      // lip sharpening on
    int32_t iLipSharpen;                    // lip sharpening strength, 0 .. 100
    int32_t fbLipSharpType;                 // lip sharpening type: 0 fine, 1 medium, 2 coarse (written 1-based in presets)
    bool bComplexionAdjustment;             // complexion adjustment; carried through conversions
    int32_t iDynamicRangeMode;              // dynamic range mode of the core
    VXM_GUID inLUT;                         // GUID of the corrective input look (pre-correction 3D LUT); zero = none
    bool binLUT;                            // input look on
    VXM_GUID outLUT;                        // GUID of the output look (creative 3D LUT); zero = none
    bool boutLUT;                           // output look on
    int32_t iOutLUTstrength;                // output look strength, percent
    int32_t iInLUTstrength;                 // input look strength, percent
    uint32_t colorSkinToning;               // skin toning colour, 0xAARRGGBB
    uint32_t colorBlush;                    // blush colour, 0xAARRGGBB
    int32_t iBlackEnhance;                  // black enhancement
    bool bMascara;                          // mascara on
    int32_t iMascara;                       // mascara strength, 0 .. 100
    bool bEyeshadow;                        // eye shadow on
    int32_t iEyeshadow;                     // eye shadow strength, 0 .. 100
    bool bEyeliner;                         // eye liner on
    int32_t iEyeliner;                      // eye liner strength, 0 .. 100
    bool bLipstick;                         // lipstick on
    int32_t iLipstick;                      // lipstick strength, 0 .. 100
    bool bLipliner;                         // lip liner on
    int32_t iLipliner;                      // lip liner strength, 0 .. 100
    int32_t iMascaraStyle;                  // first mascara style value
    int32_t iMascaraStyle2;                 // second mascara style value
    int32_t iEyeshadowStyle;                // eye shadow style
    int32_t iEyelinerStyle;                 // eye liner style
    uint32_t colorEyeshadow3;               // third eye shadow colour, 0xAARRGGBB
    uint32_t colorEyeshadow2;               // second eye shadow colour, 0xAARRGGBB
    uint32_t colorEyeshadow1;               // first eye shadow colour, 0xAARRGGBB
    uint32_t colorLipstick;                 // lipstick colour, 0xAARRGGBB
    uint32_t colorLipliner;                 // lip liner colour, 0xAARRGGBB
    bool bGroupTone;                        // group switch: tone
    bool bGroupColor;                       // group switch: colour
    bool bGroupDetails;                     // group switch: details
    bool bGroupFace;                        // group switch: face
    bool bGroupEyes;                        // group switch: eyes
    bool bGroupSkin;                        // group switch: skin
    bool bGroupMakeup;                      // group switch: make-up
    bool bGroupLooks;                       // group switch: looks
    bool bGroupPreprocess;                  // group switch: pre-processing
    bool bGroupQuickCorrect;                // group switch: quick correction
    bool bGroupFinishing;                   // group switch: finishing tools
    bool bGroupSkintone;                    // group switch: skin tone
    bool bGroupSelectiveColor;              // group switch: selective colour
    bool bFAE;                              // face-aware exposure
    bool bPreprocessEV;                     // pre-correction exposure on
    int32_t iPreprocessEV;                  // pre-correction exposure value
    bool bBuiltinOutLutVibrancy;            // built-in vibrancy look on
    int32_t iBuiltinOutLutVibrancy;         // built-in vibrancy look strength
    bool bBuiltinInLutSky;                  // built-in sky look on
    VXM_GUID guidBuiltinInlutSky;           // GUID of the sky look
    int32_t iBuiltinInLutSky;               // sky look strength
    bool bNeutralDensity;                   // neutral density on
    int32_t iNeutralDensity;                // neutral density strength
    bool bBuiltinInLutFoliage;              // built-in foliage looks on
    VXM_GUID guidBuiltinInlutFoliageGreen;  // GUID of the green-foliage look
    int32_t iBuiltinInLutFoliageGreen;      // green-foliage look strength
    VXM_GUID guidBuiltinInlutFoliageBrown;  // GUID of the brown-foliage look
    int32_t iBuiltinInLutFoliageBrown;      // brown-foliage look strength
    int32_t iLightDiffusion;                // light diffusion strength, percent
    int32_t iFidelity;                      // colour fidelity strength, percent
    int32_t iDeltaR;                        // quick correction: red shift
    int32_t iDeltaG;                        // quick correction: green shift
    int32_t iDeltaB;                        // quick correction: blue shift
    int32_t iFinishTemp;                    // finishing: temperature, signed
    int32_t iFinishTint;                    // finishing: tint, signed
    int32_t iFinishExposure;                // finishing: exposure
    int32_t iFinishBlacks;                  // finishing: blacks
    int32_t iFinishShadows;                 // finishing: shadows
    int32_t iFinishHighlights;              // finishing: highlights
    int32_t iFinishWhites;                  // finishing: whites
    int32_t iFinishSaturation;              // finishing: saturation, signed
    int32_t iFinishVibrancy;                // finishing: vibrance, signed
    int32_t iFinishContrast;                // finishing: contrast
    int32_t iFinishPositiveContrast;        // positive contrast strength
    bool bFinishTemp;                       // finishing temperature on
    bool bFinishTint;                       // finishing tint on
    bool bFinishExposure;                   // finishing exposure on
    bool bFinishBlacks;                     // finishing blacks on
    bool bFinishShadows;                    // finishing shadows on
    bool bFinishHighlights;                 // finishing highlights on
    bool bFinishWhites;                     // finishing whites on
    bool bFinishSaturation;                 // finishing saturation on
    bool bFinishVibrancy;                   // finishing vibrance on
    bool bFinishContrast;                   // finishing contrast on
    bool bFinishPositiveContrast;           // positive contrast on
    bool bgm_bApply;                        // background balancing on: keep the original for the background mask and apply the background sync
    uint32_t bgm_rgbTarget;                 // target background colour, 0x00RRGGBB
    int32_t bgm_iBG;                        // background mask: background value
    int32_t bgm_iFG;                        // background mask: foreground value
    int32_t bgm_iTolerance;                 // background mask: tolerance
    int32_t bgm_iMaskParamA;                // first input of the background-mask calculation; the cached mask is reused while it is unchanged
    int32_t bgm_iExposure;                  // background mask: exposure
    int32_t bgm_iMaskParamB;                // second input of the background-mask calculation; the cached mask is reused while it is unchanged
    bool bSkip;                             // the image is marked as skipped (no correction)
    int32_t iHighlightPreservation;         // highlight preservation strength
    bool bHighlightPreservation;            // highlight preservation on
    int32_t iLocalContrast;                 // local contrast strength
    bool bLocalContrast;                    // local contrast on
    bool bDynamic;                          // AI dynamic (tone) step on
    int32_t iDynamic;                       // AI dynamic strength
    int32_t iDynamicWB;                     // dynamic white balance strength
    bool bDarkSkin;                         // dark-skin (skin-tone look) on
    int32_t iDarkSkin;                      // dark-skin strength
    int32_t iOutLUTcontrast;                // output look: contrast
    int32_t iOutLUTsaturation;              // output look: saturation
    float fSharpenRadius;                   // sharpening radius
    int32_t iSharpenThreshold;              // sharpening threshold
    bool bToneWhitePoint;                   // white point on
    int32_t iToneWhitePoint;                // white point value
    bool bToneBlackPoint;                   // black point on
    int32_t iToneBlackPoint;                // black point value
    int32_t iPCVersion;                     // parameter version of the record (the environment parameter version when the defaults were made); decides which group gates skin tone
    bool bSkintone;                         // skin tone correction on; together with bGroupSkintone it switches the two skin tone strengths below
    int32_t iSkintoneType;                  // skin tone type (selects the automatic skin-tone look)
    int32_t iSkintoneStrengthLut;           // skin tone look strength
    int32_t iSkintoneStrengthExposure;      // skin tone exposure strength
    bool bSkintoneAuto;                     // automatic skin tone on
    int32_t iSkintoneAutoStrength;          // automatic skin tone strength
    int32_t dp2_iDensity;                   // image repair: density
    int32_t dp2_iDeltaR;                    // image repair: red shift
    int32_t dp2_iDeltaG;                    // image repair: green shift
    int32_t dp2_iDeltaB;                    // image repair: blue shift
    float dp2_fGamma;                       // image repair: gamma
    int32_t dp2_iContrast;                  // image repair: contrast
    int32_t dp2_iSaturation;                // image repair: saturation
    int32_t dp2_mode;                       // image repair: mode
    bool dp2_bAuto;                         // image repair: automatic
    bool dp2_bEnable;                       // image repair on
    bool bSplitColor;                       // split colour on
    int32_t iSplitColorWarm;                // split colour: warm side, signed
    int32_t iSplitColorCold;                // split colour: cold side, signed
    bool bSelectiveColor;                   // selective colour on
    VXMP_SELECTIVECOLOR selectiveColor[8];  // eight VXMP_SELECTIVECOLOR ranges
};

static_assert(sizeof(VXMParams) == 956, "VXMParams size");
static_assert(offsetof(VXMParams, ASSOn) == 0, "VXMParams::ASSOn");
static_assert(offsetof(VXMParams, tintOn) == 1, "VXMParams::tintOn");
static_assert(offsetof(VXMParams, tintMethod) == 4, "VXMParams::tintMethod");
static_assert(offsetof(VXMParams, fTintScale) == 8, "VXMParams::fTintScale");
static_assert(offsetof(VXMParams, TCCOn) == 12, "VXMParams::TCCOn");
static_assert(offsetof(VXMParams, iTCC) == 16, "VXMParams::iTCC");
static_assert(offsetof(VXMParams, exposureOn) == 20, "VXMParams::exposureOn");
static_assert(offsetof(VXMParams, aggressive) == 24, "VXMParams::aggressive");
static_assert(offsetof(VXMParams, governor) == 28, "VXMParams::governor");
static_assert(offsetof(VXMParams, MinStrength) == 32, "VXMParams::MinStrength");
static_assert(offsetof(VXMParams, iStrength) == 36, "VXMParams::iStrength");
static_assert(offsetof(VXMParams, contrastOn) == 40, "VXMParams::contrastOn");
static_assert(offsetof(VXMParams, fContrast) == 44, "VXMParams::fContrast");
static_assert(offsetof(VXMParams, sharpenOn) == 48, "VXMParams::sharpenOn");
static_assert(offsetof(VXMParams, shrp_scal_1) == 52, "VXMParams::shrp_scal_1");
static_assert(offsetof(VXMParams, skinToneCorrectionOn) == 56, "VXMParams::skinToneCorrectionOn");
static_assert(offsetof(VXMParams, iSkinToneAux) == 60, "VXMParams::iSkinToneAux");
static_assert(offsetof(VXMParams, fSkinToneScale) == 64, "VXMParams::fSkinToneScale");
static_assert(offsetof(VXMParams, DCFOn) == 68, "VXMParams::DCFOn");
static_assert(offsetof(VXMParams, DCF) == 72, "VXMParams::DCF");
static_assert(offsetof(VXMParams, lightDiffusionOn) == 76, "VXMParams::lightDiffusionOn");
static_assert(offsetof(VXMParams, noiseRemovalOn) == 77, "VXMParams::noiseRemovalOn");
static_assert(offsetof(VXMParams, presetNumber) == 80, "VXMParams::presetNumber");
static_assert(offsetof(VXMParams, noiseStrength) == 84, "VXMParams::noiseStrength");
static_assert(offsetof(VXMParams, noiseDetail) == 88, "VXMParams::noiseDetail");
static_assert(offsetof(VXMParams, iNoiseSensitivity) == 92, "VXMParams::iNoiseSensitivity");
static_assert(offsetof(VXMParams, redeye) == 96, "VXMParams::redeye");
static_assert(offsetof(VXMParams, pcOpacity) == 100, "VXMParams::pcOpacity");
static_assert(offsetof(VXMParams, contrastMode) == 104, "VXMParams::contrastMode");
static_assert(offsetof(VXMParams, skinDepthOn) == 108, "VXMParams::skinDepthOn");
static_assert(offsetof(VXMParams, iSkinDepth) == 112, "VXMParams::iSkinDepth");
static_assert(offsetof(VXMParams, skinDepthBias) == 116, "VXMParams::skinDepthBias");
static_assert(offsetof(VXMParams, fbSmoothOn) == 120, "VXMParams::fbSmoothOn");
static_assert(offsetof(VXMParams, iFlawraSmooth) == 124, "VXMParams::iFlawraSmooth");
static_assert(offsetof(VXMParams, fbSmoothMode) == 128, "VXMParams::fbSmoothMode");
static_assert(offsetof(VXMParams, fbTeethOn) == 132, "VXMParams::fbTeethOn");
static_assert(offsetof(VXMParams, iTeeth) == 136, "VXMParams::iTeeth");
static_assert(offsetof(VXMParams, fbFaceSlimOn) == 140, "VXMParams::fbFaceSlimOn");
static_assert(offsetof(VXMParams, iFaceslim) == 144, "VXMParams::iFaceslim");
static_assert(offsetof(VXMParams, fbEyeEnhanceOn) == 148, "VXMParams::fbEyeEnhanceOn");
static_assert(offsetof(VXMParams, iEyeenh) == 152, "VXMParams::iEyeenh");
static_assert(offsetof(VXMParams, fbEyeEnlargeOn) == 156, "VXMParams::fbEyeEnlargeOn");
static_assert(offsetof(VXMParams, iEyeenl) == 160, "VXMParams::iEyeenl");
static_assert(offsetof(VXMParams, fbEyeCirclesOn) == 164, "VXMParams::fbEyeCirclesOn");
static_assert(offsetof(VXMParams, iEyecirc) == 168, "VXMParams::iEyecirc");
static_assert(offsetof(VXMParams, fbCatchlightOn) == 172, "VXMParams::fbCatchlightOn");
static_assert(offsetof(VXMParams, iCatchlight) == 176, "VXMParams::iCatchlight");
static_assert(offsetof(VXMParams, fbBlemishOn) == 180, "VXMParams::fbBlemishOn");
static_assert(offsetof(VXMParams, iBlemish) == 184, "VXMParams::iBlemish");
static_assert(offsetof(VXMParams, fbDeflashOn) == 188, "VXMParams::fbDeflashOn");
static_assert(offsetof(VXMParams, iDeflash) == 192, "VXMParams::iDeflash");
static_assert(offsetof(VXMParams, fbCatchlightMode) == 196, "VXMParams::fbCatchlightMode");
static_assert(offsetof(VXMParams, fbSmoothType) == 200, "VXMParams::fbSmoothType");
static_assert(offsetof(VXMParams, fbSkinToningOn) == 204, "VXMParams::fbSkinToningOn");
static_assert(offsetof(VXMParams, iSkinToning) == 208, "VXMParams::iSkinToning");
static_assert(offsetof(VXMParams, fbSkinToningMode) == 212, "VXMParams::fbSkinToningMode");
static_assert(offsetof(VXMParams, fbSkinToningType) == 216, "VXMParams::fbSkinToningType");
static_assert(offsetof(VXMParams, fbBlushOn) == 220, "VXMParams::fbBlushOn");
static_assert(offsetof(VXMParams, iBlush) == 224, "VXMParams::iBlush");
static_assert(offsetof(VXMParams, fbLipSharpOn) == 228, "VXMParams::fbLipSharpOn");
static_assert(offsetof(VXMParams, iLipSharpen) == 232, "VXMParams::iLipSharpen");
static_assert(offsetof(VXMParams, fbLipSharpType) == 236, "VXMParams::fbLipSharpType");
static_assert(offsetof(VXMParams, bComplexionAdjustment) == 240, "VXMParams::bComplexionAdjustment");
static_assert(offsetof(VXMParams, iDynamicRangeMode) == 244, "VXMParams::iDynamicRangeMode");
static_assert(offsetof(VXMParams, inLUT) == 248, "VXMParams::inLUT");
static_assert(offsetof(VXMParams, binLUT) == 264, "VXMParams::binLUT");
static_assert(offsetof(VXMParams, outLUT) == 265, "VXMParams::outLUT");
static_assert(offsetof(VXMParams, boutLUT) == 281, "VXMParams::boutLUT");
static_assert(offsetof(VXMParams, iOutLUTstrength) == 284, "VXMParams::iOutLUTstrength");
static_assert(offsetof(VXMParams, iInLUTstrength) == 288, "VXMParams::iInLUTstrength");
static_assert(offsetof(VXMParams, colorSkinToning) == 292, "VXMParams::colorSkinToning");
static_assert(offsetof(VXMParams, colorBlush) == 296, "VXMParams::colorBlush");
static_assert(offsetof(VXMParams, iBlackEnhance) == 300, "VXMParams::iBlackEnhance");
static_assert(offsetof(VXMParams, bMascara) == 304, "VXMParams::bMascara");
static_assert(offsetof(VXMParams, iMascara) == 308, "VXMParams::iMascara");
static_assert(offsetof(VXMParams, bEyeshadow) == 312, "VXMParams::bEyeshadow");
static_assert(offsetof(VXMParams, iEyeshadow) == 316, "VXMParams::iEyeshadow");
static_assert(offsetof(VXMParams, bEyeliner) == 320, "VXMParams::bEyeliner");
static_assert(offsetof(VXMParams, iEyeliner) == 324, "VXMParams::iEyeliner");
static_assert(offsetof(VXMParams, bLipstick) == 328, "VXMParams::bLipstick");
static_assert(offsetof(VXMParams, iLipstick) == 332, "VXMParams::iLipstick");
static_assert(offsetof(VXMParams, bLipliner) == 336, "VXMParams::bLipliner");
static_assert(offsetof(VXMParams, iLipliner) == 340, "VXMParams::iLipliner");
static_assert(offsetof(VXMParams, iMascaraStyle) == 344, "VXMParams::iMascaraStyle");
static_assert(offsetof(VXMParams, iMascaraStyle2) == 348, "VXMParams::iMascaraStyle2");
static_assert(offsetof(VXMParams, iEyeshadowStyle) == 352, "VXMParams::iEyeshadowStyle");
static_assert(offsetof(VXMParams, iEyelinerStyle) == 356, "VXMParams::iEyelinerStyle");
static_assert(offsetof(VXMParams, colorEyeshadow3) == 360, "VXMParams::colorEyeshadow3");
static_assert(offsetof(VXMParams, colorEyeshadow2) == 364, "VXMParams::colorEyeshadow2");
static_assert(offsetof(VXMParams, colorEyeshadow1) == 368, "VXMParams::colorEyeshadow1");
static_assert(offsetof(VXMParams, colorLipstick) == 372, "VXMParams::colorLipstick");
static_assert(offsetof(VXMParams, colorLipliner) == 376, "VXMParams::colorLipliner");
static_assert(offsetof(VXMParams, bGroupTone) == 380, "VXMParams::bGroupTone");
static_assert(offsetof(VXMParams, bGroupColor) == 381, "VXMParams::bGroupColor");
static_assert(offsetof(VXMParams, bGroupDetails) == 382, "VXMParams::bGroupDetails");
static_assert(offsetof(VXMParams, bGroupFace) == 383, "VXMParams::bGroupFace");
static_assert(offsetof(VXMParams, bGroupEyes) == 384, "VXMParams::bGroupEyes");
static_assert(offsetof(VXMParams, bGroupSkin) == 385, "VXMParams::bGroupSkin");
static_assert(offsetof(VXMParams, bGroupMakeup) == 386, "VXMParams::bGroupMakeup");
static_assert(offsetof(VXMParams, bGroupLooks) == 387, "VXMParams::bGroupLooks");
static_assert(offsetof(VXMParams, bGroupPreprocess) == 388, "VXMParams::bGroupPreprocess");
static_assert(offsetof(VXMParams, bGroupQuickCorrect) == 389, "VXMParams::bGroupQuickCorrect");
static_assert(offsetof(VXMParams, bGroupFinishing) == 390, "VXMParams::bGroupFinishing");
static_assert(offsetof(VXMParams, bGroupSkintone) == 391, "VXMParams::bGroupSkintone");
static_assert(offsetof(VXMParams, bGroupSelectiveColor) == 392, "VXMParams::bGroupSelectiveColor");
static_assert(offsetof(VXMParams, bFAE) == 393, "VXMParams::bFAE");
static_assert(offsetof(VXMParams, bPreprocessEV) == 394, "VXMParams::bPreprocessEV");
static_assert(offsetof(VXMParams, iPreprocessEV) == 396, "VXMParams::iPreprocessEV");
static_assert(offsetof(VXMParams, bBuiltinOutLutVibrancy) == 400, "VXMParams::bBuiltinOutLutVibrancy");
static_assert(offsetof(VXMParams, iBuiltinOutLutVibrancy) == 404, "VXMParams::iBuiltinOutLutVibrancy");
static_assert(offsetof(VXMParams, bBuiltinInLutSky) == 408, "VXMParams::bBuiltinInLutSky");
static_assert(offsetof(VXMParams, guidBuiltinInlutSky) == 409, "VXMParams::guidBuiltinInlutSky");
static_assert(offsetof(VXMParams, iBuiltinInLutSky) == 428, "VXMParams::iBuiltinInLutSky");
static_assert(offsetof(VXMParams, bNeutralDensity) == 432, "VXMParams::bNeutralDensity");
static_assert(offsetof(VXMParams, iNeutralDensity) == 436, "VXMParams::iNeutralDensity");
static_assert(offsetof(VXMParams, bBuiltinInLutFoliage) == 440, "VXMParams::bBuiltinInLutFoliage");
static_assert(offsetof(VXMParams, guidBuiltinInlutFoliageGreen) == 441, "VXMParams::guidBuiltinInlutFoliageGreen");
static_assert(offsetof(VXMParams, iBuiltinInLutFoliageGreen) == 460, "VXMParams::iBuiltinInLutFoliageGreen");
static_assert(offsetof(VXMParams, guidBuiltinInlutFoliageBrown) == 464, "VXMParams::guidBuiltinInlutFoliageBrown");
static_assert(offsetof(VXMParams, iBuiltinInLutFoliageBrown) == 480, "VXMParams::iBuiltinInLutFoliageBrown");
static_assert(offsetof(VXMParams, iLightDiffusion) == 484, "VXMParams::iLightDiffusion");
static_assert(offsetof(VXMParams, iFidelity) == 488, "VXMParams::iFidelity");
static_assert(offsetof(VXMParams, iDeltaR) == 492, "VXMParams::iDeltaR");
static_assert(offsetof(VXMParams, iDeltaG) == 496, "VXMParams::iDeltaG");
static_assert(offsetof(VXMParams, iDeltaB) == 500, "VXMParams::iDeltaB");
static_assert(offsetof(VXMParams, iFinishTemp) == 504, "VXMParams::iFinishTemp");
static_assert(offsetof(VXMParams, iFinishTint) == 508, "VXMParams::iFinishTint");
static_assert(offsetof(VXMParams, iFinishExposure) == 512, "VXMParams::iFinishExposure");
static_assert(offsetof(VXMParams, iFinishBlacks) == 516, "VXMParams::iFinishBlacks");
static_assert(offsetof(VXMParams, iFinishShadows) == 520, "VXMParams::iFinishShadows");
static_assert(offsetof(VXMParams, iFinishHighlights) == 524, "VXMParams::iFinishHighlights");
static_assert(offsetof(VXMParams, iFinishWhites) == 528, "VXMParams::iFinishWhites");
static_assert(offsetof(VXMParams, iFinishSaturation) == 532, "VXMParams::iFinishSaturation");
static_assert(offsetof(VXMParams, iFinishVibrancy) == 536, "VXMParams::iFinishVibrancy");
static_assert(offsetof(VXMParams, iFinishContrast) == 540, "VXMParams::iFinishContrast");
static_assert(offsetof(VXMParams, iFinishPositiveContrast) == 544, "VXMParams::iFinishPositiveContrast");
static_assert(offsetof(VXMParams, bFinishTemp) == 548, "VXMParams::bFinishTemp");
static_assert(offsetof(VXMParams, bFinishTint) == 549, "VXMParams::bFinishTint");
static_assert(offsetof(VXMParams, bFinishExposure) == 550, "VXMParams::bFinishExposure");
static_assert(offsetof(VXMParams, bFinishBlacks) == 551, "VXMParams::bFinishBlacks");
static_assert(offsetof(VXMParams, bFinishShadows) == 552, "VXMParams::bFinishShadows");
static_assert(offsetof(VXMParams, bFinishHighlights) == 553, "VXMParams::bFinishHighlights");
static_assert(offsetof(VXMParams, bFinishWhites) == 554, "VXMParams::bFinishWhites");
static_assert(offsetof(VXMParams, bFinishSaturation) == 555, "VXMParams::bFinishSaturation");
static_assert(offsetof(VXMParams, bFinishVibrancy) == 556, "VXMParams::bFinishVibrancy");
static_assert(offsetof(VXMParams, bFinishContrast) == 557, "VXMParams::bFinishContrast");
static_assert(offsetof(VXMParams, bFinishPositiveContrast) == 558, "VXMParams::bFinishPositiveContrast");
static_assert(offsetof(VXMParams, bgm_bApply) == 559, "VXMParams::bgm_bApply");
static_assert(offsetof(VXMParams, bgm_rgbTarget) == 560, "VXMParams::bgm_rgbTarget");
static_assert(offsetof(VXMParams, bgm_iBG) == 564, "VXMParams::bgm_iBG");
static_assert(offsetof(VXMParams, bgm_iFG) == 568, "VXMParams::bgm_iFG");
static_assert(offsetof(VXMParams, bgm_iTolerance) == 572, "VXMParams::bgm_iTolerance");
static_assert(offsetof(VXMParams, bgm_iMaskParamA) == 576, "VXMParams::bgm_iMaskParamA");
static_assert(offsetof(VXMParams, bgm_iExposure) == 580, "VXMParams::bgm_iExposure");
static_assert(offsetof(VXMParams, bgm_iMaskParamB) == 584, "VXMParams::bgm_iMaskParamB");
static_assert(offsetof(VXMParams, bSkip) == 588, "VXMParams::bSkip");
static_assert(offsetof(VXMParams, iHighlightPreservation) == 592, "VXMParams::iHighlightPreservation");
static_assert(offsetof(VXMParams, bHighlightPreservation) == 596, "VXMParams::bHighlightPreservation");
static_assert(offsetof(VXMParams, iLocalContrast) == 600, "VXMParams::iLocalContrast");
static_assert(offsetof(VXMParams, bLocalContrast) == 604, "VXMParams::bLocalContrast");
static_assert(offsetof(VXMParams, bDynamic) == 605, "VXMParams::bDynamic");
static_assert(offsetof(VXMParams, iDynamic) == 608, "VXMParams::iDynamic");
static_assert(offsetof(VXMParams, iDynamicWB) == 612, "VXMParams::iDynamicWB");
static_assert(offsetof(VXMParams, bDarkSkin) == 616, "VXMParams::bDarkSkin");
static_assert(offsetof(VXMParams, iDarkSkin) == 620, "VXMParams::iDarkSkin");
static_assert(offsetof(VXMParams, iOutLUTcontrast) == 624, "VXMParams::iOutLUTcontrast");
static_assert(offsetof(VXMParams, iOutLUTsaturation) == 628, "VXMParams::iOutLUTsaturation");
static_assert(offsetof(VXMParams, fSharpenRadius) == 632, "VXMParams::fSharpenRadius");
static_assert(offsetof(VXMParams, iSharpenThreshold) == 636, "VXMParams::iSharpenThreshold");
static_assert(offsetof(VXMParams, bToneWhitePoint) == 640, "VXMParams::bToneWhitePoint");
static_assert(offsetof(VXMParams, iToneWhitePoint) == 644, "VXMParams::iToneWhitePoint");
static_assert(offsetof(VXMParams, bToneBlackPoint) == 648, "VXMParams::bToneBlackPoint");
static_assert(offsetof(VXMParams, iToneBlackPoint) == 652, "VXMParams::iToneBlackPoint");
static_assert(offsetof(VXMParams, iPCVersion) == 656, "VXMParams::iPCVersion");
static_assert(offsetof(VXMParams, bSkintone) == 660, "VXMParams::bSkintone");
static_assert(offsetof(VXMParams, iSkintoneType) == 664, "VXMParams::iSkintoneType");
static_assert(offsetof(VXMParams, iSkintoneStrengthLut) == 668, "VXMParams::iSkintoneStrengthLut");
static_assert(offsetof(VXMParams, iSkintoneStrengthExposure) == 672, "VXMParams::iSkintoneStrengthExposure");
static_assert(offsetof(VXMParams, bSkintoneAuto) == 676, "VXMParams::bSkintoneAuto");
static_assert(offsetof(VXMParams, iSkintoneAutoStrength) == 680, "VXMParams::iSkintoneAutoStrength");
static_assert(offsetof(VXMParams, dp2_iDensity) == 684, "VXMParams::dp2_iDensity");
static_assert(offsetof(VXMParams, dp2_iDeltaR) == 688, "VXMParams::dp2_iDeltaR");
static_assert(offsetof(VXMParams, dp2_iDeltaG) == 692, "VXMParams::dp2_iDeltaG");
static_assert(offsetof(VXMParams, dp2_iDeltaB) == 696, "VXMParams::dp2_iDeltaB");
static_assert(offsetof(VXMParams, dp2_fGamma) == 700, "VXMParams::dp2_fGamma");
static_assert(offsetof(VXMParams, dp2_iContrast) == 704, "VXMParams::dp2_iContrast");
static_assert(offsetof(VXMParams, dp2_iSaturation) == 708, "VXMParams::dp2_iSaturation");
static_assert(offsetof(VXMParams, dp2_mode) == 712, "VXMParams::dp2_mode");
static_assert(offsetof(VXMParams, dp2_bAuto) == 716, "VXMParams::dp2_bAuto");
static_assert(offsetof(VXMParams, dp2_bEnable) == 717, "VXMParams::dp2_bEnable");
static_assert(offsetof(VXMParams, bSplitColor) == 718, "VXMParams::bSplitColor");
static_assert(offsetof(VXMParams, iSplitColorWarm) == 720, "VXMParams::iSplitColorWarm");
static_assert(offsetof(VXMParams, iSplitColorCold) == 724, "VXMParams::iSplitColorCold");
static_assert(offsetof(VXMParams, bSelectiveColor) == 728, "VXMParams::bSelectiveColor");
static_assert(offsetof(VXMParams, selectiveColor) == 732, "VXMParams::selectiveColor");
