#include "LRMainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <QtDebug>
#include <cstring>
#include <memory>

#include "CropSettings.h"
#include "Environment.h"
#include "FileListMessageBox.h"
#include "FileUtils.h"
#include "ImageReadProblem.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "Preset.h"
#include "PresetManager.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "VXMRecords.h"

namespace {

bool keepsExtension(const QString& path)
{
    static const QStringList kept = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("png") };
    return kept.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

LRMainWindow::LRMainWindow(QVXMPlatform* platform, QVXMParams* params, MainWindowOptions* options, QWidget* parent)
    : MainWindow(platform, params, options, parent)
{
    connect(this, &MainWindow::applyActivated, this, &LRMainWindow::slotApplyActivated);
    connect(this, &MainWindow::customSaveActivated, this, &LRMainWindow::slotApplyActivated);
    connect(this, &MainWindow::cancelActivated, this, &LRMainWindow::slotCancelActivated);
    // The menu keys of a session reach Save, Save As and Save All, which
    // only ask: here they correct in place and the window stays.
    connect(this, &MainWindow::requestSaveFiles, this, &LRMainWindow::downloadByIndex);
    connect(this, &MainWindow::customSaveAllActivated, this,
        [this] { downloadByIndex(fileManager()->images(), false); });
    m_jpegQuality = options ? options->saveQuality : 0.93f;
}

QString LRMainWindow::inPlaceDestination(const QString& source)
{
    if (keepsExtension(source))
        return source;
    const QFileInfo info(source);
    const QString folder = info.absolutePath();
    const QString name = info.completeBaseName();
    // A link that names nothing takes the name too.
    const auto taken = [](const QString& path) {
        const QFileInfo entry(path);
        return entry.exists() || entry.isSymLink();
    };
    QString destination = QStringLiteral("%1/%2.%3").arg(folder, name, QStringLiteral("jpg"));
    for (int n = 1; taken(destination); ++n)
        destination = QStringLiteral("%1/%2_%3.%4").arg(folder, name).arg(n).arg(QStringLiteral("jpg"));
    return destination;
}

void LRMainWindow::openFile(QString& fileName)
{
    addFiles(QStringList { fileName }, true);
}

void LRMainWindow::openFiles(const QStringList& fileNames)
{
    addFiles(fileNames, fileManager()->images().isEmpty());
}

void LRMainWindow::rememberCurrentPreset()
{
    // A photograph that could not be read has no preset of its own to keep.
    const SharedVxmImage current = currentImage();
    const QSharedPointer<Preset> preset = currentImageEditable() ? current->preset() : QSharedPointer<Preset>();
    if (!preset)
        return;
    QSaveFile file(Environment::getLastPresetFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    preset->toXml(writer, false);
    writer.writeEndDocument();
    if (!file.commit())
        qWarning() << "Could not write the last-used preset" << file.fileName();
}

int LRMainWindow::correctImageInPlace(const SharedVxmImage& image, QString* destination, QString* writeFailure)
{
    const QString path = image->filePath();
    *destination = path;
    const QSharedPointer<Preset> preset = image->preset();
    if (path.isEmpty() || !preset)
        return -1;

    // The file this window wrote beside it last time, while still as
    // written; else a free name is taken anew on each call.
    const QString besideBefore = image->ownOutputBeside();
    *destination = besideBefore.isEmpty() ? inPlaceDestination(path) : besideBefore;
    // A file replaced or rewritten since it was read holds another picture
    // than the one these settings were made for.
    *writeFailure = image->prepareWrite(*destination);
    if (!writeFailure->isEmpty())
        return -1;
    // The picture as the window read it: after its own write over the
    // file, the copy kept of it.
    const QString source = image->sourcePath();

    VXMSaveSettings save;
    std::memset(&save, 0, sizeof(save));
    save.JPEGQuality = m_jpegQuality;
    save.iColorSpace = 3;
    VXMCropSettings crop = image->cropSettings().toVXMSettings();
    const QList<VXM_FACE> faces = image->sfbFaces();

    if (image->needsCategoryPreset()) {
        QVXMPlatform detection(QVXMPlatform::NO_PRECALC);
        const QSharedPointer<VXMRAWParams> raw = image->rawParams();
        const int loaded = detection.loadImageFromFile(QDir::toNativeSeparators(source), nullptr, 2400, nullptr,
            Environment::rawLibHandle(), raw.data(), faces);
        if (loaded == 0 && image->presetManager()) {
            const VXMAIDetection found = detection.detectClass();
            if (const QSharedPointer<Preset> category = image->presetManager()->presetForCategory(found.sceneClass))
                preset->copyValues(category);
        }
    }

    QVXMPlatform writer;
    const auto written = std::make_shared<FileUtils::Content>();
    writer.setReplaceCheck(image->writeCheck(*destination, written));
    const int result = writer.processImageFromPath(source, *destination, preset->paramsStack(), true,
        &save, &crop, false, QStringLiteral("Lumvane Photo"), nullptr, 0, 0, nullptr, nullptr, faces, nullptr);
    *writeFailure = writer.writeFailure();
    if (result == 0) {
        // What a later save checks the file against.
        image->rememberWrite(*destination, *written);
        appTxtEventTriggeredImageSaved(preset, false);
    }
    return result;
}

LRMainWindow::Failures LRMainWindow::correctInPlace(const QList<SharedVxmImage>& images)
{
    QProgressDialog progress(tr("Processing files..."), tr("Cancel"), 0, images.size(), this);
    progress.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint);
    progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    Failures failures;
    int done = 0;
    for (int k = 0; k < images.size(); ++k) {
        progress.setValue(k);
        const SharedVxmImage& image = images.at(k);
        // A file the editor could not read has nothing to write.
        if (image->isUnreadable()) {
            failures.unreadable << qMakePair(image->filePath(), image->loadError());
            continue;
        }
        QString destination, writeFailure;
        if (correctImageInPlace(image, &destination, &writeFailure) == 0) {
            ++done;
        } else {
            // Changed before or while it was written: the file is named, as
            // the other program left it. Else, not opened in a view yet:
            // tell a source that cannot be read from a result that could
            // not be written.
            const QString changed = image->fileChangedSinceRead();
            const QString reason = changed.isEmpty() ? ImageReadProblem::describe(image->filePath()) : QString();
            if (!changed.isEmpty())
                failures.unwritten << qMakePair(image->filePath(), changed);
            else if (!reason.isEmpty())
                failures.unreadable << qMakePair(image->filePath(), reason);
            else
                failures.unwritten << qMakePair(destination, writeFailure);
        }
        qDebug() << "processed" << done << failures.unreadable.size() + failures.unwritten.size();
    }
    progress.setValue(images.size());
    return failures;
}

QPair<QString, QString> LRMainWindow::failureMessage(const Failures& failures)
{
    QStringList unreadable;
    for (const auto& entry : failures.unreadable)
        unreadable << tr("%1: %2").arg(QDir::toNativeSeparators(entry.first), entry.second);
    QStringList unwritten;
    for (const auto& entry : failures.unwritten)
        unwritten << (entry.second.isEmpty() ? QDir::toNativeSeparators(entry.first)
                                             : tr("%1: %2").arg(QDir::toNativeSeparators(entry.first), entry.second));

    if (unwritten.isEmpty())
        return { tr("These files could not be read, so nothing was written for them:"),
            unreadable.join(QLatin1Char('\n')) };
    if (unreadable.isEmpty())
        return { tr("These files could not be written:"), unwritten.join(QLatin1Char('\n')) };
    return { tr("Some files were not saved."),
        tr("These files could not be read, so nothing was written for them:") + QLatin1Char('\n')
            + unreadable.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + tr("These files could not be written:")
            + QLatin1Char('\n') + unwritten.join(QLatin1Char('\n')) };
}

void LRMainWindow::reportFailedFiles(const Failures& failures)
{
    if (failures.isEmpty())
        return;
    const QPair<QString, QString> message = failureMessage(failures);
    // However many files there are, the list scrolls and the box stays on
    // the screen with its button.
    FileListMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), message.first, message.second,
        QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("largeMessageBox"));
    box.setStyleSheet(QStringLiteral("QPushButton:hover {background-color: #515153;} QPushButton{border-color: "
                                     "#E6932E; background-color: transparent; color:#E6932E;}"));
    runModal(&box);
}

void LRMainWindow::slotApplyActivated()
{
    const QList<SharedVxmImage> images = fileManager()->images();
    if (images.isEmpty()) {
        QCoreApplication::quit();
        return;
    }
    rememberCurrentPreset();
    reportFailedFiles(correctInPlace(images));
    QCoreApplication::quit();
}

void LRMainWindow::downloadByIndex(QList<SharedVxmImage> images, bool forceDialog)
{
    Q_UNUSED(forceDialog);
    images.removeAll(SharedVxmImage());
    if (images.isEmpty())
        return;
    rememberCurrentPreset();
    reportFailedFiles(correctInPlace(images));
}

void LRMainWindow::slotCancelActivated()
{
    QCoreApplication::quit();
}

void LRMainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
}
