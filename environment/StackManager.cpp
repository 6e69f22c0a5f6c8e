/*
 * Routes each emitted command either onto the stack or to deletion.
 */
#include "StackManager.h"

#include <QUndoStack>

StackManager::StackManager(Undoable* undoable)
    : QObject(undoable)
    , m_undoStack(new QUndoStack(undoable))
{
    // Set while the stack is empty, because Qt ignores a limit set later.
    m_undoStack->setUndoLimit(kUndoLimit);
    connect(undoable, &Undoable::stateChanged, this, &StackManager::onStateChanged);
}

QUndoStack* StackManager::undoStack() const
{
    return m_undoStack;
}

void StackManager::onStateChanged(QUndoCommand* cmd, PushOption opt)
{
    if (opt == NO_PUSH) {
        delete cmd;
        return;
    }
    m_undoStack->push(cmd);
}
