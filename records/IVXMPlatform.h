#pragma once
// The engine host interface: a table of 33 operations in a fixed order. The
// host-side plug-in calls it by slot number, so the order, the argument lists
// and their widths never change; reserved slots keep the later slots at their
// numbers. There is no virtual destructor: an object is made by
// VxmPlatformCreate or VxmPlatformCreateCopy and ended only by Release().
//
// Status results are 0 for success and -1 for failure. The caller owns every
// record it passes; the object keeps no pointer to a caller's record after a
// call, except the progress callback and its user data of slot 4, the
// processing delegate of slot 29 and the AI engine given to a load, which a
// queued analysis uses when it runs. Images the object allocates for the
// caller (slots 22 and 23) are freed by ReleaseThumbnail (slot 24) or when the
// object is released; their pixel buffers are malloc blocks.

#include <string>
#include <vector>

#include "IVXMAIEngine.h"
#include "IVXMProcessingDelegate.h"
#include "VXMRecords.h"

// Progress of a correction: done of total steps. Returning true asks the
// running correction to stop.
typedef bool (*ProgressCallback)(int done, int total, void* userData);

class IVXMPlatform {
public:
    // Slot 0. Loads the file at path (UTF-8) and starts its analysis; a null
    // path develops the RAW file already loaded again with new RAW settings.
    virtual int LoadImageFromPath(const char* path, VXMParamsStack* detectionStack, int previewSize,
        float* originalScaling, void* rawLibHandle, VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic)
        = 0;
    // Slot 1. Loads the Photoshop host's image.
    virtual int LoadImageFromPhotoshop(void* filterRecord, VXMParamsStack* detectionStack, int previewSize,
        float* originalScaling, bool convertTo8Bits, const char* imageFingerprint, IVXMAIEngine* aiEngineDynamic)
        = 0;
    // Slot 2. Describes (does not copy) one of the four images held; 0.
    virtual int GetImage(VXMImageTransfer* out, bool original, bool fullSize) = 0;
    // Slot 3. Corrects the preview, or the full-size image, synchronously.
    virtual int ApplyCorrection(VXMParamsStack* stack, VXMDetector* detector, bool needFullSize) = 0;
    // Slot 4. Queues a full-size correction and returns at once; 0.
    virtual int ApplyCorrectionFullAsync(VXMParamsStack* stack, ProgressCallback callback, void* userData,
        VXMDetector* detector)
        = 0;
    // Slot 5.
    virtual int ApplyPhotoshopColorCorrection(bool fullSize) = 0;
    // Slot 6. Sizes, and with a pixel buffer fills, a resized preview copy.
    virtual int CopyImageResizedForAI(VXMImageTransfer* out, bool original, int size, bool keepAspect) = 0;
    // Slot 7. Corrects one file and writes it to another.
    virtual int ProcessImageFromPath(const char* sourcePath, const char* destinationPath, VXMParamsStack* stack,
        bool doAnalysis, VXMSaveSettings* saveSettings, VXMCropSettings* cropSettings, bool fixExifOrientation,
        const char* exifComment, VXMImageTransfer* watermark, ProgressCallback callback, void* userData,
        int fileNumber, int filesTotal, void* rawLibHandle, VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic,
        VXMDetector* detector)
        = 0;
    // Slot 8. Corrects the Photoshop host's image in place.
    virtual int ProcessImageForPhotoshop(void* filterRecord, VXMParamsStack* stack, bool doAnalysis,
        int analysisSize, const char* imageFingerprint, IVXMAIEngine* aiEngineDynamic)
        = 0;
    // Slot 9. The look identifiers (32 hex digits) of the user's looks.
    virtual std::vector<std::string> GetListOfLuts() = 0;
    // Slots 10 to 14: faces of the current analysis.
    virtual int GetFaceList(VXM_FACE** faces, int* count) = 0;
    virtual int GetFaceListFD(VXM_FACE_FD** faces, int* count) = 0;
    virtual int ReplaceFace(const VXM_FACE* face) = 0;
    virtual int AddFaces(const VXM_FACE* faces, int count) = 0;
    virtual int ResetFaces() = 0;
    // Slot 15. Histogram of the preview within the crop (crop may be null).
    virtual int GetHistogram(VXM_HISTOGRAM* out, VXMCropSettings* crop, bool original, int smooth) = 0;
    // Slots 16 to 20: reserved.
    virtual void reserved16() = 0;
    virtual void reserved17() = 0;
    virtual void reserved18() = 0;
    virtual void reserved19() = 0;
    virtual void reserved20() = 0;
    // Slot 21. RAW flag, camera make and model, full size after orientation.
    virtual int GetImageProperties(bool* isRaw, std::string* cameraMake, std::string* cameraModel, int* fullWidth,
        int* fullHeight)
        = 0;
    // Slot 22. A small image of any file; the loaded image is not touched.
    virtual int CreateThumbnail(const char* path, int size, VXMImageTransfer* out, int* exifOrientation,
        void* rawLibHandle)
        = 0;
    // Slot 23. The masks of two layers as coloured overlays.
    virtual int CreateMask(VXMImageTransfer* firstMask, VXMImageTransfer* secondMask, VXMParamsStack* stack,
        int firstLayer, int secondLayer, float imageAspect, int maskSize, int maskMode)
        = 0;
    // Slot 24. Frees an image made by slot 22 or 23; 0.
    virtual int ReleaseThumbnail(VXMImageTransfer* image) = 0;
    // Slot 25. No operation; -1.
    virtual int GetFinishingLut(VXM_HISTOGRAM* histogram, VXMParams* params, int a, int b, int c, int d) = 0;
    // Slot 26. Appends the fingerprint of the loaded image.
    virtual int GetImageFingerprint(std::string* out) = 0;
    // Slot 27. Switches to low-resolution mode once; 0.
    virtual int toLowRes() = 0;
    // Slot 28.
    virtual void setSingleThreaded(bool singleThreaded) = 0;
    // Slots 29 and 30: the delegate that runs the dynamic tone step.
    virtual void setProcessingDelegate(IVXMProcessingDelegate* delegate) = 0;
    virtual IVXMProcessingDelegate* processingDelegate() = 0;
    // Slot 31. Sets both outputs to 0, then lets the core fill them; returns
    // the identifier text of a built-in look, or null.
    virtual const char* GetAutoSkintoneParameters(int skintoneType, int* lutStrength, int* exposureStrength) = 0;
    // Slot 32. Ends the object.
    virtual void Release() = 0;

protected:
    ~IVXMPlatform() = default;
};

