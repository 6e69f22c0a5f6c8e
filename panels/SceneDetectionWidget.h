#pragma once
// The AI preset selection panel of the left column: the scene groups of the
// catalogue in a combo box, the presets of the current scene group as a
// list (and in the product build also as a thumbnail grid), the detect
// button and the menu of group actions. A change of group is confirmed,
// switches the scene-detection model when the new group needs another one
// and makes the group the catalogue's current scene group. The panel
// applies no preset itself: it asks through its signals. GUI thread only.

#include <QMessageBox>
#include <QMetaObject>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

#include "VxmImage.h"

class Preset;
class PresetGroup;
class PresetManager;
class PresetModel;
class QAction;
class QMenu;
class QModelIndex;
class QVXMPlatform;
class Ui_SceneDetectionWidget;

class SceneDetectionWidget : public QWidget {
    Q_OBJECT
public:
    // The modal steps, replaceable so that tests open no dialog.
    using QuestionHandler = std::function<QMessageBox::StandardButton(QWidget* parent, const QString& title,
        const QString& text)>;
    using SaveFileHandler = std::function<QString(QWidget* parent, const QString& caption,
        const QString& proposed, const QString& filter)>;
    // The name of a new scene group; false when cancelled.
    using GroupNameHandler = std::function<bool(QWidget* parent, PresetManager* manager, QString* name)>;
    using WarningHandler = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
    // Starts the grid's thumbnails; by default the preset model does.
    using ThumbnailStarter = std::function<void(const QString& filePath, QVXMPlatform* platform)>;

    explicit SceneDetectionWidget(QWidget* parent = nullptr);
    ~SceneDetectionWidget() override;

    void refreshExpandedState();
    void setShowExportToApi(bool show);
    void setPresetManager(PresetManager* manager);
    void setCurrentPreset(QSharedPointer<Preset> preset);
    void setCurrentImage(SharedVxmImage image);
    // Renders the grid's thumbnails from the image at once when the grid
    // is visible, else when it is next shown (the latest request only).
    void startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform);
    // No source image: the grid's tiles show no thumbnail and no waiting
    // request is left for the grid's next showing.
    void dropThumbnails();
    // The current scene group's name while the detect button reads
    // "Detected"; empty otherwise.
    QString getCategoryGroupNameIfDetectedState();

    void setQuestionHandler(QuestionHandler handler) { m_askQuestion = std::move(handler); }
    void setSaveFileHandler(SaveFileHandler handler) { m_askSaveFile = std::move(handler); }
    void setGroupNameHandler(GroupNameHandler handler) { m_askGroupName = std::move(handler); }
    void setWarningHandler(WarningHandler handler) { m_warn = std::move(handler); }
    void setThumbnailStarter(ThumbnailStarter starter) { m_startThumbnails = std::move(starter); }

    QMenu* menu() const { return m_menu; }
    PresetModel* presetModel() const { return m_presetModel; }

public slots:
    void updateSdButton(QSharedPointer<Preset> current, QSharedPointer<Preset> aiPicked);
    void updateSceneGroups();
    void setCategoryGroup(PresetGroup* group);
    void exportSdPresetGroup();

signals:
    void requestActivatePreset(QSharedPointer<Preset> preset);
    void requestCategoryPreset();
    void presetFavorited(QSharedPointer<Preset> preset, bool favorite);
    void appEventGenerated(std::string category, std::string name);
    void requestExportToApi(QWidget* parent);
    void importPreset();
    void addEditPreset();
    void requestDeleteGroup(PresetGroup* group);
    void requestResetSDdetectionAll();

private:
    void initMenu();
    void setupTextView();
    void setExpanded(bool expanded);
    void groupChanged(int index);
    void groupAboutToBeRemoved(PresetGroup* group);
    void detectToggled(bool checked);
    void gridPresetSelected(QSharedPointer<Preset> preset);
    void listCurrentChanged(const QModelIndex& index);
    void removeCurrentGroup();
    void cloneCurrentGroup();
    void openLearnMore();
    PresetGroup* selectedGroup() const;
    int comboIndexOf(PresetGroup* group) const;
    void selectCurrentSceneGroup();
    // Whether the preset is the current one or one of its variants is.
    bool appliedOrVariantApplied(const QSharedPointer<Preset>& preset) const;

    Ui_SceneDetectionWidget* m_ui;
    PresetManager* m_presetManager = nullptr;
    PresetModel* m_presetModel;
    QSharedPointer<Preset> m_currentPreset;
    SharedVxmImage m_currentImage;
    bool m_showExportToApi = true;
    bool m_handleGroupChange = true;
    bool m_detected = false;

    QMenu* m_menu = nullptr;
    QAction* m_exportToApiAction = nullptr;
    QAction* m_expandAction = nullptr;
    QMetaObject::Connection m_deferredThumbnails;
    QuestionHandler m_askQuestion;
    SaveFileHandler m_askSaveFile;
    GroupNameHandler m_askGroupName;
    WarningHandler m_warn;
    ThumbnailStarter m_startThumbnails;
};
