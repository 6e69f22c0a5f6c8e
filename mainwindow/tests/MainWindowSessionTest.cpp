// The editing session of the window over scripted engine hosts: pages and
// their load priorities, paging while a page loads, stopped loads, the
// wiring of the current image, the preload cache, the save commands and
// the external editor.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "Environment.h"
#include "EventLoopWaits.h"
#include "ExternalEditorWatcher.h"
#include "ImageLoader.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "QVXMPlatform.h"
#include "ScriptedEngineHost.h"
#include "StrengthWidget.h"
#include "ColorGradeWidget.h"
#include "BaseCommand.h"
#include "CropWidget.h"
#include "GraduatedFilterWidget.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "PresetWidget.h"
#include "SceneDetectionWidget.h"
#include "VxmImageState.h"
#include <QUndoStack>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QAbstractButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using testwaits::spin;
using testwaits::waitFor;
using testwaits::waitUntil;

namespace {

// The messages seen since SetUp or the last clear(), in order of arrival. They are global because
// Qt takes its message handler as a plain function, which cannot carry a pointer to the fixture.
QStringList g_messages;
// The handler that was installed before SetUp. catchMessage passes each message on to it, and
// TearDown puts it back.
QtMessageHandler g_previousHandler = nullptr;

// Records first, then forwards, so messages a case counts still reach the usual output. A null
// previous handler ends the chain here.
void catchMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_messages << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Matches the start of a message, case-sensitively, so callers give the fixed text before any
// value that varies. The count runs from the last clear(): a case that wants only the messages of
// one step empties g_messages right before it.
int countMessages(const QString& start)
{
    int count = 0;
    for (const QString& message : qAsConst(g_messages))
        count += message.startsWith(start) ? 1 : 0;
    return count;
}

using Options = std::function<void(MainWindowOptions&)>;

// Fixture in which a real MainWindow runs over engine hosts made by m_script. A case calls
// makeWindow() first, since open(), files() and loader() all dereference m_window. Closing
// m_script.loadGate holds loads in progress, so the state during a load can be examined; opening
// it lets them finish.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Session Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        // QSettings() finds its store through the application's names, so the clearing comes after
        // initApp. Cases rely on starting without stored values, such as an editor path or a view
        // mode left by another case.
        QSettings().clear();
        // Kept because a case may shrink the global pool, which all cases in the process share.
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        // QSignalSpy can record an argument only if its type is known to the meta-type system, and
        // the pageLoaded and requestSaveFiles spies read such lists back.
        qRegisterMetaType<QList<SharedVxmImage>>();
        // Answers every dialog given to the runner with Rejected without running it, so no case
        // hangs waiting for a click.
        MainWindow::setModalRunner([](QDialog*) { return int(QDialog::Rejected); });
        g_messages.clear();
        g_previousHandler = qInstallMessageHandler(catchMessage);
    }

    void TearDown() override
    {
        // The gates open before waitForDone(): a load still held at a closed gate, for example
        // after a failed ASSERT, would keep its pool thread busy and the wait would never end.
        m_script.loadGate.open();
        m_script.applyGate.open();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
        // Delivers what the finished workers posted while the window still exists to receive it.
        QCoreApplication::processEvents();
        m_window.reset();
        QCoreApplication::processEvents();
        // Outside a running event loop processEvents() leaves deleteLater() requests waiting, so
        // they are carried out explicitly here and do not spill into the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Restored only after the window is gone, so messages from its destruction are still
        // caught and forwarded.
        qInstallMessageHandler(g_previousHandler);
        MainWindow::setModalRunner({});
    }

    // Builds the window of the case, replacing any earlier one. The set function changes the
    // options before the constructor gets them, so it can influence what the window reads while it
    // is being built.
    MainWindow* makeWindow(const Options& set = {})
    {
        auto* options = new MainWindowOptions;
        if (set)
            set(*options);
        m_window = std::make_unique<MainWindow>(nullptr, nullptr, options);
        // These cases drive the session's operations themselves: the
        // window's own page and preload reactions stay out of their way.
        QObject::disconnect(m_window->fileManager(), nullptr, m_window.get(), nullptr);
        // Only connections with the window itself as receiver are cut. A QSignalSpy on pageLoaded
        // is a receiver of its own and still hears the signal.
        QObject::disconnect(m_window.get(), &MainWindow::pageLoaded, m_window.get(), nullptr);
        // Gives each platform the loader asks for a scripted host, told whether only low
        // resolution is wanted. The lambda captures the fixture, so the window must not outlive
        // it; TearDown resets the window while m_script is still there.
        m_window->imageLoader()->setPlatformFactory([this](QVXMPlatform::Modes modes, QObject* parent) {
            return new QVXMPlatform(m_script.makeHost(modes.testFlag(QVXMPlatform::LOWRES_ONLY)), false, parent);
        });
        return m_window.get();
    }

    // count empty files named 0.jpg, 1.jpg, … opened in the window.
    QList<SharedVxmImage> open(int count)
    {
        // Returns the images in file order, so images.at(i) belongs to i.jpg, which the cases
        // depend on when they speak of indexes. File errors are reported with EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("%1.jpg").arg(i));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            files << path;
        }
        m_window->fileManager()->setFiles(files);
        return m_window->fileManager()->images();
    }

    // The images given presets other than their scene's: the top bar's
    // Reset is then on exactly while the current one is wired.
    static void awayFromTheirScenePresets(const QList<SharedVxmImage>& images)
    {
        // Each replacement is a new object that copies the values of the preset it replaces. It is
        // set with NO_PUSH and an empty string as second argument.
        for (const SharedVxmImage& image : images) {
            auto other = QSharedPointer<Preset>::create();
            other->copyValues(image->preset());
            image->setPreset(other, QString(), NO_PUSH);
        }
    }

    OpenFileManager* files() const { return m_window->fileManager(); }
    ImageLoader* loader() const { return m_window->imageLoader(); }

    // Shows the current page and waits for its announcement.
    QList<SharedVxmImage> showCurrentPage()
    {
        // The spy is in place before showPage(), so an announcement made during the call itself is
        // not missed. On a timeout the result is an empty list, the same as for an empty page; the
        // failed EXPECT is what tells the two apart.
        QSignalSpy loaded(m_window.get(), &MainWindow::pageLoaded);
        m_window->showPage(files()->imagesOnCurrentPage());
        EXPECT_TRUE(waitUntil([&] { return loaded.count() > 0; }));
        return loaded.isEmpty() ? QList<SharedVxmImage>() : loaded.last().at(0).value<QList<SharedVxmImage>>();
    }

    // Declared first and so destroyed last: the files stay on disk until the window and the script
    // are gone.
    QTemporaryDir m_dir;
    EngineHostScript m_script;
    std::unique_ptr<MainWindow> m_window;
    // The pool's thread limit as SetUp found it.
    int m_threads = 0;
};

