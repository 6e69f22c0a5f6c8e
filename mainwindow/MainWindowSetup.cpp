// The window's construction steps after the form: the connections between
// the panels, the session controls and the view, the built-in presets and
// the user's scene group, the start preset, and the start files or the
// host's image.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "BuiltInPresets.h"
#include "CategoryBroadcaster.h"
#include "ColorGradeWidget.h"
#include "CropWidget.h"
#include "Environment.h"
#include "FaceSelectionWidget.h"
#include "FilmStripWidget.h"
#include "FloatingWidget.h"
#include "GraduatedFilterWidget.h"
#include "ImageArea.h"
#include "ImageLoader.h"
#include "JobPostprocessingWidget.h"
#include "JobSaveFilesTask.h"
#include "LooksViewWidget.h"
#include "MainWindowOptions.h"
#include "OpenFileBrowserWidget.h"
#include "OpenFileManager.h"
#include "PageGridView.h"
#include "PageItemWidget.h"
#include "Preset.h"
#include "PresetFileSystemSynchronizer.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "PresetWidget.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "QuickCorrectWidget.h"
#include "SFBFacesModel.h"
#include "SceneDetectionWidget.h"
#include "SingleImageArea.h"
#include "SliderWrapper.h"
#include "SmartEditingWidget.h"
#include "SpaceBarFilter.h"
#include "ImageNavigator.h"
#include "AppStateManager.h"
#include "ColorWidget.h"
#include "LookDirectoryLoader.h"
#include "LookFile.h"
#include "ShippedLooks.h"
#include "LookGroup.h"
#include "PreprocessWidget.h"
#include "StoredSetting.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <QUndoGroup>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <QtDebug>

namespace {

const char kProGroupName[] = "Lumvane Photo - Pro";
const char kUserGroupName[] = "My Smart Presets";
// Languages asked for a translation of kUserGroupName; English is entered separately, from the
// constant itself.
const char* const kGroupNameLanguages[] = { "de", "fr", "es", "zh", "ru", "ko", "ja", "nl", "pt" };
// The host's forced-preset marker on pcOpacity of layer 0.
const int kNoForcedPreset = -1;

// Returns the first category group whose untranslated lookup name equals the given one exactly, or
// null. Groups of other kinds with the same name are passed over.
PresetGroup* categoryGroupNamed(const PresetManager* manager, const QString& name)
{
    for (PresetGroup* group : manager->groups())
        if (group->isCategoryGroup() && group->name(QString()) == name)
            return group;
    return nullptr;
}

bool catalogueHasPresets(const PresetManager* manager)
{
    for (const PresetGroup* group : manager->groups())
        if (!group->presets().isEmpty())
            return true;
    return false;
}

// The last "profile" element of the file, or null when there is none or
// one of them is damaged.
QSharedPointer<Preset> readLastUsedPreset(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QXmlStreamReader reader(&file);
    QSharedPointer<Preset> found;
    // Reads on to the end because a later profile replaces an earlier one: of three good ones the
    // third is returned. After a parse error atEnd() is true, so the loop stops with found
    // cleared.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("profile")) {
            QSharedPointer<Preset> read = Preset::fromXml(reader, false, 1.0);
            // A damaged file is not trusted: what was read before goes too.
            if (reader.hasError())
                found.clear();
            else if (read)
                found = read;
        }
    }
    return found;
}

// Shared by both ways a preset gets into the user's group, the clone of the whole group and the
// later appending, so that neither leaves a mark standing.
void clearReadOnlyMarks(Preset* preset)
{
    preset->setReadOnly(false);
    preset->setReadOnly4(false);
    preset->setReadOnly5(false);
}

} // namespace

// Null while the grid has no active item. The area is asked for at the moment of use and not kept,
// since paging and view changes can make another one active.
ImageArea* MainWindow::activeImageArea() const
{
    PageItemWidget* item = ui->pageGridView->activeItem();
    return item ? item->imageArea() : nullptr;
}

// Film strip centring, the floating strength widget, the browsers' export
// and import requests.
void MainWindow::connectStripAndPanels()
{
    connect(ui->openFileBrowser, &OpenFileBrowserWidget::filenameComboBoxChanged, ui->filmStripWidget,
        &FilmStripWidget::centerScrollList);
    connect(m_floatingWidget, &FloatingWidget::looksChanged, ui->looksViewWidget, &LooksViewWidget::setStrength);
    // Together with the next connection this links the floating strength and the grading panel
    // both ways. The lambda drops the signal's second argument, which setDevelop is not given
    // here.
    connect(m_floatingWidget, &FloatingWidget::uberChanged, ui->colorGradeWidget,
        [this](int value, bool) { ui->colorGradeWidget->setDevelop(value); });
    connect(ui->colorGradeWidget, &ColorGradeWidget::uberChanged, m_floatingWidget, &FloatingWidget::setUber);

    ui->presetWidget->refreshExpandedState();
    ui->looksViewWidget->refreshExpandedState();
    ui->sceneWidget->refreshExpandedState();
    ui->presetWidget->setShowExportToApi(m_options->showExportToApi);
    connect(ui->presetWidget, &PresetWidget::requestExportToApi, this, &MainWindow::onExportToAPI);
    ui->sceneWidget->setShowExportToApi(m_options->showExportToApi);
    connect(ui->sceneWidget, &SceneDetectionWidget::requestExportToApi, this, &MainWindow::onExportToAPI);
    connect(ui->sceneWidget, &SceneDetectionWidget::importPreset, ui->presetWidget, &PresetWidget::importPreset);
    connect(ui->sceneWidget, &SceneDetectionWidget::addEditPreset, ui->presetWidget, &PresetWidget::addEditPreset);
}

// The undo group follows the open images; the scene broadcaster, the crop
// panel and the clipping buttons.
void MainWindow::connectUndoAndCrop()
{
    connect(m_fileManager, &OpenFileManager::openImagesChanged, this, [this](QList<SharedVxmImage> images) {
        // stacks() returns the list by value, so removing from the group inside the loop does not
        // disturb it. The group is rebuilt at every change instead of being compared with the new
        // images.
        for (QUndoStack* stack : m_undoGroup->stacks())
            m_undoGroup->removeStack(stack);
        for (const SharedVxmImage& image : images)
            if (image && image->undoStack())
                m_undoGroup->addStack(image->undoStack());
        // Removing the active stack left the group without one: Undo
        // stays on the current image, unless it could not be read.
        if (currentImageEditable() && m_undoGroup->stacks().contains(m_currentImage->undoStack()))
            m_undoGroup->setActiveStack(m_currentImage->undoStack());
    });
}

