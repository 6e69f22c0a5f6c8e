#pragma once
// Grey masks of local adjustments: a VXMMask is drawn into a square
// primitive, placed and turned in a unit mask of the crop frame's aspect,
// turned with the crop's flips and quarter turns, and drawn over the image
// at the crop rectangle.
//
// Shared rules: every mask is allocated with std::malloc and released by
// the caller with std::free; null means memory was short. Values are
// grey levels, 255 (65535 at 16 bits) meaning the masked run replaces the
// image. Mask geometry (centre, sizes) is in units of the crop frame with y
// pointing up; buffers are stored top row first.

#include <cstdint>

#include "CropHelpers.h"
#include "VXMRecords.h"

enum VXMCORE_MASK_TYPE {
    MASK_NONE = 0,
    MASK_ALL = 1,
    MASK_RADIAL = 2,
    MASK_TOP = 3,
    MASK_BOTTOM = 4,
    MASK_ROUNDRECT = 5,
};

struct VXMUTILSMask {
    VXMMask mask;
};

// Base of the square masks the correction draws.
constexpr int kMaskBase = 1024;

// Whether a blend through the mask takes its complement: radial masks are
// drawn 0 inside, so they are inverted unless the record asks otherwise.
bool maskBlendInverted(const VXMMask* mask);

// The shape in a base x base square. aspect: width / height of the crop
// frame in image pixels. scale receives the factor by which the shape was
// shrunk to leave room for rotation (1 when it was not).
uint8_t* allocPrimitiveMask(const VXMMask* mask, float aspect, float* scale, int base);

// The primitive placed at the mask's centre, scaled back and turned by its
// angle in a buffer of the frame's aspect, then turned by the crop's flips
// and quarter turns (crop may be null). width and height must hold base on
// entry and receive the result's size. interpolation: 1 medium, 2 high,
// other values low.
uint8_t* allocUnitMask(const VXMMask* mask, const uint8_t* primitive, float aspect, float scale,
    const VXMCropSettings* crop, int* width, int* height, int base, int interpolation);

// Draws the source scaled into the base x base destination.
void resizeToUnitMask(uint8_t* destination, const uint8_t* source, int sourceWidth, int sourceHeight, int base);

// The unit mask drawn over an image-sized mask at the crop rectangle (the
// whole image without a crop); 0 elsewhere. stride receives the row length
// in bytes. The rectangle argument is not used.
uint8_t* allocFullMask(int imageWidth, int imageHeight, const VXMCropSettings* crop, const VXMMask* mask,
    const uint8_t* unitMask, int unitWidth, int unitHeight, int* stride, const VXM_RECT*, bool is16Bit);

// 8-bit image-sized mask without a crop.
uint8_t* allocMask(int width, int height, const VXMUTILSMask* mask, int* stride);

// Blends the source into the target through the mask. Returns true.
bool blendWithMask(const uint8_t* source, uint8_t* target, int stride, int width, int height, bool is16Bit, int,
    bool hasAlpha, const VXMUTILSMask* mask);
