// The small commands of the editing window on its images: closing, copying
// and pasting settings, and printing the current image as the views show
// it.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "ImageLoader.h"
#include "ImageModel.h"
#include "OpenFileManager.h"
#include "Preset.h"
#include "PresetManager.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QtDebug>

namespace {

// Carries out menu commands on the open images, handing most of the work to the file manager, the
// image loader, the presets or the image itself. Copy fills m_copiedSettings, which Paste then
// applies. Print goes straight to printCurrentImage() when the full-resolution original is there;
// otherwise it asks for that and prints on the image's ready signal. printCurrentImage() fetches
// the corrected picture, and drawImageForPrinting() fits its crop to the page.
const int kCopiedLayers = 4;

} // namespace

void MainWindow::on_actionClose_triggered()
{
    m_fileManager->removeCurrentImage();
    checkImages();
}

void MainWindow::on_actionCloseAll_triggered()
{
    // The images stay alive until their unloads have been asked for.
    const QList<SharedVxmImage> open = m_fileManager->images();
    m_fileManager->removeAllImages();
    // Walks the loader's own cache, not the file manager's list, so an image that is cached but no
    // longer listed is unloaded too.
    for (const SharedVxmImage& image : m_imageLoader->imagesInCache())
        m_imageLoader->unloadForDisplay(image);
    checkImages();
}

void MainWindow::on_actionCopySettings_triggered()
{
    // A photograph that could not be read has no settings of its own.
    if (!currentImageEditable() || !m_currentImage->preset() || !m_currentImage->preset()->paramsStack())
        return;
    // The block is allocated at the first copy and reused; later copies only assign over it.
    if (!m_copiedSettings) {
        m_copiedSettings = new QVXMParams(kCopiedLayers);
        ui->actionPasteSettings->setEnabled(currentImageEditable());
    }
    *m_copiedSettings = *m_currentImage->preset()->paramsStack();
}

void MainWindow::on_actionPasteSettings_triggered()
{
    if (!currentImageEditable() || !m_copiedSettings)
        return;
    // A preset with equal parameters wins, so the image ends up on that preset; without a match
    // the bare parameters are applied.
    const QSharedPointer<Preset> matching = m_presetManager->findMatchingToParams(m_copiedSettings);
    if (matching)
        m_currentImage->setPreset(matching, QStringLiteral("setCurrentParams"), PUSH);
    else
        m_currentImage->setCorrectionParamsGF(m_copiedSettings, QStringLiteral("setCurrentParams"), PUSH);
}

void MainWindow::on_actionPrint_triggered()
{
    const SharedVxmImage image = m_currentImage;
    if (!image || (image->loadStatus() != VxmImage::LOADED && image->loadStatus() != VxmImage::READY))
        return;
    if (image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES)) {
        printCurrentImage();
        return;
    }
    // The context goes with the image or the window, taking the wait along.
    auto* context = new QObject(this);
    connect(image.data(), &QObject::destroyed, context, &QObject::deleteLater);
    // Closing some other image also sends this signal, so the wait ends only if this image has
    // left the list.
    connect(m_fileManager, &OpenFileManager::imagesClosed, context, [this, context, image] {
        if (!m_fileManager->images().contains(image))
            context->deleteLater();
    });
    // Queued, so the print dialog opens from the event loop and not inside the image's signal.
    connect(
        image.data(), &VxmImage::requestImageReadyForPrint, context,
        [this, context] {
            disconnect(context);
            context->deleteLater();
            printCurrentImage();
        },
        Qt::QueuedConnection);
    // Asked for last, when the connections exist, so a prompt answer cannot be missed.
    image->setShouldComputeFullRes(true);
}

void MainWindow::printCurrentImage()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (runModal(&dialog) != QDialog::Accepted)
        return;
    // Declared after the printer and so destroyed before it, which also holds for the early
    // returns.
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const SharedVxmImage image = m_currentImage;
    QImage picture;
    // The order matters: pointers are tested before use, and the correction must return 0 before
    // the picture is fetched.
    if (!image || !image->platform() || !image->preset()
        || image->platform()->applyCorrection(
               image->preset()->paramsStack(), image->detector(), image->detectedClass(), true)
            != 0
        || image->platform()->getImage(picture, false, true) != 0 || picture.isNull()) {
        qDebug() << "Print: no corrected full-resolution image";
        return;
    }
    // The model the views of the current image share.
    if (const ImageModel* model = image->imageModel())
        drawImageForPrinting(painter, picture, *model);
    painter.end();
}

void MainWindow::drawImageForPrinting(QPainter& painter, const QImage& image, const ImageModel& model)
{
    if (image.width() < 1 || image.height() < 1 || !painter.device())
        return;
    const QTransform view = model.viewTransform();
    // Turning can move the picture to negative coordinates: 400x300 turned by 90 degrees spans x
    // from -300 to 0, so the offset is (-300, 0) and subtracting it brings the corner back to the
    // origin.
    const QPointF offset = view.mapRect(QRectF(image.rect())).topLeft();
    const QRectF crop = model.cropRectFullRes();
    if (crop.width() <= 0 || crop.height() <= 0)
        return;
    const QSizeF page(painter.device()->width(), painter.device()->height());
    // The largest scale at which the whole crop fits on the page, centred.
    const double scale = crop.size().scaled(page, Qt::KeepAspectRatio).width() / crop.width();
    // For a 2000x1000 crop at (100, 50) on a 1000x1000 page, the scale is 0.5 and the shift (-50,
    // 225), which puts the crop's corner at (0, 250).
    const QRectF scaled(crop.topLeft() * scale, crop.size() * scale);
    painter.save();
    painter.translate(QPointF(page.width() / 2, page.height() / 2) - (scaled.topLeft()
        + QPointF(scaled.width() / 2, scaled.height() / 2)));
    painter.scale(scale, scale);
    // Set while the painter still works in crop coordinates; the transforms added afterwards do
    // not move the clip.
    painter.setClipRect(crop, Qt::ReplaceClip);
    painter.translate(-offset);
    // Combined with what is set already, so points pass through the view first, then the offset,
    // the scale and the centring.
    painter.setTransform(view, true);
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}
