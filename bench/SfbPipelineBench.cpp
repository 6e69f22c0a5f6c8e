// The face pipeline on a 24-megapixel GT_YUV420_P3 frame: the astronaut
// enlarged to 4000 x 4000 and centred in 6000 x 4000 (edges extended), with
// the hand-measured face scaled the same way. Cases: the run with no
// feature on (regions, analysis, measurement and release), teeth whitening,
// the eye features, face slimming, the lip features, eye shadow and eyeliner
// with eyelashes each alone, every position at once; flash shine and red
// spot removal, skin smoothing (face and full-body mode, and its blend
// alone), skin toning and blush called directly; and the floors: one
// 256-entry table over every sample of the three planes, one copy of them,
// and the host glue's conversion to YUV and back.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "SfbBlush.h"
#include "SfbCore.h"
#include "SfbFaceRegionParts.h"
#include "SfbSkinToning.h"
#include "TestPhotos.h"
#include "SFB.h"
#include "SfbBlemish.h"
#include "SfbDeflash.h"
#include "SfbSmoothSkin.h"
#include "SfbThreads.h"
#include "ShineSpotPaint.h"
#include "StageCore.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// Equal to kHeight, so the rows of the enlarged photograph fill the frame exactly and the row
// mapping in Scene needs no clamp. The 2000 columns left over become two margins of 1000.
constexpr int kSide = 4000;

// The frame that benchmarks change in place, the planes to bring it back from, and the face in
// frame coordinates. Construction returns early when the photograph or its measurements can't be
// had; ok then stays false and the benchmarks skip instead of running on an empty image.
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
                // Nearest-neighbour lookup with the margins clamped. For a photograph 512 pixels
                // wide, column 3000 reads 2000 * 512 / 4000 = 256, while columns 0 and 5999 give
                // -128 and 639 and are held to 0 and 511, which repeats the edge pixels outwards.
                const int sx = std::min(std::max((x - left) * photo.width / kSide, 0), photo.width - 1);
                const int sy = y * photo.height / kSide;
                std::memcpy(&rgb.pixels[size_t(3) * (size_t(y) * kWidth + x)],
                    &photo.pixels[size_t(3) * (size_t(sy) * photo.width + sx)], 3);
            }
        image = sfbtest::toEngine(rgb, GT_YUV420_P3);
        // The snapshot is taken after the conversion, so restore() is a plain copy and the RGB
        // frame can go when the constructor ends.
        for (int p = 0; p < 3; ++p)
            pristine[p] = image.planes[p];
        face = measured;
        // Horizontal positions need the margin as well as the enlargement; vertical positions and
        // lengths need the enlargement alone. For a 512-pixel photograph x = 128 maps to 1000 +
        // 1000 = 2000, but a width of 128 to 1000. One factor serves both axes, which fits a
        // square photograph.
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
    // Undoes what a benchmark did to the samples. The planes and their snapshots have equal sizes,
    // so this overwrites the samples without changing the layout.
    void restore()
    {
        for (int p = 0; p < 3; ++p)
            image.planes[p] = pristine[p];
    }
};

// Built on first use and then shared by the benchmarks of this program, so the image arrives in
// whatever state the previous user left it. Call restore() before relying on its samples.
Scene& scene()
{
    static Scene s;
    return s;
}

