#pragma once
// The engine's working object: settings, the run's image, sizes and
// factors, the per-format pixel operations, the pipeline's per-face records
// and the per-face analysis records kept between runs; and the processing
// run that hands the prepared image to the pipeline.

#include <cstddef>
#include <cstdint>

#include "SfbAllocator.h"
#include "SfbCoreConfig.h"
#include "SfbFaceRecords.h"
#include "SfbImage.h"
#include "SfbRecords.h"

struct SfbCore;
struct SfbProcessReport;
struct SfbImageCorrectionParams;

using SfbProgressCallback = int32_t (*)(void* user, int32_t phase, int32_t value);

struct SfbCoreOps {
    void (*Release)(SfbCore* core);
    SfbResult (*Process)(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count,
        SfbProcessReport** report, SfbProgressCallback progress, void* user);
    SfbResult (*AnalyzeFaces)(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count, int32_t* ids);
    SfbResult (*Configure)(SfbCore* core, const SfbCoreConfig* config);
    SfbResult (*GetFaceFeatureMask)(SfbCore* core, int32_t id, uint32_t* mask);
    SfbResult (*GetAutoSettings)(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* faces, int count,
        SfbCoreConfig* configs);
    SfbResult (*ApplyImageCorrection)(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count,
        const SfbImageCorrectionParams* params);
    SfbResult (*EstimateImageCorrection)(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count,
        uint8_t* toneScore, uint8_t* colourScore);
    SfbResult (*ApplyColourEffect)(SfbCore* core, GT_IMAGE* image, uint32_t effect);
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
    uint32_t usage; // 0x20 Process, 0x100 Configure, ...
    SfbCoreSettings settings; // runFlags, strengths, colours, features

    // The run's image and its frames. workWidth x workHeight is the
    // analysis frame (long side at most 1024, even) in which face boxes are
    // given; analysisWidth x analysisHeight is the small copy's size (long
    // side at most 320, even).
    GT_IMAGE image; // the run's copy of the caller's descriptor
    int32_t sourceWidth; // image size kept for the run
    int32_t sourceHeight;
    int32_t workWidth;
    int32_t workHeight;
    int32_t workToImageScaleX; // frame to image, 10-bit
    int32_t workToImageScaleY;
    int32_t analysisWidth;
    int32_t analysisHeight;
    int32_t analysisToImageScaleX; // 320 copy to image
    int32_t analysisToImageScaleY;
    int32_t imageToWorkScaleX; // image to frame
    int32_t imageToWorkScaleY;
    int32_t imageWasVu;
    int32_t workFrameWasVu;

    // Working images. workImage is the analysisWidth x analysisHeight copy;
    // the scratch images are empty between stages.
    GT_IMAGE pipelineImage1; // working images of the pipeline
    GT_IMAGE pipelineImage2;
    GT_IMAGE workFrameImage; // the image at the workWidth x workHeight frame
    int32_t ownsWorkFrameImage;
    GT_IMAGE workImage;
    int32_t workImageValid; // workImage holds the core's copy
    GT_IMAGE analysisGrey;
    GT_IMAGE deflashWeightMap;
    GT_IMAGE smoothMean;
    int32_t noWorkingImage; // always 1: Process takes no separate working image

    // Faces.
    SfbFaceRegions* faceRegions; // the pipeline's per-face records
    int32_t faceRegionCount;
    int32_t faceRegionCapacity;
    int32_t faceCount; // faces of the run
    const SfbCoreFace* runFaces; // the run's input faces, while its positions run
    SfbFaceAnalysis* faceAnalyses; // kept between runs, found by face id
    int32_t faceAnalysisCount;
    int32_t faceAnalysisValid;
    int32_t assignFaceIds; // every face of the run has id 0
    uint32_t coreFlags; // bit 0: no faces, skin regions built by smoothing
    SfbProcessReport* report; // while a run is in progress

