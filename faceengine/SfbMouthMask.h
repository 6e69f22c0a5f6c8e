#pragma once
// The lip mask of one face: 255 between the outer and inner lip splines,
// drawn at a power-of-two reduction of the source and softened by a box
// blur around the mouth. Shared rules: SfbKernels.h.

#include "SfbFaceRecords.h"
#include "SfbKernels.h"

struct SfbCore;

// Fills mask (a new GT_GREY8 of sourceWidth / f x sourceHeight / f, owned
// by the caller) from points 32-43 and 62-67 of the face's landmarks;
// pointNumbers (pointCount entries, below 250) give the blur's region.
// The box blur's result (0 on success); -4 for a null argument, a point
// number beyond the buffer or a factor above the source size; -3 when the
// mask (record cleared) or a spline set-up (mask left empty) cannot be had.
SfbResult SfbBuildMouthMask(SfbCore* core, const SfbFaceRegions* face, const uint8_t* pointNumbers,
    uint8_t pointCount, GT_IMAGE* mask);

// The mask's reduction for a W x H image and a mouth of extent bw x bh.
int32_t SfbMouthMaskFactor(uint32_t width, uint32_t height, int32_t bw, int32_t bh);

// Fades the mask of a face with an open mouth where, next to the opening
// between the inner lips (points 62-67), the image is teeth rather than
// lips: brighter and less red than the mask's full pixels. 0 also when
// there is nothing to fade; -4 for a null argument, -3 or the patch
// reader's result when the image cannot be read.
SfbResult SfbKeepMouthMaskOffTeeth(SfbCore* core, const SfbFaceRegions* face, GT_IMAGE* mask);
