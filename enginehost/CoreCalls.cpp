/*
 * Turns image descriptors and settings into the records of the correction core and the red-eye
 * library, calls them and reduces their answers to true or false. Correction runs through getPCFmt
 * and setPCV7Param into VXM_Apply, on the caller's own pixels; red-eye work runs through
 * fillReImage with a region list from the analysis. Descriptors only point at pixels, so
 * corrections show up in the caller's buffer. The two functions that allocate, allocVxmResized and
 * create24from16bitPCITR, hand over malloc'd blocks.
 */
#include "CoreCalls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "PrecalcParams.h"
#include "SFB.h"
#include "VXMPlatformImpl.h"

// Each of the three pointers may be null. An unknown format leaves the flags zero and so reads as
// 8-bit RGB without alpha.
void vxmimagePropertiesFromFormat(int format, int* is16Bit, int* isBGR, int* alpha)
{
    int s = 0, b = 0, a = 0;
    switch (format) {
    case VXM_FMT_BGR8:
        b = 1;
        break;
    case VXM_FMT_RGB8:
        break;
    case VXM_FMT_RGBA8:
        a = 1;
        break;
    case VXM_FMT_BGR16:
        s = b = 1;
        break;
    case VXM_FMT_BGRA16:
        s = b = a = 1;
        break;
    case VXM_FMT_BGRA8:
        b = a = 1;
        break;
    case VXM_FMT_RGB16:
        s = 1;
        break;
    case VXM_FMT_RGBA16:
        s = a = 1;
        break;
    default:
        break;
    }
    if (is16Bit)
        *is16Bit = s;
    if (isBGR)
        *isBGR = b;
    if (alpha)
        *alpha = a;
}

// Decides by the stride and ignores the descriptor's own hasAlpha field: an 8-bit image 100 pixels
// wide has alpha at a stride of 400 and none at 300. Depth 0 means 8 bits a sample, depth 1 means
// 16, and other depths give false.
bool hasAlpha(const VexmoorImageTransfer* img)
{
    if (img->depth == 0)
        return img->stride >= 4 * img->width;
    if (img->depth == 1)
        return img->stride >= 8 * img->width;
    return false;
}

// The channel order comes from the argument, not from the descriptor's isBGR field. A depth other
// than 0 or 1 falls back to an 8-bit three-sample format.
int getPCFmt(const VexmoorImageTransfer* img, bool bgr)
{
    const bool alpha = hasAlpha(img);
    if (img->depth == 0)
        return bgr ? (alpha ? VXM_FMT_BGRA8 : VXM_FMT_BGR8) : (alpha ? VXM_FMT_RGBA8 : VXM_FMT_RGB8);
    if (img->depth == 1)
        return bgr ? (alpha ? VXM_FMT_BGRA16 : VXM_FMT_BGR16) : (alpha ? VXM_FMT_RGBA16 : VXM_FMT_RGB16);
    return bgr ? VXM_FMT_BGR8 : VXM_FMT_RGB8;
}

int getReFmt(const VexmoorImageTransfer* img, bool bgr)
{
    const bool alpha = hasAlpha(img);
    if (img->depth == 0)
        return alpha ? (bgr ? RE_FMT_BGRA8 : RE_FMT_RGBA8) : (bgr ? RE_FMT_BGR8 : RE_FMT_RGB8);
    // A 16-bit image with alpha gets the RGBA code whatever bgr says, which is why DoRedEye swaps
    // red and blue around the library call.
    if (img->depth == 1)
        return alpha ? RE_FMT_RGBA16 : (bgr ? RE_FMT_BGR16 : RE_FMT_RGB16);
    return bgr ? RE_FMT_BGR8 : RE_FMT_RGB8;
}

// The record borrows img->data, so it must not be used after those pixels are freed.
void fillReImage(_RE_IMAGE* out, const VexmoorImageTransfer* img, bool bgr)
{
    std::memset(out, 0, sizeof(*out));
    out->size = sizeof(_RE_IMAGE);
    out->width = img->width;
    out->height = img->height;
    out->format = getReFmt(img, bgr);
    out->stride = img->stride;
    out->pixels = img->data;
}

