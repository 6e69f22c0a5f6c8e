// Whole processes, started with fork and exec as a user or a script starts
// them, on a 24-megapixel JPEG: process_files correcting it into a new
// JPEG, beside libjpeg-turbo's `djpeg | cjpeg -quality 93` of the same file
// (the floor); LumvaneLR opening it, to its main window's first paint and
// to the first paint of the corrected picture (marks the program writes to
// LUMVANE_START_MARK_FD). Two files: grain ramps without a face, and the
// astronaut photograph enlarged to the frame's height (one face).
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0-7 build/bin/whole_process_bench
//
// Programs are started by absolute path from this program's folder; djpeg
// and cjpeg (libjpeg-turbo-progs) from the search path. Each benchmark runs
// five times, one process each: read the median and the spread (stddev, cv).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchHome.h"
#include "BenchJpeg.h"
#include "PhotoIO.h"
#include "TestFiles.h"
#include "TestPhotos.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Files {
    QTemporaryDir dir;
    std::string ramps, astronaut, bin;

    Files()
    {
        ramps = dir.filePath(QStringLiteral("ramps.jpg")).toStdString();
        writeBenchJpeg(ramps, kWidth, kHeight);
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        vxmtest::Rgb8 rgb;
        if (!folder.empty() && vxmtest::loadPhoto(folder + "/astronaut.png", &rgb)) {
            const double f = double(kHeight) / rgb.height;
            const int w = int(rgb.width * f), left = (kWidth - w) / 2;
            astronaut = dir.filePath(QStringLiteral("astronaut.jpg")).toStdString();
            testimages::writeJpeg(astronaut, kWidth, kHeight, [&](int x, int y) -> uint32_t {
                if (x < left || x >= left + w)
                    return 0x808080;
                const uint8_t* p = &rgb.pixels[(size_t(y / f) * rgb.width + size_t((x - left) / f)) * 3];
                return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }, 3, {}, 92);
        }
        bin = QCoreApplication::applicationDirPath().toStdString();
    }
    const std::string& of(int which) const { return which == 0 ? ramps : astronaut; }
};

Files& files()
{
    static Files f;
    return f;
}

const char* nameOf(int which) { return which == 0 ? "ramps" : "astronaut"; }

pid_t start(const std::vector<std::string>& argv, int in, int out, int keep = -1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (in >= 0)
            dup2(in, 0);
        if (out >= 0)
            dup2(out, 1);
        const int devnull = open("/dev/null", O_WRONLY);
        if (out < 0)
            dup2(devnull, 1);
        dup2(devnull, 2);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keep)
                close(fd);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

bool waitFor(pid_t pid)
{
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

bool haveFile(benchmark::State& state, int which)
{
    if (files().of(which).empty()) {
        state.SkipWithError("no test photographs");
        return false;
    }
    state.SetLabel(nameOf(which));
    return true;
}

// Times run once an iteration on the file of state.range(0); run gives
// nullptr, or what failed (the benchmark is skipped with it).
template <typename Run>
void timeRuns(benchmark::State& state, Run run)
{
    const int which = int(state.range(0));
    if (!haveFile(state, which))
        return;
    for (auto _ : state) {
        const auto t = Clock::now();
        if (const char* failed = run(files().of(which))) {
            state.SkipWithError(failed);
            return;
        }
        state.SetIterationTime(secondsSince(t));
    }
}

void BM_ProcessFiles(benchmark::State& state)
{
    QTemporaryDir out;
    timeRuns(state, [&](const std::string& file) -> const char* {
        const pid_t pid = start({ files().bin + "/process_files", "--out", out.path().toStdString(), file }, -1, -1);
        return waitFor(pid) ? nullptr : "process_files failed";
    });
}

void BM_DjpegCjpeg(benchmark::State& state)
{
    QTemporaryDir out;
    const std::string target = out.filePath(QStringLiteral("out.jpg")).toStdString();
    timeRuns(state, [&](const std::string& file) -> const char* {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return "no pipe";
        const int result = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t decode = start({ "djpeg", file }, -1, pipeFds[1]);
        const pid_t encode = start({ "cjpeg", "-quality", "93" }, pipeFds[0], result);
        close(pipeFds[0]);
        close(pipeFds[1]);
        close(result);
        const bool decoded = waitFor(decode);
        return waitFor(encode) && decoded ? nullptr : "djpeg | cjpeg failed (libjpeg-turbo-progs)";
    });
}

// The time to the corrected picture; the window's first paint as a counter.
void BM_LumvaneLRFirstCorrectedPaint(benchmark::State& state)
{
    const int which = int(state.range(0));
    if (!haveFile(state, which))
        return;
    double window = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        usePrivateHome(home);
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        int marks[2];
        if (pipe(marks) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        qputenv("LUMVANE_START_MARK_FD", QByteArray::number(marks[1]));
        const auto t = Clock::now();
        const pid_t pid = start({ files().bin + "/LumvaneLR", files().of(which) }, -1, -1, marks[1]);
        close(marks[1]);
        std::string seen;
        double corrected = -1;
        while (corrected < 0) {
            pollfd p{ marks[0], POLLIN, 0 };
            if (poll(&p, 1, 60000) <= 0)
                break;
            char buffer[64];
            const ssize_t n = read(marks[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            seen.append(buffer, size_t(n));
            if (window <= 0 && seen.find("window\n") != std::string::npos)
                window = secondsSince(t);
            if (seen.find("corrected\n") != std::string::npos)
                corrected = secondsSince(t);
        }
        close(marks[0]);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        qunsetenv("LUMVANE_START_MARK_FD");
        if (corrected < 0) {
            state.SkipWithError("LumvaneLR showed no corrected picture");
            return;
        }
        state.SetIterationTime(corrected);
        state.counters["window_s"] = window;
        window = 0;
    }
}

BENCHMARK(BM_DjpegCjpeg)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessFiles)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumvaneLRFirstCorrectedPaint)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
