#pragma once
// Colour effects: a whole image's pixels run through YUV -> RGB -> YUV with
// byte curves on each component, or (effect 11) a chroma remap onto one
// axis. The image is changed in place in bands of 100 rows on four threads.

#include <cstdint>

#include "SfbImage.h"
#include "SfbRecords.h"

struct SfbCore;

constexpr uint32_t kSfbColourEffectCount = 12;
constexpr uint32_t kSfbColourEffectNone = 1; // returns 97
constexpr uint32_t kSfbColourEffectChromaRemap = 11;
constexpr int32_t kSfbColourEffectBandRows = 100;

// The curve bank, every curve non-decreasing; curve 0 is the identity.
extern const uint8_t SfbEffectCurves[26][256];
// New U and new V, both indexed by U * 256 + V.
extern const uint8_t SfbEffectChromaMap[2][65536];

// One band's task record.
struct SfbColourEffectTask {
    int32_t result;
    int32_t firstRow;
    int32_t endRow; // exclusive
    const GT_IMAGE* image;
    uint32_t effect;
    const uint8_t* red;
    const uint8_t* green;
    const uint8_t* blue;
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    const uint8_t* mapU; // effect 11 only
    const uint8_t* mapV;
};

// Fills a task's curves and maps for an effect other than 1 (0..11).
void SfbColourEffectSetCurves(SfbColourEffectTask* task, uint32_t effect);
// Band tasks: the planar and two-plane formats, and packed 4:2:2.
void SfbColourEffectBandPlanar(void* task);
void SfbColourEffectBandPacked(void* task);

// Applies the effect in place: 0; 97 for effect 1; -4 for a null core or an
// effect above 11; -7 for a format without a band task; the failures of
// the run's preparation and of the pool unchanged. Pixels are unchanged on
// every failure.
SfbResult SfbCoreApplyColourEffect(SfbCore* core, GT_IMAGE* image, uint32_t effect);
