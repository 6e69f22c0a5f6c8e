/*
 * Tones down shiny patches on the faces of an image, in place, by blending marked pixels towards a
 * blurred and remapped copy of their surroundings. The work runs in one fixed order: a skin mask
 * at an eighth of the image size is built and cleaned, bright pixels inside it become marks at
 * quarter size, the marks are softened into blend weights, and the weights steer the correction of
 * luma and chroma. Face boxes arrive in work-image pixels and are carried to the other grids by
 * factors with ten fraction bits. The steps share state through one object and through images held
 * in the core, and that object's destructor releases them whichever step returns early.
 */
#include "SfbDeflash.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SfbBoxBlur.h"
#include "SfbColourStatistics.h"
#include "SfbComponents.h"
#include "SfbPlaneBlend.h"
#include "SfbSkinBoxes.h"

// Widens the soft edge of a shine mark: weightMap() looks up the blurred mark here, takes the
// larger of the result and the hard mark, and passes that on to the strength curve.
const uint8_t kDeflashGainCurve[256] = {
    0, 3, 5, 8, 10, 13, 15, 18, 21, 23, 26, 28, 31, 33, 36, 39,
    41, 44, 46, 49, 51, 54, 56, 59, 61, 64, 66, 69, 71, 74, 76, 79,
    81, 84, 86, 89, 91, 94, 96, 98, 101, 103, 106, 108, 110, 113, 115, 117,
    120, 122, 124, 127, 129, 131, 134, 136, 138, 140, 143, 145, 147, 149, 151, 154,
    156, 158, 160, 162, 164, 166, 168, 170, 172, 174, 176, 178, 180, 182, 184, 186,
    188, 190, 192, 194, 196, 197, 199, 201, 203, 204, 206, 208, 210, 211, 213, 215,
    216, 218, 219, 221, 222, 224, 225, 227, 228, 230, 231, 232, 234, 235, 236, 238,
    239, 240, 241, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

// Luma targets for a face whose shineLevel is at most 183. correctFace() sends the blurred luma
// map through it before blending, so an entry below its index pulls the skin darker than its own
// surroundings.
const uint8_t kDeflashLumaCurveLow[256] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32,
    33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 62, 63,
    64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79,
    80, 81, 82, 83, 84, 85, 86, 87, 87, 88, 89, 90, 91, 92, 93, 94,
    95, 96, 97, 98, 99, 100, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
    109, 110, 111, 112, 113, 114, 115, 116, 116, 117, 118, 119, 120, 121, 122, 122,
    123, 124, 125, 126, 127, 127, 128, 129, 130, 131, 132, 132, 133, 134, 135, 136,
    136, 137, 138, 139, 140, 140, 141, 142, 143, 144, 144, 145, 146, 147, 147, 148,
    149, 150, 150, 151, 152, 153, 153, 154, 155, 155, 156, 157, 158, 158, 159, 160,
    160, 161, 162, 162, 163, 164, 164, 165, 166, 166, 167, 168, 168, 169, 170, 170,
    171, 172, 172, 173, 173, 174, 175, 175, 176, 176, 177, 178, 178, 179, 179, 180,
    181, 181, 182, 182, 183, 183, 184, 185, 185, 186, 186, 187, 187, 188, 189, 189,
    190, 190, 191, 191, 192, 192, 193, 193, 194, 195, 195, 196, 196, 197, 197, 198,
    198, 199, 199, 200, 200, 201, 201, 202, 202, 203, 203, 204, 204, 205, 205, 206,
};

// Luma targets for a shineLevel of 184 to 224. Above 224 correctFace() uses neither luma curve and
// blends towards the plain blurred luma.
const uint8_t kDeflashLumaCurveHigh[256] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
    64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79,
    80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 93, 94,
    95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
    111, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 124,
    125, 126, 127, 128, 129, 130, 131, 132, 133, 133, 134, 135, 136, 137, 138, 139,
    140, 141, 141, 142, 143, 144, 145, 146, 147, 148, 148, 149, 150, 151, 152, 153,
    154, 155, 155, 156, 157, 158, 159, 160, 160, 161, 162, 163, 164, 165, 165, 166,
    167, 168, 169, 170, 170, 171, 172, 173, 174, 174, 175, 176, 177, 178, 178, 179,
    180, 181, 182, 182, 183, 184, 185, 185, 186, 187, 188, 188, 189, 190, 191, 191,
    192, 193, 194, 194, 195, 196, 197, 197, 198, 199, 199, 200, 201, 202, 202, 203,
    204, 204, 205, 206, 206, 207, 208, 208, 209, 210, 210, 211, 212, 212, 213, 214,
    214, 215, 216, 216, 217, 218, 218, 219, 219, 220, 221, 221, 222, 223, 223, 224,
};

// Cr targets for a shineLevel up to 199. This limit differs from the luma one, so a level of 190
// pairs the high luma curve with this low Cr curve.
const uint8_t kDeflashCrCurveLow[256] = {
    0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 10,
    11, 12, 12, 13, 14, 14, 15, 16, 17, 17, 18, 19, 20, 20, 21, 22,
    23, 23, 24, 25, 26, 26, 27, 28, 29, 30, 30, 31, 32, 33, 34, 34,
    35, 36, 37, 38, 39, 40, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
    50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 66,
    67, 68, 69, 70, 71, 72, 74, 75, 76, 77, 78, 80, 81, 82, 83, 85,
    86, 87, 88, 90, 91, 92, 94, 95, 96, 97, 99, 100, 101, 103, 104, 105,
    107, 108, 109, 111, 112, 113, 115, 116, 117, 119, 120, 121, 123, 124, 125, 127,
    128, 129, 131, 132, 133, 135, 136, 137, 139, 140, 141, 143, 144, 145, 147, 148,
    149, 151, 152, 153, 154, 156, 157, 158, 160, 161, 162, 163, 165, 166, 167, 169,
    170, 171, 172, 173, 175, 176, 177, 178, 180, 181, 182, 183, 184, 185, 187, 188,
    189, 190, 191, 192, 193, 194, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205,
    206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 215, 216, 217, 218, 219, 220,
    221, 222, 222, 223, 224, 225, 226, 226, 227, 228, 229, 230, 230, 231, 232, 233,
    233, 234, 235, 236, 236, 237, 238, 239, 239, 240, 241, 241, 242, 243, 243, 244,
    245, 246, 246, 247, 248, 248, 249, 250, 250, 251, 252, 252, 253, 254, 254, 255,
};

// Cr targets for a shineLevel of 200 to 224; above that the blurred Cr map is used unchanged. Cb
// has no such curve at any level.
const uint8_t kDeflashCrCurveHigh[256] = {
    0, 1, 1, 2, 3, 3, 3, 4, 4, 5, 6, 6, 7, 7, 8, 8,
    9, 10, 10, 11, 11, 11, 12, 13, 14, 14, 15, 15, 16, 16, 17, 18,
    19, 19, 20, 20, 21, 22, 22, 23, 24, 25, 25, 26, 27, 28, 28, 29,
    30, 30, 31, 32, 33, 34, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 60,
    61, 62, 63, 64, 66, 67, 68, 70, 71, 72, 73, 75, 76, 77, 79, 80,
    82, 83, 84, 86, 87, 88, 90, 91, 93, 94, 96, 97, 98, 100, 101, 103,
    105, 106, 107, 109, 110, 112, 113, 115, 116, 118, 119, 121, 122, 124, 125, 127,
    128, 130, 131, 133, 134, 136, 137, 139, 140, 142, 143, 145, 146, 148, 149, 151,
    152, 154, 155, 156, 158, 159, 161, 162, 164, 165, 166, 168, 169, 171, 172, 174,
    175, 176, 177, 179, 180, 181, 183, 184, 186, 187, 188, 189, 190, 191, 193, 194,
    195, 196, 197, 198, 199, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211,
    212, 213, 214, 215, 216, 217, 218, 219, 220, 220, 221, 222, 223, 224, 224, 225,
    226, 227, 227, 228, 229, 230, 231, 231, 232, 233, 233, 234, 234, 235, 236, 237,
    237, 238, 239, 239, 240, 240, 241, 242, 242, 243, 244, 244, 245, 245, 246, 246,
    247, 248, 248, 249, 249, 250, 250, 251, 251, 252, 253, 253, 254, 254, 255, 255,
};

