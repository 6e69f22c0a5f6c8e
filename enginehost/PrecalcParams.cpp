/*
 * Analyses one image ahead of its correction and keeps the findings for later readers.
 * precalculateParams fingerprints the image and drops the old profile before the core analysis;
 * the red-eye search, the face analysis and the dynamic models follow, with the face analysis
 * moved to a second thread when nothing else competes for it. A failed core analysis ends the run
 * early, after that thread is joined. Once the core findings are in, onCoreDone may let a
 * correction begin, and two flags under m_finishingMutex hold back readers of the later results.
 * Outside libraries are reached through the platform object, which has to outlive this one.
 */
#include "PrecalcParams.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "CoreCalls.h"
#include "SFB.h"
#include "VXMPlatformImpl.h"

namespace {

const char kNoFingerprint[] = "00000000000000000000000000000000";

// The dynamic models come from the AI engine in the order this engine
// uses (bin, channel, gain and offset), so the reordering is the identity.
const int kDynamicOrder[PrecalcParams::kDynamicGlobalCount] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
    36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
};

// A task on a thread of its own, joined at the latest when this goes; run
// on the caller's thread when no thread is to be had. What the task throws
// comes out of join().
class BesideThread {
public:
    // Not copyable, because the running task writes its exception into this object through the
    // captured this pointer.
    BesideThread() = default;
    BesideThread(const BesideThread&) = delete;
    BesideThread& operator=(const BesideThread&) = delete;
    // Joins but drops a stored exception, since a destructor may run during unwinding. Call join()
    // to learn of a failure.
    ~BesideThread()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Call it once per object: assigning to a thread that is still joinable ends the process. The
    // task is copied, but what it captured by reference must live until the join.
    template <typename Task> void start(const Task& task)
    {
        // Set for the fallback on the caller's thread too, so started() means the task was taken
        // on, not that a thread exists.
        m_started = true;
        const auto run = [this, task] {
            try {
                task();
            } catch (...) {
                m_failure = std::current_exception();
            }
        };
        try {
            m_thread = std::thread(run);
        } catch (const std::system_error&) {
            run();
        }
    }
    bool started() const { return m_started; }
    void join()
    {
        // The join comes before m_failure is read; it makes the worker's write visible here, so
        // the pointer needs no lock.
        if (m_thread.joinable())
            m_thread.join();
        if (std::exception_ptr failure = std::exchange(m_failure, nullptr))
            std::rethrow_exception(failure);
    }

private:
    std::thread m_thread;
    std::exception_ptr m_failure;
    bool m_started = false;
};

// The analyses running in the process, this one among them.
class AnalysisCount {
public:
    // fetch_add returns the count before this one: the first analysis gets 0 and is alone, a
    // second beside it gets 1. The answer is fixed here and does not change when others start or
    // end later.
    AnalysisCount()
        : m_before(s_running.fetch_add(1))
    {
    }
    ~AnalysisCount() { s_running.fetch_sub(1); }
    AnalysisCount(const AnalysisCount&) = delete;
    AnalysisCount& operator=(const AnalysisCount&) = delete;
    bool alone() const { return m_before == 0; }

private:
    static std::atomic<int> s_running;
    const int m_before;
};

std::atomic<int> AnalysisCount::s_running { 0 };

// The outputs are to be used only after true; a text of the right length that stops being
// hexadecimal midway may have set some of them.
bool parseFingerprint(const std::string& text, unsigned* w, unsigned* h, unsigned long long* hash)
{
    if (text.size() != 32)
        return false;
    return std::sscanf(text.c_str(), "%08x%08x%16llx", w, h, hash) == 3;
}

// Borrows the pixels: image points into img's buffer and must not be used after it.
void fillCoreImage(VXMIMAGE* image, const VexmoorImageTransfer* img, bool bgr)
{
    image->width = img->width;
    image->height = img->height;
    image->stride = img->stride;
    image->format = getPCFmt(img, bgr);
    image->pixels = img->data;
}

} // namespace

