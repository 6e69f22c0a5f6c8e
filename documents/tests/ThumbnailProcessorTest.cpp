// The thumbnail renderer over test doubles of the engine host: the private
// copy of each start is a bridge to a scripted engine host that can fail
// chosen jobs and hold a correction until the test lets it go.
#include "ThumbnailProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include "Environment.h"
#include "FakeEngineHost.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"

namespace {

// The layer-0 member that tells the jobs apart; the correction leaves it.
int32_t& marker(QVXMParams& stack)
{
    return stack.params[0].iOutLUTstrength;
}

// An engine host whose corrected preview is a plain picture with every
// sample equal to the job's marker. Safe for one worker and the GUI thread.
class ScriptedEngineHost : public FakeEngineHost {
public:
    ScriptedEngineHost() { original = Picture::pattern(12, 8, 3); }

    std::set<int> failingMarkers; // ApplyCorrection fails
    std::set<int> blankMarkers; // the corrected preview goes missing
    std::atomic<bool> holdCorrections { false };
    std::atomic<bool> holdLoads { false }; // loads wait for loadGate
    QSemaphore loadGate;
    QSemaphore entered; // one permit per correction that started
    QSemaphore gate; // one permit lets one held correction go on

    std::vector<int> appliedMarkers() const
    {
        QMutexLocker lock(&m_mutex);
        return m_applied;
    }
    int applyCount() const { return int(appliedMarkers().size()); }
    int loads() const
    {
        QMutexLocker lock(&m_mutex);
        return loadCalls;
    }
    int mostAtOnce() const { return m_mostAtOnce; }

    int LoadImageFromPath(const char* path, VXMParamsStack* stack, int previewSize, float* scaling, void* rawLib,
        VXMRAWParams* raw, IVXMAIEngine* engine) override
    {
        if (holdLoads)
            loadGate.acquire();
        QMutexLocker lock(&m_mutex);
        return FakeEngineHost::LoadImageFromPath(path, stack, previewSize, scaling, rawLib, raw, engine);
    }

    int GetImage(VXMImageTransfer* out, bool useOriginal, bool fullSize) override
    {
        QMutexLocker lock(&m_mutex);
        return FakeEngineHost::GetImage(out, useOriginal, fullSize);
    }

    int ApplyCorrection(VXMParamsStack* stack, VXMDetector* detector, bool needFullSize) override
    {
        const int now = ++m_inCorrection;
        m_mostAtOnce = std::max(m_mostAtOnce.load(), now);
        entered.release();
        if (holdCorrections)
            gate.acquire();
        const int value = stack->params[0].iOutLUTstrength;
        QMutexLocker lock(&m_mutex);
        FakeEngineHost::ApplyCorrection(stack, detector, needFullSize);
        m_applied.push_back(value);
        --m_inCorrection;
        if (failingMarkers.count(value))
            return -1;
        if (blankMarkers.count(value)) {
            corrected = Picture();
            return 0;
        }
        corrected = Picture::pattern(4, 3, 3);
        std::fill(corrected.pixels.begin(), corrected.pixels.end(), uint8_t(value));
        return 0;
    }

private:
    mutable QMutex m_mutex;
    std::vector<int> m_applied;
    std::atomic<int> m_inCorrection { 0 };
    std::atomic<int> m_mostAtOnce { 0 };
};

// A processor whose private copies are bridges to the given engine hosts:
// the first start's copy to the first host, later ones to the next (the
// last host serves the rest).
class ProcessorOnDoubles : public ThumbnailProcessor {
public:
    explicit ProcessorOnDoubles(std::vector<ScriptedEngineHost*> hosts, QVXMPlatform* source = nullptr)
        : ThumbnailProcessor(source)
        , m_hosts(std::move(hosts))
    {
    }

