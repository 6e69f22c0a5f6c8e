/*
 * Checks the thread pool and the single worker through what a caller can see: status codes, run
 * counts and how many allocations are live. Pool tests follow the order create, add tasks, start,
 * wait, stop, destroy, and some leave steps out to see what is given back. Worker tests post one
 * job at a time and use a lock and condition variable to hold a job in the middle. The last test
 * makes chosen thread starts and allocations fail and expects creation to undo what it had done.
 */
#include "SfbThreads.h"

#include "CountingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Handed to the pool by address and size. The tests fill it in a loop-local variable that is gone
// before the pool starts, so the pool has to keep its own copy.
struct CountArgs {
    std::atomic<int>* counter;
    int index;
    std::atomic<int>* perIndex; // may be null
};

// Counts in total and per index: a total of 10 alone would not notice one task run twice and
// another skipped.
void countTask(void* p)
{
    auto* a = static_cast<CountArgs*>(p);
    a->counter->fetch_add(1);
    if (a->perIndex)
        a->perIndex[a->index].fetch_add(1);
}

// m guards entered and open. runs is atomic because the test reads it without taking m.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;
    std::atomic<int> runs{ 0 };
};

void gatedJob(void* p)
{
    auto* g = static_cast<Gate*>(p);
    std::unique_lock<std::mutex> lock(g->m);
    g->entered = true;
    g->cv.notify_all();
    // Waiting releases m, which lets the test take it and set open. The predicate also covers a
    // wake-up without open being set.
    g->cv.wait(lock, [g] { return g->open; });
    ++g->runs;
}

// Adds 100 so that the sum tells which jobs ran: 1 is gatedJob alone, 101 would be both.
void otherJob(void* p) { static_cast<Gate*>(p)->runs += 100; }

class ThreadStartFailure : public ::testing::Test {
protected:
    // Disarms the hook even when an ASSERT has left the test early, so a pending failure cannot
    // reach the next test.
    void TearDown() override { SfbFailThreadStartForTesting(0); }
};

} // namespace