// owner must really point to a VXMPlatformImpl, as the cast from void* checks nothing.
PrecalcParams::PrecalcParams(void* owner)
    : platform(static_cast<VXMPlatformImpl*>(owner))
    , fingerprint(kNoFingerprint)
{
    RE_LIST_INIT(&reList);
    RE_LIST_INIT(&reTagList);
}

PrecalcParams::~PrecalcParams()
{
    releaseProfile();
    // The lists go back to the library only after a search has filled them; until then they hold
    // just the constructor's set-up.
    if (reListsInitialised && platform) {
        platform->fnReListEmpty(&reList);
        platform->fnReListEmpty(&reTagList);
    }
    SFB_Free(this);
    std::free(faeFaces);
    std::free(cartoonDescriptors);
    freeDynamic();
}

namespace {

// Copies bytes, so T must be trivially copyable. Null stands for nothing to copy as well as for no
// memory; the caller owns the malloc block.
template <typename T> T* copyBlock(const T* from, size_t count)
{
    if (!from || count == 0)
        return nullptr;
    T* to = static_cast<T*>(std::malloc(count * sizeof(T)));
    if (to)
        std::memcpy(to, from, count * sizeof(T));
    return to;
}

} // namespace

std::unique_ptr<PrecalcParams> PrecalcParams::copy()
{
    // Waits before taking the lock: the face analysis still running needs that lock, so waiting
    // with it held could block both for good.
    waitUntilComplete();
    std::lock_guard<std::mutex> guard(lock);
    auto out = std::make_unique<PrecalcParams>(platform);
    out->copiedFrom = this;
    out->iso = iso;
    out->cameraModel = cameraModel;
    out->imageWidth = imageWidth;
    out->imageHeight = imageHeight;
    out->flashNotFired = flashNotFired;
    out->filterRecord = filterRecord;
    out->analysedWidth = analysedWidth;
    out->noiseFindings[0] = noiseFindings[0];
    out->noiseFindings[1] = noiseFindings[1];
    out->reEnabled = reEnabled;
    out->noiseEnabled = noiseEnabled;
    out->sfbEnabled = sfbEnabled;
    out->fdEnabled = fdEnabled;
    out->fingerprint = fingerprint;
    out->faeFaces = copyBlock(faeFaces, size_t(std::max(faeFaceCount, 0)));
    // The count follows the block, so a failed allocation gives no faces rather than a count
    // without records.
    out->faeFaceCount = out->faeFaces ? faeFaceCount : 0;
    out->cartoonDescriptors = copyBlock(cartoonDescriptors, kCartoonDescriptorCount);
    out->cartoonThreshold = cartoonThreshold;
    out->cartoonValue = cartoonValue;
    out->cartoonVersion = cartoonVersion;
    out->cartoonMonolith = cartoonMonolith;
    out->dynamicEngine = dynamicEngine;
    out->dynamicGlobal = copyBlock(dynamicGlobal, kDynamicGlobalCount);
    out->dynamicLocal = copyBlock(dynamicLocal, kDynamicLocalCount);
    out->dynamicWeights = copyBlock(dynamicWeights, kDynamicWeightCount);
    // The three tables are used as one set; if one is missing, the others are dropped too.
    if (!out->dynamicGlobal || !out->dynamicLocal || !out->dynamicWeights)
        out->freeDynamic();
    return out;
}

void PrecalcParams::releaseProfile()
{
    if (profile && platform && platform->VXM_ReleaseProfile)
        platform->VXM_ReleaseProfile(profile);
    profile = nullptr;
}

bool PrecalcParams::tintDetected(int mode) const
{
    if (!profile || !platform || !platform->VXM_AbnormalTintDetected)
        return false;
    return platform->VXM_AbnormalTintDetected(profile, mode) != 0;
}

// Readers get the record only while the platform's PSMM setting is on. precalculateParams tests
// the raw argument instead.
void* PrecalcParams::getFilterRecord() const
{
    return platform && platform->getUsePSMM() ? filterRecord : nullptr;
}

void PrecalcParams::destroyFullYUV()
{
    SFB_FreeFullYUV(this);
}

