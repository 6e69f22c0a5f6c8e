/*
 * Measures tone, colour and clipping of an interleaved 8-bit image. The main measurement looks
 * each sample up in the caller's tone table, gathers sums and histograms in one accumulator per
 * part of the rows, merges them, and only then derives means, shares and percentiles. Face
 * brightness is a separate pass over the face boxes using the same linear lookup. The clipping
 * measurement stands apart: it reads raw sample values, runs on the calling thread and weighs
 * clipped channels by the given gains.
 */
#include "Stats.h"

#include <algorithm>
#include <cmath>

#include "Color.h"
#include "ThreadPool.h"

namespace vxm {

ChannelTables ChannelTables::identity()
{
    ChannelTables t;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            t.t[c][i] = i / 255.0f;
    return t;
}

namespace {

constexpr int kBins = 1024;

// Finds the value below which the given fraction of samples lies, by adding up bins until the
// target is reached. With 1000 samples and fraction 0.5 the target is 500; if bin 511 takes the
// running count from 400 to 600, the result is (511 + 0.5) / 1024, about 0.4995.
float percentile(const std::vector<uint32_t>& hist, uint64_t total, double fraction)
{
    const double target = fraction * double(total);
    uint64_t acc = 0;
    for (int i = 0; i < kBins; ++i) {
        acc += hist[i];
        if (double(acc) >= target) {
            // Interpolate inside the bin.
            const double before = double(acc - hist[i]);
            // The bin that reaches the target is empty only when the target is 0 and bin 0 holds
            // nothing; the fallback then avoids dividing by zero.
            const double within = hist[i] ? (target - before) / double(hist[i]) : 0.5;
            return float((i + within) / kBins);
        }
    }
    return 1.0f;
}

// log(y + 0.001) for y in 0..1 from a table.
inline float logLuma(float y)
{
    // A function-local static is initialised once even when several workers arrive together, and
    // is only read afterwards.
    static const std::vector<float> table = [] {
        // An input of 1 gives index 4096, and the interpolation also reads the next entry, hence
        // 4098 entries. The last one repeats the value for 1.
        std::vector<float> t(4098);
        for (int i = 0; i <= 4097; ++i)
            t[size_t(i)] = std::log(std::min(1.0f, i / 4096.0f) + 1e-3f);
        return t;
    }();
    const float v = std::clamp(y, 0.0f, 1.0f) * 4096.0f;
    const int i = int(v);
    return table[size_t(i)] + (table[size_t(i) + 1] - table[size_t(i)]) * (v - float(i));
}

inline int bin(float v)
{
    // Rounds to the nearest bin: 0 goes to 0, 0.5 to 512 and 1 to 1023. Table values outside 0..1
    // end up in the end bins instead of indexing outside the histogram.
    int b = int(v * (kBins - 1) + 0.5f);
    return b < 0 ? 0 : (b >= kBins ? kBins - 1 : b);
}

// Sums and histograms over part of the samples; parts add up.
struct Accumulator {
    std::vector<uint32_t> hLuma, hMin, hMax, hChan[3];
    double sumL = 0, sumL2 = 0, sumLog = 0, sumSat = 0, sumChroma = 0, skinW = 0, skinY = 0;
    uint64_t clipH = 0, clipL = 0, clipW = 0, clipB = 0, sampled = 0;
    Accumulator() : hLuma(kBins), hMin(kBins), hMax(kBins)
    {
        for (auto& h : hChan)
            h.assign(kBins, 0);
    }
    void add(const Accumulator& o)
    {
        for (int i = 0; i < kBins; ++i) {
            hLuma[i] += o.hLuma[i];
            hMin[i] += o.hMin[i];
            hMax[i] += o.hMax[i];
            for (int c = 0; c < 3; ++c)
                hChan[c][i] += o.hChan[c][i];
        }
        sumL += o.sumL;
        sumL2 += o.sumL2;
        sumLog += o.sumLog;
        sumSat += o.sumSat;
        sumChroma += o.sumChroma;
        skinW += o.skinW;
        skinY += o.skinY;
        clipH += o.clipH;
        clipL += o.clipL;
        clipW += o.clipW;
        clipB += o.clipB;
        sampled += o.sampled;
    }
};

} // namespace

ImageStats measure(const uint8_t* rgb, int width, int height, const ChannelTables& tables,
    const std::vector<FaceBox>* faces, int threads)
{
    ImageStats s;
    uint64_t n = uint64_t(width) * height;
    // An empty image returns the default statistics; past this point at least one pixel is
    // sampled, so the divisions by n are valid.
    if (n == 0)
        return s;
    const TransferTables& tf = transfer();
    // Both lookups depend only on channel and byte value, so 768 evaluations up front replace the
    // decoding and binning of channels for every pixel.
    float linT[3][256];
    uint16_t binT[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            linT[c][i] = tf.decode(tables.t[c][i]);
            binT[c][i] = uint16_t(bin(tables.t[c][i]));
        }

    // Large images are sampled at every other pixel of every other row.
    const int step = n > 120000 ? 2 : 1;
    const int rows = (height + step - 1) / step;
    // A part gets at least 16 sampled rows unless the whole image has fewer, and there are at most
    // 8 parts. With 100 rows and 8 threads, 100 / 16 gives 6 parts.
    const int parts = std::max(1, std::min({threads, 8, rows / 16}));
    std::vector<Accumulator> acc(static_cast<size_t>(parts));
    parallelFor(parts, parts, [&](int part) {
        Accumulator& a = acc[size_t(part)];
        // One part's end is computed exactly as the next one's start, so rows are neither skipped
        // nor counted twice: 100 rows in 6 parts begin 0..16, 16..33, 33..50.
        const int r0 = rows * part / parts, r1 = rows * (part + 1) / parts;
        for (int yi = r0; yi < r1; ++yi) {
            const uint8_t* p = rgb + 3 * size_t(yi * step) * width;
            for (int x = 0; x < width; x += step, p += 3 * step) {
                ++a.sampled;
                const float r = tables.t[0][p[0]], g = tables.t[1][p[1]], b = tables.t[2][p[2]];
                const float l = luma(r, g, b);
                const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
                // The bins are monotonic in the value: the smallest and
                // largest samples fall in the smallest and largest bins.
                const int br = binT[0][p[0]], bg = binT[1][p[1]], bb = binT[2][p[2]];
                a.hLuma[bin(l)]++;
                a.hMin[std::min(br, std::min(bg, bb))]++;
                a.hMax[std::max(br, std::max(bg, bb))]++;
                a.hChan[0][br]++;
                a.hChan[1][bg]++;
                a.hChan[2][bb]++;
                a.sumL += l;
                a.sumL2 += double(l) * l;
                const float yl = 0.2126f * linT[0][p[0]] + 0.7152f * linT[1][p[1]] + 0.0722f * linT[2][p[2]];
                a.sumLog += logLuma(yl);
                a.sumSat += mx - mn;
                // The floor of 0.1 keeps near-black pixels from looking strongly coloured: a
                // maximum of 0.02 with a minimum of 0 gives 0.2, not 1, and black does not divide
                // by zero.
                a.sumChroma += (mx - mn) / std::max(mx, 0.1f);
                a.clipH += mx >= 0.995f;
                a.clipW += mn >= 0.98f;
                // Over-exposure clips a channel of bright colours with the
                // middle one near the top too; a deep red or orange that
                // clips its own channel does not count.
                a.clipB += mx >= 0.995f && r + g + b - mx - mn >= 0.85f;
                a.clipL += mx <= 0.01f;
                const float w = skinWeight(r, g, b);
                if (w > 0.0f) {
                    a.skinW += w;
                    a.skinY += w * yl;
                }
            }
        }
    });
    // parallelFor has returned, so all parts are complete and can be folded into the first without
    // locking.
    for (int part = 1; part < parts; ++part)
        acc[0].add(acc[size_t(part)]);
    const Accumulator& t = acc[0];
    const std::vector<uint32_t>& hLuma = t.hLuma;
    const std::vector<uint32_t>& hMin = t.hMin;
    const std::vector<uint32_t>& hMax = t.hMax;
    const std::vector<uint32_t>* hChan = t.hChan;
    const double sumL = t.sumL, sumL2 = t.sumL2, sumLog = t.sumLog, sumSat = t.sumSat, sumChroma = t.sumChroma;
    const double skinW = t.skinW, skinY = t.skinY;
    const uint64_t clipH = t.clipH, clipL = t.clipL, clipW = t.clipW, clipB = t.clipB, sampled = t.sampled;
    // From here n is the number of sampled pixels, not the image area; shares and percentiles must
    // be relative to what was actually counted.
    n = sampled;
    s.count = int(std::min<uint64_t>(n, 0x7fffffff));
    s.lumaMean = float(sumL / n);
    // Rounding can make the variance of a flat image slightly negative, and its square root would
    // then be NaN.
    s.lumaStd = float(std::sqrt(std::max(0.0, sumL2 / n - (sumL / n) * (sumL / n))));
    const double fr[7] = {0.005, 0.01, 0.05, 0.5, 0.95, 0.99, 0.995};
    for (int k = 0; k < 7; ++k)
        s.lumaP[k] = percentile(hLuma, n, fr[k]);
    s.minP005 = percentile(hMin, n, 0.0005);
    s.minP05 = percentile(hMin, n, 0.005);
    s.maxP995 = percentile(hMax, n, 0.995);
    s.maxP999 = percentile(hMax, n, 0.999);
    for (int c = 0; c < 3; ++c) {
        s.chanP[c][0] = percentile(hChan[c], n, 0.005);
        s.chanP[c][1] = percentile(hChan[c], n, 0.995);
    }
    s.clipHigh = float(double(clipH) / n);
    s.clipLow = float(double(clipL) / n);
    s.clipWhite = float(double(clipW) / n);
    s.clipBright = float(double(clipB) / n);
    // Takes back the 0.001 that logLuma added to keep the logarithm of black finite.
    s.key = float(std::exp(sumLog / n) - 1e-3);
    s.meanSaturation = float(sumSat / n);
    s.meanChroma = float(sumChroma / n);
    s.skinShare = float(skinW / n);
    s.skinLuma = skinW > 0 ? float(skinY / skinW) : 0.0f;

    // Reads every pixel of the boxes, without the sampling step. Overlapping boxes count their
    // shared pixels twice, and a box lying outside the image adds nothing.
    if (faces && !faces->empty()) {
        double fy = 0, fw = 0;
        for (const FaceBox& f : *faces) {
            // The central part of the face box: mostly skin.
            const int x0 = std::max(0, int((f.x + f.w * 0.2f) * width));
            const int x1 = std::min(width, int((f.x + f.w * 0.8f) * width));
            const int y0 = std::max(0, int((f.y + f.h * 0.25f) * height));
            const int y1 = std::min(height, int((f.y + f.h * 0.85f) * height));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint8_t* p = rgb + 3 * (size_t(y) * width + x);
                    fy += 0.2126f * linT[0][p[0]] + 0.7152f * linT[1][p[1]] + 0.0722f * linT[2][p[2]];
                    fw += 1;
                }
        }
        s.faceLuma = fw > 0 ? float(fy / fw) : 0.0f;
    }
    return s;
}

