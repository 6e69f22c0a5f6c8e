// The standalone program: (a) the external-editor window started in
// process for one 24-megapixel JPEG until its first page is loaded; (b) the
// hidden export server correcting 50 24-megapixel JPEGs, each sent by a
// secondary process as the external editor does, beside the same files
// corrected one after the other in one process with the engines the server
// corrects with (its dynamic-tone model); (c) the editing window's Save all
// over 40 distinct 24-megapixel JPEGs opened in it, each written in place.
// The loader's own time to a first corrected preview is
// loader_preview_bench's figure.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0-7 build/bin/lumvanelr_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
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
#include "OpenFileManager.h"
#include "Preset.h"
#include "ProgramEntry.h"
#include "QVXMPlatform.h"
#include "BenchJpeg.h"
#include "VXMRecords.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kFiles = 50;

// Only the pristine picture is written here. The fifty paths stay names without files until
// renew() is called, so a benchmark that corrects them must call it first.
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
        // QFile::copy() does not overwrite an existing file, so the old copy has to go first. On
        // the first pass there is nothing to remove and that failure is harmless.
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
    // Built on the first call. The callers make that call before their loop or with the timing
    // paused, so encoding the picture is not measured.
    static Files f;
    return f;
}

// The order matters: tasks of the pool may post events, and handling those may call deleteLater().
// No event loop runs here, so processEvents() leaves such objects alive and the last line has to
// delete them explicitly.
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
        // Started before the options are made, so that their cost and the window's constructor
        // both count.
        clock.start();
        auto window = std::make_unique<LRMainWindow>(nullptr, nullptr,
            programentry::editorOptions(QString(), {}, { path }, settings));
        QSignalSpy loaded(window.get(), &MainWindow::pageLoaded);
        window->show();
        // Two minutes, so that a page that never loads ends in an error instead of a hang. The spy
        // only counts signals; the loop has to deliver the events that lead to one.
        QDeadlineTimer deadline(120000);
        while (loaded.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (loaded.isEmpty()) {
            state.SkipWithError("no page loaded");
            break;
        }
        // Whole milliseconds turned into the seconds the library expects: 1234 ms becomes 1.234.
        // Taken before the window is destroyed, which therefore does not count.
        state.SetIterationTime(clock.elapsed() / 1000.0);
        window.reset();
        settle();
    }
}

// The server and the programs that send files to it must get the same environment, hence the same
// four folders. The folders belong to the caller's temporary directory, which has to outlive the
// processes.
QProcessEnvironment programEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : { "runtime", "config", "data", "cache" })
        QDir().mkpath(home.filePath(QLatin1String(folder)));
    ::chmod(QFile::encodeName(home.filePath(QStringLiteral("runtime"))).constData(), 0700);
    // The XDG specification wants this folder accessible to its owner only, which is why its mode
    // was set to 0700 after it was created.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Blocks until the child ends, so a caller's loop has one such program running at a time.
int runProgram(const QProcessEnvironment& env, const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/LumvaneLR"), arguments);
    // QProcess waits 30 seconds by default; ten minutes leave room for a slow correction.
    p.waitForFinished(600000);
    return p.exitCode();
}

void BM_ExportServerFiftyFiles(benchmark::State& state)
{
    // The empty name goes through the same lookup as in BM_SameFilesInOneProcess, so both
    // benchmarks correct with the same preset.
    const QString preset = programentry::getPresetWithName(QString())->name(QString());
    for (auto _ : state) {
        state.PauseTiming();
        files().renew();
        // Declared before the server, so it is destroyed after it: the folders stay in place until
        // the QProcess is gone.
        QTemporaryDir home;
        const QProcessEnvironment env = programEnvironment(home);
        QProcess server;
        server.setProcessEnvironment(env);
        server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/LumvaneLR"),
            { QStringLiteral("-p"), preset, QStringLiteral("-q"), QStringLiteral("0.9") });
        // This tells only that the process runs, not that it is ready to take files; the sleep
        // below covers the rest of its start.
        server.waitForStarted();
        QThread::sleep(3); // the server is listening
        state.ResumeTiming();
        int failed = 0;
        // Each file costs a whole program start on top of its correction, and that belongs to the
        // measured time. An exit code other than 0 counts as one failure.
        for (const QString& p : files().paths)
            failed += runProgram(env, { p }) != 0 ? 1 : 0;
        state.PauseTiming();
        // Ending the server is kept out of the figure; it gets up to a minute to finish.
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
    // Fields that are not set below stay zero.
    std::memset(&save, 0, sizeof(save));
    // Equal to the 0.9 the server gets after -q, so that both sides encode alike.
    save.JPEGQuality = 0.9f;
    save.iColorSpace = 3;
    VXMCropSettings crop;
    std::memset(&crop, 0, sizeof(crop));
    // Centre 0.5 with size 1 spans 0.5 - 0.5 = 0 to 0.5 + 0.5 = 1 on both axes: the whole picture.
    crop.crop_center_x = crop.crop_center_y = 0.5f;
    crop.crop_w = crop.crop_h = 1.0f;
    // The export server corrects with the program's dynamic-tone engine.
    const QString resources = Environment::resourcesDirectoryOf(QCoreApplication::applicationDirPath());
    // The file name is appended without a separator, so the folder has to end in one. The UTF-8
    // buffer lives only until the constructor returns.
    AutoVXMAIEngine dynamic((resources + QStringLiteral("dynamic.pnn")).toUtf8().constData(), true);
    // The environment now holds a pointer into a local object; it is cleared at the end of the
    // function, before that object is destroyed.
    Environment::setAiEngineDynamic(dynamic.m_engine);
    for (auto _ : state) {
        state.PauseTiming();
        files().renew();
        state.ResumeTiming();
        // One platform serves all fifty files of a pass, and its construction is part of the
        // measured time.
        QVXMPlatform platform;
        for (const QString& p : files().paths) {
            // A fresh copy for each file keeps changes to the parameter stack from reaching the
            // next file or the shared preset.
            auto copy = QSharedPointer<Preset>::create();
            copy->copyValues(preset);
            // Source and target are the same path, which is why each pass needs renewed files.
            platform.processImageFromPath(p, p, copy->paramsStack(), true, &save, &crop, false,
                QStringLiteral("VexmoorSummitLR"), nullptr, 0, 0, nullptr, nullptr, {}, nullptr);
        }
    }
    Environment::setAiEngineDynamic(nullptr);
}

