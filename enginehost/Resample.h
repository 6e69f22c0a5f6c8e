#pragma once
// Area-averaging resampling of four-sample bitmaps (8 or 16 bits, the same
// depth on both sides): every output pixel is the mean of the source area
// it covers, so flat areas keep their exact values. Rows are resampled on
// several threads. The fourth sample is treated like the others.

#include "Bitmap.h"

bool resampleArea(const Bitmap& source, const Bitmap& destination);
