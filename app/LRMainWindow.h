#pragma once
// The editing window of the external-editor edition: the main window whose
// Apply corrects every open file in place and quits, whose Cancel quits
// without writing, and which takes files that arrive later from another
// instance or from the desktop.

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "MainWindow.h"
#include "VxmImage.h"

class Preset;
class QCloseEvent;
class QVXMParams;
class QVXMPlatform;
struct MainWindowOptions;

class LRMainWindow : public MainWindow {
    Q_OBJECT
public:
    LRMainWindow(QVXMPlatform* platform, QVXMParams* params, MainWindowOptions* options, QWidget* parent = nullptr);

    float jpegQuality() const { return m_jpegQuality; }

    // Where an in-place write of source lands: the source itself for the
    // kept extensions (jpg, jpeg, tif, tiff, png, any case), else
    // "<name>.jpg" beside it, or the next free "<name>_<n>.jpg" when that
    // name belongs to another file.
    static QString inPlaceDestination(const QString& source);

public slots:
    void openFile(QString& fileName);
    void openFiles(const QStringList& fileNames);
    // Corrects every open file in place, says which ones failed, quits.
    void slotApplyActivated();
    // Corrects the images of the list in place and stays open; an empty
    // list does nothing. forceDialog is not used.
    void downloadByIndex(QList<SharedVxmImage> images, bool forceDialog);
    void slotCancelActivated();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Writes the current image's preset into the last-used preset file.
    void rememberCurrentPreset();
public:
    // What an in-place run left unsaved: files that could not be read (the
    // path and the reason), and files that were read but not written (the
    // file that was to be written, and, where the write itself failed, the
    // reason).
    struct Failures {
        QList<QPair<QString, QString>> unreadable;
        QList<QPair<QString, QString>> unwritten;
        bool isEmpty() const { return unreadable.isEmpty() && unwritten.isEmpty(); }
    };
    // The message about a run's failures: its text and its informative text.
    static QPair<QString, QString> failureMessage(const Failures& failures);

private:
    // Corrects images in place behind one progress dialog. An image whose
    // file could not be read is not written at all.
    Failures correctInPlace(const QList<SharedVxmImage>& images);
    // 0 when written, else the engine's code; destination receives the
    // file written or tried (see inPlaceDestination), writeFailure why it
    // was not written when writing it failed.
    int correctImageInPlace(const SharedVxmImage& image, QString* destination, QString* writeFailure);
    void reportFailedFiles(const Failures& failures);

    float m_jpegQuality = 0.93f;
};
