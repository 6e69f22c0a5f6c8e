// The standalone program: (a) the external-editor window started in
// process for one 24-megapixel JPEG until its first page is loaded; (b) the
// hidden export server correcting 50 24-megapixel JPEGs, each sent by a
// secondary process as the external editor does, beside the same files
// corrected one after the other in one process with the engines the server
// corrects with (its dynamic-tone model). The loader's own time to a
// first corrected preview is loader_preview_bench's figure.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0-7 build/bin/lumvanelr_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "AutoVXMAIEngine.h"
#include "BenchHome.h"
#include "Environment.h"
#include "LRMainWindow.h"
#include "MainWindowOptions.h"
#include "Preset.h"
#include "ProgramEntry.h"
#include "QVXMPlatform.h"
#include "BenchJpeg.h"
#include "VXMRecords.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kFiles = 50;

struct Files {
    Files()
    {
        pristine = dir.filePath(QStringLiteral("pristine.jpg"));
        writeBenchJpeg(pristine.toStdString(), kWidth, kHeight);
        for (int i = 0; i < kFiles; ++i)
            paths << dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
    }
    // Fresh copies: every pass corrects them in place.
    void renew() const
    {
        for (const QString& p : paths) {
            QFile::remove(p);
            QFile::copy(pristine, p);
        }
    }
    QTemporaryDir dir;
    QString pristine;
    QStringList paths;
};

const Files& files()
{
    static Files f;
    return f;
}

void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_EditorWindowToFirstPage(benchmark::State& state)
{
    const QString path = files().pristine;
    QSettings settings;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<LRMainWindow>(nullptr, nullptr,
            programentry::editorOptions(QString(), {}, { path }, settings));
        QSignalSpy loaded(window.get(), &MainWindow::pageLoaded);
        window->show();
        QDeadlineTimer deadline(120000);
        while (loaded.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (loaded.isEmpty()) {
            state.SkipWithError("no page loaded");
            break;
        }
        state.SetIterationTime(clock.elapsed() / 1000.0);
        window.reset();
        settle();
    }
}

QProcessEnvironment programEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : { "runtime", "config", "data", "cache" })
        QDir().mkpath(home.filePath(QLatin1String(folder)));
    ::chmod(QFile::encodeName(home.filePath(QStringLiteral("runtime"))).constData(), 0700);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

int runProgram(const QProcessEnvironment& env, const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/LumvaneLR"), arguments);
    p.waitForFinished(600000);
    return p.exitCode();
}

void BM_ExportServerFiftyFiles(benchmark::State& state)
{
    const QString preset = programentry::getPresetWithName(QString())->name(QString());
    for (auto _ : state) {
        state.PauseTiming();
        files().renew();
        QTemporaryDir home;
        const QProcessEnvironment env = programEnvironment(home);
        QProcess server;
        server.setProcessEnvironment(env);
        server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/LumvaneLR"),
            { QStringLiteral("-p"), preset, QStringLiteral("-q"), QStringLiteral("0.9") });
        server.waitForStarted();
        QThread::sleep(3); // the server is listening
        state.ResumeTiming();
        int failed = 0;
        for (const QString& p : files().paths)
            failed += runProgram(env, { p }) != 0 ? 1 : 0;
        state.PauseTiming();
        runProgram(env, { QStringLiteral("-s") });
        server.waitForFinished(60000);
        state.counters["failed"] = failed;
        state.ResumeTiming();
    }
}

void BM_SameFilesInOneProcess(benchmark::State& state)
{
    const QSharedPointer<Preset> preset = programentry::getPresetWithName(QString());
    VXMSaveSettings save;
    std::memset(&save, 0, sizeof(save));
    save.JPEGQuality = 0.9f;
    save.iColorSpace = 3;
    VXMCropSettings crop;
    std::memset(&crop, 0, sizeof(crop));
    crop.crop_center_x = crop.crop_center_y = 0.5f;
    crop.crop_w = crop.crop_h = 1.0f;
    // The export server corrects with the program's dynamic-tone engine.
    const QString resources = Environment::resourcesDirectoryOf(QCoreApplication::applicationDirPath());
    AutoVXMAIEngine dynamic((resources + QStringLiteral("dynamic.pnn")).toUtf8().constData(), true);
    Environment::setAiEngineDynamic(dynamic.m_engine);
    for (auto _ : state) {
        state.PauseTiming();
        files().renew();
        state.ResumeTiming();
        QVXMPlatform platform;
        for (const QString& p : files().paths) {
            auto copy = QSharedPointer<Preset>::create();
            copy->copyValues(preset);
            platform.processImageFromPath(p, p, copy->paramsStack(), true, &save, &crop, false,
                QStringLiteral("VexmoorSummitLR"), nullptr, 0, 0, nullptr, nullptr, {}, nullptr);
        }
    }
    Environment::setAiEngineDynamic(nullptr);
}

} // namespace

BENCHMARK(BM_EditorWindowToFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ExportServerFiftyFiles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SameFilesInOneProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo LR"), QStringLiteral("1.4.1.500"));
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QCoreApplication::applicationDirPath());
    Environment::setWorkDirectory(home.filePath(QStringLiteral("work")));
    QDir().mkpath(home.filePath(QStringLiteral("work")));
    Environment::setSupportedFileTypes({ QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("BMP"),
        QStringLiteral("PNG") });
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
