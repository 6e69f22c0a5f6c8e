// The looks model: lookups with a favourites group, the current look, the
// look rows' marks and the thumbnail pipeline on an engine-host double.
#include "LooksModel.h"

#include "FakeEngineHost.h"
#include "Look.h"
#include "LookGroup.h"
#include "ParamHelpers.h"
#include "QVXMPlatform.h"
#include "RecordEquality.h"
#include "ThumbnailProcessor.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Renders n as 32 lowercase hex digits padded with zeros, so 3 gives thirty-one zeros and a 3. The
// form has to match what stringFromGuid returns, because the tests compare the two as text.
QString guidText(int n)
{
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

Look* makeLook(const QString& name, int n)
{
    auto* look = new Look;
    look->setNames({ { "user", name } });
    look->setGuid(guidText(n));
    return look;
}

// The copy keeps the GUID of the original but is a separate object. A lookup by GUID therefore
// finds both rows, while a lookup by pointer tells them apart.
Look* copyInto(LookGroup* group, const Look* look)
{
    auto* copy = new Look(*look);
    group->appendLook(copy);
    return copy;
}

// Polls done and runs this thread's event loop between tries, since queued calls to objects of
// this thread are delivered only while events are processed. The condition is tested before the
// clock, so one that already holds succeeds even with a zero timeout.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// The model hands out the Look pointer under the role Qt::UserRole + 1. An invalid index yields an
// empty variant and so a null pointer.
Look* lookAt(const QModelIndex& index)
{
    return index.data(Qt::UserRole + 1).value<Look*>();
}

// Two look groups and a favourites group at the top holding a copy of Warm.
class LooksCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        film.appendLook(warm = makeLook("Warm", 1));
        film.appendLook(makeLook("Cold", 2));
        mono.appendLook(makeLook("Silver", 3));
        model.setGroups({ &mono, &film });
        // Attached before the favourites group goes in, so that the insertion's signals and row
        // counts are checked too. In Fatal mode an inconsistency ends the test program.
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        favoritesCopy = copyInto(&favorites, warm);
        // The rows are now favourites 0, Film 1 and Mono 2, although setGroups was given Mono
        // first. The row numbers in the tests below rely on this.
        model.insertGroup(&favorites, 0);
    }

    // Members are destroyed in reverse order: the tester goes before the model it watches, and the
    // model before the groups it points to. Keep the groups declared above the model.
    LookGroup film { QStringLiteral("Film"), nullptr };
    LookGroup mono { QStringLiteral("Mono"), nullptr };
    // Named like a look group: the favourites row at the top wins.
    LookGroup favorites { QStringLiteral("Film"), nullptr };
    Look* warm = nullptr;
    Look* favoritesCopy = nullptr;
    LooksModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(LooksCatalogue, Lookups)
{
    EXPECT_EQ(model.findGroup("Film").row(), 0);
    EXPECT_EQ(model.findGroup("Mono").row(), 2);
    // Group names are matched with their case.
    EXPECT_FALSE(model.findGroup("film").isValid());

    // Matches come in row order, so the favourites copy in row 0 precedes the original in row 1.
    const QList<QModelIndex> warmRows = model.indexForGuid(guidText(1));
    ASSERT_EQ(warmRows.size(), 2);
    EXPECT_EQ(lookAt(warmRows[0]), favoritesCopy);
    EXPECT_EQ(lookAt(warmRows[1]), warm);
    EXPECT_TRUE(model.indexForGuid(guidText(9)).isEmpty());

    // Both looks carry the same GUID, yet each leads to its own row: the match is on the object.
    EXPECT_EQ(model.indexForLook(warm), warmRows[1]);
    EXPECT_EQ(model.indexForLook(favoritesCopy), warmRows[0]);
    Look stranger;
    EXPECT_FALSE(model.indexForLook(&stranger).isValid());
    EXPECT_FALSE(model.indexForLook(nullptr).isValid());
}

