/*
 * Runs a face retouching pass over a YUV image and manages the core object behind it.
 * SfbCoreCreate fills a zeroed core and its operation table; coreConfigure turns settings into
 * strengths; coreProcess checks the faces, has SfbCorePrepareRun set the pixel reader, helper
 * functions and working sizes, and then calls SfbProcessPipeline. The core carries the state
 * between these steps, so preparation has to precede the pipeline. Each run ends by giving up its
 * report and releasing its work images, and an image with V before U, swapped in place for the
 * run, is swapped back.
 */
#include "SfbCore.h"

#include <algorithm>
#include <cstring>

#include "SfbAutoSettings.h"
#include "SfbColourEffects.h"
#include "SfbImage.h"
#include "SfbPipeline.h"
#include "SfbRegionAnalysis.h"
#include "SfbWholeImageCorrection.h"

namespace {

// Upper limits for the longer side of the two reduced sizes worked out in SfbCorePrepareRun; a
// smaller image keeps its own size apart from rounding down to even.
constexpr uint32_t kFrameLongSide = 1024;
constexpr uint32_t kCopyLongSide = 320;
constexpr int32_t kMaxPointSlots = 250;

// Pixel reads, one per format.
const uint8_t* row(const GT_IMAGE* image, int plane, int y)
{
    // Widening y before the multiplication keeps the offset of a far row out of 32-bit arithmetic.
    return image->planes[plane].plane + ptrdiff_t(y) * image->planes[plane].stride;
}

// Two pixels share one four-byte group, and q is where that group starts. For x = 5 the luma is
// byte 10, q is 8, and the chroma pair comes from bytes 9 and 11, the same pair x = 4 gets.
void readYuyv(const GT_IMAGE* image, int x, int y, uint8_t out[3])
{
    const uint8_t* r = row(image, 0, y);
    const int q = (2 * x) & ~3;
    out[0] = r[2 * x];
    out[1] = r[q + 1];
    out[2] = r[q + 3];
}

// Same grouping as readYuyv with the luma on the odd bytes: x = 5 reads luma from byte 11 and
// chroma from bytes 8 and 10.
void readUyvy(const GT_IMAGE* image, int x, int y, uint8_t out[3])
{
    const uint8_t* r = row(image, 0, y);
    const int q = (2 * x) & ~3;
    out[0] = r[2 * x + 1];
    out[1] = r[q];
    out[2] = r[q + 2];
}

void readYuv444P3(const GT_IMAGE* image, int x, int y, uint8_t out[3])
{
    out[0] = row(image, 0, y)[x];
    out[1] = row(image, 1, y)[x];
    out[2] = row(image, 2, y)[x];
}

void readYuv422P3(const GT_IMAGE* image, int x, int y, uint8_t out[3])
{
    out[0] = row(image, 0, y)[x];
    out[1] = row(image, 1, y)[x / 2];
    out[2] = row(image, 2, y)[x / 2];
}

// Chroma is halved both ways, so pixel (5, 7) takes column 2 of row 3 in planes 1 and 2.
void readYuv420P3(const GT_IMAGE* image, int x, int y, uint8_t out[3])
{
    out[0] = row(image, 0, y)[x];
    out[1] = row(image, 1, y / 2)[x / 2];
    out[2] = row(image, 2, y / 2)[x / 2];
}

// Clearing the low bit of x finds the start of the interleaved pair: x = 4 and x = 5 both read
// bytes 4 and 5. U is expected first, which is why SfbCorePrepareRun swaps the pairs of a
// GT_YVU420_P2 image before choosing this reader.
void readYuv420P2(const GT_IMAGE* image, int x, int y, uint8_t out[3])
{
    out[0] = row(image, 0, y)[x];
    const uint8_t* c = row(image, 1, y / 2) + (x & ~1);
    out[1] = c[0];
    out[2] = c[1];
}

bool packed(const GT_IMAGE* image)
{
    return image->format == GT_YUYV || image->format == GT_UYVY;
}

uint8_t luma(const GT_IMAGE* image, int x, int y)
{
    if (packed(image))
        return row(image, 0, y)[2 * x + (image->format == GT_UYVY ? 1 : 0)];
    return row(image, 0, y)[x];
}

// Writable counterpart of luma; both must use the same byte offset, or blendHighlight would change
// other bytes than the box measurements read.
uint8_t& lumaAt(GT_IMAGE* image, int x, int y)
{
    uint8_t* r = image->planes[0].plane + ptrdiff_t(y) * image->planes[0].stride;
    if (packed(image))
        return r[2 * x + (image->format == GT_UYVY ? 1 : 0)];
    return r[x];
}

// Divides by 1024 and rounds to nearest, halves away from zero: 1536 gives 2 and -1536 gives -2.
// Subtracting 1 from negative input makes the two signs symmetric, since the right shift rounds
// down.
int32_t roundShift10(int64_t r)
{
    return int32_t((((r < 0 ? r - 1 : r) >> 9) + 1) >> 1);
}

// Compares box a with the left-right mirror image of box b by a structural similarity formula over
// the whole box. The size of a is used for both, so b supplies just its position and needs that
// many pixels there. Equal mirrored content gives about 1024, opposite contrast a negative value;
// unusable input gives 0.
int32_t mirrorSimilarity(SfbCore*, const GT_IMAGE* image, const SfbBox* a, const SfbBox* b)
{
    if (!SfbImageUsable(image) || !a || !b || a->width == 0 || a->height == 0 || b->width == 0 || b->height == 0)
        return 0;
    const int w = a->width;
    const int h = a->height;
    int64_t sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int64_t va = luma(image, a->x + x, a->y + y);
            const int64_t vb = luma(image, b->x + w - 1 - x, b->y + y);
            sa += va;
            sb += vb;
            saa += va * va;
            sbb += vb * vb;
            sab += va * vb;
        }
    const int64_t n = int64_t(w) * h;
    const int64_t m = int64_t(int32_t(uint32_t(n) * uint32_t(n)));
    // Numerators carry a factor of 1024 (2048 is twice that), while the constant terms in the
    // denominators are shifted down by 10 to match. Each quotient is therefore a fixed-point
    // number with 1024 for one.
    const int64_t top1 = 2048 * sa * sb + 6659 * m;
    const int64_t bottom1 = sa * sa + sb * sb + ((6659 * m) >> 10);
    const int64_t top2 = 2048 * (n * sab - sa * sb) + 59927 * m;
    const int64_t bottom2 = n * (saa + sbb) - sa * sa - sb * sb + ((59927 * m) >> 10);
    if (bottom1 == 0 || bottom2 == 0)
        return 0;
    // The product outgrows 64 bits on large boxes (eyes at full resolution);
    // the quotient is small again.
    const __int128 product = __int128(top1 / bottom1) * top2;
    // Both factors are scaled by 1024, so the product has 20 fraction bits; this shift brings it
    // back to 10.
    return roundShift10(int64_t(product / bottom2));
}

