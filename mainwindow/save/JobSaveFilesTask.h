#pragma once
// The batch save task of a JobConfiguration: outputs into a folder, a
// subfolder beside the originals or over the originals, the source layout
// kept or flattened, originals backed up before and deleted after a
// successful save as the job says.
//
// Safety rules beyond the configuration:
// - a source outside sourceDir is placed by its file name directly in its
//   folder, never above it;
// - two images of one job never get the same output: a later one takes
//   the next free "%1/%2_%3.%4" name (outputs of earlier jobs are
//   replaced);
// - an original is deleted only when its output exists, is not the
//   original itself and, where the job backs originals up, this job's
//   backup copy of it was made.

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include "JobConfiguration.h"
#include "SaveFilesTask.h"

class JobSaveFilesTask : public SaveFilesTask {
    Q_OBJECT
public:
    // The only way tasks are made: owned by the returned pointer, whose
    // deleter calls deleteLater. rememberLastFolder: the folder of the
    // job's last image is stored as the last save folder.
    static QSharedPointer<JobSaveFilesTask> create(QList<SharedVxmImage> images, JobConfiguration configuration,
        bool rememberLastFolder, QThreadPool* globalPool = QThreadPool::globalInstance(),
        int idealThreadCount = processorCount());

    JobSaveFilesTask(QList<SharedVxmImage> images, JobConfiguration configuration, bool rememberLastFolder,
        QThreadPool* globalPool = QThreadPool::globalInstance(), int idealThreadCount = processorCount());

    // Makes the output folder and backs the original up, on every call.
    QString getDestinationPath(SharedVxmImage image, int index) const override;
    QSharedPointer<VXMRAWParams> getRawParams(SharedVxmImage image) const override;
    VXMSaveSettings getVxmSaveSettings() const override;
    VXMImageTransfer* getWatermark() override { return nullptr; }

    // Whether a job of this configuration writes its outputs anywhere
    // (destination modes 0, 1 and 2).
    static bool hasDestination(const JobConfiguration& configuration);
    static void createDestinationDir(const QString& path);
    // True when a copy was made, or none was asked for.
    static bool backupOriginalFile(const JobConfiguration& configuration, const QString& sourcePath);
    // backupMade: this job's backup copy of fromPath exists (only read
    // when the job backs originals up).
    static void deleteOriginalFile(const JobConfiguration& configuration, int status, const QString& fromPath,
        const QString& toPath, bool backupMade);
    // True when a copy was made, at `to` or at the next free numbered name.
    static bool copyFileCreateDirectoriesIfNeeded(QString from, QString to);

    // The path relative to the configuration's sourceDir, or the bare file
    // name for a source outside it.
    static QString relativeToSource(const JobConfiguration& configuration, const QString& sourcePath);
    // The file the engine writes for an output path (it writes ".jpg" for
    // any extension but jpg, jpeg, tif, tiff and png).
    static QString writtenFilePath(const QString& destination);

private:
    QString claimOutput(const QString& path, int index) const;

    JobConfiguration m_configuration;
    // Outputs claimed by this job's images, by the written file's canonical
    // form, and the sources whose backup copy was made.
    mutable QMutex m_claimMutex;
    mutable QHash<QString, int> m_claimedOutputs;
    mutable QHash<int, QString> m_outputOfIndex;
    mutable QSet<QString> m_backedUp;
};