// One pipeline run through SfbCore::Process per iteration, on a fresh core
// that setup prepares; the statuses of the report slots in bits.
void runProcess(benchmark::State& state, const std::function<void(SfbCore*)>& setup, const std::vector<int>& bits)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    // Lives outside the loop because the cores created inside draw on it; it must outlast the
    // release of the last one.
    CountingAllocator allocator;
    // -1000 marks a run that returned no report. The entries are overwritten in each iteration, so
    // the counters at the end show the last run.
    std::vector<int32_t> statuses(bits.size(), -1000);
    for (auto _ : state) {
        // Restoring 24 million luma samples and their chroma, and building the core, would swamp a
        // cheap feature, so the clock stands still until just before Process.
        state.PauseTiming();
        s.restore();
        SfbCore* core = nullptr;
        SfbCoreCreate(allocator.get(), &core);
        core->settings.runFlags = 3;
        // Runs after the flags are written, so a setup may still change them, and before the clock
        // restarts, so its cost is not counted.
        setup(core);
        SfbCoreFace f = s.face.coreFace();
        SfbProcessReport* report = nullptr;
        state.ResumeTiming();
        core->ops->Process(core, &s.image.image, &f, 1, &report, nullptr, nullptr);
        state.PauseTiming();
        // The statuses have to be copied out here, since the report is released right after, ahead
        // of the core that produced it.
        for (size_t i = 0; i < bits.size(); ++i)
            statuses[i] = report ? report->statuses[bits[i]] : -1000;
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
        state.ResumeTiming();
    }
    // The slot number becomes part of the counter's name: slot 7 is printed as "status 7".
    for (size_t i = 0; i < bits.size(); ++i)
        state.counters["status " + std::to_string(bits[i])] = statuses[i];
}

void runPipeline(benchmark::State& state, int32_t teeth)
{
    // Both callers report slot 2, so the run at strength 0 and the one at 200 print the same
    // counter and can be compared line by line.
    runProcess(state, [teeth](SfbCore* core) { core->teethWhiteningStrength = teeth; }, { 2 });
}

void BM_PipelineNoFeature(benchmark::State& state)
{
    runPipeline(state, 0);
}
// Wall-clock time is used here and below because the library's default CPU time covers the calling
// thread alone; work handed to pool threads would be missing from it.
BENCHMARK(BM_PipelineNoFeature)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineTeethWhitening(benchmark::State& state)
{
    runPipeline(state, 200);
}
BENCHMARK(BM_PipelineTeethWhitening)->Unit(benchmark::kMillisecond)->UseRealTime();

