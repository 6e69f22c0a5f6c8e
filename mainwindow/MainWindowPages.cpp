// The page flow of the editing window: showing a page once all its display
// loads have settled, taking and wiring the current image, and keeping the
// images after the page loaded ahead within the cache limits.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "AsyncFuture.h"
#include "CategoryBroadcaster.h"
#include "ColorGradeWidget.h"
#include "CropWidget.h"
#include "FaceSelectionWidget.h"
#include "FilmStripWidget.h"
#include "FloatingWidget.h"
#include "GraduatedFilterWidget.h"
#include "Histogram.h"
#include "ImageArea.h"
#include "ImageLoader.h"
#include "ImageModel.h"
#include "LooksViewWidget.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "PageItemWidget.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "PresetWidget.h"
#include "QuickCorrectWidget.h"
#include "QVXMPlatform.h"
#include "SceneDetectionWidget.h"
#include "SFBFacesModel.h"
#include "SkinToolWidget.h"
#include "StrengthWidget.h"
#include "ToolPresetWidget.h"
#include "VxmImageState.h"
#include "VXMParamsFill.h"

#include <QSettings>
#include <QSignalBlocker>
#include <QUndoGroup>
#include <QUndoStack>
#include <QtDebug>
#include <algorithm>

namespace {

// Display loads start from this base and preloads count down from 500, so a page being shown ranks
// above images loaded ahead, whichever was asked for first.
const int kDisplayPriorityBase = 1000;
const int kPreloadPriorityBase = 500;

// Null when the grid has no active item, so a caller must test the result before using it.
ImageArea* activeArea(const PageGridView* grid)
{
    PageItemWidget* item = grid->activeItem();
    return item ? item->imageArea() : nullptr;
}

// Compares identity and order, not file paths: the same two images swapped count as another page,
// while two empty lists are the same page.
bool sameImages(const QList<SharedVxmImage>& a, const QList<SharedVxmImage>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).data() != b.at(i).data())
            return false;
    }
    return true;
}

} // namespace

// ---- Pages ---------------------------------------------------------------

void MainWindow::showPage(QList<SharedVxmImage> images)
{
    // One page loads at a time. A request made meanwhile is dropped here without loss, because the
    // end of the running load looks up the page that is current by then.
    if (m_pageLoading) {
        qDebug() << "m_pageLoading=true, numPendingLoads=" << m_imageLoader->numPendingLoads();
        return;
    }
    m_pageLoading = true;
    updateProgressIndicator(0, 1);

    // Seeded with a finished future so that the list given to allSettled is not empty even for an
    // empty page. The callback must run in that case too, since it clears m_pageLoading.
    QList<QFuture<void>> loads { AsyncFuture::finished() };
    if (images.isEmpty()) {
        ui->pageGridView->unloadPage();
    } else {
        // Two page sizes have a layout here: 6 uses a 3 by 2 grid, and 1 uses a single cell whose
        // view mode follows the double-view button.
        const int pageSize = m_fileManager->pageSize();
        if (pageSize == 6) {
            ui->pageGridView->displayImages(images, 3, 2, ImageArea::ViewMode(0));
        } else if (pageSize == 1) {
            const int mode = ui->doubleViewButton->isChecked() ? 1 : 0;
            ui->pageGridView->displayImages(images, 1, 1, ImageArea::ViewMode(mode));
        }
        ui->pageGridView->setCurrentImage(m_currentImage);
    }

    // The page outranks every waiting load and loads in page order.
    const int waiting = m_imageLoader->maxPendingPriority();
    // With 1003 as the highest waiting priority the base becomes 1004, and six images get 1010
    // down to 1005, all above 1003. With 500 waiting the base stays at 1000 and they get 1006 down
    // to 1001.
    const int base = waiting <= kDisplayPriorityBase ? kDisplayPriorityBase : waiting + 1;
    int priority = base + images.size();
    for (const SharedVxmImage& image : images) {
        // The page's images stay VISIBLE while they load. onPageLoaded turns them HIDDEN, which is
        // the status setCurrentImage takes as ready for wiring.
        image->setVisibilityStatus(VxmImage::VISIBLE);
        // Set before loadForDisplay, so that the load is requested with its rank already in place.
        image->setLoadPriority(priority--);
        // The same image may be shown many times; the unique connection keeps a thumbnail change
        // from reaching the film strip more than once.
        connect(image.data(), &VxmImage::requestThumbChanged, ui->filmStripWidget, &FilmStripWidget::onThumbUpdated,
            Qt::UniqueConnection);
        loads << m_imageLoader->loadForDisplay(image);
    }
    // The callbacks capture the page by value because they need it as it was requested, to compare
    // it with the page that is current when they run.
    AsyncFuture::allSettled(loads, this)
        .subscribe(
            this, [this, images] { onPageLoaded(images); }, [this, images] { onPageCanceled(images); });
}