    mutable std::atomic<int> copies { 0 };
    mutable std::vector<QPointer<QVXMPlatform>> made;

protected:
    QVXMPlatform* makePlatformCopy() const override
    {
        const size_t index = std::min<size_t>(size_t(copies++), m_hosts.size() - 1);
        auto* copy = new QVXMPlatform(m_hosts[index], true);
        made.push_back(copy);
        return copy;
    }

private:
    std::vector<ScriptedEngineHost*> m_hosts;
};

struct Delivery {
    QVariant uid;
    QImage thumbnail;
    QString filePath;
    bool loadingIndicator = true;
    bool onGuiThread = false;
};

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void flushEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ThumbnailInfo job(int value)
{
    auto stack = QSharedPointer<QVXMParams>::create(4);
    marker(*stack) = value;
    return ThumbnailInfo { QVariant(value), stack };
}

QList<ThumbnailInfo> jobs(std::initializer_list<int> values)
{
    QList<ThumbnailInfo> list;
    for (const int value : values)
        list.append(job(value));
    return list;
}

class ThumbnailProcessorTest : public ::testing::Test {
protected:
    // A held correction occupies one pool thread while the others load and
    // render.
    void SetUp() override
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(std::max(4, pool->maxThreadCount()));
    }
    void TearDown() override
    {
        releaseHeld();
        m_processor.reset();
        QThreadPool::globalInstance()->waitForDone();
        flushEvents();
        Environment::setIsPhotoshopPlugin(false);
    }

    // A processor over the hosts (m_host when none are given) whose
    // imageLoaded receiver answers m_requested and whose results land in
    // m_delivered.
    ProcessorOnDoubles* makeProcessor(std::vector<ScriptedEngineHost*> hosts = {}, QVXMPlatform* source = nullptr)
    {
        if (hosts.empty())
            hosts.push_back(&m_host);
        auto* processor = new ProcessorOnDoubles(std::move(hosts), source);
        m_processor = QSharedPointer<ThumbnailProcessor>(processor, &QObject::deleteLater);
        QObject::connect(processor, &ThumbnailProcessor::imageLoaded, [this]() {
            ++m_requests;
            return m_requested;
        });
        QObject::connect(processor, &ThumbnailProcessor::setThumbnailAsync, &m_receiver,
            [this](QVariant uid, QImage thumbnail, QString filePath, bool loadingIndicator) {
                m_delivered.push_back(Delivery { uid, thumbnail, filePath, loadingIndicator,
                    QThread::currentThread() == QCoreApplication::instance()->thread() });
            });
        return processor;
    }

    bool waitForDeliveries(size_t count)
    {
        return spinUntil([&] { return m_delivered.size() >= count; });
    }

    std::vector<int> deliveredUids() const
    {
        std::vector<int> uids;
        for (const Delivery& d : m_delivered)
            uids.push_back(d.uid.toInt());
        return uids;
    }

    void releaseHeld()
    {
        for (ScriptedEngineHost* host : { &m_host, &m_second }) {
            host->holdCorrections = false;
            host->gate.release(100);
            host->holdLoads = false;
            host->loadGate.release(100);
        }
    }

    ScriptedEngineHost m_host;
    ScriptedEngineHost m_second; // for a second start
    QSharedPointer<ThumbnailProcessor> m_processor;
    QObject m_receiver;
    QList<ThumbnailInfo> m_requested;
    int m_requests = 0;
    std::vector<Delivery> m_delivered;
};

TEST_F(ThumbnailProcessorTest, RendersTheRequestedJobsInOrderAndDeliversThemOnTheGuiThread)
{
    m_requested = jobs({ 10, 20, 30 });
    // Automatic skin tone is resolved, and switched off, in the stack a
    // correction is given: the requester's stack must keep it.
    m_requested[1].params->params[0].bSkintoneAuto = true;
    m_requested[1].params->params[0].iSkintoneStrengthLut = 40;

    ProcessorOnDoubles* processor = makeProcessor();
    processor->start(QStringLiteral("/photos/beach.jpg"));
    ASSERT_TRUE(waitForDeliveries(3));

    EXPECT_EQ(m_requests, 1);
    EXPECT_EQ(processor->copies, 1);
    EXPECT_EQ(m_host.loadedPath, "/photos/beach.jpg");
    EXPECT_EQ(m_host.loadedPreviewSize, 1200);
    EXPECT_EQ(deliveredUids(), (std::vector<int> { 10, 20, 30 }));
    EXPECT_EQ(m_host.appliedMarkers(), (std::vector<int> { 10, 20, 30 }));
    EXPECT_EQ(m_host.mostAtOnce(), 1);
    EXPECT_FALSE(m_host.applyFullSize);
    for (const Delivery& d : m_delivered) {
        SCOPED_TRACE(d.uid.toInt());
        EXPECT_TRUE(d.onGuiThread);
        EXPECT_FALSE(d.loadingIndicator);
        EXPECT_EQ(d.filePath, QStringLiteral("/photos/beach.jpg"));
        ASSERT_EQ(d.thumbnail.size(), QSize(4, 3));
        EXPECT_EQ(qRed(d.thumbnail.pixel(2, 1)), d.uid.toInt());
    }

    EXPECT_TRUE(m_requested[1].params->params[0].bSkintoneAuto);
    EXPECT_EQ(m_requested[1].params->params[0].iSkintoneStrengthLut, 40);

    const QImage original = processor->originalThumbnail();
    ASSERT_EQ(original.size(), QSize(12, 8));
    EXPECT_EQ(qGreen(original.pixel(3, 2)), m_host.original.sample(3, 2, 1));
    EXPECT_EQ(processor->thumbnailFilePath(), QStringLiteral("/photos/beach.jpg"));
}

