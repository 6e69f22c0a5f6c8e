#pragma once
// Turns a mouse press on the watched object into a colour picked from the
// screen at the press's global position; the press is consumed. Other
// events pass. GUI thread.

#include <QColor>
#include <QObject>

class QColorPickingEventFilter : public QObject {
    Q_OBJECT
public:
    explicit QColorPickingEventFilter(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void colorPicked(QColor pickedColor);
};
