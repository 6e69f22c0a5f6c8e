#pragma once
// The pipeline's eye enlargement: each usable face's two irises magnified
// by the warp for the image's layout.

#include "SfbCore.h"
#include "SfbFaceRecords.h"

using SfbEnlargeEyeOp = SfbResult (*)(SfbAllocator* allocator, GT_IMAGE* image, const SfbEyeMeasure* eye,
    int32_t strength);

// 97 without regions or when no face was enlarged, else 0; -4 for a box
// outside the image or an eye box away from its face, -1 when a magnified
// eye would leave the image, -6 for a layout without a warp, a warp's
// error code (each ends the pass).
SfbResult SfbEyeEnlargementPass(SfbCore* core);
// The same with the warp given (null: chosen by the image format).
SfbResult SfbEyeEnlargementWith(SfbCore* core, SfbEnlargeEyeOp op);

// The analysis eye mapped onto the image: lengths and coordinates scaled
// by faceWidth / referenceWidth, coordinates moved by the face box, boxes
// made even for subsampled formats.
SfbEyeMeasure SfbMapEyeToImage(const SfbEyeMeasure& eye, const SfbBox& face, int32_t referenceWidth,
    uint32_t format);
