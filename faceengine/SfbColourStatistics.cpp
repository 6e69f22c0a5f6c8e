/*
 * Measures the colours in a box of the core's workImage and finds the axes along which they
 * spread. SfbRegionColourCovariance and SfbColourAxisPercentile both check format and box and then
 * read pixels through walkSamples, which does no checks of its own. SfbSymmetricEigen3 works on
 * plain numbers and never touches the image. The three do not call one another; a caller passes
 * results along, and eigenvectors computed with shift 7 have the 128 = 1.0 scale that the
 * percentile expects for its axes. The image is read and never changed.
 */
#include "SfbColourStatistics.h"

#include <algorithm>
#include <cstdlib>

#include "SfbEngine.h"

namespace {

// Walks the samples of a box: for every 2 x 2 block (two-plane 4:2:0) or
// pixel pair, visit(lumas, count, cb, cr).
template <class Visit>
void walkSamples(const GT_IMAGE& img, const SfbBox& b, Visit visit)
{
    const uint32_t f = img.format;
    const GT_PLANE* p = img.planes;
    int32_t y4[4];
    // Blocks are 2 x 2, so an odd last row or column of the box is not visited. The chroma plane
    // interleaves Cb and Cr at half resolution, which makes the luma column x also the byte offset
    // of its Cb when the box starts at an even column.
    if (f == 0x30100001u) {
        for (int32_t br = 0; br < b.height / 2; ++br) {
            const uint8_t* r0 = p[0].plane + int64_t(b.y + 2 * br) * p[0].stride;
            const uint8_t* r1 = r0 + p[0].stride;
            const uint8_t* c = p[1].plane + int64_t(b.y / 2 + br) * p[1].stride;
            for (int32_t bc = 0; bc < b.width / 2; ++bc) {
                const int64_t x = b.x + 2 * bc;
                y4[0] = r0[x], y4[1] = r0[x + 1], y4[2] = r1[x], y4[3] = r1[x + 1];
                visit(y4, 4, int32_t(c[x]), int32_t(c[x + 1]));
            }
        }
        return;
    }
    for (int32_t r = 0; r < b.height; ++r) {
        const int64_t y = b.y + r;
        const uint8_t* row = p[0].plane + y * p[0].stride;
        // Pixels are taken two at a time, so a box 5 wide yields 4 lumas per row.
        for (int32_t pair = 0; pair < b.width / 2; ++pair) {
            const int64_t x = b.x + 2 * pair;
            int32_t cb = 0, cr = 0;
            switch (f) {
            case 0x20000001u: {
                const uint8_t* q = row + 2 * x;
                y4[0] = q[0], y4[1] = q[2], cb = q[1], cr = q[3];
                break;
            }
            case 0x20000002u: {
                const uint8_t* q = row + 2 * x;
                y4[0] = q[1], y4[1] = q[3], cb = q[0], cr = q[2];
                break;
            }
            // This order stores Cr ahead of Cb; the visitor still receives Cb first.
            case 0x20000003u: {
                const uint8_t* q = row + 2 * x;
                y4[0] = q[0], y4[1] = q[2], cr = q[1], cb = q[3];
                break;
            }
            // Three bytes per pixel. The pair is represented by the chroma of its left pixel; that
            // of the right one is not read.
            case 0x10000001u: {
                const uint8_t* q = row + 3 * x;
                y4[0] = q[0], y4[1] = q[3], cb = q[1], cr = q[2];
                break;
            }
            // Three separate planes. Full-resolution chroma is sampled at the left pixel of the
            // pair. In 4:2:0 two luma rows map to one chroma row, so rows 6 and 7 both read chroma
            // row 3.
            default: {
                y4[0] = row[x], y4[1] = row[x + 1];
                int64_t cx = x, cy = y;
                if (f == 0x20200001u)
                    cx = x / 2;
                else if (f == 0x30200001u)
                    cx = x / 2, cy = y / 2;
                cb = p[1].plane[cy * p[1].stride + cx];
                cr = p[2].plane[cy * p[2].stride + cx];
                break;
            }
            }
            visit(y4, 2, cb, cr);
        }
    }
}

bool covarianceFormat(uint32_t f)
{
    switch (f) {
    case 0x30100001u: case 0x20000001u: case 0x20000002u: case 0x20000003u: case 0x10000001u:
    case 0x10200001u: case 0x20200001u: case 0x30200001u:
        return true;
    default:
        return false;
    }
}

bool percentileFormat(uint32_t f)
{
    return f == 0x30100001u || f == 0x10200001u || f == 0x20000001u || f == 0x20000002u || f == 0x20200001u
        || f == 0x30200001u;
}

// Checks the box against workImage and the planes the format needs.
SfbResult checkBox(const SfbCore* core, const SfbBox* box)
{
    // An empty box passes here, so callers that cannot work with zero pixels must test for that
    // themselves.
    if (!core || !box)
        return SFB_ERR_INVALID_ARGUMENT;
    const GT_IMAGE& img = core->workImage;
    const int64_t w = img.width, h = img.height;
    // The sums are made in 64 bits, so a large offset plus a large size cannot wrap round and
    // appear to fit.
    if (box->x < 0 || box->y < 0 || box->width < 0 || box->height < 0 || box->x + int64_t(box->width) > w
        || box->y + int64_t(box->height) > h)
        return SFB_ERR_INVALID_ARGUMENT;
    // Bits 20 and 21 of the format code hold the plane count less one: 0x30100001 gives 2 planes,
    // 0x30200001 gives 3 and 0x20000001 gives 1.
    const int planes = int((img.format >> 20) & 3) + 1;
    for (int p = 0; p < planes; ++p) {
        if (!img.planes[p].plane || !img.planes[p].stride)
            return SFB_ERR_INVALID_ARGUMENT;
    }
    return SFB_OK;
}

} // namespace