void MainWindow::setUpEditionAndOptions()
{
    connect(CategoryBroadcaster::instance(), &CategoryBroadcaster::currentPresetsChanged, this,
        &MainWindow::updateSdButton);
    connect(ui->cropWidget, &CropWidget::requestCropModeChange,
        [this](bool enabled, bool userTriggered) { onCropModeChange(enabled, userTriggered); });
    connect(ui->cropWidget, &CropWidget::requestHeadCropToAll, m_fileManager, &OpenFileManager::setHeadCropToAll);
    // The crop and grading panels pass their clipping state to each other, not back to themselves.
    // The common button is checked when both ends are on, so whites alone leaves it unchecked.
    connect(ui->cropWidget, &CropWidget::changed, [this](bool whites, bool blacks) {
        ui->clippingWarningButton->setChecked(whites && blacks);
        ui->colorGradeWidget->setClippingButtonsState(whites, blacks);
    });
    connect(ui->colorGradeWidget, &ColorGradeWidget::changed, [this](bool whites, bool blacks) {
        ui->clippingWarningButton->setChecked(whites && blacks);
        ui->cropWidget->setClippingButtonsState(whites, blacks);
    });

    // Close And Save writes where the window's save job says. Without a
    // destination it is not offered, and Save and Save As keep their place.
    const bool closeAndSave = JobSaveFilesTask::hasDestination(m_jobConfiguration);
    if (Environment::isDeskLine()) {
        ui->learnButton->hide();
        ui->applyButton->hide();
        // In this case the File menu drops Save and Save As, and the menu action clicks the
        // button, so menu and button take the same path through the save.
        if (closeAndSave) {
            ui->menuFile->removeAction(ui->actionSaveAs);
            ui->menuFile->removeAction(ui->actionSave);
            connect(ui->actionSaveAndClose, &QAction::triggered, ui->closeAndSaveButton, &QAbstractButton::click);
        }
    }
    // The exact opposite of the case above: one missing condition is enough to hide both the
    // button and its menu entry.
    if (!Environment::isDeskLine() || !closeAndSave) {
        ui->closeAndSaveButton->hide();
        ui->actionSaveAndClose->setVisible(false);
    }

    connect(m_fileManager, &OpenFileManager::currentFileWillChange, ui->cropWidget, &CropWidget::imageWillChange);
}

// Home screen, the options that hide controls, paging, session or single
// image, the Save and Close texts, strength, the page grid and the view.
void MainWindow::connectSessionControls()
{
    connect(m_fileManager, &OpenFileManager::imagesClosed, this, &MainWindow::checkImages);

    const MainWindowOptions& o = *m_options;
    if (!o.showExportToApi)
        ui->actionExport_To_API->setVisible(false);
    // A true option brings nothing back: applyButton or actionSaveAndClose hidden by
    // setUpEditionAndOptions stay hidden. The two methods can therefore touch the same controls in
    // either order.
    if (!o.showSave) {
        ui->applyButton->hide();
        ui->actionSave->setVisible(false);
        ui->actionSaveAs->setVisible(false);
        ui->actionSaveAndClose->setVisible(false);
    }
    if (!o.showSaveAll) {
        ui->saveAllButton->hide();
        ui->actionSaveAll->setVisible(false);
    }
    if (o.hideEyes)
        ui->eyesWidget->hide();
    if (o.hideFace)
        ui->faceWidget->hide();
    if (o.hideFaceSelection)
        ui->faceSelectionWidget->hide();
    if (o.hideMakeup)
        ui->makeupWidget->hide();
    if (o.hideSkin)
        ui->skinWidget->hide();
    if (o.rawAdjustmentsOff)
        ui->RawAdjustmentsWidget->hide();
    if (o.hideBackgroundBalancing)
        ui->jobPostprocessingWidget->hide();
    if (!o.showCrop)
        ui->cropWidget->hide();
    ui->savePresetMainButton->setVisible(o.showSavePresetMainButton);
    if (!o.showPresetActionsMenu)
        ui->presetWidget->hidePresetActionsMenu();
    if (!o.showRightToolBarToggle) {
        ui->rightToolBarToggle->hide();
        // The hidden toggle emits nothing by itself, so its handler is called directly to put the
        // tool bar into the matching state.
        onRightToolBarToggled(false);
    }

    Environment::setClipartDetectionEnabled(false);
    ui->nUpViewButton->setVisible(o.showSixUpView);
    if (o.preloadOnPageLoad)
        connect(this, &MainWindow::pageLoaded, this,
            [this](QList<SharedVxmImage> images) { updatePreloadCache(images, false); }, Qt::QueuedConnection);
    // Queued, so showPage runs from the event loop after the file manager has finished its own
    // change of page, and not in the middle of it.
    connect(m_fileManager, &OpenFileManager::currentPageChanged, this, &MainWindow::showPage, Qt::QueuedConnection);
    connect(m_fileManager, &OpenFileManager::requestPreloadImages, this,
        [this](QList<SharedVxmImage> images) { updatePreloadCache(images, true); }, Qt::QueuedConnection);
    connect(m_imageLoader, &ImageLoader::pendingLoadsEnded, this, &MainWindow::retryWaitingPreload,
        Qt::QueuedConnection);

    if (!o.multiImageSession) {
        m_singleImageMode = true;
        // The first single-image window remembers the plugin flag before it is overwritten. A
        // second one must not, because it would record the true set by the first; the counter
        // keeps them apart.
        if (s_singleImageWindows++ == 0)
            s_pluginFlagBefore = Environment::isPhotoshopPlugin();
        Environment::setIsPhotoshopPlugin(true);
        ui->openFileBrowser->hide();
        ui->syncButton->hide();
        ui->syncAllButton->hide();
        ui->filmStripWidget->hide();
        ui->actionSync->setVisible(false);
        ui->actionSyncAll->setVisible(false);
    } else {
        OpenFileBrowserWidget* browser = ui->openFileBrowser;
        connect(m_fileManager, &OpenFileManager::openFilesChanged, browser, &OpenFileBrowserWidget::setOpenFiles);
        // The signal carries three numbers; the browser needs the first, the new index. Its own
        // request goes back to the file manager through the next connection.
        connect(m_fileManager, &OpenFileManager::currentFileIndexChanged, browser,
            [browser](int index, int, int) { browser->setCurrentFileIndex(index); });
        connect(browser, &OpenFileBrowserWidget::requestSetCurrentFileIndex, m_fileManager,
            &OpenFileManager::setCurrentFileIndex);
        connect(browser, &OpenFileBrowserWidget::requestNextPage, m_fileManager, &OpenFileManager::selectNextPage);
        connect(browser, &OpenFileBrowserWidget::requestPreviousPage, m_fileManager,
            &OpenFileManager::selectPreviousPage);
        connect(ui->actionNextPage, &QAction::triggered, m_fileManager, &OpenFileManager::selectNextPage);
        connect(ui->actionPreviousPage, &QAction::triggered, m_fileManager, &OpenFileManager::selectPreviousPage);
        connect(ui->actionFirstImage, &QAction::triggered, m_fileManager, &OpenFileManager::selectFirstFile);
        connect(ui->actionLastImage, &QAction::triggered, m_fileManager, &OpenFileManager::selectLastFile);
        connect(ui->syncButton, &QAbstractButton::clicked, m_fileManager,
            &OpenFileManager::synchronizeCurrentPresetForward);
        connect(ui->actionSync, &QAction::triggered, m_fileManager,
            &OpenFileManager::synchronizeCurrentPresetForward);
        connect(ui->syncAllButton, &QAbstractButton::clicked, m_fileManager,
            &OpenFileManager::synchronizeCurrentPresetToAll);
        connect(ui->actionSyncAll, &QAction::triggered, m_fileManager,
            &OpenFileManager::synchronizeCurrentPresetToAll);
        OpenFileManager* files = m_fileManager;
        // Put off to the next round of the event loop, so the presets are set after the manager
        // has finished announcing its group. This timer has no context object, hence the guarded
        // pointer: if the file manager is gone by then, nothing happens. Code below that changes
        // the group without wanting this effect blocks the manager's signals.
        connect(m_presetManager.get(), &PresetManager::categoryPresetGroupChanged, this, [files](PresetGroup*) {
            QPointer<OpenFileManager> guarded(files);
            QTimer::singleShot(0, [guarded] {
                if (guarded)
                    guarded->setCategoryPresetToAll();
            });
        });
        connect(ui->jobPostprocessingWidget, &JobPostprocessingWidget::jobPostprocessingAction,
            [this](JobPostrpocessAction action) { onBackgroundBalancing(int(action)); });

        // The action exists under these two conditions alone, and m_externalEditorAction is not
        // assigned here otherwise, so code using the pointer has to allow for that.
        if (Environment::isDeskLine() && !Environment::getPhotoshopPath().isEmpty()) {
            m_externalEditorAction = new QAction(this);
            m_externalEditorAction->setObjectName(QStringLiteral("actionOpen_In_External_Editor"));
            m_externalEditorAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
            ui->menuEdit->addAction(m_externalEditorAction);
            m_externalEditorAction->setText(QCoreApplication::translate("MainWindow", "Edit Original in Photoshop"));
            connect(m_externalEditorAction, &QAction::triggered, [this] { editInExternalEditor(); });
        }

        ui->cancelButton->setText(tr("Close"));
        // Judged by the start files: none or one gives Save, two or more give Save all.
        ui->applyButton->setText(o.files.size() < 2 ? tr("Save") : tr("Save all"));
    }
}

