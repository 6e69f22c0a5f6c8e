#pragma once
// Engine images: GT_IMAGE descriptors whose planes come from an engine
// allocator, and the nearest-neighbour copies, resamplers and component
// extraction that every engine step shares, with the engine's exact integer
// square roots.
//
// The caller owns every descriptor; planes made here are freed with
// SfbImageFree through the same allocator. Sampling is nearest-neighbour in
// 16.16 fixed point (or integer steps for the component extraction); the
// copy and sampling steps cannot fail, so only allocation reports errors.

#include <cstdint>

#include "SfbAllocator.h"
#include "SfbRecords.h"

// An image that is a window of a larger one: its planes start at the
// window's origin, given in the larger image's pixels.
struct SfbImageView {
    GT_IMAGE image;
    int32_t originX;
    int32_t originY;
    int32_t fullWidth; // size of the larger image (0 when not known)
    int32_t fullHeight;
};

struct SfbRegion {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
// The face stages' name of the same box.
using SfbBox = SfbRegion;

// Bytes per pixel of plane 0 for every format code the engine knows, 0 for
// any other code.
uint32_t SfbFormatBytesPerPixel(uint32_t format);

// Allocates the planes of a width x height image (plane sizes by format;
// chroma halves rounded down) into out. 0; -4 for a null allocator or out,
// a zero size or code, an unknown code, or a plane larger than an allocator
// can serve; -3 when a plane cannot be had. On failure out is zero and
// nothing stays allocated. Planes are not cleared.
SfbResult SfbImageAlloc(SfbAllocator* allocator, GT_IMAGE* out, uint32_t width, uint32_t height,
    uint32_t format);

// Gives back plane 0 and each further plane the format names, then zeroes
// the descriptor. Null image or planes are ignored.
void SfbImageFree(SfbAllocator* allocator, GT_IMAGE* image);

// An image with a format, a size and at least one plane with its stride.
bool SfbImageUsable(const GT_IMAGE* image);

// A copy whose long side is at most limit: a plane-by-plane copy when the
// source fits, else SfbImageResample to the long side limit (widths of
// 4:2:2 and 4:2:0 codes, and heights of 4:2:0 codes, made even). -4 for a
// null or unusable source, a null out or a zero limit; allocation codes
// otherwise.
SfbResult SfbImageScaledCopy(SfbAllocator* allocator, const GT_IMAGE* source, uint32_t limit,
    GT_IMAGE* out);

// The luma plane of SfbImageScaledCopy's result as a GT_GREY8 image, made
// without the chroma planes, for the planar and two-plane YUV codes; -6
// for other codes (-4 and allocation codes as SfbImageScaledCopy).
SfbResult SfbImageScaledLuma(SfbAllocator* allocator, const GT_IMAGE* source, uint32_t limit, GT_IMAGE* out);

// Resamples source to width x height in its own format; a width not below
// the source's gives a copy at the source's size. Fills packed 4:2:2,
// GT_RGB24, 0x50000004 (red and blue exchanged) and the planar and
// semi-planar YUV codes; other codes are allocated but not filled.
SfbResult SfbImageResample(SfbAllocator* allocator, const GT_IMAGE* source, uint32_t width,
    uint32_t height, GT_IMAGE* out);

// A new image (freed with SfbImageFree) holding the box of image scaled so
// that its longer side is n pixels, in the image's format (widths of 4:2:2
// and 4:2:0 codes, and heights of 4:2:0 codes, rounded up to even). -4 for
// a null or unusable image, box or out, or a zero size; allocation and
// resampling codes otherwise. out is either complete or empty.
SfbResult SfbImageCropScaled(
    SfbAllocator* allocator, const SfbRegion* box, const GT_IMAGE* image, int32_t n, GT_IMAGE* out);

// Fill the allocated destination from a region of the view (in the larger
// image's pixels). Three planes: GT_YUV444_P3, GT_YUV422_P3, GT_YUV420_P3
// (plane 0 only for other codes). Two planes: GT_YUV420_P2, GT_YVU420_P2.
void SfbResampleThreePlane(const SfbImageView* source, const SfbRegion* region, GT_IMAGE* destination);
void SfbResampleTwoPlane(const SfbImageView* source, const SfbRegion* region, GT_IMAGE* destination);

// Samples component 0 (Y), 1 (U) or 2 (V) of a region (null: the whole
// image) into the grey destination's plane 0 with integer steps region /
// destination. The destination's stride must equal its width; nothing is
// written for an unserved format or a destination that breaks this.
void SfbExtractComponent(const GT_IMAGE* source, int component, const SfbRegion* region,
    GT_IMAGE* destination);

// floor(sqrt(v)); 0 for v below 1.
int64_t SfbIsqrt64(int64_t v);
// floor(sqrt(v)), 0 .. 65535.
uint32_t SfbIsqrt32(uint32_t v);
