/*
 * Lightens the skin under one eye, writing only to the luma of the core's image. A rectangle is
 * placed below the eye and turned with it, and the job's mask, turned alike, supplies the weights.
 * Two blurs of that region split luma into a coarse tone and fine detail; the tone is lifted by a
 * curve built from the region's mean, the detail is put back, and the result is blended in where
 * it is brighter. The image is first written in the last loop, so each earlier return leaves it
 * unchanged.
 */
#include <algorithm>
#include <cstring>

#include "SfbCore.h"
#include "SfbEyeJobs.h"
#include "SfbLutKernels.h"
#include "SfbMaskKernels.h"
#include "SfbRegionGeometry.h"

namespace {

// Luma sample j of a row lies at byte offset + j * step; for GT_UYVY these are bytes 1, 3, 5 and
// so on.
struct Luma {
    int step;
    int offset;
};

bool lumaLayout(uint32_t format, Luma* out)
{
    switch (format) {
    case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P2: case GT_YUV420_P3:
        *out = { 1, 0 };
        return true;
    case GT_YUYV: case 0x20000003u:
        *out = { 2, 0 };
        return true;
    case GT_UYVY:
        *out = { 2, 1 };
        return true;
    case GT_PACKED24:
        *out = { 3, 0 };
        return true;
    default:
        return false;
    }
}

// Wraps a packed plane without copying, so the view must not outlive the plane and is not freed
// itself.
GT_IMAGE greyView(uint8_t* plane, int32_t width, int32_t height)
{
    GT_IMAGE g{};
    g.format = GT_GREY8;
    g.width = uint32_t(width);
    g.height = uint32_t(height);
    g.planes[0] = { width, plane };
    return g;
}

// Brings values scaled by 1024 back to whole pixels.
int32_t r10(int64_t v)
{
    return int32_t(SfbRoundShift64(v, 10));
}

// Everything one job holds; released on every ending.
struct Held {
    SfbAllocator* allocator;
    uint8_t* turnedTemplate = nullptr;
    uint8_t* turnedRect = nullptr;
    GT_IMAGE rectCrop{}, templateCrop{}, coarse{}, fine{};
    ~Held()
    {
        SfbFree(allocator, turnedTemplate);
        SfbFree(allocator, turnedRect);
        SfbImageFree(allocator, &rectCrop);
        SfbImageFree(allocator, &templateCrop);
        SfbImageFree(allocator, &coarse);
        SfbImageFree(allocator, &fine);
    }
};

void reduce(SfbEyeCircleJob* job)
{
    SfbCore* core = job->core;
    if (!core || !core->allocator || !job->mask || !job->mask->planes[0].plane || !job->eyeBox)
        return;
    GT_IMAGE& image = core->image;
    Luma luma;
    if (!image.planes[0].plane || !lumaLayout(image.format, &luma))
        return;
    const int32_t W = int32_t(image.width), H = int32_t(image.height);
    const SfbBox eye = *job->eyeBox;
    Held held{ core->allocator };

    int32_t ttw = 0, tth = 0;
    if (SfbRotateMask(core->allocator, job->mask->planes[0].plane, int32_t(job->mask->width),
            int32_t(job->mask->height), -job->angle, &held.turnedTemplate, &ttw, &tth)
        != SFB_OK)
        return;

    const int32_t w = eye.width, h = eye.height;
    // One and a half eye widths by three quarters of the eye height, then rounded down to even: a
    // 40 x 21 eye box gives 60 x 16.
    const int32_t Lw = w + (w >> 1), Lh = h - (h >> 2);
    const int32_t ew = Lw & ~1, eh = Lh & ~1;
    if (ew <= 0 || eh <= 0)
        return;
    auto* rect = static_cast<uint8_t*>(SfbAlloc(core->allocator, uint32_t(ew) * uint32_t(eh)));
    if (!rect)
        return;
    // Turning a solid rectangle leaves a mask of the tilted shape inside its larger upright box;
    // the averaging below counts only its nonzero samples.
    std::memset(rect, 255, size_t(ew) * size_t(eh));
    int32_t tw = 0, th = 0;
    const SfbResult turned = SfbRotateMask(core->allocator, rect, ew, eh, -job->angle, &held.turnedRect, &tw, &th);
    SfbFree(core->allocator, rect);
    if (turned != SFB_OK)
        return;
    th &= ~1;
    // Dropping an odd last column also shortens the stride, so rows are packed anew: at width 61,
    // row 1 moves from byte 61 to byte 60. Source and target overlap, hence memmove, and ascending
    // order keeps unread rows intact.
    if (tw & 1) {
        for (int32_t r = 1; r < th; ++r)
            std::memmove(held.turnedRect + size_t(r) * (tw - 1), held.turnedRect + size_t(r) * tw, size_t(tw - 1));
        tw &= ~1;
    }
    if (tw < 1 || th < 1)
        return;

    // Below the eye along the eye line.
    const int k = ((job->angle + 362) % 360 + 360) % 360 / 5;
    // k is the angle rounded to the nearest 5 degrees, 0 .. 71: 13 gives 3, -10 gives 70. M and N
    // are the rectangle's centre relative to the eye's centre; a 40 x 20 box gives 0 and 12. At 0
    // degrees that lies 12 pixels below, at 90 degrees 12 pixels to the left.
    const int64_t c = SfbCos16[k], s = SfbSin16[k];
    const int32_t K = eye.x + (w >> 1), L = eye.y + (h >> 1);
    const int64_t M = eye.x + (Lw >> 1) - (w >> 2) - K, N = eye.y + Lh + (Lh >> 1) - L;
    const int32_t u = int32_t(K + SfbRoundShift64(c * M - s * N, 16) - tw / 2) & ~1;
    const int32_t v = int32_t(L + SfbRoundShift64(s * M + c * N, 16) - th / 2) & ~1;

    SfbBox region{ u, v, tw, th };
    const uint8_t* rectMask = held.turnedRect;
    const uint8_t* tpl = held.turnedTemplate;
    int32_t tplW = ttw, tplH = tth;
    if (u < 0 || v < 0 || int64_t(u) + tw > W || int64_t(v) + th > H) {
        const int32_t x0 = std::max(u, 0), y0 = std::max(v, 0);
        const int32_t x1 = int32_t(std::min<int64_t>(int64_t(u) + tw, W));
        const int32_t y1 = int32_t(std::min<int64_t>(int64_t(v) + th, H));
        if (x1 <= x0 || y1 <= y0)
            return;
        const SfbBox part{ x0 - u, y0 - v, x1 - x0, y1 - y0 };
        const GT_IMAGE rectImage = greyView(held.turnedRect, tw, th);
        if (SfbImageCropCopy(core->allocator, &part, &rectImage, &held.rectCrop) != SFB_OK)
            return;
        // When the image edge cuts the region, the template must lose the same share or its
        // weights would shift. With a template twice as wide as the rectangle, fx is 2048 and a
        // cut of 10 pixels becomes 20. The clamps keep at least one pixel inside the template.
        const int64_t fx = int64_t(ttw) * 1024 / tw, fy = int64_t(tth) * 1024 / th;
        SfbBox tb{ r10(part.x * fx), r10(part.y * fy), r10(part.width * fx), r10(part.height * fy) };
        tb.x = std::clamp(tb.x, 0, ttw - 1);
        tb.y = std::clamp(tb.y, 0, tth - 1);
        tb.width = std::clamp(tb.width, 1, ttw - tb.x);
        tb.height = std::clamp(tb.height, 1, tth - tb.y);
        const GT_IMAGE tplImage = greyView(held.turnedTemplate, ttw, tth);
        if (SfbImageCropCopy(core->allocator, &tb, &tplImage, &held.templateCrop) != SFB_OK)
            return;
        rectMask = held.rectCrop.planes[0].plane;
        tpl = held.templateCrop.planes[0].plane;
        tplW = tb.width;
        tplH = tb.height;
        region = { x0, y0, part.width, part.height };
    }

    const int32_t rw = region.width, rh = region.height;
    // Blur windows follow the region's width but never fall below 3: a width of 180 gives 20 for
    // the coarse blur and 3 for the fine one.
    const auto window = [](int32_t v) { return uint32_t(v < 4 ? 3 : v); };
    if (SfbBlurredLumaPatch(core, &region, window(rw / 9), &held.coarse) != SFB_OK)
        return;
    if (SfbBlurredLumaPatch(core, &region, window(rw / 80), &held.fine) != SFB_OK)
        return;
    const uint8_t* coarse = held.coarse.planes[0].plane;
    uint8_t* fine = held.fine.planes[0].plane;

    int64_t sum = 0, count = 0;
    // Every second row and column is enough for a mean. If no mask sample is hit the level is 0,
    // and the curve then changes nothing.
    for (int32_t i = 0; i < rh; i += 2)
        for (int32_t j = 0; j < rw; j += 2)
            if (rectMask[size_t(i) * rw + j]) {
                sum += coarse[size_t(i) * rw + j];
                ++count;
            }
    const int32_t level = count ? int32_t(uint8_t(sum / count)) : 0;
    uint8_t curve[256];
    SfbEyeCircleToneCurve(level, curve);

    uint8_t* base = image.planes[0].plane + luma.offset;
    const int64_t stride = image.planes[0].stride;
    for (int32_t i = 0; i < rh; ++i) {
        const uint8_t* row = base + (region.y + i) * stride + int64_t(region.x) * luma.step;
        for (int32_t j = 0; j < rw; ++j) {
            const size_t at = size_t(i) * rw + j;
            // Detail plus lifted tone, replacing the fine blur in place. At level 100, luma 90
            // with fine 88 and coarse 85 gives 90 - 88 + 100 = 102.
            fine[at] = uint8_t(std::clamp(row[int64_t(j) * luma.step] - fine[at] + curve[coarse[at]], 0, 255));
        }
    }

    const int64_t F = int64_t(std::clamp(core->eyeCircleStrength, 0, 255)) * 65536 / 255;
    // The template is stretched over the region by 16.16 steps, taking the nearest lower sample.
    // Rounding the steps down keeps the last row and column inside it.
    const uint64_t rowStep = (uint64_t(tplH) << 16) / uint64_t(rh);
    const int64_t columnStep = (int64_t(tplW) << 16) / rw;
    for (int32_t i = 0; i < rh; ++i) {
        uint8_t* row = base + (region.y + i) * stride + int64_t(region.x) * luma.step;
        const int64_t tplRow = int64_t((uint64_t(i) * rowStep) >> 16);
        // 16.16 position in the template, wide enough for any template size.
        int64_t position = tplRow * tplW * 65536;
        for (int32_t j = 0; j < rw; ++j, position += columnStep) {
            uint8_t& y = row[int64_t(j) * luma.step];
            const int32_t target = fine[size_t(i) * rw + j];
            // Only darker samples are changed, so highlights under the eye stay as they are.
            if (y >= target)
                continue;
            // Strength 255 makes F 65536 and passes the template weight unchanged; strength 128
            // turns a weight of 255 into 127.
            const int64_t g = (F * tpl[position >> 16]) >> 16;
            // Divided by 255 with rounding: truncating would lower every
            // sample whose weight is small by one level.
            y = uint8_t(((255 * int64_t(y) + g * (target - y)) * 257 + 32639) >> 16);
        }
    }
}

} // namespace

