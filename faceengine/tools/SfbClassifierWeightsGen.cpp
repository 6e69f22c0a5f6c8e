// Writes the weight blocks of the face classifier's two networks as a C++
// source file (argument: its path). The weights are constructed, not
// trained: both networks see the aligned 48 x 48 face patch through the
// same filters and differ only in their dense layer.
//
// Layer 1 (3 x 3 convolution, 16 channels, values with 8 fraction bits, the
// patch's pixels minus 128):
//   channel 0: the mean of the 3 x 3 window, offset by one half so that
//              the level of a pixel p is about p / 256 and stays positive;
//   channels 1, 2: the horizontal difference right minus left, and its
//              negation, so each sign has its own channel after the ReLU;
//   channels 3, 4: the vertical difference below minus above, and its
//              negation;
//   channels 5 to 15: zero.
// Layers 2, 4 and 6 take 2 x 2 maxima with leaky slope 0 (a ReLU).
// Layers 3 and 5 pass each of the first 16 input channels through the
// centre of their kernels; the other output channels are zero.
// Layer 7 reads the 5 x 5 x 64 result. Its logits are affine in the mean
// level L (channel 0 over the 25 positions) and the mean difference D (the
// sum of channels 1 to 4 over the 25 positions):
//   network 1, exposure: too dark   kExposureSlope (kDarkLevel - L)
//                        too bright kExposureSlope (L - kBrightLevel)
//                        well exposed 0
//   network 2, contrast: flat 0
//                        normal kContrastSlope (D - kFlatDifference)
// Every intermediate stays well inside the int16 range: pixel differences
// are at most 255 / 256, D at most 4 and every logit below 100.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFraction = 8;
constexpr double kOne = 1 << kFraction;

// The level is a mean of 2 x 2 maxima taken three times, so it runs above
// the patch's mean: a well-lit face with highlights reaches about 0.76. Below
// 0.3 of full scale a patch is too dark, above 0.85 too bright.
constexpr double kDarkLevel = 0.3;
constexpr double kBrightLevel = 0.85;
constexpr double kExposureSlope = 16.0;
// A mean sum of the four difference channels below this is flat.
constexpr double kFlatDifference = 0.08;
constexpr double kContrastSlope = 24.0;

constexpr int kPositions = 25; // 5 x 5 after the last pooling

int16_t q(double v) { return int16_t(std::lround(v * kOne)); }

struct Block {
    std::vector<int16_t> values;
    void add(size_t n, int16_t v = 0) { values.insert(values.end(), n, v); }
    size_t mark() const { return values.size(); }
};

void layer1(Block& b)
{
    // Weights: output channel, input channel (1), kernel row, kernel column.
    const size_t w = b.mark();
    b.add(16 * 9);
    auto at = [&](int o, int r, int c) -> int16_t& { return b.values[w + size_t(o) * 9 + size_t(r) * 3 + size_t(c)]; };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            at(0, r, c) = q(1.0 / 9);
    at(1, 1, 2) = q(1);
    at(1, 1, 0) = q(-1);
    at(2, 1, 2) = q(-1);
    at(2, 1, 0) = q(1);
    at(3, 2, 1) = q(1);
    at(3, 0, 1) = q(-1);
    at(4, 2, 1) = q(-1);
    at(4, 0, 1) = q(1);
    // Offsets per output element: one half for the mean channel.
    b.add(46 * 46, q(0.5));
    b.add(15 * 46 * 46, 0);
}

void passThrough(Block& b, int inputs, int outputs, int size)
{
    const size_t w = b.mark();
    b.add(size_t(outputs) * size_t(inputs) * 9);
    for (int o = 0; o < 16; ++o)
        b.values[w + (size_t(o) * size_t(inputs) + size_t(o)) * 9 + 4] = q(1);
    b.add(size_t(outputs) * size_t(size) * size_t(size), 0);
}

void dense(Block& b, const std::vector<double>& levelWeight, const std::vector<double>& differenceWeight,
    const std::vector<double>& bias)
{
    const size_t outputs = bias.size();
    for (size_t o = 0; o < outputs; ++o) {
        for (int c = 0; c < 64; ++c) {
            double weight = 0;
            if (c == 0)
                weight = levelWeight[o];
            else if (c <= 4)
                weight = differenceWeight[o];
            b.add(kPositions, q(weight / kPositions));
        }
    }
    for (double v : bias)
        b.values.push_back(q(v));
}

Block network(bool exposure)
{
    Block b;
    layer1(b);
    b.add(1, 0); // layer 2 slope
    passThrough(b, 16, 32, 21);
    b.add(1, 0); // layer 4 slope
    passThrough(b, 32, 64, 9);
    b.add(1, 0); // layer 6 slope
    if (exposure)
        dense(b, { -kExposureSlope, kExposureSlope, 0 }, { 0, 0, 0 },
            { kExposureSlope * kDarkLevel, -kExposureSlope * kBrightLevel, 0 });
    else
        dense(b, { 0, 0 }, { 0, kContrastSlope }, { 0, -kContrastSlope * kFlatDifference });
    return b;
}

bool write(FILE* f, const char* name, const Block& b, size_t bytes)
{
    if (b.values.size() * 2 != bytes) {
        std::fprintf(stderr, "%s: %zu bytes, expected %zu\n", name, b.values.size() * 2, bytes);
        return false;
    }
    std::fprintf(f, "extern const int16_t %s[%zu];\nalignas(4) const int16_t %s[%zu] = {", name, b.values.size(), name,
        b.values.size());
    for (size_t i = 0; i < b.values.size(); ++i)
        std::fprintf(f, "%s%d,", i % 24 ? "" : "\n", int(b.values[i]));
    std::fprintf(f, "\n};\nstatic_assert(sizeof(%s) == %zu, \"%s size\");\n\n", name, bytes, name);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.cpp\n", argv[0]);
        return 2;
    }
    FILE* f = std::fopen(argv[1], "w");
    if (!f)
        return 1;
    std::fprintf(f, "// Written by SfbClassifierWeightsGen; see its source for what the values do.\n"
                    "#include <cstdint>\n\n"
                    "static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, \"the blocks are little-endian\");\n\n");
    const bool ok = write(f, "SfbClassifierNet1Block", network(true), 162284)
        && write(f, "SfbClassifierNet2Block", network(false), 159082);
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
