/*
 * Recolours a YUV image in place by splitting its rows into bands and running them on a thread
 * pool. SfbCoreApplyColourEffect checks the request, prepares the image, picks the planar or the
 * packed band function by format and queues one task record per band. The record carries the curve
 * and map pointers that SfbColourEffectSetCurves looked up, and a non-null mapU is what switches
 * the pixel code from curves to the chroma remap. Bands share the image but write separate rows,
 * so they need no locking; the pool must have finished before the chroma order of a VU image is
 * restored.
 */
#include "SfbColourEffects.h"

#include <cstddef>

#include "SfbCore.h"
#include "SfbThreads.h"

namespace {

// Indices into SfbEffectCurves, not curve values. Effect 5, for example, bends U and V with curve
// 6 and then red, green and blue with curves 7, 8 and 9.
struct CurveSet {
    uint8_t y, u, v, red, green, blue;
};

// Per effect: the curves of Y, U, V, red, green and blue.
constexpr CurveSet kEffectCurves[kSfbColourEffectCount] = {
    { 0, 0, 0, 0, 0, 0 },
    { 0, 0, 0, 0, 0, 0 },
    { 0, 0, 0, 1, 2, 3 },
    { 0, 4, 5, 0, 0, 0 },
    { 0, 6, 6, 0, 0, 0 },
    { 0, 6, 6, 7, 8, 9 },
    { 0, 10, 11, 0, 0, 0 },
    { 0, 0, 0, 12, 13, 14 },
    { 0, 15, 15, 16, 17, 18 },
    { 0, 19, 19, 20, 21, 22 },
    { 0, 0, 0, 23, 24, 25 },
    { 0, 0, 0, 0, 0, 0 },
};

// Turns a value with 16 fraction bits into the nearest integer, halves away from zero: 32768 (0.5)
// gives 1 and -32768 gives -1. The extra -1 for negative input makes the two signs symmetric.
inline int32_t rnd(int32_t x) { return (((x + (x < 0 ? -1 : 0)) >> 15) + 1) >> 1; }
inline uint8_t clamp8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

struct Pixel {
    uint8_t y, u, v;
};

// The Y, U and V curves act before the conversion and the red, green and blue curves after it.
// Factors are scaled by 65536, so 91881 is 1.402: with identity curves, Y 100 and V 228 give red
// 100 + 140.2, rounded to 240. The clamp must come before the lookup, because the sum can leave
// the 0..255 range of the curve index.
inline void rgbOf(const SfbColourEffectTask& t, uint8_t Y, uint8_t U, uint8_t V, int32_t* r, int32_t* g, int32_t* b)
{
    const int32_t y = int32_t(t.y[Y]) << 16;
    const int32_t u = int32_t(t.u[U]) - 128;
    const int32_t v = int32_t(t.v[V]) - 128;
    *r = t.red[clamp8(rnd(y + 91881 * v))];
    *g = t.green[clamp8(rnd(y - 46802 * v - 22554 * u))];
    *b = t.blue[clamp8(rnd(y + 116130 * u))];
}

inline uint8_t lumaOf(int32_t r, int32_t g, int32_t b) { return clamp8(rnd(19654 * r + 38470 * g + 7471 * b)); }

// The new Y of a pixel from its own Y and the incoming chroma.
inline uint8_t newLuma(const SfbColourEffectTask& t, uint8_t Y, uint8_t U, uint8_t V)
{
    int32_t r, g, b;
    rgbOf(t, Y, U, V, &r, &g, &b);
    return lumaOf(r, g, b);
}

// With a map the luma passes through untouched and no curve is read. Otherwise the chroma is
// rounded first, then moved by 128 and clamped: pure blue 255 gives 127.5, which rounds to 128,
// becomes 256 and is held at 255.
inline Pixel newPixel(const SfbColourEffectTask& t, uint8_t Y, uint8_t U, uint8_t V)
{
    if (t.mapU)
        return { Y, t.mapU[U * 256 + V], t.mapV[U * 256 + V] };
    int32_t r, g, b;
    rgbOf(t, Y, U, V, &r, &g, &b);
    return { lumaOf(r, g, b), clamp8(rnd(32768 * b - 11059 * r - 21709 * g) + 128),
        clamp8(rnd(32768 * r - 27439 * g - 5329 * b) + 128) };
}

// A row whose chroma samples sit at u[i * step], v[i * step]; pairs share a
// sample when shared is set. lumaOnly: the row keeps the chroma.
void planarRow(const SfbColourEffectTask& t, uint8_t* y, uint8_t* u, uint8_t* v, int step, uint32_t width,
    bool shared, bool lumaOnly)
{
    if (!shared) {
        for (uint32_t x = 0; x < width; ++x) {
            const Pixel p = newPixel(t, y[x], u[size_t(x) * step], v[size_t(x) * step]);
            y[x] = p.y;
            u[size_t(x) * step] = p.u;
            v[size_t(x) * step] = p.v;
        }
        return;
    }
    // Both pixels of a pair must see the chroma as it was before the effect, so it is copied to
    // inU and inV first. The left pixel supplies the pair's new chroma. In an odd width the last
    // pixel has no right neighbour and is handled alone.
    for (uint32_t x = 0; x < width; x += 2) {
        uint8_t& cu = u[size_t(x / 2) * step];
        uint8_t& cv = v[size_t(x / 2) * step];
        const uint8_t inU = cu, inV = cv;
        // The remap leaves luma alone, so a pair needs just one chroma lookup, and none when the
        // row keeps its chroma.
        if (t.mapU) {
            if (!lumaOnly) {
                cu = t.mapU[inU * 256 + inV];
                cv = t.mapV[inU * 256 + inV];
            }
            continue;
        }
        if (x + 1 < width)
            y[x + 1] = newLuma(t, y[x + 1], inU, inV);
        if (lumaOnly) {
            y[x] = newLuma(t, y[x], inU, inV);
        } else {
            const Pixel p = newPixel(t, y[x], inU, inV);
            y[x] = p.y;
            cu = p.u;
            cv = p.v;
        }
    }
}

} // namespace

