/*
 * Fixed-point curve helpers and the derivation of extra landmark points. SfbSplineSetup prepares
 * second derivatives that SfbSplineEvaluate needs, so it must run first on the same xs, ys and n.
 * SfbSampleCurve spaces points along a curve through four control points, and
 * SfbDeriveContourPoints builds two groups of points from four existing landmarks. The spline and
 * sampling functions take scratch memory from the core's allocator and free it before returning.
 */
#include "SfbCurves.h"

#include <algorithm>

#include "SfbEngine.h"
#include "SfbFaceAngle.h"

namespace {

constexpr int64_t kY2Min = -7208;
constexpr int64_t kY2Max = 7209;

int64_t clampY2(int64_t v) { return std::min(kY2Max, std::max(kY2Min, v)); }

// Clears the low 16 bits, rounding toward minus infinity.
int64_t floor16(int64_t v) { return v & ~int64_t(0xffff); }

} // namespace

// Solves the tridiagonal system of a cubic spline in 16.16, with zero curvature at the first point
// and zero slope at the last. Arrays are 1-based, so each needs n + 1 elements and element 0 is
// unused. The xs must rise strictly, because their differences are divisors.
SfbResult SfbSplineSetup(SfbCore* core, const int64_t* xs, const int64_t* ys, int32_t n, int64_t* y2)
{
    if (!core || !core->allocator || !xs || !ys || !y2 || n < 2)
        return SFB_ERR_INVALID_ARGUMENT;
    auto* u = static_cast<int64_t*>(SfbAlloc(core->allocator, uint32_t(n + 1) * sizeof(int64_t)));
    if (!u)
        return SFB_ERR_OUT_OF_MEMORY;
    y2[1] = 0;
    u[1] = 0;
    // Forward sweep: y2[i] holds an elimination factor for now and u[i] the reduced right side.
    // 131072 is 2.0, which keeps p well above zero. With even spacing sig is 32768, and the first
    // factor, -16384, is clamped to -7208.
    for (int32_t i = 2; i <= n - 1; ++i) {
        const int64_t sig = (xs[i] - xs[i - 1]) * 65536 / (xs[i + 1] - xs[i - 1]);
        const int64_t p = ((y2[i - 1] * sig) >> 16) + 131072;
        y2[i] = clampY2((sig * 65536 - (int64_t(1) << 32)) / p);
        const int64_t d = (ys[i + 1] - ys[i]) * 65536 / (xs[i + 1] - xs[i])
            - (ys[i] - ys[i - 1]) * 65536 / (xs[i] - xs[i - 1]);
        u[i] = ((6 * d / (xs[i + 1] - xs[i - 1]) - ((u[i - 1] * sig) >> 16)) * 65536) / p;
    }
    const int64_t h = xs[n] - xs[n - 1];
    const int64_t q = 196608 / h;
    const int64_t slope = (ys[n] - ys[n - 1]) * 65536 / h;
    const int64_t top = floor16(-(q * slope + floor16(u[n - 1] * 32768)));
    y2[n] = clampY2(top / ((y2[n - 1] >> 1) + 65536));
    // Back substitution needs y2[k + 1] in final form, hence the downward order; it replaces the
    // factors with the second derivatives.
    for (int32_t k = n - 1; k >= 1; --k)
        y2[k] = clampY2(u[k] + ((y2[k] * y2[k + 1]) >> 16));
    SfbFree(core->allocator, u);
    return SFB_OK;
}

