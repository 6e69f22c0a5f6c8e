#pragma once
// Runs work(first, end) over bands of rows on up to eight threads and joins
// them before returning. Small images stay on the calling thread.

#include <algorithm>
#include <thread>
#include <vector>

template <typename Work> void parallelRows(int height, Work work, int minRowsPerBand = 64)
{
    if (height <= 0)
        return;
    const int cores = int(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    const int bands = std::max(1, std::min(cores, height / std::max(1, minRowsPerBand)));
    if (bands == 1) {
        work(0, height);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(size_t(bands - 1));
    const int step = height / bands;
    for (int i = 1; i < bands; ++i) {
        const int first = i * step;
        const int end = i == bands - 1 ? height : first + step;
        threads.emplace_back([&work, first, end] { work(first, end); });
    }
    work(0, step);
    for (std::thread& t : threads)
        t.join();
}
