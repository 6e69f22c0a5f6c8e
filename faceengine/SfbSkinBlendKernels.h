#pragma once
// The full-resolution step of skin smoothing: for one band of image rows
// (one row of the smoothing grid) the grid's weight and target maps are
// enlarged by incremental bilinear interpolation and each luma sample moves
// toward the target by the weight. A grid pixel of weight 0 leaves its whole
// block of image pixels untouched. Only luma is written.
// Shared rules: SfbKernels.h.
//
// Arguments of every kernel:
// - weights, targets: the band's grid row in the two maps (8-bit); the main
//   kernels also read the next grid row at + mapStride;
// - image: the luma byte of the band's first pixel (plane 0; packed kernels
//   step 2 bytes per sample, planar kernels 1);
// - columns: grid columns of the band; rows: image rows of the band (>= 1);
// - spans: image columns of each grid column's block (0 skips the block);
// - imageStride: bytes per image row; hi: the tone bias (tone kernels);
// - tones: the region's floor tables (tone kernels; plain ones ignore it).
// Weights are 0..128 (128 the full step). Interpolation steps over a span
// of n samples are floor(1024 / (n + 1)) for any n.
// Threads: bands of different rows may run at once; the maps, spans and
// tables are only read.

#include <cstdint>

// Per-region tables of the tone blend, indexed by a block's target luma.
struct SfbSkinToneFloors {
    uint8_t floorA[256];
    uint8_t floorB[256];
};

using SfbSkinBlendKernel = void (*)(const uint8_t* weights, const uint8_t* targets, uint8_t* image, int32_t columns,
    int32_t rows, const int32_t* spans, int32_t imageStride, int32_t mapStride, int32_t hi,
    const SfbSkinToneFloors* tones);

// floor(1024 / (span + 1)); the built-in table for spans up to 19, one
// division above. 0 for a span below 0.
int32_t SfbSpanReciprocal(int32_t span);

// Threshold bodies of levels 1 and 2. The tone bodies take hi in the low 16
// bits and the threshold above them; the plain bodies take the threshold.
void SfbSkinBlendTonePackedThreshold(const uint8_t* weights, const uint8_t* targets, uint8_t* image,
    int32_t columns, int32_t rows, const int32_t* spans, int32_t imageStride, int32_t mapStride,
    int32_t hiAndThreshold, const SfbSkinToneFloors* tones);
void SfbSkinBlendPlainPackedThreshold(const uint8_t* weights, const uint8_t* targets, uint8_t* image,
    int32_t columns, int32_t rows, const int32_t* spans, int32_t imageStride, int32_t mapStride, int32_t threshold,
    const SfbSkinToneFloors* tones);
void SfbSkinBlendTonePlaneThreshold(const uint8_t* weights, const uint8_t* targets, uint8_t* image,
    int32_t columns, int32_t rows, const int32_t* spans, int32_t imageStride, int32_t mapStride,
    int32_t hiAndThreshold, const SfbSkinToneFloors* tones);
void SfbSkinBlendPlainPlaneThreshold(const uint8_t* weights, const uint8_t* targets, uint8_t* image,
    int32_t columns, int32_t rows, const int32_t* spans, int32_t imageStride, int32_t mapStride, int32_t threshold,
    const SfbSkinToneFloors* tones);

#define SFB_SKIN_BLEND_KERNEL(name)                                                                            \
    void name(const uint8_t* weights, const uint8_t* targets, uint8_t* image, int32_t columns, int32_t rows,   \
        const int32_t* spans, int32_t imageStride, int32_t mapStride, int32_t hi, const SfbSkinToneFloors* tones)

// Levels 1 and 2 interpolate the target from weights above 64 and 45,
// level 3 both maps from 46; the last-row kernels never interpolate and
// never read a next row. The last grid column is always flat.
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendTonePackedL1);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendTonePackedL2);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendTonePackedL3);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendTonePackedLast);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendPlainPackedL1);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendPlainPackedL2);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendPlainPackedL3);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendPlainPackedLast);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendTonePlaneL1);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendTonePlaneL2);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendTonePlaneL3);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendTonePlaneLast);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendPlainPlaneL1);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendPlainPlaneL2);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendPlainPlaneL3);
SFB_SKIN_BLEND_KERNEL(SfbSkinBlendPlainPlaneLast);

#undef SFB_SKIN_BLEND_KERNEL
