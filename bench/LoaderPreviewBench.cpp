// Opens 50 24-megapixel JPEGs through the open-file list and the image
// loader the way the main window does, and measures the time from opening
// to the first corrected preview shown and to every preview ready.
//
//   taskset -c 0-7 build/bin/loader_preview_bench
//
// The session: a loader for previews only with no pending unloads; a page
// of one image shown first (load priority 1001, visibility "shown"); when
// its display load has ended, the preload cache of the main window with its
// standalone settings: preloading after each page, three images ahead (the
// default preview ratio), low- and full-resolution limits 50 and 2; and,
// once those are loaded, the film strip's visible images, which are all
// of them while the film strip has not narrowed its range. Previews count
// as ready when an image's display load has ended with the image READY
// (corrected preview and film-strip thumbnail made). No scene-detection
// engine and no processing delegate are installed (the software dynamic
// step). The files are made once per run in a temporary folder; the engine
// host uses the core in build/bin.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AsyncFuture.h"
#include "Environment.h"
#include "ImageLoader.h"
#include "OpenFileManager.h"
#include "TestFiles.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kFiles = 50;

// Preload settings of the standalone main window.
constexpr int kPreloadCount = 3;
constexpr int kLowResPreloadLimit = 50;
constexpr int kPagePriority = 1001;
constexpr int kPreloadPriority = 500;

struct Files {
    Files()
    {
        std::mt19937 random(11);
        std::vector<uint8_t> noise(size_t(kWidth) * 3 + 257);
        for (uint8_t& n : noise)
            n = uint8_t(random() % 24);
        for (int i = 0; i < kFiles; ++i) {
            // A gradient with sensor-like noise, shifted per file.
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

// The main window's page display and preload cache, as far as the loader
// sees them.
class Session : public QObject {
public:
    explicit Session(const QStringList& paths)
    {
        clock.start();
        m_files.addFiles(paths, true, false);
        for (const SharedVxmImage& image : m_files.images()) {
            connect(image.data(), &VxmImage::requestLoadStatusChange, this, [this](VxmImage::LoadStatus status) {
                if (status == VxmImage::READY)
                    ++ready;
            });
        }
    }

    void showPage()
    {
        const QList<SharedVxmImage> page = m_files.imagesOnCurrentPage();
        m_pageLoading = true;
        m_displayed = QSet<SharedVxmImage>(page.begin(), page.end());
        QList<QFuture<void>> loads { AsyncFuture::finished() };
        int priority = kPagePriority + page.size();
        for (const SharedVxmImage& image : page) {
            image->setLoadPriority(priority--);
            image->setVisibilityStatus(VxmImage::HIDDEN); // shown
            loads << m_loader.loadForDisplay(image);
        }
        AsyncFuture::allSettled(loads, this).subscribe(this, [this, page] {
            m_pageLoading = false;
            firstPreview = clock.elapsed();
            QMetaObject::invokeMethod(this, [this, page] { updatePreloadCache(page, false); }, Qt::QueuedConnection);
        });
    }

    qint64 firstPreview = -1;
    int ready = 0;
    QElapsedTimer clock;

private:
    QList<SharedVxmImage> imagesToPreload(const QList<SharedVxmImage>& page) const
    {
        const QList<SharedVxmImage> all = m_files.images();
        QList<SharedVxmImage> result;
        if (all.isEmpty() || page.isEmpty())
            return result;
        const int start = all.indexOf(page.last());
        int index = start;
        while (result.size() < kPreloadCount) {
            index = (index + 1) % all.size();
            if (index == start || result.contains(all.at(index)))
                break;
            result << all.at(index);
        }
        return result;
    }

    void updatePreloadCache(const QList<SharedVxmImage>& images, bool imagesArePreloadList)
    {
        if (m_pageLoading || m_loader.numPendingLoads() > 0)
            return;
        const QList<SharedVxmImage> toPreload = imagesArePreloadList ? images : imagesToPreload(images);
        const QList<SharedVxmImage> cached = m_loader.imagesInCache();
        const QList<SharedVxmImage> page = m_files.imagesOnCurrentPage();
        QList<QFuture<void>> unloads { AsyncFuture::finished() };
        for (const SharedVxmImage& image : m_files.images()) {
            if (!page.contains(image)) {
                image->setShouldComputeFullRes(false);
                image->setVisibilityStatus(VxmImage::PRELOADED);
            }
        }
        // Low-resolution unloads (none with 50 files and a limit of 50).
        int lowCount = cached.size();
        if (lowCount > kLowResPreloadLimit) {
            for (const SharedVxmImage& image : m_files.images()) {
                if (lowCount <= kLowResPreloadLimit / 2)
                    break;
                if (cached.contains(image) && !page.contains(image) && !toPreload.contains(image)
                    && !m_displayed.contains(image) && !m_files.imagesVisibleOnFilmstrip().contains(image)) {
                    unloads << m_loader.unloadForDisplay(image);
                    --lowCount;
                }
            }
        }
        AsyncFuture::allSettled(unloads, this).subscribe(this, [this, images, toPreload] {
            QList<QFuture<void>> loads { AsyncFuture::finished() };
            int priority = kPreloadPriority;
            for (const SharedVxmImage& image : toPreload) {
                image->setLoadPriority(priority--);
                image->setVisibilityStatus(VxmImage::VISIBLE); // queued for display
                loads << m_loader.loadForDisplay(image);
            }
            AsyncFuture::allSettled(loads, this).subscribe(this, [this, images] {
                for (const SharedVxmImage& image : images)
                    image->setVisibilityStatus(VxmImage::HIDDEN);
                const QList<SharedVxmImage> visible = m_files.imagesVisibleOnFilmstrip();
                const QList<SharedVxmImage> inCache = m_loader.imagesInCache();
                const bool missing = std::any_of(visible.begin(), visible.end(),
                    [&](const SharedVxmImage& image) { return !inCache.contains(image); });
                if (missing)
                    QMetaObject::invokeMethod(
                        this, [this, visible] { updatePreloadCache(visible, true); }, Qt::QueuedConnection);
            });
        });
    }

    OpenFileManager m_files { nullptr, 1 };
    ImageLoader m_loader { true };
    bool m_pageLoading = false;
    QSet<SharedVxmImage> m_displayed;
};

void BM_OpenFiftyJpegsToPreviews(benchmark::State& state)
{
    const QStringList& paths = files().paths;
    double first = 0;
    double all = 0;
    for (auto _ : state) {
        QPixmapCache::clear();
        Environment::aspectsCache.clear();
        {
            Session session(paths);
            session.showPage();
            QDeadlineTimer deadline(600000);
            while (session.ready < kFiles && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double seconds = session.clock.elapsed() / 1000.0;
            if (session.ready < kFiles) {
                state.SkipWithError("not every preview became ready");
                break;
            }
            state.SetIterationTime(seconds);
            first += session.firstPreview / 1000.0;
            all += seconds;
            QThreadPool::globalInstance()->waitForDone();
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double n = double(state.iterations());
    state.counters["first_preview_s"] = n > 0 ? first / n : 0;
    state.counters["all_previews_s"] = n > 0 ? all / n : 0;
}

} // namespace

BENCHMARK(BM_OpenFiftyJpegsToPreviews)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QTemporaryDir work;
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QCoreApplication::applicationDirPath());
    Environment::setWorkDirectory(work.path());
    Environment::setSupportedFileTypes({ "JPEG", "TIF", "BMP", "PNG" });
    // As the film strip sets it.
    QPixmapCache::setCacheLimit(100240);
    // Debug lines of every stage would drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