// Fills a straight line through zero whose slope grows with strength, which is clamped to 0 .. 255
// first. A strength of 0 gives zero weight everywhere.
void SfbDeflashStrengthCurve(int32_t strength, uint8_t curve[256])
{
    // The slope has twelve fraction bits. Strength 255 gives 255 * 4096 / 340 = 3072, or three
    // quarters, so curve[255] is ((255 * 3072 >> 11) + 1) >> 1 = 191 and even full strength keeps
    // a part of the original pixel.
    const int32_t s = std::max<int32_t>(0, std::min<int32_t>(255, strength)) * 4096 / 340;
    // Shifting by eleven, adding one and shifting once more rounds to the nearest value instead of
    // cutting the fraction off.
    for (int32_t i = 0; i < 256; ++i)
        curve[i] = uint8_t((((i * s) >> 11) + 1) >> 1);
}

namespace {

// Scales a coordinate by a factor with ten fraction bits. The product is formed unsigned so that
// an overflow wraps instead of being undefined behaviour.
int32_t R(int32_t v, int32_t f)
{
    return SfbRoundQ10(int32_t(uint32_t(v) * uint32_t(f)));
}

// Eighth of a non-negative v, rounded up: 16 gives 2 and 17 gives 3. The product must fit 32 bits,
// which holds for the image sizes because run() masks them to 16 bits.
int32_t ceil8(int32_t v)
{
    return int32_t((uint32_t(v) * 8192u + 65535u) >> 16);
}

// Quarter of a non-negative v, rounded up, under the same 32-bit limit as ceil8(): 9 gives 3.
int32_t ceil4(int32_t v)
{
    return int32_t((uint32_t(v) * 16384u + 65535u) >> 16);
}

// When hi is below lo the result is lo, because the lower limit is applied last.
int32_t clampTo(int32_t v, int32_t lo, int32_t hi)
{
    return std::max(lo, std::min(hi, v));
}

// Ratio a / b with ten fraction bits, cut off rather than rounded: 3000 / 400 gives 7680, which is
// 7.5. A zero or negative b gives 0, so a box scaled with it collapses to zero instead of dividing
// by zero.
uint32_t factor(int64_t a, int64_t b)
{
    return b > 0 ? uint32_t(uint64_t(a) * 1024u / uint64_t(b)) : 0u;
}

// Formats the skin mask can be built from. shineMarks() and correct() switch over the same six, so
// a new format has to be added in all three places, and in correctFace().
bool handledFormat(uint32_t f)
{
    return f == GT_YUYV || f == GT_UYVY || f == GT_YUV444_P3 || f == GT_YUV422_P3 || f == GT_YUV420_P2
        || f == GT_YUV420_P3;
}

// An eye counts as found when its box has a width. Faces lacking either eye get no shine marks, as
// the eye boxes are needed to keep the eyes and mouth out of the correction.
bool twoEyes(const SfbFaceRegions& r)
{
    return r.coreFace.eyeBox1.width != 0 && r.coreFace.eyeBox2.width != 0;
}

// The box a face's skin colour is sampled from (workImage pixels); records
// made without one use the face box at the copy's scale.
SfbBox sampleBoxOf(const SfbFaceRegions& r)
{
    const SfbBox& b = r.skinSampleBox;
    return (b.width != 0 && b.height != 0) ? b : r.smallFaceBox;
}

// Gives a zeroed grey image, so cells that a later step skips read as unmarked. Clearing w * h
// bytes in one go relies on rows lying back to back without padding, as do the other whole-plane
// loops and copies here. Sizes below one are refused before anything is allocated.
SfbResult allocGrey(SfbAllocator* a, GT_IMAGE* out, int32_t w, int32_t h)
{
    if (w < 1 || h < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbResult r = SfbImageAlloc(a, out, uint32_t(w), uint32_t(h), GT_GREY8);
    if (r == SFB_OK)
        std::memset(out->planes[0].plane, 0, size_t(w) * size_t(h));
    return r;
}

// Address of one grey pixel, without a bounds check; callers clip x and y to the image beforehand.
uint8_t* px(GT_IMAGE& g, int32_t x, int32_t y)
{
    return g.planes[0].plane + int64_t(y) * g.planes[0].stride + x;
}

// One plane of samples pitch bytes apart.
struct CellPlane {
    // First sample of the component, which may lie one or more bytes into an interleaved row.
    uint8_t* base;
    int64_t stride;
    // Byte distance between neighbouring samples of the same component: 2 for packed luma and for
    // interleaved chroma, 4 for packed chroma.
    int64_t pitch;
    // Width and height count samples of this component, not bytes, and blendCells() checks its
    // target area against them.
    int64_t width;
    int64_t height;
};

// The cell walk of SfbBlendPlaneByMask4x over samples pitch bytes apart,
// with vertical weight factor o: for the interleaved and packed layouts
// that kernel does not read.
SfbResult blendCells(const CellPlane& pl, int64_t K, int64_t I, int64_t o, bool luma, int64_t value,
    const GT_IMAGE& map, const GT_IMAGE& weights, int64_t px0, int64_t py0, const SfbBox& mapBox,
    const SfbBox& region)
{
    const int64_t M = region.width / K;
    const int64_t cellsX = M >= 2 ? M : 1;
    // The last row of weights serves as the lower neighbour of the row above it and gets no block
    // of its own, so a region of six rows with I = 1 makes five rows of blocks.
    const int64_t cellsY = std::max<int64_t>(1, region.height / I - 1);
    // The map covers mapBox while the region is given in weight cells of the whole image, so the
    // map's start is found by subtracting the box corner and dividing by the cell span.
    const int64_t mx0 = (int64_t(region.x) - mapBox.x) / K, my0 = (int64_t(region.y) - mapBox.y) / I;
    const int64_t ww = weights.width, wh = weights.height, mw = map.width, mh = map.height;
    // With two or more columns the last one has no right neighbour and repeats its own values; a
    // single column does read the neighbour on its right, which the bounds test must allow for.
    const int64_t lastRight = M >= 2 ? 0 : 1;
    // Tests the furthest weight, map cell and sample the loops can reach before the first write,
    // so a refused region leaves the plane unchanged.
    if (region.x < 0 || region.y < 0 || region.x + (cellsX - 1 + lastRight) * K >= ww
        || region.y + cellsY * I >= wh || mx0 < 0 || my0 < 0 || mx0 + cellsX - 1 + lastRight >= mw
        || my0 + cellsY >= mh || px0 < 0 || py0 < 0 || px0 + 4 * cellsX > pl.width || py0 + 4 * cellsY > pl.height)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint8_t* W8 = weights.planes[0].plane;
    const uint8_t* M8 = map.planes[0].plane;
    for (int64_t cy = 0; cy < cellsY; ++cy) {
        const int64_t Y = region.y + cy * I, my = my0 + cy;
        for (int64_t cx = 0; cx < cellsX; ++cx) {
            const int64_t X = region.x + cx * K, mxc = mx0 + cx;
            const bool right = M < 2 || cx < M - 1;
            const int64_t U = W8[Y * ww + X], D = W8[(Y + I) * ww + X];
            const int64_t Ur = right ? W8[Y * ww + X + K] : U, Dr = right ? W8[(Y + I) * ww + X + K] : D;
            // Four zero corners mean zero weight over the whole block, so unmarked skin keeps its
            // exact values and costs no interpolation.
            if (U == 0 && Ur == 0 && D == 0 && Dr == 0)
                continue;
            const int64_t V = M8[my * mw + mxc], E = M8[(my + 1) * mw + mxc];
            const int64_t Vr = right ? M8[my * mw + mxc + 1] : V, Er = right ? M8[(my + 1) * mw + mxc + 1] : E;
            // Horizontal differences along the upper edge (Wd, Fm) and lower edge (Xd, Em) of the
            // block, for the weights and for the map.
            const int64_t Wd = Ur - U, Xd = Dr - D, Fm = Vr - V, Em = Er - E;
            // Weight and map value are carried with four fraction bits and stepped by a quarter of
            // the corner difference per sample. Corners 100 and 140 give u = 1600 and t = 160, so
            // the four samples get 100, 110, 120 and 130, and 140 starts the next block.
            int64_t u = 16 * U, h = 16 * V, t = 4 * Wd, s = 4 * Fm;
            // m and g move from the end of a four-sample row to the start of the next: a quarter
            // of the vertical difference down, less the four steps taken to the right.
            int64_t m = o * (D - U) - o * t, g = 4 * (E - V) - 16 * Fm;
            uint8_t* base = pl.base + (py0 + 4 * cy) * pl.stride + (px0 + 4 * cx) * pl.pitch;
            for (int row = 0; row < 4; ++row) {
                uint8_t* p = base + row * pl.stride;
                int k = 0;
                for (; k < 4; ++k) {
                    const int64_t weight = u + k * t;
                    // Below 16 the weight is less than one whole unit, and the rest of the row is
                    // left as it is.
                    if (weight < 16)
                        break;
                    const int64_t w = weight >> 4, T = (h + k * s) >> 4;
                    uint8_t& d = p[k * pl.pitch];
                    const int64_t P = d;
                    if (luma) {
                        // Luma is changed just where the target is darker, so shine is lowered and
                        // no pixel is brightened. With P = 240, T = 200 and w = 128 the result is
                        // (25600 + 30480) >> 8 = 219.
                        if (T < P) {
                            const int64_t next = (T * w + P * (255 - w)) >> 8;
                            if (next < P)
                                d = uint8_t(next);
                        }
                    } else {
                        // Chroma may move either way, towards the midpoint of the map and the
                        // face's mean skin value. With a mean of 110, T = 130, P = 140 and w = 128
                        // the target is 120 and the result (15360 + 17780) >> 8 = 129.
                        d = uint8_t(std::min<int64_t>(255, std::max<int64_t>(0,
                            ((((value + T) >> 1) * w + P * (255 - w)) >> 8))));
                    }
                }
                u += k * t;
                h += k * s;
                u += m;
                h += g;
                // The horizontal step drifts from the upper edge's slope to the lower edge's over
                // the four rows, and the return steps m and g change with it so that they still
                // cancel a full row.
                t += Xd - Wd;
                s += Em - Fm;
                m -= o * (Xd - Wd);
                g -= 4 * (Em - Fm);
            }
        }
    }
    return SFB_OK;
}

// One pass of the stage over one core. The images live in members rather than locals, so a method
// can return in the middle of its work and leave the release to the destructor. The core must
// outlive the object, which keeps a reference to its image.
class Deflash {
public:
    explicit Deflash(SfbCore* c)
        : core(c)
        , a(c->allocator)
        , img(c->image)
    {
    }
    // Besides its own buffers this releases the work image, the skin mask and the weight map held
    // in the core, so they last no longer than the stage, whether it succeeds or fails.
    ~Deflash()
    {
        SfbFreeComponents(&labels);
        SfbImageFree(a, &eighthLuma);
        SfbImageFree(a, &eighthShine);
        SfbImageFree(a, &eighthWeight);
        SfbImageFree(a, &lumaMap);
        SfbImageFree(a, &cbMap);
        SfbImageFree(a, &crMap);
        SfbFree(a, work);
        SfbImageFree(a, &core->workImage);
        SfbImageFree(a, &core->analysisGrey);
        SfbImageFree(a, &core->deflashWeightMap);
    }
    SfbResult run();

private:
    SfbResult facesToTreat();
    SfbResult skinMask();
    SfbResult faceSkin(SfbFaceRegions& r, const int32_t bounds[2], const int32_t axes[9], const int32_t mean[3],
        int32_t floor);
    SfbResult cleanMask();
    SfbResult shineMarks();
    SfbResult weightMap();
    SfbResult correct();
    SfbResult correctFace(const SfbFaceRegions& r);

    SfbCore* core;
    SfbAllocator* a;
    GT_IMAGE& img;
    // Sizes of the image (W, H), of the skin mask at an eighth rounded up (mW, mH), of the weight
    // map at a quarter rounded up (qW, qH) and of half the weight map rounded down (eW, eH). A
    // width of 1001 gives 126, 251 and 125, so the two eighth sizes can differ.
    int32_t W = 0, H = 0, mW = 0, mH = 0, qW = 0, qH = 0, eW = 0, eH = 0;
    // Work-image to full-image scale with ten fraction bits.
    uint32_t fx = 0, fy = 0;
    // Shorter side, in image pixels, of the smallest face box with two eyes; it sets the blur of
    // the luma that the shine threshold is taken from.
    int32_t minFaceSize = 0;
    // Summed area of the faces' sample boxes. When it is zero, cleanMask() skips its test that a
    // skin area must touch a face.
    int64_t sampleArea = 0;
    SfbLabelling labels{};
    GT_IMAGE eighthLuma{}, eighthShine{}, eighthWeight{}, lumaMap{}, cbMap{}, crMap{};
    // Copies of the face records with enlarged and merged boxes, so that correct() can change them
    // without touching the records in the core.
    SfbFaceRegions* work = nullptr;
};

SfbResult Deflash::run()
{
    W = int32_t(img.width), H = int32_t(img.height);
    mW = ceil8(W & 0xFFFF), mH = ceil8(H & 0xFFFF);
    qW = ceil4(W & 0xFFFF), qH = ceil4(H & 0xFFFF);
    eW = qW >> 1, eH = qH >> 1;
    fx = factor(W, core->workWidth), fy = factor(H, core->workHeight);
    // Done before anything is allocated, so an image without a two-eyed face costs no memory.
    SfbResult r = facesToTreat();
    if (r != SFB_OK)
        return r;
    r = SfbImageResample(a, &img, uint32_t(core->analysisWidth), uint32_t(core->analysisHeight), &core->workImage);
    if (r != SFB_OK)
        return r;
    // When the analysis size reaches the image's width, the recorded size is set to the image's
    // own.
    if (core->analysisWidth >= W) {
        core->analysisWidth = W;
        core->analysisHeight = H;
    }
    core->workImageValid = 1;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbBox b = sampleBoxOf(core->faceRegions[i]);
        sampleArea += int64_t(b.width) * b.height;
    }
    // The order is fixed: cleanMask() needs the mask, shineMarks() reads the cleaned mask and then
    // frees it, weightMap() refines the marks, and correct() reads the finished weights. A result
    // other than SFB_OK, including SFB_NOTHING_TO_DO, ends the chain before the image is changed.
    if ((r = skinMask()) != SFB_OK || (r = cleanMask()) != SFB_OK || (r = shineMarks()) != SFB_OK
        || (r = weightMap()) != SFB_OK)
        return r;
    return correct();
}

SfbResult Deflash::facesToTreat()
{
    if (core->faceRegionCount <= 0 || !core->faceRegions)
        return SFB_NOTHING_TO_DO;
    // Starts at the longer image side so that the first usable face lowers it.
    minFaceSize = std::max(W, H);
    bool any = false;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        SfbFaceRegions& r = core->faceRegions[i];
        if (!twoEyes(r)) {
            // Cleared here so that a mark from an earlier run cannot bring a face without both
            // eyes into the correction.
            r.shineFound = 0;
            continue;
        }
        any = true;
        const SfbBox& b = r.coreFace.faceBox;
        minFaceSize = std::min(minFaceSize,
            std::min(R(b.width, core->workToImageScaleX), R(b.height, core->workToImageScaleY)));
    }
    return any ? SFB_OK : SFB_NOTHING_TO_DO;
}

