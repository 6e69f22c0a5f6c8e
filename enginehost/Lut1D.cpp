/*
 * Builds 256-entry tone curves and applies them to the three colour samples of 8-bit or 16-bit
 * pixels. Exposure is a power function, positive contrast scales a fixed table, and the other
 * types are Bezier curves drawn on a 256 x 256 raster and read back column by column. Finishing
 * chains several such curves into one table before any pixel is touched. Apply1DLuts describes the
 * buffer and passes it to apply1DLuts, which works in row bands on several threads. Tables come
 * from malloc, may be null, and are released by the caller with std::free.
 */
#include "Lut1D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "RowBands.h"

// Output level for each input level at amount 100. positiveContrastCurve scales the distance of an
// entry from its index, so an entry equal to its index does not move at any amount.
const uint8_t gPositiveContrast[256] = {
    0, 1, 2, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 10, 11, 12,
    13, 14, 14, 15, 16, 17, 18, 19, 20, 20, 21, 22, 23, 24, 25, 25,
    26, 27, 28, 29, 30, 31, 32, 33, 34, 34, 35, 36, 37, 38, 39, 40,
    41, 42, 43, 44, 45, 46, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
    56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
    72, 73, 74, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88,
    90, 91, 92, 93, 94, 95, 96, 97, 98, 100, 101, 102, 103, 104, 105, 106,
    108, 109, 110, 111, 112, 113, 114, 116, 117, 118, 119, 120, 122, 123, 124, 125,
    126, 128, 129, 130, 131, 132, 134, 135, 136, 137, 138, 140, 141, 142, 143, 144,
    145, 147, 148, 149, 150, 151, 153, 154, 155, 156, 157, 158, 159, 161, 162, 163,
    164, 165, 166, 167, 168, 169, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180,
    181, 182, 183, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197,
    198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213,
    214, 215, 216, 217, 218, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228,
    229, 230, 230, 231, 232, 233, 234, 235, 236, 237, 237, 238, 239, 240, 241, 242,
    243, 243, 244, 245, 246, 247, 248, 248, 249, 250, 251, 252, 253, 253, 254, 255,
};

namespace {

// Uses malloc because the tables are released with std::free. The result is null when memory runs
// out, and each builder passes that null on.
uint8_t* allocIdentity()
{
    auto* t = static_cast<uint8_t*>(std::malloc(256));
    if (t)
        for (int i = 0; i < 256; ++i)
            t[i] = uint8_t(i);
    return t;
}

// Holds unit-square coordinates in Bezier and raster coordinates from 0 to 256 in StrokeRaster;
// drawBezierCurve converts between them.
struct Point {
    double x;
    double y;
};

// One-unit stroke on a 256 x 256 raster with y pointing up: a pixel is lit
// when its centre lies within half a unit of the path.
class StrokeRaster {
public:
    StrokeRaster()
        : m_lowest(256, -1)
        , m_topLit(256, false)
    {
    }

    // Tests the pixel centres in the stroke's bounding box, clipped to the raster, so parts of a
    // path outside it are ignored. For a run from (0, 0) to (256, 256), the centre of pixel (c, c)
    // lies on the path and is lit, while that of (c, c - 1) is about 0.71 away and is not. The
    // diagonal therefore reads back as the identity.
    void segment(Point a, Point b)
    {
        const int c0 = std::max(0, int(std::floor(std::min(a.x, b.x) - 0.5)));
        const int c1 = std::min(255, int(std::floor(std::max(a.x, b.x) + 0.5)));
        const int r0 = std::max(0, int(std::floor(std::min(a.y, b.y) - 0.5)));
        const int r1 = std::min(255, int(std::floor(std::max(a.y, b.y) + 0.5)));
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        for (int c = c0; c <= c1; ++c) {
            for (int r = r0; r <= r1; ++r) {
                const double px = c + 0.5 - a.x;
                const double py = r + 0.5 - a.y;
                // Position of the nearest point along the segment, clamped to its ends. A segment
                // of zero length has no direction, so it is treated as a single point instead of
                // dividing by zero.
                double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0.0;
                t = std::min(1.0, std::max(0.0, t));
                const double ex = px - t * dx;
                const double ey = py - t * dy;
                // Compares squared distances, hence 0.25 for half a unit. The small extra keeps a
                // centre at exactly half a unit lit despite rounding.
                if (ex * ex + ey * ey <= 0.25 + 1e-9)
                    lit(c, r);
            }
        }
    }

