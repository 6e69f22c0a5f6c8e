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
#include "SfbBlush.h"
#include "SfbCore.h"
#include "SfbFaceRegionParts.h"
#include "SfbSkinToning.h"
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

// Skin toning and blush alone on a prepared core with the face as a
// working-frame region (and its cheeks as the analysis would give them).
void runStage(benchmark::State& state, SfbResult (*stage)(SfbCore*), int32_t area)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    SfbCoreCreate(allocator.get(), &core);
    SfbCorePrepareRun(core, &s.image.image, nullptr, nullptr);
    core->settings.runFlags = 3;
    core->skinToningStrength = 200;
    core->blushStrength = 200;
    SfbRgbToYCbCr(255, 105, 180, core->settings.blushColour);
    const SfbCoreFace face = s.face.coreFace();
    const auto work = [&](SfbBox b) {
        const auto x = [&](int32_t v) { return int32_t(int64_t(v) * core->workWidth / kWidth); };
        const auto y = [&](int32_t v) { return int32_t(int64_t(v) * core->workHeight / kHeight); };
        return SfbBox{ x(b.x), y(b.y), x(b.width), y(b.height) };
    };
    SfbFaceRegions region = {};
    region.valid = 1;
    region.coreFace = face;
    region.coreFace.faceId = 1;
    region.coreFace.faceBox = work(face.faceBox);
    region.coreFace.eyeBox1 = work(face.eyeBox1);
    region.coreFace.eyeBox2 = work(face.eyeBox2);
    SfbFaceAnalysis analysis = {};
    analysis.faceId = 1;
    analysis.cheeksFound = 1;
    analysis.cheeksFaceWidth = face.faceBox.width;
    SfbCheekBoxes(&face, &analysis.cheek1, &analysis.cheek2);
    int32_t status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        core->faceRegions = &region;
        core->faceRegionCount = 1;
        core->faceAnalyses = &analysis;
        core->faceAnalysisCount = 1;
        core->settings.skinToningType = 1;
        core->settings.skinToningMode = area;
        state.ResumeTiming();
        status = stage(core);
    }
    core->faceRegions = nullptr;
    core->faceRegionCount = 0;
    core->faceAnalyses = nullptr;
    core->faceAnalysisCount = 0;
    core->ops->Release(core);
    state.counters["status"] = status;
}

void BM_SkinToningFaces(benchmark::State& state)
{
    runStage(state, SfbSkinToningStage, 1);
}
BENCHMARK(BM_SkinToningFaces)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SkinToningWholeImage(benchmark::State& state)
{
    runStage(state, SfbSkinToningStage, 2);
}
BENCHMARK(BM_SkinToningWholeImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Blush(benchmark::State& state)
{
    runStage(state, SfbBlushStage, 1);
}
BENCHMARK(BM_Blush)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
