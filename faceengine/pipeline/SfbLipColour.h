#pragma once
// Lip colour: every eligible face's lips, between the outer lip contour
// and the mouth opening, moved toward the configured colour under the
// soft lip mask (chroma by the strength's weight, luma by half of it).

#include "SfbCore.h"

// The feature's status: 97 without faces or when no face reached its mask,
// -3 when the tables cannot be had, else the result of the last face that
// reached its mask (a later 97 never hides an earlier success).
SfbResult SfbLipColourPass(SfbCore* core);
