// Corrections of the image held by VXMPlatformMac: the synchronous apply,
// the queued full-size apply with its progress function, and the copy of
// detection results to the caller.
#include "VXMPlatformMac.h"

#include <atomic>

#include <cstring>

#include "BGMaskManager.h"
#include "Pipeline.h"
#include "PrecalcParams.h"
#include "SerialQueue.h"

bool VXMPlatformMac::applyCallBackInternal(int done, int total, void* context)
{
    auto* self = static_cast<VXMPlatformMac*>(context);
    SerialQueue* queue = SerialQueue::currentQueue();
    // Synchronous corrections never report and cannot be stopped.
    if (!self || !queue || queue != self->applyQueue())
        return false;
    if (queue->operationCount() == 0)
        return false;
    const ProgressCallback callback = self->m_callBack;
    void* userData = self->m_callbackUserData;
    if (callback && userData && callback(done, total, userData))
        return true;
    return queue->isFirstOperationCancelled();
}

namespace {

// The progress function's context for one correction: remembers whether
// the correction was asked to stop.
struct ApplyRun {
    VXMPlatformMac* self;
    std::atomic<bool> stopped { false };

    static bool report(int done, int total, void* context)
    {
        auto* run = static_cast<ApplyRun*>(context);
        if (!VXMPlatformMac::applyCallBackInternal(done, total, run->self))
            return false;
        run->stopped = true;
        return true;
    }
};

} // namespace

std::shared_ptr<const uint8_t> VXMPlatformMac::currentBGMask(
    const PrecalcParams* analysis, const VXMParams* params, int width, int height)
{
    if (!analysis || !m_precalc || !m_bgMaskManager)
        return nullptr;
    // A copy of the analysis serves while its buffer is still this image.
    const bool ours = analysis == m_precalc
        || (analysis->copiedFrom == m_precalc && analysis->imageFingerprint() == m_precalc->imageFingerprint());
    if (!ours)
        return nullptr;
    return m_bgMaskManager->currentMask(params, width, height);
}

void VXMPlatformMac::updateDetector(VXMDetector* detector, bool done)
{
    if (!detector)
        return;
    const bool darkSkin = detector->isDarkSkin;
    const int32_t sceneLabel = detector->sceneLabel;
    if (done && m_lastDetector.bDone) {
        if (m_precalc)
            m_precalc->getCartoonDetection(m_lastDetector.CartoonDetectors, &m_lastDetector.CartoonThreshold,
                &m_lastDetector.CartoonValue, &m_lastDetector.CartoonVersion, &m_lastDetector.CartoonDetected,
                &m_lastDetector.MonolithDetected);
        *detector = m_lastDetector;
    } else {
        std::memset(detector, 0, sizeof(*detector));
    }
    detector->isDarkSkin = darkSkin;
    detector->sceneLabel = sceneLabel;
}

bool VXMPlatformMac::applyCorrection(ParametersPCStack* stack, VXMDetector* detector, bool needFull)
{
    if (!stack || stack->count < 1 || !detector)
        return false;
    // The correction's stages before its red-eye and face stages need only
    // the core's findings: they run while the red eyes and faces are still
    // searched (the pipeline waits for those).
    waitForCoreAnalysis();

    if (m_bgMaskManager && stack->params[0].bgm_bApply) {
        waitForAnalysis();
        VXMParams params;
        std::memset(&params, 0, sizeof(params));
        stack->params[0].ToVXMParams(&params);
        m_bgMaskManager->getBGMask(&params, true);
    }

    // Outside low-resolution mode the lock only waits for a running load.
    std::unique_lock<std::timed_mutex> lock(m_reloadMutex, std::defer_lock);
    if (!lockForReading(&lock))
        return false;
    const bool lowRes = m_bLowRes;
    if (!lowRes)
        lock.unlock();

    stack->setDoFB(isSFBEnabled());
    stack->setForDetector(detector);
    const int total = 11 * stack->numStackRuns();
    if (applyCallBackInternal(0, total, this))
        return false;

    const bool doBGDetection = detector->bDoBGDetection;
    updateDetector(detector, false);

    const bool full = needFull && !lowRes;
    Bitmap corrected, original;
    {
        std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
        corrected = full ? m_correctedImageFull : m_correctedImage;
        original = full ? m_originalImageDataFull : m_originalImageData;
    }
    if (corrected.isNull() || original.isNull() || !m_precalc)
        return false;
    std::unique_ptr<ParametersPCStack>& last = full ? m_lastAppliedParamsFull : m_lastAppliedParams;
    const bool same = last && last->IsEqual(stack);
    const bool fb = stack->doFB();

    if (doBGDetection) {
        detector->bDoBGDetection = true;
        m_lastDetector.bDoBGDetection = true;
        m_lastDetector.bDoneBGDetection = false;
    } else if (same && !fb) {
        updateDetector(detector, true);
        applyCallBackInternal(total + 1, total, this);
        return false;
    }

    if (!ownCorrectedPixels(full))
        return false;
    {
        std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
        corrected = full ? m_correctedImageFull : m_correctedImage;
    }
    if (full)
        m_isFullColorCorrected = false;
    else
        m_isColorCorrected = false;
    if (applyCallBackInternal(1, total, this))
        return false;

    VexmoorImageTransfer image;
    std::memset(&image, 0, sizeof(image));
    image.depth = 0;
    image.width = corrected.width();
    image.height = corrected.height();
    image.stride = corrected.bytesPerRow();
    image.bytesPerPixel = image.stride >= 4 * image.width ? 4 : 3;
    image.data = corrected.data();
    image.data2 = image.data + 1;
    image.data3 = image.data + 2;

    fillLutContextsInParams(stack);
    std::string camera;
    for (unsigned char c : m_cameraModel)
        if (c < 0x80 && camera.size() < 511)
            camera.push_back(char(c));
    ApplyRun run { this };
    applyCorrectionToBufferStacked(image, original.data(), stack, m_precalc, &m_lastDetector, m_ISO,
        camera.c_str(), nullptr, 2, total, ApplyRun::report, &run);

    // A stopped correction leaves a partly corrected image: it must not
    // count as applied, or the same stack asked again would find nothing
    // to do.
    if (run.stopped) {
        last.reset();
    } else {
        if (!last)
            last = std::make_unique<ParametersPCStack>(4);
        last->CopyParams(stack);
    }
    m_lastDetector.bNoiseDetected = m_precalc->noiseDetectedForPreset(stack->params[0].presetNumber);
    m_lastDetector.bTintDetected = m_precalc->tintDetected(stack->params[0].tintMethod);
    m_lastDetector.bDone = true;
    updateDetector(detector, true);
    applyCallBackInternal(total, total, this);
    return true;
}

void VXMPlatformMac::applyCorrectionFullAsync(ParametersPCStack* stack, ProgressCallback callback, void* userData)
{
    waitForAnalysis();
    if (!m_precalc || !stack)
        return;
    std::shared_ptr<SerialQueue> queue = ensureApplyQueue();
    queue->cancelAllOperations();
    auto copy = std::make_shared<ParametersPCStack>(4);
    copy->CopyParams(stack);
    copy->setDoFB(isSFBEnabled());
    m_callBack = callback;
    m_callbackUserData = userData;
    queue->addOperation([this, copy] {
        VXMDetector detector;
        std::memset(&detector, 0, sizeof(detector));
        applyCorrection(copy.get(), &detector, !m_bLowRes);
    });
}
