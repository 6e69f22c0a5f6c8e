/*
 * Softens small blemishes on faces by blending a blurred, table-adjusted copy of the picture into
 * the core's image. For each valid face the stage creates a temporary worker that scales the face
 * box, makes a reduced copy and derives a weight map from three cues: flat brightness, likely
 * skin, and Cr that stands out from its surroundings. The map is confined to the area round the
 * face, stretched to the configured strength, and then steers an interpolated block blend of Y, Cb
 * and Cr at full size. The analysis works on copies; the final blend writes to the image itself.
 */
#include "SfbBlemish.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SfbBoxBlur.h"
#include "SfbColourStatistics.h"
#include "SfbPlaneBlend.h"
#include "SfbSkinLikelihood.h"

// Indexed with the blurred luma value during the blend, so it must cover 0 to 255; the entry found
// is what gets mixed into the image.
const uint8_t kBlemishGainY[256] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32,
    33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64,
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 78, 79, 80, 81,
    82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97,
    98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 129, 130,
    131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146,
    147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162,
    163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178,
    180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195,
    196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211,
    212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227,
    228, 229, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244,
    245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 255, 255, 255, 255, 255,
};

// The same lookup for Cb. The three tables differ, so each must stay paired with its own component
// in repair().
const uint8_t kBlemishGainCb[256] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
    33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64,
    65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80,
    81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 97,
    98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129,
    130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145,
    146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 161, 162,
    163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178,
    179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194,
    195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210,
    211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 225, 226, 227,
    228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243,
    244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 255, 255, 255, 255,
};

// The same lookup for Cr.
const uint8_t kBlemishGainCr[256] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
    33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 65,
    66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81,
    82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97,
    98, 99, 100, 101, 102, 103, 104, 105, 106, 108, 109, 110, 111, 112, 113, 114,
    115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130,
    131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146,
    147, 148, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163,
    164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179,
    180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 193, 194, 195, 196,
    197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212,
    213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228,
    229, 230, 231, 232, 233, 234, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245,
    246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 255, 255, 255, 255, 255, 255,
};

