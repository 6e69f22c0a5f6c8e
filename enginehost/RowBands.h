#pragma once
// Splits the rows of an image into bands and runs them on worker threads.
// Bands are equal (rows / threads each), the last one takes the rest; every
// band is joined before the call returns. When a thread cannot be started
// its band runs on the caller's thread, so the work is always done.

#include <functional>

// Threads worth using for a pixel operation over the given number of
// pixels: 1 for small images, else the processor count up to 8.
int pixelThreadCount(long long pixels);

// Runs body(firstRow, endRow) for every band of [0, rows).
void forEachRowBand(int rows, int threads, const std::function<void(int firstRow, int endRow)>& body);
