/*
 * Narrows the event stream step by step: key events, then Space, then widgets that do not need the
 * key themselves or for a focused descendant. What remains is consumed and becomes one signal per
 * event.
 */
#include "SpaceBarFilter.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// A key that a white-listed focus widget did not accept travels on to its
// parents; they must not turn it into a signal.
bool comesFromWhiteListedFocus(QWidget* widget)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus != widget && widget->isAncestorOf(focus) && isWhiteListed(focus);
}

} // namespace

bool isWhiteListed(QWidget* widget)
{
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) || qobject_cast<QComboBox*>(widget)
        || qobject_cast<QPushButton*>(widget) || qobject_cast<QRadioButton*>(widget)
        || qobject_cast<QPlainTextEdit*>(widget);
}

SpaceBarFilter::SpaceBarFilter(QObject* parent)
    : QObject(parent)
{
}

bool SpaceBarFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // The cast holds because just the two key types get this far. Qt hands a key to the window
    // object before the focus widget; that object is not a widget, so the key passes here and is
    // judged at the widget.
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (isWhiteListed(widget) || comesFromWhiteListedFocus(widget))
        return false;
    if (type == QEvent::KeyRelease)
        emit spaceReleased();
    else
        emit spacePressed();
    return true;
}