// The result is doPC() alone, while doCorrection also needs an opacity above zero. With an opacity
// of 0 the function can return true and still leave doCorrection off.
int setPCV7Param(const ParametersPC& p, VXMPARAM* param)
{
    std::memset(param, 0, sizeof(*param));
    // Automatic and manual exposure exclude each other. An iStrength of 40 is passed on with
    // exposureOn set and ASSOn clear; with both set, autoExposure is on and the strength sent is
    // 0.
    const bool autoExposure = p.exposureOn && p.ASSOn;
    param->doCorrection = p.doPC() && p.pcOpacity > 0;
    param->tintOn = p.tintOn != 0;
    param->tintMethod = p.tintMethod;
    param->tintScale = p.fTintScale;
    param->blackEnhance = p.iBlackEnhance;
    param->tccOn = p.TCCOn != 0;
    param->tcc = p.iTCC;
    param->exposureStrength = p.exposureOn && !p.ASSOn ? p.iStrength : 0;
    param->contrastOn = p.contrastOn != 0;
    param->contrastMode = p.contrastMode;
    // Stored in hundredths with the rest cut off: 0.255 becomes 25.
    param->contrast = int32_t(p.fContrast * 100);
    param->skinDepthBias = p.skinDepthOn ? p.skinDepthBias : 0;
    param->skinDepth = p.skinDepthOn ? float(p.iSkinDepth) / 100 : 0;
    param->highlightPreservation = p.iHighlightPreservation;
    param->highlightPreservationOn = p.bHighlightPreservation;
    param->sharpenScale = p.shrp_scal_1;
    param->autoExposure = autoExposure;
    param->faceAwareExposure = p.bFAE;
    param->aggressive = p.aggressive;
    param->governor = p.governor;
    param->skinToneCorrectionOn = p.skinToneCorrectionOn != 0;
    param->skinToneScale = p.fSkinToneScale;
    param->lightDiffusionOn = p.lightDiffusionOn != 0;
    param->lightDiffusion = float(p.iLightDiffusion) / 100;
    // Mode 2 switches this off and mode 1 makes it follow the exposure switch or, with exposure
    // off, the contrast switch. Other values switch it on.
    if (p.iDynamicRangeMode == 2)
        param->dynamicRange = 0;
    else if (p.iDynamicRangeMode == 1)
        param->dynamicRange = p.exposureOn ? 1 : (p.contrastOn != 0);
    else
        param->dynamicRange = 1;
    param->dcfOn = p.DCFOn != 0;
    param->dcf = p.DCF;
    param->fidelity = float(p.iFidelity) / 100;
    param->localContrast = p.iLocalContrast;
    param->minStrength = p.MinStrength;
    param->skintoneExposure = p.iSkintoneStrengthExposure;
    param->selectiveColorOn = p.bSelectiveColor;
    // memcpy checks no sizes, so this stops the build when one of the two arrays changes without
    // the other.
    static_assert(sizeof(param->selectiveColor) == sizeof(p.selectiveColor), "selective colour layout");
    std::memcpy(param->selectiveColor, p.selectiveColor, sizeof(param->selectiveColor));
    param->noiseRemovalOn = p.noiseRemovalOn != 0;
    param->noisePreset = p.presetNumber;
    param->noiseStrength = p.noiseStrength;
    param->noiseDetail = p.noiseDetail;
    param->repairDensity = p.dp2_iDensity;
    param->repairDeltaR = p.dp2_iDeltaR;
    param->repairDeltaG = p.dp2_iDeltaG;
    param->repairDeltaB = p.dp2_iDeltaB;
    param->repairGamma = p.dp2_fGamma;
    param->repairContrast = p.dp2_iContrast;
    param->repairSaturation = p.dp2_iSaturation;
    param->repairMode = p.dp2_mode;
    param->repairAuto = p.dp2_bAuto;
    param->repairEnable = p.dp2_bEnable;
    return p.doPC();
}