TEST(SfbThreadPool, BatchesRunEveryTaskOnceAndGiveEverythingBack)
{
    CountingAllocator alloc;
    // A non-null start value, so the null check below proves that a refused create writes the
    // pointer.
    SfbThreadPool* pool = reinterpret_cast<SfbThreadPool*>(1);
    EXPECT_EQ(SfbThreadPoolCreate(alloc.get(), 1, &pool), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(pool, nullptr);
    EXPECT_EQ(alloc.requests, 0);
    EXPECT_EQ(SfbThreadPoolCreate(alloc.get(), 4, nullptr), SFB_ERR_INVALID_ARGUMENT);

    struct Case {
        int threads, tasks, rounds;
    } cases[] = { { 4, 0, 1 }, { 4, 10, 1 }, { 2, 1, 3 }, { 4, 500, 40 }, { 8, 64, 20 } };
    for (const Case& c : cases) {
        for (int round = 0; round < c.rounds; ++round) {
            std::atomic<int> counter{ 0 };
            // The extra slot keeps the vector non-empty in the case with 0 tasks.
            std::vector<std::atomic<int>> perIndex(size_t(c.tasks) + 1);
            ASSERT_EQ(SfbThreadPoolCreate(alloc.get(), c.threads, &pool), SFB_OK);
            for (int i = 0; i < c.tasks; ++i) {
                const CountArgs args = { &counter, i, perIndex.data() };
                ASSERT_EQ(SfbThreadPoolAddTask(pool, countTask, &args, sizeof(args)), SFB_OK);
            }
            SfbThreadPoolStart(pool);
            SfbThreadPoolWait(pool);
            EXPECT_EQ(counter, c.tasks);
            for (int i = 0; i < c.tasks; ++i)
                ASSERT_EQ(perIndex[size_t(i)], 1) << i;
            // Only the pool and its worker array are left; a second start
            // and wait do nothing.
            EXPECT_EQ(alloc.live, 2);
            SfbThreadPoolStart(pool);
            SfbThreadPoolWait(pool);
            SfbThreadPoolStop(pool);
            SfbThreadPoolDestroy(pool);
            EXPECT_EQ(alloc.live, 0);
        }
    }
}

TEST(SfbThreadPool, NeverStartedPoolGivesBackItsTasks)
{
    CountingAllocator alloc;
    std::atomic<int> counter{ 0 };
    SfbThreadPool* pool = nullptr;
    ASSERT_EQ(SfbThreadPoolCreate(alloc.get(), 4, &pool), SFB_OK);
    for (int i = 0; i < 7; ++i) {
        const CountArgs args = { &counter, i, nullptr };
        ASSERT_EQ(SfbThreadPoolAddTask(pool, countTask, &args, sizeof(args)), SFB_OK);
    }
    // Two for the pool and its worker array, then a record and an argument copy for each of the 7
    // tasks.
    EXPECT_EQ(alloc.live, 2 + 14);
    SfbThreadPoolStop(pool);
    SfbThreadPoolDestroy(pool);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(alloc.live, 0);
    SfbThreadPoolDestroy(nullptr);
}

TEST(SfbThreadPool, RefusedTaskLeavesTheQueueAsItWas)
{
    for (int refuse : { 0, 1 }) {
        CountingAllocator alloc;
        std::atomic<int> counter{ 0 };
        SfbThreadPool* pool = nullptr;
        ASSERT_EQ(SfbThreadPoolCreate(alloc.get(), 2, &pool), SFB_OK);
        const CountArgs args = { &counter, 0, nullptr };
        ASSERT_EQ(SfbThreadPoolAddTask(pool, countTask, &args, sizeof(args)), SFB_OK);
        // The task record, then its copy.
        alloc.refuseAt = alloc.requests + 1 + refuse;
        EXPECT_EQ(SfbThreadPoolAddTask(pool, countTask, &args, sizeof(args)), SFB_ERR_OUT_OF_MEMORY);
        // The pool, its worker array, and the first task's record and copy. With refuse = 1 the
        // second task's record was already allocated and has to be given back.
        EXPECT_EQ(alloc.live, 4);
        SfbThreadPoolStart(pool);
        SfbThreadPoolWait(pool);
        EXPECT_EQ(counter, 1);
        SfbThreadPoolStop(pool);
        SfbThreadPoolDestroy(pool);
        EXPECT_EQ(alloc.live, 0);
    }
}

TEST(SfbWorker, PostsWaitsAndDestroys)
{
    EXPECT_EQ(SfbWorkerCreate(nullptr), SFB_ERR_INVALID_ARGUMENT);

    // An idle worker is destroyed at once.
    SfbWorker* idle = nullptr;
    ASSERT_EQ(SfbWorkerCreate(&idle), SFB_OK);
    SfbWorkerDestroy(idle);
    SfbWorkerDestroy(nullptr);

    // A post while a job runs does not replace it; the wait returns only
    // after the running job.
    SfbWorker* w = nullptr;
    ASSERT_EQ(SfbWorkerCreate(&w), SFB_OK);
    Gate gate;
    SfbWorkerPost(w, gatedJob, &gate);
    {
        std::unique_lock<std::mutex> lock(gate.m);
        // Without this wait the next post could come before gatedJob has begun, and no running job
        // would be tested.
        gate.cv.wait(lock, [&] { return gate.entered; });
    }
    SfbWorkerPost(w, otherJob, &gate);
    {
        std::lock_guard<std::mutex> lock(gate.m);
        gate.open = true;
        gate.cv.notify_all();
    }
    SfbWorkerWait(w);
    EXPECT_EQ(gate.runs, 1);
    EXPECT_EQ(w->argument, nullptr);

    // Many post and wait pairs, one job at a time.
    std::atomic<int> counter{ 0 };
    // Post takes no size, just the address, so args has to outlive the wait for each job.
    CountArgs args = { &counter, 0, nullptr };
    for (int i = 0; i < 2000; ++i) {
        SfbWorkerPost(w, countTask, &args);
        SfbWorkerWait(w);
    }
    EXPECT_EQ(counter, 2000);
    SfbWorkerDestroy(w);
}

TEST_F(ThreadStartFailure, RefusedThreadsUndoEverything)
{
    SfbWorker* w = reinterpret_cast<SfbWorker*>(1);
    SfbFailThreadStartForTesting(1);
    EXPECT_EQ(SfbWorkerCreate(&w), SFB_ERR_FAILED);
    EXPECT_EQ(w, nullptr);
    // The hook counts starts: the second worker's fails.
    SfbFailThreadStartForTesting(2);
    SfbWorker* first = nullptr;
    SfbWorker* second = nullptr;
    EXPECT_EQ(SfbWorkerCreate(&first), SFB_OK);
    EXPECT_EQ(SfbWorkerCreate(&second), SFB_ERR_FAILED);
    EXPECT_EQ(second, nullptr);
    SfbWorkerDestroy(first);

    // Fails each of the four starts in turn. At n = 3 two threads already run and have to end
    // before the memory goes.
    for (int n = 1; n <= 4; ++n) {
        CountingAllocator alloc;
        SfbThreadPool* pool = reinterpret_cast<SfbThreadPool*>(1);
        SfbFailThreadStartForTesting(n);
        EXPECT_EQ(SfbThreadPoolCreate(alloc.get(), 4, &pool), SFB_ERR_FAILED) << n;
        EXPECT_EQ(pool, nullptr);
        EXPECT_EQ(alloc.live, 0) << n;
    }
    // Spent: the next pool starts all its threads.
    CountingAllocator alloc;
    SfbThreadPool* pool = nullptr;
    ASSERT_EQ(SfbThreadPoolCreate(alloc.get(), 4, &pool), SFB_OK);
    SfbThreadPoolStop(pool);
    SfbThreadPoolDestroy(pool);

    // Creation makes two allocations, the pool and its worker array; each is refused once.
    for (int n = 1; n <= 2; ++n) {
        CountingAllocator refusing;
        refusing.refuseAt = n;
        EXPECT_EQ(SfbThreadPoolCreate(refusing.get(), 4, &pool), SFB_ERR_OUT_OF_MEMORY);
        EXPECT_EQ(refusing.live, 0);
    }
}
