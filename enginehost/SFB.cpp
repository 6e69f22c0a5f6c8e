/*
 * Finds faces in an RGB image, has the face engine analyse them, and applies retouching settings
 * to an image. The engine works on planar 4:2:0 YUV, so pixels are converted on the way in, and
 * only those it changed are converted back. A PrecalcParams record carries the engine, faces,
 * automatic settings, YUV copy and search result between calls, guarded by its lock; helpers
 * ending in Locked expect that lock to be held. SFB_InitAnalyze fills the record, SFB_Process then
 * uses it on an image that may have another size, and SFB_Free empties it.
 */
#include "SFB.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "LibFaceRecords.h"
#include "PrecalcParams.h"
#include "RowBands.h"
#include "SfbEngine.h"

// Shared by all PrecalcParams records: it is held around DetectFaces and around engine runs with a
// blemish strength, so these do not overlap. It is taken while pre->lock is already held; code
// that takes both in the opposite order can deadlock.
std::mutex globalMutexSFBProcess;

namespace {

constexpr int kMaxAspect = 20;
// SFB_UYVY_420_P3toRGB888 leaves this many rows at the top as they are, so an image of six rows or
// fewer is not written at all.
constexpr int kUntouchedRows = 6;

uint8_t clamp8(int v) { return uint8_t(std::min(255, std::max(0, v))); }

// Fixed-point video-range luma: black gives 16 and white gives (220 * 255 + 128) / 256 = 219, plus
// 16 = 235.
uint8_t lumaOf(int r, int g, int b) { return uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }
// The three weights of each chroma formula sum to zero, so any grey gives exactly 128. The results
// stay within 16 to 240 and need no clamping.
uint8_t uOf(int r, int g, int b) { return uint8_t(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128); }
uint8_t vOf(int r, int g, int b) { return uint8_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128); }

void rgbOf(int y, int u, int v, int* r, int* g, int* b)
{
    // This is 298 * (y - 16) + 128, the offset and the rounding half folded into one constant: 298
    // * 16 - 128 = 4640. Luma 16 gives 0 and 235 gives 255 for neutral chroma; other combinations
    // can leave the byte range, hence the clamps.
    const int c = 298 * y - 4640;
    *r = clamp8((c + 409 * (v - 128)) >> 8);
    *g = clamp8((c - 100 * (u - 128) - 208 * (v - 128)) >> 8);
    *b = clamp8((c + 516 * (u - 128)) >> 8);
}

// Layout of an interleaved descriptor as the glue reads it.
struct PixelLayout {
    int sampleBytes; // 1 or 2
    int pixelBytes;
    int red; // byte offset of the red sample's (high) byte
    int blue;
};

PixelLayout layoutOf(const VexmoorImageTransfer* img, bool bgr)
{
    PixelLayout l;
    l.sampleBytes = img->depth != 0 ? 2 : 1;
    // The descriptor's stride decides between three and four samples per pixel: at 8 bits and
    // width 100, a stride of 400 means four and 300 means three.
    const bool four = img->stride >= 4 * img->width * l.sampleBytes;
    l.pixelBytes = (four ? 4 : 3) * l.sampleBytes;
    const int high = l.sampleBytes - 1; // little-endian: the high byte follows
    l.red = (bgr ? 2 : 0) * l.sampleBytes + high;
    l.blue = (bgr ? 0 : 2) * l.sampleBytes + high;
    return l;
}

struct Planes420 {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int chromaStride;
};

// The planes lie back to back without row padding, chroma sizes rounded up. For 5 x 3 pixels luma
// takes 15 bytes, u starts at 15 and v at 21, each with two rows of 3 bytes, 27 bytes in all.
// yuvBytes has to agree with this layout.
Planes420 planesOf(uint8_t* base, int w, int h)
{
    const int cw = (w + 1) / 2;
    return { base, base + size_t(w) * size_t(h), base + size_t(w) * size_t(h) + size_t(SFB_GetChromaSize420(w, h)),
        cw };
}

size_t yuvBytes(int w, int h) { return size_t(w) * size_t(h) + 2 * size_t(SFB_GetChromaSize420(w, h)); }

// A face without eye centres has both coordinates 0.
bool eyeEmpty(int x, int y) { return x == 0 && y == 0; }

// Averages the points first to last, both included, stored as x, y pairs. On false, x and y are
// not set, so the caller must supply its own estimate.
bool meanOfPoints(const SFB_FACE& f, int first, int last, double* x, double* y)
{
    if (!f.points || f.pointCount < uint32_t(last))
        return false;
    double sx = 0, sy = 0;
    for (int i = first; i <= last; ++i) {
        sx += f.points[2 * i];
        sy += f.points[2 * i + 1];
    }
    *x = sx / (last - first + 1);
    *y = sy / (last - first + 1);
    return true;
}

// A position on or outside the face rectangle is dropped, which leaves the eye at 0, 0 and so
// still empty. The rectangle may begin left of or above the image, hence the clamp to 0.
void storeIfInside(const SFB_FACE& f, double x, double y, int32_t* ex, int32_t* ey)
{
    if (x > f.x && x < double(f.x) + f.width && y > f.y && y < double(f.y) + f.height) {
        *ex = x < 0 ? 0 : int32_t(x);
        *ey = y < 0 ? 0 : int32_t(y);
    }
}

void fillEyeCenters(SFB_FACE* faces, int count)
{
    for (int i = 0; faces && i < count; ++i) {
        SFB_FACE& f = faces[i];
        // Both states are read before either eye is filled, so the second eye's estimate depends
        // on what the face came with and not on a first eye just estimated.
        const bool firstEmpty = eyeEmpty(f.eye1X, f.eye1Y);
        const bool secondEmpty = eyeEmpty(f.eye2X, f.eye2Y);
        double x, y;
        if (firstEmpty) {
            // The mean of the eye's landmarks is preferred. Without them the estimate comes from
            // the rectangle: for x = 100 and width = 200, two missing eyes land at 160 and 240,
            // while a single missing one lies 91 pixels from the known eye, at the same height.
            if (!meanOfPoints(f, 12, 17, &x, &y)) {
                if (secondEmpty) {
                    x = f.x + 0.3 * f.width;
                    y = f.y + 0.3 * f.height;
                } else {
                    x = f.eye2X - 0.455 * f.width;
                    y = f.eye2Y;
                }
            }
            storeIfInside(f, x, y, &f.eye1X, &f.eye1Y);
        }
        if (secondEmpty) {
            if (!meanOfPoints(f, 18, 23, &x, &y)) {
                if (firstEmpty) {
                    x = f.x + f.width - 0.3 * f.width;
                    y = f.y + 0.3 * f.height;
                } else {
                    x = f.eye1X + 0.455 * f.width;
                    y = f.eye1Y;
                }
            }
            storeIfInside(f, x, y, &f.eye2X, &f.eye2Y);
        }
    }
}

