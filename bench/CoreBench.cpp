// Speed of the correction core on a 24-megapixel 8-bit photograph and its
// 2400-pixel preview. The photograph is skimage's motorcycle (Debian's
// python3-skimage, fetched by scripts/fetch-test-photos.sh) scaled up to
// 6000 x 4000 with VXM_Resize, with light noise added so that it is not
// unnaturally smooth. The library is opened with dlopen as the host does;
// the AVX build is used when the processor has AVX2 and FMA.
//   vxm-core-bench [--threads=N] [--benchmark_filter=...]
// --threads sets the core's worker threads (VXM_SetParam 1; 0, the default,
// is every core). With taskset, give the same number: the core sizes its
// pool from the machine, not from the affinity mask.
// Each correction reports the peak memory it took beyond the image
// ("peakExtraMB", from the process's high-water mark).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "CoreLibrary.h"
#include "PhotoIO.h"
#include "TestPhotos.h"

using namespace vxmtest;

namespace {

int g_threads = 0;

struct Fixture {
    CoreLibrary lib;
    VXM_ENGINE engine = nullptr;
    int w = 6000, h = 4000, pw = 2400, ph = 1600;
    std::vector<uint8_t> full8, full16, preview8;
    bool ok = false;

    Fixture()
    {
        const bool avx = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        std::string error;
        if (!lib.open(binDir(), avx ? "libVexmoorPro_x64_AVX.so" : "libVexmoorPro_x64.so", &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        engine = lib.CreateEngine();
        if (engine && g_threads > 0)
            lib.SetParam(engine, 1, g_threads);
        const std::string folder = testPhotoFolder(&error);
        Rgb8 photo;
        if (folder.empty() || !loadPhoto(folder + "/motorcycle_left.png", &photo, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        VXMIMAGE src {photo.width, photo.height, photo.width * 3, VXM_FMT_RGB8, photo.pixels.data()};
        full8.resize(size_t(w) * h * 3);
        VXMIMAGE big {w, h, w * 3, VXM_FMT_RGB8, full8.data()};
        if (lib.Resize(&src, &big) != 0)
            return;
        std::mt19937 rng(5);
        std::normal_distribution<float> n(0.0f, 3.0f);
        for (uint8_t& v : full8)
            v = uint8_t(std::clamp(int(v + n(rng) + 0.5f), 0, 255));
        full16.resize(full8.size() * 2);
        uint16_t* p16 = reinterpret_cast<uint16_t*>(full16.data());
        for (size_t i = 0; i < full8.size(); ++i)
            p16[i] = uint16_t(full8[i] * 257);
        preview8.resize(size_t(pw) * ph * 3);
        VXMIMAGE prev {pw, ph, pw * 3, VXM_FMT_RGB8, preview8.data()};
        ok = lib.Resize(&big, &prev) == 0;
    }
    ~Fixture()
    {
        if (engine)
            lib.DestroyEngine(engine);
    }
    VXM_PROFILE analysePreview()
    {
        VXMIMAGE prev {pw, ph, pw * 3, VXM_FMT_RGB8, preview8.data()};
        return lib.Calc(&prev, 0, engine, VXM_CALC_BASE | VXM_CALC_NOISE, -1, "", 0, 0, 0, engine);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

long memoryKB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_CalcPreview(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok)
        return state.SkipWithError("no photograph");
    for (auto _ : state) {
        VXM_PROFILE p = f.analysePreview();
        benchmark::DoNotOptimize(p);
        f.lib.ReleaseProfile(p);
    }
}

void BM_Apply(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok)
        return state.SkipWithError("no photograph");
    const bool is16 = state.range(0) == 16, noise = state.range(1) != 0;
    std::vector<uint8_t>& source = is16 ? f.full16 : f.full8;
    std::vector<uint8_t> work(source.size());
    VXMIMAGE img {f.w, f.h, f.w * 3 * (is16 ? 2 : 1), is16 ? VXM_FMT_RGB16 : VXM_FMT_RGB8, work.data()};
    VXM_PROFILE profile = f.analysePreview();
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), source.data(), source.size());
        VXMPARAM p = toCoreParams(automaticSettings(noise));
        resetPeak();
        const long before = memoryKB("VmRSS:");
        state.ResumeTiming();
        if (f.lib.Apply(&img, f.engine, profile, &p, 0, 100, 0) != 0)
            state.SkipWithError("VXM_Apply failed");
        state.PauseTiming();
        peak = std::max(peak, memoryKB("VmHWM:") - before);
        state.ResumeTiming();
    }
    f.lib.ReleaseProfile(profile);
    state.counters["peakExtraMB"] = double(peak) / 1024.0;
    state.counters["imageMB"] = double(source.size()) / (1024.0 * 1024.0);
}

void BM_ResizeToPreview(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok)
        return state.SkipWithError("no photograph");
    std::vector<uint8_t> out(size_t(f.pw) * f.ph * 3);
    VXMIMAGE src {f.w, f.h, f.w * 3, VXM_FMT_RGB8, f.full8.data()};
    VXMIMAGE dst {f.pw, f.ph, f.pw * 3, VXM_FMT_RGB8, out.data()};
    for (auto _ : state)
        if (f.lib.Resize(&src, &dst) != 0)
            state.SkipWithError("VXM_Resize failed");
}

} // namespace

BENCHMARK(BM_CalcPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Apply)->ArgNames({"bits", "noise"})->Args({8, 0})->Args({8, 1})->Args({16, 0})->Args({16, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeToPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Our own option first; the rest goes to Google Benchmark.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--threads=", 10) == 0)
            g_threads = std::max(0, std::atoi(argv[i] + 10));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
