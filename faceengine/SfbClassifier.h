#pragma once
// The face attribute classifier: two small fixed-point networks that rate
// the 48 x 48 grey patch of a face, aligned by its eyes or by 47 landmark
// points, with an optional per-face history that smooths results over
// successive calls.
//
// The networks' weights are constructed, not trained (see
// tools/SfbClassifierWeightsGen.cpp). Their classes:
//   network 1, the patch's exposure: 0 too dark, 1 too bright, 2 well exposed;
//   network 2, its contrast: 0 flat, 1 normal.
//
// A classifier is used by one thread at a time; the module object and the
// weight blocks are constant and shared. All memory comes from the
// classifier's allocator.

#include <cstdint>

#include "SfbAllocator.h"
#include "SfbNet.h"
#include "SfbRecords.h"

enum : int32_t {
    SFB_CLASS_NONE = 255,
    SFB_EXPOSURE_DARK = 0,
    SFB_EXPOSURE_BRIGHT = 1,
    SFB_EXPOSURE_GOOD = 2,
    SFB_CONTRAST_FLAT = 0,
    SFB_CONTRAST_NORMAL = 1,
};

constexpr int32_t kSfbPatchSize = 48;
constexpr int32_t kSfbTemplatePoints = 47;
constexpr int32_t kSfbHistoryLength = 60;

struct SfbClassifierInfo {
    int32_t size; // 32
    uint32_t version; // build, patch, minor, major bytes, lowest first
    uint16_t numbers[2];
    const char* buildDate;
    const char* versionText;
};

struct SfbClassifierConfig {
    int32_t size; // at least 12
    int32_t networks; // bit 0: network 1; bit 1: network 2
    int32_t options; // bit 0: history smoothing
};

struct SfbClassifierFace {
    int32_t size; // at least 64
    int32_t x, y, width, height; // face box
    int32_t eye1X, eye1Y; // aligned to the patch's left eye; all four 0: no eyes
    int32_t eye2X, eye2Y;
    int32_t faceId; // 0: none, the history is not used
    int32_t roll; // degrees, -179 .. 180
    const int32_t* points; // x, y pairs in pixels, or null
    int32_t pointCount;
};

struct SfbClassifierResult {
    int32_t size; // 48
    int32_t class1; // 0 .. 2 or SFB_CLASS_NONE
    const uint8_t* percent1; // three percentages, or null
    int32_t class2; // 0 .. 1 or SFB_CLASS_NONE
    const uint8_t* percent2;
    int32_t class3; // always SFB_CLASS_NONE
    const uint8_t* percent3; // always null
};

struct SfbClassifierHistoryEntry {
    SfbClassifierFace face;
    int32_t class1;
    uint8_t percent1[3];
    int32_t class2;
    uint8_t percent2[2];
    int32_t valid;
};

struct SfbClassifierAccumulator {
    double sum1[3];
    double weight1[3];
    double sum2[2];
    double weight2[2];
    int32_t count;
};

struct SfbClassifier;

struct SfbClassifierOps {
    // 0, or -4 for null. Frees everything but the allocator.
    SfbResult (*Release)(SfbClassifier* self);
    // 0 with *out the classifier's result record (valid until the next
    // call); -4, -6, -101 or -1 with *out null.
    SfbResult (*Classify)(SfbClassifier* self, const SfbClassifierFace* face, const GT_IMAGE* image,
        const SfbClassifierResult** out);
    // Empties the history: 0, or -4 for null.
    SfbResult (*Reset)(SfbClassifier* self);
};

struct SfbClassifier {
    const SfbClassifierOps* ops;
    SfbAllocator* allocator;
    uint8_t* patch8; // 48 x 48
    int16_t* patch16; // patch minus 128
    SfbNet* net1;
    SfbNet* net2;
    SfbClassifierResult result;
    uint8_t percent1[3];
    uint8_t percent2[2];
    int32_t historyIndex;
    SfbClassifierHistoryEntry history[kSfbHistoryLength];
    SfbClassifierAccumulator accumulators[kSfbHistoryLength];
    int32_t options;
};

struct SfbClassifierModule;

struct SfbClassifierModuleOps {
    const SfbClassifierInfo* (*Info)(const SfbClassifierModule* self);
    // 0; -4 for a null module, configuration or out, a size below 12 or no
    // networks; -6 for no allocator or unsupported networks; -3, -101 or
    // -102 when building fails (nothing left allocated).
    SfbResult (*Create)(const SfbClassifierModule* self, SfbAllocator* allocator, const SfbClassifierConfig* config,
        SfbClassifier** out);
    // Not supported: sets *out to null and returns -6.
    SfbResult (*Unsupported)(const SfbClassifierModule* self, void* a, void* b, void** out);
};

struct SfbClassifierModule {
    const SfbClassifierModuleOps* ops;
};

const SfbClassifierModule* SfbClassifierGetModule();

// Softmax outputs (256 meaning 1) to percentages, and the class they
// choose: the first largest non-zero percentage, or SFB_CLASS_NONE.
int32_t SfbClassifierChooseClass(const int16_t* outputs, int32_t n, uint8_t* percentages);

// The two networks' descriptors (weights in the constant blocks).
extern const SfbNetDesc SfbClassifierNet1;
extern const SfbNetDesc SfbClassifierNet2;

// The 47-point template in 1/1024 patch pixels, x and y per point.
extern const int32_t SfbClassifierTemplate[2 * kSfbTemplatePoints];

// The similarity (a, b, x0, c, d, y0) that maps n template points onto n
// image points (both x, y pairs in 1/1024 pixel): patch column i and row j
// go to image x = x0 + a i + b j, y = y0 + c i + d j in 1/1024 pixel.
// 0, or -4 for n below 2 or a null pointer.
SfbResult SfbFitSimilarity(int32_t n, const int32_t* templatePoints, const int32_t* imagePoints, int32_t transform[6]);

// Fills the 48 x 48 patch (row stride 48) with Gaussian-weighted averages
// of the grey image around each pixel's transformed position (0 outside
// the image). 0, or -1 for a missing or empty image or patch, or a patch
// that is the image's own plane.
SfbResult SfbWarpPatch(const GT_IMAGE* image, const int32_t transform[6], uint8_t* patch);

// The warp's weights: round(16384 exp(-3.5 i / 256)) for i = 0 .. 256, then 0.
extern const int32_t SfbWarpKernel[258];
