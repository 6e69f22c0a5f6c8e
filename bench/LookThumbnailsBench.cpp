// Look thumbnails of a 24-megapixel JPEG: a LooksModel over one open group
// of 24 output looks (our built-in tables copied into the user's output
// look folder), from startThumbnailsProcessing to the source loaded, to
// the first look's thumbnail and to the last. The floor is the work the
// processor wraps: the engine host's preview load of the same file and 24
// corrections of that preview, each with a stack holding only the look.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0-7 build/bin/look_thumbnails_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <cstdint>
#include <memory>

#include "Environment.h"
#include "Look.h"
#include "LookDirectoryLoader.h"
#include "LookGroup.h"
#include "LooksModel.h"
#include "ParamHelpers.h"
#include "QVXMAIDetection.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "BenchJpeg.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kLooks = 24;

struct Setup {
    Setup()
    {
        path = dir.filePath(QStringLiteral("photo.jpg"));
        writeBenchJpeg(path.toStdString(), kWidth, kHeight);

        const QString output = Environment::looksLocation() + QStringLiteral("/Output/Bench");
        QDir().mkpath(output);
        QDirIterator it(Environment::binDirectory() + QStringLiteral("/lut"), { QStringLiteral("*.cube") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext() && guids.size() < kLooks) {
            const QString source = it.next();
            const QString name = QStringLiteral("look%1.cube").arg(guids.size());
            QFile::remove(output + "/" + name);
            QFile::copy(source, output + "/" + name);
            guids << LookDirectoryLoader::calculateGuid(QStringLiteral("Output/Bench/") + name);
        }
    }
    QTemporaryDir dir;
    QString path;
    QStringList guids;
};

const Setup& setup()
{
    static Setup s;
    return s;
}

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void BM_LookThumbnails(benchmark::State& state)
{
    const Setup& s = setup();
    LookGroup group(QStringLiteral("Bench"), nullptr);
    for (const QString& guid : s.guids) {
        auto* look = new Look;
        look->setNames({ { "user", guid.left(6) } });
        look->setGuid(guid);
        group.appendLook(look);
    }
    QVXMPlatform bridge;
    double loaded = 0, first = 0, last = 0;
    for (auto _ : state) {
        LooksModel model;
        model.setGroups({ &group });
        group.expand();
        bool sourceLoaded = false;
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] {
            if (!sourceLoaded && !group.looks().first()->thumbnail().isNull())
                sourceLoaded = true;
        });
        QElapsedTimer timer;
        timer.start();
        model.startThumbnailsProcessing(s.path, &bridge);
        const QList<Look*> looks = group.looks();
        if (!waitFor([&] { return sourceLoaded; })) {
            state.SkipWithError("no source");
            return;
        }
        const double l = timer.nsecsElapsed() / 1e6;
        waitFor([&] { return !looks.first()->loadingIndicator(); });
        const double f = timer.nsecsElapsed() / 1e6;
        waitFor([&] { return !looks.last()->loadingIndicator(); });
        const double a = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(a / 1e3);
        loaded += l;
        first += f;
        last += a;
        group.collapse();
    }
    const double n = double(state.iterations());
    state.counters["loaded_ms"] = loaded / n;
    state.counters["first_ms"] = first / n;
    state.counters["all_ms"] = last / n;
}

void BM_LookThumbnailsFloor(benchmark::State& state)
{
    const Setup& s = setup();
    QVXMPlatform bridge;
    std::unique_ptr<QVXMPlatform> copy(bridge.createCopy(QVXMPlatform::LOWRES_ONLY | QVXMPlatform::LOWRES_PRECALC));
    const QVXMAIDetection noDetection;
    double loaded = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        copy->loadImageFromFile(QDir::toNativeSeparators(s.path), nullptr, 1200, nullptr, Environment::rawLibHandle(),
            nullptr, QList<VXM_FACE>());
        QImage original;
        copy->getImage(original, true, false);
        loaded += timer.nsecsElapsed() / 1e6;
        for (const QString& guid : s.guids) {
            VXMParams record;
            QVXMPlatform::initializeEmptyParams(&record);
            record.bGroupLooks = true;
            record.boutLUT = true;
            record.iOutLUTstrength = 100;
            record.outLUT = guidFromString(guid.toStdString());
            QVXMParams working(&record);
            std::unique_ptr<VXMDetector> detector(QVXMPlatform::defaultDetector());
            QImage corrected;
            copy->applyCorrection(&working, detector.get(), noDetection, false);
            copy->getImage(corrected, false, false);
            benchmark::DoNotOptimize(corrected.constBits());
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["loaded_ms"] = loaded / double(state.iterations());
}

BENCHMARK(BM_LookThumbnails)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_LookThumbnailsFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QTemporaryDir work;
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QCoreApplication::applicationDirPath());
    Environment::setWorkDirectory(work.path());
    Environment::setSupportedFileTypes({ "JPEG", "TIF", "BMP", "PNG" });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
