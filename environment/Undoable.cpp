#include "Undoable.h"

Undoable::Undoable(QObject* parent)
    : QObject(parent)
{
    // Lets stateChanged cross threads through a queued connection.
    static const int registered = qRegisterMetaType<PushOption>("PushOption");
    Q_UNUSED(registered);
}
