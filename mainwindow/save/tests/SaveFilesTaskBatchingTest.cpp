// How a save task feeds its pool: the batches it makes from the job size,
// the global pool's size and activity and the machine's thread count, and
// when it merges the rest of the job into one batch. Every destination is
// empty here, so no step reaches the engine and the whole job settles
// inside start().
#include "SaveFilesTask.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sched.h>

#include <QThreadPool>

namespace {

class ScriptedTask : public SaveFilesTask {
public:
    using SaveFilesTask::SaveFilesTask;

    QString getDestinationPath(SharedVxmImage, int index) const override
    {
        asked.push_back(index);
        return QString();
    }
    QSharedPointer<VXMRAWParams> getRawParams(SharedVxmImage) const override { return {}; }
    VXMSaveSettings getVxmSaveSettings() const override { return VXMSaveSettings {}; }
    VXMImageTransfer* getWatermark() override { return nullptr; }

    mutable std::vector<int> asked;
};

// Sets the global pool busy or idle at each batch decision: decision 0 is
// the one start makes, decision k the one after batch k (the task logs
// "threads AFTER batch" just before it reads the pool).
struct DecisionScript {
    static DecisionScript* current;
    QThreadPool* pool = nullptr;
    std::vector<bool> busy; // per decision; the last value holds afterwards
    int decision = 0;
    int rampUpLines = 0;
    bool reserved = false;
    QtMessageHandler previous = nullptr;

    void apply()
    {
        const bool want = busy.empty() ? false : busy[std::min<size_t>(decision, busy.size() - 1)];
        if (want && !reserved)
            pool->reserveThread();
        if (!want && reserved)
            pool->releaseThread();
        reserved = want;
    }

    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (message.startsWith(QLatin1String("threads AFTER batch"))) {
            ++current->decision;
            current->apply();
        } else if (message == QLatin1String("threads rampUpDone")) {
            ++current->rampUpLines;
        }
    }
};
DecisionScript* DecisionScript::current = nullptr;

struct BatchCase {
    const char* name;
    int images;
    int globalThreads; // B is half of it
    int idealThreads;
    std::vector<bool> busy;
    std::vector<int> batches;
    int rampUpLines;
    int poolThreads;
};

std::vector<int> repeat(int count, int size, std::vector<int> tail = {})
{
    std::vector<int> out(count, size);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

} // namespace

TEST(SaveFilesTaskBatching, BatchesFollowTheGlobalPoolAndTheMachine)
{
    const std::vector<BatchCase> cases = {
        { "100 images, global pool always busy", 100, 8, 8, { true }, repeat(10, 4, { 60 }), 0, 4 },
        { "100 images, idle at the third and fourth decision", 100, 8, 8, { true, true, false },
            { 4, 4, 4, 88 }, 1, 4 },
        { "100 images, idle at start", 100, 8, 8, { false }, { 100 }, 1, 4 },
        { "30 images", 30, 8, 8, { true }, repeat(7, 4, { 2 }), 0, 4 },
        { "6 images", 6, 8, 8, { true }, { 6 }, 0, 4 },
        { "4 ideal threads, idle", 10, 8, 4, { false }, { 4, 4, 2 }, 0, 4 },
        { "one global thread: B = 0", 9, 1, 8, { true }, { 9 }, 0, 4 },
        { "7 images, 10 B not below n", 7, 8, 12, { true }, { 4, 3 }, 0, 6 },
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        QThreadPool global;
        global.setMaxThreadCount(c.globalThreads);
        QList<SharedVxmImage> images;
        for (int i = 0; i < c.images; ++i)
            images.append(SharedVxmImage(new VxmImage(QStringLiteral("/nowhere/%1.jpg").arg(i))));
        QSharedPointer<ScriptedTask> task(new ScriptedTask(images, false, &global, c.idealThreads),
            &QObject::deleteLater);

        int started = 0;
        int startedWith = -1;
        int finished = 0;
        int failed = -1;
        QObject::connect(task.data(), &SaveFilesTask::saveStarted, [&](int n) {
            ++started;
            startedWith = n;
        });
        QObject::connect(task.data(), &SaveFilesTask::saveFinished,
            [&](QList<SharedVxmImage> saved, QList<QString> paths, int failedCount) {
                ++finished;
                failed = failedCount;
                EXPECT_TRUE(saved.isEmpty());
                EXPECT_TRUE(paths.isEmpty());
            });

        DecisionScript script;
        script.pool = &global;
        script.busy = c.busy;
        DecisionScript::current = &script;
        script.apply();
        script.previous = qInstallMessageHandler(&DecisionScript::handler);
        task->start();
        qInstallMessageHandler(script.previous);
        if (script.reserved)
            global.releaseThread();

        const QList<int> sizes = task->startedBatchSizes();
        EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.end()), c.batches);
        EXPECT_EQ(script.rampUpLines, c.rampUpLines);
        EXPECT_EQ(task->poolThreadCount(), c.poolThreads);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(startedWith, c.images);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(failed, c.images); // every empty destination is a failure
        std::vector<int> order(c.images);
        for (int i = 0; i < c.images; ++i)
            order[i] = i;
        EXPECT_EQ(task->asked, order);
    }
}

TEST(SaveFilesTaskBatching, AnEmptyListEmitsNothing)
{
    QThreadPool global;
    QSharedPointer<ScriptedTask> task(new ScriptedTask({}, true, &global, 8), &QObject::deleteLater);
    int signals_ = 0;
    QObject::connect(task.data(), &SaveFilesTask::saveStarted, [&](int) { ++signals_; });
    QObject::connect(task.data(), &SaveFilesTask::saveFinished,
        [&](QList<SharedVxmImage>, QList<QString>, int) { ++signals_; });
    task->start();
    EXPECT_EQ(signals_, 0);
    EXPECT_TRUE(task->asked.empty());
    EXPECT_EQ(task->poolThreadCount(), 0);
}

// A process held to a few processors (taskset, a container's CPU set)
// gets a pool for those, not for every processor of the machine.
TEST(SaveFilesTaskBatching, ThePoolFollowsTheProcessorsTheProcessMayUse)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    // Below five processors all of them, otherwise half: each count the
    // machine has is tried.
    struct Case {
        int processors;
        int poolThreads;
    };
    std::vector<Case> cases;
    for (const Case& c : { Case { 1, 1 }, Case { 2, 2 }, Case { 3, 3 }, Case { 4, 4 }, Case { 5, 2 }, Case { 6, 3 },
             Case { 8, 4 } })
        if (c.processors <= CPU_COUNT(&before))
            cases.push_back(c);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processors);
        cpu_set_t few;
        CPU_ZERO(&few);
        for (int cpu = 0, chosen = 0; cpu < CPU_SETSIZE && chosen < c.processors; ++cpu)
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &few);
                ++chosen;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof(few), &few), 0);
        EXPECT_EQ(SaveFilesTask::processorCount(), c.processors);
        QThreadPool global;
        global.setMaxThreadCount(8);
        QSharedPointer<ScriptedTask> task(
            new ScriptedTask({ SharedVxmImage(new VxmImage(QStringLiteral("/nowhere/0.jpg"))) }, false, &global),
            &QObject::deleteLater);
        task->start();
        EXPECT_EQ(task->poolThreadCount(), c.poolThreads);
        ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
    }
}