// Everything below runs with pre->lock held by the caller.

GT_IMAGE* allocFullYUVLocked(PrecalcParams* pre, VexmoorImageTransfer* img, bool bgr)
{
    // The old copy goes first, even if the new image turns out to be unusable, so after a failure
    // pre holds no copy instead of one of another image.
    std::free(pre->fullYUVBuffer);
    delete pre->fullYUV;
    pre->fullYUVBuffer = nullptr;
    pre->fullYUV = nullptr;
    if (!img || !img->data || img->width <= 0 || img->height <= 0)
        return nullptr;
    const int w = img->width;
    const int h = img->height;
    // The block is later released with std::free and the GT_IMAGE with delete. The image's planes
    // only point into the block, so the two must be replaced and released together.
    auto* buffer = Bitmap::allocateLargeBlock(yuvBytes(w, h));
    if (!buffer)
        return nullptr;
    SFB_RGB888toUYVY_420_P3(img, buffer, bgr);
    auto* image = new GT_IMAGE;
    std::memset(image, 0, sizeof(*image));
    const Planes420 p = planesOf(buffer, w, h);
    image->format = GT_YUV420_P3;
    image->width = uint32_t(w);
    image->height = uint32_t(h);
    image->planes[0] = { w, p.y };
    image->planes[1] = { p.chromaStride, p.u };
    image->planes[2] = { p.chromaStride, p.v };
    pre->fullYUVBuffer = buffer;
    pre->fullYUV = image;
    return image;
}

GT_IMAGE* ensureCopyLocked(PrecalcParams* pre, VexmoorImageTransfer* img, bool bgr)
{
    // An existing copy is reused whatever image is passed in. A caller with new pixels has to free
    // the copy first, as SFB_InitAnalyze does through freeLocked.
    return pre->fullYUV ? pre->fullYUV : allocFullYUVLocked(pre, img, bgr);
}

void freeFullYUVLocked(PrecalcParams* pre)
{
    std::free(pre->fullYUVBuffer);
    delete pre->fullYUV;
    pre->fullYUVBuffer = nullptr;
    pre->fullYUV = nullptr;
}

void destroyFaceSetLocked(PrecalcParams* pre)
{
    // The face array is given back through the engine's own function, so this must run while the
    // engine still exists. The pointer and count are reset in either case, which makes a second
    // call harmless.
    if (pre->sfbEngine && pre->sfbFaces)
        pre->sfbEngine->ops->FreeFaces(pre->sfbEngine, pre->sfbFaces, pre->sfbFaceCount);
    pre->sfbFaces = nullptr;
    pre->sfbFaceCount = 0;
}

void freeAutoSettingsLocked(PrecalcParams* pre)
{
    std::free(pre->sfbAutoSettings);
    pre->sfbAutoSettings = nullptr;
}

void releaseEngineLocked(PrecalcParams* pre)
{
    // Faces go before the engine because releasing them needs it.
    destroyFaceSetLocked(pre);
    SfbEngineRelease(pre->sfbEngine);
    pre->sfbEngine = nullptr;
}

