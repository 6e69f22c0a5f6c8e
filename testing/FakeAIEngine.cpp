/*
 * Stands in for an engine: both run methods log their image arguments in calls and return a preset
 * result, reading at most the first pixel byte.
 */
#include "FakeAIEngine.h"

FakeAIEngine::FakeAIEngine(int kind)
    : info { kind, 224, 0, 0, 1, 1 }
    , result { -1, 0, 0, 0, 0, 0 }
    , refinedResult { -1, 0, 0, 0, 0, 0 }
{
}

// The three trailing pointers are ignored, so whatever they point to keeps its value.
VXMAIDetection FakeAIEngine::run(const uint8_t* pixels, int width, int height, int stride, int depth16, int bgr,
    int alpha, int32_t*, int32_t*, int32_t*)
{
    Call call;
    call.width = width;
    call.height = height;
    call.stride = stride;
    call.depth16 = depth16;
    call.bgr = bgr;
    call.alpha = alpha;
    call.firstByte = pixels ? pixels[0] : 0;
    calls.push_back(call);
    return result;
}

VXMAIDetection FakeAIEngine::runWithDetection(const uint8_t* pixels, int width, int height, int stride,
    int depth16, int bgr, int alpha, const VXMAIDetection* earlier)
{
    Call call;
    call.width = width;
    call.height = height;
    call.stride = stride;
    call.depth16 = depth16;
    call.bgr = bgr;
    call.alpha = alpha;
    call.withDetection = true;
    // Copied by value, so the log doesn't depend on the caller's record living on.
    if (earlier)
        call.earlier = *earlier;
    call.firstByte = pixels ? pixels[0] : 0;
    calls.push_back(call);
    return refinedResult;
}

bool FakeAIEngine::accepts(const VXMAIDetection* detection)
{
    // A null detection isn't logged but still gets acceptAnswer.
    if (detection)
        acceptsAsked.push_back(*detection);
    return acceptAnswer;
}

VXMAIModelInfo FakeAIEngine::modelInfo(int)
{
    ++modelInfoCalls;
    return info;
}

void FakeAIEngine::release()
{
    // Only raises a flag; the logged calls stay readable.
    released = true;
}
