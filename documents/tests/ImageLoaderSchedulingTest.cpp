// The loader's scheduling over scripted engine hosts: loads and
// corrections held at gates, refused files, hand-made full-resolution
// progress, stopped loads, unloading and the upgrade to full resolution.
#include "ImageLoader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

#include "Environment.h"
#include "EventLoopWaits.h"
#include "ImageModel.h"
#include "Preset.h"
#include "QVXMPlatform.h"
#include "ScriptedEngineHost.h"

using testwaits::spin;
using testwaits::waitFor;
using testwaits::waitUntil;

namespace {

// An empty flag set, for comparing with availableImages() after an unload.
const VxmImage::ImageTypes kNone;

// Whether count callers are held at the gate soon; the event loop turns
// meanwhile, since most tasks start from continuations.
bool isHeld(const Gate& gate, int count = 1)
{
    return waitUntil([&] { return gate.held() >= count; });
}

// Destroys the objects waiting in deleteLater() now. Turning the event loop alone need not do so,
// and the tests that expect a platform to be gone depend on it.
void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test gets a temporary directory, a script that makes and records the engine hosts, and a
// preview-only loader. The loader is declared after the script and the directory, so it is also
// destroyed before them.
class LoaderScheduling : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Environment::setProductId("Lumvane Photo");
        // The global pool is shared by the whole process and some tests cut it to one thread, so
        // its size is kept here for TearDown() to restore.
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        m_loader = make(true);
    }

    // The gates open first, since waitForDone() would otherwise wait forever for a task held at
    // one of them. The loader goes once the pool is idle, and the events and deletions left over
    // run last, while the script still exists.
    void TearDown() override
    {
        m_script.loadGate.open();
        m_script.applyGate.open();
        for (int i = 0; i < m_script.hostCount(); ++i)
            m_script.host(i)->ownApplyGate.open();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
        m_loader.reset();
        QCoreApplication::processEvents();
        deleteLaterNow();
    }

    std::unique_ptr<ImageLoader> make(bool lowResOnly)
    {
        auto loader = std::make_unique<ImageLoader>(lowResOnly);
        // Each platform gets a new host, so host(0), host(1) and so on follow the order in which
        // platforms were made. The lambda holds the fixture, which a loader made here must not
        // outlive.
        loader->setPlatformFactory([this](QVXMPlatform::Modes modes, QObject* parent) {
            ScriptedEngineHost* host = m_script.makeHost(modes.testFlag(QVXMPlatform::LOWRES_ONLY));
            return new QVXMPlatform(host, false, parent);
        });
        return loader;
    }

    // Only the path is made here; no file is written under it. Tests that refuse a file name it by
    // the same short name.
    SharedVxmImage makeImage(const char* name, int priority = 0)
    {
        const SharedVxmImage image = SharedVxmImage::create(m_dir.filePath(QString::fromUtf8(name)));
        image->setLoadPriority(priority);
        image->setVisibilityStatus(VxmImage::VISIBLE);
        return image;
    }

    // A ready image on the loader.
    SharedVxmImage readyImage(const char* name)
    {
        const SharedVxmImage image = makeImage(name);
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns an image.
        EXPECT_TRUE(waitFor(m_loader->loadForDisplay(image)));
        EXPECT_EQ(image->loadStatus(), VxmImage::READY);
        return image;
    }

    // A change of the stack: the vibrancy strength of layer 0.
    static void setVibrancy(const SharedVxmImage& image, int vibrancy)
    {
        // The edit starts from the current layer and changes one member. setCorrectionParams()
        // ignores an equal layer, so a test must pass a value the image does not have yet, or
        // nothing happens.
        VXMParams params = *image->preset()->params(0);
        params.iTCC = vibrancy;
        image->setCorrectionParams(params, QStringLiteral("test"), NO_PUSH);
    }

    QTemporaryDir m_dir;
    EngineHostScript m_script;
    std::unique_ptr<ImageLoader> m_loader;
    int m_threads = 0;
};

} // namespace

// ---- Display loading ----------------------------------------------------------

TEST_F(LoaderScheduling, OneDisplayChainRunsOneLoadTask)
{
    // The closed gate keeps the load in flight while the counts are read. The second request gets
    // the future of the first, so there is one pending load with priority 1001, and one load in
    // total at the end.
    const SharedVxmImage image = makeImage("one.jpg", 1001);
    m_script.loadGate.close();
    const QFuture<void> first = m_loader->loadForDisplay(image);
    const QFuture<void> second = m_loader->loadForDisplay(image);
    EXPECT_EQ(first, second);
    ASSERT_TRUE(isHeld(m_script.loadGate));
    EXPECT_EQ(m_loader->numPendingLoads(), 1);
    EXPECT_EQ(m_loader->maxPendingPriority(), 1001);
    EXPECT_TRUE(m_loader->imagesInCache().contains(image));

    m_script.loadGate.open();
    ASSERT_TRUE(waitFor(first));
    EXPECT_FALSE(first.isCanceled());
    EXPECT_EQ(m_script.totalLoads(), 1);
    EXPECT_EQ(image->loadStatus(), VxmImage::READY);
    EXPECT_EQ(m_loader->numPendingLoads(), 0);
    EXPECT_EQ(m_loader->maxPendingPriority(), 0);
    ASSERT_NE(image->imageModel(), nullptr);
    EXPECT_EQ(m_loader->imagesInCache(), QList<SharedVxmImage> { image });

    // A displayed image passes through a new chain without loading again,
    // and keeps its model.
    ImageModel* model = image->imageModel();
    // The load total stays at 1 here, which shows that a chain over a ready image ends without
    // going back to the engine.
    ASSERT_TRUE(waitFor(m_loader->loadForDisplay(image)));
    EXPECT_EQ(m_script.totalLoads(), 1);
    EXPECT_EQ(image->imageModel(), model);
}

