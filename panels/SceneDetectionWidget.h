#pragma once
// The AI scene-detection (preset selection) panel of the left column: so
// far only what the editing window calls, with empty bodies. GUI thread.

#include <QSharedPointer>
#include <QString>
#include <QWidget>
#include <string>

class Preset;
class PresetGroup;
class PresetManager;
class QVXMPlatform;

class SceneDetectionWidget : public QWidget {
    Q_OBJECT
public:
    explicit SceneDetectionWidget(QWidget* parent = nullptr);
    ~SceneDetectionWidget() override;

    void refreshExpandedState();
    void setShowExportToApi(bool show);
    void setPresetManager(PresetManager* manager);
    void setCurrentPreset(QSharedPointer<Preset> preset);
    void startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform);
    // Empty unless the panel shows a detected scene.
    QString getCategoryGroupNameIfDetectedState();

signals:
    void requestExportToApi(QWidget* parent);
    void importPreset();
    void addEditPreset();
    void appEventGenerated(std::string category, std::string name);
    void requestCategoryPreset();
    void presetFavorited(QSharedPointer<Preset> preset, bool favorite);
    void requestDeleteGroup(PresetGroup* group);
};
