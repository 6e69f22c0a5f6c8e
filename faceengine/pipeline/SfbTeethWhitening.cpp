/*
 * Whitens the teeth of each face by blending three tone tables into the image under a soft mask.
 * SfbTeethWhiteningPass walks the face regions and SfbWhitenFaceTeeth handles one: it samples a
 * turned patch around the mouth, marks the tooth samples, turns the marks back to the image's
 * axes, blurs them into a mask and calls SfbApplyTeethTables. Patch and mask live on a grid
 * coarser than the image by a power of two, the step, so a coordinate is either in image pixels or
 * in step units. FaceScratch owns the working buffers of a face.
 */
#include "SfbTeethWhitening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SfbBoxBlur.h"
#include "SfbFaceDetect.h"
#include "SfbKernels.h"
#include "SfbLutKernels.h"
#include "SfbMaskKernels.h"
#include "SfbPipeline.h"
#include "SfbRegionGeometry.h"
#include "SfbRegionMeasure.h"
#include "SfbRotatedPatch.h"

// Indexed by the sample's own value, this is what SfbBuildTeethTables blends toward as the
// strength rises; the U and V curves serve the chroma planes the same way.
const uint8_t kSfbTeethCurveY[256] = {
    0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6,
    6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21,
    22, 24, 25, 26, 28, 29, 30, 32, 33, 35, 37, 38, 40, 41, 43, 45,
    46, 48, 50, 51, 53, 55, 56, 58, 60, 62, 64, 65, 67, 69, 71, 73,
    75, 76, 78, 80, 82, 84, 86, 88, 90, 92, 93, 95, 97, 99, 101, 103,
    105, 107, 109, 111, 113, 114, 116, 118, 120, 122, 124, 126, 128, 130, 132, 133,
    135, 137, 139, 141, 143, 145, 146, 148, 150, 152, 154, 155, 157, 159, 161, 162,
    164, 166, 167, 169, 171, 172, 174, 175, 177, 179, 180, 182, 183, 185, 186, 188,
    189, 190, 192, 193, 194, 196, 197, 198, 200, 201, 202, 203, 204, 206, 207, 208,
    209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 223,
    224, 225, 226, 227, 227, 228, 229, 230, 230, 231, 232, 232, 233, 234, 234, 235,
    235, 236, 237, 237, 238, 238, 239, 239, 240, 240, 241, 241, 242, 242, 242, 243,
    243, 244, 244, 244, 245, 245, 246, 246, 246, 247, 247, 247, 247, 248, 248, 248,
    249, 249, 249, 249, 250, 250, 250, 250, 250, 251, 251, 251, 251, 251, 251, 252,
    252, 252, 252, 252, 252, 253, 253, 253, 253, 253, 253, 253, 253, 253, 254, 254,
    254, 254, 254, 254, 254, 254, 254, 254, 254, 255, 255, 255, 255, 255, 255, 255,
};
const uint8_t kSfbTeethCurveU[256] = {
    0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17,
    19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 32, 33, 34, 35, 36,
    37, 39, 40, 41, 42, 43, 44, 46, 47, 48, 49, 50, 52, 53, 54, 55,
    56, 58, 59, 60, 61, 62, 64, 65, 66, 67, 68, 70, 71, 72, 73, 74,
    76, 77, 78, 79, 80, 82, 83, 84, 85, 87, 88, 89, 90, 92, 93, 94,
    95, 96, 98, 99, 100, 101, 103, 104, 105, 107, 108, 109, 110, 111, 113, 114,
    115, 116, 117, 118, 120, 121, 122, 123, 123, 124, 125, 126, 127, 127, 128, 129,
    129, 129, 130, 130, 130, 131, 131, 131, 131, 131, 132, 132, 132, 132, 132, 133,
    133, 133, 134, 134, 135, 135, 136, 137, 137, 138, 139, 140, 140, 141, 142, 143,
    144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159,
    160, 161, 162, 163, 164, 165, 166, 168, 169, 170, 171, 172, 173, 174, 175, 176,
    177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192,
    193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208,
    209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224,
    225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240,
    240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
};
const uint8_t kSfbTeethCurveV[256] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
    48, 49, 50, 51, 52, 53, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64,
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80,
    81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96,
    97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 108, 109, 110, 111,
    112, 113, 114, 114, 115, 116, 117, 117, 118, 119, 120, 120, 121, 122, 122, 123,
    123, 124, 125, 125, 126, 126, 127, 127, 128, 128, 129, 129, 130, 130, 131, 131,
    132, 133, 133, 134, 135, 135, 136, 137, 138, 139, 139, 140, 141, 142, 143, 144,
    145, 146, 147, 148, 149, 150, 151, 152, 153, 155, 156, 157, 158, 159, 160, 162,
    163, 164, 165, 166, 168, 169, 170, 171, 173, 174, 175, 176, 178, 179, 180, 181,
    183, 184, 185, 186, 188, 189, 190, 191, 192, 194, 195, 196, 197, 199, 200, 201,
    202, 203, 204, 206, 207, 208, 209, 210, 211, 213, 214, 215, 216, 217, 218, 220,
    221, 222, 223, 224, 225, 226, 227, 229, 230, 231, 232, 233, 234, 235, 236, 237,
    239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 250, 251, 252, 253, 254, 255,
};

