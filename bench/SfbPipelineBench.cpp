// The face pipeline on a 24-megapixel GT_YUV420_P3 frame: the astronaut
// enlarged to 4000 x 4000 and centred in 6000 x 4000 (edges extended), with
// the hand-measured face scaled the same way. Cases: the run with no
// feature on (regions, analysis, measurement and release), teeth whitening,
// the eye features and face slimming each alone,
// and the floor: one 256-entry table over every sample of the three planes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "SfbCore.h"
#include "TestPhotos.h"
#include "SFB.h"
#include "SfbBlemish.h"
#include "SfbDeflash.h"
#include "ShineSpotPaint.h"
#include "StageCore.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kSide = 4000;

struct Scene {
    sfbtest::OwnedImage image;
    std::vector<uint8_t> pristine[3];
    sfbtest::MeasuredFace face;
    bool ok = false;

    Scene()
    {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        vxmtest::Rgb8 photo;
        sfbtest::MeasuredFace measured;
        if (folder.empty() || !vxmtest::loadPhoto(folder + "/astronaut.png", &photo)
            || !sfbtest::astronautFace(&measured, &why))
            return;
        vxmtest::Rgb8 rgb;
        rgb.width = kWidth;
        rgb.height = kHeight;
        rgb.pixels.resize(size_t(3) * kWidth * kHeight);
        const int left = (kWidth - kSide) / 2;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int sx = std::min(std::max((x - left) * photo.width / kSide, 0), photo.width - 1);
                const int sy = y * photo.height / kSide;
                std::memcpy(&rgb.pixels[size_t(3) * (size_t(y) * kWidth + x)],
                    &photo.pixels[size_t(3) * (size_t(sy) * photo.width + sx)], 3);
            }
        image = sfbtest::toEngine(rgb, GT_YUV420_P3);
        for (int p = 0; p < 3; ++p)
            pristine[p] = image.planes[p];
        face = measured;
        const auto sx = [&](int32_t v) { return left + v * kSide / photo.width; };
        const auto s = [&](int32_t v) { return v * kSide / photo.width; };
        const auto box = [&](SfbBox b) { return SfbBox{ sx(b.x), s(b.y), s(b.width), s(b.height) }; };
        face.face = box(measured.face);
        face.eye1 = box(measured.eye1);
        face.eye2 = box(measured.eye2);
        for (int i = 0; i < 68; ++i)
            if (measured.x(i) || measured.y(i)) {
                face.points[size_t(2 * i)] = sx(measured.x(i));
                face.points[size_t(2 * i + 1)] = s(measured.y(i));
            }
        ok = true;
    }
    void restore()
    {
        for (int p = 0; p < 3; ++p)
            image.planes[p] = pristine[p];
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void runPipeline(benchmark::State& state, int32_t teeth)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    CountingAllocator allocator;
    int32_t status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        SfbCore* core = nullptr;
        SfbCoreCreate(allocator.get(), &core);
        core->settings.runFlags = 3;
        core->teethWhiteningStrength = teeth;
        SfbCoreFace f = s.face.coreFace();
        SfbProcessReport* report = nullptr;
        state.ResumeTiming();
        core->ops->Process(core, &s.image.image, &f, 1, &report, nullptr, nullptr);
        state.PauseTiming();
        status = report ? report->statuses[2] : -1000;
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
        state.ResumeTiming();
    }
    state.counters["teeth status"] = status;
}

void BM_PipelineNoFeature(benchmark::State& state)
{
    runPipeline(state, 0);
}
BENCHMARK(BM_PipelineNoFeature)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineTeethWhitening(benchmark::State& state)
{
    runPipeline(state, 200);
}
BENCHMARK(BM_PipelineTeethWhitening)->Unit(benchmark::kMillisecond)->UseRealTime();

