/*
 * Draws the movable split as a line with a handle and turns drags and clicks on it into model
 * positions. Input and animation write to the model, whose signals then move the slider through
 * updatePosition() or updateHorizontalPosition(). Each direction has its own line and handle, and
 * set_SliderType() shows one pair. The slider itself moves, so its children sit at 0 across the
 * split.
 */
#include "SplitViewSlider.h"

#include <QCursor>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QSvgRenderer>
#include <QTimer>

#include "Environment.h"
#include "SplitViewModel.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initSplitViewResources()
{
    Q_INIT_RESOURCE(splitview);
}

namespace {

const int kHandlePixels = 225;
const double kHandleInset = 60.0; // screen pixels from the region's edge
const double kHandleScale = 7.5; // 225 / 7.5 = 30 screen pixels
const int kAnimationMs = 1000;
// Counted from the click, so it includes the 1000 ms slide: the split rests at the far edge for
// about 1500 ms.
const int kReturnDelayMs = 2500;

QPixmap renderHandle()
{
    initSplitViewResources();
    QPixmap pixmap(kHandlePixels, kHandlePixels);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/Style/Images/handle.svg"));
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter);
    return pixmap;
}

QGraphicsPixmapItem* makeHandle(const QPixmap& pixmap, QGraphicsItem* parent)
{
    auto* handle = new QGraphicsPixmapItem(pixmap, parent);
    handle->setTransformationMode(Qt::SmoothTransformation);
    // Centres the picture on the item's origin, so scaling and the 90 degree turn leave its centre
    // on the line.
    handle->setOffset(-kHandlePixels / 2.0, -kHandlePixels / 2.0);
    handle->setScale(1.0 / kHandleScale);
    return handle;
}

} // namespace

SplitViewSlider::SplitViewSlider(SplitViewModel* model, QGraphicsItem* parent)
    : QGraphicsItemGroup(parent)
    , m_model(model)
    , m_animation(new QPropertyAnimation(model, "splitterPos"))
    , m_returnTimer(new QTimer)
{
    setHandlesChildEvents(true);
    const QRectF r = m_model->splitRect();
    const double zoom = m_model->zoom();

    QPen pen(QColor(Environment::isLumvane() ? "#e6932e" : "#3fa9f5"));
    pen.setWidth(0);
    pen.setCosmetic(true);
    m_verticalLine = new QGraphicsLineItem(0, r.top(), 0, r.bottom(), this);
    m_verticalLine->setPen(pen);
    m_horizontalLine = new QGraphicsLineItem(r.left(), 0, r.right(), 0, this);
    m_horizontalLine->setPen(pen);

    const QPixmap pixmap = renderHandle();
    m_verticalHandle = makeHandle(pixmap, this);
    m_verticalHandle->setCursor(Qt::SizeHorCursor);
    m_horizontalHandle = makeHandle(pixmap, this);
    m_horizontalHandle->setRotation(90);
    m_horizontalHandle->setCursor(Qt::SizeVerCursor);
    placeHandles(zoom);

    m_horizontalLine->hide();
    m_horizontalHandle->hide();

    m_returnTimer->setSingleShot(true);
    m_returnTimer->setInterval(kReturnDelayMs);

    // These lambdas are bound to no receiver object, so the connections are kept for the
    // destructor to close.
    m_connections << QObject::connect(m_model, &SplitViewModel::requestPosChange, [this](double p) {
        updatePosition(p);
    });
    m_connections << QObject::connect(m_model, &SplitViewModel::requestHorizontalPosChange, [this](double p) {
        updateHorizontalPosition(p);
    });
    m_connections << QObject::connect(m_model, &SplitViewModel::requestRectChange, [this](QRectF rect) {
        prepareGeometryChange();
        m_verticalLine->setLine(0, rect.top(), 0, rect.bottom());
        m_horizontalLine->setLine(rect.left(), 0, rect.right(), 0);
        placeHandles(m_model->zoom());
    });
    m_connections << QObject::connect(m_model, &SplitViewModel::requestHasSplitChange, [this](bool b) {
        setVisible(b);
    });
    m_connections << QObject::connect(m_model, &SplitViewModel::requestZoomChange, [this](double z) {
        // At zoom 2 the scale is 1/15, so the 225 pixel picture is 15 units wide and shows as 30
        // pixels.
        m_verticalHandle->setScale(1.0 / (z * kHandleScale));
        m_horizontalHandle->setScale(1.0 / (z * kHandleScale));
        placeHandles(z);
    });
    m_connections << QObject::connect(m_returnTimer, &QTimer::timeout, [this] {
        if (m_horizontal)
            animateToTop();
        else
            animateToLeft();
    });

    // The model signals only changes, so its starting state is taken over here.
    updatePosition(m_model->splitterPos());
    setVisible(m_model->hasSplit());
}

SplitViewSlider::~SplitViewSlider()
{
    for (const QMetaObject::Connection& c : qAsConst(m_connections))
        QObject::disconnect(c);
    delete m_returnTimer;
    delete m_animation;
}

