#pragma once
// Runs work(first, end) over bands of rows on up to eight threads (the
// engine host's helper threads, RowBands.h) and returns when all are done.
// Small images stay on the calling thread.

#include <algorithm>
#include <functional>

#include "RowBands.h"

template <typename Work> void parallelRows(int height, Work work, int minRowsPerBand = 64)
{
    if (height <= 0)
        return;
    const int threads = std::max(1, std::min(pixelThreadLimit(), height / std::max(1, minRowsPerBand)));
    if (threads == 1) {
        work(0, height);
        return;
    }
    forEachRowBand(height, threads, std::function<void(int, int)>([&work](int first, int end) { work(first, end); }));
}