    // A column is an input level and its lowest lit row becomes the output. Unlit columns from the
    // first one that reached row 255 onwards become 255, because the path has left through the top
    // there. Unlit columns before it keep what the table held, which is why callers start from an
    // identity table. If no column reached the top, firstTop stays 256 and nothing is filled.
    void apply(uint8_t* table) const
    {
        int firstTop = 256;
        for (int c = 0; c < 256; ++c) {
            if (m_topLit[size_t(c)]) {
                firstTop = c;
                break;
            }
        }
        for (int c = 0; c < 256; ++c) {
            if (m_lowest[size_t(c)] >= 0)
                table[c] = uint8_t(m_lowest[size_t(c)]);
            else if (c >= firstTop)
                table[c] = 255;
        }
    }

private:
    // Where the stroke is steep it lights several rows of a column; keeping the lowest makes the
    // result independent of the order of the segments.
    void lit(int c, int r)
    {
        int& low = m_lowest[size_t(c)];
        if (low < 0 || r < low)
            low = r;
        if (r == 255)
            m_topLit[size_t(c)] = true;
    }

    std::vector<int> m_lowest;
    std::vector<bool> m_topLit;
};

// Mixes a full-strength curve with the identity by |amount| percent.
void mixWithIdentity(uint8_t* table, int amount)
{
    // The sign has already chosen the shape of the curve, so only the size counts here. With
    // amount 50, an entry of 200 at index 100 becomes 150; from 100 on, the curve stays at full
    // strength.
    const int a = std::abs(amount);
    if (a >= 100)
        return;
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(std::trunc(i + a * double(table[i] - i) / 100.0));
}

// The exponent grows from 1 at amount 0 to 2 at 20 or -20. Input 128 then gives 191 for 20 and 64
// for -20. A positive amount bends the curve from the white end and a negative one from the black
// end, and both keep 0 and 255 fixed.
uint8_t* exposureCurve(int a)
{
    uint8_t* t = allocIdentity();
    if (!t || a == 0)
        return t;
    const double p = (20.0 + std::abs(a)) / 20.0;
    for (int i = 0; i < 256; ++i) {
        const double out = a > 0 ? 255.0 - 255.0 * std::pow((255.0 - i) / 255.0, p) : 255.0 * std::pow(i / 255.0, p);
        t[i] = uint8_t(std::min(std::trunc(out), 255.0));
    }
    return t;
}

// Amounts below 1 give the identity, and those above 200 count as 200, twice the table's distance
// from the identity. Index 80 holds 72, so it gives 76 at amount 50 and 64 at 200.
uint8_t* positiveContrastCurve(int a)
{
    uint8_t* t = allocIdentity();
    if (!t || a < 1)
        return t;
    const double f = std::min(a, 200);
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(std::trunc(i + f * (gPositiveContrast[i] - i) / 100.0));
    return t;
}

// A cubic curve in the unit square. Its start lies on the diagonal, so the levels below it can
// stay on the identity.
struct Bezier {
    double s; // start (s, s)
    Point end;
    Point c1;
    Point c2;
};

// The sign of the amount picks the shape, and k, the range from 0 to 1, moves its points. The size
// of the amount matters only for LUT_GAMMA_KNEE; for the other types mixWithIdentity applies it
// afterwards.
Bezier bezierFor(int type, int a, double k)
{
    const bool up = a > 0;
    switch (type) {
    case LUT_CONTRAST:
        return up ? Bezier { 0, { 1, 1 }, { 0.5, 0 }, { 0.5, 0.97 } } : Bezier { 0, { 1, 1 }, { 0, 0.5 }, { 0.97, 0.5 } };
    case LUT_BLACKS:
        if (up) {
            // The curve rejoins the diagonal at m, which runs from 0.5 at k = 0 to 0.75 at k = 1,
            // with h going from 0.15 to 0.65. A wider range thus reaches further up the tones.
            const double m = 0.5 + 0.25 * k;
            const double h = m - 0.35 * (1 - (m - 0.5) / 0.35);
            return { 0, { m, m }, { 0.16 * (2 * m) * (2 * m), 0.34 * (2 * m) * (2 * m) }, { h, h } };
        } else {
            const double e = 0.4 + 0.38 * k;
            return { 0, { e, e }, { 0.1 + 0.65 * k, 0 }, { 0.59 * k, 0 } };
        }
    case LUT_SHADOWS:
        if (up) {
            const double e = 0.8 + 0.2 * k;
            const double c = 0.12 + 0.73 * k;
            return { 0, { e, e }, { 0.25 + 0.25 * k, 0.5 + 0.5 * k }, { c, c } };
        }
        return { 0, { 0.96, 0.96 }, { 0.25 + 0.53 * k, 0 }, { 0.48 * k, 0 } };
    case LUT_HIGHLIGHTS:
        if (up) {
            const double c = 0.25 + 0.47 * k;
            // The end lies on the top edge left of the corner, so inputs beyond it become 255. At
            // k = 0 it is at 0.54, or column 138.
            return { 0, { 0.54 + 0.42 * k, 1 }, { c, c }, { c, 1 } };
        } else {
            const double c = 0.25 + 0.62 * k;
            return { 0, { 1, 1 }, { c, c }, { 0.57 + 0.1 * k, 0.26 * k } };
        }
    case LUT_WHITES:
        if (up) {
            const double c = 0.66 + 0.14 * k;
            return { 0.53, { 0.8 + 0.15 * k, 1 }, { c, c }, { 0.66 + 0.22 * k, 1 } };
        } else {
            const double c = 0.77 + 0.09 * k;
            return { 0.48 + 0.27 * k, { 1, 1 }, { c, c }, { 0.88 + 0.03 * k, 0.58 + 0.18 * k } };
        }
    case LUT_GAMMA_KNEE: {
        // f is the slope at the origin: 20000 gives 2, with the first control point at (0.5, 1),
        // and 5000 gives 0.5, with it at (1, 0.5). At 10000 both control points fall on (1, 1) and
        // the curve is the diagonal. k moves the second control point towards that corner.
        const double f = a / 10000.0;
        if (f > 1)
            return { 0, { 1, 1 }, { 1 / f, 1 }, { (1 - 1 / f) * k + 1 / f, 1 } };
        return { 0, { 1, 1 }, { 1, f }, { 1, (1 - f) * k + f } };
    }
    default:
        // Both control points sit at the start, so the path is the straight diagonal and an
        // unlisted type yields the identity.
        return { 0, { 1, 1 }, { 0, 0 }, { 0, 0 } };
    }
}

// Applies the table to the table: entry i := curve[entry i].
void compose(uint8_t* table, const uint8_t* curve)
{
    if (!curve)
        return;
    for (int i = 0; i < 256; ++i)
        table[i] = curve[table[i]];
}

template <typename Fn>
void composeOwned(uint8_t* table, Fn make)
{
    uint8_t* curve = make();
    compose(table, curve);
    std::free(curve);
}

// The 8-bit table widened to 16 bits: linear steps between neighbouring
// entries, the last step rising to the last entry's 16-bit level.
void widen(const uint8_t* t, uint16_t* wide)
{
    for (int i = 0; i < 256; ++i) {
        const int base = 256 * t[i];
        if (i < 255) {
            const int d = int(t[i + 1]) - int(t[i]);
            for (int j = 0; j < 256; ++j)
                wide[256 * i + j] = uint16_t(std::min(65535, std::max(0, base + d * j)));
        } else {
            for (int j = 0; j < 256; ++j)
                wide[256 * i + j] = uint16_t(std::min(65535, base + t[i] * j / 255));
        }
    }
}

int bytesPerChannel(const VexmoorImageTransfer* image) { return image->depth != 0 ? 2 : 1; }

// Integer division gives 3 for 3 or 6 bytes and 4 for 4 or 8 bytes per pixel. The result is the
// pointer step in samples, and a fourth sample is stepped over unchanged.
int samplesPerPixel(const VexmoorImageTransfer* image)
{
    return image->bytesPerPixel / bytesPerChannel(image) < 4 ? 3 : 4;
}

VexmoorImageTransfer describe(uint8_t* pixels, int stride, int width, int height, bool is16Bit, bool hasAlpha)
{
    // Borrows the pixel buffer without copying it. Fields not set below stay zero.
    VexmoorImageTransfer d;
    std::memset(&d, 0, sizeof(d));
    d.depth = is16Bit ? 1 : 0;
    d.width = width;
    d.height = height;
    d.stride = stride;
    d.bytesPerPixel = (hasAlpha ? 4 : 3) * (is16Bit ? 2 : 1);
    d.hasAlpha = hasAlpha;
    d.data = pixels;
    d.data2 = is16Bit ? pixels + 2 : pixels + 1;
    d.data3 = is16Bit ? pixels + 4 : pixels + 2;
    return d;
}

} // namespace

