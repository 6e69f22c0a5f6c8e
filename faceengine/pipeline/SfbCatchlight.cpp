/*
 * Blends a decoded light shape into both irises of the faces that have a usable analysis record.
 * SfbCatchlightPass decodes the template once, brings a face to image scale, gets two light boxes
 * from SfbCatchlightBoxes and hands them to lightFace, which cuts the template's mask to the gap
 * between the lids, turns light and mask to the eye line, resizes them and calls the core's
 * SfbBlendLight per eye. Boxes and lid positions both come from mapEyes, so they share one scale.
 * Template images live for the whole pass, face buffers for one lightFace call.
 */
#include "SfbCatchlight.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SfbBoxBlur.h"
#include "SfbMaskKernels.h"
#include "SfbPipeline.h"
#include "SfbRegionGeometry.h"
#include "SfbTemplates.h"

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

GT_IMAGE grey(uint8_t* plane, int32_t w, int32_t h)
{
    GT_IMAGE g{};
    g.format = GT_GREY8;
    g.width = uint32_t(w);
    g.height = uint32_t(h);
    g.planes[0] = { w, plane };
    return g;
}

// The face's eye geometry on the image.
struct Eyes {
    int32_t cx[2], cy[2], radius[2], upper[2], lower[2];
};

Eyes mapEyes(const SfbFaceAnalysis& record, const SfbBox& face)
{
    // Record lengths are relative to a face box of width R, so positions get the face's corner
    // added and the radius does not. With a face 300 wide and R 200, s is 1536, and an irisX of 50
    // lands 75 to the right of face.x.
    const int32_t R = record.catchlightFaceWidth;
    const int32_t s = R ? int32_t((int64_t(face.width) << 10) / R) : 0;
    const auto q = [&](int32_t v) { return SfbRoundQ10(int32_t(int64_t(v) * s)); };
    Eyes e{};
    const SfbEyeMeasure* m[2] = { &record.catchlightEye1, &record.catchlightEye2 };
    for (int i = 0; i < 2; ++i) {
        e.cx[i] = q(m[i]->irisX) + face.x;
        e.cy[i] = q(m[i]->irisY) + face.y;
        e.radius[i] = q(m[i]->irisRadius);
        e.upper[i] = q(m[i]->upperLid) + face.y;
        e.lower[i] = q(m[i]->lowerLid) + face.y;
    }
    return e;
}

// Everything one face holds; released on every ending.
struct FaceBuffers {
    SfbAllocator* allocator;
    uint8_t* band = nullptr;
    uint8_t* turnedLight = nullptr;
    uint8_t* turnedMask = nullptr;
    uint8_t* light = nullptr;
    uint8_t* mask = nullptr;
    ~FaceBuffers()
    {
        for (uint8_t* p : { band, turnedLight, turnedMask, light, mask })
            SfbFree(allocator, p);
    }
};

