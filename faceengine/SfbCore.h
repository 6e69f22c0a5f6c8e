#pragma once
// The engine's working object: settings, the run's image, sizes and
// factors, the per-format pixel operations, the pipeline's per-face records
// and the per-face analysis records kept between runs; and the processing
// run that hands the prepared image to the pipeline.

#include <cstddef>
#include <cstdint>

#include "SfbAllocator.h"
#include "SfbCoreConfig.h"
#include "SfbRecords.h"

struct SfbRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
using SfbBox = SfbRect;

struct SfbCoreFace {
    int32_t size; // 104
    int32_t id;
    SfbRect box;
    int32_t roll;
    int32_t reserved0;
    SfbRect eyeBox1;
    SfbRect eyeBox2;
    SfbRect extraBox;
    int32_t* landmarks; // pointCount (x, y) pairs, then the attribute entry
    uint32_t pointCount;
    int32_t attribute[2]; // 0 and the attribute class
    int32_t reserved1;
};
static_assert(sizeof(SfbCoreFace) == 104, "SfbCoreFace size");

struct SfbEyeMeasure {
    SfbBox box;
    int32_t found;
    int32_t irisX;
    int32_t irisY;
    int32_t irisRadius;
    int32_t upperLid;
    int32_t lowerLid;
};

struct SfbFaceQuad {
    int32_t referenceWidth;
    int32_t referenceHeight;
    int32_t centreX;
    int32_t centreY;
    int32_t corners[8]; // four (x, y) corners
    int32_t valid;
};

// One record per face id, kept by the core between runs. A record whose
// fields are all zero is a free slot.
struct SfbFaceAnalysis {
    uint32_t faceId;
    int32_t* mouthCurveA; // owned
    int32_t* mouthCurveB; // owned
    int32_t* mouthCurveC; // owned
    int32_t mouthStartColumn;
    int32_t mouthEndColumn;
    int32_t mouthPatchWidth;
    int32_t mouthFaceWidth;
    int32_t mouthFound;
    SfbEyeMeasure eyeMeasure1;
    SfbEyeMeasure eyeMeasure2;
    int32_t eyesFaceWidth;
    int32_t eyesFound;
    SfbEyeMeasure catchlightEye1;
    SfbEyeMeasure catchlightEye2;
    int32_t catchlightFaceWidth;
    int32_t catchlightDone;
    int32_t catchlightAligned;
    int32_t existingSpots[4];
    SfbFaceQuad slimQuad;
    int32_t cheeksFound;
    int32_t cheeksFaceWidth;
    SfbBox cheek1;
    SfbBox cheek2;
    int32_t feature200Ready;
    int32_t feature200FaceWidth;
    int32_t feature400Ready;
    int32_t feature400FaceWidth;
    int32_t feature800Ready;
    int32_t feature800FaceWidth;
    uint32_t featureMask;
    uint8_t reserved[40];
};
static_assert(sizeof(SfbFaceAnalysis) == 408, "SfbFaceAnalysis size");
static_assert(offsetof(SfbFaceAnalysis, mouthCurveA) == 8, "mouthCurveA");
static_assert(offsetof(SfbFaceAnalysis, mouthCurveB) == 16, "mouthCurveB");
static_assert(offsetof(SfbFaceAnalysis, mouthCurveC) == 24, "mouthCurveC");
static_assert(offsetof(SfbFaceAnalysis, mouthPatchWidth) == 40, "mouthPatchWidth");
static_assert(offsetof(SfbFaceAnalysis, mouthFound) == 48, "mouthFound");

// The pipeline's per-face record; it owns its two images and its buffer.
struct SfbFaceRegions {
    SfbCoreFace face;
    int32_t valid;
    GT_IMAGE image1; // owned
    GT_IMAGE image2; // owned
    void* buffer; // owned
};

struct SfbCore;
struct SfbProcessReport;

using SfbProgressCallback = int32_t (*)(void* user, int32_t phase, int32_t value);

struct SfbCoreOps {
    void (*Release)(SfbCore* core);
    SfbResult (*Process)(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count,
        SfbProcessReport** report, SfbProgressCallback progress, void* user);
    void* AnalyzeFaces;
    SfbResult (*Configure)(SfbCore* core, const SfbCoreConfig* config);
    void* GetFaceFeatureMask;
    void* GetAutoSettings;
    void* ApplyImageCorrection;
    void* EstimateImageCorrection;
    void* ApplyColourEffect;
};

struct SfbProcessReportOps {
    void (*Release)(SfbProcessReport* report);
    int32_t (*GetFeatureStatus)(const SfbProcessReport* report, uint32_t mask);
    uint32_t (*FeaturesWithStatus)(const SfbProcessReport* report, int32_t code);
};

