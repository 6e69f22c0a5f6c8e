/*
 * Face and eye geometry is turned into pixel boxes with integer arithmetic. Both face-box variants
 * run one routine and differ in how much of the height is taken off the growth, while the mouth
 * box is set off from the midpoint of the eyes. Roll angles become indices into sine and cosine
 * tables with five-degree steps and values scaled by 100.
 */
#include "SfbSkinBoxes.h"

#include <algorithm>
#include <cstdlib>

#include "SfbEngine.h"

namespace {

void grow(const SfbCoreFace* face, SfbBox* out, int32_t W, int32_t H, int32_t divisor)
{
    if (!face || !out)
        return;
    const int32_t a = face->rollAngle;
    // Roll angles go up to the next multiple of five and negative ones wrap by 360: 12 gives index
    // 3, -90 gives 54. Beyond index 72 the output stays unwritten.
    const int i = a >= 0 ? (a + 4) / 5 : (a + 364) / 5;
    if (i < 0 || i > 72)
        return;
    const int64_t cosP = SfbCosPercent[i], sinP = SfbSinPercent[i];
    const SfbBox& b = face->faceBox;
    const int64_t q = b.height / 4;
    const int64_t d = b.height / divisor;
    // Either margin can be negative and then shrinks its axis: upright with height 260 and divisor
    // 13, my is 65 - 20 = 45 and mx is -20.
    const int64_t my = std::llabs(q * cosP / 100) - d;
    const int64_t mx = std::llabs(q * sinP / 100) - d;
    const int64_t x1 = std::max<int64_t>(0, b.x - mx);
    const int64_t y1 = std::max<int64_t>(0, b.y - my);
    const int64_t w = std::min<int64_t>(W - x1, b.width + 2 * mx);
    const int64_t h = std::min<int64_t>(H - y1, b.height + 2 * my);
    *out = SfbBox{ int32_t(x1 & ~int64_t(1)), int32_t(y1 & ~int64_t(1)), int32_t(w & ~int64_t(1)),
        int32_t(h & ~int64_t(1)) };
}

} // namespace

void SfbGrowRegionBox(const SfbCoreFace* face, SfbBox* out, int32_t limitWidth, int32_t limitHeight)
{
    grow(face, out, limitWidth, limitHeight, 13);
}

void SfbGrowRegionBoxTight(const SfbCoreFace* face, SfbBox* out, int32_t limitWidth, int32_t limitHeight)
{
    grow(face, out, limitWidth, limitHeight, 9);
}

int32_t SfbMouthBoxFromEyes(const SfbCore* core, const SfbBox* eye1, const SfbBox* eye2, int32_t angle, SfbBox* out)
{
    if (!core || !eye1 || !eye2 || !out)
        return 0;
    const int64_t cx1 = eye1->x + (eye1->width - 1) / 2, cy1 = eye1->y + (eye1->height - 1) / 2;
    const int64_t cx2 = eye2->x + (eye2->width - 1) / 2, cy2 = eye2->y + (eye2->height - 1) / 2;
    const int64_t dx = cx2 - cx1, dy = cy2 - cy1;
    const int64_t dist = SfbIsqrt64(dx * dx + dy * dy);
    // Scales a magnitude by 1132 / 1024, rounded, so 100 gives 111. The sign is lost, which is why
    // the angle branches below choose the direction.
    auto G = [](int64_t v) { return (((std::llabs(v) * 1132) >> 9) + 1) >> 1; };
    int64_t mx = 0, my = 0;
    if (angle >= 0 && angle <= 89) {
        mx = (cx1 + cx2 + 1) / 2 - G(dy), my = (cy1 + cy2) / 2 + G(dx);
    } else if (angle >= 90 && angle <= 180) {
        mx = (cx1 + cx2 + 1) / 2 - G(dy), my = (cy1 + cy2 + 1) / 2 - G(dx);
    } else if (angle >= -90 && angle <= -1) {
        mx = (cx1 + cx2) / 2 + G(dy), my = (cy1 + cy2) / 2 + G(dx);
    } else if (angle >= -180 && angle <= -91) {
        mx = (cx1 + cx2) / 2 + G(dy), my = (cy1 + cy2 + 1) / 2 - G(dx);
    }
    // Index of the negated angle to the nearest five degrees: 30 gives 66, which is 330 degrees.
    const int i = ((362 - angle) % 360 + 360) % 360 / 5;
    const int64_t c = std::llabs(int64_t(SfbCosPercent[i])), s = std::llabs(int64_t(SfbSinPercent[i]));
    const int64_t u = dist * 11 / 10, v = dist * 60 / 100;
    // Extents, times 100, of the upright box around a rolled u by v rectangle. An eye distance of
    // 100 at angle 0 gives 110 by 60.
    const int64_t A = c * u + s * v, B = c * v + s * u;
    const int64_t x = std::max<int64_t>(0, mx - A / 200);
    const int64_t y = std::max<int64_t>(0, my - B / 200);
    const int64_t w = std::min<int64_t>(A / 100, core->workWidth - x);
    const int64_t h = std::min<int64_t>(B / 100, core->workHeight - y);
    *out = SfbBox{ int32_t(x), int32_t(y), int32_t(w & ~int64_t(1)), int32_t(h & ~int64_t(1)) };
    return int32_t(dist);
}