// Normal end of showPage. Wires the grid, crop overlay and clipping display to the page and
// announces it, but only if it is still the current page.
void MainWindow::onPageLoaded(QList<SharedVxmImage> page)
{
    updateProgressIndicatorSaving(false);
    // Recorded even if the user has paged on, since these are the images the grid was last given.
    // updatePreloadCache spares them when it trims the cache to its limits.
    m_displayedImages = QSet<SharedVxmImage>(page.begin(), page.end());
    // Must be cleared before the showPage call below, which would otherwise return at once and
    // leave the newer page unloaded.
    m_pageLoading = false;

    const QList<SharedVxmImage> current = m_fileManager->imagesOnCurrentPage();
    if (!sameImages(current, page)) {
        // Paged on while loading: only the page now current is announced.
        showPage(current);
        return;
    }

    if (page.isEmpty()) {
        ui->cropWidget->histogram()->clear();
    } else {
        for (const SharedVxmImage& image : page)
            image->setVisibilityStatus(VxmImage::HIDDEN);
        ImageArea* area = activeArea(ui->pageGridView);
        ui->cropWidget->setOverlayTarget(area);
        // Mode 2 applies when the fill button is checked or there is no active area. Otherwise the
        // active area's own mode is kept and handed to the whole grid.
        AbstractImageArea::ZoomMode mode = AbstractImageArea::ZoomMode(2);
        if (!ui->zoomToFillButton->isChecked() && area)
            mode = area->zoomMode();
        ui->pageGridView->setZoomMode(mode);
        ui->pageGridView->setupFaceLayers();
        // The page's items may be new (another page shape): they show the
        // stored clipping too.
        QSettings settings;
        onHistogramClippingChanged(settings.value(QStringLiteral("ShowWhitesClipping"), false).toBool(),
            settings.value(QStringLiteral("ShowBlacksClipping"), false).toBool());
    }
    // Emitted before the retry: a slot that calls updatePreloadCache during the signal either
    // replaces the parked request or clears it, so the retry does not run an outdated one.
    emit pageLoaded(page);
    retryWaitingPreload();
}

void MainWindow::onPageCanceled(QList<SharedVxmImage> page)
{
    // A load of the page was stopped (its image closed meanwhile): the page
    // is not announced, but the next one may load.
    m_pageLoading = false;
    // The flag is already down here, as showPage needs. If the same page is still current it is
    // not loaded again; only a parked preload gets its turn.
    updateProgressIndicatorSaving(false);
    const QList<SharedVxmImage> current = m_fileManager->imagesOnCurrentPage();
    if (!sameImages(current, page))
        showPage(current);
    else
        retryWaitingPreload();
}

QString MainWindow::filePath(int index) const
{
    const QList<SharedVxmImage> images = m_fileManager->images();
    // An index of -1, or one equal to the number of images, gives a null string.
    return index >= 0 && index < images.size() ? images.at(index)->filePath() : QString();
}

