#pragma once
// An event filter over a list of widgets that lets a predicate consume
// chosen event types. The predicate is asked about the first widget of
// the list (the group's own switch) and is told which widget of the list
// the event reached. The widgets are not owned; the filter belongs to its
// Qt parent. GUI thread.

#include <functional>

#include <QEvent>
#include <QObject>
#include <QSet>
#include <QVector>

class QWidget;

class WidgetEventFilter : public QObject {
    Q_OBJECT
public:
    WidgetEventFilter(const QSet<QEvent::Type>& types, QObject* parent);

    // Appends the widgets to the watched list, in order, and installs the
    // filter on each; a second call adds to the list.
    void setParameters(const QVector<QWidget*>& widgets);
    // Replaces the predicate, called with the list's first widget and the
    // watched widget the event reached. Without one nothing is consumed.
    void setFilter(std::function<bool(QWidget* first, QWidget* watched)> filter);

    // True (consumed) only for an event of one of the types on a watched
    // widget, when the predicate says so for the list's first widget.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<QEvent::Type> m_types;
    QVector<QWidget*> m_widgets;
    std::function<bool(QWidget*, QWidget*)> m_filter;
};
