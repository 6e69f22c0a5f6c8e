// The life of a job over the real engine host: stopping, the last
// reference going while steps run, the last save folder, the detection
// phase with its category preset, the head crop of a file that is not
// loaded, and the window's new reads of a file that saves start from.
#include "BatchSaveFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <QMutex>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include "EventLoopWaits.h"
#include "Executor.h"
#include "FakeAIEngine.h"
#include "HeadCropSettings.h"
#include "ImageLoader.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "QVXMPlatform.h"

using savetest::BatchSaveTest;
using savetest::JobRun;
using savetest::readAll;

namespace {

// A job whose destinations come from a JobSaveFilesTask, with a hook on
// each destination asked for.
class HookedTask : public JobSaveFilesTask {
public:
    using JobSaveFilesTask::JobSaveFilesTask;
    // The hook runs before the index is recorded and before the path is computed, so a stop() made
    // inside it precedes that image's destination. The index is still recorded and the base class
    // still answers.
    QString getDestinationPath(SharedVxmImage image, int index) const override
    {
        if (onDestination)
            onDestination(index);
        asked.push_back(index);
        return JobSaveFilesTask::getDestinationPath(image, index);
    }
    // Left unset, the override only records and forwards. Calling it from a const method needs no
    // mutable, because std::function's call operator is const.
    std::function<void(int)> onDestination;
    // Filled without a lock; the test reads it after its event loop has ended.
    mutable std::vector<int> asked;
};

class SaveFilesTaskFlowTest : public BatchSaveTest {
protected:
    void TearDown() override
    {
        // The engines are locals of the test bodies, which have ended by the time this runs, so a
        // pointer left in Environment would dangle into the next test.
        Environment::setAiEngine(nullptr);
        // Undoes the false that two of the tests set; the setting is shared by the whole process.
        Environment::setNeedSkintoneDetection(true);
    }

    // With these modes a file keeps its path relative to src below out: src/1/p1.jpg is written as
    // out/1/p1.jpg. Tests that need another source folder or backups change the returned copy.
    JobConfiguration intoOut() const
    {
        JobConfiguration c;
        c.sourceDir = QDir(path(QStringLiteral("src")));
        c.destinationMode = 0;
        c.destination = path(QStringLiteral("out"));
        c.layoutMode = 0;
        c.originalsMode = 3;
        return c;
    }

    // The folder alternates with i % 2 and the picture with i % 3, so photos(6) gives
    // src/0/p0.jpg, src/1/p1.jpg, src/0/p2.jpg and so on up to src/1/p5.jpg. Neighbouring images
    // therefore land in different output folders.
    QList<SharedVxmImage> photos(int count)
    {
        const char* names[] = { "astronaut.png", "coffee.png", "chelsea.png" };
        QList<SharedVxmImage> images;
        for (int i = 0; i < count; ++i)
            images.append(
                document(writePhoto(QStringLiteral("src/%1/p%2.jpg").arg(i % 2).arg(i), names[i % 3])));
        return images;
    }
};

} // namespace

