#include "Lut3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Lut1D.h"
#include "RowBands.h"

namespace {

// Entry (r, g, b) of a table as a flat pointer.
inline const float* entry(const float* t, int r, int g, int b)
{
    return t + ((r * kLutMaxSize + g) * kLutMaxSize + b) * 3;
}

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Lattice cell of a position in 0..n-1: lower index and fraction.
inline void cell(float p, int n, int& i, float& f)
{
    i = int(p);
    if (i > n - 2)
        i = n - 2;
    f = p - float(i);
}

void lookupNearest(const float* t, int n, float pr, float pg, float pb, float out[3])
{
    const int r = std::min(n - 1, int(pr + 0.5f));
    const int g = std::min(n - 1, int(pg + 0.5f));
    const int b = std::min(n - 1, int(pb + 0.5f));
    const float* e = entry(t, r, g, b);
    out[0] = e[0];
    out[1] = e[1];
    out[2] = e[2];
}

void lookupTrilinear(const float* t, int n, float pr, float pg, float pb, float out[3])
{
    int r, g, b;
    float fr, fg, fb;
    cell(pr, n, r, fr);
    cell(pg, n, g, fg);
    cell(pb, n, b, fb);
    const float* c000 = entry(t, r, g, b);
    const float* c001 = entry(t, r, g, b + 1);
    const float* c010 = entry(t, r, g + 1, b);
    const float* c011 = entry(t, r, g + 1, b + 1);
    const float* c100 = entry(t, r + 1, g, b);
    const float* c101 = entry(t, r + 1, g, b + 1);
    const float* c110 = entry(t, r + 1, g + 1, b);
    const float* c111 = entry(t, r + 1, g + 1, b + 1);
    for (int k = 0; k < 3; ++k) {
        const float c00 = c000[k] + (c001[k] - c000[k]) * fb;
        const float c01 = c010[k] + (c011[k] - c010[k]) * fb;
        const float c10 = c100[k] + (c101[k] - c100[k]) * fb;
        const float c11 = c110[k] + (c111[k] - c110[k]) * fb;
        const float c0 = c00 + (c01 - c00) * fg;
        const float c1 = c10 + (c11 - c10) * fg;
        out[k] = c0 + (c1 - c0) * fr;
    }
}

// The cell's cube is split along its main diagonal into six tetrahedra; the
// order of the fractions picks the one holding the point.
void lookupTetrahedral(const float* t, int n, float pr, float pg, float pb, float out[3])
{
    int r, g, b;
    float fr, fg, fb;
    cell(pr, n, r, fr);
    cell(pg, n, g, fg);
    cell(pb, n, b, fb);
    const float* c000 = entry(t, r, g, b);
    const float* c111 = entry(t, r + 1, g + 1, b + 1);
    const float *ca, *cb;
    float w0, wa, wb, w1;
    if (fr > fg) {
        if (fg > fb) {
            ca = entry(t, r + 1, g, b);
            cb = entry(t, r + 1, g + 1, b);
            w0 = 1 - fr, wa = fr - fg, wb = fg - fb, w1 = fb;
        } else if (fr > fb) {
            ca = entry(t, r + 1, g, b);
            cb = entry(t, r + 1, g, b + 1);
            w0 = 1 - fr, wa = fr - fb, wb = fb - fg, w1 = fg;
        } else {
            ca = entry(t, r, g, b + 1);
            cb = entry(t, r + 1, g, b + 1);
            w0 = 1 - fb, wa = fb - fr, wb = fr - fg, w1 = fg;
        }
    } else {
        if (fb > fg) {
            ca = entry(t, r, g, b + 1);
            cb = entry(t, r, g + 1, b + 1);
            w0 = 1 - fb, wa = fb - fg, wb = fg - fr, w1 = fr;
        } else if (fb > fr) {
            ca = entry(t, r, g + 1, b);
            cb = entry(t, r, g + 1, b + 1);
            w0 = 1 - fg, wa = fg - fb, wb = fb - fr, w1 = fr;
        } else {
            ca = entry(t, r, g + 1, b);
            cb = entry(t, r + 1, g + 1, b);
            w0 = 1 - fg, wa = fg - fr, wb = fr - fb, w1 = fb;
        }
    }
    for (int k = 0; k < 3; ++k)
        out[k] = w0 * c000[k] + wa * ca[k] + wb * cb[k] + w1 * c111[k];
}

typedef void (*LookupFn)(const float*, int, float, float, float, float*);

LookupFn lookupFor(int interpolation)
{
    switch (interpolation) {
    case LUT_INTERP_NEAREST:
        return lookupNearest;
    case LUT_INTERP_TRILINEAR:
        return lookupTrilinear;
    default:
        return lookupTetrahedral;
    }
}

// Looks the table up at a colour in 0..1 units (clamped onto the lattice).
inline void lookupAt(LookupFn fn, const float* t, int n, const float v[3], float out[3])
{
    const float s = float(n - 1);
    fn(t, n, clamp01(v[0]) * s, clamp01(v[1]) * s, clamp01(v[2]) * s, out);
}

// Blends the table's answer v for input x by the strength: below 100 toward
// x, above 100 further along the table.
// v2 is the table's answer for v, used above 100.
inline double blendByStrength(double x, const float v[3], const float v2[3], int k, int strength)
{
    if (strength < 100)
        return x + (double(v[k]) - x) * strength / 100.0;
    if (strength == 100)
        return v[k];
    return double(v[k]) + (double(v2[k]) - double(v[k])) * (strength - 100) / 100.0;
}

template <typename Sample>
void applyRows(const LutContext* ctx, uint8_t* pixels, int stride, int width, int firstRow, int endRow, bool bgr,
    int step, LookupFn fn, int strength)
{
    constexpr double kMax = sizeof(Sample) == 1 ? 255.0 : 65535.0;
    constexpr float kInvMax = float(1.0 / kMax);
    const float* t = &ctx->table[0][0][0][0];
    const int n = ctx->size;
    const float scale = float(n - 1) * kInvMax;
    const int ir = bgr ? 2 : 0;
    const int ib = bgr ? 0 : 2;
    for (int y = firstRow; y < endRow; ++y) {
        auto* p = reinterpret_cast<Sample*>(pixels + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x, p += step) {
            const Sample in[3] = { p[ir], p[1], p[ib] };
            float v[3];
            fn(t, n, float(in[0]) * scale, float(in[1]) * scale, float(in[2]) * scale, v);
            float v2[3] = { 0, 0, 0 };
            if (strength > 100)
                lookupAt(fn, t, n, v, v2);
            Sample out[3];
            for (int k = 0; k < 3; ++k) {
                const double o = strength == 100 ? double(v[k])
                                                 : blendByStrength(double(in[k]) / kMax, v, v2, k, strength);
                const double s = o * kMax + 0.5;
                out[k] = Sample(s <= 0.0 ? 0.0 : (s >= kMax ? kMax : s));
            }
            p[ir] = out[0];
            p[1] = out[1];
            p[ib] = out[2];
        }
    }
}

} // namespace

