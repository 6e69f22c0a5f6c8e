#pragma once
// The pipeline's dark-circle reduction: for every input face with two eye
// boxes, one job per eye on two worker threads at once.

#include "SfbCore.h"

// 97 without regions; the mask decoder's code when the under-eye mask
// cannot be had (no face touched); -1 when the workers of some face could
// not be started (that face unchanged, the others done); else 0.
SfbResult SfbEyeCircleReductionPass(SfbCore* core);