// Works in two passes over the same samples, since the deviations in the second need the finished
// means of the first. An empty box is not an error: it gives zero means and zero covariance.
SfbResult SfbRegionColourCovariance(const SfbCore* core, const SfbBox* box, int32_t covariance[9], int32_t mean[3])
{
    if (!core || !box || !covariance || !mean)
        return SFB_ERR_INVALID_ARGUMENT;
    // The format is tested before the box, because walkSamples treats an unknown code as a
    // three-plane image.
    if (!covarianceFormat(core->workImage.format))
        return SFB_ERR_UNSUPPORTED;
    const SfbResult ok = checkBox(core, box);
    if (ok != SFB_OK)
        return ok;
    const GT_IMAGE& img = core->workImage;
    const bool twoPlane = img.format == 0x30100001u;
    int64_t sY = 0, sCb = 0, sCr = 0;
    walkSamples(img, *box, [&](const int32_t* y, int count, int32_t cb, int32_t cr) {
        for (int i = 0; i < count; ++i)
            sY += y[i];
        sCb += cb;
        sCr += cr;
    });
    const int64_t n = int64_t(box->width) * box->height;
    // There is one chroma sample for four pixels in a 2 x 2 block and one for two in a pair, so
    // the chroma mean has its own divisor. Multiplying by 128 before dividing keeps the fraction:
    // lumas 10 and 11 give 21 * 128 / 2 = 1344, which is 10.5.
    const int64_t nc = twoPlane ? n / 4 : n / 2;
    const int64_t mY = n ? sY * 128 / n : 0;
    const int64_t mCb = nc ? sCb * 128 / nc : 0;
    const int64_t mCr = nc ? sCr * 128 / nc : 0;
    int64_t yy = 0, ycb = 0, ycr = 0, cbcb = 0, cbcr = 0, crcr = 0;
    // A pair's chroma stands for two pixels and is weighted so, which lets its sum be divided by
    // the pixel count. In the two-plane case it is added once and the factor 4 follows in the
    // final division.
    const int64_t chromaTimes = twoPlane ? 1 : 2;
    walkSamples(img, *box, [&](const int32_t* y, int count, int32_t cb, int32_t cr) {
        const int64_t dCb = cb * 128 - mCb, dCr = cr * 128 - mCr;
        for (int i = 0; i < count; ++i) {
            const int64_t dY = y[i] * 128 - mY;
            // Both deviations carry a factor of 128, so one is divided out of each product to
            // leave 128 x the covariance. The mixed products can be negative, and their shift
            // rounds down where a division would round towards zero.
            yy += dY * dY / 128;
            ycb += (dCb * dY) >> 7;
            ycr += (dY * dCr) >> 7;
        }
        cbcb += chromaTimes * (dCb * dCb / 128);
        cbcr += chromaTimes * ((dCr * dCb) >> 7);
        crcr += chromaTimes * (dCr * dCr / 128);
    });
    if (n) {
        yy /= n, ycb /= n, ycr /= n;
        if (twoPlane)
            cbcb = cbcb * 4 / n, cbcr = cbcr * 4 / n, crcr = crcr * 4 / n;
        else
            cbcb /= n, cbcr /= n, crcr /= n;
    }
    // The six distinct sums fill a symmetric matrix, the form SfbSymmetricEigen3 takes.
    const int64_t out[9] = { yy, ycb, ycr, ycb, cbcb, cbcr, ycr, cbcr, crcr };
    for (int i = 0; i < 9; ++i)
        covariance[i] = int32_t(out[i]);
    mean[0] = int32_t(mY);
    mean[1] = int32_t(mCb);
    mean[2] = int32_t(mCr);
    return SFB_OK;
}

