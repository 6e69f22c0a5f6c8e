/*
 * Turns pixel samples into the tables for a tone and skin-colour correction; it allocates nothing
 * and writes only to buffers the caller passes in. One path measures black and white points from
 * byte histograms, derives a face curve and four levels from them, and composes stretch curves on
 * top of a source curve. The other sorts near-neutral pixels into six intensity bands, measures
 * channel ratios there and turns those into gain curves against reference ratios. Band statistics
 * must run before the gain curves, which read and then overwrite the same ratio array. The two
 * constant tables are the only data the functions share.
 */
#include "SfbImageCorrection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

const uint8_t SfbFaceToneBase[256] = {
    0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 35,
    36, 37, 38, 39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 50, 51, 52,
    54, 55, 56, 57, 58, 59, 60, 61, 62, 64, 65, 66, 67, 68, 69, 70,
    71, 73, 74, 75, 76, 77, 78, 79, 80, 81, 83, 84, 85, 86, 87, 88,
    89, 90, 91, 93, 94, 95, 96, 97, 98, 99, 100, 102, 103, 104, 105, 106,
    107, 108, 109, 110, 112, 113, 114, 115, 116, 117, 118, 119, 120, 122, 123, 124,
    125, 126, 127, 128, 129, 131, 132, 133, 134, 135, 136, 137, 138, 139, 141, 142,
    143, 144, 145, 146, 147, 148, 149, 149, 150, 151, 152, 153, 154, 155, 156, 156,
    157, 158, 159, 160, 161, 162, 163, 163, 164, 165, 166, 167, 168, 169, 170, 171,
    171, 172, 173, 174, 175, 176, 177, 178, 178, 179, 180, 181, 182, 183, 184, 185,
    185, 186, 187, 188, 189, 190, 191, 192, 193, 193, 194, 195, 196, 197, 198, 199,
    200, 200, 201, 202, 203, 204, 205, 206, 207, 207, 208, 209, 210, 211, 212, 213,
    214, 215, 215, 216, 217, 218, 219, 220, 221, 222, 222, 223, 224, 225, 226, 227,
    228, 229, 229, 230, 231, 232, 233, 234, 235, 236, 237, 237, 238, 239, 240, 241,
    242, 243, 244, 244, 245, 246, 247, 248, 249, 250, 251, 251, 252, 253, 254, 255,
};

// Rows are red, green and blue. The table serves both as the fallback measurement and as the
// numerator of the gain, so an unmeasured band normally ends at gain 1024. Blue band 1 is an
// exception: 717 lies 164 below its neighbour 881, smoothing lifts it to 727, and the gain becomes
// 1009.
const int32_t SfbSkinReferenceRatios[3][kSfbSkinBands] = {
    { 1270, 1311, 1311, 1270, 1198, 1075 },
    { 870, 870, 870, 870, 870, 922 },
    { 727, 717, 881, 860, 911, 922 },
};

namespace {

// Each inner knot sits near the middle of a band (band 1 covers 42..84, knot 64); the outer two
// close the range, with 256 exclusive.
constexpr int32_t kKnots[8] = { 0, 21, 64, 107, 150, 193, 235, 256 };
constexpr int32_t kSmoothStep = 154;

bool emptySample(const GT_IMAGE* image)
{
    return !image || !image->planes[0].plane || image->planes[0].stride <= 0 || image->height == 0
        || image->width == 0;
}

// Rounds 16.16 fixed point to the nearest integer with halves away from zero: 32768 gives 1 and
// -32768 gives -1. The extra -1 for negative input makes the two signs symmetric.
inline int32_t rnd15(int32_t x) { return (((x + (x < 0 ? -1 : 0)) >> 15) + 1) >> 1; }
inline uint8_t clamp8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

} // namespace