void MainWindow::connectViewControls()
{
    // The grid reports a position on the page and not in the whole list of open files, so the
    // selection has to go through the page-relative call.
    connect(ui->pageGridView, &PageGridView::requestCurrentImageChange, m_fileManager,
        [this](int index, SharedVxmImage) { m_fileManager->selectFileByIndexOnCurrentPage(index); });
    // The connections below report changes alone, so the navigator and the filter panel are given
    // the present area once by hand. It may be null if the grid has no active item yet.
    ui->navigator->setImageArea(activeImageArea(), false);
    ui->graduatedFilterWidget->activeImageAreaChanged(0, activeImageArea());
    connect(ui->pageGridView, &PageGridView::activeImageAreaChanged, this, &MainWindow::activeImageAreaChanged);
    connect(ui->pageGridView, &PageGridView::activeImageAreaChanged, ui->graduatedFilterWidget,
        [this](int index, ImageArea* area, ImageArea*) { ui->graduatedFilterWidget->activeImageAreaChanged(index, area); });
    connect(ui->zoomSlider, &SliderWrapper::sliderDoubleClicked, [this] {
        if (ImageArea* area = activeImageArea())
            area->setZoomMode(ImageArea::ZOOM_FIT);
    });
    // The slider counts in percent of device pixels. On a display with ratio 2, the value 100
    // gives 100 / (2 * 100) = 0.5, the same zoom that actionZoom sets.
    connect(ui->zoomSlider, &SliderWrapper::valueChanged, [this](int value, bool) {
        if (ImageArea* area = activeImageArea())
            area->setZoom(float(double(value) / (m_devicePixelRatio * 100.0)), QPoint(0, 0));
    });
    connect(ui->faceSelectionWidget, &FaceSelectionWidget::faceSelected, [this](QRect face) {
        ImageArea* area = activeImageArea();
        if (!area)
            return;
        const int w = face.width();
        const int h = face.height();
        // Doubles the face rectangle around its centre: a face at (100, 80) of 60 x 40 becomes
        // (70, 60) with 120 x 80. Near the top or left edge the corner stops at 0 and the size
        // stays doubled, so the region shifts instead of shrinking.
        const QRect region(std::max(0, face.left() - w / 2), std::max(0, face.top() - h / 2), 2 * w, 2 * h);
        area->setShownRegion(QRectF(area->regionLimitedToMaxZoom(region)));
    });
    connect(ui->zoomInButton, &QAbstractButton::clicked, [this] {
        if (ImageArea* area = activeImageArea())
            area->zoomIn(QPoint());
        // Cleared even if no area is active, since the button press itself is what ends the armed
        // state.
        m_zoomShortcutArmed = false;
    });
    connect(ui->zoomOutButton, &QAbstractButton::clicked, [this] {
        if (ImageArea* area = activeImageArea())
            area->zoomOut(QPoint());
        m_zoomShortcutArmed = false;
    });

    // Cancel and Save, the page size, the view actions.
    connect(ui->cancelButton, &QAbstractButton::clicked, this, &MainWindow::mainCancelClicked);
    connect(ui->showButton, &QAbstractButton::toggled, [this](bool checked) {
        ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        storedsetting::store(QStringLiteral("ShowNavigator"), checked);
    });
    // A direct connection, so the file manager knows the new page size when the emit returns. If
    // the page changes with it, the page is shown later, because showPage is connected queued.
    connect(this, &MainWindow::pageSizeChanged, m_fileManager, &OpenFileManager::setPageSize);
    // The wording follows the page size: from 2 images on the button reads Save/Next Page. The
    // number passed to tr() picks the plural form in translations.
    connect(this, &MainWindow::pageSizeChanged, this, [this](int pageSize) {
        ui->closeAndSaveButton->setText(pageSize > 1 ? tr("Save/Next Page") : tr("Close and Save"));
        ui->actionNextPage->setText(tr("Next Image(s)", "", pageSize));
        ui->actionPreviousPage->setText(tr("Previous Image(s)", "", pageSize));
    });
    connect(ui->viewResetButton, &QAbstractButton::clicked, [this] { resetView(true); });
    // The view actions click the buttons instead of having handlers of their own, so checked state
    // and effect stay together. click() does nothing on a disabled button, which makes crop mode
    // hold for the menu too.
    connect(ui->actionSingleView, &QAction::triggered, ui->singleViewButton, &QAbstractButton::click);
    connect(ui->actionSplitView, &QAction::triggered, ui->viewResetButton, &QAbstractButton::click);
    connect(ui->actionDualView, &QAction::triggered, ui->doubleViewButton, &QAbstractButton::click);
    connect(ui->actionSixUpView, &QAction::triggered, ui->nUpViewButton, &QAbstractButton::click);
    connect(ui->actionFitonScreen, &QAction::triggered, [this] {
        if (ImageArea* area = activeImageArea())
            area->setZoomMode(ImageArea::ZOOM_FIT);
    });
    connect(ui->actionZoom, &QAction::triggered, [this] {
        if (ImageArea* area = activeImageArea())
            area->setZoom(float(1.0 / m_devicePixelRatio));
    });
    connect(ui->actionTwoZoom, &QAction::triggered, [this] {
        if (ImageArea* area = activeImageArea())
            area->setZoom(float(2.0 / m_devicePixelRatio));
    });
    // Page size and view mode are set first, so the area looked up afterwards is the one that
    // belongs to the single view, and slider direction and labels are applied to it.
    connect(ui->singleViewButton, &QAbstractButton::clicked, [this] {
        emit pageSizeChanged(1);
        ui->pageGridView->setActiveViewMode(ImageArea::VIEW_SINGLE);
        QSettings settings;
        if (ImageArea* area = activeImageArea())
            area->set_SliderType(settings.value(QStringLiteral("ViewsHorizontal"), false).toBool());
        settings.setValue(QStringLiteral("ViewMode"), 0);
        // Here 0, while resetView stores 1 with the same ViewMode, so the stored pair still
        // distinguishes the plain single view from the centred split.
        settings.setValue(QStringLiteral("CenterSplitInSingleView"), 0);
        if (ImageArea* area = activeImageArea())
            area->resetPreviewSlider();
        ui->zoomLockButton->setEnabled(false);
        ui->toggleQuickCorrectButton->setEnabled(false);
        // The zoom mode is worked out when the event loop runs again and not now, so it reflects
        // the active area as this handler leaves it.
        QTimer::singleShot(0, this, [this] { ui->pageGridView->setZoomMode(viewZoomMode()); });
        if (SingleImageArea* single = activeSingleImageArea())
            updatelabels(single->isSplitHorizontal());
    });
    connect(ui->doubleViewButton, &QAbstractButton::clicked, [this] {
        emit pageSizeChanged(1);
        ui->pageGridView->setActiveViewMode(ImageArea::VIEW_BEFORE_AFTER);
        ui->zoomLockButton->setEnabled(false);
        ui->toggleQuickCorrectButton->setEnabled(false);
        ui->pageGridView->setZoomMode(viewZoomMode());
        // ViewMode 1 stands for the before and after view; its labels are hidden below because the
        // single view's handler is the one that shows them by split direction.
        QSettings().setValue(QStringLiteral("ViewMode"), 1);
        ui->before_h_label->hide();
        ui->after_h_label->hide();
        ui->before_v_label->hide();
        ui->after_v_label->hide();
    });
    connect(ui->nUpViewButton, &QAbstractButton::clicked, [this] {
        emit pageSizeChanged(6);
        // The lock is applied from the button's present state. Both controls are then enabled,
        // since the single, double and reset views disable them, and quick correct takes its
        // stored state back.
        ui->pageGridView->toggleZoomLock(ui->zoomLockButton->isChecked());
        ui->zoomLockButton->setEnabled(true);
        ui->toggleQuickCorrectButton->setEnabled(true);
        ui->toggleQuickCorrectButton->setChecked(QSettings().value(QStringLiteral("ShowAllQuickCorrect"), false).toBool());
        ui->pageGridView->setZoomMode(viewZoomMode());
        // onCropModeChange compares against this 2 to decide whether the six-image view has to be
        // restored, so the two numbers must stay equal.
        QSettings().setValue(QStringLiteral("ViewMode"), 2);
    });
    connect(ui->actionShow_Face_Detection, &QAction::triggered, AppStateManager::instance(),
        [](bool checked) { AppStateManager::instance()->setFaceDetectionOn(checked); });
    // The way back: a face detection state changed elsewhere is shown in the menu. setChecked()
    // does not emit triggered, so this cannot start the connection above again.
    connect(AppStateManager::instance(), &AppStateManager::faceStateChanged, this,
        [this] { ui->actionShow_Face_Detection->setChecked(AppStateManager::instance()->faceDetectionOn()); });
    connect(ui->actionExport_To_API, &QAction::triggered, [] {});
}

