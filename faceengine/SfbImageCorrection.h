#pragma once
// Measurements of the face-steered whole-image correction: black and white
// points of byte samples, the tone targets of the whole image and of a
// face, stretch curves, and per-channel skin gain curves from the skin
// pixels of a face sample in six intensity bands.

#include <cstdint>

#include "SfbRecords.h"

constexpr int kSfbSkinBands = 6;

// The base of the face brightening curve.
extern const uint8_t SfbFaceToneBase[256];
// Expected ratio of red, green and blue to intensity per band, times 1024.
extern const int32_t SfbSkinReferenceRatios[3][kSfbSkinBands];

// Converts a GT_GREY8 or YUV image (planar, two-plane 4:2:0 in either
// chroma order, packed 4:2:2) into a GT_RGB24 or GT_RGBX32 image of the
// same size with the full-range conversion; each pixel takes the chroma
// sample covering it. -4 for other formats, sizes that differ or null.
SfbResult SfbImageToRgb(const GT_IMAGE* source, GT_IMAGE* out);

// Band of an intensity (R + G + B) / 3.
int SfbSkinBandOf(int intensity);

// Black and white points of n bytes: black the first level below which at
// least threshold / 102400 of the bytes lie, at most 50; white the last
// level with at most 98 % of the bytes at or below it, at least 230. -4 for
// null data or outputs or n = 0.
SfbResult SfbToneLevels(const uint8_t* bytes, uint64_t n, int32_t threshold, int32_t* black, int32_t* white);

struct SfbToneTargets {
    uint8_t outer[256]; // the outer source curve (identity)
    uint8_t face[256]; // the face curve
    int32_t levels[4]; // outer low and high, face low and high
};

// Levels of the whole-image and face samples (GT_RGB24, every byte of
// stride x height counts). -4 for an empty sample.
SfbResult SfbComputeToneTargets(const GT_IMAGE* whole, const GT_IMAGE* face, SfbToneTargets* out);

// out[i] = t[source[i]] with t a linear stretch of lo..hi onto 0..255
// (0 below lo, 255 from hi on).
void SfbBuildStretchLut(const uint8_t* source, int32_t lo, int32_t hi, uint8_t* out);

// Per band and channel the skin pixels' ratio of channel to intensity
// (times 1024); bands with too few skin pixels take the reference ratios.
// -6 for a sample that is not GT_RGB24, -4 for a null argument.
SfbResult SfbSkinBandStats(const GT_IMAGE* sample, int32_t ratios[3][kSfbSkinBands]);

// Gain curves (1024 = gain 1) indexed by intensity, linear between the
// band knots, from ratios smoothed so neighbouring bands differ by at most
// 154. ratios is smoothed in place.
void SfbSkinGainCurves(int32_t ratios[3][kSfbSkinBands], int32_t gains[3][256]);
