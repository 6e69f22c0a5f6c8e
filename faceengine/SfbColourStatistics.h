#pragma once
// Colour statistics of a box of the core's workImage: mean and covariance
// in Y Cb Cr, the eigen-decomposition of a symmetric 3 x 3 matrix, and the
// percentile of the colours' projections on one eigen axis.
// Shared rules: SfbKernels.h.
//
// Means are 128 x the mean sample; covariance entries 128 x the covariance
// (row-major YY, YCb, YCr, CbY, CbCb, CbCr, CrY, CrCb, CrCr). Formats read:
// GT_YUV420_P2, the packed 4:2:2 codes 0x20000001 .. 0x20000003,
// GT_PACKED24, GT_YUV444_P3, GT_YUV422_P3 and GT_YUV420_P3.

#include "SfbKernels.h"

struct SfbCore;

// 0; -4 for a null argument or a box outside workImage; -6 for another
// format. Sums are 64-bit, so large boxes do not overflow.
SfbResult SfbRegionColourCovariance(const SfbCore* core, const SfbBox* box, int32_t covariance[9], int32_t mean[3]);

// Eigenvectors (column k for value k, shift fraction bits) and ascending
// eigenvalues of the symmetric matrix in. Each eigenvalue takes at most 30
// QL sweeps; the values of the last sweep are kept.
void SfbSymmetricEigen3(const int64_t in[9], int64_t vectors[9], int64_t values[3], int shift);

// The bound along axis k (0 or 1) of axes (128 = 1.0, axis k is entries k,
// k + 3, k + 6) below which 99.8, 94.7 or 92.2 per cent of the box's
// projections lie, for skinCoverageMode 0, 1 or 2; 0 when every projection
// is the same. 0; -3; -4; -6 (formats above except 0x20000003 and
// GT_PACKED24).
SfbResult SfbColourAxisPercentile(const SfbCore* core, const SfbBox* box, int32_t* bound, const int32_t axes[9],
    const int32_t mean[3], int k);