// The fill button wins over the area's own mode; without an active area the answer is to fit.
AbstractImageArea::ZoomMode MainWindow::viewZoomMode() const
{
    if (ui->zoomToFillButton->isChecked())
        return AbstractImageArea::ZOOM_FILL;
    ImageArea* area = activeImageArea();
    return area ? area->zoomMode() : AbstractImageArea::ZOOM_FIT;
}

// Entering crop mode switches to the single, fitted view of the edited picture and locks the view
// controls; leaving unlocks them. The steps that click buttons come before the enabling at the
// end, because a disabled button ignores click().
void MainWindow::onCropModeChange(bool enabled, bool userTriggered)
{
    QSettings settings;
    m_cropMode = enabled;
    AbstractImageArea::DisplayMode mode = AbstractImageArea::DISPLAY_SPLIT;
    if (!enabled) {
        // Of the views remembered on entry, just the six-image view is restored, and just when the
        // user ended the cropping. The other views stay in the single view chosen on entry.
        if (userTriggered && settings.value(QStringLiteral("LastViewModeBeforeCropping"), 0).toInt() == 2) {
            // Still disabled from entering crop mode, and click() would do nothing without this.
            ui->nUpViewButton->setEnabled(true);
            ui->nUpViewButton->click();
        }
    } else {
        // Has to be stored before singleViewButton is clicked below, because that handler
        // overwrites ViewMode with 0. With ViewMode 2 the remembered value is 2, and leaving crop
        // mode finds it.
        if (userTriggered)
            settings.setValue(QStringLiteral("LastViewModeBeforeCropping"), settings.value(QStringLiteral("ViewMode"), 0));
        // Unchecked first, since viewZoomMode answers fill while the button is checked, and the
        // single view's delayed zoom step asks it after this method has ended.
        ui->zoomToFillButton->setChecked(false);
        if (ImageArea* area = activeImageArea())
            area->setZoomMode(AbstractImageArea::ZOOM_FIT);
        ui->singleViewButton->click();
        mode = AbstractImageArea::DISPLAY_EDITED;
    }
    if (ImageArea* area = activeImageArea())
        area->setDisplayMode(mode);
    // While cropping the labels are set as for a split that is not horizontal; afterwards, if the
    // single view is showing, they follow the real direction of its split again.
    if (enabled) {
        updatelabels(false);
    } else if (ui->singleViewButton->isChecked()) {
        if (SingleImageArea* single = activeSingleImageArea())
            updatelabels(single->isSplitHorizontal());
    }
    const bool e = !enabled;
    ui->zoomSlider->setEnabled(e);
    ui->zoomIcon->setEnabled(e);
    ui->faceSelectionWidget->toggleFaceSelectionEnabled(e);
    // The element type is written out so that pointers to different widget classes fit into one
    // list.
    for (QWidget* control : std::initializer_list<QWidget*> { ui->singleViewButton, ui->doubleViewButton,
             ui->nUpViewButton, ui->viewResetButton, ui->zoomInButton, ui->zoomOutButton, ui->zoomToFillButton,
             ui->clippingWarningButton })
        control->setEnabled(e);
    for (QAction* action : { ui->actionDualView, ui->actionSingleView, ui->actionSixUpView, ui->actionSplitView,
             ui->actionFitonScreen, ui->actionZoom, ui->actionTwoZoom })
        action->setEnabled(e);
    ui->faceSelectionWidget->setSuspendFaceAddition(enabled);
    toggleZoomControls(e);
}