// ---- The current image -----------------------------------------------------

void MainWindow::setCurrentImage()
{
    const SharedVxmImage image = m_fileManager->currentImage();
    if (!image)
        return;
    // Drops the wait for an image left before its page had loaded. Otherwise its later status
    // change would run this method again although it is no longer the current one. The null slot
    // removes every connection from this signal to the window.
    if (m_currentImage)
        disconnect(m_currentImage.data(), &VxmImage::requestVisibilityStatusChange, this, nullptr);
    // Another image in the loupe view gets the stored view again; a page-size
    // change inside a view switch keeps the image and is left alone.
    if (ui->singleViewButton->isChecked() && image != m_currentImage)
        setViewMode();
    // Assigned after the comparison above, which needs the previous image, and before the wiring
    // below, because connectCurrentImage takes its image from this member.
    m_currentImage = image;
    updateRawWidget();
    if (m_noFileOpen) {
        m_noFileOpen = false;
        ui->cropWidget->leaveCropMode();
    }

    // HIDDEN means that the image's page has finished loading, not that the image is out of sight.
    if (image->visibilityStatus() == VxmImage::HIDDEN) {
        ui->pageGridView->setCurrentImage(image);
        // An unreadable image still becomes the current one, but with editing off and the panels
        // emptied by showNoPhotograph.
        setEditingEnabled(!image->isUnreadable());
        updateIndexControls();
        if (image->isUnreadable())
            showNoPhotograph();
        if (image->loadStatus() == VxmImage::READY) {
            ui->navigator->setVxmImage(image);
            const QSharedPointer<UberSettings> uber = image->uber();
            // Without stored settings the strength is 100; a stored 250 becomes 200 and a stored
            // -5 becomes 0.
            const int strength = std::clamp(uber ? int(uber->value) : 100, 0, 200);
            if (StrengthWidget* widget = ui->colorGradeWidget->getStrengthWidget()) {
                // Keeps the widget silent while it is set, so that a value read from the image is
                // not sent back as an edit by the user.
                const QSignalBlocker blocker(widget);
                widget->setValue(strength);
            }
            m_floatingWidget->setUber(strength);
            ui->quickCorrectWidget->setQuickCorrectValue(QuickCorrectAction(0), strength);
            if (QUndoStack* stack = image->undoStack()) {
                // QUndoGroup ignores a request to activate a stack that is not in the group, so
                // the stack has to be added first.
                if (!m_undoGroup->stacks().contains(stack))
                    m_undoGroup->addStack(stack);
                m_undoGroup->setActiveStack(stack);
            }
            startThumbnailsProcessing();
            ui->sceneWidget->setCurrentImage(image);
            connectCurrentImage();
            ui->cropWidget->imageChanged(image);
            ui->skinToolWidget->imageChanged(image);
            ui->quickCorrectWidget->setImage(image);
        }
        // The wait is over. Left connected, every later status change, such as PRELOADED set by
        // updatePreloadCache, would run this method again.
        disconnect(image.data(), &VxmImage::requestVisibilityStatusChange, this, nullptr);
    } else {
        // Wired once its page has loaded.
        connect(image.data(), &VxmImage::requestVisibilityStatusChange, this, &MainWindow::setCurrentImage,
            Qt::UniqueConnection);
    }

    // Outside both branches, so the tool presets get the path even while the image is still
    // loading.
    for (ToolPresetWidget* widget : findChildren<ToolPresetWidget*>())
        widget->setCurrentImageFilePath(image->filePath());
}

