/*
 * Holds the latest pair of presets and announces each new pair to the connected views.
 */
#include "CategoryBroadcaster.h"

CategoryBroadcaster* CategoryBroadcaster::instance()
{
    static CategoryBroadcaster broadcaster;
    return &broadcaster;
}

CategoryBroadcaster::CategoryBroadcaster(QObject* parent)
    : QObject(parent)
{
}

void CategoryBroadcaster::setCurrentImagePresets(QSharedPointer<Preset> current, QSharedPointer<Preset> aiPicked)
{
    // Stored before the signal, so a slot calling currentPreset() gets the new pair.
    m_current = current;
    m_aiPicked = aiPicked;
    emit currentPresetsChanged(current, aiPicked);
}
