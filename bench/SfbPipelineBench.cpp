// The face pipeline on a 24-megapixel GT_YUV420_P3 frame: the astronaut
// enlarged to 4000 x 4000 and centred in 6000 x 4000 (edges extended), with
// the hand-measured face scaled the same way. Cases: the run with no
// feature on (regions, analysis, measurement and release), teeth whitening,
// and the floor: one 256-entry table over every sample of the three planes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "SfbCore.h"
#include "TestPhotos.h"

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

// The eye make-up positions on the scene: each alone, both lid lines
// together, and every position that has a routine.
void runPositions(benchmark::State& state, void (*setup)(SfbCore*))
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    CountingAllocator allocator;
    int32_t statuses[3] = { -1000, -1000, -1000 };
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        SfbCore* core = nullptr;
        SfbCoreCreate(allocator.get(), &core);
        core->settings.runFlags = 3;
        setup(core);
        SfbCoreFace f = s.face.coreFace();
        SfbProcessReport* report = nullptr;
        state.ResumeTiming();
        core->ops->Process(core, &s.image.image, &f, 1, &report, nullptr, nullptr);
        state.PauseTiming();
        if (report) {
            statuses[0] = report->statuses[10];
            statuses[1] = report->statuses[12];
            statuses[2] = report->statuses[9];
            report->ops->Release(report);
        }
        core->ops->Release(core);
        state.ResumeTiming();
    }
    state.counters["shadow status"] = statuses[0];
    state.counters["liner status"] = statuses[1];
    state.counters["lashes status"] = statuses[2];
}

void eyeShadowOn(SfbCore* core)
{
    const uint8_t colours[3][3] = { { 90, 150, 170 }, { 70, 165, 120 }, { 120, 110, 160 } };
    core->feature0400Strength = 200;
    core->settings.eyeshadowStyle = 1;
    std::memcpy(core->settings.eyeshadowColours, colours, sizeof(colours));
}
void lidLinesOn(SfbCore* core)
{
    core->feature1000Strength = 200;
    core->settings.eyelinerStyle = 3;
    core->feature0200Strength = 200;
    core->settings.mascaraStyle1 = 2;
    core->settings.mascaraStyle2 = 2;
}
void everyPositionOn(SfbCore* core)
{
    for (int32_t SfbCore::*strength : { &SfbCore::catchlightStrength, &SfbCore::feature0400Strength,
             &SfbCore::feature0800Strength, &SfbCore::feature2000Strength, &SfbCore::lipSharpenStrength,
             &SfbCore::feature1000Strength, &SfbCore::feature0200Strength, &SfbCore::eyeCircleStrength,
             &SfbCore::eyeEnlargementStrength, &SfbCore::teethWhiteningStrength, &SfbCore::deflashStrength,
             &SfbCore::eyeEnhancementStrength, &SfbCore::blemishStrength, &SfbCore::smoothingStrength,
             &SfbCore::skinToningStrength, &SfbCore::blushStrength, &SfbCore::faceSlimmingStrength })
        core->*strength = 200;
    eyeShadowOn(core);
    lidLinesOn(core);
}

void BM_PipelineEyeShadow(benchmark::State& state)
{
    runPositions(state, eyeShadowOn);
}
BENCHMARK(BM_PipelineEyeShadow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineEyelinerAndLashes(benchmark::State& state)
{
    runPositions(state, lidLinesOn);
}
BENCHMARK(BM_PipelineEyelinerAndLashes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineEveryPosition(benchmark::State& state)
{
    runPositions(state, everyPositionOn);
}
BENCHMARK(BM_PipelineEveryPosition)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
