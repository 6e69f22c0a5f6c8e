#pragma once
// The engine host object: the one implementation of IVXMPlatform. It owns
// the outside libraries (correction core and red-eye library, opened from
// the bin folder by absolute path), the table of their functions, the core's
// engine handle, the folders and identity given at creation, the processing
// lock, the list of images handed out, and one image-state object to which
// it forwards the image work. It is the platform pointer the analysis, the
// pipeline, the background mask and the RAW engines receive.
//
// Locks: the processing lock (loads, file and Photoshop processing,
// toLowRes, Release) is taken before the image state's reload lock and
// before the thumbnail lock, never the other way round.

#include <mutex>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "AtomicFile.h"
#include "IVXMPlatform.h"
#include "Pupilo.h"
#include "VexmoorCore.h"

class VXMPlatformMac;
class VXMRawEngine;

class VXMPlatformImpl final : public IVXMPlatform {
public:
    VXMPlatformImpl();
    ~VXMPlatformImpl();

    VXMPlatformImpl(const VXMPlatformImpl&) = delete;
    VXMPlatformImpl& operator=(const VXMPlatformImpl&) = delete;

    // Initialisation for VxmPlatformCreate; null texts leave a folder empty.
    void init(const char* productId, const char* binDir, const char* workDir, const char* lutDir, bool reserved,
        bool lowRes, int precalcMode);
    // Initialisation for VxmPlatformCreateCopy: shares the source's folders
    // and identity, opens the libraries itself and loads a copy of the
    // source's original images.
    void initWithPlatform(VXMPlatformImpl* source, int previewSize, bool lowRes, bool precalcLowRes);

    // IVXMPlatform.
    int LoadImageFromPath(const char* path, VXMParamsStack* detectionStack, int previewSize, float* originalScaling,
        void* rawLibHandle, VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic) override;
    int LoadImageFromPhotoshop(void* filterRecord, VXMParamsStack* detectionStack, int previewSize,
        float* originalScaling, bool convertTo8Bits, const char* imageFingerprint,
        IVXMAIEngine* aiEngineDynamic) override;
    int GetImage(VXMImageTransfer* out, bool original, bool fullSize) override;
    int ApplyCorrection(VXMParamsStack* stack, VXMDetector* detector, bool needFullSize) override;
    int ApplyCorrectionFullAsync(VXMParamsStack* stack, ProgressCallback callback, void* userData,
        VXMDetector* detector) override;
    int ApplyPhotoshopColorCorrection(bool fullSize) override;
    int CopyImageResizedForAI(VXMImageTransfer* out, bool original, int size, bool keepAspect) override;
    int ProcessImageFromPath(const char* sourcePath, const char* destinationPath, VXMParamsStack* stack,
        bool doAnalysis, VXMSaveSettings* saveSettings, VXMCropSettings* cropSettings, bool fixExifOrientation,
        const char* exifComment, VXMImageTransfer* watermark, ProgressCallback callback, void* userData,
        int fileNumber, int filesTotal, void* rawLibHandle, VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic,
        VXMDetector* detector) override;
    int ProcessImageForPhotoshop(void* filterRecord, VXMParamsStack* stack, bool doAnalysis, int analysisSize,
        const char* imageFingerprint, IVXMAIEngine* aiEngineDynamic) override;
    std::vector<std::string> GetListOfLuts() override;
    int GetFaceList(VXM_FACE** faces, int* count) override;
    int GetFaceListFD(VXM_FACE_FD** faces, int* count) override;
    int ReplaceFace(const VXM_FACE* face) override;
    int AddFaces(const VXM_FACE* faces, int count) override;
    int ResetFaces() override;
    int GetHistogram(VXM_HISTOGRAM* out, VXMCropSettings* crop, bool original, int smooth) override;
    void reserved16() override { }
    void reserved17() override { }
    void reserved18() override { }
    void reserved19() override { }
    void reserved20() override { }
    int GetImageProperties(bool* isRaw, std::string* cameraMake, std::string* cameraModel, int* fullWidth,
        int* fullHeight) override;
    int CreateThumbnail(const char* path, int size, VXMImageTransfer* out, int* exifOrientation,
        void* rawLibHandle) override;
    int CreateMask(VXMImageTransfer* firstMask, VXMImageTransfer* secondMask, VXMParamsStack* stack, int firstLayer,
        int secondLayer, float imageAspect, int maskSize, int maskMode) override;
    int ReleaseThumbnail(VXMImageTransfer* image) override;
    int GetFinishingLut(VXM_HISTOGRAM*, VXMParams*, int, int, int, int) override { return -1; }
    int GetImageFingerprint(std::string* out) override;
    int toLowRes() override;
    void setSingleThreaded(bool singleThreaded) override;
    void setProcessingDelegate(IVXMProcessingDelegate* delegate) override;
    IVXMProcessingDelegate* processingDelegate() override;
    const char* GetAutoSkintoneParameters(int skintoneType, int* lutStrength, int* exposureStrength) override;
    void Release() override;

