// Face detection and analysis on a 24-megapixel GT_YUV420_P3 frame holding
// the enlarged astronaut photograph, through the engine, beside the kit's
// own detection and fit on the same copies (the floor), and the detection
// of an enlarged photograph without a face. The landmark model is loaded
// before the timings; its load is measured once on its own. Detection
// searches roll angles on several threads: read the real time (run it as
// taskset -c 0-3 for four cores).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "PhotoIO.h"
#include "SfbEngine.h"
#include "SfbFaceAnalysis.h"
#include "SfbFaceKit.h"
#include "SfbImage.h"
#include "TestPhotos.h"

extern "C" const LfKit* LibFaceGetKit();

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;

struct Frame {
    std::vector<uint8_t> bytes;
    GT_IMAGE image{};
    bool ok = false;

    explicit Frame(const char* name = "astronaut.png")
    {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        vxmtest::Rgb8 rgb;
        if (folder.empty() || !vxmtest::loadPhoto(folder + "/" + name, &rgb))
            return;
        const uint32_t cw = (kWidth + 1) / 2, ch = (kHeight + 1) / 2;
        bytes.assign(size_t(kWidth) * kHeight + 2 * size_t(cw) * ch, 128);
        image.format = GT_YUV420_P3;
        image.width = kWidth;
        image.height = kHeight;
        image.planes[0] = { int32_t(kWidth), bytes.data() };
        image.planes[1] = { int32_t(cw), bytes.data() + size_t(kWidth) * kHeight };
        image.planes[2] = { int32_t(cw), bytes.data() + size_t(kWidth) * kHeight + size_t(cw) * ch };
        // The photograph enlarged to fit the frame, centred.
        const double f = std::min(double(kHeight) / rgb.height, double(kWidth) / rgb.width);
        const uint32_t left = (kWidth - uint32_t(rgb.width * f)) / 2;
        for (uint32_t y = 0; y < std::min(kHeight, uint32_t(rgb.height * f)); ++y)
            for (uint32_t x = 0; x < uint32_t(rgb.width * f); ++x) {
                const uint8_t* p = &rgb.pixels[(size_t(y / f) * rgb.width + size_t(x / f)) * 3];
                bytes[size_t(y) * kWidth + left + x] = uint8_t((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8);
            }
        ok = true;
    }
};

Frame& frame()
{
    static Frame f;
    return f;
}

// A photograph without a face (a cat), enlarged the same way.
Frame& faceless()
{
    static Frame f("chelsea.png");
    return f;
}

void loadModelOnce()
{
    static bool done = [] {
        // The first detection that finds a face loads the model.
        SfbSetFaceKit(LibFaceGetKit());
        SfbEngine* engine = nullptr;
        SfbEngineCreate(&engine);
        const auto start = std::chrono::steady_clock::now();
        SFB_FACE* faces = nullptr;
        int count = 0;
        engine->ops->DetectFaces(engine, &frame().image, &faces, &count);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "first detection with the model load: %.0f ms\n", ms);
        if (faces)
            engine->ops->FreeFaces(engine, faces, count);
        engine->ops->Release(engine);
        return true;
    }();
    (void)done;
}

// Detection through the engine on one frame; the faces found are counted.
void engineDetect(benchmark::State& state, Frame& photo)
{
    SfbSetFaceKit(LibFaceGetKit());
    if (!photo.ok) {
        state.SkipWithError("no test photographs");
        return;
    }
    loadModelOnce();
    SfbEngine* engine = nullptr;
    SfbEngineCreate(&engine);
    int found = 0;
    for (auto _ : state) {
        SFB_FACE* faces = nullptr;
        int count = 0;
        engine->ops->DetectFaces(engine, &photo.image, &faces, &count);
        found = count;
        if (faces)
            engine->ops->FreeFaces(engine, faces, count);
    }
    state.counters["faces"] = found;
    engine->ops->Release(engine);
}

void BM_EngineDetectFaces(benchmark::State& state) { engineDetect(state, frame()); }
BENCHMARK(BM_EngineDetectFaces)->Unit(benchmark::kMillisecond)->UseRealTime();

// A photograph without a face: every roll angle is searched.
void BM_EngineDetectNoFace(benchmark::State& state) { engineDetect(state, faceless()); }
BENCHMARK(BM_EngineDetectNoFace)->Unit(benchmark::kMillisecond)->UseRealTime();