// Stopping neither undoes the first batch nor cuts short the batching: the remaining images still
// go through destination lookup, but they are not written and do not count as failures.
TEST_F(SaveFilesTaskFlowTest, StopDuringTheSecondBatchEndsTheJobWithWhatWasWritten)
{
    // 4 ideal threads and a global pool of 4: batches of 2, never merged.
    QThreadPool global;
    global.setMaxThreadCount(4);
    QSharedPointer<HookedTask> task(new HookedTask(photos(6), intoOut(), false, &global, 4), &QObject::deleteLater);
    // Index 2 is the first image of the second batch, as batch one holds 0 and 1. The task is
    // captured by reference: a copied shared pointer would make the task own a hook that owns the
    // task, and it would not be destroyed.
    task->onDestination = [&](int index) {
        if (index == 2)
            task->stop(); // before any step of the second batch is queued
    };
    JobRun out;
    QEventLoop loop;
    // With loop as the context object, a signal emitted on a pool thread is queued to this thread,
    // so out is filled without a lock.
    QObject::connect(task.data(), &SaveFilesTask::fileProcessed, &loop,
        [&](int status, QString from, QString to) { out.files.append({ status, from, to }); });
    QObject::connect(task.data(), &SaveFilesTask::saveFinished, &loop,
        [&](QList<SharedVxmImage> saved, QList<QString> paths, int failed) {
            ++out.finished;
            out.savedPaths = paths;
            out.failed = failed;
            loop.quit();
        });
    // Started only after the connections are made, since signals emitted before them would be
    // lost.
    task->start();
    loop.exec();

    // Six images in batches of two make three batches, and the third is formed although the stop
    // came during the second.
    EXPECT_EQ(task->startedBatchSizes(), QList<int>({ 2, 2, 2 }));
    EXPECT_EQ(task->asked, std::vector<int>({ 0, 1, 2, 3, 4, 5 })); // the third batch's destinations too
    ASSERT_EQ(out.files.size(), 2);
    EXPECT_EQ(out.finished, 1);
    EXPECT_EQ(out.savedPaths.size(), 2);
    // The four images after the stop are neither saved nor failed: two paths and zero failures out
    // of six.
    EXPECT_EQ(out.failed, 0);
    // Only out/0/p0.jpg and out/1/p1.jpg may exist; p2 to p5 must have left nothing behind.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("out/%1/p%2.jpg").arg(i % 2).arg(i))), i < 2) << i;
}

// The test holds the one named reference to the task and drops it after the first processed file.
// The task must then be destroyed without announcing a finished job.
TEST_F(SaveFilesTaskFlowTest, DroppingTheLastReferenceWhileStepsRunEndsQuietly)
{
    QSharedPointer<JobSaveFilesTask> task = JobSaveFilesTask::create(photos(6), intoOut(), false);
    // A QPointer does not keep the task alive and becomes null when the object is destroyed, which
    // is what the end of the test checks.
    QPointer<JobSaveFilesTask> watched = task.data();
    // Atomic because the direct connection below runs the counter on whichever thread emits the
    // signal.
    std::atomic<int> finished { 0 };
    QEventLoop loop;
    // Direct, so that an emission is counted at once. A queued call to a task that is then
    // destroyed would be discarded, and the count would stay zero for the wrong reason.
    QObject::connect(task.data(), &SaveFilesTask::saveFinished, task.data(),
        [&](QList<SharedVxmImage>, QList<QString>, int) { ++finished; }, Qt::DirectConnection);
    QObject::connect(task.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    // Queued, so the reference is dropped from the event loop and not from inside the task's own
    // emission. Further deliveries reset a pointer that is already null, which does nothing.
    QObject::connect(task.data(), &SaveFilesTask::fileProcessed, &loop,
        [&](int, QString, QString) { task.reset(); }, Qt::QueuedConnection);
    task->start();
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        ADD_FAILURE() << "the task was not destroyed";
        loop.quit();
    });
    // Five minutes, in milliseconds. Without the guard a task that is kept alive would leave the
    // loop running forever.
    guard.start(300000);
    loop.exec();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(finished.load(), 0);
}

TEST_F(SaveFilesTaskFlowTest, OnlyTheJobsLastImageStoresItsFolder)
{
    // The first image is much larger than the last, so the last tends to
    // finish first; either way only index 1 may store its folder.
    const QString big = path(QStringLiteral("src/big/photo.jpg"));
    // The folder has to exist before writeJpeg is given a path inside it.
    QDir().mkpath(QFileInfo(big).absolutePath());
    ASSERT_TRUE(testimages::writeJpeg(big.toStdString(), 1600, 1200, testimages::gradient));
    const QString small = writePhoto(QStringLiteral("src/small/photo.jpg"), "coffee.png");
    for (const bool remember : { true, false }) {
        SCOPED_TRACE(remember ? "remembered" : "not remembered");
        // Seeded again in each round, so the second round cannot pass or fail on what the first
        // one stored.
        Environment::saveLastSaveFolder(QStringLiteral("/earlier"));
        // The qualification is needed: the new variable is also called run and hides the inherited
        // method within its own initialiser.
        const JobRun run = BatchSaveTest::run({ document(big), document(small) }, intoOut(), remember);
        ASSERT_EQ(run.savedPaths.size(), 2);
        // The folder is stored with native separators and without the file name: out/small when
        // remembering is on, the seeded value when it is off.
        EXPECT_EQ(Environment::getLastSaveFolder(),
            remember ? QDir::toNativeSeparators(path(QStringLiteral("out/small"))) : QStringLiteral("/earlier"));
    }
}

