/*
 * Allocates, copies, shrinks and crops images in packed and planar pixel formats, and supplies
 * integer square roots. The scaling calls first settle a target size, then let SfbImageAlloc check
 * it and create the planes, and then pick a sampler by format. Sampling is nearest-neighbour with
 * 16.16 steps, so no pixel values are blended. The results own their planes and go back through
 * SfbImageFree with the same allocator. There is no state between calls.
 */
#include "SfbImage.h"

#include <cstring>

#include "SfbSkinLikelihood.h"
#include "SfbTables.h"

namespace {

// The largest block the allocators serve: the built-in one adds up to 67
// bytes of slack in 32 bits.
constexpr uint64_t kMaxPlaneBytes = UINT32_MAX - 67u;

// The top four bits select the size rules used below: families 2 and 3 get even widths, and family
// 3 also gets even heights and half-height planes after the first.
uint32_t familyOf(uint32_t format) { return format >> 28; }
// Bits 20 and 21 count the planes after the first: 0x30200001 gives 2, so three planes in all. The
// mask limits the total to four.
uint32_t extraPlanes(uint32_t format) { return (format >> 20) & 3u; }

// Held in 64 bits so that SfbImageAlloc can check the sizes before narrowing them.
struct PlaneShape {
    uint64_t stride;
    uint64_t rows;
};

// Plane shapes of the codes SfbImageAlloc serves; the count of planes, or 0
// for an unknown code.
int planeShapes(uint32_t format, uint64_t w, uint64_t h, PlaneShape shapes[3])
{
    // Rows are packed without padding, so each stride follows directly from the width. Halved
    // sizes round down: a width of 5 leaves 2 columns in a half-width plane, which is why the
    // scaling code rounds its targets up to even first.
    switch (format) {
    case 0x10000001u: case 0x50000001u: case 0x50000009u:
        shapes[0] = { 3 * w, h };
        return 1;
    case 0x50000003u: case 0x50000004u: case 0x5000000bu: case 0x5000000cu:
        shapes[0] = { 4 * w, h };
        return 1;
    case GT_YUYV: case GT_UYVY: case 0x20000003u:
        shapes[0] = { 2 * w, h };
        return 1;
    case GT_GREY8:
        shapes[0] = { w, h };
        return 1;
    case GT_YUV444_P3:
        shapes[0] = shapes[1] = shapes[2] = { w, h };
        return 3;
    case GT_YUV422_P3:
        shapes[0] = { w, h };
        shapes[1] = shapes[2] = { w / 2, h };
        return 3;
    case GT_YUV422_P2:
        shapes[0] = { w, h };
        shapes[1] = { 2 * w, h };
        return 2;
    case GT_YUV420_P2: case GT_YVU420_P2:
        shapes[0] = { w, h };
        shapes[1] = { w, h / 2 };
        return 2;
    case GT_YUV420_P3:
        shapes[0] = { w, h };
        shapes[1] = shapes[2] = { w / 2, h / 2 };
        return 3;
    default:
        return 0;
    }
}

bool usable(const GT_IMAGE* image)
{
    if (!image || !image->format || !image->width || !image->height)
        return false;
    // One plane with memory and a non-zero stride is enough, so code that depends on a particular
    // plane has to test that plane itself. Negative strides pass.
    for (const GT_PLANE& p : image->planes) {
        if (p.plane && p.stride)
            return true;
    }
    return false;
}

// 16.16 step from size to target as (size << 26) / (target << 10).
int64_t stepOf(int64_t size, int64_t target)
{
    // Equal to size * 65536 / target, rounded down: 1000 to 400 gives 163840, or 2.5. Rounding
    // down keeps the last sample, at (target - 1) steps, inside the source. The target must not be
    // 0.
    return (size << 26) / (target << 10);
}

SfbResult copyAtOwnSize(SfbAllocator* allocator, const GT_IMAGE* source, GT_IMAGE* out)
{
    const SfbResult r = SfbImageAlloc(allocator, out, source->width, source->height, source->format);
    if (r != SFB_OK)
        return r;
    const uint32_t planes = 1 + extraPlanes(source->format);
    for (uint32_t p = 0; p < planes && p < 4; ++p) {
        const GT_PLANE& from = source->planes[p];
        const GT_PLANE& to = out->planes[p];
        // A plane the source lacks is skipped, and its counterpart in the copy stays unwritten.
        if (!from.plane || !from.stride || !to.plane)
            continue;
        const uint32_t rows = (p > 0 && familyOf(source->format) == 3) ? source->height / 2 : source->height;
        // A negative stride means rows stored bottom-up, so the length is its magnitude while the
        // row address below keeps the sign. Taking the shorter stride drops source padding: a grey
        // image 638 wide with stride 640 copies 638 bytes per row.
        const int32_t fromBytes = from.stride < 0 ? -from.stride : from.stride;
        const size_t bytes = size_t(fromBytes < to.stride ? fromBytes : to.stride);
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(to.plane + size_t(y) * size_t(to.stride), from.plane + int64_t(y) * from.stride, bytes);
    }
    return SFB_OK;
}

void resamplePackedPairs(const GT_IMAGE* s, GT_IMAGE* d, int64_t hs, int64_t vs)
{
    // A four-byte group holds two pixels: Y U Y V in one order, U Y V Y in the other. The second
    // luma byte lies two after the first in both.
    const bool yuyv = s->format == GT_YUYV;
    const int yOff = yuyv ? 0 : 1;
    const int uOff = yuyv ? 1 : 0;
    const int vOff = yuyv ? 3 : 2;
    const uint32_t pairs = d->width / 2;
    int64_t py = 0;
    for (uint32_t i = 0; i < d->height; ++i, py += vs) {
        const uint8_t* src = s->planes[0].plane + (py >> 16) * s->planes[0].stride;
        uint8_t* dst = d->planes[0].plane + size_t(i) * size_t(d->planes[0].stride);
        for (uint32_t k = 0; k < pairs; ++k) {
            // Luma is sampled per pixel but chroma per pair, so that U and V come from one source
            // group. With a step of 2.5 and k = 1, luma comes from pixels 5 and 7 and chroma from
            // pair 2, which covers pixels 4 and 5.
            const int64_t c0 = (int64_t(2 * k) * hs) >> 16;
            const int64_t c1 = (int64_t(2 * k + 1) * hs) >> 16;
            const uint8_t* pair = src + 4 * ((int64_t(k) * hs) >> 16);
            uint8_t* out = dst + 4 * size_t(k);
            out[yOff] = src[2 * c0 + yOff];
            out[yOff + 2] = src[2 * c1 + yOff];
            out[uOff] = pair[uOff];
            out[vOff] = pair[vOff];
        }
    }
}

void resamplePixels(const GT_IMAGE* s, GT_IMAGE* d, int64_t hs, int64_t vs, int bytes, bool swapRedBlue)
{
    int64_t py = 0;
    for (uint32_t i = 0; i < d->height; ++i, py += vs) {
        const uint8_t* src = s->planes[0].plane + (py >> 16) * s->planes[0].stride;
        uint8_t* dst = d->planes[0].plane + size_t(i) * size_t(d->planes[0].stride);
        int64_t px = 0;
        for (uint32_t j = 0; j < d->width; ++j, px += hs, dst += bytes) {
            const uint8_t* p = src + (px >> 16) * bytes;
            // This branch also writes a fourth byte, so swapRedBlue belongs with bytes = 4; with
            // three-byte pixels it would run into the next pixel.
            if (swapRedBlue) {
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
                dst[3] = p[3];
            } else {
                dst[0] = p[0];
                dst[1] = p[1];
                dst[2] = p[2];
            }
        }
    }
}

// Nearest-neighbour rows of one plane: destination (cols x rows) from the
// source starting at src, column j at (phaseX + j hs) >> 16 and row i at
// (phaseY + i vs) >> 16. Four columns per turn after the remainder.
void samplePlane(const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride, uint32_t cols,
    uint32_t rows, int64_t hs, int64_t vs, int64_t phaseX, int64_t phaseY)
{
    int64_t py = phaseY;
    // The odd columns go first so that the rest is a multiple of four and j + 3 stays below cols:
    // 10 columns are 2 single ones and two turns of four.
    const uint32_t head = cols & 3u;
    for (uint32_t i = 0; i < rows; ++i, py += vs) {
        const uint8_t* row = src + (py >> 16) * srcStride;
        uint8_t* out = dst + int64_t(i) * dstStride;
        int64_t px = phaseX;
        uint32_t j = 0;
        for (; j < head; ++j, px += hs)
            out[j] = row[px >> 16];
        for (; j < cols; j += 4) {
            out[j] = row[px >> 16];
            out[j + 1] = row[(px + hs) >> 16];
            out[j + 2] = row[(px + 2 * hs) >> 16];
            out[j + 3] = row[(px + 3 * hs) >> 16];
            px += 4 * hs;
        }
    }
}

void sampleLuma(const SfbImageView* source, const SfbRegion* region, GT_IMAGE* d, int64_t hs, int64_t vs)
{
    // Region coordinates refer to the full image, while the view's memory may begin at originX,
    // originY; the difference gives the address. One byte per sample is assumed.
    const GT_PLANE& p0 = source->image.planes[0];
    const uint8_t* start = p0.plane + int64_t(region->y - source->originY) * p0.stride
        + (region->x - source->originX);
    samplePlane(start, p0.stride, d->planes[0].plane, d->planes[0].stride, d->width, d->height, hs, vs, 0, 0);
}

} // namespace