bool DoVexmoor(const ParametersPC& p, VexmoorImageTransfer* img, PrecalcParams* pre, void*, bool returnExposure,
    int* exposure, bool bgr, bool)
{
    if (!pre || !pre->getVXMProfile() || !pre->platform || !pre->platform->VXM_Apply)
        return false;
    VXMIMAGE image;
    image.width = img->width;
    image.height = img->height;
    image.stride = img->stride;
    image.format = getPCFmt(img, bgr);
    image.pixels = img->data;
    VXMPARAM param;
    setPCV7Param(p, &param);
    VXMPlatformImpl* platform = pre->platform;
    if (platform->VXM_Apply(&image, platform->getVXM_Engine(), pre->getVXMProfile(), &param, 0, 100, 0) != 0)
        return false;
    // Read after the call because VXM_Apply gets param by address and can replace the strength
    // that was sent. On failure *exposure keeps its old value.
    if (returnExposure && exposure)
        *exposure = param.exposureStrength;
    return true;
}

// Running this twice restores the original order, which DoRedEye relies on.
void swapRBinBGRA16(VexmoorImageTransfer* img, bool flag)
{
    if (!flag || !img || img->depth != 1 || !hasAlpha(img) || !img->data)
        return;
    for (int y = 0; y < img->height; ++y) {
        auto* px = reinterpret_cast<uint16_t*>(img->data + size_t(y) * size_t(img->stride));
        for (int x = 0; x < img->width; ++x, px += 4)
            std::swap(px[0], px[2]);
    }
}

bool DoRedEye(PrecalcParams* pre, VexmoorImageTransfer* img, bool bgr)
{
    if (!pre || !pre->redeyeDetected() || !pre->platform)
        return false;
    tagRE_LIST* list = pre->getReList(img->width);
    // The list is a ring: a head that points to itself holds no region, which counts as success
    // with the pixels untouched.
    if (!list || list->next == list)
        return true;
    swapRBinBGRA16(img, bgr);
    _RE_IMAGE image;
    fillReImage(&image, img, bgr);
    // The result is kept until the channels are swapped back, so a failed call also leaves the
    // image in the caller's channel order.
    const unsigned result = pre->platform->fnReCorrectRegions(&image, list, nullptr, nullptr, 0);
    swapRBinBGRA16(img, bgr);
    return result == 0;
}

bool DoSFB(const ParametersPC& p, VexmoorImageTransfer* img, bool bgr, bool useAuto, bool relative,
    PrecalcParams* pre)
{
    return SFB_Process(p, img, bgr, useAuto, relative, pre);
}

bool vxmSharpen(VXMIMAGE* image, bool enable, bool automatic, int amount, VXMPlatformImpl* platform, float radius,
    int threshold)
{
    if (!enable)
        return true;
    if (!platform || !platform->VXM_Sharpen || !platform->VXM_CalcAutoSharpness)
        return false;
    if (automatic) {
        float proposed = 0, edgeDensity = 0, blur = 0;
        if (platform->VXM_CalcAutoSharpness(image, 0, &proposed, &edgeDensity, &blur, 0) != 0)
            return false;
        // A positive amount moves the proposal towards 150, a negative one towards 0. With a
        // proposal of 50, +50 gives 100, +100 gives 150, -50 gives 25 and -100 gives 0.
        amount = int(proposed + (amount >= 0 ? 150 - proposed : proposed) * float(amount) / 100);
    }
    return platform->VXM_Sharpen(image, amount, threshold, radius) == 0;
}

