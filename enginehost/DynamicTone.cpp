/*
 * Applies a global and a local tone model to the pixels of an image in place. runDynamicStep
 * offers the work to the delegate and falls back to DoDynamic, which scales the fixed-point models
 * to float once and shares them read-only between row bands. In each band dynamicRows looks up
 * gain and offset for every sample, blends the global and local results, then applies strength and
 * colour preservation. A pixel depends on no other pixel, so the split into bands does not affect
 * the result.
 */
#include "DynamicTone.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "IVXMProcessingDelegate.h"
#include "RowBands.h"

namespace {

constexpr int kBins = 9;
constexpr int kCellValues = 54;
constexpr int kGrid = 16;
constexpr float kModelScale = 1.0f / 65025.0f;
constexpr float kBinScale = 0.031372543f; // 8 / 255

struct FloatModels {
    float global[kCellValues];
    float local[kGrid * kGrid * kCellValues];
    float weights[kGrid * kGrid];
};

// Bin position of a sample: lower bin and the weight of the next one. The
// top tone lies on the last bin and reads it alone.
inline void binOf(int tone8, int& bin, float& frac)
{
    // Tone 128 gives about 4.016: bin 4 with weight 0.016 for bin 5. The product for 255 falls
    // just short of 8, hence the separate test on the tone below.
    const float b = float(tone8) * kBinScale;
    bin = int(b);
    if (bin >= kBins - 1 || tone8 >= 255) {
        bin = kBins - 1;
        frac = 0.0f;
    } else {
        frac = b - float(bin);
    }
}

// Interpolations are written as a + f * (b - a), so that equal neighbours
// give their value exactly.
inline float lerp(float a, float b, float f) { return a + f * (b - a); }

// Gain and offset of one cell at a bin position.
inline void modelAt(const float* cellValues, int bin, float frac, int channel, float& gain, float& offset)
{
    // Six values per bin, two per channel: bin 3, channel 1 starts at 20.
    const float* v0 = cellValues + bin * 6 + channel * 2;
    // The early return also keeps bin 8 from reading a following bin, which would lie past the 54
    // values of the cell.
    if (frac == 0.0f) {
        gain = v0[0];
        offset = v0[1];
        return;
    }
    const float* v1 = v0 + 6;
    gain = lerp(v0[0], v1[0], frac);
    offset = lerp(v0[1], v1[1], frac);
}

template <typename Sample>
void dynamicRows(VexmoorImageTransfer* image, const FloatModels& m, int firstRow, int endRow, int step, int strength,
    bool swap, int preservation)
{
    constexpr int kMax = sizeof(Sample) == 1 ? 255 : 65535;
    constexpr int kShift = sizeof(Sample) == 1 ? 0 : 8;
    const int W = image->width, H = image->height;
    // The factor just under 1 keeps the last row and column from passing grid position 15. A
    // single row or column uses position 0, which avoids dividing by zero.
    const float sy = H > 1 ? 15.0f / float(H - 1) * 0.99999988f : 0.0f;
    const float sx = W > 1 ? 15.0f / float(W - 1) * 0.99999988f : 0.0f;
    const double s = strength / 100.0;
    const float L = float(preservation) / 100.0f;
    const int rowOf[3] = { swap ? 2 : 0, 1, swap ? 0 : 2 };

    for (int r = firstRow; r < endRow; ++r) {
        auto* p = reinterpret_cast<Sample*>(image->data + size_t(r) * size_t(image->stride));
        const float y = sy * float(r);
        // Capped at 14 so that the cell below exists; the last row then has a fraction close to 1.
        // Columns work the same way.
        const int Y = std::min(int(y), kGrid - 2);
        const float fy = y - float(Y);
        for (int c = 0; c < W; ++c, p += step) {
            const float x = sx * float(c);
            const int X = std::min(int(x), kGrid - 2);
            const float fx = x - float(X);
            const float* cell00 = m.local + (Y * kGrid + X) * kCellValues;
            const float* cell01 = cell00 + kCellValues;
            const float* cell10 = cell00 + kGrid * kCellValues;
            const float* cell11 = cell10 + kCellValues;
            const float* wm = m.weights + Y * kGrid + X;
            const double u = lerp(lerp(wm[0], wm[1], fx), lerp(wm[kGrid], wm[kGrid + 1], fx), fy);

            int o[3], e[3];
            for (int k = 0; k < 3; ++k) {
                const int sample = p[k];
                o[k] = sample;
                int bin;
                float frac;
                binOf(sample >> kShift, bin, frac);
                const int ch = rowOf[k];
                float gain, offset;
                modelAt(m.global, bin, frac, ch, gain, offset);
                const int g1 = int(gain * float(sample) + offset * float(kMax));
                float g00, o00, g01, o01, g10, o10, g11, o11;
                modelAt(cell00, bin, frac, ch, g00, o00);
                modelAt(cell01, bin, frac, ch, g01, o01);
                modelAt(cell10, bin, frac, ch, g10, o10);
                modelAt(cell11, bin, frac, ch, g11, o11);
                gain = lerp(lerp(g00, g01, fx), lerp(g10, g11, fx), fy);
                offset = lerp(lerp(o00, o01, fx), lerp(o10, o11, fx), fy);
                const int g2 = int(gain * float(sample) + offset * float(kMax));
                // The weight u picks between the two results: g1 100, g2 140 and u 0.25 give 110.
                // With sample 80 and strength 50 the next step then gives 95.
                int v = int(std::trunc(g1 + u * double(g2 - g1)));
                if (strength < 100)
                    v = int(std::trunc(sample + s * double(v - sample)));
                // The unclamped value is kept for the ratio below; just the stored sample is
                // limited to the range.
                e[k] = v;
                p[k] = Sample(std::min(kMax, std::max(0, v)));
            }
            if (preservation < 100) {
                // Adding 1 to both sums keeps a black pixel from dividing by zero. Originals 100,
                // 50, 49 with results 120, 90, 89 give 300 / 200 = 1.5; at preservation 50 the
                // first sample becomes 150 + 0.5 * (120 - 150) = 135.
                const float ratio = float(e[0] + e[1] + e[2] + 1) / float(o[0] + o[1] + o[2] + 1);
                for (int k = 0; k < 3; ++k) {
                    const float kept = ratio * float(o[k]);
                    const int v = int(kept + L * (float(e[k]) - kept));
                    p[k] = Sample(std::min(kMax, std::max(0, v)));
                }
            }
        }
    }
}

} // namespace

