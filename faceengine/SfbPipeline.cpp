#include "SfbPipeline.h"

// No stage is built yet: every feature that is on has nothing done.
SfbResult SfbProcessPipeline(SfbCore* core, const SfbCoreFace*, int)
{
    if (!core || !core->report)
        return SFB_OK;
    for (int bit = 0; bit < kSfbFeatureCount; ++bit)
        if (core->settings.features & (1u << bit))
            core->report->statuses[bit] = SFB_NOTHING_TO_DO;
    return SFB_OK;
}
