#pragma once
// Per-eye jobs: the dark-circle reduction under one eye (a worker job) and
// the radial magnifying warp of a disc around one eye centre, in packed
// 4:2:2, two-plane 4:2:0 and three-plane layouts. Shared rules:
// SfbKernels.h.

#include "SfbFaceRecords.h"
#include "SfbKernels.h"

struct SfbCore;

// Argument of SfbReduceEyeCirclesJob, one per eye.
struct SfbEyeCircleJob {
    int32_t status; // the job writes 0 when it ends
    int32_t eyeIndex; // 0 or 1; not read by the job
    SfbCore* core; // image, allocator, eyeCircleStrength
    int32_t angle; // eye-line angle in degrees
    const GT_IMAGE* mask; // GT_GREY8 under-eye weight, stride = width
    const SfbBox* eyeBox; // image pixels
};

// Lifts the luma under one eye toward a smoothed, brightened copy of
// itself, only where it is darker. Formats GT_PACKED24, GT_YUV444_P3,
// GT_YUYV, GT_UYVY, 0x20000003, GT_YUV422_P3, GT_YUV420_P2, GT_YUV420_P3;
// anything it cannot do (memory, an empty or outside region, a format)
// leaves the image as it was. status is 0 on every ending.
void SfbReduceEyeCirclesJob(void* job);

// The job's lifting curve for the mean level I (0 .. 255).
void SfbEyeCircleToneCurve(int32_t level, uint8_t curve[256]);

// Radius factors in 1/40960 of the eye size, by strength - 1 (256 entries,
// the last never used); arcs {M, O, T} in 4096 per radius, by strength - 1,
// one row per five strengths.
extern const int32_t (&SfbEyeWarpRadiusTable)[256];
extern const int64_t (&SfbEyeWarpArcTable)[256][3];

// The warp's radius (even) for an eye size at strength 1 .. 255.
int32_t SfbEyeWarpRadius(int32_t eyeSize, int32_t strength);

// The eye record the warps read: irisX, irisY (centre) and irisRadius (the
// eye size). The warp window is rows yc - R .. yc + R and columns
// xc - R .. xc + R (packed: one more), xc = (irisX + 1) rounded down to a
// multiple of 4, yc = irisY rounded down to even.
//
// Each warp: 0; -4 when the window does not lie inside the image (nothing
// changed); -3 when a window copy or cache cannot be had (planes warped
// before stay warped, the failing one is untouched); -6 for a format it
// does not serve.
SfbResult SfbEnlargeEyesPacked(SfbAllocator* allocator, GT_IMAGE* image, const SfbEyeMeasure* eye, int32_t strength);
SfbResult SfbEnlargeEyesThreePlane(SfbAllocator* allocator, GT_IMAGE* image, const SfbEyeMeasure* eye,
    int32_t strength);
// GT_YUV420_P2 only; also -4 for radius 0.
SfbResult SfbEnlargeEyesTwoPlane(SfbAllocator* allocator, GT_IMAGE* image, const SfbEyeMeasure* eye,
    int32_t strength);
// One plane; component 0 allocates and fills the two displacement caches
// ((R + 1)^2 entries each, freed by the caller through the allocator; any
// it is given are freed first), later components read them. -6 for
// GT_YUV420_P2's interleaved chroma.
SfbResult SfbEnlargeEyesPlane(int component, SfbAllocator* allocator, GT_IMAGE* image, const SfbEyeMeasure* eye,
    int32_t strength, int32_t** cacheX, int32_t** cacheY);

// Bilinear samplers, positions in 1/4096 of a pixel of the copy.
void SfbWarpSampleYuyv(uint8_t* destination, const uint8_t* copy, int32_t rowBytes, int32_t x, int32_t y,
    int32_t parity);
void SfbWarpSampleUyvy(uint8_t* destination, const uint8_t* copy, int32_t rowBytes, int32_t x, int32_t y,
    int32_t parity);
struct SfbWarpUvSample {
    uint8_t* destination; // the U, V pair written
    const uint8_t* copy; // interleaved chroma rows
    int32_t rowBytes;
    int32_t rows;
    int32_t x; // luma-scale source position
    int32_t y;
};
void SfbWarpSampleUvPair(const SfbWarpUvSample* sample);
