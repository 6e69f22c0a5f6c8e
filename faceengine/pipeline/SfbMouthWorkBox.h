#pragma once
// What the lip features share: the outer lip landmark list, the mouth's
// bounding box and work box, the colour tables of a lip colour, the face
// eligibility test and the rule that folds each face's result into the
// feature's status.

#include <cstdint>

#include "SfbFaceRecords.h"
#include "SfbKernels.h"

// Landmarks 32 .. 43: the upper outer lip 32 - 38, then 39 - 43 back along
// the lower one.
extern const uint8_t kSfbMouthLandmarks[12];

// The box over the twelve mouth landmarks, cut to the image (x1 and y1 at
// most width and height), and the work box around it: grown by a fifth on
// each side, kept inside the image, all four values even.
struct SfbMouthBounds {
    int32_t x0;
    int32_t y0;
    int32_t width; // x1 - x0 + 1
    int32_t height;
    SfbBox work;
};
SfbMouthBounds SfbMouthWorkBox(const int32_t* landmarks, int32_t width, int32_t height);

// The larger of the x and y extents of the upper lip landmarks 32 .. 38.
uint32_t SfbUpperLipExtent(const int32_t* landmarks);

// Tables moving each value toward colour (Y, Cb, Cr): chroma by
// a = strength 4096 / 280, luma by a / 2 (in 1/4096).
void SfbBuildLipColourTables(int32_t strength, const uint8_t colour[3], uint8_t* tableY, uint8_t* tableCb,
    uint8_t* tableCr);

// A face the lip features work on: in use, shape accepted, with landmarks;
// withEyes also asks for both eye boxes to be non-empty.
bool SfbLipFaceEligible(const SfbFaceRegions& region, bool withEyes);

// The feature status after a face ended with r: a success or 97 keeps an
// earlier success and otherwise becomes the status; anything else does.
inline SfbResult SfbLipStatusAfterFace(SfbResult status, SfbResult r)
{
    if (r == SFB_OK || r == SFB_NOTHING_TO_DO)
        return status == SFB_OK ? SFB_OK : r;
    return r;
}
