/*
 * Passes preset groups between the folder and the catalogue in both directions without letting one
 * direction set off the other. Loading emits presetsLoaded with m_loading set, so that change
 * signals the catalogue sends in reply do not write the files again. Saving and deleting block the
 * watcher first, so that own writes do not cause a reload. The start timer ends the silent phase
 * after watch(), the unblock timer the one after an own change; both callbacks refresh the watch
 * list before signals are let through.
 */
#include "PresetFileSystemSynchronizer.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetDirectoryLoader.h"
#include "PresetDirectorySaver.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "PresetGroupDeleter.h"
#include "PresetManager.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

const char kLastSdGroupNameKey[] = "lastSdGroupName";

// A uuid that is not a decimal number is looked up as 0, since toInt returns 0 on failure.
bool isSuitableSceneGroup(const PresetGroup* group)
{
    return !group->uuid().isEmpty() && Environment::hasModelForSDuid(group->uuid().toInt(nullptr, 10));
}

} // namespace

PresetFileSystemSynchronizer::PresetFileSystemSynchronizer(QObject* parent)
    : QObject(parent)
    , m_watchedDirectory(Environment::presetsLocation())
    , m_watcher(new QFileSystemWatcher(this))
    , m_startTimer(new QTimer(this))
    , m_unblockTimer(new QTimer(this))
{
    // Blocked before any path is added, so no change reaches the slots until startWatching.
    // Signals emitted while blocked are lost, not queued.
    m_watcher->blockSignals(true);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &PresetFileSystemSynchronizer::loadPresets);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &PresetFileSystemSynchronizer::onDirectoryChanged);

    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(kStartDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, &PresetFileSystemSynchronizer::startWatching);
    m_unblockTimer->setSingleShot(true);
    m_unblockTimer->setInterval(kUnblockDelayMs);
    connect(m_unblockTimer, &QTimer::timeout, this, &PresetFileSystemSynchronizer::unblockWatcher);

    addWatchedPresetFiles();
}

void PresetFileSystemSynchronizer::setWatchedDirectory(const QString& directory)
{
    m_watchedDirectory = directory;
    addWatchedPresetFiles();
}

void PresetFileSystemSynchronizer::setSynchronizedPresetManager(PresetManager* manager)
{
    // Both directions are cut, so the old catalogue neither receives loaded groups nor triggers
    // saves. Setting the same catalogue again therefore does not double the connections.
    if (m_presetManager) {
        disconnect(m_presetManager, nullptr, this, nullptr);
        disconnect(this, nullptr, m_presetManager, nullptr);
    }
    m_presetManager = manager;
    if (!manager)
        return;
    connect(this, &PresetFileSystemSynchronizer::presetsLoaded, manager, &PresetManager::setPresetGroups);
    connect(manager, &PresetManager::presetRemoved, this, &PresetFileSystemSynchronizer::savePresets);
    connect(manager, &PresetManager::presetAdded, this, &PresetFileSystemSynchronizer::savePresets);
    connect(manager, &PresetManager::presetChanged, this, &PresetFileSystemSynchronizer::savePresets);
    connect(manager, &PresetManager::presetGroupsChanged, this, &PresetFileSystemSynchronizer::savePresets);
    connect(manager, &PresetManager::presetGroupAdded, this, &PresetFileSystemSynchronizer::savePresets);
    // This signal comes before the removal, while the group can still be used to find its file.
    connect(manager, &PresetManager::presetGroupAboutToBeRemoved, this, &PresetFileSystemSynchronizer::deleteGroup);
}

void PresetFileSystemSynchronizer::setDelays(int startDelayMs, int unblockDelayMs)
{
    // Negative delays count as 0, which fires on the next pass of the event loop.
    m_startTimer->setInterval(std::max(0, startDelayMs));
    m_unblockTimer->setInterval(std::max(0, unblockDelayMs));
}

void PresetFileSystemSynchronizer::watch()
{
    // m_watching turns true only when the start delay has passed. A second call during the delay
    // loads again and starts the delay anew.
    if (m_watching)
        return;
    loadPresets();
    m_startTimer->start();
}

void PresetFileSystemSynchronizer::startWatching()
{
    m_watching = true;
    // Own writes replace files, which drops them from the watch list.
    addWatchedPresetFiles();
    m_watcher->blockSignals(false);
}

void PresetFileSystemSynchronizer::stop()
{
    // Stopped before the check on m_watching, so that a start still waiting for its delay is
    // cancelled as well.
    m_startTimer->stop();
    m_unblockTimer->stop();
    if (!m_watching)
        return;
    m_watching = false;
    m_watcher->blockSignals(true);
}

// Call before touching the files. The notification of a write arrives later through the event
// loop, so the block has to outlast the write itself. Each call restarts the timer: with a delay
// of 1000 ms, writes at 0 and 600 ms keep the watcher silent until 1600 ms.
void PresetFileSystemSynchronizer::silenceForOwnChange()
{
    m_watcher->blockSignals(true);
    if (m_watching)
        m_unblockTimer->start();
}

void PresetFileSystemSynchronizer::unblockWatcher()
{
    if (!m_watching)
        return;
    // Files replaced by the write have left the watch list; they are added again before signals
    // pass.
    addWatchedPresetFiles();
    m_watcher->blockSignals(false);
}

