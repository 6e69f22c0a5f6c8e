// The engine host's file and Photoshop operations: slot 7 (one file
// corrected into another) and slots 1, 5 and 8 (the Photoshop host's
// document).
#include "VXMPlatformImpl.h"

#include <memory>

#include "BitmapUtils.h"
#include "HostCropSettings.h"
#include "ParametersPCStack.h"
#include "PrecalcParams.h"
#include "SaveSettings.h"
#include "VXMPlatformMac.h"

namespace {

// The caller's stack with its own layer count (1 to 4) and the save
// settings' extra value; null for an unusable stack.
std::unique_ptr<ParametersPCStack> convertWithSettings(const VXMParamsStack* stack, const VXMSaveSettings* settings)
{
    // A usable stack has at least one layer and both its params and its masks array. A missing
    // crop does not matter here.
    if (!stack || stack->count < 1 || !stack->params || !stack->masks)
        return nullptr;
    // Room is made for four layers at most: a count of 6 gives a stack of 4, a count of 2 a stack
    // of 2.
    auto converted = std::make_unique<ParametersPCStack>(std::min(int(stack->count), 4));
    converted->FromVXMParamsStack(stack, settings);
    return converted;
}

} // namespace

AtomicFile::ReplaceCheck VXMPlatformImpl::replaceCheck() const
{
    // With no check registered the result is an empty ReplaceCheck.
    if (!m_replaceCheck)
        return {};
    // Both pointers are copied into the lambda, so it does not read this object when it runs
    // later. What user points to must stay valid for as long as the returned check is in use.
    const VxmReplaceCheck check = m_replaceCheck;
    void* user = m_replaceCheckUser;
    return [check, user](const std::string& replaced, const std::string& written) {
        // An empty replaced name reaches the callback as null. The answer is copied into a
        // std::string at once, and null becomes the empty string, which lets the write go on.
        const char* why = check(user, replaced.empty() ? nullptr : replaced.c_str(), written.c_str());
        return why ? std::string(why) : std::string();
    };
}

int VXMPlatformImpl::ProcessImageFromPath(const char* sourcePath, const char* destinationPath,
    VXMParamsStack* stack, bool doAnalysis, VXMSaveSettings* saveSettings, VXMCropSettings* cropSettings,
    bool fixExifOrientation, const char* exifComment, VXMImageTransfer* watermark, ProgressCallback, void*,
    int fileNumber, int filesTotal, void* rawLibHandle, VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic,
    VXMDetector* detector)
{
    // Held until the return, so a Photoshop load or another file correction on this object waits
    // for the whole file.
    std::lock_guard<std::mutex> lock(m_processingMutex);
    // Cleared ahead of the argument checks, so that an early -1 does not leave the previous file's
    // reason behind.
    m_writeFailure.clear();
    if (m_disabled || !m_mac || !sourcePath || !destinationPath || !saveSettings)
        return -1;
    std::unique_ptr<ParametersPCStack> converted = convertWithSettings(stack, saveSettings);
    if (!converted)
        return -1;
    converted->setForDetector(detector);
    // The first layer alone decides here. The pointer is tested because the core's table may lack
    // the function.
    if (converted->params[0].dp2_bEnable && converted->params[0].dp2_bAuto && VXM_LoadAIEngine)
        VXM_LoadAIEngine(m_engine, 16, m_binDir.c_str());
    HostCropSettings crop(cropSettings);
    SaveSettings settings;
    settings.setFromVXMSaveSettings(*saveSettings);
    converted->setDoFB(m_mac->isSFBEnabled());
    m_mac->fillLutContextsInParams(converted.get());
    // Without a fresh analysis the loaded image's is reused, as a copy: the
    // analysis of the file goes into the copy, while the original may serve
    // a queued correction meanwhile.
    std::unique_ptr<PrecalcParams> reused;
    if (!doAnalysis) {
        // getPrecalcParams waits for the queued analysis, so a finished one is copied. With
        // doAnalysis set, or with no analysis at hand, reused stays null.
        if (PrecalcParams* loaded = m_mac->getPrecalcParams())
            reused = loaded->copy();
    }
    // The loaded image's decode serves a file of the same bytes: the file
    // the host has open, corrected into a new one.
    BitmapUtils::DecodedJpeg decoded;
    // RAW sources skip the lookup. For the others decodedCopyOf compares the bytes and fills
    // decoded with pixels of its own.
    const bool haveDecode = !BitmapUtils::isRaw(sourcePath) && m_mac->decodedCopyOf(sourcePath, &decoded);
    // The stack, the reused analysis and the decode are passed as plain pointers. They stay owned
    // by this function and are freed when it returns.
    return BitmapUtils::processImageFromPath(sourcePath, destinationPath, converted.get(), reused.get(), settings,
        crop, fixExifOrientation, exifComment ? exifComment : "", watermark, nullptr, fileNumber, filesTotal, this,
        rawLibHandle, rawParams, aiEngineDynamic, haveDecode ? &decoded : nullptr, &m_writeFailure, replaceCheck());
}

int VXMPlatformImpl::LoadImageFromPhotoshop(void* filterRecord, VXMParamsStack* detectionStack, int previewSize,
    float* originalScaling, bool convertTo8Bits, const char* imageFingerprint, IVXMAIEngine* aiEngineDynamic)
{
    std::lock_guard<std::mutex> lock(m_processingMutex);
    if (m_disabled || !m_mac || !filterRecord)
        return -1;
    // Stored before the load starts, so filterRecord() already gives the new record while the
    // image state loads.
    m_filterRecord = filterRecord;
    m_usePSMM = VXMPlatformMac::hostSupportsPSMM();
    std::unique_ptr<ParametersPCStack> detection;
    // An unusable detection stack is no error, unlike an unusable correction stack: detection
    // stays null and the load goes on without it.
    if (detectionStack && detectionStack->count > 0 && detectionStack->params && detectionStack->masks) {
        detection = std::make_unique<ParametersPCStack>(4);
        detection->FromVXMParamsStack(detectionStack, nullptr);
    }
    const bool ok = m_mac->LoadImageFromPhotoshop(filterRecord, detection.get(), previewSize, originalScaling,
        convertTo8Bits, imageFingerprint ? imageFingerprint : "", aiEngineDynamic);
    return ok ? 0 : -1;
}

int VXMPlatformImpl::ProcessImageForPhotoshop(void* filterRecord, VXMParamsStack* stack, bool doAnalysis,
    int analysisSize, const char* imageFingerprint, IVXMAIEngine* aiEngineDynamic)
{
    std::lock_guard<std::mutex> lock(m_processingMutex);
    if (m_disabled || !m_mac || !filterRecord)
        return -1;
    // There is no file to save here, so no save settings go into the stack.
    std::unique_ptr<ParametersPCStack> converted = convertWithSettings(stack, nullptr);
    if (!converted)
        return -1;
    m_usePSMM = VXMPlatformMac::hostSupportsPSMM();
    const bool ok = m_mac->ProcessImageForPhotoshop(filterRecord, converted.get(), doAnalysis, analysisSize,
        imageFingerprint ? imageFingerprint : "", aiEngineDynamic);
    return ok ? 0 : -1;
}

int VXMPlatformImpl::ApplyPhotoshopColorCorrection(bool fullSize)
{
    // On a low-resolution object a full-size request becomes a preview request. Without an image
    // state the call does nothing and still returns 0.
    if (m_mac)
        m_mac->applyPhotoshopColorCorrection(fullSize && !m_lowRes);
    return 0;
}
