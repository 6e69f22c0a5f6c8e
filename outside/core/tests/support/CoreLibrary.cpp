/*
 * Loads the correction core at run time and drives it from test code. open() fills the function
 * pointers by name, found() counts those that resolved, and the destructor unloads the library,
 * after which the pointers must not be called. toCoreParams() turns engine-side settings into the
 * core's record. correct() joins these parts: it creates an engine, calculates a profile, applies
 * the mapped settings to a copy of the picture and releases what it created.
 */
#include "CoreLibrary.h"

#include <cstring>
#include <dlfcn.h>

namespace vxmtest {

std::string binDir() { return VXM_TEST_BIN_DIR; }

// Success means that the file was loaded, not that its functions exist: dlsym gives null for a
// missing name and that pointer stays null. Check found(), or the pointer itself, before calling
// through it.
bool CoreLibrary::open(const std::string& dir, const std::string& fileName, std::string* error)
{
    const std::string path = dir + "/" + fileName;
    handle = dlopen(path.c_str(), RTLD_LOCAL | RTLD_LAZY);
    if (!handle) {
        // dlerror() reports the latest failure and then clears it, so it is read before another dl
        // call is made.
        if (error)
            *error = dlerror();
        return false;
    }
    // fn is a reference, so decltype gives a reference type; decay_t strips it to the plain
    // function pointer type that the cast needs.
    auto look = [&](auto& fn, const char* name) { fn = reinterpret_cast<std::decay_t<decltype(fn)>>(dlsym(handle, name)); };
    look(SetParam, "VXM_SetParam");
    look(Apply, "VXM_Apply");
    look(Calc, "VXM_Calc");
    look(CreateEngine, "VXM_CreateEngine");
    look(DestroyEngine, "VXM_DestroyEngine");
    look(ReleaseProfile, "VXM_ReleaseProfile");
    look(AbnormalTintDetected, "VXM_AbnormalTintDetected");
    look(IsNoiseDetected, "VXM_IsNoiseDetected");
    look(FAEFaceCount, "VXM_FAEFaceCount");
    look(EnumFAEFaceRect, "VXM_EnumFAEFaceRect");
    look(SetSingleThreadedEngine, "VXM_SetSingleThreadedEngine");
    look(BGSyncCalc, "VXM_BGSyncCalc");
    look(BGSyncApply, "VXM_BGSyncApply");
    look(FillBGMask, "VXM_FillBGMask");
    look(GetCartoonDetectionDescriptors, "VXM_GetCartoonDetectionDescriptors");
    look(CreateBGProfile, "VXM_CreateBGProfile");
    look(ReleaseBGProfile, "VXM_ReleaseBGProfile");
    look(RGBFromBGProfile, "VXM_RGBFromBGProfile");
    look(Resize, "VXM_Resize");
    look(CalcAutoSharpness, "VXM_CalcAutoSharpness");
    look(Sharpen, "VXM_Sharpen");
    look(CropToFill, "VXM_CropToFill");
    look(LoadAIEngine, "VXM_LoadAIEngine");
    look(GetAutoSkintoneParameters, "VXM_GetAutoSkintoneParameters");
    return true;
}

int CoreLibrary::found() const
{
    // Must name the same pointers that open() looks up. A function added there but not here would
    // be loaded yet left out of the count.
    const void* fns[] = {reinterpret_cast<const void*>(SetParam), reinterpret_cast<const void*>(Apply),
        reinterpret_cast<const void*>(Calc), reinterpret_cast<const void*>(CreateEngine),
        reinterpret_cast<const void*>(DestroyEngine), reinterpret_cast<const void*>(ReleaseProfile),
        reinterpret_cast<const void*>(AbnormalTintDetected), reinterpret_cast<const void*>(IsNoiseDetected),
        reinterpret_cast<const void*>(FAEFaceCount), reinterpret_cast<const void*>(EnumFAEFaceRect),
        reinterpret_cast<const void*>(SetSingleThreadedEngine), reinterpret_cast<const void*>(BGSyncCalc),
        reinterpret_cast<const void*>(BGSyncApply), reinterpret_cast<const void*>(FillBGMask),
        reinterpret_cast<const void*>(GetCartoonDetectionDescriptors), reinterpret_cast<const void*>(CreateBGProfile),
        reinterpret_cast<const void*>(ReleaseBGProfile), reinterpret_cast<const void*>(RGBFromBGProfile),
        reinterpret_cast<const void*>(Resize), reinterpret_cast<const void*>(CalcAutoSharpness),
        reinterpret_cast<const void*>(Sharpen), reinterpret_cast<const void*>(CropToFill),
        reinterpret_cast<const void*>(LoadAIEngine), reinterpret_cast<const void*>(GetAutoSkintoneParameters)};
    int n = 0;
    for (const void* f : fns)
        n += f != nullptr;
    return n;
}

CoreLibrary::~CoreLibrary()
{
    // The handle is null when open() was not called or failed, and then there is nothing to close.
    if (handle)
        dlclose(handle);
}

CorrectionSettings automaticSettings(bool noise)
{
    // Starts from the defaults in CorrectionSettings, so a changed default there also changes the
    // automatic correction for fields not set below.
    CorrectionSettings s;
    s.exposureOn = true;
    s.ASSOn = true;
    s.aggressive = 1;
    s.governor = 100;
    s.bFAE = true;
    s.contrastOn = true;
    s.contrastMode = 1;
    s.fContrast = 0.5f;
    s.tintOn = true;
    s.tintMethod = 1;
    s.fTintScale = 1.0f;
    s.TCCOn = true;
    s.iTCC = 20;
    s.iBlackEnhance = 12;
    s.noiseRemovalOn = noise;
    s.presetNumber = 0;
    return s;
}

VXMPARAM toCoreParams(const CorrectionSettings& s)
{
    VXMPARAM p;
    // Clears the whole record, so a field that is not assigned below reaches the core as zero and
    // not as stack garbage.
    std::memset(&p, 0, sizeof p);
    p.doCorrection = (s.doPC && s.pcOpacity > 0) ? 1 : 0;
    p.tintOn = s.tintOn;
    p.tintMethod = s.tintMethod;
    p.tintScale = s.fTintScale;
    p.blackEnhance = s.iBlackEnhance;
    p.tccOn = s.TCCOn;
    p.tcc = s.iTCC;
    // A fixed strength is passed on when exposure is on and automatic strength is off. With
    // automaticSettings() this is 0 and autoExposure is set instead, so iStrength = 100 has no
    // effect.
    p.exposureStrength = (s.exposureOn && !s.ASSOn) ? s.iStrength : 0;
    p.contrastOn = s.contrastOn;
    p.contrastMode = s.contrastMode;
    // Fraction to whole percent, cut off rather than rounded: 0.5 becomes 50.
    p.contrast = int(s.fContrast * 100.0f);
    p.skinDepthBias = s.skinDepthOn ? s.skinDepthBias : 0;
    p.skinDepth = s.skinDepthOn ? s.iSkinDepth / 100.0f : 0.0f;
    p.highlightPreservation = s.iHighlightPreservation;
    p.highlightPreservationOn = s.bHighlightPreservation;
    p.sharpenScale = s.shrp_scal_1;
    p.autoExposure = s.exposureOn && s.ASSOn;
    p.faceAwareExposure = s.bFAE;
    p.aggressive = s.aggressive;
    p.governor = s.governor;
    p.skinToneCorrectionOn = s.skinToneCorrectionOn;
    p.skinToneScale = s.fSkinToneScale;
    p.lightDiffusionOn = s.lightDiffusionOn;
    p.lightDiffusion = s.iLightDiffusion / 100.0f;
    // Mode 2 turns this off. Mode 1 turns it on when exposure is on, and otherwise follows
    // contrast; other modes leave it on.
    p.dynamicRange = s.iDynamicRangeMode == 2 ? 0 : (s.iDynamicRangeMode == 1 ? (s.exposureOn ? 1 : s.contrastOn) : 1);
    p.dcfOn = s.DCFOn;
    p.dcf = s.DCF;
    p.fidelity = s.iFidelity / 100.0f;
    p.localContrast = s.iLocalContrast;
    p.minStrength = s.MinStrength;
    p.skintoneExposure = s.iSkintoneStrengthExposure;
    p.selectiveColorOn = s.bSelectiveColor;
    // The size is that of the destination, so the table in the settings must be at least as large
    // and have the same layout.
    std::memcpy(p.selectiveColor, s.selectiveColor, sizeof p.selectiveColor);
    p.noiseRemovalOn = s.noiseRemovalOn;
    p.noisePreset = s.presetNumber;
    p.noiseStrength = s.noiseStrength;
    p.noiseDetail = s.noiseDetail;
    p.repairDensity = s.dp2_iDensity;
    p.repairDeltaR = s.dp2_iDeltaR;
    p.repairDeltaG = s.dp2_iDeltaG;
    p.repairDeltaB = s.dp2_iDeltaB;
    p.repairGamma = s.dp2_fGamma;
    p.repairContrast = s.dp2_iContrast;
    p.repairSaturation = s.dp2_iSaturation;
    p.repairMode = s.dp2_mode;
    p.repairAuto = s.dp2_bAuto;
    p.repairEnable = s.dp2_bEnable;
    return p;
}

} // namespace vxmtest

