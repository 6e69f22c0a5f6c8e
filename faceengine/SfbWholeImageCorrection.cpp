/*
 * Corrects an image's tone and colour in place from statistics of the largest face, or only scores
 * how much correction it needs. Both operations validate the faces, prepare the image, then sample
 * the face box and the whole image on two workers. The correction turns these samples into an
 * outer and a face tone curve plus three gain curves, builds a blurred face mask to mix the tone
 * curves, and hands row bands to a pool. Bands share the tables and mask read-only, so these must
 * outlive the pool. Image preparation may swap chroma pairs, which Run::finish undoes on the way
 * out.
 */
#include "SfbWholeImageCorrection.h"

#include "SfbBoxBlur.h"
#include "SfbCore.h"
#include "SfbFaceRecords.h"
#include "SfbImage.h"
#include "SfbRegionGeometry.h"
#include "SfbThreads.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kFaceSampleSide = 100;
constexpr uint32_t kWholeSampleSide = 640;
constexpr int32_t kMaxBands = 4096;
constexpr int64_t kMaxGain = 1 << 20; // 1024 times

// Divides by 2^(k+1) and rounds to nearest, halves away from zero. With k = 9, 512 gives 1 and
// -512 gives -1, while -511 gives 0; the extra -1 for negative input makes both signs round alike.
inline int32_t rnd(int32_t x, int k) { return (((x + (x < 0 ? -1 : 0)) >> k) + 1) >> 1; }
inline int64_t rnd64(int64_t x, int k) { return (((x + (x < 0 ? -1 : 0)) >> k) + 1) >> 1; }
inline int32_t clamp8(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// Weights are in 1/65536 and sum to 65595, slightly over one, so white comes to 255.2 and rounds
// to 255.
inline int32_t luma(int32_t r, int32_t g, int32_t b)
{
    return clamp8(rnd(19654 * r + 38470 * g + 7471 * b, 15));
}
// The three weights sum to zero, so a grey pixel gives exactly 128. Pure blue reaches 127.5 + 128,
// which rounds to 256, hence the clamp.
inline int32_t chromaU(int32_t r, int32_t g, int32_t b) { return clamp8(rnd(32768 * b - 21709 * g - 11059 * r, 15) + 128); }
inline int32_t chromaV(int32_t r, int32_t g, int32_t b) { return clamp8(rnd(32768 * r - 27439 * g - 5329 * b, 15) + 128); }

// The top four bits group formats by chroma layout: below, 3 means chroma halved in both
// directions and 2 means halved across columns only.
inline uint32_t family(uint32_t format) { return format >> 28; }

// Gives 1 for 0 as well, and stops at 2^30 so that doubling never overflows.
uint32_t largestPowerOfTwoAtMost(uint64_t v)
{
    uint32_t p = 1;
    while (uint64_t(p) * 2 <= v && p < 0x40000000u)
        p *= 2;
    return p;
}

uint32_t smallestPowerOfTwoAtLeast(uint64_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x40000000u)
        p *= 2;
    return p;
}

// Mask step: the image's columns per mask column, rounded.
uint32_t maskStep(uint32_t width, uint32_t maskWidth)
{
    // The division is done in 1/1024 units and rounded afterwards: width 1001 over a 250-column
    // mask is 4100 / 1024, so 4. The lower limit of 1 covers a mask as wide as the image or wider.
    // maskWidth must not be 0.
    return uint32_t(std::max<int64_t>(1, rnd64(int64_t(width) * 1024 / maskWidth, 9)));
}

// Per-pixel work shared by both band tasks.
struct Pixels {
    // Copies of the task's fields: the pixel stores may alias anything.
    const int32_t* difference;
    const int32_t* outerScaled;
    const int32_t* gainRed;
    const int32_t* gainGreen;
    const int32_t* gainBlue;
    int32_t toneStrength;
    int32_t colourStrength;
    int32_t outside[256]; // the tone step where the mask is 0

    // Precomputes the m == 0 case of toned() for the 256 levels, since pixels away from the face
    // all need the same mapping. It must give the same values as the general formula there, or a
    // seam would show where the mask fades out.
    explicit Pixels(const SfbCorrectionTask& t)
        : difference(t.difference), outerScaled(t.outerScaled), gainRed(t.gainRed), gainGreen(t.gainGreen),
          gainBlue(t.gainBlue), toneStrength(t.toneStrength), colourStrength(t.colourStrength)
    {
        for (int32_t c = 0; c < 256; ++c)
            outside[c] = (toneStrength * ((outerScaled[c] >> 8) - c) + 256 * c) >> 8;
    }

