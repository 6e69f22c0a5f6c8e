// The editing window built without start files (the built-in presets
// loaded), and built with one 24-megapixel JPEG, timed until the active
// image area paints its corrected preview. The floor of the second is the
// first plus open_to_preview_bench's figure for an area alone. The engine
// host uses the core in build/bin; the file is made once per run.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0-7 build/bin/main_window_open_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cstdint>
#include <memory>

#include "BenchHome.h"
#include "Environment.h"
#include "ImageItem.h"
#include "MainWindow.h"
#include "MainWindowOptions.h"
#include "SingleImageArea.h"
#include "BenchJpeg.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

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
    static File f;
    return f;
}

// Notes the first paint of any single image area that shows a ready
// image's corrected preview.
class PaintWatch : public QObject {
public:
    bool shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (shown || event->type() != QEvent::Paint)
            return false;
        auto* area = qobject_cast<SingleImageArea*>(watched->parent());
        if (area && area->viewport() == watched && !area->editedItem()->getImage().isNull() && area->vxmImage()
            && area->vxmImage()->loadStatus() == VxmImage::READY)
            shown = true;
        return false;
    }
};

MainWindowOptions* options(const QStringList& files)
{
    auto* o = new MainWindowOptions;
    o->multiImageSession = true;
    o->allowUpdateCheck = false;
    o->companionMode = true;
    o->files = files;
    return o;
}

void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_WindowWithoutFiles(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<MainWindow>(nullptr, nullptr, options({}));
        state.SetIterationTime(clock.elapsed() / 1000.0);
        window.reset();
        settle();
    }
}

void BM_WindowOpensOneFile(benchmark::State& state)
{
    const QString path = file().path;
    for (auto _ : state) {
        QPixmapCache::clear();
        Environment::aspectsCache.clear();
        PaintWatch watch;
        qApp->installEventFilter(&watch);
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<MainWindow>(nullptr, nullptr, options({ path }));
        window->resize(1600, 1000);
        window->show();
        QDeadlineTimer deadline(120000);
        while (!watch.shown && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        qApp->removeEventFilter(&watch);
        if (!watch.shown) {
            state.SkipWithError("no corrected preview");
            break;
        }
        state.SetIterationTime(clock.elapsed() / 1000.0);
        window.reset();
        settle();
    }
}

} // namespace

BENCHMARK(BM_WindowWithoutFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_WindowOpensOneFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // As open_to_preview_bench: the same start-up of the environment, in a
    // private settings and data folder.
    const QTemporaryDir home;
    usePrivateHome(home);
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Main Window Bench"), QStringLiteral("1"));
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QCoreApplication::applicationDirPath());
    Environment::setWorkDirectory(home.path());
    Environment::setSupportedFileTypes({ "JPEG", "TIF", "BMP", "PNG" });
    QPixmapCache::setCacheLimit(100240);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
