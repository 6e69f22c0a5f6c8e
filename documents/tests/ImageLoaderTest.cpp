// The loader over the real engine host and the outside libraries of
// build/bin: files become documents that load, correct and follow their
// state.
#include "EventLoopWaits.h"
#include "ImageLoader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUndoStack>

#include "Environment.h"
#include "FakeAIEngine.h"
#include "ImageModel.h"
#include "OpenFileManager.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "QVXMPlatform.h"
#include "SFBFacesModel.h"
#include "UnreadableFiles.h"

namespace {

// The two sides differ, so swapped axes would fail the size checks, and both divide by four, so
// crops in quarters land on whole pixels.
const int kWidth = 96;
const int kHeight = 64;

using testwaits::spin;
using testwaits::waitFor;
using testwaits::waitUntil;

// A Qt message handler is a plain function and can capture nothing, so the list to fill is handed
// over through this pointer. While it is null, warnings are dropped.
QStringList* g_warnings = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg && g_warnings)
        *g_warnings << message;
}

// Environment and QPixmapCache are process-wide, so whatever a test changes there would reach the
// next one. SetUp fills in what the loader needs, and TearDown undoes the engine, skin-tone,
// pixmap and aspect changes.
class LoaderOverEngineHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
        // folder to write to.
        ASSERT_TRUE(m_dir.isValid());
        Environment::setProductId("Lumvane Photo");
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_dir.path());
        Environment::setSupportedFileTypes({ "JPEG", "TIF", "BMP", "PNG" });
    }
    void TearDown() override
    {
        // The engines are locals of the test bodies and are gone by now, so the global pointer
        // must not keep pointing at them.
        Environment::setAiEngine(nullptr);
        Environment::setNeedSkintoneDetection(true);
        // Thumbnails are looked up by file path in a cache shared by the whole process. Emptying
        // it means a later hit comes from that test's own load.
        QPixmapCache::clear();
        Environment::aspectsCache = m_aspects;
    }

    // Expects rather than asserts the save, because the fatal GoogleTest macros work only in
    // functions returning void. A failed save is recorded and the path is returned all the same.
    QString writeJpeg(const char* name)
    {
        QImage picture(kWidth, kHeight, QImage::Format_RGB888);
        // Each channel stays within 0 to 255: at the far corner (95, 63) red is 155, green is 166
        // and blue is 5985 % 180 = 45.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture.setPixel(x, y, qRgb(60 + x, 40 + 2 * y, (x * y) % 180));
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(picture.save(path, "JPEG", 95));
        return path;
    }

    // A scene engine that answers sceneClass for every picture.
    static void asSceneEngine(FakeAIEngine* engine, int sceneClass)
    {
        engine->info.needsResize = 1;
        engine->info.squareInput = 1;
        engine->info.inputSize = 32;
        engine->result = VXMAIDetection { sceneClass, 0, 0, 0, 1, 0 };
    }

    // The only engine scene detection asks, with no skin-tone detection.
    static void useAsTheSceneEngine(FakeAIEngine* engine, int sceneClass)
    {
        // The engine is stored globally as a bare pointer, so callers declare it before the
        // loader: locals are destroyed in reverse order, and the engine then outlives the loader
        // that asks it.
        asSceneEngine(engine, sceneClass);
        Environment::setAiEngine(engine);
        Environment::setNeedSkintoneDetection(false);
    }

    // A category group whose scene class 3 (and default) is one preset.
    static QSharedPointer<Preset> addLandscapeCategory(PresetManager* catalogue)
    {
        auto* group = new PresetGroup(QStringLiteral("Scenes"));
        auto landscape = QSharedPointer<Preset>::create();
        landscape->setUid(30);
        group->appendPreset(landscape);
        // The uid here has to match the one set on the preset, as the map names presets by uid
        // only. Since the default is also 30, getting this preset does not prove that class 3
        // arrived, so the tests check detectedClass as well.
        group->setLabelsToUid({ { 3, 30 } });
        group->setDefaultUid(30);
        catalogue->appendGroup(group);
        catalogue->setCategoryPresetGroup(group);
        return landscape;
    }

    // The last entry of the list is taken as the document just added. An empty list gives a null
    // pointer, which callers that assert on it catch before use.
    SharedVxmImage open(const QString& path)
    {
        m_list.addFiles({ path }, true, false);
        return m_list.images().isEmpty() ? SharedVxmImage() : m_list.images().last();
    }

    // Members are destroyed in reverse order, so the documents in the list go before the folder
    // holding their files is removed.
    QTemporaryDir m_dir;
    OpenFileManager m_list { nullptr, 1 };
    // Copied while the fixture is constructed, before SetUp or a test body can touch the cache, so
    // TearDown can put back exactly what was there.
    const QHash<QString, double> m_aspects = Environment::aspectsCache;
};

} // namespace

