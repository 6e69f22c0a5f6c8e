#pragma once
// Runs a function as one task on a Qt thread pool and returns a future of
// its result. A task whose token is set, or whose future was cancelled,
// before the pool starts it reports cancelled and finished without calling
// the function; otherwise the function runs once and a non-void result is
// reported as the future's one result. A thread that waits on the future
// may run a task the pool has not started yet itself. Higher priorities
// start first.
//
// The function (any callable without arguments, or a std::function) must
// not be empty. The result type follows from it, or is given explicitly:
//     QFuture<int> f = Executor::run(220, [] { return 1; });
//     QFuture<int> g = Executor::run<int>(pool, 0, token, function);

#include "CancellationToken.h"

#include <QFuture>
#include <QFutureInterface>
#include <QRunnable>
#include <QThreadPool>

#include <functional>
#include <type_traits>
#include <utility>

namespace ExecutorDetail {

// Only Executor creates these.
template <typename T>
class ExecutorTaskBase : public QFutureInterface<T>, public QRunnable {
public:
    explicit ExecutorTaskBase(CancellationToken token)
        : m_token(std::move(token))
    {
        setAutoDelete(true);
    }

    void run() override
    {
        if (m_token.isCancelled())
            this->reportCanceled();
        else if (!this->isCanceled())
            runFunctor();
        this->reportFinished();
    }

protected:
    virtual void runFunctor() = 0;

private:
    CancellationToken m_token;
};

template <typename T>
class ExecutorTask : public ExecutorTaskBase<T> {
public:
    ExecutorTask(std::function<T()> function, CancellationToken token)
        : ExecutorTaskBase<T>(std::move(token))
        , m_function(std::move(function))
    {
    }

protected:
    void runFunctor() override { this->reportResult(m_function(), -1); }

private:
    std::function<T()> m_function;
};

template <>
class ExecutorTask<void> : public ExecutorTaskBase<void> {
public:
    ExecutorTask(std::function<void()> function, CancellationToken token)
        : ExecutorTaskBase<void>(std::move(token))
        , m_function(std::move(function))
    {
    }

protected:
    void runFunctor() override { m_function(); }

private:
    std::function<void()> m_function;
};

struct Deduce;

template <typename T, typename F>
using Result = std::conditional_t<std::is_same<T, Deduce>::value, std::invoke_result_t<std::decay_t<F>&>, T>;

} // namespace ExecutorDetail

class Executor {
public:
    Executor() = delete;

    // Global pool, priority 0, a new token.
    template <typename T = ExecutorDetail::Deduce, typename F>
    static QFuture<ExecutorDetail::Result<T, F>> run(F&& function)
    {
        return start<ExecutorDetail::Result<T, F>>(QThreadPool::globalInstance(), 0, CancellationToken(),
                                                   std::forward<F>(function));
    }

    // Global pool, a new token.
    template <typename T = ExecutorDetail::Deduce, typename F>
    static QFuture<ExecutorDetail::Result<T, F>> run(int priority, F&& function)
    {
        return start<ExecutorDetail::Result<T, F>>(QThreadPool::globalInstance(), priority, CancellationToken(),
                                                   std::forward<F>(function));
    }

    // Global pool.
    template <typename T = ExecutorDetail::Deduce, typename F>
    static QFuture<ExecutorDetail::Result<T, F>> run(int priority, CancellationToken token, F&& function)
    {
        return start<ExecutorDetail::Result<T, F>>(QThreadPool::globalInstance(), priority, std::move(token),
                                                   std::forward<F>(function));
    }

    // A new token.
    template <typename T = ExecutorDetail::Deduce, typename F>
    static QFuture<ExecutorDetail::Result<T, F>> run(QThreadPool* pool, int priority, F&& function)
    {
        return start<ExecutorDetail::Result<T, F>>(pool, priority, CancellationToken(), std::forward<F>(function));
    }

    template <typename T = ExecutorDetail::Deduce, typename F>
    static QFuture<ExecutorDetail::Result<T, F>> run(QThreadPool* pool, int priority, CancellationToken token,
                                                     F&& function)
    {
        return start<ExecutorDetail::Result<T, F>>(pool, priority, std::move(token), std::forward<F>(function));
    }

private:
    template <typename R>
    static QFuture<R> start(QThreadPool* pool, int priority, CancellationToken token, std::function<R()> function)
    {
        auto* task = new ExecutorDetail::ExecutorTask<R>(std::move(function), std::move(token));
        // Lets a thread that waits on the future run the task itself.
        task->setThreadPool(pool);
        task->setRunnable(task);
        QFuture<R> future = task->future();
        task->reportStarted();
        pool->start(task, priority);
        return future;
    }
};