    // Chroma terms of the conversion, shared by the pixels of a pair.
    struct Chroma {
        int32_t r, g, b;
    };
    static Chroma chroma(int32_t U, int32_t V)
    {
        const int32_t u = U - 128, v = V - 128;
        // Factors are in 1/65536, matching the Y << 16 in rgb(), so luma and chroma terms add
        // before a single rounding.
        return { 91881 * v, -22554 * u - 46802 * v, 116130 * u };
    }
    static void rgb(int32_t Y, Chroma ch, int32_t out[3])
    {
        const int32_t l = Y << 16;
        out[0] = clamp8(rnd(l + ch.r, 15));
        out[1] = clamp8(rnd(l + ch.g, 15));
        out[2] = clamp8(rnd(l + ch.b, 15));
    }
    // Works per channel in two steps: mix the outer and face curves by mask value m (0..255), then
    // move c toward that target by toneStrength / 256. Both are weighted means of byte values, so
    // results stay in 0..255 and can index the tables again.
    void toned(int32_t c[3], int32_t m) const
    {
        if (m == 0) {
            for (int i = 0; i < 3; ++i)
                c[i] = outside[c[i]];
            return;
        }
        for (int i = 0; i < 3; ++i) {
            // With outer 100, face 140 and m = 255 this is (25600 + 255 * 40) >> 8 = 139; the
            // weight is out of 256, so the face curve is approached but not quite reached.
            const int32_t target = (outerScaled[c[i]] + m * difference[c[i]]) >> 8;
            c[i] = (toneStrength * (target - c[i]) + 256 * c[i]) >> 8;
        }
    }
    // The new Y, U and V of a pixel that sets the chroma.
    void full(int32_t Y, Chroma ch, int32_t m, int32_t out[3]) const
    {
        int32_t c[3];
        rgb(Y, ch, c);
        toned(c, m);
        // The sum is at most 765 and indexes the 768-entry gain tables directly, which saves
        // dividing by 3 for each pixel.
        const int32_t s = c[0] + c[1] + c[2];
        const int32_t g[3] = { gainRed[s], gainGreen[s], gainBlue[s] };
        int32_t d[3];
        // A gain of 1024 means unchanged. Only colourStrength / 256 of the change is applied, at
        // most 89 / 256 or about a third. d is not clamped here and may exceed 255 until the luma
        // step below.
        for (int i = 0; i < 3; ++i)
            d[i] = (256 * c[i] + (rnd(c[i] * g[i], 9) - c[i]) * colourStrength) >> 8;
        const int32_t l2 = luma(d[0], d[1], d[2]);
        // Guards the division below. A pixel whose gained luma rounds to 0 gets Y = 0 and skips
        // the rescaling.
        if (l2 == 0) {
            out[0] = 0;
        } else {
            // Scales the gained colour back to the luma it had after toning, so gains change hue
            // and saturation but not brightness. With luma 120 before and 150 after the gains, k
            // is 819 and each channel shrinks to about 0.8.
            const int32_t k = luma(c[0], c[1], c[2]) * 1024 / l2;
            for (int32_t& v : d)
                v = rnd(k * v, 9);
            out[0] = luma(d[0], d[1], d[2]);
        }
        out[1] = chromaU(d[0], d[1], d[2]);
        out[2] = chromaV(d[0], d[1], d[2]);
    }
    // The new Y of a pixel that keeps the shared chroma.
    int32_t lumaOnly(int32_t Y, Chroma ch, int32_t m) const
    {
        // The gains are left out because full() restores luma after them anyway; neighbours
        // handled by the two routines therefore agree in brightness apart from rounding and
        // clamping.
        int32_t c[3];
        rgb(Y, ch, c);
        toned(c, m);
        return luma(c[0], c[1], c[2]);
    }
};

// Mask values of one image row, interpolated over blocks of h x h pixels:
// the two mask rows of the block row blended once per row, then each
// pixel between two neighbouring columns.
struct MaskRow {
    static constexpr uint32_t kColumns = 4096;
    uint32_t shift = 0; // log2 h
    uint32_t columns = 0;
    const uint8_t* upper = nullptr;
    int32_t blended[kColumns + 1];
    bool direct = false; // a mask wider than the row buffer
    const uint8_t* lower = nullptr;
    int32_t fy = 0;

