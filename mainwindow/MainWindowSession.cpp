// The image session of the editing window: the exposure steps, the view
// reset, opening files and folders, and the hooks of a job.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "Environment.h"
#include "CropWidget.h"
#include "ImageArea.h"
#include "ImageLoader.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "PageItemWidget.h"
#include "Preset.h"
#include "QVXMPlatform.h"
#include "RawProperties.h"
#include "SingleImageArea.h"
#include "RAWAdjustmentsWidget.h"
#include "RawEditorWindow.h"
#include "VXMRecords.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>
#include <QMessageBox>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>
#include <algorithm>
#include <string>

namespace {

// Bounds of the exposure value, applied by changeExposure after a relative step has been added.
const int kExposureMin = -100;
const int kExposureMax = 150;

QString defaultOpenPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

ImageArea* activeArea(const PageGridView* grid)
{
    PageItemWidget* item = grid->activeItem();
    return item ? item->imageArea() : nullptr;
}

} // namespace

void MainWindow::activeImageAreaChanged(int idxOnPage, ImageArea* newArea, ImageArea* oldArea)
{
    Q_UNUSED(idxOnPage);
    // The zoom connection itself follows the active area in connectActiveArea.
    if (ImageArea* active = activeArea(ui->pageGridView))
        onActiveImageAreaZoomChanged(active->zoom());
    ui->cropWidget->setOverlayTarget(newArea);
    ui->navigator->activeImageAreaChanged(newArea, oldArea);
    updateQuickCorrectButtonVisibility();
}