// Learns a colour model for each valid face from the middle of its sample box and lets faceSkin()
// mark the pixels that fit it. The faces write into one shared mask.
SfbResult Deflash::skinMask()
{
    if (mW == 0 || mH == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    SfbResult r = allocGrey(a, &core->analysisGrey, mW, mH);
    if (r != SFB_OK)
        return r;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        SfbFaceRegions& rec = core->faceRegions[i];
        const SfbBox& fb = rec.coreFace.faceBox;
        if (!rec.valid || int64_t(fb.width) * fb.height <= 0)
            continue;
        core->skinToneLevel = 15;
        core->skinChromaBoundA = 464580;
        core->skinChromaBoundB = -1512621;
        if (!handledFormat(img.format))
            return SfbResult(-8);
        const SfbBox s = sampleBoxOf(rec);
        // Trims a sixth off each side, where hair or background is likelier, and rounds to even
        // values. For x = 30 and width = 61 the trim is 10, giving x = 40 and width 40.
        const SfbBox sample = { (s.x + s.width / 6) & ~1, (s.y + s.height / 6) & ~1,
            (s.width - 2 * (s.width / 6)) & ~1, (s.height - 2 * (s.height / 6)) & ~1 };
        rec.skinMeanY = rec.skinMeanCb = rec.skinMeanCr = 0;
        int32_t cov[9], mean[3];
        if ((r = SfbRegionColourCovariance(core, &sample, cov, mean)) != SFB_OK)
            return r;
        int64_t in[9], vectors[9], values[3];
        // The covariance is raised by nine bits for the eigenvector search, and the vectors come
        // down by nine bits afterwards. faceSkin() divides its products by 128, so 128 stands for
        // one in axes.
        for (int k = 0; k < 9; ++k)
            in[k] = int64_t(cov[k]) * 512;
        SfbSymmetricEigen3(in, vectors, values, 16);
        int32_t axes[9];
        for (int k = 0; k < 9; ++k)
            axes[k] = int32_t(vectors[k] >> 9);
        // Luma at or below this floor is not taken as skin. The mean carries seven fraction bits,
        // so the limits 12799 and 7039 ask for a mean of at least 100 and 55. A bright face gets
        // 60; a darker one gets 60 just when its sample size is more than 9 from a third of the
        // shorter work side and a further condition holds.
        int32_t floor = 20;
        const int32_t side = std::min(core->workWidth, core->workHeight) / 3;
        if (mean[0] > 12799)
            floor = 60;
        else if (std::abs(side - std::min(s.width, s.height)) > 9)
            floor = (mean[0] > 7039 || core->skinCoverageMode == 2) ? 60 : 20;
        // Limits are taken along the first two colour axes; the third is left unrestricted.
        int32_t bounds[2];
        for (int k = 0; k < 2; ++k)
            if ((r = SfbColourAxisPercentile(core, &sample, &bounds[k], axes, mean, k)) != SFB_OK)
                return r;
        if ((r = faceSkin(rec, bounds, axes, mean, floor)) != SFB_OK)
            return r;
    }
    return SFB_OK;
}

