// QVXMPlatform: scene classification, the AI colour model and the
// automatic values resolved before a correction.
#include "QVXMPlatform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QReadLocker>

#include "Environment.h"

namespace {

const VXMAIDetection kNothingDetected = { -1, 0, 0, 0, 0, 0 };

// The AI colour model's kind.
const int kAicolorModelKind = 6;
// A model kind that never classifies scenes.
const int kNoSceneModelKind = 1;
// A dark-skinned person moves any other scene class up by kDarkSkinSceneOffset; this class alone
// keeps its number.
const int kNoDarkSkinScene = 100;
const int kDarkSkinSceneOffset = 1000;

// (raw / 65025)^0.45 - 1 in percent, truncated; negative raw values count
// as 0.
int32_t colorShift(int32_t raw)
{
    // The clamp matters because a fractional power of a negative number is not a number, and
    // converting that to an integer is undefined. Worked values: 65025 gives 0, 0 gives -100, and
    // 130050 gives 2^0.45 = 1.366, so 36.
    const float g = std::pow(float(std::max(raw, 0)) / 65025.0f, 0.45f);
    return int32_t((g - 1.0f) * 100.0f);
}

} // namespace

bool QVXMPlatform::runModel(IVXMAIEngine* engine, const VXMAIModelInfo& info, const VXMImageTransfer& preview,
    bool resize, const VXMAIDetection* earlier, VXMAIDetection* result)
{
    const uint8_t* pixels = preview.data;
    int width = preview.width;
    int height = preview.height;
    int stride = preview.stride;
    int bgr = preview.isBGR ? 1 : 0;
    int alpha = preview.hasAlpha ? 1 : 0;
    std::vector<uint8_t> buffer;
    // Without a resize the model reads the engine host's preview pixels in place. With one, every
    // value describing the pixels must be switched to the copy together, since size, stride,
    // channel order and alpha may all differ from the preview.
    if (resize) {
        // The first call only sizes the copy, the second fills the buffer.
        const bool keepAspect = info.squareInput == 0;
        VXMImageTransfer sized;
        std::memset(&sized, 0, sizeof(sized));
        if (!m_platform || m_platform->CopyImageResizedForAI(&sized, true, info.inputSize, keepAspect) != 0
            || sized.width <= 0 || sized.height <= 0 || sized.stride <= 0)
            return false;
        // Widened before multiplying, so that the byte count is not computed in int.
        const size_t bytes = size_t(sized.stride) * size_t(sized.height);
        buffer.resize(bytes);
        sized.data = buffer.data();
        // The second call may rewrite the record, so its size is compared with the buffer again
        // before the model is given rows to read from it.
        if (m_platform->CopyImageResizedForAI(&sized, true, info.inputSize, keepAspect) != 0
            || size_t(sized.stride) * size_t(sized.height) > bytes)
            return false;
        pixels = buffer.data();
        width = sized.width;
        height = sized.height;
        stride = sized.stride;
        bgr = sized.isBGR ? 1 : 0;
        alpha = sized.hasAlpha ? 1 : 0;
    }
    *result = earlier ? engine->runWithDetection(pixels, width, height, stride, 0, bgr, alpha, earlier)
                      : engine->run(pixels, width, height, stride, 0, bgr, alpha, nullptr, nullptr, nullptr);
    // True only says that the model was run; callers still have to look at the result's done
    // field.
    return true;
}

