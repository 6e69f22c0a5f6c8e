#pragma once
// Runs a callback for the zoom-in keys pressed anywhere in the
// application. This build's monitor watches nothing yet.

#include <functional>

class KeyPressEventMonitor {
public:
    explicit KeyPressEventMonitor(std::function<void()> callback);
    ~KeyPressEventMonitor();

    KeyPressEventMonitor(const KeyPressEventMonitor&) = delete;
    KeyPressEventMonitor& operator=(const KeyPressEventMonitor&) = delete;

private:
    std::function<void()> m_callback;
};
