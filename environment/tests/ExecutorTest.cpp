/*
 * Checks that Executor runs callables on a thread pool by priority and honours cancellation, and
 * that AsyncTaskManager can stop a task by its text id. Tests that need a task to be still waiting
 * use BusyPool: they queue work behind its blocker, act on it, release the thread, wait for the
 * pool and then check. Tasks hold locals by reference, so the pool must be drained before those
 * locals go away.
 */
#include "AsyncTaskManager.h"
#include "Executor.h"

#include <QImage>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QVector>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// A one-thread pool whose thread is held by a blocking task until
// release(), so that tasks queued meanwhile have not started.
class BusyPool {
public:
    explicit BusyPool(QThreadPool* pool = nullptr)
        : m_pool(pool ? pool : &m_own)
    {
        m_previousMax = m_pool->maxThreadCount();
        // With a second thread, queued tasks could start while the blocker still holds the first.
        m_pool->setMaxThreadCount(1);
        m_blocker = Executor::run(m_pool, 1000000, [this] {
            m_started.release();
            m_gate.acquire();
        });
        // Waits until the blocker is really running, so the thread is known to be taken when the
        // constructor returns.
        m_started.acquire();
    }
    ~BusyPool()
    {
        // The gate must open first, or waitForDone would never return. The thread count is
        // restored last, which matters when the global pool was passed in.
        release();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_previousMax);
    }

    QThreadPool* pool() { return m_pool; }
    void release()
    {
        // Tests call this and the destructor calls it again; the flag makes the second call do
        // nothing.
        if (!m_released) {
            m_released = true;
            m_gate.release();
            m_blocker.waitForFinished();
        }
    }

private:
    QThreadPool m_own;
    QThreadPool* m_pool;
    int m_previousMax = 0;
    QSemaphore m_started;
    QSemaphore m_gate;
    QFuture<void> m_blocker;
    bool m_released = false;
};

TEST(Executor, ResultArrivesOnceFromAnIdlePool)
{
    QFuture<int> f = Executor::run([] { return 42; });
    f.waitForFinished();
    EXPECT_TRUE(f.isFinished());
    EXPECT_FALSE(f.isCanceled());
    EXPECT_EQ(f.resultCount(), 1);
    EXPECT_EQ(f.result(), 42);

    QFuture<QVector<QImage>> images
        = Executor::run(220, [] { return QVector<QImage> { QImage(4, 3, QImage::Format_RGB32) }; });
    // result() itself blocks until the value is there, so no separate wait is needed.
    ASSERT_EQ(images.result().size(), 1);
    EXPECT_EQ(images.result().first().size(), QSize(4, 3));

    std::atomic<bool> ran { false };
    std::function<void()> job = [&ran] { ran = true; };
    QFuture<void> v = Executor::run(job);
    v.waitForFinished();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(v.isCanceled());
}

TEST(Executor, TokenSetBeforeTheStartCancelsTheTask)
{
    BusyPool busy;
    CancellationToken token;
    std::atomic<bool> called { false };
    QFuture<int> f = Executor::run<int>(busy.pool(), 0, token, [&called] {
        called = true;
        return 1;
    });
    // Cancelled while the blocker still holds the thread, so the function is skipped and the
    // future ends with no result.
    token.cancel();
    busy.release();
    busy.pool()->waitForDone();
    EXPECT_TRUE(f.isFinished());
    EXPECT_TRUE(f.isCanceled());
    EXPECT_EQ(f.resultCount(), 0);
    EXPECT_FALSE(called);
}

TEST(Executor, CancelledFutureNeverRunsItsFunction)
{
    BusyPool busy;
    std::atomic<bool> called { false };
    QFuture<void> f = Executor::run(busy.pool(), 0, [&called] { called = true; });
    // Here the future itself is cancelled; no token is involved.
    f.cancel();
    busy.release();
    busy.pool()->waitForDone();
    EXPECT_TRUE(f.isFinished());
    EXPECT_FALSE(called);
}

