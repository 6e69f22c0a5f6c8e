#pragma once
// Masked lookup-table kernels: each sample of a box moves from its value v
// toward its plane's table by a weight w (0-255): v + floor((T[v] - v) w / 256).
// Weights come from a weight image stretched over the box or from a grid of
// weights interpolated bilinearly. Also the blurred luma of a box and the
// warping of a shape template onto a face through its mesh.
// Shared rules: SfbKernels.h. Every table member returns -4 for a null or
// empty image, an image without a plane, a null table or weight, or a box
// that is empty or leaves the image, and -6 for a format or component it
// does not handle; it changes nothing then.
//
// Components: 0 luma, 1 Cb, 2 Cr. Planar formats: GT_YUV444_P3,
// GT_YUV422_P3, GT_YUV420_P3, and GT_YUV420_P2 for luma.

#include "SfbKernels.h"

struct SfbCore;
struct SfbFaceRegions;
struct SfbTemplate;

// All three planes under a weight image (nearest, 10-bit steps). Luma takes
// local contrast d (0 none) against localMean, a grey image as wide as the
// box's even width and at least as high; packed 4:2:2 always takes it.
SfbResult SfbApplyLutsMasked(GT_IMAGE* image, const GT_IMAGE* localMean, const SfbBox* box, const uint8_t* tableY,
    const uint8_t* tableCb, const uint8_t* tableCr, const uint8_t* weight, int32_t weightWidth,
    int32_t weightHeight, int32_t d);

// One plane of the box (x, y, width, height rounded down to even).
SfbResult SfbApplyPlaneLutWeighted(int component, GT_IMAGE* image, const GT_IMAGE* localMean, const SfbBox* box,
    const uint8_t* table, const uint8_t* weight, int32_t weightWidth, int32_t weightHeight, int32_t d);

// As SfbApplyPlaneLutWeighted with d = 0, weights sampled in rounded 16.16
// steps so that the box's first and last rows meet the weight's.
SfbResult SfbApplyPlaneLutRect(int component, GT_IMAGE* image, const SfbBox* box, const uint8_t* table,
    const uint8_t* weight, int32_t weightWidth, int32_t weightHeight);

// A weight grid over the box (cells of box width / grid width pixels).
// The table is turned into differences T[v] - v in place: rebuild it
// before each call.
SfbResult SfbApplyPlaneLutMasked(int component, GT_IMAGE* image, const SfbBox* box, uint8_t* table,
    const uint8_t* grid, int32_t gridWidth, int32_t gridRows);

// A signed difference table under a weight grid over the whole image
// (cells of the smallest power of two not below image width / grid width),
// the box done in whole cells. Also -1 for a component above 2 or a plane
// without data.
SfbResult SfbApplyPlaneLutBox(int component, GT_IMAGE* image, const SfbBox* box, const int8_t* delta,
    const uint8_t* grid, int32_t gridWidth);

// All planes under a weight grid over the image, each weight scaled by the
// pixel's luma; the grid holds (W / cell) x (H / cell) values, rounded down
// (the pixels past its last row or column take the weights of that row or
// column).
// Luma scale: (min(Y, 205) + 50) / 256. Table order: Cr, Cb, Y. Packed
// 4:2:2 boxes get x and width rounded down to even (written back); planar
// boxes are aligned to 8 x 8 blocks. Formats: the planar ones above with
// GT_YUV420_P2 in full, packed 0x20000001 and 0x20000002.
SfbResult SfbApplyLutsLumaWeighted(GT_IMAGE* image, SfbBox* box, const uint8_t* tableCr, const uint8_t* tableCb,
    const uint8_t* tableY, const uint8_t* grid, int32_t gridWidth);

// The luma of box of core->image, box-blurred (window, 4 passes), as a new
// GT_GREY8 image in out (stride = width). 0; -3; -4 for a null argument or
// a box that is empty or leaves the image; -6 for another format. out is
// cleared on every failure.
SfbResult SfbBlurredLumaPatch(SfbCore* core, const SfbBox* box, uint32_t window, GT_IMAGE* out);

// Paints the template's mask, warped onto the face by its mesh (template
// point n to the region's landmark n), into the image's luma (plane 0, or
// the luma bytes of packed 4:2:2): v += floor((target - v) ((strength D) >> 8) / 256)
// with D the mask value, strength 0-256. Does nothing for another format,
// an empty image or template, or when its span buffer cannot be had.
void SfbApplyTemplateLayer(SfbCore* core, GT_IMAGE* image, const SfbTemplate* t, const SfbFaceRegions* region,
    int32_t target, int32_t strength);

// The template position (16.16) of query q in the triangle v0 v1 v2 whose
// template points are p0 p1 p2. Coincident vertices give p0; other
// collinear ones the projection onto the segment between the two vertices
// farthest apart.
void SfbBarycentricMap(SfbPoint v0, SfbPoint v1, SfbPoint v2, SfbPoint p0, SfbPoint p1, SfbPoint p2, SfbPoint q,
    int32_t* outX, int32_t* outY);
