/*
 * Moves image samples toward lookup-table values by weights from a weight image or grid, and also
 * extracts blurred luma patches and paints a template mask through a triangle mesh. The table
 * kernels validate first, then settle a box and a step or cell size, then write samples in place.
 * SfbApplyLutsMasked hands planes to SfbApplyPlaneLutWeighted; the kernels built on walkPlane
 * receive chroma samples by luma position, so one weight mapping serves all planes.
 * SfbApplyTemplateLayer turns triangles into row spans and asks SfbBarycentricMap where pixels
 * fall in the mask. No state survives a call.
 */
#include "SfbLutKernels.h"

#include <algorithm>
#include <cstring>

#include "SfbBoxBlur.h"
#include "SfbCore.h"
#include "SfbFaceRecords.h"
#include "SfbTemplates.h"

namespace {

// The shift floors, so weight 255 reaches a lower target but stops one short of a higher one: 200
// toward 100 gives 100, while 100 toward 200 gives 199. For weights 0-255 the result stays between
// v and target, so the cast loses nothing.
inline uint8_t blend(int v, int target, int32_t w) { return uint8_t(v + (((target - v) * w) >> 8)); }

// Subtracting 1 from negative input makes halves round away from zero on both sides: 32768 gives 1
// and -32768 gives -1. Without it -32768 would give 0.
inline int32_t r16(int64_t a) { return int32_t((((a + (a < 0 ? -1 : 0)) >> 15) + 1) >> 1); }
inline int32_t r10(int64_t a) { return int32_t((((a + (a < 0 ? -1 : 0)) >> 9) + 1) >> 1); }

// Only plane 0 is checked here; kernels that write other planes test those pointers themselves.
bool usable(const GT_IMAGE* image)
{
    return image && image->width && image->height && image->format && image->planes[0].plane;
}

// Dereferences image without a test, so usable() has to come first. The 64-bit sums keep x + width
// from overflowing for boxes near INT32_MAX.
bool boxInside(const GT_IMAGE* image, const SfbBox* box)
{
    return box && box->width > 0 && box->height > 0 && box->x >= 0 && box->y >= 0
        && int64_t(box->x) + box->width <= int64_t(image->width)
        && int64_t(box->y) + box->height <= int64_t(image->height);
}

bool threePlane(uint32_t f) { return f == GT_YUV444_P3 || f == GT_YUV422_P3 || f == GT_YUV420_P3; }

// Chroma subsampling shifts of a planar format.
void chromaShifts(uint32_t f, int* sx, int* sy)
{
    *sx = f == GT_YUV444_P3 ? 0 : 1;
    *sy = f == GT_YUV420_P3 ? 1 : 0;
}

// Whether component c of format f is one plane these members can walk.
bool planeServed(uint32_t f, int c)
{
    // The range test also protects planes[c], so callers run this before indexing by component. In
    // GT_YUV420_P2 the chroma bytes are interleaved in one plane, which a walk of single samples
    // cannot separate, so only luma passes.
    if (threePlane(f))
        return c >= 0 && c <= 2;
    return f == GT_YUV420_P2 && c == 0;
}

// Rounding only lowers values, so a box inside the image stays inside, but its right edge can
// move: x 5, width 6 covers columns 4-9 instead of 5-10. A width or height of 1 becomes 0, so
// callers test for emptiness again before dividing.
SfbBox evenBox(const SfbBox* b) { return { b->x & ~1, b->y & ~1, b->width & ~1, b->height & ~1 }; }

// Local contrast index of luma Y against local mean B, or Y when d is 0.
inline int contrastIndex(int Y, int B, int32_t d, int64_t A)
{
    // A is 65536 / (2d - 255), so Y = B comes back as about B and a difference Y - B is scaled by
    // d / (2d - 255). With d = 200, A is 451; Y = 120 over B = 100 gives 18500 * 451, which rounds
    // to 127. The clamp keeps the result a valid index into a 256-entry table.
    const int32_t e = r16((int64_t(d) * (B + Y) - 255 * B) * A);
    return e < 0 ? 0 : (e > 255 ? 255 : e);
}

// Bilinear grid weights: cells of 2^s pixels (or m pixels normalised by
// 2^2s), the last grid column and row extended with zero differences.
struct GridWeights {
    // Borrowed from the caller: rows * width bytes, row by row, without padding.
    const uint8_t* grid;
    // m is the cell side in pixels for both axes, and s the shift that normalises the sum. They
    // agree exactly only when m = 2^s.
    int32_t width, rows, m, s;
    int32_t at(int32_t X, int32_t Y) const
    {
        // A shift of 15 or more marks a grid without usable cells: the weight is 0 and the sample
        // stays as it was. SfbApplyPlaneLutMasked passes 15 when the grid has more columns than
        // the box has pixels.
        int32_t gx = s >= 15 ? 0 : X / m, gy = s >= 15 ? 0 : Y / m;
        if (s >= 15)
            return 0;
        // Positions past the last cell fold back into it. px or py may then exceed m, which is
        // harmless because the differences along that axis are zero there, so the edge value
        // simply continues.
        gx = std::min(gx, width - 1);
        gy = std::min(gy, rows - 1);
        const int32_t px = X - gx * m, py = Y - gy * m;
        const uint8_t* r0 = grid + int64_t(gy) * width;
        const uint8_t* r1 = gy + 1 < rows ? r0 + width : r0;
        const bool lastX = gx + 1 >= width;
        const int32_t E = r0[gx];
        const int32_t G = lastX ? 0 : r0[gx + 1] - E;
        const int32_t V = r1[gx] - E;
        const int32_t H = lastX ? 0 : r1[gx + 1] - r1[gx];
        // Bilinear form scaled by m * m: G and H are the horizontal differences of the upper and
        // lower row, V the vertical one. With m = 4, s = 2, 100 on the left and 140 on the right,
        // px = 1 gives (1600 + 160) >> 4 = 110.
        const int64_t w = (int64_t(m) * m * E + int64_t(px) * m * G + int64_t(py) * m * V
                              + int64_t(px) * py * (H - G))
            >> (2 * s);
        // When m is not a power of two the sum is divided by less than m * m and can pass 255: m =
        // 6, s = 2 turns a uniform 100 into 3600 >> 4 = 225, and a uniform 200 into 450, cut to
        // 255.
        return int32_t(w < 0 ? 0 : (w > 255 ? 255 : w));
    }
};

// Rounds down: 12 gives 3. Both 0 and 1 give 0.
int32_t floorLog2(uint32_t v)
{
    int32_t s = 0;
    while (v > 1) {
        v >>= 1;
        ++s;
    }
    return s;
}

// Rounds up: 12 gives 4, and 16 also gives 4. v must not exceed 2^31, as no 32-bit power of two
// reaches a larger value.
int32_t ceilPow2Shift(uint32_t v)
{
    int32_t s = 0;
    while ((1u << s) < v)
        ++s;
    return s;
}

// Walks one plane of a planar image over the (even) box: visit(sample,
// luma column, luma row) with the box-relative luma position of the sample.
template <typename Visit>
void walkPlane(GT_IMAGE* image, int c, const SfbBox& b, bool halfRows420, Visit visit)
{
    // Luma keeps shifts of 0 whatever the format; only chroma planes are subsampled.
    int sx = 0, sy = 0;
    if (c != 0)
        chromaShifts(image->format, &sx, &sy);
    const GT_PLANE& p = image->planes[c];
    // An even box halves exactly, so the chroma area matches the luma area.
    const int32_t x0 = b.x >> sx, y0 = b.y >> sy, w = b.width >> sx, h = halfRows420 ? b.height >> sy : b.height;
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* row = p.plane + int64_t(y0 + r) * p.stride + x0;
        // The sample is passed by reference, so visit edits the image directly. In 4:2:0, chroma
        // sample 5 of row 3 is reported as luma position (10, 6).
        for (int32_t k = 0; k < w; ++k)
            visit(row[k], k << sx, r << sy);
    }
}

} // namespace