SfbResult lightFace(SfbCore* core, const Eyes& eyes, const SfbBox box[2], const GT_IMAGE& T, const GT_IMAGE& Tm)
{
    const int32_t Tw = int32_t(T.width), Th = int32_t(T.height);
    if (Tw == 0 || Th == 0 || Tm.width != T.width || Tm.height != T.height)
        return SFB_ERR_INVALID_ARGUMENT;
    FaceBuffers held{ core->allocator };
    held.band = static_cast<uint8_t*>(SfbAlloc(core->allocator, uint32_t(Tw) * uint32_t(Th)));
    if (!held.band)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memset(held.band, 0, size_t(Tw) * size_t(Th));
    int32_t angle = 0, distance = 0;
    SfbBoxAngle(&box[0], &box[1], 0, &angle, &distance);

    // The band between the lids, in template rows.
    const int32_t m = std::min({ box[0].width, box[0].height, box[1].width, box[1].height });
    // Takes image pixels to template pixels by the smallest box side: a 100 x 100 template over m
    // 50 gives k 2048, so a lid 10 pixels above the iris centre lies 20 rows above the middle. The
    // smaller gap of the two eyes is used, since one band serves both.
    const int32_t k = m ? int32_t((int64_t(std::min(Tw, Th)) << 10) / m) : 0;
    const auto q = [&](int32_t v) { return SfbRoundQ10(int32_t(int64_t(v) * k)); };
    const int32_t up = std::min(std::abs(q(eyes.cy[0]) - q(eyes.upper[0])), std::abs(q(eyes.cy[1]) - q(eyes.upper[1])));
    const int32_t down
        = std::min(std::abs(q(eyes.lower[0]) - q(eyes.cy[0])), std::abs(q(eyes.lower[1]) - q(eyes.cy[1])));
    const int32_t top = std::max(0, (Th >> 1) - up), bottom = std::min((Th >> 1) + down, Th - 1);
    for (int32_t r = top; r <= bottom; ++r)
        std::memset(held.band + size_t(r) * Tw, 255, size_t(Tw));
    GT_IMAGE band = grey(held.band, Tw, Th);
    const SfbBox whole{ 0, 0, Tw, Th };
    SfbResult r = SfbBoxBlur(core, &band, &whole, uint32_t(Th >> 2), 4);
    if (r != SFB_OK)
        return r;
    for (int32_t y = 0; y < Th; ++y)
        for (int32_t x = 0; x < Tw; ++x) {
            uint8_t& v = held.band[size_t(y) * Tw + x];
            v = uint8_t((uint32_t(v) * Tm.planes[0].plane[int64_t(y) * Tm.planes[0].stride + x]) >> 8);
        }

    int32_t rtw = 0, rth = 0, rmw = 0, rmh = 0;
    // SfbRotateMask is given no stride, so the rows must follow each other without padding. Light
    // and mask are turned by the same angle to stay aligned.
    if (T.planes[0].stride != Tw)
        return SFB_ERR_INVALID_ARGUMENT;
    r = SfbRotateMask(core->allocator, T.planes[0].plane, Tw, Th, -angle, &held.turnedLight, &rtw, &rth);
    if (r != SFB_OK)
        return r;
    r = SfbRotateMask(core->allocator, held.band, Tw, Th, -angle, &held.turnedMask, &rmw, &rmh);
    if (r != SFB_OK)
        return r;

    // Light size from the narrower box, then shrunk (even, aspect kept)
    // until it fits inside both boxes.
    const int32_t minW = std::min(box[0].width, box[1].width), minH = std::min(box[0].height, box[1].height);
    uint32_t tw, th;
    if (rtw > rth) {
        tw = uint32_t(minW) & ~1u;
        th = (tw * uint32_t(rth) / uint32_t(rtw)) & ~1u;
    } else {
        th = uint32_t(minH) & ~1u;
        tw = (th * uint32_t(rtw) / uint32_t(rth)) & ~1u;
    }
    if (th > uint32_t(minH)) {
        th = uint32_t(minH) & ~1u;
        tw = (th * uint32_t(rtw) / uint32_t(rth)) & ~1u;
    }
    // Can still apply after the height was fitted: a square light over boxes 21 wide and 30 high
    // starts as 30 x 30, is too wide, and ends as 20 x 20. Narrowing lowers the height too, so the
    // earlier fit holds.
    if (tw > uint32_t(minW)) {
        tw = uint32_t(minW) & ~1u;
        th = (tw * uint32_t(rth) / uint32_t(rtw)) & ~1u;
    }
    if (tw == 0 || th == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    held.light = static_cast<uint8_t*>(SfbAlloc(core->allocator, tw * th));
    // The mask is asked for once the light was had, so one test covers both failures.
    held.mask = held.light ? static_cast<uint8_t*>(SfbAlloc(core->allocator, tw * th)) : nullptr;
    if (!held.mask)
        return SFB_ERR_OUT_OF_MEMORY;
    const GT_IMAGE RT = grey(held.turnedLight, rtw, rth), RM = grey(held.turnedMask, rmw, rmh);
    GT_IMAGE light = grey(held.light, int32_t(tw), int32_t(th)), mask = grey(held.mask, int32_t(tw), int32_t(th));
    SfbResampleNearest(&RT, &light);
    SfbResampleNearest(&RM, &mask);

    // Both values are read before either blend changes the image, and their mean sets one amount
    // for both eyes: strength 128 with 100 and 140 gives 128 * 240 >> 9 = 60, half of the mean
    // 120.
    int32_t L1 = 0, L2 = 0;
    SfbRegionHistogram(core, &core->image, &box[0], &L1);
    SfbRegionHistogram(core, &core->image, &box[1], &L2);
    const int32_t a = int32_t((uint32_t(core->catchlightStrength) * uint32_t(L1 + L2)) >> 9);
    r = SfbResult(core->SfbBlendLight(core, &core->image, &light, &mask, &box[0], a));
    if (r == SFB_OK)
        r = SfbResult(core->SfbBlendLight(core, &core->image, &light, &mask, &box[1], a));
    return r;
}

} // namespace

