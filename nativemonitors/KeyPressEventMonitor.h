#pragma once
// Runs a callback for the zoom-in keys: Ctrl with "+", "=" or the keypad
// plus. Such a key press is consumed, and so is its shortcut-override step,
// so no shortcut of the same keys fires as well: one callback per press.
// An event filter on the application, active from construction to
// destruction; inactive when the callback is empty or no application
// exists yet. GUI thread.

#include <functional>
#include <memory>

class KeyPressEventMonitor {
public:
    explicit KeyPressEventMonitor(std::function<void()> callback);
    ~KeyPressEventMonitor();

    KeyPressEventMonitor(const KeyPressEventMonitor&) = delete;
    KeyPressEventMonitor& operator=(const KeyPressEventMonitor&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> m_filter;
};