namespace {

// The weight of box offset (dx, dy) under the mask: its own byte at step
// 1, bilinear between cell corners above.
struct TeethWeights {
    const uint8_t* mask;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t step;
    int32_t shift; // 2 log2 step

    int32_t at(int32_t dx, int32_t dy) const
    {
        if (step == 1)
            return mask[int64_t(std::min(dy, height - 1)) * stride + std::min(dx, width - 1)];
        // dx and dy must not be negative, since the cell and the position in it come from a plain
        // division and remainder. In the last column i1 equals i, so the weight stays level to the
        // right.
        int32_t i = std::min(dx / step, width - 1), j = dy / step;
        const int32_t a = dx % step, b = dy % step;
        // The last row of cells reuses the pair of rows above it.
        if (j >= height - 1)
            j = std::max(height - 2, 0);
        const int32_t j1 = std::min(j + 1, height - 1), i1 = std::min(i + 1, width - 1);
        const int32_t e = mask[int64_t(j) * stride + i], er = mask[int64_t(j) * stride + i1];
        const int32_t ed = mask[int64_t(j1) * stride + i], edr = mask[int64_t(j1) * stride + i1];
        const int32_t m = step;
        // Bilinear sum scaled by step squared, which the shift removes. At step 2 with 100 on the
        // left, 200 on the right, a = 1 and b = 0 it is 400 + 200 = 600, and 600 >> 2 = 150.
        return (m * m * e + m * b * (ed - e) + a * (m * (er - e) + b * ((edr - ed) - (er - e)))) >> shift;
    }
};

bool hasPlane(const GT_IMAGE* image)
{
    for (const GT_PLANE& p : image->planes)
        if (p.plane && p.stride != 0)
            return true;
    return false;
}

bool boxOk(const GT_IMAGE* image, const SfbBox& box)
{
    // Sums are taken in 64 bits so that a box near the integer limit cannot wrap and pass.
    // hasPlane asks for one usable plane of any index, so planeBlend and interleavedBlend test
    // their own plane again.
    return image->width != 0 && image->height != 0 && hasPlane(image) && box.x >= 0 && box.y >= 0
        && box.width >= 1 && box.height >= 1 && int64_t(box.x) + box.width <= int64_t(image->width)
        && int64_t(box.y) + box.height <= int64_t(image->height);
}

SfbResult packedBlend(GT_IMAGE* image, const SfbBox& box, const TeethWeights& w, const uint8_t* tY,
    const uint8_t* tU, const uint8_t* tV)
{
    const bool yuyv = image->format == GT_YUYV;
    const int y0 = yuyv ? 0 : 1, u = yuyv ? 1 : 0, y1 = yuyv ? 2 : 3, v = yuyv ? 3 : 2;
    const GT_PLANE& p = image->planes[0];
    // A group of four bytes holds two pixels. At step 1 the start is rounded down to a group;
    // above that box.x has to be even already, as it is when it is a multiple of the step.
    const int64_t start = w.step == 1 ? (int64_t(2) * box.x) & ~int64_t(3) : int64_t(2) * box.x;
    // With an odd width the last pixel has no complete pair in the box and is left as it is.
    const int32_t pairs = box.width / 2;
    for (int32_t r = 0; r < box.height; ++r) {
        uint8_t* row = p.plane + int64_t(box.y + r) * p.stride + start;
        for (int32_t k = 0; k < pairs; ++k) {
            uint8_t* g = row + 4 * k;
            // One weight per pixel; the chroma bytes shared by the pair follow the first.
            const int32_t q0 = w.at(2 * k, r), q1 = w.at(2 * k + 1, r);
            g[y0] = SfbTeethBlend(g[y0], tY[g[y0]], q0);
            g[u] = SfbTeethBlend(g[u], tU[g[u]], q0);
            g[v] = SfbTeethBlend(g[v], tV[g[v]], q0);
            g[y1] = SfbTeethBlend(g[y1], tY[g[y1]], q1);
        }
    }
    return SFB_OK;
}

SfbResult interleavedBlend(GT_IMAGE* image, const SfbBox& box, const TeethWeights& w, const uint8_t* tU,
    const uint8_t* tV)
{
    if (image->format != GT_YUV420_P2)
        return SFB_ERR_UNSUPPORTED;
    const GT_PLANE& p = image->planes[1];
    if (!p.plane)
        return SFB_ERR_INVALID_ARGUMENT;
    // A U, V pair is two bytes for two pixels, so the even pixel position is also the byte offset.
    const int64_t start = box.x & ~1;
    for (int32_t r = 0; r < box.height / 2; ++r) {
        uint8_t* row = p.plane + int64_t(box.y / 2 + r) * p.stride + start;
        for (int32_t k = 0; k < box.width / 2; ++k) {
            // Weights are looked up in luma pixels relative to the box, hence the doubling of the
            // chroma indices.
            const int32_t q = w.at(2 * k, 2 * r);
            row[2 * k] = SfbTeethBlend(row[2 * k], tU[row[2 * k]], q);
            row[2 * k + 1] = SfbTeethBlend(row[2 * k + 1], tV[row[2 * k + 1]], q);
        }
    }
    return SFB_OK;
}

// One plane at a step above 1: every sample whose first luma pixel lies in
// the box, under the bilinear weight of that pixel. sx, sy: the plane's
// subsampling.
SfbResult planeBlend(GT_IMAGE* image, int component, const SfbBox& box, const TeethWeights& w, int32_t sx,
    int32_t sy, const uint8_t* table)
{
    const GT_PLANE& p = image->planes[component];
    if (!p.plane)
        return SFB_ERR_INVALID_ARGUMENT;
    // Rounding up skips a sample whose first pixel lies before the box, which also keeps the
    // offsets given to at from going negative. For x = 5, width 6 and sx = 2 the samples are 3 to
    // 5, at pixels 6, 8 and 10.
    const int32_t c0 = (box.x + sx - 1) / sx, r0 = (box.y + sy - 1) / sy;
    const int32_t c1 = (box.x + box.width + sx - 1) / sx, r1 = (box.y + box.height + sy - 1) / sy;
    for (int32_t r = r0; r < r1; ++r) {
        uint8_t* row = p.plane + int64_t(r) * p.stride;
        for (int32_t c = c0; c < c1; ++c)
            row[c] = SfbTeethBlend(row[c], table[row[c]], w.at(c * sx - box.x, r * sy - box.y));
    }
    return SFB_OK;
}

// Whole part of the base 2 logarithm, for v of 1 or more: 8 gives 3.
int32_t log2Of(int32_t v)
{
    int32_t s = 0;
    while ((1 << (s + 1)) <= v)
        ++s;
    return s;
}

} // namespace

