// The image session of the editing window: so far the least that opens a
// file, shows its page and makes it the current image; the rest of the
// session's operations have empty bodies.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "Environment.h"
#include "ImageArea.h"
#include "ImageLoader.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "PageItemWidget.h"
#include "Preset.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>
#include <algorithm>

namespace {

const int kExposureMin = -100;
const int kExposureMax = 150;

ImageArea* activeArea(const PageGridView* grid)
{
    PageItemWidget* item = grid->activeItem();
    return item ? item->imageArea() : nullptr;
}

} // namespace

void MainWindow::activeImageAreaChanged(int idxOnPage, ImageArea* newArea, ImageArea* oldArea)
{
    Q_UNUSED(idxOnPage);
    ui->navigator->activeImageAreaChanged(newArea, oldArea);
}

void MainWindow::changeExposure(SharedVxmImage image, int value, bool absolute)
{
    if (!image || !image->preset())
        return;
    VXMParams params = *image->preset()->params(0);
    const int exposure = std::clamp(absolute ? value : image->exposureStrength() + value, kExposureMin, kExposureMax);
    // A manual value replaces the automatic strength; brightening goes
    // through the tone strength, darkening through the finishing exposure.
    params.ASSOn = false;
    if (exposure >= 1) {
        params.iStrength = exposure;
        params.exposureOn = true;
        params.bGroupTone = true;
        params.bGroupFinishing = false;
        params.iFinishExposure = 0;
    } else {
        params.iStrength = 0;
        params.exposureOn = false;
        params.bGroupFinishing = true;
        params.iFinishExposure = exposure;
        params.bFinishExposure = true;
    }
    image->setCorrectionParams(params, QStringLiteral("exposure"), PUSH);
}

void MainWindow::disconnectCurrentImage() {}

QList<SharedVxmImage> MainWindow::getImagesToPreload(QList<SharedVxmImage> images)
{
    Q_UNUSED(images);
    return {};
}

void MainWindow::initLongProgressIndication() {}

void MainWindow::openRawEditor(QList<SharedVxmImage> images)
{
    Q_UNUSED(images);
}

void MainWindow::openRawEditor(QList<SharedVxmImage> images, SharedVxmImage current)
{
    Q_UNUSED(images);
    Q_UNUSED(current);
}

void MainWindow::openRawEditorDialog(QList<SharedVxmImage> images)
{
    Q_UNUSED(images);
}

void MainWindow::resetView(bool animated)
{
    Q_UNUSED(animated);
    emit pageSizeChanged(1);
    ui->pageGridView->setActiveViewMode(ImageArea::ViewMode(0));
    if (ImageArea* area = activeArea(ui->pageGridView))
        area->set_SliderType(QSettings().value(QStringLiteral("ViewsHorizontal"), false).toBool());
    QTimer::singleShot(100, this, [this] {
        if (ImageArea* area = activeArea(ui->pageGridView))
            area->centerPreviewSlider();
    });
}

void MainWindow::setCurrentImage()
{
    const SharedVxmImage image = m_fileManager->currentImage();
    if (!image)
        return;
    m_currentImage = image;
    if (QUndoStack* stack = image->undoStack()) {
        if (!m_undoGroup->stacks().contains(stack))
            m_undoGroup->addStack(stack);
        m_undoGroup->setActiveStack(stack);
    }
    ui->navigator->setVxmImage(image);
    ui->quickCorrectWidget->setImage(image);
}

void MainWindow::showPage(QList<SharedVxmImage> images)
{
    for (const SharedVxmImage& image : images)
        m_imageLoader->loadForDisplay(image);
    const bool sixUp = images.size() > 1;
    const bool beforeAfter = ui->doubleViewButton->isChecked() && images.size() == 1;
    ui->pageGridView->displayImages(images, sixUp ? 3 : 1, sixUp ? 2 : 1, ImageArea::ViewMode(beforeAfter ? 1 : 0));
}

void MainWindow::unsupportedFilesDialog(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("largeMessageBox"));
    runModal(&box);
}

void MainWindow::updatePreloadCache(QList<SharedVxmImage> images, bool preloadOnlyPassedImages)
{
    Q_UNUSED(images);
    Q_UNUSED(preloadOnlyPassedImages);
}

void MainWindow::updateProgressIndicator(int current, int total)
{
    Q_UNUSED(current);
    Q_UNUSED(total);
}

void MainWindow::on_actionOpen_triggered()
{
    QFileDialog dialog(this, tr("Open"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (runModal(&dialog) != QDialog::Accepted)
        return;
    const QStringList files = OpenFileManager::supportedFileList(dialog.selectedFiles());
    if (!files.isEmpty())
        m_fileManager->setFiles(files);
}

void MainWindow::on_actionSaveAll_triggered() {}

void MainWindow::saveAllButtonOptionsClicked() {}

void MainWindow::downloadFileByIndex(int row)
{
    Q_UNUSED(row);
}

void MainWindow::openByImagePath(int row)
{
    Q_UNUSED(row);
}
