#pragma once
// A bar of the hue circle, one pixel column per step, starting at a hue
// offset (a fraction of the circle) at the left edge. GUI thread.

#include <QWidget>

class ColorScale : public QWidget {
    Q_OBJECT
public:
    explicit ColorScale(QWidget* parent = nullptr);

    // Stored only; the next paint shows it.
    void setHueOffset(double offset) { m_hueOffset = offset; }
    double hueOffset() const { return m_hueOffset; }

    QSize sizeHint() const override { return QSize(0, 7); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_hueOffset;
};