    // For the other parts of the engine layer.
    std::string binDir() const { return m_binDir; }
    std::string workDir() const { return m_workDir; }
    std::string lutDir() const { return m_lutDir; }
    std::string productID() const { return m_productId; }
    std::string sourceFilePath() const;
    void* filterRecord() const { return m_filterRecord; }
    bool getUsePSMM() const { return m_usePSMM; }
    void setUsePSMM(bool use) { m_usePSMM = use; }
    bool isDisabled() const { return m_disabled; }
    bool isLowRes() const { return m_lowRes; }
    bool isLowResPrecalc() const { return m_lowResPrecalc; }
    VXM_ENGINE getVXM_Engine() const { return m_engine; }
    Bitmap getOriginalRep(bool fullSize);
    // A new RAW engine of the given type on the library handle; the caller owns it.
    VXMRawEngine* createRawEngine(int type, void* libraryHandle);
    // The background mask for the stack's first layer, or null when no image was analysed.
    uint8_t* getBGMask(VXMParamsStack* stack, bool fullRes);
    // Resolves the look identifiers of a ParametersPCStack into loaded tables.
    void fillLutContextsInParams(void* stack);
    VXMPlatformMac* imageState() const { return m_mac; }
    // Why the last ProcessImageFromPath did not write its file when writing
    // it failed; empty otherwise.
    const std::string& writeFailure() const { return m_writeFailure; }
    // Asked as each output of ProcessImageFromPath takes its name; its
    // text refuses the write. Null: none.
    void setReplaceCheck(VxmReplaceCheck check, void* user)
    {
        m_replaceCheck = check;
        m_replaceCheckUser = user;
    }
    AtomicFile::ReplaceCheck replaceCheck() const;

    // Red-eye library calls; 0xC0000005 when the library or the function is missing.
    unsigned fnReDetectAutoEx(const _RE_IMAGE* image, _RE_EXTRA_INFO* extra, const _RE_ROI* roi,
        RE_PROGRESS progress, void* context, unsigned value, tagRE_LIST* list);
    // One search into several lists (ReDetectAutoExInto); false when the
    // library has no such function, and the caller searches once per list.
    bool fnReDetectAutoExInto(const _RE_IMAGE* image, _RE_EXTRA_INFO* extra, tagRE_LIST** lists,
        const int32_t* referenceSizes, int count, unsigned* result);
    unsigned fnReCorrectAuto(_RE_IMAGE* image, const _RE_ROI* roi, RE_PROGRESS progress, void* context,
        unsigned flags, unsigned value);
    unsigned fnReCorrectRegions(_RE_IMAGE* image, tagRE_LIST* list, RE_PROGRESS progress, void* context,
        unsigned value);
    unsigned fnReListEmpty(tagRE_LIST* list);

    // Images handed out to the caller: their pixel buffers are malloc blocks.
    void addRemoveThumbnail(VXMImageTransfer* image, bool add);
    void removeAllThumbnails();