// Amount 0 is the identity for every type. The range c is clamped to 0 to 100 and has no effect on
// exposure and positive contrast. The caller frees the result.
uint8_t* alloc1DLut8(LutType type, int a, int c)
{
    if (a == 0)
        return allocIdentity();
    if (type == LUT_EXPOSURE)
        return exposureCurve(a);
    if (type == LUT_POSITIVE_CONTRAST)
        return positiveContrastCurve(a);

    uint8_t* t = allocIdentity();
    if (!t)
        return t;
    const double k = std::min(std::max(c, 0), 100) / 100.0;
    const Bezier b = bezierFor(type, a, k);
    drawBezierCurve(t, float(b.s), float(b.s), float(b.end.x), float(b.end.y), float(b.c1.x), float(b.c1.y),
        float(b.c2.x), float(b.c2.y));
    // The knee curve already carries the amount in its control points, so mixing would apply it
    // twice.
    if (type != LUT_GAMMA_KNEE)
        mixWithIdentity(t, a);
    return t;
}

uint8_t* Alloc1DLut8(int type, int amount, int range) { return alloc1DLut8(LutType(type), amount, range); }

// Coordinates are fractions of the unit square, scaled to 256 raster units. The table must already
// hold valid entries, since columns the stroke misses can keep them.
void drawBezierCurve(uint8_t* table, float startX, float startY, float endX, float endY, float c1x, float c1y,
    float c2x, float c2y)
{
    if (!table)
        return;
    const Point p0 { 256.0 * startX, 256.0 * startY };
    const Point p1 { 256.0 * c1x, 256.0 * c1y };
    const Point p2 { 256.0 * c2x, 256.0 * c2y };
    const Point p3 { 256.0 * endX, 256.0 * endY };

    StrokeRaster raster;
    // Joins the origin to the start along the diagonal, which keeps the identity below a raised
    // start: with 0.53 the curve proper begins at about column 135.
    raster.segment({ 0, 0 }, p0);
    constexpr int kPieces = 1024;
    Point prev = p0;
    // Each piece starts where the previous one ended, so the stroke has no gaps.
    for (int i = 1; i <= kPieces; ++i) {
        const double t = double(i) / kPieces;
        const double u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        const Point p { w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y };
        raster.segment(prev, p);
        prev = p;
    }
    // Aims one unit above the corner. From an end on the top edge the run leaves the raster at
    // once, and apply fills the columns to its right with 255. From an end on the diagonal, such
    // as (192, 192), it climbs slightly faster than the identity, so the last columns reach 255 as
    // well.
    raster.segment(p3, { 256, 257 });
    raster.apply(table);
}

