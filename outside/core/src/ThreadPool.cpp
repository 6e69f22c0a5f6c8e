/*
 * Spreads numbered work items over a process-wide set of worker threads, with the calling thread
 * taking part. A call puts one shared job in the queue once per wanted helper; whoever runs it
 * claims the next index until none are left. The caller then sleeps until the finished items add
 * up to the total. Row work is the same mechanism with bands of rows as items.
 */
#include "ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <sched.h>
#include <vector>

namespace vxm {

namespace {

struct Job {
    // Not owned: it points at the function passed to parallelFor, which stays valid because that
    // call waits for every item to finish.
    const std::function<void(int)>* body = nullptr;
    int count = 0;
    std::atomic<int> next {0};
    std::atomic<int> done {0};
    std::mutex mutex;
    std::condition_variable finished;

    void run()
    {
        int finishedHere = 0;
        for (;;) {
            // The atomic increment hands each index to one thread only. Threads arriving late get
            // a value of at least count and leave without touching body.
            const int i = next.fetch_add(1);
            if (i >= count)
                break;
            (*body)(i);
            ++finishedHere;
        }
        // Items are reported in one batch per thread, and only the thread that brings the total to
        // count signals. Taking the mutex first keeps the signal from falling between the waiter's
        // check and its sleep, where it would be lost.
        if (finishedHere > 0 && done.fetch_add(finishedHere) + finishedHere == count) {
            std::lock_guard<std::mutex> lock(mutex);
            finished.notify_all();
        }
    }
};

class Pool {
public:
    Pool()
    {
        // As many threads as the process may use processors: an affinity
        // mask can leave fewer than the machine has.
        unsigned n = std::thread::hardware_concurrency();
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
            n = unsigned(CPU_COUNT(&set));
        n = std::max(1u, n);
        // Starts at 1 because the calling thread is the remaining one; size() adds it back.
        for (unsigned i = 1; i < n; ++i)
            m_workers.emplace_back([this] { loop(); });
    }
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto& t : m_workers)
            t.join();
    }
    int size() const { return int(m_workers.size()) + 1; }

    void submit(const std::shared_ptr<Job>& job, int helpers)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (int i = 0; i < helpers; ++i)
                m_queue.push_back(job);
        }
        if (helpers == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
    }

private:
    void loop()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                // A stop request lets queued jobs drain before the workers exit.
                if (m_stop && m_queue.empty())
                    return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            job->run();
        }
    }

    std::vector<std::thread> m_workers;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};

Pool& pool()
{
    static Pool p;
    return p;
}

} // namespace

int hardwareThreads() { return pool().size(); }

void parallelFor(int count, int threads, const std::function<void(int)>& body)
{
    if (count <= 0)
        return;
    threads = std::min({threads, count, hardwareThreads()});
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            body(i);
        return;
    }
    // Shared ownership matters: a busy worker may take its queue entry only after this call has
    // returned, and the job must still exist for it to find nothing left.
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->count = count;
    pool().submit(job, threads - 1);
    // The caller works through unclaimed items itself, so a call made from inside a worker still
    // advances when no other worker is free.
    job->run();
    std::unique_lock<std::mutex> lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done.load() == count; });
}

void parallelRows(int height, int rowsPerBand, int threads, const std::function<void(int, int)>& body)
{
    if (height <= 0)
        return;
    rowsPerBand = std::max(1, rowsPerBand);
    // Rounds up so the remainder gets a band: 20 rows in bands of 8 give 0..8, 8..16 and 16..20.
    const int bands = (height + rowsPerBand - 1) / rowsPerBand;
    parallelFor(bands, threads, [&](int b) {
        const int y0 = b * rowsPerBand;
        body(y0, std::min(height, y0 + rowsPerBand));
    });
}

} // namespace vxm