// A job is run on an image that still needs its category preset, and its output is compared with a
// direct engine write using that preset. The detected class has to pick the preset, and the image
// has to be changed on the thread that runs the test.
TEST_F(SaveFilesTaskFlowTest, TheCategoryPresetIsAppliedOnTheTasksThread)
{
    const QString source = writePhoto(QStringLiteral("src/photo.jpg"), "astronaut.png");
    FakeAIEngine scene(4);
    scene.info.needsResize = 1;
    scene.info.squareInput = 1;
    scene.info.inputSize = 32;
    scene.result = VXMAIDetection { 7, 0, 2, 0, 1, 0 };
    Environment::setAiEngine(&scene);
    Environment::setNeedSkintoneDetection(false);

    // The class the engine reports for the file.
    QVXMPlatform probe(QVXMPlatform::NO_PRECALC);
    ASSERT_EQ(probe.loadImageFromFile(source, nullptr, 2400), 0);
    // The class is taken from the engine path itself and reused for the label map and the direct
    // write, so the test does not depend on how the fake's raw result is turned into a class.
    const VXMAIDetection found = probe.detectClass();

    // A scene group whose preset for that class brightens strongly.
    PresetManager catalogue;
    auto* group = new PresetGroup(QStringLiteral("Scenes"));
    group->setCategoryGroup(true);
    auto category = QSharedPointer<Preset>::create();
    category->setUid(7);
    category->setName(QStringLiteral("Dark"));
    VXMParams* layer = category->params(0);
    layer->ASSOn = false;
    layer->exposureOn = true;
    layer->iStrength = 150;
    // With both automatic flags off, the layer's skin tone and colour do not wait for values from
    // detection, and the direct write can use the layer as it stands.
    layer->bSkintoneAuto = false;
    layer->dp2_bAuto = false;
    group->appendPreset(category);
    // Links the reported class to uid 7, the uid given to the preset above; this entry is what
    // leads from a detection to that preset.
    group->setLabelsToUid({ { found.sceneClass, 7 } });
    catalogue.setPresetGroups({ group });
    catalogue.setCategoryPresetGroup(group);

    SharedVxmImage image = document(source);
    image->setNeedsCategoryPreset(true);
    image->setPresetManager(&catalogue);
    QThread* changedOn = nullptr;
    // Direct, so the lambda runs on the emitting thread and records it. A queued delivery would
    // run on the image's own thread and hide a change made from a pool thread.
    QObject::connect(image.data(), &VxmImage::requestStateChange, image.data(),
        [&](SharedVxmImageState, VxmImage::StateProperties) { changedOn = QThread::currentThread(); },
        Qt::DirectConnection);

    JobConfiguration c = intoOut();
    c.originalsMode = 1; // a backup on every destination computed
    c.backupLocation = QStringLiteral("backup");
    // The file written directly with the category preset.
    const QString direct = path(QStringLiteral("direct.jpg"));
    {
        QVXMParams stack(category->paramsStack());
        QVXMPlatform platform;
        QVXMAIDetection detection;
        detection.sceneClass = found.sceneClass;
        detection.skinValue = found.skinValue;
        detection.doneFlag = found.done;
        // The stack is adjusted for the detection before it is used, so the direct write starts
        // from parameters resolved for this class and skin value.
        platform.updateVxmParamsForApply(&stack.params[0], detection);
        // A task with no images serves only as the source of the save settings, so both writes use
        // those derived from the same configuration.
        VXMSaveSettings settings = JobSaveFilesTask::create({}, c, false)->getVxmSaveSettings();
        VXMCropSettings crop = CropSettings().toVXMSettings();
        VXMDetector detector {};
        detector.sceneLabel = found.sceneClass;
        detector.isDarkSkin = found.darkSkin != 0;
        ASSERT_EQ(platform.processImageFromPath(source, direct, &stack, true, &settings, &crop, true,
                      QCoreApplication::applicationName() + QStringLiteral(" 1.4.1.500"), nullptr, 0, 0,
                      Environment::rawLibHandle(), nullptr, {}, &detector),
            0);
    }
    const JobRun run = BatchSaveTest::run({ image }, c);
    ASSERT_EQ(run.files.size(), 1);
    EXPECT_EQ(run.files[0].status, 0);

    EXPECT_EQ(changedOn, QThread::currentThread());
    // Shared pointers compare by address: the image must hold the catalogue's own preset object,
    // not an equal copy.
    EXPECT_EQ(image->preset(), category);
    EXPECT_FALSE(image->needsCategoryPreset());
    EXPECT_EQ(image->detectedClass().sceneClass, found.sceneClass);
    // Computed twice: the second backup took the next free name.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("src/backup/photo.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("src/backup/photo_1.jpg"))));

    // Compares decoded pixels, so a difference in metadata between the two files would not matter.
    EXPECT_EQ(QImage(path(QStringLiteral("out/photo.jpg"))), QImage(direct));
}

