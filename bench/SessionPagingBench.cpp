// Pages through 50 24-megapixel JPEGs in the main window, offscreen, in
// single view with the standalone program's preload settings (preloading
// after each page, three images ahead), and measures the time from
// selectNextPage to pageLoaded: when the next image is already preloaded,
// and when it is not (it is unloaded before the step). The figures count
// the open-file list's own selection delay (100 ms); the counters
// after_change_ms leave it out (from currentPageChanged to pageLoaded).
//
//   taskset -c 0-7 build/bin/session_paging_bench
//
// The files are made once per run in a temporary folder; the engine host
// uses the core in build/bin. Compare with loader_preview_bench's
// first_preview_s, the loader's own time to a first corrected preview.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "AsyncFuture.h"
#include "Environment.h"
#include "ImageLoader.h"
#include "MainWindow.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "TestFiles.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kFiles = 50;

struct Files {
    Files()
    {
        std::mt19937 random(11);
        std::vector<uint8_t> noise(size_t(kWidth) * 3 + 257);
        for (uint8_t& n : noise)
            n = uint8_t(random() % 24);
        for (int i = 0; i < kFiles; ++i) {
            const auto pixel = [&](int x, int y) {
                const size_t k = size_t(x * 3 + (y * 131 + i * 7) % 257);
                const uint32_t r = uint32_t((x / 24 + i * 3 + noise[k]) & 255);
                const uint32_t g = uint32_t((y / 16 + noise[k + 1]) & 255);
                const uint32_t b = uint32_t(((x + y) / 40 + i * 5 + noise[k + 2]) & 255);
                return r << 16 | g << 8 | b;
            };
            const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            testimages::writeJpeg(path.toStdString(), kWidth, kHeight, pixel, 3, {}, 92);
            paths << path;
        }
    }
    QTemporaryDir dir;
    QStringList paths;
};

const Files& files()
{
    static Files f;
    return f;
}

bool waitUntil(const std::function<bool()>& done, int ms = 600000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// The window with the page flow wired as its constructor wires it.
std::unique_ptr<MainWindow> makeWindow()
{
    auto* options = new MainWindowOptions;
    options->preloadOnPageLoad = true;
    options->preloadSizeRatio = 3;
    auto window = std::make_unique<MainWindow>(nullptr, nullptr, options);
    MainWindow* w = window.get();
    QObject::connect(w->fileManager(), &OpenFileManager::currentPageChanged, w, &MainWindow::showPage,
        Qt::QueuedConnection);
    QObject::connect(w->fileManager(), &OpenFileManager::currentFileIndexChanged, w, &MainWindow::setCurrentImage,
        Qt::UniqueConnection);
    QObject::connect(w, &MainWindow::pageLoaded, w,
        [w](QList<SharedVxmImage> page) { w->updatePreloadCache(page, false); }, Qt::QueuedConnection);
    QObject::connect(w->fileManager(), &OpenFileManager::requestPreloadImages, w,
        [w](QList<SharedVxmImage> images) { w->updatePreloadCache(images, true); }, Qt::QueuedConnection);
    w->resize(1600, 1000);
    w->show();
    return window;
}

// No page loading, no load waiting and no task of the thread pool running.
bool idle(MainWindow* window)
{
    return !window->isPageLoading() && window->imageLoader()->numPendingLoads() == 0
        && QThreadPool::globalInstance()->activeThreadCount() == 0;
}

void settle(MainWindow* window)
{
    for (int quiet = 0; quiet < 3;) {
        waitUntil([&] { return idle(window); });
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        quiet = idle(window) ? quiet + 1 : 0;
    }
}

qint64 shownAt = -1;

void pageThrough(benchmark::State& state, bool preloaded)
{
    const QStringList& paths = files().paths;
    std::unique_ptr<MainWindow> window = makeWindow();
    OpenFileManager* list = window->fileManager();
    ImageLoader* loader = window->imageLoader();
    int loaded = 0;
    QElapsedTimer changed;
    QObject::connect(list, &OpenFileManager::currentPageChanged, [&] { changed.start(); });
    QObject::connect(window.get(), &MainWindow::pageLoaded, [&] { ++loaded; });
    list->setFiles(paths);
    if (!waitUntil([&] { return loaded > 0; })) {
        state.SkipWithError("the first page did not load");
        return;
    }
    double afterChange = 0;
    double toShown = 0;
    for (const SharedVxmImage& image : list->images())
        QObject::connect(image.data(), &VxmImage::requestVisibilityStatusChange, [&](VxmImage::VisibilityStatus s) {
            if (s == VxmImage::HIDDEN && changed.isValid() && shownAt < 0)
                shownAt = changed.elapsed();
        });
    for (auto _ : state) {
        // Quiet: the page, the loads ahead and their corrections settled.
        settle(window.get());
        const int next = (list->currentFileIndex() + 1) % list->images().size();
        const SharedVxmImage nextImage = list->images().at(next);
        if (preloaded) {
            if (!loader->imagesInCache().contains(nextImage) || nextImage->loadStatus() != VxmImage::READY) {
                AsyncFuture::allSettled({ loader->loadForDisplay(nextImage) }, window.get()).future().waitForFinished();
                settle(window.get());
            }
        } else {
            const QFuture<void> unload = loader->unloadForDisplay(nextImage);
            waitUntil([&] { return unload.isFinished(); });
            settle(window.get());
        }
        const int before = loaded;
        changed.invalidate();
        shownAt = -1;
        QElapsedTimer clock;
        clock.start();
        list->selectNextPage();
        if (!waitUntil([&] { return loaded > before; })) {
            state.SkipWithError("a page did not load");
            break;
        }
        state.SetIterationTime(clock.elapsed() / 1000.0);
        afterChange += changed.elapsed();
        toShown += double(shownAt);
    }
    const double n = double(state.iterations());
    state.counters["after_change_ms"] = n > 0 ? afterChange / n : 0;
    // From currentPageChanged to the page's loads settled (the page-loaded
    // step's start).
    state.counters["loads_settled_ms"] = n > 0 ? toShown / n : 0;
    window.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_NextPagePreloaded(benchmark::State& state)
{
    pageThrough(state, true);
}

void BM_NextPageNotPreloaded(benchmark::State& state)
{
    pageThrough(state, false);
}

} // namespace

BENCHMARK(BM_NextPagePreloaded)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_NextPageNotPreloaded)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir work;
    // The window's settings and data stay in the run's folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orbeline"));
    QCoreApplication::setApplicationName(QStringLiteral("Session Paging Bench"));
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QCoreApplication::applicationDirPath());
    Environment::setWorkDirectory(work.path());
    Environment::setSupportedFileTypes({ "JPEG", "TIF", "BMP", "PNG" });
    QPixmapCache::setCacheLimit(100240);
    MainWindow::setModalRunner([](QDialog*) { return 0; });
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    files(); // made before the window's settings and folders
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
