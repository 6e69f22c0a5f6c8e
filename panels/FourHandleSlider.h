#pragma once
// The hue-ramp slider of the selective colour panel: four handles r, a, m,
// p on a wrap-around hue scale (hue 180 at both ends, 0 in the middle).
// The part from r to a rises, a to m is flat (full weight), m to p falls;
// handles and the three segments can be dragged, and code can set, centre,
// widen and narrow the ramp. Neighbours are pushed apart so that handles
// overlap by at most one pixel on screen.
//
// Positions are computed over the span width: the laid-out width while
// the slider is shown, else the last laid-out width, or 100 pixels when it
// was never shown (so a hidden slider pushes its handles as on screen).
// changed(false) follows every change made by code, changed(true) every
// value step of a mouse drag. GUI thread.

#include <QRect>
#include <QSlider>

class FourHandleSlider : public QSlider {
    Q_OBJECT
public:
    enum Direction { Left = 0, Right = 1 };

    explicit FourHandleSlider(QWidget* parent = nullptr);

    // Makes the handle and eyedropper pictures of the selective colour
    // tool available; once per process is enough, more calls do nothing.
    static void initResources();

    int r() const { return handleValueToHue(m_handles[0]); }
    int a() const { return handleValueToHue(m_handles[1]); }
    int m() const { return handleValueToHue(m_handles[2]); }
    int p() const { return handleValueToHue(m_handles[3]); }

    // Hues outside 0..360 are ignored (no signal).
    void setRamp(int r, int a, int m, int p);
    // Widens the flat part to take in the hue.
    void add(int hue);
    // Moves the nearer slope, keeping its width, until its middle is on the hue.
    void subtract(int hue);
    // The hue in the middle of the flat part, 0..359.
    int center() const;
    static int getCenter(int a, int m);
    // Moves the whole ramp so that center() becomes the hue.
    void setCenter(int hue);

    void adjustHandles(int index, Direction direction);
    bool correctOrderOfHandles() const;
    bool handlesCollide(int i, int j) const;
    static bool rectsCollide(const QRectF& r1, const QRectF& r2);

    // The raw scale value of a handle (0..360 after a clamp).
    int handleValue(int index) const { return m_handles[index]; }
    // The handle's rectangle and its copy across the nearer edge (empty
    // when it crosses none).
    QRect handleRect(int index) const;
    QRect getWrappedHandleRect(const QRect& rect) const;
    int activeHandle() const { return m_activeHandle; }
    int dragSegment() const { return m_dragSegment; }
    // The width the positions are computed over, at least 1.
    int spanWidth() const;
    // Pixel position of a scale value over the span width.
    int pos(int value) const;

    QSize sizeHint() const override { return QSize(0, 10); }

signals:
    void changed(bool byMouseEvent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static int hueToHandleValue(int hue) { return (hue + 180) % 360; }
    static int handleValueToHue(int value) { return (value + 180) % 360; }
    static bool hueValid(int hue) { return hue >= 0 && hue <= 360; }
    static int middle(int x, int y) { return (x + y) / 2; }
    static bool outerHandle(int index) { return index == 0 || index == 3; }
    static int getHandleWidth(int index) { return outerHandle(index) ? 9 : 5; }
    static int getHandleOffset(int index);
    static int getHandleAlignment(int index);

    int clampHandleValue(int value) const;
    void moveHandle(int index, int delta);
    int valueAt(int x) const;
    void finish(bool byMouseEvent);

    int m_handles[4];
    int m_activeHandle;
    int m_lastValue;
    int m_dragSegment;
    int m_lastWidth;
};
