#include "SliderWrapper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QtMath>

namespace {

float roundedX(const QMouseEvent* event)
{
    return float(qRound(event->localPos().x()));
}

} // namespace

SliderWrapper::SliderWrapper(QWidget* parent)
    : QSlider(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove)
            m_moving = true;
    });
    connect(this, qOverload<int>(&QAbstractSlider::valueChanged), this,
            [this](int value) { emit valueChanged(value, m_moving); });
    installEventFilter(this);
}

void SliderWrapper::setDefault(const QVariant& value)
{
    m_default = value;
}

void SliderWrapper::setValue(int value)
{
    setValueSilently(value);
}

void SliderWrapper::setValueSilently(int value)
{
    const bool wasBlocked = blockSignals(true);
    QSlider::setValue(value);
    blockSignals(wasBlocked);
}

int SliderWrapper::valueAt(float x) const
{
    const float width = float(rect().width());
    return int(x / width * float(maximum() - minimum()) + float(minimum()));
}

void SliderWrapper::mousePressEvent(QMouseEvent* event)
{
    m_clickX = roundedX(event);
    setValueSilently(valueAt(m_clickX));
    m_moving = false;
    m_clickPending = false;
    emit QAbstractSlider::valueChanged(value());
    QSlider::mousePressEvent(event);
}

void SliderWrapper::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    if (m_default.isValid() && m_default.toInt() != value()) {
        setValueSilently(m_default.toInt());
        m_moving = false;
        emit QAbstractSlider::valueChanged(value());
    }
    emit sliderDoubleClicked();
}

bool SliderWrapper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (!isEnabled()) {
                m_clickPending = true;
                m_clickX = roundedX(static_cast<QMouseEvent*>(event));
                // Called first from now on, so that the release is seen
                // even where another filter takes it.
                installEventFilter(this);
            }
            m_moving = false;
            break;
        case QEvent::MouseButtonRelease:
            if (m_clickPending && !m_releasing) {
                // The release goes its whole way now: through the filters
                // after this one (a group's switch among them) and on to
                // the parents. Only an enable on that way applies the kept
                // click; after it the click is dropped, whatever happened.
                QPointer<SliderWrapper> self(this);
                m_releasing = true;
                QCoreApplication::sendEvent(this, event);
                if (!self)
                    return true;
                m_releasing = false;
                m_clickPending = false;
                // Delivered: the event goes no further.
                event->accept();
                return true;
            }
            if (m_moving) {
                m_moving = false;
                emit slidingStopped();
            }
            break;
        case QEvent::Wheel:
            emit slidingStopped();
            break;
        case QEvent::EnabledChange:
            // Enabled by the release of the kept click (a group switched on
            // by it); an enable while the button is held, or later, for
            // another image or by another control, does not take it.
            if (isEnabled() && m_clickPending && m_releasing) {
                setValueSilently(valueAt(m_clickX));
                m_moving = false;
                m_clickPending = false;
                emit QAbstractSlider::valueChanged(value());
            }
            break;
        default:
            break;
        }
    }
    return QSlider::eventFilter(watched, event);
}
