#pragma once
// Flash shine reduction: each face's skin colour from the middle of the
// face, a skin mask at one eighth of the image, shine marks at one quarter,
// a smooth weight map scaled by the strength with the eyes and the mouth
// left out, and per face a pull of luma toward a darker smoothed map and of
// chroma toward the face's mean skin chroma. Shared rules: SfbKernels.h.

#include <cstdint>

#include "SfbCore.h"

// Gain applied to the smoothed shine: 0 .. 255, 255 from entry 127.
extern const uint8_t kDeflashGainCurve[256];
// Tone compression of the smoothed luma for shine levels up to 183 and
// from 184 to 224.
extern const uint8_t kDeflashLumaCurveLow[256];
extern const uint8_t kDeflashLumaCurveHigh[256];
// Cr spread away from 128 for shine levels up to 199 and from 200 to 224.
extern const uint8_t kDeflashCrCurveLow[256];
extern const uint8_t kDeflashCrCurveHigh[256];

// Weight curve of a strength 0 .. 255: entry i = round(i * s / 4096) with
// s = strength * 4096 / 340 (191 at entry 255 for strength 255).
void SfbDeflashStrengthCurve(int32_t strength, uint8_t curve[256]);

// The stage over core->image and core->faceRegions. 0 (also when no shine
// was found); 97 without faces with two eye boxes or when a face yields no
// skin; -3 when any scratch image cannot be had (the image then unchanged);
// -4 for empty sizes or a face box too small for its chroma; -6 / -8 for
// formats it does not read; callee failures passed on. Writes the skin
// means and shine fields of the records and leaves workImage, analysisGrey
// and deflashWeightMap empty.
SfbResult SfbDeflashStage(SfbCore* core);
