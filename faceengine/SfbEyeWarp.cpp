/*
 * Enlarges an eye by inverse mapping: each pixel of a disc is fetched from a point at the same
 * distance from the centre or nearer to it. Compile-time tables turn the strength into a disc
 * radius and a circular arc, and fillCaches evaluates that arc for one quadrant. forDisc mirrors
 * the quadrant over the disc and passes source positions to the bilinear samplers. These read from
 * a window copy, because the plane itself is overwritten during the pass. In planar layouts luma
 * goes first, since it builds the caches that chroma reuses.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "SfbEyeJobs.h"

namespace {

// The tables, made at compile time. Radius factors: linear between the
// given rows, rounded down (the slopes between the rows fall, so the whole
// is concave). Arcs: the given rows exactly; between them the centre
// magnification m follows a monotone cubic through the given rows'
// magnifications, and O = 4096 m / (m - 1), T = -4096 / (m - 1),
// M = sqrt(O^2 + T^2), each rounded: arcs through (0, 0) and (1, 1).
struct Tables {
    int32_t radius[256];
    int64_t arc[256][3];
};

// The cast truncates toward zero, so the half is added on the side of the sign: -2.5 becomes -3.
constexpr int64_t roundToInt(double v)
{
    return v >= 0 ? int64_t(v + 0.5) : -int64_t(-v + 0.5);
}

// Nearest integer root of a non-negative v. Bisection keeps lo * lo <= v < hi * hi, and the last
// line rounds up when v lies above (lo + 0.5) squared: 6 gives 2, 7 gives 3.
constexpr int64_t roundedSqrt(int64_t v)
{
    int64_t lo = 0, hi = 1;
    while (hi * hi <= v)
        hi *= 2;
    while (hi - lo > 1) {
        const int64_t mid = (lo + hi) / 2;
        (mid * mid <= v ? lo : hi) = mid;
    }
    return lo * lo + lo < v ? lo + 1 : lo;
}

constexpr double absolute(double v)
{
    return v < 0 ? -v : v;
}

constexpr Tables makeTables()
{
    Tables t{};
    constexpr int32_t rowStrength[10] = { 1, 2, 32, 64, 96, 128, 160, 192, 224, 255 };
    constexpr int32_t rowValue[10] = { 40960, 41370, 53125, 65495, 77373, 88678, 99082, 108380, 116408, 122716 };
    // Neighbouring segments both write their shared strength, with the same value. Strength 17
    // lies between rows 2 and 32: 41370 + 15 * 11755 / 30 = 47247.
    for (int r = 0; r + 1 < 10; ++r)
        for (int32_t s = rowStrength[r]; s <= rowStrength[r + 1]; ++s)
            t.radius[s - 1] = rowValue[r]
                + (s - rowStrength[r]) * (rowValue[r + 1] - rowValue[r]) / (rowStrength[r + 1] - rowStrength[r]);
    t.radius[255] = 122880;

    // Rows of five strengths: row k serves strengths 5k + 1 .. 5k + 5.
    constexpr int kGiven = 5;
    constexpr int givenRow[kGiven] = { 0, 12, 25, 38, 50 };
    constexpr int64_t given[kGiven][3] = { { 3999293, 2829967, -2825871 }, { 42557, 32084, -27987 },
        { 26255, 20496, -16400 }, { 20808, 16630, -12533 }, { 16998, 13894, -9797 } };
    double m[kGiven] = {}, delta[kGiven - 1] = {}, slope[kGiven] = {};
    double h[kGiven - 1] = {};
    // Dividing O by -T cancels the common 4096 / (m - 1) and leaves m. The last row gives 13894 /
    // 9797 = 1.418.
    for (int i = 0; i < kGiven; ++i)
        m[i] = double(given[i][1]) / double(-given[i][2]);
    for (int i = 0; i + 1 < kGiven; ++i) {
        h[i] = double(givenRow[i + 1] - givenRow[i]);
        delta[i] = (m[i + 1] - m[i]) / h[i];
    }
    // Inner slopes are weighted harmonic means of the two neighbouring secants, which keeps the
    // cubic from overshooting. This relies on the given magnifications rising from row to row; a
    // flat or falling pair would break the division or the monotony.
    for (int i = 1; i + 1 < kGiven; ++i) {
        const double w1 = 2 * h[i] + h[i - 1], w2 = h[i] + 2 * h[i - 1];
        slope[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i]);
    }
    // One-sided three-point slope for the ends. It is set to 0 when it points against the first
    // secant, and limited to three times that secant when the two secants disagree in sign.
    const auto endSlope = [](double h0, double h1, double d0, double d1) {
        double d = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (d * d0 <= 0)
            d = 0;
        else if (d0 * d1 <= 0 && absolute(d) > absolute(3 * d0))
            d = 3 * d0;
        return d;
    };
    slope[0] = endSlope(h[0], h[1], delta[0], delta[1]);
    slope[kGiven - 1] = endSlope(h[kGiven - 2], h[kGiven - 3], delta[kGiven - 2], delta[kGiven - 3]);

    int64_t rows[51][3] = {};
    for (int k = 0; k <= 50; ++k) {
        int seg = 0;
        // Finds the segment that holds k: row 30 stops at seg 2, between rows 25 and 38, with u =
        // 5 / 13.
        while (seg + 2 < kGiven && k > givenRow[seg + 1])
            ++seg;
        bool exact = false;
        for (int i = 0; i < kGiven; ++i)
            if (givenRow[i] == k) {
                rows[k][0] = given[i][0], rows[k][1] = given[i][1], rows[k][2] = given[i][2];
                exact = true;
            }
        if (exact)
            continue;
        const double u = (k - givenRow[seg]) / h[seg];
        const double u2 = u * u, u3 = u2 * u;
        const double mk = (2 * u3 - 3 * u2 + 1) * m[seg] + (u3 - 2 * u2 + u) * h[seg] * slope[seg]
            + (-2 * u3 + 3 * u2) * m[seg + 1] + (u3 - u2) * h[seg] * slope[seg + 1];
        // Needs mk above 1, which holds because the interpolated values stay between the given
        // ones. O + T is 4096 apart from rounding, and that is what makes the arc pass through the
        // disc's rim.
        const int64_t O = roundToInt(4096 * mk / (mk - 1)), T = -roundToInt(4096 / (mk - 1));
        rows[k][0] = roundedSqrt(O * O + T * T);
        rows[k][1] = O;
        rows[k][2] = T;
    }
    // Strength 63 is index 62 and takes row 12. The cap serves index 255, which would otherwise
    // ask for row 51.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            t.arc[i][c] = rows[std::min(i / 5, 50)][c];
    return t;
}

constexpr Tables kTables = makeTables();

// Cached displacements are never negative, so this value cannot be mistaken for one.
constexpr int32_t kOutside = INT32_MIN;

// Exact floor of the square root. The floating-point root is only a starting guess, and the two
// loops correct it in either direction, so the result does not depend on the precision of long
// double.
uint64_t isqrt128(unsigned __int128 v)
{
    uint64_t x = uint64_t(std::sqrt(static_cast<long double>(v)));
    while (x > 0 && static_cast<unsigned __int128>(x) * x > v)
        --x;
    while (static_cast<unsigned __int128>(x + 1) * (x + 1) <= v)
        ++x;
    return x;
}

int64_t isqrt64(int64_t v)
{
    return v <= 0 ? 0 : int64_t(isqrt128(static_cast<unsigned __int128>(v)));
}

struct Geometry {
    int32_t R;
    int32_t xc;
    int32_t yc;
};

// Computes the window and checks that it lies inside the image. Only plane 0 is tested for a
// pointer; callers check the chroma planes themselves. The strength test has to come first,
// because the radius and arc tables are indexed by strength - 1.
bool geometry(const GT_IMAGE* image, const SfbEyeMeasure* eye, int32_t strength, int32_t extraColumns, Geometry* g)
{
    if (!image || !eye || strength < 1 || strength > 255 || !image->planes[0].plane)
        return false;
    g->R = SfbEyeWarpRadius(eye->irisRadius, strength);
    // With xc and yc even and R even, the window starts on a whole chroma sample or packed pair,
    // and halving its origin is exact. irisX 102 gives 100, 103 gives 104.
    g->xc = (eye->irisX + 1) & ~3;
    g->yc = eye->irisY & ~1;
    const int64_t W = image->width, H = image->height;
    return int64_t(g->xc) - g->R >= 0 && int64_t(g->yc) - g->R >= 0 && int64_t(g->xc) + g->R + extraColumns < W
        && int64_t(g->yc) + g->R < H;
}

// Displacements (12-bit) of the quadrant dx, dy = 0 .. R, kOutside beyond
// the disc.
void fillCaches(int32_t R, int32_t strength, int32_t* cx, int32_t* cy)
{
    // Scaling by R puts the arc into 1/4096 pixel. The squares need 128 bits: at strength 1 with R
    // = 1000, Mr is about 4.0e9 and its square exceeds a signed 64-bit integer.
    const int64_t* arc = SfbEyeWarpArcTable[strength - 1];
    const int64_t Mr = arc[0] * R, Or = arc[1] * R, Tr = arc[2] * R;
    const __int128 M2 = static_cast<__int128>(Mr) * Mr;
    for (int64_t dy = 0; dy <= R; ++dy)
        for (int64_t dx = 0; dx <= R; ++dx) {
            const size_t at = size_t(dy * (R + 1) + dx);
            const int64_t d2 = dx * dx + dy * dy;
            if (d2 > int64_t(R) * R) {
                cx[at] = cy[at] = kOutside;
                continue;
            }
            // Distance from the centre in 1/4096 pixel, rounded down: dx = 3, dy = 4 gives 20480.
            const int64_t rc = isqrt64(d2 << 24);
            // The centre maps to itself and must leave here, because rc is a divisor below.
            if (rc == 0) {
                cx[at] = cy[at] = 0;
                continue;
            }
            // With R = 10 at strength 255, rc = 20480 gives q = 121913 and src = 138940 - 121913 =
            // 17027, so the pixel 5 away is read from 4.16 away. The min with rc keeps a source
            // from lying farther out than its pixel.
            const __int128 a = M2 - static_cast<__int128>(rc - Tr) * (rc - Tr);
            const int64_t q = a > 0 ? int64_t(isqrt128(static_cast<unsigned __int128>(a))) : 0;
            // Never past the centre, where the arc's rounding dips below 0.
            const int64_t src = std::max<int64_t>(0, std::min(rc, Or - q));
            // On an axis rc is exact and the quotient is src itself. Elsewhere both coordinates
            // share one truncated ratio: the example above has J = 3405, which stores 10215 and
            // 13620.
            if (dy == 0 || dx == 0) {
                cx[at] = int32_t(dx * (src << 12) / rc);
                cy[at] = int32_t(dy * (src << 12) / rc);
            } else {
                const int64_t J = (src << 12) / rc;
                cx[at] = int32_t(dx * J);
                cy[at] = int32_t(dy * J);
            }
        }
}

int32_t r3(int32_t v)
{
    return SfbRoundShift(v, 3);
}

// The top three fraction bits, 0 .. 7, so samples are blended in eighths of a pixel: 10215 is
// pixel 2 and fraction 3.
int32_t fraction(int32_t p)
{
    return (p >> 9) - 8 * (p >> 12);
}

// The result stays between a and b, so the samplers' casts to uint8_t cannot wrap. From 100 to 110
// with f = 3 it gives 104.
int32_t lerp(int32_t a, int32_t b, int32_t f)
{
    return a + r3((b - a) * f);
}

// Bilinear sample of a copy whose samples are step bytes apart.
uint8_t sample(const uint8_t* copy, int32_t rowBytes, int32_t step, int32_t x, int32_t y)
{
    // The right and lower neighbours are read even when the fraction is 0, so every position needs
    // one more sample and one more row behind it.
    const uint8_t* p = copy + int64_t(y >> 12) * rowBytes + int64_t(x >> 12) * step;
    const int32_t fx = fraction(x), fy = fraction(y);
    const int32_t top = lerp(p[0], p[step], fx);
    const int32_t bottom = lerp(p[rowBytes], p[rowBytes + step], fx);
    return uint8_t(lerp(top, bottom, fy));
}

// A copy of rows x bytes of a plane from (column byte, row), with one more
// row and one more sample repeated at the far edges.
uint8_t* copyWindow(SfbAllocator* allocator, const GT_PLANE& plane, int64_t byte, int64_t row, int32_t bytes,
    int32_t rows, int32_t step, int32_t* rowBytes)
{
    // The padding serves positions on the far rim, where the source can be the last column or row
    // and the samplers still read the next one. rows must be at least 1. The caller frees the
    // copy.
    const int32_t rb = bytes + step;
    const uint64_t size = uint64_t(rb) * uint64_t(rows + 1);
    if (size > UINT32_MAX)
        return nullptr;
    auto* copy = static_cast<uint8_t*>(SfbAlloc(allocator, uint32_t(size)));
    if (!copy)
        return nullptr;
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* out = copy + int64_t(r) * rb;
        std::memcpy(out, plane.plane + (row + r) * plane.stride + byte, size_t(bytes));
        // step is the distance between samples of the same kind, so this repeats a whole unit: one
        // byte in a plain plane, a U, V pair, or a four-byte packed group.
        std::memcpy(out + bytes, out + bytes - step, size_t(step));
    }
    std::memcpy(copy + int64_t(rows) * rb, copy + int64_t(rows - 1) * rb, size_t(rb));
    *rowBytes = rb;
    return copy;
}

bool allocCaches(SfbAllocator* allocator, int32_t R, int32_t** cx, int32_t** cy)
{
    // One quadrant is enough because the disc is symmetric: R = 100 takes 101 * 101 entries per
    // cache. Either both caches are returned or both pointers end up null.
    const uint64_t bytes = uint64_t(R + 1) * uint64_t(R + 1) * sizeof(int32_t);
    if (bytes > UINT32_MAX)
        return false;
    *cx = static_cast<int32_t*>(SfbAlloc(allocator, uint32_t(bytes)));
    *cy = *cx ? static_cast<int32_t*>(SfbAlloc(allocator, uint32_t(bytes))) : nullptr;
    if (!*cy) {
        SfbFree(allocator, *cx);
        *cx = nullptr;
        return false;
    }
    return true;
}

// Calls f(dx, dy, sx, sy) for every disc position, (sx, sy) the source in
// 1/4096 pixel of the window copy.
template <typename F>
void forDisc(int32_t R, const int32_t* cx, const int32_t* cy, int32_t stepX, int32_t stepY, F f)
{
    // R is even, so steps of 2 from -R pass through 0 and keep dx + R even, which the chroma
    // callers rely on when they halve it.
    for (int32_t dy = -R; dy <= R; dy += stepY)
        for (int32_t dx = -R; dx <= R; dx += stepX) {
            const size_t at = size_t(std::abs(dy)) * size_t(R + 1) + size_t(std::abs(dx));
            if (cx[at] == kOutside)
                continue;
            // The cache holds magnitudes, and the sign of dx or dy picks the side. For R = 10, dx
            // = -3, dy = 4, the example entry gives sx = 40960 - 10215 = 30745 and sy = 40960 +
            // 13620 = 54580.
            const int32_t sx = R * 4096 + (dx < 0 ? -cx[at] : cx[at]);
            const int32_t sy = R * 4096 + (dy < 0 ? -cy[at] : cy[at]);
            f(dx, dy, sx, sy);
        }
}

void freeCaches(SfbAllocator* allocator, int32_t* cx, int32_t* cy)
{
    SfbFree(allocator, cx);
    SfbFree(allocator, cy);
}

// Writes one luma byte and one chroma byte per call. Parity selects the luma slot and also which
// of the two chroma components is written, so a four-byte group is complete only after both of its
// pixels have been visited.
void samplePacked(uint8_t* destination, const uint8_t* copy, int32_t rowBytes, int32_t x, int32_t y,
    int32_t parity, int lumaOffset, int chromaOffset)
{
    const int32_t fx = fraction(x), fy = fraction(y);
    const uint8_t* p = copy + int64_t(y >> 12) * rowBytes + int64_t(x >> 12) * 2 + lumaOffset;
    const int32_t top = lerp(p[0], p[2], fx), bottom = lerp(p[rowBytes], p[rowBytes + 2], fx);
    destination[lumaOffset + 2 * parity] = uint8_t(lerp(top, bottom, fy));
    const int component = chromaOffset + 2 * parity;
    // Chroma of one component recurs every four bytes, hence the shift by 13: x = 30745 is luma
    // column 7 and group 3, which holds columns 6 and 7.
    const uint8_t* c = copy + int64_t(y >> 12) * rowBytes + int64_t(x >> 13) * 4 + component;
    const int32_t ctop = lerp(c[0], c[4], fx), cbottom = lerp(c[rowBytes], c[rowBytes + 4], fx);
    destination[component] = uint8_t(lerp(ctop, cbottom, fy));
}

} // namespace

const int32_t (&SfbEyeWarpRadiusTable)[256] = kTables.radius;
const int64_t (&SfbEyeWarpArcTable)[256][3] = kTables.arc;

int32_t SfbEyeWarpRadius(int32_t eyeSize, int32_t strength)
{
    if (strength < 1 || strength > 255)
        return 0;
    // The divisor is half of 40960, so a is twice the radius, and the next line rounds it and
    // moves odd results up to even. Strength 1 with eye size 21 gives a = 42, then 21, then 22.
    // Size 0 gives radius 0.
    const uint64_t a = uint64_t(uint32_t(SfbEyeWarpRadiusTable[strength - 1])) * uint32_t(eyeSize) / 20480u;
    return int32_t((((a + 1) >> 1) + 1) & 0x7FFFEu);
}

void SfbWarpSampleYuyv(uint8_t* destination, const uint8_t* copy, int32_t rowBytes, int32_t x, int32_t y,
    int32_t parity)
{
    // Luma sits at even bytes and chroma at odd bytes here; the UYVY variant swaps the two
    // offsets.
    samplePacked(destination, copy, rowBytes, x, y, parity & 1, 0, 1);
}

void SfbWarpSampleUyvy(uint8_t* destination, const uint8_t* copy, int32_t rowBytes, int32_t x, int32_t y,
    int32_t parity)
{
    samplePacked(destination, copy, rowBytes, x, y, parity & 1, 1, 0);
}

void SfbWarpSampleUvPair(const SfbWarpUvSample* s)
{
    const int32_t fx = fraction(s->x), fy = fraction(s->y);
    // Positions are in luma scale. The row is halved by the extra shift, while the column needs
    // only its low bit cleared, since a two-byte pair spans two luma columns: column 7 reads the
    // pair at byte 6.
    const uint8_t* p = s->copy + int64_t(s->y >> 13) * s->rowBytes + ((s->x >> 12) & ~1);
    for (int c = 0; c < 2; ++c) {
        const int32_t top = lerp(p[c], p[c + 2], fx), bottom = lerp(p[s->rowBytes + c], p[s->rowBytes + c + 2], fx);
        s->destination[c] = uint8_t(lerp(top, bottom, fy));
    }
}

SfbResult SfbEnlargeEyesPlane(int component, SfbAllocator* allocator, GT_IMAGE* image, const SfbEyeMeasure* eye,
    int32_t strength, int32_t** cacheX, int32_t** cacheY)
{
    if (!allocator || !image || !cacheX || !cacheY || component < 0 || component > 2)
        return component < 0 || component > 2 ? SFB_ERR_UNSUPPORTED : SFB_ERR_INVALID_ARGUMENT;
    int subX = 0, subY = 0;
    switch (image->format) {
    case GT_YUV444_P3: break;
    case GT_YUV422_P3: subX = component > 0; break;
    case GT_YUV420_P3: subX = subY = component > 0; break;
    // The luma plane of this layout is an ordinary plane, and SfbEnlargeEyesTwoPlane warps it
    // through here before handling the chroma itself.
    case GT_YUV420_P2:
        if (component == 0)
            break;
        return SFB_ERR_UNSUPPORTED;
    default: return SFB_ERR_UNSUPPORTED;
    }
    Geometry g;
    if (!geometry(image, eye, strength, 0, &g) || !image->planes[component].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t R = g.R;
    if (component == 0) {
        // Always sized for this eye: caches of an earlier eye are given back.
        freeCaches(allocator, *cacheX, *cacheY);
        *cacheX = *cacheY = nullptr;
        if (!allocCaches(allocator, R, cacheX, cacheY))
            return SFB_ERR_OUT_OF_MEMORY;
        fillCaches(R, strength, *cacheX, *cacheY);
    } else if (!*cacheX || !*cacheY) {
        // Only null is detected. The caches carry no size, so they must come from a component 0
        // call with the same eye and strength.
        return SFB_ERR_INVALID_ARGUMENT;
    }
    const GT_PLANE& plane = image->planes[component];
    // A halved direction has R + 1 samples for 2R + 1 luma positions: 11 for 21 when R = 10.
    const int32_t columns = subX ? R + 1 : 2 * R + 1, rows = subY ? R + 1 : 2 * R + 1;
    const int64_t x0 = subX ? (g.xc - R) / 2 : g.xc - R, y0 = subY ? (g.yc - R) / 2 : g.yc - R;
    int32_t rowBytes = 0;
    uint8_t* copy = copyWindow(allocator, plane, x0, y0, columns, rows, 1, &rowBytes);
    if (!copy)
        return SFB_ERR_OUT_OF_MEMORY;
    // Subsampled chroma: each sample once, from the luma position at its
    // top-left.
    forDisc(R, *cacheX, *cacheY, subX ? 2 : 1, subY ? 2 : 1, [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy) {
        // dx + R counts luma columns from the window's left edge, so halving it gives the chroma
        // column. The source position is halved the same way: sx = 30745 becomes 15372, which is
        // chroma column 3.
        const int64_t px = subX ? (dx + R) / 2 : dx + R, py = subY ? (dy + R) / 2 : dy + R;
        plane.plane[(y0 + py) * plane.stride + x0 + px]
            = sample(copy, rowBytes, 1, subX ? sx / 2 : sx, subY ? sy / 2 : sy);
    });
    SfbFree(allocator, copy);
    return SFB_OK;
}

SfbResult SfbEnlargeEyesThreePlane(SfbAllocator* allocator, GT_IMAGE* image, const SfbEyeMeasure* eye,
    int32_t strength)
{
    if (!image || (image->format != GT_YUV444_P3 && image->format != GT_YUV422_P3 && image->format != GT_YUV420_P3))
        return SFB_ERR_UNSUPPORTED;
    Geometry g;
    // Both chroma pointers are checked before any plane is warped, so a missing one cannot leave
    // luma enlarged without its colour.
    if (!allocator || !geometry(image, eye, strength, 0, &g) || !image->planes[1].plane || !image->planes[2].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    int32_t* cx = nullptr;
    int32_t* cy = nullptr;
    SfbResult r = SFB_OK;
    // Component 0 has to run first, because it fills cx and cy for the other two. The loop stops
    // at the first failure, and the caches are freed after it in either case.
    for (int c = 0; c < 3 && r == SFB_OK; ++c)
        r = SfbEnlargeEyesPlane(c, allocator, image, eye, strength, &cx, &cy);
    freeCaches(allocator, cx, cy);
    return r;
}

SfbResult SfbEnlargeEyesTwoPlane(SfbAllocator* allocator, GT_IMAGE* image, const SfbEyeMeasure* eye,
    int32_t strength)
{
    if (!image || image->format != GT_YUV420_P2)
        return SFB_ERR_UNSUPPORTED;
    Geometry g;
    if (!allocator || !geometry(image, eye, strength, 0, &g) || !image->planes[1].plane || g.R == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t R = g.R;
    int32_t* cx = nullptr;
    int32_t* cy = nullptr;
    // Leaves cx and cy filled for the chroma pass below. They fit R because both calls derive the
    // radius from the same eye and strength.
    SfbResult r = SfbEnlargeEyesPlane(0, allocator, image, eye, strength, &cx, &cy);
    if (r == SFB_OK) {
        const GT_PLANE& plane = image->planes[1];
        // Two bytes of interleaved chroma cover two luma columns, so the byte offset equals the
        // luma column and only the row is halved.
        const int64_t byte = g.xc - R, row = (g.yc - R) / 2;
        int32_t rowBytes = 0;
        uint8_t* copy = copyWindow(allocator, plane, byte, row, 2 * (R + 1), R + 1, 2, &rowBytes);
        if (!copy) {
            r = SFB_ERR_OUT_OF_MEMORY;
        } else {
            forDisc(R, cx, cy, 2, 2, [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy) {
                const SfbWarpUvSample s{ plane.plane + (row + (dy + R) / 2) * plane.stride + byte + (dx + R),
                    copy, rowBytes, R + 1, sx, sy };
                SfbWarpSampleUvPair(&s);
            });
            SfbFree(allocator, copy);
        }
    }
    freeCaches(allocator, cx, cy);
    return r;
}

SfbResult SfbEnlargeEyesPacked(SfbAllocator* allocator, GT_IMAGE* image, const SfbEyeMeasure* eye, int32_t strength)
{
    if (!image || (image->format != GT_YUYV && image->format != GT_UYVY))
        return SFB_ERR_INVALID_ARGUMENT;
    Geometry g;
    // The extra column makes room for the second pixel of the last packed pair, which the window
    // copy includes.
    if (!allocator || !geometry(image, eye, strength, 1, &g))
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t R = g.R;
    int32_t* cx = nullptr;
    int32_t* cy = nullptr;
    if (!allocCaches(allocator, R, &cx, &cy))
        return SFB_ERR_OUT_OF_MEMORY;
    fillCaches(R, strength, cx, cy);
    const GT_PLANE& plane = image->planes[0];
    const int64_t byte = int64_t(g.xc - R) * 2, row = g.yc - R;
    int32_t rowBytes = 0;
    // 2R + 2 columns are R + 1 whole four-byte groups: for R = 10, 44 bytes plus 4 repeated ones
    // per row.
    uint8_t* copy = copyWindow(allocator, plane, byte, row, 2 * (2 * R + 2), 2 * R + 1, 4, &rowBytes);
    if (!copy) {
        freeCaches(allocator, cx, cy);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    const bool yuyv = image->format == GT_YUYV;
    forDisc(R, cx, cy, 1, 1, [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy) {
        const int64_t column = g.xc + dx;
        // Address of the group that contains the pixel: column 97 lies in group 48 at byte 192,
        // and its parity 1 selects the second luma and the second chroma byte.
        uint8_t* pair = plane.plane + (row + dy + R) * plane.stride + (column >> 1) * 4;
        if (yuyv)
            SfbWarpSampleYuyv(pair, copy, rowBytes, sx, sy, int32_t(column & 1));
        else
            SfbWarpSampleUyvy(pair, copy, rowBytes, sx, sy, int32_t(column & 1));
    });
    SfbFree(allocator, copy);
    freeCaches(allocator, cx, cy);
    return SFB_OK;
}
