/*
 * Tints the area around both eyes by drawing each layer's shape into a small grey mask and
 * blending the image through lookup tables weighted by that mask. The pass builds nine tables and
 * six templates once, and shadeFace uses them for each eligible face. There the landmarks are
 * copied and scaled down, the frames are built on the copy, and each layer is drawn, applied and
 * wiped before the next. One mask therefore serves all layers, and the region's own landmarks are
 * left unchanged.
 */
#include "SfbEyeShadow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SfbCurves.h"
#include "SfbLutKernels.h"
#include "SfbMaskReduction.h"
#include "SfbTemplates.h"

namespace {

constexpr int kPoints = 250;
constexpr int kLayers = 3;

SfbPoint at(const int32_t* lm, int n)
{
    return { lm[2 * n], lm[2 * n + 1] };
}

void put(int32_t* lm, int n, int64_t x, int64_t y)
{
    // Callers compute in 64 bits; the narrowing to the landmark's 32 bits happens here.
    lm[2 * n] = int32_t(x);
    lm[2 * n + 1] = int32_t(y);
}

int64_t q16(int64_t v)
{
    return SfbRoundShift64(v, 16);
}

uint32_t cornerDistance(SfbPoint a, SfbPoint b)
{
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    // The squared sum is capped before the cast; otherwise a huge distance would wrap to a small
    // one. Offsets of 30 and 40 give 50.
    return SfbIsqrt32(uint32_t(std::min<int64_t>(dx * dx + dy * dy, UINT32_MAX)));
}

// The frame corners beside eye corner p: along the axis by along, then
// across it by v (above) and b (below); middle, when wanted, on the axis.
void frameCorner(int32_t* lm, SfbPoint p, int64_t along, int64_t v, int64_t b, int64_t c, int64_t s, int top,
    int bottom, int middle)
{
    // The axis direction is (c, -s) because y grows downward, and (s, c) is perpendicular to it.
    // With c = 65536, s = 0, p = (100, 50), along = -40, v = -56 and b = 28, the middle is (60,
    // 50), the top (60, -6) and the bottom (60, 78).
    const int64_t ax = p.x + q16(along * c), ay = int64_t(p.y) - q16(along * s);
    if (middle >= 0)
        put(lm, middle, ax, ay);
    put(lm, top, ax + q16(v * s), p.y + q16(v * c) - q16(along * s));
    put(lm, bottom, ax + q16(b * s), p.y + q16(b * c) - q16(along * s));
}

// The quarter, middle and three-quarter points between a and b.
void edge(int32_t* lm, int a, int b, int first)
{
    // Runs once for x and once for y. The weights of each point sum to 65536, so ends at 100 and
    // 200 give 125, 150 and 175.
    for (int k = 0; k < 2; ++k) {
        const int64_t A = lm[2 * a + k], B = lm[2 * b + k];
        lm[2 * (first + 0) + k] = int32_t(q16(49152 * A + 16384 * B));
        lm[2 * (first + 1) + k] = int32_t(q16(32768 * (A + B)));
        lm[2 * (first + 2) + k] = int32_t(q16(16384 * A + 49152 * B));
    }
}

bool loaded(const SfbTemplate& t)
{
    return t.points && t.pointNumbers && t.pointNumberCount && t.triangles && t.triangleCount;
}

// One face's six layers; 0, or the first failure.
SfbResult shadeFace(SfbCore* core, const SfbFaceRegions& region, const SfbTemplate* templates,
    uint8_t* const* tables)
{
    const uint32_t W = core->image.width, H = core->image.height;
    const int32_t* landmarks = region.coreFace.landmarks;
    const uint32_t F = SfbEyeShadowReduction(W, H, landmarks);
    // A factor larger than either side would make a mask side 0. Past this test the mask is at
    // least 1 x 1.
    if (F > W || F > H)
        return SFB_ERR_INVALID_ARGUMENT;
    // The division drops the remainder: 1000 x 750 at factor 4 gives 250 x 187, so the last two
    // image rows have no mask row.
    const uint32_t mw = W / F, mh = H / F;
    GT_IMAGE mask{};
    auto* plane = static_cast<uint8_t*>(SfbAlloc(core->allocator, mw * mh));
    if (!plane)
        return SFB_ERR_OUT_OF_MEMORY;
    auto* work = static_cast<int32_t*>(SfbAlloc(core->allocator, kPoints * 2 * sizeof(int32_t)));
    if (!work) {
        SfbFree(core->allocator, plane);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    mask.format = GT_GREY8;
    mask.width = mw;
    mask.height = mh;
    mask.planes[0] = { int32_t(mw), plane };
    // The copy is needed because the frames reuse landmark numbers: SfbEyeFramePoints writes lid
    // points to 106-111, where this step puts frame points.
    SfbEyeShadowWorkLandmarks(landmarks, F, work);
    SfbEyeShadowFrames(core, work);
    // Carries nothing but the scaled landmarks, so that the template is warped in mask coordinates
    // instead of image coordinates.
    SfbFaceRegions blank{};
    blank.coreFace.landmarks = work;
    // The plane has to start at zero, since its values act as blend weights and stale bytes would
    // tint the image.
    std::memset(plane, 0, size_t(mw) * mh);

    SfbResult result = SFB_OK;
    for (int layer = 0; layer < 2 * kLayers; ++layer) {
        const SfbTemplate& t = templates[layer];
        // A missing template skips its own layer only, and the rest are still drawn. A failed
        // table application, by contrast, ends the loop.
        if (!loaded(t)) {
            if (result == SFB_OK)
                result = SFB_ERR_OUT_OF_MEMORY;
            continue;
        }
        int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
        for (int p = 0; p < t.pointNumberCount; ++p) {
            const SfbPoint q = at(work, t.pointNumbers[p]);
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        }
        const int32_t x0 = std::max(minX, 0), y0 = std::max(minY, 0);
        const int32_t x1 = std::min(maxX, int32_t(mw) - 1), y1 = std::min(maxY, int32_t(mh) - 1);
        // The mask takes the image's place here: the zeroed plane is drawn toward 255, and the
        // result is then used as weights on the real image.
        SfbApplyTemplateLayer(core, &mask, &t, &blank, 255, 256);
        // Scales a mask length back to image pixels and rounds it down to even. At factor 3, a
        // start of 5 becomes 15 and then 14, and a width of 7 becomes 21 and then 20.
        const auto full = [F](int32_t v) { return int32_t(int64_t(v) * F) & ~1; };
        SfbBox box = { full(x0), full(y0), full(x1 - x0 + 1), full(y1 - y0 + 1) };
        // Layers 0-2 belong to one eye and 3-5 to the other, with the same three colours. Layer 4
        // takes colour 1, tables 3-5, passed in the order Cr, Cb, Y.
        uint8_t* const* own = tables + 3 * (layer % kLayers);
        const SfbResult r = SfbApplyLutsLumaWeighted(&core->image, &box, own[2], own[1], own[0], plane, int32_t(mw));
        if (r != SFB_OK) {
            result = r;
            break;
        }
        // The layer drew only inside its landmarks' box.
        for (int32_t y = y0; y <= y1; ++y)
            std::memset(plane + size_t(y) * mw + size_t(x0), 0, size_t(x1 - x0 + 1));
    }
    SfbFree(core->allocator, work);
    SfbFree(core->allocator, plane);
    return result;
}

} // namespace

bool SfbEyeFaceEligible(const SfbFaceRegions& r)
{
    const SfbCoreFace& f = r.coreFace;
    // The landmark pointer is tested here because shadeFace and the eye line passes read it
    // without a test of their own.
    return r.valid && r.shapeOk && f.eyeBox1.width && f.eyeBox1.height && f.eyeBox2.width && f.eyeBox2.height
        && f.landmarkCapacity && f.landmarks;
}

void SfbFoldFaceStatus(SfbResult* status, SfbResult face)
{
    // Results 0, -3, 0 take the status from 97 to 0, then to -3, where it stays. A failure thus
    // outranks successes before and after it.
    if (face != SFB_OK) {
        if (*status == SFB_OK || *status == SFB_NOTHING_TO_DO)
            *status = face;
    } else if (*status == SFB_NOTHING_TO_DO) {
        *status = SFB_OK;
    }
}

void SfbSampleLid(SfbCore* core, int32_t* landmarks, int a, int b, int c, int d, int first, int count)
{
    const SfbPoint control[4] = { at(landmarks, a), at(landmarks, b), at(landmarks, c), at(landmarks, d) };
    SfbPoint sampled[8];
    // Capped to the size of the local array.
    count = std::min(count, 8);
    for (int k = 0; k < count; ++k)
        sampled[k] = at(landmarks, first + k);
    // The array already holds the current landmarks, so writing it back after a curve that could
    // not be sampled changes nothing.
    SfbSampleCurve(core, control, sampled, count);
    for (int k = 0; k < count; ++k)
        put(landmarks, first + k, sampled[k].x, sampled[k].y);
}

int32_t SfbEyeShadowMode(int32_t mode)
{
    return std::min(std::max(mode, 1), 4);
}

void SfbEyeShadowTargets(int32_t mode, const uint8_t colours[3][3], uint8_t targets[3][3])
{
    static const uint8_t kLevels[3] = { 250, 175, 125 };
    for (int k = 0; k < kLayers; ++k) {
        // Mode 4 repeats the first colour's chroma in all layers and varies only the luma; the
        // other two colours are then ignored.
        const uint8_t* c = mode == 4 ? colours[0] : colours[k];
        targets[k][0] = mode == 4 ? kLevels[k] : c[0];
        targets[k][1] = c[1];
        targets[k][2] = c[2];
    }
}

void SfbBuildEyeShadowTables(int32_t strength, int32_t mode, const uint8_t colours[3][3], uint8_t* tables)
{
    const int32_t s = std::min(std::max(strength, 0), 255);
    // The weights 4096 - w and w sum to 4096, so an entry stays between i and the target and fits
    // a byte. Strength 0 gives the identity and 255 the target itself. At strength 128, w is 2056,
    // and entry 100 with target 200 becomes 615200 >> 12 = 150.
    const int32_t w = (s * 4096) / 255;
    uint8_t targets[3][3];
    SfbEyeShadowTargets(SfbEyeShadowMode(mode), colours, targets);
    for (int k = 0; k < kLayers; ++k)
        for (int c = 0; c < 3; ++c) {
            uint8_t* t = tables + (3 * k + c) * 256;
            const int32_t v = targets[k][c];
            for (int32_t i = 0; i < 256; ++i)
                t[i] = uint8_t((i * (4096 - w) + w * v) >> 12);
        }
}

uint32_t SfbEyeShadowReduction(uint32_t width, uint32_t height, const int32_t* landmarks)
{
    // Differences are taken in 64 bits so that extreme coordinates can't overflow. Corners (120,
    // 80) and (180, 90) give an extent of 60.
    const int64_t dx = std::llabs(int64_t(landmarks[2 * 15]) - landmarks[2 * 12]);
    const int64_t dy = std::llabs(int64_t(landmarks[2 * 15 + 1]) - landmarks[2 * 12 + 1]);
    return SfbMaskReductionFactor(width, height, uint32_t(std::min<int64_t>(std::max(dx, dy), UINT32_MAX)));
}

void SfbEyeShadowWorkLandmarks(const int32_t* landmarks, uint32_t factor, int32_t* work)
{
    // The divisor is made signed, as an unsigned one would turn negative landmarks into huge
    // values; -7 / 2 has to give -3. A factor of 0 counts as 1.
    const int32_t f = int32_t(std::max(factor, 1u));
    for (int i = 0; i < 2 * kPoints; ++i)
        work[i] = landmarks[i] / f;
}

void SfbEyeShadowFrames(SfbCore* core, int32_t* lm)
{
    int32_t a = 0;
    // The angle of the first eye's corners serves both frames, so the two stay parallel.
    SfbPointAngle(at(lm, 15), at(lm, 12), &a);
    const int k = SfbAngleIndex(a);
    const int64_t c = SfbCos16[k], s = SfbSin16[k];

    // Frame margins are proportions of the corner distance over 313. For d1 = 100 the frame
    // reaches 63 beyond corner 15 and 25 beyond corner 12, with offsets of -89 and 44 across the
    // axis.
    const int64_t d1 = cornerDistance(at(lm, 15), at(lm, 12));
    frameCorner(lm, at(lm, 15), (-200 * d1) / 313, (-280 * d1) / 313, (140 * d1) / 313, c, s, 106, 112, 111);
    frameCorner(lm, at(lm, 12), (80 * d1) / 313, (-280 * d1) / 313, (140 * d1) / 313, c, s, 110, 116, -1);

    const int64_t d2 = cornerDistance(at(lm, 18), at(lm, 21));
    // The second eye mirrors the first: the wide margin lies beyond 21 and the narrow one beyond
    // 18, hence the reversed signs.
    frameCorner(lm, at(lm, 21), (200 * d2) / 313, (-280 * d2) / 313, (140 * d2) / 313, c, s, 160, 166, 161);
    frameCorner(lm, at(lm, 18), (-80 * d2) / 313, (-280 * d2) / 313, (140 * d2) / 313, c, s, 156, 162, -1);

    // These interpolate between the frame corners, so they have to follow the four frameCorner
    // calls.
    edge(lm, 106, 110, 107);
    edge(lm, 156, 160, 157);
    edge(lm, 112, 116, 113);
    edge(lm, 162, 166, 163);

    SfbSampleLid(core, lm, 15, 16, 17, 12, 100, 3);
    SfbSampleLid(core, lm, 15, 14, 13, 12, 103, 3);
    SfbSampleLid(core, lm, 18, 19, 20, 21, 150, 3);
    SfbSampleLid(core, lm, 18, 23, 22, 21, 153, 3);
}

SfbResult SfbEyeShadowPass(SfbCore* core)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    if (core->feature0400Strength == 0)
        return SFB_STATUS_NOT_RUN;
    if (!core->faceRegions || core->faceRegionCount <= 0)
        return SFB_NOTHING_TO_DO;
    uint8_t* tables[9];
    bool all = true;
    for (uint8_t*& t : tables)
        t = static_cast<uint8_t*>(SfbAlloc(core->allocator, 256));
    // The loop above tries all nine allocations before this check, so each entry is either a block
    // or null and freeTables can be used after a partial failure.
    for (uint8_t* t : tables)
        all = all && t;
    const auto freeTables = [&] {
        for (int k = 8; k >= 0; --k)
            if (tables[k])
                SfbFree(core->allocator, tables[k]);
    };
    if (!all) {
        freeTables();
        return SFB_ERR_OUT_OF_MEMORY;
    }
    const int32_t mode = SfbEyeShadowMode(core->settings.eyeshadowStyle);
    // The clamped mode is written back, so later readers of the settings see 1..4 instead of the
    // requested value.
    core->settings.eyeshadowStyle = mode;
    uint8_t built[kSfbEyeShadowTableBytes];
    SfbBuildEyeShadowTables(core->feature0400Strength, mode, core->settings.eyeshadowColours, built);
    for (int k = 0; k < 9; ++k)
        std::memcpy(tables[k], built + 256 * k, 256);

    SfbTemplate templates[2 * kLayers];
    // Each mode owns three consecutive entries: mode 2 loads 3, 4 and 5. The mirrored set goes
    // after the plain one, an order shadeFace counts on when it takes layer % 3 as the colour.
    for (int k = 0; k < kLayers; ++k)
        SfbLoadTemplateA(core, &templates[k], uint32_t(3 * (mode - 1) + k));
    for (int k = 0; k < kLayers; ++k)
        SfbLoadTemplateAMirrored(core, &templates[kLayers + k], uint32_t(3 * (mode - 1) + k));

    SfbResult status = SFB_NOTHING_TO_DO;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& region = core->faceRegions[i];
        if (SfbEyeFaceEligible(region))
            SfbFoldFaceStatus(&status, shadeFace(core, region, templates, tables));
    }
    for (SfbTemplate& t : templates)
        SfbImageFree(core, &t);
    freeTables();
    return status;
}
