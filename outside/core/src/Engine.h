#pragma once
// The core's engine handle: threading and options. A null engine handle is
// accepted everywhere and behaves as a default engine.

#include <atomic>
#include <cstdint>
#include <string>

namespace vxm {

struct Engine {
    static constexpr uint32_t kMagic = 0x56584D45; // "VXME"
    uint32_t magic = kMagic;
    std::atomic<bool> singleThreaded {false};
    std::atomic<int> maxThreads {0}; // 0: every core
    std::atomic<int> faceDetection {1};
    std::string modelFolder;

    int threads() const;
};

// The engine behind a handle, or null when the handle is not one of ours.
Engine* engineFromHandle(void* handle);

// Threads to use for a call with this handle (a default for null).
int threadsFor(void* handle);

// Engine option ids of VXM_SetParam.
enum EngineParam : int {
    kParamThreads = 1, // maximum worker threads, 0 = every core
    kParamFaceDetection = 2, // 0 off, 1 on
};

} // namespace vxm
