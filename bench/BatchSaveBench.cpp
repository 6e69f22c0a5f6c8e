// Batch saving of 50 24-megapixel JPEGs with the automatic correction: a
// JobSaveFilesTask into an output folder, from saveStarted to saveFinished
// (also with the images needing their category preset, so that each file
// goes through the detection phase), beside
//   - the floor: libjpeg-turbo decoding and re-encoding the same 50 files at
//     quality 93, eight files at a time on eight threads;
//   - the same 50 files through processImageFromPath one after the other.
// The job benchmark also reports how long a display load queued on the
// global pool in the middle of the job waits before it starts.
//
//   taskset -c 0-7 build/bin/batch_save_bench
//   taskset -c 0-7 build/bin/batch_save_bench --peak-single   (one file alone)
//   taskset -c 0-7 build/bin/batch_save_bench --peak-job      (one job)
// The two --peak modes print the process's peak resident memory in MB.
// cpu_s is the processor time (user and system, all threads) of one
// iteration: on a busy machine it moves less than the wall time.
//
// The file is made once, as file_to_file_bench makes its file, and copied
// 50 times into a temporary folder. Scene detection answers from a test
// double of the AI engine.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <turbojpeg.h>

#include "DefaultParams.h"
#include "Environment.h"
#include "Executor.h"
#include "FakeAIEngine.h"
#include "JobSaveFilesTask.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "TestFiles.h"
#include "VxmImage.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kFiles = 50;

struct Fixture {
    Fixture()
    {
        std::mt19937 random(7);
        std::vector<uint8_t> noise(size_t(kWidth) * 3 + 257);
        for (uint8_t& n : noise)
            n = uint8_t(random() % 24);
        const auto pixel = [&](int x, int y) {
            const size_t k = size_t(x * 3 + (y * 131) % 257);
            const uint32_t r = uint32_t((x / 24 + noise[k]) & 255);
            const uint32_t g = uint32_t((y / 16 + noise[k + 1]) & 255);
            const uint32_t b = uint32_t(((x + y) / 40 + noise[k + 2]) & 255);
            return r << 16 | g << 8 | b;
        };
        QDir().mkpath(dir.filePath("src"));
        const QString first = dir.filePath("src/photo00.jpg");
        testimages::writeJpeg(first.toStdString(), kWidth, kHeight, pixel, 3, {}, 92);
        testimages::writeExif(first.toStdString(), { { "Exif.Image.Make", "Lumvane" }, { "Exif.Image.Model", "Bench" } });
        files << first;
        for (int i = 1; i < kFiles; ++i) {
            const QString copy = dir.filePath(QString::asprintf("src/photo%02d.jpg", i));
            QFile::copy(first, copy);
            files << copy;
        }
        Environment::setProductId("Lumvane Photo");
        Environment::setBinDirectory(QStringLiteral(BUILD_BIN_DIR));
        QDir().mkpath(dir.filePath("work"));
        Environment::setWorkDirectory(dir.filePath("work"));
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());

        scene.info.needsResize = 1;
        scene.info.squareInput = 1;
        scene.info.inputSize = 224;
        scene.result = VXMAIDetection { 3, 0, 0, 0, 1, 0 };
        Environment::setAiEngine(&scene);
        Environment::setNeedSkintoneDetection(false);

        // The scene group: its preset for the class is the automatic
        // correction with a stronger contrast.
        group = new PresetGroup(QStringLiteral("Scenes"));
        group->setCategoryGroup(true);
        auto category = correctingPreset();
        category->setUid(3);
        category->setName(QStringLiteral("Scene"));
        group->appendPreset(category);
        group->setLabelsToUid({ { 3, 3 } });
        catalogue.setPresetGroups({ group });
        catalogue.setCategoryPresetGroup(group);
    }

    static QSharedPointer<Preset> correctingPreset()
    {
        auto preset = QSharedPointer<Preset>::create();
        VXMParams* p = preset->params(0);
        DefaultParams::initializeDefaultLumvaneParams(p);
        p->bGroupTone = p->bGroupColor = p->bGroupDetails = p->bGroupEyes = true;
        return preset;
    }

    QList<SharedVxmImage> documents(bool needCategoryPreset)
    {
        QList<SharedVxmImage> out;
        for (const QString& f : files) {
            SharedVxmImage image(new VxmImage(f));
            image->setPreset(correctingPreset(), QString(), NO_PUSH);
            if (needCategoryPreset) {
                image->setNeedsCategoryPreset(true);
                image->setPresetManager(&catalogue);
            }
            out << image;
        }
        return out;
    }

    JobConfiguration configuration() const
    {
        JobConfiguration c;
        c.sourceDir = QDir(dir.filePath("src"));
        c.destinationMode = 0;
        c.destination = dir.filePath("out");
        c.layoutMode = 1;
        c.originalsMode = 3;
        return c;
    }

    QTemporaryDir dir;
    QStringList files;
    FakeAIEngine scene { 4 };
    PresetManager catalogue;
    PresetGroup* group = nullptr;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Processor time of the whole process so far, user and system, in seconds.