// The input and output looks and the built-in sky and foliage looks. The
// panels share the groups; the window owns them.
void MainWindow::installLooks()
{
    installShippedLooks(QDir(Environment::resourcesDirectory()).filePath(QStringLiteral("Looks/Output")),
        Environment::looksLocation() + QStringLiteral("/Output"));
}

void MainWindow::loadLooks()
{
    const QString looks = Environment::looksLocation();
    const QString bin = Environment::binDirectory();
    LookDirectoryLoader input(looks + QStringLiteral("/Input"));
    input.load(QString());
    LookDirectoryLoader output(looks + QStringLiteral("/Output"));
    output.load(QString());
    LookDirectoryLoader sky(bin + QStringLiteral("/lut/sky"));
    sky.load(QString());
    LookDirectoryLoader green(bin + QStringLiteral("/lut/foliage/green"));
    // Both foliage folders are loaded with the same prefix; the sky, input and output looks have
    // none.
    green.load(QStringLiteral("foliage/"));
    LookDirectoryLoader brown(bin + QStringLiteral("/lut/foliage/brown"));
    brown.load(QStringLiteral("foliage/"));
    for (const LookDirectoryLoader* loader : { &input, &output, &sky, &green, &brown })
        for (LookGroup* group : loader->groups())
            if (!group->parent())
                group->setParent(this);
    ui->preprocessWidget->setInputLooks(input.groups());
    ui->colorWidget->setInputLooks(input.groups());
    ui->looksViewWidget->setOutputLooks(output.groups());
    ui->colorWidget->setBuiltinLooksSky(sky.groups());
    ui->colorWidget->setBuiltinLooksFoliage(green.groups(), brown.groups());
    ui->graduatedFilterWidget->setBuiltinLooksSky(sky.groups());
    ui->graduatedFilterWidget->setBuiltinLooksFoliage(green.groups(), brown.groups());
    // The groups are the window's now; the file records that listed them go.
    for (const LookDirectoryLoader* loader : { &input, &output, &sky, &green, &brown })
        qDeleteAll(loader->files());
}

// The built-in presets and the user presets of the presets folder.
void MainWindow::loadPresets()
{
    // The built-in files and the manager are handed over before watch() starts, so the
    // synchronizer has both from its first run.
    m_presetSynchronizer->setBuiltInPresetFiles(BuiltInPresets::files());
    m_presetSynchronizer->setSynchronizedPresetManager(m_presetManager.get());
    m_presetSynchronizer->watch();
}