    // Strengths 0..255 (0 off) and settings.
    int32_t smoothingStrength;
    int32_t smoothingType;
    int32_t smoothingMode;
    int32_t smoothingBlendLevel;
    int32_t eyeEnhancementStrength;
    int32_t teethWhiteningStrength;
    int32_t skinToningStrength;
    int32_t eyeEnlargementStrength;
    int32_t deflashStrength;
    int32_t faceSlimmingStrength;
    int32_t catchlightStrength;
    int32_t catchlightLevel;
    int32_t blushStrength;
    int32_t lipSharpenStrength;
    int32_t eyeCircleStrength;
    int32_t blemishStrength;
    int32_t feature0200Strength;
    int32_t feature0400Strength;
    int32_t feature0800Strength;
    int32_t feature1000Strength;
    int32_t feature2000Strength;
    uint8_t feature0200StyleA;
    uint8_t feature0200StyleB;
    int32_t feature0400Style;
    uint8_t feature1000Style;

    // Skin model shared by the stages of one run.
    int32_t skinToneLevel;
    int32_t skinChromaBoundA;
    int32_t skinChromaBoundB;
    int32_t skinCoverageMode; // 0, 1 or 2; 1 after the preparation
    int32_t skinAxisVectors[9];
    int32_t skinAxisMean[3];
    uint8_t skinAxisLimit0;
    uint8_t skinAxisLimit1;
    uint8_t skinAxisIndex0;
    uint8_t skinAxisIndex1;
    int32_t maxFaceArea;
    int32_t minSkinBlobPixels; // analysis w x h x 75 / 76800
    int32_t skinBrightnessGuard;
    int32_t warpMargin;

    // Smoothing grid.
    int32_t smoothScale; // 15 at creation; the stages update it
    int32_t smoothWidth;
    int32_t smoothHeight;
    int32_t smoothStepX;
    int32_t smoothStepY;
    int32_t smoothBoxX;
    int32_t smoothBoxY;
    int32_t smoothBoxWidth;
    int32_t smoothBoxHeight;
    int32_t smoothGain;
    int32_t* smoothColumnSpans; // one per image column, during Process

    SfbProgressCallback progressCallback;
    void* progressUser;
    void (*pixelFetch)(const GT_IMAGE* image, int x, int y, uint8_t out[3]);
    int32_t (*mirrorSimilarity)(SfbCore* core, const GT_IMAGE* image, const SfbBox* a, const SfbBox* b);
    int32_t (*darkerOfTwoBoxes)(SfbCore* core, const GT_IMAGE* image, const SfbBox* a, const SfbBox* b);
    int32_t (*SfbBlendLight)(SfbCore* core, GT_IMAGE* image, const GT_IMAGE* highlight, const GT_IMAGE* mask,
        const SfbBox* box, int32_t strength);
};

// Core usage bits.
enum : uint32_t {
    SFB_CORE_USED_APPLY_IMAGE_CORRECTION = 0x4,
    SFB_CORE_USED_ANALYZE_FACES = 0x8,
    SFB_CORE_USED_GET_AUTO_SETTINGS = 0x10,
    SFB_CORE_USED_PROCESS = 0x20,
    SFB_CORE_USED_ESTIMATE_IMAGE_CORRECTION = 0x80,
    SFB_CORE_USED_CONFIGURE = 0x100,
    SFB_CORE_USED_GET_FACE_FEATURE_MASK = 0x200,
    SFB_CORE_USED_APPLY_COLOUR_EFFECT = 0x400,
};

// A zeroed core on the allocator (not owned), configured with the
// header-only record. 0 or -3; *out is null on failure.
SfbResult SfbCoreCreate(SfbAllocator* allocator, SfbCore** out);

// The preparation of every run: VU-to-UV swap, per-format operations,
// sizes and factors. -4 for a null image, -6 for an unsupported format.
SfbResult SfbCorePrepareRun(SfbCore* core, const GT_IMAGE* image, SfbProgressCallback progress, void* user);
void SfbCoreReleaseWorkImages(SfbCore* core);
// Swaps the byte pairs of plane 1 over the first height / 2 rows (not for a
// missing plane or an odd or zero stride).
void SfbCoreSwapChromaPairs(const GT_IMAGE* image);

// Fills out from face against the image; returns the eye distance.
int32_t SfbFaceToCoreFace(const SFB_FACE* face, SfbCoreFace* out, const GT_IMAGE* image);

// Answers 0 to every progress call.
int32_t SfbDefaultProgress(void* user, int32_t phase, int32_t value);
