#pragma once
// The analysis profile of VXM_Calc. It starts with the public header; the
// rest is the core's own and only read by the core.

#include <cstdint>
#include <vector>

#include "VexmoorCore.h"

namespace vxm {

struct FaceBox {
    float x, y, w, h; // 0..1 of the analysed image
    float eyes[2][4]; // left and right eye boxes, 0..1, w = 0 when not found
    int confidence;
    int eyesConfidence;
};

struct Profile {
    VXMProfileHeader header {0, 0};
    uint32_t magic = kMagic;
    static constexpr uint32_t kMagic = 0x56584D50; // "VXMP"

    uint32_t features = 0;
    int iso = -1;
    int sourceWidth = 0, sourceHeight = 0; // the image given to VXM_Calc
    int analysedWidth = 0, analysedHeight = 0; // the copy that was measured
    bool source16 = false;

    // Small encoded red, green, blue copy (interleaved, 8 bits) for planning corrections.
    int thumbWidth = 0, thumbHeight = 0;
    std::vector<uint8_t> thumb;

    // Tone.
    float lumaPercentile[7] = {}; // 0.5, 1, 5, 50, 95, 99, 99.5 percent of encoded luma
    float blackPoint = 0; // encoded, low percentile of the smallest sample
    float whitePoint = 1; // encoded, high percentile of the largest sample
    float clipLow = 0, clipHigh = 0; // share of pixels at the ends
    float clipWhite = 0; // share of pixels clipped in every channel
    float clipBright = 0; // share clipped in a channel with the middle one bright too (not deep colours)
    float key = 0.18f; // log-average linear luminance
    float meanSaturation = 0;

    // Colour cast: linear gains that would take it to a slightly warm white,
    // and how far to trust it (see ColourCast.h).
    float castGain[3] = {1, 1, 1};
    float castMagnitude = 0; // log-chroma distance of the cast
    float castConfidence = 0; // 0..1, how likely a light of that colour is
    float castUncertainty = 0; // log-chroma, likely error of the estimate
    float castUsable = 0; // 0..1, chance that the estimate means anything
    float dominantColour = 0; // 0..1, how much one saturated hue rules the scene
    float castLearnedGain[3] = {1, 1, 1}; // the learned estimate's gains
    float castLearnedSpread = 1; // log-chroma spread of the learned estimate

    // Noise: standard deviation in 8-bit levels at the source resolution.
    bool noiseMeasured = false;
    float noiseSigma = 0;
    float noiseChroma = 0;

    float skinShare = 0;
    float skinLuma = 0; // mean linear luminance of skin pixels, 0 when none

    std::vector<FaceBox> faces;
    std::vector<VXM_FAE_FACE_RECT> faceRects; // in analysed-image pixels

    float cartoon[90] = {};
    float cartoonThreshold = 0.5f;
    float cartoonValue = 0;
    int monolith = 0;
};

Profile* profileFromHandle(void* handle);

} // namespace vxm
