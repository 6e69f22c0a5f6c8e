#pragma once
// Enlargement of a grey map and the blend of one image plane toward a map
// under a weight map of a quarter of the image's resolution.
// Shared rules: SfbKernels.h.

#include "SfbKernels.h"

// Bilinear enlargement of a GT_GREY8 source into destination's plane 0
// (its width, height, stride and plane; the format is not read). 0; -4 for
// a null or empty image; -6 when the source is not GT_GREY8.
SfbResult SfbUpscaleGreyBilinear(const GT_IMAGE* source, GT_IMAGE* destination);

// Moves plane `plane` (0 Y, 1 Cb, 2 Cr) of image toward map under weights,
// cell by cell over region (weight-map cells; each covers 4 x 4 plane
// samples from the plane position of origin x0, y0). Luma only ever gets
// darker; chroma moves toward (value + map) / 2. map and weights use their
// width as stride. 0; -4 for unusable sizes or an area that does not fit the
// image, the map or the weight map; -6 for a format or plane not handled
// (GT_YUV444_P3, GT_YUV422_P3, GT_YUV420_P3 any plane, GT_YUV420_P2 luma).
SfbResult SfbBlendPlaneByMask4x(int plane, GT_IMAGE* image, const GT_IMAGE* map, const GT_IMAGE* weights, int32_t x0,
    int32_t y0, const SfbBox* mapBox, const SfbBox* region, int32_t value);