// The full loader brings the original in full resolution but no corrected one, since that takes a
// request of its own. The full size is known in both cases, so a preview-only load reports 96 x 64
// as well.
TEST_F(LoaderScheduling, LoadersKeepTheKindsTheyAreMadeFor)
{
    const struct {
        bool lowResOnly;
        VxmImage::ImageTypes available;
    } cases[] = {
        { true, VxmImage::ImageTypes(VxmImage::ORIGINAL_LOWRES | VxmImage::CORRECTED_LOWRES) },
        { false,
            VxmImage::ImageTypes(VxmImage::ORIGINAL_LOWRES | VxmImage::ORIGINAL_FULLRES | VxmImage::CORRECTED_LOWRES) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lowResOnly);
        const std::unique_ptr<ImageLoader> loader = make(c.lowResOnly);
        const SharedVxmImage image = makeImage(c.lowResOnly ? "preview.jpg" : "full.jpg");
        ASSERT_TRUE(waitFor(loader->loadForDisplay(image)));
        EXPECT_EQ(image->loadStatus(), VxmImage::READY);
        EXPECT_EQ(image->availableImages(), c.available);
        EXPECT_EQ(m_script.lastHost()->lowResOnly(), c.lowResOnly);
        EXPECT_EQ(image->sizeFullRes(), QSize(96, 64));
    }
}

// A refused file does not cancel the future: it finishes normally, and only the load status tells
// of the failure. The image still counts as cached, but has no platform, detector or model.
TEST_F(LoaderScheduling, ARefusedFileEndsFailedWithoutModels)
{
    m_script.refused = { "refused.jpg" };
    const SharedVxmImage image = makeImage("refused.jpg");
    const QFuture<void> loaded = m_loader->loadForDisplay(image);
    ASSERT_TRUE(waitFor(loaded));
    EXPECT_FALSE(loaded.isCanceled());
    EXPECT_EQ(image->loadStatus(), VxmImage::LOAD_FAILED);
    EXPECT_EQ(image->platform(), nullptr);
    EXPECT_EQ(image->detector(), nullptr);
    EXPECT_EQ(image->imageModel(), nullptr);
    EXPECT_EQ(m_loader->imagesInCache(), QList<SharedVxmImage> { image });

    // The next display load tries the file again.
    m_script.refused.clear();
    ASSERT_TRUE(waitFor(m_loader->loadForDisplay(image)));
    EXPECT_EQ(image->loadStatus(), VxmImage::READY);
    // The refused attempt counts as a load too, so the successful second one makes 2.
    EXPECT_EQ(m_script.totalLoads(), 2);
}

// Runs twice: first the image is asked for again after its unload has ended, then while the unload
// is still under way. Both must start a new chain that ends ready, whatever became of the stopped
// one.
TEST_F(LoaderScheduling, ALoadStoppedBeforeItRanCanBeLoadedAgain)
{
    // One pool thread, held by another image's load: the image's own load
    // task waits in the pool when it is stopped.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    for (const bool askAgainAtOnce : { false, true }) {
        SCOPED_TRACE(askAgainAtOnce);
        const SharedVxmImage busy = makeImage(askAgainAtOnce ? "busy2.jpg" : "busy1.jpg", 5);
        const SharedVxmImage image = makeImage(askAgainAtOnce ? "later2.jpg" : "later1.jpg", 12);
        // The script counts over both passes, so the check further down compares with the total at
        // the start of this one.
        const int loadsBefore = m_script.totalLoads();
        m_script.loadGate.close();
        const QFuture<void> holding = m_loader->loadForDisplay(busy);
        ASSERT_TRUE(isHeld(m_script.loadGate));
        const QFuture<void> stopped = m_loader->loadForDisplay(image);
        ASSERT_TRUE(waitUntil([&] { return m_loader->numPendingLoads() == 2; }));
        // The priority of the waiting image wins over the 5 of the load that is running.
        EXPECT_EQ(m_loader->maxPendingPriority(), 12);

        const QFuture<void> unloaded = m_loader->unloadForDisplay(image);
        // The stopped load leaves the counts at once, before the gate opens or the unload has
        // finished.
        EXPECT_EQ(m_loader->numPendingLoads(), 1);
        EXPECT_EQ(m_loader->maxPendingPriority(), 5);
        QFuture<void> again;
        if (askAgainAtOnce)
            again = m_loader->loadForDisplay(image); // waits for the unload
        m_script.loadGate.open();
        ASSERT_TRUE(waitFor(unloaded));
        EXPECT_FALSE(unloaded.isCanceled());
        ASSERT_TRUE(waitUntil([&] { return stopped.isFinished(); }));
        EXPECT_TRUE(stopped.isCanceled());
        // These values hold only while nobody has asked again; in the other pass the new load may
        // already have changed them.
        if (!askAgainAtOnce) {
            EXPECT_EQ(image->loadStatus(), VxmImage::LOAD_FAILED);
            EXPECT_EQ(image->platform(), nullptr);
            EXPECT_FALSE(m_loader->imagesInCache().contains(image));
            EXPECT_EQ(m_script.totalLoads(), loadsBefore + 1); // the stopped task never ran
            again = m_loader->loadForDisplay(image);
        }
        // Joining the stopped future would give the caller a cancelled load, so the new request
        // must have one of its own.
        EXPECT_NE(again, stopped);
        ASSERT_TRUE(waitFor(again));
        EXPECT_FALSE(again.isCanceled());
        EXPECT_EQ(image->loadStatus(), VxmImage::READY);
        EXPECT_NE(image->imageModel(), nullptr);
        EXPECT_TRUE(m_loader->imagesInCache().contains(image));
        // The load of the busy image has to end within this pass, because the next one closes the
        // gate again.
        ASSERT_TRUE(waitFor(holding));
    }
}