    MaskRow(const GT_IMAGE* m, uint32_t width, int32_t row)
    {
        // Block size is forced to a power of two so that shifts and masks can replace divisions in
        // at().
        const uint32_t h = smallestPowerOfTwoAtLeast(maskStep(width, m->width));
        while ((1u << shift) < h)
            ++shift;
        columns = m->width;
        const uint32_t rows = m->height;
        const uint32_t by = std::min(uint32_t(row) >> shift, rows - 1);
        // In the last mask row both rows are the same one, so the mask stays constant below it
        // instead of reading past the plane.
        const uint32_t by1 = std::min(by + 1, rows - 1);
        fy = shift ? int32_t(uint32_t(row) & (h - 1)) : 0;
        upper = m->planes[0].plane + size_t(by) * size_t(m->planes[0].stride);
        lower = m->planes[0].plane + size_t(by1) * size_t(m->planes[0].stride);
        direct = columns > kColumns;
        if (shift && !direct) {
            const int32_t hh = int32_t(h);
            for (uint32_t i = 0; i < columns; ++i)
                blended[i] = (hh - fy) * upper[i] + fy * lower[i];
            // The repeated last entry lets at() read bx + 1 for the last column without a check;
            // it is why the buffer has one element more than kColumns.
            blended[columns] = blended[columns - 1];
        }
    }
    int32_t at(uint32_t x) const
    {
        uint32_t bx = x >> shift;
        // At full mask size there is nothing to interpolate, and the constructor has left blended
        // unfilled.
        if (shift == 0)
            return upper[std::min(bx, columns - 1)];
        const int32_t h = 1 << shift;
        const int32_t fx = int32_t(x & uint32_t(h - 1));
        if (!direct) {
            if (bx >= columns) {
                bx = columns - 1;
                // Columns right of the mask take its last value: the two weights h - fx and fx
                // would sum to h, so one multiplication is enough.
                return (blended[bx] * h) >> (2 * shift);
            }
            // blended already carries a factor h from the rows and this adds another, hence the
            // shift by 2 * shift. With h = 4, fx = 1 and blended values 400 and 800 it gives (1200
            // + 800) >> 4 = 125.
            return ((h - fx) * blended[bx] + fx * blended[bx + 1]) >> (2 * shift);
        }
        // Without the row buffer the four neighbours are weighted directly; the sum equals the
        // buffered path's, so both give identical mask values.
        bx = std::min(bx, columns - 1);
        const uint32_t bx1 = std::min(bx + 1, columns - 1);
        const int32_t sum = (h - fx) * (h - fy) * upper[bx] + fx * (h - fy) * upper[bx1] + (h - fx) * fy * lower[bx]
            + fx * fy * lower[bx1];
        return sum >> (2 * shift);
    }
};

// Face sample and whole-image sample jobs.
struct MeasureJob {
    // The worker fills sample and result; whoever posted the job owns the sample afterwards and
    // frees it. box matters only to the face job.
    SfbAllocator* allocator;
    const GT_IMAGE* image;
    SfbBox box;
    GT_IMAGE sample;
    SfbResult result;
};

SfbResult toRgbSample(SfbAllocator* allocator, GT_IMAGE* scaled, GT_IMAGE* sample)
{
    SfbResult r = SfbImageAlloc(allocator, sample, scaled->width, scaled->height, GT_RGB24);
    if (r == SFB_OK) {
        r = SfbImageToRgb(scaled, sample);
        if (r != SFB_OK)
            SfbImageFree(allocator, sample);
    }
    // The scaled image is consumed on success and failure alike, so callers must not free it
    // again.
    SfbImageFree(allocator, scaled);
    return r;
}

} // namespace

void SfbMeasureFaceBoxJob(void* argument)
{
    auto* job = static_cast<MeasureJob*>(argument);
    // Emptied first, so a failed crop leaves a sample without pixels that later code can
    // recognise.
    job->sample = GT_IMAGE{};
    GT_IMAGE crop{};
    job->result = SfbImageCropScaled(job->allocator, &job->box, job->image, int32_t(kFaceSampleSide), &crop);
    if (job->result == SFB_OK)
        job->result = toRgbSample(job->allocator, &crop, &job->sample);
}

void SfbMeasureWholeImageJob(void* argument)
{
    auto* job = static_cast<MeasureJob*>(argument);
    job->sample = GT_IMAGE{};
    GT_IMAGE copy{};
    job->result = SfbImageScaledCopy(job->allocator, job->image, kWholeSampleSide, &copy);
    if (job->result == SFB_OK)
        job->result = toRgbSample(job->allocator, &copy, &job->sample);
}

SfbResult SfbBuildColourGains(GT_IMAGE* sample, int32_t gains[3][256])
{
    if (!sample || !gains)
        return SFB_ERR_INVALID_ARGUMENT;
    int32_t ratios[3][kSfbSkinBands];
    SfbResult r = SfbSkinBandStats(sample, ratios);
    if (r != SFB_OK)
        return r;
    int32_t first[3][256];
    SfbSkinGainCurves(ratios, first);
    for (uint32_t y = 0; y < sample->height; ++y) {
        uint8_t* p = sample->planes[0].plane + size_t(y) * size_t(sample->planes[0].stride);
        for (uint32_t x = 0; x < sample->width; ++x, p += 3) {
            // The curve is looked up by the pixel's mean level, the same index s / 3 that the
            // bands use through the expanded tables.
            const int32_t i = (p[0] + p[1] + p[2]) / 3;
            int32_t c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = clamp8(rnd(p[k] * first[k][i], 9));
            const int32_t y0 = luma(p[0], p[1], p[2]);
            const int32_t y1 = luma(c[0], c[1], c[2]);
            // Scaling by y0 / y1 returns the pixel to its old luma, so the second measurement sees
            // only the colour shift. Black results have y1 = 0 and are stored unscaled.
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(y1 != 0 ? std::min(255, c[k] * y0 / y1) : c[k]);
        }
    }
    r = SfbSkinBandStats(sample, ratios);
    if (r != SFB_OK)
        return r;
    int32_t second[3][256];
    SfbSkinGainCurves(ratios, second);
    for (int c = 0; c < 3; ++c) {
        int32_t* g = gains[c];
        // Dark skin bands with almost none of a channel give huge gains: the
        // product is taken in 64 bits and held where the pixel sums fit.
        for (int j = 0; j < 256; ++j)
            g[j] = int32_t(std::min<int64_t>(kMaxGain, (int64_t(first[c][j]) * second[c][j]) >> 10));
        // Levels 70 and 190 anchor the eased ends, so the curve joins its untouched middle part
        // without a step.
        const int32_t low = g[70], high = g[190];
        for (int32_t j = 0; j < 70; ++j)
            g[j] = int32_t(int64_t(j) * j * (low - 1024) / 4900 + 1024);
        // Linear from high at 190 back to 1024 at 230: with high = 1104, level 210 gets 1104 - 80
        // * 20 / 40 = 1064.
        for (int32_t j = 191; j < 230; ++j)
            g[j] = high + (1024 - high) * (j - 190) / 40;
        for (int32_t j = 230; j < 256; ++j)
            g[j] = 1024;
    }
    return SFB_OK;
}

