/*
 * Stores the callback by moving it in; nothing here calls it.
 */
#include "KeyPressEventMonitor.h"

#include <utility>

KeyPressEventMonitor::KeyPressEventMonitor(std::function<void()> callback)
    : m_callback(std::move(callback))
{
}

KeyPressEventMonitor::~KeyPressEventMonitor() = default;