// Returns 2 when a has the larger luma sum and 1 otherwise, ties included, which makes the result
// the number of the darker box, as the field darkerOfTwoBoxes expects. Sums are compared, not
// averages, so the boxes should have equal areas.
int32_t brighterBox(SfbCore*, const GT_IMAGE* image, const SfbBox* a, const SfbBox* b)
{
    const auto sum = [image](const SfbBox* box) {
        uint32_t s = 0;
        for (int y = 0; y < box->height; ++y)
            for (int x = 0; x < box->width; ++x)
                s += luma(image, box->x + x, box->y + y);
        return s;
    };
    return sum(a) > sum(b) ? 2 : 1;
}

// Lightens the luma under a highlight centred on the box; chroma stays untouched. The highlight
// and mask must have the same size and rows without padding, because both are indexed by the
// highlight's width instead of a stride.
int32_t blendHighlight(SfbCore*, GT_IMAGE* image, const GT_IMAGE* highlight, const GT_IMAGE* mask,
    const SfbBox* box, int32_t strength)
{
    const int hw = int(highlight->width);
    const int hh = int(highlight->height);
    const int ox = box->x + (box->width - hw + 1) / 2;
    const int oy = box->y + (box->height - hh + 1) / 2;
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x) {
            const int ix = ox + x;
            const int iy = oy + y;
            // The highlight may be larger than the box or reach past the border, so each target
            // pixel is tested against the image.
            if (ix < 0 || iy < 0 || ix >= int(image->width) || iy >= int(image->height))
                continue;
            uint8_t& pixel = lumaAt(image, ix, iy);
            const uint32_t d = pixel;
            const uint32_t e = highlight->planes[0].plane[size_t(y) * hw + x];
            const uint32_t m = mask->planes[0].plane[size_t(y) * hw + x];
            const uint32_t f = d + e;
            const uint32_t lo = std::min<uint32_t>(f, 255);
            const uint32_t hi = f > 255 ? f - 255 : 0;
            // Moves between the overflow of the sum (hi) and its clamped value (lo) with the
            // square of the highlight. For d = 100 and e = 200, f is 300, lo 255, hi 45, and g
            // becomes 45 + 128 = 173. lo is never below hi, since f is at most 510, so the
            // unsigned difference cannot wrap.
            const uint32_t g = hi + ((e * e * (lo - hi)) >> 16);
            // Pixels are only ever raised. With d = 100, g = 173, strength 128 and mask 255 the
            // step is 36, giving 136. A strength up to 256 keeps the result at or below g, and so
            // within a byte.
            if (g > d)
                pixel = uint8_t(d + (((g - d) * uint32_t(strength) * m) >> 16));
        }
    return 0;
}

