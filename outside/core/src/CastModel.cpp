/*
 * Estimates a picture's colour cast by matching histograms of its log colour ratios against
 * learned filters. Usable pixels fill one histogram with their own colours and another with their
 * contrast to the four neighbours, both on a grid whose axes wrap around. The model is parsed and
 * checked once from built-in data, then each filter is correlated with its histogram and a bias is
 * added per cell. The scores become probabilities, and the mean and spread around their peak give
 * the cast and its uncertainty.
 */
#include "CastModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/core.hpp>

namespace vxm {

namespace {

constexpr int kCells = kCastBins * kCastBins;

// Bin of a log-chroma value on the wrapped axis.
inline int binOf(float logRatio)
{
    const int i = int(std::lround(logRatio / kCastStep));
    // The remainder of a negative number is negative in C++, so the bin count is added before the
    // second modulo: bin -1 becomes the last bin.
    return ((i % kCastBins) + kCastBins) % kCastBins;
}

inline void count(std::vector<float>& h, const float* rgb, float* weight)
{
    if (!(rgb[0] > 0 && rgb[1] > 0 && rgb[2] > 0))
        return;
    // The row comes from the first channel over the second, the column from the third over the
    // second. Brightness cancels out: (0.2, 0.1, 0.1) and (0.4, 0.2, 0.2) share a cell.
    h[size_t(binOf(std::log(rgb[0] / rgb[1]))) * kCastBins + size_t(binOf(std::log(rgb[2] / rgb[1])))] += 1.0f;
    *weight += 1.0f;
}

void normalise(std::vector<float>& h, float weight)
{
    // An empty histogram stays all zero; the weight keeps the raw count, by which
    // estimateLearnedCast skips it.
    if (weight > 0)
        for (float& v : h)
            v /= weight;
}

uint32_t fnv1a(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Assembled byte by byte, lowest first, so neither the host's byte order nor alignment matters: 1,
// 2, 0, 0 reads as 513.
uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

float readF32(const uint8_t* p)
{
    const uint32_t bits = readU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

#include "CastWeights.inc"

} // namespace

CastHistograms castHistograms(const LinearPicture& p)
{
    CastHistograms out;
    for (auto& h : out.h)
        h.assign(kCells, 0.0f);
    const int w = p.width, hgt = p.height;
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t k = size_t(y) * w + x;
            if (!p.usable[k])
                continue;
            const float* e = &p.rgb[3 * k];
            count(out.h[0], e, &out.weight[0]);
            // Outermost pixels lack a neighbour, so they count only in the colour histogram above.
            if (x == 0 || y == 0 || x == w - 1 || y == hgt - 1)
                continue;
            // One unusable neighbour would distort the average, so the pixel is left out of the
            // contrast histogram.
            if (!p.usable[k - 1] || !p.usable[k + 1] || !p.usable[k - w] || !p.usable[k + w])
                continue;
            // How far the pixel stands out of its four neighbours, by channel.
            float d[3];
            for (int c = 0; c < 3; ++c) {
                const float around = 0.25f
                    * (p.rgb[3 * (k - 1) + c] + p.rgb[3 * (k + 1) + c] + p.rgb[3 * (k - w) + c] + p.rgb[3 * (k + w) + c]);
                d[c] = std::fabs(e[c] - around);
            }
            // At least one channel must stand out by more than 0.004; differences of 0.001, 0.003
            // and 0.002 are ignored. count() also drops a pixel if one difference is zero.
            if (std::max(d[0], std::max(d[1], d[2])) > 0.004f)
                count(out.h[1], d, &out.weight[1]);
        }
    for (int c = 0; c < kCastChannels; ++c)
        normalise(out.h[c], out.weight[c]);
    return out;
}

// Each check makes the next possible: the header must be there before its fields are read, and the
// exact size must hold before the checksum is taken from the end. Values are staged in a local
// array, so a refused file leaves the model as it was.
bool CastModel::load(const uint8_t* data, size_t size, std::string* why)
{
    auto fail = [&](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    constexpr size_t kHeader = 20;
    constexpr size_t kSize = kHeader + sizeof(float) * size_t(kCells) * (kCastChannels + 1) + 4;
    if (!data || size < kHeader)
        return fail("cast model: too short");
    if (std::memcmp(data, "VXCM", 4) != 0)
        return fail("cast model: not a cast model");
    if (readU32(data + 4) != kCastModelVersion)
        return fail("cast model: unknown version");
    if (readU32(data + 8) != uint32_t(kCastBins) || readF32(data + 12) != kCastStep
        || readU32(data + 16) != uint32_t(kCastChannels))
        return fail("cast model: unexpected layout");
    if (size != kSize)
        return fail("cast model: wrong size");
    // The checksum fills the last four bytes and covers everything before them.
    if (fnv1a(data, size - 4) != readU32(data + size - 4))
        return fail("cast model: damaged");
    const uint8_t* p = data + kHeader;
    std::vector<float> values(size_t(kCells) * (kCastChannels + 1));
    for (float& v : values) {
        v = readF32(p);
        p += 4;
        if (!std::isfinite(v))
            return fail("cast model: values out of range");
    }
    // The filters come first, one grid per channel, and the bias is the last grid.
    for (int c = 0; c < kCastChannels; ++c)
        filter[c].assign(values.begin() + size_t(c) * kCells, values.begin() + size_t(c + 1) * kCells);
    bias.assign(values.end() - kCells, values.end());
    return true;
}

const uint8_t* shippedCastModelData(size_t* size)
{
    *size = sizeof kCastWeights;
    return kCastWeights;
}

const CastModel* shippedCastModel(std::string* why)
{
    static std::string reason;
    // Loaded on the first call only, and C++ makes concurrent first callers wait. A failure is
    // remembered too: later calls return null with the same reason and do not retry.
    static const CastModel* model = [] {
        static CastModel m;
        size_t size = 0;
        const uint8_t* data = shippedCastModelData(&size);
        return m.load(data, size, &reason) ? &m : nullptr;
    }();
    if (!model && why)
        *why = reason;
    return model;
}

LearnedCast estimateLearnedCast(const CastModel& model, const CastHistograms& hist)
{
    LearnedCast out;
    if (model.bias.size() != size_t(kCells))
        return out;
    // score[L] = sum over channels and bins x of h[x] * filter[x - L], plus
    // the prior: a correlation, done in the frequency domain.
    cv::Mat score(kCastBins, kCastBins, CV_32F, cv::Scalar(0));
    for (int c = 0; c < kCastChannels; ++c) {
        // Skipping a channel leaves its score at zero; if none contributes, the bias alone
        // decides.
        if (hist.weight[c] <= 0 || hist.h[c].size() != size_t(kCells) || model.filter[c].size() != size_t(kCells))
            continue;
        cv::Mat h(kCastBins, kCastBins, CV_32F, const_cast<float*>(hist.h[c].data()));
        cv::Mat f(kCastBins, kCastBins, CV_32F, const_cast<float*>(model.filter[c].data()));
        cv::Mat hs, fs, prod, corr;
        cv::dft(h, hs);
        cv::dft(f, fs);
        // The last argument conjugates the filter's spectrum, which makes this a correlation
        // instead of a convolution. Its wrap-around matches the wrapped bins, so no padding is
        // needed.
        cv::mulSpectrums(hs, fs, prod, 0, true);
        cv::idft(prod, corr, cv::DFT_SCALE | cv::DFT_REAL_OUTPUT);
        score += corr;
    }
    const float* s = score.ptr<float>();
    std::vector<double> prob(kCells);
    float top = -1e30f;
    int best = 0;
    for (int i = 0; i < kCells; ++i) {
        const float v = s[i] + model.bias[size_t(i)];
        prob[size_t(i)] = v;
        if (v > top) {
            top = v;
            best = i;
        }
    }
    double total = 0;
    // Subtracting the top score makes the largest term exactly 1, so the exponential cannot
    // overflow and the total is at least 1.
    for (double& v : prob)
        total += (v = std::exp(v - top));
    // Mean and spread of the posterior around its peak, unwrapped.
    constexpr int kReach = 12;
    const int bu = best / kCastBins, bv = best % kCastBins;
    double m = 0, su = 0, sv = 0, suu = 0, svv = 0;
    for (int du = -kReach; du <= kReach; ++du)
        for (int dv = -kReach; dv <= kReach; ++dv) {
            // Offsets from the peak stay unwrapped while the cell index wraps, so a peak at the
            // edge of the grid is averaged correctly.
            const int iu = (bu + du + kCastBins) % kCastBins, iv = (bv + dv + kCastBins) % kCastBins;
            const double q = prob[size_t(iu) * kCastBins + iv] / total;
            m += q;
            su += q * du;
            sv += q * dv;
            suu += q * du * du;
            svv += q * dv * dv;
        }
    if (m <= 0)
        return out;
    const double mu = su / m, mv = sv / m;
    auto wrapped = [](double bin) {
        const double half = kCastBins / 2.0;
        while (bin >= half)
            bin -= kCastBins;
        while (bin < -half)
            bin += kCastBins;
        return bin;
    };
    out.u = float(wrapped(bu + mu) * kCastStep);
    out.v = float(wrapped(bv + mv) * kCastStep);
    // Probability outside the peak counts as spread across the whole range.
    const double inside = (suu / m - mu * mu + svv / m - mv * mv) / 2.0;
    // The bin count squared over 12 is the variance of an even spread over the whole axis; with m
    // 0.75, a quarter of it is added.
    const double outside = (1.0 - m) * (kCastBins * kCastBins / 12.0);
    out.spread = float(std::sqrt(std::max(0.0, m * inside + outside)) * kCastStep);
    out.valid = true;
    return out;
}

} // namespace vxm
