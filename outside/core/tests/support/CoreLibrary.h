#pragma once
// Opens a correction core file the way the engine host does (dlopen with
// local, lazy binding, every function looked up by name) and builds the
// core's parameter record from engine-side settings as the host does.

#include <string>

#include "VexmoorCore.h"

namespace vxmtest {

struct CoreLibrary {
    void* handle = nullptr;
    PFN_VXM_SetParam SetParam = nullptr;
    PFN_VXM_Apply Apply = nullptr;
    PFN_VXM_Calc Calc = nullptr;
    PFN_VXM_CreateEngine CreateEngine = nullptr;
    PFN_VXM_DestroyEngine DestroyEngine = nullptr;
    PFN_VXM_ReleaseProfile ReleaseProfile = nullptr;
    PFN_VXM_AbnormalTintDetected AbnormalTintDetected = nullptr;
    PFN_VXM_IsNoiseDetected IsNoiseDetected = nullptr;
    PFN_VXM_FAEFaceCount FAEFaceCount = nullptr;
    PFN_VXM_EnumFAEFaceRect EnumFAEFaceRect = nullptr;
    PFN_VXM_SetSingleThreadedEngine SetSingleThreadedEngine = nullptr;
    PFN_VXM_BGSyncCalc BGSyncCalc = nullptr;
    PFN_VXM_BGSyncApply BGSyncApply = nullptr;
    PFN_VXM_FillBGMask FillBGMask = nullptr;
    PFN_VXM_GetCartoonDetectionDescriptors GetCartoonDetectionDescriptors = nullptr;
    PFN_VXM_CreateBGProfile CreateBGProfile = nullptr;
    PFN_VXM_ReleaseBGProfile ReleaseBGProfile = nullptr;
    PFN_VXM_RGBFromBGProfile RGBFromBGProfile = nullptr;
    PFN_VXM_Resize Resize = nullptr;
    PFN_VXM_CalcAutoSharpness CalcAutoSharpness = nullptr;
    PFN_VXM_Sharpen Sharpen = nullptr;
    PFN_VXM_CropToFill CropToFill = nullptr;
    PFN_VXM_LoadAIEngine LoadAIEngine = nullptr;
    PFN_VXM_GetAutoSkintoneParameters GetAutoSkintoneParameters = nullptr;

    // Opens binDir/fileName; false (with the loader's message) when it fails.
    bool open(const std::string& binDir, const std::string& fileName, std::string* error);
    // Number of the 24 functions that were found.
    int found() const;
    ~CoreLibrary();
};

// The folder of build/bin, as compiled in.
std::string binDir();

// The engine-side values that the host turns into the core record.
struct CorrectionSettings {
    bool doPC = true;
    int pcOpacity = 100;
    bool tintOn = false;
    int tintMethod = 1;
    float fTintScale = 1.0f;
    int iBlackEnhance = 12;
    bool TCCOn = false;
    int iTCC = 0;
    bool exposureOn = false;
    bool ASSOn = false;
    int iStrength = 100;
    bool contrastOn = false;
    int contrastMode = 1;
    float fContrast = 0.0f;
    bool skinDepthOn = false;
    int skinDepthBias = 0;
    int iSkinDepth = 0;
    int iHighlightPreservation = 50;
    bool bHighlightPreservation = false;
    float shrp_scal_1 = 0.0f;
    bool bFAE = true;
    int aggressive = 1;
    int governor = 100;
    bool skinToneCorrectionOn = false;
    float fSkinToneScale = 0.0f;
    bool lightDiffusionOn = false;
    int iLightDiffusion = 0;
    int iDynamicRangeMode = 1;
    bool DCFOn = false;
    int DCF = 0;
    int iFidelity = 0;
    int iLocalContrast = 0;
    int MinStrength = 0;
    int iSkintoneStrengthExposure = 0;
    bool bSelectiveColor = false;
    int selectiveColor[8][7] = {};
    bool noiseRemovalOn = false;
    int presetNumber = 0;
    int noiseStrength = 0;
    int noiseDetail = 0;
    bool dp2_bEnable = false;
    bool dp2_bAuto = false;
    int dp2_iDensity = 0, dp2_iDeltaR = 0, dp2_iDeltaG = 0, dp2_iDeltaB = 0;
    float dp2_fGamma = 1.0f;
    int dp2_iContrast = 0, dp2_iSaturation = 0, dp2_mode = 0;
};

// The automatic correction: exposure (automatic strength), contrast,
// tint and vibrancy on; noise removal when asked.
CorrectionSettings automaticSettings(bool noise);

// The host's mapping of settings to the 576-byte record.
VXMPARAM toCoreParams(const CorrectionSettings& s);

} // namespace vxmtest

#include "PhotoIO.h"

namespace vxmtest {

// Analysis and correction of an 8-bit photograph through the library, as
// the host runs them (features 0x1083). Empty on failure.
Rgb8 correct(const CoreLibrary& lib, const Rgb8& image, const CorrectionSettings& settings, int* exposureUsed = nullptr);

} // namespace vxmtest
