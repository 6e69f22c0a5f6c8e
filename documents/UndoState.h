#pragma once
// A document whose whole undoable value is one shared, immutable state of
// type State: undo commands restore a state by handing it back here.

#include <QSharedPointer>
#include <QString>

#include "Undoable.h"

template <typename State>
class UndoState {
public:
    virtual ~UndoState() = default;

    // Makes state current. cmdId names the change (commands with equal
    // texts may merge); opt says whether an undo command is pushed.
    virtual void setState(QSharedPointer<State> state, QString cmdId, PushOption opt) = 0;
};
