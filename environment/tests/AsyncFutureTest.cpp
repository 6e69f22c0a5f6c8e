/*
 * Builds chains of steps on futures and checks where, when and whether the steps run. A chain
 * starts at observe, grows by subscribe and ends in a plain future. Apart from the worker thread
 * test, the contexts live on the test thread, so nothing moves until waitFor or processEvents runs
 * its event loop. Deferred objects act as hand-operated sources that a test completes or cancels.
 */
#include "AsyncFuture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>

#include "Executor.h"

namespace {

// Polls until the future finishes or ms have passed, running the event loop meanwhile because the
// steps depend on it. It returns false on timeout, so callers wrap it in ASSERT_TRUE.
bool waitFor(const QFuture<void>& future, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One more pass delivers events that were queued as the future finished.
    QCoreApplication::processEvents();
    return true;
}

} // namespace

TEST(AsyncFuture, StepsRunOnTheContextThreadFromItsEventLoop)
{
    QObject context;
    QThread* ran = nullptr;
    int order = 0;
    // The value travels 20, then 21 in order, then 42 as the first step's result, which the second
    // step stores.
    const QFuture<int> work = Executor::run([] { return 20; });
    const QFuture<void> chain = AsyncFuture::observe(work)
                                    .subscribe(&context,
                                        [&](int value) {
                                            ran = QThread::currentThread();
                                            order = value + 1;
                                            return order * 2;
                                        })
                                    .subscribe(&context, [&](int doubled) { order = doubled; })
                                    .future();
    ASSERT_TRUE(waitFor(chain));
    EXPECT_EQ(ran, QThread::currentThread());
    EXPECT_EQ(order, 42);

    // Even an already finished future continues only from the event loop.
    bool called = false;
    const QFuture<void> later
        = AsyncFuture::observe(AsyncFuture::finished()).subscribe(&context, [&] { called = true; }).future();
    // No event loop has run since subscribe, so the step must still be pending.
    EXPECT_FALSE(called);
    ASSERT_TRUE(waitFor(later));
    EXPECT_TRUE(called);
}

TEST(AsyncFuture, AStepReturningAFutureHoldsTheChain)
{
    QObject context;
    AsyncFuture::Deferred<void> gate;
    bool after = false;
    const QFuture<void> chain = AsyncFuture::observe(AsyncFuture::finished())
                                    .subscribe(&context, [&] { return gate.future(); })
                                    .subscribe(&context, [&] { after = true; })
                                    .future();
    // These passes let the first step run and hand out the gate's future, so what holds the chain
    // afterwards is the open gate and not an idle loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(chain.isFinished());
    EXPECT_FALSE(after);
    gate.complete();
    ASSERT_TRUE(waitFor(chain));
    EXPECT_TRUE(after);
    EXPECT_FALSE(chain.isCanceled());
}

TEST(AsyncFuture, CancellationSkipsLaterStepsAndEndsTheChainCancelled)
{
    QObject context;
    AsyncFuture::Deferred<void> source;
    int steps = 0;
    bool cancelledSeen = false;
    const QFuture<void> chain = AsyncFuture::observe(source.future())
                                    .subscribe(
                                        &context, [&] { ++steps; }, [&] { cancelledSeen = true; })
                                    .subscribe(&context, [&] { ++steps; })
                                    .future();
    // The cancel handler of the first subscribe runs, while neither success step does.
    source.cancel();
    source.complete(); // the first outcome counts
    ASSERT_TRUE(waitFor(chain));
    EXPECT_TRUE(chain.isCanceled());
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(cancelledSeen);

    // A token set before the task starts cancels it the same way.
    CancellationToken token;
    token.cancel();
    const QFuture<int> stopped = Executor::run(0, token, [] { return 1; });
    const QFuture<void> after = AsyncFuture::observe(stopped).subscribe(&context, [&](int) { ++steps; }).future();
    ASSERT_TRUE(waitFor(after));
    EXPECT_TRUE(after.isCanceled());
    EXPECT_EQ(steps, 0);
}

TEST(AsyncFuture, ADestroyedContextDropsItsSteps)
{
    auto context = std::make_unique<QObject>();
    bool called = false;
    AsyncFuture::Deferred<void> source;
    const QFuture<void> chain
        = AsyncFuture::observe(source.future()).subscribe(context.get(), [&] { called = true; }).future();
    // The context goes before the source completes. The chain must still end, as cancelled, or
    // whoever waits on it would hang.
    context.reset();
    source.complete();
    ASSERT_TRUE(waitFor(chain));
    EXPECT_FALSE(called);
    EXPECT_TRUE(chain.isCanceled());
}

TEST(AsyncFuture, AllSettledWaitsForEveryInput)
{
    QObject context;
    AsyncFuture::Deferred<void> a, b;
    const QFuture<void> both = AsyncFuture::allSettled({ a.future(), b.future() }, &context).future();
    a.complete();
    QCoreApplication::processEvents();
    EXPECT_FALSE(both.isFinished());
    b.complete();
    ASSERT_TRUE(waitFor(both));
    EXPECT_FALSE(both.isCanceled());

    AsyncFuture::Deferred<void> c, d;
    const QFuture<void> mixed = AsyncFuture::allSettled({ c.future(), d.future() }, &context).future();
    // One cancelled input makes the combined future cancelled, but not before the other has ended.
    c.cancel();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(mixed.isFinished()); // settles only when d has ended too
    d.complete();
    ASSERT_TRUE(waitFor(mixed));
    EXPECT_TRUE(mixed.isCanceled());

    // With no inputs there is nothing to wait for, so the future is finished at once, without the
    // event loop.
    EXPECT_TRUE(AsyncFuture::allSettled({}, &context).future().isFinished());
}

TEST(AsyncFuture, ContextsOnOtherThreadsRunTheirStepsThere)
{
    QThread worker;
    worker.start();
    QObject context;
    context.moveToThread(&worker);
    // Written on the worker thread and read on this one, hence atomic.
    std::atomic<QThread*> ran { nullptr };
    QFuture<void> chain = AsyncFuture::observe(AsyncFuture::finished())
                              .subscribe(&context, [&] { ran = QThread::currentThread(); })
                              .future();
    // This blocks without running the test thread's event loop. It works because the only step
    // belongs to the worker's loop; a step with a context on this thread would never get its turn.
    chain.waitForFinished();
    EXPECT_EQ(ran.load(), &worker);
    worker.quit();
    worker.wait();
    context.moveToThread(QThread::currentThread());
}