// The unload follows without a turn of the event loop, so the load never reaches the engine: its
// future is cancelled and the total stays 0. The status reads failed, yet the image loads normally
// when asked for again.
TEST_F(LoaderScheduling, AnImageUnloadedBeforeItsLoadBeganIsNotLoaded)
{
    const SharedVxmImage image = makeImage("flipped.jpg");
    const QFuture<void> shown = m_loader->loadForDisplay(image);
    const QFuture<void> gone = m_loader->unloadForDisplay(image);
    ASSERT_TRUE(waitFor(gone));
    EXPECT_FALSE(gone.isCanceled());
    EXPECT_TRUE(shown.isCanceled());
    EXPECT_EQ(m_script.totalLoads(), 0);
    EXPECT_EQ(image->loadStatus(), VxmImage::LOAD_FAILED);
    EXPECT_EQ(image->platform(), nullptr);
    EXPECT_TRUE(m_loader->imagesInCache().isEmpty());

    ASSERT_TRUE(waitFor(m_loader->loadForDisplay(image)));
    EXPECT_EQ(image->loadStatus(), VxmImage::READY);
    EXPECT_EQ(m_script.totalLoads(), 1);
}

// With -7 running and -2 waiting, two loads are pending but the highest priority is reported as 0,
// the same as for none. Callers must read numPendingLoads() to learn whether work remains.
TEST_F(LoaderScheduling, PendingPrioritiesBelowOneCountAsNone)
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    m_script.loadGate.close();
    const SharedVxmImage held = makeImage("held.jpg", -7);
    const QFuture<void> first = m_loader->loadForDisplay(held);
    ASSERT_TRUE(isHeld(m_script.loadGate));
    EXPECT_EQ(m_loader->maxPendingPriority(), 0);
    const SharedVxmImage low = makeImage("low.jpg", -2);
    m_loader->loadForDisplay(low);
    ASSERT_TRUE(waitUntil([&] { return m_loader->numPendingLoads() == 2; }));
    EXPECT_EQ(m_loader->maxPendingPriority(), 0);
    m_script.loadGate.open();
    // The future of the second load was not kept, so the count tells when both are done.
    ASSERT_TRUE(waitUntil([&] { return m_loader->numPendingLoads() == 0; }));
    EXPECT_TRUE(waitFor(first));
}

// ---- Corrections ----------------------------------------------------------------

TEST_F(LoaderScheduling, ChangesDuringAPreviewCorrectionCauseOneReRun)
{
    const SharedVxmImage image = makeImage("rerun.jpg");
    // load() stops at LOADED, before any correction, so the two applications counted below both
    // come from the request made here.
    ASSERT_TRUE(waitFor(m_loader->load(image)));
    ASSERT_EQ(image->loadStatus(), VxmImage::LOADED);
    ScriptedEngineHost* host = m_script.lastHost();
    QSignalSpy counts(m_loader.get(), &ImageLoader::lowResApplicationCountChanged);
    QSignalSpy pulled(image.data(), &VxmImage::requestImageChange);

    m_script.applyGate.close();
    const QFuture<void> first = m_loader->applyLowResCorrections(image);
    ASSERT_TRUE(isHeld(m_script.applyGate));
    const QFuture<void> absorbed = m_loader->applyLowResCorrections(image);
    // A request made during a run is noted and its future is finished already. It does not tell
    // when the corrected preview is there; the first future does.
    EXPECT_TRUE(absorbed.isFinished());
    EXPECT_FALSE(absorbed.isCanceled());
    // Two edits during one run cause a single further run, which uses the last value, 20.
    setVibrancy(image, 10);
    setVibrancy(image, 20);
    EXPECT_EQ(counts.count(), 0);
    m_script.applyGate.open();
    ASSERT_TRUE(waitFor(first));

    EXPECT_EQ(host->previewApplies, 2);
    EXPECT_EQ(host->lastPreviewLayer().iTCC, 20);
    EXPECT_EQ(host->previewColorSteps, 2);
    // The count is announced at the end of each run, and both times nothing else is being
    // corrected.
    ASSERT_EQ(counts.count(), 2);
    EXPECT_EQ(counts.at(0).at(0).toInt(), 0);
    EXPECT_EQ(counts.at(1).at(0).toInt(), 0);
    // The superseded preview is pulled and announced too.
    EXPECT_EQ(pulled.count(), 2);
    EXPECT_TRUE(image->availableImages().testFlag(VxmImage::CORRECTED_LOWRES));
}

