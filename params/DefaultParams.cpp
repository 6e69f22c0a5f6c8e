/*
 * Fills correction and RAW records with their starting values. One writer holds both editions'
 * correction sets side by side, and the public functions choose between them, either by asking the
 * environment or by a fixed flag. The RAW defaults are written separately, over a record that the
 * caller has already prepared. Two shared constants are built from the same writers while statics
 * are being constructed, so those paths must work before the product id is set.
 */
#include "DefaultParams.h"

#include "BuiltinLookIds.h"
#include "Environment.h"
#include "HueRamp.h"
#include "ParamHelpers.h"

#include <cstring>

namespace {

// Writes one of the two sets into a zeroed record. Also runs during static
// initialisation, so it touches nothing of the environment but the
// constant parameter version.
void writeDefaults(VXMParams* params, bool lumvane)
{
    // Members not assigned below stay zero, so a correction added to the record later starts
    // switched off unless it gets a line here.
    std::memset(params, 0, sizeof(*params));
    VXMParams& p = *params;
    // The first argument is the engine-brand value, the second the product value. Both are
    // evaluated on every call, so they should be plain constants.
    const auto pick = [lumvane](auto engineBrand, auto product) { return lumvane ? product : engineBrand; };

    p.ASSOn = true;
    p.tintMethod = 1;
    p.fTintScale = pick(0.0f, 0.375f);
    p.exposureOn = true;
    p.governor = 50;
    p.iStrength = 100;
    p.contrastOn = true;
    p.fContrast = pick(0.5f, 0.2f);
    p.sharpenOn = true;
    p.shrp_scal_1 = pick(0.5f, 0.4f);
    p.fSkinToneScale = pick(1.0f, 0.4f);
    p.noiseRemovalOn = true;
    p.iNoiseSensitivity = -1;
    p.redeye = 1;
    p.pcOpacity = 100;
    p.contrastMode = pick(0, 1);
    p.iSkinDepth = 100;
    p.skinDepthBias = pick(2, 5);
    p.fbSmoothOn = true;
    p.iFlawraSmooth = pick(50, 25);
    p.fbSmoothMode = 1;
    p.iTeeth = pick(50, 25);
    p.iFaceslim = pick(50, 25);
    p.iEyeenh = 50;
    p.iEyeenl = pick(50, 5);
    p.iEyecirc = pick(50, 35);
    p.iCatchlight = pick(50, 35);
    p.iBlemish = pick(50, 25);
    p.iDeflash = pick(50, 25);
    p.fbCatchlightMode = 1;
    p.fbSmoothType = 1;
    p.iSkinToning = pick(50, 25);
    p.fbSkinToningMode = 1;
    p.fbSkinToningType = 2;
    p.iBlush = 50;
    p.iLipSharpen = pick(50, 25);
    p.fbLipSharpType = 1;
    p.iDynamicRangeMode = 1;
    p.iOutLUTstrength = 100;
    p.iInLUTstrength = pick(100, 50);
    p.colorSkinToning = pick(0xFFF5BCA9u, 0xFF7D4040u);
    p.colorBlush = pick(0xFFFD7171u, 0xFF7D4040u);
    p.iBlackEnhance = 12;
    p.iMascara = 50;
    p.iEyeshadow = 50;
    p.iEyeliner = 50;
    p.iLipstick = 50;
    p.iLipliner = 50;
    p.iMascaraStyle = 1;
    p.iMascaraStyle2 = 1;
    p.iEyeshadowStyle = 1;
    p.iEyelinerStyle = 1;
    p.colorEyeshadow3 = 0xFFFACBACu;
    p.colorEyeshadow2 = 0xFFFF8284u;
    p.colorEyeshadow1 = 0xFF401F1Au;
    p.colorLipstick = 0xFFFF5655u;
    p.colorLipliner = 0xFF960000u;
    p.bFAE = true;
    p.iBuiltinOutLutVibrancy = 10;
    p.iBuiltinInLutSky = pick(50, 0);
    p.iNeutralDensity = 70;
    // The path is turned into an id text and then into a GUID. A text without sixteen hexadecimal
    // fields gives the zero GUID, which means no look.
    p.guidBuiltinInlutFoliageGreen = guidFromString(builtinLookIdOfPath("foliage/green/MaxGreen.cube"));
    p.iBuiltinInLutFoliageGreen = 10;
    p.guidBuiltinInlutFoliageBrown = guidFromString(builtinLookIdOfPath("foliage/brown/Autumn.cube"));
    p.iBuiltinInLutFoliageBrown = 10;
    p.iLightDiffusion = pick(50, 10);
    p.iFidelity = pick(50, 15);
    p.bgm_iBG = 90;
    p.bgm_iFG = 20;
    p.bgm_iTolerance = 8;
    p.bgm_iMaskParamA = 32;
    p.bgm_iMaskParamB = 100;
    p.iHighlightPreservation = 50;
    p.iLocalContrast = pick(20, 10);
    p.iDynamic = pick(80, 50);
    p.iDynamicWB = pick(100, 50);
    p.iDarkSkin = pick(0, 20);
    p.fSharpenRadius = 1.0f;
    p.iPCVersion = Environment::pcversion();
    p.iSkintoneAutoStrength = pick(0, 20);
    p.dp2_fGamma = 1.0f;

    for (int i = 0; i < 8; ++i) {
        VXMP_SELECTIVECOLOR& c = p.selectiveColor[i];
        // Range and feather are both 15 degrees. Entry 0, centred on 0, becomes r = 337, a = 352,
        // m = 7, p = 22, wrapping through 360. The product table has six centres for these eight
        // entries, so 5, 6 and 7 all take its last one. The centre tables have constant
        // initialisers and are therefore readable during static construction too.
        HueRamp::rangefeather2ramp(&c.r, &c.a, &c.m, &c.p, i, 15, 15, lumvane);
    }
}

VXMParams engineBrandDefaults()
{
    VXMParams p;
    writeDefaults(&p, false);
    return p;
}

} // namespace

