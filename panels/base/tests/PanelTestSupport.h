#pragma once
// Helpers shared by the tool-panel tests: mouse and wheel events sent the
// way the window system delivers them, a counter of the events a widget
// gets, and a catcher for the pages the panels open.

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace PanelTest {

// A mouse event of the given type at pos, delivered like a real one
// (event filters first, then propagation to the parents).
inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos = QPoint(-1, -1),
                      Qt::MouseButton button = Qt::LeftButton)
{
    if (pos == QPoint(-1, -1))
        pos = widget->rect().center();
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(widget, &event);
}

inline void click(QWidget* widget, QPoint pos = QPoint(-1, -1))
{
    sendMouse(widget, QEvent::MouseButtonPress, pos);
    sendMouse(widget, QEvent::MouseButtonRelease, pos);
}

// The middle of a check box's clickable area.
inline QPoint checkBoxCenter(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).center();
}

// One notch of the wheel towards the user over the widget's centre.
inline void wheelDown(QWidget* widget)
{
    const QPoint pos = widget->rect().center();
    QWheelEvent event(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(widget, &event);
}

// Counts the events of one type that reach a widget's later filters and
// the widget itself. Install it before the filters under test: a filter
// installed later runs first and may consume the event.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* widget, QEvent::Type type)
        : QObject(widget)
        , m_type(type)
    {
        widget->installEventFilter(this);
    }
    int count() const { return m_count; }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int m_count = 0;
};

// Takes over the https and http schemes of QDesktopServices while it
// lives, so that no browser starts; keeps the addresses asked for.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace PanelTest
