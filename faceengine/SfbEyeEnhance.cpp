/*
 * Brightens and sharpens one eye through lookup tables under a feathered weight.
 * SfbEyeEnhanceLayout converts the eye box from the work frame to image pixels, grows it, and
 * sizes a reduced weight plane with a rectangle to fill. SfbEnhanceEye fills that rectangle, blurs
 * the plane so that its edges fade, fetches a blurred luma patch for the grown box and builds the
 * strength's tables. It hands all of these to SfbApplyLutsMasked, then frees the buffers it holds,
 * also on the error paths.
 */
#include "SfbEyeEnhance.h"

#include <algorithm>
#include <cstring>

#include "SfbBoxBlur.h"
#include "SfbCore.h"
#include "SfbLutKernels.h"

const uint8_t SfbEyeLumaCurve[256] = {
    0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17,
    18, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31, 32, 33, 34, 36,
    37, 38, 39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 50, 52, 53, 54,
    55, 56, 57, 58, 60, 61, 62, 63, 64, 65, 66, 67, 68, 70, 71, 72,
    73, 74, 75, 76, 77, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 90,
    91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 103, 104, 105, 106, 107,
    108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 120, 121, 122, 123, 124,
    125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140,
    141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156,
    157, 158, 159, 160, 161, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171,
    172, 173, 174, 175, 176, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186,
    187, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 196, 197, 198, 199, 200,
    201, 202, 203, 204, 204, 205, 206, 207, 208, 209, 210, 211, 211, 212, 213, 214,
    215, 216, 217, 217, 218, 219, 220, 221, 222, 223, 224, 224, 225, 226, 227, 228,
    229, 230, 230, 231, 232, 233, 234, 235, 235, 236, 237, 238, 239, 240, 241, 241,
    242, 243, 244, 245, 246, 247, 247, 248, 249, 250, 251, 252, 252, 253, 254, 255,
};

namespace {

// Strength lowers d and so raises the gain. A grown box that is tiny against the image gives about
// 219, a gain of 219 / 183 = 1.2, at strength 0, and 179, a gain of 179 / 103 = 1.74, at 255.
constexpr int32_t kContrastFall = 40;

int32_t r10(int64_t v)
{
    return int32_t(SfbRoundShift64(v, 10));
}

} // namespace

void SfbEyeEnhanceTables(int32_t s, uint8_t* y, uint8_t* cb, uint8_t* cr)
{
    // The blend weight is in 4096ths and tops out at 4080, so a trace of the identity remains even
    // at full strength. Luma 64 has curve value 73 and becomes (64 * 16 + 4080 * 73) / 4096 = 72
    // after truncation.
    const int32_t a = 16 * std::clamp(s, 0, 255);
    for (int32_t i = 0; i < 256; ++i) {
        // Chroma is stretched away from the neutral 128, which maps to itself. The clamp is needed
        // at the ends: Cb 0 would become 128 - 153 = -25.
        const int32_t curveCb = std::clamp(128 + 6 * (i - 128) / 5, 0, 255);
        const int32_t curveCr = std::clamp(128 + 5 * (i - 128) / 4, 0, 255);
        y[i] = uint8_t((i * (4096 - a) + a * SfbEyeLumaCurve[i]) / 4096);
        cb[i] = uint8_t((i * (4096 - a) + a * curveCb) / 4096);
        cr[i] = uint8_t((i * (4096 - a) + a * curveCr) / 4096);
    }
}