constexpr int kSfbFeatureCount = 17;

struct SfbProcessReport {
    const SfbProcessReportOps* ops;
    SfbAllocator* allocator;
    int32_t statuses[kSfbFeatureCount]; // index: SfbFeature bit number
};

struct SfbCore {
    const SfbCoreOps* ops;
    SfbAllocator* allocator;
    int32_t ownsAllocator;
    GT_IMAGE pipelineImage1; // working images of the pipeline
    GT_IMAGE pipelineImage2;
    SfbFaceRegions* faceRegions; // pipeline's per-face records ("regions")
    int32_t faceRegionCount;
    int32_t faceCount; // faces of the run
    GT_IMAGE workFrameImage; // image at the 1024 frame ("analysisImage" elsewhere)
    int32_t ownsWorkFrameImage;
    uint32_t workWidth; // frame of at most 1024, even ("analysisWidth" elsewhere)
    uint32_t workHeight;
    GT_IMAGE workImage; // copy of at most 320
    int32_t ownsWorkImage;
    GT_IMAGE image; // the run's copy of the caller's descriptor
    uint32_t sourceWidth; // image size kept for the run
    uint32_t sourceHeight;
    uint32_t analysisWidth; // copy of at most 320, even ("workWidth" elsewhere)
    uint32_t analysisHeight;
    uint32_t workToImageScaleY; // frame to image, 10-bit
    uint32_t workToImageScaleX;
    uint32_t analysisToImageScaleY; // 320 copy to image
    uint32_t analysisToImageScaleX;
    uint32_t imageToWorkScaleY; // image to frame
    uint32_t imageToWorkScaleX;
    SfbProgressCallback progress;
    void* progressUser;
    SfbCoreSettings settings; // runFlags, strengths, colours, features
    int32_t smoothScale; // 15 at creation; the stages update it
    int32_t imageWasVu;
    int32_t workFrameWasVu;
    int32_t skinCoverageMode; // 1 after the preparation ("stage state value")
    int32_t warpMargin;
    int32_t noWorkingImage; // always 1: Process takes no separate working image
    void (*pixelFetch)(const GT_IMAGE* image, int x, int y, uint8_t out[3]); // "readPixel"
    uint32_t minSkinBlobPixels; // analysis w x h x 75 / 76800 ("workMeasure")
    SfbProcessReport* report; // while a run is in progress
    SfbFaceAnalysis* faceAnalyses; // "analysisRecords"
    int32_t faceAnalysisCount;
    int32_t assignFaceIds; // every face of the run has id 0 ("facesWithoutIds")
    int32_t (*mirrorSimilarity)(SfbCore* core, const GT_IMAGE* image, const SfbRect* a, const SfbRect* b);
    int32_t (*darkerOfTwoBoxes)(SfbCore* core, const GT_IMAGE* image, const SfbRect* a,
        const SfbRect* b); // "brighterBox"
    int32_t (*SfbBlendLight)(SfbCore* core, GT_IMAGE* image, const GT_IMAGE* highlight, const GT_IMAGE* mask,
        const SfbRect* box, int32_t strength); // "blendHighlight"
    int32_t* smoothColumnSpans; // one per image column, during Process
    uint32_t usage; // 0x20 Process, 0x100 Configure, ...
};

// Core usage bits.
enum : uint32_t {
    SFB_CORE_USED_ANALYZE_FACES = 0x8,
    SFB_CORE_USED_GET_AUTO_SETTINGS = 0x10,
    SFB_CORE_USED_PROCESS = 0x20,
    SFB_CORE_USED_CONFIGURE = 0x100,
    SFB_CORE_USED_GET_FACE_FEATURE_MASK = 0x200,
};

// A zeroed core on the allocator (not owned), configured with the
// header-only record. 0 or -3; *out is null on failure.
SfbResult SfbCoreCreate(SfbAllocator* allocator, SfbCore** out);

// The preparation of every run: VU-to-UV swap, per-format operations,
// sizes and factors. -4 for a null image, -6 for an unsupported format.
SfbResult SfbCorePrepareRun(SfbCore* core, const GT_IMAGE* image, SfbProgressCallback progress, void* user);
void SfbCoreReleaseWorkImages(SfbCore* core);

// Fills out from face against the image; returns the eye distance.
int32_t SfbFaceToCoreFace(const SFB_FACE* face, SfbCoreFace* out, const GT_IMAGE* image);

// Answers 0 to every progress call.
int32_t SfbDefaultProgress(void* user, int32_t phase, int32_t value);