// Walks the grown face box one mask cell at a time, reads one image pixel per cell and marks it
// when its colour lies within the limits on both axes. The means of the accepted pixels replace
// the zeros set by skinMask() and later become the chroma target of the blend. Finding no skin
// ends the stage through skinMask().
SfbResult Deflash::faceSkin(SfbFaceRegions& rec, const int32_t bounds[2], const int32_t axes[9],
    const int32_t mean[3], int32_t floor)
{
    SfbBox search;
    SfbGrowRegionBox(&rec.coreFace, &search, core->workWidth, core->workHeight);
    // Two scales are needed: gx and gy lead from work pixels to mask cells, sx and sy from work
    // pixels to source pixels.
    const int32_t gx = int32_t(factor(mW, core->workWidth)), gy = int32_t(factor(mH, core->workHeight));
    const int32_t sx = int32_t(factor(core->sourceWidth, core->workWidth));
    const int32_t sy = int32_t(factor(core->sourceHeight, core->workHeight));
    const bool packed = img.format == GT_YUYV || img.format == GT_UYVY;
    int32_t x0 = R(search.x, gx), ix = R(search.x, sx);
    // Packed formats share one chroma pair between two pixels, so both starts are moved to an even
    // column.
    if (packed) {
        x0 &= ~1;
        ix &= ~1;
    }
    x0 = clampTo(x0, 0, mW - 1);
    const int32_t y0 = clampTo(R(search.y, gy), 0, mH - 1), iy = R(search.y, sy);
    const int32_t w0 = std::min(mW - x0, std::max(0, R(search.width, gx)));
    const int32_t h0 = std::min(mH - y0, std::max(0, R(search.height, gy)));
    if (w0 <= 0 || h0 <= 0)
        return SFB_NOTHING_TO_DO;
    if (!core->pixelFetch)
        return SFB_ERR_INVALID_ARGUMENT;
    int64_t sums[3] = {}, count = 0;
    for (int32_t j = 0; j < h0; ++j) {
        // A mask cell stands for eight image pixels, so the sample moves by eight per cell;
        // positions outside the image are skipped and stay unmarked.
        const int64_t yy = int64_t(iy) + 8 * int64_t(j);
        if (yy < 0 || yy >= H)
            continue;
        uint8_t* m = px(core->analysisGrey, x0, y0 + j);
        for (int32_t i = 0; i < w0; ++i) {
            const int64_t xx = int64_t(ix) + 8 * int64_t(i);
            if (xx < 0 || xx >= W)
                continue;
            uint8_t c[3];
            core->pixelFetch(&img, int(xx), int(yy), c);
            // Leaves out deep shadow and near-white pixels, whose colour says little about the
            // skin. Both limits are themselves excluded.
            if (c[0] <= floor || c[0] >= 240)
                continue;
            // The pixel is raised by seven bits to match the scale of mean.
            const int32_t dY = c[0] * 128 - mean[0], dCb = c[1] * 128 - mean[1], dCr = c[2] * 128 - mean[2];
            bool skin = true;
            for (int k = 0; k < 2 && skin; ++k) {
                // Distance from the mean along axis k, whose Y, Cb and Cr parts sit at k, 3 + k
                // and 6 + k. A luma difference of 10 levels is 1280, and an axis part of 64 turns
                // it into 640, or 5 levels.
                const int32_t p = ((dCr * axes[6 + k]) >> 7) + ((dCb * axes[3 + k]) >> 7) + ((axes[k] * dY) >> 7);
                skin = std::abs(p) <= bounds[k];
            }
            if (!skin)
                continue;
            // 254 marks skin found by colour; cleanMask() looks for exactly this value and uses
            // 255 for holes it fills.
            m[i] = 254;
            sums[0] += c[0], sums[1] += c[1], sums[2] += c[2];
            ++count;
        }
    }
    if (count == 0)
        return SFB_NOTHING_TO_DO;
    rec.skinMeanY = int32_t(sums[0] / count);
    rec.skinMeanCb = int32_t(sums[1] / count);
    rec.skinMeanCr = int32_t(sums[2] / count);
    return SFB_OK;
}