double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Runs one job to its end; with probe set, queues a display load (a
// preview load of one file) on the global pool after the tenth file and
// returns in *waitMs how long it waited before it started.
void runJob(bool needCategoryPreset, bool probe, double* waitMs)
{
    Fixture& f = fixture();
    QDir(f.dir.filePath("out")).removeRecursively();
    QSharedPointer<JobSaveFilesTask> task
        = JobSaveFilesTask::create(f.documents(needCategoryPreset), f.configuration(), false);
    task->setPriority(100);
    QEventLoop loop;
    int processed = 0;
    int failed = 0;
    QElapsedTimer queued;
    std::atomic<qint64> startedAfter { -1 };
    QFuture<void> display;
    QObject::connect(task.data(), &SaveFilesTask::fileProcessed, &loop, [&](int status, QString, QString) {
        failed += status != 0;
        if (++processed == 10 && probe) {
            queued.start();
            const QString file = f.files.first();
            display = Executor::run(QThreadPool::globalInstance(), 1000, [&, file] {
                startedAfter = queued.nsecsElapsed();
                QVXMPlatform platform(QVXMPlatform::LOWRES_ONLY);
                platform.loadImageFromFile(file, nullptr, 2400);
            });
        }
    });
    QObject::connect(task.data(), &SaveFilesTask::saveFinished, &loop, &QEventLoop::quit);
    task->start();
    loop.exec();
    display.waitForFinished();
    if (waitMs)
        *waitMs = startedAfter.load() / 1e6;
    if (failed != 0)
        std::fprintf(stderr, "%d files failed\n", failed);
}

void BM_JobSaveFilesTask(benchmark::State& state)
{
    double wait = 0;
    double waitSum = 0;
    fixture();
    const double cpu0 = processorSeconds();
    for (auto _ : state) {
        runJob(false, true, &wait);
        waitSum += wait;
    }
    state.counters["cpu_s"] = (processorSeconds() - cpu0) / state.iterations();
    state.counters["display_load_wait_ms"] = waitSum / state.iterations();
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void BM_JobSaveFilesTaskDetection(benchmark::State& state)
{
    for (auto _ : state)
        runJob(true, false, nullptr);
}

void BM_ProcessImageFromPathOneByOne(benchmark::State& state)
{
    Fixture& f = fixture();
    QDir().mkpath(f.dir.filePath("direct"));
    const VXMSaveSettings settings0 = JobSaveFilesTask::create({}, f.configuration(), false)->getVxmSaveSettings();
    for (auto _ : state) {
        for (const QString& file : f.files) {
            QVXMPlatform platform;
            QSharedPointer<Preset> preset = Fixture::correctingPreset();
            VXMSaveSettings settings = settings0;
            VXMCropSettings crop { false, false, 0, 0.5f, 0.5f, 1, 1 };
            VXMDetector detector {};
            const QString out = f.dir.filePath("direct/") + QFileInfo(file).fileName();
            if (platform.processImageFromPath(file, out, preset->paramsStack(), true, &settings, &crop, true,
                    QStringLiteral("bench 1.4.1.500"), nullptr, 0, 0, nullptr, nullptr, {}, &detector)
                != 0)
                state.SkipWithError("processing failed");
        }
    }
}

void BM_FloorTurboJpegEightThreads(benchmark::State& state)
{
    Fixture& f = fixture();
    QDir().mkpath(f.dir.filePath("floor"));
    std::vector<std::string> paths;
    for (const QString& file : f.files)
        paths.push_back(file.toStdString());
    const std::string out = f.dir.filePath("floor").toStdString();
    const double cpu0 = processorSeconds();
    for (auto _ : state) {
        std::atomic<int> next { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                tjhandle decoder = tjInitDecompress();
                tjhandle encoder = tjInitCompress();
                std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 3);
                for (int i; (i = next++) < int(paths.size());) {
                    const std::vector<uint8_t> file = testimages::readAll(paths[size_t(i)]);
                    tjDecompress2(decoder, file.data(), static_cast<unsigned long>(file.size()), pixels.data(),
                        kWidth, 0, kHeight, TJPF_RGB, 0);
                    unsigned char* jpeg = nullptr;
                    unsigned long size = 0;
                    tjCompress2(encoder, pixels.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, 93, 0);
                    testimages::writeAll(out + "/" + std::to_string(i) + ".jpg", std::vector<uint8_t>(jpeg, jpeg + size));
                    tjFree(jpeg);
                }
                tjDestroy(decoder);
                tjDestroy(encoder);
                (void)t;
            });
        for (std::thread& t : threads)
            t.join();
    }
    state.counters["cpu_s"] = (processorSeconds() - cpu0) / state.iterations();
}

} // namespace

BENCHMARK(BM_FloorTurboJpegEightThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ProcessImageFromPathOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_JobSaveFilesTask)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_JobSaveFilesTaskDetection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--peak-single") == 0) {
        Fixture& f = fixture();
        const double before = peakMegabytes();
        QVXMPlatform platform;
        QSharedPointer<Preset> preset = Fixture::correctingPreset();
        VXMSaveSettings settings = JobSaveFilesTask::create({}, f.configuration(), false)->getVxmSaveSettings();
        VXMCropSettings crop { false, false, 0, 0.5f, 0.5f, 1, 1 };
        VXMDetector detector {};
        QDir().mkpath(f.dir.filePath("direct"));
        platform.processImageFromPath(f.files.first(), f.dir.filePath("direct/one.jpg"), preset->paramsStack(), true,
            &settings, &crop, true, QStringLiteral("bench"), nullptr, 0, 0, nullptr, nullptr, {}, &detector);
        std::printf("peak resident memory: %.0f MB (%.0f MB before the file)\n", peakMegabytes(), before);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--peak-job") == 0) {
        fixture();
        const double before = peakMegabytes();
        runJob(false, false, nullptr);
        std::printf("peak resident memory: %.0f MB (%.0f MB before the job)\n", peakMegabytes(), before);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
