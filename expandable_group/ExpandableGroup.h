#pragma once
// The non-visual base of every collapsible group of the catalogues (preset
// groups, look groups): an expanded flag and a signal when it changes.
// Never made on its own; each subclass answers name() from its own
// localized names. GUI thread only.

#include <QObject>
#include <QString>

class ExpandableGroup : public QObject {
    Q_OBJECT
public:
    explicit ExpandableGroup(QObject* parent = nullptr);

    // The display name for a language code; a null code means the
    // interface language.
    virtual QString name(const QString& language) const = 0;

    bool isExpanded() const { return m_expanded; }
    // Emits statusChanged only when the flag changes.
    void setExpanded(bool expanded);
    void expand() { setExpanded(true); }
    void collapse() { setExpanded(false); }

signals:
    void statusChanged(bool expanded);

private:
    bool m_expanded = false;
};