// Chains the enabled curves in a fixed order, each acting on the result of those before it, so
// reordering the steps changes the table. Without a record or with the group switched off the
// result is the identity; null means the first allocation failed. Only highlightsRange is taken
// from the caller, the other ranges being fixed here.
uint8_t* allocFinishing1DLut8(const VXMParams* r, int, int, int highlightsRange, int)
{
    uint8_t* t = allocIdentity();
    if (!t || !r || !r->bGroupFinishing)
        return t;
    if (r->bFinishExposure)
        composeOwned(t, [&] { return exposureCurve(r->iFinishExposure); });
    if (r->bFinishContrast)
        composeOwned(t, [&] { return alloc1DLut8(LUT_CONTRAST, r->iFinishContrast, 0); });
    if (r->bFinishShadows)
        composeOwned(t, [&] { return alloc1DLut8(LUT_SHADOWS, r->iFinishShadows, 1); });
    if (r->bFinishBlacks)
        composeOwned(t, [&] { return alloc1DLut8(LUT_BLACKS, r->iFinishBlacks, 10); });
    if (r->bFinishWhites)
        composeOwned(t, [&] { return alloc1DLut8(LUT_WHITES, r->iFinishWhites, 100); });
    if (r->bFinishHighlights)
        composeOwned(t, [&] { return alloc1DLut8(LUT_HIGHLIGHTS, r->iFinishHighlights, highlightsRange); });
    if (r->bFinishPositiveContrast)
        composeOwned(t, [&] { return positiveContrastCurve(r->iFinishPositiveContrast); });
    return t;
}