// Knows more codes than planeShapes, so a non-zero result does not mean that SfbImageAlloc accepts
// the format. An unknown code gives 0, which must not be used as a divisor.
uint32_t SfbFormatBytesPerPixel(uint32_t format)
{
    switch (format) {
    case 0x10100001u: case 0x10100002u: case 0x10200001u: case 0x10200002u: case 0x20100001u:
    case 0x20200001u: case 0x20300001u: case 0x20d00001u: case 0x30000001u: case 0x30100001u:
    case 0x30100002u: case 0x30200001u: case 0x30d00001u: case 0x40000001u: case 0x50200001u:
    case 0x50300001u:
        return 1;
    case 0x11100001u: case 0x11200001u: case 0x20000001u: case 0x20000002u: case 0x20000003u:
    case 0x20000004u: case 0x21100001u: case 0x21200001u: case 0x31100001u: case 0x31200001u:
    case 0x41000001u: case 0x51200001u:
        return 2;
    case 0x10000001u: case 0x50000001u: case 0x50000009u:
        return 3;
    case 0x10000002u: case 0x10000003u: case 0x10300001u: case 0x21000001u: case 0x50000002u:
    case 0x50000003u: case 0x50000004u: case 0x5000000au: case 0x5000000bu: case 0x5000000cu:
        return 4;
    case 0x11000001u: case 0x51000001u: case 0x51000009u:
        return 6;
    case 0x51000004u:
        return 8;
    default:
        return 0;
    }
}