// An effect outside the table gets row 0, the identity curves, though task->effect still stores
// the number passed in. The maps stay null for other effects than the remap, and the band
// functions test that.
void SfbColourEffectSetCurves(SfbColourEffectTask* task, uint32_t effect)
{
    const CurveSet& c = kEffectCurves[effect < kSfbColourEffectCount ? effect : 0];
    task->effect = effect;
    task->y = SfbEffectCurves[c.y];
    task->u = SfbEffectCurves[c.u];
    task->v = SfbEffectCurves[c.v];
    task->red = SfbEffectCurves[c.red];
    task->green = SfbEffectCurves[c.green];
    task->blue = SfbEffectCurves[c.blue];
    const bool remap = effect == kSfbColourEffectChromaRemap;
    task->mapU = remap ? SfbEffectChromaMap[0] : nullptr;
    task->mapV = remap ? SfbEffectChromaMap[1] : nullptr;
}

void SfbColourEffectBandPlanar(void* argument)
{
    auto* t = static_cast<SfbColourEffectTask*>(argument);
    const GT_IMAGE& im = *t->image;
    const uint32_t w = im.width;
    const bool twoPlane = im.format == GT_YUV420_P2;
    // Two luma rows share a chroma row in these formats. The lower row of the pair writes the
    // chroma, after the upper row has read the old values; the other way round the effect would be
    // applied to the chroma twice.
    const bool halfRows = im.format == GT_YUV420_P3 || twoPlane;
    const bool shared = im.format != GT_YUV444_P3;
    for (int32_t row = t->firstRow; row < t->endRow; ++row) {
        const int32_t chromaRow = halfRows ? row / 2 : row;
        uint8_t* y = im.planes[0].plane + ptrdiff_t(row) * im.planes[0].stride;
        uint8_t* u;
        uint8_t* v;
        int step = 1;
        if (twoPlane) {
            u = im.planes[1].plane + ptrdiff_t(chromaRow) * im.planes[1].stride;
            v = u + 1;
            step = 2;
        } else {
            u = im.planes[1].plane + ptrdiff_t(chromaRow) * im.planes[1].stride;
            v = im.planes[2].plane + ptrdiff_t(chromaRow) * im.planes[2].stride;
        }
        // 4:2:0: the upper row of a pair changes only its luma; a last row
        // without a partner is computed in full.
        const bool upper = halfRows && row % 2 == 0 && uint32_t(row) + 1 < im.height;
        // Under a remap the upper row has neither luma nor chroma to change.
        if (upper && t->mapU)
            continue;
        planarRow(*t, y, u, v, step, w, shared, upper);
    }
    t->result = 0;
}