bool applyFinishingCurves(uint8_t* pixels, int stride, int width, int height, bool is16Bit, int unused, bool hasAlpha,
    int exposure, int contrast, int shadows, int blacks, int whites, int highlights, int positiveContrast)
{
    if (!exposure && !contrast && !shadows && !blacks && !whites && !highlights && !positiveContrast)
        return true;
    // A zeroed record leaves all other settings off. Each switch follows from its amount being
    // non-zero, and the range passed for highlights is fixed at 70.
    VXMParams record;
    std::memset(&record, 0, sizeof(record));
    record.bGroupFinishing = true;
    record.bFinishExposure = exposure != 0;
    record.iFinishExposure = exposure;
    record.bFinishContrast = contrast != 0;
    record.iFinishContrast = contrast;
    record.bFinishShadows = shadows != 0;
    record.iFinishShadows = shadows;
    record.bFinishBlacks = blacks != 0;
    record.iFinishBlacks = blacks;
    record.bFinishWhites = whites != 0;
    record.iFinishWhites = whites;
    record.bFinishHighlights = highlights != 0;
    record.iFinishHighlights = highlights;
    record.bFinishPositiveContrast = positiveContrast != 0;
    record.iFinishPositiveContrast = positiveContrast;
    uint8_t* t = allocFinishing1DLut8(&record, 0, 0, 70, 0);
    if (t)
        Apply1DLuts(pixels, stride, width, height, is16Bit, unused, hasAlpha, t, t, t);
    std::free(t);
    return true;
}

bool applyEV(uint8_t* pixels, int stride, int width, int height, bool is16Bit, int unused, bool hasAlpha, int e)
{
    // The amount is the distance of e from 20 or -20: 5 gives 15, -5 gives -15, and both 20 and
    // -20 give 0, the identity. An e of 0 counts with the negative side and gives -20.
    const int a = (e >= 1 ? 20 : -20) - e;
    uint8_t* t = alloc1DLut8(LUT_EXPOSURE, a, 0);
    if (t)
        Apply1DLuts(pixels, stride, width, height, is16Bit, unused, hasAlpha, t, t, t);
    std::free(t);
    return true;
}

