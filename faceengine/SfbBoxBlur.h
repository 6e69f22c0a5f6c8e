#pragma once
// The engine's smoothing filter: a clipped box mean over a grey image.
// Shared rules: SfbKernels.h.

#include "SfbKernels.h"

struct SfbCore;

// n passes of a P x P box mean (P = window | 1) over box of image (null:
// the whole image), in place; the window is clipped to the image, pixels
// outside the box are read but never written. image is a grey map whose
// rows are width bytes apart. 0 (also for window < 2 or n = 0); -4 for a
// null argument or a box outside the image, before the failing pass
// changes anything; -3 when a pass's running sums cannot be had (earlier
// passes stay).
SfbResult SfbBoxBlur(SfbCore* core, GT_IMAGE* image, const SfbBox* box, uint32_t window, uint32_t passes);
