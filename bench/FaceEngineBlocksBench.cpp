// The face engine's building blocks: scaled copies of a 24-megapixel 4:2:0
// image beside a memcpy of the copy's size (the floor), and one attribute
// classification of a face (patch warp and both networks).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "SfbClassifier.h"
#include "SfbImage.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;

// Builds the large source image on first use and keeps it until the process ends. All scaledCopy
// runs share it, hence the const reference.
const GT_IMAGE& source()
{
    static GT_IMAGE image = [] {
        GT_IMAGE im;
        SfbImageAlloc(SfbDefaultAllocator(), &im, kWidth, kHeight, GT_YUV420_P3);
        for (int p = 0; p < 3; ++p) {
            const uint32_t rows = p ? kHeight / 2 : kHeight;
            // Fills whole strides, so padding bytes hold defined values too. The sum wraps at 256:
            // x = 100, y = 10, p = 1 gives 371, stored as 115.
            for (uint32_t y = 0; y < rows; ++y)
                for (int32_t x = 0; x < im.planes[p].stride; ++x)
                    im.planes[p].plane[size_t(y) * size_t(im.planes[p].stride) + size_t(x)] = uint8_t(x * 3 + y * 7 + p);
        }
        return im;
    }();
    return image;
}

void scaledCopy(benchmark::State& state)
{
    const GT_IMAGE& src = source();
    const uint32_t limit = uint32_t(state.range(0));
    for (auto _ : state) {
        GT_IMAGE out;
        if (SfbImageScaledCopy(SfbDefaultAllocator(), &src, limit, &out) != SFB_OK)
            state.SkipWithError("copy failed");
        benchmark::DoNotOptimize(out.planes[0].plane);
        // Each round frees its own copy, so allocation and release count in the time.
        SfbImageFree(SfbDefaultAllocator(), &out);
    }
}

// A memcpy of as many bytes as the scaled copy writes.
void memcpyFloor(benchmark::State& state)
{
    const uint32_t limit = uint32_t(state.range(0));
    // For a limit of 1280 the height is 1280 * 4000 / 6000 = 853, and the three planes take 1280 *
    // 853 + 2 * 640 * 426 = 1,637,120 bytes.
    const size_t w = limit, h = size_t(limit) * kHeight / kWidth;
    const size_t bytes = w * h + 2 * (w / 2) * (h / 2);
    // Both buffers are filled here, so the timed memcpy does not pay for first touching their
    // pages.
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void classify(benchmark::State& state)
{
    // A 640-pixel grey copy with a textured face whose eyes are 60 pixels apart.
    std::vector<uint8_t> pixels(640 * 480);
    // A multiplicative hash gives repeatable texture between 100 and 149; i = 1 gives 158 % 50 =
    // 8, so 108.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(100 + (i * 2654435761u >> 24) % 50);
    GT_IMAGE grey = {};
    grey.format = GT_GREY8;
    grey.width = 640;
    grey.height = 480;
    // The image only points into pixels, which must outlive every Classify call.
    grey.planes[0] = { 640, pixels.data() };
    const SfbClassifierModule* m = SfbClassifierGetModule();
    const SfbClassifierConfig config = { 12, 3, 0 };
    SfbClassifier* cl = nullptr;
    // Created once, so the loop times classification without the setup.
    m->ops->Create(m, SfbDefaultAllocator(), &config, &cl);
    SfbClassifierFace face = {};
    face.size = 64;
    face.x = 260;
    face.y = 180;
    face.width = face.height = 120;
    // Both eyes lie at y = 220 inside the box, which spans 260 to 380 across and 180 to 300 down,
    // so the face has no roll.
    face.eye1X = 290;
    face.eye1Y = 220;
    face.eye2X = 350;
    face.eye2Y = 220;
    for (auto _ : state) {
        const SfbClassifierResult* r = nullptr;
        if (cl->ops->Classify(cl, &face, &grey, &r) != SFB_OK)
            state.SkipWithError("classification failed");
        benchmark::DoNotOptimize(r);
    }
    cl->ops->Release(cl);
}

} // namespace

BENCHMARK(scaledCopy)->Arg(1280)->Arg(640)->Arg(320)->Unit(benchmark::kMillisecond);
// Keep these sizes equal to those of scaledCopy, so that each copy has its floor.
BENCHMARK(memcpyFloor)->Arg(1280)->Arg(640)->Arg(320)->Unit(benchmark::kMillisecond);
BENCHMARK(classify)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