namespace {

// Samples pitch bytes apart, the first at base.
struct BlockPlane {
    // Address of the first sample of this component, which in interleaved layouts is not the start
    // of the plane.
    uint8_t* base;
    int64_t stride;
    // Lets one blend serve several layouts: 1 for planar data, 2 for interleaved chroma or packed
    // luma, 4 for packed chroma.
    int64_t pitch;
    int64_t width; // samples
    int64_t height;
};

// The block blend over one sample layout: map samples every sx columns
// (from column mapShift on) and sy rows of part, source samples one per
// cell corner; L x L samples per cell. allSamples: at L = 1 every sample of
// the part, not only those between two map samples.
SfbResult blendBlocks(const BlockPlane& pl, int64_t sx, int64_t sy, int64_t firstX, int64_t firstY,
    const GT_IMAGE& source, const GT_IMAGE& map, const SfbBox& box, const SfbBox& part, const uint8_t* table,
    int64_t L, int64_t mapShift, bool allSamples)
{
    // Only powers of two are accepted, because the interpolation divides by L * L with a shift.
    if (L < 1 || (L & (L - 1)) != 0)
        return SFB_ERR_INVALID_ARGUMENT;
    // Ends as twice the base-2 logarithm of L. For L = 4 the loop runs twice and gives 4, and a
    // shift by 4 divides by 16, which is L * L.
    int shift = 0;
    while ((int64_t(1) << (shift / 2 + 1)) <= L)
        shift += 2;
    // Counts the map samples within the part. A width of 100 with sx = 2 gives 50 samples, hence
    // 49 cells between neighbours, or 50 when every sample stands alone.
    const int64_t nx = part.width / sx, ny = part.height / sy;
    const bool all = allSamples && L == 1;
    const int64_t cellsX = all ? nx : nx - 1, cellsY = all ? ny : ny - 1;
    if (cellsX < 1 || cellsY < 1)
        return SFB_OK;
    // The map's first sample belongs to the corner of box, so part is made relative to it. The
    // source is already at the component's own resolution, which is why its offsets are divided by
    // sx and sy.
    const int64_t mx0 = int64_t(part.x) - box.x, my0 = int64_t(part.y) - box.y;
    const int64_t sx0 = mx0 / sx, sy0 = my0 / sy;
    const int64_t mw = map.width, mh = map.height, sw = source.width, sh = source.height;
    // Index of the last corner that will be read. All corners are checked against map and source
    // before the first write, so a map that is too small fails without changing the plane.
    const int64_t lastX = all ? cellsX - 1 : cellsX, lastY = all ? cellsY - 1 : cellsY;
    if (!map.planes[0].plane || !source.planes[0].plane || mx0 < 0 || my0 < 0
        || mx0 + lastX * sx + mapShift >= mw || my0 + lastY * sy >= mh || sx0 + lastX >= sw || sy0 + lastY >= sh)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint8_t* M = map.planes[0].plane;
    const uint8_t* S = source.planes[0].plane;
    const int64_t ms = map.planes[0].stride, ss = source.planes[0].stride;
    for (int64_t j = 0; j < cellsY; ++j) {
        const int64_t j1 = all ? j : j + 1;
        const uint8_t* m0 = M + (my0 + j * sy) * ms + mx0 + mapShift;
        const uint8_t* m1 = M + (my0 + j1 * sy) * ms + mx0 + mapShift;
        const uint8_t* s0 = S + (sy0 + j) * ss + sx0;
        const uint8_t* s1 = S + (sy0 + j1) * ss + sx0;
        for (int64_t i = 0; i < cellsX; ++i) {
            // With all set, both corners are the same sample. The differences below become 0 and
            // the weight is used as it stands.
            const int64_t i1 = all ? i : i + 1;
            const int64_t w00 = m0[i * sx], w01 = m0[i1 * sx], w10 = m1[i * sx], w11 = m1[i1 * sx];
            // Four zero corners give weight 0 throughout the cell, so the cell can be skipped; on
            // a sparse map this saves most of the work.
            if ((w00 | w01 | w10 | w11) == 0)
                continue;
            const int64_t p00 = s0[i], p01 = s0[i1], p10 = s1[i], p11 = s1[i1];
            // The cross terms of the bilinear formula, computed once per cell.
            const int64_t dw = w11 - w10 - w01 + w00, dp = p11 - p10 - p01 + p00;
            for (int64_t t = 0; t < L; ++t) {
                // Blocks that reach past the plane are cut sample by sample here and at the column
                // test, rather than making the call fail.
                const int64_t row = firstY + j * L + t;
                if (row < 0 || row >= pl.height)
                    continue;
                uint8_t* line = pl.base + row * pl.stride;
                for (int64_t u = 0; u < L; ++u) {
                    const int64_t col = firstX + i * L + u;
                    if (col < 0 || col >= pl.width)
                        continue;
                    // Bilinear weight in integers, with t running down and u across. With L = 4,
                    // corners 0, 0, 0 and w11 = 160, the sample at t = u = 2 gets 2 * 2 * 160 >> 4
                    // = 40, a quarter of 160.
                    const int64_t W = (w00 * L * L + t * L * (w10 - w00) + u * L * (w01 - w00) + u * t * dw) >> shift;
                    if (W < 1)
                        continue;
                    const int64_t V = (p00 * L * L + t * L * (p10 - p00) + u * L * (p01 - p00) + u * t * dp) >> shift;
                    uint8_t& d = line[col * pl.pitch];
                    // W comes from bytes and so is at most 255, which means the old sample keeps a
                    // share of at least 1/256. With W = 128, an old value of 100 and a table value
                    // of 200 the result is (12800 + 25600) >> 8 = 150.
                    d = uint8_t(((256 - W) * d + W * table[std::max<int64_t>(0, std::min<int64_t>(255, V))]) >> 8);
                }
            }
        }
    }
    return SFB_OK;
}

// One plane with data is enough here, so code that needs a particular plane must still check that
// one.
bool usableImage(const GT_IMAGE* image)
{
    if (!image || !image->width || !image->height || !image->format)
        return false;
    for (const GT_PLANE& p : image->planes)
        if (p.plane && p.stride)
            return true;
    return false;
}

} // namespace

