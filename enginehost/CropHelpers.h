#pragma once
// Quarter turns of angles and the crop rectangle of a VXMCropSettings.

#include <cstdint>

#include "VXMRecords.h"

struct VXM_RECT {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The angle (degrees) brought into 0..360 (a positive multiple of 360
// stays 360), then whole quarter turns: -90 gives 3, 360 gives 4.
int getNum90Rotations(float angle);
// Whether the angle turns width and height: an odd number of quarter turns.
bool needSwapWH(float angle);

// No flips, angle 0, centre (0.5, 0.5), size 1 by 1.
void CropSettings_Init(VXMCropSettings* crop);
// The crop rectangle in pixels of the image, clamped to it; flips and the
// angle are not applied.
VXM_RECT CropSettings_GetBoundingRect(const VXMCropSettings* crop, int width, int height);
// Quarter turns of the crop angle truncated to whole degrees: -0.5 gives 0,
// -1 gives 3, 720 gives 4.
int CropSettings_GetNumberOf90Rotations(const VXMCropSettings* crop);
