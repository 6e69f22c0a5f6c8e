#pragma once
// A document that reports undoable changes without knowing the undo stack:
// it emits each new command with stateChanged, and the StackManager it
// owns pushes the command. The receiver owns the command.

#include <QMetaType>
#include <QObject>

class QUndoCommand;

// How a command enters the undo stack.
enum PushOption {
    PUSH = 0, // a separate command
    PUSH_MERGEABLE = 1, // may merge into the previous command (the command decides)
    NO_PUSH = 2, // applied without an undo step
};
Q_DECLARE_METATYPE(PushOption)

class Undoable : public QObject {
    Q_OBJECT
public:
    explicit Undoable(QObject* parent = nullptr);

signals:
    void stateChanged(QUndoCommand* cmd, PushOption opt);
};
