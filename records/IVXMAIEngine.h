#pragma once
// Interface of an AI network object made by the outside AI engine library
// (createVXMAIEngine in libVXMAIEngine.so). The operation table is a binary
// interface called by slot: the order of the virtual functions below is
// fixed, reserved slots included, and there is no virtual destructor; an
// engine is ended only through release().

#include <cstdint>

// Six values of one run. For the scene classifier: the scene class (-1 when
// nothing was detected), an unread value, the skin value (skin-tone type),
// an unread value, the done flag (non-zero: valid) and the dark-skin flag.
struct VXMAIDetection {
    int32_t sceneClass;
    int32_t value2;
    int32_t skinValue;
    int32_t value4;
    int32_t done;
    int32_t darkSkin;
};

// What an engine reports about its model.
struct VXMAIModelInfo {
    int32_t kind; // 4 for a scene-detection model
    int32_t inputSize; // side of the model's input in pixels
    int32_t needsResize; // the input must be resized to inputSize
    int32_t squareInput; // the input must be square
    int32_t valid; // non-zero when this description is valid
    int32_t uid; // model uid
};

static_assert(sizeof(VXMAIDetection) == 24, "VXMAIDetection size");
static_assert(sizeof(VXMAIModelInfo) == 24, "VXMAIModelInfo size");

class IVXMAIEngine {
public:
    // Slot 0. depth16 is 0 for 8-bit, 1 for 16-bit samples. The three model
    // outputs are used by the dynamic tone models (54, 13,824 and 256 int32)
    // and are null for the other models.
    virtual VXMAIDetection run(const uint8_t* pixels, int width, int height, int stride, int depth16, int bgr,
        int alpha, int32_t* globalModel, int32_t* localModel, int32_t* fusionWeights)
        = 0;
    // Slot 1: a run that refines an earlier detection.
    virtual VXMAIDetection runWithDetection(const uint8_t* pixels, int width, int height, int stride, int depth16,
        int bgr, int alpha, const VXMAIDetection* earlier)
        = 0;
    // Slot 2: whether the model applies to a detection.
    virtual bool accepts(const VXMAIDetection* detection) = 0;
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;
    // Slot 5: the model description; called with 0.
    virtual VXMAIModelInfo modelInfo(int which) = 0;
    virtual void reserved6() = 0;
    virtual void reserved7() = 0;
    // Slot 8: ends the engine; the pointer is not used afterwards.
    virtual void release() = 0;

protected:
    ~IVXMAIEngine() = default;
};

extern "C" {
// Exported by the AI engine library: an engine for a model file (UTF-8
// path), or null when the file cannot be used.
typedef IVXMAIEngine* (*PFN_createVXMAIEngine)(const char* modelPath);
}
