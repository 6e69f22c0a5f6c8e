// A 24-megapixel DNG open in the RAW editor window offscreen: the time from
// an exposure change in the window's RAW panel to the copy's new corrected
// preview; beside it the floor, LibRaw alone developing the same file
// (libraw_unpack and libraw_dcraw_process with the output settings the
// engine host uses) in the same program. The engine host uses the core in
// build/bin and Debian's thread-safe LibRaw; the file is made once per run.
// A third case times what the loader runs for each new RAW setting, the
// engine host loading the file again (open, unpack, develop, preview,
// analysis).
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0-7 build/bin/raw_edit_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <libraw/libraw.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "BenchHome.h"
#include "Environment.h"
#include "IVXMPlatform.h"
#include "Preset.h"
#include "QVXMPlatform.h"
#include "RAWWidget.h"
#include "RawEditorWindow.h"
#include "TestFiles.h"
#include "VXMRecords.h"
#include "ui_RawEditorWindow.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct File {
    File()
    {
        path = dir.filePath(QStringLiteral("photo.dng"));
        ok = testimages::writeDng(path.toStdString(), kWidth, kHeight, 600, 400);
    }
    QTemporaryDir dir;
    QString path;
    bool ok = false;
};

const File& file()
{
    static File f;
    return f;
}

void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sleeps in the event loop between events (a timer wakes it for the
// deadline), so the wait takes no core from the work it waits for.
bool waitUntil(const std::function<bool()>& done, int ms = 300000)
{
    QDeadlineTimer deadline(ms);
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_ExposureChangeToPreview(benchmark::State& state)
{
    if (!file().ok) {
        state.SkipWithError("no DNG file");
        return;
    }
    SharedVxmImage original(new VxmImage(file().path));
    original->setPreset(QSharedPointer<Preset>::create(), QString(), NO_PUSH);
    auto window = std::make_unique<RawEditorWindow>();
    window->setImages({ original });
    window->show();
    if (!waitUntil([&] { return bool(window->currentImage()); })) {
        state.SkipWithError("the copy did not load");
        return;
    }
    const SharedVxmImage copy = window->currentImage();
    RAWWidget* panel = window->form()->RawWidget;
    bool developed = false;
    // The unload before the new development announces the old pictures
    // going; the new preview comes with the image loaded again.
    QObject::connect(copy.data(), &VxmImage::requestImageChange, window.get(), [&](VxmImage::ImageTypes types) {
        const VxmImage::LoadStatus status = copy->loadStatus();
        developed = developed
            || (types.testFlag(VxmImage::CORRECTED_LOWRES)
                && (status == VxmImage::LOADED || status == VxmImage::READY));
    });
    int step = 0;
    for (auto _ : state) {
        // Work left from the step before (the full-resolution correction)
        // ends first.
        settle();
        auto shown = QSharedPointer<VXMRAWParams>::create(*copy->rawParams());
        shown->bExposure = true;
        shown->fExposure = (step++ % 2) ? -0.5f : 0.5f;
        panel->readParamsRaw(shown);
        developed = false;
        QElapsedTimer clock;
        clock.start();
        emit panel->changed();
        if (!waitUntil([&] { return developed; })) {
            state.SkipWithError("no new corrected preview");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    window->close();
    window.reset();
    settle();
}

void BM_LibRawFloor(benchmark::State& state)
{
    if (!file().ok) {
        state.SkipWithError("no DNG file");
        return;
    }
    const QByteArray path = QFile::encodeName(file().path);
    int step = 0;
    for (auto _ : state) {
        libraw_data_t* raw = libraw_init(0);
        if (!raw || libraw_open_file(raw, path.constData()) != LIBRAW_SUCCESS) {
            state.SkipWithError("LibRaw cannot open the file");
            if (raw)
                libraw_close(raw);
            break;
        }
        raw->params.exp_correc = 1;
        raw->params.exp_shift = (step++ % 2) ? 0.7071f : 1.4142f;
        raw->params.output_color = 1;
        raw->params.gamm[0] = 1.0 / 2.4;
        raw->params.gamm[1] = 12.92;
        raw->params.use_camera_wb = 1;
        raw->params.output_bps = 8;
        QElapsedTimer clock;
        clock.start();
        const bool ok = libraw_unpack(raw) == LIBRAW_SUCCESS && libraw_dcraw_process(raw) == LIBRAW_SUCCESS;
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        libraw_close(raw);
        if (!ok) {
            state.SkipWithError("LibRaw cannot develop the file");
            break;
        }
    }
}

void BM_EngineHostLoad(benchmark::State& state)
{
    if (!file().ok) {
        state.SkipWithError("no DNG file");
        return;
    }
    auto raw = QSharedPointer<VXMRAWParams>::create();
    QVXMPlatform::initializeDefaultRawParams(raw);
    raw->bExposure = true;
    int step = 0;
    for (auto _ : state) {
        raw->fExposure = (step++ % 2) ? -0.5f : 0.5f;
        QVXMPlatform platform;
        QElapsedTimer clock;
        clock.start();
        const int result
            = platform.loadImageFromFile(file().path, nullptr, 2400, nullptr, Environment::rawLibHandle(), raw.data());
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (result != 0) {
            state.SkipWithError("the engine host cannot load the file");
            break;
        }
    }
    settle();
}

} // namespace

BENCHMARK(BM_EngineHostLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_LibRawFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ExposureChangeToPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QTemporaryDir home;
    usePrivateHome(home);
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Raw Edit Bench"), QStringLiteral("1"));
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QCoreApplication::applicationDirPath());
    Environment::setWorkDirectory(home.path());
    void* raw = VxmPlatformRawInit(LIBRAW_R_PATH);
    if (!raw) {
        std::fprintf(stderr, "thread-safe LibRaw not found at %s\n", LIBRAW_R_PATH);
        return 1;
    }
    Environment::setRawLibHandle(raw);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
