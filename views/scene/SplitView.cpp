/*
 * Shows parts of two items by giving each a clipper and moving the border between the two clip
 * rectangles. The position lives in SplitViewModel: the setters here and the slider write to it,
 * and its signals lead back to the clip methods and to splitterPositionChanged. The direction is
 * held here, in the model and in the slider, so it has to be changed through set_SliderType() to
 * keep the three equal.
 */
#include "SplitView.h"

#include <QGraphicsScene>

#include "ItemClipper.h"
#include "SplitViewModel.h"
#include "SplitViewSlider.h"

// The slider is created last: it needs the model, and as the last child it is stacked above both
// clippers.
SplitView::SplitView(QGraphicsObject* parent)
    : QGraphicsObject(parent)
    , m_model(new SplitViewModel)
    , m_firstClipper(new ItemClipper(this))
    , m_secondClipper(new ItemClipper(this))
    , m_slider(new SplitViewSlider(m_model, this))
{
    setFlag(ItemHasNoContents);
    connect(m_model, &SplitViewModel::requestPosChange, this, [this](double p) {
        clipVertical(p);
        emit splitterPositionChanged(p);
    });
    connect(m_model, &SplitViewModel::requestHorizontalPosChange, this, [this](double p) {
        clipHorizontal(p);
        emit splitterPositionChanged(p);
    });
    // The rectangle can change while the position stays equal; no position signal follows then, so
    // the clips are renewed here.
    connect(m_model, &SplitViewModel::requestRectChange, this, [this](QRectF) {
        prepareGeometryChange();
        clipCurrent();
    });
    connect(m_model, &SplitViewModel::requestHasSplitChange, this, [this](bool) { clipCurrent(); });
}

SplitView::~SplitView()
{
    // The items belong to the caller: out of the clippers, so that they do
    // not die with them, whether or not the split view is in a scene.
    detachItems(m_firstClipper);
    detachItems(m_secondClipper);
    // The slider points to the model, so it goes first; left to the base class, it would be
    // deleted after the model.
    delete m_slider;
    m_slider = nullptr;
    delete m_model;
}

// A child that only lost its parent would stay in the scene as an unclipped top-level item, hence
// removeItem(). setParentItem() covers a child without a scene.
void SplitView::detachItems(ItemClipper* clipper)
{
    const QList<QGraphicsItem*> children = clipper->childItems();
    for (QGraphicsItem* child : children) {
        if (QGraphicsScene* s = child->scene())
            s->removeItem(child);
        child->setParentItem(nullptr);
    }
}

QRectF SplitView::boundingRect() const
{
    return m_model->splitRect();
}

void SplitView::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) { }

// Either item may be null, which leaves its side empty. Swapping the two works, because the new
// first item has already left the second clipper when that one is emptied.
void SplitView::setViews(QGraphicsItem* first, QGraphicsItem* second)
{
    detachItems(m_firstClipper);
    if (first)
        first->setParentItem(m_firstClipper);
    detachItems(m_secondClipper);
    if (second)
        second->setParentItem(m_secondClipper);
}

void SplitView::setSplitRect(QRectF rect) { m_model->setSplitRect(rect); }
void SplitView::setHasSplit(bool hasSplit) { m_model->setHasSplit(hasSplit); }
void SplitView::setZoom(double zoom) { m_model->setZoom(zoom); }

// Clamping keeps both widths from going negative. In a region from 0 to 1000, position 300 gives
// the first item 0 to 300 and the second 300 to 1000; position -1 gives the second everything.
// Without a split the first item gets everything.
void SplitView::clipVertical(double pos)
{
    const QRectF r = m_model->splitRect();
    const double s = m_model->hasSplit() ? qMax(qMin(pos, r.right()), r.left()) : r.right();
    m_firstClipper->setClipRect(QRectF(r.left(), r.top(), s - r.left(), r.height()));
    m_secondClipper->setClipRect(QRectF(s, r.top(), r.right() - s, r.height()));
}

void SplitView::clipHorizontal(double pos)
{
    const QRectF r = m_model->splitRect();
    const double s = m_model->hasSplit() ? qMax(qMin(pos, r.bottom()), r.top()) : r.bottom();
    m_firstClipper->setClipRect(QRectF(r.left(), r.top(), r.width(), s - r.top()));
    m_secondClipper->setClipRect(QRectF(r.left(), s, r.width(), r.bottom() - s));
}

void SplitView::clipCurrent()
{
    if (m_horizontal)
        clipHorizontal(m_model->splitterPosHorizontal());
    else
        clipVertical(m_model->splitterPos());
}

void SplitView::updateSplit() { clipCurrent(); }

void SplitView::updateSplit(double pos, bool horizontal)
{
    if (horizontal)
        clipHorizontal(pos);
    else
        clipVertical(pos);
}

void SplitView::updateSplitHorizontal() { clipHorizontal(m_model->splitterPosHorizontal()); }

void SplitView::centerSlider()
{
    m_model->setNeedsCenterSplit(true);
    const QRectF r = m_model->splitRect();
    if (m_horizontal)
        m_model->setHorizontalSplitterPos(r.top() + r.height() / 2);
    else
        m_model->setSplitterPos(r.left() + r.width() / 2);
    m_slider->restorePreviusSliderPosition();
}

void SplitView::resetSlider()
{
    const QRectF r = m_model->splitRect();
    if (m_horizontal)
        m_model->setHorizontalSplitterPos(r.top() - 1);
    else
        m_model->setSplitterPos(r.left() - 1);
    m_slider->restorePreviusSliderPosition();
}

void SplitView::setSliderAtPosition(double pos)
{
    if (m_horizontal)
        m_model->setHorizontalSplitterPos(pos);
    else
        m_model->setSplitterPos(pos);
    // The model stays silent when the position is unchanged, so the slider is put in place by
    // hand.
    m_slider->restorePreviusSliderPosition();
}

void SplitView::set_SliderType(bool horizontal)
{
    m_horizontal = horizontal;
    // The model sends no signal for this, so clips and slider are updated by hand. The slider gets
    // the direction first, as restorePreviusSliderPosition() goes by it.
    m_model->setSplitHorizontalValue(horizontal);
    clipCurrent();
    m_slider->set_SliderType(horizontal);
    m_slider->restorePreviusSliderPosition();
}

double SplitView::sliderPosition() const { return m_model->splitterPos(); }
bool SplitView::isHorizontal() const { return m_slider->isHorizontal(); }
bool SplitView::sliderIsMoving() const { return m_slider->isMoving(); }