TEST_F(LoaderOverEngineHost, AJpegBecomesAReadyDocument)
{
    ImageLoader loader(true);
    const SharedVxmImage image = open(writeJpeg("holiday.jpg"));
    ASSERT_TRUE(image);
    // Both spies are attached before the load starts, so no early signal can be missed.
    QSignalSpy pending(&loader, &ImageLoader::lowResApplicationCountChanged);
    QSignalSpy thumbs(image.data(), &VxmImage::requestThumbChanged);

    const QFuture<void> loaded = loader.loadForDisplay(image);
    // Futures compare equal when they share one state, so asking again during a load must join the
    // running one and not start another.
    EXPECT_EQ(loader.loadForDisplay(image), loaded); // one chain per image
    ASSERT_TRUE(waitFor(loaded));
    EXPECT_FALSE(loaded.isCanceled());
    EXPECT_EQ(image->loadStatus(), VxmImage::READY);
    // Compared as a whole set: a full-resolution flag would fail it too, as this loader was built
    // with true and keeps only previews.
    EXPECT_EQ(image->availableImages(),
        VxmImage::ImageTypes(VxmImage::ORIGINAL_LOWRES | VxmImage::CORRECTED_LOWRES));
    EXPECT_EQ(image->sizeFullRes(), QSize(kWidth, kHeight));
    EXPECT_EQ(image->sizeLowRes(), QSize(kWidth, kHeight));
    EXPECT_EQ(image->image(VxmImage::ORIGINAL_LOWRES).size(), QSize(kWidth, kHeight));
    EXPECT_EQ(image->image(VxmImage::CORRECTED_LOWRES).size(), QSize(kWidth, kHeight));
    EXPECT_TRUE(image->image(VxmImage::ORIGINAL_FULLRES).isNull());
    ASSERT_NE(image->imageModel(), nullptr);
    EXPECT_EQ(image->imageModel()->cropRectLowRes(), QRectF(0, 0, kWidth, kHeight));
    ASSERT_FALSE(pending.isEmpty());
    // The signal carries the number of corrections still pending, so the last one sent must have
    // come back down to zero.
    EXPECT_EQ(pending.last().at(0).toInt(), 0);
    EXPECT_GE(thumbs.count(), 1);
    QPixmap thumbnail;
    EXPECT_TRUE(QPixmapCache::find(QDir::toNativeSeparators(image->filePath()), &thumbnail));
    EXPECT_EQ(loader.numPendingLoads(), 0);
    EXPECT_EQ(image->undoStack()->count(), 0); // loading records nothing

    // A loaded image passes the load stage at once.
    const QFuture<void> again = loader.load(image);
    // Checked without running the event loop in between, so the future must already be finished
    // when load returns it.
    EXPECT_TRUE(again.isFinished());
    EXPECT_FALSE(again.isCanceled());
    EXPECT_EQ(loader.numPendingLoads(), 0);
}