// The load priorities in the order of the list, so one comparison checks both the values and the
// page order.
QList<int> priorities(const QList<SharedVxmImage>& images)
{
    QList<int> result;
    for (const SharedVxmImage& image : images)
        result << image->loadPriority();
    return result;
}

} // namespace

// ---- Pages ---------------------------------------------------------------

TEST_F(Session, PageLoadsOutrankEveryWaitingLoadInPageOrder)
{
    struct Case {
        int waiting; // priority of a load already waiting; 0 for none
        QList<int> expected;
    };
    // With nothing waiting, or a load waiting at 800, the six images run from 1006 for the first
    // down to 1001 for the last. With one waiting at 1500 they run from 1507 down to 1502, so even
    // the last image of the page comes before it.
    const Case cases[] = {
        { 0, { 1006, 1005, 1004, 1003, 1002, 1001 } },
        { 800, { 1006, 1005, 1004, 1003, 1002, 1001 } },
        { 1500, { 1507, 1506, 1505, 1504, 1503, 1502 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        makeWindow();
        files()->setPageSize(6);
        const QList<SharedVxmImage> page = open(6);
        // Closed before anything is loaded, so the waiting load stays pending and the priorities,
        // VISIBLE status and progress text can be read while the page is surely still loading.
        m_script.loadGate.close();
        SharedVxmImage waiting;
        if (c.waiting > 0) {
            waiting = SharedVxmImage::create(m_dir.filePath(QStringLiteral("waiting.jpg")));
            waiting->setLoadPriority(c.waiting);
            loader()->loadForDisplay(waiting);
            // showPage() can only outrank a load the loader already counts as pending, so the case
            // waits until that priority shows up before it pages.
            ASSERT_TRUE(waitUntil([&] { return loader()->maxPendingPriority() == c.waiting; }));
        }
        QSignalSpy loaded(m_window.get(), &MainWindow::pageLoaded);
        m_window->showPage(page);
        EXPECT_EQ(priorities(page), c.expected);
        for (const SharedVxmImage& image : page)
            EXPECT_EQ(image->visibilityStatus(), VxmImage::VISIBLE);
        EXPECT_EQ(m_window->form()->progressLabel->text(), QStringLiteral("loading..."));
        m_script.loadGate.open();
        ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
        EXPECT_EQ(loaded.at(0).at(0).value<QList<SharedVxmImage>>(), page);
        // The status is VISIBLE from showPage() on and HIDDEN once the page has been announced;
        // other cases set HIDDEN by hand to make an image count as shown.
        for (const SharedVxmImage& image : page)
            EXPECT_EQ(image->visibilityStatus(), VxmImage::HIDDEN);
        EXPECT_EQ(m_window->displayedImages(), QSet<SharedVxmImage>(page.begin(), page.end()));
        EXPECT_FALSE(m_window->isPageLoading());
        EXPECT_TRUE(m_window->form()->progressLabel->text().isEmpty());
        // The extra waiting load is not part of the page and may still be running after the
        // announcement. It is finished before the window goes and the next round builds a new one.
        QThreadPool::globalInstance()->waitForDone();
        m_window.reset();
    }
}

TEST_F(Session, PagingTwiceWhileLoadingAnnouncesOnlyTheSecondPage)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(3);
    m_script.loadGate.close();
    QSignalSpy loaded(m_window.get(), &MainWindow::pageLoaded);
    m_window->showPage(files()->imagesOnCurrentPage());
    // The second page is asked for while the gate still holds the first one's load. The single
    // "m_pageLoading=true" message shows that the running loading state is taken over, not started
    // again.
    files()->setCurrentFileIndex(1);
    m_window->showPage(files()->imagesOnCurrentPage());
    EXPECT_EQ(countMessages(QStringLiteral("m_pageLoading=true")), 1);

    m_script.loadGate.open();
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    // Time for a late announcement of the first page to arrive. Without it the check below could
    // pass merely because it ran too early.
    spin(50);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.at(0).at(0).value<QList<SharedVxmImage>>(), QList<SharedVxmImage> { images.at(1) });
    EXPECT_EQ(m_window->displayedImages(), QSet<SharedVxmImage> { images.at(1) });
}

