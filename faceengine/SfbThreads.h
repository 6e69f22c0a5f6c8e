#pragma once
// The face engine's native threads: SfbWorker, one thread that runs one
// posted job at a time, and SfbThreadPool, a fixed set of threads that
// drain one queue of tasks once. Neither outlives the engine operation that
// makes it: create, post or queue, wait, then destroy (a pool: create, add
// tasks, start, wait, stop, destroy).
//
// A worker's record comes from the C heap; a pool, its worker array, its
// tasks and their argument copies come from the pool's SfbAllocator. Each
// worker's job lock guards its state, job, argument and quit flag; the done
// lock pairs with the done condition. Tasks run with no lock held.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "SfbAllocator.h"
#include "SfbRecords.h"

typedef void (*SfbJob)(void* argument);

enum SfbWorkerState : int32_t {
    SFB_WORKER_IDLE = 0,
    SFB_WORKER_RUNNING = 1,
    SFB_WORKER_POSTED = 2,
};

struct SfbWorker {
    std::thread thread;
    SfbJob job;
    std::atomic<int32_t> state;
    std::mutex jobLock;
    std::condition_variable jobCondition;
    std::mutex doneLock;
    std::condition_variable doneCondition;
    std::atomic<int32_t> quit;
    void* argument; // owned by the poster
};

struct SfbThreadPool;

struct SfbPoolWorker {
    SfbWorker worker;
    SfbThreadPool* pool;
};

struct SfbPoolLink {
    SfbPoolLink* previous;
    SfbPoolLink* next;
};

struct SfbPoolTask {
    SfbJob function;
    void* argument; // the task's own copy, from the pool's allocator; null for size 0
    uint32_t size;
    SfbPoolLink link;
};

struct SfbThreadPool {
    SfbPoolLink queue; // circular; empty when the head points at itself
    std::mutex queueLock;
    SfbPoolWorker* workers;
    int32_t workerCount;
    SfbAllocator* allocator;
    int32_t started; // a pool runs one batch
};

// 0; -4 for a null out; -3 without memory; -1 when the thread cannot be
// started. *out is null on failure and nothing stays allocated.
SfbResult SfbWorkerCreate(SfbWorker** out);
// Stores the job and wakes the thread unless a job is running (then the
// post is dropped).
void SfbWorkerPost(SfbWorker* worker, SfbJob job, void* argument);
// Returns once the worker is idle; clears the stored argument.
void SfbWorkerWait(SfbWorker* worker);
// Ends and joins the thread (after a running job returns) and frees the
// record. Null is ignored.
void SfbWorkerDestroy(SfbWorker* worker);
void* SfbWorkerMain(void* worker);

// count threads waiting for Start: 0; -4 for a null out or fewer than two
// threads; -3 without memory; -1 when a thread cannot be started (threads
// already running are stopped and everything is given back).
SfbResult SfbThreadPoolCreate(SfbAllocator* allocator, int32_t count, SfbThreadPool** out);
// Queues a copy of the size-byte argument record (none for size 0): 0; -4
// for a null pool or function, or a null record of non-zero size; -3 when
// the task or its copy cannot be had (nothing queued).
SfbResult SfbThreadPoolAddTask(SfbThreadPool* pool, SfbJob function, const void* argument, uint32_t size);
// Lets every thread drain the queue; only the first call starts anything.
void SfbThreadPoolStart(SfbThreadPool* pool);
// Returns once every thread has finished its batch (at once after a
// second start, or before any).
void SfbThreadPoolWait(SfbThreadPool* pool);
// Asks every thread to quit and joins it; a task already running ends
// first.
void SfbThreadPoolStop(SfbThreadPool* pool);
// Gives back queued tasks, their copies, the worker array and the pool.
// Stop first. Null is ignored.
void SfbThreadPoolDestroy(SfbThreadPool* pool);
void* SfbThreadPoolWorkerMain(void* poolWorker);

// Testing: the n-th thread start from now on (counting from 1, over
// SfbWorkerCreate and SfbThreadPoolCreate) fails as a refused thread would;
// 0 lets every start succeed.
void SfbFailThreadStartForTesting(int32_t n);
