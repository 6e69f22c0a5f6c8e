#pragma once
// A test double of an outside AI engine. Tests set the model description and
// the answers, then read what the engine was given. Not thread-safe; one
// test drives it at a time.

#include <cstdint>
#include <vector>

#include "IVXMAIEngine.h"

class FakeAIEngine : public IVXMAIEngine {
public:
    // A valid model of the given kind that takes the image as it is.
    explicit FakeAIEngine(int kind = 4);

    // What one run was handed.
    struct Call {
        int width = 0;
        int height = 0;
        int stride = 0;
        int depth16 = 0;
        int bgr = 0;
        int alpha = 0;
        bool withDetection = false;
        VXMAIDetection earlier {}; // runWithDetection only
        uint8_t firstByte = 0; // first pixel byte, 0 for a null buffer
    };

    // Answers; every field may be changed between calls.
    VXMAIModelInfo info;
    VXMAIDetection result; // of run
    VXMAIDetection refinedResult; // of runWithDetection
    bool acceptAnswer = true;

    // Recorded.
    std::vector<Call> calls;
    std::vector<VXMAIDetection> acceptsAsked;
    int modelInfoCalls = 0;
    bool released = false;

    VXMAIDetection run(const uint8_t* pixels, int width, int height, int stride, int depth16, int bgr, int alpha,
        int32_t* globalModel, int32_t* localModel, int32_t* fusionWeights) override;
    VXMAIDetection runWithDetection(const uint8_t* pixels, int width, int height, int stride, int depth16, int bgr,
        int alpha, const VXMAIDetection* earlier) override;
    bool accepts(const VXMAIDetection* detection) override;
    void reserved3() override { }
    void reserved4() override { }
    VXMAIModelInfo modelInfo(int which) override;
    void reserved6() override { }
    void reserved7() override { }
    // Only marks the engine; the test owns the object.
    void release() override;
};
