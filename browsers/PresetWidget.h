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
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>

class Preset;
class PresetDelegate;
class PresetGroup;
class PresetManager;
class PresetModel;
class PresetsFavoritesManager;
class PresetFile;
class QItemSelectionModel;
class QMenu;
class QMessageBox;
class QModelIndex;
class QTreeView;
class QVXMPlatform;
class PresetThumbnailCategoryView;
class Ui_PresetWidget;

class PresetWidget : public QWidget {
    Q_OBJECT
public:
    // The modal steps of export and import. Each default is the real modal
    // call; tests answer them without a modal loop. The collision answers
    // are the dialogs' exec() results with their new name.
    struct FileDialogs {
        std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
            const QString& filter)>
            saveFileName;
        std::function<QStringList(QWidget* parent, const QString& caption, const QString& folder,
            const QString& filter)>
            openFileNames;
        std::function<int(QWidget* parent, QSharedPointer<Preset> preset, PresetGroup* group, QString* newName)>
            presetCollision;
        std::function<int(QWidget* parent, PresetGroup* incoming, PresetGroup* existing, PresetManager* manager,
            QString* newName)>
            groupCollision;
        // False when the naming dialog was rejected.
        std::function<bool(QWidget* parent, PresetManager* manager, const QString& proposed, QString* name)>
            sceneGroupName;
        // Shows the import result box built by the panel.
        std::function<void(QMessageBox& box)> showResult;
        std::function<void(QWidget* parent, const QString& title, const QString& text)> warning;
    };

    explicit PresetWidget(QWidget* parent = nullptr);
    ~PresetWidget() override;

    QList<PresetGroup*> presetGroups() const;
    PresetModel* presetModel() const { return m_presetModel; }
    QSharedPointer<Preset> currentPreset() const { return m_currentPreset; }

    // Renders every preset's thumbnail from the image at once when the
    // grid is visible, otherwise when it is next shown (the latest request
    // only).
    void startThumbnailsProcessing(const QString& imagePath, QVXMPlatform* platform);
    // No source image: the grid's tiles show no thumbnail and no waiting
    // request is left for the grid's next showing.
    void dropThumbnails();
    void refreshExpandedState();
    void hidePresetActionsMenu();
    void setShowExportToApi(bool show);
    // Members left empty keep the real dialogs.
    void setFileDialogs(const FileDialogs& dialogs);

    // Adds the preset to the group, asking first when the group has a
    // preset of its name: Overwrite changes that preset in place, Change
    // name appends it under the new name, Skip leaves the group alone.
    void importIntoGroup(QSharedPointer<Preset> preset, PresetGroup* group);
    // The file's ungrouped presets into "Imported Presets", which is made
    // when the catalogue has no such group.
    void appendToImportedPresets(const PresetFile& file);
    // Keeps a read-only group the catalogue took from an imported file (the
    // catalogue writes no read-only group itself) in the presets folder: a
    // copy of the source file under its own file name, never replacing a
    // file there, or, for a group added under a new name, the group alone
    // with its read-only marks in a file no group of `catalogue` uses.
    // False when nothing was written.
    static bool keepImportedReadOnlyGroup(
        PresetGroup* group, const QString& sourcePath, bool renamed, const QList<PresetGroup*>& catalogue);

    // Rewrites "favorite-presets" from the current favourites.
    void saveFavorites() const;
    // Stars the presets the settings name; saves nothing, stars nothing
    // twice.
    void loadFavorites();

public slots:
    void setPresetManager(PresetManager* manager);
    // With true, the grid's tiles are made when the grid is first shown
    // rather than while the list view is the one showing.
    void setGridTilesWaitForShowing(bool wait);
    void setPresetGroups(QList<PresetGroup*> groups);
    void appendPresetGroup(PresetGroup* group);
    void insertPresetGroup(PresetGroup* group, int position);
    void presetGroupAboutToBeRemoved(PresetGroup* group);
    void presetAboutToBeRemoved(QSharedPointer<Preset> preset);
    void setCurrentPreset(QSharedPointer<Preset> preset);
    void addEditPreset();
    void addPresetToFavorites(QSharedPointer<Preset> preset, bool checked);
    void presetFavorited(QSharedPointer<Preset> preset, bool checked);
    // Writes the selected preset or group, or else an editable copy of the
    // current preset, to a file the user picks. A file that cannot be
    // written is reported; nothing is stored then.
    void exportPreset();
    // Reads the files the user picks into the catalogue, settling every
    // name clash in a dialog, and reports what was imported. Files that
    // cannot be read, or hold nothing, are skipped and named in the report.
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

    static FileDialogs realFileDialogs();
    enum class GroupImport { Done, Stop };
    GroupImport importGroup(PresetGroup* group, const QString& sourcePath, QStringList* reported, bool* sceneImported);
    void showImportResult(const QStringList& reported, bool sceneImported, const QStringList& unreadable);
    QItemSelectionModel* visibleSelectionModel() const;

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
    FileDialogs m_dialogs;
};
