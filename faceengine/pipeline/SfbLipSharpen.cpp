/*
 * Sharpens lip luma face by face in the core image. SfbLipSharpenPass owns the buffers and
 * sharpenFace fills them: the mouth mask in A, its crop to the work box in B and the blurred luma
 * in C. A step that fails can return early, since the pass releases all buffers after each face.
 */
#include "SfbLipSharpen.h"

#include <algorithm>
#include <cstring>

#include "SfbLutKernels.h"
#include "SfbMouthMask.h"
#include "SfbMouthWorkBox.h"
#include "SfbRegionGeometry.h"

namespace {

SfbResult sharpenFace(SfbCore* core, const SfbFaceRegions& region, const uint8_t* list, uint32_t divisor,
    GT_IMAGE* A, GT_IMAGE* B, GT_IMAGE* C, uint8_t** tables, uint8_t** packed)
{
    SfbAllocator* allocator = core->allocator;
    const uint32_t W = core->image.width;
    SfbBox work = SfbMouthWorkBox(region.coreFace.landmarks, int32_t(W), int32_t(core->image.height)).work;
    SfbResult r = SfbBuildMouthMask(core, &region, list, 12, A);
    if (r != SFB_OK)
        return r;
    // The window follows the mouth's size: a longer side of 480 at divisor 48 gives 10.
    const uint32_t window = uint32_t(std::max(work.width, work.height)) / divisor;
    r = SfbBlurredLumaPatch(core, &work, window, C);
    if (r != SFB_OK)
        return r;
    if (A->width == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    // The mask's reduction is recovered from the widths, so that the crop covers the same area as
    // the work box; a mask wider than the image gives 0 and is refused.
    const uint32_t f = W / A->width;
    if (f == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const auto down = [&](int32_t v) { return int32_t((uint32_t(v) / f) & ~1u); };
    const SfbBox crop = { down(work.x), down(work.y), down(work.width), down(work.height) };
    r = SfbImageCropCopy(allocator, &crop, A, B);
    if (r != SFB_OK)
        return r;
    // Identity tables leave the colours as they are, so only the sharpening changes the picture.
    for (int t = 0; t < 3; ++t) {
        tables[t] = static_cast<uint8_t*>(SfbAlloc(allocator, 256));
        if (!tables[t])
            return SFB_ERR_OUT_OF_MEMORY;
        for (int i = 0; i < 256; ++i)
            tables[t][i] = uint8_t(i);
    }
    // The weights point either into B or into the packed copy, so both must outlive the call
    // below.
    const uint8_t* weights = SfbPackedMaskRows(allocator, B, packed);
    if (!weights)
        return SFB_ERR_OUT_OF_MEMORY;
    return SfbApplyLutsMasked(&core->image, C, &work, tables[0], tables[1], tables[2], weights, int32_t(B->width),
        int32_t(B->height), SfbLipSharpenLevel(core->lipSharpenStrength));
}

} // namespace

uint32_t SfbLipSharpenDivisor(int32_t type)
{
    return type <= 1 ? 96u : type == 2 ? 48u : 32u;
}

const uint8_t* SfbPackedMaskRows(SfbAllocator* allocator, const GT_IMAGE* mask, uint8_t** copy)
{
    *copy = nullptr;
    const GT_PLANE& p = mask->planes[0];
    if (!p.plane || p.stride == int32_t(mask->width))
        return p.plane;
    const uint64_t bytes = uint64_t(mask->width) * mask->height;
    // A stride below the width, negative ones included, is refused, as is a size the 32-bit
    // allocator argument cannot hold.
    if (bytes == 0 || bytes > UINT32_MAX || p.stride < int32_t(mask->width))
        return nullptr;
    *copy = static_cast<uint8_t*>(SfbAlloc(allocator, uint32_t(bytes)));
    if (!*copy)
        return nullptr;
    for (uint32_t y = 0; y < mask->height; ++y)
        std::memcpy(*copy + size_t(y) * mask->width, p.plane + int64_t(y) * p.stride, mask->width);
    return *copy;
}

SfbResult SfbLipSharpenPass(SfbCore* core)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    if (core->faceRegionCount == 0 || !core->faceRegions)
        return SFB_NOTHING_TO_DO;
    int32_t& type = core->settings.lipSharpenType;
    type = std::min(std::max(type, 1), 3);
    const uint32_t divisor = SfbLipSharpenDivisor(type);
    SfbAllocator* allocator = core->allocator;
    auto* list = static_cast<uint8_t*>(SfbAlloc(allocator, sizeof(kSfbMouthLandmarks)));
    if (!list)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memcpy(list, kSfbMouthLandmarks, sizeof(kSfbMouthLandmarks));
    // Starts at 0, so a run whose faces are all ineligible succeeds, unlike the lip liner's 97.
    SfbResult status = SFB_OK;
    for (int32_t i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& region = core->faceRegions[i];
        if (!SfbLipFaceEligible(region, true))
            continue;
        GT_IMAGE A, B, C;
        // Cleared before use because sharpenFace can return before it has touched all three, and
        // the release below runs regardless.
        std::memset(&A, 0, sizeof(A));
        std::memset(&B, 0, sizeof(B));
        std::memset(&C, 0, sizeof(C));
        uint8_t* tables[3] = { nullptr, nullptr, nullptr };
        uint8_t* packed = nullptr;
        const SfbResult r = sharpenFace(core, region, list, divisor, &A, &B, &C, tables, &packed);
        for (uint8_t* t : tables)
            SfbFree(allocator, t);
        SfbFree(allocator, packed);
        SfbImageFree(allocator, &A);
        SfbImageFree(allocator, &B);
        SfbImageFree(allocator, &C);
        status = SfbLipStatusAfterFace(status, r);
    }
    SfbFree(allocator, list);
    return status;
}
