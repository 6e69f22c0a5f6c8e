// The face pipeline on a 24-megapixel GT_YUV420_P3 frame: the astronaut
// enlarged to 4000 x 4000 and centred in 6000 x 4000 (edges extended), with
// the hand-measured face scaled the same way. Cases: the run with no
// feature on (regions, analysis, measurement and release), teeth whitening,
// the eye features and face slimming each alone,
// and the floor: one 256-entry table over every sample of the three planes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>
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

} // namespace

BENCHMARK_MAIN();
