#include "RowBands.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace {
constexpr long long kPixelsPerThread = 1 << 16;
constexpr int kMaxThreads = 8;
}

int pixelThreadCount(long long pixels)
{
    if (pixels < 2 * kPixelsPerThread)
        return 1;
    // The processors this process may run on, which a CPU affinity mask
    // may make fewer than the machine has.
    cpu_set_t set;
    int hardware = 0;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        hardware = CPU_COUNT(&set);
    if (hardware <= 0)
        hardware = int(std::thread::hardware_concurrency());
    hardware = std::max(1, hardware);
    const long long byWork = pixels / kPixelsPerThread;
    return int(std::min<long long>({ byWork, hardware, kMaxThreads }));
}

void forEachRowBand(int rows, int threads, const std::function<void(int, int)>& body)
{
    if (rows <= 0)
        return;
    threads = std::max(1, std::min(threads, rows));
    if (threads == 1) {
        body(0, rows);
        return;
    }
    const int band = rows / threads;
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads - 1));
    for (int t = 0; t < threads - 1; ++t) {
        const int first = t * band;
        try {
            workers.emplace_back(body, first, first + band);
        } catch (const std::system_error&) {
            body(first, first + band);
        }
    }
    body((threads - 1) * band, rows);
    for (std::thread& w : workers)
        w.join();
}
