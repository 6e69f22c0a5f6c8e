/*
 * Colours lips through three lookup tables blended under a mask built for each face. The tables
 * depend only on strength and colour, so they are built once and shared by the faces. For each
 * eligible face the mask is made, cleared over the teeth, applied to the mouth box and freed, each
 * step running only if the one before succeeded.
 */
#include "SfbLipColour.h"

#include <cstring>

#include "SfbLutKernels.h"
#include "SfbMouthMask.h"
#include "SfbMouthWorkBox.h"

SfbResult SfbLipColourPass(SfbCore* core)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    if (core->faceRegionCount == 0 || !core->faceRegions)
        return SFB_NOTHING_TO_DO;
    SfbAllocator* allocator = core->allocator;
    auto* tableY = static_cast<uint8_t*>(SfbAlloc(allocator, 256));
    auto* tableCb = static_cast<uint8_t*>(SfbAlloc(allocator, 256));
    auto* tableCr = static_cast<uint8_t*>(SfbAlloc(allocator, 256));
    // Tested together after all three requests, so one exit covers any partial failure.
    if (!tableY || !tableCb || !tableCr) {
        SfbFree(allocator, tableY);
        SfbFree(allocator, tableCb);
        SfbFree(allocator, tableCr);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    SfbBuildLipColourTables(core->feature0800Strength, core->settings.lipstickColour, tableY, tableCb, tableCr);

    const int32_t W = int32_t(core->image.width), H = int32_t(core->image.height);
    SfbResult status = SFB_NOTHING_TO_DO;
    for (int32_t i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& region = core->faceRegions[i];
        if (!SfbLipFaceEligible(region, true))
            continue;
        SfbBox work = SfbMouthWorkBox(region.coreFace.landmarks, W, H).work;
        GT_IMAGE mask;
        // Zeroed first because the mask is freed below even when building it failed.
        std::memset(&mask, 0, sizeof(mask));
        SfbResult r = SfbBuildMouthMask(core, &region, kSfbMouthLandmarks, 12, &mask);
        if (r == SFB_OK)
            r = SfbKeepMouthMaskOffTeeth(core, &region, &mask);
        // The tables go in as Cr, Cb, Y, the reverse of the order they are built in. The mask is
        // tightly packed, its width serving as the stride.
        if (r == SFB_OK)
            r = SfbApplyLutsLumaWeighted(&core->image, &work, tableCr, tableCb, tableY, mask.planes[0].plane,
                int32_t(mask.width));
        SfbImageFree(allocator, &mask);
        // A failed face doesn't end the loop; the remaining faces are still coloured.
        status = SfbLipStatusAfterFace(status, r);
    }
    SfbFree(allocator, tableY);
    SfbFree(allocator, tableCb);
    SfbFree(allocator, tableCr);
    return status;
}