int PrecalcParams::precalculateParams(VexmoorImageTransfer* img, VexmoorImageTransfer* img2,
    VexmoorImageTransfer* img3, int isoValue, const char* camera, bool noFlash, void* record, bool doCore,
    bool doNoise, bool doRedEye, bool doSFB, bool doFD, bool, bool bgr, int extra, const VXM_FACE* faces,
    int faceCount, const char* facesFingerprint, IVXMAIEngine* engine)
{
    // An image turned away here leaves the findings of an earlier run untouched.
    if (!img || !img->data || img->width < 32 || img->height < 32)
        return -1;

    // Extreme aspect ratios get neither red-eye nor face analysis.
    const bool extreme = img->width / img->height > 20 || img->height / img->width > 20;
    // The divisions are whole-numbered, so the limit is really 21 to 1: 2099 x 100 gives 20 and
    // passes, 2100 x 100 gives 21 and does not. The options are cleared before the flags below
    // record what was requested.
    if (extreme) {
        doRedEye = false;
        doSFB = false;
    }

    // These flags only ever gain: a later run without an option does not clear what an earlier one
    // asked for.
    reEnabled = reEnabled || doRedEye;
    noiseEnabled = noiseEnabled || doNoise;
    sfbEnabled = sfbEnabled || doSFB;
    fdEnabled = fdEnabled || doFD;
    iso = isoValue;
    cameraModel = camera ? camera : "";
    flashNotFired = noFlash;
    filterRecord = record;
    imageWidth = img->width;
    imageHeight = img->height;
    calcImageFingerprint(img);
    // Needs the new fingerprint, so it follows calcImageFingerprint. Without a host record the
    // user's faces are taken unchecked; with one, a null or foreign fingerprint rejects them.
    const bool facesMatch = !record || compareToImageFingerprint(facesFingerprint ? facesFingerprint : "");
    // If no core analysis follows, the profile stays null and tintDetected answers false.
    releaseProfile();
    analysedWidth = img->width;

    if (doNoise)
        noiseFindings[0] = noiseFindings[1] = false;
    if (doRedEye)
        reDetected = false;
    if (doSFB) {
        // Has to happen before the face thread starts, since that thread builds the same state
        // anew.
        SFB_Free(this);
        std::free(faeFaces);
        faeFaces = nullptr;
        faeFaceCount = 0;
    }

    // The face analysis reads the image only and keeps to its own members,
    // under its lock: it runs beside the core's analysis and the red-eye
    // search, unless the red-eye search swaps the samples of a 16-bit BGRA
    // image in place meanwhile, or other analyses run already (a batch keeps
    // the processors busy with its files, and memory counts there). The
    // red-eye search waits for the core's analysis: a failed one stops the
    // work there.
    const bool swapsInPlace = bgr && (img->depth != 0 || (img2 && img2->depth != 0));
    // An image taken without flash is not searched; reDetected then keeps the false set above.
    const bool searchRedEye = doRedEye && !flashNotFired && img2 && img2->data && platform;
    const auto redEyes = [&] {
        // Lists from an earlier search are emptied by the library before they are set up again,
        // since it filled them.
        if (reListsInitialised) {
            platform->fnReListEmpty(&reList);
            platform->fnReListEmpty(&reTagList);
        }
        RE_LIST_INIT(&reList);
        RE_LIST_INIT(&reTagList);
        // Swaps red and blue in place for the library, and the same calls after the search swap
        // them back. When both arguments are one image it must be swapped once only, or the second
        // swap would undo the first.
        swapRBinBGRA16(img, bgr);
        if (img2 != img)
            swapRBinBGRA16(img2, bgr);
        _RE_IMAGE searched;
        _RE_IMAGE extraView;
        fillReImage(&searched, img2, bgr);
        fillReImage(&extraView, img, bgr);
        _RE_EXTRA_INFO info;
        std::memset(&info, 0, sizeof(info));
        info.size = sizeof(info);
        info.flags = RE_FLAG_FACES | RE_FLAG_DISCS | RE_FLAG_STRICT;
        info.extraImage = &extraView;
        // The same search in units of each image: once when the library
        // fills both lists from one search.
        tagRE_LIST* lists[2] = { &reList, &reTagList };
        const int32_t sizes[4] = { img->width, img->height, img2->width, img2->height };
        unsigned second = 0;
        // If one search cannot fill both lists, two are run with different reference sizes: reList
        // in units of img, reTagList in units of img2. second ends up as the result for reTagList
        // either way, and 0 counts as detected.
        if (!platform->fnReDetectAutoExInto(&searched, &info, lists, sizes, 2, &second)) {
            info.referenceWidth = img->width;
            info.referenceHeight = img->height;
            platform->fnReDetectAutoEx(&searched, &info, nullptr, nullptr, nullptr, 0, &reList);
            info.referenceWidth = img2->width;
            info.referenceHeight = img2->height;
            second = platform->fnReDetectAutoEx(&searched, &info, nullptr, nullptr, nullptr, 0, &reTagList);
        }
        swapRBinBGRA16(img, bgr);
        if (img2 != img)
            swapRBinBGRA16(img2, bgr);
        reWidth = searched.width;
        reDetected = second == 0;
        reListsInitialised = true;
    };
    const auto analyseFaces = [&] {
        SFB_InitAnalyze(img, img3, true, bgr, doFD, this, facesMatch ? faces : nullptr, facesMatch ? faceCount : 0);
    };
    // Declared before the thread object and so destroyed after it: the count falls only when the
    // face analysis has been joined.
    const AnalysisCount running;
    BesideThread faceAnalysis;
    if (doSFB && !swapsInPlace && running.alone())
        faceAnalysis.start(analyseFaces);
    // A failed analysis leaves no faces behind, as when they were searched
    // after it.
    const auto failed = [&](int code) {
        // The join must precede SFB_Free, or the state would be freed under the running analysis.
        // Its exception is swallowed because the core's error code is what the caller gets.
        try {
            faceAnalysis.join();
        } catch (...) {
        }
        if (faceAnalysis.started())
            SFB_Free(this);
        return code;
    };

    if ((doCore || extra > 0) && platform && platform->VXM_Calc) {
        uint32_t features = VXM_CALC_BASE;
        if (doNoise)
            features |= VXM_CALC_NOISE;
        if (extreme)
            features |= VXM_CALC_EXTREME;
        VXMIMAGE image;
        fillCoreImage(&image, img, bgr);
        const VXM_ENGINE engineHandle = platform->getVXM_Engine();
        profile = platform->VXM_Calc(
            &image, 0, engineHandle, features, iso, cameraModel.c_str(), 0, 0, extra, engineHandle);
        if (!profile)
            return failed(-1);

        const auto* header = static_cast<const VXMProfileHeader*>(profile);
        const bool noNoiseData = (header->flags & VXM_PROFILE_NO_NOISE_DATA) != 0;
        // Question 0 fills the first finding and question 4 the second; noiseDetected and
        // noiseDetectedForPreset choose between the two by preset.
        const auto queryNoise = [&] {
            if (doNoise && !noNoiseData && platform->VXM_IsNoiseDetected) {
                noiseFindings[0] = platform->VXM_IsNoiseDetected(profile, 0) != 0;
                noiseFindings[1] = platform->VXM_IsNoiseDetected(profile, 4) != 0;
            }
        };
        // The profile is kept even on an error; the next run or the destructor releases it.
        if (header->flags & VXM_PROFILE_ERROR) {
            if (header->status == 5)
                return failed(-9);
            if (header->status == 7)
                return failed(-10);
            // For other statuses the noise answers are still stored, although the run returns -1.
            queryNoise();
            return failed(-1);
        }
        queryNoise();

        const int count = platform->VXM_FAEFaceCount ? platform->VXM_FAEFaceCount(profile) : 0;
        if (count > 0 && platform->VXM_EnumFAEFaceRect) {
            std::free(faeFaces);
            faeFaces = static_cast<VXM_FACE_FD*>(std::calloc(size_t(count), sizeof(VXM_FACE_FD)));
            faeFaceCount = 0;
            const VXM_FAE_FACE_RECT* rect = nullptr;
            // A null rect starts the enumeration and each record leads to the next. The count
            // grows with the records written, so it stays right if the library ends early.
            while (faeFaces && faeFaceCount < count
                && (rect = platform->VXM_EnumFAEFaceRect(profile, rect)) != nullptr) {
                VXM_FACE_FD& fd = faeFaces[faeFaceCount++];
                // Rectangles are in units of the analysed image. With analysisWidth 1000 and an
                // image 4000 wide the scale is 4, and a coordinate of 250 becomes 1000; the width
                // ratio serves both axes.
                const double scale = rect->analysisWidth > 0 ? double(img->width) / rect->analysisWidth : 1.0;
                for (int i = 0; i < 12; ++i)
                    fd.coords[i] = int32_t(rect->coords[i] * scale);
                fd.flag1 = rect->confidence > 50;
                fd.flag2 = rect->eyesConfidence > 50;
            }
        }

        if (platform->VXM_GetCartoonDetectionDescriptors) {
            int monolith = 0, version = 0;
            // The first call passes no buffer and fetches the count and verdicts; descriptors are
            // fetched only when the count is exactly the size of the block.
            const int n = platform->VXM_GetCartoonDetectionDescriptors(
                profile, nullptr, &cartoonThreshold, &cartoonValue, &monolith, &version);
            cartoonMonolith = monolith;
            cartoonVersion = version;
            if (n == kCartoonDescriptorCount) {
                if (!cartoonDescriptors)
                    cartoonDescriptors = static_cast<float*>(std::calloc(kCartoonDescriptorCount, sizeof(float)));
                if (cartoonDescriptors)
                    platform->VXM_GetCartoonDetectionDescriptors(
                        profile, cartoonDescriptors, &cartoonThreshold, &cartoonValue, &monolith, &version);
            }
        }
    }


    // A correction may start on the core's findings while the red eyes and
    // faces are searched; it waits in waitUntilComplete for the rest.
    struct Finishing {
        PrecalcParams* self;
        // Runs on every way out from here, an exception included, so that no waiting thread is
        // left blocked.
        ~Finishing() { self->setFinishing(false); }
    } finishing { this };
    // Without later work the callback is not made at all, and the return of this method is the
    // only signal.
    if (onCoreDone && (searchRedEye || doSFB || engine)) {
        setFinishing(true);
        // The flags are raised first, so a correction started from the callback finds them set.
        // The callback itself must not wait on this object: the flags are cleared by this same
        // thread, which would never get there.
        onCoreDone();
    }
    if (searchRedEye)
        redEyes();
    // Called even when no search was made, so that waitForRedEyes does not sit through the face
    // analysis.
    setRedEyesDone();
    // The face analysis that could not run beside the others runs now, when the red-eye search has
    // put the samples back in order.
    if (doSFB && !faceAnalysis.started())
        analyseFaces();
    // An exception from the face thread is thrown on here, to this method's caller.
    faceAnalysis.join();

    // A failure of the dynamic models does not change the result; it leaves the tables null and
    // the run still returns 0.
    if (engine) {
        dynamicEngine = engine;
        precalcDynamic(img, bgr);
    }
    return 0;
}

