// The whole correction pipeline through the engine host with the real core:
// a typical automatic preset (the product's default record with its
// correction groups on: exposure, contrast, tint, noise removal,
// sharpening, red eye, skin smoothing), one output look and finishing
// curves, applied to the 2400-pixel preview (interactive editing) and to
// the 24-megapixel image. The photograph is skimage's motorcycle (Debian's
// python3-skimage, fetched by scripts/fetch-test-photos.sh) scaled up to
// 6000 x 4000 with light noise and written as a JPEG once per run.
//
//   taskset -c 0-7 build/bin/enginehost_pipeline_bench [--benchmark_filter=...]
//
// Each iteration changes the finishing contrast by one step, so that the
// engine host never finds the stack already applied.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include <QDir>
#include <QTemporaryDir>

#include "CoreLibrary.h"
#include "DefaultParams.h"
#include "IVXMPlatform.h"
#include "MD5.h"
#include "ParametersPC.h"
#include "PhotoIO.h"
#include "TestFiles.h"
#include "TestPhotos.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A warm look of 16 points per axis.
bool writeWarmLook(const std::string& path)
{
    std::ofstream out(path);
    out << "TITLE \"Warm\"\nLUT_3D_SIZE 16\n";
    for (int b = 0; b < 16; ++b)
        for (int g = 0; g < 16; ++g)
            for (int r = 0; r < 16; ++r)
                out << std::min(1.0, r / 15.0 * 1.08) << ' ' << g / 15.0 << ' ' << b / 15.0 * 0.9 << '\n';
    return bool(out);
}

struct Fixture {
    QTemporaryDir dir;
    IVXMPlatform* platform = nullptr;
    VXMParams params[4];
    VXMMask masks[4];
    VXMCropSettings crop;
    VXMParamsStack stack;
    std::string error;

    Fixture()
    {
        const std::string folder = vxmtest::testPhotoFolder(&error);
        vxmtest::Rgb8 photo;
        if (folder.empty() || !vxmtest::loadPhoto(folder + "/motorcycle_left.png", &photo, &error))
            return;
        vxmtest::CoreLibrary lib;
        if (!lib.open(BUILD_BIN_DIR, "libVexmoorPro_x64.so", &error))
            return;
        std::vector<uint8_t> big(size_t(kWidth) * kHeight * 3);
        VXMIMAGE src { photo.width, photo.height, photo.width * 3, VXM_FMT_RGB8, photo.pixels.data() };
        VXMIMAGE dst { kWidth, kHeight, kWidth * 3, VXM_FMT_RGB8, big.data() };
        if (lib.Resize(&src, &dst) != 0) {
            error = "VXM_Resize failed";
            return;
        }
        std::mt19937 rng(5);
        std::normal_distribution<float> noise(0.0f, 3.0f);
        for (uint8_t& v : big)
            v = uint8_t(std::clamp(int(v + noise(rng) + 0.5f), 0, 255));
        const std::string jpeg = dir.filePath("bench24mp.jpg").toStdString();
        testimages::writeJpeg(jpeg, kWidth, kHeight, [&](int x, int y) {
            const uint8_t* p = &big[(size_t(y) * kWidth + size_t(x)) * 3];
            return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        });

        const QString looks = dir.filePath("looks");
        QDir().mkpath(looks + "/Output/Bench");
        writeWarmLook((looks + "/Output/Bench/warm.cube").toStdString());

        platform = VxmPlatformCreate("Lumvane", BUILD_BIN_DIR, dir.path().toUtf8().constData(),
            looks.toUtf8().constData(), true, false, 0);
        if (!platform || platform->LoadImageFromPath(jpeg.c_str(), nullptr, 2400, nullptr, nullptr, nullptr, nullptr)
                != 0) {
            error = "the engine host cannot load the photograph";
            return;
        }
        std::string fingerprint;
        platform->GetImageFingerprint(&fingerprint); // waits for the analysis

        for (VXMParams& p : params)
            DefaultParams::initializeEmptyParams(&p);
        VXMParams& p = params[0];
        DefaultParams::initializeDefaultLumvaneParams(&p);
        p.bGroupTone = p.bGroupColor = p.bGroupDetails = p.bGroupEyes = p.bGroupSkin = true;
        p.bGroupLooks = p.boutLUT = true;
        p.outLUT = ParametersPC::guidFromString(md5("Output/Bench/warm.cube"));
        p.iOutLUTstrength = 80;
        p.bGroupFinishing = true;
        p.bFinishContrast = p.bFinishShadows = p.bFinishHighlights = true;
        p.iFinishContrast = 20;
        p.iFinishShadows = 15;
        p.iFinishHighlights = -10;
        std::memset(masks, 0, sizeof(masks));
        masks[0].type = 1;
        for (VXMMask& m : masks)
            m.centerX = m.centerY = 0.5f;
        std::memset(&crop, 0, sizeof(crop));
        crop.crop_center_x = crop.crop_center_y = 0.5f;
        crop.crop_w = crop.crop_h = 1;
        stack = { 4, params, masks, &crop, nullptr, 0 };
    }
    ~Fixture()
    {
        if (platform)
            platform->Release();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void applyPipeline(benchmark::State& state, bool full)
{
    Fixture& f = fixture();
    if (!f.error.empty() || !f.platform)
        return state.SkipWithError(f.error.c_str());
    f.params[0].noiseRemovalOn = state.range(0) != 0;
    VXMDetector detector;
    int step = 0;
    for (auto _ : state) {
        f.params[0].iFinishContrast = 20 + (step++ & 1);
        std::memset(&detector, 0, sizeof(detector));
        if (f.platform->ApplyCorrection(&f.stack, &detector, full) != 0)
            state.SkipWithError("the correction did not run");
    }
    VXMImageTransfer image;
    std::memset(&image, 0, sizeof(image));
    f.platform->GetImage(&image, false, full);
    state.counters["megapixels"] = double(image.width) * image.height / 1e6;
}

void BM_PipelinePreview(benchmark::State& state) { applyPipeline(state, false); }
void BM_Pipeline24MP(benchmark::State& state) { applyPipeline(state, true); }

} // namespace

BENCHMARK(BM_PipelinePreview)->ArgName("noise")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pipeline24MP)->ArgName("noise")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
