/*
 * Checks that forEachRowBand splits a range of rows into bands without gaps or overlaps, and that
 * nested and simultaneous calls return. The bands report their half-open ranges to a RowCounts,
 * whose counters are atomic because bands may run on different threads. The counts are read right
 * after the call returns, so it must not return before its last band is done.
 */
#include "RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts how often each row was handed out.
struct RowCounts {
    explicit RowCounts(int rows)
        : counts(size_t(rows))
    {
    }
    void add(int first, int end)
    {
        for (int y = first; y < end; ++y)
            counts[size_t(y)].fetch_add(1);
    }
    bool eachOnce() const
    {
        for (const std::atomic<int>& c : counts)
            if (c.load() != 1)
                return false;
        return true;
    }
    std::vector<std::atomic<int>> counts;
};

} // namespace

TEST(RowBands, EveryRowOnceForAnyCountOfRowsAndThreads)
{
    for (int rows : { 1, 2, 7, 64, 1000, 4001 })
        for (int threads : { 1, 2, 3, 8, 100 }) {
            RowCounts r(rows);
            forEachRowBand(rows, threads, [&](int first, int end) {
                EXPECT_LT(first, end);
                r.add(first, end);
            });
            EXPECT_TRUE(r.eachOnce()) << rows << " rows, " << threads << " threads";
        }
    int calls = 0;
    // Without rows the callback is not run at all, not even with an empty band.
    forEachRowBand(0, 8, [&](int, int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// Calls from several threads at once and from inside a band all finish
// with every row done.
TEST(RowBands, CallsAtOnceAndFromInsideABandFinish)
{
    constexpr int kCallers = 6;
    constexpr int kRows = 300;
    std::vector<std::thread> callers;
    // Chars and not bools, because vector<bool> packs neighbours into one byte and the threads
    // write their entries at the same time.
    std::vector<char> ok(kCallers, 0);
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&, c] {
            bool all = true;
            for (int round = 0; round < 20; ++round) {
                RowCounts outer(kRows);
                std::atomic<int> innerRows { 0 };
                forEachRowBand(kRows, 8, [&](int first, int end) {
                    outer.add(first, end);
                    RowCounts inner(40);
                    forEachRowBand(40, 4, [&](int f, int e) { inner.add(f, e); });
                    // A band adds its rows only if its inner call was complete, so the sum reaches
                    // 300 only when all inner calls were.
                    if (inner.eachOnce())
                        innerRows.fetch_add(end - first);
                });
                all = all && outer.eachOnce() && innerRows.load() == kRows;
            }
            ok[size_t(c)] = all;
        });
    for (std::thread& t : callers)
        t.join();
    for (int c = 0; c < kCallers; ++c)
        EXPECT_TRUE(ok[size_t(c)]) << "caller " << c;
}
