// A 24-megapixel JPEG opened through the open-file list and the image
// loader into an image area, timed until the first paint of the area that
// shows the corrected preview; beside it the floor, the loader alone until
// the image is READY (as loader_preview_bench measures its first preview).
// The engine host uses the core in build/bin; the file is made once per run.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0-7 build/bin/open_to_preview_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cstdint>

#include "Environment.h"
#include "ImageArea.h"
#include "ImageItem.h"
#include "ImageLoader.h"
#include "OpenFileManager.h"
#include "SingleImageArea.h"
#include "BenchJpeg.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPagePriority = 1002;

struct File {
    File()
    {
        path = dir.filePath(QStringLiteral("photo.jpg"));
        writeBenchJpeg(path.toStdString(), kWidth, kHeight);
    }
    QTemporaryDir dir;
    QString path;
};

const File& file()
{
    // Both benchmarks share this one file; it is written on the first call, ahead of the timed
    // loop.
    static File f;
    return f;
}

// Counts paints of a viewport once the edited item shows a picture.
class PaintWatch : public QObject {
public:
    // The area must not be null and must outlive its use here, as the pointer is not owned. The
    // filter sits on the viewport because a scroll area's contents are painted there.
    PaintWatch(SingleImageArea* area)
        : m_area(area)
    {
        area->viewport()->installEventFilter(this);
    }
    // Set once and never cleared, so each iteration needs a new watch.
    bool shown = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A filter sees the event before the widget does, so the flag is set just ahead of the
        // paint. The paint still completes within the same processEvents() call, before run()
        // looks at the flag.
        if (event->type() == QEvent::Paint && !shown && !m_area->editedItem()->getImage().isNull()
            && m_area->vxmImage() && m_area->vxmImage()->loadStatus() == VxmImage::READY)
            shown = true;
        // False passes the event on; otherwise the viewport would never paint.
        return false;
    }

private:
    SingleImageArea* m_area;
};

// Both benchmarks take the same path and differ in the area and the end condition, so their
// difference is the cost of display.
void run(benchmark::State& state, bool withArea)
{
    const QString path = file().path;
    for (auto _ : state) {
        // Without this, later iterations could find pictures or values cached by earlier ones.
        QPixmapCache::clear();
        Environment::aspectsCache.clear();
        {
            // Declared ahead of the file list and the loader, so both of those are destroyed
            // before the area.
            std::unique_ptr<ImageArea> area;
            std::unique_ptr<PaintWatch> watch;
            if (withArea) {
                area = std::make_unique<ImageArea>();
                area->resize(1600, 1000);
                area->show();
                // Showing the empty window is finished before the clock starts, so only the
                // picture's own way to the screen is timed.
                QTest::qWaitForWindowExposed(area.get());
                // The watch uses the pointer at once, so the inner area has to be a
                // SingleImageArea.
                watch = std::make_unique<PaintWatch>(qobject_cast<SingleImageArea*>(area->imageArea()));
            }
            OpenFileManager files(nullptr, 1);
            ImageLoader loader(true);
            QElapsedTimer clock;
            clock.start();
            files.setFiles({ path });
            // For an empty list value(0) gives a null pointer instead of failing, which the next
            // check catches.
            const SharedVxmImage image = files.images().value(0);
            if (!image) {
                state.SkipWithError("no document for the file");
                break;
            }
            image->setLoadPriority(kPagePriority);
            image->setVisibilityStatus(VxmImage::HIDDEN); // shown
            // The area gets the image before loading starts, so it is already attached when the
            // preview arrives.
            if (area)
                area->setVxmImage(image);
            loader.loadForDisplay(image);
            QDeadlineTimer deadline(120000);
            auto done = [&] { return withArea ? watch->shown : image->loadStatus() == VxmImage::READY; };
            while (!done() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // The loop also ends at the deadline, so the condition has to be asked again.
            if (!done()) {
                state.SkipWithError("no corrected preview");
                break;
            }
            state.SetIterationTime(clock.elapsed() / 1000.0);
            if (area)
                area->setVxmImage(SharedVxmImage());
            // Background tasks finish while the image, the list and the loader still exist; the
            // end of this block destroys them.
            QThreadPool::globalInstance()->waitForDone();
        }
        // Runs after the block, so that objects released by its destructors are deleted before the
        // next iteration.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    run(state, true);
}

void BM_LoaderToReady(benchmark::State& state)
{
    run(state, false);
}

} // namespace

BENCHMARK(BM_LoaderToReady)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // As loader_preview_bench: the same start-up of the environment.
    const QTemporaryDir work;
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QCoreApplication::applicationDirPath());
    Environment::setWorkDirectory(work.path());
    Environment::setSupportedFileTypes({ "JPEG", "TIF", "BMP", "PNG" });
    // In kilobytes, so about 98 MB instead of Qt's default of 10 MB. A 1600 x 1000 pixmap with 4
    // bytes per pixel takes 6.4 MB.
    QPixmapCache::setCacheLimit(100240);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
