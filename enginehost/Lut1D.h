#pragma once
// Tone curves that act on each channel alone, as 256-entry byte tables
// (entry i = output for input i): the pre-processing exposure, the
// finishing curves, the contrast curve of the output look and per-channel
// offsets.
//
// Shared rules: tables are allocated with std::malloc by the builders and
// released by the caller with std::free. Pixel buffers are interleaved with
// 3 or 4 samples of 8 or 16 bits; a fourth sample is never changed. Samples
// 0, 1, 2 are R, G, B unless a BGR flag says otherwise. Every operation
// works in place and never fails on valid buffers.

#include <cstdint>

#include "VXMParams.h"
#include "VXMRecords.h"

enum LutType {
    LUT_EXPOSURE = 1,
    LUT_CONTRAST = 2,
    LUT_BLACKS = 3,
    LUT_SHADOWS = 4,
    LUT_HIGHLIGHTS = 5,
    LUT_WHITES = 6,
    LUT_GAMMA_KNEE = 7,
    LUT_POSITIVE_CONTRAST = 8,
};

// Full-strength positive-contrast curve.
extern const uint8_t gPositiveContrast[256];

// Curve of the given kind. amount: signed strength, 0 gives the identity,
// |amount| >= 100 the full curve (the positive contrast goes to 200);
// range: 0..100, the shape parameter of the Bezier kinds.
uint8_t* alloc1DLut8(LutType type, int amount, int range);
uint8_t* Alloc1DLut8(int type, int amount, int range);

// Composition of the finishing curves switched on in the record (exposure,
// contrast, shadows, blacks, whites, highlights, positive contrast, in that
// order); the identity when bGroupFinishing is off. The unnamed arguments
// are not used.
uint8_t* allocFinishing1DLut8(const VXMParams* record, int, int, int highlightsRange, int);

// Renders a cubic Bezier curve (coordinates in 0..1) into a table: each
// entry becomes the lowest point of a one-unit stroke over its column on a
// 256 x 256 raster; columns the stroke misses keep their value.
void drawBezierCurve(uint8_t* table, float startX, float startY, float endX, float endY, float c1x, float c1y,
    float c2x, float c2y);

// Applies the finishing curves; nothing happens when all seven values are 0.
// Returns true.
bool applyFinishingCurves(uint8_t* pixels, int stride, int width, int height, bool is16Bit, int, bool hasAlpha,
    int exposure, int contrast, int shadows, int blacks, int whites, int highlights, int positiveContrast);

// Exposure change encoded as e = trunc(-20 * (ev + 1)) for ev >= 0 and
// trunc(-20 * (ev - 1)) for ev < 0, so e = -20 leaves the image unchanged.
bool applyEV(uint8_t* pixels, int stride, int width, int height, bool is16Bit, int, bool hasAlpha, int encodedEV);

// Applies one table per sample 0, 1, 2. 16-bit samples go through the table
// widened to 65536 entries by linear steps between neighbouring entries.
void apply1DLuts(const VexmoorImageTransfer* image, const uint8_t* lutR, const uint8_t* lutG, const uint8_t* lutB);
void Apply1DLuts(uint8_t* pixels, int stride, int width, int height, bool is16Bit, int, bool hasAlpha,
    const uint8_t* lutR, const uint8_t* lutG, const uint8_t* lutB);

// Adds dR, dG, dB to the samples (256 times the offset for 16-bit samples),
// clamped; with bgr the offsets go to samples 2, 1, 0.
void DoDeltaCorrection(const VexmoorImageTransfer* image, int dR, int dG, int dB, bool bgr);