// Maps the darkest value to 0 and the brightest to top, in place. With values from 10 to 60 and
// top 255, 35 becomes 25 * 255 / 50 = 127. Top has to fit a byte.
void SfbStretchGreyRange(GT_IMAGE* grey, int32_t top)
{
    if (!grey || !grey->width || !grey->height || !grey->format || !grey->planes[0].plane || !grey->planes[0].stride)
        return;
    uint8_t* p = grey->planes[0].plane;
    // The pixels are treated as one run of width * height bytes, so the rows must be stored
    // without gaps.
    const size_t n = size_t(grey->width) * size_t(grey->height);
    const auto range = std::minmax_element(p, p + n);
    const int64_t lo = *range.first, hi = *range.second;
    // A uniform picture becomes 0 whatever its value, which also avoids dividing by zero. For the
    // weight maps this means that no spots stay no spots.
    if (lo == hi) {
        std::memset(p, 0, n);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t((int64_t(p[i]) - lo) * top / (hi - lo));
}

// Blends one separately stored component. The position is in full-size pixels, while box and part
// are in the map's reduced coordinates. The interleaved chroma plane of GT_YUV420_P2 is refused as
// unsupported; repair() sets up its own BlockPlane for that.
SfbResult SfbBlendPlaneBlocks(int plane, GT_IMAGE* image, const GT_IMAGE* source, const GT_IMAGE* map,
    SfbPoint position, const SfbBox* box, const SfbBox* part, const uint8_t* table, int32_t blockSize)
{
    if (!usableImage(image) || !box || !part || !source || !map || !table)
        return SFB_ERR_INVALID_ARGUMENT;
    if (box->x < 0 || box->y < 0 || box->width < 1 || box->height < 1
        || int64_t(box->x) + box->width > int64_t(image->width) || int64_t(box->y) + box->height > int64_t(image->height))
        return SFB_ERR_INVALID_ARGUMENT;
    // Image pixels per sample of the chosen plane, across and down. The same numbers are the
    // spacing at which the map is read.
    int64_t sx, sy;
    const uint32_t f = image->format;
    if (f == GT_YUV444_P3 && plane >= 0 && plane <= 2)
        sx = 1, sy = 1;
    else if ((f == GT_YUV422_P3 || f == GT_YUV420_P3 || f == GT_YUV420_P2) && plane == 0)
        sx = 1, sy = 1;
    else if (f == GT_YUV422_P3 && (plane == 1 || plane == 2))
        sx = 2, sy = 1;
    else if (f == GT_YUV420_P3 && (plane == 1 || plane == 2))
        sx = 2, sy = 2;
    else
        return SFB_ERR_UNSUPPORTED;
    GT_PLANE& p = image->planes[plane];
    if (!p.plane || !p.stride)
        return SFB_ERR_INVALID_ARGUMENT;
    const int64_t pw = (int64_t(image->width)) / sx, ph = int64_t(image->height) / sy;
    const BlockPlane pl = { p.plane, p.stride, 1, pw, ph };
    // sx and sy are 1 or 2 here, so shifting by one less leaves luma positions alone and halves
    // subsampled chroma positions.
    return blendBlocks(pl, sx, sy, position.x >> (sx - 1), position.y >> (sy - 1), *source, *map, *box, *part,
        table, blockSize, 0, false);
}

namespace {

// Scales by a factor in which 1024 stands for 1, as computed in SfbBlemishStage. The product is
// formed unsigned so that an overflow wraps instead of being undefined.
int32_t S(int32_t v, uint32_t f)
{
    return SfbRoundQ10(int32_t(uint32_t(v) * f));
}

// Clamps to lo..hi; if hi is below lo, lo wins.
int32_t c(int32_t v, int32_t lo, int32_t hi)
{
    return std::max(lo, std::min(hi, v));
}

// Gives the pixels per chroma sample across and down. For an unknown format it returns false and
// leaves the outputs as they were.
bool chromaLayout(uint32_t f, int32_t* sx, int32_t* sy)
{
    switch (f) {
    case GT_YUYV: case GT_UYVY: case GT_YUV422_P3: *sx = 2, *sy = 1; return true;
    case GT_YUV444_P3: *sx = 1, *sy = 1; return true;
    case GT_YUV420_P3: case GT_YUV420_P2: *sx = 2, *sy = 2; return true;
    default: return false;
    }
}

// One face's work and the images it owns; all go back when it ends.
class BlemishFace {
public:
    // Keeps copies of the two core image records that skinModel() replaces for a while. img refers
    // to the core's own image, so what repair() writes lands there directly.
    BlemishFace(SfbCore* c, const SfbFaceRegions& r, uint32_t fx, uint32_t fy)
        : core(c)
        , a(c->allocator)
        , img(c->image)
        , rec(r)
        , fx(fx)
        , fy(fy)
        , savedWork(c->workImage)
        , savedGrey(c->analysisGrey)
    {
    }
    // Runs on every way out of run(), so the stages can return at any error without cleaning up.
    // Images already released by a stage are passed again, which requires that SfbImageFree leaves
    // a released record fit for another call. A new image member has to be added to this list.
    ~BlemishFace()
    {
        core->workImage = savedWork;
        core->analysisGrey = savedGrey;
        for (GT_IMAGE* g : { &copyA, &lumaCopy, &smallLuma, &detail, &flat, &skin, &red, &redBlur, &crSmall,
                 &weight, &canvas, &faceArea, &copyB, &blurY, &blurCb, &blurCr })
            SfbImageFree(a, g);
    }
    SfbResult run();

private:
    void geometry();
    // Allocates an 8-bit work image filled with one value. A size below 1 is an error, which is
    // how a box that shrinks to nothing ends the work on a face. The stages index these images as
    // row * width + column.
    SfbResult grey(GT_IMAGE* g, int32_t w, int32_t h, uint8_t fill = 0)
    {
        if (w < 1 || h < 1)
            return SFB_ERR_INVALID_ARGUMENT;
        const SfbResult r = SfbImageAlloc(a, g, uint32_t(w), uint32_t(h), GT_GREY8);
        if (r == SFB_OK)
            std::memset(g->planes[0].plane, fill, size_t(w) * size_t(h));
        return r;
    }
    SfbResult blur(GT_IMAGE* g, int32_t window, uint32_t passes)
    {
        return SfbBoxBlur(core, g, nullptr, uint32_t(window), passes);
    }
    // Rounds down to an even column for the families that need it, so boxes start on a whole
    // chroma sample; evenY does the same for rows in family 3.
    int32_t evenX(int32_t v) const { return (family == 2 || family == 3) ? (v & ~1) : v; }
    int32_t evenY(int32_t v) const { return family == 3 ? (v & ~1) : v; }
    SfbResult flatness();
    SfbResult skinModel();
    SfbResult spots();
    SfbResult weights();
    SfbResult repair();

    SfbCore* core;
    SfbAllocator* a;
    GT_IMAGE& img;
    const SfbFaceRegions& rec;
    uint32_t fx, fy;
    GT_IMAGE savedWork, savedGrey;
    // The top four bits of the pixel format, set by geometry() and read by evenX and evenY.
    uint32_t family = 0;
    // step is the reduction of the working copies and the block size of the final blend. sx and sy
    // are filled in by spots() and read again by repair(), so that order must be kept.
    int32_t W = 0, H = 0, step = 1, sx = 1, sy = 1;
    // Three nested boxes in image pixels: the scaled face box without suffix, the analysis box
    // with suffix a, and the still larger repair box with suffix b.
    int32_t x = 0, y = 0, w = 0, h = 0, xa = 0, ya = 0, wa = 0, ha = 0, xb = 0, yb = 0, wb = 0, hb = 0;
    // The same at 1/step.
    int32_t rx = 0, ry = 0, rw = 0, rh = 0, rxa = 0, rya = 0, rwa = 0, rha = 0, rxb = 0, ryb = 0, rwb = 0, rhb = 0;
    GT_IMAGE copyA{}, lumaCopy{}, smallLuma{}, detail{}, flat{}, skin{}, red{}, redBlur{}, crSmall{}, weight{},
        canvas{}, faceArea{}, copyB{}, blurY{}, blurCb{}, blurCr{};
};

// Must run first, since the later stages depend on the boxes and on step.
void BlemishFace::geometry()
{
    W = int32_t(img.width), H = int32_t(img.height);
    family = img.format >> 28;
    const SfbBox& fb = rec.coreFace.faceBox;
    x = S(fb.x, fx), y = S(fb.y, fy), w = S(fb.width, fx), h = S(fb.height, fy);
    const SfbBox& e1 = rec.coreFace.eyeBox1;
    const SfbBox& e2 = rec.coreFace.eyeBox2;
    // Total margin added round the face, half on each side. It is 21/25 of the distance between
    // the eye centres, so eyes 100 pixels apart give 84. If either eye box is empty, two fifths of
    // the face width are used instead.
    int32_t s;
    if (e1.width && e1.height && e2.width && e2.height) {
        const auto centre = [&](const SfbBox& e, int64_t* cx, int64_t* cy) {
            const int32_t ex = S(e.x, fx), ey = S(e.y, fy), ew = S(e.width, fx), eh = S(e.height, fy);
            *cx = ex + ((ew - 1 < 0 ? ew : ew - 1) >> 1);
            *cy = ey + ((eh - 1 < 0 ? eh : eh - 1) >> 1);
        };
        int64_t c1x, c1y, c2x, c2y;
        centre(e1, &c1x, &c1y);
        centre(e2, &c2x, &c2y);
        const int64_t dx = c2x - c1x, dy = c2y - c1y;
        s = int32_t(SfbIsqrt64(dx * dx + dy * dy) * 21 / 25);
    } else {
        s = (2 * w) / 5;
    }
    // With x = 100, w = 200 and s = 84 the box starts at 58 and is 284 wide, provided the image is
    // large enough; otherwise it is cut at the border.
    xa = c(x - s / 2, 0, W - 1), ya = c(y - s / 2, 0, H - 1);
    wa = std::max(0, std::min(w + s, W - xa)), ha = std::max(0, std::min(h + s, H - ya));
    // Rounding comes after clamping and only downwards, so it cannot push a box past the right or
    // bottom edge.
    x = evenX(x), w = evenX(w), xa = evenX(xa), wa = evenX(wa);
    y = evenY(y), h = evenY(h), ya = evenY(ya), ha = evenY(ha);
    // k is the longer side divided by 300 and rounded; the lower limit of 300 keeps it at 1 or
    // more. A side of 1000 gives k = 3 and step = 2, one of 1200 gives k = 4 and step = 4. step
    // has to be a power of two because blendBlocks rejects other block sizes.
    const int32_t m = std::max(300, std::max(wa, ha));
    const int32_t k = ((m * 256) / 38400 + 1) >> 1;
    step = 1;
    while (step * 2 <= k)
        step *= 2;
    // Widens the analysis box by a twelfth on each side, so that weights can fade out beyond it.
    xb = c(xa - wa / 12, 0, W - 1), yb = c(ya - ha / 12, 0, H - 1);
    wb = std::min(wa + wa / 6, W - xb), hb = std::min(ha + ha / 6, H - yb);
    xb = evenX(xb), wb = evenX(wb), yb = evenY(yb), hb = evenY(hb);
    rx = evenX(x / step), rw = evenX(w / step), ry = evenY(y / step), rh = evenY(h / step);
    rxa = evenX(xa / step), rwa = evenX(wa / step), rya = evenY(ya / step), rha = evenY(ha / step);
    rxb = evenX(xb / step), rwb = evenX(wb / step), ryb = evenY(yb / step), rhb = evenY(hb / step);
}

// Each stage feeds the next: flatness() and skinModel() read copyA, spots() combines their
// results, weights() places them in the repair box and repair() applies them. The first error ends
// the face, and the image is not written to before repair().
SfbResult BlemishFace::run()
{
    geometry();
    SfbResult r = SfbImageAlloc(a, &copyA, uint32_t(std::max(0, rwa)), uint32_t(std::max(0, rha)), img.format);
    if (r != SFB_OK)
        return r;
    const SfbImageView view = { img, 0, 0, W, H };
    const SfbBox boxA = { xa, ya, wa, ha };
    if ((r = SfbResampleRegion(&view, &boxA, &copyA)) != SFB_OK)
        return r;
    if ((r = flatness()) != SFB_OK || (r = skinModel()) != SFB_OK || (r = spots()) != SFB_OK
        || (r = weights()) != SFB_OK)
        return r;
    return repair();
}

// Fills flat with high values where the brightness hardly varies and low ones where there is
// texture such as hair or edges.
SfbResult BlemishFace::flatness()
{
    const int32_t aw = int32_t(copyA.width), ah = int32_t(copyA.height);
    SfbResult r = grey(&lumaCopy, aw, ah);
    if (r != SFB_OK)
        return r;
    SfbExtractComponent(&copyA, 0, nullptr, &lumaCopy);
    // Picks a reduction that brings the longer side near 80 pixels. A side of 560 gives k2 = 7.
    const int32_t m2 = std::max(80, std::max(aw, ah));
    const int32_t k2 = ((m2 * 256) / 10240 + 1) >> 1;
    int32_t p = 1;
    while (p * 2 <= k2)
        p *= 2;
    // Takes the power of two nearest to k2, the smaller one on a tie: 7 becomes 8, while 6 stays
    // at 4.
    const int32_t p2 = (2 * p - k2 < k2 - p) ? 2 * p : p;
    const int32_t sw = evenX(aw / p2), sh = evenY(ah / p2);
    if ((r = grey(&smallLuma, sw, sh)) != SFB_OK)
        return r;
    const SfbImageView lumaView = { lumaCopy, 0, 0, aw, ah };
    const SfbBox whole = { 0, 0, aw, ah };
    if ((r = SfbResampleRegion(&lumaView, &whole, &smallLuma)) != SFB_OK)
        return r;
    SfbImageFree(a, &lumaCopy);
    if ((r = grey(&detail, sw, sh)) != SFB_OK)
        return r;
    const size_t n = size_t(sw) * size_t(sh);
    uint8_t* sm = smallLuma.planes[0].plane;
    uint8_t* d = detail.planes[0].plane;
    std::memcpy(d, sm, n);
    if ((r = blur(&detail, 5, 1)) != SFB_OK)
        return r;
    // Difference between each pixel and its local average. The second blur spreads it, so that a
    // whole textured neighbourhood counts and not just its edges.
    for (size_t i = 0; i < n; ++i)
        d[i] = uint8_t(std::abs(int(sm[i]) - int(d[i])));
    if ((r = blur(&detail, 5, 1)) != SFB_OK)
        return r;
    // Inverts the detail: 0 gives 255, 5 gives 170, and 15 or more gives 0. The limit of 15 keeps
    // the result from going negative, since 17 * 15 = 255. smallLuma is reused for the result, as
    // its brightness is no longer needed.
    for (size_t i = 0; i < n; ++i)
        sm[i] = uint8_t(255 - 17 * std::min<int>(d[i], 15));
    if ((r = grey(&flat, aw, ah)) != SFB_OK)
        return r;
    r = SfbUpscaleGreyBilinear(&smallLuma, &flat);
    SfbImageFree(a, &smallLuma);
    SfbImageFree(a, &detail);
    return r;
}

// Builds a 0 or 1 skin mask from the colour statistics of this face's own copy, so the model
// adapts to the person and the light.
SfbResult BlemishFace::skinModel()
{
    const int32_t aw = int32_t(copyA.width), ah = int32_t(copyA.height);
    SfbResult r = grey(&skin, aw, ah);
    if (r != SFB_OK)
        return r;
    int32_t mean[3], cov[9];
    const SfbBox whole = { 0, 0, aw, ah };
    if ((r = SfbRegionColourStats(&copyA, &whole, mean, cov)) != SFB_OK)
        return r;
    int64_t in[9], vectors[9], values[3];
    // 4096 is 2 to the 12th and matches the 12 passed to the eigenvector routine below.
    for (int i = 0; i < 9; ++i)
        in[i] = int64_t(cov[i]) * 4096;
    SfbSymmetricEigen3(in, vectors, values, 12);
    int32_t axes[9];
    for (int i = 0; i < 9; ++i)
        axes[i] = int32_t(vectors[i] >> 5);
    // Squared distance of the mean chroma from the neutral 128, in the same 4096 scale. Means of
    // 118 and 148 give (100 + 400) * 4096 = 2048000.
    const int64_t offset
        = (int64_t(mean[1] - 128) * (mean[1] - 128) + int64_t(mean[2] - 128) * (mean[2] - 128)) * 4096;
    // The mask builder works on the core's own image fields, so they are pointed at this face's
    // images for the call. The record copied from skin shares its pixels, which is why the mask
    // can be read from skin afterwards.
    core->analysisGrey = skin;
    core->workImage = copyA;
    r = SfbBuildSkinLikelihoodMask(core, &copyA, mean, axes, offset);
    // Put back before the result is tested, so a failure does not leave the core pointing at
    // images that are about to be freed.
    core->workImage = savedWork;
    core->analysisGrey = savedGrey;
    if (r != SFB_OK)
        return r;
    uint8_t* p = skin.planes[0].plane;
    for (size_t i = 0, n = size_t(aw) * size_t(ah); i < n; ++i)
        p[i] = p[i] > 40 ? 1 : 0;
    return SFB_OK;
}

// Finds skin pixels whose Cr stands out from the surroundings and weights them by flatness. It
// needs flat and skin from the two earlier stages and releases both.
SfbResult BlemishFace::spots()
{
    const int32_t aw = int32_t(copyA.width), ah = int32_t(copyA.height);
    if (!chromaLayout(img.format, &sx, &sy))
        return SFB_ERR_UNSUPPORTED;
    // Prevents a chroma image with no columns or rows.
    if (sx > aw || sy > ah)
        return SFB_ERR_INVALID_ARGUMENT;
    SfbResult r;
    // Starting from the neutral 128 matters when the size is not a multiple of sx or sy: the
    // leftover edge is not covered by the enlargement below.
    if ((r = grey(&red, aw, ah, 128)) != SFB_OK || (r = grey(&crSmall, aw / sx, ah / sy)) != SFB_OK)
        return r;
    SfbExtractComponent(&copyA, 2, nullptr, &crSmall);
    const int32_t cw = aw / sx, ch = ah / sy;
    uint8_t* rp = red.planes[0].plane;
    const uint8_t* cp = crSmall.planes[0].plane;
    // Repeats each Cr sample over the sx by sy pixels it stands for, so it can be compared pixel
    // by pixel with the skin mask.
    for (int32_t j = 0; j < ch; ++j)
        for (int32_t i = 0; i < cw; ++i)
            for (int32_t v = 0; v < sy; ++v)
                std::memset(rp + size_t(j * sy + v) * size_t(aw) + size_t(i * sx), cp[size_t(j) * size_t(cw) + size_t(i)],
                    size_t(sx));
    SfbImageFree(a, &crSmall);
    const size_t n = size_t(aw) * size_t(ah);
    const uint8_t* sk = skin.planes[0].plane;
    // Sets everything outside the skin to the maximum before blurring. Where skin Cr is above 128
    // this lifts the average near the mask's border, so pixels there are less easily taken for
    // spots.
    for (size_t i = 0; i < n; ++i)
        if (!sk[i])
            rp[i] = 255;
    if ((r = grey(&redBlur, aw, ah)) != SFB_OK)
        return r;
    std::memcpy(redBlur.planes[0].plane, rp, n);
    if ((r = blur(&redBlur, std::max(3, aw / 27), 1)) != SFB_OK)
        return r;
    if ((r = grey(&weight, aw, ah)) != SFB_OK)
        return r;
    const uint8_t* bp = redBlur.planes[0].plane;
    const uint8_t* fp = flat.planes[0].plane;
    uint8_t* wp = weight.planes[0].plane;
    for (size_t i = 0; i < n; ++i) {
        // Compares the distance from neutral of the pixel with that of its neighbourhood. Cr 150
        // against an average of 146 gives 22 - 18 = 4 and counts; against 149 it gives 1 and does
        // not.
        const bool candidate = std::abs(int(rp[i]) - 128) - std::abs(int(bp[i]) - 128) > 1;
        wp[i] = candidate && sk[i] ? fp[i] : 0;
    }
    SfbImageFree(a, &red);
    SfbImageFree(a, &redBlur);
    SfbImageFree(a, &flat);
    SfbImageFree(a, &skin);
    // Uses the full byte range before the blurs below lower the peaks. A map without candidates
    // stays all 0.
    SfbStretchGreyRange(&weight, 255);
    if ((r = blur(&weight, std::max(3, aw / 107), 1)) != SFB_OK)
        return r;
    // Makes up for the loss from blurring: 100 becomes 200, and 128 or more saturates at 255. The
    // last blur then smooths the plateaus this creates.
    for (size_t i = 0; i < n; ++i)
        wp[i] = uint8_t(std::min(255, 2 * int(wp[i])));
    // The | 1 makes the window odd: a longer side of 600 gives 10, then 11.
    return blur(&weight, std::max(3, (std::max(aw, ah) / 57) | 1), 1);
}

// Moves the spot weights into an image the size of the reduced repair box and fades them out away
// from the face.
SfbResult BlemishFace::weights()
{
    const int32_t cw = rwb, ch = rhb;
    SfbResult r;
    if ((r = grey(&canvas, cw, ch)) != SFB_OK || (r = grey(&faceArea, cw, ch)) != SFB_OK)
        return r;
    const int32_t mw = int32_t(weight.width), mh = int32_t(weight.height);
    // The reduced boxes were rounded separately, so the offset and the copied size are clamped to
    // both images instead of relying on an exact fit.
    const int32_t px = evenX(c(rxa - rxb, 0, cw - 1)), py = evenY(c(rya - ryb, 0, ch - 1));
    const int32_t pw = evenX(std::min(mw, cw - px)), ph = evenY(std::min(mh, ch - py));
    for (int32_t j = 0; j < ph; ++j)
        if (pw > 0)
            std::memcpy(canvas.planes[0].plane + size_t(py + j) * size_t(cw) + size_t(px),
                weight.planes[0].plane + size_t(j) * size_t(mw), size_t(pw));
    SfbImageFree(a, &weight);

    const int32_t angle = rec.coreFace.rollAngle;
    // Table index in steps of 5 degrees, rounded up, with negative angles moved up by 360: 12
    // gives 3, and -12 gives 352 / 5 = 70. An index outside 0 to 72 is treated as an upright face.
    const int i = angle >= 0 ? (angle + 4) / 5 : (angle + 364) / 5;
    const int64_t co = (i >= 0 && i <= 72) ? SfbCosPercent[i] : 100, si = (i >= 0 && i <= 72) ? SfbSinPercent[i] : 0;
    const int32_t fx0 = evenX(c(rx - rxb, 0, cw - 1)), fy0 = evenY(c(ry - ryb, 0, ch - 1));
    const int32_t fw = evenX(std::max(0, std::min(rw, cw - fx0))), fh = evenY(std::max(0, std::min(rh, ch - fy0)));
    // Extends the face area along its own axis by up to a quarter. An upright face 200 high grows
    // by 50 above and below and not sideways; one turned by 90 degrees grows sideways instead.
    const int32_t gy = int32_t(std::llabs(co * (fh / 4) / 100)), gx = int32_t(std::llabs(si * (fw / 4) / 100));
    // Gives a very narrow face a few extra pixels on each side.
    const int32_t pad = fw < 12 ? 3 : 0;
    const int32_t top = evenY(std::max(0, fy0 - gy - pad)), left = evenX(std::max(0, fx0 - gx - pad));
    const int32_t height = evenY(std::min(fh + 2 * gy + 2 * pad, ch - top));
    const int32_t width = evenX(std::min(fw + 2 * gx + 2 * pad, cw - left));
    for (int32_t j = 0; j < height; ++j)
        if (width > 0)
            std::memset(faceArea.planes[0].plane + size_t(top + j) * size_t(cw) + size_t(left), 255, size_t(width));
    // Turns the hard rectangle into a soft ramp, so the repair has no visible border.
    if ((r = blur(&faceArea, std::max(3, rwa / 12), 3)) != SFB_OK)
        return r;
    uint8_t* wp = canvas.planes[0].plane;
    const uint8_t* fp = faceArea.planes[0].plane;
    // The product is divided by 256, so even 255 times 255 yields only 254; the stretch below sets
    // the final range anyway.
    for (size_t k = 0, n = size_t(cw) * size_t(ch); k < n; ++k)
        wp[k] = uint8_t((int(wp[k]) * fp[k]) >> 8);
    SfbImageFree(a, &faceArea);
    // The strongest remaining weight becomes exactly blemishStrength, however faint it was before.
    // With 146 the repaired value gets at most 146/256 of the mix. If no weight is left, the map
    // stays 0 and the blend changes nothing.
    SfbStretchGreyRange(&canvas, core->blemishStrength);
    return SFB_OK;
}

// Blurs a reduced copy of the repair box for each component and blends it into the full-size
// image, with each reduced pixel covering step by step samples.
SfbResult BlemishFace::repair()
{
    SfbResult r = SfbImageAlloc(a, &copyB, uint32_t(std::max(0, rwb)), uint32_t(std::max(0, rhb)), img.format);
    if (r != SFB_OK)
        return r;
    const SfbImageView view = { img, 0, 0, W, H };
    const SfbBox boxB = { xb, yb, wb, hb };
    if ((r = SfbResampleRegion(&view, &boxB, &copyB)) != SFB_OK)
        return r;
    const int32_t bw = int32_t(copyB.width), bh = int32_t(copyB.height);
    // Blur window of 1/35 of the shorter side, but at least 5: a copy 350 pixels across gets 10.
    const int32_t n = std::max(5, std::min(bw, bh) / 35);
    if ((r = grey(&blurY, bw, bh)) != SFB_OK)
        return r;
    const SfbBox whole = { 0, 0, bw, bh };
    SfbExtractComponent(&copyB, 0, &whole, &blurY);
    if ((r = blur(&blurY, n, 1)) != SFB_OK)
        return r;
    if (sx > bw || sy > bh)
        return SFB_ERR_INVALID_ARGUMENT;
    if ((r = grey(&blurCb, bw / sx, bh / sy)) != SFB_OK || (r = grey(&blurCr, bw / sx, bh / sy)) != SFB_OK)
        return r;
    SfbExtractComponent(&copyB, 1, &whole, &blurCb);
    SfbExtractComponent(&copyB, 2, &whole, &blurCr);
    if ((r = blur(&blurCb, n, 1)) != SFB_OK || (r = blur(&blurCr, n, 1)) != SFB_OK)
        return r;
    SfbImageFree(a, &copyB);

    // The map is the canvas: box and part are the repair box at 1/step.
    const SfbBox box = { rxb, ryb, int32_t(canvas.width), int32_t(canvas.height) };
    // Full-size position of the repair box, in contrast to the reduced coordinates of box.
    const SfbPoint at = { xb, yb };
    const uint32_t f = img.format;
    if (f == GT_YUV444_P3 || f == GT_YUV422_P3 || f == GT_YUV420_P3) {
        if ((r = SfbBlendPlaneBlocks(0, &img, &blurY, &canvas, at, &box, &box, kBlemishGainY, step)) != SFB_OK
            || (r = SfbBlendPlaneBlocks(1, &img, &blurCb, &canvas, at, &box, &box, kBlemishGainCb, step)) != SFB_OK
            || (r = SfbBlendPlaneBlocks(2, &img, &blurCr, &canvas, at, &box, &box, kBlemishGainCr, step)) != SFB_OK)
            return r;
        return SFB_OK;
    }
    if (f == GT_YUV420_P2) {
        if ((r = SfbBlendPlaneBlocks(0, &img, &blurY, &canvas, at, &box, &box, kBlemishGainY, step)) != SFB_OK)
            return r;
        GT_PLANE& p = img.planes[1];
        // Cb and Cr alternate in the second plane, so each is addressed from its own first byte
        // with a pitch of 2.
        for (int k = 0; k < 2; ++k) {
            const BlockPlane pl = { p.plane + k, p.stride, 2, int64_t(W / 2), int64_t(H / 2) };
            if ((r = blendBlocks(pl, 2, 2, xb / 2, yb / 2, k ? blurCr : blurCb, canvas, box, box,
                     k ? kBlemishGainCr : kBlemishGainCb, step, 0, false)) != SFB_OK)
                return r;
        }
        return SFB_OK;
    }
    // Packed 4:2:2: Y0 and Cb weighted at a group's first pixel, Y1 and Cr
    // at its second.
    const bool yuyv = f == GT_YUYV;
    GT_PLANE& p = img.planes[0];
    // In GT_YUYV the bytes of a group are Y0, Cb, Y1, Cr; otherwise they are Cb, Y0, Cr, Y1. The
    // offsets select the component, and two pixels share one group of 4 bytes.
    const BlockPlane luma = { p.plane + (yuyv ? 0 : 1), p.stride, 2, int64_t(W), int64_t(H) };
    const BlockPlane cb = { p.plane + (yuyv ? 1 : 0), p.stride, 4, int64_t(W / 2), int64_t(H) };
    const BlockPlane cr = { p.plane + (yuyv ? 3 : 2), p.stride, 4, int64_t(W / 2), int64_t(H) };
    // Passing true makes the blend include the last row and column when step is 1, where the
    // planar calls stop one sample earlier.
    if ((r = blendBlocks(luma, 1, 1, xb, yb, blurY, canvas, box, box, kBlemishGainY, step, 0, true)) != SFB_OK
        || (r = blendBlocks(cb, 2, 1, xb / 2, yb, blurCb, canvas, box, box, kBlemishGainCb, step, 0, true)) != SFB_OK)
        return r;
    // Cr reads the map one column on: its last group has no second pixel
    // sample past the canvas, so the part loses its last column.
    SfbBox crPart = box;
    crPart.width -= 1;
    return blendBlocks(cr, 2, 1, xb / 2, yb, blurCr, canvas, box, crPart, kBlemishGainCr, step, 1, true);
}

} // namespace

// Repairs the usable faces one after another in the core's image. Disabled strength, a missing
// image or no face regions means there is nothing to do, which is reported separately from an
// error.
SfbResult SfbBlemishStage(SfbCore* core)
{
    if (!core || !core->allocator)
        return SFB_ERR_INVALID_ARGUMENT;
    if (core->blemishStrength == 0 || !usableImage(&core->image) || core->faceRegionCount <= 0 || !core->faceRegions)
        return SFB_NOTHING_TO_DO;
    // Ratio of source size to work size with 1024 as 1: 2000 against 500 gives 4096. A work size
    // of 0 gives factor 0 instead of a division by zero.
    const uint32_t fx = core->workWidth > 0 ? uint32_t(core->sourceWidth) * 1024u / uint32_t(core->workWidth) : 0;
    const uint32_t fy = core->workHeight > 0 ? uint32_t(core->sourceHeight) * 1024u / uint32_t(core->workHeight) : 0;
    SfbResult result = SFB_NOTHING_TO_DO;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& rec = core->faceRegions[i];
        if (!rec.valid || rec.coreFace.faceBox.width == 0 || rec.coreFace.faceBox.height == 0)
            continue;
        SfbResult r;
        {
            // The block ends the worker's life before the result is merged, so its images are
            // freed and the core's records restored before the next face begins.
            BlemishFace face(core, rec, fx, fy);
            r = face.run();
        }
        // An error does not stop the loop, and later faces can change the outcome: an error
        // followed by a success returns SFB_OK, a success followed by an error returns the error.
        // A face with nothing to do keeps an earlier success.
        if (r == SFB_OK)
            result = SFB_OK;
        else if (r == SFB_NOTHING_TO_DO)
            result = result == SFB_OK ? SFB_OK : SFB_NOTHING_TO_DO;
        else
            result = r;
    }
    return result;
}