bool allocVxmResized(VXMIMAGE* src, VXMIMAGE* dst, int width, int height, bool crop, VXMPlatformImpl* platform)
{
    if (!platform || !platform->VXM_Sharpen || !platform->VXM_Resize || !platform->VXM_CropToFill
        || !platform->VXM_CalcAutoSharpness || !src || !dst || width <= 0 || height <= 0 || src->width <= 0
        || src->height <= 0)
        return false;
    // Copies the descriptor only; the pixels stay shared with src. The crop call gets this copy
    // and the target size by address, so both may change before dst is laid out.
    VXMIMAGE working = *src;
    if (crop) {
        if (platform->VXM_CropToFill(src, &working, &width, &height) != 0)
            return false;
    } else {
        const double a = double(src->width) / src->height;
        double t = double(width) / height;
        if ((a < 1 && t > 1) || (a > 1 && t < 1))
            t = 1 / t;
        // Keeps the aspect by shortening one side: 3000 x 2000 into 600 x 600 has a = 1.5 and t =
        // 1, so the height becomes 600 / 1.5 = 400.
        if (a < t)
            width = int(a * height);
        else
            height = int(width / a);
    }
    int is16 = 0, bgr = 0, alpha = 0;
    vxmimagePropertiesFromFormat(working.format, &is16, &bgr, &alpha);
    dst->width = width;
    dst->height = height;
    // Rows have no padding: 400 pixels of 16-bit RGBA take 400 * 4 * 2 = 3200 bytes.
    dst->stride = width * (alpha ? 4 : 3) * (is16 ? 2 : 1);
    dst->format = working.format;
    dst->pixels = static_cast<uint8_t*>(std::malloc(size_t(dst->stride) * size_t(height)));
    if (!dst->pixels)
        return false;
    if (platform->VXM_Resize(&working, dst) != 0) {
        std::free(dst->pixels);
        // With the pointer cleared, a caller that frees dst->pixels after a failure does not free
        // the block twice.
        dst->pixels = nullptr;
        return false;
    }
    return true;
}

// The descriptor is a copy but the pixels are shared, so callers must go on with the returned one.
// The old descriptor still has isBGR unset, and passing it again would swap the channels back.
VexmoorImageTransfer BGR8from8(VexmoorImageTransfer img)
{
    if (img.depth != 0 || img.isBGR || !img.data || img.bytesPerPixel < 3)
        return img;
    for (int y = 0; y < img.height; ++y) {
        uint8_t* px = img.data + size_t(y) * size_t(img.stride);
        for (int x = 0; x < img.width; ++x, px += img.bytesPerPixel)
            std::swap(px[0], px[2]);
    }
    img.isBGR = true;
    return img;
}

// Fields not set below, such as the size and channel order, carry over from src. When memory runs
// out the result is null, with dst already changed and its data pointers null.
uint8_t* create24from16bitPCITR(VexmoorImageTransfer* dst, const VexmoorImageTransfer* src)
{
    *dst = *src;
    dst->depth = 0;
    dst->hasAlpha = false;
    dst->bytesPerPixel = 3;
    dst->stride = 3 * src->width;
    auto* block = static_cast<uint8_t*>(std::malloc(size_t(src->height) * size_t(dst->stride)));
    // The three pointers address the first, second and third sample of the first pixel.
    dst->data = block;
    dst->data2 = block ? block + 1 : nullptr;
    dst->data3 = block ? block + 2 : nullptr;
    if (!block)
        return nullptr;
    // The source's hasAlpha field sets the step here, so a fourth sample is skipped.
    const int step = src->hasAlpha ? 4 : 3;
    for (int y = 0; y < src->height; ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(src->data + size_t(y) * size_t(src->stride));
        uint8_t* out = block + size_t(y) * size_t(dst->stride);
        for (int x = 0; x < src->width; ++x, in += step, out += 3) {
            // Keeps the high byte, which rounds down: 0x80FF becomes 0x80.
            out[0] = uint8_t(in[0] >> 8);
            out[1] = uint8_t(in[1] >> 8);
            out[2] = uint8_t(in[2] >> 8);
        }
    }
    return block;
}

// data must hold height * stride bytes, since row padding is written too. An existing file of the
// same name is overwritten.
void dump_data(const char* prefix, const void* data, const char* name, int width, int height, int stride)
{
    char path[1024];
    std::snprintf(path, sizeof(path), "%s_%s_%dx%d_stride_%d.raw", prefix, name, width, height, stride);
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::printf("ERR: File not found: %s\n", prefix);
        return;
    }
    std::fwrite(data, 1, size_t(height) * size_t(stride), f);
    std::fclose(f);
}
