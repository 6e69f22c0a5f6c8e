#pragma once
// The tool panels' decimal spin box: every change is reported as
// valueChanged(value, true).

#include <QDoubleSpinBox>

class DoubleSpinBoxWrapper : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit DoubleSpinBoxWrapper(QWidget* parent = nullptr);

signals:
    void valueChanged(double value, bool moving);
};
