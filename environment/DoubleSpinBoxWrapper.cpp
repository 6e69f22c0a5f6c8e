/*
 * Relays the base class's one-argument valueChanged as the two-argument signal that hides it, with
 * the flag fixed at true.
 */
#include "DoubleSpinBoxWrapper.h"

DoubleSpinBoxWrapper::DoubleSpinBoxWrapper(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    connect(this, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { emit valueChanged(value, true); });
}
