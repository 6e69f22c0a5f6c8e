// 3D lookup table application on a 24-megapixel image (6000 x 4000), the
// way the correction applies a merged group of tables: tetrahedral, one
// pass, at full and at partial strength.

#include <benchmark/benchmark.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Lut3D.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

LutContext* makeTable()
{
    LutContext* c = createLutContext(nullptr);
    setLutContextIdentity(c, kLutMaxSize);
    for (int r = 0; r < kLutMaxSize; ++r)
        for (int g = 0; g < kLutMaxSize; ++g)
            for (int b = 0; b < kLutMaxSize; ++b) {
                float* e = c->table[r][g][b];
                const float y = 0.3f * e[0] + 0.6f * e[1] + 0.1f * e[2];
                for (int k = 0; k < 3; ++k)
                    e[k] = std::min(1.0f, std::max(0.0f, y + (e[k] - y) * 1.3f));
            }
    return c;
}

// Photograph-like content: smooth gradients and shapes with sensor-like
// noise of a few levels; or, as the worst case for the table's caches,
// independent random samples.
std::vector<uint8_t> makePixels(bool is16, int samples, bool random)
{
    const int bps = is16 ? 2 : 1;
    std::vector<uint8_t> p(size_t(kWidth) * kHeight * size_t(samples * bps));
    uint32_t s = 12345;
    const auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double u = double(x) / kWidth, v = double(y) / kHeight;
            double c[4] = { 0.5 + 0.4 * std::sin(6.0 * u + 2.0 * v), 0.2 + 0.6 * v, 0.5 + 0.45 * std::cos(9.0 * u * v),
                0.5 };
            uint8_t* px = p.data() + (size_t(y) * kWidth + size_t(x)) * size_t(samples * bps);
            for (int k = 0; k < samples; ++k) {
                double value = random ? double(next() & 0xffff) / 65535.0 : c[k] + (double(next() % 9) - 4.0) / 255.0;
                value = std::min(1.0, std::max(0.0, value));
                if (is16) {
                    const uint16_t w = uint16_t(value * 65535.0);
                    std::memcpy(px + 2 * k, &w, 2);
                } else {
                    px[k] = uint8_t(value * 255.0);
                }
            }
        }
    return p;
}

void applyLut(benchmark::State& state)
{
    const bool is16 = state.range(0) != 0;
    const int samples = int(state.range(1));
    const int interpolation = int(state.range(2));
    const int strength = int(state.range(3));
    const bool random = state.range(4) != 0;
    LutContext* table = makeTable();
    std::vector<uint8_t> pixels = makePixels(is16, samples, random);
    const int stride = kWidth * samples * (is16 ? 2 : 1);
    for (auto _ : state) {
        apply_lut_vxm(table, pixels.data(), stride, kWidth, kHeight, is16, false, samples == 4, interpolation,
            strength);
        benchmark::ClobberMemory();
    }
    deleteLutContext(table);
}

} // namespace

// Arguments: 16-bit, samples per pixel, interpolation (1 trilinear, 2
// tetrahedral), strength, random content.
BENCHMARK(applyLut)
    ->ArgNames({ "16bit", "samples", "interp", "strength", "random" })
    ->Args({ 0, 3, 2, 100, 0 })
    ->Args({ 0, 4, 2, 100, 0 })
    ->Args({ 1, 3, 2, 100, 0 })
    ->Args({ 0, 3, 2, 60, 0 })
    ->Args({ 0, 3, 2, 150, 0 })
    ->Args({ 0, 3, 1, 100, 0 })
    ->Args({ 0, 3, 2, 100, 1 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