constexpr int kSaveAllFiles = 40;

// The bench picture shifted and tinted by variant: no two files alike.
void writeVariantJpeg(const QString& path, int variant)
{
    // Variant 0 is black at (0, 0). Variant 1 has u = 37 and v = 23 there: red 1 + 3 + 5 = 9,
    // green 1 + 9 + 3 = 13, blue 1 + 7 = 8. The mask wraps each channel at 256.
    const auto pixel = [variant](int x, int y) {
        const int u = x + variant * 37, v = y + variant * 23;
        const uint32_t r = uint32_t((u / 24 + (u * 7 + v * 3) % 13 + variant * 5) & 255);
        const uint32_t g = uint32_t((v / 16 + (u + v * 5) % 11 + variant * 3) & 255);
        const uint32_t b = uint32_t(((u + v) / 40 + variant * 7) & 255);
        return r << 16 | g << 8 | b;
    };
    testimages::writeJpeg(path.toStdString(), kWidth, kHeight, pixel, 3, {}, 92);
}

// Entry i of originals and entry i of paths belong together. The originals lie in a subfolder, so
// the same file names can be used for the copies, which exist only after renew().
struct DistinctFiles {
    DistinctFiles()
    {
        QDir(dir.path()).mkdir(QStringLiteral("originals"));
        for (int i = 0; i < kSaveAllFiles; ++i) {
            originals << dir.filePath(QStringLiteral("originals/photo%1.jpg").arg(i));
            paths << dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            writeVariantJpeg(originals.last(), i);
        }
    }
    void renew() const
    {
        for (int i = 0; i < kSaveAllFiles; ++i) {
            QFile::remove(paths.at(i));
            QFile::copy(originals.at(i), paths.at(i));
        }
    }
    // Files still equal to their originals after a save.
    int unchanged() const
    {
        int n = 0;
        for (int i = 0; i < kSaveAllFiles; ++i) {
            QFile a(paths.at(i)), b(originals.at(i));
            // Compared byte by byte. A pair counts only if both files can be opened.
            if (a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll())
                ++n;
        }
        return n;
    }
    QTemporaryDir dir;
    QStringList originals;
    QStringList paths;
};

const DistinctFiles& distinctFiles()
{
    static DistinctFiles f;
    return f;
}

// Until the open's loads and preloads are over: the first page is loaded
// and the pool stays idle over a few rounds of events.
bool settleLoading(const QSignalSpy& loaded)
{
    QDeadlineTimer deadline(300000);
    int idle = 0;
    while (idle < 3 && !deadline.hasExpired()) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Three quiet rounds in a row are needed, because handling a finished load may queue
        // further work. After two quiet rounds, a busy one sets the count back to 0.
        idle = !loaded.isEmpty() && QThreadPool::globalInstance()->activeThreadCount() == 0 ? idle + 1 : 0;
    }
    return idle == 3;
}

void BM_SaveAllInPlace(benchmark::State& state)
{
    const DistinctFiles& f = distinctFiles();
    QSettings settings;
    int refused = 0;
    // A failure message would wait for a click.
    MainWindow::setModalRunner([&refused](QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            ++refused;
            fprintf(stderr, "%s\n%s\n", qPrintable(box->text()), qPrintable(box->informativeText()));
        }
        return 0;
    });
    int unsaved = 0;
    for (auto _ : state) {
        f.renew();
        // As a start from a file list, which shows Save all.
        MainWindowOptions* options = programentry::editorOptions(QString(), {}, {}, settings);
        options->showSaveAll = true;
        auto window = std::make_unique<LRMainWindow>(nullptr, nullptr, options);
        QSignalSpy loaded(window.get(), &MainWindow::pageLoaded);
        window->show();
        window->openFiles(f.paths);
        // The number of images is checked as well, so that a partly opened list does not pass as a
        // fast save.
        if (!settleLoading(loaded) || window->fileManager()->images().size() != kSaveAllFiles) {
            state.SkipWithError("the files did not open");
            break;
        }
        // Opening and loading are over by now; only the save is timed.
        QElapsedTimer clock;
        clock.start();
        // An emit calls directly connected slots before it returns, so the clock covers the work
        // they do.
        emit window->customSaveAllActivated();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        // Summed over the iterations: with two passes of 40 files the counter could reach 80,
        // while "files" stays 40.
        unsaved += f.unchanged();
        window.reset();
        settle();
    }
    MainWindow::setModalRunner(nullptr);
    state.counters["files"] = kSaveAllFiles;
    state.counters["unsaved"] = unsaved;
    state.counters["refused"] = refused;
}

} // namespace

BENCHMARK(BM_EditorWindowToFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
// Read the wall time here: the CPU time of this process leaves out the work of its children.
BENCHMARK(BM_ExportServerFiftyFiles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SameFilesInOneProcess)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveAllInPlace)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(2);

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before. A value from the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir home;
    // Done before the application object and any QSettings exist, so that none of them starts out
    // with the user's own folders.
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
    // Debug and info messages are dropped to keep the result table readable; warnings and worse
    // still reach stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