// The user's scene group: a writable copy of the professional scene group
// at the first start, the built-in presets new by uid appended later.
void MainWindow::setUpUserCategoryGroup(PresetManager* manager)
{
    // Two separate cases: without a user group one is cloned and the method ends; with one, the
    // loop at the end adds the built-in presets it lacks.
    if (!manager->hasUserCategoryGroup()) {
        PresetGroup* pro = manager->group(QLatin1String(kProGroupName));
        if (!pro) {
            qInfo().noquote() << "MISSING universalGroup: " + QLatin1String(kProGroupName);
            return;
        }
        PresetGroup* clone = pro->clone();
        QMap<QString, QString> names;
        names.insert(QStringLiteral("en"), QLatin1String(kUserGroupName));
        for (const char* code : kGroupNameLanguages) {
            // A language whose translation cannot be loaded is skipped and has no entry of its own
            // in the names. The translator is needed for this one text and is deleted right after
            // it, as it is not installed in the application.
            QTranslator* translator = Environment::loadTranslation(QLocale(QLatin1String(code)));
            if (!translator)
                continue;
            // An unfinished translation answers empty text: no entry then.
            const QString name = translator->translate("QObject", kUserGroupName);
            if (!name.isEmpty())
                names.insert(QLatin1String(code), name);
            delete translator;
        }
        clone->setNames(names);
        clone->setAppendable(false);
        clone->setCategoryGroup(true);
        clone->setErasable(true);
        // Besides allowing edits, this is what identifies the user's group in the search below: a
        // category group that is not read-only.
        clone->setReadOnly(false);
        // The group's own flag does not reach its presets, so their marks are cleared one by one.
        for (const QSharedPointer<Preset>& preset : clone->presets())
            clearReadOnlyMarks(preset.data());
        manager->sortedAddGroup(clone);
        return;
    }

    PresetGroup* user = nullptr;
    PresetGroup* builtIn = nullptr;
    // The first match of each kind wins, so the order of the manager's groups decides if there are
    // several. Groups of other kinds are passed over.
    for (PresetGroup* group : manager->groups()) {
        if (!group->isCategoryGroup())
            continue;
        if (!group->isReadOnly() && !user)
            user = group;
        if (group->isReadOnly() && !builtIn)
            builtIn = group;
    }
    if (!builtIn) {
        // Only the copying is skipped; the rest of construction goes on.
        qDebug() << "MISSING defaultUniversalGroup";
        return;
    }
    for (const QSharedPointer<Preset>& preset : builtIn->presets()) {
        const QSharedPointer<Preset> existing = user->presetByGuid(preset->uid());
        // A preset whose uid the user's group already holds is left alone, so changes the user
        // made to it are kept.
        if (existing && existing->uid() == preset->uid())
            continue;
        auto copy = QSharedPointer<Preset>::create();
        copy->copyValues(preset);
        clearReadOnlyMarks(copy.data());
        copy->setPristine(false);
        // The copy keeps the uid of the built-in preset, because that is what the check above
        // compares. With a uid of its own it would not be recognised at the next start and would
        // be appended again.
        copy->setUid(preset->uid());
        user->resetMap(preset->uid());
        user->appendPreset(copy);
    }
}

void MainWindow::connectPresetUsers()
{
    PresetManager* manager = m_presetManager.get();
    m_imageLoader->setPresetManager(manager);
    ui->pageGridView->setPresetManager(manager);
    // The grid's tiles wait for the grid while the list view shows.
    ui->presetWidget->setGridTilesWaitForShowing(true);
    ui->presetWidget->setPresetManager(manager);
    ui->sceneWidget->setPresetManager(manager);
    ui->quickCorrectWidget->setPresetManager(manager);

    // m_currentPreset is dropped when its whole group goes as well as when it is removed alone, so
    // the window does not hold on to a preset the catalogue no longer has. Two signals are needed,
    // one for each way.
    connect(manager, &PresetManager::presetGroupAboutToBeRemoved, this, [this](PresetGroup* group) {
        if (m_currentPreset && m_currentPreset->group() == group)
            m_currentPreset.clear();
    });
    connect(manager, &PresetManager::presetRemoved, this, [this](QSharedPointer<Preset> preset) {
        if (m_currentPreset && m_currentPreset == preset)
            m_currentPreset.clear();
    });
    // The first half of a change of photograph: a face still being added is ended, the image is
    // disconnected and then cleared. This order matters, since disconnectCurrentImage needs the
    // image to be set. The second half is setCurrentImage, on currentFileIndexChanged.
    connect(m_fileManager, &OpenFileManager::currentFileWillChange, [this] {
        if (!m_currentImage)
            return;
        if (SFBFacesModel* faces = m_currentImage->sfbFacesModel())
            if (faces->isAddingFaces())
                faces->endFaceCreation(faces->currentlyAddedFaceId(), false);
        disconnectCurrentImage();
        m_currentImage.clear();
    });
    connect(m_fileManager, &OpenFileManager::currentFileIndexChanged, this, [this] { setCurrentImage(); });
    connect(ui->presetWidget, &PresetWidget::appEventGenerated, this, &MainWindow::appEventTriggered);
    connect(ui->sceneWidget, &SceneDetectionWidget::appEventGenerated, this, &MainWindow::appEventTriggered);
    connect(ui->looksViewWidget, &LooksViewWidget::appEventGenerated, this, &MainWindow::appEventTriggered);
    connect(ui->presetWidget, &PresetWidget::appNumEventGenerated, this, &MainWindow::appNumEventTriggered);
    connect(ui->presetWidget, &PresetWidget::appTxtEventGenerated, this, &MainWindow::appTxtEventTriggered);
    connect(ui->presetWidget, &PresetWidget::requestCategoryPreset, this,
        &MainWindow::applyCategoryPresetToCurrentImage);
    connect(ui->sceneWidget, &SceneDetectionWidget::requestCategoryPreset, this,
        &MainWindow::applyCategoryPresetToCurrentImage);
    connect(ui->smartEditingWidget, &SmartEditingWidget::requestCategoryPreset, this,
        &MainWindow::applyCategoryPresetToCurrentImage);
    connect(ui->cropWidget, &CropWidget::changed, this, &MainWindow::onHistogramClippingChanged);
    connect(ui->colorGradeWidget, &ColorGradeWidget::changed, this, &MainWindow::onHistogramClippingChanged);
    connect(ui->sceneWidget, &SceneDetectionWidget::presetFavorited, ui->presetWidget,
        &PresetWidget::presetFavorited);
    connect(ui->smartEditingWidget, &SmartEditingWidget::requestRootOrSubcategoryPreset, this,
        &MainWindow::requestRootOrSubcategoryPreset);

    // mkpath creates missing parent folders and accepts an existing one, so this can run at every
    // start.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/Orbeline/apptrack/"));
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    m_fileManager->setPresetManager(manager);
}