// Empties the panels for two cases: a current image that cannot be read, and no file open. It
// leaves m_currentImage alone, so showNoFileOpen clears that itself beforehand.
void MainWindow::showNoPhotograph()
{
    ui->navigator->setVxmImage(SharedVxmImage());
    ui->cropWidget->clear();
    ui->colorGradeWidget->clear();
    ui->sceneWidget->setCurrentImage(SharedVxmImage());
    ui->sceneWidget->setCurrentPreset(QSharedPointer<Preset>());
    ui->presetWidget->setCurrentPreset(QSharedPointer<Preset>());
    CategoryBroadcaster::instance()->setCurrentImagePresets(QSharedPointer<Preset>(), QSharedPointer<Preset>());
    // The photograph shown before no longer reaches the panels.
    disconnectCurrentImage();
    // Comes after the disconnect, so a signal a panel sends while being reset no longer travels
    // over the image's recorded connections.
    showDefaultsInPanels();
    ui->presetWidget->dropThumbnails();
    ui->looksViewWidget->dropThumbnails();
    ui->sceneWidget->dropThumbnails();
    // The undo keys and buttons would act on the photograph shown before.
    m_undoGroup->setActiveStack(nullptr);
}

void MainWindow::showNoFileOpen()
{
    m_noFileOpen = true;
    // Cleared first, so that currentImageEditable already answers false while crop mode is left
    // and the panels are reset.
    m_currentImage.clear();
    ui->cropWidget->leaveCropMode();
    setEditingEnabled(false);
    showNoPhotograph();
}

void MainWindow::setEditingEnabled(bool enabled)
{
    const QList<QWidget*> editing { ui->sceneWidget, ui->presetWidget, ui->smartEditingWidget, ui->aiWidget,
        ui->colorGradeWidget, ui->cropWidget, ui->toolTabWidget, ui->toolTabWidgetColor, ui->SavePresetButton,
        ui->ResetButton, ui->savePresetMainButton };
    for (QWidget* widget : editing)
        widget->setEnabled(enabled);
    if (m_floatingWidget)
        m_floatingWidget->setEnabled(enabled);
    // Pasting needs both an editable image and copied settings, so enabling the editor with
    // nothing copied leaves the action off.
    ui->actionPasteSettings->setEnabled(enabled && m_copiedSettings);
}

// An unreadable image can be current, so a null test alone is not enough. The panel handlers ask
// this before they change the image.
bool MainWindow::currentImageEditable() const
{
    return m_currentImage && !m_currentImage->isUnreadable();
}

