#pragma once
// A flag shared by every copy of a token, false until cancelled. A pool
// task whose token is set before it starts ends cancelled without running;
// a running task stops only if it polls its own copy. Safe to set and read
// from any thread.

#include <atomic>
#include <memory>

class CancellationToken {
public:
    CancellationToken()
        : m_cancelled(std::make_shared<std::atomic<bool>>(false))
    {
    }

    void cancel() { m_cancelled->store(true, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