TEST_F(LoaderScheduling, FullResolutionEndsOnlyOnItsFinalReport)
{
    // A report below the total, 3 of 11, ends nothing. 11 of 11 ends the run with the colour step,
    // and 12 of 11, a count above the total, ends it without that step because nothing was
    // computed anew.
    const struct {
        const char* name;
        int current;
        int total;
        bool ends;
        bool colourStep;
    } cases[] = {
        { "intermediate", 3, 11, false, false },
        { "computed", 11, 11, true, true },
        { "not computed again", 12, 11, true, false },
    };
    const std::unique_ptr<ImageLoader> loader = make(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new image brings a new host, so its counters start from zero in each case.
        const SharedVxmImage image = makeImage(c.name);
        ASSERT_TRUE(waitFor(loader->load(image)));
        ScriptedEngineHost* host = m_script.lastHost();
        image->setShouldComputeFullRes(true);
        loader->applyFullResCorrections(image);
        loader->applyFullResCorrections(image); // absorbed
        EXPECT_EQ(host->asyncApplies, 1);
        QSignalSpy pulled(image.data(), &VxmImage::requestImageChange);

        ASSERT_TRUE(host->report(c.current, c.total));
        // The intermediate case has no event to wait for, so a fixed time passes in all three
        // before the results are read.
        spin(100);
        EXPECT_EQ(image->availableImages().testFlag(VxmImage::CORRECTED_FULLRES), c.ends);
        EXPECT_EQ(host->fullColorSteps, c.colourStep ? 1 : 0);
        EXPECT_EQ(pulled.count(), c.ends ? 1 : 0);
        // A new request starts an application only once the last one ended.
        loader->applyFullResCorrections(image);
        EXPECT_EQ(host->asyncApplies, c.ends ? 2 : 1);
    }
}

// Reports that arrive for an outdated stack must not publish the picture. The first final report
// therefore starts a second run on the same host, and only the report of that run sets the flag
// and asks for the image.
TEST_F(LoaderScheduling, AStackChangedDuringFullResolutionRunsAgainOnTheSameConnection)
{
    const std::unique_ptr<ImageLoader> loader = make(false);
    const SharedVxmImage image = makeImage("full-rerun.jpg");
    ASSERT_TRUE(waitFor(loader->load(image)));
    ScriptedEngineHost* host = m_script.lastHost();
    image->setShouldComputeFullRes(true);
    loader->applyFullResCorrections(image);
    setVibrancy(image, 33);
    QSignalSpy pulled(image.data(), &VxmImage::requestImageChange);
    host->report(11, 11);
    spin(100);
    // The second run carries the edited value 33. Unlike a superseded preview, the superseded full
    // image is neither marked available nor pulled.
    EXPECT_EQ(host->asyncApplies, 2);
    EXPECT_EQ(host->lastAsyncLayer().iTCC, 33);
    EXPECT_FALSE(image->availableImages().testFlag(VxmImage::CORRECTED_FULLRES));
    EXPECT_EQ(pulled.count(), 0);
    host->report(11, 11);
    ASSERT_TRUE(waitUntil([&] { return image->availableImages().testFlag(VxmImage::CORRECTED_FULLRES); }));
    EXPECT_EQ(pulled.count(), 1);
}

TEST_F(LoaderScheduling, FullResolutionIsWithdrawnWhenNotWantedOrNotLoaded)
{
    const std::unique_ptr<ImageLoader> loader = make(false);
    const SharedVxmImage image = makeImage("withdrawn.jpg");
    ASSERT_TRUE(waitFor(loader->load(image)));
    // The flag is set by hand as if an earlier result were there. A request while full resolution
    // is not wanted clears it and starts nothing.
    image->setAvailableImages(image->availableImages() | VxmImage::CORRECTED_FULLRES);
    loader->applyFullResCorrections(image); // not wanted
    EXPECT_FALSE(image->availableImages().testFlag(VxmImage::CORRECTED_FULLRES));
    EXPECT_EQ(m_script.lastHost()->asyncApplies, 0);

    // A preview-only platform has no full image: nothing would report.
    const SharedVxmImage preview = makeImage("preview-only.jpg");
    ASSERT_TRUE(waitFor(m_loader->load(preview)));
    preview->setShouldComputeFullRes(true);
    // Setting this flag by hand leaves the preview-only platform as the reason why nothing starts.
    preview->setAvailableImages(preview->availableImages() | VxmImage::ORIGINAL_FULLRES);
    m_loader->applyFullResCorrections(preview);
    EXPECT_EQ(m_script.lastHost()->asyncApplies, 0);
}

