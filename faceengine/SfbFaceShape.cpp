/*
 * Judges landmarks in two stages: bounds in image coordinates first, then the order of eye and
 * mouth points on an upright copy. SfbCheckFaceShape drives both, looks up the width the landmarks
 * are scaled from, and owns the copy between making and freeing it. The order and height tests
 * compare coordinates along the image axes, so they mean something only after the turn.
 */
#include "SfbFaceShape.h"

#include <initializer_list>

#include "SfbCore.h"
#include "SfbRegionGeometry.h"

namespace {

constexpr int kUprightPoints = 62;

int32_t px(const int32_t* p, int i) { return p[2 * i]; }
int32_t py(const int32_t* p, int i) { return p[2 * i + 1]; }

// The x values must rise strictly along the listed points: 10, 20, 20, 30 fails at the equal pair.
bool increasing(const int32_t* p, std::initializer_list<int> order)
{
    const int* prev = nullptr;
    // Iterates by reference because prev keeps the address of the element into the next turn; a
    // by-value loop variable would not outlive its own turn.
    for (const int& i : order) {
        if (prev && !(px(p, *prev) < px(p, i)))
            return false;
        prev = &i;
    }
    return true;
}

// Image y grows downwards, so the upper points need the smaller y. Each upper point is compared
// with each lower one, and equal heights fail.
bool above(const int32_t* p, std::initializer_list<int> upper, std::initializer_list<int> lower)
{
    for (int u : upper)
        for (int l : lower)
            if (!(py(p, u) < py(p, l)))
                return false;
    return true;
}

} // namespace

int SfbLandmarksInsideImage(const int32_t* points, int32_t width, int32_t height)
{
    if (!points)
        return 0;
    // Reads up to point 67, so the array must hold 68 points here although the upright copy takes
    // only 62.
    const int ranges[3][2] = { { 12, 23 }, { 32, 43 }, { 62, 67 } };
    for (const auto& r : ranges)
        for (int i = r[0]; i <= r[1]; ++i) {
            const int32_t x = px(points, i), y = py(points, i);
            if (x < 0 || x >= width || y < 0 || y >= height)
                return 0;
        }
    // An array of zeros passes the bounds test above; this rejects it.
    for (int i = 0; i < kUprightPoints; ++i)
        if (px(points, i) != 0 && py(points, i) != 0)
            return 1;
    return 0;
}

SfbResult SfbLandmarksToUpright(SfbAllocator* allocator, int32_t referenceWidth, const SfbCoreFace* face,
    int32_t** out)
{
    if (!allocator || !face || !out || !face->landmarks || referenceWidth == 0 || face->landmarkCapacity == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    auto* copy = static_cast<int32_t*>(SfbAlloc(allocator, kUprightPoints * 2 * sizeof(int32_t)));
    if (!copy)
        return SFB_ERR_OUT_OF_MEMORY;
    int32_t theta = 0, distance = 0;
    SfbBoxAngle(&face->eyeBox1, &face->eyeBox2, face->rollAngle, &theta, &distance);
    const int32_t cx = face->faceBox.x + face->faceBox.width / 2;
    const int32_t cy = face->faceBox.y + face->faceBox.height / 2;
    for (int i = 0; i < 2 * kUprightPoints; ++i)
        copy[i] = face->landmarks[i];
    if (face->faceBox.width != referenceWidth) {
        // The ratio has 10 fraction bits: width 150 against reference 200 gives 768, and a
        // coordinate of 400 becomes 300. Scaling is about the image origin, before the turn about
        // the face centre.
        const int64_t m = int64_t(face->faceBox.width) * 1024 / referenceWidth;
        for (int i = 0; i < 2 * kUprightPoints; ++i)
            copy[i] = int32_t(SfbRoundShift64(int64_t(copy[i]) * m, 10));
    }
    const int k = SfbAngleIndex(theta);
    const int64_t c = SfbCos16[k], s = SfbSin16[k];
    for (int i = 0; i < kUprightPoints; ++i) {
        // Both offsets are taken before either coordinate is overwritten, since the new y still
        // needs the old x.
        const int64_t dx = copy[2 * i] - cx, dy = copy[2 * i + 1] - cy;
        copy[2 * i] = cx + int32_t(SfbRoundShift64(dx * c - dy * s, 16));
        copy[2 * i + 1] = cy + int32_t(SfbRoundShift64(dx * s + dy * c, 16));
    }
    *out = copy;
    return SFB_OK;
}

int SfbShapeOrderOk(const int32_t* p)
{
    if (!p)
        return 0;
    // Two paths lead from corner 15 to corner 12, one over each lid; x is not compared between the
    // lids.
    if (!increasing(p, { 15, 16, 17, 12 }) || !increasing(p, { 15, 14, 13, 12 }))
        return 0;
    if (!above(p, { 16, 17 }, { 14, 13 }))
        return 0;
    if (!increasing(p, { 18, 19, 20, 21 }) || !increasing(p, { 18, 23, 22, 21 }))
        return 0;
    if (!above(p, { 19, 20 }, { 23, 22 }))
        return 0;
    // Point 18 is the leftmost of its eye by the order checked above, so comparing with it alone
    // separates the two eyes.
    for (int i = 12; i <= 17; ++i)
        if (!(px(p, i) < px(p, 18)))
            return 0;
    for (int i = 19; i <= 23; ++i)
        if (!(px(p, 12) < px(p, i)))
            return 0;
    return 1;
}

int SfbShapeHeightsOk(const int32_t* p)
{
    if (!p)
        return 0;
    // The largest y is the lowest eye point, so one comparison per mouth point covers the whole
    // eye range.
    int32_t ymax = py(p, 12);
    for (int i = 13; i <= 23; ++i)
        ymax = py(p, i) > ymax ? py(p, i) : ymax;
    for (int i = 32; i <= 43; ++i)
        if (!(py(p, i) > ymax))
            return 0;
    return 1;
}

int SfbCheckFaceShape(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* face)
{
    if (!core || !image || !face)
        return 0;
    const int inside = SfbLandmarksInsideImage(face->landmarks, int32_t(image->width), int32_t(image->height));
    if (!inside)
        return 0;
    int32_t reference = face->faceBox.width;
    if (core->faceAnalyses)
        for (int i = 0; i < core->faceAnalysisCount; ++i)
            if (core->faceAnalyses[i].faceId == uint32_t(face->faceId)) {
                // Without a record for this faceId the reference stays the face's own width and no
                // scaling takes place. A stored width of 0 makes the upright copy fail, and the
                // inside result stands.
                reference = core->faceAnalyses[i].eyesFaceWidth;
                break;
            }
    int32_t* upright = nullptr;
    if (SfbLandmarksToUpright(core->allocator, reference, face, &upright) != SFB_OK)
        return inside;
    const int ok = SfbShapeOrderOk(upright) && SfbShapeHeightsOk(upright) ? 1 : 0;
    SfbFree(core->allocator, upright);
    return ok;
}
