#pragma once
// Tells every interested view which preset the current image carries and
// which preset scene detection picked for its detected category. The main
// window calls setCurrentImagePresets whenever the current image or its
// corrections change. GUI thread only.

#include <QObject>
#include <QSharedPointer>

#include "Preset.h"

class CategoryBroadcaster : public QObject {
    Q_OBJECT
public:
    // The process-wide broadcaster, made on first use and kept to the end
    // of the process.
    static CategoryBroadcaster* instance();

    explicit CategoryBroadcaster(QObject* parent = nullptr);

    // Emits currentPresetsChanged with both (either may be null).
    void setCurrentImagePresets(QSharedPointer<Preset> current, QSharedPointer<Preset> aiPicked);
    // The pair last given, for views made after it was sent.
    QSharedPointer<Preset> currentPreset() const { return m_current; }
    QSharedPointer<Preset> aiPickedPreset() const { return m_aiPicked; }

signals:
    void currentPresetsChanged(QSharedPointer<Preset> current, QSharedPointer<Preset> aiPicked);

private:
    QSharedPointer<Preset> m_current;
    QSharedPointer<Preset> m_aiPicked;
};