SfbResult SfbImageAlloc(SfbAllocator* allocator, GT_IMAGE* out, uint32_t width, uint32_t height,
    uint32_t format)
{
    if (!out)
        return SFB_ERR_INVALID_ARGUMENT;
    // Cleared before the other checks, so that after any failure the descriptor holds no stale
    // pointers. Planes already in out are not released; free an old image before reusing its
    // descriptor.
    std::memset(out, 0, sizeof(*out));
    if (!allocator || !width || !height || !format)
        return SFB_ERR_INVALID_ARGUMENT;
    PlaneShape shapes[3];
    const int planes = planeShapes(format, width, height, shapes);
    if (!planes)
        return SFB_ERR_INVALID_ARGUMENT;
    // Sizes in 64 bits: a plane the allocator cannot serve, or whose stride
    // does not fit the descriptor, is refused rather than wrapped.
    for (int p = 0; p < planes; ++p) {
        // The stride is tested first, which also keeps the product within 64 bits. A four-byte
        // format at 40000 x 30000 needs 4800000000 bytes and is refused; in 32 bits it would wrap
        // to 505032704 and pass as a much smaller block.
        if (shapes[p].stride > uint64_t(INT32_MAX) || shapes[p].stride * shapes[p].rows > kMaxPlaneBytes)
            return SFB_ERR_INVALID_ARGUMENT;
    }
    for (int p = 0; p < planes; ++p) {
        auto* block = static_cast<uint8_t*>(SfbAlloc(allocator, uint32_t(shapes[p].stride * shapes[p].rows)));
        if (!block) {
            // Releases the planes obtained so far, so the caller receives either a complete image
            // or an empty descriptor.
            for (int q = 0; q < p; ++q)
                SfbFree(allocator, out->planes[q].plane);
            std::memset(out, 0, sizeof(*out));
            return SFB_ERR_OUT_OF_MEMORY;
        }
        out->planes[p].plane = block;
        out->planes[p].stride = int32_t(shapes[p].stride);
    }
    out->format = format;
    out->width = width;
    out->height = height;
    return SFB_OK;
}

