#pragma once
// Models and images for the dynamic tone step tests: smooth models of the
// kind the analysis makes, and images that cover the tone range (black and
// white pixels included) in any layout the delegate takes.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DynamicTone.h"
#include "VXMRecords.h"

constexpr int kOne = 65025;

struct TestModels {
    std::vector<int> global = std::vector<int>(54);
    std::vector<int> local = std::vector<int>(16 * 16 * 54);
    std::vector<int> fusion = std::vector<int>(256);

    // One gain and offset everywhere; weight of the local model.
    static TestModels flat(double globalGain, double globalOffset, double localGain, double localOffset, double weight)
    {
        TestModels m;
        for (int i = 0; i < 54; i += 2) {
            m.global[size_t(i)] = int(std::lround(globalGain * kOne));
            m.global[size_t(i) + 1] = int(std::lround(globalOffset * kOne));
        }
        for (size_t i = 0; i < m.local.size(); i += 2) {
            m.local[i] = int(std::lround(localGain * kOne));
            m.local[i + 1] = int(std::lround(localOffset * kOne));
        }
        for (int& w : m.fusion)
            w = int(std::lround(weight * kOne));
        return m;
    }

    // Gains and offsets that change smoothly over tones, channels and the
    // grid, some of them pushing bright samples past white.
    static TestModels smooth(unsigned seed)
    {
        TestModels m;
        const double phase = 0.7 * seed;
        for (int node = 0; node < 9; ++node)
            for (int c = 0; c < 3; ++c) {
                const double t = node / 8.0;
                m.global[size_t(node * 6 + c * 2)]
                    = int(std::lround((1.0 + 0.25 * std::sin(3.0 * t + c + phase)) * kOne));
                m.global[size_t(node * 6 + c * 2 + 1)]
                    = int(std::lround(0.04 * std::cos(2.0 * t + 2 * c + phase) * kOne));
            }
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 16; ++col) {
                const double y = row / 15.0, x = col / 15.0;
                for (int node = 0; node < 9; ++node)
                    for (int c = 0; c < 3; ++c) {
                        const double t = node / 8.0;
                        const size_t i = size_t(row * 864 + col * 54 + node * 6 + c * 2);
                        m.local[i] = int(std::lround((1.0 + 0.3 * std::sin(2.0 * x + 1.5 * y + t + c + phase)) * kOne));
                        m.local[i + 1] = int(std::lround(0.05 * std::sin(1.3 * x - 2.0 * y + 2.0 * t + phase) * kOne));
                    }
                m.fusion[size_t(row * 16 + col)]
                    = int(std::lround((0.5 + 0.45 * std::sin(2.5 * x + 1.7 * y + phase)) * kOne));
            }
        return m;
    }

    DynamicModels view() const { return { global.data(), local.data(), fusion.data() }; }
};

struct TestPixels {
    int width = 0;
    int height = 0;
    int channels = 3;
    bool is16 = false;
    int stride = 0;
    std::vector<uint8_t> bytes;

    int bytesPerSample() const { return is16 ? 2 : 1; }
    int max() const { return is16 ? 65535 : 255; }

    size_t offset(int x, int y, int c) const
    {
        return size_t(y) * size_t(stride) + size_t(x * channels + c) * size_t(bytesPerSample());
    }
    int sample(int x, int y, int c) const
    {
        if (is16) {
            uint16_t v;
            std::memcpy(&v, &bytes[offset(x, y, c)], 2);
            return v;
        }
        return bytes[offset(x, y, c)];
    }
    void set(int x, int y, int c, int v)
    {
        if (is16) {
            const uint16_t s = uint16_t(v);
            std::memcpy(&bytes[offset(x, y, c)], &s, 2);
        } else {
            bytes[offset(x, y, c)] = uint8_t(v);
        }
    }

    // The descriptor the engine host hands to DoDynamic for these pixels.
    VexmoorImageTransfer descriptor()
    {
        VexmoorImageTransfer d;
        std::memset(&d, 0, sizeof(d));
        d.depth = is16 ? 1 : 0;
        d.width = width;
        d.height = height;
        d.stride = stride;
        d.bytesPerPixel = channels * bytesPerSample();
        d.hasAlpha = channels == 4;
        d.data = bytes.data();
        return d;
    }
};

// Gradients across the image with pseudo-random texture, black and white
// lines, and a fourth sample of its own pattern. extraStride bytes of
// padding end every row; they hold a fixed value so that writes show.
inline TestPixels makePixels(int width, int height, bool is16, int channels, int extraStride = 0, uint32_t seed = 7)
{
    TestPixels p;
    p.width = width;
    p.height = height;
    p.channels = channels;
    p.is16 = is16;
    p.stride = width * channels * p.bytesPerSample() + extraStride;
    p.bytes.assign(size_t(p.stride) * size_t(height), 0xA5);
    const int max = p.max();
    uint32_t s = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                s = s * 1664525u + 1013904223u;
                const double ramp = c == 0 ? double(x) / (width - 1)
                    : c == 1               ? double(y) / (height - 1)
                                           : double(x + y) / (width + height - 2);
                const double noise = double((s >> 8) % 1000u) / 1000.0 - 0.5;
                int v = int(std::lround((0.8 * ramp + 0.2 * (noise + 0.5)) * max));
                if (y == height / 3)
                    v = 0;
                if (y == height / 2)
                    v = max;
                if (c == 3)
                    v = int((s >> 4) % uint32_t(max + 1));
                p.set(x, y, c, std::min(max, std::max(0, v)));
            }
    return p;
}