// Picks the session's default preset in order: the one named in the options, the one used last,
// and failing both the manager's first. A name given in the options ends the search, even if no
// preset matches it.
void MainWindow::chooseSessionStartPreset()
{
    PresetManager* manager = m_presetManager.get();
    const QString name = m_options->presetName;
    if (!name.isEmpty()) {
        // The name can mean a category group, a preset or both, so both are looked up. Signals are
        // blocked while the group is set, or the handler in connectSessionControls would apply
        // category presets to the open images.
        if (PresetGroup* group = categoryGroupNamed(manager, name)) {
            const QSignalBlocker blocker(manager);
            manager->setCategoryPresetGroup(group);
        }
        const QSharedPointer<Preset> preset = manager->preset(name);
        if (preset) {
            m_fileManager->setDefaultPreset(preset);
            // A preset chosen by its own name brings its category group along, so that the
            // manager's current group and the default preset agree.
            if (preset->group() && preset->group()->isCategoryGroup()) {
                const QSignalBlocker blocker(manager);
                manager->setCategoryPresetGroup(preset->group());
            }
            // Switched off for a preset found by name; on the fallback below the flag stays as it
            // was.
            Environment::setImagesNeedCategoryPresetOnLoad(false);
        } else {
            qInfo().noquote() << "Chosen preset not found:" << name;
            m_fileManager->setDefaultPreset(manager->theVeryFirstPreset());
        }
        return;
    }

    const QSharedPointer<Preset> lastUsed = readLastUsedPreset(Environment::getLastPresetFilePath());
    if (lastUsed) {
        // The file holds parameters and not a reference into the catalogue. If a catalogue preset
        // has the same parameters it is used, so the session works with the shared object;
        // otherwise the preset as read serves.
        const QSharedPointer<Preset> match = manager->findMatchingToParams(lastUsed->paramsStack());
        m_fileManager->setDefaultPreset(match ? match : lastUsed);
        return;
    }
    m_fileManager->setDefaultPreset(manager->theVeryFirstPreset());
    if (!catalogueHasPresets(manager)) {
        qDebug() << "No presets loaded";
        // QCoreApplication::exit() has no effect before the event loop runs, so the failure is
        // also recorded in m_canRun.
        m_canRun = false;
        QCoreApplication::exit(2);
    }
}

// Builds the one image of a host session from the platform object instead of a file. The default
// preset is set even without a platform, since it also serves as the fallback below; no image is
// added then.
void MainWindow::openHostImage(QVXMPlatform* platform, QVXMParams* params)
{
    PresetManager* manager = m_presetManager.get();
    m_fileManager->setDefaultPreset(manager->defaultPresetForProduct(Environment::productId()));
    if (!platform)
        return;

    // The last reference does not delete the image on the spot but through the event loop, so a
    // handler of the image that is still running can finish first.
    SharedVxmImage image(new VxmImage(QString()), [](VxmImage* doomed) { doomed->deleteLater(); });
    image->setPresetManager(manager);
    image->setPlatform(platform);
    image->setDetectedClass(platform->detectClass());
    image->setDetectedAicolorParams(platform->detectAicolorParams());

    // Missing parameters count as not forced, and so does the marker -1 on layer 0; any other
    // opacity there forces the host's parameters.
    const bool forced = params && params->params[0].pcOpacity != kNoForcedPreset;
    qInfo().noquote() << "bIsForcedPreset " + QLatin1String(forced ? "true" : "false");
    if (forced) {
        const QSharedPointer<Preset> preset = manager->findMatchingToParams(params);
        if (!preset) {
            // No preset has these values, so they are applied as they are. The image is given a
            // copy, which leaves the host's record out of its reach.
            QVXMParams copy(params);
            image->setCorrectionParamsGF(&copy, QString(), NO_PUSH);
        } else {
            image->setPreset(preset, QString(), NO_PUSH);
            // A forced preset from a category group makes that group current, without announcing
            // it. One from another group turns off the category preset on load instead and is
            // marked in both preset panels.
            if (preset->group() && preset->group()->isCategoryGroup()) {
                const QSignalBlocker blocker(manager);
                manager->setCategoryPresetGroup(preset->group());
            } else {
                Environment::setImagesNeedCategoryPresetOnLoad(false);
                ui->presetWidget->setCurrentPreset(preset);
                ui->sceneWidget->setCurrentPreset(preset);
            }
        }
    } else {
        const QString name = m_options->presetName;
        if (!name.isEmpty()) {
            qInfo().noquote() << "is forced SD group: " + name;
            // Without forced parameters the option's name is looked up as a category group alone.
            // The group is set before presetForCategory is asked below, so that the choice is made
            // with it current.
            if (PresetGroup* group = categoryGroupNamed(manager, name)) {
                const QSignalBlocker blocker(manager);
                manager->setCategoryPresetGroup(group);
                qInfo() << "SD group found!";
            }
        }
        QSharedPointer<Preset> preset = manager->presetForCategory(image->detectedClass().sceneClass);
        // If the detected scene class has no preset, the default set at the top of this method is
        // used.
        if (!preset)
            preset = m_fileManager->defaultPreset();
        image->setPreset(preset, QString(), NO_PUSH);
    }

    // Sizes, load status and image types are set before addImages hands the image on, so those who
    // hear of it find it already loaded.
    image->setImageSizes(platform->fullResImageSize(), platform->lowResImageSize());
    image->setLoadStatus(VxmImage::LOADED);
    const VxmImage::ImageTypes originals = VxmImage::ORIGINAL_LOWRES | VxmImage::ORIGINAL_FULLRES;
    image->setAvailableImages(originals);
    image->setImages(originals);
    m_fileManager->addImages({ image }, true);
}

// Returns the files the session starts with. In job mode these are the files the manager already
// has, and nothing is set here; otherwise they are the supported ones among the options' files.
QStringList MainWindow::openStartFiles()
{
    if (m_options->jobMode)
        return m_fileManager->files();
    if (m_options->files.isEmpty())
        return {};
    const QStringList supported = OpenFileManager::supportedFileList(m_options->files);
    // Of three files with one unsupported, the user is warned and two are opened. With none
    // supported the text announces the closing, and the block below ends the start with code 2.
    if (supported.size() != m_options->files.size())
        unsupportedFilesDialog(supported.isEmpty() ? tr("Files are in unsupported format, the application will close")
                                                   : tr("One or more files are in unsupported format"));
    if (supported.isEmpty()) {
        qDebug() << "Files are in unsupported format";
        m_canRun = false;
        QCoreApplication::exit(2);
        return {};
    }
    m_fileManager->setFiles(supported);
    return supported;
}

