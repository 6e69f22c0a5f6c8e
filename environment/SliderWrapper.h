#pragma once
// The tool panels' slider. It reports each value change with a
// still-moving flag (true while the handle is dragged), jumps to the value
// under a click, restores a default on double-click, and applies a click
// on a disabled slider when its release enables the slider (a click that
// switches its group on); at that release the click is dropped otherwise.
// setValue emits nothing.

#include <QSlider>
#include <QVariant>

class SliderWrapper : public QSlider {
    Q_OBJECT
public:
    explicit SliderWrapper(QWidget* parent = nullptr);

    // The value a double-click restores; an invalid value disables that.
    void setDefault(const QVariant& value);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void setValue(int value);

signals:
    void valueChanged(int value, bool moving);
    void sliderDoubleClicked();
    void slidingStopped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int valueAt(float x) const;
    void setValueSilently(int value);

    bool m_moving = false;
    bool m_clickPending = false;
    // The release of a kept click is on its way.
    bool m_releasing = false;
    float m_clickX = -1.0f;
    QVariant m_default;
};