void PrecalcParams::setFinishing(bool finishing)
{
    {
        std::lock_guard<std::mutex> guard(m_finishingMutex);
        // Both flags move together, so ending the run also frees those waiting for the red eyes if
        // the search threw.
        m_finishing = m_redEyesPending = finishing;
    }
    if (!finishing)
        m_finished.notify_all();
}

void PrecalcParams::setRedEyesDone()
{
    {
        std::lock_guard<std::mutex> guard(m_finishingMutex);
        if (!m_redEyesPending)
            return;
        m_redEyesPending = false;
    }
    m_finished.notify_all();
}

void PrecalcParams::waitUntilComplete()
{
    // With no analysis in its later stage the condition already holds and the call returns at
    // once; the test also covers spurious wake-ups.
    std::unique_lock<std::mutex> guard(m_finishingMutex);
    m_finished.wait(guard, [this] { return !m_finishing; });
}

void PrecalcParams::waitForRedEyes()
{
    std::unique_lock<std::mutex> guard(m_finishingMutex);
    m_finished.wait(guard, [this] { return !m_redEyesPending; });
}

// Builds a 64-bit hash from an 8 x 8 grid of samples, one bit for each: 1 when it is brighter than
// the sample before it. Channel order does not matter, as the three colours are summed. An image
// under 9 pixels either way gets hash 0.
void PrecalcParams::calcImageFingerprint(VexmoorImageTransfer* img)
{
    const int w = img->width;
    const int h = img->height;
    unsigned long long hash = 0;
    if (h >= 9 && w > 8 && img->data) {
        const bool sixteen = img->depth != 0;
        const int sampleBytes = sixteen ? 2 : 1;
        const int channels = hasAlpha(img) ? 4 : 3;
        const int pixelBytes = img->bytesPerPixel > 0 ? img->bytesPerPixel : channels * sampleBytes;
        unsigned previous = 0;
        for (int r = 0; r < 8; ++r) {
            // Steps are ninths of the size: 900 rows give rows 0, 100 and so on to 700, which
            // stays inside the image.
            const uint8_t* row = img->data + size_t(r * (h / 9)) * size_t(img->stride);
            for (int c = 0; c < 8; ++c) {
                const uint8_t* px = row + size_t(c * (w / 9)) * size_t(pixelBytes);
                unsigned brightness;
                if (sixteen) {
                    const auto* s = reinterpret_cast<const uint16_t*>(px);
                    // Brings 16-bit samples to the 8-bit scale, dividing by 3 and by 256 in one
                    // go: three samples of 32768 give 98304 / 768 = 128.
                    brightness = (unsigned(s[0]) + s[1] + s[2]) / 768;
                } else {
                    brightness = (unsigned(px[0]) + px[1] + px[2]) / 3;
                }
                // previous carries over from the end of one row to the start of the next, and the
                // very first sample is compared with 0.
                hash = (hash << 1) | (brightness > previous ? 1u : 0u);
                previous = brightness;
            }
        }
    }
    char text[64];
    // 4000 x 3000 begins 00000fa000000bb8. A short hash is padded with spaces, not zeros, which
    // keeps the text at the 32 characters parseFingerprint demands; sscanf skips them.
    std::snprintf(text, sizeof(text), "%08x%08x%16llx", unsigned(w), unsigned(h), hash);
    fingerprint = text;
}

