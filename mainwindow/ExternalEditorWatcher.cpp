#include "ExternalEditorWatcher.h"

#include "Environment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtDebug>

ExternalEditorWatcher::ExternalEditorWatcher(QObject* parent)
    : QObject(parent)
{
}

ExternalEditorWatcher::~ExternalEditorWatcher() = default;

bool ExternalEditorWatcher::startEditing(SharedVxmImage image)
{
    if (!image)
        return false;
    m_image = image;
    const QString path = QFileInfo(image->filePath()).absoluteFilePath();
    m_watcher.addPath(path);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& changed) {
        // Editors that save by replacing the file drop it from the watch.
        if (!m_watcher.files().contains(changed) && QFileInfo::exists(changed))
            m_watcher.addPath(changed);
        emit imageUpdatedExternally(m_image);
    });

    const QString program = Environment::getPhotoshopPath();
    if (program.isEmpty()) {
        qWarning() << "No external editor set; not editing" << path;
        return false;
    }
    // The path is absolute, so the editor never reads it as an option.
    if (!QProcess::startDetached(program, { QDir::toNativeSeparators(path) })) {
        qWarning() << "Could not start the external editor" << program;
        return false;
    }
    return true;
}
