#pragma once
// Two items of one image view, the original (first) and the edited
// (second), cut at a movable split: the first shows on the left (or top),
// the second on the right (or bottom). The items stay owned by the caller:
// the split view gives them back, out of its clippers, when it dies.

#include <QGraphicsObject>

class ItemClipper;
class SplitViewModel;
class SplitViewSlider;

class SplitView : public QGraphicsObject {
    Q_OBJECT

public:
    explicit SplitView(QGraphicsObject* parent = nullptr);
    ~SplitView() override;

    void setViews(QGraphicsItem* first, QGraphicsItem* second);
    void setSplitRect(QRectF rect);
    void setHasSplit(bool hasSplit);
    void setZoom(double zoom);

    void centerSlider();
    void resetSlider();
    void setSliderAtPosition(double pos);
    // true: the split runs horizontally.
    void set_SliderType(bool horizontal);
    // The vertical position, whatever the direction.
    double sliderPosition() const;
    bool isHorizontal() const;
    bool sliderIsMoving() const;

    void updateSplit();
    void updateSplit(double pos, bool horizontal);
    void updateSplitHorizontal();

    SplitViewModel* model() const { return m_model; }
    SplitViewSlider* slider() const { return m_slider; }
    ItemClipper* firstClipper() const { return m_firstClipper; }
    ItemClipper* secondClipper() const { return m_secondClipper; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void splitterPositionChanged(double pos);

private:
    void clipVertical(double pos);
    void clipHorizontal(double pos);
    void clipCurrent();
    void detachItems(ItemClipper* clipper);

    SplitViewModel* m_model;
    ItemClipper* m_firstClipper;
    ItemClipper* m_secondClipper;
    SplitViewSlider* m_slider;
    bool m_horizontal = false;
};
