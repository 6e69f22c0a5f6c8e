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
// Faces are found and their landmarks fitted through the face kit
// (SfbFaceKit.h); analysis classifies them and gives automatic settings.
// Process prepares the run and hands it to the pipeline
// (pipeline/SfbPipeline.h), which turns the faces into region records,
// analyses them and runs its seventeen retouching positions in order.

#include <cstdint>

#include "SfbAllocator.h"
#include "SfbCore.h"
#include "SfbCoreConfig.h"
#include "SfbImage.h"
#include "SfbRecords.h"

struct SfbEngine;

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
