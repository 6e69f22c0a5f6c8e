/*
 * Runs queued functions one after another on a single worker thread. addOperation appends under
 * m_mutex and wakes run(), which takes the front entry, works on it without the lock and pops it
 * only afterwards. One condition variable serves both sides: new work or stopping wakes the
 * worker, a popped entry wakes the waiters.
 */
#include "SerialQueue.h"

namespace {
thread_local SerialQueue* t_currentQueue = nullptr;
}

SerialQueue::SerialQueue()
    : m_worker([this] { run(); })
{
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The worker still passes through the whole deque: it pops cancelled entries unrun and
        // leaves its loop only once the deque is empty, so join() waits at most for the running
        // one.
        for (auto& op : m_operations)
            op->cancelled = true;
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void SerialQueue::addOperation(std::function<void()> operation)
{
    auto op = std::make_shared<Operation>();
    op->work = std::move(operation);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_operations.push_back(std::move(op));
    }
    m_changed.notify_all();
}

void SerialQueue::cancelAllOperations()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& op : m_operations)
        op->cancelled = true;
}

void SerialQueue::waitUntilAllOperationsAreFinished()
{
    // The running entry stays in the deque until its work returns, so the worker would wait for
    // itself forever.
    if (t_currentQueue == this)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_operations.empty(); });
}

size_t SerialQueue::operationCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_operations.size();
}

bool SerialQueue::isFirstOperationCancelled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_operations.empty() && m_operations.front()->cancelled;
}

SerialQueue* SerialQueue::currentQueue()
{
    return t_currentQueue;
}

void SerialQueue::run()
{
    t_currentQueue = this;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_operations.empty(); });
        if (m_operations.empty()) {
            if (m_stopping)
                break;
            continue;
        }
        std::shared_ptr<Operation> op = m_operations.front();
        if (!op->cancelled) {
            m_running = true;
            // Unlocked, the work itself may add, cancel or query operations.
            lock.unlock();
            op->work();
            lock.lock();
            m_running = false;
        }
        m_operations.pop_front();
        m_changed.notify_all();
    }
    t_currentQueue = nullptr;
}