// One position alone at strength 255 (the catchlight in mode 1).
void runPosition(benchmark::State& state, std::vector<std::pair<int32_t SfbCore::*, int>> on)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    CountingAllocator allocator;
    std::vector<int32_t> statuses(on.size());
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        SfbCore* core = nullptr;
        SfbCoreCreate(allocator.get(), &core);
        core->settings.runFlags = 3;
        core->settings.catchlightMode = 1;
        for (const auto& p : on)
            core->*(p.first) = 255;
        SfbCoreFace f = s.face.coreFace();
        SfbProcessReport* report = nullptr;
        state.ResumeTiming();
        core->ops->Process(core, &s.image.image, &f, 1, &report, nullptr, nullptr);
        state.PauseTiming();
        for (size_t i = 0; i < on.size(); ++i)
            statuses[i] = report ? report->statuses[on[i].second] : -1000;
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
        state.ResumeTiming();
    }
    for (size_t i = 0; i < on.size(); ++i)
        state.counters["status " + std::to_string(on[i].second)] = statuses[i];
}

void BM_PipelineCatchlight(benchmark::State& state)
{
    runPosition(state, { { &SfbCore::catchlightStrength, 7 } });
}
BENCHMARK(BM_PipelineCatchlight)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineEyeCircles(benchmark::State& state)
{
    runPosition(state, { { &SfbCore::eyeCircleStrength, 15 } });
}
BENCHMARK(BM_PipelineEyeCircles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineEyeEnlargement(benchmark::State& state)
{
    runPosition(state, { { &SfbCore::eyeEnlargementStrength, 4 } });
}
BENCHMARK(BM_PipelineEyeEnlargement)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineThreeEyeFeatures(benchmark::State& state)
{
    runPosition(state,
        { { &SfbCore::catchlightStrength, 7 }, { &SfbCore::eyeCircleStrength, 15 }, { &SfbCore::eyeEnlargementStrength, 4 } });
}
BENCHMARK(BM_PipelineThreeEyeFeatures)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineEyeEnhancement(benchmark::State& state)
{
    runPosition(state, { { &SfbCore::eyeEnhancementStrength, 1 } });
}
BENCHMARK(BM_PipelineEyeEnhancement)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineFaceSlimming(benchmark::State& state)
{
    runPosition(state, { { &SfbCore::faceSlimmingStrength, 6 } });
}
BENCHMARK(BM_PipelineFaceSlimming)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: one table read per sample of the three planes, one thread.
void BM_TablePassThreePlanes(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    uint8_t table[256];
    for (int k = 0; k < 256; ++k)
        table[k] = uint8_t(255 - k);
    for (auto _ : state) {
        for (int p = 0; p < 3; ++p)
            for (uint8_t& v : s.image.planes[p])
                v = table[v];
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TablePassThreePlanes)->Unit(benchmark::kMillisecond)->UseRealTime();

// One lip feature alone at strength 200 (a red, medium sharpening).
void runLipFeature(benchmark::State& state, int32_t SfbCore::*strength, int bit)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    CountingAllocator allocator;
    int32_t status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        SfbCore* core = nullptr;
        SfbCoreCreate(allocator.get(), &core);
        core->settings.runFlags = 3;
        core->*strength = 200;
        const uint8_t red[3] = { 82, 90, 240 };
        std::memcpy(core->settings.lipstickColour, red, 3);
        std::memcpy(core->settings.liplinerColour, red, 3);
        core->settings.lipSharpenType = 2;
        SfbCoreFace f = s.face.coreFace();
        SfbProcessReport* report = nullptr;
        state.ResumeTiming();
        core->ops->Process(core, &s.image.image, &f, 1, &report, nullptr, nullptr);
        state.PauseTiming();
        status = report ? report->statuses[bit] : -1000;
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
        state.ResumeTiming();
    }
    state.counters["status"] = status;
}