TEST(Executor, RunningTaskStopsWhenItPollsItsToken)
{
    CancellationToken token;
    QSemaphore started;
    // Declared after the semaphore so that it is destroyed first; its destructor waits for the
    // task that uses it.
    QThreadPool pool;
    // The token is captured by value, yet cancel() on the outer one is seen inside, so copies
    // share one state.
    QFuture<int> f = Executor::run(&pool, 0, token, [token, &started] {
        int rounds = 0;
        started.release();
        while (!token.isCancelled()) {
            ++rounds;
            QThread::usleep(100);
        }
        return rounds;
    });
    // Ensures that cancel() meets a running task, not a queued one.
    started.acquire();
    EXPECT_FALSE(f.isFinished());
    token.cancel();
    f.waitForFinished();
    EXPECT_FALSE(f.isCanceled()) << "a started task runs to its end";
    EXPECT_EQ(f.resultCount(), 1);
    // Zero is possible, when the cancel lands before the first poll.
    EXPECT_GE(f.result(), 0);
}

TEST(Executor, HigherPriorityStartsFirst)
{
    BusyPool busy;
    std::mutex mutex;
    std::vector<int> order;
    auto record = [&](int id) {
        return [&, id] {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(id);
        };
    };
    // Queued as 1, 220, 2000, 0, so neither first-in nor last-in order would give the expected
    // result.
    Executor::run(busy.pool(), 1, record(1));
    Executor::run(busy.pool(), 220, record(220));
    Executor::run(busy.pool(), 2000, record(2000));
    Executor::run(busy.pool(), 0, record(0));
    busy.release();
    busy.pool()->waitForDone();
    EXPECT_EQ(order, (std::vector<int> { 2000, 220, 1, 0 }));
}

TEST(Executor, WaitingThreadRunsAQueuedTaskItself)
{
    BusyPool busy;
    QThread* runner = nullptr;
    QFuture<int> f = Executor::run(busy.pool(), 0, [&runner] {
        runner = QThread::currentThread();
        return 7;
    });
    // The pool's only thread is blocked: without the task's pool and
    // runnable set, this wait would never end.
    f.waitForFinished();
    EXPECT_EQ(f.result(), 7);
    // The pool's thread is still blocked here, so the wait itself must have run the task on the
    // test's thread.
    EXPECT_EQ(runner, QThread::currentThread());
}

TEST(AsyncTaskManager, StartAndStopByTextId)
{
    AsyncTaskManager<int> manager;
    const QPair<QFuture<int>, QString> task = manager.startTask(0, [] { return 5; });
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}$")).match(task.second).hasMatch())
        << task.second.toStdString();
    EXPECT_EQ(task.first.result(), 5);

    EXPECT_FALSE(manager.stopTask(QStringLiteral("{unknown}")));
    // Stopping a finished task succeeds once and forgets the id, so the second call fails; the
    // result stays readable.
    EXPECT_TRUE(manager.stopTask(task.second)) << "the id stays known after the task finished";
    EXPECT_FALSE(manager.stopTask(task.second));
    EXPECT_EQ(task.first.result(), 5);
}

TEST(AsyncTaskManager, StoppedBeforeItStartsEndsCancelled)
{
    // startTask is given no pool, so the global one is blocked to keep both tasks queued.
    BusyPool busy(QThreadPool::globalInstance());
    AsyncTaskManager<int> manager;
    std::atomic<bool> called { false };
    const auto task = manager.startTask(0, [&called] {
        called = true;
        return 1;
    });
    // A second queued task shows that stopping one id leaves the others alone.
    const auto other = manager.startTask(0, [] { return 2; });
    EXPECT_TRUE(manager.stopTask(task.second));
    busy.release();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(task.first.isCanceled());
    EXPECT_FALSE(called);
    EXPECT_EQ(other.first.result(), 2);
}

} // namespace