// The plane count comes from two bits of the format, so it must be read before the record is
// cleared. Clearing also drops the pointers, so a repeated release does not free the same plane
// twice.
void freePlanes(SfbAllocator* allocator, GT_IMAGE* image)
{
    const uint32_t planes = 1 + ((image->format >> 20) & 3);
    for (uint32_t p = 0; p < planes && p < 4; ++p)
        SfbFree(allocator, image->planes[p].plane);
    std::memset(image, 0, sizeof(*image));
}

// Report operations.
void reportRelease(SfbProcessReport* report)
{
    if (report && report->allocator)
        SfbFree(report->allocator, report);
}

// Looks up one feature; if several bits are set, the highest decides, so mask 6 reads statuses[2].
// An empty mask is refused first because the search loop needs a set bit to stop.
int32_t reportStatus(const SfbProcessReport* report, uint32_t mask)
{
    if (!report || mask == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    int bit = 31;
    while (!(mask & (1u << bit)))
        --bit;
    if (bit >= kSfbFeatureCount)
        return SFB_ERR_INVALID_ARGUMENT;
    return report->statuses[bit];
}

// Collects the features whose status equals code. Two codes are wildcards: -100 matches every
// negative status and 100 every positive one.
uint32_t reportFeatures(const SfbProcessReport* report, int32_t code)
{
    uint32_t mask = 0;
    if (!report)
        return 0;
    for (int bit = 0; bit < kSfbFeatureCount; ++bit) {
        const int32_t s = report->statuses[bit];
        const bool match = code == -100 ? s < 0 : code == 100 ? s > 0 : s == code;
        if (match)
            mask |= 1u << bit;
    }
    return mask;
}

const SfbProcessReportOps kReportOps = { reportRelease, reportStatus, reportFeatures };

void coreRelease(SfbCore* core)
{
    if (!core)
        return;
    // The allocator and the ownership flag are copied out before the core is freed, as both are
    // still needed afterwards. The allocator itself has to go last.
    SfbAllocator* allocator = core->allocator;
    SfbCoreReleaseWorkImages(core);
    for (int i = 0; i < core->faceAnalysisCount; ++i) {
        SfbFree(allocator, core->faceAnalyses[i].mouth.curveA);
        SfbFree(allocator, core->faceAnalyses[i].mouth.curveB);
        SfbFree(allocator, core->faceAnalyses[i].mouth.curveC);
    }
    SfbFree(allocator, core->faceAnalyses);
    core->faceAnalyses = nullptr;
    core->faceAnalysisCount = 0;
    const bool owns = core->ownsAllocator != 0;
    SfbFree(allocator, core);
    if (owns)
        allocator->ops->Release(allocator);
}

// The strengths the pipeline's positions read, 0 for a feature switched off.
void takeStrengths(SfbCore* core)
{
    const SfbCoreSettings& s = core->settings;
    // The strengths are copies, so a later change to the settings takes effect only when this
    // function runs again.
    const auto on = [&](uint32_t bit, int32_t strength) { return (s.features & bit) ? strength : 0; };
    core->smoothingStrength = on(SFB_FEATURE_SMOOTH, s.smoothStrength);
    core->eyeEnhancementStrength = on(SFB_FEATURE_EYE_ENHANCE, s.eyeEnhanceStrength);
    core->teethWhiteningStrength = on(SFB_FEATURE_TEETH, s.teethStrength);
    core->skinToningStrength = on(SFB_FEATURE_SKIN_TONING, s.skinToningStrength);
    core->eyeEnlargementStrength = on(SFB_FEATURE_EYE_ENLARGE, s.eyeEnlargeStrength);
    core->deflashStrength = on(SFB_FEATURE_DEFLASH, s.deflashStrength);
    core->faceSlimmingStrength = on(SFB_FEATURE_FACE_SLIM, s.faceSlimStrength);
    core->catchlightStrength = on(SFB_FEATURE_CATCHLIGHT, s.catchlightStrength);
    core->blushStrength = on(SFB_FEATURE_BLUSH, s.blushStrength);
    core->feature0200Strength = on(SFB_FEATURE_MASCARA, s.mascaraStrength);
    core->feature0400Strength = on(SFB_FEATURE_EYESHADOW, s.eyeshadowStrength);
    core->feature0800Strength = on(SFB_FEATURE_LIPSTICK, s.lipstickStrength);
    core->feature1000Strength = on(SFB_FEATURE_EYELINER, s.eyelinerStrength);
    core->feature2000Strength = on(SFB_FEATURE_LIPLINER, s.liplinerStrength);
    core->lipSharpenStrength = on(SFB_FEATURE_LIP_SHARPEN, s.lipSharpenStrength);
    core->eyeCircleStrength = on(SFB_FEATURE_EYE_CIRCLES, s.eyeCircleStrength);
    core->blemishStrength = on(SFB_FEATURE_BLEMISH, s.blemishStrength);
}

SfbResult coreConfigure(SfbCore* core, const SfbCoreConfig* config)
{
    if (!core || !config)
        return SFB_ERR_INVALID_ARGUMENT;
    core->usage |= SFB_CORE_USED_CONFIGURE;
    const SfbResult result = SfbConfigureSettings(&core->settings, config);
    // Runs even when the configuration was refused, so the strengths agree with whatever the
    // settings now hold.
    takeStrengths(core);
    return result;
}

// Exchanges the two bytes of each chroma pair in place, across the full stride. Applying it twice
// restores the data, which is how a run undoes its own conversion. The record is const, but the
// pixels it points to are changed.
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

SfbResult coreProcess(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count,
    SfbProcessReport** reportOut, SfbProgressCallback progress, void* user)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    core->usage |= SFB_CORE_USED_PROCESS;
    auto* report = static_cast<SfbProcessReport*>(SfbAlloc(core->allocator, sizeof(SfbProcessReport)));
    if (!report) {
        if (reportOut)
            *reportOut = nullptr;
        return SFB_ERR_OUT_OF_MEMORY;
    }
    report->ops = &kReportOps;
    report->allocator = core->allocator;
    for (int32_t& s : report->statuses)
        s = SFB_STATUS_NOT_RUN;
    core->report = report;

    // Ends the report's time in the core: the caller receives it, or it is freed when there is no
    // place to put it. Statuses must not be read through the local pointer after this.
    const auto handOut = [&](SfbResult result) {
        if (reportOut)
            *reportOut = report;
        else
            reportRelease(report);
        core->report = nullptr;
        return result;
    };

    if (!faces && count > 0)
        return handOut(SFB_ERR_INVALID_ARGUMENT);
    // Face ids must be all zero, which asks the core to assign them, or all different. Ids {0, 0}
    // and {0, 7} pass, while {5, 5} and {0, 0, 7} are rejected.
    if (count >= 1) {
        bool allZero = true;
        for (int i = 0; i < count; ++i)
            allZero = allZero && faces[i].faceId == 0;
        core->assignFaceIds = allZero ? 1 : 0;
        if (!allZero)
            for (int i = 0; i < count; ++i)
                for (int j = i + 1; j < count; ++j)
                    if (faces[i].faceId == faces[j].faceId)
                        return handOut(SFB_ERR_INVALID_ARGUMENT);
    }

    const SfbResult prepared = SfbCorePrepareRun(core, image, progress, user);
    if (prepared != SFB_OK) {
        const SfbResult result = handOut(prepared);
        SfbCoreReleaseWorkImages(core);
        if (core->imageWasVu) {
            swapChromaPairs(image);
            core->imageWasVu = 0;
        }
        return result;
    }
    core->faceCount = count;

    SfbResult result = SFB_OK;
    // Stage 0 announces the total amount of work: a work height of 768 with two faces gives 1636.
    // A nonzero return cancels before any processing.
    if (core->progressCallback(core->progressUser, 0, int32_t(core->workHeight) * std::max(count, 1) + 100) != 0) {
        result = SFB_CANCELLED;
    } else if (count == 0 && !(core->settings.runFlags & 1)) {
        if (core->settings.features & SFB_FEATURE_SMOOTH)
            report->statuses[0] = SFB_NOTHING_TO_DO;
        if (core->settings.features & SFB_FEATURE_SKIN_TONING)
            report->statuses[3] = SFB_NOTHING_TO_DO;
        result = SFB_PARTIAL;
    } else {
        // One zeroed 32-bit entry per image column, held only during the pipeline call. The size
        // is computed in 64 bits and checked because the allocation takes a 32-bit count.
        const uint64_t spans = uint64_t(image->width) * sizeof(int32_t);
        core->smoothColumnSpans
            = spans <= UINT32_MAX ? static_cast<int32_t*>(SfbAlloc(core->allocator, uint32_t(spans))) : nullptr;
        if (!core->smoothColumnSpans) {
            result = SFB_ERR_OUT_OF_MEMORY;
        } else {
            std::memset(core->smoothColumnSpans, 0, size_t(spans));
            result = SfbProcessPipeline(core, faces, count);
            SfbFree(core->allocator, core->smoothColumnSpans);
            core->smoothColumnSpans = nullptr;
        }
        if (result == SFB_OK) {
            const auto any = [&](int32_t code) {
                for (int32_t s : report->statuses)
                    if (s == code)
                        return true;
                return false;
            };
            // A pipeline that returns success can still have failed features, so the statuses
            // decide by severity: lack of memory, then cancellation, then nothing to do, which is
            // reported as partial.
            result = any(SFB_ERR_OUT_OF_MEMORY) ? SFB_ERR_OUT_OF_MEMORY
                : any(SFB_CANCELLED)            ? SFB_CANCELLED
                : any(SFB_NOTHING_TO_DO)        ? SFB_PARTIAL
                                                : SFB_OK;
        }
    }
    // The closing call is made after failures too, and a nonzero return replaces whatever result
    // was reached with SFB_CANCELLED.
    if (core->progressCallback(core->progressUser, 2, 0) != 0)
        result = SFB_CANCELLED;
    result = handOut(result);
    SfbCoreReleaseWorkImages(core);
    if (core->imageWasVu) {
        swapChromaPairs(image);
        core->imageWasVu = 0;
    }
    return result;
}