TEST_F(Session, EmptyPageAndOddPageSizesStillAnnounceTheirPage)
{
    makeWindow();
    // No file has been opened, so the page is empty. showCurrentPage() still insists on a
    // pageLoaded signal, which is the point here: an empty page must not leave the window loading.
    EXPECT_EQ(showCurrentPage(), QList<SharedVxmImage>());
    EXPECT_TRUE(m_window->displayedImages().isEmpty());
    EXPECT_FALSE(m_window->isPageLoading());

    // No grid layout for a page of 4, but the images load and are shown.
    files()->setPageSize(4);
    const QList<SharedVxmImage> images = open(4);
    EXPECT_EQ(showCurrentPage(), images);
    for (const SharedVxmImage& image : images)
        EXPECT_EQ(image->loadStatus(), VxmImage::READY);
}

TEST_F(Session, StoppedLoadDoesNotBlockTheNextPage)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(2);
    // One pool thread, held by another load, so the page's load never begins.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    m_script.loadGate.close();
    const SharedVxmImage other = SharedVxmImage::create(m_dir.filePath(QStringLiteral("other.jpg")));
    other->setLoadPriority(3000);
    loader()->loadForDisplay(other);
    // held() == 1 means the other load occupies the only pool thread. Paging before that could let
    // the page's own load take the thread instead.
    ASSERT_TRUE(waitUntil([&] { return m_script.loadGate.held() == 1; }));

    QSignalSpy loaded(m_window.get(), &MainWindow::pageLoaded);
    m_window->showPage(files()->imagesOnCurrentPage());
    ASSERT_TRUE(m_window->isPageLoading());
    // The image is closed while its page loads.
    files()->removeImages({ images.at(0) });
    loader()->unloadForDisplay(images.at(0));
    // Lets the stopped load be dealt with while the gate is still closed, so its end is handled
    // apart from the loads that finish once the gate opens.
    spin(50);

    m_script.loadGate.open();
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(loaded.at(0).at(0).value<QList<SharedVxmImage>>(), QList<SharedVxmImage> { images.at(1) });
    EXPECT_FALSE(m_window->isPageLoading());
}

TEST_F(Session, FilePathOutsideTheListIsEmpty)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(2);
    // With two files the valid indexes are 0 and 1; 2 is the first past the end and -1 lies before
    // the start.
    EXPECT_EQ(m_window->filePath(1), images.at(1)->filePath());
    EXPECT_TRUE(m_window->filePath(2).isEmpty());
    EXPECT_TRUE(m_window->filePath(-1).isEmpty());
}

// ---- The current image -------------------------------------------------------

