// Loading a 24-megapixel JPEG through the engine host (decode, orientation,
// preview, analysis) against libjpeg-turbo decoding the same file alone.
//
//   build/bin/enginehost_load_bench [--benchmark_filter=...]
//
// The file is made once per run in a temporary folder. The engine host uses
// the core in build/bin when there is one, else the test double.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include "EngineHostTesting.h"
#include "IVXMPlatform.h"
#include "JpegDecoder.h"
#include "TestFiles.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Shared input for all the benchmarks here: two JPEG files, the bytes of the first, and the folder
// the engine host loads its core from.
struct Fixture {
    Fixture()
    {
        // A gradient with sensor-like noise, so the stream is as dense as a photograph's.
        std::mt19937 random(7);
        // The largest index read is 5999 * 3 + 256 + 2 = 18255, so 18257 entries cover every pixel
        // without a bounds check. A larger row offset in pixel needs a larger table.
        std::vector<uint8_t> noise(size_t(kWidth) * 3 + 257);
        for (uint8_t& n : noise)
            n = uint8_t(random() % 24);
        // Returns the pixel packed as 0xRRGGBB. Each row starts at another offset into the noise
        // table, and the offsets repeat after 257 rows. The ramps reach 249 and the noise 23, so a
        // sum can pass 255; the mask then wraps it, 272 becoming 16.
        const auto pixel = [&](int x, int y) {
            const size_t k = size_t(x * 3 + (y * 131) % 257);
            const uint32_t r = uint32_t((x / 24 + noise[k]) & 255);
            const uint32_t g = uint32_t((y / 16 + noise[k + 1]) & 255);
            const uint32_t b = uint32_t(((x + y) / 40 + noise[k + 2]) & 255);
            return r << 16 | g << 8 | b;
        };
        path = dir.filePath("bench24mp.jpg").toStdString();
        testimages::writeJpeg(path, kWidth, kHeight, pixel, 3, {}, 92);
        turned = dir.filePath("bench24mp-turned.jpg").toStdString();
        // The orientation tag goes into a copy, so path stays upright. Value 6 asks for a quarter
        // turn clockwise on display.
        QFile::copy(QString::fromStdString(path), QString::fromStdString(turned));
        testimages::writeExif(turned, { { "Exif.Image.Orientation", "6" } });
        // The decode benchmarks read these bytes from memory, which keeps file access out of their
        // times.
        data = testimages::readAll(path);
        const std::string built = std::string(BUILD_BIN_DIR);
        bin = QFile::exists(QString::fromStdString(built + "/libVexmoorPro_x64.so")) ? built
                                                                                       : testing_support::fakeBin("full");
    }
    // Deletes the folder and both files when the fixture is destroyed, so the paths below are
    // valid only as long as the fixture lives.
    QTemporaryDir dir;
    std::string path;
    std::string turned;
    std::string bin;
    std::vector<uint8_t> data;
};

Fixture& fixture()
{
    // Built on the first call, which each benchmark makes before its timed loop, so writing the
    // files is not measured.
    static Fixture f;
    return f;
}

void BM_TurboJpegDecodeRGB(benchmark::State& state)
{
    const Fixture& f = fixture();
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        // Allocating and freeing 72,000,000 bytes inside the loop is deliberate: the time includes
        // the cost of a new buffer for each decode, which the reused variant leaves out.
        auto* out = static_cast<unsigned char*>(std::malloc(size_t(kWidth) * kHeight * 3));
        tjDecompress2(handle, f.data.data(), static_cast<unsigned long>(f.data.size()), out, kWidth, 0, kHeight,
            TJPF_RGB, 0);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    tjDestroy(handle);
    state.counters["MB"] = double(f.data.size()) / 1e6;
}

// The same decode into one buffer kept across iterations (no fresh pages).
void BM_TurboJpegDecodeRGBReused(benchmark::State& state)
{
    const Fixture& f = fixture();
    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> out(size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        tjDecompress2(handle, f.data.data(), static_cast<unsigned long>(f.data.size()), out.data(), kWidth, 0,
            kHeight, TJPF_RGB, 0);
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(handle);
}

void BM_JpegDecoderRGBA(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        // The bitmap is destroyed at the end of each round, so its release is timed along with the
        // decode.
        Bitmap b = JpegDecoder::decodeRGBA(f.data.data(), f.data.size(), nullptr, nullptr);
        benchmark::DoNotOptimize(b.data());
    }
}

void loadThroughEngineHost(benchmark::State& state, const std::string& file)
{
    const Fixture& f = fixture();
    // One platform serves all rounds; creating and releasing it stay outside the timing.
    IVXMPlatform* platform = VxmPlatformCreate("Lumvane", f.bin.c_str(), "", "", true, false, 0);
    std::string fingerprint;
    for (auto _ : state) {
        if (platform->LoadImageFromPath(file.c_str(), nullptr, 2400, nullptr, nullptr, nullptr, nullptr) != 0)
            state.SkipWithError("load failed");
        fingerprint.clear();
        // Must stay inside the loop, or a round would end with the analysis still running and its
        // time would be lost.
        platform->GetImageFingerprint(&fingerprint); // waits for the analysis
    }
    platform->Release();
}

void BM_LoadImageFromPath(benchmark::State& state)
{
    loadThroughEngineHost(state, fixture().path);
}

// Takes the same road as BM_LoadImageFromPath but with the tagged copy, so the gap between the two
// shows what the orientation costs.
void BM_LoadImageFromPathTurned(benchmark::State& state)
{
    loadThroughEngineHost(state, fixture().turned);
}

} // namespace

BENCHMARK(BM_TurboJpegDecodeRGB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurboJpegDecodeRGBReused)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecoderRGBA)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time matters here, because CPU time covers the benchmark's own thread and would miss work
// done on others.
BENCHMARK(BM_LoadImageFromPath)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadImageFromPathTurned)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
