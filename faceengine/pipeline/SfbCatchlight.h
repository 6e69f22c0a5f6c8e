#pragma once
// The pipeline's catchlight: a built-in light shape, cut to the visible
// iris between the lids and turned to the eye line, blended into the luma
// of both irises of every usable face, only where it brightens.

#include "SfbCore.h"

// 97 without regions; -4 for a mode outside 1 .. 5, a face or eye box
// outside the image, an empty template, a light box or light size below
// 2 pixels; -3 without memory; the decoder's or rotation's code; else 0
// (also when no face had usable geometry).
SfbResult SfbCatchlightPass(SfbCore* core);

// The light boxes of a face's two eyes in image pixels (even for
// subsampled formats); 0, or -4 when either is narrower or lower than 2.
SfbResult SfbCatchlightBoxes(const SfbCore* core, const SfbFaceAnalysis& record, const SfbBox& face,
    SfbBox* box1, SfbBox* box2);