namespace {

// Fixed-point arithmetic with shift fraction bits. Products and dividends are widened to 128 bits
// so that the scaling does not overflow. With shift 7, 3.0 / 2.0 is 384 * 128 / 256 = 192, which
// is 1.5.
struct Fixed {
    int shift;
    int64_t one() const { return int64_t(1) << shift; }
    int64_t mul(int64_t a, int64_t b) const { return int64_t((__int128(a) * b) >> shift); }
    int64_t div(int64_t a, int64_t b) const
    {
        // A zero divisor yields 0, so a degenerate matrix does not stop the program.
        if (b == 0)
            return 0;
        const __int128 n = __int128(a) * (__int128(1) << shift);
        if (b == -1)
            return int64_t(-n);
        return int64_t(n / b);
    }
    // The operand is scaled up once more before the integer root, which halves the scale: with
    // shift 7, 4.0 is 512, and the root of 512 * 128 = 65536 is 256, or 2.0.
    int64_t sqrt(int64_t v) const { return SfbIsqrt64(int64_t(__int128(v) * (__int128(1) << shift))); }
    int64_t hypot(int64_t a, int64_t b) const
    {
        // The root of the raw squares is the fixed-point hypotenuse; taken
        // whole it keeps the low bits that tiny entries live in.
        const unsigned __int128 sq = (unsigned __int128)(__int128(a) * a) + (unsigned __int128)(__int128(b) * b);
        // Raw entries 3 and 4 give 5 here, whereas with shift 7 mul(3, 3) would already have been
        // cut to 0. Raw sums beyond 64 bits take the scaled route instead.
        const int64_t root = sq <= (unsigned __int128)INT64_MAX ? SfbIsqrt64(int64_t(sq)) : sqrt(mul(a, a) + mul(b, b));
        if (root != 0)
            return root;
        // Two zeros give 1.0 rather than 0, because the result is used as a divisor.
        if (a == 0 && b == 0)
            return one();
        return std::max<int64_t>(std::llabs(a), std::llabs(b));
    }
};

constexpr int kMaxSweeps = 30;

} // namespace