void SfbImageFree(SfbAllocator* allocator, GT_IMAGE* image)
{
    if (!image)
        return;
    // The plane count comes from the format code, so the format must not be changed between
    // allocation and release, or planes could be missed.
    const uint32_t planes = 1 + extraPlanes(image->format);
    for (uint32_t p = 0; p < planes; ++p) {
        if (image->planes[p].plane)
            SfbFree(allocator, image->planes[p].plane);
    }
    // Clearing the pointers makes a second call on the same descriptor find nothing to free.
    std::memset(image, 0, sizeof(*image));
}

namespace {

// The size SfbImageScaledCopy gives a source whose long side exceeds limit.
void scaledSize(const GT_IMAGE* source, uint32_t limit, uint32_t* tw, uint32_t* th)
{
    // The long side becomes limit and the other follows in proportion, rounded down: 4000 x 3000
    // with limit 1000 gives 1000 x 750. A very thin source can reach 0, as 4000 x 3 does here, and
    // SfbImageAlloc then refuses it.
    const uint32_t w = source->width;
    const uint32_t h = source->height;
    // 64-bit products: a wide source and a large limit must not wrap.
    if (w <= h) {
        *tw = uint32_t(uint64_t(w) * limit / h);
        *th = limit;
    } else {
        *tw = limit;
        *th = uint32_t(uint64_t(h) * limit / w);
    }
    const uint32_t family = familyOf(source->format);
    // Paired chroma needs an even size, so a result may exceed limit by one. In family 3, 4000 x
    // 3001 with limit 999 gives 999 x 749 and then 1000 x 750.
    if ((family == 2 || family == 3) && (*tw & 1u))
        ++*tw;
    if (family == 3 && (*th & 1u))
        ++*th;
}

} // namespace

SfbResult SfbImageScaledCopy(SfbAllocator* allocator, const GT_IMAGE* source, uint32_t limit, GT_IMAGE* out)
{
    if (!usable(source) || !out || !limit)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t w = source->width;
    const uint32_t h = source->height;
    // A source already within the limit keeps its size; this function does not enlarge.
    if ((w > h ? w : h) <= limit)
        return copyAtOwnSize(allocator, source, out);
    uint32_t tw, th;
    scaledSize(source, limit, &tw, &th);
    return SfbImageResample(allocator, source, tw, th, out);
}

