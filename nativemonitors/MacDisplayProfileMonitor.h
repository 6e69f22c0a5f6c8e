#pragma once
// Reports the display's ICC profile as raw bytes: the _ICC_PROFILE
// property (_ICC_PROFILE_<n> for X screen n > 0) of the root window of
// the display's default screen, read at request, when the
// property changes, when the watched window moves to another screen and
// when the primary screen changes. Off the X11 platform (offscreen,
// Wayland), without an X server or without the property, the callback
// gets a null pointer and 0. GUI thread.

#include <functional>
#include <memory>
#include <string>

class MacDisplayProfileMonitor {
public:
    using Callback = std::function<void(char* data, int length)>;

    // nativeWindow: QWindow::winId() of the window to follow between
    // screens, or null. The callback is not called here.
    MacDisplayProfileMonitor(void* nativeWindow, Callback callback);
    ~MacDisplayProfileMonitor();

    MacDisplayProfileMonitor(const MacDisplayProfileMonitor&) = delete;
    MacDisplayProfileMonitor& operator=(const MacDisplayProfileMonitor&) = delete;

    // Calls the callback once with the current profile.
    void onDisplayProfileChanged();

    // The profile of the default screen of the display named by DISPLAY
    // (or the one given); empty without a server or a property.
    static std::string readScreenProfile(const char* display = nullptr);

private:
    class Watch;
    Callback m_callback;
    std::unique_ptr<Watch> m_watch;
};
