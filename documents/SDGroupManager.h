#pragma once
// A preset catalogue with the built-in scene-detection groups for code
// that has no main window (the plug-in's window-less entry): it turns a
// detected scene class into a preset.
//
// The built-in groups are in the catalogue when the constructor returns.
// GUI thread only; made and destroyed around one call.

#include <QSharedPointer>
#include <QString>

class Preset;
class PresetFileSystemSynchronizer;
class PresetManager;

class SDGroupManager {
public:
    SDGroupManager();
    ~SDGroupManager();

    SDGroupManager(const SDGroupManager&) = delete;
    SDGroupManager& operator=(const SDGroupManager&) = delete;

    // The catalogue knows a scene-detection model.
    bool hasSDPreset() const;
    // Whether name is the category group, or names a group of the model in
    // use, which then becomes the category group.
    bool hasSDPresetNamed(const QString& name);
    // Null when the class has no preset.
    QSharedPointer<Preset> getPresetForCategory(int sceneClass) const;

    PresetManager* presetManager() const { return m_presetManager; }

private:
    PresetFileSystemSynchronizer* m_synchronizer;
    PresetManager* m_presetManager;
};
