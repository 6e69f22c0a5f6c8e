/*
 * Ties a callback to Environment's switch: the object is registered for its whole lifetime and
 * passes each reported value on to the callback.
 */
#include "ClipartDetectionObserver.h"

#include "Environment.h"

#include <utility>

ClipartDetectionObserver::ClipartDetectionObserver(std::function<void(bool)> callback)
    : m_callback(std::move(callback))
{
    Environment::addClipartDetectionObserver(this);
}

ClipartDetectionObserver::~ClipartDetectionObserver()
{
    Environment::removeClipartDetectionObserver(this);
}

void ClipartDetectionObserver::observe(bool enabled)
{
    m_callback(enabled);
}
