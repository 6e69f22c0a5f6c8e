#pragma once
// A serial operation queue: one worker thread runs the queued operations
// one at a time in order. Cancelling marks operations; a queued operation
// that is cancelled before it starts never runs, a running one finishes
// unless it polls isFirstOperationCancelled(). Destroying the queue cancels
// everything and waits for the worker.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class SerialQueue {
public:
    SerialQueue();
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void addOperation(std::function<void()> operation);
    void cancelAllOperations();
    // Blocks until no operation is queued or running. Called from the
    // queue's own worker it returns at once.
    void waitUntilAllOperationsAreFinished();
    // Queued and running operations.
    size_t operationCount() const;
    // Whether the first operation (the running one, else the next) is cancelled.
    bool isFirstOperationCancelled() const;

    // The queue whose worker runs the calling thread, or null.
    static SerialQueue* currentQueue();

private:
    struct Operation {
        std::function<void()> work;
        bool cancelled = false;
    };

    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Operation>> m_operations; // front is the running one while m_running
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_worker;
};