// Ties the panels to m_currentImage in both directions. Signals report only later changes, so the
// present crop, presets and faces are also handed over directly. Each connection is recorded,
// since most go to lambdas, which Qt::UniqueConnection cannot tell apart; the handles are what
// disconnectCurrentImage uses to cut them.
void MainWindow::connectCurrentImage()
{
    // This is also how the previous image's wiring goes when the user moves to another one. With
    // both sets in place, one click on a preset would set it twice on the current image.
    if (!m_currentImageConnections.isEmpty()) {
        disconnectCurrentImage();
        qDebug() << "MainWindow::connectCurrentImage : Already connected";
    }
    const SharedVxmImage image = m_currentImage;
    if (!image)
        return;
    VxmImage* raw = image.data();

    // The image is the context object, so the connection also ends when the image is destroyed.
    // The lambda reads m_currentImage, which may be null by the time it runs.
    m_currentImageConnections << connect(raw, &VxmImage::requestSFBFacesModelChange, raw,
        [this](SFBFacesModel*) {
            if (m_currentImage)
                ui->faceSelectionWidget->setSFBFacesModel(m_currentImage->sfbFacesModel());
        },
        Qt::DirectConnection);
    ui->faceSelectionWidget->setSFBFacesModel(image->sfbFacesModel());

    // Crops the user is still drawing, or equal to the image's, are shown
    // without an undo step.
    m_currentImageConnections << connect(ui->cropWidget, &CropWidget::requestSettingsChange, this,
        [this](CropSettings settings, bool commit) {
            if (!currentImageEditable())
                return;
            // While a crop is drawn, each uncommitted change takes this path. The final commit
            // with a different crop takes the other one and pushes a single undo step, leaving the
            // crop widget to the CROP case of the state handler below.
            if (!commit || settings == m_currentImage->cropSettings()) {
                ui->cropWidget->setCropSettings(settings);
                fillHistogram();
                if (ImageModel* model = m_currentImage->imageModel())
                    model->applyCrop(settings);
            } else {
                m_currentImage->setCropSettings(settings, PUSH);
            }
        });
    ui->cropWidget->setCropSettings(image->cropSettings());
    fillHistogram();

    m_currentImageConnections << connect(ui->graduatedFilterWidget, &GraduatedFilterWidget::maskChanging, raw,
        &VxmImage::showMask);
    m_currentImageConnections << connect(ui->graduatedFilterWidget, &GraduatedFilterWidget::maskChangeFinished, raw,
        &VxmImage::hideMask);

    m_currentImageConnections << connect(ui->presetWidget, &PresetWidget::requestActivatePreset, this,
        [this](QSharedPointer<Preset> preset) {
            if (!currentImageEditable() || !preset)
                return;
            if (preset->isPersistent())
                m_latestPersistentPreset = preset;
            m_currentImage->setPreset(preset, QStringLiteral("presetWidget"), PUSH);
        });
    m_currentImageConnections << connect(ui->sceneWidget, &SceneDetectionWidget::requestActivatePreset, this,
        [this](QSharedPointer<Preset> preset) {
            if (!currentImageEditable() || !preset)
                return;
            QSharedPointer<Preset> chosen = preset;
            const VXMDetector* detector = m_currentImage->detector();
            if (PresetGroup* group = m_presetManager->categoryPresetGroup()) {
                // The variant is used only if there is a category group, a detector that reports
                // dark skin, and a variant 1 of this preset. If one of these is absent, the preset
                // is set as clicked.
                if (detector && detector->isDarkSkin) {
                    if (const QSharedPointer<Preset> dark = group->subCategoryPreset(preset, 1))
                        chosen = dark;
                }
            }
            // Done before m_latestPersistentPreset is assigned. The
            // requestLatestPersistentPresetChange handler below writes the same member, so in the
            // other order an announcement made during this call would have the last word.
            m_currentImage->setPreset(chosen, QStringLiteral("presetWidget"), PUSH);
            // The preset as chosen, not the variant the image announces.
            if (preset->isPersistent())
                m_latestPersistentPreset = preset;
        });

    // Brings changes of the image's state back to the panels. The flags choose what is refreshed:
    // a CROP change updates the crop widget and histogram but leaves the strength controls alone,
    // while updateControls runs in each case.
    m_currentImageConnections << connect(raw, &VxmImage::requestStateChange, this,
        [this](SharedVxmImageState state, VxmImage::StateProperties changed) {
            if (!m_currentImage || !state)
                return;
            if (changed.testFlag(VxmImage::CORRECTIONS)) {
                broadcastCurrentPresets();
                ui->presetWidget->setCurrentPreset(state->preset);
                ui->sceneWidget->setCurrentPreset(state->preset);
            }
            if (changed.testFlag(VxmImage::UBER)) {
                // The same mapping as in setCurrentImage. The two must agree, or the strength
                // shown would depend on whether the image was just selected or just changed.
                const int strength = std::clamp(state->uber ? int(state->uber->value) : 100, 0, 200);
                if (StrengthWidget* widget = ui->colorGradeWidget->getStrengthWidget()) {
                    const QSignalBlocker blocker(widget);
                    widget->setValue(strength);
                }
                m_floatingWidget->setUber(strength);
                ui->quickCorrectWidget->setQuickCorrectValue(QuickCorrectAction(0), strength);
            }
            if (changed.testFlag(VxmImage::CROP)) {
                ui->cropWidget->setCropSettings(state->crop);
                fillHistogram();
            }
            updateControls();
        });
    ui->presetWidget->setCurrentPreset(image->preset());
    ui->sceneWidget->setCurrentPreset(image->preset());
    m_currentImageConnections << connect(raw, &VxmImage::requestLatestPersistentPresetChange, this,
        [this](QSharedPointer<Preset> preset) { m_latestPersistentPreset = preset; });
    broadcastCurrentPresets();
    updateControls();
    m_currentImageConnections << connect(raw, &VxmImage::requestImageChange, raw,
        [this](VxmImage::ImageTypes types) {
            // Other image types, and pictures that arrive before the image is READY, do not
            // refresh the panels.
            if (m_currentImage && m_currentImage->loadStatus() == VxmImage::READY
                && types.testFlag(VxmImage::CORRECTED_LOWRES)) {
                doLowResPostApply(m_currentImage);
                fillHistogram();
            }
        },
        Qt::DirectConnection);
    doLowResPostApply(image);
    // Recorded with the other connections, so the progress of an image left behind stops moving
    // the indicator.
    if ((image->loadStatus() == VxmImage::LOADED || image->loadStatus() == VxmImage::READY) && image->platform())
        m_currentImageConnections << connect(image->platform(), &QVXMPlatform::progress, this,
            &MainWindow::updateProgressIndicator);
    m_latestPersistentPreset = image->latestPersistentPreset();
}

