#include "ParametersPC.h"

#include <cstdio>
#include <cstring>

float Uber(float value, float min, float max, int strength)
{
    if (strength <= 0)
        return min + (value - min) * float(100 + strength) / 100.0f;
    return value + (max - value) * float(strength) / 100.0f;
}

ParametersPC::ParametersPC()
    : bSkipFB(false)
{
    SetToDefault();
}

ParametersPC::ParametersPC(const ParametersPC* other)
    : bSkipFB(false)
{
    SetToDefault();
    if (other)
        CopyParams(other);
}

void ParametersPC::SetToDefault()
{
#define VXM_PC_ZERO_VALUE(type, name) name = type();
#define VXM_PC_ZERO_SWITCH(name) name = 0;
#define VXM_PC_ZERO_GUID(name) name = zeroGuid();
#define VXM_PC_ZERO_LUT(name) name = nullptr;
    VXM_PC_VALUES(VXM_PC_ZERO_VALUE)
    VXM_PC_CONDITIONAL_VALUES(VXM_PC_ZERO_VALUE)
    VXM_PC_SWITCHES(VXM_PC_ZERO_SWITCH)
    VXM_PC_GUIDS(VXM_PC_ZERO_GUID)
    VXM_PC_LUT_SLOTS(VXM_PC_ZERO_LUT)
#undef VXM_PC_ZERO_VALUE
#undef VXM_PC_ZERO_SWITCH
#undef VXM_PC_ZERO_GUID
#undef VXM_PC_ZERO_LUT
    std::memset(selectiveColor, 0, sizeof(selectiveColor));

    tintMethod = 1;
    fTintScale = 1.0f;
    TCCOn = 1;
    iTCC = 5;
    exposureOn = 1;
    aggressive = 1;
    governor = 100;
    contrastOn = 1;
    sharpenOn = 1;
    shrp_scal_1 = 1.0f;
    skinToneCorrectionOn = 1;
    fSkinToneScale = 1.0f;
    noiseRemovalOn = 1;
    iNoiseSensitivity = -1;
    redeye = 1;
    pcOpacity = 100;
    iSkinDepth = 50;
    skinDepthBias = 2;
    iFlawraSmooth = 50;
    fbSmoothType = 2;
    iTeeth = iFaceslim = iEyeenh = iEyeenl = iEyecirc = iCatchlight = iBlemish = iDeflash = 50;
    fbCatchlightMode = 1;
    iSkinToning = 20;
    fbSkinToningType = 2;
    iBlush = 20;
    iLipSharpen = 20;
    fbLipSharpType = 1;
    iMascara = iEyeshadow = iEyeliner = iLipstick = iLipliner = 50;
    iMascaraStyle = iMascaraStyle2 = iEyeshadowStyle = iEyelinerStyle = 1;
    colorEyeshadow1 = 0xFF401F1Au;
    colorEyeshadow2 = 0xFFFF8284u;
    colorEyeshadow3 = 0xFFFACBACu;
    colorLipstick = 0xFFFF5655u;
    colorLipliner = 0xFF960000u;
    colorSkinToning = 0xFFF5BCA9u;
    colorBlush = 0xFFFD7171u;
    iOutLUTstrength = 100;
    iInLUTstrength = 100;
    iBlackEnhance = 12;
    bgm_iBG = 100;
    bgm_iMaskParamA = 32;
    bgm_iMaskParamB = 100;
    iDynamicWB = 100;
    fSharpenRadius = 1.0f;
    dp2_fGamma = 1.0f;

    iIso = -1;
    bFresh = true;
}

void ParametersPC::SetToDummy()
{
    const bool keepDynamic = bDynamic;
    const int32_t keepIDynamic = iDynamic;
    const int32_t keepDynamicWB = iDynamicWB;
    const bool keepDarkSkin = bDarkSkin;
    const int32_t keepIDarkSkin = iDarkSkin;
    const int32_t keepSkintoneType = iSkintoneType;
    const int32_t keepSkintoneLut = iSkintoneStrengthLut;
    const int32_t keepSkintoneExposure = iSkintoneStrengthExposure;

    SetToDefault();
    TCCOn = exposureOn = contrastOn = sharpenOn = skinToneCorrectionOn = noiseRemovalOn = 0;
    redeye = 0;

    bDynamic = keepDynamic;
    iDynamic = keepIDynamic;
    iDynamicWB = keepDynamicWB;
    bDarkSkin = keepDarkSkin;
    iDarkSkin = keepIDarkSkin;
    iSkintoneType = keepSkintoneType;
    iSkintoneStrengthLut = keepSkintoneLut;
    iSkintoneStrengthExposure = keepSkintoneExposure;
}

