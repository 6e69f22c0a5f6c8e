#pragma once
// Hands an image's file to the external editor and reports when the file
// changed. So far it only keeps the image it was given. GUI thread.

#include "VxmImage.h"

#include <QObject>

class ExternalEditorWatcher : public QObject {
    Q_OBJECT
public:
    explicit ExternalEditorWatcher(QObject* parent = nullptr);
    ~ExternalEditorWatcher() override;

    void startEditing(SharedVxmImage image);
    SharedVxmImage image() const { return m_image; }

signals:
    void imageUpdatedExternally(SharedVxmImage image);

private:
    SharedVxmImage m_image;
};