SfbResult SfbEyeEnhanceLayout(const SfbCore* core, const SfbBox* eyeBox, SfbEyeEnhanceGeometry* out)
{
    if (!core || !eyeBox || !out)
        return SFB_NOTHING_TO_DO;
    const SfbBox& e = *eyeBox;
    const int32_t workW = core->workWidth, workH = core->workHeight;
    // The sums are 64-bit so that a huge x or width cannot wrap around and pass as inside the
    // frame.
    if (e.x < 0 || e.y < 0 || e.width < 1 || e.height < 1 || workW < 1 || workH < 1
        || int64_t(e.x) + e.width > workW || int64_t(e.y) + e.height > workH)
        return SFB_NOTHING_TO_DO;
    const int32_t srcW = core->sourceWidth, srcH = core->sourceHeight;
    // Scale factors with 10 fraction bits: a 1920 wide image over a 640 wide frame gives 3072, and
    // x = 100 lands on 300.
    const uint32_t sx = uint32_t(uint64_t(uint32_t(srcW)) * 1024 / uint32_t(workW));
    const uint32_t sy = uint32_t(uint64_t(uint32_t(srcH)) * 1024 / uint32_t(workH));
    const int32_t X = r10(int64_t(e.x) * sx), Y = r10(int64_t(e.y) * sy);
    const int32_t W = r10(int64_t(e.width) * sx), H = r10(int64_t(e.height) * sy);
    const int32_t S = std::max(W, H);

    // The margin is a quarter of the larger side, at least 4 pixels: 20 for an 80 pixel eye.
    const int32_t m = std::max(r10(256 * int64_t(S)), 4);
    SfbEyeEnhanceGeometry g{};
    g.margin = m;
    g.grown.x = std::max(0, X - m);
    g.grown.y = std::max(0, Y - m);
    g.grown.width = std::min(srcW - g.grown.x, W + 2 * m) & ~1;
    g.grown.height = std::min(srcH - g.grown.y, H + 2 * m) & ~1;

    // The reduction step is the power of two nearest to the image to frame ratio, and a tie takes
    // the smaller one: ratio 3 gives 2, ratio 7 gives 8. A ratio that rounds to 0 keeps step 1.
    const int32_t q = SfbRoundShift(int32_t(256 * int64_t(std::max(srcW, srcH)) / std::max(workW, workH)), 8);
    int32_t c = 1;
    if (q > 0) {
        int32_t G = 1;
        while (G * 2 <= q)
            G *= 2;
        c = (q - G > 2 * G - q) ? 2 * G : G;
    }
    g.step = c;
    const int32_t k = 1024 / c;
    const int32_t mx = r10(int64_t(k) * g.grown.x), my = r10(int64_t(k) * g.grown.y);
    const int32_t Dw = r10(int64_t(k) * g.grown.width) & ~1, Dh = r10(int64_t(k) * g.grown.height) & ~1;
    if (Dw <= 0 || Dh <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t mi = m / c;
    const int32_t ix = std::max(0, mx + mi), iy = std::max(0, my + mi);
    const int32_t iw = std::min(srcW / c - ix, Dw - 2 * mi), ih = std::min(srcH / c - iy, Dh - 2 * mi);
    // Insets are one and a half reduced margins, so the filled rectangle starts inside the eye and
    // the blur spreads it outward. An 80 x 40 eye with margin 20 and step 2 has a 60 x 40 plane,
    // insets of 15 and a 30 x 10 rectangle. At 80 x 20 the height left is 0.
    const int32_t left = 3 * (ix - mx) / 2, right = 3 * (Dw - (ix - mx) - iw) / 2;
    const int32_t top = 3 * (iy - my) / 2, bottom = 3 * (Dh - (iy - my) - ih) / 2;
    g.size = S;
    g.inner = { ix, iy, iw, ih };
    g.weightWidth = Dw;
    g.weightHeight = Dh;
    g.filled = { left, top, Dw - left - right, Dh - top - bottom };
    // The local contrast gain is d / (2d - 255). Falling by 70 at full
    // strength it reaches 3.5, which turns irises black and lights a halo on
    // the lids; by 40 it stays below 1.8.
    g.d = 219 + int32_t(80 * int64_t(g.grown.width) / std::max(srcW, srcH))
        - kContrastFall * std::clamp(core->eyeEnhancementStrength, 0, 255) / 255;
    *out = g;
    // The geometry is already stored here, so a caller can inspect it even when the rectangle is
    // empty.
    return g.filled.width < 1 || g.filled.height < 1 ? SFB_NOTHING_TO_DO : SFB_OK;
}

SfbResult SfbEnhanceEye(SfbCore* core, const SfbBox* eyeBox)
{
    SfbEyeEnhanceGeometry g;
    const SfbResult layout = SfbEyeEnhanceLayout(core, eyeBox, &g);
    if (layout != SFB_OK)
        return layout;
    SfbAllocator* allocator = core->allocator;
    const uint32_t bytes = uint32_t(g.weightWidth) * uint32_t(g.weightHeight);
    auto* plane = static_cast<uint8_t*>(SfbAlloc(allocator, bytes));
    if (!plane)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memset(plane, 0, bytes);
    for (int32_t r = g.filled.y; r < g.filled.y + g.filled.height; ++r)
        std::memset(plane + size_t(r) * g.weightWidth + g.filled.x, 255, size_t(g.filled.width));
    GT_IMAGE weight{};
    weight.format = GT_GREY8;
    weight.width = uint32_t(g.weightWidth);
    weight.height = uint32_t(g.weightHeight);
    weight.planes[0] = { g.weightWidth, plane };
    // The blur size follows the reduced eye and is forced odd: an inner width of 40 gives 10 | 1 =
    // 11.
    SfbResult r = SfbBoxBlur(core, &weight, nullptr, uint32_t(std::max(g.inner.width, g.inner.height) / 4) | 1u, 4);
    if (r != SFB_OK) {
        SfbFree(allocator, plane);
        return r;
    }
    GT_IMAGE mean{};
    // On success the patch's plane belongs to this function and goes back through the same
    // allocator. On failure nothing of mean is freed here.
    r = SfbBlurredLumaPatch(core, &g.grown, uint32_t(std::max(g.size / 12, 4)) | 1u, &mean);
    if (r != SFB_OK) {
        SfbFree(allocator, plane);
        return r;
    }
    // One block holds the Y, Cb and Cr tables back to back, so a single free releases them.
    auto* tables = static_cast<uint8_t*>(SfbAlloc(allocator, 3 * 256));
    if (!tables) {
        SfbFree(allocator, mean.planes[0].plane);
        SfbFree(allocator, plane);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    SfbEyeEnhanceTables(core->eyeEnhancementStrength, tables, tables + 256, tables + 512);
    r = SfbApplyLutsMasked(&core->image, &mean, &g.grown, tables, tables + 256, tables + 512, plane, g.weightWidth,
        g.weightHeight, g.d);
    SfbFree(allocator, tables);
    SfbFree(allocator, mean.planes[0].plane);
    SfbFree(allocator, plane);
    return r;
}