// Each file must get its own resolved copy of its preset, with one call to each engine per file,
// while the presets of the open documents keep their automatic flags.
TEST_F(SaveFilesTaskFlowTest, AutomaticSkinToneAndAiColourAreResolvedPerFile)
{
    FakeAIEngine scene(4);
    scene.info.needsResize = 1;
    scene.info.squareInput = 1;
    scene.info.inputSize = 32;
    scene.result = VXMAIDetection { 3, 0, 2, 0, 1, 0 };
    FakeAIEngine colour(6);
    colour.info.needsResize = 1;
    colour.info.squareInput = 1;
    colour.info.inputSize = 32;
    colour.result = VXMAIDetection { 40, 0, 70, 0, 1, 0 };
    Environment::setAiEngine(&scene);
    Environment::setAiEngineAicolor(&colour);
    Environment::setNeedSkintoneDetection(false);
    QList<SharedVxmImage> images = photos(2);

    // What the engines give for the first file.
    QVXMPlatform probe(QVXMPlatform::NO_PRECALC);
    ASSERT_EQ(probe.loadImageFromFile(images[0]->filePath(), nullptr, 2400), 0);
    const VXMAIDetection found = probe.detectClass();
    const VXMParams shifts = probe.detectAicolorParams();
    ASSERT_TRUE(shifts.dp2_bEnable);
    // The probe above also went through these engines; clearing its calls leaves the counts below
    // to the job alone.
    scene.calls.clear();
    colour.calls.clear();

    for (const SharedVxmImage& image : images) {
        VXMParams* layer = image->preset()->params(0);
        layer->bGroupSkintone = true;
        layer->bSkintone = true;
        layer->bSkintoneAuto = true;
        layer->dp2_bEnable = true;
        layer->dp2_bAuto = true;
        // Keeps the job from replacing the presets just prepared with a category preset.
        image->setNeedsCategoryPreset(false);
    }
    QSharedPointer<JobSaveFilesTask> task = JobSaveFilesTask::create(images, intoOut(), false);
    QList<QSharedPointer<Preset>> generated;
    QMutex mutex;
    QEventLoop loop;
    // The direct connection runs this on the emitting thread, which may be a pool thread, hence
    // the mutex around the list.
    QObject::connect(task.data(), &SaveFilesTask::presetGenerated, task.data(),
        [&](QSharedPointer<Preset> preset, bool cropOn) {
            EXPECT_TRUE(cropOn);
            QMutexLocker lock(&mutex);
            generated.append(preset);
        },
        Qt::DirectConnection);
    QObject::connect(task.data(), &SaveFilesTask::saveFinished, &loop, &QEventLoop::quit);
    task->start();
    loop.exec();
    // The colour engine is a local, and TearDown resets only the scene engine. It is cleared
    // before the next ASSERT, which could leave the test early.
    Environment::setAiEngineAicolor(nullptr);
    ASSERT_EQ(generated.size(), 2);
    EXPECT_EQ(scene.calls.size(), 2u); // once per file
    EXPECT_EQ(colour.calls.size(), 2u);
    for (const QSharedPointer<Preset>& p : generated) {
        const VXMParams* layer = p->params(0);
        EXPECT_FALSE(layer->bSkintoneAuto); // consumed by the detection of its file
        // Both presets can be compared with values probed from the first file, because the fakes
        // give a fixed result whatever the picture.
        EXPECT_EQ(layer->iSkintoneType, found.skinValue);
        EXPECT_FALSE(layer->dp2_bAuto);
        EXPECT_EQ(layer->dp2_iDeltaR, shifts.dp2_iDeltaR);
        EXPECT_EQ(layer->dp2_iDeltaB, shifts.dp2_iDeltaB);
    }
    EXPECT_NE(generated[0], generated[1]);
    for (const SharedVxmImage& image : images)
        EXPECT_TRUE(image->preset()->params(0)->bSkintoneAuto); // the documents keep theirs
}