// With absolute set, value is the new exposure; otherwise it is a step added to the image's
// current strength. The sum is clamped, so a step of 20 from 140 ends at 150. Null or unreadable
// images and images without a preset are left alone.
void MainWindow::changeExposure(SharedVxmImage image, int value, bool absolute)
{
    if (!image || image->isUnreadable() || !image->preset())
        return;
    // A copy of the preset's record, so the preset is not edited in place; the change reaches the
    // image through setCorrectionParams below.
    VXMParams params = *image->preset()->params(0);
    const int exposure = std::clamp(absolute ? value : image->exposureStrength() + value, kExposureMin, kExposureMax);
    // A manual value replaces the automatic strength; brightening goes
    // through the tone strength, darkening through the finishing exposure.
    params.ASSOn = false;
    // Each branch also resets the fields of the other, so going from +30 to -20 leaves no tone
    // strength behind. Zero takes the second branch and ends with both values at 0.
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


// ---- RAW editing -----------------------------------------------------------

void MainWindow::handleRawFiles(QStringList files)
{
    // Looks among the RAW images already open, not through the files, so a path that was not
    // opened drops out. Paths must match exactly, including case.
    QList<SharedVxmImage> kept;
    for (const SharedVxmImage& image : m_fileManager->rawImages()) {
        std::string make;
        std::string model;
        // The path test comes first, so isRaw is asked about listed files alone. The make and
        // model it fills in are not used.
        if (files.contains(image->filePath(), Qt::CaseSensitive) && QVXMPlatform::isRaw(image->filePath(), &make, &model))
            kept << image;
    }
    openRawEditorDialog(kept);
}

void MainWindow::openRawEditor(QList<SharedVxmImage> images)
{
    // An empty list gives a null current image, which the other overload does not use, since it
    // returns on an empty list first.
    openRawEditor(images, images.isEmpty() ? SharedVxmImage() : images.first());
}

void MainWindow::openRawEditor(QList<SharedVxmImage> images, SharedVxmImage current)
{
    if (images.isEmpty())
        return;
    // The editor has no parent, so its life is tied by hand: it is deleted after it reports
    // closed, or when this window is destroyed.
    auto* editor = new RawEditorWindow;
    connect(this, &QObject::destroyed, editor, &QObject::deleteLater);
    editor->setImages(images, current);
    editor->show();
    // The window stays disabled until takeBackRawSettings enables it again, so getting it back
    // depends on the editor emitting closed.
    setEnabled(false);
    connect(editor, &RawEditorWindow::closed, this,
        [this, editor, images](QMap<SharedVxmImage, SharedVxmImage> changes) {
            disconnect(editor, &RawEditorWindow::closed, this, nullptr);
            takeBackRawSettings(images, changes);
            editor->deleteLater();
        });
}

// Gives the images the RAW settings chosen in the editor. An image's edited copy supplies the
// record if there is one with RAW parameters; otherwise the image's own record is used, and an
// image with neither is skipped.
void MainWindow::takeBackRawSettings(
    const QList<SharedVxmImage>& images, const QMap<SharedVxmImage, SharedVxmImage>& changes)
{
    for (const SharedVxmImage& image : images) {
        // value() answers a null image for a photograph missing from the map.
        const SharedVxmImage copy = changes.value(image);
        QSharedPointer<VXMRAWParams> source = copy ? copy->rawParams() : QSharedPointer<VXMRAWParams>();
        if (!source)
            source = image->rawParams();
        if (!source)
            continue;
        // A fresh record keeps the image from sharing one with the editor's copy, and lets the
        // preview flag be cleared without changing the source.
        auto record = QSharedPointer<VXMRAWParams>::create(*source);
        record->bPreviewQuality = false;
        image->setCorrectionParamsRaw(record);
    }
    // Outside the loop, so the window is enabled even if no settings were taken over.
    setEnabled(true);
}

void MainWindow::openRawEditorDialog(QList<SharedVxmImage> images)
{
    if (images.isEmpty() || m_options->rawAdjustmentsOff)
        return;
    // 0 opens the editor without asking and 1 leaves the files with their default settings; other
    // values, the default 2 among them, bring up the question.
    const int rule = QSettings().value(QStringLiteral("AlwaysOpenRawEditor"), 2).toInt();
    if (rule == 0) {
        openRawEditor(images);
        return;
    }
    if (rule == 1)
        return;

    QMessageBox box(this);
    box.setObjectName(QStringLiteral("largeMessageBox"));
    box.setInformativeText(tr("You are opening Raw files. Would you like to develop them in the Raw Editor or open "
                              "them with default settings?"));
    QPushButton* open = box.addButton(tr("Open"), QMessageBox::RejectRole);
    QPushButton* develop = box.addButton(tr("Develop"), QMessageBox::AcceptRole);
    // Open is both the default and the escape button, so Enter and Escape alike pass the editor
    // by.
    box.setDefaultButton(open);
    box.setEscapeButton(open);
    auto* remember = new QCheckBox(tr("Remember this choice"));
    box.setCheckBox(remember);
    bool remembered = false;
    connect(remember, &QCheckBox::stateChanged, &box, [&remembered](int state) { remembered = state == Qt::Checked; });
    box.setStyleSheet(QStringLiteral("QPushButton:hover {background-color: #515153;} QPushButton{border-color: "
                                     "#E6932E; background-color: transparent; color:#E6932E;}"));
    box.activateWindow();
    runModal(&box);
    const bool developChosen = box.clickedButton() == develop;
    // Develop is stored as 0 and Open as 1, the two values that skip this box next time. Without
    // the tick the setting stays as it was.
    if (remembered)
        QSettings().setValue(QStringLiteral("AlwaysOpenRawEditor"), developChosen ? 0 : 1);
    if (developChosen)
        openRawEditor(images);
}

void MainWindow::updateRawWidget()
{
    if (!m_currentImage)
        return;
    const RawProperties properties = rawPropertiesOf(m_currentImage);
    ui->RawAdjustmentsWidget->setRawProperties(properties.supported, properties.camera, properties.lens);
}

void MainWindow::onRawEditorRequested(int mode)
{
    // Asked from the RAW panel, which edits the current photograph.
    if (!currentImageEditable())
        return;
    if (mode == RAWAdjustmentsWidget::ALL_RAW_IMAGES) {
        const QList<SharedVxmImage> raw = m_fileManager->rawImages();
        // The whole RAW list goes to the editor, with the current photograph named as the one to
        // start from.
        if (!raw.isEmpty())
            openRawEditor(raw, m_fileManager->currentImage());
    } else if (mode == RAWAdjustmentsWidget::CURRENT_IMAGE) {
        if (const SharedVxmImage current = m_fileManager->currentImage())
            openRawEditor({ current });
    }
}

void MainWindow::resetView(bool toggleOrientation)
{
    ui->viewResetButton->setChecked(true);
    emit pageSizeChanged(1);
    ui->pageGridView->setActiveViewMode(ImageArea::ViewMode(0));
    QSettings settings;
    const bool sameViewMode = settings.value(QStringLiteral("SameViewMode"), false).toBool();
    const bool horizontal = settings.value(QStringLiteral("ViewsHorizontal"), false).toBool();
    // The split direction flips when the caller asks for it, an image is current and SameViewMode
    // is stored. It is written before it is read again for set_SliderType below, so the area gets
    // the new direction.
    if (m_currentImage && toggleOrientation && sameViewMode)
        settings.setValue(QStringLiteral("ViewsHorizontal"), !horizontal);
    if (ImageArea* area = activeArea(ui->pageGridView))
        area->set_SliderType(settings.value(QStringLiteral("ViewsHorizontal"), false).toBool());
    ui->zoomLockButton->setEnabled(false);
    ui->toggleQuickCorrectButton->setEnabled(false);
    // The area is looked up again after the 100 ms, since another one may be active by then. With
    // the window as its context the timer does not fire once the window is gone.
    QTimer::singleShot(100, this, [this] {
        if (ImageArea* area = activeArea(ui->pageGridView))
            area->centerPreviewSlider();
    });
    settings.setValue(QStringLiteral("ViewMode"), 0);
    // ViewMode 0 is shared with the single view button, which stores 0 here; this value is what
    // tells the two views apart.
    settings.setValue(QStringLiteral("CenterSplitInSingleView"), 1);
    if (ImageArea* area = activeArea(ui->pageGridView))
        if (auto* single = qobject_cast<SingleImageArea*>(area->imageArea()))
            updatelabels(single->isSplitHorizontal());
}

void MainWindow::unsupportedFilesDialog(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
        text.isEmpty() ? tr("One or more files are in unsupported format") : text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("largeMessageBox"));
    box.setInformativeText(tr("Supported files formats are: ") + Environment::supportedFileTypes().join(QLatin1Char(' ')));
    box.setStyleSheet(QStringLiteral("QPushButton:hover {background-color: #515153;} QPushButton{border-color: "
                                     "#E6932E; background-color: transparent; color:#E6932E;}"));
    runModal(&box);
}

