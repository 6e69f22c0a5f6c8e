#pragma once
// The presets panel of the left column: so far only what the editing
// window calls, with empty bodies. GUI thread.

#include <QSharedPointer>
#include <QString>
#include <QWidget>
#include <string>

class Preset;
class PresetGroup;
class PresetManager;
class QVXMPlatform;

class PresetWidget : public QWidget {
    Q_OBJECT
public:
    explicit PresetWidget(QWidget* parent = nullptr);
    ~PresetWidget() override;

    void refreshExpandedState();
    void setShowExportToApi(bool show);
    void hidePresetActionsMenu();
    void setPresetManager(PresetManager* manager);
    void setCurrentPreset(QSharedPointer<Preset> preset);
    void startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform);
    // Writes the favourite presets into the settings group
    // "favorite-presets".
    void saveFavorites() const;

public slots:
    void importPreset();
    void addEditPreset();
    void presetFavorited(QSharedPointer<Preset> preset, bool favorite);
    void exportPreset();

signals:
    void requestExportToApi(QWidget* parent);
    void appEventGenerated(std::string category, std::string name);
    void appNumEventGenerated(std::string category, std::string name, double value);
    void appTxtEventGenerated(std::string category, std::string name, std::string text);
    void requestCategoryPreset();
    void requestCreateNewPreset(PresetGroup* group, QString presetName);
    void requestDeletePreset(QSharedPointer<Preset> preset);
    void requestDeleteGroup(PresetGroup* group);
};
