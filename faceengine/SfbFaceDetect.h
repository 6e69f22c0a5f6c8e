#pragma once
// Face detection through the face kit, and the mouth estimate that the
// detection and the retouching stages share.

#include "SfbRecords.h"

struct SfbEngine;
#include "SfbImage.h"

// Finds faces in the image: a new list in order of decreasing area (equal
// areas in the detector's order), ids 1, 2, ... in the detector's order.
// 0 with the out list and count untouched when there is no face; -4 for
// bad arguments or an image under 64 x 64; the detector's -6 .. -2 as they
// are, -1 for its other failures; -3 when the list cannot be had.
SfbResult SfbDetectFaces(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE** faces, int* count);

// A mouth point and size from the two eye boxes of a face and its roll.
// Nothing is written for a missing or empty face or eye box.
void SfbEstimateMouthBox(const SfbBox* face, const SfbBox* eye1, const SfbBox* eye2, int roll,
    int32_t point[2], int32_t size[2]);

// Brings a coordinate of a scaled copy back with a 10-bit factor, rounding
// to nearest.
int32_t SfbScaleBack(int32_t v, int32_t factor);
