#pragma once
// The pipeline's face slimming: one circular warp element per usable face
// on a grid sized by the smallest face, applied to the image in place.

#include "SfbCore.h"
#include "SfbWarpFilter.h"

// 97 without regions or without a usable face; -1 when the filter cannot
// be made; the warp's error code when it fails; else 0.
SfbResult SfbFaceSlimmingPass(SfbCore* core);

// Grid density n (20 .. 50) from the smallest active face, and the grid
// of an image of width x height at density n.
int32_t SfbSlimGridDensity(const SfbCore* core);
void SfbSlimGridSize(uint32_t width, uint32_t height, uint32_t n, int32_t* columns, int32_t* rows);

// The region's warp element, when the region is usable: active, two eye
// boxes, an analysis record with a valid quad.
bool SfbSlimElement(const SfbCore* core, const SfbFaceRegions& region, SfbWarpElementDesc* out);
