#include "SfbSkinBlendKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

const int32_t kSpanReciprocal[20] = { 1024, 512, 341, 256, 204, 170, 146, 128, 113, 102, 93, 85, 78, 73, 68, 64, 60,
    56, 53, 51 };

enum Variant { kLast, kThreshold, kLevel3 };

// Samples gathered for one contiguous stretch of a row before they are
// blended: weight (plain: the effective weight), target, comparison
// target, the block's two floors and whether the sample was interpolated.
constexpr int kChunk = 256;
struct Pending {
    int32_t w[kChunk];
    int32_t m[kChunk];
    int32_t mc[kChunk];
    int32_t a[kChunk];
    int32_t b[kChunk];
    int32_t interp[kChunk];
    int count = 0;
    int32_t start = 0; // first sample's index in the band row
};

inline int32_t roundShift7(int32_t v)
{
    return (((v + (v >> 31)) >> 6) + 1) >> 1;
}

// One sample of the tone blend.
inline int32_t toneSample(int32_t p, int32_t w, int32_t m, int32_t mc, int32_t a, int32_t b, int32_t interp, int32_t hi)
{
    int32_t j;
    if (b < p && p < mc)
        j = p < a ? w - 26 : p < hi ? w - 13 : w;
    else
        j = w >= 76 ? 38 : w - 38;
    if (interp && j >= 125)
        return m;
    if (j <= 0)
        return p;
    return p + roundShift7(j * (m - p));
}

// One sample of the plain blend (the 125 rule is already in w).
inline int32_t plainSample(int32_t p, int32_t w, int32_t m)
{
    return w <= 0 ? p : p + roundShift7(w * (m - p));
}

#if defined(__GNUC__)
typedef int32_t V16 __attribute__((vector_size(64)));
typedef uint8_t B16 __attribute__((vector_size(16)));

#define SFB_LOAD16(v, p) std::memcpy(&(v), (p), sizeof(V16))
#define SFB_ROUND7(v) ((((v) + ((v) >> 31)) >> 6) + 1) >> 1
#endif

template <bool Packed, bool Tone>
void flush(Pending& q, uint8_t* row, int32_t hi)
{
    const int step = Packed ? 2 : 1;
    uint8_t* p = row + std::ptrdiff_t(q.start) * step;
    int k = 0;
#if defined(__GNUC__)
    if (!Packed) {
        // Sixteen samples per step, the same integer results as the scalar
        // forms below.
        for (; k + 16 <= q.count; k += 16) {
            B16 bytes;
            std::memcpy(&bytes, p + k, 16);
            const V16 pv = __builtin_convertvector(bytes, V16);
            V16 w, m;
            SFB_LOAD16(w, q.w + k);
            SFB_LOAD16(m, q.m + k);
            V16 out;
            if (Tone) {
                V16 mc, a, b, in;
                SFB_LOAD16(mc, q.mc + k);
                SFB_LOAD16(a, q.a + k);
                SFB_LOAD16(b, q.b + k);
                SFB_LOAD16(in, q.interp + k);
                const V16 hiV = V16{} + hi;
                const V16 j1 = pv < a ? w - 26 : (pv < hiV ? w - 13 : w);
                const V16 j2 = w >= 76 ? V16{} + 38 : w - 38;
                const V16 j = (b < pv) & (pv < mc) ? j1 : j2;
                const V16 step = j * (m - pv);
                const V16 moved = pv + (SFB_ROUND7(step));
                out = (in != 0) & (j >= 125) ? m : (j <= 0 ? pv : moved);
            } else {
                const V16 step = w * (m - pv);
                const V16 moved = pv + (SFB_ROUND7(step));
                out = w <= 0 ? pv : moved;
            }
            const B16 o = __builtin_convertvector(out, B16);
            std::memcpy(p + k, &o, 16);
        }
    }
#endif
    for (; k < q.count; ++k) {
        uint8_t& s = p[std::ptrdiff_t(k) * step];
        s = uint8_t(Tone ? toneSample(s, q.w[k], q.m[k], q.mc[k], q.a[k], q.b[k], q.interp[k], hi)
                         : plainSample(s, q.w[k], q.m[k]));
    }
    q.start += q.count;
    q.count = 0;
}