SfbResult SfbImageToRgb(const GT_IMAGE* source, GT_IMAGE* out)
{
    if (!source || !out || emptySample(source) || emptySample(out) || source->width != out->width
        || source->height != out->height || (out->format != GT_RGB24 && out->format != GT_RGBX32))
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t f = source->format;
    const bool twoPlane = f == GT_YUV420_P2 || f == GT_YVU420_P2;
    const bool threePlane = f == GT_YUV444_P3 || f == GT_YUV422_P3 || f == GT_YUV420_P3;
    if (f != GT_GREY8 && f != GT_YUYV && f != GT_UYVY && !twoPlane && !threePlane)
        return SFB_ERR_INVALID_ARGUMENT;
    // Chroma planes are checked up front because the pixel loop reads through their row pointers
    // without testing them.
    if ((twoPlane || threePlane) && !source->planes[1].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    if (threePlane && !source->planes[2].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    const int xShift = f == GT_YUV444_P3 ? 0 : 1;
    const int yShift = f == GT_YUV420_P3 || twoPlane ? 1 : 0;
    // With four bytes per pixel only the first three are written; the fourth keeps whatever the
    // caller had there.
    const size_t outBytes = out->format == GT_RGB24 ? 3 : 4;
    const GT_PLANE* sp = source->planes;
    for (uint32_t y = 0; y < source->height; ++y) {
        const uint8_t* row0 = sp[0].plane + size_t(y) * size_t(sp[0].stride);
        const uint8_t* row1 = sp[1].plane ? sp[1].plane + size_t(y >> yShift) * size_t(sp[1].stride) : nullptr;
        const uint8_t* row2 = sp[2].plane ? sp[2].plane + size_t(y >> yShift) * size_t(sp[2].stride) : nullptr;
        uint8_t* o = out->planes[0].plane + size_t(y) * size_t(out->planes[0].stride);
        for (uint32_t x = 0; x < source->width; ++x, o += outBytes) {
            int32_t Y, U = 128, V = 128;
            if (f == GT_GREY8) {
                Y = row0[x];
            } else if (f == GT_YUYV || f == GT_UYVY) {
                // Two pixels share four bytes. For x = 5 in GT_YUYV the group starts at byte 8,
                // with Y at 10, U at 9 and V at 11.
                const uint8_t* pair = row0 + size_t(x / 2) * 4;
                const bool yFirst = f == GT_YUYV;
                Y = pair[(yFirst ? 0 : 1) + (x & 1) * 2];
                U = pair[yFirst ? 1 : 0];
                V = pair[yFirst ? 3 : 2];
            } else if (twoPlane) {
                Y = row0[x];
                const uint8_t* c = row1 + size_t(x >> 1) * 2;
                U = c[f == GT_YUV420_P2 ? 0 : 1];
                V = c[f == GT_YUV420_P2 ? 1 : 0];
            } else {
                Y = row0[x];
                U = row1[x >> xShift];
                V = row2[x >> xShift];
            }
            // Y = 100 and V = 200 give red 100 + 1.402 * 72 = 200.9, stored as 201. The sums stay
            // within 32 bits for all byte inputs, and clamping comes after rounding.
            const int32_t l = Y << 16, u = U - 128, v = V - 128;
            o[0] = clamp8(rnd15(l + 91881 * v));
            o[1] = clamp8(rnd15(l - 22554 * u - 46802 * v));
            o[2] = clamp8(rnd15(l + 116130 * u));
        }
    }
    return SFB_OK;
}

int SfbSkinBandOf(int o)
{
    return o < 42 ? 0 : o < 85 ? 1 : o < 128 ? 2 : o < 171 ? 3 : o < 214 ? 4 : 5;
}

SfbResult SfbToneLevels(const uint8_t* bytes, uint64_t n, int32_t threshold, int32_t* black, int32_t* white)
{
    if (!bytes || !black || !white || n == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    uint64_t histogram[256] = {};
    for (uint64_t i = 0; i < n; ++i)
        ++histogram[bytes[i]];
    // Comparing products avoids division. With n = 1024 and threshold 307, need is 314368, so
    // black is the first level with at least 4 bytes below it. A threshold of zero or less gives
    // black 0.
    const uint64_t need = uint64_t(threshold < 0 ? 0 : threshold) * n;
    int32_t black0 = 256;
    uint64_t below = 0;
    for (int32_t k = 0; k < 256; ++k) {
        if (102400 * below >= need) {
            black0 = k;
            break;
        }
        below += histogram[k];
    }
    // Starts with all n bytes, so level 255 never qualifies and white ends in 230..254. Together
    // with black at most 50, this keeps the two points well apart.
    uint64_t atOrBelow = n;
    int32_t white0 = 0;
    for (int32_t k = 255; k >= 1; --k) {
        if (102400 * atOrBelow <= 100352 * n) {
            white0 = k;
            break;
        }
        atOrBelow -= histogram[k];
    }
    *black = std::min(black0, 50);
    *white = std::max(white0, 230);
    return SFB_OK;
}

SfbResult SfbComputeToneTargets(const GT_IMAGE* whole, const GT_IMAGE* face, SfbToneTargets* out)
{
    if (emptySample(whole) || emptySample(face) || !out)
        return SFB_ERR_INVALID_ARGUMENT;
    int32_t lw, hw, lf, hf;
    SfbResult r = SfbToneLevels(
        whole->planes[0].plane, uint64_t(whole->planes[0].stride) * whole->height, 307, &lw, &hw);
    if (r == SFB_OK)
        r = SfbToneLevels(face->planes[0].plane, uint64_t(face->planes[0].stride) * face->height, 461, &lf, &hf);
    if (r != SFB_OK)
        return r;
    for (int i = 0; i < 256; ++i) {
        out->outer[i] = uint8_t(i);
        // The weights differ by 4096, so 0 and 255 map to themselves while mid-tones rise: i = 128
        // has base 143 and becomes 146.
        out->face[i] = uint8_t(std::clamp((5115 * int32_t(SfbFaceToneBase[i]) - 1019 * i) / 4096, 0, 255));
    }
    const int32_t b0 = lw;
    const int32_t b1 = std::max(hw, int32_t(out->face[hf]));
    // The face levels have been through the face curve and are then tied to the outer ones: low
    // within 15 of the outer low, high at most 25 under the outer high. Low is thus at most 65 and
    // high at least 205.
    const int32_t b2 = std::clamp(int32_t(out->face[lf]), b0 - 15, b0 + 15);
    const int32_t b3 = std::max(int32_t(out->face[hf]), b1 - 25);
    out->levels[0] = b0;
    out->levels[1] = b1;
    out->levels[2] = b2;
    out->levels[3] = b3;
    return SFB_OK;
}

void SfbBuildStretchLut(const uint8_t* source, int32_t lo, int32_t hi, uint8_t* out)
{
    uint8_t t[256];
    for (int32_t x = 0; x < 256; ++x) {
        // Testing hi first means the division below is reached only when lo <= x < hi, so hi equal
        // to or below lo gives a hard step instead of a division by zero.
        if (x >= hi) {
            t[x] = 255;
        } else if (x < lo) {
            t[x] = 0;
        } else {
            // 261120 is 255 * 1024, and the shifts round to nearest. For lo = 10 and hi = 110, x =
            // 59 gives 130560 and then 128. The + 1 makes hi - 1 reach 255, so lo itself maps
            // slightly above 0.
            const int32_t v = 261120 * (x - lo + 1) / (hi - lo);
            t[x] = uint8_t(std::clamp(((v >> 9) + 1) >> 1, 0, 255));
        }
    }
    // The stretch is complete in t before out is touched, so out may be the same array as source.
    for (int i = 0; i < 256; ++i)
        out[i] = t[source[i]];
}

SfbResult SfbSkinBandStats(const GT_IMAGE* sample, int32_t ratios[3][kSfbSkinBands])
{
    if (!sample || !ratios)
        return SFB_ERR_INVALID_ARGUMENT;
    if (sample->format != GT_RGB24 || emptySample(sample))
        return SFB_ERR_UNSUPPORTED;
    uint64_t sums[4][kSfbSkinBands] = {};
    uint64_t counts[kSfbSkinBands] = {};
    for (uint32_t y = 0; y < sample->height; ++y) {
        const uint8_t* p = sample->planes[0].plane + size_t(y) * size_t(sample->planes[0].stride);
        for (uint32_t x = 0; x < sample->width; ++x, p += 3) {
            const int r = p[0], g = p[1], b = p[2];
            const int o = (r + g + b) / 3;
            // Drops strongly coloured pixels: (200, 150, 100) deviates by 100 and counts, (255, 0,
            // 0) by 340 and does not.
            if (std::abs(r - o) + std::abs(g - o) + std::abs(b - o) > 189)
                continue;
            const int band = SfbSkinBandOf(o);
            sums[0][band] += uint64_t(r);
            sums[1][band] += uint64_t(g);
            sums[2][band] += uint64_t(b);
            sums[3][band] += uint64_t(o);
            ++counts[band];
        }
    }
    uint64_t total = 0;
    for (uint64_t c : counts)
        total += c;
    for (int band = 0; band < kSfbSkinBands; ++band) {
        // A band needs more than 1/128 of the accepted pixels. With none accepted, 0 > 0 fails and
        // every band takes the reference.
        const bool enough = counts[band] > (total >> 7);
        for (int c = 0; c < 3; ++c) {
            // A band holding only pixels of intensity 0 has a zero sum and yields ratio 0 rather
            // than dividing by it.
            if (!enough)
                ratios[c][band] = SfbSkinReferenceRatios[c][band];
            else
                ratios[c][band] = sums[3][band] ? int32_t(sums[c][band] * 1024 / sums[3][band]) : 0;
        }
    }
    return SFB_OK;
}

void SfbSkinGainCurves(int32_t ratios[3][kSfbSkinBands], int32_t gains[3][256])
{
    // Works outwards from band 2, which stays fixed, so each band is compared with a neighbour
    // already settled. Ratios 1000, 1300, 1400 in bands 2 to 4 become 1000, 1154, 1308; another
    // order could leave steps above the limit.
    static constexpr int kOrder[5][2] = { { 3, 2 }, { 4, 3 }, { 5, 4 }, { 1, 2 }, { 0, 1 } };
    for (int c = 0; c < 3; ++c) {
        int32_t* r = ratios[c];
        for (const auto& pair : kOrder) {
            const int32_t d = r[pair[0]] - r[pair[1]];
            if (d > kSmoothStep)
                r[pair[0]] = r[pair[1]] + kSmoothStep;
            else if (d <= -(kSmoothStep + 1))
                r[pair[0]] = r[pair[1]] - kSmoothStep;
        }
        int32_t gain[kSfbSkinBands];
        // Gain is reference over measured: red in band 2 measured at 1400 against 1311 gives 958,
        // which lowers red. A ratio of 0 gives neutral gain.
        for (int band = 0; band < kSfbSkinBands; ++band)
            gain[band] = r[band] ? SfbSkinReferenceRatios[c][band] * 1024 / r[band] : 1024;
        // Repeating the first and last gains keeps the curve flat below 21 and from 235 up.
        // Between knots it is linear: gains 1000 at 21 and 1086 at 64 give 1042 at 42.
        const int32_t knots[8] = { gain[0], gain[0], gain[1], gain[2], gain[3], gain[4], gain[5], gain[5] };
        for (int i = 0; i + 1 < 8; ++i)
            for (int32_t j = kKnots[i]; j < kKnots[i + 1]; ++j)
                gains[c][j] = knots[i] + (knots[i + 1] - knots[i]) * (j - kKnots[i]) / (kKnots[i + 1] - kKnots[i]);
    }
}