LutContext* createLutContext(const LutContext* source)
{
    auto* ctx = static_cast<LutContext*>(std::calloc(1, sizeof(LutContext)));
    if (!ctx)
        return nullptr;
    ctx->path = static_cast<char*>(std::calloc(1, kLutPathCapacity));
    if (!ctx->path) {
        std::free(ctx);
        return nullptr;
    }
    if (source) {
        ctx->size = source->size;
        std::memcpy(ctx->table, source->table, sizeof(ctx->table));
    }
    return ctx;
}

void deleteLutContext(LutContext* context)
{
    if (!context)
        return;
    std::free(context->path);
    std::free(context);
}

bool setLutContextPath(LutContext* context, const char* path)
{
    if (!context || !path)
        return false;
    const size_t len = std::strlen(path);
    if (len >= size_t(kLutPathCapacity))
        return false;
    std::memset(context->path, 0, kLutPathCapacity);
    std::memcpy(context->path, path, len);
    return true;
}

void setLutContextIdentity(LutContext* context, int size)
{
    if (!context || size < 2 || size > kLutMaxSize)
        return;
    context->size = size;
    const float d = float(size - 1);
    for (int r = 0; r < size; ++r)
        for (int g = 0; g < size; ++g)
            for (int b = 0; b < size; ++b) {
                float* e = context->table[r][g][b];
                e[0] = float(r) / d;
                e[1] = float(g) / d;
                e[2] = float(b) / d;
            }
}