TEST_F(Session, CurrentImageIsWiredOnceItsPageIsShown)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(2);
    awayFromTheirScenePresets(images);
    // Stands in for the wiring, which has no direct query here: after awayFromTheirScenePresets()
    // the button is enabled only while the current image is wired.
    QAbstractButton* wired = m_window->form()->tooltipResetButton;

    // Not shown yet: current, but not wired; asking twice connects once.
    m_window->setCurrentImage();
    m_window->setCurrentImage();
    EXPECT_EQ(m_window->currentImage(), images.at(0));
    EXPECT_FALSE(wired->isEnabled());

    showCurrentPage();
    ASSERT_TRUE(waitUntil([&] { return wired->isEnabled(); }));
    // Both setCurrentImage() calls above came before the image was shown. Had each left its own
    // pending connection, the second to fire would have logged this message.
    EXPECT_EQ(countMessages(QStringLiteral("MainWindow::connectCurrentImage : Already connected")), 0);
    EXPECT_EQ(m_window->latestPersistentPreset(), images.at(0)->latestPersistentPreset());

    // Later visibility changes no longer reach the wiring.
    images.at(0)->setVisibilityStatus(VxmImage::VISIBLE);
    images.at(0)->setVisibilityStatus(VxmImage::HIDDEN);
    QCoreApplication::processEvents();
    EXPECT_EQ(countMessages(QStringLiteral("MainWindow::connectCurrentImage : Already connected")), 0);

    // Shown but not ready: selected, left unwired.
    m_window->disconnectCurrentImage();
    // Set by hand: image 1 was not on the page that was loaded, so it now counts as shown although
    // its load never reached READY.
    images.at(1)->setVisibilityStatus(VxmImage::HIDDEN);
    files()->setCurrentFileIndex(1);
    m_window->setCurrentImage();
    EXPECT_EQ(m_window->currentImage(), images.at(1));
    EXPECT_FALSE(wired->isEnabled());
}

// ---- Preloading ------------------------------------------------------------

TEST_F(Session, ImagesToLoadAheadFollowThePageWithWrapAround)
{
    struct Case {
        int open;
        int pageAt; // -1: the page's image is not open
        int count;
        bool sixfold;
        QList<int> expected; // indexes into the open images
    };
    QList<int> thirty;
    for (int i = 1; i <= 30; ++i)
        thirty << i;
    // Ten open, page at 8, three wanted: 9, then round to 0 and 1. Three open, page at 1, five
    // wanted: 2 and 0, stopping before the page itself, so nothing is listed twice. A page whose
    // image is not open starts from 0. With the six-up view five becomes 5 * 6 = 30, images 1 to
    // 30. A single open image has nothing to load ahead.
    const Case cases[] = {
        { 10, 8, 3, false, { 9, 0, 1 } },
        { 3, 1, 5, false, { 2, 0 } },
        { 4, -1, 2, false, { 0, 1 } },
        { 40, 0, 5, true, thirty },
        { 1, 0, 5, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.open << " images, page at " << c.pageAt);
        makeWindow([&](MainWindowOptions& options) {
            options.preloadSizeRatio = c.count;
            options.showSixUpView = c.sixfold;
        });
        const QList<SharedVxmImage> images = open(c.open);
        // Never added to the file manager, so its position in the list cannot be found.
        const SharedVxmImage stranger = SharedVxmImage::create(m_dir.filePath(QStringLiteral("stranger.jpg")));
        const QList<SharedVxmImage> page { c.pageAt < 0 ? stranger : images.at(c.pageAt) };
        QList<SharedVxmImage> expected;
        for (int index : c.expected)
            expected << images.at(index);
        EXPECT_EQ(m_window->getImagesToPreload(page), expected);
        EXPECT_TRUE(m_window->getImagesToPreload({}).isEmpty());
        m_window.reset();
    }
}

TEST_F(Session, CacheIsCutToHalfItsLimitInListOrderSparingThePage)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(51);
    QList<QFuture<void>> loads;
    for (const SharedVxmImage& image : images)
        loads << loader()->loadForDisplay(image);
    // Every load is waited for, so the cache holds exactly 51 images and no pending load can hold
    // back the update, as the next case shows it would.
    for (const QFuture<void>& load : loads)
        ASSERT_TRUE(waitFor(load));
    ASSERT_EQ(loader()->imagesInCache().size(), 51);
    files()->setCurrentFileIndex(50);
    // Dropped so the count below covers only the unloads made by this update.
    g_messages.clear();

    m_window->updatePreloadCache({}, true);
    ASSERT_TRUE(waitUntil([&] { return loader()->imagesInCache().size() == 25; }));
    spin(50);
    // 51 cached less the 25 that stay makes 26 unloads: images 0 to 25 go, from the front of the
    // list, and 26 to 50 stay, the current image 50 among them.
    EXPECT_EQ(countMessages(QStringLiteral("UNLOAD LOW=")), 26);
    const QList<SharedVxmImage> cached = loader()->imagesInCache();
    EXPECT_TRUE(cached.contains(images.at(50)));
    for (int i = 0; i < 26; ++i)
        EXPECT_FALSE(cached.contains(images.at(i))) << i;
    for (const SharedVxmImage& image : images) {
        if (image != images.at(50))
            EXPECT_EQ(image->visibilityStatus(), VxmImage::PRELOADED);
    }

    // Closed images go whatever the limits.
    files()->removeImages({ images.at(30), images.at(31) });
    g_messages.clear();
    m_window->updatePreloadCache({}, true);
    ASSERT_TRUE(waitUntil([&] { return loader()->imagesInCache().size() == 23; }));
    EXPECT_EQ(countMessages(QStringLiteral("UNLOAD LOW=")), 0);
}

