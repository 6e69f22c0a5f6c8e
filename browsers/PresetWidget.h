#pragma once
// The presets panel: the preset catalogue in a tree list and in a grid of
// thumbnails over one PresetModel, folding, a line for adding a group, an
// actions menu and the starred presets (a read-only "Favorites" group at
// the top, kept in the settings group "favorite-presets" and restored
// whenever the catalogue gives the panel its groups). The panel applies
// nothing itself: it emits requests the main window carries out.
//
// Ownership: the catalogue and the engine bridge are not owned; a waiting
// thumbnail request drops itself when the bridge goes. GUI thread only.

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <string>

class Preset;
class PresetDelegate;
class PresetGroup;
class PresetManager;
class PresetModel;
class PresetsFavoritesManager;
class QMenu;
class QModelIndex;
class QTreeView;
class QVXMPlatform;
class PresetThumbnailCategoryView;
class Ui_PresetWidget;

class PresetWidget : public QWidget {
    Q_OBJECT
public:
    explicit PresetWidget(QWidget* parent = nullptr);
    ~PresetWidget() override;

    QList<PresetGroup*> presetGroups() const;
    PresetModel* presetModel() const { return m_presetModel; }
    QSharedPointer<Preset> currentPreset() const { return m_currentPreset; }

    // Renders every preset's thumbnail from the image at once when the
    // grid is visible, otherwise when it is next shown (the latest request
    // only).
    void startThumbnailsProcessing(const QString& imagePath, QVXMPlatform* platform);
    void refreshExpandedState();
    void hidePresetActionsMenu();
    void setShowExportToApi(bool show);

    // Rewrites "favorite-presets" from the current favourites.
    void saveFavorites() const;
    // Stars the presets the settings name; saves nothing, stars nothing
    // twice.
    void loadFavorites();

public slots:
    void setPresetManager(PresetManager* manager);
    void setPresetGroups(QList<PresetGroup*> groups);
    void appendPresetGroup(PresetGroup* group);
    void insertPresetGroup(PresetGroup* group, int position);
    void presetGroupAboutToBeRemoved(PresetGroup* group);
    void presetAboutToBeRemoved(QSharedPointer<Preset> preset);
    void setCurrentPreset(QSharedPointer<Preset> preset);
    void addEditPreset();
    void addPresetToFavorites(QSharedPointer<Preset> preset, bool checked);
    void presetFavorited(QSharedPointer<Preset> preset, bool checked);
    // Export and import of preset files are not built yet: both do nothing.
    void exportPreset();
    void importPreset();

signals:
    void requestActivatePreset(QSharedPointer<Preset> preset);
    void requestSortedAddPresetGroup(PresetGroup* group);
    void requestCreateNewPreset(PresetGroup* group, QString presetName);
    void requestCreateNewPresetGroup(QString groupName);
    void requestDeletePreset(QSharedPointer<Preset> preset);
    void requestDeleteGroup(PresetGroup* group);
    void appEventGenerated(std::string category, std::string name);
    void appNumEventGenerated(std::string category, std::string name, double value);
    void appTxtEventGenerated(std::string category, std::string name, std::string text);
    void requestCategoryPreset();
    void requestExportToApi(QWidget* parent);

private slots:
    void helpButtonClicked();
    void on_thumbnailViewButton_clicked();
    void on_listViewButton_clicked();
    void on_showButton_toggled(bool checked);
    void addPresetGroup();
    void buyPreset();

private:
    void setupView(QTreeView* view);
    void initMenu();
    void hideCategoryGroups();
    void listCurrentChanged(const QModelIndex& current);
    void thumbnailPresetSelected(const QSharedPointer<Preset>& preset);
    bool blockedCategoryPreset(const QSharedPointer<Preset>& preset) const;
    void onPresetAdded(const QString& name);
    bool groupNameTaken(const QString& name) const;

    bool favoritesGroupExists() const;
    void createFavoritesGroup();
    void addToFavorites(QSharedPointer<Preset> preset);
    void removeFromFavorites(QSharedPointer<Preset> preset);
    bool isFavorite(const QSharedPointer<Preset>& preset) const;

    Ui_PresetWidget* ui;
    PresetModel* m_presetModel;
    PresetManager* m_presetManager = nullptr;
    QSharedPointer<Preset> m_currentPreset;
    PresetsFavoritesManager* m_favoritesManager;
    PresetDelegate* m_presetDelegate = nullptr;
    bool m_categoryGroupsHidden = false;
    bool m_showExportToApi = true;
    QMenu* m_menu = nullptr;
    QMetaObject::Connection m_waitingThumbnails;
    bool m_loadingFavorites = false;
};
