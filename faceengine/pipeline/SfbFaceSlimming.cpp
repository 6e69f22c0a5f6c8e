/*
 * Narrows faces by placing one circular warp element on each usable face and warping the image
 * onto itself once. The pass sizes a grid from the smallest valid face, creates the filter, adds
 * the elements and applies them together before releasing the filter. Face boxes are kept at the
 * work size, so SfbSlimElement scales them to image pixels before it places the analysis quad.
 */
#include "SfbFaceSlimming.h"

#include <algorithm>
#include <climits>

#include "SfbImage.h"
#include "SfbPipeline.h"
#include "SfbRegionGeometry.h"
#include "SfbWarpFilter.h"

namespace {

const SfbFaceAnalysis* analysisOf(const SfbCore* core, int32_t id)
{
    // A null array ends the loop at once, so the caller gets null just as for an unknown id.
    for (int a = 0; core->faceAnalyses && a < core->faceAnalysisCount; ++a)
        if (core->faceAnalyses[a].faceId == uint32_t(id))
            return &core->faceAnalyses[a];
    return nullptr;
}

} // namespace

int32_t SfbSlimGridDensity(const SfbCore* core)
{
    // With no valid face m stays at this maximum and the density falls to the lower bound of 20.
    uint32_t m = 0x7FFFFFFF;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& r = core->faceRegions[i];
        if (r.valid)
            m = std::min(m, uint32_t(std::min(r.coreFace.faceBox.width, r.coreFace.faceBox.height)));
    }
    // Also keeps the division below from dividing by zero.
    if (m == 0)
        return 50;
    const uint32_t side = uint32_t(std::min(core->workWidth, core->workHeight));
    // Smaller faces get a denser grid: with a side of 480, a face of 240 gives 34, one of 120
    // gives 68, capped to 50, and one of 480 gives 17, raised to 20.
    return int32_t(std::clamp<uint64_t>(17ull * side / m, 20, 50));
}

void SfbSlimGridSize(uint32_t width, uint32_t height, uint32_t n, int32_t* columns, int32_t* rows)
{
    // The longer side gets n cells and the shorter its truncated share: 1080 x 1920 at n = 34
    // gives 19 columns and 34 rows. Height can be 0 here only when width is too.
    if (width <= height) {
        *columns = height ? int32_t(width * n / height) : 0;
        *rows = int32_t(n);
    } else {
        *columns = int32_t(n);
        *rows = int32_t(height * n / width);
    }
}

bool SfbSlimElement(const SfbCore* core, const SfbFaceRegions& region, SfbWarpElementDesc* out)
{
    const SfbCoreFace& face = region.coreFace;
    if (!region.valid || !face.eyeBox1.width || !face.eyeBox1.height || !face.eyeBox2.width || !face.eyeBox2.height
        || !core->faceAnalyses || core->faceAnalysisCount == 0)
        return false;
    const SfbFaceAnalysis* record = analysisOf(core, face.faceId);
    if (!record || !record->slimQuad.valid)
        return false;
    // Factors are in 1/1024 units and separate for x and y. At 2048, a box at x = 50 of width 101
    // becomes x = 100, width 202 and centre 201.
    const uint32_t fx = SfbGridFactor(core->image.width, uint32_t(core->workWidth));
    const uint32_t fy = SfbGridFactor(core->image.height, uint32_t(core->workHeight));
    const int32_t w = SfbRoundQ10(int32_t(uint32_t(face.faceBox.width) * fx));
    const int32_t h = SfbRoundQ10(int32_t(uint32_t(face.faceBox.height) * fy));
    SfbFaceQuad quad{};
    quad.referenceWidth = w;
    quad.referenceHeight = h;
    quad.centreX = SfbRoundQ10(int32_t(uint32_t(face.faceBox.x) * fx)) + w / 2;
    quad.centreY = SfbRoundQ10(int32_t(uint32_t(face.faceBox.y) * fy)) + h / 2;
    // Reads the reference size and centre set above, so those have to be filled in first; the
    // corners used below come from this call.
    SfbScaleQuad(&record->slimQuad, &quad);
    int64_t d2 = 0;
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            const int64_t dx = quad.corners[a][0] - quad.corners[b][0], dy = quad.corners[a][1] - quad.corners[b][1];
            d2 = std::max(d2, dx * dx + dy * dy);
        }
    // The longest of the six corner distances acts as a diameter. A distance of 50 gives 26; the
    // added 1 keeps the value above 0 when the corners coincide.
    const int32_t r = int32_t(SfbIsqrt32(uint32_t(std::min<int64_t>(d2, UINT32_MAX))));
    *out = SfbWarpElementDesc{ SFB_WARP_CIRCULAR, quad.centreX, quad.centreY, r / 2 + 1, 0, 0, 0, -45 };
    return true;
}

SfbResult SfbFaceSlimmingPass(SfbCore* core)
{
    if (!core->faceRegions || core->faceRegionCount < 1)
        return SFB_NOTHING_TO_DO;
    if (!core->allocator)
        return SFB_ERR_FAILED;
    const uint32_t W = core->image.width, H = core->image.height;
    int32_t columns = 0, rows = 0;
    SfbSlimGridSize(W, H, uint32_t(SfbSlimGridDensity(core)), &columns, &rows);
    SfbWarpFilter* filter = SfbWarpFilterCreate(core->allocator, int32_t(W), int32_t(H), columns, rows);
    if (!filter)
        return SFB_ERR_FAILED;

    bool used = false;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        SfbWarpElementDesc element{};
        int32_t id = 0;
        // A face whose element is refused is passed over, and the warp runs if at least one was
        // accepted.
        if (SfbSlimElement(core, core->faceRegions[i], &element)
            && filter->ops->AddElement(filter, &element, &id) == SFB_OK)
            used = true;
    }
    SfbResult status = SFB_NOTHING_TO_DO;
    if (used) {
        const SfbResult r = filter->ops->Apply(core, filter, &core->image, &core->image);
        // A failed warp keeps its own code rather than reading as nothing to do.
        status = r == SFB_OK ? SFB_OK : (r < 0 ? r : SFB_NOTHING_TO_DO);
    }
    filter->ops->Release(filter);
    return status;
}
