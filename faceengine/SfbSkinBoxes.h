#pragma once
// Boxes the skin stages derive from a face: the face box grown by its
// roll angle and the mouth box estimated from two eye boxes.
// Shared rules: SfbKernels.h.

#include "SfbFaceRecords.h"
#include "SfbKernels.h"

struct SfbCore;

// The face box grown vertically by h / 4 along the roll direction less
// h / 13 (h / 9 for the tight variant) and limited to width x height; every
// side made even.
void SfbGrowRegionBox(const SfbCoreFace* face, SfbBox* out, int32_t limitWidth, int32_t limitHeight);
void SfbGrowRegionBoxTight(const SfbCoreFace* face, SfbBox* out, int32_t limitWidth, int32_t limitHeight);

// The mouth box below two eye boxes for a roll angle (-180 .. 180), in the
// core's work frame; returns the distance of the eye centres.
int32_t SfbMouthBoxFromEyes(const SfbCore* core, const SfbBox* eye1, const SfbBox* eye2, int32_t angle, SfbBox* out);
