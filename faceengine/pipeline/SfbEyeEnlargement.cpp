/*
 * Enlarges both irises of the measured faces by warping the core's image. SfbEyeEnlargementPass
 * calls SfbEyeEnlargementWith without an operation, so the kernel is picked by pixel format. For a
 * face, the record is found by id, its eyes are mapped from the measured face width to the image,
 * both circles are checked against the borders, and then the eyes are warped in turn.
 */
#include "SfbEyeEnlargement.h"

#include "SfbEyeJobs.h"
#include "SfbPipeline.h"
#include "SfbRegionGeometry.h"

namespace {

const SfbFaceAnalysis* analysisOf(const SfbCore* core, int32_t id)
{
    for (int a = 0; core->faceAnalyses && a < core->faceAnalysisCount; ++a)
        if (core->faceAnalyses[a].faceId == uint32_t(id))
            return &core->faceAnalyses[a];
    return nullptr;
}

bool hasArea(const SfbBox& b)
{
    return b.width != 0 && b.height != 0;
}

SfbEnlargeEyeOp opFor(uint32_t format)
{
    switch (format) {
    case GT_YUYV: case GT_UYVY: case 0x20000003u: return SfbEnlargeEyesPacked;
    case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P3: return SfbEnlargeEyesThreePlane;
    case GT_YUV420_P2: return SfbEnlargeEyesTwoPlane;
    default: return nullptr;
    }
}

} // namespace

SfbEyeMeasure SfbMapEyeToImage(const SfbEyeMeasure& eye, const SfbBox& face, int32_t referenceWidth, uint32_t format)
{
    // Truncates rather than rounds: 51 at face width 300 and reference 200 gives 76.
    // referenceWidth must not be 0, which the caller ensures by asking for 1 or more.
    const auto len = [&](int32_t v) { return int32_t(int64_t(v) * face.width / referenceWidth); };
    SfbEyeMeasure m = eye;
    m.box = { len(eye.box.x) + face.x, len(eye.box.y) + face.y, len(eye.box.width), len(eye.box.height) };
    m.irisX = len(eye.irisX) + face.x;
    m.irisY = len(eye.irisY) + face.y;
    m.irisRadius = int32_t(uint32_t(eye.irisRadius) * uint64_t(uint32_t(face.width)) / uint32_t(referenceWidth));
    const uint32_t family = format >> 28;
    if (family == 2 || family == 3) {
        m.box.x &= ~1;
        m.box.width &= ~1;
    }
    if (family == 3) {
        m.box.y &= ~1;
        m.box.height &= ~1;
    }
    return m;
}

SfbResult SfbEyeEnlargementWith(SfbCore* core, SfbEnlargeEyeOp op)
{
    if (!core->faceRegions || core->faceRegionCount < 1)
        return SFB_NOTHING_TO_DO;
    const int32_t S = core->eyeEnlargementStrength;
    const int64_t W = core->image.width, H = core->image.height;
    SfbResult status = SFB_NOTHING_TO_DO;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& region = core->faceRegions[i];
        const SfbFaceAnalysis* record = analysisOf(core, region.coreFace.faceId);
        SfbCoreFace face{};
        SfbFaceToImageScale(core, region.coreFace, &face);
        // A face outside the image ends the pass; faces before it stay warped.
        if (!SfbRectsOverlapInImage(&face.faceBox, &face.eyeBox1, &face.eyeBox2, int32_t(W), int32_t(H)))
            return SFB_ERR_INVALID_ARGUMENT;
        SfbResult r = SFB_NOTHING_TO_DO;
        if (record && hasArea(face.eyeBox1) && hasArea(face.eyeBox2) && record->eyesFound == 1 && region.valid
            && record->eyeMeasure1.found && record->eyeMeasure2.found && record->eyesFaceWidth >= 1) {
            const SfbEyeMeasure eyes[2] = {
                SfbMapEyeToImage(record->eyeMeasure1, face.faceBox, record->eyesFaceWidth, core->image.format),
                SfbMapEyeToImage(record->eyeMeasure2, face.faceBox, record->eyesFaceWidth, core->image.format)
            };
            // Both eyes are tested before the first warp, so a circle that leaves the image fails
            // with this face unchanged. cy is rounded down to even and cx goes to a multiple of 4:
            // an irisX of 101 gives 100, and 103 gives 104.
            for (const SfbEyeMeasure& e : eyes) {
                const int64_t m = SfbEyeWarpRadius(e.irisRadius, S);
                const int64_t cy = e.irisY & ~1, cx = (e.irisX + 1) & ~3;
                if (cy + m >= H || cy < m || cx < m || cx + m >= W)
                    return SFB_ERR_FAILED;
            }
            const SfbEnlargeEyeOp warp = op ? op : opFor(core->image.format);
            if (!warp)
                return SFB_ERR_UNSUPPORTED;
            r = warp(core->allocator, &core->image, &eyes[0], S);
            if (r == SFB_OK)
                r = warp(core->allocator, &core->image, &eyes[1], S);
            if (r != SFB_OK && r != SFB_NOTHING_TO_DO)
                return r;
        }
        // SFB_OK sticks: once one face was enlarged, later faces with nothing to do cannot turn
        // the result back.
        if (status != SFB_OK)
            status = r;
    }
    return status;
}

SfbResult SfbEyeEnlargementPass(SfbCore* core)
{
    return SfbEyeEnlargementWith(core, nullptr);
}