// Keeps the handle 60 screen pixels from the end of the line: at zoom 0.5 that is 120 units.
void SplitViewSlider::placeHandles(double zoom)
{
    const QRectF r = m_model->splitRect();
    m_verticalHandle->setPos(0, r.bottom() - kHandleInset / zoom);
    m_horizontalHandle->setPos(r.right() - kHandleInset / zoom, 0);
}

// The raw position is remembered, not the clamped one, so that restorePreviusSliderPosition() can
// clamp it to a later region. With a vertical split and a region from 0 to 1000, position 1200
// places the slider at 1001 and keeps 1200.
void SplitViewSlider::updatePosition(double pos)
{
    const QRectF r = m_model->splitRect();
    // Visibility is asked relative to the slider, so the answer holds while the slider itself is
    // hidden.
    if (m_horizontalHandle->isVisibleTo(this)) {
        setPos(0, qMax(qMin(pos, r.bottom() + 1), r.top()));
        m_lastHorizontalPos = pos;
    } else {
        setPos(qMax(qMin(pos, r.right() + 1), r.left() - 1), 0);
        m_lastVerticalPos = pos;
    }
}

void SplitViewSlider::updateHorizontalPosition(double pos)
{
    const QRectF r = m_model->splitRect();
    setPos(0, qMax(qMin(pos, r.bottom() + 1), r.top()));
    m_lastHorizontalPos = pos;
}

void SplitViewSlider::restorePreviusSliderPosition()
{
    if (m_horizontal) {
        const QRectF r = m_model->splitRect();
        setPos(0, qMax(qMin(m_lastHorizontalPos, r.bottom() + 1), r.top()));
    } else {
        updatePosition(m_lastVerticalPos);
    }
}

// No start value is set, so the animation runs from the property's current value. Its steps write
// the model's property, and the model's signals move slider and clips.
void SplitViewSlider::animateTo(double end)
{
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->stop();
    m_animation->setDuration(kAnimationMs);
    m_animation->setEndValue(end);
    m_animation->start();
}

// The ends lie one unit outside the region; the clips clamp them to the edge, so one item fills
// the region.
void SplitViewSlider::animateToTop() { animateTo(m_model->splitRect().top() - 1); }
void SplitViewSlider::animateToBottom() { animateTo(m_model->splitRect().bottom() + 1); }
void SplitViewSlider::animateToLeft() { animateTo(m_model->splitRect().left() - 1); }
void SplitViewSlider::animateToRight() { animateTo(m_model->splitRect().right() + 1); }

void SplitViewSlider::set_SliderType(bool horizontal)
{
    m_horizontal = horizontal;
    m_horizontalLine->setVisible(horizontal);
    m_horizontalHandle->setVisible(horizontal);
    m_verticalLine->setVisible(!horizontal);
    m_verticalHandle->setVisible(!horizontal);
    // Qt refuses a new property name while the animation runs. The names have to match the
    // Q_PROPERTY names in SplitViewModel.
    m_animation->stop();
    m_animation->setPropertyName(horizontal ? "splitterPosHorizontal" : "splitterPos");
}

QRectF SplitViewSlider::boundingRect() const
{
    return childrenBoundingRect();
}

QPainterPath SplitViewSlider::shape() const
{
    // Only the visible line and handle are hit, through their own shapes.
    return QPainterPath();
}

bool SplitViewSlider::isHorizontal() const
{
    return m_horizontalLine->isVisibleTo(this);
}

bool SplitViewSlider::hasPendingReturn() const
{
    return m_returnTimer->isActive();
}

void SplitViewSlider::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

void SplitViewSlider::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    m_moving = true;
    // From the scene position: the position the event carries was mapped
    // through the child's scene transform, which lags while the slider moves.
    const QPointF pointer = mapFromScene(event->scenePos());
    if (m_lastPointerPos != QPointF(0, 0)) {
        // Mapped before the model is written, because that moves the slider and its coordinate
        // system with it.
        const QPointF inView = parentItem() ? mapToParent(pointer) : mapToScene(pointer);
        if (m_verticalHandle->isVisibleTo(this))
            m_model->setSplitterPos(inView.x());
        else
            m_model->setHorizontalSplitterPos(inView.y());
    }
    m_lastPointerPos = pointer;
}

// A release without a move is a click. In a region from 0 to 1000 with the split at 500, the first
// click slides it to -1 and shows the second item whole; the next finds -1, slides to 1001 to show
// the first item whole, and starts the timer that brings it back. After a drag the split stays
// where it was left.
void SplitViewSlider::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    if (!m_moving) {
        const QRectF r = m_model->splitRect();
        if (!m_horizontal) {
            if (m_model->splitterPos() > r.left()) {
                animateToLeft();
            } else {
                animateToRight();
                m_returnTimer->start();
            }
        } else {
            if (m_model->splitterPosHorizontal() > r.top()) {
                animateToTop();
            } else {
                animateToBottom();
                m_returnTimer->start();
            }
        }
    }
    m_moving = false;
}