TEST_F(Session, UpdateWhileLoadsArePendingChangesNothing)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(3);
    m_script.loadGate.close();
    loader()->loadForDisplay(images.at(0));
    ASSERT_TRUE(waitUntil([&] { return loader()->numPendingLoads() > 0; }));
    // A marker: an update that went ahead would turn an image off the page to PRELOADED, as in the
    // case before. Still finding HIDDEN, and no "numPreloaded=" message, shows that it returned
    // early.
    images.at(2)->setVisibilityStatus(VxmImage::HIDDEN);
    m_window->updatePreloadCache({ images.at(0) }, false);
    spin(50);
    EXPECT_EQ(images.at(2)->visibilityStatus(), VxmImage::HIDDEN);
    EXPECT_EQ(countMessages(QStringLiteral("numPreloaded=")), 0);
}

TEST_F(Session, PageLoadsTheFollowingImagesAheadThenTheFilmStrip)
{
    // Two images ahead: with the page at image 0 these are images 1 and 2.
    makeWindow([](MainWindowOptions& options) { options.preloadSizeRatio = 2; });
    const QList<SharedVxmImage> images = open(30);
    const QList<SharedVxmImage> page = showCurrentPage();
    files()->setFilmstripVisibleRange(20, 26);
    const QList<SharedVxmImage> visible = files()->imagesVisibleOnFilmstrip();
    // Checks the setup: image 22 must lie in the strip's visible part and image 10 outside it.
    // Image 10 also lies past the two images loaded ahead, so nothing should load it, and the last
    // check relies on that.
    ASSERT_TRUE(visible.contains(images.at(22)));
    ASSERT_FALSE(visible.contains(images.at(10)));

    m_window->updatePreloadCache(page, false);
    auto cached = [&](const QList<SharedVxmImage>& wanted) {
        const QList<SharedVxmImage> inCache = loader()->imagesInCache();
        return std::all_of(wanted.begin(), wanted.end(), [&](const SharedVxmImage& i) { return inCache.contains(i); });
    };
    ASSERT_TRUE(waitUntil([&] { return cached({ images.at(1), images.at(2) }); }));
    // Below every display load, in list order (the film-strip update that
    // may follow numbers them again, from 500 down).
    EXPECT_LE(images.at(1)->loadPriority(), 500);
    EXPECT_GT(images.at(1)->loadPriority(), images.at(2)->loadPriority());
    ASSERT_TRUE(waitUntil([&] { return images.at(0)->visibilityStatus() == VxmImage::HIDDEN; }));
    // Then the film strip's visible images, and nothing beyond them.
    ASSERT_TRUE(waitUntil([&] { return cached(visible); }));
    spin(50);
    EXPECT_FALSE(loader()->imagesInCache().contains(images.at(10)));
}

// ---- Saving ----------------------------------------------------------------

TEST_F(Session, SaveCommandsWithoutAJobOnlyAsk)
{
    makeWindow();
    QSignalSpy asked(m_window.get(), &MainWindow::requestSaveFiles);
    m_window->on_actionSave_triggered();
    // With nothing open Save still asks, with a list holding one null image and not an empty list,
    // so a receiver of the signal has to expect a null entry.
    ASSERT_EQ(asked.count(), 1);
    const QList<SharedVxmImage> one = asked.at(0).at(0).value<QList<SharedVxmImage>>();
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one.first().isNull());
    EXPECT_FALSE(asked.at(0).at(1).toBool());

    const QList<SharedVxmImage> images = open(2);
    m_window->on_actionSaveAs_triggered();
    m_window->on_actionSaveAll_triggered();
    // One request from Save and one each from the two commands above. The second argument is false
    // for Save and true for Save As; Save As names the current image, Save All every open one.
    ASSERT_EQ(asked.count(), 3);
    EXPECT_EQ(asked.at(1).at(0).value<QList<SharedVxmImage>>(), QList<SharedVxmImage> { images.at(0) });
    EXPECT_TRUE(asked.at(1).at(1).toBool());
    EXPECT_EQ(asked.at(2).at(0).value<QList<SharedVxmImage>>(), images);

    // With this setting on, Save All emits customSaveAllActivated in place of requestSaveFiles, so
    // the count of requests stays at 3.
    QSettings().setValue(QStringLiteral("bSaveSettings"), true);
    QSignalSpy custom(m_window.get(), &MainWindow::customSaveAllActivated);
    m_window->on_actionSaveAll_triggered();
    EXPECT_EQ(custom.count(), 1);
    EXPECT_EQ(asked.count(), 3);
}

