#pragma once
// A prepared core for calling one face stage directly: the image's run set
// up by SfbCorePrepareRun, face records at working scale held by the
// caller, and whether the scratch slots are empty again.

#include <vector>

#include "CountingAllocator.h"
#include "SfbCore.h"

struct StageCore {
    CountingAllocator* allocator;
    SfbCore* core = nullptr;
    std::vector<SfbFaceRegions> regions;

    explicit StageCore(CountingAllocator* a)
        : allocator(a)
    {
    }
    StageCore(const StageCore&) = delete;
    StageCore& operator=(const StageCore&) = delete;
    ~StageCore()
    {
        if (!core)
            return;
        core->faceRegions = nullptr;
        core->faceRegionCount = 0;
        core->ops->Release(core);
    }

    // The run of image; a format the preparation refuses is set up as a
    // three-plane 4:2:0 image of its size and then put in place.
    SfbResult prepare(GT_IMAGE* image)
    {
        if (SfbCoreCreate(allocator->get(), &core) != SFB_OK)
            return SFB_ERR_OUT_OF_MEMORY;
        SfbResult r = SfbCorePrepareRun(core, image, nullptr, nullptr);
        if (r == SFB_ERR_UNSUPPORTED) {
            GT_IMAGE stand = *image;
            stand.format = GT_YUV420_P3;
            r = SfbCorePrepareRun(core, &stand, nullptr, nullptr);
            core->image = *image;
        }
        return r;
    }

    static SfbBox scaled(const SfbBox& b, int32_t fx, int32_t fy)
    {
        const auto s = [](int32_t v, int32_t f) { return SfbRoundQ10(v * f); };
        return { s(b.x, fx), s(b.y, fy), s(b.width, fx), s(b.height, fy) };
    }

    // A face given in image pixels, as the pipeline records it.
    SfbFaceRegions& add(const SfbBox& face, const SfbBox& eye1, const SfbBox& eye2, int32_t roll = 0)
    {
        const int32_t fx = core->imageToWorkScaleX, fy = core->imageToWorkScaleY;
        SfbFaceRegions r{};
        r.valid = 1;
        r.coreFace.sizeTag = sizeof(SfbCoreFace);
        r.coreFace.faceId = int32_t(regions.size()) + 1;
        r.coreFace.faceBox = scaled(face, fx, fy);
        r.coreFace.eyeBox1 = scaled(eye1, fx, fy);
        r.coreFace.eyeBox2 = scaled(eye2, fx, fy);
        r.coreFace.rollAngle = roll;
        r.workFaceBox = r.coreFace.faceBox;
        const int32_t sx = core->workWidth ? core->analysisWidth * 1024 / core->workWidth : 0;
        const int32_t sy = core->workHeight ? core->analysisHeight * 1024 / core->workHeight : 0;
        r.smallFaceBox = scaled(r.coreFace.faceBox, sx, sy);
        r.skinSampleBox = r.smallFaceBox;
        regions.push_back(r);
        attach();
        return regions.back();
    }

    void attach()
    {
        core->faceRegions = regions.empty() ? nullptr : regions.data();
        core->faceRegionCount = int32_t(regions.size());
        core->faceRegionCapacity = int32_t(regions.size());
    }

    // True when the scratch slots a stage must leave empty are empty.
    bool slotsEmpty() const
    {
        return !core->workImage.planes[0].plane && !core->analysisGrey.planes[0].plane
            && !core->deflashWeightMap.planes[0].plane && !core->workImage.width && !core->analysisGrey.width
            && !core->deflashWeightMap.width;
    }
};