ClipMeasures measureClipping(const uint8_t* rgb, int width, int height, const float gain[3])
{
    ClipMeasures m;
    const uint64_t n = uint64_t(width) * height;
    if (n == 0)
        return m;
    // How much a clipped channel still counts: not at all once the gains
    // take it a tenth below the top.
    float counts[3];
    for (int c = 0; c < 3; ++c)
        counts[c] = std::clamp((gain[c] - 0.9f) / 0.1f, 0.0f, 1.0f);
    const int step = n > 120000 ? 2 : 1;
    double white = 0, partial = 0, pale = 0, drop = 0, edges = 0, sampled = 0;
    for (int y = 0; y < height; y += step) {
        const uint8_t* row = rgb + 3 * size_t(y) * width;
        for (int x = 0; x < width; x += step) {
            const uint8_t* p = row + 3 * size_t(x);
            ++sampled;
            const int mx = std::max<int>(p[0], std::max(p[1], p[2])), mn = std::min<int>(p[0], std::min(p[1], p[2]));
            if (mn >= 200 && mn < 250)
                pale += 1;
            if (mn >= 250) {
                white += 1;
            } else if (p[0] + p[1] + p[2] - mx - mn >= 217) {
                float k = 0;
                for (int c = 0; c < 3; ++c)
                    if (p[c] >= 254)
                        k = std::max(k, counts[c]);
                partial += k;
            }
            // Each channel's clipped areas against its unclipped neighbours.
            const uint8_t* side[2] = {x + 1 < width ? p + 3 : nullptr, y + 1 < height ? p + 3 * size_t(width) : nullptr};
            for (const uint8_t* q : side) {
                if (!q)
                    continue;
                for (int c = 0; c < 3; ++c)
                    if ((p[c] >= 254) != (q[c] >= 254)) {
                        // Exactly one of the two is clipped, so the smaller value is the unclipped
                        // one: 204 beside 255 adds 51 / 255 = 0.2.
                        drop += (255 - std::min(p[c], q[c])) / 255.0;
                        edges += 1;
                    }
            }
        }
    }
    m.white = float(white / sampled);
    m.partial = float(partial / sampled);
    m.pale = float(pale / sampled);
    m.edgeDrop = edges > 0 ? float(drop / edges) : 0.0f;
    return m;
}

} // namespace vxm
