#pragma once
// Engine host doubles for scheduling tests: safe to call from pool threads,
// with gates that hold loads and corrections until the test opens them,
// refused files, and full-resolution progress that the test reports by
// hand. An EngineHostScript makes the hosts and keeps them for the whole
// test, so a host is never freed under a task that still uses it;
// Release() only marks it.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "FakeEngineHost.h"

// A barrier that threads pass only while it is open.
class Gate {
public:
    explicit Gate(bool open = true)
        : m_open(open)
    {
    }

    void open();
    void close();
    // Blocks the caller until the gate is open.
    void pass();
    // Whether at least count callers are held within ms milliseconds.
    bool waitForHeld(int count, int ms);
    int held() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open;
    int m_held = 0;
};

class EngineHostScript;

class ScriptedEngineHost : public FakeEngineHost {
public:
    // lowResOnly: loads keep the preview only, as a preview-only platform.
    ScriptedEngineHost(EngineHostScript* script, bool lowResOnly);

    bool lowResOnly() const { return m_lowResOnly; }

    std::atomic<int> loads { 0 };
    std::atomic<int> previewApplies { 0 };
    std::atomic<int> fullApplies { 0 };
    std::atomic<int> asyncApplies { 0 };
    std::atomic<int> previewColorSteps { 0 };
    std::atomic<int> fullColorSteps { 0 };
    std::atomic<bool> isReleased { false };
    // Held by this host's corrections only, after the script's gate.
    Gate ownApplyGate;

    // Layer 0 of the last stack given to ApplyCorrection (preview) and to
    // ApplyCorrectionFullAsync; zeroed before the first.
    VXMParams lastPreviewLayer() const;
    VXMParams lastAsyncLayer() const;

    // Calls the callback of the last ApplyCorrectionFullAsync with
    // (current, total); false when there was none.
    bool report(int current, int total);

    int LoadImageFromPath(const char* path, VXMParamsStack* detectionStack, int previewSize, float* originalScaling,
        void* rawLibHandle, VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic) override;
    int GetImage(VXMImageTransfer* out, bool original, bool fullSize) override;
    int ApplyCorrection(VXMParamsStack* stack, VXMDetector* detector, bool needFullSize) override;
    int ApplyCorrectionFullAsync(
        VXMParamsStack* stack, ProgressCallback callback, void* userData, VXMDetector* detector) override;
    int ApplyPhotoshopColorCorrection(bool fullSize) override;
    int GetImageProperties(bool* isRaw, std::string* cameraMake, std::string* cameraModel, int* fullWidth,
        int* fullHeight) override;
    void Release() override;

private:
    EngineHostScript* m_script;
    bool m_lowResOnly;
    mutable std::mutex m_mutex; // the pictures and the recorded stacks
    VXMParams m_previewLayer {};
    VXMParams m_asyncLayer {};
    ProgressCallback m_callback = nullptr;
    void* m_userData = nullptr;
};

class EngineHostScript {
public:
    // Size of the loaded full image; the preview is the same size.
    int width = 96;
    int height = 64;
    // Loads of files whose path ends with one of these fail with -2.
    std::set<std::string> refused;

    // Held by every host of the script.
    Gate loadGate;
    Gate applyGate;

    // A new host, kept until the script is destroyed.
    ScriptedEngineHost* makeHost(bool lowResOnly);
    int hostCount() const;
    ScriptedEngineHost* host(int index) const;
    ScriptedEngineHost* lastHost() const;
    // Loads over all hosts.
    int totalLoads() const;

    bool refuses(const std::string& path) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<ScriptedEngineHost>> m_hosts;
};