TEST_F(LoaderOverEngineHost, ARefusedFileFailsWithItsPathAndCode)
{
    const QString path = m_dir.filePath(QStringLiteral("broken.jpg"));
    {
        // The inner block closes the file, so its text is on disk before the loader reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }
    ImageLoader loader(true);
    const SharedVxmImage image = open(path);
    ASSERT_TRUE(image);
    QStringList warnings;
    g_warnings = &warnings;
    // Installed only around the load, and taken out again before the assertion on its result. A
    // failing ASSERT returns at once and would otherwise leave the handler pointing at a list that
    // no longer exists.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    const QFuture<void> loaded = loader.loadForDisplay(image);
    const bool ended = waitFor(loaded);
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    ASSERT_TRUE(ended);
    // A refused file is an ordinary end of the chain: the future finishes uncancelled and only the
    // load status tells of the failure.
    EXPECT_FALSE(loaded.isCanceled());
    EXPECT_EQ(image->loadStatus(), VxmImage::LOAD_FAILED);
    EXPECT_EQ(image->platform(), nullptr);
    EXPECT_EQ(image->detector(), nullptr);
    EXPECT_EQ(image->imageModel(), nullptr);
    const QString prefix = QStringLiteral("vxmplatform can't load image from ") + QDir::toNativeSeparators(path)
        + QStringLiteral(" with ret code ");
    // Being longer than the prefix shows that something follows "ret code", without tying the test
    // to a particular value.
    const bool logged = std::any_of(warnings.begin(), warnings.end(),
        [&](const QString& w) { return w.startsWith(prefix) && w.size() > prefix.size(); });
    EXPECT_TRUE(logged) << warnings.join(QLatin1Char('\n')).toStdString();
}

// Every kind of file that cannot be read ends its display load failed with
// the reason kept on the image, known by the time the status changes; a
// good file loaded after it carries none.
TEST_F(LoaderOverEngineHost, UnreadableFilesFailWithTheirReason)
{
    ImageLoader loader(true);
    for (const unreadable::Kind& kind : unreadable::kinds()) {
        SCOPED_TRACE(kind.what);
        const QString path = unreadable::write(QDir(m_dir.path()), kind);
        ASSERT_FALSE(path.isEmpty());
        const SharedVxmImage image = open(path);
        ASSERT_TRUE(image);
        QString reasonAtTheChange;
        // Copies the error text at the moment of the signal. Reading it only after the load would
        // not show whether it was set before the status changed.
        QObject::connect(image.data(), &VxmImage::requestLoadStatusChange, image.data(),
            [&, raw = image.data()](VxmImage::LoadStatus status) {
                if (status == VxmImage::LOAD_FAILED)
                    reasonAtTheChange = raw->loadError();
            });
        const QFuture<void> loaded = loader.loadForDisplay(image);
        ASSERT_TRUE(waitFor(loaded));
        EXPECT_FALSE(loaded.isCanceled());
        EXPECT_EQ(image->loadStatus(), VxmImage::LOAD_FAILED);
        EXPECT_TRUE(image->isUnreadable());
        EXPECT_TRUE(image->loadError().contains(QString::fromUtf8(kind.reason))) << image->loadError().toStdString();
        EXPECT_EQ(reasonAtTheChange, image->loadError());
    }
    // Opening a named pipe for reading can block until a writer turns up, so such files have to be
    // refused without being opened.
    EXPECT_EQ(unreadable::pipeReaders(), 0) << "a pipe was opened for reading";
    const SharedVxmImage good = open(writeJpeg("good.jpg"));
    ASSERT_TRUE(waitFor(loader.loadForDisplay(good)));
    EXPECT_EQ(good->loadStatus(), VxmImage::READY);
    EXPECT_TRUE(good->loadError().isEmpty());
    EXPECT_FALSE(good->isUnreadable());
}

TEST_F(LoaderOverEngineHost, StrengthChangesCorrectAgainButCropsDoNot)
{
    ImageLoader loader(true);
    const SharedVxmImage image = open(writeJpeg("street.jpg"));
    ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
    ASSERT_EQ(image->loadStatus(), VxmImage::READY);
    // Created after the display load, so the corrections of that load are not counted.
    QSignalSpy pending(&loader, &ImageLoader::lowResApplicationCountChanged);
    QSignalSpy previews(image.data(), &VxmImage::requestImageChange);

    CropSettings crop;
    crop.rect = QRectF(0.25, 0.25, 0.5, 0.5);
    image->setCropSettings(crop, PUSH);
    // Nothing can be waited for when no signal is expected, so the event loop runs for a fixed
    // time to let a wrongly started correction show up.
    spin(300);
    EXPECT_EQ(pending.count(), 0);
    // The crop is stored as fractions of the picture: 0.25 * 96 = 24 and 0.25 * 64 = 16 for the
    // corner, 0.5 * 96 = 48 and 0.5 * 64 = 32 for the size.
    EXPECT_EQ(image->imageModel()->cropRectLowRes(), QRectF(24, 16, 48, 32)); // the model follows at once

    image->setUberValue(160);
    ASSERT_TRUE(waitUntil([&] { return pending.count() >= 1; }));
    EXPECT_EQ(pending.last().at(0).toInt(), 0);
    // One change signal can carry several image types, so the flag is tested in each instead of
    // comparing whole sets.
    EXPECT_TRUE(std::any_of(previews.begin(), previews.end(), [](const QList<QVariant>& args) {
        return args.at(0).value<VxmImage::ImageTypes>().testFlag(VxmImage::CORRECTED_LOWRES);
    }));
}

TEST_F(LoaderOverEngineHost, FullResolutionLoadersCorrectTheFullImageOnRequest)
{
    ImageLoader loader(false);
    const SharedVxmImage image = open(writeJpeg("portrait.jpg"));
    ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
    ASSERT_EQ(image->loadStatus(), VxmImage::READY);
    // The mask drops the preview flags. What remains must be the original alone, which shows that
    // the full image is loaded but not corrected before anyone asks.
    EXPECT_EQ(image->availableImages() & VxmImage::ImageTypes(VxmImage::ORIGINAL_FULLRES | VxmImage::CORRECTED_FULLRES),
        VxmImage::ImageTypes(VxmImage::ORIGINAL_FULLRES));
    image->setShouldComputeFullRes(true);
    ASSERT_TRUE(waitUntil([&] { return image->availableImages().testFlag(VxmImage::CORRECTED_FULLRES); }));
    EXPECT_EQ(image->image(VxmImage::CORRECTED_FULLRES).size(), QSize(kWidth, kHeight));
}

TEST_F(LoaderOverEngineHost, APreviewOnlyPlatformIsRaisedWhenFullResolutionIsWanted)
{
    ImageLoader loader(true);
    const SharedVxmImage image = open(writeJpeg("upgrade.jpg"));
    ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
    // Kept for comparing addresses only; the platform behind it may be gone after the upgrade, so
    // it must not be dereferenced.
    QVXMPlatform* previewOnly = image->platform();
    image->setShouldComputeFullRes(true);
    ASSERT_TRUE(waitUntil([&] { return image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES); }));
    EXPECT_NE(image->platform(), previewOnly);
    // Nothing waits between the two flags, so the corrected image must be there by the time the
    // original is seen.
    EXPECT_TRUE(image->availableImages().testFlag(VxmImage::CORRECTED_FULLRES));
    EXPECT_EQ(image->image(VxmImage::ORIGINAL_FULLRES).size(), QSize(kWidth, kHeight));
}

