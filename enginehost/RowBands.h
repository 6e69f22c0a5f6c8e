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

// Marks a whole-image job (a file read, corrected and written) for as
// long as it lives. While two or more run at once, the jobs keep the
// processors busy between them, and work that costs more in total when it
// is split into bands runs in one piece instead.
class ImageJobScope {
public:
    ImageJobScope();
    ~ImageJobScope();
    ImageJobScope(const ImageJobScope&) = delete;
    ImageJobScope& operator=(const ImageJobScope&) = delete;

    // The jobs running now, in every thread.
    static int running();
};

// Runs body(firstRow, endRow) for every band of [0, rows), threads of them
// at a time at most.
void forEachRowBand(int rows, int threads, const std::function<void(int firstRow, int endRow)>& body);
