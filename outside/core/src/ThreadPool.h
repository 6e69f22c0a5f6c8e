#pragma once
// One process-wide pool of worker threads. parallelFor hands the indices
// 0..count-1 to the workers and to the calling thread, and returns when all
// are done; it may be called from several threads at once and from inside a
// running task (the caller always takes part, so nothing waits forever).

#include <functional>

namespace vxm {

// threads <= 1 runs everything on the calling thread.
void parallelFor(int count, int threads, const std::function<void(int)>& body);

// Worker threads of the pool plus the caller.
int hardwareThreads();

// Splits rows 0..height-1 into bands of about rowsPerBand rows and runs
// body(y0, y1) for each band in parallel.
void parallelRows(int height, int rowsPerBand, int threads, const std::function<void(int, int)>& body);

} // namespace vxm
