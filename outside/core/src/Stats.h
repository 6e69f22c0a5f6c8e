#pragma once
// Statistics of a small 8-bit red, green, blue image seen through a
// per-channel tone table: the measurements that analysis and the planning
// of a correction share.

#include <cstdint>
#include <vector>

#include "Profile.h"

namespace vxm {

// A per-channel table from 8-bit input to encoded output 0..1.
struct ChannelTables {
    float t[3][256];
    static ChannelTables identity();
};

struct ImageStats {
    int count = 0;
    float lumaMean = 0, lumaStd = 0;
    float lumaP[7] = {}; // 0.5, 1, 5, 50, 95, 99, 99.5 percent
    float minP005 = 0, minP05 = 0; // 0.05 and 0.5 percent of the smallest sample
    float maxP995 = 1, maxP999 = 1; // 99.5 and 99.9 percent of the largest sample
    float chanP[3][2] = {}; // 0.5 and 99.5 percent of each channel
    float clipHigh = 0, clipLow = 0, clipWhite = 0;
    float clipBright = 0; // clipped in a channel with the middle one bright too, not a deep colour
    float key = 0.18f; // log-average linear luminance
    float meanSaturation = 0; // mean of (max - min) of encoded samples
    float meanChroma = 0; // mean of (max - min) / max, brightness aside
    float skinShare = 0, skinLuma = 0; // skin pixels and their mean linear luminance
    float faceLuma = 0; // mean linear luminance inside faces, 0 without faces
};

// Clipping of a small 8-bit red, green, blue image once a white balance's
// linear gains are known: a clipped channel that the gains bring down (a
// cast lifted it) counts less, and not at all once they bring it down a tenth.
struct ClipMeasures {
    float white = 0; // share clipped in every channel
    float partial = 0; // share clipped in one or two, the middle one bright, not white
    // Mean shortfall from the top of unclipped samples next to clipped ones
    // in the same channel (0..1, gains aside): small where highlights roll
    // off smoothly into a clipped area, large where detail runs right up
    // to the clip.
    float edgeDrop = 0;
    // Share of pale samples short of white: the smallest channel 200..249,
    // whether or not another one is clipped.
    float pale = 0;
};

ClipMeasures measureClipping(const uint8_t* rgb, int width, int height, const float gain[3]);

// threads > 1 splits the work between the core's worker threads.
ImageStats measure(const uint8_t* rgb, int width, int height, const ChannelTables& tables,
    const std::vector<FaceBox>* faces = nullptr, int threads = 1);

} // namespace vxm