TEST_F(SaveFilesTaskFlowTest, HeadCropOfAFileThatIsNotLoaded)
{
    const QString portrait = writePhoto(QStringLiteral("portrait.jpg"), "chelsea.png");
    const QImage pixels(portrait);
    HeadCropProperties request;
    request.ratioWidth = 4;
    request.ratioHeight = 5;

    // No face source gives the centred rectangle of the requested aspect.
    const double w = pixels.width(), h = pixels.height();
    // The crop takes the full height and a width of h * 4 / 5, stored as a fraction of w. For 600
    // x 400 that is 320 / 600 = 0.533, which leaves x = 0.233 on either side. This holds for a
    // picture wider than 4:5; a narrower one would give a fraction above 1.
    const double cropWidth = h * 4 / 5 / w;
    const QRectF expected((1 - cropWidth) / 2, 0, cropWidth, 1);

    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QList<QFuture<CropSettings>> runs;
    // Eight requests for the same file on four threads, so several can overlap. Path and request
    // are captured by value, so no call depends on the loop's variables.
    for (int i = 0; i < 8; ++i)
        runs.append(Executor::run(&pool, 0, [portrait, request] { return getHeadCropSettings(portrait, request); }));
    for (QFuture<CropSettings>& f : runs) {
        f.waitForFinished();
        const CropSettings crop = f.result();
        EXPECT_FALSE(crop.flipH);
        EXPECT_FALSE(crop.flipV);
        EXPECT_EQ(crop.angle, 0);
        EXPECT_NEAR(crop.rect.x(), expected.x(), 1e-6);
        EXPECT_NEAR(crop.rect.y(), expected.y(), 1e-6);
        EXPECT_NEAR(crop.rect.width(), expected.width(), 1e-6);
        EXPECT_NEAR(crop.rect.height(), expected.height(), 1e-6);
        // The answer is a plain rectangle: it does not carry the head-crop flag on.
        EXPECT_FALSE(crop.headCrop);
    }

    // A file that cannot be read gives the default crop settings rather than an error.
    const CropSettings missing = getHeadCropSettings(path(QStringLiteral("missing.jpg")), request);
    EXPECT_EQ(missing, CropSettings());

    // A job writes the head-crop rectangle with the image's own angle: the
    // same file as a direct write with that crop record.
    SharedVxmImage image = document(portrait);
    CropSettings own;
    own.angle = 90; // the engine turns by quarter turns
    own.headCrop = true;
    own.headCropProperties = request;
    image->setCropSettings(own, NO_PUSH);
    JobConfiguration c = intoOut();
    // The portrait lies directly under the root and not in src, so the source folder moves up and
    // the output becomes out/portrait.jpg.
    c.sourceDir = QDir(root());
    const JobRun run = BatchSaveTest::run({ image }, c);
    ASSERT_EQ(run.files.size(), 1);
    ASSERT_EQ(run.files[0].status, 0);

    CropSettings head;
    head.rect = expected;
    VXMCropSettings record = head.toVXMSettings();
    // Only the angle comes from the image's own settings; the rectangle is the computed one.
    record.crop_alpha = own.toVXMSettings().crop_alpha;
    // If the angle were converted to zero, the comparison below would no longer show that the job
    // keeps it.
    ASSERT_NE(record.crop_alpha, 0.0f);
    const QString direct = path(QStringLiteral("direct.jpg"));
    {
        QVXMPlatform platform;
        VXMSaveSettings settings = JobSaveFilesTask::create({}, c, false)->getVxmSaveSettings();
        VXMDetector detector {};
        QVXMParams stack(image->preset()->paramsStack());
        ASSERT_EQ(platform.processImageFromPath(portrait, direct, &stack, true, &settings, &record, true,
                      QCoreApplication::applicationName() + QStringLiteral(" 1.4.1.500"), nullptr, 0, 0,
                      Environment::rawLibHandle(), nullptr, {}, &detector),
            0);
    }
    const QImage written(path(QStringLiteral("out/portrait.jpg")));
    // Two null images compare equal, so the equality below proves something only once this one is
    // known to have loaded.
    EXPECT_FALSE(written.isNull());
    EXPECT_EQ(written, QImage(direct));
    // Equality would also hold if both writes ignored the crop record; a narrower result rules out
    // an untouched full-size copy.
    EXPECT_LT(written.width(), pixels.width());
}