    static constexpr unsigned kRedEyeMissing = 0xC0000005u;

    // The core file for the processor, from libyuv's feature flags
    // (kCpuHas...): the AVX file is built with AVX2 and FMA, so it needs both.
    static const char* coreFileForCpu(int cpuFlags);

    // Core function table; an entry is null when its function or library is
    // missing, so every caller tests it first.
    PFN_VXM_FAEFaceCount VXM_FAEFaceCount = nullptr;
    PFN_VXM_EnumFAEFaceRect VXM_EnumFAEFaceRect = nullptr;
    PFN_VXM_AbnormalTintDetected VXM_AbnormalTintDetected = nullptr;
    PFN_VXM_IsNoiseDetected VXM_IsNoiseDetected = nullptr;
    PFN_VXM_SetParam VXM_SetParam = nullptr;
    PFN_VXM_Apply VXM_Apply = nullptr;
    PFN_VXM_Calc VXM_Calc = nullptr;
    PFN_VXM_CreateEngine VXM_CreateEngine = nullptr;
    PFN_VXM_DestroyEngine VXM_DestroyEngine = nullptr;
    PFN_VXM_ReleaseProfile VXM_ReleaseProfile = nullptr;
    PFN_VXM_SetSingleThreadedEngine VXM_SetSingleThreadedEngine = nullptr;
    PFN_VXM_BGSyncCalc VXM_BGSyncCalc = nullptr;
    PFN_VXM_BGSyncApply VXM_BGSyncApply = nullptr;
    PFN_VXM_GetCartoonDetectionDescriptors VXM_GetCartoonDetectionDescriptors = nullptr;
    PFN_VXM_CreateBGProfile VXM_CreateBGProfile = nullptr;
    PFN_VXM_ReleaseBGProfile VXM_ReleaseBGProfile = nullptr;
    PFN_VXM_RGBFromBGProfile VXM_RGBFromBGProfile = nullptr;
    PFN_VXM_FillBGMask VXM_FillBGMask = nullptr;
    PFN_VXM_LoadAIEngine VXM_LoadAIEngine = nullptr;
    PFN_VXM_Resize VXM_Resize = nullptr;
    PFN_VXM_CalcAutoSharpness VXM_CalcAutoSharpness = nullptr;
    PFN_VXM_Sharpen VXM_Sharpen = nullptr;
    PFN_VXM_CropToFill VXM_CropToFill = nullptr;
    PFN_VXM_GetAutoSkintoneParameters VXM_GetAutoSkintoneParameters = nullptr;

private:
    bool LoadDynamicLibs();
    void closeLibraries();

    VXMPlatformMac* m_mac = nullptr;
    void* m_pupilo = nullptr;
    PFN_ReDetectAutoEx m_ReDetectAutoEx = nullptr;
    PFN_ReDetectAutoExInto m_ReDetectAutoExInto = nullptr;
    PFN_ReCorrectAuto m_ReCorrectAuto = nullptr;
    PFN_ReCorrectRegions m_ReCorrectRegions = nullptr;
    PFN_ReListEmpty m_ReListEmpty = nullptr;
    std::vector<VXMImageTransfer*> m_thumbnails;
    std::mutex m_thumbnailMutex;
    std::string m_binDir;
    std::string m_workDir;
    std::string m_lutDir;
    std::string m_productId;
    std::string m_sourcePath;
    mutable std::mutex m_sourcePathMutex;
    void* m_filterRecord = nullptr;
    std::mutex m_processingMutex;
    std::string m_writeFailure; // guarded by m_processingMutex while processing
    VxmReplaceCheck m_replaceCheck = nullptr;
    void* m_replaceCheckUser = nullptr;
    bool m_disabled = false;
    bool m_lowRes = false;
    bool m_lowResPrecalc = false;
    void* m_core = nullptr;
    VXM_ENGINE m_engine = nullptr;
    bool m_usePSMM = false;
};
