/*
 * Draws liner and lashes by warping dark templates onto sampled lid curves and pulling the luma
 * beneath them toward a level measured on the same image. Each pass loads its templates once, then
 * for each eligible face writes the eye frame into the region's own landmarks, measures the level,
 * draws, and folds the outcome into one status. The frame has to be written before the
 * measurement, because the measured box is taken over its points. The templates are shared by the
 * faces and released after the loop.
 */
#include "SfbEyeLines.h"

#include <algorithm>
#include <climits>

#include "SfbCurves.h"
#include "SfbEyeShadow.h"
#include "SfbLutKernels.h"
#include "SfbMaskKernels.h"
#include "SfbTemplates.h"

namespace {

bool loaded(const SfbTemplate& t)
{
    // The mesh, the point list and the grey plane are all required; draw relies on this test
    // before it hands the template to the warp.
    return t.points && t.pointNumbers && t.pointNumberCount && t.triangles && t.triangleCount && t.mask.planes[0].plane;
}

bool lumaFormat(uint32_t format)
{
    switch (format) {
    case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P2: case 0x30100002u: case GT_YUV420_P3: case GT_GREY8:
    case 0x20000001u: case 0x20000002u:
        return true;
    default:
        return false;
    }
}

// The percentile level of one eye's area, or the reason it has none.
SfbResult eyeLevel(SfbCore* core, const int32_t* landmarks, bool second, int32_t percent, int32_t* level)
{
    const GT_IMAGE& image = core->image;
    // Tested before the box is computed, so an image without usable luma gives -6 even when the
    // eye also lies outside it.
    if (!lumaFormat(image.format))
        return SFB_ERR_UNSUPPORTED;
    const SfbBox box = SfbEyeAreaBox(landmarks, second, int32_t(image.width), int32_t(image.height));
    if (box.width < 1 || box.height < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    *level = -1;
    // The -1 set beforehand is the failure signal: a level still negative after the call means no
    // measurement was made, which is reported as -3.
    SfbRegionDarkPercentile(core, &image, &box, percent, level);
    return *level < 0 ? SFB_ERR_OUT_OF_MEMORY : SFB_OK;
}

// The step's templates not loaded make the face's result -3.
SfbResult draw(SfbCore* core, const SfbTemplate& t, SfbFaceRegions* region, int32_t level, int32_t strength)
{
    if (!loaded(t))
        return SFB_ERR_OUT_OF_MEMORY;
    SfbApplyTemplateLayer(core, &core->image, &t, region, level, strength);
    return SFB_OK;
}

void keepFirst(SfbResult* face, SfbResult r)
{
    // A later failure doesn't replace an earlier one, and a later success doesn't clear it.
    if (*face == SFB_OK)
        *face = r;
}

} // namespace

uint32_t SfbEyelinerEntry(uint32_t style)
{
    // Style 0 needs its own branch: 0 - 1 wraps to the largest unsigned value, which the cap would
    // turn into entry 5. Style 3 gives 2, style 9 gives 5.
    return style == 0 ? 0u : std::min(style - 1, 5u);
}

void SfbEyeFramePoints(SfbCore* core, int32_t* landmarks)
{
    // The derived contour points come first, then the two lids of each eye, both running between
    // the same two corners. The sampled points fill 100-111 and 150-161 without overlap,
    // overwriting what the buffer held there.
    SfbDeriveContourPoints(landmarks);
    SfbSampleLid(core, landmarks, 15, 16, 17, 12, 100, 6);
    SfbSampleLid(core, landmarks, 15, 14, 13, 12, 106, 6);
    SfbSampleLid(core, landmarks, 18, 19, 20, 21, 150, 6);
    SfbSampleLid(core, landmarks, 18, 23, 22, 21, 156, 6);
}

SfbBox SfbEyeAreaBox(const int32_t* landmarks, bool second, int32_t width, int32_t height)
{
    const uint8_t* numbers = SfbTemplateBPointNumbers(second);
    // The starting extremes are reversed so that the first point sets all four.
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int p = 0; p < 31; ++p) {
        const int32_t x = landmarks[2 * numbers[p]], y = landmarks[2 * numbers[p] + 1];
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // Clipping can leave the box empty: points from x = -9 to -3 give x0 = 0, x1 = -3 and width
    // -2, which is why eyeLevel tests for a size below 1. Points from -5 to 40 give width 41.
    const int32_t x0 = std::max(minX, 0), y0 = std::max(minY, 0);
    const int32_t x1 = std::min(width - 1, maxX), y1 = std::min(height - 1, maxY);
    return { x0, y0, int32_t(int64_t(x1) - x0 + 1), int32_t(int64_t(y1) - y0 + 1) };
}

SfbResult SfbEyelinerPass(SfbCore* core)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t strength = core->feature1000Strength;
    if (strength == 0)
        return SFB_STATUS_NOT_RUN;
    if (!core->faceRegions || core->faceRegionCount <= 0)
        return SFB_NOTHING_TO_DO;
    const uint32_t entry = SfbEyelinerEntry(core->settings.eyelinerStyle);
    SfbTemplate first, second;
    SfbLoadEyelinerTemplate(core, &first, entry);
    SfbLoadEyelinerTemplateMirrored(core, &second, entry);

