#pragma once
// Renders thumbnails of one source image under many parameter stacks (one
// per preset or look) on a private engine host object, so the image the
// user edits is never disturbed.
//
// start(path) makes the private copy, loads the source file into it at
// preview size 1200 (an empty path keeps the image copied from the source
// platform) and, once loaded, emits imageLoaded() on the main thread; the
// list its receiver returns is enqueued. One worker per processor renders
// the queue strictly in order on the global thread pool (priority 220) and
// emits setThumbnailAsync once per job from its pool thread, so receivers
// in the GUI thread get the results queued. A job whose correction or
// image fetch fails is delivered as a null image with its uid.
//
// Ownership: always held by the QSharedPointer of makeThumbnailProcessor,
// which deletes it later on its thread. The background tasks hold only
// weak references to it: destroying it does not wait for them; they see
// the reference expire, end without emitting, and the last of them
// releases the private copy.
//
// Threads: start, stop, enqueue and the accessors are called on the GUI
// thread. m_mutex guards the queue, the flags and the start generation;
// the private copy is used only by the tasks once start has returned.

#include <QEnableSharedFromThis>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include "ThumbnailInfo.h"

class QVXMPlatform;

class ThumbnailProcessor : public QObject, public QEnableSharedFromThis<ThumbnailProcessor> {
    Q_OBJECT
public:
    // platform (not owned, may be null) is the model for the private copy:
    // its current image and settings are copied at each start. Without one
    // the copy is a new engine host object from the environment's settings.
    static QSharedPointer<ThumbnailProcessor> makeThumbnailProcessor(QVXMPlatform* platform);

    // No parent; use makeThumbnailProcessor (or a QSharedPointer whose
    // deleter calls deleteLater) to own it.
    explicit ThumbnailProcessor(QVXMPlatform* platform);
    // Stops without waiting (stop(false)).
    ~ThumbnailProcessor() override;

    // Begins rendering for a new source image: empties the queue, clears
    // the stop, replaces the private copy and starts loading path. Results
    // of an earlier start's tasks that are still running carry the earlier
    // path; they render nothing that is enqueued after this call.
    void start(const QString& path);
    // Appends jobs and starts the worker when none runs. Jobs enqueued
    // before the first start wait in the queue, which that start empties.
    void enqueue(const QList<ThumbnailInfo>& jobs);
    // Drops every waiting job and stops taking new ones; the job in hand
    // finishes. With wait true, returns once the load task and the worker
    // of the last start have finished.
    void stop(bool wait);

    QString thumbnailFilePath() const { return m_thumbnailFilePath; }
    // The source image as loaded, uncorrected, at preview size; null until
    // loaded, when loading failed, and in the Photoshop plug-in.
    QImage originalThumbnail() const { return m_originalThumbnail; }

signals:
    // One finished thumbnail, emitted from the worker's thread. filePath is
    // the path of the start the worker belongs to; loadingIndicator is
    // always false.
    void setThumbnailAsync(QVariant uid, QImage thumbnail, QString filePath, bool loadingIndicator);
    // Emitted on the main thread when the source image is ready; a
    // receiver connected directly returns the jobs it wants rendered.
    QList<ThumbnailInfo> imageLoaded();

protected:
    // The private engine platform of one start (no parent; the processor
    // owns it): createCopy(LOWRES_ONLY | LOWRES_PRECALC) of the source
    // platform, or a new platform with those modes. May return an object
    // without an engine host; tests put a double here.
    virtual QVXMPlatform* makePlatformCopy() const;

private:
    QFuture<int> loadThumbnail();
    // Called with m_mutex held.
    QFuture<void> applyCorrectionsThumbnails();
    // The continuation of the load task of start number generation.
    void imageReady(const QSharedPointer<QVXMPlatform>& copy, quint64 generation, int status);
    static void renderJobs(const QWeakPointer<ThumbnailProcessor>& processor,
        const QSharedPointer<QVXMPlatform>& copy, const QString& filePath, quint64 generation);

    QString m_thumbnailFilePath;
    QVXMPlatform* m_platform = nullptr;
    QSharedPointer<QVXMPlatform> m_platformCopy;
    QFuture<int> m_loadFuture;
    QFuture<void> m_correctionsFuture;
    QImage m_originalThumbnail;

    QMutex m_mutex;
    QQueue<ThumbnailInfo> m_queue;
    bool m_stopped = false;
    bool m_running = false;
    // Counts the starts; tasks of an earlier start leave the queue alone.
    quint64 m_generation = 0;
};
