#include "SfbRegionGeometry.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "SfbEngine.h"
#include "SfbFaceAngle.h"

namespace {

bool boxInsideAndTouching(const SfbBox& b, const SfbBox& face, int32_t width, int32_t height)
{
    if (b.x < 0 || b.y < 0 || b.width < 1 || b.height < 1)
        return false;
    if (int64_t(b.x) + b.width > width || int64_t(b.y) + b.height > height)
        return false;
    return std::max<int64_t>(b.x, face.x) <= std::min<int64_t>(int64_t(b.x) + b.width, int64_t(face.x) + face.width)
        && std::max<int64_t>(b.y, face.y) <= std::min<int64_t>(int64_t(b.y) + b.height, int64_t(face.y) + face.height);
}

bool planePresent(const GT_PLANE& p) { return p.plane && p.stride; }

void copyRows(const GT_PLANE& from, GT_PLANE& to, int64_t x, int64_t y, int64_t bytes, int64_t rows)
{
    for (int64_t r = 0; r < rows; ++r)
        std::memcpy(to.plane + r * to.stride, from.plane + (y + r) * from.stride + x, size_t(bytes));
}

} // namespace

int SfbRectsOverlapInImage(const SfbBox* face, const SfbBox* second, const SfbBox* third, int32_t width,
    int32_t height)
{
    if (!face || !second || !third)
        return 0;
    if (face->x < 0 || face->x > width - 1 || face->y < 0 || face->y > height - 1)
        return 0;
    if (face->width < 0 || face->width > width - face->x || face->height < 0 || face->height > height - face->y)
        return 0;
    for (const SfbBox* b : { second, third }) {
        if (b->width != 0 && b->height != 0 && !boxInsideAndTouching(*b, *face, width, height))
            return 0;
    }
    return 1;
}

void SfbBoxAngle(const SfbBox* a, const SfbBox* b, int32_t defaultAngle, int32_t* angle, int32_t* distance)
{
    if (!angle || !distance)
        return;
    *angle = defaultAngle;
    *distance = 0;
    if (!a || !b || a->width == 0 || b->width == 0)
        return;
    const int64_t dx = (int64_t(a->x) + a->width / 2) - (int64_t(b->x) + b->width / 2);
    const int64_t dy = (int64_t(a->y) + a->height / 2) - (int64_t(b->y) + b->height / 2);
    const int64_t d = dx * dx + dy * dy;
    if (d == 0)
        return;
    *distance = int32_t(SfbIsqrt64(d));
    *angle = SfbDirectionOfDelta(dx, dy);
}

SfbResult SfbImageCropCopy(SfbAllocator* allocator, const SfbBox* box, const GT_IMAGE* source,
    GT_IMAGE* destination)
{
    if (!allocator || !box || !source || !destination)
        return SFB_ERR_INVALID_ARGUMENT;
    const int64_t sw = source->width;
    const int64_t sh = source->height;
    if (!sw || !sh || !source->format)
        return SFB_ERR_INVALID_ARGUMENT;
    if (!std::any_of(std::begin(source->planes), std::end(source->planes), planePresent))
        return SFB_ERR_INVALID_ARGUMENT;
    int64_t x = box->x, y = box->y, w = box->width, h = box->height;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > sw || y + h > sh)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint32_t family = source->format >> 28;
    if (family == 3) {
        x &= ~int64_t(1);
        y &= ~int64_t(1);
        w &= ~int64_t(1);
        h &= ~int64_t(1);
    } else if (family == 2) {
        x &= ~int64_t(1);
        w &= ~int64_t(1);
    }
    int64_t bpp = 0;
    switch (source->format) {
    case 0x10000001u: case 0x50000001u:
        bpp = 3;
        break;
    case 0x20000001u: case 0x20000002u: case 0x20000003u:
        bpp = 2;
        break;
    case 0x10200001u: case 0x20200001u: case 0x30100001u: case 0x30200001u: case 0x40000001u:
        bpp = 1;
        break;
    default:
        return SFB_ERR_UNSUPPORTED;
    }
    if (w == 0 || h == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbResult r = SfbImageAlloc(allocator, destination, uint32_t(w), uint32_t(h), source->format);
    if (r != SFB_OK)
        return r;
    const GT_PLANE* sp = source->planes;
    GT_PLANE* dp = destination->planes;
    if (!planePresent(sp[0]))
        return SFB_ERR_INVALID_ARGUMENT;
    copyRows(sp[0], dp[0], x * bpp, y, w * bpp, h);
    // Chroma planes: {x, width, y, height} in the plane's own samples.
    int64_t cx = x, cw = w, cy = y, ch = h;
    switch (source->format) {
    case 0x20200001u:
        cx = x / 2, cw = w / 2;
        break;
    case 0x30100001u:
        cy = y / 2, ch = h / 2;
        break;
    case 0x30200001u:
        cx = x / 2, cw = w / 2, cy = y / 2, ch = h / 2;
        break;
    default:
        break;
    }
    for (int p = 1; p < 3; ++p) {
        if (!planePresent(dp[p]))
            continue;
        if (!planePresent(sp[p]))
            return SFB_ERR_INVALID_ARGUMENT;
        copyRows(sp[p], dp[p], cx, cy, cw, ch);
    }
    return SFB_OK;
}