TEST_F(Session, CloseAndSaveWithoutADestinationKeepsThePage)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(2);
    m_window->on_closeAndSaveButton_clicked();
    // The images must still be open: closing them without having saved anything would lose the
    // edits.
    EXPECT_EQ(files()->images(), images);
    EXPECT_EQ(countMessages(QStringLiteral("Close And Save: the job has no destination")), 1);
}

TEST_F(Session, SkippedImagesLeaveTheSavingCount)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(3);
    // The window's own configuration gives no destination: every image is
    // skipped without a report.
    m_window->saveImages(images, JobConfiguration());
    // A skipped image has to be taken off the count just like a saved one, otherwise
    // pendingSaves() would never return to 0 and the progress text would stay.
    ASSERT_TRUE(waitUntil([&] { return m_window->pendingSaves() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_window->form()->progressLabel->text().isEmpty());
}

// ---- External editor -----------------------------------------------------------

TEST_F(Session, ExternalEditorGetsThePathAndEachSaveReloadsTheImage)
{
    const QString log = m_dir.filePath(QStringLiteral("editor.log"));
    // The started program inherits the environment as it is at that moment, so the variable is set
    // before editExternally(). It is removed at the end because it belongs to the whole process.
    qputenv("LUMVANE_STUB_LOG", QFile::encodeName(log));
    QSettings().setValue(QStringLiteral("PhotoshopPath"), QStringLiteral(OUTSIDE_PROGRAM_STUB));
    makeWindow();
    QStringList paths;
    // The space in the first name checks that the path reaches the program as one argument and is
    // not split in two.
    for (const char* name : { "with space.jpg", "-dash.jpg" }) {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        paths << path;
    }
    files()->setFiles(paths);
    const QList<SharedVxmImage> images = files()->images();
    ASSERT_EQ(images.size(), 2);
    ASSERT_TRUE(waitFor(loader()->loadForDisplay(images.at(0))));

    m_window->editExternally(images.at(0));
    // Looked up as a child of the window, after editing has begun. The last part of the case
    // expects the same lookup to find nothing once the image is closed.
    auto* watcher = m_window->findChild<ExternalEditorWatcher*>();
    ASSERT_NE(watcher, nullptr);
    QSignalSpy announced(watcher, &ExternalEditorWatcher::imageUpdatedExternally);
    // A new QFileInfo for each poll, since one object keeps the size it read first. The program
    // runs as a separate process, so its log appears some time after editExternally() returns.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(log).size() > 0; }));
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(logFile.readAll()), QFileInfo(paths.at(0)).absoluteFilePath() + "\n\n");

    // Two saves in the editor: two announcements, each a reload.
    const int loadsBefore = m_script.totalLoads();
    // Each save is followed through to READY before the next write, so two quick changes to the
    // file cannot merge into one announcement.
    for (int save = 1; save <= 2; ++save) {
        QFile file(paths.at(0));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("x");
        file.close();
        ASSERT_TRUE(waitUntil([&] { return announced.count() == save; }));
        ASSERT_TRUE(waitUntil([&] { return m_script.totalLoads() == loadsBefore + save; }));
        ASSERT_TRUE(waitUntil([&] { return images.at(0)->loadStatus() == VxmImage::READY; }));
    }

    // Closed: the watcher goes and later saves announce nothing.
    files()->removeImages({ images.at(0) });
    QCoreApplication::processEvents();
    // Carries out a deletion posted with deleteLater(), which processEvents() alone would leave
    // waiting here; the watcher would then still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_window->findChild<ExternalEditorWatcher*>(), nullptr);
    QFile file(paths.at(0));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("y");
    file.close();
    // Nothing is expected to happen, so there is no condition to wait for: the case allows a stray
    // reload some time, then checks that the load count is still two above the start.
    spin(200);
    EXPECT_EQ(m_script.totalLoads(), loadsBefore + 2);
    qunsetenv("LUMVANE_STUB_LOG");
}

