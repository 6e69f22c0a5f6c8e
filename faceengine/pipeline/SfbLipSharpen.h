#pragma once
// Lip sharpening: per eligible face an unsharp mask of the lips' luma
// against a box-blurred copy of the mouth, blended in under the lip mask.
// Chroma is kept.

#include <cstdint>

#include "SfbCore.h"

// The unsharp level of a strength: 209 at 1 down to 149 at 255.
inline int32_t SfbLipSharpenLevel(int32_t strength)
{
    return 209 - int32_t(uint32_t(strength) * 60u / 255u);
}

// The blur divisor of a type clamped to 1 .. 3: 96 fine, 48 medium, 32 coarse.
uint32_t SfbLipSharpenDivisor(int32_t type);

// The rows of a grey mask width bytes apart: its own plane when they are,
// else a packed copy in *copy (freed by the caller through allocator).
// Null when the copy cannot be had.
const uint8_t* SfbPackedMaskRows(SfbAllocator* allocator, const GT_IMAGE* mask, uint8_t** copy);

// Clamps the core's sharpening type to 1 .. 3 (stored back). The status:
// 97 without faces, -3 when the landmark list cannot be had, else 0 unless
// the last face that reached its mask failed.
SfbResult SfbLipSharpenPass(SfbCore* core);
