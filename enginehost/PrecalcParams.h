#pragma once
// What the engine host learns about one image before correcting it: the
// core's analysis profile with its noise, tint, face and clip-art findings,
// the red-eye lists, the face engine state (through the face-engine glue),
// the dynamic tone models and the image fingerprint.
//
// One object belongs to one image state; the correction pipeline also makes
// short-lived ones for changed buffers. precalculateParams fills it; the
// members are read directly by the glue, the pipeline and the dynamic step.
// The object owns the face rectangles, clip-art descriptors, dynamic models,
// the 4:2:0 copy and the face-engine objects. `lock` guards the face-engine
// members; everything else is used by one operation at a time. Arrays the
// object owns are malloc blocks.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "IVXMAIEngine.h"
#include "Pupilo.h"
#include "SfbRecords.h"
#include "VXMRecords.h"
#include "VexmoorCore.h"

struct SfbEngine;
class VXMPlatformImpl;

class PrecalcParams {
public:
    static constexpr int kCartoonDescriptorCount = 90;
    static constexpr int kDynamicGlobalCount = 54;
    static constexpr int kDynamicLocalCount = 13824;
    static constexpr int kDynamicWeightCount = 256;

    explicit PrecalcParams(void* platform);
    ~PrecalcParams();

    PrecalcParams(const PrecalcParams&) = delete;
    PrecalcParams& operator=(const PrecalcParams&) = delete;

    // A copy for analysing and correcting another buffer of the same image
    // while this object may serve a queued correction; made under `lock`.
    // It holds the findings, models and flags, not what the outside
    // libraries own (the core profile, the red-eye lists, the face engine),
    // which its own precalculateParams makes again.
    std::unique_ptr<PrecalcParams> copy();

    // The analysis. img is analysed by the core, img2 searched for red eyes
    // (img is the red-eye library's extra view), img3 handed to the face
    // glue. Options in order: core analysis, noise, red eye, face
    // beautification, face detection, an unused one, blue-green-red channel
    // order. extra > 0 forces the core analysis. faces/faceCount are the
    // user's faces that belong to fingerprint. Returns 0, -1 (image below
    // 32 x 32, or the core failed), -9 (core status 5) or -10 (status 7).
    int precalculateParams(VexmoorImageTransfer* img, VexmoorImageTransfer* img2, VexmoorImageTransfer* img3,
        int iso, const char* cameraModel, bool flashNotFired, void* filterRecord, bool doCore, bool doNoise,
        bool doRedEye, bool doSFB, bool doFD, bool unused, bool bgr, int extra, const VXM_FACE* faces,
        int faceCount, const char* fingerprint, IVXMAIEngine* dynamicEngine);

    // Called by precalculateParams on its thread once the core's analysis is
    // there (the profile, its findings, the fingerprint) while the red-eye
    // search, the face analysis or the dynamic models are still to come.
    std::function<void()> onCoreDone;
    // Blocks until precalculateParams has finished what it does after
    // onCoreDone: whatever reads the red-eye lists, the face members or the
    // dynamic models of an analysis that may still be running calls this
    // first.
    void waitUntilComplete();
    // Blocks until the red-eye lists are there: the same, without waiting
    // for the face analysis and dynamic models that may still follow.
    void waitForRedEyes();

    void calcImageFingerprint(VexmoorImageTransfer* img);
    // True for a 32-character fingerprint of the same size whose hash
    // differs from this one's in at most two bits.
    bool compareToImageFingerprint(const std::string& other) const;
    std::string imageFingerprint() const { return fingerprint; }

    void precalcDynamic(VexmoorImageTransfer* img, bool bgr);
    void freeDynamic();

    bool noiseDetected(int preset) const { return preset == 5 ? noiseFindings[1] : noiseFindings[0]; }
    bool noiseDetectedForPreset(int preset) const
    {
        return preset == 3 || preset == 4 ? noiseFindings[1] : noiseFindings[0];
    }
    bool tintDetected(int mode) const;
    VXM_PROFILE getVXMProfile() const { return profile; }
    int getPrecalcNoiseWidth() const { return analysedWidth; }
    bool redeyeDetected() const { return reDetected; }
    tagRE_LIST* getReList(int) { return &reList; }
    void* getFilterRecord() const;
    bool IsPupiloEnabled() const { return reEnabled; }
    bool IsNoiseEnabled() const { return noiseEnabled; }
    bool IsSFBEnabled() const { return sfbEnabled; }
    bool IsFDEnabled() const { return fdEnabled; }
    void destroyFullYUV();
    // Copies the 90 descriptors and the verdicts; nothing when descriptors
    // is null. Without stored descriptors: zeros, detected and monolith true.
    void getCartoonDetection(float* descriptors, float* threshold, float* value, int* version, bool* detected,
        bool* monolith) const;

    // Face engine (through the glue).
    SfbEngine* sfbEngine = nullptr;
    SFB_FACE* sfbFaces = nullptr; // engine-owned
    int32_t sfbFaceCount = 0;
    _SFB_ENGINE_CFG* sfbAutoSettings = nullptr; // sfbFaceCount records (a malloc block), or null
    int32_t sfbAnalysedSide = 0;
    int32_t sfbSearch = 0; // SfbFaceSearch of the current image
    int32_t sfbSearchCode = 0; // the engine's result when the search failed
    std::mutex lock;
    GT_IMAGE* fullYUV = nullptr;
    uint8_t* fullYUVBuffer = nullptr;

    // Core findings.
    VXM_FACE_FD* faeFaces = nullptr;
    int32_t faeFaceCount = 0;
    VXMPlatformImpl* platform = nullptr; // not owned
    int32_t iso = -1;
    std::string cameraModel;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t* dynamicGlobal = nullptr;
    int32_t* dynamicLocal = nullptr;
    int32_t* dynamicWeights = nullptr;
    bool flashNotFired = false;
    void* filterRecord = nullptr;
    VXM_PROFILE profile = nullptr;
    int32_t analysedWidth = 0;
    bool noiseFindings[2] = { false, false };

    // Red eye.
    tagRE_LIST reList;
    tagRE_LIST reTagList;
    bool reListsInitialised = false;
    bool reDetected = false;
    int32_t reWidth = 0;

    // Which analyses were ever requested.
    bool reEnabled = false;
    bool noiseEnabled = false;
    bool sfbEnabled = false;
    bool fdEnabled = false;

    std::string fingerprint;
    float* cartoonDescriptors = nullptr;
    float cartoonThreshold = 0;
    float cartoonValue = 0;
    int32_t cartoonVersion = 0;
    int32_t cartoonMonolith = 0;
    IVXMAIEngine* dynamicEngine = nullptr; // not owned
    const PrecalcParams* copiedFrom = nullptr; // the analysis this one is a copy of, not owned

private:
    void releaseProfile();
    void setFinishing(bool finishing);
    void setRedEyesDone();

    std::mutex m_finishingMutex;
    std::condition_variable m_finished;
    bool m_finishing = false;
    bool m_redEyesPending = false;
};
