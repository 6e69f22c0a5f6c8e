#pragma once
// Keeps a preset catalogue and the presets folder in step: loads the
// built-in preset files and every preset file of the folder into the
// catalogue, chooses the scene group to start with, writes the catalogue
// back on every change, deletes the file of a removed group and reloads
// when the folder's files change from outside.
//
// States: created (watcher silent) -> watch() (loaded at once, watcher
// still silent) -> start delay later, watching -> stop(). The watcher is
// silenced while the synchroniser writes or deletes files itself, and for
// the unblock delay after. GUI thread only; the connections to the
// catalogue are direct. The catalogue is not owned; every group loaded
// goes to the receiver of presetsLoaded.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class PresetGroup;
class PresetManager;
class QFileSystemWatcher;
class QTimer;

class PresetFileSystemSynchronizer : public QObject {
    Q_OBJECT
public:
    static const int kStartDelayMs = 10000;
    static const int kUnblockDelayMs = 1000;

    explicit PresetFileSystemSynchronizer(QObject* parent = nullptr);

    // Resource paths of the built-in files, read in this order; no reload.
    void setBuiltInPresetFiles(const QStringList& files) { m_builtInPresetFiles = files; }
    QStringList builtInPresetFiles() const { return m_builtInPresetFiles; }
    // Paths watched before stay watched.
    void setWatchedDirectory(const QString& directory);
    QString watchedDirectory() const { return m_watchedDirectory; }
    void setSynchronizedPresetManager(PresetManager* manager);

    // The delay from watch() until outside changes are reported, and from
    // an own write or delete until they are reported again. For tests.
    void setDelays(int startDelayMs, int unblockDelayMs);

    // Loads at once and starts watching after the start delay; nothing
    // while watching already.
    void watch();
    // Silences the watcher and cancels pending timers.
    void stop();
    bool isWatching() const { return m_watching; }

    bool isReadOnly() const { return m_readOnly; }
    // Read-only: no file is written or deleted.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    QString movedCategoryGroup() const { return m_movedCategoryGroup; }

    // Chooses the scene group after a load: "lastSdGroupName" when it names
    // a suitable group, else the first suitable one. Emits nothing.
    void setupCurrentCategoryGroup(QList<PresetGroup*>& groups);

public slots:
    void loadPresets();
    void savePresets();
    void deleteGroup(PresetGroup* group);
    // Reloads when the folder holds a file not yet watched.
    void onDirectoryChanged(const QString& path);
    // Watches the folder and every file directly in it.
    void addWatchedPresetFiles();

signals:
    // Built-in groups first, then the folder's sorted by name; the receiver
    // owns them.
    void presetsLoaded(QList<PresetGroup*> newPresets);

private:
    void startWatching();
    // Silences the watcher until the unblock delay after the last own write
    // when watching; until watching starts otherwise.
    void silenceForOwnChange();
    void unblockWatcher();

    bool m_watching = false;
    bool m_loading = false;
    PresetManager* m_presetManager = nullptr;
    QStringList m_builtInPresetFiles;
    QString m_watchedDirectory;
    QFileSystemWatcher* m_watcher;
    QString m_movedCategoryGroup;
    bool m_readOnly = false;
    QTimer* m_startTimer;
    QTimer* m_unblockTimer;
};
