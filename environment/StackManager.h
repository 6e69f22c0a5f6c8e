#pragma once
// Pushes the commands an Undoable emits onto its undo stack (limit 99).
// Child of the undoable, as is the stack.

#include <QObject>

#include "Undoable.h"

class QUndoCommand;
class QUndoStack;

class StackManager : public QObject {
    Q_OBJECT
public:
    static const int kUndoLimit = 99;

    explicit StackManager(Undoable* undoable);

    QUndoStack* undoStack() const;

private slots:
    // Pushes the command (which runs its redo and may merge it), or
    // deletes it for NO_PUSH.
    void onStateChanged(QUndoCommand* cmd, PushOption opt);

private:
    QUndoStack* m_undoStack;
};