// ---- State synchronisation -----------------------------------------------------

TEST_F(LoaderScheduling, FaceListChangesCorrectAgainOnlyForFaceCorrections)
{
    // The first pass has no skin correction and must stay at the same count. The second switches
    // smoothing on, so the new face list changes the picture and calls for one more correction.
    for (const bool faceCorrection : { false, true }) {
        SCOPED_TRACE(faceCorrection);
        const SharedVxmImage image = readyImage(faceCorrection ? "faces.jpg" : "nofaces.jpg");
        ScriptedEngineHost* host = m_script.lastHost();
        if (faceCorrection) {
            VXMParams params = *image->preset()->params(0);
            params.bGroupSkin = true;
            params.fbSmoothOn = true;
            params.iFlawraSmooth = 50;
            image->setCorrectionParams(params, QStringLiteral("skin"), NO_PUSH);
            // One correction belongs to the display load and one to this edit. Both must be over
            // before the count is taken, or they would be mistaken for an effect of the faces.
            ASSERT_TRUE(waitUntil([&] { return host->previewApplies == 2; }));
            spin(50);
        }
        const int before = host->previewApplies;
        VXM_FACE face {};
        face.id = 1;
        image->setSFBFaces({ face });
        spin(200);
        EXPECT_EQ(host->previewApplies - before, faceCorrection ? 1 : 0);
    }
}

TEST_F(LoaderScheduling, CropChangesStartNoCorrection)
{
    const SharedVxmImage image = readyImage("crop.jpg");
    ScriptedEngineHost* host = m_script.lastHost();
    const int before = host->previewApplies;
    CropSettings crop;
    // Half of the 96 x 64 image is the 48 x 32 expected below. The model takes the new crop, while
    // the number of preview corrections stays the same.
    crop.rect = QRectF(0, 0, 0.5, 0.5);
    image->setCropSettings(crop, PUSH);
    spin(200);
    EXPECT_EQ(host->previewApplies, before);
    EXPECT_EQ(image->imageModel()->cropRectLowRes(), QRectF(0, 0, 48, 32));
}

// Asking for full resolution on a preview platform loads a second platform in the background and
// swaps it in. The old one goes on correcting until then, and edits made in between must not be
// lost.
TEST_F(LoaderScheduling, APreviewPlatformIsRaisedToFullResolutionOnDemand)
{
    const SharedVxmImage image = readyImage("raise.jpg");
    // A QPointer turns null when its object is destroyed, which is how the test sees the old
    // platform go.
    const QPointer<QVXMPlatform> preview = image->platform();
    ScriptedEngineHost* previewHost = m_script.lastHost();
    QSignalSpy printable(image.data(), &VxmImage::requestImageReadyForPrint);

    // Turning the request off while no full image exists does nothing.
    image->setShouldComputeFullRes(false);
    spin(100);
    EXPECT_EQ(m_script.hostCount(), 1);

    // An edit made while the full image loads reaches the new platform.
    m_script.loadGate.close();
    image->setShouldComputeFullRes(true);
    // The full load is held here, so the edit that follows falls between the start of the upgrade
    // and the swap.
    ASSERT_TRUE(waitUntil([&] { return m_script.loadGate.held() == 1; }));
    setVibrancy(image, 77);
    ASSERT_TRUE(waitUntil([&] { return previewHost->lastPreviewLayer().iTCC == 77; }));
    m_script.loadGate.open();
    ASSERT_TRUE(waitUntil([&] { return image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES); }));
    ASSERT_EQ(m_script.hostCount(), 2);
    ScriptedEngineHost* fullHost = m_script.host(1);
    EXPECT_FALSE(fullHost->lowResOnly());
    EXPECT_NE(image->platform(), preview.data());
    EXPECT_TRUE(image->availableImages().testFlag(VxmImage::CORRECTED_FULLRES));
    EXPECT_GE(printable.count(), 1);
    // The upgrade itself makes one full correction before the swap. The edit made meanwhile then
    // arrives through a preview correction and an asynchronous full one, which the next wait looks
    // for.
    EXPECT_EQ(fullHost->fullApplies, 1);
    ASSERT_TRUE(waitUntil([&] { return fullHost->lastPreviewLayer().iTCC == 77 && fullHost->asyncApplies >= 1; }));
    EXPECT_EQ(fullHost->lastAsyncLayer().iTCC, 77);
    spin(50);
    // The old platform is handed to deleteLater(), so it is gone and its host released only after
    // this call.
    deleteLaterNow();
    EXPECT_TRUE(preview.isNull());
    EXPECT_TRUE(previewHost->isReleased);

    // Later requests correct the full image without another upgrade.
    image->setShouldComputeFullRes(false);
    image->setShouldComputeFullRes(true);
    spin(200);
    // Still two hosts: the platform has its full image now, so switching the request off and on
    // loads nothing.
    EXPECT_EQ(m_script.hostCount(), 2);
}

