/*
 * Hands both eye boxes of the valid regions to SfbEnhanceEye one after the other, and ends at the
 * first real error.
 */
#include "SfbEyeEnhancementPass.h"

#include <initializer_list>

#include "SfbEyeEnhance.h"

SfbResult SfbEyeEnhancementPass(SfbCore* core)
{
    if (!core->faceRegions || core->faceRegionCount < 1)
        return SFB_NOTHING_TO_DO;
    SfbResult status = SFB_NOTHING_TO_DO;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbCoreFace& face = core->faceRegions[i].coreFace;
        if (!core->faceRegions[i].valid || !face.eyeBox1.width || !face.eyeBox1.height || !face.eyeBox2.width
            || !face.eyeBox2.height)
            continue;
        for (const SfbBox* eye : { &face.eyeBox1, &face.eyeBox2 }) {
            // The box goes on in the region's own coordinates; this pass does no scaling to the
            // image.
            status = SfbEnhanceEye(core, eye);
            if (status != SFB_OK && status != SFB_NOTHING_TO_DO)
                return status;
        }
    }
    return status;
}
