/*
 * Skin colour is measured inside a face and turned into a grey mask of how skin-like the image is.
 * SfbFaceColourStats drives this: it takes colour statistics from the inner part of the face box,
 * derives colour axes from their covariance and has the mask built from them, or uses built-in
 * values when there is no face. The mask goes to the core's analysisGrey image, which must already
 * be allocated because its size sets the sampling grid. SfbResampleRegion stands apart and makes
 * nearest-sample copies of a rectangle at another size.
 */
#include "SfbSkinLikelihood.h"

#include <cstring>

#include "SfbColourStatistics.h"
#include "SfbCore.h"
#include "SfbFaceRecords.h"

// Maps a linear score of 0..255 to the mask value before the region shift. It never falls as the
// score rises and holds middle scores down: 128 becomes 41, and 255 stays 255. The lowest entry is
// 1, so a scored pixel in region 0 is never zero.
const uint8_t kSkinLikelihoodCurve[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 6, 6,
    6, 6, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 11, 11, 11, 12,
    12, 12, 13, 13, 14, 14, 14, 15, 15, 15, 16, 16, 17, 17, 17, 18,
    18, 19, 19, 20, 21, 22, 22, 23, 24, 24, 25, 26, 27, 27, 28, 29,
    30, 30, 31, 32, 32, 33, 34, 35, 35, 36, 37, 37, 38, 39, 40, 40,
    41, 42, 43, 44, 46, 47, 48, 49, 50, 51, 53, 54, 55, 56, 57, 58,
    60, 61, 62, 63, 64, 65, 66, 68, 69, 70, 71, 72, 73, 75, 76, 77,
    78, 80, 82, 83, 85, 87, 89, 90, 92, 94, 96, 98, 99, 101, 103, 105,
    107, 108, 110, 112, 114, 115, 117, 119, 121, 123, 124, 126, 128, 130, 131, 133,
    135, 137, 140, 142, 144, 146, 149, 151, 153, 155, 158, 160, 162, 164, 167, 169,
    171, 174, 176, 179, 182, 184, 187, 189, 192, 195, 197, 200, 203, 205, 208, 210,
    213, 216, 219, 222, 225, 228, 231, 231, 233, 235, 237, 239, 242, 244, 246, 248,
    250, 251, 252, 253, 253, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

namespace {

// Looks at plane 0 alone; for planar formats the caller must have set the chroma planes too.
bool usable(const GT_IMAGE* image)
{
    return image && image->width && image->height && image->planes[0].plane;
}

// Source samples per destination sample in 16.16 fixed point, so 300 onto 200 gives 98304, or 1.5.
// Rounding down keeps the last position inside the span. A size of 0 gives step 0, and the copy
// loops then do not run.
uint32_t step16(int32_t span, uint32_t size)
{
    return size ? uint32_t((int64_t(span) << 26) / (int64_t(size) << 10)) : 0;
}

// Nearest copy of one plane: bytes per sample bpp, source start (x0, y0) in samples.
void copyPlane(const GT_PLANE& src, int32_t x0, int32_t y0, int bpp, GT_PLANE& dst, uint32_t width,
    uint32_t height, uint32_t sx, uint32_t sy, uint32_t phase = 0)
{
    uint32_t ry = 0;
    for (uint32_t j = 0; j < height; ++j, ry += sy) {
        const uint8_t* in = src.plane + int64_t(y0 + int32_t(ry >> 16)) * src.stride;
        uint8_t* out = dst.plane + int64_t(j) * dst.stride;
        // The phase shifts the first read by a fraction of a sample; 32768 is half a sample.
        uint32_t rx = phase;
        for (uint32_t i = 0; i < width; ++i, rx += sx) {
            const uint8_t* s = in + int64_t(x0 + int32_t(rx >> 16)) * bpp;
            for (int b = 0; b < bpp; ++b)
                out[i * bpp + b] = s[b];
        }
    }
}

// Visits every luma sample of the box with the chroma that belongs to it;
// false for a format the statistics do not read.
template <typename Visit>
bool visitSamples(const GT_IMAGE* image, int32_t bx, int32_t by, int32_t bw, int32_t bh, Visit visit)
{
    const GT_PLANE* p = image->planes;
    switch (image->format) {
    case 0x20000001u:
    case 0x20000002u: {
        const bool uyvy = image->format == 0x20000002u;
        for (int32_t y = by; y < by + bh; ++y) {
            const uint8_t* row = p[0].plane + int64_t(y) * p[0].stride;
            for (int32_t x = bx; x < bx + bw; ++x) {
                // Two pixels share a four-byte group, so x is made even before it becomes a byte
                // offset. For x = 5 the group starts at byte 8, and its second luma is taken.
                const uint8_t* g = row + int64_t(x & ~1) * 2;
                const int Y = uyvy ? g[1 + 2 * (x & 1)] : g[2 * (x & 1)];
                visit(Y, uyvy ? g[0] : g[1], uyvy ? g[2] : g[3]);
            }
        }
        return true;
    }
    case GT_YUV444_P3:
    case GT_YUV422_P3:
    case GT_YUV420_P3: {
        // Shifts from luma to chroma coordinates: 4:4:4 has none, 4:2:2 halves x, and 4:2:0 halves
        // both. A shared chroma sample is visited once per luma sample and so counts that many
        // times in the statistics.
        const int cx = image->format == GT_YUV444_P3 ? 0 : 1;
        const int cy = image->format == GT_YUV420_P3 ? 1 : 0;
        for (int32_t y = by; y < by + bh; ++y) {
            const uint8_t* Y = p[0].plane + int64_t(y) * p[0].stride;
            const uint8_t* U = p[1].plane + int64_t(y >> cy) * p[1].stride;
            const uint8_t* V = p[2].plane + int64_t(y >> cy) * p[2].stride;
            for (int32_t x = bx; x < bx + bw; ++x)
                visit(Y[x], U[x >> cx], V[x >> cx]);
        }
        return true;
    }
    case GT_YUV420_P2:
        for (int32_t y = by; y < by + bh; ++y) {
            const uint8_t* Y = p[0].plane + int64_t(y) * p[0].stride;
            const uint8_t* C = p[1].plane + int64_t(y >> 1) * p[1].stride;
            // Chroma bytes are interleaved, so a pair starts at the even x: columns 4 and 5 both
            // read bytes 4 and 5.
            for (int32_t x = bx; x < bx + bw; ++x)
                visit(Y[x], C[x & ~1], C[(x & ~1) + 1]);
        }
        return true;
    default:
        return false;
    }
}

// Must list the same formats as visitSamples. Callers test this first and ignore that function's
// return value, and sampleAt treats any format it does not name as planar.
bool readsStatistics(uint32_t format)
{
    switch (format) {
    case 0x20000001u: case 0x20000002u: case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P3: case GT_YUV420_P2:
        return true;
    default:
        return false;
    }
}

// Colour at sample (x, y) of a statistics format, luma of the first pixel
// of a packed pair.
void sampleAt(const GT_IMAGE* image, uint32_t x, uint32_t y, int* Y, int* Cb, int* Cr)
{
    const GT_PLANE* p = image->planes;
    switch (image->format) {
    case 0x20000001u:
    case 0x20000002u: {
        const uint8_t* g = p[0].plane + int64_t(y) * p[0].stride + int64_t(x & ~1u) * 2;
        const bool uyvy = image->format == 0x20000002u;
        *Y = uyvy ? g[1] : g[0];
        *Cb = uyvy ? g[0] : g[1];
        *Cr = uyvy ? g[2] : g[3];
        return;
    }
    case GT_YUV420_P2: {
        const uint8_t* c = p[1].plane + int64_t(y >> 1) * p[1].stride + (x & ~1u);
        *Y = p[0].plane[int64_t(y) * p[0].stride + x];
        *Cb = c[0];
        *Cr = c[1];
        return;
    }
    default: {
        const uint32_t cx = image->format == GT_YUV444_P3 ? x : x >> 1;
        const uint32_t cy = image->format == GT_YUV420_P3 ? y >> 1 : y;
        *Y = p[0].plane[int64_t(y) * p[0].stride + x];
        *Cb = p[1].plane[int64_t(cy) * p[1].stride + cx];
        *Cr = p[2].plane[int64_t(cy) * p[2].stride + cx];
    }
    }
}

// Sorts a chroma pair into region 0, 1 or 2 by testing it against three straight lines per region,
// cross-multiplied to avoid division. Region 0 is tested first and 2 is what remains. The result
// is used as a right shift, so a higher region means a weaker mask value. With set A, Cb 114 and
// Cr 147 pass all three tests of region 0.
int regionOf(int Cb, int Cr, bool setA)
{
    if (setA) {
        if (38 * (Cb - 138) > -59 * (Cr - 123) && 73 * (Cb - 138) < -22 * (Cr - 161)
            && 37 * (Cr - 161) < 35 * Cb - 2765)
            return 0;
        if (33 * (Cb - 138) > -69 * (Cr - 123) && 83 * (Cb - 138) < -17 * (Cr - 156)
            && 52 * (Cr - 156) < 50 * Cb - 3450)
            return 1;
        return 2;
    }
    if (38 * (Cb - 133) > -64 * (Cr - 128) && 73 * (Cb - 133) < -22 * (Cr - 166)
        && 42 * (Cr - 166) < 35 * Cb - 2415)
        return 0;
    if (43 * (Cb - 133) > -74 * (Cr - 128) && 83 * (Cb - 133) < -27 * (Cr - 171)
        && 47 * (Cr - 171) < 40 * Cb - 2360)
        return 1;
    return 2;
}

int32_t roundQ10(int64_t v) { return int32_t(SfbRoundShift64(v, 10)); }

} // namespace

SfbResult SfbResampleRegion(const SfbImageView* view, const SfbBox* rect, GT_IMAGE* destination)
{
    if (!view || !rect || !destination || !usable(&view->image))
        return SFB_ERR_INVALID_ARGUMENT;
    const GT_IMAGE& src = view->image;
    const uint32_t format = src.format;
    switch (format) {
    case GT_GREY8: case 0x10000001u: case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P3:
    case GT_YUV420_P2: case 0x30100002u: case 0x20000001u: case 0x20000002u: case 0x20000003u:
        break;
    default:
        return SFB_ERR_UNSUPPORTED;
    }
    // The rectangle is given in the coordinates of the frame in which the view starts at its
    // origin, so the origin is subtracted to index the view's own planes.
    const int32_t x0 = rect->x - view->originX, y0 = rect->y - view->originY;
    // The rectangle must lie wholly inside the view, as nothing is clamped here. The sums are
    // 64-bit so that a large width cannot wrap past the test.
    if (destination->format != format || rect->width < 1 || rect->height < 1 || x0 < 0 || y0 < 0
        || int64_t(x0) + rect->width > int64_t(src.width) || int64_t(y0) + rect->height > int64_t(src.height)
        || !destination->planes[0].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t dw = destination->width, dh = destination->height;
    const uint32_t sx = step16(rect->width, dw), sy = step16(rect->height, dh);
    GT_PLANE* dp = destination->planes;
    const GT_PLANE* sp = src.planes;
    switch (format) {
    case GT_GREY8:
        copyPlane(sp[0], x0, y0, 1, dp[0], dw, dh, sx, sy);
        break;
    case 0x10000001u:
        copyPlane(sp[0], x0, y0, 3, dp[0], dw, dh, sx, sy);
        break;
    case GT_YUV444_P3:
        for (int k = 0; k < 3; ++k)
            copyPlane(sp[k], x0, y0, 1, dp[k], dw, dh, sx, sy);
        break;
    case GT_YUV422_P3:
        copyPlane(sp[0], x0, y0, 1, dp[0], dw, dh, sx, sy);
        // Source and destination chroma are both half as wide as luma, so the luma step fits
        // unchanged. An odd rectangle start begins half a chroma sample in.
        for (int k = 1; k < 3; ++k)
            copyPlane(sp[k], x0 / 2, y0, 1, dp[k], dw / 2, dh, sx, sy, (rect->x & 1) ? 32768u : 0u);
        break;
    case GT_YUV420_P3:
        // The helper gets the view and the unshifted rectangle, not x0 and y0.
        SfbResampleThreePlane(view, rect, destination);
        break;
    case GT_YUV420_P2:
    case 0x30100002u:
        SfbResampleTwoPlane(view, rect, destination);
        break;
    default: { // packed 4:2:2, chroma bytes copied in place
        // Byte offset of the first luma in a group; the second lies two bytes further, and chroma
        // fills the other two.
        const int luma = format == 0x20000002u ? 1 : 0;
        uint32_t ry = 0;
        for (uint32_t j = 0; j < dh; ++j, ry += sy) {
            const uint8_t* in = sp[0].plane + int64_t(y0 + int32_t(ry >> 16)) * sp[0].stride + int64_t(x0) * 2;
            uint8_t* out = dp[0].plane + int64_t(j) * dp[0].stride;
            uint32_t r0 = 0, r1 = sx, rg = 0;
            // Luma is picked per pixel and chroma per group, hence the separate positions. At a
            // step of 2, destination group 1 takes luma from pixels 4 and 6 and chroma from source
            // group 2, which starts at pixel 4. Whole pairs are written, so an odd last
            // destination column keeps its content.
            for (uint32_t g = 0; g < dw / 2; ++g, r0 += 2 * sx, r1 += 2 * sx, rg += sx) {
                const uint8_t* group = in + int64_t(rg >> 16) * 4;
                out[4 * g + luma] = in[int64_t(r0 >> 16) * 2 + luma];
                out[4 * g + luma + 2] = in[int64_t(r1 >> 16) * 2 + luma];
                out[4 * g + 1 - luma] = group[1 - luma];
                out[4 * g + 3 - luma] = group[3 - luma];
            }
        }
    }
    }
    return SFB_OK;
}

SfbResult SfbRegionColourStats(const GT_IMAGE* image, const SfbBox* box, int32_t mean[3], int32_t covariance[9])
{
    if (!usable(image) || !box || !mean || !covariance)
        return SFB_ERR_INVALID_ARGUMENT;
    if (!readsStatistics(image->format))
        return SFB_ERR_UNSUPPORTED;
    if (box->x < 0 || box->y < 0 || box->width < 1 || box->height < 1
        || int64_t(box->x) + box->width > int64_t(image->width)
        || int64_t(box->y) + box->height > int64_t(image->height))
        return SFB_ERR_INVALID_ARGUMENT;
    // Cleared before sampling, so a box without a usable sample returns SFB_NOTHING_TO_DO with
    // zeros in both arrays. The argument errors above leave them untouched.
    std::memset(mean, 0, 3 * sizeof(int32_t));
    std::memset(covariance, 0, 9 * sizeof(int32_t));
    int64_t n = 0, s[3] = {}, ss[3][3] = {};
    visitSamples(image, box->x, box->y, box->width, box->height, [&](int Y, int Cb, int Cr) {
        // Drops nearly grey samples, which would pull the mean towards neutral: Cb 128 with Cr 130
        // is skipped, while 114 with 147 is kept. From Cb 169 up, the Cr range alone decides. The
        // count n covers kept samples only, so it may be smaller than the box.
        if (Cb < 169 ? (Cb >= 119 && Cb <= 137 && Cr >= 119 && Cr <= 137) : (Cr >= 104 && Cr <= 152))
            return;
        const int v[3] = { Y, Cb, Cr };
        ++n;
        for (int a = 0; a < 3; ++a) {
            s[a] += v[a];
            for (int b = a; b < 3; ++b)
                ss[a][b] += v[a] * v[b];
        }
    });
    if (n == 0)
        return SFB_NOTHING_TO_DO;
    for (int a = 0; a < 3; ++a)
        mean[a] = int32_t(uint64_t(s[a]) / uint64_t(n));
    // Covariance is (n * sum(ab) - sum(a) * sum(b)) / n^2, taken from the raw sums so that the
    // rounded-down means add no error. Luma 100 and 110 give (2 * 22100 - 210 * 210) / 4 = 25. On
    // boxes of many millions of samples these products can outgrow 64 bits.
    const __int128 n2 = __int128(n) * n;
    for (int a = 0; a < 3; ++a) {
        for (int b = a; b < 3; ++b) {
            const __int128 c = (__int128(n) * ss[a][b] - __int128(s[a]) * s[b]) / n2;
            // Only the upper triangle was summed; the matrix is symmetric, so the other half is
            // mirrored.
            covariance[3 * a + b] = covariance[3 * b + a] = int32_t(c);
        }
    }
    return SFB_OK;
}

// Works in two passes: the first finds the largest colour distance in the whole image, the second
// scores one image sample per mask pixel against it. The scores are therefore relative to this
// image and cannot be compared between images.
SfbResult SfbBuildSkinLikelihoodMask(SfbCore* core, const GT_IMAGE* image, const int32_t mean[3],
    const int32_t axes[9], int64_t chromaOffset)
{
    if (!core || !usable(image) || !mean || !axes)
        return SFB_ERR_INVALID_ARGUMENT;
    if (!readsStatistics(image->format))
        return SFB_ERR_UNSUPPORTED;
    GT_IMAGE& mask = core->analysisGrey;
    if (mask.format != GT_GREY8 || !usable(&mask))
        return SFB_ERR_INVALID_ARGUMENT;
    // The axes are columns of a row-major 3x3 matrix; the third column is not used.
    const int32_t a0[3] = { axes[0], axes[3], axes[6] }, a1[3] = { axes[1], axes[4], axes[7] };
    const int32_t m0 = a0[0] * mean[0] + a0[1] * mean[1] + a0[2] * mean[2];
    const int32_t m1 = a1[0] * mean[0] + a1[1] * mean[1] + a1[2] * mean[2];
    // Distance from the mean colour as the sum of the absolute projections on both axes. With the
    // built-in values, luma 100 instead of 130 at equal chroma gives 96 * 30 = 2880.
    auto distance = [&](int Y, int Cb, int Cr) {
        const int32_t q0 = a0[0] * Y + a0[1] * Cb + a0[2] * Cr - m0;
        const int32_t q1 = a1[0] * Y + a1[1] * Cb + a1[2] * Cr - m1;
        return (q0 < 0 ? -q0 : q0) + (q1 < 0 ? -q1 : q1);
    };
    int32_t D = 0;
    visitSamples(image, 0, 0, int32_t(image->width), int32_t(image->height), [&](int Y, int Cb, int Cr) {
        const int32_t d = distance(Y, Cb, Cr);
        if (d > D)
            D = d;
    });
    // No sample differs from the mean along the two axes. Stopping here avoids a division by zero
    // below and leaves the mask unwritten.
    if (D == 0)
        return SFB_NOTHING_TO_DO;
    // Luma below which a pixel counts as dark. It follows the mean, so a dark face is not faded
    // out as a whole: mean 100 gives 60, mean 130 gives 80.
    const int32_t T = mean[0] < 80 ? 40 : (mean[0] < 120 ? 60 : 80);
    // The limit is 1999.5 * 4096, so squared chroma distances from neutral up to 1999 select set
    // A.
    const bool setA = chromaOffset < 8189952;
    const uint32_t mw = mask.width, mh = mask.height;
    // Mask to image steps in 16.16. The 32-bit products need image sides below 65536.
    const uint32_t rowStep = (image->height * 65536u) / mh, colStep = (image->width * 65536u) / mw;
    for (uint32_t v = 0; v < mh; ++v) {
        const uint32_t y = (v * rowStep) >> 16;
        uint8_t* out = mask.planes[0].plane + int64_t(v) * mask.planes[0].stride;
        for (uint32_t u = 0; u < mw; ++u) {
            int Y, Cb, Cr;
            sampleAt(image, (u * colStep) >> 16, y, &Y, &Cb, &Cr);
            const int32_t d = distance(Y, Cb, Cr);
            // The farthest colours get no score, and their mask bytes keep what they held before
            // the call.
            if (d >= D)
                continue;
            // Closeness in 12-bit fixed point: 4096 at the mean colour, at least 1 here because d
            // is below D.
            int32_t s = 4096 - int32_t((int64_t(d) * 4096) / D);
            // Dark pixels fade with the cube of Y / T: at half the threshold r is 2048 and s drops
            // to an eighth.
            if (Y < T) {
                const int32_t r = (Y * 4096) / T;
                s = ((((r * r) >> 12) * r) >> 12) * s >> 12;
            }
            // Rounds 0..4096 to 0..255. A distance of half D gives s = 2048, score 128 and curve
            // value 41, which the region shift turns into 41, 20 or 10.
            const int score = ((s * 255 >> 11) + 1) >> 1;
            out[u] = uint8_t(kSkinLikelihoodCurve[score] >> regionOf(Cb, Cr, setA));
        }
    }
    return SFB_OK;
}

SfbResult SfbFaceColourStats(SfbCore* core, const SfbFaceRegions* face, int64_t* meanLuma, int64_t* chromaDistance)
{
    if (!core || !meanLuma || !chromaDistance)
        return SFB_ERR_INVALID_ARGUMENT;
    int32_t mean[3] = { 130, 114, 147 };
    int32_t axes[9] = { -96, 0, 127, 64, 6, 0, 3, 127, 0 };
    if (face) {
        const GT_IMAGE& work = core->workImage;
        if (core->workWidth <= 0 || core->workHeight <= 0)
            return SFB_ERR_INVALID_ARGUMENT;
        const SfbBox& fb = face->coreFace.faceBox;
        // The face box is in the work frame while the samples come from the work image, so it is
        // scaled by 10-bit factors: an image 1280 wide over a work width of 640 gives 2048.
        const uint32_t sx = (work.width * 1024u) / uint32_t(core->workWidth);
        const uint32_t sy = (work.height * 1024u) / uint32_t(core->workHeight);
        const int32_t W = roundQ10(int64_t(sx) * fb.width), H = roundQ10(int64_t(sy) * fb.height);
        // A sixth is cut off at the left and right and a tenth at the top and bottom, which keeps
        // the box edges out of the statistics. A face of 120 by 120 leaves 80 by 96.
        int32_t x0 = roundQ10(int64_t(sx) * fb.x) + W / 6, y0 = roundQ10(int64_t(sy) * fb.y) + H / 10;
        x0 = x0 < 0 ? 0 : x0;
        y0 = y0 < 0 ? 0 : y0;
        int32_t bw = int32_t(work.width) - x0, bh = int32_t(work.height) - y0;
        bw = bw < W - 2 * (W / 6) ? bw : W - 2 * (W / 6);
        bh = bh < H - 2 * (H / 10) ? bh : H - 2 * (H / 10);
        // Even sides line the box up with chroma shared by two pixels or rows.
        const SfbBox box = { x0 & ~1, y0 & ~1, bw & ~1, bh & ~1 };
        int32_t covariance[9];
        const SfbResult r = SfbRegionColourStats(&work, &box, mean, covariance);
        // With no usable sample in the face, the call ends here without setting the outputs or
        // touching the mask.
        if (r != SFB_OK)
            return r;
        *meanLuma = int64_t(mean[0]) * 4096;
        *chromaDistance = (int64_t(mean[1] - 128) * (mean[1] - 128) + int64_t(mean[2] - 128) * (mean[2] - 128)) * 4096;
        int64_t in[9], vectors[9], values[3];
        for (int i = 0; i < 9; ++i)
            in[i] = int64_t(covariance[i]) * 4096;
        // Covariances go in with 12 fraction bits. The mask depends on the ratio d / D, so a scale
        // common to the axes cancels out apart from rounding, and the shift below just keeps the
        // projections small enough for 32 bits.
        SfbSymmetricEigen3(in, vectors, values, 12);
        for (int i = 0; i < 9; ++i)
            axes[i] = int32_t(vectors[i] >> 5);
    } else {
        *meanLuma = 130 * 4096;
        *chromaDistance = 557 * 4096;
    }
    // Both outputs are set by now, so they hold even if the mask step returns an error or
    // SFB_NOTHING_TO_DO.
    return SfbBuildSkinLikelihoodMask(core, &core->workImage, mean, axes, *chromaDistance);
}
