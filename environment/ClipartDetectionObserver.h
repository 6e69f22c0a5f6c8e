#pragma once
// Observer of Environment's clip-art detection switch. Construction
// registers the object and destruction unregisters it, so an owner embeds
// one as a member to bound the registration. GUI thread only.

#include <functional>

class ClipartDetectionObserver {
public:
    explicit ClipartDetectionObserver(std::function<void(bool)> callback);
    ~ClipartDetectionObserver();
    ClipartDetectionObserver(const ClipartDetectionObserver&) = delete;
    ClipartDetectionObserver& operator=(const ClipartDetectionObserver&) = delete;

    // Calls the callback; an empty callback throws std::bad_function_call.
    void observe(bool enabled);

private:
    std::function<void(bool)> m_callback;
};
