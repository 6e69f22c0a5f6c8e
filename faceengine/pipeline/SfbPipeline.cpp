/*
 * Turns the caller's faces into region records and runs the retouching positions over them.
 * SfbProcessPipeline calls buildRegions, then the analysis, the shape check and the measurement,
 * and only then SfbRunPipelinePositions, since positions read what those steps left in the core.
 * Boxes move between three grids, the image, the working frame and the analysis frame, by 10-bit
 * factors from SfbGridFactor. The core carries the shared state, and analysis records made for a
 * run are freed at its end.
 */
#include "SfbPipeline.h"

#include <algorithm>
#include <cstring>

#include "SfbBlemish.h"
#include "SfbCatchlight.h"
#include "SfbDeflash.h"
#include "SfbEyeCircleReduction.h"
#include "SfbEyeEnhancementPass.h"
#include "SfbEyeEnlargement.h"
#include "SfbEyeLines.h"
#include "SfbEyeShadow.h"
#include "SfbFaceSlimming.h"
#include "SfbFaceShape.h"
#include "SfbKernels.h"
#include "SfbLipColour.h"
#include "SfbLipLiner.h"
#include "SfbLipSharpen.h"
#include "SfbRegionAnalysis.h"
#include "SfbRegionGeometry.h"
#include "SfbRegionMeasure.h"
#include "SfbSmoothSkin.h"
#include "SfbTeethWhitening.h"
#include "SfbSkinToning.h"
#include "SfbBlush.h"