void SfbScaleQuad(const SfbFaceQuad* source, SfbFaceQuad* target)
{
    if (!source || !target)
        return;
    const int64_t fx = source->referenceWidth ? int64_t(target->referenceWidth) * 1024 / source->referenceWidth : 0;
    const int64_t fy = source->referenceHeight ? int64_t(target->referenceHeight) * 1024 / source->referenceHeight : 0;
    target->valid = source->valid;
    target->validExtra = source->validExtra;
    target->extentX = int32_t(SfbRoundShift64(source->extentX * fx, 10));
    target->extentY = int32_t(SfbRoundShift64(source->extentY * fy, 10));
    for (int c = 0; c < 4; ++c) {
        target->corners[c][0]
            = target->centreX + int32_t(SfbRoundShift64((int64_t(source->corners[c][0]) - source->centreX) * fx, 10));
        target->corners[c][1]
            = target->centreY + int32_t(SfbRoundShift64((int64_t(source->corners[c][1]) - source->centreY) * fy, 10));
    }
}

namespace {

void alignSpan(int64_t a, int64_t& lo, int64_t& hi)
{
    if (a == 0)
        return;
    lo = SfbRoundShift64(a * (lo * 256 / a), 8);
    hi = SfbRoundShift64(a * (hi * 256 / a + 1), 8);
}

} // namespace

void SfbMapFaceQuad(const SfbCore* core, int32_t alignX, int32_t alignY, const SfbCoreFace* face, SfbBox* out)
{
    if (!out)
        return;
    *out = SfbBox{ 0, 0, 0, 0 };
    if (!core || !face || !core->faceAnalyses || core->faceAnalysisCount < 1)
        return;
    const SfbFaceAnalysis* record = nullptr;
    for (int32_t i = 0; i < core->faceAnalysisCount; ++i) {
        if (core->faceAnalyses[i].faceId == uint32_t(face->faceId)) {
            record = &core->faceAnalyses[i];
            break;
        }
    }
    if (!record || !record->slimQuad.valid)
        return;
    SfbFaceQuad mapped{};
    mapped.referenceWidth = face->faceBox.width;
    mapped.referenceHeight = face->faceBox.height;
    mapped.centreX = face->faceBox.x + face->faceBox.width / 2;
    mapped.centreY = face->faceBox.y + face->faceBox.height / 2;
    SfbScaleQuad(&record->slimQuad, &mapped);
    int64_t minX = mapped.corners[0][0], maxX = minX;
    int64_t minY = mapped.corners[0][1], maxY = minY;
    for (int c = 1; c < 4; ++c) {
        minX = std::min<int64_t>(minX, mapped.corners[c][0]);
        maxX = std::max<int64_t>(maxX, mapped.corners[c][0]);
        minY = std::min<int64_t>(minY, mapped.corners[c][1]);
        maxY = std::max<int64_t>(maxY, mapped.corners[c][1]);
    }
    alignSpan(alignX, minX, maxX);
    alignSpan(alignY, minY, maxY);
    minX = std::max<int64_t>(minX, 0);
    minY = std::max<int64_t>(minY, 0);
    maxX = std::min<int64_t>(maxX, int64_t(core->sourceWidth) - 1);
    maxY = std::min<int64_t>(maxY, int64_t(core->sourceHeight) - 1);
    *out = SfbBox{ int32_t(minX), int32_t(minY), int32_t(maxX - minX + 1), int32_t(maxY - minY + 1) };
}