// Closes small gaps in the mask, drops areas that are too small or away from the faces, and fills
// enclosed holes such as those left by highlights. If labelling or its memory fails, the mask goes
// on with the gap closing alone.
SfbResult Deflash::cleanMask()
{
    GT_IMAGE& mask = core->analysisGrey;
    uint8_t* m = mask.planes[0].plane;
    int32_t maxSampleWidth = 0;
    for (int i = 0; i < core->faceRegionCount; ++i)
        maxSampleWidth = std::max(maxSampleWidth, sampleBoxOf(core->faceRegions[i]).width);
    // The radius follows the widest sample box in image pixels and is capped at 5. A width of 60
    // in a 400-pixel work image of a 2000-pixel original gives 300 / 80 = 3.
    const int32_t radius = core->workWidth > 0
        ? int32_t(std::min<int64_t>(5, (int64_t(maxSampleWidth) * W / core->workWidth) / 80))
        : 0;
    SfbResult r = SfbDilateValue(a, m, mW, mH, m, std::max(0, radius), 254, 0);
    if (r != SFB_OK)
        return r;
    if (SfbLabelComponents(core, &mask, &labels, nullptr, 254) == SFB_OK && SfbFinishComponents(&labels, -1) == SFB_OK) {
        // Half a percent of the mask: 96 cells for a mask of 160 x 120.
        const int64_t minArea = int64_t(mH) * mW * 5 / 1000;
        int64_t largest = 0;
        for (SfbComponent* c = labels.head; c; c = c->next)
            largest = std::max<int64_t>(largest, c->pixelCount);
        int n = 0;
        for (SfbComponent* c = labels.head; c; c = c->next)
            ++n;
        // One flag per component, addressed by its place in the list, so the list must keep its
        // order until the last loop over it.
        auto* keep = static_cast<uint8_t*>(SfbAlloc(a, uint32_t(std::max(n, 1))));
        if (keep) {
            int k = 0;
            for (SfbComponent* c = labels.head; c; c = c->next, ++k) {
                // Small areas are dropped just when a larger one exists; if none exceeds the limit
                // they are kept, so a small face does not lose its whole mask.
                keep[k] = !(largest > minArea && c->pixelCount <= minArea);
                if (keep[k] && sampleArea != 0) {
                    bool touches = false;
                    // Brings a work coordinate to quarter-pixel cells plus one, which the callers
                    // halve to mask cells. With v = 100 and f = 2560 it gives 500, then 62, then
                    // 63, and half of that is 31, matching 250 image pixels divided by 8.
                    const auto G = [](int32_t v, uint32_t f) {
                        return int32_t(((((int64_t(v) * f / 512) + 1) >> 3) & 16383) + 1);
                    };
                    for (int i = 0; i < core->faceRegionCount && !touches; ++i) {
                        const SfbBox& b = core->faceRegions[i].coreFace.faceBox;
                        const int32_t bx = G(b.x, fx) >> 1, bw = G(b.width, fx) >> 1;
                        const int32_t by = G(b.y, fy) >> 1, bh = G(b.height, fy) >> 1;
                        // Boxes that merely share an edge count as touching, since the comparison
                        // includes equality.
                        touches = std::min(c->maxX, bx + bw) >= std::max(bx, c->minX)
                            && std::min(c->maxY, by + bh) >= std::max(by, c->minY);
                    }
                    keep[k] = touches;
                }
            }
            // The mask is wiped and redrawn from the member lists of the kept components, which
            // removes the dropped ones.
            std::memset(m, 0, size_t(mW) * size_t(mH));
            k = 0;
            for (SfbComponent* c = labels.head; c; c = c->next, ++k)
                if (keep[k])
                    for (int32_t p = 0; p < c->pixelCount; ++p)
                        *px(mask, c->members[p].x, c->members[p].y) = 254;
            k = 0;
            for (SfbComponent* c = labels.head; c; c = c->next, ++k) {
                if (!keep[k])
                    continue;
                const SfbBox box = { c->minX, c->minY, c->maxX - c->minX + 1, c->maxY - c->minY + 1 };
                SfbLabelling holes{};
                if (SfbLabelComponents(core, &mask, &holes, &box, 0) == SFB_OK
                    && SfbFinishComponents(&holes, -1) == SFB_OK) {
                    for (SfbComponent* h = holes.head; h; h = h->next) {
                        // An unmarked area that reaches the component's bounding box may be open
                        // background, so just those strictly inside are filled.
                        if (h->minX == c->minX || h->minY == c->minY || h->maxX == c->maxX || h->maxY == c->maxY)
                            continue;
                        // Highlights are often too bright for the colour test and leave holes in
                        // the skin. Filling them matters because shineMarks() looks for shine
                        // inside the mask alone.
                        for (int32_t p = 0; p < h->pixelCount; ++p)
                            *px(mask, h->members[p].x, h->members[p].y) = 255;
                    }
                }
                SfbFreeComponents(&holes);
            }
            SfbFree(a, keep);
        }
    }
    // Second half of the closing, with the two values swapped: the background grows back by the
    // same radius, undoing the outward growth at the rim. It runs even when the labelling above
    // failed.
    r = SfbDilateValue(a, m, mW, mH, m, std::max(0, radius), 0, 254);
    SfbFreeComponents(&labels);
    return r;
}

