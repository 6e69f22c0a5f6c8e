/*
 * Builds a private preset catalogue, fills it from the built-in scene files and answers questions
 * about it by scene class or group name. The synchroniser feeds the manager, and the manager
 * answers the queries. One query, hasSDPresetNamed, can also change which group is the category
 * group.
 */
#include "SDGroupManager.h"

#include <QDebug>
#include <QStringList>

#include "BuiltInPresets.h"
#include "Preset.h"
#include "PresetFileSystemSynchronizer.h"
#include "PresetGroup.h"
#include "PresetManager.h"

SDGroupManager::SDGroupManager()
    : m_synchronizer(new PresetFileSystemSynchronizer(nullptr))
    , m_presetManager(new PresetManager(nullptr))
{
    // core, subtle and finish, in that order.
    m_synchronizer->setBuiltInPresetFiles(BuiltInPresets::sceneFiles());
    // The synchroniser needs its target before watch() or loadPresets() can fill it.
    m_synchronizer->setSynchronizedPresetManager(m_presetManager);
    m_synchronizer->watch();
    // The caller asks at once: the groups must be there now, not after the
    // synchroniser's start delay.
    if (m_presetManager->groups().isEmpty())
        m_synchronizer->loadPresets();
}

SDGroupManager::~SDGroupManager()
{
    // The synchroniser holds a pointer to the manager, so it is stopped and deleted first.
    m_synchronizer->stop();
    delete m_synchronizer;
    delete m_presetManager;
}

bool SDGroupManager::hasSDPreset() const
{
    return !m_presetManager->modelUuid().isEmpty();
}

bool SDGroupManager::hasSDPresetNamed(const QString& name)
{
    if (PresetGroup* current = m_presetManager->categoryPresetGroup()) {
        const QString currentName = current->name(QString());
        qWarning().noquote() << QStringLiteral("initial categoryPresetGroup: ") + currentName;
        if (name == currentName)
            return true;
    } else {
        qWarning() << "no categoryPresetGroup!!";
    }
    PresetGroup* named = m_presetManager->group(name);
    // A matching name is not enough: a group whose uuid differs from the model's is turned down
    // and the category group stays as it was.
    if (!named || named->uuid() != m_presetManager->modelUuid())
        return false;
    qWarning().noquote() << QStringLiteral("setting categoryPresetGroup: ") + named->name(QString());
    m_presetManager->setCategoryPresetGroup(named);
    return true;
}

QSharedPointer<Preset> SDGroupManager::getPresetForCategory(int sceneClass) const
{
    qWarning() << "m_presetManager: " << m_presetManager;
    return m_presetManager->presetForCategory(sceneClass);
}
