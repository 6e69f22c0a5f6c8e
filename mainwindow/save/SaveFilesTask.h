#pragma once
// Writes a list of images to files with their current correction, each
// from the picture its document read (VxmImage::sourcePath) through a
// fresh engine host object, on a thread
// pool of its own. The pool is fed in batches of half the global pool's
// size while the global pool is busy, so that display work keeps its
// threads; once the global pool has been idle at two successive decisions
// everything left is queued at once.
//
// Where an image goes, its RAW parameters, the save settings and the
// watermark come from the four virtual operations of a subclass.
//
// Ownership and threads: a task is owned by a QSharedPointer whose deleter
// calls deleteLater, with its shared-from-this link set (see
// JobSaveFilesTask::create). start, the batch decisions, getDestinationPath
// and every change of a document or of the preset catalogue run on the
// task's thread; pool threads run the engine work and hold only weak
// references. fileProcessed and presetGenerated come from pool threads,
// saveStarted and saveFinished from the task's thread. A task whose last
// reference goes while steps run emits nothing more; its destructor waits
// for the running steps.

#include <QAtomicInt>
#include <QEnableSharedFromThis>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QWeakPointer>

#include "VXMRecords.h"
#include "VxmImage.h"

class Preset;

class SaveFilesTask : public QObject, public QEnableSharedFromThis<SaveFilesTask> {
    Q_OBJECT
public:
    // globalPool is the pool whose activity the batches follow;
    // idealThreadCount sizes the task's own pool.
    SaveFilesTask(QList<SharedVxmImage> images, bool rememberLastFolder,
        QThreadPool* globalPool = QThreadPool::globalInstance(), int idealThreadCount = processorCount());

    // The processors this process may run on: its CPU affinity, which can
    // allow fewer than the machine has (QThread::idealThreadCount counts
    // them all).
    static int processorCount();
    ~SaveFilesTask() override;

    // Output path of the image with the job index; empty: not saved (a
    // failure without fileProcessed). May have side effects.
    virtual QString getDestinationPath(SharedVxmImage image, int index) const = 0;
    virtual QSharedPointer<VXMRAWParams> getRawParams(SharedVxmImage image) const = 0;
    virtual VXMSaveSettings getVxmSaveSettings() const = 0;
    // Blended into each output; null for none.
    virtual VXMImageTransfer* getWatermark() = 0;

    // Call before start.
    void setPriority(int priority) { m_priority = priority; }
    // Makes the pool and the batches and starts the first batch; nothing
    // at all for an empty list.
    void start();
    // Steps not yet started end without a signal; batches are still
    // started and saveFinished still comes.
    void stop();

    // Whether a file can be written at path (a temporary file beside it is
    // made and removed).
    static bool checkFolderPermissions(const QString& path);
    // False when the task is gone or stopped; else fills the outputs.
    static bool readTaskParams(QWeakPointer<SaveFilesTask> task, VXMImageTransfer*& watermark,
        VXMSaveSettings& settings);
    static bool isStopped(const QWeakPointer<SaveFilesTask>& task);

    // The files not saved because they changed on disk since the window
    // read them (or wrote them), each with the reason; also reported by
    // fileProcessed with a failure.
    QList<QPair<QString, QString>> failures() const;

    // Threads of the task's own pool (0 before start).
    int poolThreadCount() const;
    // Sizes of the batches started so far, a merged remainder as one.
    QList<int> startedBatchSizes() const { return m_startedBatchSizes; }

signals:
    void saveStarted(int filesCount);
    void fileProcessed(int status, QString fromPath, QString toPath);
    void presetGenerated(QSharedPointer<Preset> preset, bool cropOn);
    void saveFinished(QList<SharedVxmImage> savedImages, QList<QString> savedPaths, int failedCount);

protected:
    void startNextBatch(bool rampUpDone);
    // The images in job order: the job index of images().at(i) is i.
    const QList<SharedVxmImage>& images() const { return m_images; }

private:
    struct Step;
    static void runStep(QWeakPointer<SaveFilesTask> weak, QSharedPointer<Step> step);
    // The document and catalogue part of the detection phase, on the
    // task's thread; the new destination, or empty.
    QString applyCategoryPreset(const Step& step, const VXMAIDetection& detection);
    void afterBatch();
    void refuse(const QString& file, const QString& destination, const QString& reason);

    QMutex m_mutex;
    mutable QMutex m_failuresMutex;
    QList<QPair<QString, QString>> m_failures;
    QList<SharedVxmImage> m_images;
    bool m_rememberLastFolder;
    QAtomicInt m_failedCount { 0 };
    QAtomicInt m_stopped { 0 };
    int m_priority = 0;
    QList<QList<SharedVxmImage>> m_batches;
    int m_nextBatch = 0;
    int m_imageIndex = -1;
    int m_filesCount = 0;
    int m_globalActivity = 0;
    bool m_fewCores;
    QThreadPool* m_pool = nullptr;
    QList<SharedVxmImage> m_savedImages;
    QList<QString> m_savedPaths;

    QThreadPool* m_globalPool;
    int m_idealThreadCount;
    QList<int> m_startedBatchSizes;
};