const SfbCoreOps kCoreOps = {
    coreRelease,
    coreProcess,
    SfbCoreAnalyzeFaces,
    coreConfigure,
    SfbCoreGetFaceFeatureMask,
    SfbCoreGetAutoSettings,
    SfbCoreApplyImageCorrection,
    SfbCoreEstimateImageCorrection,
    SfbCoreApplyColourEffect,
};

} // namespace

int32_t SfbDefaultProgress(void*, int32_t, int32_t)
{
    return 0;
}

// Creates a core with default settings; *out stays null on failure once the arguments are
// accepted. The core keeps the allocator pointer, and ownsAllocator starts at 0, so the allocator
// must outlive the core unless that flag is set later.
SfbResult SfbCoreCreate(SfbAllocator* allocator, SfbCore** out)
{
    if (!allocator || !out)
        return SFB_ERR_INVALID_ARGUMENT;
    *out = nullptr;
    auto* core = static_cast<SfbCore*>(SfbAlloc(allocator, sizeof(SfbCore)));
    if (!core)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memset(core, 0, sizeof(*core));
    // The table has to be in place before the Configure call below, which goes through it.
    core->ops = &kCoreOps;
    core->allocator = allocator;
    core->smoothScale = 15;
    core->noWorkingImage = 1;
    const SfbCoreConfig header = SfbDefaultCoreConfig();
    const SfbResult configured = core->ops->Configure(core, &header);
    if (configured != SFB_OK) {
        SfbFree(allocator, core);
        return configured;
    }
    *out = core;
    return SFB_OK;
}