    SfbResult status = SFB_NOTHING_TO_DO;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        SfbFaceRegions& region = core->faceRegions[i];
        if (!SfbEyeFaceEligible(region))
            continue;
        SfbEyeFramePoints(core, region.coreFace.landmarks);
        // One level, from the first eye, serves both; without it neither
        // eye is drawn.
        int32_t P = 0;
        SfbResult face = eyeLevel(core, region.coreFace.landmarks, false, 4, &P);
        if (face == SFB_OK) {
            // Liner is drawn at half the measured level, so a percentile of 41 becomes 20. The
            // lashes use their level unhalved.
            const int32_t level = P >> 1;
            face = draw(core, first, &region, level, strength);
            // The second eye is drawn even if the first one's template was missing; keepFirst then
            // holds on to the first failure.
            keepFirst(&face, draw(core, second, &region, level, strength));
        }
        SfbFoldFaceStatus(&status, face);
    }
    SfbTemplateRelease(core, &first);
    SfbTemplateRelease(core, &second);
    return status;
}

SfbResult SfbEyelashesPass(SfbCore* core)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t strength = core->feature0200Strength;
    if (strength == 0)
        return SFB_STATUS_NOT_RUN;
    if (!core->faceRegions || core->faceRegionCount <= 0)
        return SFB_NOTHING_TO_DO;
    const uint8_t upper = SfbUpperLashEntry(core->settings.mascaraStyle1);
    const uint8_t lower = SfbLowerLashEntry(core->settings.mascaraStyle2);
    SfbTemplate a1, a2, b1, b2;
    SfbLoadTemplateB(core, &a1, upper);
    SfbLoadTemplateBMirrored(core, &a2, upper);
    SfbLoadTemplateB(core, &b1, lower);
    SfbLoadTemplateBMirrored(core, &b2, lower);
    // The first index is the eye, the second the lash set, so that each eye's pair is drawn with
    // the level measured for that eye.
    const SfbTemplate* eyes[2][2] = { { &a1, &b1 }, { &a2, &b2 } };

    SfbResult status = SFB_NOTHING_TO_DO;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        SfbFaceRegions& region = core->faceRegions[i];
        if (!SfbEyeFaceEligible(region))
            continue;
        SfbEyeFramePoints(core, region.coreFace.landmarks);
        SfbResult face = SFB_OK;
        for (int eye = 0; eye < 2; ++eye) {
            int32_t level = 0;
            const SfbResult measured = eyeLevel(core, region.coreFace.landmarks, eye == 1, 1, &level);
            if (measured != SFB_OK) {
                keepFirst(&face, measured);
                // Only this eye is given up; the loop still measures and draws the other one.
                continue;
            }
            for (const SfbTemplate* t : eyes[eye])
                keepFirst(&face, draw(core, *t, &region, level, strength));
        }
        SfbFoldFaceStatus(&status, face);
    }
    for (SfbTemplate* t : { &a1, &a2, &b1, &b2 })
        SfbTemplateRelease(core, t);
    return status;
}