bool PrecalcParams::compareToImageFingerprint(const std::string& other) const
{
    unsigned w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    unsigned long long a = 0, b = 0;
    if (!parseFingerprint(other, &w2, &h2, &b) || !parseFingerprint(fingerprint, &w1, &h1, &a))
        return false;
    // Differing bits are counted on the exclusive or: hashes ending 1011 and 0010, otherwise
    // equal, differ in two places and still match.
    return w1 == w2 && h1 == h2 && __builtin_popcountll(a ^ b) <= 2;
}

void PrecalcParams::precalcDynamic(VexmoorImageTransfer* img, bool bgr)
{
    if (!dynamicEngine || !img || !img->data)
        return;
    const VXMAIModelInfo info = dynamicEngine->modelInfo(0);
    if (info.valid != 1)
        return;
    // The tables are allocated and freed as a set, so testing one speaks for the three. A later
    // run reuses them.
    if (!dynamicGlobal) {
        dynamicGlobal = static_cast<int32_t*>(std::calloc(kDynamicGlobalCount, sizeof(int32_t)));
        dynamicLocal = static_cast<int32_t*>(std::calloc(kDynamicLocalCount, sizeof(int32_t)));
        dynamicWeights = static_cast<int32_t*>(std::calloc(kDynamicWeightCount, sizeof(int32_t)));
    }
    if (!dynamicGlobal || !dynamicLocal || !dynamicWeights) {
        freeDynamic();
        return;
    }
    const int sixteen = img->depth != 0 ? 1 : 0;
    const int alpha = hasAlpha(img) ? 1 : 0;
    VXMAIDetection result;
    if (!info.needsResize) {
        result = dynamicEngine->run(img->data, img->width, img->height, img->stride, sixteen, bgr, alpha,
            dynamicGlobal, dynamicLocal, dynamicWeights);
    } else {
        const int side = info.inputSize;
        int w = side, h = side;
        // Keeps the proportions, with the shorter side at the model's input size: for side 256, a
        // 6000 x 4000 image gives 256 * 1.5 = 384 and is resized to 384 x 256.
        if (!info.squareInput) {
            const int longSide = std::max(img->width, img->height);
            const int shortSide = std::max(1, std::min(img->width, img->height));
            const int scaledLong = int(double(side) * (double(longSide) / shortSide));
            w = img->width >= img->height ? scaledLong : side;
            h = img->width >= img->height ? side : scaledLong;
        }
        // Checked before the size reaches malloc, as the side comes from the model.
        if (side <= 0 || !platform || !platform->VXM_Resize) {
            freeDynamic();
            return;
        }
        const int pixelBytes = img->bytesPerPixel > 0 ? img->bytesPerPixel : (alpha ? 4 : 3) * (sixteen ? 2 : 1);
        VXMIMAGE source;
        fillCoreImage(&source, img, bgr);
        VXMIMAGE resized;
        resized.width = w;
        resized.height = h;
        resized.stride = w * pixelBytes;
        resized.format = source.format;
        resized.pixels = static_cast<uint8_t*>(std::malloc(size_t(resized.stride) * size_t(h)));
        if (!resized.pixels || platform->VXM_Resize(&source, &resized) != 0) {
            std::free(resized.pixels);
            freeDynamic();
            return;
        }
        result = dynamicEngine->run(resized.pixels, w, h, resized.stride, sixteen, bgr, alpha, dynamicGlobal,
            dynamicLocal, dynamicWeights);
        std::free(resized.pixels);
    }
    // A run that did not finish may have written part of the tables, so they are discarded.
    if (!result.done) {
        freeDynamic();
        return;
    }
    int32_t cell[kDynamicGlobalCount];
    const auto reorder = [&](int32_t* values) {
        // Works from a copy, because an order other than the identity would read values already
        // overwritten.
        std::memcpy(cell, values, sizeof(cell));
        for (int i = 0; i < kDynamicGlobalCount; ++i)
            values[i] = cell[kDynamicOrder[i]];
    };
    reorder(dynamicGlobal);
    // 256 cells of 54 values make up the 13824 of kDynamicLocalCount; those numbers must change
    // together.
    for (int i = 0; i < 256; ++i)
        reorder(dynamicLocal + i * kDynamicGlobalCount);
}

