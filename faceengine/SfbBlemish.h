#pragma once
// Red spot removal: per face, a reduced copy of the face region, a
// flatness map of its luma, a skin likelihood mask from its own colour
// model, the skin pixels redder than their neighbourhood, spread and
// feathered into a weight map scaled to the strength, and a blend of the
// image toward a blurred copy of the surrounding skin under that map.
// Shared rules: SfbKernels.h.

#include <cstdint>

#include "SfbCore.h"
#include "SfbKernels.h"

// Gentle gains applied to the blurred components: min(255, (51 i + 24) / 50),
// min(255, (64 i + 31) / 63) and min(255, (128 i + 62) / 125).
extern const uint8_t kBlemishGainY[256];
extern const uint8_t kBlemishGainCb[256];
extern const uint8_t kBlemishGainCr[256];

// Stretches plane 0 of a grey image (width x height bytes) so that its
// range becomes 0 .. top; all 0 when every byte is the same. Nothing for a
// null or empty image or a plane 0 without bytes.
void SfbStretchGreyRange(GT_IMAGE* grey, int32_t top);

// Blends plane `plane` of image inside part (a rectangle of box, both at
// the reduced resolution; box describes map) toward table[source] under
// map, both enlarged by blockSize (a power of two) with bilinear steps in
// blockSize x blockSize cells; position is the image pixel of the map's
// first sample. source is at the reduced resolution of the plane's
// component. Samples whose weight is 0 stay. 0; -4 for a null or empty
// image, a box outside the image, or maps too small for the box; -6 for a
// format or plane it does not blend (GT_YUV444_P3, GT_YUV422_P3,
// GT_YUV420_P3 any plane, GT_YUV420_P2 plane 0).
SfbResult SfbBlendPlaneBlocks(int plane, GT_IMAGE* image, const GT_IMAGE* source, const GT_IMAGE* map,
    SfbPoint position, const SfbBox* box, const SfbBox* part, const uint8_t* table, int32_t blockSize);

// The stage over core->image and core->faceRegions, face by face. The
// result starts at 97; a face's 0 sets it, its 97 sets it unless it is 0
// already, its failure sets it. 97 at once for strength 0, an empty image
// or no records. Borrows workImage and analysisGrey for each face's colour
// model and gives them back as they were.
SfbResult SfbBlemishStage(SfbCore* core);
