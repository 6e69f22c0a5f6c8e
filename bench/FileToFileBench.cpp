// A 24-megapixel JPEG corrected into a JPEG file (quality 93) through the
// engine host's file processing, beside the floor of the same file work
// without the correction: libjpeg-turbo decoding the file and encoding the
// pixels into a new file.
//
//   taskset -c 0-7 build/bin/file_to_file_bench
//
// The file is made once per run in a temporary folder. The engine host uses
// the core in build/bin when there is one, else the test double.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include "DefaultParams.h"
#include "EngineHostTesting.h"
#include "IVXMPlatform.h"
#include "TestFiles.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Fixture {
    Fixture()
    {
        // A gradient with sensor-like noise, so the stream is as dense as a photograph's.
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
        path = dir.filePath("bench24mp.jpg").toStdString();
        testimages::writeJpeg(path, kWidth, kHeight, pixel, 3, {}, 92);
        testimages::writeExif(path, { { "Exif.Image.Make", "Lumvane" }, { "Exif.Image.Model", "Bench" } });
        data = testimages::readAll(path);
        const std::string built = std::string(BUILD_BIN_DIR);
        bin = QFile::exists(QString::fromStdString(built + "/libVexmoorPro_x64.so")) ? built
                                                                                       : testing_support::fakeBin("full");
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    }
    QTemporaryDir dir;
    std::string path;
    std::string bin;
    std::vector<uint8_t> data;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_FloorTurboJpegDecodeEncode(benchmark::State& state)
{
    const Fixture& f = fixture();
    const std::string out = f.dir.filePath("floor.jpg").toStdString();
    tjhandle decoder = tjInitDecompress();
    tjhandle encoder = tjInitCompress();
    // One pixel buffer for every round, so the floor pays no page faults.
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        const std::vector<uint8_t> file = testimages::readAll(f.path);
        tjDecompress2(decoder, file.data(), static_cast<unsigned long>(file.size()), pixels.data(), kWidth, 0,
            kHeight, TJPF_RGB, 0);
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(encoder, pixels.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, 93, 0);
        testimages::writeAll(out, std::vector<uint8_t>(jpeg, jpeg + size));
        tjFree(jpeg);
    }
    tjDestroy(decoder);
    tjDestroy(encoder);
}

void BM_ProcessImageFromPathJpeg(benchmark::State& state)
{
    const Fixture& f = fixture();
    const std::string out = f.dir.filePath("corrected.jpg").toStdString();
    IVXMPlatform* platform = VxmPlatformCreate("Lumvane", f.bin.c_str(), "", "", true, false, 0);
    VXMParams params[4];
    VXMMask masks[4];
    std::memset(params, 0, sizeof(params));
    std::memset(masks, 0, sizeof(masks));
    DefaultParams::initializeDefaultLumvaneParams(&params[0]);
    // A new record switches every group off; the automatic correction needs
    // its tone, colour, detail and eye groups.
    params[0].bGroupTone = params[0].bGroupColor = params[0].bGroupDetails = params[0].bGroupEyes = true;
    for (int i = 1; i < 4; ++i)
        DefaultParams::initializeEmptyParams(&params[i]);
    masks[0].type = 1;
    VXMCropSettings crop { false, false, 0, 0.5f, 0.5f, 1, 1 };
    VXMParamsStack stack { 4, params, masks, &crop, nullptr, 0 };
    VXMSaveSettings save;
    std::memset(&save, 0, sizeof(save));
    save.JPEGQuality = 0.93f;
    save.iDefaultDPI = 300;
    for (auto _ : state) {
        if (platform->ProcessImageFromPath(f.path.c_str(), out.c_str(), &stack, true, &save, &crop, true, "bench",
                nullptr, nullptr, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr)
            != 0)
            state.SkipWithError("processing failed");
    }
    platform->Release();
}

} // namespace

BENCHMARK(BM_FloorTurboJpegDecodeEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ProcessImageFromPathJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

BENCHMARK_MAIN();