void ParametersPC::CopyParams(const ParametersPC* other)
{
    if (!other || other == this) {
        if (other)
            bFresh = false;
        return;
    }
    const bool keepSkipFB = bSkipFB;
    *this = *other;
    bSkipFB = keepSkipFB;
    bFresh = false;
}

bool ParametersPC::IsEqual(const ParametersPC* other) const
{
    if (bFresh || !other)
        return false;

    if (ASSOn != other->ASSOn || MinStrength != other->MinStrength)
        return false;
    if (ASSOn == 0) {
        if (governor != other->governor || iStrength != other->iStrength)
            return false;
    } else if (aggressive != other->aggressive) {
        return false;
    }

    if (!dp2_bAuto) {
        if (dp2_iDensity != other->dp2_iDensity || dp2_iDeltaR != other->dp2_iDeltaR
            || dp2_iDeltaG != other->dp2_iDeltaG || dp2_iDeltaB != other->dp2_iDeltaB
            || dp2_fGamma != other->dp2_fGamma || dp2_iContrast != other->dp2_iContrast
            || dp2_iSaturation != other->dp2_iSaturation || dp2_mode != other->dp2_mode)
            return false;
    }

    if (std::memcmp(selectiveColor, other->selectiveColor, sizeof(selectiveColor)) != 0)
        return false;

#define VXM_PC_CMP_VALUE(type, name) \
    if (name != other->name)         \
        return false;
#define VXM_PC_CMP_NAME(name) \
    if (name != other->name)  \
        return false;
    VXM_PC_VALUES(VXM_PC_CMP_VALUE)
    VXM_PC_GUIDS(VXM_PC_CMP_NAME)
#undef VXM_PC_CMP_VALUE
#undef VXM_PC_CMP_NAME

    // ASSOn was compared above; the other switches like any member.
    return tintOn == other->tintOn && TCCOn == other->TCCOn && exposureOn == other->exposureOn
        && contrastOn == other->contrastOn && sharpenOn == other->sharpenOn
        && skinToneCorrectionOn == other->skinToneCorrectionOn && DCFOn == other->DCFOn
        && lightDiffusionOn == other->lightDiffusionOn && noiseRemovalOn == other->noiseRemovalOn
        && iIso == other->iIso;
}

