#pragma once
// The editing window of both deliverables: the session objects, the main
// form with every panel, the about box, the help links, the update check
// and the window's teardown.
//
// Every modal dialog of the window runs through one replaceable runner
// (default QDialog::exec), so that tests can read and answer dialogs.
// GUI thread only.

#include "JobConfiguration.h"
#include "VxmImage.h"

#include <QCursor>
#include <QList>
#include <QMap>
#include <QMainWindow>
#include <QMetaObject>
#include <QSet>
#include <QSizePolicy>
#include <QSharedPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "AbstractImageArea.h"
#include "GlobalOperationsManager.h"

class ATApp;
class ATConfig;
class ExternalEditorWatcher;
class FloatingWidget;
class ImageArea;
class ImageModel;
class QImage;
class QPainter;
class ImageLoader;
class OpenFileManager;
class Preset;
class PresetGroup;
struct VXMParams;
class PresetFileSystemSynchronizer;
class PresetManager;
class QAbstractButton;
class QDialog;
class QGraphicsPixmapItem;
class QDragEnterEvent;
class QDropEvent;
class QResizeEvent;
class QTabWidget;
class QProgressDialog;
class QUndoGroup;
class QVXMParams;
class QVXMPlatform;
class SpaceBarFilter;
class Ui_MainWindow;
class VXMParamsFill;
class WaitingSpinnerWidget;
struct MainWindowOptions;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using ModalRunner = std::function<int(QDialog*)>;

    // Takes ownership of options. platform and params belong to the host
    // (single-image mode) and may be null.
    MainWindow(QVXMPlatform* platform, QVXMParams* params, MainWindowOptions* options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when construction decided that the program is to end.
    bool canRun() const { return m_canRun; }

    // Runs dialog modally through the installed runner; an empty runner
    // puts back the default (QDialog::exec).
    static int runModal(QDialog* dialog);
    static void setModalRunner(ModalRunner runner);

    // The text of aboutButton: "v:" and the version, with the suffix of the
    // processor architecture.
    static QString versionText(const QString& architecture);
    static QString version();

    Ui_MainWindow* form() const { return ui; }
    OpenFileManager* fileManager() const { return m_fileManager; }
    GlobalOperationsManager* globalOperationsManager() const { return m_globalOperationsManager; }
    QUndoGroup* undoGroup() const { return m_undoGroup; }
    SharedVxmImage currentImage() const { return m_currentImage; }

    // ---- Image session (so far the least that opens and shows files) --

    void activeImageAreaChanged(int idxOnPage, ImageArea* newArea, ImageArea* oldArea);
    // Sets the exposure of image: value, or the image's exposure plus
    // value, clamped to -100 .. 150, as one undoable command "exposure".
    void changeExposure(SharedVxmImage image, int value, bool absolute);
    void disconnectCurrentImage();
    QList<SharedVxmImage> getImagesToPreload(QList<SharedVxmImage> images);
    void initLongProgressIndication();
    void openRawEditor(QList<SharedVxmImage> images);
    void openRawEditor(QList<SharedVxmImage> images, SharedVxmImage current);
    void openRawEditorDialog(QList<SharedVxmImage> images);
    // Offers the RAW files among files (the session's RAW images with those
    // paths that the engine can develop) to the RAW editor.
    void handleRawFiles(QStringList files);
    // The current image's RAW properties into the RAW adjustments panel.
    void updateRawWidget();
    void resetView(bool toggleOrientation);
    void setCurrentImage();
    // A current image that could not be read: nothing of another
    // photograph stays shown, and the tools and presets are off.
    void showNoPhotograph();
    // No file open: nothing to edit, as on an unreadable photograph, and no
    // crop mode for a photograph added later.
    void showNoFileOpen();
    void setEditingEnabled(bool enabled);
    // A current image that edits may reach: there is one and it could be
    // read.
    bool currentImageEditable() const;
    void showPage(QList<SharedVxmImage> images);
    void unsupportedFilesDialog(const QString& text);
    void updatePreloadCache(QList<SharedVxmImage> images, bool preloadOnlyPassedImages);
    // Runs the preload last asked for while the window was busy, once it is not.
    void retryWaitingPreload();
    void updateProgressIndicator(int current, int total);

    // ---- Editing session: pages, preloading, saving, outside programs --
    ImageLoader* imageLoader() const { return m_imageLoader; }
    bool isPageLoading() const { return m_pageLoading; }
    QSet<SharedVxmImage> displayedImages() const { return m_displayedImages; }
    QSharedPointer<Preset> latestPersistentPreset() const { return m_latestPersistentPreset; }
    int pendingSaves() const { return m_pendingSaves; }
    void connectCurrentImage();
    void doLowResPostApply(SharedVxmImage image);
    // The current image's preset and the preset of its class to the
    // category broadcaster.
    void broadcastCurrentPresets();
    void cancelPreloading();
    void startThumbnailsProcessing();
    // Empty for an index outside the open images.
    QString filePath(int index) const;
    void updateProgressIndicatorSaving(bool uploading);
    void saveImages(const QList<SharedVxmImage>& images, const JobConfiguration& configuration);
    void saveAndCloseImagesWithProgress(const QList<SharedVxmImage>& images, const JobConfiguration& configuration);
    // Shows the file in the desktop's file manager (freedesktop FileManager1
    // on the session bus); without one, opens the file's folder.
    static void revealFile(const QString& path);
    // Hands the image to the external editor and reloads it on each change
    // of its file, until the image is closed.
    void editExternally(SharedVxmImage image);
    void onImageUpdatedExternally(SharedVxmImage image);
public slots:
    void on_actionSave_triggered();
    void on_actionSaveAs_triggered();
    void on_closeAndSaveButton_clicked();
    void on_actionOpenFolder_triggered();
    void on_actionClose_triggered();
    void on_actionCloseAll_triggered();
    void on_actionCopySettings_triggered();
    void on_actionPasteSettings_triggered();
    void on_actionPrint_triggered();
public:
    // Adds the supported files (a lone folder: the files directly in it),
    // after the unsupported-files message when some were left out.
    void addFiles(QStringList files, bool makeFirstCurrent);
    void openFilesDialog();
    void openFilesRecursive(const QString& folder);
    void handleJobOpening(QStringList paths);
    void configureJob(QString folder);
    void configureJob(QStringList files);
    // Prints the cropped, rotated and flipped image as large as fits on
    // the painter's page, centred.
    static void drawImageForPrinting(QPainter& painter, const QImage& image, const ImageModel& model);
    void printCurrentImage();
    // Waits, behind a dialog, for the files of background saves.
    void warnIfPendingSaves();

    // Brings the window to the front, restoring a minimised window first.
    void processRaiseMainWindow();
    void configureJob(JobConfiguration configuration);

public slots:
    void on_actionOpen_triggered();
    void on_actionSaveAll_triggered();
    void saveAllButtonOptionsClicked();
    void downloadFileByIndex(int row);
    void openByImagePath(int row);

    void on_actionUserManual_triggered();
    void on_actionLumvane_Photo_Community_triggered();
    void on_actionGetSupport_triggered();
    void on_actionTerms_of_Use_triggered();
    void on_learnButton_clicked();
    void on_shcButtonMainwindow_clicked();
    void on_aboutButton_clicked();
    void on_actionAbout_triggered();

    // Hides the four before/after labels once no image is open.
    void checkImages();
    void mainCancelClicked();
    void onApplyProgress(int current, int total);
    void onExportToAPI(QWidget* parent);
    void appEventTriggered(std::string category, std::string name);
    void appNumEventTriggered(std::string category, std::string name, double value);
    void appTxtEventTriggered(std::string category, std::string name, std::string text);
    void appTxtEventTriggeredImageSaved(QSharedPointer<Preset> preset, bool cropOn);
    void reportManualClipartSpecimen(SharedVxmImage image);

signals:
    void applyActivated();
    void cancelActivated();
    void enableFaceListResetButton();
    void requestSaveFiles(QList<SharedVxmImage> images, bool forceDialog = false);
    void pageSizeChanged(int newPageSize);
    void vsmModeChanged();
    void pageLoaded(QList<SharedVxmImage> imagesOnPage);
    void customSaveAllActivated();
    void customSaveActivated();

    // ---- Construction, wiring and presets from the window ---------------
public:
    bool isSingleImageMode() const { return m_singleImageMode; }
    PresetManager* presetManager() const { return m_presetManager.get(); }
    QSharedPointer<Preset> currentPreset() const { return m_currentPreset; }
    QAction* externalEditorAction() const { return m_externalEditorAction; }

    // The exposure choice of the preset dialog on layer 0 of a new preset:
    // 0, 1 or 2 switch the automatic strength on with that aggressiveness
    // unless it is on already; anything else changes nothing.
    static void applyExposureChoice(VXMParams& params, int aggressiveness);

    // What the preset dialog starts with: the target group, the name and,
    // for a user preset, its description (null otherwise).
    struct PresetSuggestion {
        PresetGroup* group = nullptr;
        QString name;
        QString description;
    };
    static PresetSuggestion suggestPreset(
        const QSharedPointer<Preset>& latest, PresetGroup* group, const QString& defaultName);

    // The user's scene group: at the first start a writable copy of the
    // professional scene group; later the built-in scene presets that are
    // new by uid are appended to it.
    static void setUpUserCategoryGroup(PresetManager* manager);

    void requestRootOrSubcategoryPreset(bool root, int subcategory);
    void updateSdButton(QSharedPointer<Preset> current, QSharedPointer<Preset> aiPicked);
    QString getCategoryGroupNameIfDetectedState();
    void saveFavoritePresets();
    void saveFavoriteLooks();
    void loadFavoritePresets();
    void loadFavoriteLooks();

public slots:
    void createPreset(PresetGroup* group = nullptr, QString defaultName = QString());
    void deletePreset(QSharedPointer<Preset> preset);
    void deleteGroup(PresetGroup* group);

    void onSettingsChanged(bool moving);
    void onRawSettingsChanged();
    void onRawEditorRequested(int mode);
    // Each image takes the RAW settings of its copy in changes (its own
    // when it has none there), as settings of the session.
    void takeBackRawSettings(const QList<SharedVxmImage>& images, const QMap<SharedVxmImage, SharedVxmImage>& changes);
    void onUberChanged(int value, bool moving);
    void onHistogramClippingChanged(bool whites, bool blacks);
    void onActiveImageAreaZoomChanged(float zoom);
    void onLeftToolBarToggled(bool checked);
    void onRightToolBarToggled(bool checked);

private:
    void connectStripAndPanels();
    void connectUndoAndCrop();
    void setUpEditionAndOptions();
    void connectSessionControls();
    void connectViewControls();
    // Copies the shipped output looks the user's looks folder lacks. Before
    // any platform is made: a platform lists the looks folder once, when
    // it is made.
    void installLooks();
    void loadLooks();
    // Tells the person which AI models could not be loaded (once).
    void showModelFailures();
    void onCropModeChange(bool enabled, bool userTriggered);
    AbstractImageArea::ZoomMode viewZoomMode() const;
    void loadPresets();
    void connectPresetUsers();
    void chooseSessionStartPreset();
    void openHostImage(QVXMPlatform* platform, QVXMParams* params);
    QStringList openStartFiles();
    void connectPresetActions(const QStringList& files);
    void finishConstruction();

    ImageArea* activeImageArea() const;
    void applyCategoryPresetToCurrentImage();
    void onBackgroundBalancing(int action);
    void editInExternalEditor();
    void updateIndexControls();

    QAction* m_externalEditorAction = nullptr;

    // ---- Editing modes, tool-panel state and the window's read-outs ----
public:
    // Shows a strength (clamped to 0 .. 200) in the colour-grade strength
    // slider and the floating widget without emitting anything.
    void applyUberToControls(int value);
    // Shows the current image's parameters in every panel.
    void updateControls();
    // Every panel shows the default parameters and strength, and nothing
    // the engine found on an earlier image; nothing is written to an image.
    void showDefaultsInPanels();
    // Makes params the current image's parameters, as its matching preset
    // when the catalogue has one.
    void setCurrentParams(QVXMParams* params);
    void configureVxmControls();
    void updatelabels(bool horizontal);
    void removeDesklineButtons();
    void updateQuickCorrectButtonVisibility();
    void toggleZoomControls(bool enabled);
    void applyCurrentZoomMode();
    void setViewMode();
    void positionFloatingStrengthWidget();
    void updateMenuItemsEnabled(bool enabled);
    void restoreToolBarToggleStates();
    void restoreUiState();
    FloatingWidget* floatingWidget() const { return m_floatingWidget; }
    // The zoom-in step of the shortcuts Ctrl+"+" and Ctrl+"=".
    QAction* zoomInAction() const { return m_zoomInAction; }

public slots:
    void on_modeButtonSimple_clicked();
    void on_modeButtonEdit_clicked();
    void on_modeButtonColorGrade_clicked(bool checked);
    void on_toggleQuickCorrectButton_toggled(bool checked);
    void changeLabels(bool show);
    void splitViewPositionChanged(double pos);
    void customSaveButton();
    void saveButtonOptionsClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The panels that show and edit the correction parameters.
    QList<VXMParamsFill*> parameterPanels() const;
    void readParamsIntoPanels(const QVXMParams* stack, QSharedPointer<VXMRAWParams> raw);
    void scrollEditAction();
    void scrollRetouchAction();
    void scrollFinishingAction();
    void scrollLooksAction();
    void addPanelKey(Qt::Key key, QAbstractButton* modeButton, QTabWidget* tabs, int index,
        const std::function<void()>& press);
    void setBottomSpacer(int width, int height, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);
    void setLabelRowSpacerCollapsed();
    void connectPanelEdits();
    void setUpModesAndPanels();
    // Keeps the menus' keys working while the menu bar is hidden.
    void addMenuKeysToWindow();
    void connectActiveArea(ImageArea* area);
    void fillHistogram();
    QList<QMetaObject::Connection> m_activeAreaConnections;

    // Keyboard shortcuts of the window.
public:
    // Triggers, for a click on a quick-correct button, the action of the
    // quantity that the button and modifiers choose.
    void dispatchQuickCorrect(int action, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

private:
    void setUpShortCuts();
    QAction* addWindowAction(const QKeySequence& key, QWidget* attachedTo = nullptr);
    void changeDynamicStrength(int value, bool relative);
    void changeColorChannel(int channel, int value, bool relative);
    void togglePanels();
    void cyclePanels();
    // The number boxes leave the undo and redo keys to the window once a
    // typed value is taken.
    void watchNumberBoxUndoKeys();
    static bool leavesUndoKeyToWindow(QObject* watched, QEvent* event);
    // Per quantity: +5, -5, +1, -1, minimum, maximum, reset.
    QList<QList<QAction*>> m_quickCorrectActions;
    QAction* m_panelsAction = nullptr;

    // Colour picking for the selective-colour panel.
public:
    static QColor grabScreenColor(const QPoint& pos, int width, int height);
    QColor pickScreenColor();
    // Triggers the action of a quick-correct click: by button (left or
    // right) and by the first of Shift, Alt, Control held, or the plain
    // action with no modifier. Other buttons and combinations, and null
    // actions, trigger nothing.
    void performQuickCorrect(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QAction* shiftLeftAction,
        QAction* shiftRightAction, QAction* leftAction, QAction* rightAction, QAction* altLeftAction,
        QAction* altRightAction, QAction* controlAction);
    bool isColorPicking() const { return m_colorPicking; }
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void selectColor(bool on);
    void colorSelected(int hue, int saturation, int lightness);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The active single view, or null in the dual view.
    class SingleImageArea* activeSingleImageArea() const;
    void endColorPicking();
    QObject* m_pickingFilter = nullptr;
    // Shows or hides the floating widget for a right tool bar in state
    // shown, and the margin of after_h_label that keeps it uncovered.
    void placeFloatingForRightToolBar(bool shown);

    // ---- Home screen, dropped files and the Save buttons ----------------
public:
    // The home screen's drop picture for a UI language; English when that
    // language has none.
    static QString dropImagePath(const QString& language);
    void setupHomeScreen();
    void setHomeScreenVisibility(bool visible, bool showDropImage, bool showSpinner);
    QGraphicsPixmapItem* dropImageItem() const { return m_dropImageItem; }
    WaitingSpinnerWidget* homeScreenSpinner() const { return m_homeSpinner; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isHomeScreenBusy() const;
    void setUpSaveButtons();
    // Owned here while it is out of the home screen's scene.
    QGraphicsPixmapItem* m_dropImageItem = nullptr;
    WaitingSpinnerWidget* m_homeSpinner = nullptr;

private:
    void startUpdateCheck();

    OpenFileManager* m_fileManager;
    std::unique_ptr<MainWindowOptions> m_options;
    QProgressDialog* m_progressDialog;
    QProgressDialog* m_longProgressDialog;
    Ui_MainWindow* ui;
    std::unique_ptr<ATConfig> m_atConfig;
    std::unique_ptr<ATApp> m_atApp;
    std::unique_ptr<PresetManager> m_presetManager;
    double m_devicePixelRatio;
    bool m_singleImageMode;
    // The single-image windows alive; the plug-in flag they set returns to
    // its earlier value with the last of them.
    static int s_singleImageWindows;
    static bool s_pluginFlagBefore;
    bool m_canRun;
    QSharedPointer<Preset> m_currentPreset;
    QVXMParams* m_copiedSettings;
    QCursor m_cursor;
    FloatingWidget* m_floatingWidget;
    QAction* m_zoomInAction;
    JobConfiguration m_jobConfiguration;
    QUndoGroup* m_undoGroup;
    QList<QAction*> m_zoomActions;
    GlobalOperationsManager* m_globalOperationsManager;
    GlobalOperationsManager::GlobalOperation* m_globalOperation;
    SharedVxmImage m_currentImage;
    QList<QMetaObject::Connection> m_currentImageConnections;
    QSet<SharedVxmImage> m_preloadSet;
    QList<SharedVxmImage> m_preloadList;
    bool m_colorPicking;
    ImageLoader* m_imageLoader;
    PresetFileSystemSynchronizer* m_presetSynchronizer;
    SpaceBarFilter* m_spaceBarFilter;
    bool m_zoomShortcutArmed;
    // No file was open: the next current photograph starts without crop
    // mode, whatever was asked for meanwhile.
    bool m_noFileOpen = false;

    // Editing session.
    void onPageLoaded(QList<SharedVxmImage> page);
    void onPageCanceled(QList<SharedVxmImage> page);
    void dropClosedEditorWatchers();
    bool m_pageLoading = false;
    // The latest preload asked for while a page or a load was in flight.
    std::optional<std::pair<QList<SharedVxmImage>, bool>> m_waitingPreload;
    // Crop mode shows the edited picture alone: no before/after labels.
    bool m_cropMode = false;
    QSet<SharedVxmImage> m_displayedImages;
    QSharedPointer<Preset> m_latestPersistentPreset;
    int m_pendingSaves = 0;
    QProgressDialog* m_saveProgressDialog = nullptr;
    QProgressDialog* m_pendingSavesDialog = nullptr;
    QList<ExternalEditorWatcher*> m_editorWatchers;
};