SfbResult SfbImageScaledLuma(SfbAllocator* allocator, const GT_IMAGE* source, uint32_t limit, GT_IMAGE* out)
{
    if (!usable(source) || !out || !limit)
        return SFB_ERR_INVALID_ARGUMENT;
    // Only planar formats are taken, since the code below reads plane 0 as one luma byte per
    // pixel.
    switch (source->format) {
    case GT_YUV420_P2: case GT_YVU420_P2: case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P3:
        break;
    default:
        return SFB_ERR_UNSUPPORTED;
    }
    const GT_PLANE& luma = source->planes[0];
    // The usable test accepts an image on the strength of any plane, so the luma plane is checked
    // on its own.
    if (!luma.plane || !luma.stride)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t w = source->width;
    const uint32_t h = source->height;
    uint32_t tw = w, th = h;
    if ((w > h ? w : h) > limit)
        scaledSize(source, limit, &tw, &th);
    // Rounding up to even can bring the width back to the source width: 1000 with limit 999
    // becomes 1000 again in a paired family. The height is then restored too, so that the plain
    // copy below matches the source in both directions.
    if (tw >= w) {
        tw = w;
        th = h;
    }
    const SfbResult r = SfbImageAlloc(allocator, out, tw, th, GT_GREY8);
    if (r != SFB_OK)
        return r;
    if (tw == w) {
        // Copies w bytes per row rather than a full stride, which leaves source padding behind and
        // also works for negative strides.
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(out->planes[0].plane + size_t(y) * size_t(out->planes[0].stride),
                luma.plane + int64_t(y) * luma.stride, w);
    } else {
        samplePlane(luma.plane, luma.stride, out->planes[0].plane, out->planes[0].stride, tw, th, stepOf(w, tw),
            stepOf(h, th), 0, 0);
    }
    return SFB_OK;
}

SfbResult SfbImageResample(SfbAllocator* allocator, const GT_IMAGE* source, uint32_t width, uint32_t height,
    GT_IMAGE* out)
{
    if (!usable(source) || !out)
        return SFB_ERR_INVALID_ARGUMENT;
    // The width alone decides: at or above the source width, the image is copied at its own size
    // and the requested height is ignored. Read the resulting size from out.
    if (width >= source->width)
        return copyAtOwnSize(allocator, source, out);
    // Must come before the steps are derived, because it refuses a zero width or height that
    // stepOf would divide by.
    const SfbResult r = SfbImageAlloc(allocator, out, width, height, source->format);
    if (r != SFB_OK)
        return r;
    const int64_t hs = stepOf(source->width, width);
    const int64_t vs = stepOf(source->height, height);
    // Describes the full image as a view with origin 0, so the region samplers also serve whole
    // images.
    const SfbImageView whole = { *source, 0, 0, int32_t(source->width), int32_t(source->height) };
    const SfbRegion region = { 0, 0, int32_t(source->width), int32_t(source->height) };
    switch (source->format) {
    case GT_YUYV: case GT_UYVY:
        resamplePackedPairs(source, out, hs, vs);
        break;
    case GT_RGB24:
        resamplePixels(source, out, hs, vs, 3, false);
        break;
    case GT_RGBX32:
        resamplePixels(source, out, hs, vs, 4, true);
        break;
    case GT_YUV420_P2: case GT_YVU420_P2:
        SfbResampleTwoPlane(&whole, &region, out);
        break;
    case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P3:
        SfbResampleThreePlane(&whole, &region, out);
        break;
    default:
        break;
    }
    return SFB_OK;
}

