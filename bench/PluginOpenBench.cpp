// A host of the plug-in library opens the editor over its 24-megapixel
// photograph (skimage's coffee, scaled up), timed from the call of DoUI to
// the first corrected preview on screen, each run ended by Cancel. Floor:
// the engine host's own preview correction of the same image, the work the
// window waits for. Needs an X server:
//
//   scripts/with-xvfb.sh taskset -c 0-7 build/bin/plugin_open_bench

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsView>
#include <QImage>
#include <QMetaObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "BenchHome.h"
#include "DefaultParams.h"
#include "IVXMPlatform.h"
#include "TestFiles.h"
#include "TestPhotos.h"
#include "VXMRecords.h"

namespace {

using Clock = std::chrono::steady_clock;
using DoUIFn = int (*)(const char*, void*, void*, int, IVXMPlatform*, VXMParamsStack*, void*, void*, IVXMAIEngine*,
    IVXMAIEngine*, IVXMAIEngine*, IVXMAIEngine*, char*);

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPreviewSize = 2048;

struct Records {
    VXMParams params[4];
    VXMMask masks[4];
    VXMCropSettings crop;
    VXMParamsStack stack;
    char buffer[255];

    Records()
    {
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        for (VXMParams& layer : params)
            DefaultParams::initializeDefaultParams(&layer);
        masks[0].type = 1;
        stack = { 4, params, masks, &crop, nullptr, 0 };
    }
};

struct Host {
    QTemporaryDir dir;
    IVXMPlatform* engine = nullptr;
    DoUIFn doUI = nullptr;

    Host()
    {
        std::string why;
        const std::string photos = vxmtest::testPhotoFolder(&why);
        const QImage coffee = QImage(QString::fromStdString(photos + "/coffee.png"))
                                  .convertToFormat(QImage::Format_RGB32)
                                  .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const std::string path = dir.filePath(QStringLiteral("photo.jpg")).toStdString();
        if (coffee.isNull()
            || !testimages::writeJpeg(path, kWidth, kHeight, [&](int x, int y) { return uint32_t(coffee.pixel(x, y)) & 0xFFFFFF; }))
            return;
        void* library = dlopen(LUMVANE_BIN_DIR "/libLumvaneUILibrary.so", RTLD_NOW | RTLD_LOCAL);
        doUI = library ? reinterpret_cast<DoUIFn>(dlsym(library, "DoUI")) : nullptr;
        const QByteArray work = dir.path().toUtf8();
        engine = VxmPlatformCreate("Lumvane", LUMVANE_BIN_DIR, work.constData(), work.constData(), true, false, 0);
        if (engine && engine->LoadImageFromPath(path.c_str(), nullptr, kPreviewSize, nullptr, nullptr, nullptr, nullptr)) {
            engine->Release();
            engine = nullptr;
        }
    }
};

Host& host()
{
    static Host h;
    return h;
}

// The visible image view on the screen, sampled on a grid: the photograph
// is there once many colours are (an empty view, the split line and its
// handle have a few).
bool previewOnScreen()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->inherits("PluginMainWindow") || !window->isVisible())
            continue;
        for (QGraphicsView* view : window->findChildren<QGraphicsView*>()) {
            if (!view->inherits("SingleImageArea") || !view->isVisible() || view->width() < 64)
                continue;
            const QPoint origin = view->viewport()->mapTo(window, QPoint());
            const QSize size = view->viewport()->size();
            const QImage shot = window->screen()
                                    ->grabWindow(window->winId(), origin.x(), origin.y(), size.width(), size.height())
                                    .toImage();
            std::set<QRgb> colours;
            for (int y = 0; y < shot.height(); y += 7)
                for (int x = 0; x < shot.width(); x += 7)
                    colours.insert(shot.pixel(x, y));
            if (colours.size() > 500)
                return true;
        }
    }
    return false;
}

// From a helper thread: once the call's application runs, polls the
// screen, notes the time of the first preview and presses Cancel.
class Watcher {
public:
    Watcher()
        : m_thread([this] {
            while (!QCoreApplication::instance())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { poll(); }, Qt::QueuedConnection);
        })
    {
    }
    ~Watcher() { m_thread.join(); }
    Clock::time_point shown;
    bool seen = false;

private:
    void poll()
    {
        if (!previewOnScreen()) {
            QTimer::singleShot(5, [this] { poll(); });
            return;
        }
        shown = Clock::now();
        seen = true;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* cancel = window->findChild<QAbstractButton*>(QStringLiteral("cancelButton")))
                if (window->inherits("PluginMainWindow"))
                    QTest::mouseClick(cancel, Qt::LeftButton);
    }
    std::thread m_thread;
};

void BM_DoUIToFirstPreview(benchmark::State& state)
{
    Host& h = host();
    if (!h.engine || !h.doUI) {
        state.SkipWithError("no photograph, engine host or library");
        return;
    }
    for (auto _ : state) {
        Records records;
        Watcher watcher;
        const Clock::time_point start = Clock::now();
        h.doUI("Lumvane Photo", nullptr, nullptr, 0, h.engine, &records.stack, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, records.buffer);
        if (!watcher.seen) {
            state.SkipWithError("no preview on screen");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(watcher.shown - start).count());
    }
}

void BM_EnginePreviewCorrection(benchmark::State& state)
{
    Host& h = host();
    if (!h.engine) {
        state.SkipWithError("no photograph or engine host");
        return;
    }
    Records records;
    int strength = 0;
    for (auto _ : state) {
        // A new stack each time, or the engine skips an unchanged one.
        records.params[0].pcOpacity = 90 + (strength++ % 10);
        VXMDetector detector {};
        benchmark::DoNotOptimize(h.engine->ApplyCorrection(&records.stack, &detector, false));
    }
}

} // namespace

BENCHMARK(BM_DoUIToFirstPreview)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_EnginePreviewCorrection)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const QTemporaryDir home;
    usePrivateHome(home);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