void ParametersPC::FromVXMParams(const VXMParams* p)
{
    if (!p)
        return;

#define VXM_PC_FROM_VALUE(type, name) name = p->name;
#define VXM_PC_FROM_SWITCH(name) name = p->name ? 1 : 0;
#define VXM_PC_FROM_GUID(name) std::memcpy(&name, &p->name, sizeof(VXM_GUID));
    VXM_PC_VALUES(VXM_PC_FROM_VALUE)
    VXM_PC_CONDITIONAL_VALUES(VXM_PC_FROM_VALUE)
    VXM_PC_SWITCHES(VXM_PC_FROM_SWITCH)
    VXM_PC_GUIDS(VXM_PC_FROM_GUID)
#undef VXM_PC_FROM_VALUE
#undef VXM_PC_FROM_SWITCH
#undef VXM_PC_FROM_GUID
    std::memcpy(selectiveColor, p->selectiveColor, sizeof(selectiveColor));

    const bool tone = p->bGroupTone;
    const bool color = p->bGroupColor;
    const bool details = p->bGroupDetails;
    const bool face = p->bGroupFace;
    const bool eyes = p->bGroupEyes;
    const bool skin = p->bGroupSkin;
    const bool makeup = p->bGroupMakeup;
    const bool finishing = p->bGroupFinishing;
    const bool quick = p->bGroupQuickCorrect;
    const bool skintone = p->bGroupSkintone;

    exposureOn = tone && p->exposureOn;
    contrastOn = tone && p->contrastOn;
    lightDiffusionOn = tone && p->lightDiffusionOn;
    iFinishPositiveContrast = tone ? p->iFinishPositiveContrast : 0;
    bFinishPositiveContrast = tone && p->bFinishPositiveContrast;
    bLocalContrast = tone && p->bLocalContrast;
    bToneWhitePoint = tone && p->bToneWhitePoint;
    bToneBlackPoint = tone && p->bToneBlackPoint;

    // Before version 6 the infrared correction belonged to the skin group and
    // the exposure bias to the tone group.
    if (p->iPCVersion < 6) {
        skinToneCorrectionOn = skin && p->skinToneCorrectionOn;
        skinDepthOn = tone && p->skinDepthOn;
    } else {
        skinToneCorrectionOn = skintone && p->skinToneCorrectionOn;
        skinDepthOn = skintone && p->skinDepthOn;
    }

    tintOn = color && p->tintOn;
    TCCOn = color && p->TCCOn && p->iTCC >= 0;
    DCFOn = color && p->DCFOn;
    bBuiltinOutLutVibrancy = color && p->bBuiltinOutLutVibrancy;
    bBuiltinInLutSky = color && p->bBuiltinInLutSky;
    bBuiltinInLutFoliage = color && p->bBuiltinInLutFoliage;

    sharpenOn = details && p->sharpenOn;
    noiseRemovalOn = details && p->noiseRemovalOn;

    fbTeethOn = face && p->fbTeethOn;
    fbFaceSlimOn = face && p->fbFaceSlimOn;
    fbLipSharpOn = face && p->fbLipSharpOn;

    redeye = (eyes && p->redeye == 1) ? 1 : 0;
    fbEyeEnhanceOn = eyes && p->fbEyeEnhanceOn;
    fbEyeEnlargeOn = eyes && p->fbEyeEnlargeOn;
    fbEyeCirclesOn = eyes && p->fbEyeCirclesOn;
    fbCatchlightOn = eyes && p->fbCatchlightOn;

    fbSmoothOn = skin && p->fbSmoothOn;
    fbBlemishOn = skin && p->fbBlemishOn;
    fbDeflashOn = skin && p->fbDeflashOn;

    fbSkinToningOn = makeup && p->fbSkinToningOn;
    fbBlushOn = makeup && p->fbBlushOn;

    if (!(p->bGroupLooks && p->boutLUT))
        outLUT = zeroGuid();
    if (!(p->bGroupPreprocess && p->binLUT))
        inLUT = zeroGuid();
    bPreprocessEV = p->bGroupPreprocess && p->bPreprocessEV;
    bNeutralDensity = p->bGroupPreprocess && p->bNeutralDensity;

    if (!quick)
        iDeltaR = iDeltaG = iDeltaB = 0;

    if (!finishing) {
        iFinishTemp = iFinishTint = iFinishExposure = iFinishBlacks = iFinishShadows = 0;
        iFinishHighlights = iFinishWhites = iFinishSaturation = iFinishVibrancy = iFinishContrast = 0;
        bFinishTemp = bFinishTint = bFinishExposure = bFinishBlacks = bFinishShadows = false;
        bFinishHighlights = bFinishWhites = bFinishSaturation = bFinishVibrancy = bFinishContrast = false;
    }

    if (!(skintone && p->bSkintone))
        iSkintoneStrengthLut = iSkintoneStrengthExposure = 0;

    bSplitColor = p->bGroupSelectiveColor && p->bSplitColor;
    bSelectiveColor = p->bGroupSelectiveColor && p->bSelectiveColor;
}

void ParametersPC::ToVXMParams(VXMParams* p) const
{
    if (!p)
        return;

#define VXM_PC_TO_VALUE(type, name) p->name = name;
#define VXM_PC_TO_SWITCH(name) p->name = (name == 1);
#define VXM_PC_TO_GUID(name) std::memcpy(&p->name, &name, sizeof(VXM_GUID));
    VXM_PC_VALUES(VXM_PC_TO_VALUE)
    VXM_PC_CONDITIONAL_VALUES(VXM_PC_TO_VALUE)
    VXM_PC_SWITCHES(VXM_PC_TO_SWITCH)
    VXM_PC_GUIDS(VXM_PC_TO_GUID)
#undef VXM_PC_TO_VALUE
#undef VXM_PC_TO_SWITCH
#undef VXM_PC_TO_GUID
    std::memcpy(p->selectiveColor, selectiveColor, sizeof(selectiveColor));

    p->binLUT = inLUT != zeroGuid();
    p->boutLUT = outLUT != zeroGuid();
    p->bGroupTone = p->bGroupColor = p->bGroupDetails = p->bGroupFace = true;
    p->bGroupEyes = p->bGroupSkin = p->bGroupMakeup = p->bGroupLooks = true;
    p->bGroupPreprocess = p->bGroupQuickCorrect = p->bGroupFinishing = true;
    p->bSkintoneAuto = false;
    p->iSkintoneAutoStrength = 0;
}

