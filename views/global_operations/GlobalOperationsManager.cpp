/*
 * Keeps raw operation pointers in a list whose last entry is the top. Callbacks are copied out of
 * their operation before the call, so a callback may remove or destroy the operation it came from.
 * Removal changes the list before it calls resume, while a push calls suspend first and appends
 * afterwards.
 */
#include "GlobalOperationsManager.h"

namespace {

void invoke(const std::function<void()>& callback)
{
    if (callback)
        callback();
}

} // namespace

GlobalOperationsManager::GlobalOperationsManager(QObject* parent)
    : QObject(parent)
{
}

GlobalOperationsManager::~GlobalOperationsManager() = default;

void GlobalOperationsManager::addOperation(GlobalOperation* operation)
{
    if (!m_operations.isEmpty()) {
        // A copy: the callback may remove its operation and end its owner.
        const std::function<void()> suspend = m_operations.last()->suspend;
        invoke(suspend);
    }
    // Appended only after suspend has returned. If crop in [base, crop] removes itself while being
    // suspended, the new operation lands directly on base.
    m_operations.append(operation);
}

void GlobalOperationsManager::removeOperation(GlobalOperation* operation)
{
    // Finds the lowest entry. With the same operation pushed twice, index 0 goes, which is not the
    // top, so nothing is resumed.
    const int index = m_operations.indexOf(operation);
    if (index < 0)
        return;
    // Must be worked out before removeAt() shortens the list.
    const bool top = index == m_operations.size() - 1;
    m_operations.removeAt(index);
    if (top && !m_operations.isEmpty()) {
        const std::function<void()> resume = m_operations.last()->resume;
        invoke(resume);
    }
}

void GlobalOperationsManager::accept()
{
    if (m_operations.isEmpty())
        return;
    const std::function<void()> callback = m_operations.last()->accept;
    invoke(callback);
}

void GlobalOperationsManager::cancel()
{
    if (m_operations.isEmpty())
        return;
    const std::function<void()> callback = m_operations.last()->cancel;
    invoke(callback);
}