// The scene panels hear the image's preset beside the one of its class.
void MainWindow::broadcastCurrentPresets()
{
    if (!m_currentImage)
        return;
    CategoryBroadcaster::instance()->setCurrentImagePresets(
        m_currentImage->preset(), m_presetManager->presetForCategory(m_currentImage->detectedClass().sceneClass));
}

// Undoes connectCurrentImage and may be called with nothing connected. Handles whose connection
// has already ended with its image do no harm, since disconnecting them just fails. The two
// widgets get null first, so they are not left with data of the former image.
void MainWindow::disconnectCurrentImage()
{
    ui->faceSelectionWidget->setSFBFacesModel(nullptr);
    ui->jobPostprocessingWidget->readParams(nullptr);
    for (const QMetaObject::Connection& connection : qAsConst(m_currentImageConnections))
        disconnect(connection);
    m_currentImageConnections.clear();
    // updateSdButton decides about this button again for the next pair of presets.
    ui->tooltipResetButton->setEnabled(false);
}

// Passes the preset's parameters and the detector's results to the panels. Returning early is not
// final: each new corrected low-resolution picture of the current image leads here again, by which
// time detection may be done.
void MainWindow::doLowResPostApply(SharedVxmImage image)
{
    if (!image)
        return;
    // Runs before the parameters are fetched, so the panels receive them with the detector's
    // values taken in.
    image->updateParamsFromDetector();
    const QSharedPointer<Preset> preset = image->preset();
    VXMDetector* detector = image->detector();
    if (!preset || !detector || !detector->bDone)
        return;
    QVXMParams* params = preset->paramsStack();
    const QList<QWidget*> panels { ui->smartEditingWidget, ui->aiWidget, ui->toneWidget, ui->colorWidget,
        ui->detailsWidget, ui->faceWidget, ui->eyesWidget, ui->skinWidget, ui->makeupWidget, ui->preprocessWidget,
        ui->pageGridView, ui->finishingToolsWidget, ui->graduatedFilterWidget, ui->quickCorrectWidget,
        ui->jobPostprocessingWidget };
    for (QWidget* panel : panels) {
        // The list holds plain widgets; one that does not implement VXMParamsFill gives null and
        // is skipped.
        if (auto* fill = dynamic_cast<VXMParamsFill*>(panel))
            fill->postApply(params, detector);
    }
}

// ---- Preloading ------------------------------------------------------------

