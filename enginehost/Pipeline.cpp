/*
 * Runs the whole correction of an image in place, first for one parameter set and then for a stack
 * of masked layers. A single run goes through pre-processing, tables, dynamic and core passes,
 * opacity blend, red eyes, faces and finishing, and each step works on the pixels the one before
 * it left. The stacked entry runs layer 0 on the image itself, runs each local layer on a copy and
 * blends that copy back through its mask, then sharpens and treats the background once. The
 * analysis is shared by all runs, and is redone only where changed pixels have made it stale.
 */
#include "Pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BGMaskManager.h"
#include "Blend.h"
#include "CoreCalls.h"
#include "DynamicTone.h"
#include "Lut1D.h"
#include "Lut3D.h"
#include "Masks.h"
#include "ParametersPCStack.h"
#include "PrecalcParams.h"
#include "SFB.h"
#include "VXMPlatformImpl.h"
#include "VXMPlatformMac.h"

namespace {

constexpr int kMaskSide = 1024;
constexpr int kHighInterpolation = 2;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<uint8_t, FreeDeleter>;

struct LutDeleter {
    void operator()(LutContext* c) const { deleteLutContext(c); }
};
using Lut = std::unique_ptr<LutContext, LutDeleter>;

size_t bufferBytes(const VexmoorImageTransfer& img) { return size_t(img.height) * size_t(img.stride); }

// Copies the rows with their padding, so the copy can be used with the stride of img. The result
// is null when the allocation fails, and callers have to check for that.
Block copyOf(const VexmoorImageTransfer& img)
{
    Block copy(static_cast<uint8_t*>(std::malloc(bufferBytes(img))));
    if (copy)
        std::memcpy(copy.get(), img.data, bufferBytes(img));
    return copy;
}

// Returns a descriptor with the size, stride and depth of img over other pixels, so that buffer
// must have the same layout. The three data pointers become neighbouring samples of one pixel:
// offsets 0, 1, 2 at 8 bits and 0, 2, 4 at 16 bits.
VexmoorImageTransfer withPixels(VexmoorImageTransfer img, uint8_t* pixels)
{
    const int sampleBytes = img.depth != 0 ? 2 : 1;
    img.data = pixels;
    img.data2 = pixels + sampleBytes;
    img.data3 = pixels + 2 * sampleBytes;
    return img;
}

struct Layout {
    bool is16;
    bool alpha;
};

Layout layoutOf(const VexmoorImageTransfer& img)
{
    const int sampleBytes = img.depth != 0 ? 2 : 1;
    // Alpha means more than three samples a pixel: 8 bytes at 16 bits make 4 samples and have it,
    // 6 bytes make 3 and do not.
    return { img.depth != 0, img.bytesPerPixel / sampleBytes > 3 };
}

struct Progress {
    void* filterRecord;
    int total;
    ProgressCallback callback;
    void* context;

