#include "KeyPressEventMonitor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

namespace {

bool isZoomInKey(const QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    // The keypad plus arrives as Key_Plus with the keypad modifier.
    return event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal;
}

} // namespace

class KeyPressEventMonitor::Filter : public QObject {
public:
    explicit Filter(std::function<void()> callback)
        : m_callback(std::move(callback))
        , m_application(QCoreApplication::instance())
    {
        if (m_application)
            m_application->installEventFilter(this);
    }

    ~Filter() override
    {
        if (m_application)
            m_application->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress)
            && isZoomInKey(static_cast<QKeyEvent*>(event))) {
            // Accepting the override keeps the shortcut map from acting;
            // the press that follows is then ours alone.
            event->accept();
            if (type == QEvent::KeyPress)
                m_callback();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_callback;
    QPointer<QCoreApplication> m_application;
};

KeyPressEventMonitor::KeyPressEventMonitor(std::function<void()> callback)
{
    if (callback)
        m_filter = std::make_unique<Filter>(std::move(callback));
}

KeyPressEventMonitor::~KeyPressEventMonitor() = default;
