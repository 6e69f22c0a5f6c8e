#include "RowBands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace {
constexpr long long kPixelsPerThread = 1 << 16;
constexpr int kMaxThreads = 8;
// Bands per thread: a thread that the system holds up leaves its share to
// the others instead of keeping every thread waiting.
constexpr int kBandsPerThread = 6;
constexpr int kMinBandRows = 8;

int processorsAvailable()
{
    // The processors this process may run on, which a CPU affinity mask
    // may make fewer than the machine has.
    cpu_set_t set;
    int hardware = 0;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        hardware = CPU_COUNT(&set);
    if (hardware <= 0)
        hardware = int(std::thread::hardware_concurrency());
    return std::max(1, hardware);
}

// One run of forEachRowBand: bands are taken one at a time by the caller
// and by whichever helper threads join in.
struct Job {
    const std::function<void(int, int)>* body = nullptr;
    int rows = 0;
    int bandRows = 1;
    int bands = 0;
    std::atomic<int> next { 0 };
    std::atomic<int> done { 0 };
    std::mutex mutex;
    std::condition_variable finished;

    void run()
    {
        int here = 0;
        for (;;) {
            const int b = next.fetch_add(1);
            if (b >= bands)
                break;
            const int first = b * bandRows;
            (*body)(first, std::min(rows, first + bandRows));
            ++here;
        }
        if (here > 0 && done.fetch_add(here) + here == bands) {
            std::lock_guard<std::mutex> lock(mutex);
            finished.notify_all();
        }
    }
};

// Helper threads kept for the life of the process. A job waits only for
// bands that a running thread has taken, so calls from several threads at
// once, or from inside a band, always finish.
class Helpers {
public:
    // Hands the job to up to count helpers; returns how many exist.
    int offer(const std::shared_ptr<Job>& job, int count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (int(m_threads.size()) < count) {
            try {
                m_threads.emplace_back([this] { loop(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        const int n = std::min(count, int(m_threads.size()));
        for (int i = 0; i < n; ++i)
            m_queue.push_back(job);
        if (n > 0)
            m_wake.notify_all();
        return n;
    }

private:
    void loop()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_queue.empty(); });
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            job->run();
        }
    }

    std::vector<std::thread> m_threads;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

// Never destroyed: objects destroyed at exit may still run bands, and the
// waiting helpers end with the process.
Helpers& helpers()
{
    static Helpers* h = new Helpers;
    return *h;
}

} // namespace

int pixelThreadCount(long long pixels)
{
    if (pixels < 2 * kPixelsPerThread)
        return 1;
    const int hardware = processorsAvailable();
    const long long byWork = pixels / kPixelsPerThread;
    return int(std::min<long long>({ byWork, hardware, kMaxThreads }));
}

int pixelThreadLimit() { return std::min(processorsAvailable(), kMaxThreads); }

namespace {
std::atomic<int> g_imageJobs { 0 };
}

ImageJobScope::ImageJobScope() { g_imageJobs.fetch_add(1, std::memory_order_relaxed); }

ImageJobScope::~ImageJobScope() { g_imageJobs.fetch_sub(1, std::memory_order_relaxed); }

int ImageJobScope::running() { return g_imageJobs.load(std::memory_order_relaxed); }

void forEachRowBand(int rows, int threads, const std::function<void(int, int)>& body)
{
    if (rows <= 0)
        return;
    threads = std::max(1, std::min({ threads, rows, kMaxThreads }));
    if (threads == 1) {
        body(0, rows);
        return;
    }
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->rows = rows;
    const int perThread = threads * kBandsPerThread;
    job->bandRows = std::max(std::min(kMinBandRows, rows / threads), (rows + perThread - 1) / perThread);
    job->bands = (rows + job->bandRows - 1) / job->bandRows;
    helpers().offer(job, std::min(threads, job->bands) - 1);
    job->run();
    std::unique_lock<std::mutex> lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done.load() == job->bands; });
}