// The window reads a file again when another program edited it (the reload
// that follows the outside editor) and when its RAW settings change: the
// picture of that read is the one saved, and a change after it is refused.
TEST_F(SaveFilesTaskFlowTest, AReloadIsTheReadThatSavingStartsFrom)
{
    const char* const photoNames[] = { "astronaut.png", "coffee.png", "chelsea.png" };
    // Version k of the picture at file; its size, empty when not written.
    const auto writeJpeg = [&](const QString& file, int k) {
        // writePhoto takes a path below the test root, while the rows pass absolute paths.
        writePhoto(QDir(root()).relativeFilePath(file), photoNames[k]);
        return QImage(file).size();
    };
    const auto writeDng = [](const QString& file, int k) {
        // The size identifies the version: k = 0 gives 96 x 64, k = 1 gives 128 x 80 and k = 2
        // gives 160 x 96. A failed write returns a default QSize, which is not valid.
        const QSize size(96 + 32 * k, 64 + 16 * k);
        return testimages::writeDng(file.toStdString(), size.width(), size.height(), 48, 32) ? size : QSize();
    };
    const auto reloadAfterEditing = [](ImageLoader& loader, const SharedVxmImage& image) {
        return testwaits::waitFor(loader.reload(image));
    };
    const auto changeRawSettings = [](ImageLoader&, const SharedVxmImage& image) {
        // Destroyed when the lambda returns, which cuts the connection before the captured counter
        // goes out of scope.
        QObject context;
        int unloads = 0;
        QObject::connect(image.data(), &VxmImage::requestLoadStatusChange, &context,
            [&](VxmImage::LoadStatus status) {
                if (status == VxmImage::UNLOADED)
                    ++unloads;
            });
        // A copy is changed and handed over, so the image receives a new parameter object and its
        // current one is not edited behind its back.
        auto raw = QSharedPointer<VXMRAWParams>::create(*image->rawParams());
        raw->bExposure = true;
        raw->fExposure = 1.0f;
        image->setCorrectionParamsRaw(raw);
        // The image is already READY from the first load, so the status alone would be satisfied
        // at once. Waiting for the one unload as well shows that a new read has happened.
        return testwaits::waitUntil([&] { return unloads == 1 && image->loadStatus() == VxmImage::READY; });
    };
    const struct {
        const char* what;
        const char* file;
        const char* output;
        std::function<QSize(const QString&, int)> write;
        std::function<bool(ImageLoader&, const SharedVxmImage&)> reload;
    } rows[] = {
        { "reloaded after the outside editor", "src/edited.jpg", "out/edited.jpg", writeJpeg, reloadAfterEditing },
        { "reprocessed for new RAW settings", "src/camera.dng", "out/camera.jpg", writeDng, changeRawSettings },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = path(QString::fromLatin1(row.file));
        const QString output = path(QString::fromLatin1(row.output));
        QDir().mkpath(path(QStringLiteral("src")));
        ASSERT_TRUE(row.write(file, 0).isValid());
        ImageLoader loader(true);
        const SharedVxmImage image = document(file);
        // This first read sees version 0; the file is then overwritten with version 1.
        ASSERT_TRUE(testwaits::waitFor(loader.loadForDisplay(image)));

        // Another picture, as the other program writes it, then read.
        const QSize edited = row.write(file, 1);
        ASSERT_TRUE(edited.isValid());
        ASSERT_TRUE(row.reload(loader, image));
        EXPECT_EQ(image->fileChangedSinceRead(), QString());
        const JobRun saved = BatchSaveTest::run({ image }, intoOut());
        ASSERT_EQ(saved.files.size(), 1);
        EXPECT_EQ(saved.files[0].status, 0);
        EXPECT_EQ(saved.failed, 0);
        EXPECT_TRUE(saved.failures.isEmpty());
        // Version 0 has another size, so a save still based on the first read would show here.
        EXPECT_EQ(QImage(output).size(), edited); // the picture of the new read
        const QByteArray written = readAll(output);

        // Version 2 is written without a reload, so the file no longer matches the last read and
        // the next job must refuse it.
        ASSERT_TRUE(row.write(file, 2).isValid());
        const QByteArray theirs = readAll(file);
        const QString reason = QStringLiteral("it was changed on disk after it was opened");
        EXPECT_EQ(image->fileChangedSinceRead(), reason);
        const JobRun refused = BatchSaveTest::run({ image }, intoOut());
        ASSERT_EQ(refused.files.size(), 1);
        EXPECT_NE(refused.files[0].status, 0);
        EXPECT_EQ(refused.failed, 1);
        EXPECT_EQ(refused.failures, (QList<QPair<QString, QString>> { qMakePair(file, reason) }));
        // The refused job may touch neither the other program's file nor the output of the earlier
        // save. Comparing inside EXPECT_TRUE keeps whole files out of a failure message.
        EXPECT_TRUE(readAll(file) == theirs);
        EXPECT_TRUE(readAll(output) == written);
    }
}

