#pragma once
// The parts of the per-face region analysis that are tested on their own:
// the orientation of a face, the eye pair check, the measurement of one
// eye, the mouth traces, the cheek boxes and the catchlight alignment.
// Shared rules: SfbKernels.h.

#include "SfbFaceRecords.h"
#include "SfbKernels.h"

struct SfbCore;

// The roll angle quantised: -45..45 -> 0, 46..134 -> 90, -134..-46 -> -90,
// else 180.
int32_t SfbImageOrientation(int32_t roll);

// 1 when both radii are set and, with S = 5 (r1 + r2) and d the distance of
// the centres, |r1 - r2| 1000 / S <= 59 and 6 < 10 d / S < 14.
int SfbEyePairOk(const SfbEyeMeasure* a, const SfbEyeMeasure* b);

// Measures the iris and lids in eyeBox of image (plane 0 of a planar
// format, the luma of packed 4:2:2) for a face of the given orientation.
// Results in image pixels. 0; 97 when no eye is found; -3; -4 for an empty
// or outside box; -6 for another format.
SfbResult SfbMeasureEye(SfbAllocator* allocator, const GT_IMAGE* image, int32_t orientation, const SfbBox* eyeBox,
    SfbEyeMeasure* out);

// The cheek boxes below and outside both eyes for the eye line of the
// face (0.6 of the eye distance down, a quarter out).
void SfbCheekBoxes(const SfbCoreFace* face, SfbBox* cheek1, SfbBox* cheek2);

// The mouth traces of the face into record->mouth (old arrays freed first).
// 0 with mouthFound 1; 97 when no opening is found; -3; -6.
SfbResult SfbTraceMouth(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* face, SfbFaceAnalysis* record);

// Aligns the catchlight squares of both measured irises (record eye
// measures relative to the face). 0 when aligned, 97 otherwise.
SfbResult SfbAlignCatchlights(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* face, SfbFaceAnalysis* record);
