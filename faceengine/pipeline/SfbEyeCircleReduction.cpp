/*
 * Runs two jobs at once per input face, one for each eye, both using the one mask that is decoded
 * up front and freed after the last face. Where a working image exists, the boxes are brought to
 * image scale before the eye angle is taken from them.
 */
#include "SfbEyeCircleReduction.h"

#include "SfbEyeJobs.h"
#include "SfbPipeline.h"
#include "SfbRegionGeometry.h"
#include "SfbTemplates.h"
#include "SfbThreads.h"

SfbResult SfbEyeCircleReductionPass(SfbCore* core)
{
    if (!core->faceRegions || core->faceRegionCount < 1)
        return SFB_NOTHING_TO_DO;
    GT_IMAGE mask{};
    const SfbResult decoded = SfbDecodeTemplate(core, 1, SfbEyeCircleTemplateSet, 0, nullptr, &mask);
    if (decoded != SFB_OK) {
        SfbImageFree(core->allocator, &mask);
        return decoded;
    }
    bool workersRefused = false;
    for (int i = 0; core->runFaces && i < core->faceCount; ++i) {
        SfbCoreFace face = core->runFaces[i];
        if (face.eyeBox1.width == 0 || face.eyeBox2.width == 0)
            continue;
        if (!core->noWorkingImage) {
            // The caller's boxes are at working scale; the jobs work on the image.
            SfbCoreFace full{};
            SfbFaceToImageScale(core, face, &full);
            face = full;
        }
        int32_t angle = 0, distance = 0;
        SfbBoxAngle(&face.eyeBox1, &face.eyeBox2, face.rollAngle, &angle, &distance);
        SfbEyeCircleJob jobs[2] = { { SFB_STATUS_NOT_RUN, 0, core, angle, &mask, &face.eyeBox1 },
            { SFB_STATUS_NOT_RUN, 1, core, angle, &mask, &face.eyeBox2 } };
        SfbWorker* a = nullptr;
        SfbWorker* b = nullptr;
        // Both workers are had before either job is posted, so a refusal leaves the face untouched
        // in both eyes.
        if (SfbWorkerCreate(&a) != SFB_OK) {
            workersRefused = true;
            continue;
        }
        if (SfbWorkerCreate(&b) != SFB_OK) {
            SfbWorkerDestroy(a);
            workersRefused = true;
            continue;
        }
        SfbWorkerPost(a, SfbReduceEyeCirclesJob, &jobs[0]);
        SfbWorkerPost(b, SfbReduceEyeCirclesJob, &jobs[1]);
        // The jobs point at this iteration's face and at the shared mask, so both must end before
        // either goes away.
        SfbWorkerWait(a);
        SfbWorkerWait(b);
        SfbWorkerDestroy(a);
        SfbWorkerDestroy(b);
    }
    SfbImageFree(core->allocator, &mask);
    return workersRefused ? SFB_ERR_FAILED : SFB_OK;
}
