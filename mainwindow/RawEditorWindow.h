#pragma once
// The RAW editor: an application-modal window over editable copies of RAW
// images, one shown at a time, whose RAW development settings are edited,
// copied, pasted and synchronised onto the following images. Open hands
// back original -> copy for every image through closed(); Cancel, Escape
// and the close button hand back an empty map. The window has its own
// open-file list and loader, so the session behind it stays as it was.
// GUI thread.

#include "VxmImage.h"

#include <QFuture>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QMetaObject>
#include <QSharedPointer>

class ImageLoader;
class OpenFileManager;
class Ui_RawEditorWindow;
struct VXMRAWParams;

class RawEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    RawEditorWindow();
    ~RawEditorWindow() override;

    // Makes the copies of images and shows them; current (null: the first)
    // becomes the window's current image.
    void setImages(QList<SharedVxmImage> images);
    void setImages(QList<SharedVxmImage> images, SharedVxmImage current);

    Ui_RawEditorWindow* form() const { return ui; }
    OpenFileManager* fileManager() const { return m_fileManager; }
    ImageLoader* imageLoader() const { return m_loader; }
    // The current copy once it is ready, else null.
    SharedVxmImage currentImage() const { return m_currentImage; }
    // The copy shown on the page.
    SharedVxmImage pageImage() const { return m_pageImage; }
    QMap<SharedVxmImage, SharedVxmImage> editedImages() const { return m_editedImages; }

    void setupShortcuts();
    void updateRawWidget();
    void connectCurrentImage();
    void disconnectCurrentImage();
    void fillHistogram();

signals:
    void closed(QMap<SharedVxmImage, SharedVxmImage> changes);

public slots:
    void setCurrentImage();
    void updateControls(QSharedPointer<VXMRAWParams> params);
    void updateCurrentImageRawSettings();
    void on_actionCopySettings_triggered();
    void on_actionPasteSettings_triggered();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showPage(QList<SharedVxmImage> images);

    Ui_RawEditorWindow* ui;
    OpenFileManager* m_fileManager;
    ImageLoader* m_loader;
    QFuture<void> m_pageFuture;
    SharedVxmImage m_currentImage;
    QList<QMetaObject::Connection> m_currentImageConnections;
    QMap<SharedVxmImage, SharedVxmImage> m_editedImages;
    SharedVxmImage m_pageImage;
    bool m_accepted = false;
    QSharedPointer<VXMRAWParams> m_copiedRawParams;
};