TEST_F(Session, ExternalEditorWithoutAProgramStartsNothing)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(1);
    // Used directly, without a window. SetUp emptied the settings, so no program is stored;
    // startEditing() must then return false and log the reason.
    ExternalEditorWatcher watcher;
    EXPECT_FALSE(watcher.startEditing(images.at(0)));
    EXPECT_EQ(countMessages(QStringLiteral("No external editor set")), 1);
}

// ---- Progress texts and the view reset -------------------------------------------

TEST_F(Session, SyncingShowsThePartDoneUntilFewCorrectionsAreLeft)
{
    makeWindow();
    open(20);
    QLabel* label = m_window->form()->progressLabel;
    m_window->initLongProgressIndication();
    EXPECT_EQ(label->text(), QStringLiteral("Syncing: 0%"));
    // Part done of 20 images: with 19 in flight (20 - 19) / 20 = 5%, with 10 it is 50%, with 2 it
    // is 90%. Two is exactly a tenth and still shown, one is below it. The last step goes back to
    // 10 and stays empty: once ended, the indication does not return by itself.
    const struct {
        int inFlight;
        const char* shown;
    } steps[] = {
        { 19, "Syncing: 5%" },
        { 10, "Syncing: 50%" },
        { 2, "Syncing: 90%" },
        { 1, "" }, // fewer than a tenth of the images: the indication ends
        { 10, "" },
    };
    for (const auto& step : steps) {
        // Emitted by the case in the loader's place, so the counts are exact and no image has to
        // be loaded.
        emit loader()->lowResApplicationCountChanged(step.inFlight);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(label->text(), QString::fromLatin1(step.shown)) << step.inFlight;
    }
}

TEST_F(Session, ViewResetGoesBackToOneCentredSplitView)
{
    makeWindow();
    open(1);
    m_window->setCurrentImage();
    // A value other than the 0 expected below, so the check proves that the reset wrote the
    // setting. CenterSplitInSingleView needs no such step: it starts unset and reads as 0.
    QSettings().setValue(QStringLiteral("ViewMode"), 2);
    QSignalSpy pageSize(m_window.get(), &MainWindow::pageSizeChanged);
    m_window->resetView(true);
    EXPECT_EQ(QSettings().value(QStringLiteral("ViewMode")).toInt(), 0);
    EXPECT_EQ(QSettings().value(QStringLiteral("CenterSplitInSingleView")).toInt(), 1);
    ASSERT_EQ(pageSize.count(), 1);
    EXPECT_EQ(pageSize.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(m_window->form()->viewResetButton->isChecked());
    EXPECT_FALSE(m_window->form()->zoomLockButton->isEnabled());
    EXPECT_FALSE(m_window->form()->toggleQuickCorrectButton->isEnabled());
}

TEST_F(Session, StrengthOfTheWiredImageIsShownWithinItsRange)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(1);
    awayFromTheirScenePresets(images);
    m_window->setCurrentImage();
    showCurrentPage();
    ASSERT_TRUE(waitUntil([&] { return m_window->form()->tooltipResetButton->isEnabled(); }));
    StrengthWidget* strength = m_window->form()->colorGradeWidget->getStrengthWidget();
    ASSERT_NE(strength, nullptr);
    QSignalSpy moved(strength, &StrengthWidget::valueChanged);
    const struct {
        // uber is the value set on the image, shown the one the widget must report. The range is 0
        // to 200, so 250 shows as 200 and -5 as 0, while 120 passes unchanged.
        int uber;
        int shown;
    } cases[] = { { 250, 200 }, { -5, 0 }, { 120, 120 } };
    for (const auto& c : cases) {
        images.at(0)->setUberValue(c.uber, NO_PUSH);
        QCoreApplication::processEvents();
        EXPECT_EQ(strength->value(), c.shown) << c.uber;
    }
    // Showing an image's value must not emit valueChanged: a display update would otherwise look
    // like a change made in the widget.
    EXPECT_EQ(moved.count(), 0);
}

// ---- Panel requests on the wired image --------------------------------------

namespace {

// The id of the newest command on the stack. It is empty for a null or empty stack, and also when
// that command is not a BaseCommand over VxmImageState, so a comparison simply fails and nothing
// crashes.
QString lastCommand(QUndoStack* stack)
{
    if (!stack || stack->count() == 0)
        return QString();
    const auto* command = dynamic_cast<const BaseCommand<VxmImageState>*>(stack->command(stack->count() - 1));
    return command ? command->cmdId() : QString();
}

} // namespace

