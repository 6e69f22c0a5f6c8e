#pragma once
// The landmark shape check: the eye, mouth and inner-lip points inside the
// image, and, on an upright copy at the face's scale, both eye contours in
// order and the mouth below the eyes. Shared rules: SfbKernels.h.

#include "SfbFaceRecords.h"
#include "SfbKernels.h"

struct SfbCore;

// 1 when the landmarks describe a plausible face, else 0 (also for a null
// face). A face whose upright copy cannot be made is judged on the inside
// test alone.
int SfbCheckFaceShape(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* face);

// 1 when points 12-23, 32-43 and 62-67 lie in width x height and one of
// points 0-61 has both coordinates non-zero; 0 otherwise or for null.
int SfbLandmarksInsideImage(const int32_t* points, int32_t width, int32_t height);

// A new 62-point copy of points 0-61, scaled from referenceWidth to the
// face box width and turned about the face box centre so that the eye line
// is level. 0; -4 for a null argument, a zero reference width or capacity;
// -3 with *out untouched. The caller frees *out through the allocator.
SfbResult SfbLandmarksToUpright(SfbAllocator* allocator, int32_t referenceWidth, const SfbCoreFace* face,
    int32_t** out);

// On an upright copy: both eye contours ordered left to right with the
// upper lid above the lower, eye A left of eye B. 0 for null.
int SfbShapeOrderOk(const int32_t* upright);

// On an upright copy: every mouth point 32-43 below every eye point 12-23.
int SfbShapeHeightsOk(const int32_t* upright);