namespace {

constexpr int32_t kRegionPoints = 250;
constexpr int32_t kSpareRegions = 100;

int32_t scaled(int32_t c, uint32_t f)
{
    // Multiplied as unsigned, so a product past 32 bits wraps instead of being signed overflow.
    return SfbRoundQ10(int32_t(uint32_t(c) * f));
}

SfbBox scaleBox(const SfbBox& b, uint32_t fx, uint32_t fy)
{
    return { scaled(b.x, fx), scaled(b.y, fy), scaled(b.width, fx), scaled(b.height, fy) };
}

bool hasArea(const SfbBox& b)
{
    return b.width != 0 && b.height != 0;
}

bool tooSmallEye(const SfbBox& b)
{
    return hasArea(b) && std::min(b.width, b.height) < 16;
}

void freeAnalyses(SfbCore* core)
{
    // The curves hang off the records, so they go before the array. The null pointer left behind
    // lets SfbPipelineAnalyseRegions make new records on the next run.
    for (int i = 0; i < core->faceAnalysisCount; ++i) {
        SfbFree(core->allocator, core->faceAnalyses[i].mouth.curveA);
        SfbFree(core->allocator, core->faceAnalyses[i].mouth.curveB);
        SfbFree(core->allocator, core->faceAnalyses[i].mouth.curveC);
    }
    SfbFree(core->allocator, core->faceAnalyses);
    core->faceAnalyses = nullptr;
    core->faceAnalysisCount = 0;
    core->faceAnalysisValid = 0;
}

// The region list from the caller's faces. 0 with regions, 97 without,
// -3 or -4.
SfbResult buildRegions(SfbCore* core, const SfbCoreFace* faces, int count)
{
    if (count < 0) {
        core->faceRegionCount = 0;
        return SFB_NOTHING_TO_DO;
    }
    const uint64_t bytes = (uint64_t(count) + kSpareRegions) * sizeof(SfbFaceRegions);
    auto* regions = bytes <= UINT32_MAX
        ? static_cast<SfbFaceRegions*>(SfbAlloc(core->allocator, uint32_t(bytes)))
        : nullptr;
    if (!regions)
        return SFB_ERR_OUT_OF_MEMORY;
    // Zeroing leaves shapeOk at 0 until the shape check has run, and SfbLipFaceEligible refuses a
    // face until then.
    std::memset(regions, 0, size_t(bytes));
    // From here the core holds the list, so the -4 return below leaves it, and the landmark copies
    // made so far, reachable through the core.
    core->faceRegions = regions;
    core->faceRegionCount = 0;
    core->faceRegionCapacity = count + kSpareRegions;

    const int32_t workW = core->workWidth, workH = core->workHeight;
    // 1024 stands for 1:1; a 4000 wide image over a 1000 wide working frame gives 256.
    const uint32_t toWorkX = SfbGridFactor(uint32_t(workW), core->image.width);
    const uint32_t toWorkY = SfbGridFactor(uint32_t(workH), core->image.height);
    const uint32_t toSmallX = SfbGridFactor(uint32_t(core->analysisWidth), uint32_t(workW));
    const uint32_t toSmallY = SfbGridFactor(uint32_t(core->analysisHeight), uint32_t(workH));
    const int32_t longSide = std::max(workW, workH);

    for (int i = 0; i < count; ++i) {
        SfbCoreFace scaledFace;
        SfbCoreFace* face;
        // The boxes arrive at image scale here, so a local copy takes the scaled ones and the
        // caller's record stays as it was. Landmarks are not scaled.
        if (core->noWorkingImage) {
            scaledFace = faces[i];
            scaledFace.faceBox = scaleBox(faces[i].faceBox, toWorkX, toWorkY);
            scaledFace.eyeBox1 = scaleBox(faces[i].eyeBox1, toWorkX, toWorkY);
            scaledFace.eyeBox2 = scaleBox(faces[i].eyeBox2, toWorkX, toWorkY);
            scaledFace.mouthBox = scaleBox(faces[i].mouthBox, toWorkX, toWorkY);
            face = &scaledFace;
        } else {
            // With a separate working image the caller's record is the
            // working record, and the eye-box clearing below reaches it.
            face = const_cast<SfbCoreFace*>(&faces[i]);
        }
        // One rejected face ends the whole build, while the size tests below skip just that face.
        if (!SfbRectsOverlapInImage(&face->faceBox, &face->eyeBox1, &face->eyeBox2, workW, workH))
            return SFB_ERR_INVALID_ARGUMENT;
        const SfbBox& box = face->faceBox;
        if (std::min(box.width, box.height) < longSide / 16)
            continue;
        // One small eye clears both, so features that need an eye pair, such as lip sharpening,
        // leave this face out.
        if (tooSmallEye(face->eyeBox1) || tooSmallEye(face->eyeBox2)) {
            face->eyeBox1 = {};
            face->eyeBox2 = {};
        }
        // Without flag 2 the longer face side must reach a fifth of the long side: 320 of 1600
        // passes, 319 does not.
        if (!(core->settings.runFlags & 2) && 5 * std::max(box.width, box.height) < longSide)
            continue;

        // Counted only after the tests, so accepted faces sit without gaps and a region's index
        // can differ from its face's index.
        SfbFaceRegions& region = regions[core->faceRegionCount++];
        region.coreFace = *face;
        region.coreFace.landmarks = nullptr;
        region.coreFace.landmarkCapacity = 0;
        // A face without points keeps none, so the landmark features skip it.
        const int32_t points = std::min(face->landmarkCapacity, kRegionPoints);
        if (face->landmarks && points >= 1) {
            // Room for 250 points and one more pair, which carries the two attributes at entries
            // 500 and 501.
            const uint32_t size = (kRegionPoints + 1) * 2 * sizeof(int32_t);
            auto* copy = static_cast<int32_t*>(SfbAlloc(core->allocator, size));
            // A failed allocation costs this face its landmarks but does not end the run.
            if (copy) {
                std::memset(copy, 0, size);
                std::memcpy(copy, face->landmarks, size_t(points) * 2 * sizeof(int32_t));
                copy[2 * kRegionPoints] = face->attribute[0];
                copy[2 * kRegionPoints + 1] = face->attribute[1];
                region.coreFace.landmarks = copy;
                // The full 250 even for a shorter list: points the caller did not supply read as
                // 0, 0.
                region.coreFace.landmarkCapacity = kRegionPoints;
            }
        }
        region.valid = 1;
        // The count has already been raised, so ids start at 1.
        if (core->assignFaceIds)
            region.coreFace.faceId = core->faceRegionCount;
        region.workFaceBox = box;
        region.smallFaceBox = scaleBox(box, toSmallX, toSmallY);
    }
    return core->faceRegionCount > 0 ? SFB_OK : SFB_NOTHING_TO_DO;
}

} // namespace