TEST_F(ThumbnailProcessorTest, ASourceThatDoesNotLoadRequestsNoJobs)
{
    struct Case {
        const char* name;
        int loadStatus;
        bool hasOriginal;
    };
    const Case cases[] = {
        { "load fails", -1, true },
        { "no original preview", 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEngineHost host;
        host.loadStatus = c.loadStatus;
        if (!c.hasOriginal)
            host.original = FakeEngineHost::Picture();
        m_requested = jobs({ 1 });
        m_requests = 0;
        ProcessorOnDoubles* processor = makeProcessor({ &host });
        processor->start(QStringLiteral("/photos/broken.jpg"));
        ASSERT_TRUE(spinUntil([&] { return host.loads() == 1; }));
        QThreadPool::globalInstance()->waitForDone();
        flushEvents();
        flushEvents();

        EXPECT_EQ(m_requests, 0);
        EXPECT_TRUE(processor->originalThumbnail().isNull());
        EXPECT_EQ(host.applyCount(), 0);
        m_processor.reset();
        flushEvents();
    }
    EXPECT_TRUE(m_delivered.empty());
}

TEST_F(ThumbnailProcessorTest, AnEmptyPathRendersTheImageTheCopyTookFromTheSource)
{
    m_requested = jobs({ 7 });
    ProcessorOnDoubles* processor = makeProcessor();
    processor->start(QString());
    ASSERT_TRUE(waitForDeliveries(1));

    EXPECT_EQ(m_host.loads(), 0);
    EXPECT_EQ(m_requests, 1);
    EXPECT_EQ(processor->originalThumbnail().size(), QSize(12, 8));
    EXPECT_EQ(m_delivered[0].filePath, QString());
    EXPECT_EQ(qBlue(m_delivered[0].thumbnail.pixel(0, 0)), 7);
}

TEST_F(ThumbnailProcessorTest, InThePluginTheOriginalStaysNullAndTheJobsRender)
{
    Environment::setIsPhotoshopPlugin(true);
    m_requested = jobs({ 5, 6 });
    ProcessorOnDoubles* processor = makeProcessor();
    processor->start(QString());
    ASSERT_TRUE(waitForDeliveries(2));

    EXPECT_TRUE(processor->originalThumbnail().isNull());
    EXPECT_EQ(deliveredUids(), (std::vector<int> { 5, 6 }));
    EXPECT_FALSE(m_delivered[1].thumbnail.isNull());
}

TEST_F(ThumbnailProcessorTest, AJobThatCannotBeRenderedIsDeliveredAsANullImage)
{
    m_host.failingMarkers = { 2 };
    m_host.blankMarkers = { 4 };
    m_requested = jobs({ 1, 2, 3, 4, 5 });
    m_requested[2].params.reset(); // no stack at all
    ProcessorOnDoubles* processor = makeProcessor();
    processor->start(QStringLiteral("/photos/a.jpg"));
    ASSERT_TRUE(waitForDeliveries(5));

    EXPECT_EQ(deliveredUids(), (std::vector<int> { 1, 2, 3, 4, 5 }));
    // A failed correction leaves job 1's image in the engine: it must not
    // be delivered as job 2's thumbnail.
    EXPECT_FALSE(m_delivered[0].thumbnail.isNull());
    EXPECT_TRUE(m_delivered[1].thumbnail.isNull());
    EXPECT_TRUE(m_delivered[2].thumbnail.isNull());
    EXPECT_TRUE(m_delivered[3].thumbnail.isNull());
    EXPECT_EQ(qRed(m_delivered[4].thumbnail.pixel(0, 0)), 5);
    EXPECT_EQ(m_host.appliedMarkers(), (std::vector<int> { 1, 2, 4, 5 }));
}

TEST_F(ThumbnailProcessorTest, JobsEnqueuedWhileAWorkerRunsJoinItsQueue)
{
    m_host.holdCorrections = true;
    m_requested = jobs({ 1 });
    ProcessorOnDoubles* processor = makeProcessor();
    processor->start(QStringLiteral("/photos/a.jpg"));
    ASSERT_TRUE(spinUntil([&] { return m_host.entered.available() >= 1; }));

    processor->enqueue(jobs({ 2, 3 }));
    releaseHeld();
    ASSERT_TRUE(waitForDeliveries(3));
    EXPECT_EQ(deliveredUids(), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(m_host.mostAtOnce(), 1);

    // The worker has ended with the queue empty; the next jobs start a new
    // one on the same copy.
    QThreadPool::globalInstance()->waitForDone();
    processor->enqueue(jobs({ 4 }));
    ASSERT_TRUE(waitForDeliveries(4));
    EXPECT_EQ(m_delivered[3].uid.toInt(), 4);
    EXPECT_EQ(m_delivered[3].filePath, QStringLiteral("/photos/a.jpg"));
    EXPECT_EQ(processor->copies, 1);
    EXPECT_EQ(m_host.loads(), 1);
}

TEST_F(ThumbnailProcessorTest, StopWithWaitReturnsOnceTheJobInHandIsDone)
{
    m_host.holdCorrections = true;
    m_requested = jobs({ 1, 2, 3 });
    ProcessorOnDoubles* processor = makeProcessor();
    processor->start(QStringLiteral("/photos/a.jpg"));
    ASSERT_TRUE(spinUntil([&] { return m_host.entered.available() >= 1; }));

    processor->stop(false); // the flag is set before the held job may go on
    std::thread release([this] {
        QThread::msleep(30);
        releaseHeld();
    });
    processor->stop(true);
    // The worker emitted job 1 before it ended; nothing else was taken.
    EXPECT_EQ(m_host.appliedMarkers(), (std::vector<int> { 1 }));
    release.join();
    flushEvents();
    EXPECT_EQ(deliveredUids(), (std::vector<int> { 1 }));

    // Jobs for a stopped processor wait: its worker ends without rendering.
    processor->enqueue(jobs({ 4 }));
    QThreadPool::globalInstance()->waitForDone();
    flushEvents();
    EXPECT_EQ(m_host.applyCount(), 1);

    // The next start empties the queue; only what the new request asks is
    // rendered.
    m_requested = jobs({ 5 });
    processor->start(QStringLiteral("/photos/b.jpg"));
    ASSERT_TRUE(waitForDeliveries(2));
    QThreadPool::globalInstance()->waitForDone();
    flushEvents();
    EXPECT_EQ(deliveredUids(), (std::vector<int> { 1, 5 }));
    EXPECT_EQ(m_delivered[1].filePath, QStringLiteral("/photos/b.jpg"));
}

TEST_F(ThumbnailProcessorTest, JobsEnqueuedBeforeTheFirstStartDoNotBlockLaterRendering)
{
    ProcessorOnDoubles* processor = makeProcessor();
    processor->enqueue(jobs({ 1, 2 }));
    QThreadPool::globalInstance()->waitForDone();
    flushEvents();
    EXPECT_EQ(m_host.applyCount(), 0);
    EXPECT_EQ(processor->copies, 0);

    m_requested = jobs({ 3 });
    processor->start(QStringLiteral("/photos/a.jpg"));
    ASSERT_TRUE(waitForDeliveries(1));
    QThreadPool::globalInstance()->waitForDone();
    flushEvents();
    EXPECT_EQ(deliveredUids(), (std::vector<int> { 3 }));
}

TEST_F(ThumbnailProcessorTest, ADestroyedProcessorDeliversNothingMoreAndReleasesItsCopy)
{
    m_host.holdCorrections = true;
    m_requested = jobs({ 1, 2 });
    ProcessorOnDoubles* processor = makeProcessor();
    processor->start(QStringLiteral("/photos/a.jpg"));
    ASSERT_TRUE(spinUntil([&] { return m_host.entered.available() >= 1; }));
    const QPointer<QVXMPlatform> copy = processor->made.at(0);

    QPointer<QObject> alive(processor);
    m_processor.reset();
    ASSERT_TRUE(spinUntil([&] { return alive.isNull(); })); // deleted without waiting for the worker
    EXPECT_FALSE(copy.isNull()); // the worker still holds it

    releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return copy.isNull(); }));
    flushEvents();
    EXPECT_TRUE(m_delivered.empty());
    EXPECT_EQ(m_host.appliedMarkers(), (std::vector<int> { 1 }));
}

