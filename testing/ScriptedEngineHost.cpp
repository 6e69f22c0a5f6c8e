/*
 * Lets a test hold engine host calls at gates and watch them from another thread. Loads and
 * corrections wait at a gate first and take the host's mutex only afterwards, so a held call
 * doesn't block GetImage or the read-outs. The script creates and owns the hosts and supplies
 * their picture size, refused names and shared gates, so it must outlive any call on them.
 */
#include "ScriptedEngineHost.h"

#include <chrono>

void Gate::open()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
    }
    m_changed.notify_all();
}

// A waiting thread that open() woke but that hasn't yet retaken the mutex finds the gate shut
// again and stays.
void Gate::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
}

// The count rises before the wait so that waitForHeld can see the arrival. At an open gate the
// mutex is kept from start to end, so passing straight through never shows as held.
void Gate::pass()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_held;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
    --m_held;
    m_changed.notify_all();
}

// Returns at once if enough threads are already waiting, and false when the time runs out.
bool Gate::waitForHeld(int count, int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_held >= count; });
}

int Gate::held() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

ScriptedEngineHost::ScriptedEngineHost(EngineHostScript* script, bool lowResOnly)
    : m_script(script)
    , m_lowResOnly(lowResOnly)
{
}

VXMParams ScriptedEngineHost::lastPreviewLayer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_previewLayer;
}

VXMParams ScriptedEngineHost::lastAsyncLayer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_asyncLayer;
}

bool ScriptedEngineHost::report(int current, int total)
{
    ProgressCallback callback = nullptr;
    void* userData = nullptr;
    {
        // Copied under the lock but called outside it, so the callback may call GetImage, which
        // takes the same mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback;
        userData = m_userData;
    }
    if (!callback)
        return false;
    callback(current, total, userData);
    return true;
}

int ScriptedEngineHost::LoadImageFromPath(
    const char* path, VXMParamsStack*, int previewSize, float*, void*, VXMRAWParams*, IVXMAIEngine*)
{
    // Loads are counted after the gate: one still held there isn't in loads yet.
    m_script->loadGate.pass();
    ++loads;
    const std::string file = path ? path : "";
    std::lock_guard<std::mutex> lock(m_mutex);
    loadedPath = file;
    loadedPreviewSize = previewSize;
    if (m_script->refuses(file)) {
        // A refused load drops the earlier pictures too, so GetImage then hands out empty
        // transfers.
        original = Picture();
        originalFull = Picture();
        corrected = Picture();
        correctedFull = Picture();
        return -2;
    }
    original = Picture::pattern(m_script->width, m_script->height, 3);
    corrected = original;
    // With low resolution only, full-size requests find an empty picture.
    originalFull = m_lowResOnly ? Picture() : original;
    correctedFull = originalFull;
    return 0;
}

int ScriptedEngineHost::GetImage(VXMImageTransfer* out, bool useOriginal, bool fullSize)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return FakeEngineHost::GetImage(out, useOriginal, fullSize);
}

int ScriptedEngineHost::ApplyCorrection(VXMParamsStack* stack, VXMDetector*, bool needFullSize)
{
    // The script's gate holds every host it made, the second just this one; the counters rise
    // after both.
    m_script->applyGate.pass();
    ownApplyGate.pass();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (needFullSize) {
        ++fullApplies;
    } else {
        ++previewApplies;
        if (stack && stack->params && stack->count > 0)
            m_previewLayer = stack->params[0];
    }
    return 0;
}

int ScriptedEngineHost::ApplyCorrectionFullAsync(VXMParamsStack* stack, ProgressCallback callback, void* userData,
    VXMDetector*)
{
    ++asyncApplies;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (stack && stack->params && stack->count > 0)
        m_asyncLayer = stack->params[0];
    // Kept for report(); a later call replaces it.
    m_callback = callback;
    m_userData = userData;
    return 0;
}

int ScriptedEngineHost::ApplyPhotoshopColorCorrection(bool fullSize)
{
    if (fullSize)
        ++fullColorSteps;
    else
        ++previewColorSteps;
    return 0;
}

// Answers 0 even after a refused load, with both sizes 0.
int ScriptedEngineHost::GetImageProperties(
    bool* isRaw, std::string* cameraMake, std::string* cameraModel, int* fullWidth, int* fullHeight)
{
    if (isRaw)
        *isRaw = false;
    if (cameraMake)
        cameraMake->clear();
    if (cameraModel)
        cameraModel->clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The full size is known also when only the preview is kept.
    if (fullWidth)
        *fullWidth = original.width;
    if (fullHeight)
        *fullHeight = original.height;
    return 0;
}

void ScriptedEngineHost::Release()
{
    isReleased = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    // From here on report() calls nothing and returns false.
    m_callback = nullptr;
    m_userData = nullptr;
}

ScriptedEngineHost* EngineHostScript::makeHost(bool lowResOnly)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Held by pointer, so host addresses stay valid as the vector grows.
    m_hosts.push_back(std::make_unique<ScriptedEngineHost>(this, lowResOnly));
    return m_hosts.back().get();
}

int EngineHostScript::hostCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_hosts.size());
}

ScriptedEngineHost* EngineHostScript::host(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return index >= 0 && index < int(m_hosts.size()) ? m_hosts[size_t(index)].get() : nullptr;
}

ScriptedEngineHost* EngineHostScript::lastHost() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hosts.empty() ? nullptr : m_hosts.back().get();
}

int EngineHostScript::totalLoads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int total = 0;
    for (const auto& host : m_hosts)
        total += host->loads;
    return total;
}

// Compares endings: "bad.jpg" refuses "/a/bad.jpg" and also "/a/notbad.jpg". The length test keeps
// the subtraction from wrapping.
bool EngineHostScript::refuses(const std::string& path) const
{
    for (const std::string& name : refused)
        if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
            return true;
    return false;
}