bool ParametersPC::doFB() const
{
    if (bSkipFB)
        return false;
    return (fbSmoothOn && iFlawraSmooth > 0) || (fbSkinToningOn && iSkinToning > 0)
        || (fbBlushOn && iBlush > 0) || (fbLipSharpOn && iLipSharpen > 0)
        || (fbTeethOn && iTeeth > 0) || (fbFaceSlimOn && iFaceslim > 0)
        || (fbEyeEnhanceOn && iEyeenh > 0) || (fbEyeEnlargeOn && iEyeenl > 0)
        || (fbEyeCirclesOn && iEyecirc > 0) || (fbCatchlightOn && iCatchlight > 0)
        || (fbBlemishOn && iBlemish > 0) || (fbDeflashOn && iDeflash > 0)
        || (bMascara && iMascara > 0) || (bEyeshadow && iEyeshadow > 0)
        || (bEyeliner && iEyeliner > 0) || (bLipstick && iLipstick > 0)
        || (bLipliner && iLipliner > 0);
}

bool ParametersPC::doPC() const
{
    return tintOn || exposureOn || contrastOn || TCCOn || DCFOn || sharpenOn || lightDiffusionOn
        || skinToneCorrectionOn || skinDepthOn || noiseRemovalOn || bSelectiveColor || bSplitColor
        || iSkintoneStrengthExposure != 0;
}

bool ParametersPC::doVXMPlatform() const
{
    return bPreprocessEV || bBuiltinInLutSky || bBuiltinInLutFoliage || bBuiltinOutLutVibrancy
        || iDeltaR != 0 || iDeltaG != 0 || iDeltaB != 0;
}

bool ParametersPC::DisableUnsupported(int kind)
{
    if (kind != 1 && kind != 2)
        return false;

    bool changed = tintOn || skinToneCorrectionOn || DCFOn || skinDepthOn || fbSmoothOn || fbTeethOn
        || fbFaceSlimOn || bComplexionAdjustment || fbBlemishOn || fbDeflashOn || fbSkinToningOn
        || fbBlushOn || fbLipSharpOn || bMascara || bEyeshadow || bEyeliner || bLipstick || bLipliner;
    if (kind == 1)
        changed = changed || redeye || fbEyeEnhanceOn || fbEyeEnlargeOn || fbEyeCirclesOn || fbCatchlightOn;
    else
        changed = changed || noiseRemovalOn;

    tintOn = 0;
    fTintScale = 0;
    skinToneCorrectionOn = 0;
    fSkinToneScale = 0;
    DCFOn = 0;
    skinDepthOn = false;
    iSkinDepth = 0;
    fbSmoothOn = false;
    iFlawraSmooth = 0;
    fbTeethOn = false;
    iTeeth = 0;
    fbFaceSlimOn = false;
    iFaceslim = 0;
    bComplexionAdjustment = false;
    fbBlemishOn = false;
    iBlemish = 0;
    fbDeflashOn = false;
    iDeflash = 0;
    fbLipSharpOn = false;
    iLipSharpen = 0;
    fbSkinToningOn = false;
    iSkinToning = 0;
    fbBlushOn = false;
    iBlush = 0;
    bMascara = bEyeshadow = bEyeliner = bLipstick = bLipliner = false;
    iMascara = iEyeshadow = iEyeliner = iLipstick = 0;

    if (kind == 1) {
        redeye = 0;
        fbEyeEnhanceOn = false;
        iEyeenh = 0;
        fbEyeEnlargeOn = false;
        iEyeenl = 0;
        fbEyeCirclesOn = false;
        iEyecirc = 0;
        fbCatchlightOn = false;
        iCatchlight = 0;
    } else {
        noiseRemovalOn = 0;
    }
    return changed;
}

void ParametersPC::CopyWithUberStrength(const ParametersPC* src, int s)
{
    if (!src)
        return;
    CopyParams(src);

    if (exposureOn != 0 && s != 0)
        ASSOn = 0;

    fTintScale = Uber(fTintScale, 0, GetMax("fTintScale"), s);
    iTCC = int32_t(Uber(float(iTCC), 0, GetMax("iTCC"), s));
    iStrength = int32_t(Uber(float(iStrength), 0, GetMax("iStrength"), s));
    fContrast = Uber(fContrast, 0, GetMax("fContrast"), s);
    shrp_scal_1 = Uber(shrp_scal_1, 0, GetMax("shrp_scal_1"), s);
    fSkinToneScale = Uber(fSkinToneScale, 0, GetMax("fSkinToneScale"), s);

    noiseStrength = int32_t(Uber(float(noiseStrength), -30, 30, s));
    if (s >= 0)
        noiseDetail = int32_t(float(noiseDetail + 5) * float(100 - s) / 100.0f - 5.0f);
    else
        noiseDetail = int32_t(float(noiseDetail) + float(5 - noiseDetail) * float(-s) / 100.0f);

    if (s > 75)
        presetNumber = 4;
    else if (s < -25)
        presetNumber = 0;

    if (s != 0)
        pcOpacity = 100;

    auto scale = [s](int32_t& v, const char* name) { v = int32_t(Uber(float(v), 0, GetMax(name), s)); };
    scale(iSkinDepth, "iSkinDepth");
    scale(iFlawraSmooth, "iFlawrasmooth");
    scale(iTeeth, "iTeeth");
    scale(iFaceslim, "iFaceslim");
    scale(iEyeenh, "iEyeenh");
    scale(iEyeenl, "iEyeenl");
    scale(iEyecirc, "iEyecirc");
    scale(iCatchlight, "iCatchlight");
    scale(iBlemish, "iBlemish");
    scale(iDeflash, "iDeflash");
    scale(iSkinToning, "iSkinToning");
    scale(iBlush, "iBlush");
    scale(iLipSharpen, "iLipSharpen");
    scale(iMascara, "iMascara");
    scale(iEyeshadow, "iEyeshadow");
    scale(iEyeliner, "iEyeliner");
    scale(iLipstick, "iLipstick");
    scale(iLipliner, "iLipliner");
}