TEST_F(LoaderScheduling, AFailedUpgradeKeepsThePreviewPlatform)
{
    const SharedVxmImage image = readyImage("noupgrade.jpg");
    QVXMPlatform* preview = image->platform();
    ScriptedEngineHost* previewHost = m_script.lastHost();
    m_script.refused = { "noupgrade.jpg" };
    image->setShouldComputeFullRes(true);
    // The second host is the one made for the upgrade. Its release marks the end of the failed
    // attempt, after which the old platform must be untouched and the image still ready.
    ASSERT_TRUE(waitUntil([&] { return m_script.hostCount() == 2 && m_script.host(1)->isReleased; }));
    EXPECT_EQ(image->platform(), preview);
    EXPECT_FALSE(previewHost->isReleased);
    EXPECT_FALSE(image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES));
    EXPECT_EQ(image->loadStatus(), VxmImage::READY);

    // An edit afterwards still reaches the old host, so a failed upgrade costs the image nothing
    // but the full resolution.
    const int before = previewHost->previewApplies;
    setVibrancy(image, 5);
    ASSERT_TRUE(waitUntil([&] { return previewHost->previewApplies == before + 1; }));
}

// A correction running on a pool thread uses the platform it started with. Deleting that platform
// at the swap would pull it away from under the running work, so the deletion has to wait until
// the correction ends.
TEST_F(LoaderScheduling, TheOldPlatformLivesUntilItsPreviewCorrectionEnds)
{
    const SharedVxmImage image = readyImage("swap.jpg");
    const QPointer<QVXMPlatform> preview = image->platform();
    ScriptedEngineHost* previewHost = m_script.lastHost();

    // The upgrade task waits in its load; meanwhile a preview correction
    // takes the old platform and is held there.
    m_script.loadGate.close();
    image->setShouldComputeFullRes(true);
    ASSERT_TRUE(waitUntil([&] { return m_script.loadGate.held() == 1; }));
    // This gate belongs to the old host alone. The shared one would hold the corrections of the
    // new platform as well, and the upgrade could not finish.
    previewHost->ownApplyGate.close();
    setVibrancy(image, 61);
    ASSERT_TRUE(waitUntil([&] { return previewHost->ownApplyGate.held() == 1; }));
    m_script.loadGate.open();
    ASSERT_TRUE(waitUntil([&] { return image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES); }));
    spin(100);
    deleteLaterNow();
    // The swap is complete and pending deletions have been run, yet the old platform is still
    // there because its correction is held.
    EXPECT_FALSE(preview.isNull());
    EXPECT_FALSE(previewHost->isReleased);

    previewHost->ownApplyGate.open();
    // The deletion is posted only some time after the correction ends, so each turn of the wait
    // runs the deferred deletions again.
    ASSERT_TRUE(waitUntil([&] {
        deleteLaterNow();
        return preview.isNull();
    }));
    // The re-run that the edit asks for corrects the new platform.
    ASSERT_TRUE(waitUntil([&] { return m_script.host(1)->lastPreviewLayer().iTCC == 61; }));
}

// ---- Unloading -------------------------------------------------------------------

TEST_F(LoaderScheduling, UnloadWaitsForFullResolutionAndDropsWhatStartedMeanwhile)
{
    const std::unique_ptr<ImageLoader> loader = make(false);
    const SharedVxmImage image = makeImage("drop.jpg");
    ASSERT_TRUE(waitFor(loader->load(image)));
    ScriptedEngineHost* host = m_script.lastHost();
    image->setShouldComputeFullRes(true);
    loader->applyFullResCorrections(image);

    // With false the unload keeps the platform, which the host count of 1 after the reload
    // confirms. The image stays LOADED until the running full correction has reported.
    const QFuture<void> unloaded = loader->unload(image, false);
    spin(100);
    EXPECT_FALSE(unloaded.isFinished());
    EXPECT_EQ(image->loadStatus(), VxmImage::LOADED);
    // The final report of a changed stack starts a re-run; the unload
    // goes on without waiting for it.
    setVibrancy(image, 40);
    host->report(11, 11);
    ASSERT_TRUE(waitFor(unloaded));
    EXPECT_EQ(image->loadStatus(), VxmImage::UNLOADED);
    EXPECT_EQ(image->availableImages(), kNone);
    // The second application is the re-run caused by the edit; its result is never waited for and
    // no image is left available.
    EXPECT_EQ(host->asyncApplies, 2);

    // Nothing of the re-run is left to absorb the next requests.
    ASSERT_TRUE(waitFor(loader->load(image)));
    EXPECT_EQ(m_script.hostCount(), 1); // the platform was kept
    loader->applyFullResCorrections(image);
    // Three applications: the first, the dropped re-run and this one. Had the re-run still been on
    // record, this request would have been absorbed and the count would have stayed at 2.
    EXPECT_EQ(host->asyncApplies, 3);
    host->report(11, 11);
    ASSERT_TRUE(waitUntil([&] { return image->availableImages().testFlag(VxmImage::CORRECTED_FULLRES); }));
}