// lutR serves the first sample in memory, lutG the second and lutB the third, whatever colour they
// hold. A null image, buffer or table leaves the pixels untouched.
void apply1DLuts(const VexmoorImageTransfer* image, const uint8_t* lutR, const uint8_t* lutG, const uint8_t* lutB)
{
    if (!image || !image->data || !lutR || !lutG || !lutB)
        return;
    const int bpc = bytesPerChannel(image);
    const int step = samplesPerPixel(image);
    // Widened before multiplying, so the pixel count of a large image does not overflow int.
    const int threads = pixelThreadCount((long long)image->width * image->height);
    uint8_t* const data = image->data;
    const size_t stride = size_t(image->stride);
    const int width = image->width;
    if (bpc == 1) {
        forEachRowBand(image->height, threads, [=](int first, int end) {
            // Copies of the tables and values the stores through the pixel
            // pointer cannot change, so the loop need not reload them.
            uint8_t r[256], g[256], b[256];
            std::memcpy(r, lutR, 256);
            std::memcpy(g, lutG, 256);
            std::memcpy(b, lutB, 256);
            for (int y = first; y < end; ++y) {
                uint8_t* p = data + size_t(y) * stride;
                for (int x = 0; x < width; ++x, p += step) {
                    const uint8_t v0 = r[p[0]], v1 = g[p[1]], v2 = b[p[2]];
                    p[0] = v0;
                    p[1] = v1;
                    p[2] = v2;
                }
            }
        });
        return;
    }
    const uint8_t* luts[3] = { lutR, lutG, lutB };
    // One table of 65536 entries per channel, built once and only read by the bands. The lambda
    // copies just the pointer, so this vector has to live until the last band is done.
    std::vector<uint16_t> wide(3 * 65536);
    for (int c = 0; c < 3; ++c)
        widen(luts[c], wide.data() + 65536 * c);
    const uint16_t* const table = wide.data();
    forEachRowBand(image->height, threads, [=](int first, int end) {
        for (int y = first; y < end; ++y) {
            // The pointer counts 16-bit samples, so step is the same as for 8-bit pixels, while
            // the row offset is still in bytes.
            auto* p = reinterpret_cast<uint16_t*>(data + size_t(y) * stride);
            for (int x = 0; x < width; ++x, p += step) {
                const uint16_t v0 = table[p[0]], v1 = table[65536 + p[1]], v2 = table[2 * 65536 + p[2]];
                p[0] = v0;
                p[1] = v1;
                p[2] = v2;
            }
        }
    });
}

void Apply1DLuts(uint8_t* pixels, int stride, int width, int height, bool is16Bit, int, bool hasAlpha,
    const uint8_t* lutR, const uint8_t* lutG, const uint8_t* lutB)
{
    const VexmoorImageTransfer d = describe(pixels, stride, width, height, is16Bit, hasAlpha);
    apply1DLuts(&d, lutR, lutG, lutB);
}

// Adds a fixed offset per channel, given in 8-bit levels, and stops at the ends of the range
// instead of wrapping: 250 plus 10 gives 255. Three zero offsets return before any pixel is read.
void DoDeltaCorrection(const VexmoorImageTransfer* image, int dR, int dG, int dB, bool bgr)
{
    if (!image || !image->data || (dR == 0 && dG == 0 && dB == 0))
        return;
    const int bpc = bytesPerChannel(image);
    const int step = samplesPerPixel(image);
    // Put in memory order, so that the loops can index samples and offsets alike; for BGR pixels
    // the first sample takes the blue offset.
    const int d[3] = { bgr ? dB : dR, dG, bgr ? dR : dB };
    forEachRowBand(image->height, pixelThreadCount((long long)image->width * image->height), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uint8_t* row = image->data + size_t(y) * size_t(image->stride);
            if (bpc == 1) {
                uint8_t* p = row;
                for (int x = 0; x < image->width; ++x, p += step)
                    for (int c = 0; c < 3; ++c)
                        p[c] = uint8_t(std::min(255, std::max(0, p[c] + d[c])));
            } else {
                // Offsets are scaled by 256 to match 16-bit samples, so 10 adds 2560.
                auto* p = reinterpret_cast<uint16_t*>(row);
                for (int x = 0; x < image->width; ++x, p += step)
                    for (int c = 0; c < 3; ++c)
                        p[c] = uint16_t(std::min(65535, std::max(0, p[c] + 256 * d[c])));
            }
        }
    });
}
