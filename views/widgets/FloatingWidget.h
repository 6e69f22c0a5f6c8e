#pragma once
// A small floating widget with two strength controls: the overall (develop)
// strength and the strength of the applied look, the latter shown only
// while the current preset uses a look. GUI thread.

#include <QWidget>

class Ui_FloatingWidget;

class FloatingWidget : public QWidget {
    Q_OBJECT
public:
    explicit FloatingWidget(QWidget* parent = nullptr);
    ~FloatingWidget() override;

    // Silent: the controls announce nothing.
    void setUber(int value);
    void setLooks(int value);
    // The value a double-click on the looks slider restores.
    void setLooksDefault(int value);
    // Shows or hides the looks control; 88 or 44 pixels high.
    void setLooksVisible(bool visible);

signals:
    void uberChanged(int value, bool moving);
    void looksChanged(int value, bool moving);

private:
    Ui_FloatingWidget* m_ui;
};
