#pragma once
// Skin-toning tone tables: the target curves, the luma factor tables and
// the builders that fill one run's three tables for each toning mode.

#include <cstdint>

// The three tables one toning run fills and applies: entry i is what input
// value i becomes. They belong to the run that builds them.
struct SfbSkinToneTables {
    uint8_t luma[256];
    uint8_t cb[256];
    uint8_t cr[256];
};

// Target curves (0 -> 0, 255 -> 255).
extern const uint8_t kSkinToneLumaMode1[256];
extern const uint8_t kSkinToneLumaMode2[256];
extern const uint8_t kSkinToneNeutralCb[256];
extern const uint8_t kSkinToneNeutralCr[256];
extern const uint8_t kSkinToneLumaMode3[256];
extern const uint8_t kSkinToneCbMode3[256];
extern const uint8_t kSkinToneStrongChroma[256];
extern const uint8_t kSkinToneLumaMode4[256];
extern const uint8_t kSkinToneMildChroma[256];
// The band around the identity that mode 5 keeps to (upper, lower).
extern const uint8_t kSkinToneBandUpper[256];
extern const uint8_t kSkinToneBandLower[256];

// Luma factors in tenths by mean luma / 10 (0..25) of modes 1 and 4.
extern const uint8_t kSkinToneLumaFactorMode1[26];
extern const uint8_t kSkinToneLumaFactorMode4[26];

// table[i] = (w C[i] + (4096 - w) i) / 4096 in 64 bits, truncated toward
// zero, low 8 bits kept; w in 1/4096 (may exceed 4096).
void SfbSkinToneBlend(const uint8_t* curve, int32_t weight, uint8_t* table);

// Fills the tables for mode 1..5 from strength s (1..255), the face's mean
// luma and chroma distance (both x 4096) and the toning colour's Cb, Cr.
// false for another mode: the tables are then the identity.
bool SfbBuildSkinToneTables(int32_t mode, int32_t strength, int64_t meanLuma, int64_t chromaDistance,
    uint8_t colourCb, uint8_t colourCr, SfbSkinToneTables* tables);