// The kit alone on the copy the engine makes.
void BM_KitDetectOnCopy(benchmark::State& state)
{
    if (!frame().ok) {
        state.SkipWithError("no test photographs");
        return;
    }
    loadModelOnce();
    SfbAllocator* allocator = SfbDefaultAllocator();
    GT_IMAGE copy{};
    SfbImageScaledCopy(allocator, &frame().image, 320, &copy);
    const LfKit* kit = LibFaceGetKit();
    static const int16_t angles[] = { 0, 90, -90, 30, -30, 60, -60, 45, -45, 135, -135, 180, kLfAngleListEnd };
    LfDetectorParams params{};
    params.size = sizeof(params);
    params.rollAngles = angles;
    LfDetectRequest r{};
    r.size = sizeof(r);
    r.width = int32_t(copy.width);
    r.height = int32_t(copy.height);
    r.stride = copy.planes[0].stride;
    r.format = LF_FORMAT_GREY8;
    r.pixels = copy.planes[0].plane;
    r.planes[0].stride = copy.planes[0].stride;
    r.planes[0].plane = copy.planes[0].plane;
    for (auto _ : state) {
        LfDetector* d = nullptr;
        kit->DetectorCreate(allocator, &params, &d);
        kit->Detect(d, &r, nullptr, nullptr);
        benchmark::DoNotOptimize(kit->NextFace(d, nullptr));
        kit->DetectorRelease(d);
    }
    SfbImageFree(allocator, &copy);
}
BENCHMARK(BM_KitDetectOnCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Analysis of the found face (landmarks and classification); the face's
// fitted flag is cleared before each call so that it is fitted again.
void BM_EngineAnalyzeFaces(benchmark::State& state)
{
    SfbSetFaceKit(LibFaceGetKit());
    if (!frame().ok) {
        state.SkipWithError("no test photographs");
        return;
    }
    loadModelOnce();
    SfbEngine* engine = nullptr;
    SfbEngineCreate(&engine);
    SFB_FACE* faces = nullptr;
    int count = 0;
    engine->ops->DetectFaces(engine, &frame().image, &faces, &count);
    if (count == 0) {
        state.SkipWithError("no face found");
        engine->ops->Release(engine);
        return;
    }
    for (auto _ : state) {
        if (faces[0].landmarks)
            faces[0].landmarks[kSfbFittedSlot] = 0;
        engine->ops->AnalyzeFaces(engine, &frame().image, faces, count);
    }
    engine->ops->FreeFaces(engine, faces, count);
    engine->ops->Release(engine);
}
BENCHMARK(BM_EngineAnalyzeFaces)->Unit(benchmark::kMillisecond);

// The kit's fit alone on the grey copy of at most 1280 pixels.
void BM_KitFitOnCopy(benchmark::State& state)
{
    if (!frame().ok) {
        state.SkipWithError("no test photographs");
        return;
    }
    loadModelOnce();
    SfbAllocator* allocator = SfbDefaultAllocator();
    SfbEngine* engine = nullptr;
    SfbEngineCreate(&engine);
    SFB_FACE* faces = nullptr;
    int count = 0;
    SfbSetFaceKit(LibFaceGetKit());
    engine->ops->DetectFaces(engine, &frame().image, &faces, &count);
    GT_IMAGE copy{};
    SfbImageScaledCopy(allocator, &frame().image, 1280, &copy);
    const int32_t t = int32_t(std::max(copy.width, copy.height) * 1024 / kWidth);
    const LfKit* kit = LibFaceGetKit();
    LfLocatorParams params{};
    params.size = sizeof(params);
    LfLocatorFace f{};
    f.size = sizeof(f);
    if (count > 0) {
        f.x = faces[0].x * t / 1024;
        f.y = faces[0].y * t / 1024;
        f.width = faces[0].width * t / 1024;
        f.height = faces[0].height * t / 1024;
        f.eye1X = faces[0].eye1X * t / 1024;
        f.eye1Y = faces[0].eye1Y * t / 1024;
        f.eye2X = faces[0].eye2X * t / 1024;
        f.eye2Y = faces[0].eye2Y * t / 1024;
    }
    GT_IMAGE grey = copy;
    grey.format = GT_GREY8;
    for (auto _ : state) {
        LfLocator* l = nullptr;
        kit->LocatorCreate(allocator, &params, &l);
        kit->LocatorAddFace(l, &f);
        kit->LocatorRun(l, &grey);
        kit->LocatorRelease(l);
    }
    SfbImageFree(allocator, &copy);
    if (faces)
        engine->ops->FreeFaces(engine, faces, count);
    engine->ops->Release(engine);
}
BENCHMARK(BM_KitFitOnCopy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
