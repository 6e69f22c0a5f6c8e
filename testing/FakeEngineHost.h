#pragma once
// A test double of the engine host object. It holds the images a test gives
// it, answers every slot from public fields and records what it was handed.
// Release() only marks the object; the test owns it. Not thread-safe apart
// from what the engine host's callers do on one thread at a time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IVXMPlatform.h"

class FakeEngineHost : public IVXMPlatform {
public:
    // An interleaved 8-bit image; rows of stride bytes.
    struct Picture {
        int width = 0;
        int height = 0;
        int stride = 0;
        bool alpha = false;
        bool bgr = false;
        std::vector<uint8_t> pixels;

        // channels is 3 or 4; stride 0 packs the rows. Sample c of pixel
        // (x, y) is (x * 7 + y * 13 + c * 50) & 0xFF.
        static Picture pattern(int width, int height, int channels, int stride = 0, bool bgr = false);
        uint8_t sample(int x, int y, int c) const;
        bool isNull() const { return width <= 0 || height <= 0; }
    };

    // What a stack held when the host was given it.
    struct StackCopy {
        bool given = false;
        int count = 0;
        std::vector<VXMParams> params;
        std::vector<VXMMask> masks;
        VXMCropSettings crop {};
        std::vector<VXM_FACE> faces;
    };

    FakeEngineHost();

    // Held images (GetImage, CopyImageResizedForAI).
    Picture original;
    Picture originalFull;
    Picture corrected;
    Picture correctedFull;

    // Answers.
    int loadStatus = 0;
    int applyStatus = 0;
    int processStatus = 0;
    int resizeStatus = 0; // CopyImageResizedForAI fails when non-zero
    int faceListStatus = 0;
    std::vector<VXM_FACE> faceList;
    std::vector<VXM_FACE_FD> faceListFD;
    int faceListFDStatus = 0;
    int replaceFaceStatus = 0; // recorded all the same
    int addFacesStatus = 0; // nothing is added when non-zero
    std::vector<std::string> luts;
    int autoSkintoneLut = 0;
    int autoSkintoneExposure = 0;
    int thumbnailStatus = 0;
    Picture thumbnail;
    int thumbnailOrientation = 1;
    int maskStatus = 0;
    // Runs at the start of every CreateMask, on the caller's thread; a test
    // can hold the computation here (a Gate's pass()).
    std::function<void()> maskGate;
    std::atomic<int> maskCalls { 0 };
    Picture firstMask;
    Picture secondMask;
    bool propertiesRaw = false;
    std::string propertiesMake;
    std::string propertiesModel;

    // Recorded.
    int loadCalls = 0;
    std::string loadedPath;
    int loadedPreviewSize = 0;
    bool loadedWithScaling = false;
    StackCopy loadStack;
    IVXMAIEngine* loadedAiEngine = nullptr;

    int applyCalls = 0;
    StackCopy applyStack;
    VXMDetector* applyDetector = nullptr;
    bool applyFullSize = false;

    int asyncCalls = 0;
    StackCopy asyncStack;
    ProgressCallback asyncCallback = nullptr;
    void* asyncUserData = nullptr;

    int processCalls = 0;
    std::string processSource;
    std::string processDestination;
    std::string processComment;
    StackCopy processStack;
    int processFileNumber = 0;
    int processFilesTotal = 0;

    int resizeCalls = 0;
    int histogramCalls = 0;
    // GetHistogram's answer: its result and, on 0, the record it writes.
    int histogramResult = 0;
    VXM_HISTOGRAM histogramAnswer{};
    // What the last GetHistogram was asked with.
    bool histogramCropGiven = false;
    VXMCropSettings histogramCrop{};
    bool histogramOriginal = false;
    int faceListCalls = 0;
    int faceListFDCalls = 0;
    std::vector<VXM_FACE> addedFaces;
    std::vector<VXM_FACE> replacedFaces;
    int resetFacesCalls = 0;
    int autoSkintoneType = -1;
    int thumbnailSize = 0;
    std::string thumbnailPath;
    int maskSize = 0;
    float maskAspect = 0;
    int liveImages = 0; // made by slots 22 and 23, not yet released
    int photoshopCorrections = 0;
    int toLowResCalls = 0;
    bool singleThreaded = false;
    IVXMProcessingDelegate* delegate = nullptr;
    bool released = false;

    int LoadImageFromPath(const char* path, VXMParamsStack* detectionStack, int previewSize, float* originalScaling,
        void* rawLibHandle, VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic) override;
    int LoadImageFromPhotoshop(void* filterRecord, VXMParamsStack* detectionStack, int previewSize,
        float* originalScaling, bool convertTo8Bits, const char* imageFingerprint,
        IVXMAIEngine* aiEngineDynamic) override;
    int GetImage(VXMImageTransfer* out, bool original, bool fullSize) override;
    int ApplyCorrection(VXMParamsStack* stack, VXMDetector* detector, bool needFullSize) override;
    int ApplyCorrectionFullAsync(
        VXMParamsStack* stack, ProgressCallback callback, void* userData, VXMDetector* detector) override;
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
    int CreateThumbnail(
        const char* path, int size, VXMImageTransfer* out, int* exifOrientation, void* rawLibHandle) override;
    int CreateMask(VXMImageTransfer* firstMask, VXMImageTransfer* secondMask, VXMParamsStack* stack, int firstLayer,
        int secondLayer, float imageAspect, int maskSize, int maskMode) override;
    int ReleaseThumbnail(VXMImageTransfer* image) override;
    int GetFinishingLut(VXM_HISTOGRAM* histogram, VXMParams* params, int a, int b, int c, int d) override;
    int GetImageFingerprint(std::string* out) override;
    int toLowRes() override;
    void setSingleThreaded(bool singleThreaded) override;
    void setProcessingDelegate(IVXMProcessingDelegate* delegate) override;
    IVXMProcessingDelegate* processingDelegate() override;
    const char* GetAutoSkintoneParameters(int skintoneType, int* lutStrength, int* exposureStrength) override;
    void Release() override;

private:
    static StackCopy copyStack(const VXMParamsStack* stack);
    static void describe(Picture& picture, VXMImageTransfer* out);
    // A malloc copy of the picture registered as a live image.
    void handOut(const Picture& picture, VXMImageTransfer* out);
};