// Marks, at quarter size, the skin pixels brighter than the brightest blurred luma of the face's
// skin. Comparing sharp pixels with a blurred maximum picks out small highlights, while evenly
// bright skin stays below the limit.
SfbResult Deflash::shineMarks()
{
    SfbResult r = allocGrey(a, &eighthLuma, mW, mH);
    if (r != SFB_OK)
        return r;
    SfbExtractComponent(&img, 0, nullptr, &eighthLuma);
    if ((r = SfbBoxBlur(core, &eighthLuma, nullptr, uint32_t(std::max(0, minFaceSize / 48)), 1)) != SFB_OK)
        return r;
    // Byte step and first byte of the luma samples in plane 0, so one loop reads planar and packed
    // images alike.
    int64_t pitch, offset;
    switch (img.format) {
    case GT_YUYV: pitch = 2, offset = 0; break;
    case GT_UYVY: pitch = 2, offset = 1; break;
    case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P2: case GT_YUV420_P3: pitch = 1, offset = 0; break;
    default: return SFB_ERR_UNSUPPORTED;
    }
    if (qW == 0 || qH == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    if ((r = allocGrey(a, &core->deflashWeightMap, qW, qH)) != SFB_OK)
        return r;
    GT_IMAGE& mask = core->analysisGrey;
    GT_IMAGE& weights = core->deflashWeightMap;
    int64_t skinCount = 0, shineCount = 0;
    for (int n = 0; n < core->faceRegionCount; ++n) {
        SfbFaceRegions& rec = core->faceRegions[n];
        if (!rec.valid || !twoEyes(rec)) {
            rec.shineFound = 0;
            continue;
        }
        SfbBox box;
        SfbGrowRegionBoxTight(&rec.coreFace, &box, core->workWidth, core->workHeight);
        const int32_t xi = R(box.x, int32_t(fx)), yi = R(box.y, int32_t(fy));
        const int32_t wi = R(box.width, int32_t(fx)), hi = R(box.height, int32_t(fy));
        // The face box is needed on two grids, mask cells (ex, ey, ew, eh) and weight cells (qx,
        // qy, qw, qh). Each is cut to its own image so that px() stays in range.
        const int32_t ex = std::max(0, ceil8(xi)), ey = std::max(0, ceil8(yi));
        const int32_t ew = std::min(mW - ex, ceil8(wi)), eh = std::min(mH - ey, ceil8(hi));
        const int32_t qx = std::max(0, ceil4(xi)), qy = std::max(0, ceil4(yi));
        const int32_t qw = std::min(qW - qx, ceil4(wi)), qh = std::min(qH - qy, ceil4(hi));
        int32_t level = 0;
        for (int32_t j = 0; j < eh; ++j)
            for (int32_t i = 0; i < ew; ++i)
                if (*px(mask, ex + i, ey + j)) {
                    ++skinCount;
                    level = std::max<int32_t>(level, *px(eighthLuma, ex + i, ey + j));
                }
        if (skinCount == 0) {
            rec.shineFound = 0;
            continue;
        }
        // The cap lets very bright skin still produce marks: a level of 200 marks luma from 201
        // up, while a level of 245 marks from 231 up.
        const int32_t threshold = std::min(level, 230);
        const int32_t rows = std::max(1, qh & ~1);
        const GT_PLANE& lp = img.planes[0];
        for (int32_t j = 0; j < rows && qw > 0; ++j) {
            const int64_t yy = int64_t(yi) + 4 * int64_t(j);
            // Two weight rows fall on one mask row, and likewise two weight columns on one mask
            // column.
            const int32_t my = ey + j / 2;
            if (yy < 0 || yy >= H || qy + j >= qH || my >= mH)
                continue;
            // The line is read from the unblurred image, one pixel for every four.
            const uint8_t* line = lp.plane + yy * lp.stride;
            for (int32_t i = 0; i < qw; ++i) {
                const int64_t xx = int64_t(xi) + 4 * int64_t(i);
                const int32_t mx = ex + (i + (qw % 2)) / 2;
                if (xx < 0 || xx >= W || mx >= mW)
                    continue;
                if (*px(mask, mx, my) && line[xx * pitch + offset] > threshold) {
                    *px(weights, qx + i, qy + j) = 255;
                    ++shineCount;
                }
            }
        }
        if (shineCount == 0) {
            rec.shineFound = 0;
            continue;
        }
        const int32_t side = std::max(rec.coreFace.faceBox.width, rec.coreFace.faceBox.height);
        // The window is wider when the marks exceed two per hundred skin cells; counts of 21 and
        // 1000 qualify. A face side of 160 then gives 10 instead of 5. The value is in work pixels
        // and is rescaled by correctFace().
        rec.shineBlurWindow = uint8_t(100 * shineCount > 2 * skinCount ? side / 16 : side / 32);
        // Kept for correctFace(), which chooses its luma and Cr curves by this level.
        rec.shineLevel = level;
        rec.shineFound = 1;
    }
    // Neither image is read again, so their memory is returned before the next steps allocate
    // theirs.
    SfbImageFree(a, &eighthLuma);
    SfbImageFree(a, &core->analysisGrey);
    return SFB_OK;
}

// Without memory for either eighth image the weight map stays as it is
// (the shine marks with the eyes and mouth cleared) and the correction
// runs on it: the stage still succeeds.
SfbResult Deflash::weightMap()
{
    // The eyes and mouth are cleared from the map first: they need no eighth
    // image, and the map is used as it stands when the refinement below
    // cannot get its memory.
    GT_IMAGE& weights = core->deflashWeightMap;
    // Scale from work pixels to weight cells.
    const int32_t hx = int32_t(factor(qW, core->workWidth)), hy = int32_t(factor(qH, core->workHeight));
    const auto clear = [&](const SfbBox& b) {
        const int32_t x = clampTo(R(b.x, hx), 0, qW - 1), y = clampTo(R(b.y, hy), 0, qH - 1);
        const int32_t w = std::min(R(b.width, hx), qW - x), h = std::min(R(b.height, hy), qH - y);
        for (int32_t j = 0; j < h; ++j)
            if (w > 0)
                std::memset(px(weights, x, y + j), 0, size_t(w));
    };
    for (int n = 0; n < core->faceRegionCount; ++n) {
        const SfbFaceRegions& rec = core->faceRegions[n];
        if (!rec.valid || !rec.shineFound)
            continue;
        const SfbBox& f = rec.coreFace.faceBox;
        // An eye box is cleared just when it lies wholly inside the face box; one that sticks out
        // is ignored as unreliable.
        for (const SfbBox* e : { &rec.coreFace.eyeBox2, &rec.coreFace.eyeBox1 })
            if (e->width != 0 && e->x >= f.x && e->y >= f.y && e->x + e->width <= f.x + f.width
                && e->y + e->height <= f.y + f.height)
                clear(*e);
        // The mouth position is derived from both eyes and the head's roll; a zero width means
        // there is nothing to clear.
        SfbBox mouth{};
        SfbMouthBoxFromEyes(core, &rec.coreFace.eyeBox1, &rec.coreFace.eyeBox2, rec.coreFace.rollAngle, &mouth);
        if (mouth.width != 0)
            clear(mouth);
    }

    SfbResult r = allocGrey(a, &eighthShine, eW, eH);
    if (r == SFB_ERR_OUT_OF_MEMORY)
        return SFB_OK;
    if (r != SFB_OK)
        return r;
    // Scale from work pixels to eighth-size cells, the grid on which the marks are smoothed.
    const int32_t kx = core->workToImageScaleX / 8, ky = core->workToImageScaleY / 8;
    int32_t minBox = std::max(eW, eH);
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (int n = 0; n < core->faceRegionCount; ++n) {
        SfbBox box;
        SfbGrowRegionBoxTight(&core->faceRegions[n].coreFace, &box, core->workWidth, core->workHeight);
        const int32_t bx = R(box.x, kx), by = R(box.y, ky), bw = R(box.width, kx), bh = R(box.height, ky);
        minBox = std::min(minBox, std::min(bw, bh));
        // An empty union is replaced by the first box; later boxes extend it. One rectangle around
        // the faces limits the smoothing to where marks can be.
        if (right - left <= 0 || bottom - top <= 0) {
            left = bx, top = by, right = bx + bw, bottom = by + bh;
        } else {
            left = std::min(left, bx), top = std::min(top, by);
            right = std::max(right, bx + bw), bottom = std::max(bottom, by + bh);
        }
    }
    // The margin leaves room for the blurred marks to fade out beyond the face boxes.
    const int32_t margin = minBox / 4;
    const int32_t ul = std::max(0, left - margin), ut = std::max(0, top - margin);
    const SfbBox U = { ul & ~1, ut & ~1, std::min(eW - ul, right - left + 2 * margin) & ~1,
        std::min(eH - ut, bottom - top + 2 * margin) & ~1 };

    const bool hasU = U.width > 0 && U.height > 0;
    // Two by two weight cells are joined with OR, so a single marked cell survives the halving.
    // Since eW and eH were rounded down, 2 * X + 1 and 2 * Y + 1 stay inside the weight map.
    if (hasU)
        for (int32_t Y = U.y; Y < U.y + U.height; ++Y)
            for (int32_t X = U.x; X < U.x + U.width; ++X)
                *px(eighthShine, X, Y) = (*px(weights, 2 * X, 2 * Y) | *px(weights, 2 * X + 1, 2 * Y)
                                             | *px(weights, 2 * X, 2 * Y + 1) | *px(weights, 2 * X + 1, 2 * Y + 1))
                    ? 255
                    : 0;
    // Blurring and then keeping values above 16 grows the marks and joins close ones: a cell is
    // set once about a fifteenth of the averaged cells were marked. Below 30 the window would be
    // zero, so the step is left out.
    if (hasU && minBox >= 30) {
        if ((r = SfbBoxBlur(core, &eighthShine, &U, uint32_t(minBox / 30), 1)) != SFB_OK)
            return r;
        for (int32_t Y = U.y; Y < U.y + U.height; ++Y)
            for (int32_t X = U.x; X < U.x + U.width; ++X) {
                uint8_t* p = px(eighthShine, X, Y);
                *p = *p > 16 ? 255 : 0;
            }
    }
    if ((r = allocGrey(a, &eighthWeight, eW, eH)) != SFB_OK) {
        SfbImageFree(a, &eighthShine);
        return r == SFB_ERR_OUT_OF_MEMORY ? SFB_OK : r;
    }
    // The hard marks are saved first because the next blur overwrites eighthShine; the loop below
    // needs both.
    std::memcpy(eighthWeight.planes[0].plane, eighthShine.planes[0].plane, size_t(eW) * size_t(eH));
    if (hasU) {
        if ((r = SfbBoxBlur(core, &eighthShine, &U, uint32_t(std::max(0, minBox / 8)), 1)) != SFB_OK)
            return r;
        uint8_t curve[256];
        SfbDeflashStrengthCurve(core->deflashStrength, curve);
        for (int32_t Y = U.y; Y < U.y + U.height; ++Y)
            for (int32_t X = U.x; X < U.x + U.width; ++X) {
                // Inside a mark the saved 255 wins, so its centre keeps full weight; outside, the
                // gain curve of the wide blur makes a falling rim. The strength curve comes last
                // and scales both, for example 255 to 191 at full strength.
                uint8_t* p = px(eighthWeight, X, Y);
                *p = curve[std::max(kDeflashGainCurve[*px(eighthShine, X, Y)], *p)];
            }
        // A last small blur removes steps from the weights, with a window of at least 2; a minBox
        // of 120 gives 5.
        const int32_t window = minBox / 24 <= 2 ? 2 : minBox / 24;
        if ((r = SfbBoxBlur(core, &eighthWeight, &U, uint32_t(window), 1)) != SFB_OK)
            return r;
    } else {
        std::memset(eighthWeight.planes[0].plane, 0, size_t(eW) * size_t(eH));
    }
    // Replaces the quarter-size marks by the smoothed weights, so from here on the map holds blend
    // weights rather than marks.
    if ((r = SfbUpscaleGreyBilinear(&eighthWeight, &weights)) != SFB_OK)
        return r;
    SfbImageFree(a, &eighthShine);
    SfbImageFree(a, &eighthWeight);
    return SFB_OK;
}

// Collects the faces with shine, enlarges their boxes, merges those that meet, and corrects each
// remaining box once. Without the merging, pixels in an overlap would be blended twice.
SfbResult Deflash::correct()
{
    switch (img.format) {
    case GT_YUV444_P3: case GT_YUV420_P2: case GT_YUV420_P3: case GT_YUYV: case GT_UYVY: case GT_YUV422_P3: break;
    default: return SFB_ERR_INVALID_ARGUMENT;
    }
    const int32_t capacity = std::max(core->faceRegionCapacity, core->faceRegionCount);
    // Computed in 64 bits and checked before narrowing, so a huge count cannot wrap to a small
    // allocation.
    const uint64_t bytes = uint64_t(std::max(capacity, 1)) * sizeof(SfbFaceRegions);
    work = bytes <= UINT32_MAX ? static_cast<SfbFaceRegions*>(SfbAlloc(a, uint32_t(bytes))) : nullptr;
    if (!work)
        return SFB_ERR_OUT_OF_MEMORY;
    int count = 0;
    for (int n = 0; n < core->faceRegionCount; ++n) {
        const SfbFaceRegions& rec = core->faceRegions[n];
        if (rec.shineFound != 1)
            continue;
        SfbFaceRegions& c = work[count++];
        c = rec;
        SfbBox b;
        SfbGrowRegionBoxTight(&rec.coreFace, &b, core->workWidth, core->workHeight);
        // A quarter of the face width is added around the box so that the faded rim of the weights
        // is covered too. The enlarged box replaces faceBox in the copy, which is where
        // correctFace() reads it.
        const int32_t m = rec.coreFace.faceBox.width / 4;
        const int32_t x = std::max(0, b.x - m), y = std::max(0, b.y - m);
        const int32_t w = std::min(core->workWidth - x, b.width + 2 * m);
        const int32_t h = std::min(core->workHeight - y, b.height + 2 * m);
        c.coreFace.faceBox = { x & ~1, y & ~1, w & ~1, h & ~1 };
    }
    // The scan starts again after a merge because the united box may now meet one that was already
    // passed. It ends because a merge retires one record.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < count && !changed; ++i)
            for (int j = i + 1; j < count && !changed; ++j) {
                if (!work[i].shineFound || !work[j].shineFound)
                    continue;
                SfbBox& bi = work[i].coreFace.faceBox;
                SfbBox& bj = work[j].coreFace.faceBox;
                if (std::min(bi.x + bi.width, bj.x + bj.width) < std::max(bi.x, bj.x)
                    || std::min(bi.y + bi.height, bj.y + bj.height) < std::max(bi.y, bj.y))
                    continue;
                const int32_t l = std::min(bi.x, bj.x), t = std::min(bi.y, bj.y);
                // The union is a copy, as bi and bj refer to the boxes that are about to change.
                const SfbBox u = { l, t, std::max(bi.x + bi.width, bj.x + bj.width) - l,
                    std::max(bi.y + bi.height, bj.y + bj.height) - t };
                // The record with the larger box survives, and with it the skin means, shine level
                // and blur window used for both faces; on equal areas the later one is kept.
                const bool intoI = int64_t(bj.width) * bj.height < int64_t(bi.width) * bi.height;
                SfbFaceRegions& keep = intoI ? work[i] : work[j];
                SfbFaceRegions& drop = intoI ? work[j] : work[i];
                keep.coreFace.faceBox = u;
                drop.shineFound = 0;
                changed = true;
            }
    }
    for (int i = 0; i < count; ++i) {
        if (!work[i].shineFound)
            continue;
        const SfbResult r = correctFace(work[i]);
        if (r != SFB_OK)
            return r;
    }
    return SFB_OK;
}