// ---- Opening -------------------------------------------------------------

void MainWindow::on_actionOpen_triggered()
{
    if (!m_options->jobMode)
        openFilesDialog();
}

void MainWindow::openFilesDialog()
{
    // Just the translated word is kept: "Images ()" is cut at the space, leaving "Images". With
    // the extensions jpg and tif the filter becomes "Images (*.jpg *.tif)".
    QString filter = tr("Images (%1)").arg(QString()).split(QLatin1Char(' ')).first() + QStringLiteral(" (");
    for (const QString& extension : Environment::supportedExtensions())
        filter += QStringLiteral("*.") + extension + QLatin1Char(' ');
    filter = filter.trimmed() + QLatin1Char(')');

    QFileDialog dialog(this, tr("Select one or more files to open"),
        QSettings().value(QStringLiteral("LastOpenPath"), defaultOpenPath()).toString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (runModal(&dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        QSettings().setValue(QStringLiteral("LastOpenPath"), files.first());
    addFiles(files, true);
}

void MainWindow::on_actionOpenFolder_triggered()
{
    QDir start(QSettings().value(QStringLiteral("LastOpenPath"), defaultOpenPath()).toString());
    // LastOpenPath can name a file, because openFilesDialog stores the first file chosen; the
    // folder that holds it is used then.
    if (!QFileInfo(start.path()).isDir())
        start.setPath(QFileInfo(start.path()).absolutePath());
    // Stored before the dialog runs, so the folder stays remembered even if the user cancels.
    QSettings().setValue(QStringLiteral("LastOpenPath"), start.absolutePath());

    QFileDialog dialog(this, tr("Select Source folder"), start.absolutePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().first();
    QSettings().setValue(QStringLiteral("LastOpenPath"), folder);
    openFilesRecursive(folder);
}

void MainWindow::openFilesRecursive(const QString& folder)
{
    QStringList files = OpenFileManager::getFilesFromPath(folder, false);
    const QDir dir(folder);
    // The folder's own files come first, then those of its readable direct subfolders, in the
    // order the file system lists them.
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::NoSort))
        files << OpenFileManager::getFilesFromPath(sub.absoluteFilePath(), true);
    addFiles(files, true);
}

void MainWindow::addFiles(QStringList files, bool makeFirstCurrent)
{
    // A directory is expanded when it is the sole entry, and then to the files directly inside it.
    // Names are made absolute because entryList gives bare file names.
    if (files.size() == 1 && QFileInfo(files.first()).isDir()) {
        const QDir dir(files.first());
        files.clear();
        for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort))
            files << dir.absoluteFilePath(name);
    }
    const QStringList supported = OpenFileManager::supportedFileList(files);
    // One rejected file is enough for the warning; the supported ones are still opened.
    if (supported.size() < files.size())
        unsupportedFilesDialog(QString());
    if (!supported.isEmpty())
        m_fileManager->addFiles(supported, makeFirstCurrent, false);
    // Called after the files were added, because it searches the open images. Unsupported paths in
    // the list find no match there.
    handleRawFiles(files);
}

void MainWindow::handleJobOpening(QStringList paths)
{
    if (paths.size() == 1 && QFileInfo(paths.first()).isDir())
        configureJob(paths.first());
    else
        configureJob(paths);
}

void MainWindow::configureJob(QString folder)
{
    Q_UNUSED(folder);
}

void MainWindow::configureJob(QStringList files)
{
    Q_UNUSED(files);
}