bool addFacesLocked(PrecalcParams* pre, const SFB_FACE* faces, int count)
{
    if (!pre->sfbEngine || !faces || count <= 0)
        return false;
    // The engine gets reduced copies that carry only the id, the eye centres and a rectangle
    // derived from them. Landmark points are not passed on, so the faces need an analysis
    // afterwards.
    std::vector<SFB_FACE> added(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        SFB_InitFaceWithIdAndEyeCenters(&added[size_t(i)], &faces[i]);
    return pre->sfbEngine->ops->AddFaces(pre->sfbEngine, added.data(), count, &pre->sfbFaces, &pre->sfbFaceCount)
        == SFB_OK;
}

// Automatic settings of the current faces; false when the engine fails.
// A settings array that cannot be had leaves the faces without automatic
// settings.
bool autoSettingsLocked(PrecalcParams* pre, GT_IMAGE* image)
{
    // The array runs parallel to sfbFaces, and SFB_Process reads it by face index, so it has to be
    // dropped or rebuilt whenever the faces change. Callers make sure that there is an engine and
    // at least one face.
    freeAutoSettingsLocked(pre);
    pre->sfbAutoSettings
        = static_cast<_SFB_ENGINE_CFG*>(std::calloc(size_t(pre->sfbFaceCount), sizeof(_SFB_ENGINE_CFG)));
    if (!pre->sfbAutoSettings)
        return true;
    if (pre->sfbEngine->ops->GetAutoSettings(pre->sfbEngine, image, pre->sfbFaces, pre->sfbFaceCount,
            pre->sfbAutoSettings)
        != SFB_OK) {
        freeAutoSettingsLocked(pre);
        return false;
    }
    return true;
}

// A failed search: kept in pre and logged, so that it is never taken for a
// photograph without faces.
void searchFailedLocked(PrecalcParams* pre, const char* step, int32_t code)
{
    pre->sfbSearch = SFB_SEARCH_FAILED;
    pre->sfbSearchCode = code;
    std::fprintf(stderr, "Face %s failed (%d): %s\n", step, int(code), SFB_FaceSearchFailure(code));
}

// Analyses the faces already in pre. Unlike initAnalyzeYUVLocked, it keeps the faces when the
// analysis fails, and it reports a failure of the automatic settings to its caller.
bool analyzeLocked(PrecalcParams* pre, bool wantAuto, GT_IMAGE* image)
{
    if (!pre->sfbEngine || !image || !pre->sfbFaces || pre->sfbFaceCount <= 0)
        return false;
    if (const SfbResult r = pre->sfbEngine->ops->AnalyzeFaces(pre->sfbEngine, image, pre->sfbFaces, pre->sfbFaceCount);
        r != SFB_OK) {
        searchFailedLocked(pre, "analysis", r);
        return false;
    }
    return !wantAuto || autoSettingsLocked(pre, image);
}

bool detectLocked(PrecalcParams* pre, GT_IMAGE* image)
{
    std::lock_guard<std::mutex> global(globalMutexSFBProcess);
    const SfbResult r = pre->sfbEngine->ops->DetectFaces(pre->sfbEngine, image, &pre->sfbFaces, &pre->sfbFaceCount);
    // SFB_NOTHING_TO_DO is an ordinary outcome here; the face count then decides between found and
    // no face.
    if (r != SFB_OK && r != SFB_NOTHING_TO_DO) {
        searchFailedLocked(pre, "detection", r);
        return false;
    }
    pre->sfbSearch = pre->sfbFaceCount > 0 ? SFB_SEARCH_FOUND : SFB_SEARCH_NO_FACE;
    pre->sfbSearchCode = 0;
    return true;
}

// Creates the engine on first use, takes the given faces or searches for some, then analyses them.
// An image without faces is a success: the function returns true and pre holds no faces.
bool initAnalyzeYUVLocked(GT_IMAGE* image, bool wantAuto, PrecalcParams* pre, const SFB_FACE* faces, int count)
{
    if (!pre->IsSFBEnabled() || !image)
        return false;
    if (!pre->sfbEngine && SfbEngineCreate(&pre->sfbEngine) != SFB_OK)
        return false;
    // A zero size counts as 1 so that the divisions below are defined. They are whole-number
    // quotients: 2099 x 100 gives 20 and is accepted, 2100 x 100 gives 21 and is refused.
    const uint32_t w = std::max(image->width, 1u);
    const uint32_t h = std::max(image->height, 1u);
    if (w / h > uint32_t(kMaxAspect) || h / w > uint32_t(kMaxAspect))
        return false;
    if (faces && count > 0) {
        if (addFacesLocked(pre, faces, count)) {
            pre->sfbSearch = SFB_SEARCH_FOUND;
            pre->sfbSearchCode = 0;
        }
    } else {
        if (!detectLocked(pre, image))
            return false;
        fillEyeCenters(pre->sfbFaces, pre->sfbFaceCount);
    }
    if (!pre->sfbFaces || pre->sfbFaceCount <= 0)
        return true;
    if (const SfbResult r = pre->sfbEngine->ops->AnalyzeFaces(pre->sfbEngine, image, pre->sfbFaces, pre->sfbFaceCount);
        r != SFB_OK) {
        // Faces whose analysis failed are dropped, so a later SFB_Process runs without faces. The
        // recorded failure also makes SFB_GetFaceList return false.
        destroyFaceSetLocked(pre);
        searchFailedLocked(pre, "analysis", r);
        return false;
    }
    // The result is deliberately not passed on: without automatic settings the pointer is null,
    // and SFB_Process then uses the user's strengths as they are.
    if (wantAuto)
        autoSettingsLocked(pre, image);
    return true;
}

void freeLocked(PrecalcParams* pre)
{
    if (!pre->IsSFBEnabled())
        return;
    // The order matters from here on: releaseEngineLocked still needs the engine to give back the
    // faces. Afterwards pre is ready for a new SFB_InitAnalyze, with the search marked as not run.
    freeAutoSettingsLocked(pre);
    releaseEngineLocked(pre);
    freeFullYUVLocked(pre);
    pre->sfbSearch = SFB_SEARCH_NOT_RUN;
    pre->sfbSearchCode = 0;
}

// Maps 0 to 100 percent onto 0 to 255, rounding down, so 50 becomes 127. A switched-off effect
// gives 0. The percentage is not clamped.
int strengthOf(bool on, int percent) { return on ? percent * 255 / 100 : 0; }

// Face copies at the processed image's size. Buffer A (the editable
// points) is scaled into blocks of its own, buffer B shared.
struct ScaledFaces {
    // The points member of each face here points into the matching block of points, so this record
    // must outlive any engine call that uses the faces.
    std::vector<SFB_FACE> faces;
    std::vector<std::vector<int32_t>> points;
};

bool scaleFaces(const PrecalcParams* pre, int targetSide, ScaledFaces* out)
{
    // One ratio of the longest sides serves both axes, so the processed image should have the
    // proportions of the analysed one. If 1000 was analysed and 4000 is processed, 150 becomes
    // 600. The product is formed in 64 bits, and an analysed side of 0 turns every coordinate into
    // 0.
    const int side = pre->sfbAnalysedSide;
    const auto scale = [&](int32_t v) { return side == 0 ? 0 : int32_t(int64_t(v) * targetSide / side); };
    try {
        out->faces.assign(pre->sfbFaces, pre->sfbFaces + pre->sfbFaceCount);
        out->points.resize(out->faces.size());
        for (size_t i = 0; i < out->faces.size(); ++i) {
            SFB_FACE& f = out->faces[i];
            f.x = scale(f.x);
            f.y = scale(f.y);
            f.width = scale(f.width);
            f.height = scale(f.height);
            f.eye1X = scale(f.eye1X);
            f.eye1Y = scale(f.eye1Y);
            f.eye2X = scale(f.eye2X);
            f.eye2Y = scale(f.eye2Y);
            f.mouthX = scale(f.mouthX);
            f.mouthY = scale(f.mouthY);
            if (f.points) {
                // At most kSfbPointSlots pairs are copied, yet the block has its full size, with
                // unused slots at zero. The engine's own points stay unscaled for the next call.
                const size_t n = 2 * size_t(std::min<uint32_t>(f.pointCount, kSfbPointSlots));
                std::vector<int32_t>& copy = out->points[i];
                copy.assign(2 * size_t(kSfbPointSlots), 0);
                for (size_t k = 0; k < n; ++k)
                    copy[k] = scale(f.points[k]);
                f.points = copy.data();
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

int SFB_GetChromaSize420(int w, int h)
{
    // The size of one chroma plane, odd sides rounded up: 5 x 3 pixels need 3 x 2 = 6 bytes.
    return ((w + 1) / 2) * ((h + 1) / 2);
}

namespace {

// One row into luma and, on even rows, chroma of every other pixel; the
// layout as constants, so that the loops vectorise.
template <int PixelBytes, int Red, int Green, int Blue>
void yuvRow(const uint8_t* __restrict px, int w, uint8_t* __restrict luma, uint8_t* __restrict u,
    uint8_t* __restrict v, bool chroma)
{
    for (int x = 0; x < w; ++x) {
        const uint8_t* p = px + size_t(x) * PixelBytes;
        luma[x] = lumaOf(p[Red], p[Green], p[Blue]);
    }
    if (!chroma)
        return;
    // Chroma comes from the left pixel of each pair without averaging. For an odd width the last
    // index is still inside the row: width 5 reads pixels 0, 2 and 4.
    for (int x = 0; x < (w + 1) / 2; ++x) {
        const uint8_t* p = px + size_t(2 * x) * PixelBytes;
        u[x] = uOf(p[Red], p[Green], p[Blue]);
        v[x] = vOf(p[Red], p[Green], p[Blue]);
    }
}

using YuvRow = void (*)(const uint8_t*, int, uint8_t*, uint8_t*, uint8_t*, bool);

// The row function of a layout: 3 or 4 samples of 1 or 2 bytes (the high
// byte read), red first or last.
YuvRow yuvRowFor(const PixelLayout& l)
{
    // layoutOf puts red at the higher offset just when the order is blue first, so comparing the
    // offsets recovers the order. The offsets in the template arguments for 6 and 8 bytes are
    // those of the high bytes.
    const bool bgr = l.red > l.blue;
    switch (l.pixelBytes) {
    case 3: return bgr ? yuvRow<3, 2, 1, 0> : yuvRow<3, 0, 1, 2>;
    case 4: return bgr ? yuvRow<4, 2, 1, 0> : yuvRow<4, 0, 1, 2>;
    case 6: return bgr ? yuvRow<6, 5, 3, 1> : yuvRow<6, 1, 3, 5>;
    default: return bgr ? yuvRow<8, 5, 3, 1> : yuvRow<8, 1, 3, 5>;
    }
}

// The conversion into planes; copy, when given, gets the same planes,
// written while the rows are still in the caches.
void toYuv420(VexmoorImageTransfer* img, uint8_t* out, uint8_t* copy, bool bgr)
{
    const PixelLayout l = layoutOf(img, bgr);
    const YuvRow row = yuvRowFor(l);
    const int w = img->width;
    const int h = img->height;
    const Planes420 p = planesOf(out, w, h);
    const Planes420 c = copy ? planesOf(copy, w, h) : Planes420 { nullptr, nullptr, nullptr, 0 };
    const uint8_t* const data = img->data;
    const size_t stride = size_t(img->stride);
    // Bands may begin on any row. Two rows share a chroma row, but only the even one writes it, so
    // neighbouring bands do not write the same bytes.
    forEachRowBand(h, pixelThreadCount((long long)w * h), [=](int first, int end) {
        for (int y = first; y < end; ++y) {
            uint8_t* luma = p.y + size_t(y) * size_t(w);
            const bool chromaRow = (y & 1) == 0;
            uint8_t* u = p.u + size_t(y / 2) * size_t(p.chromaStride);
            uint8_t* v = p.v + size_t(y / 2) * size_t(p.chromaStride);
            row(data + size_t(y) * stride, w, luma, u, v, chromaRow);
            if (copy) {
                std::memcpy(c.y + size_t(y) * size_t(w), luma, size_t(w));
                if (chromaRow) {
                    std::memcpy(c.u + size_t(y / 2) * size_t(c.chromaStride), u, size_t(p.chromaStride));
                    std::memcpy(c.v + size_t(y / 2) * size_t(c.chromaStride), v, size_t(p.chromaStride));
                }
            }
        }
    });
}

} // namespace

void SFB_RGB888toUYVY_420_P3(VexmoorImageTransfer* img, void* out, bool bgr)
{
    if (!img || !img->data || !out || img->width <= 0 || img->height <= 0)
        return;
    toYuv420(img, static_cast<uint8_t*>(out), nullptr, bgr);
}

void SFB_UYVY_420_P3toRGB888(VexmoorImageTransfer* img, void* yuv, bool bgr, void* before)
{
    // All pointers are needed, including before: it decides which pixels are written. Both YUV
    // buffers must have the layout of planesOf for exactly this image size.
    if (!img || !img->data || !yuv || !before || img->width <= 0 || img->height <= kUntouchedRows)
        return;
    const PixelLayout l = layoutOf(img, bgr);
    const int w = img->width;
    const int h = img->height;
    const Planes420 now = planesOf(static_cast<uint8_t*>(yuv), w, h);
    const Planes420 old = planesOf(static_cast<uint8_t*>(before), w, h);
    const int rows = h - kUntouchedRows;
    forEachRowBand(rows, pixelThreadCount((long long)w * rows), [&](int first, int end) {
        // Bands count from 0, so the skipped top rows are added back to reach the image row.
        for (int y = first + kUntouchedRows; y < end + kUntouchedRows; ++y) {
            uint8_t* px = img->data + size_t(y) * size_t(img->stride);
            const size_t lumaRow = size_t(y) * size_t(w);
            const size_t chromaRow = size_t(y / 2) * size_t(now.chromaStride);
            for (int x = 0; x < w; ++x, px += l.pixelBytes) {
                const size_t c = chromaRow + size_t(x / 2);
                const int Y = now.y[lumaRow + size_t(x)], U = now.u[c], V = now.v[c];
                // A pixel whose three values are unchanged keeps its original samples. Converting
                // it back would lose precision, since the planes hold 8 bits and a quarter of the
                // chroma. One changed chroma value makes up to four pixels be rewritten.
                if (Y == old.y[lumaRow + size_t(x)] && U == old.u[c] && V == old.v[c])
                    continue;
                int rgb[3];
                rgbOf(Y, U, V, &rgb[0], &rgb[1], &rgb[2]);
                for (int k = 0; k < 3; ++k) {
                    const int sample = bgr ? 2 - k : k;
                    if (l.sampleBytes == 2) {
                        // The 8-bit result becomes the high byte and the low byte is 0. Copying
                        // the bytes avoids any demand on the alignment of the row. A fourth sample
                        // is not touched at either depth.
                        const uint16_t s = uint16_t(rgb[k] << 8);
                        std::memcpy(px + 2 * sample, &s, 2);
                    } else {
                        px[sample] = uint8_t(rgb[k]);
                    }
                }
            }
        }
    });
}

GT_IMAGE* SFB_AllocFullYUV(PrecalcParams* pre, VexmoorImageTransfer* img, bool bgr)
{
    if (!pre)
        return nullptr;
    std::lock_guard<std::mutex> lock(pre->lock);
    // The returned image belongs to pre and is valid until the copy is replaced or freed.
    return allocFullYUVLocked(pre, img, bgr);
}

void SFB_FreeFullYUV(PrecalcParams* pre)
{
    if (!pre)
        return;
    std::lock_guard<std::mutex> lock(pre->lock);
    freeFullYUVLocked(pre);
}

bool SFB_DetectFaces(PrecalcParams* pre, VexmoorImageTransfer* img, bool bgr)
{
    if (!pre)
        return false;
    std::lock_guard<std::mutex> lock(pre->lock);
    // Detection does not create an engine; one must already exist from an earlier analysis call.
    if (!pre->sfbEngine)
        return false;
    GT_IMAGE* image = ensureCopyLocked(pre, img, bgr);
    return image && detectLocked(pre, image);
}

bool SFB_AnalyzeFaces(PrecalcParams* pre, bool wantAuto, VexmoorImageTransfer* img, bool bgr)
{
    if (!pre)
        return false;
    std::lock_guard<std::mutex> lock(pre->lock);
    // A copy that could not be made arrives as null, which analyzeLocked turns into false.
    return analyzeLocked(pre, wantAuto, ensureCopyLocked(pre, img, bgr));
}

bool SFB_InitAnalyze(VexmoorImageTransfer* img, VexmoorImageTransfer*, bool wantAuto, bool bgr, bool,
    PrecalcParams* pre, const SFB_FACE* faces, int count)
{
    if (!pre || !pre->IsSFBEnabled())
        return false;
    std::lock_guard<std::mutex> lock(pre->lock);
    // Everything from an earlier image is released first, so that ensureCopyLocked converts this
    // image. The faces argument must therefore not point into pre's own face list, which is gone
    // before it is read.
    freeLocked(pre);
    GT_IMAGE* image = ensureCopyLocked(pre, img, bgr);
    if (!image)
        return false;
    const bool ok = initAnalyzeYUVLocked(image, wantAuto, pre, faces, count);
    // Face coordinates refer to this size, and scaleFaces needs it to carry them over to the
    // processed image. It is recorded even if the analysis failed.
    pre->sfbAnalysedSide = int32_t(std::max(image->width, image->height));
    return ok;
}

bool SFB_InitAnalyze_YUV(GT_IMAGE* image, bool wantAuto, PrecalcParams* pre, const SFB_FACE* faces, int count)
{
    if (!pre)
        return false;
    std::lock_guard<std::mutex> lock(pre->lock);
    // This entry takes ready planes, does not clear earlier results and leaves sfbAnalysedSide as
    // it is.
    return initAnalyzeYUVLocked(image, wantAuto, pre, faces, count);
}

bool SFB_AddFaces(PrecalcParams* pre, const SFB_FACE* faces, int count)
{
    if (!pre)
        return false;
    std::lock_guard<std::mutex> lock(pre->lock);
    return addFacesLocked(pre, faces, count);
}

bool SFB_ReplaceFace(PrecalcParams* pre, const SFB_FACE* face)
{
    if (!pre || !face)
        return false;
    std::lock_guard<std::mutex> lock(pre->lock);
    if (!pre->sfbEngine)
        return false;
    // Eye centres are completed first because the rebuilt faces keep little else: a face with both
    // eyes empty would get a rectangle of size zero.
    fillEyeCenters(pre->sfbFaces, pre->sfbFaceCount);
    if (!pre->sfbFaces || pre->sfbFaceCount <= 0)
        return false;
    // The list is copied before the engine is released, since that frees the old faces. The face
    // with the matching id is swapped in; if no id matches, the old faces are rebuilt unchanged.
    std::vector<SFB_FACE> replaced(static_cast<size_t>(pre->sfbFaceCount));
    for (int i = 0; i < pre->sfbFaceCount; ++i)
        SFB_InitFaceWithIdAndEyeCenters(&replaced[size_t(i)], pre->sfbFaces[i].id == face->id ? face : &pre->sfbFaces[i]);
    freeAutoSettingsLocked(pre);
    releaseEngineLocked(pre);
    // The new engine holds faces that have not been analysed and have no automatic settings, so
    // SFB_AnalyzeFaces has to follow. If creation or adding fails, the previous faces are already
    // gone.
    if (SfbEngineCreate(&pre->sfbEngine) != SFB_OK)
        return false;
    return addFacesLocked(pre, replaced.data(), int(replaced.size()));
}

bool SFB_GetFaceList(PrecalcParams* pre, SFB_FACE** faces, int* count)
{
    if (!pre || !faces || !count)
        return false;
    std::lock_guard<std::mutex> lock(pre->lock);
    // A failed search is reported as false, while a search that found nothing gives true with a
    // count of 0. On false the outputs are left alone.
    if (!pre->sfbEngine || pre->sfbSearch == SFB_SEARCH_FAILED)
        return false;
    // The caller receives pre's own array, not a copy. It must not free it, nor use it after a
    // call that replaces or releases the faces.
    fillEyeCenters(pre->sfbFaces, pre->sfbFaceCount);
    *faces = pre->sfbFaces;
    *count = pre->sfbFaceCount;
    return true;
}

SfbFaceSearch SFB_GetFaceSearch(PrecalcParams* pre, int32_t* code, const char** why)
{
    // Both outputs are cleared before anything else, so they hold defined values even for a null
    // pre or a search that did not fail.
    if (code)
        *code = 0;
    if (why)
        *why = nullptr;
    if (!pre)
        return SFB_SEARCH_NOT_RUN;
    std::lock_guard<std::mutex> lock(pre->lock);
    const auto state = SfbFaceSearch(pre->sfbSearch);
    if (state == SFB_SEARCH_FAILED) {
        if (code)
            *code = pre->sfbSearchCode;
        if (why)
            *why = SFB_FaceSearchFailure(pre->sfbSearchCode);
    }
    return state;
}

const char* SFB_FaceSearchFailure(int32_t code)
{
    // The texts are literals, so callers may keep the pointer and must not free it.
    switch (code) {
    case SFB_ERR_FAILED: return "the face detector kit (libLibFace.so) is missing or could not be loaded";
    case LF_LANDMARK_MODEL_UNUSABLE: return "the face landmark model is missing or unreadable";
    case SFB_ERR_OUT_OF_MEMORY: return "there is not enough memory";
    default: return "the face engine reported an error";
    }
}

void SFB_FillEmptyEyeCenters(PrecalcParams*, SFB_FACE** faces, int* count)
{
    if (faces && count)
        fillEyeCenters(*faces, *count);
}

void SFB_DestroyFaceSet(PrecalcParams* pre)
{
    if (!pre)
        return;
    std::lock_guard<std::mutex> lock(pre->lock);
    destroyFaceSetLocked(pre);
}

void SFB_Free(PrecalcParams* pre)
{
    if (!pre)
        return;
    std::lock_guard<std::mutex> lock(pre->lock);
    freeLocked(pre);
}

int SFB_RelativeStrength(int v, int a)
{
    // The user's value v bends around the automatic value a: 0 gives 0 and 128 gives exactly a,
    // with two straight pieces between. For a = 100, v = 64 gives 50 and v = 192 gives 64 * 155 /
    // 128 + 100 = 177.
    return v <= 128 ? v * a / 128 : (v - 128) * (255 - a) / 128 + a;
}

_SFB_ENGINE_CFG SFB_SettingsFromParams(const ParametersPC& p, bool full)
{
    _SFB_ENGINE_CFG c;
    // Clearing the record gives defined zeros to all that is not set below, including the make-up
    // fields when full is false.
    std::memset(&c, 0, sizeof(c));
    // Splits a packed colour into red, green and blue and drops the top byte: 0xFF804020 gives
    // 0x80, 0x40, 0x20.
    const auto colour = [](uint32_t argb, uint8_t* out) {
        out[0] = uint8_t(argb >> 16);
        out[1] = uint8_t(argb >> 8);
        out[2] = uint8_t(argb);
    };
    c.smoothStrength = strengthOf(p.fbSmoothOn, p.iFlawraSmooth);
    // The parameters count modes from 0 and the engine settings from 1, so the value is raised by
    // one and held in range: -1 and 0 give 1, while 1 and above give 2. The other modes and types
    // built this way differ only in their upper limit.
    c.smoothMode = std::min(std::max(p.fbSmoothMode, 0) + 1, 2);
    // This mapping is not a plain shift: 1 becomes 3, 2 and above become 2, and the rest become 1.
    c.smoothType = p.fbSmoothType == 1 ? 3 : (p.fbSmoothType >= 2 ? 2 : 1);
    c.eyeEnhanceStrength = strengthOf(p.fbEyeEnhanceOn, p.iEyeenh);
    c.teethWhitenStrength = strengthOf(p.fbTeethOn, p.iTeeth);
    c.skinToningStrength = strengthOf(p.fbSkinToningOn, p.iSkinToning);
    c.skinToningMode = std::min(std::max(p.fbSkinToningMode, 0) + 1, 2);
    c.skinToningType = std::min(std::max(p.fbSkinToningType, 0) + 1, 5);
    c.eyeEnlargeStrength = strengthOf(p.fbEyeEnlargeOn, p.iEyeenl);
    c.deflashStrength = strengthOf(p.fbDeflashOn, p.iDeflash);
    c.faceSlimStrength = strengthOf(p.fbFaceSlimOn, p.iFaceslim);
    c.catchlightStrength = strengthOf(p.fbCatchlightOn, p.iCatchlight);
    c.catchlightMode = p.fbCatchlightMode;
    c.lipSharpenStrength = strengthOf(p.fbLipSharpOn, p.iLipSharpen);
    c.lipSharpenType = std::min(std::max(p.fbLipSharpType, 0) + 1, 3);
    c.eyeCircleStrength = strengthOf(p.fbEyeCirclesOn, p.iEyecirc);
    c.blemishStrength = strengthOf(p.fbBlemishOn, p.iBlemish);
    // The short form ends here, without colours and make-up. SFB_Process uses it when there are no
    // faces.
    if (!full)
        return c;
    colour(p.colorSkinToning, c.skinToningColour);
    c.blushStrength = strengthOf(p.fbBlushOn, p.iBlush);
    colour(p.colorBlush, c.blushColour);
    c.mascaraStrength = strengthOf(p.bMascara, p.iMascara);
    c.mascaraStyle1 = p.iMascaraStyle;
    c.mascaraStyle2 = p.iMascaraStyle2;
    c.eyeshadowStrength = strengthOf(p.bEyeshadow, p.iEyeshadow);
    c.eyeshadowStyle = p.iEyeshadowStyle;
    colour(p.colorEyeshadow1, c.eyeshadowColours[0]);
    colour(p.colorEyeshadow2, c.eyeshadowColours[1]);
    colour(p.colorEyeshadow3, c.eyeshadowColours[2]);
    c.lipstickStrength = strengthOf(p.bLipstick, p.iLipstick);
    colour(p.colorLipstick, c.lipstickColour);
    c.eyelinerStrength = strengthOf(p.bEyeliner, p.iEyeliner);
    c.eyelinerStyle = p.iEyelinerStyle;
    c.liplinerStrength = strengthOf(p.bLipliner, p.iLipliner);
    colour(p.colorLipliner, c.liplinerColour);
    return c;
}

_SFB_ENGINE_CFG SFB_FaceSettings(const _SFB_ENGINE_CFG& user, const _SFB_ENGINE_CFG* automatic, int faceIndex)
{
    _SFB_ENGINE_CFG cfg = user;
    if (automatic) {
        // Only the strengths listed below are taken relative to the automatic ones. Catchlight,
        // lip sharpening and make-up keep the user's value.
        const auto rel = [&](int32_t _SFB_ENGINE_CFG::*field) {
            cfg.*field = SFB_RelativeStrength(user.*field, (*automatic).*field);
        };
        rel(&_SFB_ENGINE_CFG::smoothStrength);
        rel(&_SFB_ENGINE_CFG::eyeEnhanceStrength);
        rel(&_SFB_ENGINE_CFG::teethWhitenStrength);
        rel(&_SFB_ENGINE_CFG::skinToningStrength);
        rel(&_SFB_ENGINE_CFG::eyeEnlargeStrength);
        rel(&_SFB_ENGINE_CFG::deflashStrength);
        rel(&_SFB_ENGINE_CFG::faceSlimStrength);
        rel(&_SFB_ENGINE_CFG::eyeCircleStrength);
        rel(&_SFB_ENGINE_CFG::blemishStrength);
    }
    // Modes that act on all the skin of the image run with the first face
    // only; once per face they would compound.
    if (faceIndex > 0) {
        if (cfg.smoothMode == 2)
            cfg.smoothStrength = 0;
        if (cfg.skinToningMode == 2)
            cfg.skinToningStrength = 0;
    }
    return cfg;
}

bool SFB_Process(const ParametersPC& params, VexmoorImageTransfer* img, bool bgr, bool, bool relative,
    PrecalcParams* pre)
{
    // True also covers the cases where nothing was done, such as a missing engine or too little
    // memory; false is returned only for a null image or an unsupported depth.
    if (!pre)
        return true;
    std::lock_guard<std::mutex> lock(pre->lock);
    if (!pre->IsSFBEnabled() || !pre->sfbEngine)
        return true;
    const ParametersPC p(params);
    if (!p.doFB())
        return true;
    if (!img || (img->depth != 0 && img->depth != 1))
        return false;
    if (!img->data || img->width <= 0 || img->height <= 0)
        return true;

    const int w = img->width;
    const int h = img->height;
    const size_t bytes = yuvBytes(w, h);
    // One buffer is for the engine to change, the other keeps the planes as they were, so that the
    // write-back can tell which pixels differ.
    auto* yuv = Bitmap::allocateLargeBlock(bytes);
    auto* before = Bitmap::allocateLargeBlock(bytes);
    if (!yuv || !before) {
        std::free(yuv);
        std::free(before);
        return true;
    }
    toYuv420(img, yuv, before, bgr);
    GT_IMAGE image;
    std::memset(&image, 0, sizeof(image));
    const Planes420 planes = planesOf(yuv, w, h);
    image.format = GT_YUV420_P3;
    image.width = uint32_t(w);
    image.height = uint32_t(h);
    image.planes[0] = { w, planes.y };
    image.planes[1] = { planes.chromaStride, planes.u };
    image.planes[2] = { planes.chromaStride, planes.v };

    SfbEngine* engine = pre->sfbEngine;
    const _SFB_ENGINE_CFG defaults = SFB_SettingsFromParams(p, false);
    bool changed = false;
    if (pre->sfbFaces && pre->sfbFaceCount > 0) {
        ScaledFaces scaled;
        // If the scaled copies cannot be had, no face is processed, changed stays false and the
        // image keeps its pixels.
        if (scaleFaces(pre, std::max(w, h), &scaled)) {
            // The settings record has no field the parameters leave out, so
            // whatever record a face starts from, every field is overwritten.
            const _SFB_ENGINE_CFG user = SFB_SettingsFromParams(p, true);
            for (int i = 0; i < pre->sfbFaceCount; ++i) {
                const _SFB_ENGINE_CFG* automatic = pre->sfbAutoSettings ? &pre->sfbAutoSettings[i] : nullptr;
                const _SFB_ENGINE_CFG cfg = SFB_FaceSettings(user, relative ? automatic : nullptr, i);
                // The global lock is taken only for a face with a blemish strength and is released
                // at the end of each round, so other work can get in between faces.
                std::unique_lock<std::mutex> blemish(globalMutexSFBProcess, std::defer_lock);
                if (cfg.blemishStrength != 0)
                    blemish.lock();
                // The engine call stands to the left of the ||, so it runs for every face; the
                // other way round, it would stop after the first change. Each face works on the
                // planes the previous one left. Any result but SFB_NOTHING_TO_DO counts as a
                // change, and the comparison with before then sorts out the pixels.
                changed = engine->ops->Process(engine, &image, &scaled.faces[size_t(i)], 1, &cfg) != SFB_NOTHING_TO_DO
                    || changed;
            }
        }
    } else {
        std::unique_lock<std::mutex> blemish(globalMutexSFBProcess, std::defer_lock);
        if (defaults.blemishStrength != 0)
            blemish.lock();
        changed = engine->ops->Process(engine, &image, nullptr, 0, &defaults) != SFB_NOTHING_TO_DO;
    }

    // Planes the engine had nothing to do on are the image's own.
    if (changed)
        SFB_UYVY_420_P3toRGB888(img, yuv, bgr, before);
    std::free(yuv);
    std::free(before);
    return true;
}

void SFB_updateFaceRectAndAngle(SFB_FACE* face)
{
    if (!face)
        return;
    // dy is taken upwards because image rows count downwards. If the second eye is 40 right of and
    // 40 below the first, dy is -40, the angle becomes 315 and the roll 45; level eyes give 0.
    const int dx = face->eye2X - face->eye1X;
    const int dy = face->eye1Y - face->eye2Y;
    double a = std::atan2(double(dy), double(dx)) * 360.0 / 6.2831853;
    if (a < 0)
        a += 360;
    face->roll = int32_t(a <= 180 ? -a : 360 - a);
    // The square's side is 2.2 times the eye distance, and its centre lies half that distance from
    // the midpoint, at right angles to the eye line. Eyes at 100, 100 and 140, 100 give side 88
    // and centre 120, 120, so x and y are 76.
    const double side = double(std::sqrt(float(dx) * float(dx) + float(dy) * float(dy))) * 2.2;
    const double cx = face->eye1X + (dx + dy) / 2.0;
    const double cy = face->eye1Y - (dy - dx) / 2.0;
    face->x = int32_t(double(float(cx)) - side / 2);
    face->y = int32_t(double(float(cy)) - side / 2);
    face->width = face->height = int32_t(side);
}

void SFB_InitFaceWithIdAndEyeCenters(SFB_FACE* dst, const SFB_FACE* src)
{
    if (!dst || !src)
        return;
    // The source is copied before dst is cleared, so both pointers may name the same face. Fields
    // other than the id and eyes end up zero or derived, which leaves the points pointer null.
    const SFB_FACE from = *src;
    std::memset(dst, 0, sizeof(*dst));
    dst->id = from.id;
    dst->eye1X = from.eye1X;
    dst->eye1Y = from.eye1Y;
    dst->eye2X = from.eye2X;
    dst->eye2Y = from.eye2Y;
    SFB_updateFaceRectAndAngle(dst);
}

namespace {

void packRows422(uint8_t* data, int w, int h, int stride, bool bgr, bool alpha, int outStride)
{
    const int step = alpha ? 4 : 3;
    const int r = bgr ? 2 : 0;
    const int b = bgr ? 0 : 2;
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = data + size_t(y) * size_t(stride);
        uint8_t* out = data + size_t(y) * size_t(outStride);
        // Each pair of pixels becomes four bytes: u of the first pixel, its luma, v of the second
        // pixel, its luma. In an odd row the last pixel is paired with itself.
        for (int x = 0; x < w; x += 2) {
            const uint8_t* p0 = in + size_t(x) * step;
            const uint8_t* p1 = x + 1 < w ? p0 + step : p0;
            // The pair is finished in q before anything is stored, because input and output share
            // the buffer. Output takes 2 bytes per pixel and input at least 3, so writing does not
            // overtake the pixels still to be read.
            const uint8_t q[4] = { uOf(p0[r], p0[1], p0[b]), lumaOf(p0[r], p0[1], p0[b]), vOf(p1[r], p1[1], p1[b]),
                lumaOf(p1[r], p1[1], p1[b]) };
            std::memcpy(out + 2 * size_t(x), q, 4);
        }
    }
}

} // namespace

void SFB_RGB888toUYVY_422(void* data, int w, int h, int stride, bool bgr, bool alpha)
{
    // An odd row needs room for the pair its last pixel makes with itself.
    if (data && w > 0 && h > 0 && 2 * (w + (w & 1)) <= stride)
        packRows422(static_cast<uint8_t*>(data), w, h, stride, bgr, alpha, stride);
}

void SFB_RGB888toUYVY_422_DEBUG(void* data, int w, int h, int stride, bool bgr, bool alpha)
{
    // Same conversion, but rows are packed 2 * w bytes apart instead of keeping the input stride.
    if (data && w > 0 && h > 0 && 2 * (w + (w & 1)) <= stride)
        packRows422(static_cast<uint8_t*>(data), w, h, stride, bgr, alpha, 2 * w);
}

void SFB_UYVY_422toRGB888(void* data, int w, int h, int stride, bool bgr, bool alpha, PrecalcParams*)
{
    if (!data || w <= 0 || h <= 0)
        return;
    const int step = alpha ? 4 : 3;
    const int r = bgr ? 2 : 0;
    const int b = bgr ? 0 : 2;
    // A row grows from 2 to 3 or 4 bytes per pixel in place, so writing would run over packed
    // pairs not yet read. Each row is therefore copied out first.
    std::vector<uint8_t> packed(2 * size_t(w + (w & 1)));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(data) + size_t(y) * size_t(stride);
        std::memcpy(packed.data(), row, packed.size());
        for (int x = 0; x < w; ++x) {
            // Both pixels of a pair share its chroma: x = 3 reads bytes 4 to 7, with luma from the
            // last one, u from byte 4 and v from byte 6.
            const uint8_t* q = packed.data() + 2 * size_t(x & ~1);
            int rgb[3];
            rgbOf(q[(x & 1) ? 3 : 1], q[0], q[2], &rgb[0], &rgb[1], &rgb[2]);
            uint8_t* px = row + size_t(x) * step;
            px[r] = uint8_t(rgb[0]);
            px[1] = uint8_t(rgb[1]);
            px[b] = uint8_t(rgb[2]);
            if (alpha)
                px[3] = 255;
        }
    }
}

void get8From16(uint16_t* src, uint8_t* dst, int w, int h, int dstStride, int srcStride)
{
    // Keeps the high byte of three samples per pixel. Both strides are in bytes, even for the
    // 16-bit side, and a null pointer makes the loop do nothing.
    for (int y = 0; src && dst && y < h; ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(src) + size_t(y) * srcStride);
        uint8_t* out = dst + size_t(y) * size_t(dstStride);
        for (int i = 0; i < 3 * w; ++i)
            out[i] = uint8_t(in[i] >> 8);
    }
}

void blend8on16ifChanged(uint16_t* dst, uint8_t* src, int w, int h, int srcStride, int dstStride)
{
    // Counterpart of get8From16: a sample is replaced only if its high byte differs, so untouched
    // samples keep their low bits. 0x1234 stays for 0x12 and becomes 0x1300 for 0x13.
    for (int y = 0; src && dst && y < h; ++y) {
        auto* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(dst) + size_t(y) * size_t(dstStride));
        const uint8_t* in = src + size_t(y) * size_t(srcStride);
        for (int i = 0; i < 3 * w; ++i)
            if ((out[i] >> 8) != in[i])
                out[i] = uint16_t(in[i] << 8);
    }
}

void SFB_dump_data(const char* prefix, void* data, const char* name, int w, int h, int stride, _SFB_ENGINE_CFG* cfg)
{
    char path[1024];
    std::snprintf(path, sizeof(path), "%s_%s_%dx%d_stride_%d.raw", prefix, name, w, h, stride);
    if (FILE* f = std::fopen(path, "wb")) {
        // Padding is written too, so data must hold h * stride bytes; the file name carries the
        // size and stride needed to read it back.
        std::fwrite(data, 1, size_t(h) * size_t(stride), f);
        std::fclose(f);
    } else {
        std::printf("ERR: File not found: %s\n", prefix);
    }
    if (!cfg)
        return;
    std::snprintf(path, sizeof(path), "%s_%s_%dx%d_stride_%d.config", prefix, name, w, h, stride);
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(cfg, 1, sizeof(*cfg), f);
        std::fclose(f);
    } else {
        std::fprintf(stderr, "ERR: File not found: %s\n", prefix);
    }
}

void SfbEngineRelease(SfbEngine* engine)
{
    // A null engine is accepted, so releaseEngineLocked can call this without a check of its own.
    if (engine)
        engine->ops->Release(engine);
}