void apply_lut_vxm(const LutContext* context, uint8_t* pixels, int stride, int width, int height, bool is16Bit,
    bool bgr, bool hasAlpha, int interpolation, int strength)
{
    if (!context || !pixels || strength < 1 || context->size < 2 || width <= 0 || height <= 0)
        return;
    strength = std::min(strength, 200);
    const int step = hasAlpha ? 4 : 3;
    const LookupFn fn = lookupFor(interpolation);
    const int threads = pixelThreadCount((long long)width * height);
    forEachRowBand(height, threads, [&](int first, int end) {
        if (is16Bit)
            applyRows<uint16_t>(context, pixels, stride, width, first, end, bgr, step, fn, strength);
        else
            applyRows<uint8_t>(context, pixels, stride, width, first, end, bgr, step, fn, strength);
    });
}

int combineWithLutContext(LutContext* destination, const LutContext* source, int strength)
{
    if (!source || strength <= 0)
        return 1;
    if (!destination || source->size < 2 || source->size > kLutMaxSize)
        return 0;
    if (destination->size != 0 && destination->size != source->size)
        return 0;
    const int n = source->size;
    if (destination->size == 0)
        setLutContextIdentity(destination, n);
    const float* t = &source->table[0][0][0][0];
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                float* e = destination->table[r][g][b];
                float v[3], v2[3] = { 0, 0, 0 };
                lookupAt(lookupTetrahedral, t, n, e, v);
                if (strength > 100)
                    lookupAt(lookupTetrahedral, t, n, v, v2);
                for (int k = 0; k < 3; ++k)
                    e[k] = float(blendByStrength(double(e[k]), v, v2, k, strength));
            }
    return 1;
}

void modifyLutContext(LutContext* context, const uint8_t* curve, int saturation)
{
    if (!context)
        return;
    const int n = std::min(context->size, kLutMaxSize);
    const float gain = 1.0f + float(saturation) / 100.0f;
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                float* e = context->table[r][g][b];
                if (curve) {
                    for (int k = 0; k < 3; ++k) {
                        const int i = std::min(255, std::max(0, int(e[k] * 255.0f)));
                        e[k] = std::min(1.0f, float(curve[i]) / 255.0f);
                    }
                }
                if (saturation != 0) {
                    const float R = e[0], G = e[1], B = e[2];
                    const float yOff = 0.257f * R + 0.504f * G + 0.098f * B + 0.063f;
                    const float cbOff = -0.148f * R - 0.291f * G + 0.439f * B + 0.502f;
                    const float crOff = 0.439f * R - 0.368f * G - 0.071f * B + 0.502f;
                    const float Y = 1.164f * (yOff - 0.063f);
                    const float Cb = (cbOff - 0.502f) * gain;
                    const float Cr = (crOff - 0.502f) * gain;
                    e[0] = clamp01(Y + 1.596f * Cr);
                    e[1] = clamp01(Y - 0.392f * Cb - 0.813f * Cr);
                    e[2] = clamp01(Y + 2.017f * Cb);
                }
            }
}

bool CombineLuts(void* destination, void* source, int strength)
{
    return combineWithLutContext(static_cast<LutContext*>(destination), static_cast<const LutContext*>(source),
               strength)
        == 1;
}

bool DoLUT(void* context, const VexmoorImageTransfer* image, bool bgr, int strength)
{
    if (image) {
        const bool is16 = image->depth != 0;
        const int bpc = is16 ? 2 : 1;
        apply_lut_vxm(static_cast<const LutContext*>(context), image->data, image->stride, image->width,
            image->height, is16, bgr, image->bytesPerPixel / bpc > 3, LUT_INTERP_TETRAHEDRAL, strength);
    }
    return true;
}

void applyContrastSaturationToLutContext(void* context, int contrast, int saturation)
{
    if (contrast == 0 && saturation == 0)
        return;
    uint8_t* curve = contrast != 0 ? alloc1DLut8(LUT_CONTRAST, contrast, 0) : nullptr;
    modifyLutContext(static_cast<LutContext*>(context), curve, saturation);
    std::free(curve);
}
