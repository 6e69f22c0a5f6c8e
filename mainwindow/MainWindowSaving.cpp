// The save commands of the editing window and the text progress of its
// status area: background jobs counted in the progress label, front jobs
// behind a progress dialog that can cancel and that close what they saved.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "ImageLoader.h"
#include "JobSaveFilesTask.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QProgressDialog>
#include <QSettings>
#include <QtDebug>
#include <algorithm>

namespace {

// The done marker: an empty file once a job of layout 1 left nothing open.
void writeDoneMarker(const OpenFileManager* files, const JobConfiguration& configuration)
{
    if (!files->images().isEmpty() || configuration.layoutMode != 1 || configuration.doneMarkerPath.isEmpty())
        return;
    QFile marker(configuration.doneMarkerPath);
    // Opening with Truncate creates the file or empties an old one, so nothing has to be written;
    // a failure is logged and the save still counts.
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qWarning() << "Could not write the done marker" << configuration.doneMarkerPath;
}

} // namespace

void MainWindow::on_actionSave_triggered()
{
    emit requestSaveFiles({ m_fileManager->currentImage() }, false);
}

void MainWindow::on_actionSaveAs_triggered()
{
    emit requestSaveFiles({ m_fileManager->currentImage() }, true);
}

void MainWindow::on_actionSaveAll_triggered()
{
    // Job mode takes over the command before bSaveSettings is read: the job's configuration
    // decides, and no save request is emitted.
    if (m_options->jobMode) {
        saveAndCloseImagesWithProgress(m_fileManager->images(), m_jobConfiguration);
        return;
    }
    if (QSettings().value(QStringLiteral("bSaveSettings"), false).toBool()) {
        emit customSaveAllActivated();
        return;
    }
    emit requestSaveFiles(m_fileManager->images(), false);
}

// Goes straight to the save request, past the job mode and bSaveSettings checks of
// on_actionSaveAll_triggered.
void MainWindow::saveAllButtonOptionsClicked()
{
    emit requestSaveFiles(m_fileManager->images(), false);
}

void MainWindow::downloadFileByIndex(int row)
{
    const QList<SharedVxmImage> images = m_fileManager->images();
    if (row < 0 || row >= images.size())
        return;
    emit requestSaveFiles({ images.at(row) }, false);
}

void MainWindow::on_closeAndSaveButton_clicked()
{
    // Closing first and saving without a destination would lose the page.
    if (!JobSaveFilesTask::hasDestination(m_jobConfiguration)) {
        qWarning() << "Close And Save: the job has no destination; nothing is closed";
        return;
    }
    // Read before removeImages changes the open files; the lambda's copy is what gets saved.
    const QList<SharedVxmImage> images = m_fileManager->imagesOnCurrentPage();
    if (images.isEmpty())
        return;
    qRegisterMetaType<QList<SharedVxmImage>>();
    // The context makes this a one-shot connection: the first pageLoaded handled after the removal
    // starts the save and disposes of the context. As a child of the window it also goes with the
    // window if no page loads.
    auto* context = new QObject(this);
    connect(
        this, &MainWindow::pageLoaded, context,
        [this, context, images] {
            disconnect(this, &MainWindow::pageLoaded, context, nullptr);
            saveImages(images, m_jobConfiguration);
            context->deleteLater();
        },
        Qt::QueuedConnection);
    // Removed after connecting, so that a pageLoaded raised by the removal is not missed.
    m_fileManager->removeImages(images);
}

// Saves in the background and counts the images into m_pendingSaves. A job takes off what it
// added: one for each fileProcessed, the rest at saveFinished. With 5 images and 3 reports, the
// last 2 go at the end.
void MainWindow::saveImages(const QList<SharedVxmImage>& images, const JobConfiguration& configuration)
{
    if (images.isEmpty())
        return;
    const QSharedPointer<JobSaveFilesTask> task
        = JobSaveFilesTask::create(images, configuration, m_options->companionMode);
    task->setPriority(100);
    m_pendingSaves += images.size();
    // What of this job's count fileProcessed has not taken off yet.
    auto unreported = QSharedPointer<int>::create(images.size());
    // The captured pointer keeps the task alive after this function returns.
    connect(task.data(), &SaveFilesTask::saveStarted, this, [this, task] {
        Q_UNUSED(task);
        updateProgressIndicatorSaving(false);
    });
    connect(task.data(), &SaveFilesTask::fileProcessed, this, [this, unreported] {
        // Without this guard a surplus report, or one after saveFinished, would take off another
        // job's share of m_pendingSaves.
        if (*unreported <= 0)
            return;
        --*unreported;
        --m_pendingSaves;
        updateProgressIndicatorSaving(false);
    });
    connect(task.data(), &SaveFilesTask::saveFinished, this, [this, configuration, unreported] {
        // Images the job skipped without a report.
        m_pendingSaves -= *unreported;
        *unreported = 0;
        updateProgressIndicatorSaving(false);
        writeDoneMarker(m_fileManager, configuration);
    });
    // Started after the connections are made, so no signal of the task is missed.
    task->start();
}

