#pragma once
// The face stages' kernels: geometry, rotated patches, curves, colour
// statistics, box blur, histograms, components and blends.
//
// Rules that hold for every kernel declared in the headers included here:
// - Ownership: the caller owns every image, record and buffer it passes.
//   A kernel that allocates does so through the allocator it is given (or
//   the core's); scratch memory goes back before the kernel returns, on
//   every path. A buffer a kernel hands out (a patch, a rotated mask, a
//   component's lists) belongs to the caller, who frees it through the same
//   allocator.
// - Formats: GT_IMAGE codes of SfbRecords.h; each kernel lists the codes it
//   reads. Grey scratch maps are GT_GREY8 with stride = width. Width and
//   height are unsigned in GT_IMAGE: kernels take them as signed 32-bit
//   values once, at entry, so that negative coordinates compare correctly.
// - Results: SfbResult codes. 0 success, 97 nothing to do, -3 an
//   allocation was refused, -4 a null pointer, an empty box or a box outside
//   the image, -6 a format the kernel does not read. Outputs are left as
//   they were on failure unless a kernel says otherwise.
// - Arithmetic: integers only. 16.16 values have 65536 = 1.0, 10-bit
//   factors 1024 = 1.0, colour axes 128 = 1.0. Division truncates toward
//   zero; round(v / 2^k) rounds halves away from zero (SfbRoundShift,
//   SfbRoundQ10, SfbRoundQ16). Angles are whole degrees with y pointing down
//   (0 toward +x, 90 toward +y); rotations use the 5-degree tables at entry
//   ((362 - angle) mod 360) / 5.
// - Threads: plain functions on the caller's thread; no state is kept.

#include <cstdint>

#include "SfbAllocator.h"
#include "SfbImage.h"
#include "SfbRecords.h"
#include "SfbTables.h"

struct SfbPoint {
    int32_t x;
    int32_t y;
};

// Entry of the 5-degree tables for a rotation by -angle.
inline int SfbAngleIndex(int32_t angle)
{
    // Reduced first: any angle, INT32_MIN included, maps into 0 .. 71.
    const int32_t reduced = angle % 360;
    return ((362 - reduced) % 360 + 360) % 360 / 5;
}

// round(v / 2^k) for 64-bit values, halves away from zero.
inline int64_t SfbRoundShift64(int64_t v, int k)
{
    return (((v + (v < 0 ? -1 : 0)) >> (k - 1)) + 1) >> 1;
}