bool DoDynamic(VexmoorImageTransfer* image, const DynamicModels& models, int strength, bool channelSwap,
    int colourPreservation)
{
    if (!models.global || !models.local || !models.weights)
        return false;
    if (!image || !image->data || image->width <= 0 || image->height <= 0)
        return true;

    // About 56 KB, held on the heap and freed on return, so the bands must be finished before
    // forEachRowBand returns.
    const auto models32 = std::make_unique<FloatModels>();
    FloatModels& m = *models32;
    for (int i = 0; i < kCellValues; ++i)
        m.global[i] = float(models.global[i]) * kModelScale;
    for (int i = 0; i < kGrid * kGrid * kCellValues; ++i)
        m.local[i] = float(models.local[i]) * kModelScale;
    for (int i = 0; i < kGrid * kGrid; ++i)
        m.weights[i] = float(models.weights[i]) * kModelScale;

    const bool is16 = image->depth != 0;
    const int bpc = is16 ? 2 : 1;
    // The sample count comes from the stride: at 8 bits and width 100, a stride of 400 means four
    // samples and 300 means three.
    const int step = image->stride >= image->width * 4 * bpc ? 4 : 3;
    const int threads = pixelThreadCount((long long)image->width * image->height);
    forEachRowBand(image->height, threads, [&](int first, int end) {
        if (is16)
            dynamicRows<uint16_t>(image, m, first, end, step, strength, channelSwap, colourPreservation);
        else
            dynamicRows<uint8_t>(image, m, first, end, step, strength, channelSwap, colourPreservation);
    });
    return true;
}

bool runDynamicStep(VexmoorImageTransfer* image, const DynamicModels& models, IVXMProcessingDelegate* delegate,
    int strength, int colourPreservation)
{
    if (!models.global || !models.local || !models.weights)
        return false;
    if (delegate && image) {
        const bool is16 = image->depth != 0;
        const int bpc = is16 ? 2 : 1;
        const bool alpha = image->bytesPerPixel / bpc > 3;
        // A delegate that returns false must leave the pixels as they were, because DoDynamic then
        // works on the same buffer.
        if (delegate->processDynamic(image->data, is16 ? 1 : 0, 0, alpha ? 1 : 0, image->width, image->height,
                image->stride, models.global, models.local, models.weights, strength, colourPreservation))
            return true;
    }
    return DoDynamic(image, models, strength, false, colourPreservation);
}
