#pragma once
// The face-slimming warp: a coarse grid of source positions over the whole
// image, built from the core's analysed faces, and the in-place resampling
// of each face's region through it in bands on four threads.
//
// Grid positions are absolute source positions in 1/256 pixel. With cellX
// = (width * 256 - 256) / (columns - 3), node k of a row lies at
// (k - 1) * cellX (rows likewise), so nodes 1 .. columns - 2 span the
// image and the first and last row and column form an outer ring for the
// interpolation at the border. Pixel-to-cell steps are in 2^20 units.
//
// The element list marks where the field may differ from the identity (it
// is what GetSourceRegion consults); the field itself comes from the core's
// faces. Everything runs on the caller's thread except Apply's band jobs.

#include <cstdint>

#include "SfbAllocator.h"
#include "SfbImage.h"
#include "SfbRecords.h"

struct SfbCore;
struct SfbWarpFilter;

enum : int32_t {
    SFB_WARP_DIRECTIONAL = 1,
    SFB_WARP_CIRCULAR = 3, // every type other than directional is circular
};

struct SfbWarpElementDesc {
    int32_t type;
    int32_t centreX;
    int32_t centreY;
    int32_t radius;
    int32_t offsetX;
    int32_t offsetY;
    int32_t amount; // stored, read by no operation
    int32_t extra; // likewise
};

struct SfbWarpElement {
    SfbWarpElementDesc desc;
    int32_t amountPerRadius; // amount * 256 / radius, 0 for radius 0
    int32_t radiusSquared;
    int32_t extentLeft; // 1/256 pixel
    int32_t extentRight;
    int32_t extentTop;
    int32_t extentBottom;
    int32_t reachLeftTop; // 1/256 square pixel
    int32_t reachRightTop;
    int32_t reachRightBottom;
    int32_t reachLeftBottom;
    int32_t id;
    SfbWarpElement* next;
    SfbWarpElement* previous;
};

struct SfbWarpFilterOps {
    void (*Release)(SfbWarpFilter* filter);
    SfbResult (*AddElement)(SfbWarpFilter* filter, const SfbWarpElementDesc* desc, int32_t* outId);
    // id -1: the first element, -2: the last, another: the first with that
    // id, else the last. 97 on an empty list.
    SfbResult (*UpdateElement)(SfbWarpFilter* filter, int32_t id, const SfbWarpElementDesc* desc);
    SfbResult (*RemoveElement)(SfbWarpFilter* filter, int32_t id, SfbWarpElementDesc* outDesc);
    void (*ClearElements)(SfbWarpFilter* filter);
    // size: {width, height}. The box of source pixels that warping rect
    // reads, clipped to the image. 0; -4 for a null argument or a size that
    // is not the creation size.
    SfbResult (*GetSourceRegion)(SfbCore* core, SfbWarpFilter* filter, const int32_t* size, const SfbBox* rect,
        SfbBox* outRect);
    // Warps image in place around every valid face of the core. 0; -4 for a
    // null argument, a size that is not the creation size or a format the
    // band routines do not serve; a failing crop copy's code.
    SfbResult (*Apply)(SfbCore* core, SfbWarpFilter* filter, GT_IMAGE* image, const GT_IMAGE* target);
};

struct SfbWarpFilter {
    const SfbWarpFilterOps* ops;
    SfbAllocator* allocator;
    int32_t width;
    int32_t height;
    int32_t columns;
    int32_t rows;
    int32_t fieldValid;
    int32_t builtWidth;
    int32_t builtHeight;
    int32_t* gridX; // columns * rows, row-major
    int32_t* gridY;
    int32_t stepX;
    int32_t stepY;
    SfbWarpElement* firstElement;
    int32_t nextId;
    GT_IMAGE bandBuffer; // source rows of the band in progress; empty between faces
    int32_t bandX;
    int32_t bandY;
};

// Node counts outside 4 .. 4096 and sizes outside 1 .. 2^21 - 1 are
// refused. Null when refused or when memory cannot be had (nothing stays
// allocated).
SfbWarpFilter* SfbWarpFilterCreate(SfbAllocator* allocator, int32_t width, int32_t height, int32_t columns,
    int32_t rows);

// Cell sizes of the creation size, in 1/256 pixel.
int32_t SfbWarpCellX(const SfbWarpFilter* filter);
int32_t SfbWarpCellY(const SfbWarpFilter* filter);

// Builds the grid from the core's faces for an image of width x height
// (sets the core's warpMargin); the caller then widens the extents.
void SfbWarpBuildField(SfbCore* core, SfbWarpFilter* filter, int32_t width, int32_t height);
// Directional elements that push by more than half their radius reach one
// grid cell further on that side.
void SfbWarpWidenExtents(SfbWarpFilter* filter);
// n entries in 1/1024 pixel rising from 0 to the peak at 10/16 of n and
// back; the peak is at most n / 3 pixels. Null for n < 1 or without memory.
int32_t* SfbWarpProfile(SfbAllocator* allocator, int32_t n, int32_t peak);
// 1 when the segment (pixels of the built size, ends included) meets an
// element's area.
int SfbWarpRowTouched(const SfbWarpFilter* filter, int32_t x0, int32_t x1, int32_t y);
int SfbWarpColumnTouched(const SfbWarpFilter* filter, int32_t x, int32_t y0, int32_t y1);

// Ease of the vertical weight, in 1/1024.
extern const int32_t SfbWarpEaseCurve[16];