// Bad arguments give 0, which cannot be told from a real result of 0.
int32_t SfbSplineEvaluate(const int64_t* xs, const int64_t* ys, const int64_t* y2, int32_t n, int64_t x)
{
    if (!xs || !ys || !y2 || n < 2)
        return 0;
    int32_t klo = 1, khi = n;
    // Bisection narrows to neighbouring points around x. An x outside the range ends in the first
    // or last interval, whose cubic is extended.
    if (n >= 3) {
        while (khi - klo > 1) {
            const int32_t k = (khi + klo) >> 1;
            if (xs[k] > x)
                khi = k;
            else
                klo = k;
        }
    }
    const int64_t h = xs[khi] - xs[klo];
    if (h == 0)
        return int32_t(ys[klo]);
    // A and B are the 16.16 weights of the two ends. At a knot one is 65536 and the other 0, so
    // the cubic terms vanish and the stored y comes back exactly.
    const int64_t A = (xs[khi] - x) * 65536 / h;
    const int64_t B = (x - xs[klo]) * 65536 / h;
    const int64_t A3 = (((A * A) >> 16) * A) >> 16;
    const int64_t B3 = (((B * B) >> 16) * B) >> 16;
    const int64_t P = floor16((A3 - A) * y2[klo]);
    const int64_t Q = floor16((B3 - B) * y2[khi] + P);
    // 393216 is 6 * 65536: it applies the spline's division by 6 and brings the product back to
    // 16.16.
    const int64_t T = Q / 393216;
    return int32_t(SfbRoundShift64(ys[klo] * A + ys[khi] * B + h * h * T, 16));
}

void SfbPointAngle(SfbPoint p1, SfbPoint p2, int32_t* out)
{
    if (!out)
        return;
    *out = SfbDirectionOfDelta(int64_t(p1.x) - p2.x, int64_t(p1.y) - p2.y);
}

// Writes n points strictly between the end controls, evenly spaced by chord length. If all
// controls coincide or the allocation fails, out is left unwritten.
void SfbSampleCurve(SfbCore* core, const SfbPoint control[4], SfbPoint* out, int32_t n)
{
    if (!core || !core->allocator || !control || !out)
        return;
    int64_t L[4] = { 0, 0, 0, 0 };
    for (int s = 1; s <= 3; ++s) {
        const int64_t dx = int64_t(control[s].x) - control[s - 1].x;
        const int64_t dy = int64_t(control[s].y) - control[s - 1].y;
        // The shift by 20 under the root gives lengths with 10 fractional bits.
        L[s] = SfbIsqrt64((dx * dx + dy * dy) << 20);
    }
    auto* Q = static_cast<SfbPoint*>(SfbAlloc(core->allocator, 6 * sizeof(SfbPoint)));
    if (!Q)
        return;
    // The end points are doubled so that the first and last segments also have an outer neighbour.
    Q[0] = control[0];
    Q[1] = control[0];
    Q[2] = control[1];
    Q[3] = control[2];
    Q[4] = control[3];
    Q[5] = control[3];
    if (n >= 1) {
        const int64_t step = (L[1] + L[2] + L[3]) / (int64_t(n) + 1);
        int32_t j = 0;
        int64_t pos = step;
        for (int s = 1; s <= 3 && j < n; ++s) {
            // What is left of pos carries into the next segment, and a zero-length segment is
            // skipped before it could divide. With chords of 100, 200 and 300 and n = 5, the step
            // is 100 units and the first point lands exactly on control[1].
            while (j < n && pos < L[s]) {
                const int64_t t = pos * 1024 / L[s];
                const int64_t t2 = (t * t) >> 10;
                const int64_t t3 = (t2 * t) >> 10;
                // Catmull-Rom weights, doubled to stay whole; they add up to 2048, which the shift
                // by 11 removes.
                const int64_t a = 2 * t2 - t3 - t;
                const int64_t b = 3 * t3 - 5 * t2 + 2048;
                const int64_t c = t + 4 * t2 - 3 * t3;
                const int64_t d = t3 - t2;
                const int64_t x = a * Q[s - 1].x + b * Q[s].x + c * Q[s + 1].x + d * Q[s + 2].x;
                const int64_t y = a * Q[s - 1].y + b * Q[s].y + c * Q[s + 1].y + d * Q[s + 2].y;
                out[j] = SfbPoint{ int32_t(SfbRoundShift64(x, 11)), int32_t(SfbRoundShift64(y, 11)) };
                ++j;
                pos += step;
            }
            pos -= L[s];
        }
    }
    SfbFree(core->allocator, Q);
}