TEST_F(LoaderScheduling, APreviewCorrectionOfAnUnloadedImageLeavesNoRecord)
{
    const SharedVxmImage image = makeImage("late.jpg");
    ASSERT_TRUE(waitFor(m_loader->load(image)));
    // With true the unload gives up the platform too, so the late request below finds nothing to
    // correct.
    ASSERT_TRUE(waitFor(m_loader->unload(image, true)));
    ASSERT_EQ(image->platform(), nullptr);
    QSignalSpy counts(m_loader.get(), &ImageLoader::lowResApplicationCountChanged);
    ASSERT_TRUE(waitFor(m_loader->applyLowResCorrections(image))); // arrives late
    EXPECT_FALSE(image->availableImages().testFlag(VxmImage::CORRECTED_LOWRES));
    // The late request still finishes and announces a count of 0, so listeners are not left with a
    // correction that seems to run on.
    ASSERT_EQ(counts.count(), 1);
    EXPECT_EQ(counts.last().at(0).toInt(), 0);

    ASSERT_TRUE(waitFor(m_loader->load(image)));
    ScriptedEngineHost* host = m_script.lastHost();
    // If the late request had left a record, this one would be absorbed and the new host would see
    // no correction.
    const QFuture<void> corrected = m_loader->applyLowResCorrections(image);
    ASSERT_TRUE(waitFor(corrected));
    EXPECT_EQ(host->previewApplies, 1);
    EXPECT_TRUE(image->availableImages().testFlag(VxmImage::CORRECTED_LOWRES));
}

// The first correction of a display load is held while the image is unloaded. The chain then
// finishes but must leave the image unloaded, without turning it ready or reacting to later edits.
TEST_F(LoaderScheduling, AnImageUnloadedDuringItsFirstCorrectionAsksForNoMore)
{
    const SharedVxmImage image = makeImage("early.jpg");
    m_script.applyGate.close();
    const QFuture<void> loading = m_loader->loadForDisplay(image);
    ASSERT_TRUE(waitUntil([&] { return m_script.applyGate.held() == 1; }));
    ASSERT_EQ(image->loadStatus(), VxmImage::LOADED);
    ScriptedEngineHost* host = m_script.lastHost();

    const QFuture<void> unloaded = m_loader->unload(image, false);
    m_script.applyGate.open();
    ASSERT_TRUE(waitFor(unloaded));
    ASSERT_TRUE(waitFor(loading));
    EXPECT_EQ(image->loadStatus(), VxmImage::UNLOADED);

    // An edit of the unloaded image changes its state only; the host stays at the one correction
    // from before.
    setVibrancy(image, 90);
    spin(200);
    EXPECT_EQ(host->previewApplies, 1);

    // Shown again, it has one set of handlers.
    ASSERT_TRUE(waitFor(m_loader->loadForDisplay(image)));
    EXPECT_EQ(image->loadStatus(), VxmImage::READY);
    QSignalSpy counts(m_loader.get(), &ImageLoader::lowResApplicationCountChanged);
    setVibrancy(image, 91);
    ASSERT_TRUE(waitUntil([&] { return counts.count() >= 1; }));
    spin(200);
    // Handlers connected a second time would correct twice for this edit, and the count would be
    // announced more than once.
    EXPECT_EQ(counts.count(), 1);
}

// The second request joins the unload already under way and gets the same future. The status
// signal is counted because a second pass through the unload would announce UNLOADED again.
TEST_F(LoaderScheduling, DisplayUnloadsRunOncePerImage)
{
    const SharedVxmImage image = readyImage("twice.jpg");
    int unloads = 0;
    QObject::connect(image.data(), &VxmImage::requestLoadStatusChange, [&](VxmImage::LoadStatus status) {
        if (status == VxmImage::UNLOADED)
            ++unloads;
    });
    const QFuture<void> first = m_loader->unloadForDisplay(image);
    const QFuture<void> second = m_loader->unloadForDisplay(image);
    EXPECT_EQ(first, second);
    ASSERT_TRUE(waitFor(first));
    spin(50);
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(image->platform(), nullptr);
    EXPECT_EQ(image->imageModel(), nullptr);
    EXPECT_TRUE(m_loader->imagesInCache().isEmpty());
}

// unloadLater() keeps images loaded in a queue, and once more entries wait than the limit allows
// the oldest goes. Without a limit set, an image is unloaded straight away.
TEST_F(LoaderScheduling, TheUnloadQueueKeepsItsLimit)
{
    // Limit 0: at once.
    const SharedVxmImage now = readyImage("now.jpg");
    m_loader->unloadLater(now);
    ASSERT_TRUE(waitUntil([&] { return now->loadStatus() == VxmImage::UNLOADED; }));

    m_loader->setMaxPendingUndloads(2);
    const SharedVxmImage a = readyImage("a.jpg");
    const SharedVxmImage b = readyImage("b.jpg");
    const SharedVxmImage c = readyImage("c.jpg");
    m_loader->unloadLater(a);
    m_loader->unloadLater(b);
    spin(100);
    EXPECT_EQ(a->loadStatus(), VxmImage::READY); // queued images stay loaded
    // Queued images no longer count as cached although they are still loaded, so only C is listed.
    EXPECT_EQ(m_loader->imagesInCache(), QList<SharedVxmImage> { c });
    m_loader->unloadLater(c); // A goes
    ASSERT_TRUE(waitUntil([&] { return a->loadStatus() == VxmImage::UNLOADED; }));
    m_loader->unloadLater(b); // B, C, B: the head B goes, with its other entry
    ASSERT_TRUE(waitUntil([&] { return b->loadStatus() == VxmImage::UNLOADED; }));
    spin(100);
    EXPECT_EQ(c->loadStatus(), VxmImage::READY);

    // Shown again, a queued image leaves the queue and stays loaded.
    const QFuture<void> shown = m_loader->loadForDisplay(c);
    ASSERT_TRUE(waitFor(shown));
    EXPECT_EQ(m_loader->imagesInCache(), QList<SharedVxmImage> { c });
    // A and B fill the two places. If C were still queued ahead of them, there would be three
    // entries and C would be unloaded.
    m_loader->unloadLater(a);
    m_loader->unloadLater(b);
    spin(100);
    EXPECT_EQ(c->loadStatus(), VxmImage::READY);
}