// Sync and menus from the file list, the preset buttons.
void MainWindow::connectPresetActions(const QStringList& files)
{
    // The state for the start; from the first index or list change on, updateIndexControls sets
    // these controls by its finer rules.
    ui->actionSync->setEnabled(!files.isEmpty());
    ui->actionSyncAll->setEnabled(!files.isEmpty());
    if (files.isEmpty()) {
        ui->syncButton->setEnabled(false);
        ui->syncAllButton->setEnabled(false);
    }
    connect(m_fileManager, &OpenFileManager::currentFileIndexChanged, this, [this] { updateIndexControls(); });
    connect(m_fileManager, &OpenFileManager::openImagesChanged, this, [this] { updateIndexControls(); });
    connect(ui->presetWidget, &PresetWidget::requestCreateNewPreset, this,
        [this](PresetGroup* group, QString name) { createPreset(group, name); });
    ui->SavePresetButton->setFixedWidth(ui->SavePresetButton->sizeHint().width());
    // A null group and an empty name mark a request without a chosen place, while the preset panel
    // above sends both.
    connect(ui->SavePresetButton, &QAbstractButton::clicked, [this] { createPreset(nullptr, QString()); });
    connect(ui->ResetButton, &QAbstractButton::clicked, this, &MainWindow::applyCategoryPresetToCurrentImage);
    connect(ui->tooltipResetButton, &QAbstractButton::clicked, this, &MainWindow::applyCategoryPresetToCurrentImage);
    connect(ui->presetWidget, &PresetWidget::requestDeletePreset, this, &MainWindow::deletePreset);
    connect(ui->presetWidget, &PresetWidget::requestDeleteGroup, this, &MainWindow::deleteGroup);
    connect(ui->sceneWidget, &SceneDetectionWidget::requestDeleteGroup, this, &MainWindow::deleteGroup);
}

void MainWindow::finishConstruction()
{
    if (!m_options->showFaceDetection) {
        ui->cropWidget->hideFD();
        ui->actionShow_Face_Detection->setVisible(false);
    }
    m_spaceBarFilter = new SpaceBarFilter(this);
    // Installed on the application and not on this window, so the filter sees key events whichever
    // widget has the focus.
    qApp->installEventFilter(m_spaceBarFilter);
    // The original shows from the press of the space bar until its release, which sets the split
    // display. The area is looked up both times, as it may change in between.
    connect(m_spaceBarFilter, &SpaceBarFilter::spacePressed, [this] {
        if (ImageArea* area = activeImageArea())
            area->setDisplayMode(ImageArea::DISPLAY_ORIGINAL);
    });
    connect(m_spaceBarFilter, &SpaceBarFilter::spaceReleased, [this] {
        if (ImageArea* area = activeImageArea())
            area->setDisplayMode(ImageArea::DISPLAY_SPLIT);
    });
    connect(m_presetSynchronizer, &PresetFileSystemSynchronizer::presetsLoaded, [](QList<PresetGroup*>) {});
    connect(ui->savePresetMainButton, &QAbstractButton::clicked, ui->presetWidget, &PresetWidget::exportPreset);
}

// ---- Function objects of the connections ---------------------------------

void MainWindow::applyCategoryPresetToCurrentImage()
{
    if (!currentImageEditable())
        return;
    // A scene class without a preset leaves the photograph unchanged. Unlike the presets set while
    // an image is being opened, this one is passed with PUSH.
    if (const QSharedPointer<Preset> preset = m_presetManager->presetForCategory(m_currentImage->detectedClass().sceneClass))
        m_currentImage->setPreset(preset, QString(), PUSH);
}

void MainWindow::onBackgroundBalancing(int action)
{
    // The panel's values are the current photograph's.
    if (!currentImageEditable())
        return;
    QVXMParams stack(4);
    ui->jobPostprocessingWidget->fillParams(&stack);
    // Stored before the switch, because case 0 passes the manager's stored parameters where the
    // other cases pass the local ones. Cases 0, 2 and 3 give an empty image list, 4 and 5 the
    // current image.
    m_fileManager->setJobBGMaskParam(&stack);
    switch (action) {
    case 0: {
        uint rgb = 0;
        // rgb is meaningful if this returns true. The progress display is connected before the
        // work starts, so that it hears the first counts.
        if (m_currentImage && m_currentImage->getDetectorBG(&rgb)) {
            initLongProgressIndication();
            m_fileManager->synchronizePostprocessingBG(true, rgb, {}, m_fileManager->jobBGMaskParams(), false);
        }
        break;
    }
    case 2: {
        const uint rgb = m_fileManager->initialBG(1.0);
        // An rgb of 0 is taken as no background colour found, and nothing is started.
        if (rgb != 0) {
            initLongProgressIndication();
            m_fileManager->synchronizePostprocessingBG(true, rgb, {}, &stack, false);
        }
        break;
    }
    case 3:
        m_fileManager->synchronizePostprocessingBG(false, 0, {}, &stack, false);
        break;
    case 4:
        // Extends the colour already applied to the current image alone; without an applied colour
        // there is nothing to extend.
        if (m_fileManager->bgApplied())
            m_fileManager->synchronizePostprocessingBG(
                true, m_fileManager->bgRgb(), { m_fileManager->currentImage() }, &stack, true);
        break;
    case 5:
        if (const SharedVxmImage current = m_fileManager->currentImage())
            m_fileManager->synchronizePostprocessingBG(false, 0, { current }, &stack, false);
        break;
    default:
        break;
    }
}

void MainWindow::editInExternalEditor()
{
    const SharedVxmImage image = m_fileManager->currentImage();
    // isFile() is false for a missing path as well as for a folder, so the external editor is
    // started for an existing file and nothing else.
    if (!image || !QFileInfo(image->filePath()).isFile())
        return;
    editExternally(image);
}

void MainWindow::updateIndexControls()
{
    const int i = m_fileManager->currentFileIndex();
    const int n = m_fileManager->images().size();
    // Nothing is synchronised from a photograph that could not be read.
    const SharedVxmImage current = m_fileManager->currentImage();
    const bool readable = !current || !current->isUnreadable();
    // Forward sync needs a following image, sync to all just a valid index. With 3 images, index 1
    // enables both, index 2 sync to all alone, and index -1 neither. An unreadable current
    // photograph disables both whatever its index.
    const bool next = readable && i >= 0 && i < n - 1;
    const bool any = readable && i >= 0 && i < n;
    ui->actionSync->setEnabled(next);
    ui->syncButton->setEnabled(next);
    ui->actionSyncAll->setEnabled(any);
    ui->syncAllButton->setEnabled(any);
    updateMenuItemsEnabled(i >= 0);
    // Nor are its settings copied.
    ui->actionCopySettings->setEnabled(any);
    if (i < 0) {
        ui->presetWidget->startThumbnailsProcessing(QString(), nullptr);
        ui->looksViewWidget->startThumbnailsProcessing(QString(), nullptr);
        ui->sceneWidget->startThumbnailsProcessing(QString(), nullptr);
    }
    // Under this log name the button text follows the number of open images; elsewhere it keeps
    // what construction gave it.
    if (Environment::logFileName() == QLatin1String("LumvaneLR"))
        ui->applyButton->setText(n < 2 ? tr("Save") : tr("Save all"));
}