// The edition is asked on every call, and whatever the record held before is overwritten. The
// pointer must not be null.
void DefaultParams::initializeDefaultParams(VXMParams* params)
{
    if (Environment::isLumvane())
        initializeDefaultLumvaneParams(params);
    else
        writeDefaults(params, false);
}

// Gives the product set whatever edition is running.
void DefaultParams::initializeDefaultLumvaneParams(VXMParams* params)
{
    writeDefaults(params, true);
}

// Unlike the default sets, this leaves iPCVersion at 0 and every hue ramp at four zeros.
void DefaultParams::initializeEmptyParams(VXMParams* params)
{
    std::memset(params, 0, sizeof(*params));
    params->pcOpacity = 100;
}

VXMParams* DefaultParams::defaultParams()
{
    // The members start out indeterminate; the call below zeroes the whole record before writing
    // to it.
    VXMParams* p = new VXMParams;
    initializeDefaultParams(p);
    return p;
}

// The pointer is passed by value but shares its record, so the caller sees the writes. Members not
// named here keep their old values.
void DefaultParams::initializeDefaultRawParams(QSharedPointer<VXMRAWParams> raw)
{
    if (!raw)
        return;
    VXMRAWParams& r = *raw;
    r.bUseRawParams = false;
    r.bLensCorrection = true;
    r.dBlacks = 0.0;
    r.bExposure = true;
    r.fExposure = 0.0f;
    r.bHighlights = true;
    r.iHighlights = 0;
    r.iHighlightRange = 25;
    r.bFillLight = true;
    r.dFillLight = 0.0;
    r.dFillRange = 0.25;
    r.iRawContrast = 0;
    r.iRawSharpen = 3;
    r.bWhiteBalance = true;
    r.iWhiteBalance = 0;
    r.iRawProfile = 1;
    r.iCustomWB1 = 0;
    r.iCustomWB2 = 0;
    r.iTint = 0;
    r.iTemperature = 6500;
    r.iOutputDepth = 0;
    r.bPreviewQuality = false;
}

QSharedPointer<VXMRAWParams> DefaultParams::defaultRawParams()
{
    QSharedPointer<VXMRAWParams> raw(new VXMRAWParams);
    // Needed because the initialiser writes only its own members: this clears the embedded
    // correction record and the padding.
    std::memset(raw.data(), 0, sizeof(VXMRAWParams));
    initializeDefaultRawParams(raw);
    return raw;
}

namespace VXM {
// No product id exists yet when these are made, so the set is the
// engine-brand one; written without asking the environment, whose own
// statics may not be constructed yet.
const VXMParams DEFAULT_PARAMS = engineBrandDefaults();
// The pointer is const but the record behind it is not, and all users share it. Call
// defaultRawParams() for a record to modify.
const QSharedPointer<VXMRAWParams> DEFAULT_RAW_PARAMS = DefaultParams::defaultRawParams();
} // namespace VXM