void SfbResampleThreePlane(const SfbImageView* source, const SfbRegion* region, GT_IMAGE* d)
{
    const int64_t hs = stepOf(region->width, d->width);
    const int64_t vs = stepOf(region->height, d->height);
    sampleLuma(source, region, d, hs, vs);
    int cs, rs;
    // The shifts cs and rs halve columns and rows of the chroma planes. A format outside these
    // three returns with only the luma written.
    switch (source->image.format) {
    case GT_YUV444_P3: cs = 0; rs = 0; break;
    case GT_YUV422_P3: cs = 1; rs = 0; break;
    case GT_YUV420_P3: cs = 1; rs = 1; break;
    default: return;
    }
    const int32_t stride1 = source->image.planes[1].stride;
    // One start offset and one stride serve both chroma planes, so planes 1 and 2 must share a
    // layout in the source, and likewise in the destination.
    const int64_t start = ((region->x - source->originX) >> cs) + int64_t(stride1) * ((region->y - source->originY) >> rs);
    // 32768 is half a sample in 16.16: an odd region start lies halfway through a chroma sample.
    // With a step of 1.5 the first three columns then read offsets 0, 2 and 3 instead of 0, 1 and
    // 3.
    const int64_t phaseX = (region->x & 1) ? 32768 : 0;
    const int64_t phaseY = (region->y & 1) ? 32768 : 0;
    const uint32_t cols = d->width >> cs;
    const uint32_t rows = d->height >> rs;
    for (int p = 1; p <= 2; ++p)
        samplePlane(source->image.planes[p].plane + start, stride1, d->planes[p].plane, d->planes[1].stride, cols,
            rows, hs, vs, phaseX, phaseY);
}

void SfbResampleTwoPlane(const SfbImageView* source, const SfbRegion* region, GT_IMAGE* d)
{
    const int64_t hs = stepOf(region->width, d->width);
    const int64_t vs = stepOf(region->height, d->height);
    sampleLuma(source, region, d, hs, vs);
    // An image one row high has no chroma row to fill.
    if (d->height < 2)
        return;
    const int32_t stride1 = source->image.planes[1].stride;
    const int64_t x0 = region->x - source->originX;
    const int64_t phaseX = (region->x & 1) ? 32768 : 0;
    const uint32_t pairs = d->width / 2;
    for (uint32_t i = 0; i < d->height / 2; ++i) {
        // Pair bytes are found from the offset within the row, so that an
        // odd region start still reads its own pair in order.
        const uint8_t* row = source->image.planes[1].plane
            + int64_t(stride1) * ((region->y - source->originY) / 2) + int64_t(stride1) * ((int64_t(i) * vs) >> 16);
        uint8_t* out = d->planes[1].plane + int64_t(i) * d->planes[1].stride;
        int64_t px = phaseX;
        // The position runs in luma pixels, which equal bytes in an interleaved row, so one output
        // pair advances by two steps.
        for (uint32_t k = 0; k < pairs; ++k, px += 2 * hs) {
            const int64_t at = x0 + (px >> 16);
            // Clearing and setting the lowest bit gives the two bytes of one pair whatever the
            // parity. With x0 = 5 and a step of 1.5, the first pair comes from bytes 4 and 5 and
            // the next from bytes 8 and 9.
            out[2 * k] = row[at & ~int64_t(1)];
            out[2 * k + 1] = row[at | 1];
        }
    }
}