void SfbColourEffectBandPacked(void* argument)
{
    auto* t = static_cast<SfbColourEffectTask*>(argument);
    const GT_IMAGE& im = *t->image;
    const uint32_t w = im.width;
    // Byte offsets of Y0, U, Y1, V in a pair.
    const bool yuyv = im.format == GT_YUYV;
    const int y0 = yuyv ? 0 : 1, cu = yuyv ? 1 : 0, y1 = yuyv ? 2 : 3, cv = yuyv ? 3 : 2;
    for (int32_t row = t->firstRow; row < t->endRow; ++row) {
        uint8_t* r = im.planes[0].plane + ptrdiff_t(row) * im.planes[0].stride;
        for (uint32_t x = 0; x < w; x += 2) {
            // A pair takes four bytes, so pixel x of an even column starts at byte 2 * x.
            uint8_t* p = r + size_t(x) * 2;
            const uint8_t inU = p[cu], inV = p[cv];
            if (t->mapU) {
                p[cu] = t->mapU[inU * 256 + inV];
                p[cv] = t->mapV[inU * 256 + inV];
                continue;
            }
            // The second pixel of the pair sets the chroma.
            const bool second = x + 1 < w;
            // In an odd width the last pair has one pixel, which then supplies the chroma, and
            // p[y1] is left as it was. The full pixel is computed before any byte of the pair is
            // written.
            const Pixel full = newPixel(*t, second ? p[y1] : p[y0], inU, inV);
            if (second) {
                p[y0] = newLuma(*t, p[y0], inU, inV);
                p[y1] = full.y;
            } else {
                p[y0] = full.y;
            }
            p[cu] = full.u;
            p[cv] = full.v;
        }
    }
    t->result = 0;
}

SfbResult SfbCoreApplyColourEffect(SfbCore* core, GT_IMAGE* image, uint32_t effect)
{
    if (!core || effect >= kSfbColourEffectCount)
        return SFB_ERR_INVALID_ARGUMENT;
    // Tested before the image pointer, so effect 1 with a null image still gives
    // SFB_NOTHING_TO_DO.
    if (effect == kSfbColourEffectNone)
        return SFB_NOTHING_TO_DO;
    if (!image)
        return SFB_ERR_INVALID_ARGUMENT;
    core->usage |= SFB_CORE_USED_APPLY_COLOUR_EFFECT;
    const SfbResult prepared = SfbCorePrepareRun(core, image, nullptr, nullptr);
    // While the bands run, a VU image is labelled as the UV two-plane format, so the switch below
    // accepts it and the band code reads U first.
    const bool wasVu = core->imageWasVu != 0;
    if (wasVu)
        image->format = GT_YUV420_P2;
    // Every return from here on goes through finish, which swaps the pairs back and restores the
    // format, on failure as well as success.
    const auto finish = [&](SfbResult result) {
        if (wasVu) {
            SfbCoreSwapChromaPairs(image);
            image->format = GT_YVU420_P2;
            core->imageWasVu = 0;
        }
        return result;
    };
    if (prepared != SFB_OK)
        return finish(prepared);

    SfbJob band = nullptr;
    switch (image->format) {
    case GT_YUV444_P3:
    case GT_YUV422_P3:
    case GT_YUV420_P3:
    case GT_YUV420_P2: band = SfbColourEffectBandPlanar; break;
    case GT_YUYV:
    case GT_UYVY: band = SfbColourEffectBandPacked; break;
    default: return finish(SFB_ERR_UNSUPPORTED_FORMAT);
    }
    SfbThreadPool* pool = nullptr;
    const SfbResult created = SfbThreadPoolCreate(core->allocator, 4, &pool);
    if (created != SFB_OK)
        return finish(created);

    SfbColourEffectTask task = {};
    task.image = image;
    SfbColourEffectSetCurves(&task, effect);
    const int32_t height = int32_t(image->height);
    // The band height is even, so a 4:2:0 row pair never falls into two bands, where one thread
    // could overwrite chroma that another still has to read. A height of 250 gives rows 0..99,
    // 100..199 and 200..249.
    for (int32_t first = 0; first < height; first += kSfbColourEffectBandRows) {
        task.firstRow = first;
        task.endRow = first + kSfbColourEffectBandRows < height ? first + kSfbColourEffectBandRows : height;
        // A band that cannot be queued stays as it was.
        SfbThreadPoolAddTask(pool, band, &task, sizeof(task));
    }
    SfbThreadPoolStart(pool);
    // The wait has to come before finish, which rewrites the same chroma bytes as the bands.
    SfbThreadPoolWait(pool);
    SfbThreadPoolStop(pool);
    SfbThreadPoolDestroy(pool);
    return finish(SFB_OK);
}