    // True when the callback asks to stop. The host of a filter record
    // shows its own progress and cannot stop the pipeline.
    bool report(int done) const
    {
        if (filterRecord)
            return false;
        return callback && callback(done, total, context);
    }
};

struct LutPair {
    const LutContext* lut;
    int strength;
};

// The tables of one group in one pass when they merge, else one by one.
void applyLutGroup(const VexmoorImageTransfer& img, const Layout& l, const LutPair* pairs, int count)
{
    // Each strength is worked in while merging, so the merged table is applied at 100. The image
    // is not touched until all tables have merged; a failure part way can therefore drop the
    // merged table and start over with single passes at their own strengths.
    Lut merged(createLutContext(nullptr));
    bool all = merged != nullptr;
    for (int i = 0; all && i < count; ++i)
        all = combineWithLutContext(merged.get(), pairs[i].lut, pairs[i].strength) == 1;
    if (all) {
        apply_lut_vxm(merged.get(), img.data, img.stride, img.width, img.height, l.is16, false, l.alpha,
            LUT_INTERP_TETRAHEDRAL, 100);
        return;
    }
    for (int i = 0; i < count; ++i)
        apply_lut_vxm(pairs[i].lut, img.data, img.stride, img.width, img.height, l.is16, false, l.alpha,
            LUT_INTERP_TETRAHEDRAL, pairs[i].strength);
}

bool anyTable(const LutPair* pairs, int count)
{
    for (int i = 0; i < count; ++i)
        if (pairs[i].lut && pairs[i].strength != 0)
            return true;
    return false;
}

// A one-step parameter set made from a zeroed record.
ParametersPC singleStepParams(const VXMParams& record)
{
    ParametersPC p;
    p.FromVXMParams(&record);
    return p;
}

// With every field zero all switches are off, so a caller turns on just the step it wants to run.
VXMParams zeroedRecord()
{
    VXMParams record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

// Puts a member of the caller's parameters back when the call ends.
template <typename T> class Restore {
public:
    // The value to put back is passed in rather than read from the member, so a caller can choose
    // one that differs from the present value. The member must outlive this object.
    Restore(T* member, T value)
        : m_member(member)
        , m_value(value)
    {
    }
    ~Restore() { *m_member = m_value; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T* m_member;
    T m_value;
};

// Analyses the current pixels into a new set that the caller owns, leaving pre as it is. On
// failure the result is null, and the callers then carry on with pre. pre itself must not be null,
// as its platform is used.
std::unique_ptr<PrecalcParams> analyseAfresh(
    VexmoorImageTransfer* img, PrecalcParams* pre, void* filterRecord, bool core, IVXMAIEngine* dynamicEngine)
{
    auto fresh = std::make_unique<PrecalcParams>(pre->platform);
    const int result = fresh->precalculateParams(img, img, nullptr, -1, "", false, filterRecord, core, false, false,
        false, false, false, false, 0, nullptr, 0, nullptr, dynamicEngine);
    if (result != 0)
        return nullptr;
    return fresh;
}

void finishingCurves(const VexmoorImageTransfer& img, const Layout& l, const ParametersPC& p)
{
    if (!(p.bFinishExposure || p.bFinishContrast || p.bFinishShadows || p.bFinishBlacks || p.bFinishWhites
            || p.bFinishHighlights || p.bFinishPositiveContrast || p.bToneWhitePoint || p.bToneBlackPoint))
        return;
    bool whitesOn = p.bFinishWhites;
    int whites = p.iFinishWhites;
    bool blacksOn = p.bFinishBlacks;
    int blacks = p.iFinishBlacks;
    // The tone points share the whites and blacks sliders, and they count even when those are off.
    // Whites 20 with white point 5 give 15, or -5 with whites off; blacks 20 with black point 5
    // give 25.
    if (p.bToneWhitePoint) {
        whites = (whitesOn ? whites : 0) - p.iToneWhitePoint;
        whitesOn = true;
    }
    if (p.bToneBlackPoint) {
        blacks = p.iToneBlackPoint + (blacksOn ? blacks : 0);
        blacksOn = true;
    }
    const auto value = [](bool on, int v) { return on ? v : 0; };
    applyFinishingCurves(img.data, img.stride, img.width, img.height, l.is16, 0, l.alpha,
        value(p.bFinishExposure, p.iFinishExposure), value(p.bFinishContrast, p.iFinishContrast),
        value(p.bFinishShadows, p.iFinishShadows), value(blacksOn, blacks), value(whitesOn, whites),
        value(p.bFinishHighlights, p.iFinishHighlights),
        value(p.bFinishPositiveContrast, p.iFinishPositiveContrast));
}

// A negative value picks the other table at positive strength: -30 gives minus at 30. Zero gives
// minus at 0, which anyTable() counts as nothing to do.
LutPair plusOrMinus(int value, const LutContext* plus, const LutContext* minus)
{
    return value >= 1 ? LutPair { plus, value } : LutPair { minus, -value };
}

} // namespace

// Returns false for unusable input or when the callback asks to stop; a stop leaves the image as
// far as the steps had got. Some switches in p are changed on the way to keep steps from running
// twice, and are put back on return, so p must not be shared with another thread during the call.
bool applyCorrectionToBuffer(VexmoorImageTransfer img, uint8_t* original, ParametersPC* p, PrecalcParams* pre,
    VXMDetector* detector, int, const char*, void* filterRecord, int base, int total, ProgressCallback callback,
    void* context)
{
    if (!p || !img.data || img.width <= 0 || img.height <= 0)
        return false;
    const Layout l = layoutOf(img);
    const Progress progress { filterRecord, total, callback, context };
    // These decisions are made before any switch in p is changed below, so turning off a step that
    // has already run does not alter them.
    const bool redEye = p->redeye != 0 && p->pcOpacity > 0;
    const bool core = p->doPC() && p->pcOpacity > 0;
    const bool faces = p->doFB();
    const bool partial = p->pcOpacity >= 1 && p->pcOpacity <= 99;

    // The analysis may still be searching red eyes and faces; the dynamic
    // models come after them, and the pre-processing pass makes a fresh
    // analysis.
    if (pre && (p->dp2_bEnable || p->bDynamic))
        pre->waitUntilComplete();

    // The copy has to be taken before the first step writes to the image, and is needed only for
    // opacities 1 to 99 when the caller gave no original.
    Block ownOriginal;
    if (!original && partial)
        ownOriginal = copyOf(img);

    // The pre-processing pass runs once, on its own; the later core pass
    // must not repeat it.
    const Restore<bool> restoreRepair(&p->dp2_bEnable, p->dp2_bEnable);
    bool repaired = false;
    if (p->dp2_bEnable) {
        VXMParams r = zeroedRecord();
        r.dp2_bEnable = true;
        r.dp2_bAuto = p->dp2_bAuto;
        r.dp2_iDensity = p->dp2_iDensity;
        r.dp2_iDeltaR = p->dp2_iDeltaR;
        r.dp2_iDeltaG = p->dp2_iDeltaG;
        r.dp2_iDeltaB = p->dp2_iDeltaB;
        r.dp2_fGamma = p->dp2_fGamma;
        r.dp2_iContrast = p->dp2_iContrast;
        r.dp2_iSaturation = p->dp2_iSaturation;
        DoVexmoor(singleStepParams(r), &img, pre, nullptr, false, nullptr, false, false);
        p->dp2_bEnable = false;
        repaired = true;
    }

    if (p->bPreprocessEV)
        applyEV(img.data, img.stride, img.width, img.height, l.is16, 0, l.alpha, p->iPreprocessEV);

    const LutPair preLooks[] = {
        { p->lutNeutralDensity, p->iNeutralDensity },
        { p->lutIn, p->iInLUTstrength },
        { p->lutSky, p->iBuiltinInLutSky },
        { p->lutFoliageGreen, p->iBuiltinInLutFoliageGreen },
        { p->lutFoliageBrown, p->iBuiltinInLutFoliageBrown },
        { p->lutSkintone, p->iSkintoneStrengthLut },
    };
    // This flag also decides further down whether the dynamic models must be made again.
    const bool preLooksApplied = anyTable(preLooks, 6);
    if (preLooksApplied)
        applyLutGroup(img, l, preLooks, 6);

    bool stopped = progress.report(base + 2);

    if (!stopped && pre) {
        bool dynamicRan = false;
        if (p->bDynamic && p->iDynamic >= 1) {
            // Tables change the tones the models were made for.
            std::unique_ptr<PrecalcParams> changed
                = preLooksApplied ? analyseAfresh(&img, pre, filterRecord, false, pre->dynamicEngine) : nullptr;
            const PrecalcParams* models = changed ? changed.get() : pre;
            IVXMProcessingDelegate* delegate = pre->platform ? pre->platform->processingDelegate() : nullptr;
            dynamicRan = runDynamicStep(&img,
                DynamicModels { models->dynamicGlobal, models->dynamicLocal, models->dynamicWeights }, delegate,
                p->iDynamic, p->iDynamicWB);
        }

        std::unique_ptr<PrecalcParams> fresh;
        // Both passes change the tones, so the core pass needs an analysis of the pixels as they
        // are now. When neither ran, fresh stays null and pre still fits.
        if (dynamicRan || repaired)
            fresh = analyseAfresh(&img, pre, filterRecord, true, nullptr);

        const bool noiseOn = p->noiseRemovalOn != 0;
        // The value put back is normalised: a switch of 5 comes back as 1. In the call itself p
        // keeps its own value until the separate noise pass clears it.
        const Restore<int32_t> restoreNoise(&p->noiseRemovalOn, noiseOn ? 1 : 0);
        if (fresh && noiseOn) {
            // Noise is judged on the unchanged image, so this pass uses the
            // caller's analysis. The group switch keeps the noise switch on
            // through the conversion.
            VXMParams r = zeroedRecord();
            r.bGroupDetails = true;
            r.noiseRemovalOn = true;
            r.presetNumber = p->presetNumber;
            r.noiseStrength = p->noiseStrength;
            r.noiseDetail = p->noiseDetail;
            r.iNoiseSensitivity = p->iNoiseSensitivity;
            DoVexmoor(singleStepParams(r), &img, pre, nullptr, false, nullptr, false, false);
            // The core pass below works from a copy of p, so clearing the switch here keeps it
            // from removing noise a second time. Without a fresh analysis this block is passed
            // over and the core pass handles noise itself.
            p->noiseRemovalOn = 0;
        }

        if (core) {
            const bool autoExposure = p->exposureOn && p->ASSOn;
            int exposure = 0;
            const ParametersPC copy(*p);
            const bool ok = DoVexmoor(copy, &img, fresh ? fresh.get() : pre, nullptr, autoExposure, &exposure, false,
                false);
            // The exposure is handed back only when the pass succeeded and automatic exposure was
            // on; otherwise the detector's fields stay untouched.
            if (ok && autoExposure && detector) {
                detector->bAutoExposureDone = true;
                detector->iAutoexposure = exposure;
            }
        }
    }

    // report() stands first so that the callback still hears of each stage after a stop, while the
    // "or" keeps an earlier stop from being forgotten.
    stopped = progress.report(base + 3) || stopped;

    const uint8_t* unchanged = original ? original : ownOriginal.get();
    // The blend comes before red eyes and faces, so the opacity does not weaken those two steps.
    if (!stopped && partial && unchanged) {
        const VexmoorImageTransfer source = withPixels(img, const_cast<uint8_t*>(unchanged));
        DoBlend(&source, &img, p->pcOpacity, nullptr, false);
    }
    ownOriginal.reset();

    stopped = progress.report(base + 4) || stopped;
    // Red eyes need only their own part of the analysis, while the face step below waits for all
    // of it.
    if (!stopped && redEye) {
        if (pre)
            pre->waitForRedEyes();
        DoRedEye(pre, &img, false);
    }

    stopped = progress.report(base + 5) || stopped;
    if (!stopped && faces) {
        if (pre)
            pre->waitUntilComplete();
        const ParametersPC copy(*p);
        SFB_Process(copy, &img, false, true, true, pre);
    }

    stopped = progress.report(base + 6) || stopped;
    if (stopped)
        return false;

    // Contrast and saturation go into a context created for this call, so p->lutOut can serve the
    // next call unchanged. With contrast 0 the curve is null and only the saturation is passed on.
    Lut output(p->lutOut ? createLutContext(p->lutOut) : nullptr);
    if (output && (p->iOutLUTcontrast != 0 || p->iOutLUTsaturation != 0)) {
        uint8_t* curve = p->iOutLUTcontrast != 0 ? Alloc1DLut8(LUT_CONTRAST, p->iOutLUTcontrast, 0) : nullptr;
        modifyLutContext(output.get(), curve, p->iOutLUTsaturation);
        std::free(curve);
    }
    const LutPair postLooks[] = {
        { p->lutVibrancy, p->iBuiltinOutLutVibrancy },
        { p->lutDarkSkin, p->iDarkSkin },
        { output.get(), p->iOutLUTstrength },
        { p->lutSplitWarm, std::abs(p->iSplitColorWarm) },
        { p->lutSplitCold, std::abs(p->iSplitColorCold) },
    };
    applyLutGroup(img, l, postLooks, 5);
    // The pairs hold plain pointers, so the output table may be freed only after the group has
    // been applied.
    output.reset();

    DoDeltaCorrection(&img, p->iDeltaR, p->iDeltaG, p->iDeltaB, false);

    finishingCurves(img, l, *p);

    const LutPair finishingLooks[] = {
        plusOrMinus(p->iFinishSaturation, p->lutFinishSaturationPlus, p->lutFinishSaturationMinus),
        plusOrMinus(p->iFinishTemp, p->lutFinishTempPlus, p->lutFinishTempMinus),
        plusOrMinus(p->iFinishTint, p->lutFinishTintPlus, p->lutFinishTintMinus),
        plusOrMinus(p->iFinishVibrancy, p->lutFinishVibrancePlus, p->lutFinishVibranceMinus),
    };
    if (anyTable(finishingLooks, 4))
        applyLutGroup(img, l, finishingLooks, 4);
    return true;
}

namespace {

// Blends the working pixels of a local layer into the image through the
// layer's mask.
void blendThroughMask(const VexmoorImageTransfer& working, VexmoorImageTransfer* img, const VXMMask& mask,
    const VXMCropSettings& crop)
{
    // This is the aspect of the cropped picture: a crop of 0.5 by 1.0 on 3000 x 2000 pixels gives
    // 0.5 * 1.5 = 0.75, and a crop turned on its side inverts that to about 1.33. A crop height of
    // 0 counts as ratio 1.
    float aspect = (crop.crop_h != 0 ? crop.crop_w / crop.crop_h : 1.0f) * (float(img->width) / float(img->height));
    if (needSwapWH(crop.crop_alpha) && aspect != 0)
        aspect = 1.0f / aspect;
    float scale = 1.0f;
    // The mask is built in three stages, each made from the one before, and each source is freed
    // as soon as it has been used. A failed stage makes the later ones null, and the layer is then
    // left out with the image unchanged.
    Block primitive(allocPrimitiveMask(&mask, aspect, &scale, kMaskSide));
    int w = kMaskSide, h = kMaskSide;
    Block unit(
        primitive ? allocUnitMask(&mask, primitive.get(), aspect, scale, &crop, &w, &h, kMaskSide, kHighInterpolation)
                  : nullptr);
    primitive.reset();
    int stride = 0;
    Block full(unit ? allocFullMask(img->width, img->height, &crop, &mask, unit.get(), w, h, &stride, nullptr, true)
                    : nullptr);
    unit.reset();
    if (!full)
        return;
    // Describes the mask as a 16-bit image with one 2-byte sample a pixel; the stride is the one
    // allocFullMask() reported.
    VexmoorImageTransfer m;
    std::memset(&m, 0, sizeof(m));
    m.depth = 1;
    m.width = img->width;
    m.height = img->height;
    m.stride = stride;
    m.bytesPerPixel = 2;
    m.data = full.get();
    DoBlend(&working, img, 100, &m, maskBlendInverted(&mask));
}

void sharpenSteps(VXMIMAGE* image, const ParametersPC& p, VXMPlatformImpl* platform)
{
    if (!platform || !platform->VXM_Sharpen || !platform->VXM_CalcAutoSharpness)
        return;
    if (p.bLocalContrast) {
        const float s = std::sqrt(float(image->width) * float(image->height));
        // The radius follows the side of a square with the same area: 600 x 600 gives 25, 1000 x
        // 1000 gives int(35.7) = 35, and 2000 x 2000 gives 50.
        const int radius = s < 800 ? 25 : (s < 1360 ? int(s * 0.0357f) : 50);
        platform->VXM_Sharpen(image, p.iLocalContrast, 0, float(radius));
    }
    if (p.sharpenOn)
        platform->VXM_Sharpen(image, int(p.shrp_scal_1 * 100), p.iSharpenThreshold, p.fSharpenRadius);
}

// Detection reports the background colour to the detector, and balancing moves the image towards a
// target; both need the same profile, so it is computed once. Once the profile exists there is no
// early return, so the release at the end is always reached.
void backgroundSteps(VXMIMAGE* image, const VexmoorImageTransfer& img, const ParametersPC& p, PrecalcParams* pre,
    VXMDetector* detector)
{
    VXMPlatformImpl* platform = pre ? pre->platform : nullptr;
    if (!platform || !platform->VXM_CreateBGProfile || !platform->VXM_BGSyncCalc || !platform->VXM_RGBFromBGProfile)
        return;
    const bool detect = detector && detector->bDoBGDetection;
    const bool balance = p.bgm_bApply;
    if (!detect && !balance)
        return;
    pre->waitUntilComplete();
    VXM_BGPROFILE profile = platform->VXM_CreateBGProfile();
    if (!profile)
        return;
    platform->VXM_BGSyncCalc(image, platform->getVXM_Engine(), profile, 1);
    double r = 0, g = 0, b = 0;
    platform->VXM_RGBFromBGProfile(profile, &r, &g, &b);
    if (detect) {
        detector->bDoneBGDetection = true;
        // Packs the colour as 0xRRGGBB: 200, 100, 50 becomes 0xC86432. Fractions are cut off, and
        // only the low eight bits of each channel are kept.
        detector->rgbBG = (uint32_t(int(r)) & 255u) << 16 | (uint32_t(int(g)) & 255u) << 8 | (uint32_t(int(b)) & 255u);
    }
    if (balance && platform->VXM_BGSyncApply) {
        VXMParams record = zeroedRecord();
        p.ToVXMParams(&record);
        const uint32_t target = record.bgm_rgbTarget;
        // The engine host's own mask serves only its own image at one of its
        // sizes; any other buffer gets a mask of its own pixels.
        VXMPlatformMac* state = platform->imageState();
        // held keeps a share in the mask so that it stays alive until the apply call has finished,
        // even if the platform state moves on to another one.
        std::shared_ptr<const uint8_t> held
            = state ? state->currentBGMask(pre, &record, img.width, img.height) : nullptr;
        const uint8_t* mask = held.get();
        // Declared outside the block below so that the manager outlives the use of the mask it
        // hands out.
        std::unique_ptr<BGMaskManager> own;
        if (!held) {
            const bool alpha = img.stride >= img.width * (img.depth != 0 ? 8 : 4);
            own = std::make_unique<BGMaskManager>(platform, pre);
            if (own->calcBGMaskFull(&record, img.data, img.width, img.height, img.stride, img.depth != 0, false, alpha))
                mask = own->getBGMask(&record, true);
        }
        platform->VXM_BGSyncApply(image, mask, platform->getVXM_Engine(), 0, record.bgm_iExposure,
            record.bgm_iTolerance, record.bgm_iBG, record.bgm_iFG, int((target >> 16) & 255u), int((target >> 8) & 255u),
            int(target & 255u), r, g, b);
    }
    platform->VXM_ReleaseBGProfile(profile);
}

} // namespace

// A skipped stack counts as success and leaves the image alone, which is checked before the image
// itself is. Otherwise the image ends up holding the result of all layers.
bool applyCorrectionToBufferStacked(VexmoorImageTransfer img, uint8_t* original, ParametersPCStack* stack,
    PrecalcParams* pre, VXMDetector* detector, int iso, const char* camera, void* filterRecord, int base, int total,
    ProgressCallback callback, void* context)
{
    if (!stack)
        return false;
    if (stack->Skip())
        return true;
    if (stack->count < 1 || stack->params.empty() || !img.data || img.width <= 0 || img.height <= 0)
        return false;
    // The limit covers the vectors too, as they are public and could differ in size from count.
    const int layers = std::min({ stack->count, int(stack->params.size()), int(stack->masks.size()), 4 });
    const int runs = stack->numStackRuns();

    bool result = applyCorrectionToBuffer(img, original, &stack->params[0], pre, detector, iso, camera, filterRecord,
        base, total, callback, context);

    // Layers 1 and 2 start from the result of run 0; layer 3 from the image
    // with them blended in.
    std::vector<Block> fromRunZero;
    // The copies must all be made before the first blend writes to the image. Only active layers
    // get one, in layer order.
    for (int i = 1; i < std::min(layers, 3); ++i)
        if (stack->masks[size_t(i)].type != 0)
            fromRunZero.push_back(copyOf(img));
    size_t nextCopy = 0;
    int k = 0;
    for (int i = 1; i < layers; ++i) {
        const VXMMask& mask = stack->masks[size_t(i)];
        if (mask.type == 0)
            continue;
        // nextCopy moves on only for active layers, matching how the copies were stored. With mask
        // types 0, 2, 1 for layers 1 to 3, layer 2 takes the single stored copy and layer 3 copies
        // the image after that blend.
        Block working = i < 3 ? std::move(fromRunZero[nextCopy++]) : copyOf(img);
        // The product is formed in 64 bits so that a large total cannot overflow.
        const int runBase = int(int64_t(total) * k / std::max(runs, 1));
        ++k;
        if (!working)
            continue;
        const VexmoorImageTransfer w = withPixels(img, working.get());
        // No original is passed, so a partial opacity mixes with the pixels this layer started
        // from. The null detector keeps a local layer from overwriting the exposure reported by
        // run 0.
        result = applyCorrectionToBuffer(w, nullptr, &stack->params[size_t(i)], pre, nullptr, iso, camera,
            filterRecord, runBase, total, callback, context);
        blendThroughMask(w, &img, mask, stack->crop);
    }
    fromRunZero.clear();

    VXMIMAGE image;
    image.width = img.width;
    image.height = img.height;
    image.stride = img.stride;
    if (img.depth != 0)
        image.format = img.stride >= img.width * 8 ? VXM_FMT_RGBA16 : VXM_FMT_RGB16;
    else
        image.format = img.stride >= img.width * 4 ? VXM_FMT_RGBA8 : VXM_FMT_RGB8;
    // The record shares the pixels of img, so the two steps below write straight into the result.
    // They take their settings from layer 0 alone, and the background is measured on the sharpened
    // image.
    image.pixels = img.data;
    const ParametersPC& main = stack->params[0];
    sharpenSteps(&image, main, pre ? pre->platform : nullptr);
    backgroundSteps(&image, img, main, pre, detector);
    return result;
}
