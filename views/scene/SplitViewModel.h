#pragma once
// State of a before/after split: the split positions in both directions,
// the region in which the split applies, whether there is a split at all
// and the view zoom. Every setter signals only a change (fuzzy comparison
// of doubles). Coordinates are the split view's item coordinates.

#include <QObject>
#include <QRectF>

class SplitViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double splitterPos READ splitterPos WRITE setSplitterPos NOTIFY requestPosChange)
    Q_PROPERTY(double splitterPosHorizontal READ splitterPosHorizontal WRITE setHorizontalSplitterPos NOTIFY
            requestPosChange)

public:
    explicit SplitViewModel(QObject* parent = nullptr);

    double splitterPos() const { return m_pos; }
    double splitterPosHorizontal() const { return m_posHorizontal; }
    double zoom() const { return m_zoom; }
    QRectF splitRect() const { return m_rect; }
    bool hasSplit() const { return m_hasSplit; }
    bool isSplitHorizontal() const { return m_splitHorizontal; }

    // No signal.
    void setSplitHorizontalValue(bool horizontal) { m_splitHorizontal = horizontal; }
    // Taken only while no rectangle is known: the split is centred on the
    // first rectangle that arrives.
    void setNeedsCenterSplit(bool needsCenter);

signals:
    void requestPosChange(double postion);
    void requestHorizontalPosChange(double postion);
    void requestRectChange(QRectF rect);
    void requestHasSplitChange(bool hasSplit);
    void requestZoomChange(double zoom);

public slots:
    // Writes the horizontal position while the split runs horizontally.
    void setSplitterPos(double newPos);
    // Keeps the split's relative place in the new rectangle.
    void setSplitRect(QRectF rect);
    void setHorizontalSplitterPos(double newPos);
    void setHasSplit(bool hasSplit);
    void setZoom(double zoom);

private:
    double m_pos = -1.0;
    double m_posHorizontal = -1.0;
    QRectF m_rect { 0, 0, 0, 0 };
    bool m_hasSplit = true;
    bool m_needsCenter = false;
    bool m_splitHorizontal = false;
    double m_zoom = 1.0;
};