void SfbEyeCircleToneCurve(int32_t level, uint8_t curve[256])
{
    // The upper knot J is about 1.18 times the level, so 100 gives 117, and levels from 217 on
    // reach 255.
    const int32_t lifted = int32_t((int64_t(std::clamp(level, 0, 255)) * 77143) >> 16);
    const int32_t J = std::min(lifted, 255);
    for (int32_t i = 0; i < 256; ++i)
        curve[i] = uint8_t(i);
    if (J <= 1)
        return;
    // Tones below J are raised, most at its half: for J = 117, entry 58 becomes 87.
    const int32_t kx[4] = { 0, J >> 1, J, 255 };
    const int32_t ky[4] = { 0, (3 * J) >> 2, J, 255 };
    int32_t start = 0;
    for (int seg = 1; seg < 4; ++seg) {
        const int32_t x1 = kx[seg], y0 = ky[seg - 1], y1 = ky[seg];
        // Each later segment starts one entry past the previous knot with that knot's value, so
        // entries 117 and 118 both give 117 for J = 117. For J = 2 the middle segment is a single
        // entry, and the test avoids dividing by zero.
        for (int32_t n = 0; start + n <= x1; ++n)
            curve[start + n] = uint8_t(x1 == start ? y1 : y0 + n * (y1 - y0) / (x1 - start));
        start = std::max(start, x1 + 1);
    }
}

void SfbReduceEyeCirclesJob(void* argument)
{
    auto* job = static_cast<SfbEyeCircleJob*>(argument);
    if (!job)
        return;
    reduce(job);
    // Status 0 says the job has ended, not that any pixel changed.
    job->status = 0;
}