TEST_F(LooksCatalogue, CurrentLookAndMarks)
{
    QSignalSpy current(&model, &LooksModel::currentLookChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex warmRow = model.indexForLook(warm);

    EXPECT_FALSE(model.currentLook().isValid());
    model.setCurrentLook(warmRow);
    model.setCurrentLook(warmRow);
    // Setting the same look again still emits the signal. setFavorite below differs: its repeated
    // call changes nothing and emits no dataChanged.
    EXPECT_EQ(current.count(), 2);
    EXPECT_EQ(model.currentLook(), warmRow);

    model.setFavorite(warmRow, true);
    model.setFavorite(warmRow, true);
    EXPECT_TRUE(warm->isFavorite());
    EXPECT_EQ(changed.count(), 1);
    model.setFavorite(warmRow, false);
    EXPECT_FALSE(warm->isFavorite());
    EXPECT_EQ(changed.count(), 2);

    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    model.setThumbnail(warmRow, image, true);
    // An image narrower than the tile is not enlarged.
    EXPECT_EQ(warm->thumbnail().size(), QSize(8, 6));
    EXPECT_TRUE(warm->loadingIndicator());
    EXPECT_EQ(changed.count(), 3);

    // Group rows and invalid indexes hold no look.
    changed.clear();
    for (const QModelIndex& index : { model.findGroup("Mono"), QModelIndex() }) {
        model.setFavorite(index, true);
        model.setThumbnail(index, image, false);
    }
    EXPECT_EQ(changed.count(), 0);

    // A large rendering is kept at the tile's width.
    QImage large(1200, 900, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    model.setThumbnail(warmRow, large, false);
    // The height follows the aspect ratio: 132 * 900 / 1200 = 99.
    EXPECT_EQ(warm->thumbnail().size(), QSize(132, 99));
    EXPECT_EQ(warm->thumbnail().pixelColor(60, 50), QColor(Qt::darkCyan));

    // The current row goes with its look.
    film.removeLook(warmRow);
    EXPECT_FALSE(model.currentLook().isValid());
}

TEST_F(LooksCatalogue, JobsHoldOnlyTheLook)
{
    // Jobs follow the order of the indexes passed, then look order within a group: Mono gives 3,
    // row 1 (Film) gives 1 and 2, and the invalid index adds nothing.
    const QList<ThumbnailInfo> jobs
        = model.computeParamsToApply({ model.findGroup("Mono"), model.index(1, 0), QModelIndex() });
    ASSERT_EQ(jobs.size(), 3);
    const int expected[] = { 3, 1, 2 };
    for (int i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs[i].uid, QVariant(guidText(expected[i])));
        ASSERT_TRUE(jobs[i].params);
        VXMParams record;
        // Starting from the empty parameters means that a job which sets something besides these
        // four fields fails the comparison.
        QVXMPlatform::initializeEmptyParams(&record);
        record.bGroupLooks = true;
        record.boutLUT = true;
        record.iOutLUTstrength = 100;
        record.outLUT = guidFromString(guidText(expected[i]).toStdString());
        EXPECT_TRUE(jobs[i].params->params[0] == record);
        EXPECT_EQ(stringFromGuid(jobs[i].params->params[0].outLUT), guidText(expected[i]).toStdString());
    }
    // Look rows are not groups.
    EXPECT_TRUE(model.computeParamsToApply({ model.indexForLook(warm) }).isEmpty());
}

// An engine host whose corrections can be held at a gate.
class GatedHost : public FakeEngineHost {
public:
    int ApplyCorrection(VXMParamsStack* stack, VXMDetector* detector, bool needFullSize) override
    {
        // Recorded before finished is raised. The vector has no lock of its own, so a test reads
        // it only after it has seen the matching finished count.
        if (stack && stack->count > 0)
            appliedLuts.push_back(stringFromGuid(stack->params[0].outLUT));
        if (gated) {
            // Announces that a correction is in hand before blocking, so the test can wait for
            // exactly this state.
            entered.release();
            gate.acquire();
        }
        const int status = FakeEngineHost::ApplyCorrection(stack, detector, needFullSize);
        finished.fetch_add(1);
        return status;
    }

    std::atomic<bool> gated { false };
    QSemaphore entered;
    QSemaphore gate;
    std::atomic<int> finished { 0 };
    std::vector<std::string> appliedLuts;
};

class ProcessorOnHost : public ThumbnailProcessor {
public:
    explicit ProcessorOnHost(FakeEngineHost* host)
        : ThumbnailProcessor(nullptr)
        , m_host(host)
    {
    }

protected:
    // Work goes to the fake host whatever platform the model was given, which is why the tests can
    // pass nullptr as the bridge.
    QVXMPlatform* makePlatformCopy() const override { return new QVXMPlatform(m_host, true); }

private:
    FakeEngineHost* m_host;
};

// The host outlives the model, which waits for its processor's work.
class ModelOnHost : public LooksModel {
public:
    explicit ModelOnHost(FakeEngineHost* host)
        : m_host(host)
    {
    }

protected:
    QSharedPointer<ThumbnailProcessor> makeThumbnailProcessor(QVXMPlatform*) override
    {
        // With deleteLater, dropping the last reference only posts the deletion; the processor
        // goes when deferred deletes are delivered.
        return QSharedPointer<ThumbnailProcessor>(new ProcessorOnHost(m_host), &QObject::deleteLater);
    }

private:
    FakeEngineHost* m_host;
};

TEST(LooksModelThumbnails, RenderedGroupByGroupOncePerSource)
{
    GatedHost host;
    // The sizes tell the images apart later on: 12x8 is the source, 4x3 a rendering, and 5x5 a
    // result the test passes in by hand.
    host.original = FakeEngineHost::Picture::pattern(12, 8, 3);
    host.corrected = FakeEngineHost::Picture::pattern(4, 3, 3);
    LookGroup film(QStringLiteral("Film"), nullptr), mono(QStringLiteral("Mono"), nullptr),
        favorites(QStringLiteral("Favorites"), nullptr);
    Look *warm = makeLook("Warm", 1), *cold = makeLook("Cold", 2), *silver = makeLook("Silver", 3);
    film.appendLook(warm);
    film.appendLook(cold);
    mono.appendLook(silver);
    auto model = std::make_unique<ModelOnHost>(&host);
    model->setGroups({ &film, &mono });
    Look* copy = copyInto(&favorites, warm);
    model->insertGroup(&favorites, 0);
    const QList<Look*> all = { copy, warm, cold, silver };

    // Old thumbnails are put in place so that the checks after the start prove they are cleared,
    // in closed groups as well.
    for (Look* look : all)
        look->setThumbnail(QImage(2, 2, QImage::Format_RGB32));
    film.expand();
    model->startThumbnailsProcessing(QStringLiteral("photo.jpg"), nullptr);
    for (Look* look : all) {
        EXPECT_TRUE(look->thumbnail().isNull());
        EXPECT_TRUE(look->loadingIndicator());
    }

    // The open group shows the source, then each look's rendering, in
    // look order.
    ASSERT_TRUE(waitFor([&] { return host.finished == 2 && !cold->loadingIndicator(); }));
    EXPECT_EQ(warm->thumbnail().size(), QSize(4, 3));
    EXPECT_FALSE(warm->loadingIndicator());
    EXPECT_EQ(host.appliedLuts, std::vector<std::string>({ guidText(1).toStdString(), guidText(2).toStdString() }));
    EXPECT_TRUE(silver->thumbnail().isNull());
    // The favourites copy has the GUID of a rendered look.
    EXPECT_EQ(copy->thumbnail().size(), QSize(4, 3));

    // Opening Mono closes Film, shows the source and queues Silver once;
    // Film was queued at the load and is not queued again.
    mono.expand();
    EXPECT_FALSE(film.isExpanded());
    EXPECT_EQ(silver->thumbnail().size(), QSize(12, 8));
    EXPECT_TRUE(silver->loadingIndicator());
    // finished rises inside ApplyCorrection, before the result can reach the look, so the loading
    // indicator has to be awaited too.
    ASSERT_TRUE(waitFor([&] { return host.finished == 3 && !silver->loadingIndicator(); }));
    mono.collapse();
    mono.expand();
    film.expand();
    EXPECT_FALSE(mono.isExpanded());
    QCoreApplication::processEvents();
    // Three corrections in all, for Warm, Cold and Silver. A fourth entry would mean that
    // reopening a group had queued it again.
    EXPECT_EQ(host.appliedLuts.size(), 3u);

    // Results for another source are dropped.
    QImage stale(5, 5, QImage::Format_RGB32);
    model->setThumbnailAsync(guidText(3), stale, QStringLiteral("other.jpg"), false);
    EXPECT_EQ(silver->thumbnail().size(), QSize(4, 3));

    // A result for a look whose favourites copy went updates its own row.
    favorites.removeLook(model->indexForLook(copy));
    // GUID 1 now belongs to a single row, and the emptied favourites group stays in the model as
    // row 0.
    model->setThumbnailAsync(guidText(1), stale, QStringLiteral("photo.jpg"), false);
    EXPECT_EQ(warm->thumbnail().size(), QSize(5, 5));
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);

    // A new source: the groups are rendered anew.
    model->startThumbnailsProcessing(QStringLiteral("second.jpg"), nullptr);
    // Three earlier corrections plus the two looks of Film, the open group, make 5. Mono is closed
    // and adds none.
    ASSERT_TRUE(waitFor([&] { return host.finished == 5 && !cold->loadingIndicator(); }));
    // The same call was accepted above while photo.jpg was the source.
    model->setThumbnailAsync(guidText(1), stale, QStringLiteral("photo.jpg"), false);
    EXPECT_EQ(warm->thumbnail().size(), QSize(4, 3));

    // Destroying the model drops the queue and waits for the job in hand.
    host.gated = true;
    model->startThumbnailsProcessing(QStringLiteral("third.jpg"), nullptr);
    ASSERT_TRUE(waitFor([&] { return host.entered.tryAcquire(); }));
    // The gate is opened from another thread because model.reset() blocks this one until the held
    // job ends. Ten permits are more than the queue needs, so a job that wrongly started would
    // show in the count instead of hanging the test.
    std::thread opener([&host] {
        QThread::msleep(50);
        host.gate.release(10);
    });
    // Has to be read while the job is still held at the gate, within the opener's pause.
    const int before = host.finished;
    model.reset();
    // Only Warm's correction completes; Cold's was still queued and never runs.
    EXPECT_EQ(host.finished, before + 1);
    opener.join();
    QCoreApplication::processEvents();
    // processEvents does not deliver deferred deletes here, so they are sent explicitly while the
    // host still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.finished, before + 1);
}

} // namespace
