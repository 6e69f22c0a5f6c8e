#pragma once
// The face engine's constant tables and its rounding shift. Angles in the
// 5-degree tables are entry k for 5k degrees, k = 0 .. 72 (0 to 360).

#include <cstdint>

// 65536 cos(5k deg) and 65536 sin(5k deg): the double product rounded to
// nearest when not negative and truncated toward zero when negative, so
// cos 120 deg is -32767 and cos 240 deg is -32768.
extern const int32_t SfbCos16[73];
extern const int32_t SfbSin16[73];

// 100 cos(5k deg) and 100 sin(5k deg), rounded to nearest; stored one after
// the other.
extern const int32_t SfbCosPercent[73];
extern const int32_t SfbSinPercent[73];

// 65536 sin(k deg) for k = 0 .. 90, rounded to nearest.
extern const int32_t SfbSinDeg16[91];

// Seed of the integer square root: entry i is floor(16 sqrt(i)).
extern const uint8_t SfbIsqrtSeed[256];

// v / 2^s rounded to nearest, halves away from zero (s >= 1).
inline int32_t SfbRoundShift(int32_t v, int s)
{
    return (((v + (v >> 31)) >> (s - 1)) + 1) >> 1;
}

// p / 1024 rounded the same way, for a product with a 10-bit factor.
inline int32_t SfbRoundQ10(int32_t p)
{
    return (((p + (p < 0 ? -1 : 0)) >> 9) + 1) >> 1;
}

// t / 65536 rounded the same way, for a 16.16 value.
inline int32_t SfbRoundQ16(int32_t t)
{
    return (((t + (t < 0 ? -1 : 0)) >> 15) + 1) >> 1;
}
