#pragma once
// Region resampling, skin colour statistics of a box, the skin likelihood
// mask of a colour model, and a face's colour statistics on the core's
// working copy. Shared rules: SfbKernels.h.
//
// Colour models: mean (Y, Cb, Cr) 0-255 and axes, a 3 x 3 matrix row by row
// (rows Y, Cb, Cr; columns axes) with 128 = 1.0. Formats of the statistics
// and the mask: packed 0x20000001 and 0x20000002, GT_YUV444_P3,
// GT_YUV422_P3, GT_YUV420_P3 and GT_YUV420_P2.

#include "SfbKernels.h"

struct SfbCore;
struct SfbFaceRegions;

// Closeness score 0-255 to mask value, non-decreasing from 1 to 255.
extern const uint8_t kSkinLikelihoodCurve[256];

// Nearest-neighbour copy of rect (image pixels) of the view into the whole
// of destination, an allocated image of the same format. 0; -4 for a null
// argument or a rect that leaves the view; -6 for a format it does not copy.
SfbResult SfbResampleRegion(const SfbImageView* view, const SfbBox* rect, GT_IMAGE* destination);

// Mean and covariance (row by row Y, Cb, Cr) of the box's samples, leaving
// out near-grey and strongly blue ones. 0; 97 with zeroed outputs when no
// sample qualifies; -4 for a null argument or a box outside the image; -6.
SfbResult SfbRegionColourStats(const GT_IMAGE* image, const SfbBox* box, int32_t mean[3], int32_t covariance[9]);

// Writes into core->analysisGrey how close each sampled pixel's colour lies
// to the model's axis line (axes columns 0 and 1), weakened below a luma
// floor and by fixed Cb/Cr regions; chromaOffset below 8,189,952 selects the
// first of two region sets. Pixels at the largest distance keep their value.
// 0; 97 when every pixel lies on the axis line (nothing written); -4 for a
// null argument or an unusable analysisGrey; -6.
SfbResult SfbBuildSkinLikelihoodMask(SfbCore* core, const GT_IMAGE* image, const int32_t mean[3],
    const int32_t axes[9], int64_t chromaOffset);

// The skin colour of the central part of a face box (analysis frame) on
// core->workImage, or the default skin colour when face is null, made into
// the skin likelihood mask. meanLuma = mean Y x 4096, chromaDistance =
// ((Cb - 128)^2 + (Cr - 128)^2) x 4096 (not written when the statistics
// fail). The statistics' failure, else the mask's result; -4 for a null
// core or output or an empty analysis frame.
SfbResult SfbFaceColourStats(SfbCore* core, const SfbFaceRegions* face, int64_t* meanLuma, int64_t* chromaDistance);
