/*
 * Shrinks or enlarges a four-sample bitmap by weighting each source pixel with the share of the
 * output pixel's area it covers. resampleArea checks the formats and has buildTaps work out, once
 * per axis, which source indices feed each output index and with what fixed-point weight. Bands of
 * output rows then share these read-only tables: resampleRows first sums the weighted source rows
 * into one accumulator row, then sums that across the columns and rounds.
 */
#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ParallelRows.h"

namespace {

struct Tap {
    int first; // first source index
    int count;
    int weightOffset; // into the weight table
};

// Source taps of every destination index along one axis, with fixed-point
// weights that sum to exactly `unit`.
void buildTaps(int sourceSize, int destinationSize, int unit, std::vector<Tap>* taps, std::vector<uint32_t>* weights)
{
    // Each output index d covers the source interval from a to b. With 5 source and 2 output
    // pixels and unit 256, d = 0 covers 0 to 2.5, so source pixels 0, 1 and 2 get 102, 102 and 51.
    // They sum to 255, and the missing 1 goes to the first, making 103.
    const double scale = double(sourceSize) / destinationSize;
    taps->resize(size_t(destinationSize));
    weights->clear();
    for (int d = 0; d < destinationSize; ++d) {
        const double a = d * scale;
        const double b = std::min(double(sourceSize), (d + 1) * scale);
        // The limits on first and last keep floating-point rounding at the far edge from giving an
        // index outside the source, and give every output pixel at least one tap.
        const int first = std::min(sourceSize - 1, int(std::floor(a)));
        const int last = std::max(first, std::min(sourceSize - 1, int(std::ceil(b)) - 1));
        Tap& t = (*taps)[size_t(d)];
        t.first = first;
        t.count = last - first + 1;
        t.weightOffset = int(weights->size());
        uint32_t sum = 0;
        size_t largest = weights->size();
        for (int s = first; s <= last; ++s) {
            const double overlap = std::min(b, double(s + 1)) - std::max(a, double(s));
            const uint32_t w = uint32_t(std::lround(std::max(0.0, overlap) / (b - a) * unit));
            // For the first tap, largest still points one past the end of the table, so the size
            // test must come before the comparison that reads it.
            if (weights->size() == size_t(t.weightOffset) || w > (*weights)[largest])
                largest = weights->size();
            weights->push_back(w);
            sum += w;
        }
        // Rounding leftovers (either sign, in modular arithmetic) go to the
        // largest weight.
        (*weights)[largest] += uint32_t(unit) - sum;
    }
}

// acc[i] (=|+=) in[i] * w over n samples: the bulk of a reduction's work,
// built for AVX2 as well as for the baseline, chosen when loaded.
template <typename Sample, typename Acc> inline void weighRow(Acc* __restrict acc, const Sample* __restrict in, Acc w, int n, bool first)
{
    if (first)
        for (int i = 0; i < n; ++i)
            acc[i] = Acc(in[i]) * w;
    else
        for (int i = 0; i < n; ++i)
            acc[i] += Acc(in[i]) * w;
}

__attribute__((target_clones("avx2", "default"))) void weighRow8(uint32_t* acc, const uint8_t* in, uint32_t w, int n, bool first)
{
    weighRow(acc, in, w, n, first);
}

template <typename Sample, typename Acc> void weighRowOf(Acc* acc, const Sample* in, Acc w, int n, bool first)
{
    // The discarded branch is not compiled, which matters because weighRow8 takes 8-bit samples
    // and 32-bit sums only.
    if constexpr (sizeof(Sample) == 1)
        weighRow8(acc, in, w, n, first);
    else
        weighRow(acc, in, w, n, first);
}

template <typename Sample, typename Acc, int RowBits, int ColBits>
void resampleRows(const Bitmap& src, const Bitmap& dst, int y0, int y1, const std::vector<Tap>& rows,
    const std::vector<uint32_t>& rowWeights, const std::vector<Tap>& cols, const std::vector<uint32_t>& colWeights)
{
    const int sw = src.width();
    std::vector<Acc> acc(size_t(sw) * 4);
    constexpr int shift = RowBits + ColBits;
    // Half of the final divisor, so that the shift rounds to nearest. Both weight sets sum to
    // their unit, so a flat value v becomes (v * 2^20 + 2^19) >> 20, which is v again.
    const Acc round = Acc(1) << (shift - 1);
    for (int y = y0; y < y1; ++y) {
        const Tap& r = rows[size_t(y)];
        // The first tap sets the sums, the others add to them.
        for (int k = 0; k < r.count; ++k) {
            const Acc w = rowWeights[size_t(r.weightOffset + k)];
            // A zero weight may be skipped except for the first tap: that one overwrites the
            // accumulator, which otherwise would still hold the previous output row.
            if (w == 0 && k > 0)
                continue;
            weighRowOf<Sample, Acc>(acc.data(), reinterpret_cast<const Sample*>(src.row(r.first + k)), w, sw * 4, k == 0);
        }
        auto* out = reinterpret_cast<Sample*>(dst.row(y));
        for (int x = 0; x < dst.width(); ++x) {
            const Tap& c = cols[size_t(x)];
            Acc sum[4] = { 0, 0, 0, 0 };
            for (int k = 0; k < c.count; ++k) {
                const Acc w = colWeights[size_t(c.weightOffset + k)];
                const Acc* a = &acc[size_t(c.first + k) * 4];
                sum[0] += a[0] * w;
                sum[1] += a[1] * w;
                sum[2] += a[2] * w;
                sum[3] += a[3] * w;
            }
            for (int ch = 0; ch < 4; ++ch)
                out[4 * x + ch] = Sample((sum[ch] + round) >> shift);
        }
    }
}

} // namespace

bool resampleArea(const Bitmap& source, const Bitmap& destination)
{
    // Mismatched bitmaps are refused before anything is written to the destination.
    if (source.isNull() || destination.isNull() || source.samplesPerPixel() != 4
        || destination.samplesPerPixel() != 4 || source.bitsPerSample() != destination.bitsPerSample())
        return false;
    // 8-bit: 255 x 2^12 x 2^8 fits 32 bits; 16-bit sums use 64 bits.
    constexpr int rowBits = 12;
    constexpr int colBits = 8;
    std::vector<Tap> rows, cols;
    std::vector<uint32_t> rowWeights, colWeights;
    buildTaps(source.height(), destination.height(), 1 << rowBits, &rows, &rowWeights);
    buildTaps(source.width(), destination.width(), 1 << colBits, &cols, &colWeights);
    const bool eight = source.bitsPerSample() == 8;
    parallelRows(destination.height(), [&](int y0, int y1) {
        if (eight)
            resampleRows<uint8_t, uint32_t, rowBits, colBits>(
                source, destination, y0, y1, rows, rowWeights, cols, colWeights);
        else
            resampleRows<uint16_t, uint64_t, rowBits, colBits>(
                source, destination, y0, y1, rows, rowWeights, cols, colWeights);
    }, 16);
    return true;
}