TEST_F(LoaderOverEngineHost, TheSceneClassPicksTheCategoryPresetWithoutAnUndoStep)
{
    FakeAIEngine scene(4);
    useAsTheSceneEngine(&scene, 3);

    PresetManager catalogue;
    const QSharedPointer<Preset> landscape = addLandscapeCategory(&catalogue);

    ImageLoader loader(true);
    loader.setPresetManager(&catalogue);
    const SharedVxmImage image = open(writeJpeg("hills.jpg"));
    // Set before the load, since the preset is chosen during it; the load clears the flag again
    // once the preset is applied.
    image->setNeedsCategoryPreset(true);
    ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
    EXPECT_EQ(image->detectedClass().sceneClass, 3);
    EXPECT_EQ(image->preset(), landscape);
    EXPECT_FALSE(image->needsCategoryPreset());
    // The user did not choose this preset, so undo must have nothing to take back.
    EXPECT_EQ(image->undoStack()->count(), 0);
    EXPECT_EQ(image->detector()->sceneLabel, 3);
}

TEST_F(LoaderOverEngineHost, TheSceneClassOfAReadStartedBeforeTheDocumentPicksTheCategoryPreset)
{
    FakeAIEngine scene(4);
    useAsTheSceneEngine(&scene, 3);

    PresetManager catalogue;
    const QSharedPointer<Preset> landscape = addLandscapeCategory(&catalogue);

    ImageLoader loader(true);
    const QString path = writeJpeg("early-hills.jpg");
    // At this point the loader has neither a catalogue nor a document, so the scene class found by
    // the read has to be kept until both exist.
    loader.prefetch(path, 1001);
    // The catalogue and the document come while the file is being read.
    loader.setPresetManager(&catalogue);
    const SharedVxmImage image = open(path);
    image->setNeedsCategoryPreset(true);
    ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
    // Shows that the class came from asking the engine.
    EXPECT_FALSE(scene.calls.empty());
    EXPECT_EQ(image->detectedClass().sceneClass, 3);
    EXPECT_EQ(image->preset(), landscape);
    EXPECT_FALSE(image->needsCategoryPreset());
    EXPECT_EQ(image->undoStack()->count(), 0);
    EXPECT_EQ(image->detector()->sceneLabel, 3);
    // The platform may be created before its document. It must end up as the document's child, so
    // that Qt deletes it along with the image.
    EXPECT_EQ(image->platform()->parent(), image.data());
    EXPECT_FALSE(image->image(VxmImage::CORRECTED_LOWRES).isNull());
}

