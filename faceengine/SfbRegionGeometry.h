#pragma once
// Face and eye box checks, the direction between two boxes, the crop copy
// of an image and the mapping of a stored slimming quad onto a face box.
// Shared rules: SfbKernels.h.

#include "SfbFaceRecords.h"
#include "SfbKernels.h"

struct SfbCore;

// 1 when the face box lies in the image and each of the other two boxes
// with non-zero width and height lies in the image and touches or overlaps
// the face box; boxes with a zero side are ignored. 0 otherwise or for a
// null pointer.
int SfbRectsOverlapInImage(const SfbBox* face, const SfbBox* second, const SfbBox* third, int32_t width,
    int32_t height);

// Direction from A's centre to B's centre in whole degrees (-180 .. 180)
// and the distance in pixels. *angle gets defaultAngle and *distance 0
// first; they stay so when either box has zero width or the centres meet.
void SfbBoxAngle(const SfbBox* a, const SfbBox* b, int32_t defaultAngle, int32_t* angle, int32_t* distance);

// Copies box of source, plane by plane, into destination, newly allocated
// in the source's format at the box's size (4:2:0 boxes made even in both
// directions, 4:2:2 boxes horizontally). 0; -4 for a null argument, an
// unusable source or a box outside it; -6 for a format without a crop
// rule; the allocation code of SfbImageAlloc.
SfbResult SfbImageCropCopy(SfbAllocator* allocator, const SfbBox* box, const GT_IMAGE* source,
    GT_IMAGE* destination);

// Scales source onto target, whose reference size and centre the caller
// filled in: extents and corners follow the reference size ratio, valid and
// the word after it are copied.
void SfbScaleQuad(const SfbFaceQuad* source, SfbFaceQuad* target);

// The bounding box in image pixels of the face's stored slimming quad
// mapped onto its face box, aligned to alignX / alignY (1/256 pixel, 0 for
// none) and clipped to the core's source size. *out is all zero when the
// face has no valid quad.
void SfbMapFaceQuad(const SfbCore* core, int32_t alignX, int32_t alignY, const SfbCoreFace* face, SfbBox* out);