bool SfbPipelineAnalyseRegions(SfbCore* core)
{
    if (core->faceAnalyses || core->faceCount < 1)
        return false;
    const uint64_t bytes = uint64_t(core->faceCount) * sizeof(SfbFaceAnalysis);
    const uint64_t faceBytes = uint64_t(core->faceCount) * sizeof(SfbCoreFace);
    if (bytes > UINT32_MAX || faceBytes > UINT32_MAX)
        return false;
    auto* analyses = static_cast<SfbFaceAnalysis*>(SfbAlloc(core->allocator, uint32_t(bytes)));
    auto* temporary = static_cast<SfbCoreFace*>(SfbAlloc(core->allocator, uint32_t(faceBytes)));
    if (!analyses || !temporary) {
        SfbFree(core->allocator, analyses);
        SfbFree(core->allocator, temporary);
        return false;
    }
    int n = 0;
    for (int i = 0; i < core->faceRegionCount && n < core->faceCount; ++i) {
        const SfbFaceRegions& region = core->faceRegions[i];
        if (!region.valid)
            continue;
        SfbCoreFace& t = temporary[n++];
        std::memset(&t, 0, sizeof(t));
        // Set before the call because SfbFaceToImageScale keeps a non-zero tag already in its
        // output.
        t.sizeTag = 104;
        SfbFaceToImageScale(core, region.coreFace, &t);
    }
    // The array is sized by the caller's face count but only n accepted faces are analysed, so
    // records past n must start out zero.
    std::memset(analyses, 0, size_t(bytes));
    core->faceAnalyses = analyses;
    core->faceAnalysisCount = core->faceCount;
    const SfbResult analysed = SfbAnalyzeFaceRegions(core, &core->image, temporary, n, 0);
    SfbFree(core->allocator, temporary);
    // A failed analysis still returns true, as the records exist and the caller has to free them.
    core->faceAnalysisValid = analysed == SFB_OK ? 1 : 0;
    return true;
}

void SfbPipelineFreeAnalyses(SfbCore* core)
{
    freeAnalyses(core);
}

uint32_t SfbGridFactor(uint32_t to, uint32_t from)
{
    // Widened first, as a size of 4194304 shifted by 10 no longer fits 32 bits. 3000 from 4000
    // gives 768.
    return from ? uint32_t((uint64_t(to) << 10) / from) : 0u;
}

SfbBox SfbScaleBoxInside(const SfbBox& box, uint32_t factorX, uint32_t factorY, int32_t width, int32_t height)
{
    SfbBox b = scaleBox(box, factorX, factorY);
    // Only the far edge is cut: x 900 and width 110 in 1000 become width 100, a start past the
    // edge gets width 0, and x itself never moves.
    if (int64_t(b.x) + b.width > width)
        b.width = int32_t(std::max<int64_t>(0, int64_t(width) - b.x));
    if (int64_t(b.y) + b.height > height)
        b.height = int32_t(std::max<int64_t>(0, int64_t(height) - b.y));
    return b;
}

void SfbFaceToImageScale(const SfbCore* core, const SfbCoreFace& face, SfbCoreFace* out)
{
    const uint32_t fx = SfbGridFactor(core->image.width, uint32_t(core->workWidth));
    const uint32_t fy = SfbGridFactor(core->image.height, uint32_t(core->workHeight));
    const int32_t w = int32_t(core->image.width), h = int32_t(core->image.height);
    // Read before the copy overwrites it, so out must hold a set sizeTag on entry, 0 to take the
    // face's own.
    const int32_t tag = out->sizeTag;
    *out = face;
    if (tag)
        out->sizeTag = tag;
    out->faceBox = SfbScaleBoxInside(face.faceBox, fx, fy, w, h);
    out->eyeBox1 = SfbScaleBoxInside(face.eyeBox1, fx, fy, w, h);
    out->eyeBox2 = SfbScaleBoxInside(face.eyeBox2, fx, fy, w, h);
    out->mouthBox = SfbScaleBoxInside(face.mouthBox, fx, fy, w, h);
}