// Sets up the core for one image: record copy, pixel reader, helpers, sizes and scales. An
// unsupported format returns before the sizes are touched.
SfbResult SfbCorePrepareRun(SfbCore* core, const GT_IMAGE* image, SfbProgressCallback progress, void* user)
{
    if (!core || !image)
        return SFB_ERR_INVALID_ARGUMENT;
    core->imageWasVu = 0;
    core->workFrameWasVu = 0;
    core->image = *image;
    // Only the core's copy of the record changes its format; the caller's record still says
    // GT_YVU420_P2 while its chroma bytes are already swapped. Whoever calls this must swap them
    // back when done, as coreProcess does on the strength of imageWasVu.
    if (image->format == GT_YVU420_P2) {
        core->imageWasVu = 1;
        core->image.format = GT_YUV420_P2;
        swapChromaPairs(image);
    }
    switch (core->image.format) {
    case GT_YUYV: core->pixelFetch = readYuyv; break;
    case GT_UYVY: core->pixelFetch = readUyvy; break;
    case GT_YUV444_P3: core->pixelFetch = readYuv444P3; break;
    case GT_YUV422_P3: core->pixelFetch = readYuv422P3; break;
    case GT_YUV420_P2: core->pixelFetch = readYuv420P2; break;
    case GT_YUV420_P3: core->pixelFetch = readYuv420P3; break;
    default: return SFB_ERR_UNSUPPORTED;
    }
    core->mirrorSimilarity = mirrorSimilarity;
    core->darkerOfTwoBoxes = brighterBox;
    core->SfbBlendLight = blendHighlight;
    // These flags let SfbCoreReleaseWorkImages free the corresponding images.
    core->ownsWorkFrameImage = 1;
    core->workImageValid = 1;

    const uint32_t w = image->width;
    const uint32_t h = image->height;
    if (w > h) {
        // The longer side is capped and the other follows the aspect ratio, in 64 bits for the
        // product. An image of 4000 x 3000 gives 1024 x 768 here and 320 x 240 for the analysis.
        core->workWidth = std::min(w, kFrameLongSide);
        core->workHeight = uint32_t(uint64_t(core->workWidth) * h / w);
    } else {
        core->workHeight = std::min(h, kFrameLongSide);
        core->workWidth = h ? uint32_t(uint64_t(core->workHeight) * w / h) : 0;
    }
    // Even sizes suit chroma shared by two pixels; a 1000 x 667 image, below the cap, becomes 1000
    // x 666.
    core->workWidth &= ~1u;
    core->workHeight &= ~1u;
    if (w <= h) {
        core->analysisHeight = std::min(h, kCopyLongSide);
        core->analysisWidth = h ? uint32_t(uint64_t(core->analysisHeight) * w / h) : 0;
    } else {
        core->analysisWidth = std::min(w, kCopyLongSide);
        core->analysisHeight = uint32_t(uint64_t(core->analysisWidth) * h / w);
    }
    core->analysisWidth &= ~1u;
    core->analysisHeight &= ~1u;

    // Scales are fixed point with 1024 for one: height 3000 against 768 gives 4000, and the
    // reverse gives 262, rounded down. A very thin image can have a reduced side of 0, for which
    // the scale is 0.
    const auto ratio = [](uint32_t a, uint32_t b) { return b ? uint32_t(a * 1024u / b) : 0u; };
    core->sourceWidth = w;
    core->sourceHeight = h;
    core->workToImageScaleY = ratio(h, core->workHeight);
    core->workToImageScaleX = ratio(w, core->workWidth);
    core->analysisToImageScaleY = ratio(h, core->analysisHeight);
    core->analysisToImageScaleX = ratio(w, core->analysisWidth);
    core->imageToWorkScaleY = ratio(core->workHeight, h);
    core->imageToWorkScaleX = ratio(core->workWidth, w);
    core->progressCallback = progress ? progress : SfbDefaultProgress;
    core->progressUser = user;
    // Scales a threshold of 75 pixels at 320 x 240 with the analysis area; 320 x 180 gives 56.
    // Multiplying first keeps the precision.
    core->minSkinBlobPixels = core->analysisWidth * core->analysisHeight * 75u / 76800u;
    core->skinCoverageMode = 1;
    return SFB_OK;
}