// Constants of one block for the whole band.
struct Block {
    int32_t x; // first sample in the band row
    int32_t span;
    int32_t interp; // 0 flat, 1 target (and for InterpW the weight) enlarged
    int32_t w00, m00, a, b;
    int32_t wDown, wAcross, wCross; // weight: row step x Rr, column step x Rc, cross term
    int32_t mDown, mAcross, mCross;
};

template <bool Packed, bool Tone, Variant V>
void blendBody(const uint8_t* w0, const uint8_t* m0, uint8_t* image, int32_t n, int32_t R, const int32_t* spans,
    int32_t imageStride, int32_t mapStride, int32_t hi, int32_t threshold, const SfbSkinToneFloors* tones)
{
    if (!w0 || !m0 || !image || !spans || n < 1 || R < 1)
        return;
    if (Tone && !tones)
        return;
    const int32_t rr = SfbSpanReciprocal(R);
    const uint8_t* w1 = w0 + mapStride;
    const uint8_t* m1 = m0 + mapStride;
    constexpr int kGroup = 64;
    Block blocks[kGroup];
    Pending q;
    int32_t x = 0;
    for (int32_t g = 0; g < n; g += kGroup) {
        const int32_t count = std::min<int32_t>(kGroup, n - g);
        for (int32_t k = 0; k < count; ++k) {
            const int32_t i = g + k;
            Block& bl = blocks[k];
            bl.x = x;
            bl.span = std::max<int32_t>(spans[i], 0);
            x += bl.span;
            bl.w00 = w0[i];
            bl.m00 = m0[i];
            bl.interp = 0;
            if (bl.w00 == 0 || bl.span == 0)
                continue;
            if (Tone) {
                bl.a = tones->floorA[bl.m00];
                bl.b = tones->floorB[bl.m00];
            }
            if (V == kLast || i == n - 1)
                continue;
            if (V == kLevel3 ? bl.w00 < 46 : bl.w00 <= threshold)
                continue;
            bl.interp = 1;
            const int32_t rc = SfbSpanReciprocal(bl.span);
            const int32_t w01 = w0[i + 1], w10 = w1[i], w11 = w1[i + 1];
            const int32_t m01 = m0[i + 1], m10 = m1[i], m11 = m1[i + 1];
            bl.wDown = (w10 - bl.w00) * rr;
            bl.wAcross = (w01 - bl.w00) * rc;
            bl.wCross = (rr * rc * (bl.w00 + w11 - w10 - w01)) >> 10;
            bl.mDown = (m10 - bl.m00) * rr;
            bl.mAcross = (m01 - bl.m00) * rc;
            bl.mCross = (rr * rc * (bl.m00 + m11 - m10 - m01)) >> 10;
        }
        // The weight is enlarged at level 3, and by the plain threshold bodies.
        constexpr bool kInterpWeight = V == kLevel3 || !Tone;
        for (int32_t r = 0; r < R; ++r) {
            uint8_t* row = image + std::ptrdiff_t(r) * imageStride;
            q.count = 0;
            q.start = blocks[0].x;
            for (int32_t k = 0; k < count; ++k) {
                const Block& bl = blocks[k];
                if (bl.w00 == 0 || bl.span == 0) {
                    flush<Packed, Tone>(q, row, hi);
                    q.start = bl.x + bl.span;
                    continue;
                }
                if (!bl.interp) {
                    for (int32_t c = 0; c < bl.span; ++c) {
                        q.w[q.count] = bl.w00;
                        q.m[q.count] = bl.m00;
                        if (Tone) {
                            q.mc[q.count] = bl.m00;
                            q.a[q.count] = bl.a;
                            q.b[q.count] = bl.b;
                            q.interp[q.count] = 0;
                        }
                        if (++q.count == kChunk)
                            flush<Packed, Tone>(q, row, hi);
                    }
                    continue;
                }
                int32_t wv = 1024 * bl.w00 + r * bl.wDown;
                const int32_t wStep = bl.wAcross + r * bl.wCross;
                int32_t mv = 1024 * bl.m00 + r * bl.mDown;
                const int32_t mStep = bl.mAcross + r * bl.mCross;
                const int32_t mc = mv >> 10;
                for (int32_t c = 0; c < bl.span; ++c) {
                    int32_t w = bl.w00;
                    if (kInterpWeight) {
                        w = wv >> 10;
                        if (!Tone && wv >= 128000)
                            w = 128;
                    }
                    q.w[q.count] = w;
                    q.m[q.count] = mv >> 10;
                    if (Tone) {
                        q.mc[q.count] = mc;
                        q.a[q.count] = bl.a;
                        q.b[q.count] = bl.b;
                        q.interp[q.count] = 1;
                    }
                    wv += wStep;
                    mv += mStep;
                    if (++q.count == kChunk)
                        flush<Packed, Tone>(q, row, hi);
                }
            }
            flush<Packed, Tone>(q, row, hi);
        }
        image += std::ptrdiff_t(x - blocks[0].x) * (Packed ? 2 : 1);
        x = 0; // the next group's positions start at the advanced pointer
    }
}

} // namespace

