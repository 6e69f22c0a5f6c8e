#pragma once
// Turns the Space key into spacePressed() and spaceReleased() for the whole
// application (install it on the application object), except on widgets
// that need Space for typing or pressing (isWhiteListed), and except on the
// parents that such a focus widget passes a key on to (a line edit leaves
// the release to its parents). Every press and release counts,
// auto-repeated ones too. Holds no state. GUI thread.

#include <QObject>

class QWidget;

// True for line edits, text edits, combo boxes, push buttons, radio buttons
// and plain-text edits (and their subclasses): they keep the Space key.
bool isWhiteListed(QWidget* widget);

class SpaceBarFilter : public QObject {
    Q_OBJECT
public:
    explicit SpaceBarFilter(QObject* parent = nullptr);

    // Consumes Space presses and releases sent to widgets that are not
    // white-listed, emitting the matching signal.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void spacePressed();
    void spaceReleased();
};
