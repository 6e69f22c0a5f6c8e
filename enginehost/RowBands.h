#pragma once
// Splits the rows of an image into bands and runs them on worker threads.
// The bands, several per thread, are taken one at a time by the caller and
// by up to threads - 1 helper threads that live as long as the process;
// every band is done before the call returns. Calls may come from several
// threads at once and from inside a band. When no helper can be started
// the caller does every band, so the work is always done.

#include <functional>

// Threads worth using for a pixel operation over the given number of
// pixels: 1 for small images, else the processor count up to 8.
int pixelThreadCount(long long pixels);

// The processor count up to 8: the most threads a band operation uses.
int pixelThreadLimit();

// Runs body(firstRow, endRow) for every band of [0, rows), threads of them
// at a time at most.
void forEachRowBand(int rows, int threads, const std::function<void(int firstRow, int endRow)>& body);