void SfbExtractComponent(const GT_IMAGE* s, int component, const SfbRegion* region, GT_IMAGE* d)
{
    // The output pointer runs on from row to row without a stride, so the destination must be
    // packed with stride equal to width. A call that fails the checks leaves it unwritten.
    if (!s || !d || !d->planes[0].plane || !d->width || !d->height || d->planes[0].stride != int32_t(d->width))
        return;
    if (component < 0 || component > 2)
        return;
    const int64_t x = region ? region->x : 0;
    const int64_t y = region ? region->y : 0;
    const int64_t rw = region ? region->width : int64_t(s->width);
    const int64_t rh = region ? region->height : int64_t(s->height);
    // Whole-number steps, unlike the 16.16 ones above: 1000 columns into 300 step by 3 and end at
    // column 897. A region smaller than the destination gives step 0 and repeats its first sample.
    const int64_t sx = rw / d->width;
    const int64_t sy = rh / d->height;
    uint8_t* out = d->planes[0].plane;

    const uint8_t* base;
    int64_t stride, colStep, rowStep;
    switch (s->format) {
    case GT_YUYV: case GT_UYVY: {
        const bool yuyv = s->format == GT_YUYV;
        // For odd x the address 2x falls in the middle of a four-byte group, so the two chroma
        // offsets change places. In YUYV with x = 3, component 1 is read at 6 + 3 = 9, the U of
        // the next group, and component 2 at 6 + 1 = 7, the V of its own.
        const bool even = (x & 1) == 0;
        int t;
        if (component == 0)
            t = yuyv ? 0 : 1;
        else if (yuyv)
            t = (component == 1) == even ? 1 : 3;
        else
            t = (component == 1) == even ? 0 : 2;
        stride = s->planes[0].stride;
        base = s->planes[0].plane + y * stride + 2 * x + t;
        colStep = 2 * sx;
        rowStep = sy * stride;
        break;
    }
    case GT_YUV444_P3:
        stride = s->planes[component].stride;
        base = s->planes[component].plane + y * stride + x;
        colStep = sx;
        rowStep = sy * stride;
        break;
    case GT_YUV422_P3: case GT_YUV420_P3: {
        stride = s->planes[component].stride;
        if (component == 0) {
            base = s->planes[0].plane + y * stride + x;
            colStep = sx;
            rowStep = sy * stride;
        } else {
            // Chroma columns are halved in both formats, rows only in 4:2:0, so start and step are
            // halved to match.
            const bool halfRows = s->format == GT_YUV420_P3;
            base = s->planes[component].plane + (halfRows ? (y >> 1) : y) * stride + (x >> 1);
            colStep = sx >> 1;
            rowStep = (halfRows ? (sy >> 1) : sy) * stride;
        }
        break;
    }
    case GT_YUV420_P2: case GT_YVU420_P2: {
        if (component == 0) {
            stride = s->planes[0].stride;
            base = s->planes[0].plane + y * stride + x;
            rowStep = sy * stride;
        } else {
            const bool odd = (x & 1) != 0;
            const bool firstByte = (component == 1) == (s->format == GT_YUV420_P2);
            // Moves x to the wanted byte of its pair. The first byte is at 4 for both x = 4 and x
            // = 5, hence -1 when odd; the second is at 5 for both, hence +1 when even. The two
            // formats differ only in which component comes first.
            const int64_t correction = firstByte ? (odd ? -1 : 0) : (odd ? 0 : 1);
            stride = s->planes[1].stride;
            base = s->planes[1].plane + (y >> 1) * stride + x + correction;
            rowStep = (sy >> 1) * stride;
        }
        colStep = sx;
        break;
    }
    default:
        return;
    }
    for (uint32_t i = 0; i < d->height; ++i) {
        const uint8_t* row = base + int64_t(i) * rowStep;
        for (uint32_t j = 0; j < d->width; ++j)
            *out++ = row[int64_t(j) * colStep];
    }
}

// Finds the root rounded down, one binary digit per turn, with no division by a variable. For 10
// the turn with b = 4 leaves rem 6 and r 4, the turn with b = 1 leaves rem 1 and r 3, and 3 is
// returned. Zero and negative input give 0.
int64_t SfbIsqrt64(int64_t v)
{
    if (v < 1)
        return 0;
    uint64_t rem = uint64_t(v);
    uint64_t r = 0;
    // The highest power of four that fits a positive int64_t; b has to stay a power of four for
    // the digits to line up.
    uint64_t b = uint64_t(1) << 62;
    while (b) {
        if (rem >= r + b) {
            rem -= r + b;
            r = r / 2 + b;
        } else {
            r /= 2;
        }
        b /= 4;
    }
    return int64_t(r);
}