// The correction is held on a pool thread while its loader is destroyed. The future must still
// finish, as cancelled, so that nobody waits forever, and the image stays at LOADED because the
// rest of the chain does not run.
TEST_F(LoaderScheduling, ALoaderDestroyedWithWorkInFlightLeavesItBe)
{
    std::unique_ptr<ImageLoader> doomed = make(true);
    const SharedVxmImage image = makeImage("doomed.jpg");
    m_script.applyGate.close();
    const QFuture<void> loading = doomed->loadForDisplay(image);
    ASSERT_TRUE(waitUntil([&] { return m_script.applyGate.held() == 1; }));
    doomed.reset();
    m_script.applyGate.open();
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    EXPECT_TRUE(loading.isCanceled());
    spin(100);
    EXPECT_EQ(image->loadStatus(), VxmImage::LOADED);
}

// ---- Reads started before the document ----------------------------------------

TEST_F(LoaderScheduling, ALoadTakesOverTheReadStartedBeforeItsDocument)
{
    const SharedVxmImage image = makeImage("early.jpg", 1001);
    m_script.loadGate.close();
    // Two early reads of one path count as one: a single host is made and a single load runs, and
    // the display load then joins it instead of starting its own.
    m_loader->prefetch(image->filePath(), 1001);
    m_loader->prefetch(image->filePath(), 1001);
    ASSERT_TRUE(isHeld(m_script.loadGate));
    const QFuture<void> shown = m_loader->loadForDisplay(image);
    spin(50);
    EXPECT_EQ(m_loader->numPendingLoads(), 1);
    m_script.loadGate.open();
    ASSERT_TRUE(waitFor(shown));
    EXPECT_EQ(m_script.totalLoads(), 1);
    EXPECT_EQ(m_script.hostCount(), 1);
    EXPECT_EQ(image->loadStatus(), VxmImage::READY);
    ASSERT_NE(image->platform(), nullptr);
    // The platform was made before the document existed, so taking it over must also make the
    // image its parent; otherwise it would not be deleted along with the image.
    EXPECT_EQ(image->platform()->parent(), image.data());
}

// An early read is used only by a document with the same path and no faces of its own. Here one
// path is never opened and the other document brings a face list, so both documents load on new
// hosts.
TEST_F(LoaderScheduling, ADocumentWithFacesOrAnotherPathReadsTheFileItself)
{
    const SharedVxmImage other = makeImage("other.jpg", 1001);
    const SharedVxmImage faced = makeImage("faced.jpg", 1001);
    VXM_FACE face {};
    faced->setSFBFaces({ face });
    m_loader->prefetch(m_dir.filePath(QStringLiteral("unopened.jpg")), 1001);
    m_loader->prefetch(faced->filePath(), 1001);
    ASSERT_TRUE(waitFor(m_loader->loadForDisplay(other)));
    ASSERT_TRUE(waitFor(m_loader->loadForDisplay(faced)));
    EXPECT_EQ(other->loadStatus(), VxmImage::READY);
    EXPECT_EQ(faced->loadStatus(), VxmImage::READY);
    // Hosts: the two early reads, then one of each document.
    ASSERT_EQ(m_script.hostCount(), 4);
    // Hosts 0 and 1 belong to the early reads. The documents are loaded one after the other, so
    // host 2 is the first document's and host 3 the second's.
    EXPECT_EQ(m_script.host(2)->loadedPath, other->filePath().toStdString());
    EXPECT_EQ(m_script.host(3)->loadedPath, faced->filePath().toStdString());
    EXPECT_EQ(m_script.host(3)->loads, 1);
    // The loader goes with the read nobody took.
    m_loader.reset();
    EXPECT_LE(m_script.totalLoads(), 4);
}

// The load takes over the failed read with its error text and does not try the file a second time,
// hence one load in total.
TEST_F(LoaderScheduling, AnEarlyReadThatFailsFailsTheLoadWithItsReason)
{
    m_script.refused.insert("refused.jpg");
    const SharedVxmImage image = makeImage("refused.jpg", 1001);
    m_loader->prefetch(image->filePath(), 1001);
    waitFor(m_loader->loadForDisplay(image));
    EXPECT_EQ(image->loadStatus(), VxmImage::LOAD_FAILED);
    EXPECT_FALSE(image->loadError().isEmpty());
    EXPECT_EQ(m_script.totalLoads(), 1);
}