int32_t SfbSpanReciprocal(int32_t span)
{
    if (span < 0)
        return 0;
    return span < 20 ? kSpanReciprocal[span] : 1024 / (span + 1);
}

void SfbSkinBlendTonePackedThreshold(const uint8_t* w, const uint8_t* m, uint8_t* image, int32_t n, int32_t R,
    const int32_t* spans, int32_t imageStride, int32_t mapStride, int32_t hiAndThreshold, const SfbSkinToneFloors* t)
{
    blendBody<true, true, kThreshold>(w, m, image, n, R, spans, imageStride, mapStride, int16_t(hiAndThreshold & 0xFFFF),
        hiAndThreshold >> 16, t);
}

void SfbSkinBlendPlainPackedThreshold(const uint8_t* w, const uint8_t* m, uint8_t* image, int32_t n, int32_t R,
    const int32_t* spans, int32_t imageStride, int32_t mapStride, int32_t threshold, const SfbSkinToneFloors* t)
{
    blendBody<true, false, kThreshold>(w, m, image, n, R, spans, imageStride, mapStride, 0, threshold, t);
}

void SfbSkinBlendTonePlaneThreshold(const uint8_t* w, const uint8_t* m, uint8_t* image, int32_t n, int32_t R,
    const int32_t* spans, int32_t imageStride, int32_t mapStride, int32_t hiAndThreshold, const SfbSkinToneFloors* t)
{
    blendBody<false, true, kThreshold>(w, m, image, n, R, spans, imageStride, mapStride, int16_t(hiAndThreshold & 0xFFFF),
        hiAndThreshold >> 16, t);
}

void SfbSkinBlendPlainPlaneThreshold(const uint8_t* w, const uint8_t* m, uint8_t* image, int32_t n, int32_t R,
    const int32_t* spans, int32_t imageStride, int32_t mapStride, int32_t threshold, const SfbSkinToneFloors* t)
{
    blendBody<false, false, kThreshold>(w, m, image, n, R, spans, imageStride, mapStride, 0, threshold, t);
}

namespace {
int32_t packHi(int32_t hi, int32_t threshold)
{
    return int32_t(uint32_t(threshold) << 16) | (hi & 0xFFFF);
}
} // namespace

