#pragma once
// Eyeliner and eyelashes: styled dark shapes along the lids of both eyes.
// Each style's template (415 x 310, set B's frame) is warped onto the eye
// frame that both steps write into the region's landmarks (100-128 and
// 150-178), and the luma under it moves toward a dark level measured in
// the eye's area. Chroma is never touched.

#include <cstdint>

#include "SfbCore.h"

// Eyeliner set entry of a style: style - 1 for 1..5, 5 from 6 on, 0 for 0.
uint32_t SfbEyelinerEntry(uint32_t style);
// Set-B entries of the lash styles, formed in 8-bit arithmetic.
inline uint8_t SfbUpperLashEntry(uint8_t style)
{
    return uint8_t(style - 1);
}
inline uint8_t SfbLowerLashEntry(uint8_t style)
{
    return uint8_t(style + 5);
}

// The lid curves (six points each) and the outer frames of both eyes,
// written into a 250-point landmark buffer.
void SfbEyeFramePoints(SfbCore* core, int32_t* landmarks);

// The box over one eye's frame (second: the eye on the image's right),
// clipped to the width x height image; it may come out empty.
SfbBox SfbEyeAreaBox(const int32_t* landmarks, bool second, int32_t width, int32_t height);

// The positions: each returns its status. 97 without regions or without a
// face to work on; 0 when every face was drawn; -3 when a template could
// not be loaded or an eye's level could not be measured for want of
// memory (that eye is then not drawn; for eyeliner neither eye); -4 for an
// eye area outside the image; -6 for an image format without a luma plane.
SfbResult SfbEyelinerPass(SfbCore* core);
SfbResult SfbEyelashesPass(SfbCore* core);