void PrecalcParams::freeDynamic()
{
    std::free(dynamicGlobal);
    std::free(dynamicLocal);
    std::free(dynamicWeights);
    // The null pointers make a second call harmless and let precalcDynamic allocate afresh.
    dynamicGlobal = dynamicLocal = dynamicWeights = nullptr;
}

void PrecalcParams::getCartoonDetection(float* descriptors, float* threshold, float* value, int* version,
    bool* detected, bool* monolith) const
{
    if (!descriptors)
        return;
    // The descriptor block marks whether there are findings; the verdicts alone are not reported
    // without it.
    if (cartoonDescriptors) {
        std::memcpy(descriptors, cartoonDescriptors, sizeof(float) * kCartoonDescriptorCount);
        if (threshold)
            *threshold = cartoonThreshold;
        if (value)
            *value = cartoonValue;
        if (version)
            *version = cartoonVersion;
        // Strictly greater: a value equal to the threshold is not a detection.
        if (detected)
            *detected = cartoonValue > cartoonThreshold;
        if (monolith)
            *monolith = cartoonMonolith == 1;
        return;
    }
    std::memset(descriptors, 0, sizeof(float) * kCartoonDescriptorCount);
    if (threshold)
        *threshold = 0;
    if (value)
        *value = 0;
    if (version)
        *version = 0;
    if (detected)
        *detected = true;
    if (monolith)
        *monolith = true;
}