TEST_F(Session, PanelRequestsReachTheWiredImage)
{
    makeWindow();
    const QList<SharedVxmImage> images = open(1);
    awayFromTheirScenePresets(images);
    m_window->setCurrentImage();
    showCurrentPage();
    ASSERT_TRUE(waitUntil([&] { return m_window->form()->tooltipResetButton->isEnabled(); }));
    const SharedVxmImage image = images.at(0);
    QUndoStack* undo = image->undoStack();
    ASSERT_NE(undo, nullptr);

    // A crop still being drawn, or equal to the image's, adds no step.
    CropWidget* crop = m_window->form()->cropWidget;
    const CropSettings before = image->cropSettings();
    // Kept apart from the unchanged copy: "before" serves as the request that changes nothing now
    // and as one that would change something at the end.
    CropSettings drawn = before;
    drawn.rect = QRectF(0.1, 0.2, 0.5, 0.4);
    const int steps = undo->count();
    // The flag tells whether the drawing is finished. With false even a new rectangle adds no
    // step; with true the image's own settings add none either. Only the third request, finished
    // and different, does.
    emit crop->requestSettingsChange(drawn, false);
    emit crop->requestSettingsChange(before, true);
    EXPECT_EQ(undo->count(), steps);
    EXPECT_EQ(image->cropSettings(), before);
    emit crop->requestSettingsChange(drawn, true);
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(lastCommand(undo), QStringLiteral("crop"));
    EXPECT_EQ(image->cropSettings(), drawn);

    // The graduated filter's mask is shown only while it is being edited.
    QSignalSpy shown(image.data(), &VxmImage::showMask);
    QSignalSpy hidden(image.data(), &VxmImage::hideMask);
    emit m_window->form()->graduatedFilterWidget->maskChanging();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(hidden.count(), 0);
    emit m_window->form()->graduatedFilterWidget->maskChangeFinished();
    EXPECT_EQ(hidden.count(), 1);

    // The presets panel's choice is the image's preset, one step.
    // A scene group whose root preset 5 has the dark-skin variant 1005.
    PresetManager* catalogue = m_window->presetManager();
    auto* scenes = new PresetGroup(QStringLiteral("Scenes"));
    scenes->setUuid(QStringLiteral("20211221"));
    scenes->setCategoryGroup(true);
    QSharedPointer<Preset> root = QSharedPointer<Preset>::create();
    root->setUid(5);
    root->setName(QStringLiteral("Scene five"));
    QSharedPointer<Preset> dark = QSharedPointer<Preset>::create();
    dark->setUid(1005);
    dark->setName(QStringLiteral("Scene five, dark skin"));
    dark->params(0)->iStrength = 77;
    scenes->appendPreset(root);
    scenes->appendPreset(dark);
    catalogue->appendGroup(scenes);
    catalogue->setCategoryPresetGroup(scenes);
    // Checks the setup before relying on it: variant 1 of root 5 is found as 5 + 1000 = 1005. If
    // the group could not find it, the dark-skin case below would fail for the wrong reason.
    ASSERT_EQ(scenes->subCategoryPreset(root, 1), dark);
    // The first group that is not a category group and has presets, so the choice below involves
    // no skin variants. It comes from the presets the window's manager already holds.
    PresetGroup* plain = nullptr;
    for (PresetGroup* group : catalogue->groups())
        if (!group->isCategoryGroup() && !group->presets().isEmpty() && !plain)
            plain = group;
    ASSERT_NE(plain, nullptr);
    const QSharedPointer<Preset> chosen = plain->presets().first();
    emit m_window->form()->presetWidget->requestActivatePreset(chosen);
    EXPECT_EQ(image->preset()->uid(), chosen->uid());
    EXPECT_EQ(lastCommand(undo), QStringLiteral("presetWidget"));
    EXPECT_EQ(m_window->latestPersistentPreset(), chosen);

    // The scene panel's choice: the root as given, its dark-skin variant
    // for an image whose detector reports dark skin.
    const struct {
        bool darkSkin;
        QSharedPointer<Preset> applied;
    } cases[] = { { false, root }, { true, dark } };
    for (const auto& c : cases) {
        image->detector()->isDarkSkin = c.darkSkin;
        emit m_window->form()->sceneWidget->requestActivatePreset(root);
        EXPECT_EQ(image->preset()->uid(), c.applied->uid()) << c.darkSkin;
        EXPECT_EQ(m_window->latestPersistentPreset(), root) << c.darkSkin;
    }

    // Unwired, the panels reach the image no more.
    m_window->disconnectCurrentImage();
    const int after = undo->count();
    // The image's crop is "drawn" by now, so this finished request differs from it and would add a
    // step if it still arrived. An unchanged count therefore proves the panel is disconnected.
    emit crop->requestSettingsChange(before, true);
    emit m_window->form()->presetWidget->requestActivatePreset(chosen);
    EXPECT_EQ(undo->count(), after);
}
