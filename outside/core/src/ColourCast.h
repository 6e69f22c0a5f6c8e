#pragma once
// Colour-cast estimate of VXM_Calc. The light's colour is estimated in
// linear light from the bright, nearly grey surfaces of the scene, with
// every pixel judged after balancing by the current estimate. A channel
// gain on the whole image (the usual wrong white balance) therefore moves
// the estimate by that gain (up to what it clips) and leaves the trust
// unchanged, so a cast image and its original end up corrected alike.
// A learned estimate (CastModel.h) is a second opinion: a precise
// estimate that it confirms is trusted however unusual its light; others
// only for usual lights.

#include <cstdint>
#include <vector>

namespace vxm {

struct CastEstimate {
    float gain[3] = {1, 1, 1}; // linear gains that neutralise the whole estimate, luminance kept
    float light[2] = {0, 0}; // the light's log(red / green), log(blue / green)
    float magnitude = 0; // log-chroma length of the estimated cast
    float confidence = 0; // 0..1, how far the estimate is to be trusted
    float uncertainty = 0; // log-chroma, the likely error of the estimate
    float usable = 0; // 0..1, chance that the estimate means anything at all
    float support = 0; // share of the picture that is grey once balanced
    float plausibility = 1; // 0..1, how likely a light of that colour is
    float dominant = 0; // share of the balanced picture in one saturated hue band
    // The learned estimate's gains (as gain) and its log-chroma spread; 1 when it has none.
    float learnedGain[3] = {1, 1, 1};
    float learnedSpread = 1;
    // The separate estimates of the light (log-chroma as light): the grey
    // surfaces', grey edge's and the learned one's (as the grey surfaces'
    // when there is none), and how far apart they lie.
    float greyLight[2] = {0, 0}, edgeLight[2] = {0, 0}, learnedLight[2] = {0, 0};
    float disagreement = 1;
};

// The picture at half size in linear light, its encoded range stretched
// to full when a veil or a flattened range greys it. Blocks with a clipped
// sample or too dark to carry colour are marked unusable.
struct LinearPicture {
    int width = 0, height = 0;
    std::vector<float> rgb; // 3 per pixel
    std::vector<uint8_t> usable;
};

LinearPicture linearPicture(const uint8_t* rgb, int width, int height);

// Estimates the cast of an 8-bit red, green, blue picture (interleaved).
CastEstimate estimateCast(const uint8_t* rgb, int width, int height);

// Share (0..1) of a measured cast worth removing: the expected part of
// the real cast given the measurement (magnitude, with its uncertainty),
// when a share `prior` of photographs has a cast of the usual size and
// the rest are balanced. Small casts of unsure measurements count little;
// large casts of sure ones almost in full; slight casts not at all.
float castShare(float magnitude, float uncertainty, float prior);

// The share of photographs expected to have a cast, by tint method
// (0 aggressive, 1 default, 2 conservative); 1 for 3, which trusts any estimate.
float castPrior(int method);

} // namespace vxm