// Reduces the matrix to tridiagonal form, removes the remaining off-diagonal entries by rotations
// and sorts the result. The input is copied before anything is written, so it may share storage
// with the outputs. Bad arguments return silently and leave the outputs as they were.
void SfbSymmetricEigen3(const int64_t in[9], int64_t vectors[9], int64_t values[3], int shift)
{
    if (!in || !vectors || !values || shift < 1 || shift > 30)
        return;
    const Fixed fx{ shift };
    int64_t a[3][3];
    for (int i = 0; i < 9; ++i)
        a[i / 3][i % 3] = in[i];
    int64_t d[3] = {}, e[3] = {};
    const int n = 3;
    // Householder reduction to tridiagonal form (0-based tred2).
    for (int i = n - 1; i >= 1; --i) {
        // For a 3 x 3 matrix just i = 2 needs a reflection. At i = 1 there is a single entry left
        // of the diagonal, and it is already the off-diagonal value.
        const int l = i - 1;
        int64_t h = 0;
        if (l > 0) {
            // Dividing the row by the sum of its magnitudes keeps the squares in h within a good
            // range for fixed point. A zero sum means that there is nothing to eliminate.
            int64_t scale = 0;
            for (int k = 0; k <= l; ++k)
                scale += std::llabs(a[i][k]);
            if (scale == 0) {
                e[i] = a[i][l];
            } else {
                for (int k = 0; k <= l; ++k) {
                    a[i][k] = fx.div(a[i][k], scale);
                    h += fx.mul(a[i][k], a[i][k]);
                }
                int64_t f = a[i][l];
                // g takes the opposite sign to f, so subtracting f * g makes h larger and no
                // digits cancel.
                int64_t g = f >= 0 ? -fx.sqrt(h) : fx.sqrt(h);
                e[i] = fx.mul(scale, g);
                h -= fx.mul(f, g);
                a[i][l] = f - g;
                f = 0;
                for (int j = 0; j <= l; ++j) {
                    // The scaled vector is kept in column i, where the later loop that builds the
                    // transformation reads it.
                    a[j][i] = fx.div(a[i][j], h);
                    g = 0;
                    for (int k = 0; k <= j; ++k)
                        g += fx.mul(a[j][k], a[i][k]);
                    for (int k = j + 1; k <= l; ++k)
                        g += fx.mul(a[k][j], a[i][k]);
                    e[j] = fx.div(g, h);
                    f += fx.mul(e[j], a[i][j]);
                }
                const int64_t hh = fx.div(f, h + h);
                for (int j = 0; j <= l; ++j) {
                    f = a[i][j];
                    e[j] = g = e[j] - fx.mul(hh, f);
                    for (int k = 0; k <= j; ++k)
                        a[j][k] -= fx.mul(f, e[k]) + fx.mul(g, a[i][k]);
                }
            }
        } else {
            e[i] = a[i][l];
        }
        // A non-zero value records that row i had a reflection; the next loop tests it before d[i]
        // is replaced by the diagonal entry.
        d[i] = h;
    }
    d[0] = 0;
    e[0] = 0;
    // Turns a into the product of the reflections, from the smallest block upwards. The diagonal
    // has to be saved in d first, since a is overwritten with the transformation.
    for (int i = 0; i < n; ++i) {
        const int l = i - 1;
        if (d[i]) {
            for (int j = 0; j <= l; ++j) {
                int64_t g = 0;
                for (int k = 0; k <= l; ++k)
                    g += fx.mul(a[i][k], a[k][j]);
                for (int k = 0; k <= l; ++k)
                    a[k][j] -= fx.mul(g, a[k][i]);
            }
        }
        d[i] = a[i][i];
        a[i][i] = fx.one();
        for (int j = 0; j <= l; ++j)
            a[j][i] = a[i][j] = 0;
    }
    // Implicit QL with shifts (tqli), at most kMaxSweeps per eigenvalue.
    for (int i = 1; i < n; ++i)
        e[i - 1] = e[i];
    // e[m] now couples d[m] and d[m + 1], and the last entry has no partner.
    e[n - 1] = 0;
    int64_t anorm = 0;
    for (int l = 0; l < n; ++l) {
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            int m;
            // Looks for the first negligible coupling from l on. With shift 7 and an anorm of 1280
            // (10.0) the limit is 10 units. If it is found at l itself, d[l] is settled; otherwise
            // rows l to m form the block for this sweep.
            for (m = l; m < n - 1; ++m) {
                anorm = std::max<int64_t>(anorm, std::llabs(d[m]) + std::llabs(e[m]));
                // One unit is the resolution: below 1.0 anorm >> shift is 0.
                if (std::llabs(e[m]) <= std::max<int64_t>(anorm >> shift, 1))
                    break;
            }
            if (m == l)
                break;
            // e[l] has just failed the test for being negligible, so the divisor is not zero. The
            // root is then given the sign of g, so that the two add up instead of cancelling.
            int64_t g = fx.div(d[l + 1] - d[l], 2 * e[l]);
            int64_t r = fx.hypot(g, fx.one());
            g = d[m] - d[l] + fx.div(e[l], g + (g >= 0 ? std::llabs(r) : -std::llabs(r)));
            int64_t s = fx.one(), c = fx.one(), p = 0;
            int i;
            // The rotations run from the bottom of the block up to l, and each one passes its
            // leftover on through g, s, c and p. The order cannot be changed.
            for (i = m - 1; i >= l; --i) {
                const int64_t f = fx.mul(s, e[i]);
                const int64_t b = fx.mul(c, e[i]);
                e[i + 1] = r = fx.hypot(f, g);
                s = fx.div(f, r);
                c = fx.div(g, r);
                g = d[i + 1] - p;
                r = fx.mul(d[i] - g, s) + 2 * fx.mul(c, b);
                p = fx.mul(s, r);
                d[i + 1] = g + p;
                g = fx.mul(c, r) - b;
                // The same rotation is applied to columns i and i + 1, which keeps column k of a
                // matched to d[k].
                for (int k = 0; k < n; ++k) {
                    const int64_t t = a[k][i + 1];
                    a[k][i + 1] = fx.mul(s, a[k][i]) + fx.mul(c, t);
                    a[k][i] = fx.mul(c, a[k][i]) - fx.mul(s, t);
                }
            }
            d[l] -= p;
            e[l] = g;
            e[m] = 0;
        }
    }
    auto swapColumns = [&](int x, int y) {
        std::swap(d[x], d[y]);
        for (int k = 0; k < n; ++k)
            std::swap(a[k][x], a[k][y]);
    };
    // Values and columns are swapped together. Once the smallest is in place, a single comparison
    // orders the other two.
    int smallest = 0;
    for (int k = 1; k < n; ++k) {
        if (d[k] < d[smallest])
            smallest = k;
    }
    if (smallest != 0)
        swapColumns(0, smallest);
    if (d[2] < d[1])
        swapColumns(1, 2);
    for (int i = 0; i < 9; ++i)
        vectors[i] = a[i / 3][i % 3];
    for (int k = 0; k < 3; ++k)
        values[k] = d[k];
}

