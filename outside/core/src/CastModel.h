#pragma once
// Learned estimate of the light's colour: a scene's pixels and local
// edges are counted in log-chroma histograms, and every candidate light
// is scored by correlating them with learned filters plus a learned
// prior over lights (a cast shifts the histograms, so scoring by
// correlation finds the shift). The filters and the prior are fitted by
// outside/core/tools/fit-cast-model.py into cast-model.bin, which the
// build compiles in (CastWeights.inc).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ColourCast.h"

namespace vxm {

constexpr int kCastBins = 64; // bins a side; the histograms wrap around
constexpr float kCastStep = 1.0f / 32.0f; // log-chroma width of a bin
constexpr int kCastChannels = 2; // pixels, local edges
constexpr uint32_t kCastModelVersion = 1;

// Normalised histograms, channel by channel, bin (u, v) at [u * bins + v]
// with u = log(red / green) and v = log(blue / green).
struct CastHistograms {
    std::vector<float> h[kCastChannels];
    float weight[kCastChannels] = {}; // samples counted
};

CastHistograms castHistograms(const LinearPicture& picture);

struct CastModel {
    std::vector<float> filter[kCastChannels];
    std::vector<float> bias;
    // Reads the shipped layout: magic "VXCM", version, bins, step, channels,
    // the filters and the prior as little-endian floats, and an FNV-1a sum
    // of everything before it. False, with the reason, for anything else.
    bool load(const uint8_t* data, size_t size, std::string* why);
};

// The shipped model, or null (with the reason) when its data is unusable.
const CastModel* shippedCastModel(std::string* why = nullptr);

// The shipped data itself, for checks of the reader.
const uint8_t* shippedCastModelData(size_t* size);

struct LearnedCast {
    bool valid = false;
    float u = 0, v = 0; // the light, log(red / green), log(blue / green)
    float spread = 1; // log-chroma standard deviation of the estimate
};

LearnedCast estimateLearnedCast(const CastModel& model, const CastHistograms& histograms);

} // namespace vxm
