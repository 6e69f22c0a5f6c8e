#pragma once
// The face beautification engine's handle and entry points. An engine is
// created by SfbEngineCreate (built-in allocator) or SfbEngineCreate2 and
// afterwards reached only through the fifteen operations of its table;
// Release ends it. Face lists the engine returns belong to the caller, who
// gives them back with FreeFaces on the same engine before releasing it.
//
// Calls on one engine must not overlap; different engines may be used on
// different threads at once. Every operation checks its arguments before
// it changes anything and returns SFB_ERR_INVALID_ARGUMENT when they fail.
//
// This build has no face detector and no retouching pipeline: detection
// finds nothing, analysis fits no landmarks, automatic settings switch
// every feature off and Process checks its settings and leaves the image as
// it is. Face lists, settings and creation behave fully.

#include <cstdint>

#include "SfbAllocator.h"
#include "SfbCoreConfig.h"
#include "SfbImage.h"
#include "SfbRecords.h"

struct SfbEngine;

// The engine's working object: the settings of the last configuration and
// the operations that reached it.
struct SfbFaceRegions;
struct SfbFaceAnalysis;
typedef int (*SfbProgressCallback)(void* user, int phase, int value);

struct SfbCore {
    SfbAllocator* allocator;
    uint32_t usage; // 0x20 Process, 0x100 Configure
    SfbCoreSettings settings;

    // The run's image and its frames. workWidth x workHeight is the
    // analysis frame (long side at most 1024) in which face boxes are
    // given; analysisWidth x analysisHeight is the small copy's size (long
    // side at most 320).
    GT_IMAGE* image;
    int32_t sourceWidth;
    int32_t sourceHeight;
    int32_t workWidth;
    int32_t workHeight;
    int32_t workToImageScaleX; // 10-bit
    int32_t workToImageScaleY;
    int32_t analysisWidth;
    int32_t analysisHeight;

    // Scratch images, empty between stages.
    GT_IMAGE workImage; // the analysisWidth x analysisHeight copy
    int32_t workImageValid;
    GT_IMAGE analysisGrey;
    GT_IMAGE deflashWeightMap;
    GT_IMAGE smoothMean;

    SfbFaceRegions* faceRegions;
    int32_t faceRegionCount;
    int32_t faceRegionCapacity;
    SfbFaceAnalysis* faceAnalyses;
    int32_t faceAnalysisCount;
    int32_t faceAnalysisValid;
    int32_t assignFaceIds;
    uint32_t coreFlags; // bit 0: no faces, skin regions built by smoothing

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
    int32_t skinCoverageMode; // 0, 1 or 2
    int32_t skinAxisVectors[9];
    int32_t skinAxisMean[3];
    uint8_t skinAxisLimit0;
    uint8_t skinAxisLimit1;
    uint8_t skinAxisIndex0;
    uint8_t skinAxisIndex1;
    int32_t maxFaceArea;
    int32_t minSkinBlobPixels;
    int32_t skinBrightnessGuard;

    // Smoothing grid.
    int32_t smoothWidth;
    int32_t smoothHeight;
    int32_t smoothStepX;
    int32_t smoothStepY;
    int32_t smoothBoxX;
    int32_t smoothBoxY;
    int32_t smoothBoxWidth;
    int32_t smoothBoxHeight;
    int32_t smoothGain;
    int32_t* smoothColumnSpans;

    SfbProgressCallback progressCallback;
    void* progressUser;
    void (*pixelFetch)(const GT_IMAGE* image, int32_t x, int32_t y, int32_t* out);
    int32_t (*mirrorSimilarity)(SfbCore* core, const GT_IMAGE* image, const SfbRegion* a, const SfbRegion* b);
    int32_t (*darkerOfTwoBoxes)(SfbCore* core, const GT_IMAGE* image, const SfbRegion* a, const SfbRegion* b);
};

struct SfbEngineOps {
    void (*Release)(SfbEngine* engine);
    void (*FreeFaces)(SfbEngine* engine, SFB_FACE* faces, int count);
    SfbResult (*DetectFaces)(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE** faces, int* count);
    SfbResult (*ApplyImageCorrection)(
        SfbEngine* engine, GT_IMAGE* image, SFB_FACE* faces, int count, const int32_t* strengths);
    SfbResult (*AnalyzeFaces)(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count);
    SfbResult (*GetAutoSettings)(
        SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count, _SFB_ENGINE_CFG* settings);
    SfbResult (*Process)(
        SfbEngine* engine, GT_IMAGE* image, const SFB_FACE* faces, int count, const _SFB_ENGINE_CFG* settings);
    SfbResult (*SetRotation)(SfbEngine* engine, int degrees);
    SfbResult (*EstimateImageCorrection)(SfbEngine* engine, const GT_IMAGE* image, const SFB_FACE* faces,
        int count, int32_t* toneScore, int32_t* colourScore);
    SfbResult (*ApplyColourEffect)(SfbEngine* engine, GT_IMAGE* image, int effect);
    int (*GetFaceAttribute)(SfbEngine* engine, const SFB_FACE* face);
    SfbResult (*SaveState)(SfbEngine* engine, int referenceSize, const SFB_FACE* faces, int count, void* block,
        uint32_t* blockSize);
    SfbResult (*LoadState)(SfbEngine* engine, const void* block, uint32_t blockSize, int referenceSize,
        SFB_FACE** faces, int* count);
    SfbResult (*CopyFace)(SfbEngine* engine, const SFB_FACE* face, SFB_FACE* faces, int count);
    SfbResult (*AddFaces)(SfbEngine* engine, const SFB_FACE* add, int addCount, SFB_FACE** faces, int* count);
};

// Bits of SfbEngine::usage, one per operation that was ever called.
enum : uint32_t {
    SFB_USED_FREE_FACES = 0x1,
    SFB_USED_DETECT_FACES = 0x2,
    SFB_USED_APPLY_IMAGE_CORRECTION = 0x4,
    SFB_USED_ANALYZE_FACES = 0x8,
    SFB_USED_GET_AUTO_SETTINGS = 0x10,
    SFB_USED_PROCESS = 0x20,
    SFB_USED_SET_ROTATION = 0x40,
    SFB_USED_ESTIMATE_IMAGE_CORRECTION = 0x80,
    SFB_USED_APPLY_COLOUR_EFFECT = 0x100,
};

struct SfbEngine {
    const SfbEngineOps* ops;
    SfbAllocator* allocator;
    SfbCore* core; // owned
    SfbCoreConfig defaultConfig; // the configuration applied at creation
    int32_t rotation; // degrees handed to the face detector
    uint32_t usage;
    int32_t ownsAllocator; // set for the built-in allocator
};

// Point slots of a face's two landmark buffers.
constexpr int kSfbPointSlots = 250;

// Creates an engine on the built-in allocator into *engine: 0, -4 for a null
// out pointer, -3 when memory is short. *engine is null on failure.
SfbResult SfbEngineCreate(SfbEngine** engine);
// The same on the given allocator (null: the built-in one, then owned).
SfbResult SfbEngineCreate2(SfbAllocator* allocator, SfbEngine** engine);
const char* SfbGetVersion();