namespace vxmtest {

// The library must be open, with CreateEngine, Calc, Apply, ReleaseProfile and DestroyEngine
// found, as they are called directly.
Rgb8 correct(const CoreLibrary& lib, const Rgb8& image, const CorrectionSettings& settings, int* exposureUsed)
{
    Rgb8 out = image;
    // The image record points into out and copies no pixels, so Apply's result lands in out while
    // the caller's picture stays unchanged. The stride of width * 3 means rows without padding.
    VXMIMAGE img {out.width, out.height, out.width * 3, VXM_FMT_RGB8, out.pixels.data()};
    VXM_ENGINE engine = lib.CreateEngine();
    VXM_PROFILE profile = lib.Calc(&img, 0, engine, VXM_CALC_BASE | VXM_CALC_NOISE, -1, "", 0, 0, 0, engine);
    // A failed calculation can show as a null profile or as one with the error flag set. The
    // flagged one still has to be released.
    if (!profile || (static_cast<VXMProfileHeader*>(profile)->flags & VXM_PROFILE_ERROR)) {
        if (profile)
            lib.ReleaseProfile(profile);
        lib.DestroyEngine(engine);
        return {};
    }
    VXMPARAM p = toCoreParams(settings);
    const int rc = lib.Apply(&img, engine, profile, &p, 0, 100, 0);
    // The profile goes before the engine it was calculated with, and both go before rc is tested,
    // so a failed Apply leaks neither.
    lib.ReleaseProfile(profile);
    lib.DestroyEngine(engine);
    if (rc != 0)
        return {};
    // Read after Apply, which receives p by address and so can change it. On failure the caller's
    // variable is left untouched.
    if (exposureUsed)
        *exposureUsed = p.exposureStrength;
    return out;
}

} // namespace vxmtest
