#include "SfbRegionAnalysis.h"

#include <cstring>
#include <utility>
#include <vector>

#include "SfbFaceShape.h"
#include "SfbRegionGeometry.h"
#include "SfbRegionMeasure.h"

namespace {

bool eyesPresent(const SfbCoreFace& f)
{
    return int64_t(f.eyeBox1.width) * f.eyeBox1.height != 0 && int64_t(f.eyeBox2.width) * f.eyeBox2.height != 0;
}

void swapChromaPairs(const GT_IMAGE* image)
{
    const GT_PLANE& p = image->planes[1];
    if (!p.plane || p.stride <= 0 || p.stride % 2 != 0)
        return;
    for (uint32_t y = 0; y < image->height / 2; ++y) {
        uint8_t* r = p.plane + size_t(y) * size_t(p.stride);
        for (int32_t i = 0; i < p.stride / 2; ++i)
            std::swap(r[2 * i], r[2 * i + 1]);
    }
}

} // namespace

SfbResult SfbCoreAnalyzeFaces(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count, int32_t* ids)
{
    if (!core || !image || !faces || count <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    core->usage |= SFB_CORE_USED_ANALYZE_FACES;
    bool allZero = true;
    for (int i = 0; i < count; ++i)
        allZero = allZero && faces[i].faceId == 0;
    core->assignFaceIds = allZero ? 1 : 0;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (faces[i].faceId != 0 && faces[i].faceId == faces[j].faceId)
                return SFB_ERR_INVALID_ARGUMENT;
    for (int i = 0; i < count; ++i)
        if (!SfbRectsOverlapInImage(&faces[i].faceBox, &faces[i].eyeBox1, &faces[i].eyeBox2, int(image->width),
                int(image->height)))
            return SFB_ERR_INVALID_ARGUMENT;
    const SfbResult prepared = SfbCorePrepareRun(core, image, nullptr, nullptr);
    if (prepared != SFB_OK)
        return prepared;
    const bool swapped = core->imageWasVu != 0;
    if (swapped)
        image->format = GT_YUV420_P2;
    const auto restore = [&](SfbResult r) {
        if (swapped) {
            swapChromaPairs(image);
            image->format = GT_YVU420_P2;
            core->imageWasVu = 0;
        }
        return r;
    };

    int missing = 0;
    for (int i = 0; i < count; ++i) {
        bool known = false;
        for (int k = 0; k < core->faceAnalysisCount && !known; ++k)
            known = core->faceAnalyses[k].faceId == uint32_t(faces[i].faceId);
        missing += known ? 0 : 1;
    }
    if (missing > 0) {
        const uint64_t n = uint64_t(core->faceAnalysisCount) + uint64_t(missing);
        const uint64_t bytes = n * sizeof(SfbFaceAnalysis);
        auto* grown = bytes <= UINT32_MAX ? static_cast<SfbFaceAnalysis*>(SfbAlloc(core->allocator, uint32_t(bytes)))
                                          : nullptr;
        if (!grown)
            return restore(SFB_ERR_OUT_OF_MEMORY);
        std::memset(grown, 0, size_t(bytes));
        if (core->faceAnalysisCount > 0)
            std::memcpy(grown, core->faceAnalyses, sizeof(SfbFaceAnalysis) * size_t(core->faceAnalysisCount));
        SfbFree(core->allocator, core->faceAnalyses);
        core->faceAnalyses = grown;
        core->faceAnalysisCount = int32_t(n);
    }
    const SfbResult result = SfbAnalyzeFaceRegions(core, image, faces, count, 1);
    for (int i = 0; i < count; ++i) {
        SfbFaceRegions record{};
        record.coreFace = faces[i];
        record.valid = 1;
        record.shapeOk = SfbCheckFaceShape(core, image, &faces[i]);
        if (record.shapeOk)
            SfbMeasureFaceRegions(core, &record, 1, 1024, 1024);
    }
    if (ids) {
        // Faces with both eye boxes first, then larger boxes.
        std::vector<int> order(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            order[size_t(i)] = i;
        const auto ranksBelow = [&](int a, int b) {
            const SfbCoreFace& fa = faces[a];
            const SfbCoreFace& fb = faces[b];
            const bool ea = eyesPresent(fa), eb = eyesPresent(fb);
            if (ea != eb)
                return eb;
            return int64_t(fa.faceBox.width) * fa.faceBox.height < int64_t(fb.faceBox.width) * fb.faceBox.height;
        };
        for (int k = 1; k < count; ++k)
            for (int l = 0; l < k; ++l)
                if (ranksBelow(order[size_t(l)], order[size_t(k)]))
                    std::swap(order[size_t(l)], order[size_t(k)]);
        for (int i = 0; i < count; ++i)
            ids[i] = faces[order[size_t(i)]].faceId;
    }
    return restore(result);
}