float ParametersPC::GetMax(const char* name)
{
    struct Max {
        const char* name;
        float value;
    };
    static const Max maxima[] = {
        { "iStrength", 150.0f }, { "iTCC", 200.0f }, { "fTintScale", 1.5f },
        { "iNoiseSensitivity", 6.0f }, { "fSkinToneScale", 1.0f }, { "fContrast", 1.0f },
        { "iSkinDepth", 100.0f }, { "shrp_scal_1", 2.0f },
    };
    if (name) {
        for (const Max& m : maxima)
            if (std::strcmp(m.name, name) == 0)
                return m.value;
    }
    return 100.0f;
}

VXM_GUID ParametersPC::zeroGuid()
{
    VXM_GUID g;
    std::memset(g.data, 0, sizeof(g.data));
    return g;
}

std::string ParametersPC::stringFromGuid(const VXM_GUID& g)
{
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", unsigned(g.data[i]));
    return std::string(text, 32);
}

VXM_GUID ParametersPC::guidFromString(const std::string& s)
{
    unsigned v[16];
    const int n = std::sscanf(s.c_str(), "%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x",
        &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13],
        &v[14], &v[15]);
    VXM_GUID g = zeroGuid();
    if (n < 16)
        return g;
    for (int i = 0; i < 16; ++i)
        g.data[i] = uint8_t(v[i]);
    return g;
}

std::string ParametersPC::GetVibrancyLutGuid() { return "a6a3452137ae3e0e5bb2bbf6baacce92"; }
std::string ParametersPC::GetSkinToneLutGuid() { return "64ee352e66c75c1cc76fdd4a17c54db4"; }
std::string ParametersPC::GetNeutralDensityLutGuid() { return "9797fcf45953921075dfb2d373c1e8fd"; }
std::string ParametersPC::GetFinishingSaturationMinusLutGuid() { return "ce27d4546def1065c939f91a3f50f939"; }
std::string ParametersPC::GetFinishingSaturationPlusLutGuid() { return "c9349a16c36319d67d3e379f87b1bd75"; }
std::string ParametersPC::GetFinishingTempMinusLutGuid() { return "8e3a0b3100c52d0fd831ecc197cc1d31"; }
std::string ParametersPC::GetFinishingTempPlusLutGuid() { return "a41b6ff52b78417c80598886fb483013"; }
std::string ParametersPC::GetFinishingTintMinusLutGuid() { return "dfc07639510386f5efe7d0820184f2ab"; }
std::string ParametersPC::GetFinishingTintPlusLutGuid() { return "aad5d9869cf2ad59c079e375cc4f8231"; }
std::string ParametersPC::GetFinishingVibranceMinusLutGuid() { return "ef0f6b5a6499e293fd67902dff4ccbd0"; }
std::string ParametersPC::GetFinishingVibrancePlusLutGuid() { return "184b5ad4e50a0ef7fcbe7b0de53a1905"; }
std::string ParametersPC::GetSplitColorColdMinusGuid() { return "85eaba65db43927fe36c2f8738025564"; }
std::string ParametersPC::GetSplitColorColdPlusGuid() { return "0b0ad70beb9a981c0904925b7054203e"; }
std::string ParametersPC::GetSplitColorWarmMinusGuid() { return "fad5875b958e9128f5428970bbb23ac7"; }
std::string ParametersPC::GetSplitColorWarmPlusGuid() { return "0d767528652b0cc648f7a37a8cd24238"; }