VXMAIDetection QVXMPlatform::detectClass()
{
    // Held for the whole run, so the engine is not replaced under it.
    QReadLocker lock(&Environment::m_sdEngineReloadLock);
    IVXMAIEngine* engine = Environment::aiEngine();
    if (!engine)
        return kNothingDetected;
    VXMImageTransfer preview;
    if (!describeImage(&preview, true, false) || !preview.data || preview.width <= 0 || preview.height <= 0)
        return kNothingDetected;
    const VXMAIModelInfo info = engine->modelInfo(0);
    if (info.valid == 0 || info.kind == kNoSceneModelKind)
        return kNothingDetected;

    VXMAIDetection detection = kNothingDetected;
    if (!runModel(engine, info, preview, info.needsResize != 0, nullptr, &detection) || detection.done == 0)
        return kNothingDetected;

    // The two branches exclude each other: when skin-tone detection is wanted, the scene class is
    // never offset and the skin value carries the answer instead.
    if (Environment::needSkintoneDetection()) {
        IVXMAIEngine* skintone = Environment::aiEngineSkintone();
        if (skintone && skintone->accepts(&detection)) {
            const VXMAIModelInfo skinInfo = skintone->modelInfo(0);
            // A separate record, so that a refused or failed second run leaves the first detection
            // as it was. The skin-tone model returns its answer in sceneClass, which becomes the
            // skinValue of the final result.
            VXMAIDetection refined = kNothingDetected;
            if (runModel(skintone, skinInfo, preview, true, &detection, &refined) && refined.done != 0)
                detection.skinValue = refined.sceneClass;
        }
    } else if (detection.darkSkin != 0 && detection.sceneClass != kNoDarkSkinScene) {
        // For example, class 5 with dark skin is reported as 1005.
        detection.sceneClass += kDarkSkinSceneOffset;
    }
    return detection;
}

VXMParams QVXMPlatform::detectAicolorParams()
{
    // Each early return below hands back this zeroed record, in which dp2_bEnable is false.
    VXMParams params;
    std::memset(&params, 0, sizeof(params));
    IVXMAIEngine* engine = Environment::aiEngineAicolor();
    if (!engine)
        return params;
    VXMImageTransfer preview;
    if (!describeImage(&preview, true, false) || !preview.data || preview.width <= 0 || preview.height <= 0)
        return params;
    const VXMAIModelInfo info = engine->modelInfo(0);
    if (info.valid == 0 || info.kind != kAicolorModelKind)
        return params;
    VXMAIDetection result = kNothingDetected;
    if (!runModel(engine, info, preview, info.needsResize != 0, nullptr, &result) || result.done == 0)
        return params;

    params.dp2_bEnable = true;
    params.dp2_fGamma = 1.0f;
    // For this kind of model the two detection fields hold raw colour values: sceneClass the red
    // one and skinValue the blue one. Green is the fixed reference and stays 0.
    params.dp2_iDeltaR = colorShift(result.sceneClass);
    params.dp2_iDeltaG = 0;
    params.dp2_iDeltaB = colorShift(result.skinValue);
    return params;
}

void QVXMPlatform::updateVxmParamsForApply(VXMParams* p, const QVXMAIDetection& detection)
{
    if (!p)
        return;
    int lut = p->iSkintoneStrengthLut;
    int exposure = p->iSkintoneStrengthExposure;
    // Without a finished detection the strengths already in the record are used, even when
    // automatic mode was asked for.
    if (p->bSkintoneAuto && detection.doneFlag != 0) {
        p->iSkintoneType = detection.skinValue;
        GetAutoSkintoneParameters(detection.skinValue, &lut, &exposure);
    }
    // The scaling applies to strengths from either source and truncates: 75 at an automatic
    // strength of 50 becomes 37. Clearing bSkintoneAuto does not stop a second call from scaling
    // again, to 18, so one record must pass through here once per correction.
    p->iSkintoneStrengthLut = int32_t(lut * p->iSkintoneAutoStrength / 100.0);
    p->iSkintoneStrengthExposure = int32_t(exposure * p->iSkintoneAutoStrength / 100.0);
    p->bSkintoneAuto = false;

    // When no valid AI colour result exists, the shifts and dp2_bAuto stay as they are. Otherwise
    // the other dp2 values set here become neutral, so that earlier manual settings do not add to
    // the detected shifts.
    if (p->dp2_bEnable && p->dp2_bAuto && detection.aiColorValid) {
        p->dp2_iDeltaR = detection.aiColorDeltaR;
        p->dp2_iDeltaB = detection.aiColorDeltaB;
        p->dp2_iDeltaG = 0;
        p->dp2_iDensity = 0;
        p->dp2_fGamma = 1.0f;
        p->dp2_iContrast = 0;
        p->dp2_iSaturation = 0;
        p->dp2_bAuto = false;
    }
    // This comes last so that it also switches off shifts that were resolved just above.
    if (Environment::isLumvane() && !p->bGroupSkintone)
        p->dp2_bEnable = false;
}
