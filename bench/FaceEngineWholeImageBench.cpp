// The face engine's whole-image correction (both halves at full strength,
// steered by one face) and its colour effects 5 (curves) and 11 (chroma
// remap) on a 24-megapixel 4:2:0 image, beside a plain YUV -> RGB -> YUV
// round trip of the same image on as many threads (the floor).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "SfbColourEffects.h"
#include "SfbEngine.h"
#include "SfbImage.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kThreads = 4;

// Each caller gets its own image, since the benchmarks write into it, and must free it with
// SfbImageFree and the same allocator.
GT_IMAGE makeImage()
{
    GT_IMAGE im;
    SfbImageAlloc(SfbDefaultAllocator(), &im, kWidth, kHeight, GT_YUV420_P3);
    for (int p = 0; p < 3; ++p) {
        const uint32_t rows = p ? kHeight / 2 : kHeight;
        for (uint32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < im.planes[p].stride; ++x)
                im.planes[p].plane[size_t(y) * size_t(im.planes[p].stride) + size_t(x)]
                    = uint8_t(x * 3 + y * 7 + p * 50);
    }
    return im;
}

// Rounds a 16.16 fixed-point value to the nearest integer, halves away from zero. The extra -1 for
// negatives does the latter: -32768 (-0.5) gives -1, where without it the result would be 0. Needs
// an arithmetic right shift.
inline int32_t rnd(int32_t x) { return (((x + (x < 0 ? -1 : 0)) >> 15) + 1) >> 1; }
inline uint8_t clamp8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Every pixel to RGB and back; the lower row of a pair writes the chroma.
void roundTripRows(GT_IMAGE& im, uint32_t first, uint32_t end)
{
    // Works in place on rows first to end - 1. Both rows of a pair use the same chroma row through
    // y / 2.
    for (uint32_t y = first; y < end; ++y) {
        uint8_t* Y = im.planes[0].plane + size_t(y) * size_t(im.planes[0].stride);
        uint8_t* U = im.planes[1].plane + size_t(y / 2) * size_t(im.planes[1].stride);
        uint8_t* V = im.planes[2].plane + size_t(y / 2) * size_t(im.planes[2].stride);
        for (uint32_t x = 0; x < kWidth; ++x) {
            // Luma is scaled by 65536 to match the coefficients. For example, Y = 100, U = 128, V
            // = 138 gives l = 6553600 and v = 10, so r = 114, g = 93, b = 100; converting back
            // gives 100, 128 and 138 again.
            const int32_t l = int32_t(Y[x]) << 16, u = int32_t(U[x / 2]) - 128, v = int32_t(V[x / 2]) - 128;
            const int32_t r = clamp8(rnd(l + 91881 * v));
            const int32_t g = clamp8(rnd(l - 46802 * v - 22554 * u));
            const int32_t b = clamp8(rnd(l + 116130 * u));
            Y[x] = clamp8(rnd(19654 * r + 38470 * g + 7471 * b));
            // One write per 2 x 2 block, at the even column of the odd row. The upper row has then
            // already read the old chroma, which it would lose if the write came earlier.
            if ((y & 1) && !(x & 1)) {
                U[x / 2] = clamp8(rnd(32768 * b - 11059 * r - 21709 * g) + 128);
                V[x / 2] = clamp8(rnd(32768 * r - 27439 * g - 5329 * b) + 128);
            }
        }
    }
}

void BM_RoundTripFloor(benchmark::State& state)
{
    GT_IMAGE im = makeImage();
    for (auto _ : state) {
        std::vector<std::thread> threads;
        // Bands must start on even rows, or two threads would share a chroma row and race on it.
        // Here 4000 / 4 = 1000 is even already; with 7 threads 571 would become 570, and the last
        // band would take the rows left over.
        const uint32_t rows = (kHeight / kThreads) & ~1u;
        for (int t = 0; t < kThreads; ++t) {
            const uint32_t first = rows * uint32_t(t);
            const uint32_t end = t + 1 == kThreads ? kHeight : first + rows;
            threads.emplace_back([&im, first, end] { roundTripRows(im, first, end); });
        }
        // Starting and joining the threads is part of each timed round. The join must come before
        // im is used again or freed.
        for (auto& t : threads)
            t.join();
        benchmark::ClobberMemory();
    }
    SfbImageFree(SfbDefaultAllocator(), &im);
}
BENCHMARK(BM_RoundTripFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColourEffect(benchmark::State& state)
{
    GT_IMAGE im = makeImage();
    SfbEngine* engine = nullptr;
    SfbEngineCreate(&engine);
    for (auto _ : state) {
        // The image is not refilled between rounds, so each call works on what the previous one
        // left.
        const SfbResult r = engine->ops->ApplyColourEffect(engine, &im, int(state.range(0)));
        if (r != SFB_OK)
            state.SkipWithError("effect failed");
        benchmark::ClobberMemory();
    }
    engine->ops->Release(engine);
    SfbImageFree(SfbDefaultAllocator(), &im);
}
BENCHMARK(BM_ColourEffect)->Arg(5)->Arg(11)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageCorrection(benchmark::State& state)
{
    GT_IMAGE im = makeImage();
    SfbEngine* engine = nullptr;
    SfbEngineCreate(&engine);
    // The face is set by hand, so no detection runs. Its box is centred on the image: 2600 + 800 /
    // 2 = 3000 and 1500 + 1000 / 2 = 2000.
    SFB_FACE face{};
    face.id = 1;
    face.x = 2600;
    face.y = 1500;
    face.width = 800;
    face.height = 1000;
    const int32_t strengths[2] = { 255, 255 };
    for (auto _ : state) {
        const SfbResult r = engine->ops->ApplyImageCorrection(engine, &im, &face, 1, strengths);
        if (r != SFB_OK)
            state.SkipWithError("correction failed");
        benchmark::ClobberMemory();
    }
    engine->ops->Release(engine);
    SfbImageFree(SfbDefaultAllocator(), &im);
}
BENCHMARK(BM_ImageCorrection)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