void SfbBuildTeethTables(int32_t strength, uint8_t* tableY, uint8_t* tableU, uint8_t* tableV)
{
    // The clamp keeps both factors below in range, so each entry is a weighted mean and fits a
    // byte. Strength 0 gives tables that change nothing. At strength 64 an input of 100 with a
    // curve value of 140 becomes (19200 + 8960) / 256 = 110.
    const int32_t s = std::min(std::max(strength, 0), 255);
    for (int k = 0; k < 256; ++k) {
        tableY[k] = uint8_t((k * (256 - s) + kSfbTeethCurveY[k] * s) / 256);
        tableU[k] = uint8_t((k * (256 - s) + kSfbTeethCurveU[k] * s) / 256);
        tableV[k] = uint8_t((k * (256 - s) + kSfbTeethCurveV[k] * s) / 256);
    }
}

SfbResult SfbApplyTeethTables(GT_IMAGE* image, const SfbBox& box, int32_t step, const GT_IMAGE* mask,
    uint8_t* tableY, uint8_t* tableU, uint8_t* tableV)
{
    // The step has to be a power of two because TeethWeights divides by its square with a shift.
    if (!image || !mask || !mask->planes[0].plane || !tableY || !tableU || !tableV || step < 1
        || (step & (step - 1)) != 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t mw = int32_t(mask->width), mh = int32_t(mask->height);
    if (mw < 1 || mh < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint8_t* m = mask->planes[0].plane;
    // A stride of 0 means rows without padding. SfbApplyPlaneLutRect is handed the mask's width
    // but no stride, so at step 1 the planar formats need a mask whose rows follow each other
    // directly.
    const int32_t mstride = mask->planes[0].stride ? mask->planes[0].stride : mw;
    const TeethWeights weights{ m, mw, mh, mstride, step, 2 * log2Of(step) };
    const uint32_t f = image->format;
    switch (f) {
    case GT_YUYV:
    case GT_UYVY:
        if (!boxOk(image, box))
            return SFB_ERR_INVALID_ARGUMENT;
        return packedBlend(image, box, weights, tableY, tableU, tableV);
    case GT_YUV420_P2: {
        if (!boxOk(image, box))
            return SFB_ERR_INVALID_ARGUMENT;
        // The luma kernel consumes tableY only; the chroma pairs follow.
        const SfbResult r = step == 1 ? SfbApplyPlaneLutRect(0, image, &box, tableY, m, mw, mh)
                                      : planeBlend(image, 0, box, weights, 1, 1, tableY);
        if (r != SFB_OK)
            return r;
        return interleavedBlend(image, box, weights, tableU, tableV);
    }
    case GT_YUV420_P3:
    case GT_YUV422_P3:
    case GT_YUV444_P3: {
        uint8_t* tables[3] = { tableY, tableU, tableV };
        // planeBlend writes wherever the box points, so the box has to be proved inside the image
        // before it is used.
        if (step > 1 && !boxOk(image, box))
            return SFB_ERR_INVALID_ARGUMENT;
        // Subsampling of the chroma planes; luma is passed 1 and 1 below.
        const int32_t sx = f == GT_YUV444_P3 ? 1 : 2, sy = f == GT_YUV420_P3 ? 2 : 1;
        for (int c = 0; c < 3; ++c) {
            const SfbResult r = step == 1 ? SfbApplyPlaneLutRect(c, image, &box, tables[c], m, mw, mh)
                                          : planeBlend(image, c, box, weights, c ? sx : 1, c ? sy : 1, tables[c]);
            // Planes are done in order, so a failure on a later one leaves the earlier ones
            // already whitened.
            if (r != SFB_OK)
                return r;
        }
        return SFB_OK;
    }
    default:
        return SFB_ERR_UNSUPPORTED;
    }
}

int32_t SfbTeethSamplingStep(int32_t width, int32_t height)
{
    // The floor of 1024 keeps q at 1 or more, so small images are worked at full size.
    const uint32_t m = uint32_t(std::max(std::max(width, height), 1024));
    // Larger side over 1024, rounded: 4000 gives 7 + 1 >> 1 = 4.
    const uint32_t q = ((m >> 9) + 1) >> 1;
    uint32_t lower = 1;
    while (lower * 2 <= q)
        lower *= 2;
    const uint32_t upper = lower * 2;
    // Takes the nearer power of two, and the lower on a tie. For 3000 q is 3, between 2 and 4, so
    // the step is 2; for 7200 q is 7 and the step 8.
    return int32_t(q - lower <= upper - q ? lower : upper);
}

uint32_t SfbTeethBlurWindow(int32_t size)
{
    // An eighteenth of the size, rounded, at least 5 and made odd so that the window has a centre.
    // 200 gives 11; 220 gives 12, raised to 13.
    const int32_t r = SfbRoundQ10(int32_t((int64_t(size) * 1024) / 18));
    return uint32_t(std::max(r, 5) | 1);
}

namespace {

// Buffers of one face, returned on every path.
struct FaceScratch {
    SfbAllocator* allocator;
    uint8_t* blocks[5] = {};
    ~FaceScratch()
    {
        for (uint8_t* b : blocks)
            SfbFree(allocator, b);
    }
    // Frees a block ahead of the end of the face and clears its slot, so that the destructor does
    // not free the same memory again. The argument must be one of the slots themselves, not a copy
    // of the pointer.
    void drop(uint8_t*& b)
    {
        SfbFree(allocator, b);
        b = nullptr;
    }
};

int32_t toStep(int32_t v, int32_t step)
{
    // Rounds to the nearest step: 1001 at step 4 is 250.25 and gives 250. The product is in 32
    // bits, so v has to stay below 2097152 in size.
    return SfbRoundQ10((v * 1024) / step);
}

const SfbFaceAnalysis* analysisOf(const SfbCore* core, int32_t faceId)
{
    if (!core->faceAnalyses)
        return nullptr;
    for (int i = 0; i < core->faceAnalysisCount; ++i)
        if (core->faceAnalyses[i].faceId == uint32_t(faceId))
            return &core->faceAnalyses[i];
    return nullptr;
}

// The mouth opening bounded by the inner lips: points 32, 62, 63, 64, 38,
// 67, 66, 65 of the landmarks, in the image's pixels. Empty unless all six
// inner lip points are placed and each upper one lies above its lower one.
std::vector<SfbPoint> innerLipOutline(const int32_t* p)
{
    if (!p)
        return {};
    // Points 62 to 64 are the upper lip and each has its lower partner three further on. An x of 0
    // marks a point that was not placed.
    for (int i = 62; i <= 64; ++i)
        if (p[2 * i] == 0 || p[2 * (i + 3)] == 0)
            return {};
    // Above or below along the mouth's own vertical: across the corner line.
    const int64_t dx = p[2 * 38] - p[2 * 32], dy = p[2 * 38 + 1] - p[2 * 32 + 1];
    if (dx == 0 && dy == 0)
        return {};
    for (int i = 62; i <= 64; ++i) {
        const int64_t ux = p[2 * i] - p[2 * 32], uy = p[2 * i + 1] - p[2 * 32 + 1];
        const int64_t lx = p[2 * (i + 3)] - p[2 * 32], ly = p[2 * (i + 3) + 1] - p[2 * 32 + 1];
        // The cross product grows with the distance below the corner line, so the test holds for a
        // tilted mouth too. With corners at (100, 200) and (160, 200), an upper point 5 above
        // gives -300 and a lower one 8 below gives 480. Touching or crossed lips end with no
        // outline.
        if (dx * uy - dy * ux >= dx * ly - dy * lx)
            return {};
    }
    std::vector<SfbPoint> out;
    // The order walks along the upper lip from one corner to the other and back along the lower
    // one. insideOutline joins neighbours in the list, so another order would cross the edges.
    for (int i : { 32, 62, 63, 64, 38, 67, 66, 65 })
        out.push_back({ p[2 * i], p[2 * i + 1] });
    return out;
}

// Whether the inner lips meet: the opening between them, at the middle of
// the mouth, under a sixteenth of the corners' distance.
bool mouthClosed(const int32_t* p)
{
    const double corners = std::hypot(double(p[2 * 38] - p[2 * 32]), double(p[2 * 38 + 1] - p[2 * 32 + 1]));
    const double opening = std::hypot(double(p[2 * 66] - p[2 * 63]), double(p[2 * 66 + 1] - p[2 * 63 + 1]));
    // With corners 60 pixels apart the mouth counts as closed below an opening of 3.75 pixels.
    return 16 * opening < corners;
}

// Even-odd test: counts the edges crossed by a ray to the right of the point. An empty polygon
// gives false.
bool insideOutline(const std::vector<SfbPoint>& polygon, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const SfbPoint& a = polygon[i];
        const SfbPoint& b = polygon[j];
        // An edge counts when exactly one end lies below the point's line. A corner shared by two
        // edges is therefore not counted twice, and a horizontal edge is dropped before the
        // division by its zero height.
        if ((a.y > y) != (b.y > y) && x < double(b.x - a.x) * (y - a.y) / double(b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Image position (pixel centre) of each sample of a patch of size S around
// P at step, turned by angle, as SfbExtractRotatedPatch samples it.
template <typename Visit>
void forEachPatchSample(SfbPoint S, SfbPoint P, int32_t angle, int32_t step, Visit visit)
{
    const int k = SfbAngleIndex(angle);
    const int64_t C = SfbCos16[k], Sn = SfbSin16[k];
    // Start of the first row: the patch corner relative to its centre, turned, in 16 fraction
    // bits. At angle 0 a patch of 80 x 40 starts 40 left of P and 20 above it.
    int64_t rowU = -(C * (S.x / 2) + Sn * (S.y / 2));
    int64_t rowV = Sn * (S.x / 2) - C * (S.y / 2);
    size_t n = 0;
    for (int32_t row = 0; row < S.y; ++row) {
        int64_t u = rowU, v = rowV;
        for (int32_t col = 0; col < S.x; ++col, ++n) {
            // n counts the samples row by row, as the patch buffer stores them. The half step
            // moves from the corner of a sample's block to its middle. If this walk differed from
            // the extraction, marks would be judged by the luma of another place.
            visit(n, double((P.x + SfbRoundShift64(u, 16)) * step) + 0.5 * step,
                double((P.y + SfbRoundShift64(v, 16)) * step) + 0.5 * step);
            u += C;
            v -= Sn;
        }
        rowU += Sn;
        rowV += C;
    }
}

// Below this luma a sample inside the inner lips is the dark of the mouth,
// not a tooth.
constexpr int kTeethLumaFloor = 60;

// The teeth marks of the mouth patch from the inner lips: the samples inside
// them that are not dark. The opening the patch's columns give may take in
// a pale band of lip or chin that the landmarks rule out. The count of marks.
int64_t marksFromInnerLips(uint8_t* marks, const uint8_t* luma, SfbPoint S, SfbPoint P, int32_t angle, int32_t step,
    const std::vector<SfbPoint>& outline)
{
    int64_t count = 0;
    forEachPatchSample(S, P, angle, step, [&](size_t n, double x, double y) {
        // The cheap luma test comes first, so the outline is walked just for samples bright enough
        // to be a tooth.
        marks[n] = luma[n] >= kTeethLumaFloor && insideOutline(outline, x, y) ? 1 : 0;
        count += marks[n];
    });
    return count;
}

} // namespace

SfbResult SfbWhitenFaceTeeth(SfbCore* core, const SfbFaceRegions* region)
{
    if (!core || !region)
        return SFB_ERR_INVALID_ARGUMENT;
    GT_IMAGE* image = &core->image;
    const int32_t W = int32_t(image->width), H = int32_t(image->height);
    SfbCoreFace full = {};
    SfbFaceToImageScale(core, region->coreFace, &full);
    // This status ends the whole pass for the image, whereas SFB_NOTHING_TO_DO lets it go on to
    // the next face.
    if (!SfbRectsOverlapInImage(&full.faceBox, &full.eyeBox1, &full.eyeBox2, W, H))
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbFaceAnalysis* analysis = analysisOf(core, region->coreFace.faceId);
    if (!analysis)
        return SFB_NOTHING_TO_DO;
    const SfbMouthContours& mouth = analysis->mouth;
    // Tested ahead of region->valid, so a face without a traced mouth is skipped without ending
    // the pass.
    if (mouth.found != 1 || !mouth.curveA || !mouth.curveB || !mouth.curveC
        || mouth.startColumn >= mouth.endColumn)
        return SFB_NOTHING_TO_DO;
    if (!region->valid)
        return SFB_ERR_INVALID_ARGUMENT;
    // Eye boxes the driver cleared (too small) skip the face like any other.
    if (full.eyeBox1.width == 0 || full.eyeBox1.height == 0 || full.eyeBox2.width == 0
        || full.eyeBox2.height == 0)
        return SFB_NOTHING_TO_DO;

    const int32_t step = SfbTeethSamplingStep(W, H);
    int32_t a = 0, distance = 0;
    SfbBoxAngle(&full.eyeBox1, &full.eyeBox2, region->coreFace.rollAngle, &a, &distance);
    // A slight tilt is treated as none, so that the patch and its mask follow the image's rows.
    if (a >= -7 && a <= 7)
        a = 0;
    int32_t centre[2] = { 0, 0 }, size[2] = { 0, 0 };
    SfbEstimateMouthBox(&full.faceBox, &full.eyeBox1, &full.eyeBox2, a, centre, size);
    if (size[0] < 1 || size[1] < 1)
        return SFB_NOTHING_TO_DO;
    const SfbBox faceAtStep = { toStep(full.faceBox.x, step), toStep(full.faceBox.y, step),
        toStep(full.faceBox.width, step), toStep(full.faceBox.height, step) };
    const SfbPoint P = { toStep(centre[0], step), toStep(centre[1], step) };
    const SfbPoint S = { toStep(size[0], step), toStep(size[1], step) };
    if (S.x < 1 || S.y < 1)
        return SFB_NOTHING_TO_DO;

    const int k = SfbAngleIndex(a);
    const int32_t c = std::abs(SfbCosPercent[k]), s = std::abs(SfbSinPercent[k]);
    // Bounding box of the turned patch in hundredths of a step, since the sines are percentages.
    // Halves are therefore X / 200: an upright patch 80 wide spans P.x - 40 to P.x + 39.
    const int32_t X = c * S.x + s * S.y, Y = c * S.y + s * S.x;
    const int32_t left = P.x - X / 200, top = P.y - Y / 200;
    // A mouth whose patch would reach beyond any image edge is skipped whole, before anything is
    // allocated.
    if (left < 0 || top < 0 || int64_t(X / 100 + left - 1) * step >= W || int64_t(Y / 100 + top - 1) * step >= H)
        return SFB_NOTHING_TO_DO;

    FaceScratch scratch{ core->allocator };
    // References to the slots, so whatever the extraction calls store through &luma and &red
    // belongs to scratch at once and is freed on each return below.
    uint8_t*& teeth = scratch.blocks[0];
    uint8_t*& luma = scratch.blocks[1];
    uint8_t*& red = scratch.blocks[2];
    uint8_t*& rotated = scratch.blocks[3];
    uint8_t*& maskBytes = scratch.blocks[4];
    teeth = static_cast<uint8_t*>(SfbAlloc(core->allocator, uint32_t(S.x) * uint32_t(S.y)));
    if (!teeth)
        return SFB_ERR_OUT_OF_MEMORY;
    if (image->format == 0 || !hasPlane(image))
        return SFB_NOTHING_TO_DO;
    SfbResult r = SfbExtractRotatedPatch(0, core->allocator, image, P, S, a, step, &luma);
    if (r != SFB_OK)
        return r;
    switch (image->format) {
    case GT_YUYV:
    case GT_UYVY: r = SfbExtractRotatedPatchPacked(2, core->allocator, image, P, S, a, step, &red); break;
    case GT_YUV444_P3:
    case GT_YUV422_P3:
    case GT_YUV420_P2:
    case GT_YVU420_P2:
    case GT_YUV420_P3: r = SfbExtractRotatedPatchPlanar(2, core->allocator, image, P, S, a, step, &red); break;
    default: return SFB_ERR_UNSUPPORTED;
    }
    if (r != SFB_OK)
        return r;
    // With the inner lips placed (by the face kit's fit or the region
    // measurement) the teeth are the pale samples between them; otherwise
    // the opening is traced column by column in the patch.
    const std::vector<SfbPoint> lips = innerLipOutline(region->coreFace.landmarks);
    // A closed mouth shows no teeth, and marking the thin gap would whiten lip.
    if (!lips.empty() && mouthClosed(region->coreFace.landmarks))
        return SFB_NOTHING_TO_DO;
    if (lips.empty())
        r = SfbMarkMouthOpening(core, &faceAtStep, S, luma, red, analysis, teeth, nullptr, nullptr);
    else
        r = marksFromInnerLips(teeth, luma, S, P, a, step, lips) > 8 ? SFB_OK : SFB_NOTHING_TO_DO;
    // Both patches have served their purpose; freeing them here keeps them from adding to the mask
    // buffers that follow.
    scratch.drop(luma);
    scratch.drop(red);
    if (r != SFB_OK)
        return r;
    int32_t rw = 0, rh = 0;
    // Turning by -a brings the marks back to the image's axes. The result has a new size, rw x rh,
    // and is centred on P again below.
    r = SfbRotateMask(core->allocator, teeth, S.x, S.y, -a, &rotated, &rw, &rh);
    scratch.drop(teeth);
    if (r != SFB_OK)
        return r;

    const int32_t x0 = P.x - rw / 2, y0 = P.y - rh / 2;
    const int32_t win = int32_t(SfbTeethBlurWindow(std::max(rw, rh)));
    const int32_t Ws = int32_t(uint32_t(W) / uint32_t(step)), Hs = int32_t(uint32_t(H) / uint32_t(step));
    // Four blur passes each reach about half a window, so two windows of margin let the mask fade
    // to 0 before its border, except where the image edge cuts it.
    const int32_t left0 = std::max(x0 - 2 * win, 0), top0 = std::max(y0 - 2 * win, 0);
    // Ws and Hs count whole steps, so left0 + W2 multiplied by the step cannot exceed the image
    // width; the same goes for the height.
    const int32_t W2 = std::min(Ws - left0, rw + 4 * win), H2 = std::min(Hs - top0, rh + 4 * win);
    if (W2 <= 0 || H2 <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    maskBytes = static_cast<uint8_t*>(SfbAlloc(core->allocator, uint32_t(W2) * uint32_t(H2)));
    if (!maskBytes)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memset(maskBytes, 0, size_t(W2) * size_t(H2));
    for (int32_t yy = 0; yy < rh; ++yy) {
        // Position of the rotated row in the mask buffer. Rows and columns that the clamping to
        // the image pushed outside are dropped.
        const int32_t my = y0 - top0 + yy;
        if (my < 0 || my >= H2)
            continue;
        for (int32_t xx = 0; xx < rw; ++xx) {
            const int32_t mx = x0 - left0 + xx;
            if (mx >= 0 && mx < W2)
                maskBytes[int64_t(my) * W2 + mx] = rotated[int64_t(yy) * rw + xx] ? 255 : 0;
        }
    }
    scratch.drop(rotated);
    GT_IMAGE mask = {};
    mask.format = GT_GREY8;
    mask.width = uint32_t(W2);
    mask.height = uint32_t(H2);
    mask.planes[0] = { W2, maskBytes };
    const SfbBox whole = { 0, 0, W2, H2 };
    r = SfbBoxBlur(core, &mask, &whole, uint32_t(win), 4);
    if (r != SFB_OK)
        return r;
    uint8_t largest = 0;
    for (int64_t i = 0; i < int64_t(W2) * H2; ++i)
        largest = std::max(largest, maskBytes[i]);
    // Blurring lowers the peak of a narrow opening, so the mask is stretched until its maximum is
    // 255 again: with a peak of 180 a value of 90 becomes 127. An empty mask is left out to avoid
    // dividing by 0.
    if (largest != 0)
        for (int64_t i = 0; i < int64_t(W2) * H2; ++i)
            maskBytes[i] = uint8_t(255u * maskBytes[i] / largest);
    // The softened edge stays inside the inner lips: their line is an edge
    // of the photograph itself.
    if (!lips.empty())
        for (int32_t my = 0; my < H2; ++my)
            for (int32_t mx = 0; mx < W2; ++mx)
                if (!insideOutline(lips, (left0 + mx + 0.5) * step, (top0 + my + 0.5) * step))
                    maskBytes[int64_t(my) * W2 + mx] = 0;

    // Built per face: the plane kernels consume the tables.
    uint8_t tY[256], tU[256], tV[256];
    SfbBuildTeethTables(core->teethWhiteningStrength, tY, tU, tV);
    // Back to image pixels. Each value is a multiple of the step, as packedBlend needs above step
    // 1.
    const SfbBox box = { left0 * step, top0 * step, W2 * step, H2 * step };
    return SfbApplyTeethTables(image, box, step, &mask, tY, tU, tV);
}

void SfbTeethWhiteningPass(SfbCore* core)
{
    // Strength 0 leaves the report's entry untouched.
    if (!core || core->teethWhiteningStrength == 0)
        return;
    SfbResult status = SFB_NOTHING_TO_DO;
    if (core->faceRegionCount >= 1 && core->faceRegions) {
        for (int i = 0; i < core->faceRegionCount; ++i) {
            const SfbResult r = SfbWhitenFaceTeeth(core, &core->faceRegions[i]);
            // A real failure stops the loop and is reported even if earlier faces were whitened;
            // faces after it are not tried.
            if (r != SFB_OK && r != SFB_NOTHING_TO_DO) {
                status = r;
                break;
            }
            // Once one face has succeeded, later faces with nothing to do cannot turn the status
            // back.
            if (status != SFB_OK)
                status = r;
        }
    }
    if (core->report)
        core->report->statuses[2] = status;
}