void BM_PipelineLipColour(benchmark::State& state)
{
    runLipFeature(state, &SfbCore::feature0800Strength, 11);
}
BENCHMARK(BM_PipelineLipColour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineLipLiner(benchmark::State& state)
{
    runLipFeature(state, &SfbCore::feature2000Strength, 13);
}
BENCHMARK(BM_PipelineLipLiner)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineLipSharpening(benchmark::State& state)
{
    runLipFeature(state, &SfbCore::lipSharpenStrength, 14);
}
BENCHMARK(BM_PipelineLipSharpening)->Unit(benchmark::kMillisecond)->UseRealTime();


// Shine and spot removal called directly on the same frame with shine on
// the forehead and the nose and eight red spots painted on, scaled with the
// face; beside them the floor around any stage: the plane copy, and the
// glue's conversion of the RGB frame to the engine's YUV and back.
struct ShineSpotScene {
    sfbtest::OwnedImage image;
    std::vector<uint8_t> pristine[3];
    vxmtest::Rgb8 rgb;
    bool ok = false;

    ShineSpotScene()
    {
        Scene& s = scene();
        if (!s.ok)
            return;
        s.restore();
        rgb = sfbtest::toRgb(s.image.image);
        const double k = double(kSide) / 512, left = (kWidth - kSide) / 2;
        const double faceWidth = s.face.face.width;
        for (const sfbtest::Spot& b : sfbtest::kShine)
            sfbtest::paintShine(&rgb, left + b.x * k, b.y * k, sfbtest::shineSigma(faceWidth), sfbtest::kShineAmount);
        for (const sfbtest::Spot& p : sfbtest::kSpots)
            sfbtest::paintSpot(&rgb, left + p.x * k, p.y * k, sfbtest::spotRadius(faceWidth));
        image = sfbtest::toEngine(rgb, GT_YUV420_P3);
        for (int p = 0; p < 3; ++p)
            pristine[p] = image.planes[p];
        ok = true;
    }
    void restore()
    {
        for (int p = 0; p < 3; ++p)
            std::memcpy(image.planes[p].data(), pristine[p].data(), pristine[p].size());
    }
};

ShineSpotScene& shineSpotScene()
{
    static ShineSpotScene s;
    return s;
}

void runStage(benchmark::State& state, SfbResult (*stage)(SfbCore*))
{
    ShineSpotScene& s = shineSpotScene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    const sfbtest::MeasuredFace& face = scene().face;
    CountingAllocator allocator;
    SfbResult status = SFB_OK;
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        auto run = std::make_unique<StageCore>(&allocator);
        run->prepare(&s.image.image);
        run->core->deflashStrength = 255;
        run->core->blemishStrength = 255;
        run->add(face.face, face.eye1, face.eye2, face.roll);
        state.ResumeTiming();
        status = stage(run->core);
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.counters["status"] = status;
}

void BM_DeflashStage(benchmark::State& state)
{
    runStage(state, SfbDeflashStage);
}
BENCHMARK(BM_DeflashStage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlemishStage(benchmark::State& state)
{
    runStage(state, SfbBlemishStage);
}
BENCHMARK(BM_BlemishStage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorPlaneCopy(benchmark::State& state)
{
    ShineSpotScene& s = shineSpotScene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    for (auto _ : state) {
        s.restore();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorPlaneCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorGlueYuvRoundTrip(benchmark::State& state)
{
    ShineSpotScene& s = shineSpotScene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    vxmtest::Rgb8 rgb = s.rgb;
    VexmoorImageTransfer d{};
    d.width = rgb.width;
    d.height = rgb.height;
    d.stride = 3 * rgb.width;
    d.bytesPerPixel = 3;
    d.data = rgb.pixels.data();
    const size_t bytes = size_t(rgb.width) * rgb.height + 2 * size_t(SFB_GetChromaSize420(rgb.width, rgb.height));
    std::vector<uint8_t> before(bytes), after(bytes);
    for (auto _ : state) {
        SFB_RGB888toUYVY_420_P3(&d, before.data(), false);
        std::memcpy(after.data(), before.data(), bytes);
        SFB_UYVY_420_P3toRGB888(&d, after.data(), false, before.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorGlueYuvRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