// Each load says which picture the window shows: one that finds other
// bytes than those read refuses the file, a later one that finds the bytes
// read again ends that.
TEST_F(SaveFilesTaskFlowTest, ALoadThatFindsTheBytesReadAgainEndsTheRefusal)
{
    const QString file = writePhoto(QStringLiteral("src/photo.jpg"), "astronaut.png");
    const QByteArray read = readAll(file);
    ImageLoader loader(true);
    const SharedVxmImage image = document(file);
    ASSERT_TRUE(testwaits::waitFor(loader.loadForDisplay(image)));
    // Overwrites the file in place and restores its times. With bytes of equal length, size and
    // modification time look unchanged and the content alone tells the two states apart.
    const auto putBack = [&](const QByteArray& bytes) {
        struct stat st;
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            return false;
        // ReadWrite does not truncate, so the new bytes must be as long as the old ones or a tail
        // of the old content would remain.
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite) || f.write(bytes) != bytes.size())
            return false;
        // Closing flushes the buffered bytes; a flush after the times were restored would set a
        // new modification time.
        f.close();
        const struct timespec times[2] = { st.st_atim, st.st_mtim };
        return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0;
    };
    const auto loadAgain = [&] {
        // The picture is dropped first, so that the second step has to load it anew.
        return testwaits::waitFor(loader.unloadForDisplay(image)) && testwaits::waitFor(loader.loadForDisplay(image));
    };
    QByteArray changed = read;
    // Flipping one bit guarantees a different byte while the length stays the same.
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x20);
    ASSERT_TRUE(putBack(changed));
    ASSERT_TRUE(loadAgain());
    EXPECT_EQ(image->fileChangedSinceRead(), QStringLiteral("it was changed on disk after it was opened"));

    // The original bytes return and are loaded again, which must lift the refusal and let the job
    // save the file.
    ASSERT_TRUE(putBack(read));
    ASSERT_TRUE(loadAgain());
    EXPECT_EQ(image->fileChangedSinceRead(), QString());
    const JobRun saved = BatchSaveTest::run({ image }, intoOut());
    ASSERT_EQ(saved.files.size(), 1);
    EXPECT_EQ(saved.files[0].status, 0);
    EXPECT_TRUE(saved.failures.isEmpty());
}