uint32_t SfbFaceMaskReduction(uint32_t width, uint32_t height)
{
    const uint64_t s = uint64_t(std::max(width, height)) * 1024 / 640;
    // Long sides below 320 would round to r = 0; the unsigned r - c further down would then wrap
    // and select 2 instead of 1.
    if (s < 512)
        return 1;
    const uint64_t r = uint64_t(rnd64(int64_t(s), 9));
    const uint64_t c = largestPowerOfTwoAtMost(r);
    // Picks the nearer power of two, the smaller on a tie. A long side of 4480 gives r = 7 and so
    // 8; 4000 gives r = 6, halfway between 4 and 8, and so 4.
    return uint32_t(r - c > 2 * c - r ? 2 * c : c);
}

SfbResult SfbBuildFaceMask(
    SfbCore* core, const GT_IMAGE* image, const SfbBox* face, uint32_t e, GT_IMAGE* mask)
{
    if (!core || !image || !face || !mask || e == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t fam = family(image->format);
    uint32_t u = image->width / e, v = image->height / e;
    if (fam == 2 || fam == 3)
        u = (u + 1) & ~1u;
    if (fam == 3)
        v = (v + 1) & ~1u;
    if (u == 0 || v == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    // Signed on purpose: a face box may start left of or above the image, and dividing a negative
    // coordinate by an unsigned e would turn it into a huge value.
    const int32_t ie = int32_t(e);
    const int32_t fw = face->width / ie, fh = face->height / ie, mm = std::max(fw, fh);
    // Widens the box by an eighth of its longer side all round. A face of 800 x 1000 at e = 4
    // becomes 200 x 250, then 262 x 312 with its corner moved by 31.
    int32_t x = face->x / ie - mm / 8, y = face->y / ie - mm / 8;
    int32_t w = fw + mm / 4, h = fh + mm / 4;
    if (fam == 3 || fam == 2) {
        x &= ~1;
        w = (w + 1) & ~1;
    }
    if (fam == 3) {
        y &= ~1;
        h = (h + 1) & ~1;
    }
    // The position is limited before the size, so u - x is at least 1 and std::clamp gets bounds
    // in the right order. The rectangle therefore never leaves the mask rows written below.
    x = std::clamp(x, 0, int32_t(u) - 1);
    w = std::clamp(w, 0, int32_t(u) - x);
    y = std::clamp(y, 0, int32_t(v) - 1);
    h = std::clamp(h, 0, int32_t(v) - y);
    const SfbResult r = SfbImageAlloc(core->allocator, mask, u, v, GT_GREY8);
    if (r != SFB_OK)
        return r == SFB_ERR_INVALID_ARGUMENT ? r : SFB_ERR_OUT_OF_MEMORY;
    const size_t stride = size_t(mask->planes[0].stride);
    std::memset(mask->planes[0].plane, 0, stride * v);
    for (int32_t row = y; row < y + h; ++row)
        std::memset(mask->planes[0].plane + size_t(row) * stride + size_t(x), 255, size_t(w));
    // A blur that cannot get its sums leaves the mask hard-edged.
    SfbBoxBlur(core, mask, nullptr, uint32_t(mm / 4), 3);
    return SFB_OK;
}

// Splits the rows into bands of at least 100 rows, aligned to mask blocks; an image of 100 rows or
// fewer stays one band. Returns 0 for no height or no room for two limits.
int32_t SfbCorrectionBands(uint32_t height, uint32_t step, bool evenLimits, int32_t* limits, int32_t capacity)
{
    if (!limits || capacity < 2 || height == 0)
        return 0;
    const uint32_t S = std::max(step, 1u);
    uint32_t d = (S + 99) / S * S;
    // Grows the band while the leftover would be at most two mask steps, zero included. Height
    // 1204 with S = 4 leaves 4 rows at d = 100, so d becomes 104 and the last band has 60 rows.
    while (d <= height / 4 && height % d <= 2 * S)
        d += S;
    const uint32_t p = largestPowerOfTwoAtMost(S);
    int32_t n = 0;
    limits[0] = 0;
    // n + 2 < capacity reserves the slot for the closing height; once the space is used up, the
    // last band takes all remaining rows. The 64-bit counter cannot wrap near the top of the
    // height range.
    for (uint64_t at = d; at < height && n + 2 < capacity; at += d) {
        uint32_t limit = uint32_t(at) & ~(p - 1);
        if (evenLimits)
            limit &= ~1u;
        // Keeps the limits strictly rising, so no band is empty after rounding down.
        if (int32_t(limit) > limits[n])
            limits[++n] = int32_t(limit);
    }
    limits[++n] = int32_t(height);
    return n;
}

void SfbCorrectBandPlanar(void* argument)
{
    auto* t = static_cast<SfbCorrectionTask*>(argument);
    const GT_IMAGE& im = *t->image;
    const Pixels px(*t);
    const uint32_t w = im.width;
    const bool full444 = im.format == GT_YUV444_P3;
    const bool vertical = family(im.format) == 3;
    const bool twoPlane = im.format == GT_YUV420_P2;
    const uint32_t chromaCols = full444 ? w : w / 2;
    const uint32_t chromaRows = vertical ? im.height / 2 : im.height;
    for (int32_t row = t->firstRow; row < t->endRow; ++row) {
        uint8_t* Y = im.planes[0].plane + ptrdiff_t(row) * im.planes[0].stride;
        const MaskRow mask(t->mask, w, row);
        // A single-column or single-row subsampled image has no chroma samples at all, so it is
        // treated as grey and only luma changes.
        if (chromaCols == 0 || chromaRows == 0) {
            const Pixels::Chroma grey = Pixels::chroma(128, 128);
            for (uint32_t x = 0; x < w; ++x)
                Y[x] = uint8_t(px.lumaOnly(Y[x], grey, mask.at(x)));
            continue;
        }
        const uint32_t cr = std::min(vertical ? uint32_t(row) / 2 : uint32_t(row), chromaRows - 1);
        // With vertically halved chroma, the even row only reads the shared samples and the odd
        // row replaces them. Writing them on the even row would make the odd row convert with
        // already corrected chroma. This is why such bands must start on even rows.
        const bool setsChroma = !vertical || ((row & 1) && uint32_t(row) / 2 < chromaRows);
        uint8_t* U = im.planes[1].plane + ptrdiff_t(cr) * im.planes[1].stride;
        uint8_t* V = twoPlane ? U + 1 : im.planes[2].plane + ptrdiff_t(cr) * im.planes[2].stride;
        const uint32_t cstep = twoPlane ? 2 : 1;
        for (uint32_t x = 0; x < w;) {
            const uint32_t cx = full444 ? x : x / 2;
            // An odd width has one column more than its chroma covers; it borrows the last sample
            // and, in the branch below, never writes it.
            const uint32_t ci = std::min(cx, chromaCols - 1) * cstep;
            // Taken before the stores, since the pair's second pixel still needs the old chroma
            // after U and V are overwritten.
            const Pixels::Chroma ch = Pixels::chroma(U[ci], V[ci]);
            // The pair's second pixel keeps the incoming chroma.
            const bool pair = !full444 && x + 1 < w;
            if (setsChroma && cx < chromaCols) {
                int32_t out[3];
                px.full(Y[x], ch, mask.at(x), out);
                Y[x] = uint8_t(out[0]);
                U[ci] = uint8_t(out[1]);
                V[ci] = uint8_t(out[2]);
            } else {
                Y[x] = uint8_t(px.lumaOnly(Y[x], ch, mask.at(x)));
            }
            if (pair)
                Y[x + 1] = uint8_t(px.lumaOnly(Y[x + 1], ch, mask.at(x + 1)));
            x += pair ? 2 : 1;
        }
    }
    t->result = 0;
}

void SfbCorrectBandPacked(void* argument)
{
    auto* t = static_cast<SfbCorrectionTask*>(argument);
    const GT_IMAGE& im = *t->image;
    const Pixels px(*t);
    const uint32_t w = im.width;
    const bool yuyv = im.format == GT_YUYV;
    // Byte offsets inside the four-byte pair: Y U Y V for GT_YUYV, U Y V Y otherwise. The new
    // chroma comes from the left pixel alone, as in the planar routine.
    const int y0 = yuyv ? 0 : 1, cu = yuyv ? 1 : 0, y1 = yuyv ? 2 : 3, cv = yuyv ? 3 : 2;
    for (int32_t row = t->firstRow; row < t->endRow; ++row) {
        uint8_t* r = im.planes[0].plane + ptrdiff_t(row) * im.planes[0].stride;
        const MaskRow mask(t->mask, w, row);
        for (uint32_t x = 0; x + 1 < w; x += 2) {
            uint8_t* p = r + size_t(x) * 2;
            const Pixels::Chroma ch = Pixels::chroma(p[cu], p[cv]);
            int32_t out[3];
            px.full(p[y0], ch, mask.at(x), out);
            p[y1] = uint8_t(px.lumaOnly(p[y1], ch, mask.at(x + 1)));
            p[y0] = uint8_t(out[0]);
            p[cu] = uint8_t(out[1]);
            p[cv] = uint8_t(out[2]);
        }
    }
    t->result = 0;
}

// Higher scores mean less correction needed: both measure how far the curves stand from the
// identity, weighting the face three times as much as the whole image for tone.
void SfbCorrectionScores(
    const SfbToneTargets& targets, const int32_t gains[3][256], uint8_t* toneScore, uint8_t* colourScore)
{
    int32_t sq = 0;
    for (int i = 0; i < 256; ++i)
        sq += (std::abs(targets.outer[i] - i) + 3 * std::abs(targets.face[i] - i)) / 4;
    const int32_t* b = targets.levels;
    // Half of 255 plus the spread between the weighted low and high levels: limits 0 and 255 give
    // 255, and a narrower range gives less.
    const int32_t d = (255 - (3 * b[2] + b[0]) / 4 + (3 * b[3] + b[1]) / 4) / 2;
    const int32_t v = (std::max(d, 220) - 220) / 7;
    // With d = 234, v is 2; sq = 2700 costs 2 * 3, so w = (2 - 6 + 10) / 3 = 2 and the tone score
    // is 3. Capping the penalty at 10 keeps w from going negative.
    const int32_t w = (v - 2 * std::min(sq / 900, 5) + 10) / 3;
    *toneScore = uint8_t(std::min(w, 4) + 1);
    int32_t s3 = 0;
    // Sums the three channels' mean distance from 1024 over levels 50 to 219, leaving out the
    // extremes. A sum of 100 scores 6 - 2 = 4; below 96 it is 5, and from 240 on it is 1.
    for (int c = 0; c < 3; ++c) {
        int32_t dev = 0;
        for (int j = 50; j < 220; ++j)
            dev += std::abs(gains[c][j] - 1024);
        s3 += dev / 170;
    }
    *colourScore = uint8_t(s3 >= 240 ? 1 : std::min(6 - s3 / 48, 5));
}

namespace {

// Checks and set-up shared by both operations; on success the run's image
// is prepared and *largest the index of the largest face.
struct Run {
    SfbCore* core;
    GT_IMAGE* image;
    bool wasVu = false;

    // Every return after the image has been prepared must go through here, or the caller gets its
    // image back with swapped chroma and a changed format. Clearing wasVu makes a second call
    // harmless.
    SfbResult finish(SfbResult result)
    {
        if (wasVu) {
            SfbCoreSwapChromaPairs(image);
            image->format = GT_YVU420_P2;
            core->imageWasVu = 0;
            wasVu = false;
        }
        return result;
    }
};

SfbResult checkFaces(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* faces, int count, bool all)
{
    bool allZero = true;
    for (int i = 0; i < count; ++i)
        allZero = allZero && faces[i].faceId == 0;
    core->assignFaceIds = allZero ? 1 : 0;
    // Either no face has an id, or all ids must differ. A single 0 among others is accepted, but
    // 0, 0, 5 is rejected as a duplicate.
    if (!allZero)
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                if (faces[i].faceId == faces[j].faceId)
                    return SFB_ERR_INVALID_ARGUMENT;
    for (int i = 0; i < (all ? count : 1); ++i)
        if (!SfbRectsOverlapInImage(&faces[i].faceBox, &faces[i].eyeBox1, &faces[i].eyeBox2,
                int32_t(image->width), int32_t(image->height)))
            return SFB_ERR_INVALID_ARGUMENT;
    return SFB_OK;
}

// Ignores boxes without a positive size and keeps the first of equal areas; -1 means no box
// qualified. The area is taken in 64 bits because two 32-bit sides can overflow.
int largestFace(const SfbCoreFace* faces, int count)
{
    int best = -1;
    uint64_t area = 0;
    for (int i = 0; i < count; ++i) {
        const uint64_t a = uint64_t(uint32_t(faces[i].faceBox.width)) * uint32_t(faces[i].faceBox.height);
        if (faces[i].faceBox.width > 0 && faces[i].faceBox.height > 0 && a > area) {
            area = a;
            best = i;
        }
    }
    return best;
}

SfbBox measurementBox(const SfbBox& f, uint32_t format, int32_t divisor)
{
    const int32_t m = std::max(f.width, f.height);
    // Insets the face box by m / divisor per side to leave out its border. A 400 x 500 box with
    // divisor 8 moves in by 62 and shrinks to 275 x 375; divisor 4 leaves 150 x 250. divisor must
    // be at least 2.
    SfbBox b{ f.x + m / divisor, f.y + m / divisor, f.width - m / (divisor / 2), f.height - m / (divisor / 2) };
    const uint32_t fam = family(format);
    if (fam == 3 || fam == 2) {
        b.x &= ~1;
        b.width &= ~1;
    }
    if (fam == 3) {
        b.y &= ~1;
        b.height &= ~1;
    }
    return b;
}

// Both samples on two workers; false when a worker cannot be created
// (*created holds the failure).
bool measure(SfbCore* core, const GT_IMAGE* image, const SfbBox& box, MeasureJob& face, MeasureJob& whole,
    SfbResult* created)
{
    // Both records start with empty samples and a failure result, so they are valid to inspect
    // even if no job ever runs.
    face = { core->allocator, image, box, GT_IMAGE{}, SFB_ERR_INVALID_ARGUMENT };
    whole = { core->allocator, image, SfbBox{}, GT_IMAGE{}, SFB_ERR_INVALID_ARGUMENT };
    SfbWorker* a = nullptr;
    SfbWorker* b = nullptr;
    *created = SfbWorkerCreate(&a);
    if (*created == SFB_OK)
        *created = SfbWorkerCreate(&b);
    if (*created != SFB_OK) {
        SfbWorkerDestroy(a);
        return false;
    }
    SfbWorkerPost(a, SfbMeasureFaceBoxJob, &face);
    SfbWorkerPost(b, SfbMeasureWholeImageJob, &whole);
    // Both jobs hold pointers to the caller's records, so neither worker may still be running when
    // this function returns.
    SfbWorkerWait(a);
    SfbWorkerWait(b);
    SfbWorkerDestroy(a);
    SfbWorkerDestroy(b);
    return true;
}

bool checkedArguments(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* faces, int count)
{
    return core && image && faces && count > 0 && SfbImageUsable(image);
}

} // namespace

SfbResult SfbCoreApplyImageCorrection(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count,
    const SfbImageCorrectionParams* params)
{
    if (!checkedArguments(core, image, faces, count) || !params)
        return SFB_ERR_INVALID_ARGUMENT;
    // Tested on the raw values before clamping, and before the usage flag is set, so a call with
    // both parts off leaves the core untouched.
    if (params->toneStrength == 0 && params->colourStrength == 0)
        return SFB_NOTHING_TO_DO;
    core->usage |= SFB_CORE_USED_APPLY_IMAGE_CORRECTION;
    const int32_t tone = std::clamp(params->toneStrength, 0, 255);
    const int32_t colour = std::clamp(params->colourStrength, 0, 255);
    SfbResult r = checkFaces(core, image, faces, count, true);
    if (r != SFB_OK)
        return r;
    Run run{ core, image };
    r = SfbCorePrepareRun(core, image, nullptr, nullptr);
    // Read before r is checked, because a failed preparation may already have swapped the chroma
    // pairs and finish() has to know.
    run.wasVu = core->imageWasVu != 0;
    if (run.wasVu)
        image->format = GT_YUV420_P2;
    if (r != SFB_OK)
        return run.finish(r);
    const int largest = largestFace(faces, count);
    if (largest < 0)
        return run.finish(SFB_NOTHING_TO_DO);

    MeasureJob faceJob, wholeJob;
    SfbResult created;
    measure(core, image, measurementBox(faces[largest].faceBox, image->format, 8), faceJob, wholeJob, &created);
    SfbAllocator* allocator = core->allocator;
    const auto freeSamples = [&] {
        SfbImageFree(allocator, &faceJob.sample);
        SfbImageFree(allocator, &wholeJob.sample);
    };

    SfbToneTargets targets{};
    uint8_t outer[256], face[256];
    // Identity curves make the tone step do nothing when tone is 0: the difference table becomes
    // zero and each target equals its input.
    for (int i = 0; i < 256; ++i)
        outer[i] = face[i] = uint8_t(i);
    if (tone != 0) {
        r = SfbComputeToneTargets(&wholeJob.sample, &faceJob.sample, &targets);
        if (r != SFB_OK) {
            freeSamples();
            return run.finish(r);
        }
        SfbBuildStretchLut(targets.outer, targets.levels[0], targets.levels[1], outer);
        SfbBuildStretchLut(targets.face, targets.levels[2], targets.levels[3], face);
        // The bands apply the gains to toned pixels, so the sample is toned with the face curve
        // before the gains are measured. With tone = 255 each byte becomes face[p]; smaller values
        // mix in the original.
        if (colour != 0) {
            GT_IMAGE& s = faceJob.sample;
            for (uint32_t y = 0; y < s.height; ++y) {
                uint8_t* p = s.planes[0].plane + size_t(y) * size_t(s.planes[0].stride);
                for (int32_t i = 0; i < s.planes[0].stride; ++i)
                    p[i] = uint8_t(((255 - tone) * p[i] + tone * face[p[i]]) / 255);
            }
        }
    }
    int32_t gains[3][256];
    if (colour != 0) {
        // A sample without pixels is passed as null, and the resulting argument error is reported
        // as unsupported, since the caller's own arguments were already checked.
        r = SfbBuildColourGains(faceJob.sample.planes[0].plane ? &faceJob.sample : nullptr, gains);
        if (r == SFB_ERR_INVALID_ARGUMENT)
            r = SFB_ERR_UNSUPPORTED;
        if (r != SFB_OK) {
            freeSamples();
            return run.finish(r);
        }
    } else {
        // 1024 is a gain of one, so the colour step leaves pixels as toned.
        for (auto& g : gains)
            std::fill(g, g + 256, 1024);
    }
    freeSamples();

    GT_IMAGE mask{};
    r = SfbBuildFaceMask(core, image, &faces[0].faceBox, SfbFaceMaskReduction(image->width, image->height), &mask);
    if (r != SFB_OK)
        return run.finish(r);

    SfbJob band = nullptr;
    switch (image->format) {
    case GT_YUYV:
    case GT_UYVY: band = SfbCorrectBandPacked; break;
    case GT_YUV444_P3:
    case GT_YUV422_P3:
    case GT_YUV420_P2:
    case GT_YUV420_P3: band = SfbCorrectBandPlanar; break;
    default: break;
    }
    // Difference and scaled outer tables, then the three expanded gains.
    constexpr uint32_t kTableInts = 256 + 256 + 3 * 768;
    // One block holds all tables, so a single free releases them. It is allocated before any pixel
    // is written, so failing here leaves the image uncorrected.
    auto* tables = band ? static_cast<int32_t*>(SfbAlloc(allocator, kTableInts * sizeof(int32_t))) : nullptr;
    if (!band || !tables) {
        SfbImageFree(allocator, &mask);
        return run.finish(band ? SFB_ERR_OUT_OF_MEMORY : SFB_ERR_UNSUPPORTED_FORMAT);
    }
    int32_t* difference = tables;
    int32_t* outerScaled = tables + 256;
    int32_t* expanded = tables + 512;
    for (int i = 0; i < 256; ++i) {
        difference[i] = int32_t(face[i]) - int32_t(outer[i]);
        outerScaled[i] = int32_t(outer[i]) * 256;
    }
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 768; ++s)
            expanded[c * 768 + s] = gains[c][s / 3];

    SfbThreadPool* pool = nullptr;
    r = SfbThreadPoolCreate(allocator, 4, &pool);
    if (r != SFB_OK) {
        SfbFree(allocator, tables);
        SfbImageFree(allocator, &mask);
        return run.finish(r);
    }
    SfbCorrectionTask task{};
    task.image = image;
    task.difference = difference;
    task.outerScaled = outerScaled;
    task.mask = &mask;
    task.gainRed = expanded;
    task.gainGreen = expanded + 768;
    task.gainBlue = expanded + 2 * 768;
    task.toneStrength = uint8_t(tone);
    // Maps 0..255 to 0..89: full strength gives 127 * 180 / 255 = 89. Odd values act like the even
    // one below them because of the halving.
    task.colourStrength = uint8_t((colour / 2) * 180 / 255);
    int32_t limits[kMaxBands + 1];
    const int32_t n = SfbCorrectionBands(
        image->height, maskStep(image->width, mask.width), family(image->format) == 3, limits, kMaxBands + 1);
    for (int32_t i = 0; i < n; ++i) {
        task.firstRow = limits[i];
        task.endRow = limits[i + 1];
        // A band that cannot be queued stays as it was.
        SfbThreadPoolAddTask(pool, band, &task, sizeof(task));
    }
    // The bands read the tables and the mask and write the image, so the wait must come before the
    // frees and before finish(), which reorders the chroma the bands work on.
    SfbThreadPoolStart(pool);
    SfbThreadPoolWait(pool);
    SfbThreadPoolStop(pool);
    SfbThreadPoolDestroy(pool);
    SfbFree(allocator, tables);
    SfbImageFree(allocator, &mask);
    return run.finish(SFB_OK);
}

// Runs the same measurement as the correction but without applying it. It checks only the first
// face's boxes, samples a tighter part of the largest face, and measures gains on the untoned
// sample.
SfbResult SfbCoreEstimateImageCorrection(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count,
    uint8_t* toneScore, uint8_t* colourScore)
{
    if (!checkedArguments(core, image, faces, count) || !toneScore || !colourScore)
        return SFB_ERR_INVALID_ARGUMENT;
    core->usage |= SFB_CORE_USED_ESTIMATE_IMAGE_CORRECTION;
    SfbResult r = checkFaces(core, image, faces, count, false);
    if (r != SFB_OK)
        return r;
    Run run{ core, image };
    r = SfbCorePrepareRun(core, image, nullptr, nullptr);
    run.wasVu = core->imageWasVu != 0;
    if (run.wasVu)
        image->format = GT_YUV420_P2;
    if (r != SFB_OK)
        return run.finish(r);
    const int largest = largestFace(faces, count);
    if (largest < 0)
        return run.finish(SFB_NOTHING_TO_DO);
    MeasureJob faceJob, wholeJob;
    SfbResult created;
    if (!measure(core, image, measurementBox(faces[largest].faceBox, image->format, 4), faceJob, wholeJob, &created))
        return run.finish(created);
    SfbToneTargets targets{};
    int32_t gains[3][256];
    r = SfbComputeToneTargets(&wholeJob.sample, &faceJob.sample, &targets);
    // Skipped after a tone failure, but both samples are freed in either case before the result is
    // examined.
    if (r == SFB_OK)
        r = SfbBuildColourGains(&faceJob.sample, gains);
    SfbImageFree(core->allocator, &faceJob.sample);
    SfbImageFree(core->allocator, &wholeJob.sample);
    if (r != SFB_OK)
        return run.finish(r);
    SfbCorrectionScores(targets, gains, toneScore, colourScore);
    return run.finish(SFB_OK);
}