#define SFB_KERNEL_ARGS                                                                                        \
    const uint8_t *w, const uint8_t *m, uint8_t *image, int32_t n, int32_t R, const int32_t *spans,            \
        int32_t imageStride, int32_t mapStride, int32_t hi, const SfbSkinToneFloors *t

void SfbSkinBlendTonePackedL1(SFB_KERNEL_ARGS)
{
    SfbSkinBlendTonePackedThreshold(w, m, image, n, R, spans, imageStride, mapStride, packHi(hi, 64), t);
}
void SfbSkinBlendTonePackedL2(SFB_KERNEL_ARGS)
{
    SfbSkinBlendTonePackedThreshold(w, m, image, n, R, spans, imageStride, mapStride, packHi(hi, 45), t);
}
void SfbSkinBlendTonePackedL3(SFB_KERNEL_ARGS)
{
    blendBody<true, true, kLevel3>(w, m, image, n, R, spans, imageStride, mapStride, hi, 0, t);
}
void SfbSkinBlendTonePackedLast(SFB_KERNEL_ARGS)
{
    blendBody<true, true, kLast>(w, m, image, n, R, spans, imageStride, mapStride, hi, 0, t);
}
void SfbSkinBlendPlainPackedL1(SFB_KERNEL_ARGS)
{
    (void)hi;
    SfbSkinBlendPlainPackedThreshold(w, m, image, n, R, spans, imageStride, mapStride, 64, t);
}
void SfbSkinBlendPlainPackedL2(SFB_KERNEL_ARGS)
{
    (void)hi;
    SfbSkinBlendPlainPackedThreshold(w, m, image, n, R, spans, imageStride, mapStride, 45, t);
}
void SfbSkinBlendPlainPackedL3(SFB_KERNEL_ARGS)
{
    blendBody<true, false, kLevel3>(w, m, image, n, R, spans, imageStride, mapStride, hi, 0, t);
}
void SfbSkinBlendPlainPackedLast(SFB_KERNEL_ARGS)
{
    blendBody<true, false, kLast>(w, m, image, n, R, spans, imageStride, mapStride, hi, 0, t);
}
void SfbSkinBlendTonePlaneL1(SFB_KERNEL_ARGS)
{
    SfbSkinBlendTonePlaneThreshold(w, m, image, n, R, spans, imageStride, mapStride, packHi(hi, 64), t);
}
void SfbSkinBlendTonePlaneL2(SFB_KERNEL_ARGS)
{
    SfbSkinBlendTonePlaneThreshold(w, m, image, n, R, spans, imageStride, mapStride, packHi(hi, 45), t);
}
void SfbSkinBlendTonePlaneL3(SFB_KERNEL_ARGS)
{
    blendBody<false, true, kLevel3>(w, m, image, n, R, spans, imageStride, mapStride, hi, 0, t);
}
void SfbSkinBlendTonePlaneLast(SFB_KERNEL_ARGS)
{
    blendBody<false, true, kLast>(w, m, image, n, R, spans, imageStride, mapStride, hi, 0, t);
}
void SfbSkinBlendPlainPlaneL1(SFB_KERNEL_ARGS)
{
    (void)hi;
    SfbSkinBlendPlainPlaneThreshold(w, m, image, n, R, spans, imageStride, mapStride, 64, t);
}
void SfbSkinBlendPlainPlaneL2(SFB_KERNEL_ARGS)
{
    (void)hi;
    SfbSkinBlendPlainPlaneThreshold(w, m, image, n, R, spans, imageStride, mapStride, 45, t);
}
void SfbSkinBlendPlainPlaneL3(SFB_KERNEL_ARGS)
{
    blendBody<false, false, kLevel3>(w, m, image, n, R, spans, imageStride, mapStride, hi, 0, t);
}
void SfbSkinBlendPlainPlaneLast(SFB_KERNEL_ARGS)
{
    blendBody<false, false, kLast>(w, m, image, n, R, spans, imageStride, mapStride, hi, 0, t);
}