namespace {

SfbResult teethPosition(SfbCore* core)
{
    // The pass's result is taken from report slot 2, and the sequence then writes it back to the
    // same slot.
    SfbTeethWhiteningPass(core);
    return core->report ? SfbResult(core->report->statuses[2]) : SFB_OK;
}

} // namespace

void SfbRunPipelinePositions(SfbCore* core, const SfbPipelinePosition* positions, int count)
{
    for (int i = 0; i < count; ++i) {
        const SfbPipelinePosition& p = positions[i];
        // A skipped position leaves its report slot untouched. A failing one does not stop those
        // after it.
        if (!p.run || core->*p.strength == 0)
            continue;
        const SfbResult status = p.run(core);
        if (core->report)
            core->report->statuses[p.bit] = status;
    }
}

// Positions whose feature is not built yet carry no routine and keep 96.
const SfbPipelinePosition kSfbPipelinePositions[] = {
    { 7, &SfbCore::catchlightStrength, SfbCatchlightPass },
    { 10, &SfbCore::feature0400Strength, SfbEyeShadowPass },
    { 11, &SfbCore::feature0800Strength, SfbLipColourPass },
    { 13, &SfbCore::feature2000Strength, SfbLipLinerPass },
    { 14, &SfbCore::lipSharpenStrength, SfbLipSharpenPass },
    { 12, &SfbCore::feature1000Strength, SfbEyelinerPass },
    { 9, &SfbCore::feature0200Strength, SfbEyelashesPass },
    { 15, &SfbCore::eyeCircleStrength, SfbEyeCircleReductionPass },
    { 4, &SfbCore::eyeEnlargementStrength, SfbEyeEnlargementPass },
    { 2, &SfbCore::teethWhiteningStrength, teethPosition },
    { 5, &SfbCore::deflashStrength, SfbDeflashStage },
    { 1, &SfbCore::eyeEnhancementStrength, SfbEyeEnhancementPass },
    { 16, &SfbCore::blemishStrength, SfbBlemishStage },
    { 0, &SfbCore::smoothingStrength, SfbSmoothSkinPosition },
    { 3, &SfbCore::skinToningStrength, SfbSkinToningStage },
    { 8, &SfbCore::blushStrength, SfbBlushStage },
    { 6, &SfbCore::faceSlimmingStrength, SfbFaceSlimmingPass },
};
const int kSfbPipelinePositionCount = int(sizeof(kSfbPipelinePositions) / sizeof(kSfbPipelinePositions[0]));

SfbResult SfbProcessPipeline(SfbCore* core, const SfbCoreFace* faces, int count)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    core->faceCount = count;
    // Flag 1 lets a run without faces go on to the positions.
    if (count == 0 && !(core->settings.runFlags & 1))
        return SFB_NOTHING_TO_DO;
    if (count > 0 && !faces)
        return SFB_ERR_INVALID_ARGUMENT;
    if (count != 0) {
        const SfbResult built = buildRegions(core, faces, count);
        if (built != SFB_OK)
            return built;
    }
    const bool madeAnalysis = SfbPipelineAnalyseRegions(core);
    core->skinBrightnessGuard = (core->faceRegionCount > 0 || (core->settings.runFlags & 1)) ? 1 : 0;
    for (int i = 0; i < core->faceRegionCount; ++i)
        core->faceRegions[i].shapeOk = SfbCheckFaceShape(core, &core->image, &core->faceRegions[i].coreFace);
    if (core->faceRegionCount > 0)
        SfbMeasureFaceRegions(core, core->faceRegions, core->faceRegionCount,
            int32_t(SfbGridFactor(core->image.width, uint32_t(core->workWidth))),
            int32_t(SfbGridFactor(core->image.height, uint32_t(core->workHeight))));

    // The caller's array is reachable through this field only while the positions run.
    core->runFaces = faces;
    SfbRunPipelinePositions(core, kSfbPipelinePositions, kSfbPipelinePositionCount);
    core->runFaces = nullptr;

    // Records that were already there before this run are left alone.
    if (madeAnalysis)
        freeAnalyses(core);
    return SFB_OK;
}
