#pragma once
// Geometry checks of face regions.

#include "SfbCore.h"

// 1 when the first box lies in a width x height image and each other box is
// empty or lies in the image and overlaps the first (touching counts); 0
// otherwise or for a null pointer.
int SfbRectsOverlapInImage(const SfbRect* first, const SfbRect* second, const SfbRect* third, int width, int height);
