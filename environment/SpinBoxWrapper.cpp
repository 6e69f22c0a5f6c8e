/*
 * Forwards each change of the number under a two-argument signal and, as an event filter, alters
 * clicks and wheel turns.
 */
#include "SpinBoxWrapper.h"

#include <QEvent>
#include <QTimer>

SpinBoxWrapper::SpinBoxWrapper(QWidget* parent)
    : QSpinBox(parent)
{
    connect(this, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) { emit valueChanged(value, true); });
}

void SpinBoxWrapper::setValue(int value)
{
    // Blocking also silences the forwarding connection; restoring the earlier state keeps a
    // caller's own block in force.
    const bool wasBlocked = blockSignals(true);
    QSpinBox::setValue(value);
    blockSignals(wasBlocked);
}

bool SpinBoxWrapper::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnabled() && event->type() == QEvent::MouseButtonPress) {
        // After the press has placed the cursor, select the whole number.
        QTimer::singleShot(0, this, &QAbstractSpinBox::selectAll);
    } else if (event->type() == QEvent::Wheel) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}
