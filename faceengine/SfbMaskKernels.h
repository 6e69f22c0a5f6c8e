#pragma once
// Small kernels on 8-bit planes: the bright level and a dark percentile of
// a box's luma, a mask turned by an angle and a plane rescaled by point
// sampling. Shared rules: SfbKernels.h.

#include "SfbKernels.h"

struct SfbCore;

// The level below which at least 4 per cent of the box's luma lies above
// (or 0). Formats GT_YUV444_P3, GT_YUV422_P3, GT_YUV420_P2, GT_YVU420_P2,
// GT_YUV420_P3, GT_GREY8, GT_YUYV, GT_UYVY. *level is written only on
// success.
void SfbRegionHistogram(SfbCore* core, const GT_IMAGE* image, const SfbBox* box, int32_t* level);

// The first level that at least percent (0 .. 100) of the box's luma lies
// below (at most 255). The same formats and rules.
void SfbRegionDarkPercentile(SfbCore* core, const GT_IMAGE* image, const SfbBox* box, int32_t percent,
    int32_t* level);

// The width x height mask source turned by angle degrees (nearest
// neighbour, uncovered corners 0) into a new buffer of *outWidth x
// *outHeight bytes that the caller frees through allocator. 0; -4 for a
// null argument or a size below 1; -3 when the turned size is empty or its
// buffer cannot be had. The outputs are cleared first.
SfbResult SfbRotateMask(SfbAllocator* allocator, const uint8_t* source, int32_t width, int32_t height, int32_t angle,
    uint8_t** out, int32_t* outWidth, int32_t* outHeight);

// Point-samples plane 0 of source into plane 0 of destination at the
// destination's size (16.16 steps), through both strides.
void SfbResampleNearest(const GT_IMAGE* source, GT_IMAGE* destination);
