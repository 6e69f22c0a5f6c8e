#pragma once
// Hands an image's file to the external editor (the program the setting
// "PhotoshopPath" names) and announces the image each time the file
// changes on disk. One watcher per hand-off; deleting it ends the watch,
// not the editor. GUI thread.

#include "VxmImage.h"

#include <QFileSystemWatcher>
#include <QObject>

class ExternalEditorWatcher : public QObject {
    Q_OBJECT
public:
    explicit ExternalEditorWatcher(QObject* parent = nullptr);
    ~ExternalEditorWatcher() override;

    // Watches the image's file and starts the editor on its absolute path,
    // given as the only argument. False (with a log line) when no editor is
    // set or it could not be started; the file is watched either way.
    bool startEditing(SharedVxmImage image);
    SharedVxmImage image() const { return m_image; }

signals:
    void imageUpdatedExternally(SharedVxmImage image);

private:
    QFileSystemWatcher m_watcher;
    SharedVxmImage m_image;
};