// One position alone at strength 255 (the catchlight in mode 1).
void runPosition(benchmark::State& state, std::vector<std::pair<int32_t SfbCore::*, int>> on)
{
    // Each pair joins the strength member to raise with the report slot to read. Keeping them
    // together means a benchmark can't switch on one feature and print another's slot by accident;
    // the three-feature case yields the counters "status 7", "status 15" and "status 4".
    std::vector<int> bits;
    for (const auto& p : on)
        bits.push_back(p.second);
    runProcess(state,
        [on](SfbCore* core) {
            // Written for every position, so the setup differs between these benchmarks in the
            // strengths alone.
            core->settings.catchlightMode = 1;
            for (const auto& p : on)
                core->*(p.first) = 255;
        },
        bits);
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
    // The table maps k to 255 - k, which is its own inverse: 16 becomes 239 and the next pass
    // makes it 16 again. The loop therefore needs no restore, but an odd number of passes leaves
    // the shared frame inverted for whoever uses it next.
    for (int k = 0; k < 256; ++k)
        table[k] = uint8_t(255 - k);
    for (auto _ : state) {
        for (int p = 0; p < 3; ++p)
            for (uint8_t& v : s.image.planes[p])
                v = table[v];
        // Makes the compiler treat the written samples as observed, so it can't drop or merge the
        // passes.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TablePassThreePlanes)->Unit(benchmark::kMillisecond)->UseRealTime();

// One lip feature alone at strength 200 (a red, medium sharpening).
void runLipFeature(benchmark::State& state, int32_t SfbCore::*strength, int bit)
{
    runProcess(state,
        [strength](SfbCore* core) {
            // Just the member passed in gets a strength. The colours and the sharpening type below
            // are filled in for all three lip benchmarks, so one setup serves them.
            core->*strength = 200;
            const uint8_t red[3] = { 82, 90, 240 };
            std::memcpy(core->settings.lipstickColour, red, 3);
            std::memcpy(core->settings.liplinerColour, red, 3);
            core->settings.lipSharpenType = 2;
        },
        { bit });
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
    // Has its own planes, apart from those of Scene, so painting the shine and the spots doesn't
    // reach the pipeline benchmarks. rgb stays alive after construction because the glue benchmark
    // starts from it.
    sfbtest::OwnedImage image;
    std::vector<uint8_t> pristine[3];
    vxmtest::Rgb8 rgb;
    bool ok = false;

    ShineSpotScene()
    {
        // Builds Scene first if nothing has used it yet, and gives up with ok still false when
        // that failed.
        Scene& s = scene();
        if (!s.ok)
            return;
        // An earlier benchmark may have left the shared frame processed or inverted; without this
        // the shine and spots would be painted over its result.
        s.restore();
        rgb = sfbtest::toRgb(s.image.image);
        // The shine and spot positions are in pixels of a 512-pixel photograph, so k is 4000 / 512
        // = 7.8125 and x = 256 lands at 1000 + 2000 = 3000. This must agree with the mapping in
        // Scene, or the marks slide off the face.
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
    // Also the whole body of BM_FloorPlaneCopy, so a change here changes that measurement. The
    // copy trusts each plane to have kept the size of its snapshot.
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

// Runs one stage on a fresh StageCore per iteration. A second overload further down takes an extra
// area argument and reuses one core instead.
void runStage(benchmark::State& state, SfbResult (*stage)(SfbCore*))
{
    ShineSpotScene& s = shineSpotScene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    // The face comes from Scene because the painted frame has the same geometry; s.ok being true
    // implies that Scene was built.
    const sfbtest::MeasuredFace& face = scene().face;
    CountingAllocator allocator;
    SfbResult status = SFB_OK;
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        auto run = std::make_unique<StageCore>(&allocator);
        run->prepare(&s.image.image);
        // Both strengths are raised whichever stage is passed, so the two benchmarks prepare
        // identical cores and differ in the call alone.
        run->core->deflashStrength = 255;
        run->core->blemishStrength = 255;
        run->add(face.face, face.eye1, face.eye2, face.roll);
        state.ResumeTiming();
        status = stage(run->core);
        state.PauseTiming();
        // Destroys the core while the clock is stopped. Left to the end of the scope, its
        // destructor would run after ResumeTiming and be counted.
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
    // A private copy, because the conversion back writes through d.data; the shared frame stays as
    // painted.
    vxmtest::Rgb8 rgb = s.rgb;
    VexmoorImageTransfer d{};
    d.width = rgb.width;
    d.height = rgb.height;
    // Rows are packed without padding: 3 * 6000 = 18000 bytes.
    d.stride = 3 * rgb.width;
    d.bytesPerPixel = 3;
    d.data = rgb.pixels.data();
    // One full-size luma plane, 24,000,000 bytes here, plus two chroma planes of the size the glue
    // itself reports.
    const size_t bytes = size_t(rgb.width) * rgb.height + 2 * size_t(SFB_GetChromaSize420(rgb.width, rgb.height));
    std::vector<uint8_t> before(bytes), after(bytes);
    for (auto _ : state) {
        SFB_RGB888toUYVY_420_P3(&d, before.data(), false);
        // The conversion back takes both buffers, so they must be separate and start out equal.
        // This copy is part of the measured round trip.
        std::memcpy(after.data(), before.data(), bytes);
        SFB_UYVY_420_P3toRGB888(&d, after.data(), false, before.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorGlueYuvRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Skin smoothing called directly on the prepared core, with the face as
// the pipeline would give it (boxes in the working frame, sample box at the
// small copy's scale), strength 255, type 2, blend level 3.
struct SmoothingCore {
    // Declared as a member so that it outlives the destructor's body, in which the core and its
    // buffers are given back.
    CountingAllocator allocator;
    SfbCore* core = nullptr;

    SmoothingCore(Scene& s, int32_t mode)
    {
        SfbCoreCreate(allocator.get(), &core);
        SfbCorePrepareRun(core, &s.image.image, nullptr, nullptr);
        core->smoothingStrength = 255;
        core->smoothingType = 2;
        core->smoothingMode = mode;
        core->smoothingBlendLevel = 3;
        core->skinBrightnessGuard = 1;
        // Taken from the core's own allocator and zeroed, so the entries after the first read as
        // not valid. The capacity stored below has to match the number allocated.
        core->faceRegions = static_cast<SfbFaceRegions*>(SfbAlloc(core->allocator, 101 * sizeof(SfbFaceRegions)));
        std::memset(core->faceRegions, 0, 101 * sizeof(SfbFaceRegions));
        core->faceRegionCapacity = 101;
        core->faceRegionCount = 1;
        // Scale factors with ten fraction bits. With a working frame 1500 wide, fx is 1024 * 1500
        // / 6000 = 256, and x = 3000 becomes 3000 * 256 >> 10 = 750. The shift rounds down, for
        // positions and lengths alike.
        const int64_t fx = 1024LL * core->workWidth / kWidth, fy = 1024LL * core->workHeight / kHeight;
        const auto work = [&](SfbBox b) {
            return SfbBox{ int32_t(b.x * fx >> 10), int32_t(b.y * fy >> 10), int32_t(b.width * fx >> 10),
                int32_t(b.height * fy >> 10) };
        };
        SfbFaceRegions& r = core->faceRegions[0];
        r.coreFace = s.face.coreFace();
        // The face is passed without landmarks; pointer and capacity are cleared together so that
        // they never contradict each other.
        r.coreFace.landmarks = nullptr;
        r.coreFace.landmarkCapacity = 0;
        r.coreFace.faceBox = work(s.face.face);
        r.coreFace.eyeBox1 = work(s.face.eye1);
        r.coreFace.eyeBox2 = work(s.face.eye2);
        r.valid = 1;
        const int64_t ax = 1024LL * core->analysisWidth / core->workWidth;
        const int64_t ay = 1024LL * core->analysisHeight / core->workHeight;
        // Refers to the box already reduced to the working frame, so the small box goes through
        // two roundings. The assignment to faceBox above has to come first.
        const SfbBox& b = r.coreFace.faceBox;
        r.smallFaceBox = { int32_t(b.x * ax >> 10), int32_t(b.y * ay >> 10), int32_t(b.width * ax >> 10),
            int32_t(b.height * ay >> 10) };
        // Room for as many spans as the frame has columns.
        core->smoothColumnSpans = static_cast<int32_t*>(SfbAlloc(core->allocator, kWidth * sizeof(int32_t)));
    }
    // The order matters: the spans are freed through core->allocator, so that must happen while
    // the core still exists, and the member is nulled so the core holds no dangling pointer during
    // its own release.
    ~SmoothingCore()
    {
        SfbFree(core->allocator, core->smoothColumnSpans);
        core->smoothColumnSpans = nullptr;
        SfbCoreReleaseWorkImages(core);
        core->ops->Release(core);
    }
};

void runSmoothing(benchmark::State& state, int32_t mode)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    int32_t status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        {
            // The inner braces make c's destructor run while the clock is stopped, so the timed
            // part is the stage call and nothing else.
            SmoothingCore c(s, mode);
            state.ResumeTiming();
            status = SfbSmoothSkinStage(c.core);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["status"] = status;
}

void BM_SmoothSkinFaceMode(benchmark::State& state)
{
    runSmoothing(state, 1);
}
BENCHMARK(BM_SmoothSkinFaceMode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmoothSkinFullBody(benchmark::State& state)
{
    runSmoothing(state, 2);
}
BENCHMARK(BM_SmoothSkinFullBody)->Unit(benchmark::kMillisecond)->UseRealTime();

// The full-resolution blend alone, as the stage runs it: bands of the face's
// grid box (read from a face-mode run) on a pool of four, the last band on
// the calling thread; every grid weight 100 so every block interpolates.
void BM_SmoothSkinBlendOnly(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no test photograph (scripts/fetch-test-photos.sh)");
        return;
    }
    s.restore();
    int32_t gridW = 0, gridH = 0, stepX = 0, stepY = 0, boxX = 0, boxY = 0, boxW = 0, boxH = 0;
    {
        // A full stage run whose sole purpose is to learn the grid's size, step and box. The
        // values are copied into locals because the core goes at the closing brace.
        SmoothingCore c(s, 1);
        SfbSmoothSkinStage(c.core);
        gridW = c.core->smoothWidth, gridH = c.core->smoothHeight;
        stepX = c.core->smoothStepX, stepY = c.core->smoothStepY;
        boxX = c.core->smoothBoxX, boxY = c.core->smoothBoxY;
        boxW = c.core->smoothBoxWidth, boxH = c.core->smoothBoxHeight;
    }
    // The stage above has just smoothed the frame; the blend should start from the untouched
    // samples.
    s.restore();
    // n grid points enclose n - 1 blocks, so a box narrower or lower than two points leaves
    // nothing to blend.
    if (boxW < 2 || boxH < 2) {
        state.SkipWithError("the stage made no grid box");
        return;
    }
    std::vector<uint8_t> weights(size_t(boxW) * boxH, 100), targets(weights.size());
    // Targets run through 120 to 156 and start again, so neighbouring grid points differ and the
    // interpolation has real slopes to follow.
    for (size_t i = 0; i < targets.size(); ++i)
        targets[i] = uint8_t(120 + i % 37);
    // Turns a position with ten fraction bits into the nearest whole pixel, halves going up: 1536
    // (1.5) gives 2 and 1535 gives 1.
    const auto round10 = [](int64_t v) { return int32_t(((v >> 9) + 1) >> 1); };
    // Pixel position of the box's first grid point, with ten fraction bits: the box origin rounded
    // down to even, plus half a step. With boxX = 5 and stepX = 8192 (8 pixels) it is 576 * 8192
    // >> 7 = 36864, which is pixel 36, or 4.5 steps.
    const int64_t a0 = (int64_t(((boxX >> 1) << 8) | 64) * stepX) >> 7;
    const int64_t b0 = (int64_t(((boxY >> 1) << 8) | 64) * stepY) >> 7;
    const int32_t x0 = round10(a0), y0 = round10(b0);
    std::vector<int32_t> spans;
    for (int32_t k = 0, at = x0; k < boxW - 1 && at < kWidth; ++k) {
        // Widths are differences of rounded positions, so rounding errors don't add up. With a0 =
        // 1280 and a step of 2560 (2.5 pixels) the points fall on 1, 4, 6 and 9, giving spans of
        // 3, 2 and 3. The limit keeps the last span inside the frame, so there may be fewer than
        // boxW - 1 spans.
        const int32_t cnt = std::min(round10(a0 + int64_t(k + 1) * stepX) - round10(a0 + int64_t(k) * stepX), kWidth - at);
        spans.push_back(cnt);
        at += cnt;
    }
    GT_IMAGE& im = s.image.image;
    SfbSkinToneFloors tones{};
    for (auto _ : state) {
        // Creating and tearing down the pool is timed together with the blend. The frame isn't
        // restored between iterations, so later ones blend over earlier output.
        SfbThreadPool* pool = nullptr;
        SfbThreadPoolCreate(SfbDefaultAllocator(), 4, &pool);
        int32_t at = y0;
        SfbSmoothBand last{};
        for (int32_t g = 0; g < boxH - 1 && at < kHeight; ++g) {
            const int32_t cnt = std::min(round10(b0 + int64_t(g + 1) * stepY) - round10(b0 + int64_t(g) * stepY),
                kHeight - at);
            // Covers the rows between grid rows g and g + 1, in the luma plane only. The band
            // points into weights, targets and spans, which therefore must stay unchanged until
            // the pool has finished.
            SfbSmoothBand band{ weights.data() + size_t(g) * boxW, targets.data() + size_t(g) * boxW,
                im.planes[0].plane + size_t(at) * im.planes[0].stride + x0, int32_t(spans.size()), cnt, spans.data(),
                im.planes[0].stride, boxW, 140, &tones, SfbSkinBlendPlainPlaneL3 };
            if (g == boxH - 2) {
                // The bottom band takes a different kernel and is held back from the pool.
                band.kernel = SfbSkinBlendPlainPlaneLast;
                last = band;
            } else {
                SfbThreadPoolAddTask(pool, SfbSmoothBandTask, &band, sizeof(band));
            }
            at += cnt;
        }
        SfbThreadPoolStart(pool);
        SfbThreadPoolWait(pool);
        SfbThreadPoolStop(pool);
        SfbThreadPoolDestroy(pool);
        // The kernel is still null when the frame's lower edge ended the loop before the bottom
        // band was reached; there is then nothing left to run here.
        if (last.kernel)
            SfbSmoothBandTask(&last);
        benchmark::ClobberMemory();
    }
    // Packs two numbers into one counter: a grid of 120 by 80 prints as 1200080. It can be read
    // back as long as the height stays below 10000.
    state.counters["grid"] = gridW * 10000.0 + gridH;
    // Grid points times the step in pixels on both axes: 100 by 50 points at steps of 8192 make
    // 5000 * 8 * 8 = 320000 pixels.
    state.counters["box pixels"] = double(boxW) * boxH * (stepX / 1024.0) * (stepY / 1024.0);
}
BENCHMARK(BM_SmoothSkinBlendOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The eye make-up positions on the scene: each alone, both lid lines
// together, and every position that has a routine.
void runPositions(benchmark::State& state, void (*setup)(SfbCore*))
{
    // Slots 10, 12 and 9 are printed for each of the three setups, so the benchmark with every
    // position on shows these three statuses and not those of its other features.
    runProcess(state, setup, { 10, 12, 9 });
}

void eyeShadowOn(SfbCore* core)
{
    const uint8_t colours[3][3] = { { 90, 150, 170 }, { 70, 165, 120 }, { 120, 110, 160 } };
    core->feature0400Strength = 200;
    core->settings.eyeshadowStyle = 1;
    // Copies nine bytes, three colours of three, in one go.
    std::memcpy(core->settings.eyeshadowColours, colours, sizeof(colours));
}
// Raises two strengths at once, each with its own style settings, so the benchmark gives their
// joint cost.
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
    // The list gives strengths only. The two calls after it add the styles and colours that eye
    // shadow and the lid lines need, and write the same strength of 200 again. A new position has
    // to be added to this list by hand.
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
    // One core serves all iterations here, so preparing it is never part of the measurement.
    SfbCore* core = nullptr;
    SfbCoreCreate(allocator.get(), &core);
    SfbCorePrepareRun(core, &s.image.image, nullptr, nullptr);
    core->settings.runFlags = 3;
    core->skinToningStrength = 200;
    core->blushStrength = 200;
    SfbRgbToYCbCr(255, 105, 180, core->settings.blushColour);
    const SfbCoreFace face = s.face.coreFace();
    // Scales full-frame coordinates to the working frame, rounding down: at a working width of
    // 1500, x = 3001 becomes 3001 * 1500 / 6000 = 750.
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
    // The same id as the region's, so the two records describe one face. Their coordinates differ,
    // though: the region's boxes are in the working frame, while the cheeks and the face width
    // here stay in full-frame pixels.
    analysis.faceId = 1;
    analysis.cheeksFound = 1;
    analysis.cheeksFaceWidth = face.faceBox.width;
    SfbCheekBoxes(&face, &analysis.cheek1, &analysis.cheek2);
    int32_t status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        // Set again before each call, so every run starts from the same face, type and mode
        // whatever the previous one did to these fields. region and analysis are locals lent to
        // the core.
        core->faceRegions = &region;
        core->faceRegionCount = 1;
        core->faceAnalyses = &analysis;
        core->faceAnalysisCount = 1;
        core->settings.skinToningType = 1;
        core->settings.skinToningMode = area;
        state.ResumeTiming();
        status = stage(core);
    }
    // The core must not be released while it still points at the two locals above, which it
    // doesn't own.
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
    // The area argument merely fills the skin toning mode, which is written for this stage too.
    runStage(state, SfbBlushStage, 1);
}
BENCHMARK(BM_Blush)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Stands outside the unnamed namespace because it defines main().
BENCHMARK_MAIN();