TEST_F(LoaderOverEngineHost, ASceneSetupChangedAfterTheEarlyReadIsAskedAgain)
{
    FakeAIEngine first(4), second(4);
    // The engines give different answers, so the label alone tells which one was used: 3 for the
    // first, 5 for the second.
    asSceneEngine(&first, 3);
    asSceneEngine(&second, 5);
    Environment::setNeedSkintoneDetection(false);
    const struct {
        const char* name;
        bool switchEngine;
        int expected;
    } cases[] = { { "same setup", false, 3 }, { "another scene engine", true, 5 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round, so every early read starts with the first engine.
        Environment::setAiEngine(&first);
        ImageLoader loader(true);
        const QString path = writeJpeg(c.switchEngine ? "switched.jpg" : "kept.jpg");
        loader.prefetch(path, 1001);
        // The early read must be over before the engine is switched. Otherwise it might ask the
        // second engine itself, and the test would not show that an outdated answer is replaced.
        QThreadPool::globalInstance()->waitForDone();
        const size_t secondRuns = second.calls.size();
        if (c.switchEngine)
            Environment::setAiEngine(&second);
        const SharedVxmImage image = open(path);
        ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
        EXPECT_EQ(image->detectedClass().sceneClass, c.expected);
        EXPECT_EQ(image->detector()->sceneLabel, c.expected);
        // Works both ways: the second engine must run after a switch and must stay idle when the
        // setup is unchanged.
        EXPECT_EQ(second.calls.size() > secondRuns, c.switchEngine);
    }
}

TEST_F(LoaderOverEngineHost, ReloadsRunOneAfterTheOtherAndResetTheCrop)
{
    ImageLoader loader(true);
    const SharedVxmImage image = open(writeJpeg("reload.jpg"));
    ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
    CropSettings crop;
    crop.rect = QRectF(0, 0, 0.5, 0.5);
    image->setCropSettings(crop, PUSH);

    QList<VxmImage::LoadStatus> statuses;
    // Connected after the display load, so the list holds only what the two reloads do.
    QObject::connect(image.data(), &VxmImage::requestLoadStatusChange,
        [&](VxmImage::LoadStatus status) { statuses << status; });
    const QFuture<void> first = loader.reload(image);
    const QFuture<void> second = loader.reload(image);
    ASSERT_TRUE(waitFor(second));
    EXPECT_TRUE(first.isFinished());
    // A reload starts from READY, steps down through LOADED to UNLOADED and climbs back. Two such
    // runs end to end show that the reloads neither merge nor overlap.
    const QList<VxmImage::LoadStatus> once { VxmImage::LOADED, VxmImage::UNLOADED, VxmImage::LOADED, VxmImage::READY };
    EXPECT_EQ(statuses, once + once);
    EXPECT_EQ(image->loadStatus(), VxmImage::READY);
    EXPECT_EQ(image->cropSettings(), CropSettings());
    // The second reload found the crop reset already: one undo step back.
    image->undoStack()->undo();
    EXPECT_EQ(image->cropSettings(), crop);
}

TEST_F(LoaderOverEngineHost, RawChangesReprocessOnceHoweverOftenTheSyncStarts)
{
    ImageLoader loader(true);
    const SharedVxmImage image = open(writeJpeg("raw.jpg"));
    ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
    loader.startRawSync(image); // already started by the display load

    int unloads = 0;
    QObject::connect(image.data(), &VxmImage::requestLoadStatusChange, [&](VxmImage::LoadStatus status) {
        if (status == VxmImage::UNLOADED)
            ++unloads;
    });
    // Starts from a copy of the current parameters, so only the exposure fields differ.
    auto raw = QSharedPointer<VXMRAWParams>::create(*image->rawParams());
    raw->bExposure = true;
    raw->fExposure = 1.5f;
    image->setCorrectionParamsRaw(raw);
    // The image is still READY when the change is set, so the status alone would pass too early;
    // an unload must have been seen as well.
    ASSERT_TRUE(waitUntil([&] { return unloads >= 1 && image->loadStatus() == VxmImage::READY; }));
    // Leaves time for a second reprocessing, which a doubled connection from the extra
    // startRawSync would cause.
    spin(300);
    EXPECT_EQ(unloads, 1);
}

TEST_F(LoaderOverEngineHost, UnloadingForDisplayReleasesThePlatform)
{
    ImageLoader loader(true);
    const SharedVxmImage image = open(writeJpeg("gone.jpg"));
    ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
    ASSERT_TRUE(waitFor(loader.unloadForDisplay(image)));
    EXPECT_EQ(image->loadStatus(), VxmImage::UNLOADED);
    EXPECT_EQ(image->platform(), nullptr);
    EXPECT_EQ(image->availableImages(), VxmImage::ImageTypes());
    EXPECT_EQ(image->imageModel(), nullptr);

    // It can be shown again.
    ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
    EXPECT_EQ(image->loadStatus(), VxmImage::READY);
}

TEST_F(LoaderOverEngineHost, TheFaceModelComesWithTheDisplayLoadAndGoesWithTheModels)
{
    ImageLoader loader(true);
    const SharedVxmImage image = open(writeJpeg("faces.jpg"));
    QSignalSpy attached(image.data(), &VxmImage::requestSFBFacesModelChange);
    ASSERT_TRUE(waitFor(loader.loadForDisplay(image)));
    // A QPointer turns null when its object is destroyed, which lets the end of the test see the
    // deferred deletion happen.
    const QPointer<SFBFacesModel> model = image->sfbFacesModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parent(), image.data());
    EXPECT_EQ(model->imageModel(), image->imageModel());
    EXPECT_EQ(model->platform(), image->platform());
    // Creating the model again must keep the existing one and send no second signal, hence the
    // count of one.
    loader.createSfbFacesModel(image);
    EXPECT_EQ(image->sfbFacesModel(), model.data());
    EXPECT_EQ(attached.count(), 1);

    // The model's faces reach the document.
    VXM_FACE face {};
    face.id = 7;
    face.eye1X = 10;
    emit model->facesUpdated({ face });
    ASSERT_EQ(image->sfbFaces().size(), 1);
    EXPECT_EQ(image->sfbFaces().at(0).id, 7);

    loader.removeModels(image);
    EXPECT_EQ(image->sfbFacesModel(), nullptr);
    EXPECT_EQ(image->imageModel(), nullptr);
    ASSERT_NE(model, nullptr); // deleted later
    emit model->facesUpdated({});
    EXPECT_EQ(image->sfbFaces().size(), 1); // no longer connected
    // Deferred deletions are delivered explicitly here, because ordinary event processing may
    // leave them queued until control returns to an outer event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(model, nullptr);

    loader.removeModels(image); // nothing left to remove
    // One signal for attaching the model and one for removing it; the repeated removal adds none.
    EXPECT_EQ(attached.count(), 2);
}
