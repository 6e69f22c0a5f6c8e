// The editing window's hand-offs to other programs: revealing a file in the
// desktop's file manager and editing an image in the external editor.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "AsyncFuture.h"
#include "CropWidget.h"
#include "ExternalEditorWatcher.h"
#include "ImageLoader.h"
#include "OpenFileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QtDebug>

namespace {

// Revealing a file first asks a file manager on the session bus and falls back to opening the
// folder. For external editing, m_editorWatchers holds a watcher for each edit started; its signal
// leads to a reload of the image, and watchers whose image is no longer open are dropped along the
// way.
const char kFileManagerService[] = "org.freedesktop.FileManager1";
const char kFileManagerPath[] = "/org/freedesktop/FileManager1";
const int kRevealTimeoutMs = 3000;

} // namespace

void MainWindow::openByImagePath(int row)
{
    const QString path = filePath(row);
    if (!path.isEmpty())
        revealFile(path);
}

void MainWindow::revealFile(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a file that does not exist; the absolute path then still
    // leads to its folder.
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    // The path travels only as a URI: no process, no shell.
    const QUrl file = QUrl::fromLocalFile(canonical);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QLatin1String(kFileManagerService)).value()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kFileManagerService),
            QLatin1String(kFileManagerPath), QLatin1String(kFileManagerService), QStringLiteral("ShowItems"));
        call << QStringList { QString::fromUtf8(file.toEncoded()) } << QString();
        // The calling thread waits here, for 3 seconds at most. An error or a timeout gives a
        // reply of another type, and control goes on to open the folder.
        const QDBusMessage reply = bus.call(call, QDBus::Block, kRevealTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
        qWarning() << "The file manager did not show" << canonical << reply.errorMessage();
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(canonical).absolutePath()));
}

void MainWindow::editExternally(SharedVxmImage image)
{
    if (!image)
        return;
    dropClosedEditorWatchers();
    // This line runs at each edit; UniqueConnection keeps imagesClosed from calling the cleanup
    // once per edit started.
    connect(m_fileManager, &OpenFileManager::imagesClosed, this, &MainWindow::dropClosedEditorWatchers,
        Qt::UniqueConnection);
    auto* watcher = new ExternalEditorWatcher(this);
    m_editorWatchers << watcher;
    connect(watcher, &ExternalEditorWatcher::imageUpdatedExternally, this, &MainWindow::onImageUpdatedExternally);
    watcher->startEditing(image);
}

void MainWindow::onImageUpdatedExternally(SharedVxmImage image)
{
    dropClosedEditorWatchers();
    if (!image || !m_fileManager->images().contains(image))
        return;
    AsyncFuture::observe(m_imageLoader->reload(image)).subscribe(this, [this, image] {
        // The reload ends later, when another image may be current, so the crop panel is refreshed
        // only if the paths still agree.
        if (m_currentImage && m_currentImage->filePath() == image->filePath())
            ui->cropWidget->imageChanged(m_currentImage);
    });
}

void MainWindow::dropClosedEditorWatchers()
{
    const QList<SharedVxmImage> open = m_fileManager->images();
    for (auto it = m_editorWatchers.begin(); it != m_editorWatchers.end();) {
        ExternalEditorWatcher* watcher = *it;
        if (open.contains(watcher->image())) {
            ++it;
            continue;
        }
        // Deleted at once: a later change of the file announces nothing.
        disconnect(watcher, nullptr, this, nullptr);
        // Deletion is deferred because this can run inside a signal of the same watcher, by way of
        // onImageUpdatedExternally.
        watcher->deleteLater();
        it = m_editorWatchers.erase(it);
    }
}