// Takes a first estimate from a table indexed by the leading bits of x, refines it for larger x
// and corrects it at the end. Each range is four times the one before, so the index shift grows by
// two bits while the scale of the root doubles.
uint32_t SfbIsqrt32(uint32_t x)
{
    const uint8_t* T = SfbIsqrtSeed;
    uint32_t s;
    if (x < (1u << 8))
        return T[x] / 16;
    if (x < (1u << 16)) {
        if (x < (1u << 10))
            s = T[x / 4] / 8 + 1;
        else if (x < (1u << 12))
            s = T[x / 16] / 4 + 1;
        else if (x < (1u << 14))
            s = T[x / 64] / 2 + 1;
        else
            s = T[x / 256] + 1;
    } else if (x < (1u << 24)) {
        if (x < (1u << 18))
            s = T[x >> 10] * 2u;
        else if (x < (1u << 20))
            s = T[x >> 12] * 4u;
        else if (x < (1u << 22))
            s = T[x >> 14] * 8u;
        else
            s = T[x >> 16] * 16u;
        // One Newton step, the average of s and x / s rounded up, makes up for the bits the table
        // index dropped. The range above 24 bits drops more and takes two steps.
        s = (s + x / s + 1) / 2;
    } else {
        // 65535 squared is 0xFFFE0001, so the root is 65535 from there on. Leaving early also
        // keeps an estimate of 65536 from reaching the final test, where its square would wrap to
        // 0.
        if (x > 0xFFFE0000u)
            return 65535;
        if (x < (1u << 26))
            s = T[x >> 18] * 32u;
        else if (x < (1u << 28))
            s = T[x >> 20] * 64u;
        else if (x < (1u << 30))
            s = T[x >> 22] * 128u;
        else
            s = T[x >> 24] * 256u;
        s = ((s | 1u) + x / s) / 2;
        s = (s + x / s + 1) / 2;
    }
    // Lowers an estimate that is one too high, so the result is rounded down: 32 for x = 1000
    // squares to 1024 and becomes 31. It corrects by one only, so the steps above must not
    // overshoot further.
    return s * s > x ? s - 1 : s;
}

SfbResult SfbImageCropScaled(
    SfbAllocator* allocator, const SfbRegion* box, const GT_IMAGE* image, int32_t n, GT_IMAGE* out)
{
    if (!usable(image) || !box || !out)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t w = box->width;
    const int32_t h = box->height;
    // The longer side of the box becomes n, even when that enlarges it: 300 x 200 with n = 64
    // gives 64 x 42. The products are 64-bit so that a large box cannot wrap.
    int64_t tw, th;
    if (w >= h) {
        tw = n;
        th = w ? int64_t(h) * n / w : 0;
    } else {
        tw = h ? int64_t(w) * n / h : 0;
        th = n;
    }
    const uint32_t family = familyOf(image->format);
    if ((family == 2 || family == 3) && (tw & 1))
        ++tw;
    if (family == 3 && (th & 1))
        ++th;
    // Catches a non-positive n, an empty box and a box so thin that its short side rounds to 0,
    // before the values are narrowed to 32 bits.
    if (tw <= 0 || th <= 0 || tw > INT32_MAX || th > INT32_MAX)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbResult allocated = SfbImageAlloc(allocator, out, uint32_t(tw), uint32_t(th), image->format);
    if (allocated != SFB_OK)
        return allocated;
    // The origin stays 0, so box is in coordinates of the whole image. The view copies only the
    // descriptor; the pixels still belong to image.
    SfbImageView view = {};
    view.image = *image;
    view.fullWidth = int32_t(image->width);
    view.fullHeight = int32_t(image->height);
    const SfbResult filled = SfbResampleRegion(&view, box, out);
    if (filled != SFB_OK) {
        // The planes exist by now, so a failed fill must release them; out comes back cleared and
        // the caller has nothing to free.
        SfbImageFree(allocator, out);
        return filled;
    }
    return SFB_OK;
}

// The same test as the file-local usable, available to other callers. It does not say which plane
// is present.
bool SfbImageUsable(const GT_IMAGE* image)
{
    if (!image || image->format == 0 || image->width == 0 || image->height == 0)
        return false;
    for (const GT_PLANE& p : image->planes)
        if (p.plane && p.stride != 0)
            return true;
    return false;
}