SfbResult SfbApplyPlaneLutWeighted(int component, GT_IMAGE* image, const GT_IMAGE* localMean, const SfbBox* box,
    const uint8_t* table, const uint8_t* weight, int32_t weightWidth, int32_t weightHeight, int32_t d)
{
    if (!usable(image) || !table || !weight || weightWidth < 1 || weightHeight < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    // Must precede the plane test below, which indexes planes by component.
    if (!planeServed(image->format, component))
        return SFB_ERR_UNSUPPORTED;
    if (!boxInside(image, box) || !image->planes[component].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbBox b = evenBox(box);
    if (b.width < 1 || b.height < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    const bool contrast = component == 0 && d != 0;
    // The mean is read with b.width as its row length, not its own stride, so its width must match
    // exactly, while surplus rows do no harm. Without contrast it is never read and may be null.
    if (contrast
        && (!usable(localMean) || localMean->width != uint32_t(b.width) || localMean->height < uint32_t(b.height)))
        return SFB_ERR_INVALID_ARGUMENT;
    // Truncated steps keep the last sample inside the weight image: 64 columns over 100 pixels
    // give a step of 655, and pixel 99 lands on 64845 >> 10 = 63.
    const int32_t stepX = (weightWidth << 10) / b.width, stepY = (weightHeight << 10) / b.height;
    // 2d - 255 is odd, so the divisor is never zero.
    const int64_t A = contrast ? 65536 / (2 * d - 255) : 0;
    walkPlane(image, component, b, true, [&](uint8_t& v, int32_t X, int32_t Y) {
        const int32_t wr = (Y * stepY) >> 10, wc = (X * stepX) >> 10;
        const int32_t w = weight[int64_t(wr) * weightWidth + wc];
        int index = v;
        if (contrast)
            index = contrastIndex(v, localMean->planes[0].plane[int64_t(Y) * b.width + X], d, A);
        // Contrast only changes which table entry is the target; the blend still starts from the
        // sample's own value.
        v = blend(v, table[index], w);
    });
    return SFB_OK;
}

SfbResult SfbApplyLutsMasked(GT_IMAGE* image, const GT_IMAGE* localMean, const SfbBox* box, const uint8_t* tableY,
    const uint8_t* tableCb, const uint8_t* tableCr, const uint8_t* weight, int32_t weightWidth,
    int32_t weightHeight, int32_t d)
{
    if (!usable(image) || !tableY || !tableCb || !tableCr || !weight || weightWidth < 1 || weightHeight < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t f = image->format;
    if (threePlane(f)) {
        // Luma goes first because this call checks the box and the local mean. A rejected argument
        // therefore stops the sequence before chroma is reached. Contrast applies to component 0
        // only, so the chroma calls pass no mean and d = 0.
        SfbResult r = SfbApplyPlaneLutWeighted(0, image, localMean, box, tableY, weight, weightWidth, weightHeight, d);
        if (r == SFB_OK)
            r = SfbApplyPlaneLutWeighted(1, image, nullptr, box, tableCb, weight, weightWidth, weightHeight, 0);
        if (r == SFB_OK)
            r = SfbApplyPlaneLutWeighted(2, image, nullptr, box, tableCr, weight, weightWidth, weightHeight, 0);
        return r;
    }
    if (f != GT_YUV420_P2 && f != 0x20000001u && f != 0x20000002u)
        return SFB_ERR_UNSUPPORTED;
    if (!boxInside(image, box))
        return SFB_ERR_INVALID_ARGUMENT;
    if (f == GT_YUV420_P2) {
        // Tested before the luma pass, so a missing chroma plane is reported with the image still
        // unchanged.
        if (!image->planes[1].plane)
            return SFB_ERR_INVALID_ARGUMENT;
        const SfbResult r = SfbApplyPlaneLutWeighted(0, image, localMean, box, tableY, weight, weightWidth, weightHeight, d);
        if (r != SFB_OK)
            return r;
        // The luma call has already rejected boxes that round to nothing, so the divisions below
        // cannot meet a zero.
        const SfbBox b = evenBox(box);
        const int32_t stepX = (weightWidth << 10) / b.width, stepY = (weightHeight << 10) / b.height;
        for (int32_t i = 0; i < b.height; i += 2) {
            // Pair b.x / 2 starts at byte 2 * (b.x / 2), which equals b.x only because the box is
            // even. An odd start would swap the roles of the two tables.
            uint8_t* row = image->planes[1].plane + int64_t((b.y + i) / 2) * image->planes[1].stride + b.x;
            const uint8_t* wrow = weight + int64_t((i * stepY) >> 10) * weightWidth;
            for (int32_t k = 0; k < b.width / 2; ++k) {
                // Both chroma bytes share the weight of the pair's left luma column and upper luma
                // row.
                const int32_t w = wrow[(2 * k * stepX) >> 10];
                row[2 * k] = blend(row[2 * k], tableCb[row[2 * k]], w);
                row[2 * k + 1] = blend(row[2 * k + 1], tableCr[row[2 * k + 1]], w);
            }
        }
        return SFB_OK;
    }
    // Packed 4:2:2: pairs from an even x; luma always with local contrast.
    const int32_t x0 = box->x & ~1, bw = box->width & ~1, bh = box->height;
    // The width test also guards the division below. Height is not rounded, because 4:2:2 has
    // chroma in every row, and boxInside has already ensured at least one row.
    if (bw < 2 || !usable(localMean) || localMean->width != uint32_t(bw) || localMean->height < uint32_t(bh))
        return SFB_ERR_INVALID_ARGUMENT;
    // Byte position of the first luma sample in a four-byte group holding two pixels.
    const int luma = f == 0x20000002u ? 1 : 0;
    const int32_t stepX = (weightWidth << 10) / bw, stepY = (weightHeight << 10) / bh;
    const int64_t A = 65536 / (2 * d - 255);
    for (int32_t i = 0; i < bh; ++i) {
        uint8_t* row = image->planes[0].plane + int64_t(box->y + i) * image->planes[0].stride + int64_t(x0) * 2;
        const uint8_t* wrow = weight + int64_t((i * stepY) >> 10) * weightWidth;
        const uint8_t* mean = localMean->planes[0].plane + int64_t(i) * bw;
        int32_t sum = 0;
        // sum equals j * stepX, kept by addition; the pair's second pixel sits one stepX further
        // on. The largest value used is (bw - 1) * stepX, which stays inside the weight row.
        for (int32_t j = 0; j < bw; j += 2, sum += 2 * stepX) {
            uint8_t* g = row + 2 * j;
            const int32_t w0 = wrow[sum >> 10], w1 = wrow[(sum + stepX) >> 10];
            const int y0 = g[luma], y1 = g[luma + 2];
            g[luma] = blend(y0, tableY[contrastIndex(y0, mean[j], d, A)], w0);
            // With luma = 0 the group is Y Cb Y Cr and these indices are 1 and 3; with luma = 1 it
            // is Cb Y Cr Y and they are 0 and 2. Chroma belongs to both pixels but takes the first
            // one's weight.
            g[1 - luma] = blend(g[1 - luma], tableCb[g[1 - luma]], w0);
            g[3 - luma] = blend(g[3 - luma], tableCr[g[3 - luma]], w0);
            g[luma + 2] = blend(y1, tableY[contrastIndex(y1, mean[j + 1], d, A)], w1);
        }
    }
    return SFB_OK;
}

SfbResult SfbApplyPlaneLutRect(int component, GT_IMAGE* image, const SfbBox* box, const uint8_t* table,
    const uint8_t* weight, int32_t weightWidth, int32_t weightHeight)
{
    if (!usable(image) || !table || !weight || weightWidth < 1 || weightHeight < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    if (!planeServed(image->format, component))
        return SFB_ERR_UNSUPPORTED;
    if (!boxInside(image, box) || !image->planes[component].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbBox b = evenBox(box);
    if (b.width < 1 || b.height < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    const int64_t stepX = (int64_t(weightWidth) << 16) / b.width;
    // Chosen so that the last box row reaches the last weight row after rounding. For 64 weight
    // rows over 100 box rows the step is 4128769 / 99 = 41704, and row 99 gives 62.999, rounded to
    // 63. The 64-bit type keeps the shifted height from overflowing.
    const int64_t stepY = b.height > 1 ? ((int64_t(weightHeight) << 16) - 65535) / (b.height - 1) : 0;
    walkPlane(image, component, b, true, [&](uint8_t& v, int32_t X, int32_t Y) {
        // Clamped: a weight narrower than half the box would round past its edge.
        const int32_t wc = std::min(r16(X * stepX), weightWidth - 1);
        const int32_t wr = std::min(r16(Y * stepY), weightHeight - 1);
        v = blend(v, table[v], weight[int64_t(wr) * weightWidth + wc]);
    });
    return SFB_OK;
}

SfbResult SfbApplyPlaneLutMasked(int component, GT_IMAGE* image, const SfbBox* box, uint8_t* table,
    const uint8_t* grid, int32_t gridWidth, int32_t gridRows)
{
    if (!usable(image) || !table || !grid || gridWidth < 1 || gridRows < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    if (!planeServed(image->format, component))
        return SFB_ERR_UNSUPPORTED;
    if (!boxInside(image, box) || !image->planes[component].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbBox b = evenBox(box);
    if (b.width < 1 || b.height < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    // Runs only after all checks, so a rejected call leaves the table intact. Differences are
    // stored modulo 256 and read back as int8_t: an entry of 5 at index 10 is stored as 251 and
    // read as -5. Entries must therefore lie within -128 to 127 of their index.
    for (int v = 0; v < 256; ++v)
        table[v] = uint8_t(table[v] - v);
    // The cell side comes from the width alone and is used vertically too, so rows past gridRows *
    // m take the last grid row. A box 100 wide under 8 columns has cells of 12 pixels, and columns
    // 96-99 hold the last column's value.
    const int32_t m = b.width / gridWidth;
    const GridWeights weights{ grid, gridWidth, gridRows, m < 1 ? 1 : m, m < 1 ? 15 : floorLog2(uint32_t(m)) };
    walkPlane(image, component, b, true, [&](uint8_t& v, int32_t X, int32_t Y) {
        v = uint8_t(v + ((weights.at(X, Y) * int8_t(table[v])) >> 8));
    });
    return SFB_OK;
}

SfbResult SfbApplyPlaneLutBox(int component, GT_IMAGE* image, const SfbBox* box, const int8_t* delta,
    const uint8_t* grid, int32_t gridWidth)
{
    if (!usable(image) || !delta || !grid || gridWidth < 1 || !boxInside(image, box))
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t f = image->format;
    if (!threePlane(f) && f != GT_YUV420_P2)
        return SFB_ERR_UNSUPPORTED;
    // An out-of-range component gets this code only when the format is known. Chroma of
    // GT_YUV420_P2 is in range and ends as unsupported just below.
    if (component < 0 || component > 2)
        return SFB_ERR_FAILED;
    if (!planeServed(f, component))
        return SFB_ERR_UNSUPPORTED;
    if (!image->planes[component].plane)
        return SFB_ERR_FAILED;
    const uint32_t ratio = image->width / uint32_t(gridWidth);
    // An image 600 wide under 40 columns has ratio 15, hence s = 4 and cells of 16 pixels. A grid
    // with more columns than the image has pixels gives ratio 0 and cells of one pixel.
    const int32_t s = ratio ? ceilPow2Shift(ratio) : 0, g = 1 << s;
    // The remainder past the last whole cell is left untouched: a width of 100 with s = 4 changes
    // 96 columns. A box smaller than one cell succeeds without changing anything.
    const int32_t cellsX = box->width >> s, cellsY = box->height >> s;
    if (cellsX < 1 || cellsY < 1)
        return SFB_OK;
    // The grid covers the image: one value per cell, rows as the image needs.
    const int32_t gridRows = int32_t((image->height + uint32_t(g) - 1) >> s);
    // Cells are counted from the box's own corner, and the first takes the grid value its corner
    // falls in. With s = 4, a box at x = 20 uses grid column 1 for pixels 20-35.
    const int32_t gx0 = box->x >> s, gy0 = box->y >> s;
    // The box's last cell of each row holds its value to the right.
    const int32_t lastX = std::min(gx0 + cellsX - 1, gridWidth - 1);
    auto weightAt = [&](int32_t X, int32_t Y) { // box-relative luma position
        const int32_t i = X >> s, j = Y >> s, c = X & (g - 1), r = Y & (g - 1);
        // The clamps hold the last grid column and row for cells beyond the grid, so no index
        // leaves it.
        const int32_t gx = std::min(gx0 + i, gridWidth - 1), gy = std::min(gy0 + j, gridRows - 1);
        const int32_t gyNext = std::min(gy + 1, gridRows - 1);
        const bool last = gx >= lastX;
        const int32_t m00 = grid[int64_t(gy) * gridWidth + gx], m10 = grid[int64_t(gyNext) * gridWidth + gx];
        const int32_t m01 = last ? m00 : grid[int64_t(gy) * gridWidth + gx + 1];
        const int32_t m11 = last ? m10 : grid[int64_t(gyNext) * gridWidth + gx + 1];
        return int32_t((int64_t(g) * g * m00 + int64_t(g) * c * (m01 - m00) + int64_t(g) * r * (m10 - m00)
                           + int64_t(c) * r * (m11 - m10 - m01 + m00))
            >> (2 * s));
    };
    const SfbBox cells = { box->x, box->y, cellsX << s, cellsY << s };
    int sx = 0, sy = 0;
    if (component != 0)
        chromaShifts(f, &sx, &sy);
    const GT_PLANE& p = image->planes[component];
    // Here s is 0 and two one-pixel cells share a chroma sample. The loop below would give sample
    // k the weight of luma column 2k + 1, so the weight is computed directly at column 2k.
    if (s < sx) { // cells narrower than a chroma sample
        for (int32_t r = 0; r < (cells.height >> sy); ++r) {
            uint8_t* row = p.plane + int64_t((cells.y >> sy) + r) * p.stride + (cells.x >> sx);
            for (int32_t k = 0; k < (cells.width >> sx); ++k)
                row[k] = uint8_t(row[k] + ((weightAt(k << sx, r << sy) * delta[row[k]]) >> 8));
        }
        return SFB_OK;
    }
    // Per cell of a row the weight is A + c B over the cell's column c.
    for (int32_t r = 0; r < (cells.height >> sy); ++r) {
        uint8_t* row = p.plane + int64_t((cells.y >> sy) + r) * p.stride + (cells.x >> sx);
        const int32_t Y = r << sy, rr = Y & (g - 1);
        const int32_t gy = std::min(gy0 + (Y >> s), gridRows - 1), gyNext = std::min(gy + 1, gridRows - 1);
        const uint8_t* g0 = grid + int64_t(gy) * gridWidth;
        const uint8_t* g1 = grid + int64_t(gyNext) * gridWidth;
        for (int32_t i = 0; i < cellsX; ++i) {
            const int32_t gx = std::min(gx0 + i, gridWidth - 1);
            const bool last = gx >= lastX;
            const int64_t m00 = g0[gx], m10 = g1[gx];
            const int64_t m01 = last ? m00 : g0[gx + 1], m11 = last ? m10 : g1[gx + 1];
            // A is the weight at the cell's left edge in this row and B its change per luma
            // column, both scaled by g * g. With g = 16, 100 on the left and 116 on the right, A =
            // 25600 and B = 256; two columns on, 26112 >> 8 = 102.
            const int64_t A = int64_t(g) * g * m00 + int64_t(g) * rr * (m10 - m00);
            const int64_t B = int64_t(g) * (m01 - m00) + int64_t(rr) * (m11 - m10 - m01 + m00);
            const int32_t k0 = (i << s) >> sx, k1 = ((i + 1) << s) >> sx;
            int64_t a = A; // at column c = 0, then B per luma column
            // A chroma sample spans 1 << sx luma columns. B may be negative, hence a
            // multiplication instead of a left shift.
            const int64_t step = B * (int64_t(1) << sx);
            // The cast wraps and does not clamp, so v + delta[v] has to stay within 0-255 for the
            // values that occur.
            for (int32_t k = k0; k < k1; ++k, a += step)
                row[k] = uint8_t(row[k] + ((int32_t(a >> (2 * s)) * delta[row[k]]) >> 8));
        }
    }
    return SFB_OK;
}

SfbResult SfbApplyLutsLumaWeighted(GT_IMAGE* image, SfbBox* box, const uint8_t* tableCr, const uint8_t* tableCb,
    const uint8_t* tableY, const uint8_t* grid, int32_t gridWidth)
{
    if (!usable(image) || !box || !tableCr || !tableCb || !tableY || !grid || gridWidth < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t f = image->format;
    const bool packed = f == 0x20000001u || f == 0x20000002u;
    if (!packed && !threePlane(f) && f != GT_YUV420_P2)
        return SFB_ERR_UNSUPPORTED;
    if (!boxInside(image, box))
        return SFB_ERR_INVALID_ARGUMENT;
    // Full integers hold differences from -255 to 255, so unlike the int8_t tables above, any
    // table content is usable.
    int32_t dY[256], dCb[256], dCr[256];
    for (int v = 0; v < 256; ++v) {
        dY[v] = tableY[v] - v;
        dCb[v] = tableCb[v] - v;
        dCr[v] = tableCr[v] - v;
    }
    const uint32_t W = image->width, H = image->height;
    const uint32_t ratio = W / uint32_t(gridWidth);
    // With one grid value per pixel, values are read directly and interpolation is skipped. The
    // grid then needs a row for each image row the box covers.
    const bool perPixel = packed && uint32_t(gridWidth) == W;
    // The two layouts round the cell size in opposite directions: a ratio of 12 gives cells of 8
    // pixels for packed images and 16 for planar ones. Grids must be built to match.
    const int32_t s = packed ? floorLog2(ratio ? ratio : 1) : (ratio ? ceilPow2Shift(ratio) : 0);
    const int32_t cell = 1 << s;
    // The grid has (W / cell) x (H / cell) values (rounded down); the pixels
    // past its last row take that row's weights.
    const GridWeights weights{ grid, gridWidth, std::max(1, int32_t(H >> s)), cell, s };
    // At least one row is assumed, so an image lower than one cell still finds valid weights.
    auto weightAt = [&](int32_t x, int32_t y, int Y) { // image position
        const int32_t w = perPixel ? grid[int64_t(y) * gridWidth + x] : weights.at(x, y);
        // Capping luma at 205 limits the factor to 255 / 256. Black keeps 50 / 256 of its weight;
        // luma 100 with weight 200 gives 200 * 150 >> 8 = 117.
        return (w * ((Y < 205 ? Y : 205) + 50)) >> 8;
    };
    auto move = [](uint8_t& v, const int32_t* d, int32_t w) { v = uint8_t(v + ((w * d[v]) >> 8)); };
    if (packed) {
        // Written to the caller's box, which then states the columns really processed. Luma and
        // chroma positions in a group depend on an even start.
        box->x &= ~1;
        box->width &= ~1;
        if (box->width < 2)
            return SFB_OK;
        const int luma = f == 0x20000002u ? 1 : 0;
        for (int32_t y = box->y; y < box->y + box->height; ++y) {
            uint8_t* row = image->planes[0].plane + int64_t(y) * image->planes[0].stride;
            for (int32_t x = box->x; x < box->x + box->width; x += 2) {
                uint8_t* g = row + int64_t(x) * 2;
                // Both weights are taken before anything is written, since they depend on luma
                // that the moves below change.
                const int32_t w0 = weightAt(x, y, g[luma]), w1 = weightAt(x + 1, y, g[luma + 2]);
                move(g[1 - luma], dCb, w0);
                move(g[3 - luma], dCr, w0);
                move(g[luma], dY, w0);
                move(g[luma + 2], dY, w1);
            }
        }
        return SFB_OK;
    }
    const int32_t x0 = box->x & ~7, y0 = box->y & ~7;
    // The right edge rounds down after adding 1, so a box ending one pixel short of a block
    // boundary keeps that block: x 10, width 29 gives 40. Columns past the image's last whole
    // block of 8 are never touched.
    const int32_t x1 = std::min((box->x + box->width + 1) & ~7, int32_t(W & ~7u));
    const int32_t y1 = std::min((box->y + box->height + 1) & ~7, int32_t(H & ~7u));
    if (x1 <= x0 || y1 <= y0)
        return SFB_OK;
    // Checked before the first write, so a missing chroma plane leaves all planes unchanged.
    if (!image->planes[1].plane || (f != GT_YUV420_P2 && !image->planes[2].plane))
        return SFB_ERR_INVALID_ARGUMENT;
    const GT_PLANE* p = image->planes;
    // Defaults for GT_YUV420_P2, for which chromaShifts would report no vertical halving.
    int sx = 1, sy = 1;
    if (f != GT_YUV420_P2)
        chromaShifts(f, &sx, &sy);
    // Chroma first, from the luma still unchanged under each sample.
    for (int32_t y = y0; y < y1; y += 1 << sy) {
        const uint8_t* lumaRow = p[0].plane + int64_t(y) * p[0].stride;
        for (int32_t x = x0; x < x1; x += 1 << sx) {
            const int32_t w = weightAt(x, y, lumaRow[x]);
            if (f == GT_YUV420_P2) {
                // x is even here, so pair x / 2 begins at byte x.
                uint8_t* c = p[1].plane + int64_t(y >> 1) * p[1].stride + x;
                move(c[0], dCb, w);
                move(c[1], dCr, w);
            } else {
                move(p[1].plane[int64_t(y >> sy) * p[1].stride + (x >> sx)], dCb, w);
                move(p[2].plane[int64_t(y >> sy) * p[2].stride + (x >> sx)], dCr, w);
            }
        }
    }
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* row = p[0].plane + int64_t(y) * p[0].stride;
        // The weight is computed from the pixel's old luma before move overwrites it.
        for (int32_t x = x0; x < x1; ++x)
            move(row[x], dY, weightAt(x, y, row[x]));
    }
    return SFB_OK;
}

SfbResult SfbBlurredLumaPatch(SfbCore* core, const SfbBox* box, uint32_t window, GT_IMAGE* out)
{
    if (!out || !box || box->width <= 0 || box->height <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    // Cleared early so that the failure returns after this point leave an empty image.
    std::memset(out, 0, sizeof(*out));
    if (!core || !usable(&core->image) || !boxInside(&core->image, box))
        return SFB_ERR_INVALID_ARGUMENT;
    const GT_IMAGE& img = core->image;
    // step is the distance in bytes between luma samples and offset the position of the first
    // within its group.
    int step = 1, offset = 0;
    switch (img.format) {
    case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P2: case GT_YUV420_P3:
        break;
    case 0x20000001u: case 0x20000003u:
        step = 2;
        break;
    case 0x20000002u:
        step = 2, offset = 1;
        break;
    case 0x10000001u:
        step = 3;
        break;
    default:
        return SFB_ERR_UNSUPPORTED;
    }
    const uint32_t w = uint32_t(box->width), h = uint32_t(box->height);
    // The allocation size is a 32-bit product, so a larger area has to be refused before it can
    // wrap.
    if (uint64_t(w) * h > 0xFFFFFFFFu)
        return SFB_ERR_INVALID_ARGUMENT;
    auto* plane = static_cast<uint8_t*>(SfbAlloc(core->allocator, w * h));
    if (!plane)
        return SFB_ERR_OUT_OF_MEMORY;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* in = img.planes[0].plane + int64_t(box->y + int32_t(y)) * img.planes[0].stride
            + int64_t(box->x) * step + offset;
        for (uint32_t x = 0; x < w; ++x)
            plane[size_t(y) * w + x] = in[int64_t(x) * step];
    }
    // The blur receives out as its image, so format, size and plane must be filled in first. On
    // success the buffer passes to the caller, who frees it through core->allocator.
    out->format = GT_GREY8;
    out->width = w;
    out->height = h;
    out->planes[0] = { int32_t(w), plane };
    const SfbResult r = SfbBoxBlur(core, out, nullptr, window, 4);
    if (r != SFB_OK) {
        // Freeing and clearing together keep out from pointing at released memory.
        SfbFree(core->allocator, plane);
        std::memset(out, 0, sizeof(*out));
    }
    return r;
}

void SfbBarycentricMap(SfbPoint v0, SfbPoint v1, SfbPoint v2, SfbPoint p0, SfbPoint p1, SfbPoint p2, SfbPoint q,
    int32_t* outX, int32_t* outY)
{
    constexpr int64_t kOne = int64_t(1) << 20; // products scaled by multiplication: they may be negative
    // Twice the signed area of the triangle; zero means the vertices lie on one line.
    const int64_t den = int64_t(v1.y - v2.y) * (v0.x - v2.x) + int64_t(v0.y - v2.y) * (v2.x - v1.x);
    if (den != 0) {
        // a and b are the shares of v0 and v1, and c takes the rest so that the three sum to
        // exactly kOne. For (0,0), (10,0), (0,10) and q = (5,0), den is 100 and a = b = one half.
        // Outside the triangle shares turn negative and the map extrapolates, which the span
        // filling in SfbApplyTemplateLayer uses.
        const int64_t a = ((int64_t(v1.y - v2.y) * (q.x - v2.x) + int64_t(q.y - v2.y) * (v2.x - v1.x)) * kOne) / den;
        const int64_t b = ((int64_t(q.x - v2.x) * (v2.y - v0.y) + int64_t(v0.x - v2.x) * (q.y - v2.y)) * kOne) / den;
        const int64_t c = kOne - a - b;
        // Shares have 20 fraction bits and the result 16, so 4 bits are rounded off, halves away
        // from zero.
        auto round = [](int64_t s) { return int32_t((((s + (s < 0 ? -1 : 0)) >> 3) + 1) >> 1); };
        *outX = round(a * p0.x + b * p1.x + c * p2.x);
        *outY = round(a * p0.y + b * p1.y + c * p2.y);
        return;
    }
    // Collinear: the segment between the two vertices farthest apart.
    const SfbPoint v[3] = { v0, v1, v2 }, p[3] = { p0, p1, p2 };
    int i = 0, j = 0;
    // Starting below zero makes the first pair win even when all distances are 0, so i and j
    // always differ.
    int64_t best = -1;
    for (int m = 0; m < 3; ++m) {
        for (int n = m + 1; n < 3; ++n) {
            const int64_t dx = v[n].x - v[m].x, dy = v[n].y - v[m].y;
            if (dx * dx + dy * dy > best) {
                best = dx * dx + dy * dy;
                i = m;
                j = n;
            }
        }
    }
    // All three vertices coincide; returning here also avoids dividing by zero below.
    if (best == 0) {
        *outX = int32_t(int64_t(p0.x) * 65536);
        *outY = int32_t(int64_t(p0.y) * 65536);
        return;
    }
    const int64_t dot = int64_t(q.x - v[i].x) * (v[j].x - v[i].x) + int64_t(q.y - v[i].y) * (v[j].y - v[i].y);
    int64_t t = (dot * 65536) / best;
    // Queries beyond either end take that end's template point. For a segment from (0,0) to
    // (10,0), q = (5,3) has dot 50 and best 100, so t = 32768, halfway.
    t = t < 0 ? 0 : (t > 65536 ? 65536 : t);
    *outX = int32_t(int64_t(p[i].x) * 65536 + t * (p[j].x - p[i].x));
    *outY = int32_t(int64_t(p[i].y) * 65536 + t * (p[j].y - p[i].y));
}

namespace {

// One triangle's stretch of a pixel row; first and last are both inclusive and clipped to the
// image.
struct Span {
    int32_t triangle, first, last;
};

} // namespace

void SfbApplyTemplateLayer(SfbCore* core, GT_IMAGE* image, const SfbTemplate* t, const SfbFaceRegions* region,
    int32_t target, int32_t strength)
{
    if (!core || !usable(image) || !t || !region || !region->coreFace.landmarks || !t->points || !t->pointNumbers
        || !t->triangles || !t->pointNumberCount || !t->triangleCount || !t->mask.planes[0].plane
        || t->mask.width < 1 || t->mask.height < 1)
        return;
    int step = 1, offset = 0;
    switch (image->format) {
    case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P2: case 0x30100002u: case GT_YUV420_P3: case GT_GREY8:
        break;
    case 0x20000001u:
        step = 2;
        break;
    case 0x20000002u:
        step = 2, offset = 1;
        break;
    default:
        return;
    }
    const int32_t* lm = region->coreFace.landmarks;
    // A mesh vertex is a position in pointNumbers, and the number found there selects both the
    // landmark and the template point. That shared number is what ties face and template together.
    auto face = [&](int32_t position) {
        const int n = t->pointNumbers[position];
        return SfbPoint{ lm[2 * n], lm[2 * n + 1] };
    };
    auto tpl = [&](int32_t position) { return t->points[t->pointNumbers[position]]; };
    // Every vertex must name a point slot of both buffers.
    for (int k = 0; k < 3 * t->triangleCount; ++k)
        if (t->triangles[k] < 0 || t->triangles[k] >= t->pointNumberCount)
            return;
    // Has to finish before face() is first called below, because the numbers index the buffers
    // directly.
    for (int p = 0; p < t->pointNumberCount; ++p)
        if (t->pointNumbers[p] >= kSfbTemplatePointSlots)
            return;
    const int32_t W = int32_t(image->width), H = int32_t(image->height);
    int32_t top = face(0).y, bottom = top;
    for (int p = 1; p < t->pointNumberCount; ++p) {
        top = std::min(top, face(p).y);
        bottom = std::max(bottom, face(p).y);
    }
    // A mesh wholly above or below the image leaves top > bottom, and the row loop does not run.
    top = std::max(top, 0);
    bottom = std::min(bottom, H - 1);
    // A triangle adds at most one span per row, so one slot per triangle suffices. No path returns
    // between here and the final SfbFree.
    auto* spans = static_cast<Span*>(SfbAlloc(core->allocator, uint32_t(t->triangleCount) * sizeof(Span)));
    if (!spans)
        return;
    const int32_t Tw = int32_t(t->mask.width), Th = int32_t(t->mask.height);
    const uint8_t* mask = t->mask.planes[0].plane;
    const int32_t ms = t->mask.planes[0].stride;
    // Applying this twice would move a pixel twice, so the row loop must visit each pixel at most
    // once. With v = 100, target 20, strength 128 and D = 200 the weight is 100 and the result 68.
    auto paint = [&](uint8_t& v, int32_t D) { v = uint8_t(v + (((target - v) * ((strength * D) >> 8)) >> 8)); };
    for (int32_t j = top; j <= bottom; ++j) {
        int count = 0;
        for (int tri = 0; tri < t->triangleCount; ++tri) {
            const SfbPoint v[3] = { face(t->triangles[3 * tri]), face(t->triangles[3 * tri + 1]),
                face(t->triangles[3 * tri + 2]) };
            int32_t lo = INT32_MAX, hi = INT32_MIN;
            bool flat = false;
            for (int e = 0; e < 3; ++e) {
                const SfbPoint a = v[e], b = v[(e + 1) % 3];
                // An edge lying on the row gives the span by itself.
                if (a.y == j && b.y == j) {
                    lo = std::min(a.x, b.x);
                    hi = std::max(a.x, b.x);
                    flat = true;
                    break;
                }
            }
            if (!flat) {
                for (int e = 0; e < 3; ++e) {
                    const SfbPoint a = v[e], b = v[(e + 1) % 3];
                    if (a.y == b.y)
                        continue;
                    // u is the row's position along the edge in 1/1024 steps; values outside
                    // 0-1024 mean the edge misses the row. For (10,20) to (30,60), row 30 gives u
                    // = 256 and x = 15. It works for edges running up or down.
                    const int64_t u = (int64_t(j - a.y) * 1024) / (b.y - a.y);
                    if (u < 0 || u > 1024)
                        continue;
                    const int32_t x = a.x + int32_t((int64_t(b.x - a.x) * u) >> 10);
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            }
            // lo stays above hi when no edge met the row.
            if (lo > hi || hi < 0 || lo > W - 1)
                continue;
            spans[count++] = { tri, std::max(lo, 0), std::min(hi, W - 1) };
        }
        // Left to right, with the longer span first on equal starts, so that the shorter one is
        // then found already painted.
        std::sort(spans, spans + count, [](const Span& a, const Span& b) {
            return a.first != b.first ? a.first < b.first : a.last > b.last;
        });
        uint8_t* row = image->planes[0].plane + int64_t(j) * image->planes[0].stride + offset;
        int32_t painted = -1;
        for (int k = 0; k < count; ++k) {
            int32_t last = spans[k].last;
            // Stretches this span across any gap before the next one, so that rounding between
            // neighbouring triangles leaves no holes. Spans 10-19 and 22-30 become 10-21 and
            // 22-30; the added pixels use this triangle's map extended past its edge.
            if (k + 1 < count && last < spans[k + 1].first - 1)
                last = spans[k + 1].first - 1;
            // Overlaps go to the earlier span: after 10-20, a span 20-30 starts at 21.
            const int32_t first = std::max(spans[k].first, painted + 1);
            if (last < first)
                continue;
            painted = last;
            const int tri = spans[k].triangle;
            const int32_t* ix = t->triangles + 3 * tri;
            const SfbPoint v0 = face(ix[0]), v1 = face(ix[1]), v2 = face(ix[2]);
            const SfbPoint p0 = tpl(ix[0]), p1 = tpl(ix[1]), p2 = tpl(ix[2]);
            // The map is linear along a row, so only the two ends go through SfbBarycentricMap and
            // the pixels between are interpolated. last > first keeps the divisor n above zero.
            if (last > first) {
                int32_t ax, ay, bx, by;
                SfbBarycentricMap(v0, v1, v2, p0, p1, p2, { first, j }, &ax, &ay);
                SfbBarycentricMap(v0, v1, v2, p0, p1, p2, { last, j }, &bx, &by);
                const int32_t n = last - first;
                for (int32_t x = first; x <= last; ++x) {
                    const int64_t tx = ax + (int64_t(bx - ax) * (x - first)) / n;
                    const int64_t ty = ay + (int64_t(by - ay) * (x - first)) / n;
                    const int64_t cx = tx >> 16, cy = ty >> 16;
                    // Interpolation reads the right and lower neighbours, so positions in the
                    // mask's last column or row, or outside it, are skipped.
                    if (tx < 0 || ty < 0 || cx > Tw - 2 || cy > Th - 2)
                        continue;
                    const int64_t fx = tx & 0xFFFF, fy = ty & 0xFFFF;
                    const uint8_t* m0 = mask + cy * ms + cx;
                    const uint8_t* m1 = m0 + ms;
                    const int32_t row0 = r16((65536 - fx) * m0[0] + fx * m0[1]);
                    const int32_t row1 = r16((65536 - fx) * m1[0] + fx * m1[1]);
                    paint(row[int64_t(x) * step], uint8_t(r16((65536 - fy) * row0 + fy * row1)));
                }
            } else {
                int32_t qx, qy;
                SfbBarycentricMap(v0, v1, v2, p0, p1, p2, { first, j }, &qx, &qy);
                const int32_t tx = qx >> 6, ty = qy >> 6; // 10-bit
                const int32_t cx = tx >> 10, cy = ty >> 10;
                int32_t D = 0;
                // A single pixel may also land on the mask's last column or row, where the value
                // is taken without interpolation. Outside the mask D stays 0 and painting changes
                // nothing.
                if (tx >= 0 && ty >= 0 && cx <= Tw - 1 && cy <= Th - 1) {
                    const uint8_t* m0 = mask + int64_t(cy) * ms + cx;
                    if (cx == Tw - 1 || cy == Th - 1) {
                        D = m0[0];
                    } else {
                        const int32_t fx = tx & 1023, fy = ty & 1023;
                        const int32_t row0 = r10((1024 - fx) * m0[0] + fx * m0[1]);
                        const int32_t row1 = r10((1024 - fx) * m0[ms] + fx * m0[ms + 1]);
                        D = r10((1024 - fy) * row0 + fy * row1);
                    }
                }
                paint(row[int64_t(first) * step], D);
            }
        }
    }
    SfbFree(core->allocator, spans);
}