// Exported entry points of the engine host (unmangled, bound by name).
extern "C" {
IVXMPlatform* VxmPlatformCreate(const char* productId, const char* binDir, const char* workDir,
    const char* lutDir, bool reserved, bool lowRes, int precalcMode);
IVXMPlatform* VxmPlatformCreateCopy(IVXMPlatform* source, int previewSize, bool lowRes, bool precalcLowRes);
void* VxmPlatformRawInit(const char* libraryPath);
int VxmPlatformRawTerminate(void* handle);
bool VxmPlatformRawIsSupported(const char* path, std::string* make, std::string* model, void* rawLibHandle);
void VxmPlatformUpdateFaceRectAndAngle(VXM_FACE* face);
// What the face search of the platform's current image came to: 0 not run,
// 1 faces found, 2 none found, 3 failed (then *why, when given, says why in
// a sentence for the user). 0 for a platform that is not the engine host's.
int VxmPlatformGetFaceSearch(IVXMPlatform* platform, const char** why);
// Why the platform's last file correction (slot 7) did not write its file,
// in words (UTF-8), when writing it failed; null when it was written or it
// failed before writing, and for a platform that is not the engine host's.
// Valid until the platform's next file correction.
const char* VxmPlatformGetWriteFailure(IVXMPlatform* platform);
// Asked as each output of the platform's file corrections takes its name,
// with the name then holding the file replaced (null: none) and the name
// holding the output: null lets it go ahead, a text (UTF-8, valid until
// the next call) refuses it and becomes the write failure. Null: none.
typedef const char* (*VxmReplaceCheck)(void* user, const char* replaced, const char* written);
void VxmPlatformSetReplaceCheck(IVXMPlatform* platform, VxmReplaceCheck check, void* user);
}

typedef IVXMPlatform* (*PFN_VxmPlatformCreate)(const char*, const char*, const char*, const char*, bool, bool, int);
typedef IVXMPlatform* (*PFN_VxmPlatformCreateCopy)(IVXMPlatform*, int, bool, bool);