TEST_F(ThumbnailProcessorTest, AStartWhileAWorkerRendersGivesTheNewJobsToTheNewImage)
{
    ScriptedEngineHost& second = m_second;
    m_host.holdCorrections = true;
    second.holdCorrections = true;
    m_requested = jobs({ 1, 2 });
    ProcessorOnDoubles* processor = makeProcessor({ &m_host, &second });
    processor->start(QStringLiteral("/photos/a.jpg"));
    ASSERT_TRUE(spinUntil([&] { return m_host.entered.available() >= 1; }));

    // Both workers hold a job: 1 of the first image, 3 of the second.
    m_requested = jobs({ 3, 4 });
    processor->start(QStringLiteral("/photos/b.jpg"));
    ASSERT_TRUE(spinUntil([&] { return second.entered.available() >= 1; }));

    // The first worker finishes its job and ends, leaving job 4 alone.
    m_host.holdCorrections = false;
    m_host.gate.release();
    ASSERT_TRUE(waitForDeliveries(1));
    ASSERT_TRUE(spinUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 1; }));
    releaseHeld();
    ASSERT_TRUE(waitForDeliveries(3));
    QThreadPool::globalInstance()->waitForDone();
    flushEvents();

    // The first image's job in hand still arrives under its own path; its
    // waiting job was dropped, and the new jobs render on the new copy.
    ASSERT_EQ(m_delivered.size(), 3u);
    EXPECT_EQ(m_host.appliedMarkers(), (std::vector<int> { 1 }));
    EXPECT_EQ(second.appliedMarkers(), (std::vector<int> { 3, 4 }));
    for (const Delivery& d : m_delivered) {
        SCOPED_TRACE(d.uid.toInt());
        EXPECT_EQ(d.filePath, d.uid.toInt() == 1 ? QStringLiteral("/photos/a.jpg") : QStringLiteral("/photos/b.jpg"));
    }
    EXPECT_EQ(m_requests, 2);
}

TEST_F(ThumbnailProcessorTest, ALoadThatEndsAfterALaterStartIsIgnored)
{
    m_host.holdLoads = true;
    m_second.original = FakeEngineHost::Picture::pattern(10, 6, 3);
    m_requested = jobs({ 1 });
    ProcessorOnDoubles* processor = makeProcessor({ &m_host, &m_second });
    processor->start(QStringLiteral("/photos/a.jpg"));
    processor->start(QStringLiteral("/photos/b.jpg"));
    ASSERT_TRUE(waitForDeliveries(1));

    m_host.holdLoads = false;
    m_host.loadGate.release();
    ASSERT_TRUE(spinUntil([&] { return m_host.loads() == 1; }));
    QThreadPool::globalInstance()->waitForDone();
    flushEvents();
    flushEvents();

    EXPECT_EQ(m_requests, 1);
    EXPECT_EQ(processor->originalThumbnail().size(), QSize(10, 6));
    ASSERT_EQ(m_delivered.size(), 1u);
    EXPECT_EQ(m_delivered[0].filePath, QStringLiteral("/photos/b.jpg"));
}

} // namespace
