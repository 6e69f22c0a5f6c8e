/*
 * Runs jobs on background threads in two forms: a single worker that takes one posted job after
 * another, and a pool whose workers drain a shared queue once and then end. Both use the same
 * SfbWorker states, idle to posted to running and back to idle, changed under jobLock and
 * announced through doneCondition. A pool is used in the order create, add tasks, start, wait,
 * stop, destroy; destroy joins no threads, so stop must come first.
 */
#include "SfbThreads.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

namespace {

// Starts left until one is refused; at 0 or below none is. Shared by the whole process.
std::atomic<int32_t> gFailStartAt{ 0 };

// Starts a joinable thread on entry(argument); false when the thread
// cannot be had.
bool startThread(std::thread* thread, void* (*entry)(void*), void* argument)
{
    // With 3 set, fetch_sub returns 3, 2 and 1, so the third start fails; later ones go through.
    const int32_t failAt = gFailStartAt.load();
    if (failAt > 0) {
        const int32_t left = gFailStartAt.fetch_sub(1);
        if (left == 1)
            return false;
    }
    try {
        *thread = std::thread(entry, argument);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Builds the objects in raw memory. This must come before the thread starts, since the thread
// locks jobLock at once.
void initWorker(SfbWorker* w)
{
    new (&w->thread) std::thread();
    new (&w->jobLock) std::mutex();
    new (&w->jobCondition) std::condition_variable();
    new (&w->doneLock) std::mutex();
    new (&w->doneCondition) std::condition_variable();
    new (&w->state) std::atomic<int32_t>(SFB_WORKER_IDLE);
    new (&w->quit) std::atomic<int32_t>(0);
    w->job = nullptr;
    w->argument = nullptr;
}

// The thread must be joined or never started: destroying a joinable std::thread ends the process.
void destroyWorkerParts(SfbWorker* w)
{
    w->doneCondition.~condition_variable();
    w->doneLock.~mutex();
    w->jobCondition.~condition_variable();
    w->jobLock.~mutex();
    w->thread.~thread();
}

// A waiter tests state under doneLock. Taking that lock to notify means the waiter either sees
// idle or is already asleep; otherwise the wake-up could fall between its test and its sleep.
void signalDone(SfbWorker* w)
{
    {
        std::lock_guard<std::mutex> lock(w->jobLock);
        w->state = SFB_WORKER_IDLE;
    }
    std::lock_guard<std::mutex> lock(w->doneLock);
    w->doneCondition.notify_all();
}

// A job or task already running is finished first, because quit is read only between them.
void quitAndJoin(SfbWorker* w)
{
    {
        std::lock_guard<std::mutex> lock(w->jobLock);
        w->quit = 1;
        w->jobCondition.notify_all();
    }
    if (w->thread.joinable())
        w->thread.join();
}

// Stops and joins the first count workers and ends their locks.
void stopWorkers(SfbThreadPool* pool, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        SfbWorker* w = &pool->workers[i].worker;
        quitAndJoin(w);
        destroyWorkerParts(w);
    }
}

// Steps back from the link inside a task to the task. The queue head is a bare link and must not
// be passed.
SfbPoolTask* taskOf(SfbPoolLink* link)
{
    return reinterpret_cast<SfbPoolTask*>(reinterpret_cast<uint8_t*>(link) - offsetof(SfbPoolTask, link));
}

// The list is a ring through the head, so both neighbours exist. Call with queueLock held.
void unlink(SfbPoolLink* link)
{
    link->previous->next = link->next;
    link->next->previous = link->previous;
}

void giveBack(SfbThreadPool* pool, SfbPoolTask* task)
{
    if (task->argument)
        SfbFree(pool->allocator, task->argument);
    SfbFree(pool->allocator, task);
}

} // namespace

void SfbFailThreadStartForTesting(int32_t n)
{
    gFailStartAt = n > 0 ? n : 0;
}

SfbResult SfbWorkerCreate(SfbWorker** out)
{
    if (!out)
        return SFB_ERR_INVALID_ARGUMENT;
    *out = nullptr;
    auto* w = static_cast<SfbWorker*>(std::calloc(1, sizeof(SfbWorker)));
    if (!w)
        return SFB_ERR_OUT_OF_MEMORY;
    initWorker(w);
    if (!startThread(&w->thread, SfbWorkerMain, w)) {
        destroyWorkerParts(w);
        std::free(w);
        return SFB_ERR_FAILED;
    }
    *out = w;
    return SFB_OK;
}

// There is one slot and no queue: a job posted while another runs is dropped silently, and one
// posted before the last was taken replaces it. Wait between posts. argument is not copied, so it
// must outlive the job.
void SfbWorkerPost(SfbWorker* w, SfbJob job, void* argument)
{
    if (!w)
        return;
    std::lock_guard<std::mutex> lock(w->jobLock);
    if (w->state == SFB_WORKER_RUNNING)
        return;
    w->job = job;
    w->argument = argument;
    w->state = SFB_WORKER_POSTED;
    w->jobCondition.notify_one();
}

void SfbWorkerWait(SfbWorker* w)
{
    if (!w)
        return;
    {
        std::unique_lock<std::mutex> lock(w->doneLock);
        w->doneCondition.wait(lock, [w] { return w->state == SFB_WORKER_IDLE; });
    }
    std::lock_guard<std::mutex> lock(w->jobLock);
    w->argument = nullptr;
}

void SfbWorkerDestroy(SfbWorker* w)
{
    if (!w)
        return;
    quitAndJoin(w);
    destroyWorkerParts(w);
    std::free(w);
}

void* SfbWorkerMain(void* argument)
{
    auto* w = static_cast<SfbWorker*>(argument);
    for (;;) {
        SfbJob job;
        void* jobArgument;
        {
            std::unique_lock<std::mutex> lock(w->jobLock);
            w->jobCondition.wait(lock, [w] { return w->state == SFB_WORKER_POSTED || w->quit; });
            // quit wins over a posted job, which is then dropped.
            if (w->quit)
                return nullptr;
            w->state = SFB_WORKER_RUNNING;
            job = w->job;
            jobArgument = w->argument;
        }
        // Runs without jobLock, so a post made meanwhile returns instead of blocking.
        if (job)
            job(jobArgument);
        signalDone(w);
    }
}

SfbResult SfbThreadPoolCreate(SfbAllocator* allocator, int32_t count, SfbThreadPool** out)
{
    if (!out)
        return SFB_ERR_INVALID_ARGUMENT;
    *out = nullptr;
    if (count < 2 || !allocator)
        return SFB_ERR_INVALID_ARGUMENT;
    auto* pool = static_cast<SfbThreadPool*>(SfbAlloc(allocator, sizeof(SfbThreadPool)));
    if (!pool)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memset(static_cast<void*>(pool), 0, sizeof(SfbThreadPool));
    pool->allocator = allocator;
    // An empty queue is a head linked to itself. Queue and lock are set up before the first
    // failure path because SfbThreadPoolDestroy uses both.
    pool->queue.previous = pool->queue.next = &pool->queue;
    new (&pool->queueLock) std::mutex();
    const uint64_t bytes = uint64_t(sizeof(SfbPoolWorker)) * uint64_t(count);
    pool->workers = bytes <= UINT32_MAX ? static_cast<SfbPoolWorker*>(SfbAlloc(allocator, uint32_t(bytes))) : nullptr;
    if (!pool->workers) {
        SfbThreadPoolDestroy(pool);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    std::memset(static_cast<void*>(pool->workers), 0, size_t(bytes));
    for (int32_t i = 0; i < count; ++i) {
        SfbPoolWorker* pw = &pool->workers[i];
        pw->pool = pool;
        initWorker(&pw->worker);
        // If the third of four starts fails, that worker only loses its locks, while workers 0 and
        // 1 are joined before their memory goes.
        if (!startThread(&pw->worker.thread, SfbThreadPoolWorkerMain, pw)) {
            destroyWorkerParts(&pw->worker);
            stopWorkers(pool, i);
            SfbThreadPoolDestroy(pool);
            return SFB_ERR_FAILED;
        }
    }
    pool->workerCount = count;
    *out = pool;
    return SFB_OK;
}

// The argument's bytes are copied, so the caller's may go after the call; with size 0 the function
// gets null. Add tasks before the start: workers end on an empty queue, so a later task may stay
// unrun until destroy frees it.
SfbResult SfbThreadPoolAddTask(SfbThreadPool* pool, SfbJob function, const void* argument, uint32_t size)
{
    if (!pool || !function || (size && !argument))
        return SFB_ERR_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> lock(pool->queueLock);
    auto* task = static_cast<SfbPoolTask*>(SfbAlloc(pool->allocator, sizeof(SfbPoolTask)));
    if (!task)
        return SFB_ERR_OUT_OF_MEMORY;
    void* copy = nullptr;
    if (size) {
        copy = SfbAlloc(pool->allocator, size);
        if (!copy) {
            SfbFree(pool->allocator, task);
            return SFB_ERR_OUT_OF_MEMORY;
        }
        std::memcpy(copy, argument, size);
    }
    task->function = function;
    task->argument = copy;
    task->size = size;
    SfbPoolLink* head = &pool->queue;
    task->link.next = head;
    task->link.previous = head->previous;
    head->previous->next = &task->link;
    head->previous = &task->link;
    return SFB_OK;
}

void SfbThreadPoolStart(SfbThreadPool* pool)
{
    // Pool threads end after their batch; a second start would post work
    // that no thread takes, and its wait would never return.
    if (!pool || pool->started)
        return;
    pool->started = 1;
    // Every worker is marked posted before this returns, so a wait called next cannot mistake the
    // initial idle state for a finished batch.
    for (int32_t i = 0; i < pool->workerCount; ++i) {
        SfbWorker* w = &pool->workers[i].worker;
        std::lock_guard<std::mutex> lock(w->jobLock);
        if (w->state != SFB_WORKER_RUNNING) {
            w->state = SFB_WORKER_POSTED;
            w->jobCondition.notify_one();
        }
    }
}

// A worker turns idle after its last task has returned, so once all are idle no task is running.
void SfbThreadPoolWait(SfbThreadPool* pool)
{
    if (!pool)
        return;
    for (int32_t i = 0; i < pool->workerCount; ++i) {
        SfbWorker* w = &pool->workers[i].worker;
        std::unique_lock<std::mutex> lock(w->doneLock);
        w->doneCondition.wait(lock, [w] { return w->state == SFB_WORKER_IDLE; });
    }
}

// Tasks not yet taken stay queued, and destroy frees them unrun.
void SfbThreadPoolStop(SfbThreadPool* pool)
{
    if (!pool || !pool->workers || !pool->workerCount)
        return;
    stopWorkers(pool, pool->workerCount);
    pool->workerCount = 0;
}

void SfbThreadPoolDestroy(SfbThreadPool* pool)
{
    if (!pool)
        return;
    {
        std::lock_guard<std::mutex> lock(pool->queueLock);
        SfbPoolLink* head = &pool->queue;
        while (head->next != head) {
            SfbPoolTask* task = taskOf(head->next);
            unlink(&task->link);
            giveBack(pool, task);
        }
    }
    if (pool->workers)
        SfbFree(pool->allocator, pool->workers);
    pool->queueLock.~mutex();
    SfbFree(pool->allocator, pool);
}

void* SfbThreadPoolWorkerMain(void* argument)
{
    auto* pw = static_cast<SfbPoolWorker*>(argument);
    SfbWorker* w = &pw->worker;
    SfbThreadPool* pool = pw->pool;
    {
        std::unique_lock<std::mutex> lock(w->jobLock);
        w->jobCondition.wait(lock, [w] { return w->state == SFB_WORKER_POSTED || w->quit; });
        if (w->quit)
            return nullptr;
        w->state = SFB_WORKER_RUNNING;
    }
    for (;;) {
        SfbPoolTask* task;
        {
            std::lock_guard<std::mutex> lock(pool->queueLock);
            SfbPoolLink* head = &pool->queue;
            // An empty queue ends this worker's batch; leaving the block releases queueLock.
            if (head->next == head)
                break;
            task = taskOf(head->next);
            unlink(&task->link);
        }
        // No lock is held here, so tasks run side by side and must guard what they share.
        task->function(task->argument);
        giveBack(pool, task);
        std::lock_guard<std::mutex> lock(w->jobLock);
        if (w->quit)
            break;
    }
    signalDone(w);
    return nullptr;
}
