#pragma once
// Masks of the local-adjustment layers and the crop-record helpers. Mask
// buffers are malloc blocks of 8-bit grey values (255 = the masked run
// replaces the image) owned by the caller, who frees them with free().

#include <cstdint>

#include "VXMRecords.h"

struct VXM_RECT {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// base x base bytes; *scale receives the margin factor the unit mask undoes.
uint8_t* allocPrimitiveMask(VXMMask* mask, float aspect, float* scale, int base);
// A unit mask of *width x *height bytes (both set to base by the caller).
uint8_t* allocUnitMask(VXMMask* mask, uint8_t* primitive, float aspect, float scale, VXMCropSettings* crop,
    int* width, int* height, int base, int interpolation);
int getNum90Rotations(float angle);
bool needSwapWH(float angle);
void CropSettings_Init(VXMCropSettings* crop);
// The crop rectangle in pixels of a width x height image, clamped to it;
// flips and angle are not applied.
VXM_RECT CropSettings_GetBoundingRect(const VXMCropSettings* crop, int width, int height);