SfbResult SfbColourAxisPercentile(const SfbCore* core, const SfbBox* box, int32_t* bound, const int32_t axes[9],
    const int32_t mean[3], int k)
{
    if (!core || !box || !bound || !axes || !mean || k < 0 || k > 1 || !core->allocator)
        return SFB_ERR_INVALID_ARGUMENT;
    if (!percentileFormat(core->workImage.format))
        return SFB_ERR_UNSUPPORTED;
    const SfbResult ok = checkBox(core, box);
    if (ok != SFB_OK)
        return ok;
    const int64_t n = int64_t(box->width) * box->height;
    // The size passed to SfbAlloc is a uint32_t, so the bound keeps the byte count from being cut
    // off. Empty boxes, which checkBox accepts, are rejected here.
    if (n < 1 || n > int64_t(UINT32_MAX / sizeof(int32_t)))
        return SFB_ERR_INVALID_ARGUMENT;
    auto* values = static_cast<int32_t*>(SfbAlloc(core->allocator, uint32_t(n * sizeof(int32_t))));
    if (!values)
        return SFB_ERR_OUT_OF_MEMORY;
    // These are shares in 1024ths, as the shift by 10 below shows: 998 is about 97.5 per cent, 947
    // about 92.5 and 922 about 90.
    const int64_t p = core->skinCoverageMode == 0 ? 998 : core->skinCoverageMode == 2 ? 922 : 947;
    const int64_t aY = axes[k], aCb = axes[k + 3], aCr = axes[k + 6];
    int64_t count = 0;
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    walkSamples(core->workImage, *box, [&](const int32_t* y, int c, int32_t cb, int32_t cr) {
        const int64_t dCb = int64_t(cb) * 128 - mean[1], dCr = int64_t(cr) * 128 - mean[2];
        for (int i = 0; i < c; ++i) {
            const int64_t dY = int64_t(y[i]) * 128 - mean[0];
            // The distance from the mean along the axis, at 128 times the sample scale. Taking the
            // magnitude folds both sides of the mean together, so a single bound covers them.
            const int64_t v = std::llabs(((dCr * aCr) >> 7) + ((dCb * aCb) >> 7) + ((dY * aY) >> 7));
            values[count++] = int32_t(v);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    });
    int32_t result = 0;
    if (count > 0 && lo != hi) {
        const int64_t r = hi - lo;
        int64_t bins[101] = {};
        // Rounds 100 * (value - lo) / r to the nearest whole number, so lo falls into bin 0 and hi
        // into bin 100. This is why there are 101 bins.
        for (int64_t i = 0; i < count; ++i)
            ++bins[((((values[i] - lo) * 12800 / r) >> 6) + 1) >> 1];
        const int64_t target = (n * p) >> 10;
        // If the running count never reaches the target, 101 remains and the bound becomes hi.
        int chosen = 101;
        int64_t running = 0;
        for (int b = 0; b <= 100; ++b) {
            running += bins[b];
            if (target == 0 ? bins[b] > 0 : running >= target) {
                chosen = b;
                break;
            }
        }
        // The bound is placed one step below the chosen bin: with lo 0, hi 200 and bin 91, c is 90
        // and the result 180.
        const int64_t c = chosen == 0 ? 0 : chosen - 1;
        result = int32_t(lo + c * r / 100);
    }
    SfbFree(core->allocator, values);
    *bound = result;
    return SFB_OK;
}
