#pragma once
// The engine host's image state: one per VXMPlatformImpl, created and
// destroyed with it. It holds the image being edited in four forms
// (original and corrected, each as a preview and at full size), its
// analysis, the background-mask manager, the look catalogue and cache, the
// last applied stacks and detection results, and two serial queues: the
// analysis queue (made by every load) and the apply queue (made on first
// use) on which asynchronous full-size corrections and the dropping of the
// full-size images run.
//
// Invariants: the original and corrected images of one size have the same
// geometry; every image kept is 8 bits per sample with 4 samples, tagged
// sRGB. The original images are never written, so the originals and their
// data copies share one buffer, and a corrected image shares it too until
// its first correction. The bitmap members are read and replaced under
// m_bitmapMutex.
//
// Locks: the reload lock is held by loads for their whole run, briefly by
// readers; it is always taken inside the owner's processing lock.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapUtils.h"
#include "IVXMPlatform.h"
#include "ParametersPCStack.h"

class BGMaskManager;
class LookCatalogue;
class PrecalcParams;
class SerialQueue;
class VXMPlatformImpl;
class VXMRawEngine;
struct LutContext;

class VXMPlatformMac {
public:
    // What doPrecalcPreview analyses.
    struct PrecalcRequest {
        bool correction = true;
        bool noise = true;
        bool redEye = true;
        bool sfb = true;
        std::string fingerprint; // empty: none
        IVXMAIEngine* aiEngine = nullptr;
    };

    struct GammaCurve {
        uint8_t* gamma8 = nullptr;
        uint16_t* gamma16 = nullptr;
        int ev = 0;
    };

    // precalcMode bit 0: keep and analyse the preview only; bit 1: no
    // analysis at all (and both low-resolution modes).
    VXMPlatformMac(const std::string& productId, const std::string& binDir, const std::string& workDir,
        const std::string& lutDir, VXMPlatformImpl* owner, bool reserved, bool lowRes, int precalcMode);
    ~VXMPlatformMac();

    VXMPlatformMac(const VXMPlatformMac&) = delete;
    VXMPlatformMac& operator=(const VXMPlatformMac&) = delete;

    // Loads a file (path in UTF-8) and starts its analysis: queued when
    // called on the application's main thread, run at once elsewhere. A
    // null path develops the kept RAW file again. False when decoding failed
    // or the object was destroyed meanwhile.
    bool LoadImageFromPath(const char* path, ParametersPCStack* detection, int previewSize, float* originalScaling,
        void* rawLibHandle, VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic);
    // Loads copies of pixels handed in by another object and starts their analysis.
    bool LoadImageFromImageData(const Bitmap& preview, const Bitmap& full, void* filterRecord, int previewSize);
    void doPrecalcPreview(const PrecalcRequest* request);

    // Corrections.
    bool applyCorrection(ParametersPCStack* stack, VXMDetector* detector, bool needFull);
    void applyCorrectionFullAsync(ParametersPCStack* stack, ProgressCallback callback, void* userData);
    void updateDetector(VXMDetector* detector, bool done);
    // The progress function handed to the pipeline; context is this object.
    static bool applyCallBackInternal(int done, int total, void* context);
    SerialQueue* applyQueue() const;
    ProgressCallback callBack() const { return m_callBack; }
    void* callbackUserData() const { return m_callbackUserData; }

    // Describes one of the four images (no copy); always true.
    bool GetImage(VXMImageTransfer* out, bool original, bool fullSize);
    // Decodes a small upright image of any file into the transfer, whose
    // malloc'd buffer is reused when large enough.
    bool CreateThumbnailOS(const std::string& path, int size, VXMImageTransfer* transfer);
    bool toLowRes();
    Bitmap getOriginalRep(bool fullSize);
    // The full-size original in a buffer of its own, with its file's
    // profile, when it is the upright decode of the JPEG file now at path
    // (byte for byte the file loaded); false otherwise.
    bool decodedCopyOf(const std::string& path, BitmapUtils::DecodedJpeg* out);

    // Wait for a running analysis first.
    PrecalcParams* getPrecalcParams();
    std::string imageFingerprint();

    void getFullWidth(int* width, int* height) const;
    VXMRawEngine* getRawEngine() const { return m_rawEngine; }
    bool isPhotoshopPlugin() const { return m_filterRecord != nullptr; }
    bool isSFBEnabled() const;
    bool isLowRes() const { return m_bLowRes; }
    uint8_t* getBGMaskforParams(VXMParamsStack* stack, bool fullRes);
    // The background mask already computed for the record when analysis is
    // this object's analysis (or a copy of it analysed on the same pixels)
    // and width x height is the size of one of its images; null otherwise.
    // Never computes.
    std::shared_ptr<const uint8_t> currentBGMask(
        const PrecalcParams* analysis, const VXMParams* params, int width, int height);
    void setProcessingDelegate(IVXMProcessingDelegate* delegate) { m_processingDelegate = delegate; }
    IVXMProcessingDelegate* processingDelegate() const { return m_processingDelegate; }
    VXMRawEngine* createRawEngine(int type, void* libraryHandle);

    // Destruction.
    void setDestroyed() { m_destroyed = true; }
    bool isDestroyed() const { return m_destroyed; }
    void cancelAndWaitFullProcessingQueue();
    void DestroyFullImages();
    void DestroyImagesAndProcessing();
    int Destroy(bool everything);