// Builds small blurred luma, Cb and Cr maps of the face box, one luma value per 4 x 4 pixels,
// shifts luma and Cr by the curves for the face's shine level, and blends the image towards them
// by the weight map.
SfbResult Deflash::correctFace(const SfbFaceRegions& rec)
{
    // Chroma subsampling across and down: 1 x 1, 2 x 1 or 2 x 2 depending on the format. It sizes
    // the chroma maps.
    const int32_t cx = img.format == GT_YUV444_P3 ? 1 : 2;
    const int32_t cy = (img.format == GT_YUV420_P2 || img.format == GT_YUV420_P3) ? 2 : 1;
    const SfbBox& b = rec.coreFace.faceBox;
    // Gives twice the image coordinate plus one, so one value serves two grids. With c = 50 and f
    // = 2560 it is 251: shifted by one it is pixel 125, shifted by three it is weight cell 31.
    const auto v = [](int32_t c, uint32_t f) { return int32_t((uint32_t(c) * f) >> 9) + 1; };
    const int32_t vx = v(b.x, fx), vy = v(b.y, fy), vw = v(b.width, fx), vh = v(b.height, fy);
    SfbBox ibox = { vx >> 1, vy >> 1, vw >> 1, vh >> 1 };
    ibox.width = std::min(ibox.width, W - ibox.x);
    ibox.height = std::min(ibox.height, H - ibox.y);
    const SfbBox qbox = { vx >> 3, vy >> 3, vw >> 3, vh >> 3 };
    GT_IMAGE& weights = core->deflashWeightMap;
    SfbBox S;
    // 3584 is 3.5 with ten fraction bits, so the box must span at least 3.5 image pixels both ways
    // before the weights are searched.
    if (int64_t(b.width) * fx >= 3584 && int64_t(b.height) * fy >= 3584) {
        // Shrinks the work to the rectangle around the nonzero weights; a box without them leaves
        // the image as it is.
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
        const int32_t xe = std::min(qbox.x + qbox.width, qW), ye = std::min(qbox.y + qbox.height, qH);
        for (int32_t y = std::max(0, qbox.y); y < ye; ++y)
            for (int32_t x = std::max(0, qbox.x); x < xe; ++x)
                if (*px(weights, x, y)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 < 0)
            return SFB_OK;
        S = { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
    } else {
        if (qbox.width >= 2 || qbox.height >= 2)
            return SFB_OK;
        S = { qbox.x + qbox.width - 1, qbox.y + qbox.height - 1, 2 - qbox.width, 2 - qbox.height };
    }
    // The last weight cell of a row or column may reach past the image's
    // edge when its size is not a multiple of four: those cells stay.
    S.width = std::min(S.width, W / 4 - S.x);
    S.height = std::min(S.height, H / 4 - S.y);
    if (qbox.width <= 0 || qbox.width < cx || qbox.height <= 0 || qbox.height < cy)
        return SFB_ERR_INVALID_ARGUMENT;
    if (S.width <= 0 || S.height <= 0)
        return SFB_OK;
    SfbResult r;
    if ((r = allocGrey(a, &lumaMap, qbox.width, qbox.height)) != SFB_OK
        || (r = allocGrey(a, &cbMap, qbox.width / cx, qbox.height / cy)) != SFB_OK
        || (r = allocGrey(a, &crMap, qbox.width / cx, qbox.height / cy)) != SFB_OK)
        return r;
    // Brings the blur window from work pixels to weight cells: 10 with qW = 500 and a work width
    // of 400 gives 12. Values below 3 are raised to 3 when used.
    const int32_t window = core->workWidth > 0 ? int32_t(int64_t(rec.shineBlurWindow) * qW / core->workWidth) : 0;
    SfbExtractComponent(&img, 0, &ibox, &lumaMap);
    if ((r = SfbBoxBlur(core, &lumaMap, nullptr, uint32_t(window > 3 ? window : 3), 1)) != SFB_OK)
        return r;
    // The curve is chosen by the blurred skin maximum and applied after the blur, so it shapes the
    // target colour and not the averaging.
    const uint8_t* lumaCurve = rec.shineLevel <= 183 ? kDeflashLumaCurveLow
        : rec.shineLevel <= 224                      ? kDeflashLumaCurveHigh
                                                     : nullptr;
    const size_t lumaBytes = size_t(qbox.width) * size_t(qbox.height);
    if (lumaCurve)
        for (size_t i = 0; i < lumaBytes; ++i)
            lumaMap.planes[0].plane[i] = lumaCurve[lumaMap.planes[0].plane[i]];
    // Chroma is blurred with half the luma window because in subsampled formats its maps have half
    // as many columns; the minimum of 3 holds here as well.
    const uint32_t chromaWindow = uint32_t(window / 2 > 3 ? window / 2 : 3);
    SfbExtractComponent(&img, 1, &ibox, &cbMap);
    SfbExtractComponent(&img, 2, &ibox, &crMap);
    if ((r = SfbBoxBlur(core, &cbMap, nullptr, chromaWindow, 1)) != SFB_OK
        || (r = SfbBoxBlur(core, &crMap, nullptr, chromaWindow, 1)) != SFB_OK)
        return r;
    const uint8_t* crCurve = rec.shineLevel <= 199 ? kDeflashCrCurveLow
        : rec.shineLevel <= 224                    ? kDeflashCrCurveHigh
                                                   : nullptr;
    const size_t chromaBytes = size_t(cbMap.width) * size_t(cbMap.height);
    if (crCurve)
        for (size_t i = 0; i < chromaBytes; ++i)
            crMap.planes[0].plane[i] = crCurve[crMap.planes[0].plane[i]];

    // Top left image pixel of the region, four pixels per weight cell; halved wherever chroma is
    // subsampled and blendCells() does the work.
    const int32_t x0 = 4 * S.x, y0 = 4 * S.y;
    const uint32_t f = img.format;
    if (f == GT_YUV444_P3 || f == GT_YUV422_P3 || f == GT_YUV420_P3) {
        if ((r = SfbBlendPlaneByMask4x(0, &img, &lumaMap, &weights, x0, y0, &qbox, &S, 0)) != SFB_OK
            || (r = SfbBlendPlaneByMask4x(1, &img, &cbMap, &weights, x0, y0, &qbox, &S, rec.skinMeanCb)) != SFB_OK
            || (r = SfbBlendPlaneByMask4x(2, &img, &crMap, &weights, x0, y0, &qbox, &S, rec.skinMeanCr)) != SFB_OK)
            return r;
    } else if (f == GT_YUV420_P2) {
        if ((r = SfbBlendPlaneByMask4x(0, &img, &lumaMap, &weights, x0, y0, &qbox, &S, 0)) != SFB_OK)
            return r;
        GT_PLANE& p = img.planes[1];
        // Cb and Cr alternate byte by byte in the second plane, so two passes start one byte
        // apart. Four chroma samples span two weight cells both ways, hence the spans of 2 and 2.
        for (int k = 0; k < 2; ++k) {
            const CellPlane pl = { p.plane + k, p.stride, 2, int64_t(W / 2), int64_t(H / 2) };
            if ((r = blendCells(pl, 2, 2, 4, false, k ? rec.skinMeanCr : rec.skinMeanCb, k ? crMap : cbMap,
                     weights, x0 / 2, y0 / 2, qbox, S)) != SFB_OK)
                return r;
        }
    } else {
        const bool yuyv = f == GT_YUYV;
        GT_PLANE& p = img.planes[0];
        // Packed rows hold two luma bytes and one Cb and one Cr byte per pixel pair. Luma starts
        // at byte 0 for GT_YUYV and byte 1 for GT_UYVY, and the chroma bytes fill the other
        // places.
        const CellPlane luma = { p.plane + (yuyv ? 0 : 1), p.stride, 2, int64_t(W), int64_t(H) };
        if ((r = blendCells(luma, 1, 1, 4, true, 0, lumaMap, weights, x0, y0, qbox, S)) != SFB_OK)
            return r;
        // Chroma is halved across but not down, so a block spans two weight columns and one weight
        // row, and just x0 is halved.
        const CellPlane cb = { p.plane + (yuyv ? 1 : 0), p.stride, 4, int64_t(W / 2), int64_t(H) };
        const CellPlane cr = { p.plane + (yuyv ? 3 : 2), p.stride, 4, int64_t(W / 2), int64_t(H) };
        if ((r = blendCells(cb, 2, 1, 4, false, rec.skinMeanCb, cbMap, weights, x0 / 2, y0, qbox, S)) != SFB_OK
            || (r = blendCells(cr, 2, 1, 4, false, rec.skinMeanCr, crMap, weights, x0 / 2, y0, qbox, S)) != SFB_OK)
            return r;
    }
    // The next face allocates into the same members, so the maps must be released here or they
    // would be lost.
    SfbImageFree(a, &lumaMap);
    SfbImageFree(a, &cbMap);
    SfbImageFree(a, &crMap);
    return SFB_OK;
}

} // namespace

// Entry point: refuses a null core or one without an allocator, since the stage object copies the
// allocator and its destructor uses it. The image in the core is changed in place, and the buffers
// are released when the object leaves scope.
SfbResult SfbDeflashStage(SfbCore* core)
{
    if (!core || !core->allocator)
        return SFB_ERR_INVALID_ARGUMENT;
    Deflash stage(core);
    return stage.run();
}
