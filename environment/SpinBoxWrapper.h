#pragma once
// The tool panels' integer spin box: every change is reported as
// valueChanged(value, true); setValue emits nothing. Installed as an event
// filter on a spin box, it selects the whole number on a click and
// swallows wheel events.

#include <QSpinBox>

class SpinBoxWrapper : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinBoxWrapper(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void setValue(int value);

signals:
    void valueChanged(int value, bool moving);
};