QList<SharedVxmImage> MainWindow::getImagesToPreload(QList<SharedVxmImage> images)
{
    // A ratio of 2 allows 2 images in the single view and 12 in the six-up view.
    int budget = m_options->preloadSizeRatio * (m_options->showSixUpView ? 6 : 1);
    const QList<SharedVxmImage> all = m_fileManager->images();
    QList<SharedVxmImage> result;
    if (all.isEmpty() || images.isEmpty())
        return result;
    const int start = all.indexOf(images.last());
    int index = start;
    while (budget > 0) {
        index = (index + 1) % all.size();
        // A full circle normally ends at the start index. If the last image passed is not among
        // the open ones, start is -1 and is never met again, so the test for an image already
        // taken ends the loop.
        if (index == start || result.contains(all.at(index)))
            break;
        result << all.at(index);
        --budget;
    }
    return result;
}

// Works in stages, each started when the one before has settled: trim the cache, load the images
// ahead, then check whether the film strip shows images that are still not cached.
void MainWindow::updatePreloadCache(QList<SharedVxmImage> images, bool preloadOnlyPassedImages)
{
    // There is one slot for a parked request, so of several made while busy only the last is run,
    // by retryWaitingPreload.
    if (m_pageLoading || m_imageLoader->numPendingLoads() > 0) {
        // Asked again when the page and the loads have ended: the film strip
        // may not ask a second time.
        m_waitingPreload = std::make_pair(images, preloadOnlyPassedImages);
        return;
    }
    m_waitingPreload.reset();
    const QList<SharedVxmImage> toPreload = preloadOnlyPassedImages ? images : getImagesToPreload(images);
    const QList<SharedVxmImage> cached = m_imageLoader->imagesInCache();
    const QList<SharedVxmImage> page = m_fileManager->imagesOnCurrentPage();
    const QList<SharedVxmImage> open = m_fileManager->images();
    const QSet<SharedVxmImage> pageSet(page.begin(), page.end());
    // Ends up as the cached images that may be dropped as low resolution. With A to E cached, A on
    // the page, B to be preloaded and C in full resolution, it holds D and E, while fullSet holds
    // C.
    QSet<SharedVxmImage> candidates(cached.begin(), cached.end());
    candidates -= pageSet;
    candidates -= QSet<SharedVxmImage>(toPreload.begin(), toPreload.end());

    // Starts with all cached images, including those that also have their full resolution.
    int lowCount = cached.size();
    qDebug() << "numPreloaded=" << lowCount;
    int fullCount = 0;
    QSet<SharedVxmImage> fullSet;
    for (const SharedVxmImage& image : cached) {
        if (!image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES))
            continue;
        ++fullCount;
        // Images on the page count towards the full-resolution limit but stay out of fullSet, so
        // the trimming below cannot pick them.
        if (!pageSet.contains(image)) {
            fullSet.insert(image);
            candidates.remove(image);
        }
    }
    qDebug() << "numPreloadedFull=" << fullCount;

    QList<QFuture<void>> unloads { AsyncFuture::finished() };
    for (const SharedVxmImage& image : open) {
        if (pageSet.contains(image))
            continue;
        image->setShouldComputeFullRes(false);
        // PRELOADED differs from HIDDEN, so setCurrentImage waits for such an image's page to load
        // instead of wiring it at once.
        image->setVisibilityStatus(VxmImage::PRELOADED);
    }
    const QSet<SharedVxmImage> openSet(open.begin(), open.end());
    // Cached images that are no longer open go whatever the limits say. They are counted off
    // first, so the limits are applied to what remains.
    for (const SharedVxmImage& image : cached) {
        if (openSet.contains(image))
            continue;
        unloads << m_imageLoader->unloadForDisplay(image);
        if (fullSet.contains(image))
            --fullCount;
        else
            --lowCount;
    }
    // Trimming starts above the limit but goes down to half of it, so it does not recur with each
    // new image. With a limit of 10, ten images stay, while eleven are cut to five, taken in the
    // order of the open files.
    if (fullCount > m_options->fullResCacheLimit) {
        for (const SharedVxmImage& image : open) {
            if (!fullSet.contains(image) || m_displayedImages.contains(image))
                continue;
            if (fullCount <= m_options->fullResCacheLimit / 2)
                break;
            unloads << m_imageLoader->unloadForDisplay(image);
            qDebug() << "UNLOAD FULL=" << image->filePath();
            --fullCount;
        }
    }
    // The same scheme, but images visible on the film strip are spared as well, so the count may
    // stay above half when too few candidates are left.
    if (lowCount > m_options->lowResCacheLimit) {
        const QList<SharedVxmImage> visible = m_fileManager->imagesVisibleOnFilmstrip();
        const QSet<SharedVxmImage> visibleSet(visible.begin(), visible.end());
        for (const SharedVxmImage& image : open) {
            if (!candidates.contains(image) || m_displayedImages.contains(image) || visibleSet.contains(image))
                continue;
            if (lowCount <= m_options->lowResCacheLimit / 2)
                break;
            unloads << m_imageLoader->unloadForDisplay(image);
            qDebug() << "UNLOAD LOW=" << image->filePath();
            --lowCount;
        }
    }

    // Loading waits for the unloads, so the new images do not come on top of those being dropped.
    AsyncFuture::allSettled(unloads, this).subscribe(this, [this, images, toPreload] {
        // Three images get 500, 499 and 498, so the nearest loads first and all stay below the
        // display base.
        int priority = kPreloadPriorityBase;
        for (const SharedVxmImage& image : toPreload)
            image->setLoadPriority(priority--);
        QList<QFuture<void>> loads { AsyncFuture::finished() };
        for (const SharedVxmImage& image : toPreload) {
            image->setVisibilityStatus(VxmImage::VISIBLE);
            connect(image.data(), &VxmImage::requestThumbChanged, ui->filmStripWidget,
                &FilmStripWidget::onThumbUpdated, Qt::UniqueConnection);
            loads << m_imageLoader->loadForDisplay(image);
        }
        AsyncFuture::allSettled(loads, this).subscribe(this, [this, images] {
            for (const SharedVxmImage& image : images)
                image->setVisibilityStatus(VxmImage::HIDDEN);
            const QList<SharedVxmImage> visible = m_fileManager->imagesVisibleOnFilmstrip();
            const QList<SharedVxmImage> inCache = m_imageLoader->imagesInCache();
            // The follow-up passes true, so it loads the film strip's images themselves rather
            // than those after them. The chain ends when none is missing.
            QSet<SharedVxmImage> missing(visible.begin(), visible.end());
            missing -= QSet<SharedVxmImage>(inCache.begin(), inCache.end());
            if (!missing.isEmpty())
                updatePreloadCache(visible, true);
        });
    });
}

void MainWindow::retryWaitingPreload()
{
    if (!m_waitingPreload || m_pageLoading || m_imageLoader->numPendingLoads() > 0)
        return;
    // Copied out before the reset, which destroys the stored pair. While the window is still busy
    // the request stays parked for the next retry.
    const std::pair<QList<SharedVxmImage>, bool> request = *m_waitingPreload;
    m_waitingPreload.reset();
    updatePreloadCache(request.first, request.second);
}

// Goes through all open images, those on the current page included, and does not wait for the
// unloads to finish.
void MainWindow::cancelPreloading()
{
    for (const SharedVxmImage& image : m_fileManager->images())
        m_imageLoader->unloadForDisplay(image);
}

void MainWindow::startThumbnailsProcessing()
{
    const SharedVxmImage image = m_fileManager->currentImage();
    if (!image)
        return;
    const QString path = image->filePath();
    // The platform is passed only for an image without a path; with a path the widgets get null
    // and work from the file.
    QVXMPlatform* platform = path.isEmpty() ? image->platform() : nullptr;
    ui->looksViewWidget->startThumbnailsProcessing(path, platform);
    ui->presetWidget->startThumbnailsProcessing(path, platform);
    ui->sceneWidget->startThumbnailsProcessing(path, platform);
}
