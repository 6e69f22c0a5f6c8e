/*
 * Narrows events by type and list membership, then lets the predicate's answer decide whether the
 * event is consumed.
 */
#include "WidgetEventFilter.h"

#include <QWidget>

WidgetEventFilter::WidgetEventFilter(const QSet<QEvent::Type>& types, QObject* parent)
    : QObject(parent)
    , m_types(types)
{
}

void WidgetEventFilter::setParameters(const QVector<QWidget*>& widgets)
{
    for (QWidget* widget : widgets) {
        // A null entry stays in the list, so it can also be the first widget.
        m_widgets.append(widget);
        if (widget)
            widget->installEventFilter(this);
    }
}

void WidgetEventFilter::setFilter(std::function<bool(QWidget*, QWidget*)> filter)
{
    m_filter = std::move(filter);
}

bool WidgetEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || !m_types.contains(event->type()) || !m_filter)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!m_widgets.contains(widget))
        return false;
    // first() is valid here, as the list holds at least this widget.
    return m_filter(m_widgets.first(), widget);
}