// Builds a fresh list of groups from disk on every call and hands it over whole; nothing is merged
// with the groups of an earlier load. Without a catalogue nothing is read, since nobody would take
// ownership of the groups.
void PresetFileSystemSynchronizer::loadPresets()
{
    if (!m_presetManager)
        return;

    QList<PresetGroup*> result;
    for (const QString& path : qAsConst(m_builtInPresetFiles)) {
        const PresetFile file = PresetFile::fromFile(path, true, true);
        for (PresetGroup* group : file.groups()) {
            group->setReadOnly(true);
            group->setErasable(false);
            for (const QSharedPointer<Preset>& preset : group->presets())
                preset->setReadOnly(true);
            result << group;
        }
    }

    PresetDirectoryLoader loader(m_watchedDirectory);
    loader.load();
    QList<PresetGroup*> folderGroups = loader.groups();
    const bool editable = Environment::isLumvane();
    for (PresetGroup* group : qAsConst(folderGroups)) {
        group->setErasable(true);
        if (editable) {
            group->setReadOnly(false);
            for (const QSharedPointer<Preset>& preset : group->presets()) {
                preset->setReadOnly(false);
                preset->setReadOnly4(false);
                preset->setReadOnly5(false);
            }
        }
        // Saving would drop such presets from the file: only a change of
        // the group itself may do that.
        if (group->holdsUnwritablePresets()) {
            PresetFile file;
            file.setGroups({ group });
            // Made with the same argument the saver uses for its comparison. As long as the group
            // is untouched both byte arrays are equal and the file is kept.
            group->setContentAsRead(file.content(true));
        }
    }
    // Groups of equal name keep the order in which they were read. The comparison goes by
    // character code, so "Zoom" comes before "album".
    std::stable_sort(folderGroups.begin(), folderGroups.end(), [](const PresetGroup* a, const PresetGroup* b) {
        return a->name(QString()) < b->name(QString());
    });
    result << folderGroups;

    // The connection is direct, so the catalogue has finished its work, including signals it sends
    // back, when emit returns and the flag is cleared.
    m_loading = true;
    emit presetsLoaded(result);
    m_loading = false;
    setupCurrentCategoryGroup(result);
}

void PresetFileSystemSynchronizer::setupCurrentCategoryGroup(QList<PresetGroup*>& groups)
{
    if (!Environment::aiEngine() || !m_presetManager)
        return;
    PresetGroup* chosen = nullptr;
    const QString lastName = QSettings().value(QLatin1String(kLastSdGroupNameKey)).toString();
    if (!lastName.isEmpty()) {
        PresetGroup* named = m_presetManager->group(lastName);
        if (named && isSuitableSceneGroup(named))
            chosen = named;
    }
    // Falls back to load order, so a suitable built-in group comes before one from the folder.
    if (!chosen) {
        const auto it = std::find_if(groups.begin(), groups.end(), isSuitableSceneGroup);
        if (it != groups.end())
            chosen = *it;
    }
    // Only groups the catalogue holds may become its scene group.
    if (!chosen || !m_presetManager->groups().contains(chosen))
        return;
    // m_loading is false again by now, so a change signal let through here would reach savePresets
    // and write the folder. The earlier block state is put back, as the caller may have set one.
    const bool wasBlocked = m_presetManager->blockSignals(true);
    m_presetManager->setCategoryPresetGroup(chosen);
    m_presetManager->blockSignals(wasBlocked);
}

// Writes the whole catalogue, whichever preset or group changed; the saver leaves out read-only
// and unchanged groups.
void PresetFileSystemSynchronizer::savePresets()
{
    if (m_readOnly || m_loading || !m_presetManager)
        return;
    silenceForOwnChange();
    PresetDirectorySaver(m_presetManager->groups()).save(m_watchedDirectory);
}

void PresetFileSystemSynchronizer::deleteGroup(PresetGroup* group)
{
    if (m_readOnly)
        return;
    silenceForOwnChange();
    // The group's file lies in the folder this synchroniser keeps.
    PresetGroupDeleter(group).deleteGroup(m_watchedDirectory);
}

// Covers new files only; changed or removed ones are reported by fileChanged. One unwatched file
// is enough, because a reload reads the whole folder.
void PresetFileSystemSynchronizer::onDirectoryChanged(const QString& path)
{
    const QStringList watched = m_watcher->files();
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (!watched.contains(entry.filePath())) {
            loadPresets();
            return;
        }
    }
}

void PresetFileSystemSynchronizer::addWatchedPresetFiles()
{
    if (m_watchedDirectory.isEmpty())
        return;
    QDir dir(m_watchedDirectory);
    if (!dir.exists())
        return;
    QStringList paths { m_watchedDirectory };
    // Paths watched already are left out, since the watcher refuses to add them twice.
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::NoSort))
        paths << entry.filePath();
    QStringList fresh;
    for (const QString& p : qAsConst(paths))
        if (!watched.contains(p))
            fresh << p;
    // addPaths prints a warning for an empty list.
    if (!fresh.isEmpty())
        m_watcher->addPaths(fresh);
}