void SfbCoreSwapChromaPairs(const GT_IMAGE* image)
{
    swapChromaPairs(image);
}

// Frees what a run allocated, including each region's landmark array. Pointers and counts are
// reset because the function runs after every processing run and again from coreRelease.
void SfbCoreReleaseWorkImages(SfbCore* core)
{
    if (!core)
        return;
    SfbAllocator* allocator = core->allocator;
    freePlanes(allocator, &core->pipelineImage1);
    freePlanes(allocator, &core->pipelineImage2);
    for (int i = 0; i < core->faceRegionCount; ++i) {
        freePlanes(allocator, &core->faceRegions[i].measureImage1);
        freePlanes(allocator, &core->faceRegions[i].measureImage2);
        SfbFree(allocator, core->faceRegions[i].coreFace.landmarks);
    }
    SfbFree(allocator, core->faceRegions);
    core->faceRegions = nullptr;
    core->faceRegionCount = 0;
    if (core->ownsWorkFrameImage)
        freePlanes(allocator, &core->workFrameImage);
    if (core->workImageValid)
        freePlanes(allocator, &core->workImage);
}

// Converts a caller's face record and returns the distance between the eyes. A distance of 0
// leaves both eye boxes zeroed.
int32_t SfbFaceToCoreFace(const SFB_FACE* face, SfbCoreFace* out, const GT_IMAGE* image)
{
    std::memset(out, 0, sizeof(*out));
    out->sizeTag = sizeof(SfbCoreFace);
    out->faceId = face->id;
    out->faceBox = { face->x, face->y, face->width, face->height };
    out->rollAngle = face->roll;
    // A count beyond the record's slots is foreign: no landmarks then.
    if (face->landmarks && face->pointCount <= uint32_t(kMaxPointSlots)) {
        // The landmarks are borrowed, not copied, so the caller's array must outlive the result.
        // It needs two values beyond its coordinate pairs: with 106 points the attributes are
        // elements 212 and 213.
        out->landmarks = face->landmarks;
        out->landmarkCapacity = int32_t(face->pointCount);
        out->attribute[0] = face->landmarks[2 * face->pointCount];
        out->attribute[1] = face->landmarks[2 * face->pointCount + 1];
    }
    const int64_t dx = int64_t(face->eye1X) - face->eye2X;
    const int64_t dy = int64_t(face->eye1Y) - face->eye2Y;
    const int64_t d64 = SfbIsqrt64(dx * dx + dy * dy);
    const int32_t d = int32_t(std::min<int64_t>(d64, INT32_MAX));
    if (d == 0)
        return 0;
    const int64_t W = image ? int64_t(image->width) : 0;
    const int64_t H = image ? int64_t(image->height) : 0;
    // Both boxes share one side, half the eye distance, cut to twice the smallest distance from an
    // eye to a border so that they stay inside the image. Eyes at (20, 500) and (140, 500) in a
    // 1000 x 1000 image are 120 apart; the side shrinks from 60 to 40, and the first box starts at
    // x = 0.
    int64_t side = d / 2;
    for (int64_t v : { 2 * int64_t(face->eye1X), 2 * int64_t(face->eye1Y), 2 * int64_t(face->eye2X),
             2 * int64_t(face->eye2Y), 2 * (W - face->eye1X), 2 * (H - face->eye1Y), 2 * (W - face->eye2X),
             2 * (H - face->eye2Y) })
        side = std::min(side, v);
    const int32_t s = int32_t(side);
    const int32_t half = s / 2;
    out->eyeBox1 = { face->eye1X - half, face->eye1Y - half, s, s };
    out->eyeBox2 = { face->eye2X - half, face->eye2Y - half, s, s };
    return d;
}