    // Keeping images: the original (and its data, shared) and a corrected copy.
    void initImage(const Bitmap& bitmap, bool adopt);
    void initImageFull(const Bitmap& bitmap, bool adopt);
    void saveOriginalImage(const Bitmap& bitmap, bool adopt);
    void saveOriginalImageFull(const Bitmap& bitmap, bool adopt);
    void setCorrectedImage();
    void setCorrectedImageFull();
    // Resets the corrected image of that size to the original pixels in a
    // buffer of its own; false when there is no such image.
    bool ownCorrectedPixels(bool full);

    void AllocGamma(bool sixteenBit);
    void DestroyGamma();

    // Look catalogue and cache (LookCatalogue).
    bool fillMapLutPaths(bool builtIn);
    std::vector<std::string> GetListOfLuts();
    void fillLutContextsInParams(ParametersPCStack* stack);
    void DestroyLuts();

    // A path that fits the RAW engine's 511-byte text, or false.
    static bool rawEnginePath(const char* path, std::string* out);

    // --- The Photoshop host's document (VXMPlatformMacPhotoshop.cpp);
    // filterRecord is a FilterRecord (PhotoshopHost.h) kept until the next
    // load or the release. False when the host refuses a request.
    bool LoadImageFromPhotoshop(void* filterRecord, ParametersPCStack* detection, int previewSize,
        float* originalScaling, bool convertTo8Bits, const std::string& fingerprint, IVXMAIEngine* aiEngineDynamic);
    // Corrects the host's pixels in place.
    bool ProcessImageForPhotoshop(void* filterRecord, ParametersPCStack* stack, bool doAnalysis, int analysisSize,
        const std::string& fingerprint, IVXMAIEngine* aiEngineDynamic);
    // Converts the corrected image of that size for the monitor once per correction.
    void applyPhotoshopColorCorrection(bool fullSize);
    // What the host shows on the monitor for a 4-sample bitmap, in place.
    void applyCS4ColorCorrectionTo(const Bitmap& bitmap);
    static bool hostSupportsPSMM();

private:
    bool decodeFile(const char* path, VXMRAWParams* rawParams, Bitmap* full,
        std::shared_ptr<const BitmapUtils::JpegSource>* source);
    bool decodeRaw(VXMRAWParams* rawParams, Bitmap* full);
    void startAnalysis(PrecalcRequest request);
    void newAnalysisQueueAndStacks();
    bool lockForReading(std::unique_lock<std::timed_mutex>* lock);
    void describe(const Bitmap& original, const Bitmap& corrected, VXMImageTransfer* out, bool useOriginal) const;

    VXMPlatformImpl* m_platformImpl;
    std::string m_workDir;
    std::string m_productID;
    std::string m_binDir;
    std::string m_lutDir;
    std::string m_cameraModel;
    int m_ISO = -1;
    bool m_bFlashNotFired = false;
    // Queues are replaced by loads while readers wait on them, so readers
    // take their own reference under m_queueMutex.
    std::shared_ptr<SerialQueue> precalcQueue() const;
    std::shared_ptr<SerialQueue> ensureApplyQueue();
    void waitForAnalysis() const;
    // Waits until the queued analysis has the core's findings (then
    // m_precalc is the new analysis; its red-eye lists, faces and dynamic
    // models wait in PrecalcParams::waitUntilComplete), or until no analysis
    // is queued.
    void waitForCoreAnalysis();
    std::mutex m_stageMutex;
    std::condition_variable m_stageChanged;
    bool m_coreAnalysed = false; // the running analysis has the core's findings
    mutable std::mutex m_queueMutex;
    std::shared_ptr<SerialQueue> m_precalcQueue;
    std::shared_ptr<SerialQueue> m_applyQueue;
    mutable std::mutex m_bitmapMutex;
    Bitmap m_originalImageData;
    Bitmap m_originalImageDataFull;
    Bitmap m_correctedImageData;
    Bitmap m_correctedImageDataFull;
    Bitmap m_originalImage;
    Bitmap m_originalImageFull;
    Bitmap m_correctedImage;
    Bitmap m_correctedImageFull;
    // The JPEG file the full-size original is the upright decode of; null
    // when it is no such decode, and dropped with the full-size images.
    std::shared_ptr<const BitmapUtils::JpegSource> m_fullSource;
    PrecalcParams* m_precalc = nullptr;
    std::unique_ptr<ParametersPCStack> m_lastAppliedParams;
    std::unique_ptr<ParametersPCStack> m_lastAppliedParamsFull;
    std::unique_ptr<ParametersPCStack> m_detectionParams;
    VXMDetector m_lastDetector;
    void* m_filterRecord = nullptr;
    // Set by the caller's thread, read by the apply queue's worker.
    std::atomic<ProgressCallback> m_callBack { nullptr };
    std::atomic<void*> m_callbackUserData { nullptr };
    std::unique_ptr<LookCatalogue> m_looks; // guards its own catalogues and cache
    GammaCurve m_gammaCurve;
    bool m_isColorCorrected = true;
    bool m_isFullColorCorrected = true;
    VXMRawEngine* m_rawEngine = nullptr;
    std::atomic<bool> m_destroyed { false };
    std::atomic<bool> m_bLowRes { false };
    bool m_bLowResPrecalc = false;
    bool m_bNoPrecalc = false;
    int m_iFullWidth = 0;
    int m_iFullHeight = 0;
    std::timed_mutex m_reloadMutex;
    BGMaskManager* m_bgMaskManager = nullptr;
    IVXMProcessingDelegate* m_processingDelegate = nullptr;
};