namespace {

struct Rotation {
    int64_t C;
    int64_t S;
    // Moves p by u and v along axes turned by the 16.16 cosine C and sine S; with C = 65536 and S
    // = 0 it adds (u, v) unchanged.
    SfbPoint offset(SfbPoint p, int64_t u, int64_t v) const
    {
        return SfbPoint{ int32_t(p.x + SfbRoundShift64(u * C, 16) + SfbRoundShift64(v * S, 16)),
            int32_t(p.y + SfbRoundShift64(v * C, 16) - SfbRoundShift64(u * S, 16)) };
    }
};

SfbPoint point(const int32_t* lm, int i) { return SfbPoint{ lm[2 * i], lm[2 * i + 1] }; }

void setPoint(int32_t* lm, int i, SfbPoint p)
{
    lm[2 * i] = p.x;
    lm[2 * i + 1] = p.y;
}

// Points first + 1 .. first + 6 at the sevenths between first and last.
void interpolate(int32_t* lm, int first, int last)
{
    const SfbPoint P = point(lm, first);
    const SfbPoint E = point(lm, last);
    for (int i = 0; i < 6; ++i) {
        // 9362 is about 65536 / 7, and the two weights add up to 65536 for every i, so equal end
        // points reproduce themselves.
        const int64_t wp = 56174 - 9362 * i;
        const int64_t we = 9362 * (i + 1);
        setPoint(lm, first + 1 + i,
            SfbPoint{ int32_t(SfbRoundShift64(P.x * wp + E.x * we, 16)),
                int32_t(SfbRoundShift64(P.y * wp + E.y * we, 16)) });
    }
}

int64_t distance(SfbPoint a, SfbPoint b)
{
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return int64_t(SfbIsqrt32(uint32_t(std::min<int64_t>(dx * dx + dy * dy, UINT32_MAX))));
}

} // namespace

// Reads points 12, 15, 18 and 21 and writes 112..128 and 162..178, so the array must hold at least
// 179 x, y pairs.
void SfbDeriveContourPoints(int32_t* landmarks)
{
    if (!landmarks)
        return;
    const SfbPoint p12 = point(landmarks, 12), p15 = point(landmarks, 15);
    const SfbPoint p18 = point(landmarks, 18), p21 = point(landmarks, 21);
    int32_t a = 0;
    SfbPointAngle(p15, p12, &a);
    const int i = SfbAngleIndex(a);
    const Rotation rot{ SfbCos16[i], SfbSin16[i] };

    const int64_t l = distance(p15, p12);
    // Offsets scale with the distance between the points: for l = 100 they are -23, -58 and 35.
    // Division truncates toward zero.
    const int64_t m = -23 * l / 100, r = -58 * l / 100, q = 35 * l / 100;
    setPoint(landmarks, 112, rot.offset(p15, m, r));
    setPoint(landmarks, 119, rot.offset(p12, 0, r));
    interpolate(landmarks, 112, 119);
    setPoint(landmarks, 120, rot.offset(p15, m, 0));
    setPoint(landmarks, 121, rot.offset(p15, m, q));
    setPoint(landmarks, 128, rot.offset(p12, 0, q));
    interpolate(landmarks, 121, 128);

    // The second group reuses the rotation taken from points 12 and 15, but its own length. Its
    // sideways offset is positive, mirroring the negative one of the first group.
    const int64_t L = distance(p18, p21);
    const int64_t G = -58 * L / 100, I = 23 * L / 100, Q35 = 35 * L / 100;
    const SfbPoint beside = rot.offset(p21, I, 0);
    setPoint(landmarks, 162, rot.offset(p18, 0, G));
    setPoint(landmarks, 169, rot.offset(beside, 0, G));
    interpolate(landmarks, 162, 169);
    setPoint(landmarks, 170, beside);
    setPoint(landmarks, 171, rot.offset(p18, 0, Q35));
    setPoint(landmarks, 178, rot.offset(beside, 0, Q35));
    interpolate(landmarks, 171, 178);
}