SfbResult SfbCatchlightBoxes(const SfbCore* core, const SfbFaceAnalysis& record, const SfbBox& face, SfbBox* box1,
    SfbBox* box2)
{
    const Eyes e = mapEyes(record, face);
    // One mean radius gives both boxes the same size before clamping: radii 10 and 13 give 11, so
    // 22 pixels. Sides are cut at 0 and at W - 1 or H - 1; an iris centred at -20 with that radius
    // gets a negative width and is refused below.
    const int32_t rho = int32_t((uint32_t(e.radius[0]) + uint32_t(e.radius[1])) >> 1);
    const int32_t W = int32_t(core->image.width), H = int32_t(core->image.height);
    const uint32_t family = core->image.format >> 28;
    SfbBox* out[2] = { box1, box2 };
    for (int i = 0; i < 2; ++i) {
        SfbBox b;
        b.x = std::max(0, e.cx[i] - rho);
        b.y = std::max(0, e.cy[i] - rho);
        b.width = std::min(e.cx[i] + rho, W - 1) - b.x;
        b.height = std::min(e.cy[i] + rho, H - 1) - b.y;
        if (family == 2 || family == 3) {
            b.x &= ~1;
            b.width &= ~1;
        }
        if (family == 3) {
            b.y &= ~1;
            b.height &= ~1;
        }
        *out[i] = b;
        // An iris off the image leaves no box to light.
        if (b.width < 2 || b.height < 2)
            return SFB_ERR_INVALID_ARGUMENT;
    }
    return SFB_OK;
}

SfbResult SfbCatchlightPass(SfbCore* core)
{
    if (!core->faceRegions || core->faceRegionCount < 1)
        return SFB_NOTHING_TO_DO;
    const int32_t mode = core->settings.catchlightMode;
    if (mode < 1 || mode > 5)
        return SFB_ERR_INVALID_ARGUMENT;
    GT_IMAGE T{}, Tm{};
    SfbResult status = SfbDecodeTemplate(core, 5, SfbCatchlightTemplateSet, uint32_t(mode - 1), &T, &Tm);
    const int32_t W = int32_t(core->image.width), H = int32_t(core->image.height);
    // Errors leave the loop through status instead of returning, so the template images are freed
    // below; faces already lit stay lit.
    for (int i = 0; status == SFB_OK && i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& region = core->faceRegions[i];
        SfbCoreFace face{};
        SfbFaceToImageScale(core, region.coreFace, &face);
        if (!core->SfbBlendLight)
            continue;
        if (!SfbRectsOverlapInImage(&face.faceBox, &face.eyeBox1, &face.eyeBox2, W, H)) {
            status = SFB_ERR_INVALID_ARGUMENT;
            break;
        }
        const SfbFaceAnalysis* record
            = core->faceAnalyses && core->faceAnalysisCount ? analysisOf(core, face.faceId) : nullptr;
        // Missing measurements pass over this face without an error, unlike the bounds test above,
        // which ends the pass.
        if (!record || !hasArea(face.eyeBox1) || !hasArea(face.eyeBox2) || record->catchlightAligned != 1
            || !region.valid || !record->catchlightEye1.found || !record->catchlightEye2.found)
            continue;
        SfbBox box[2];
        status = SfbCatchlightBoxes(core, *record, face.faceBox, &box[0], &box[1]);
        if (status != SFB_OK)
            break;
        const SfbResult r = lightFace(core, mapEyes(*record, face.faceBox), box, T, Tm);
        if (r != SFB_OK && r != SFB_NOTHING_TO_DO)
            status = r;
    }
    SfbImageFree(core->allocator, &T);
    SfbImageFree(core->allocator, &Tm);
    return status;
}
