#pragma once
// A rotated, decimated patch of one colour component around a centre.
// Shared rules: SfbKernels.h.
//
// The patch is size.x x size.y bytes, allocated through the allocator and
// handed to the caller in *out. Patch pixel (j, i) reads the source at
// ((centre + R(C a + S b, -S a + C b)) x step) with a = j - w / 2,
// b = i - h / 2 and the rotation the 5-degree tables give for angle, so the
// centre is in units of step. Pixels whose source lies outside the image
// keep the fill: 128, or 0 for GT_GREY8.
//
// component: 0 luma, 1 Cb, 2 Cr. Results 0, -3 when the patch cannot be
// had, -4 for a null argument, an empty size or a step below 1, -6 for a
// format the variant does not read. *out is set only on success.

#include "SfbKernels.h"

// Packed YUYV / UYVY go to the packed variant for chroma and are read here
// for luma; the planar and semi-planar codes go to the planar variant.
SfbResult SfbExtractRotatedPatch(int component, SfbAllocator* allocator, const GT_IMAGE* image, SfbPoint centre,
    SfbPoint size, int32_t angle, int32_t step, uint8_t** out);
// GT_YUV444_P3, GT_YUV422_P3, GT_YUV420_P2, GT_YVU420_P2, GT_YUV420_P3 and
// GT_GREY8 (component 0 only).
SfbResult SfbExtractRotatedPatchPlanar(int component, SfbAllocator* allocator, const GT_IMAGE* image,
    SfbPoint centre, SfbPoint size, int32_t angle, int32_t step, uint8_t** out);
// Chroma (component 1 or 2) of GT_YUYV and GT_UYVY; anything else is -4.
SfbResult SfbExtractRotatedPatchPacked(int component, SfbAllocator* allocator, const GT_IMAGE* image,
    SfbPoint centre, SfbPoint size, int32_t angle, int32_t step, uint8_t** out);
