#pragma once
// Face analysis: landmark points fitted by the face kit's locator on a grey
// copy of at most 1280 pixels, kept in each face's landmark record and its
// editable copy.

#include "SfbRecords.h"

struct SfbEngine;

// Fits landmarks to the faces in place and sets their feature masks. -4 for
// bad arguments; -3 when buffers cannot be had; the locator's failures
// (-1 without the kit); 97 when the locator had no face.
SfbResult SfbAnalyzeFaces(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count);

// Sorts each face into its attribute class, stored behind its landmark
// points; the result of the last face's classification.
SfbResult SfbClassifyFaces(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count);

// Slots of the landmark record behind the points.
constexpr int kSfbAttributeSlot = 2 * 250; // 0, then the attribute class
constexpr int kSfbFittedSlot = 2 * 250 + 2; // 1 once the locator fitted the face
constexpr uint32_t kSfbLandmarkBytes = 2012;
constexpr uint32_t kSfbPointBytes = 2000;
