#pragma once
// The built-in shape templates: five sets of LZW-compressed grey masks,
// their decoder, and the eye template records that carry a mask with its
// control points and a triangle mesh for warping it onto a face.
// Shared rules: SfbKernels.h.

#include "SfbKernels.h"

struct SfbCore;

// One stored entry: int32 2, int32 n, then n bytes of LZW codes.
using SfbTemplateEntry = const uint8_t*;

extern const SfbTemplateEntry SfbCatchlightTemplateSet[5]; // umbrella, ringlight, softbox, beauty dish, outdoors
extern const SfbTemplateEntry SfbEyeTemplateSetA[12]; // eye shadow, four styles of three layers, 150 x 102
extern const SfbTemplateEntry SfbEyelinerTemplateSet[6]; // 415 x 310
extern const SfbTemplateEntry SfbEyeTemplateSetB[12]; // eyelashes: 0-5 upper, 6-11 lower, 415 x 310
extern const SfbTemplateEntry SfbEyeCircleTemplateSet[1]; // under-eye weight, 150 x 100

constexpr int32_t kSfbTemplatePointSlots = 250;

// A loaded template. Points are in template pixels and numbered like the
// landmark buffer; pointNumbers names the mesh vertices, and each triangle
// is three positions in pointNumbers.
struct SfbTemplate {
    GT_IMAGE image; // the first image; empty for the eye templates
    GT_IMAGE mask;
    SfbPoint* points; // kSfbTemplatePointSlots entries
    uint8_t* pointNumbers;
    uint8_t pointNumberCount;
    int32_t* triangles; // 3 per triangle
    uint8_t triangleCount;
};
using SfbShapeTemplate = SfbTemplate;

// Decodes entry index of a set of count entries into GT_GREY8 images. An
// output that is null or already holds an image is left alone (97 for the
// first). -4 for index >= count or a zero size; -3 when the stream fails
// (no end code, a bad code, a payload shorter than its header promises) or
// memory is refused, both outputs then untouched. The second output's
// status replaces a result of 0 or 97.
SfbResult SfbDecodeTemplate(SfbCore* core, uint32_t count, const SfbTemplateEntry* set, uint32_t index,
    GT_IMAGE* first, GT_IMAGE* second);

// Eye template records for the eye on the left of the image (A, B) and
// mirrored for the other eye. The record is cleared first (not freed), so
// release it before loading it again. The decoder's non-zero result is
// returned; 0 after a successful decode, also when a later array could not
// be had (no points: mask only; no point list or no triangles: that array
// null with count 0). Set B takes index min(index, 11).
SfbResult SfbLoadTemplateA(SfbCore* core, SfbTemplate* t, uint32_t index);
SfbResult SfbLoadTemplateAMirrored(SfbCore* core, SfbTemplate* t, uint32_t index);
SfbResult SfbLoadTemplateB(SfbCore* core, SfbTemplate* t, uint32_t index);
SfbResult SfbLoadTemplateBMirrored(SfbCore* core, SfbTemplate* t, uint32_t index);
// The 31 landmark numbers of set B's frame, in mesh order.
const uint8_t* SfbTemplateBPointNumbers(bool mirrored);
// The eyeliner styles on set B's points and meshes; -4 for index >= 6.
SfbResult SfbLoadEyelinerTemplate(SfbCore* core, SfbTemplate* t, uint32_t index);
SfbResult SfbLoadEyelinerTemplateMirrored(SfbCore* core, SfbTemplate* t, uint32_t index);

// Set B's frame points (112-128, mirrored 162-178) from the mask's size,
// and its meshes (42 triangles; count 0 when refused).
void SfbTemplateBInitPoints(SfbTemplate* t);
void SfbTemplateBMirroredInitPoints(SfbTemplate* t);
void SfbTemplateBMesh(SfbAllocator* allocator, SfbTemplate* t);
void SfbTemplateBMirroredMesh(SfbAllocator* allocator, SfbTemplate* t);

// Frees the images' planes (clearing the image records) and the three
// arrays (clearing their pointers). A null record does nothing.
void SfbImageFree(SfbCore* core, SfbTemplate* t);
void SfbTemplateRelease(SfbCore* core, SfbTemplate* t);