// Images are closed when saveFinished hands them back as saved; those missing from its list stay
// open. m_pendingSaves is not touched here.
void MainWindow::saveAndCloseImagesWithProgress(
    const QList<SharedVxmImage>& images, const JobConfiguration& configuration)
{
    if (images.isEmpty())
        return;
    const QSharedPointer<JobSaveFilesTask> task
        = JobSaveFilesTask::create(images, configuration, m_options->companionMode);
    task->setPriority(100);
    const QWeakPointer<JobSaveFilesTask> weak = task;
    connect(task.data(), &SaveFilesTask::saveStarted, this, [this, task, weak](int count) {
        Q_UNUSED(task);
        // The end of a job merely hides its dialog, so an earlier one is deleted here before it is
        // replaced.
        delete m_saveProgressDialog;
        m_saveProgressDialog = new QProgressDialog(tr("Saving images..."), tr("Cancel"), 0, count, this);
        connect(m_saveProgressDialog, &QProgressDialog::canceled, this, [weak] {
            if (const QSharedPointer<JobSaveFilesTask> running = weak.toStrongRef())
                running->stop();
        });
        // With both left on, the dialog would reset and hide itself at the maximum; hiding is left
        // to saveFinished.
        m_saveProgressDialog->setAutoClose(false);
        m_saveProgressDialog->setAutoReset(false);
        m_saveProgressDialog->setWindowFlags(
            (Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint) & ~Qt::WindowContextHelpButtonHint);
        m_saveProgressDialog->setWindowModality(Qt::WindowModal);
        m_saveProgressDialog->setValue(0);
        m_saveProgressDialog->setMinimumSize(300, 100);
        m_saveProgressDialog->show();
    });
    // Queued, not blocking: a pool thread must never wait on a window that
    // is being closed.
    connect(
        task.data(), &SaveFilesTask::fileProcessed, this,
        [this] {
            // Cancel hides the dialog, and reports still in the queue then leave it alone.
            if (m_saveProgressDialog && m_saveProgressDialog->isVisible())
                m_saveProgressDialog->setValue(m_saveProgressDialog->value() + 1);
        },
        Qt::QueuedConnection);
    connect(task.data(), &SaveFilesTask::saveFinished, this,
        [this, configuration](QList<SharedVxmImage> saved) {
            if (m_saveProgressDialog)
                m_saveProgressDialog->hide();
            m_fileManager->removeImages(saved);
            // Follows the removal, because the marker depends on no image being open.
            writeDoneMarker(m_fileManager, configuration);
            for (const SharedVxmImage& image : saved)
                m_imageLoader->unloadForDisplay(image);
        });
    task->start();
}

void MainWindow::updateProgressIndicator(int current, int total)
{
    if (current < total)
        ui->progressLabel->setText(tr("loading..."));
    else
        updateProgressIndicatorSaving(false);
}

void MainWindow::updateProgressIndicatorSaving(bool uploading)
{
    const int pending = m_pendingSaves;
    if (pending <= 0)
        ui->progressLabel->setText(QString());
    else
        ui->progressLabel->setText((uploading ? tr("Uploading: %1") : tr("Saving: %1")).arg(pending));
    // The dialog's maximum is the count at its creation: with a maximum of 5 and 2 still pending
    // the value is 3. A negative count is taken as 0.
    if (m_pendingSavesDialog)
        m_pendingSavesDialog->setValue(m_pendingSavesDialog->maximum() - std::max(pending, 0));
}

void MainWindow::initLongProgressIndication()
{
    ui->progressLabel->setText(tr("Syncing: ") + QStringLiteral("0%"));
    ui->jobPostprocessingWidget->readParams(nullptr);
    auto* context = new QObject(this);
    connect(
        m_imageLoader, &ImageLoader::lowResApplicationCountChanged, context,
        [this, context](int inFlight) {
            const int open = m_fileManager->images().size();
            // With 20 images open and 5 in flight this gives 15 * 100 / 20 = 75. No open image
            // counts as 100, which avoids dividing by zero.
            const int percent = open > 0 ? int(double(open - inFlight) * 100.0 / double(open)) : 100;
            if (percent >= 1 && percent <= 99)
                ui->progressLabel->setText(tr("Syncing: ") + QStringLiteral("%1%").arg(percent));
            else
                ui->progressLabel->setText(QString());
            // Below a tenth the display ends: of 20 images, 1 in flight ends it and 2 do not.
            if (inFlight < open * 0.1) {
                ui->progressLabel->setText(QString());
                context->deleteLater();
            }
        },
        Qt::QueuedConnection);
}

void MainWindow::warnIfPendingSaves()
{
    const int pending = m_pendingSaves;
    if (pending < 1)
        return;
    m_pendingSavesDialog = new QProgressDialog(
        QCoreApplication::applicationName() + QStringLiteral(": ") + tr("Saving images..."), tr("Cancel"), 0, pending,
        this);
    // The user cannot cancel this wait; updateProgressIndicatorSaving moves the value, and at the
    // maximum the dialog closes itself by its default auto close.
    m_pendingSavesDialog->setCancelButton(nullptr);
    m_pendingSavesDialog->setMinimumWidth(400);
    m_pendingSavesDialog->setMinimumHeight(100);
    runModal(m_pendingSavesDialog);
}
