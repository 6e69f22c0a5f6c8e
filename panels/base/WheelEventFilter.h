#pragma once
// Keeps mouse-wheel turns away from panel controls that do not have the
// keyboard focus. A kept-back wheel event stays unaccepted, so Qt hands it
// on to the widget's parents: turning the wheel over an unfocused slider
// scrolls the container above the panel instead of changing the slider.
// Holds no state; one instance may serve any number of widgets. GUI thread.

#include <QObject>

class WheelEventFilter : public QObject {
    Q_OBJECT
public:
    explicit WheelEventFilter(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
