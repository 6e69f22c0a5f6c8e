/*
 * Lets tests set up and read the state inside the fake libraries, build correction stacks and
 * capture Qt log messages. The state lives in the loaded libraries and is shared by the whole
 * process, so resetFakes has to run between tests.
 */
#pragma once
// Shared helpers of the engine host tests: the fake library folders and
// their state, a capture of log messages, and a temporary folder.

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <QtGlobal>

#include "FakeLibraries.h"
#include "VXMRecords.h"

namespace testing_support {

// A caller-side stack of four zeroed layers with the groups on.
struct CallerStack {
    // The stack points into this object's own arrays, so a copy would still refer to the original.
    // Only layer 0 gets a mask type, and the crop covers the whole image.
    CallerStack()
    {
        std::memset(params, 0, sizeof(params));
        std::memset(masks, 0, sizeof(masks));
        for (VXMParams& p : params) {
            p.bGroupTone = p.bGroupColor = p.bGroupDetails = p.bGroupEyes = p.bGroupSkin = true;
            p.iPCVersion = 6;
            p.pcOpacity = 100;
        }
        masks[0].type = 1;
        for (VXMMask& m : masks)
            m.centerX = m.centerY = 0.5f;
        std::memset(&crop, 0, sizeof(crop));
        crop.crop_center_x = crop.crop_center_y = 0.5f;
        crop.crop_w = crop.crop_h = 1;
        stack.count = 4;
        stack.params = params;
        stack.masks = masks;
        stack.crop = &crop;
        stack.faces = nullptr;
        stack.faceCount = 0;
    }
    VXMParams params[4];
    VXMMask masks[4];
    VXMCropSettings crop;
    VXMParamsStack stack;
};


// "full" (core and red-eye), "nore" (core only), "nocore" (red-eye only), "empty".
inline std::string fakeBin(const char* kind)
{
    return std::string(FAKE_BIN_ROOT) + "/" + kind;
}

inline FakeCoreState* fakeCore()
{
    // Opened once and kept open. Opening a file that is already loaded yields the same instance,
    // so its state is shared with other users of that file.
    static void* handle = dlopen((fakeBin("full") + "/libVexmoorPro_x64.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto state = handle ? reinterpret_cast<PFN_FakeCore_State>(dlsym(handle, "FakeCore_State")) : nullptr;
    return state ? state() : nullptr;
}

inline FakePupiloState* fakePupilo()
{
    static void* handle = dlopen((fakeBin("full") + "/libPupilo.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto state = handle ? reinterpret_cast<PFN_FakePupilo_State>(dlsym(handle, "FakePupilo_State")) : nullptr;
    return state ? state() : nullptr;
}

inline void resetFakes()
{
    if (FakeCoreState* c = fakeCore()) {
        // Live counts survive because objects may still hold engines: zeroed with one open, the
        // count would drop to -1 on its release.
        const int engines = c->liveEngines;
        const int profiles = c->liveProfiles;
        std::memset(c, 0, sizeof(*c));
        c->liveEngines = engines;
        c->liveProfiles = profiles;
    }
    if (FakePupiloState* p = fakePupilo()) {
        std::memset(p, 0, sizeof(*p));
        p->detectResult = 1;
    }
}

// Collects every log message while it lives.
class MessageLog {
public:
    // Only one log may exist at a time, since the handler finds it through a single static
    // pointer. The pointer is set before the handler is installed and cleared after it is removed.
    MessageLog()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&MessageLog::handler);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    bool contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& m : m_messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static MessageLog*& current()
    {
        static MessageLog* log = nullptr;
        return log;
    }
    // May run on any thread that logs, hence the lock. Messages are not passed on to the previous
    // handler.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (MessageLog* log = current()) {
            std::lock_guard<std::mutex> lock(log->m_mutex);
            log->m_messages.push_back(message.toStdString());
        }
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
    QtMessageHandler m_previous;
};

inline std::string tempPath(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(QString::fromUtf8(name)).toStdString();
}

} // namespace testing_support
