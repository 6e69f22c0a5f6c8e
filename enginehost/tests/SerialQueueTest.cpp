/*
 * Drives a SerialQueue from the test thread and checks what its operations observe. Each test
 * queues lambdas that capture locals by reference, then waits for the queue to drain before
 * reading those locals or letting them go. The tests cover ordering, cancellation, and a wait made
 * from inside an operation.
 */
#include "SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(SerialQueue, RunsOperationsOneAtATimeInOrder)
{
    SerialQueue queue;
    std::vector<int> order;
    std::atomic<int> running { 0 };
    bool overlapped = false;
    for (int i = 0; i < 20; ++i)
        queue.addOperation([&, i] {
            // A nonzero previous value means another operation is still between its increment and
            // decrement; the sleep below widens that window.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            EXPECT_EQ(SerialQueue::currentQueue(), &queue);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            order.push_back(i);
            running.fetch_sub(1);
        });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(queue.operationCount(), 0u);
    EXPECT_EQ(SerialQueue::currentQueue(), nullptr);
}

TEST(SerialQueue, CancelSkipsQueuedOperationsAndFlagsTheRunningOne)
{
    SerialQueue queue;
    std::atomic<bool> started { false };
    std::atomic<bool> sawCancel { false };
    std::atomic<int> laterRuns { 0 };
    queue.addOperation([&] {
        started = true;
        // The limit of 2000 one-millisecond sleeps lets a missed cancel fail the test instead of
        // hanging it.
        for (int i = 0; i < 2000 && !queue.isFirstOperationCancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawCancel = queue.isFirstOperationCancelled();
    });
    for (int i = 0; i < 5; ++i)
        queue.addOperation([&] { ++laterRuns; });
    // Cancelling before the first operation starts could skip it, leaving sawCancel false.
    while (!started)
        std::this_thread::yield();
    // One running operation plus five queued ones.
    EXPECT_EQ(queue.operationCount(), 6u);
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(laterRuns, 0);
    // Cancelling must not stop operations added later.
    queue.addOperation([&] { ++laterRuns; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(laterRuns, 1);
}

TEST(SerialQueue, WaitingFromItsOwnWorkerDoesNotBlock)
{
    SerialQueue queue;
    bool done = false;
    queue.addOperation([&] {
        // The operation waiting here is itself unfinished, so an ordinary wait would never end.
        queue.waitUntilAllOperationsAreFinished();
        done = true;
    });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(done);
}
