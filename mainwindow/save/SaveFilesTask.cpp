/*
 * Saves a list of images in batches: start splits the list, startNextBatch checks each image on
 * the task's thread and queues a Step for the ones it accepts, runStep does the engine work on
 * m_pool, and afterBatch moves on to the next batch. A step carries copies of the settings and
 * weak references, so it must look up the task and the document again each time it needs them.
 * m_mutex covers detection and the saved lists, m_failuresMutex the refusals, and the failure
 * count and stop flag are atomic. When no batch is left, saveFinished reports the totals.
 */
#include "SaveFilesTask.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <sched.h>

#include "AsyncFuture.h"
#include "CropSettings.h"
#include "Environment.h"
#include "Executor.h"
#include "FileUtils.h"
#include "HeadCropSettings.h"
#include "Preset.h"
#include "PresetManager.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "SourceFile.h"

namespace {

const char* const kVersionText = "1.4.1.500";

void registerTypes()
{
    // Queued connections can only carry registered types, and fileProcessed and presetGenerated
    // cross from pool threads. The static makes this run once, however many tasks are built.
    static const bool done = [] {
        qRegisterMetaType<SharedVxmImage>();
        qRegisterMetaType<QList<SharedVxmImage>>();
        qRegisterMetaType<QList<QString>>();
        qRegisterMetaType<QSharedPointer<Preset>>();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

// What a per-image step needs, gathered on the task's thread when its batch
// is queued. The document is held weakly: the task keeps it alive, and a
// pool thread must never drop its last reference.
struct SaveFilesTask::Step {
    QWeakPointer<VxmImage> image;
    // Position in the job's image list, handed back to getDestinationPath when the destination is
    // asked again.
    int index = -1;
    // The path reported in signals and refusals; the engine reads readFrom instead.
    QString source;
    // Where the picture is read from (see VxmImage::sourcePath).
    QString readFrom;
    QString destination;
    // Asked as the output takes its name; the bytes written land in written.
    QVXMPlatform::ReplaceCheck check;
    std::shared_ptr<FileUtils::Content> written;
    bool isLast = false;
    // A copy: the engine may write back into the record, and the
    // document's own record is shared with the display work.
    QSharedPointer<VXMRAWParams> raw;
    CropSettings crop;
    // The step's own preset: a category preset and the detection results are written into it, not
    // into the document's.
    QSharedPointer<Preset> jobPreset;
    QList<VXM_FACE> faces;
    // Any one of the next three flags is enough to make runStep load the picture for detection.
    bool needsCategoryPreset = false;
    bool autoSkintone = false;
    bool autoAiColor = false;
    bool hasCatalogue = false;
};

SaveFilesTask::SaveFilesTask(QList<SharedVxmImage> images, bool rememberLastFolder, QThreadPool* globalPool,
    int idealThreadCount)
    : m_images(std::move(images))
    , m_rememberLastFolder(rememberLastFolder)
    , m_fewCores(idealThreadCount < 5)
    , m_globalPool(globalPool ? globalPool : QThreadPool::globalInstance())
    , m_idealThreadCount(idealThreadCount)
{
    registerTypes();
}

SaveFilesTask::~SaveFilesTask()
{
    // Set before the wait, so that a step which looks at the flag from now on ends early.
    m_stopped.storeRelease(1);
    // Running steps hold no reference to the task; wait for them before
    // the members go.
    if (m_pool) {
        // Drops the steps still queued, so the wait covers only those already running.
        m_pool->clear();
        m_pool->waitForDone();
        // Deleted here and not left to the QObject parent, whose child cleanup runs after the
        // members of this class are destroyed.
        delete m_pool;
        m_pool = nullptr;
    }
}

// Takes the smaller of the affinity count and Qt's count: a process bound to 2 of 8 processors
// gets 2. If the affinity can't be read, Qt's count stands alone.
int SaveFilesTask::processorCount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return std::min(CPU_COUNT(&set), QThread::idealThreadCount());
    return QThread::idealThreadCount();
}

int SaveFilesTask::poolThreadCount() const
{
    return m_pool ? m_pool->maxThreadCount() : 0;
}

// Only sets a flag that steps read at certain points; an engine write already under way runs to
// its end.
void SaveFilesTask::stop()
{
    m_stopped.storeRelease(1);
}

void SaveFilesTask::start()
{
    const int n = m_images.size();
    m_filesCount = n;
    if (n == 0)
        return;
    m_pool = new QThreadPool(this);
    // With few cores the pool takes them all (4 gives 4), otherwise half (8 gives 4, 5 gives 2),
    // and never less than one thread.
    m_pool->setMaxThreadCount(std::max(1, m_fewCores ? m_idealThreadCount : m_idealThreadCount / 2));
    emit saveStarted(n);

    // First of two activity samples, reduced to 0 or 1; the second is added after the split, so
    // the sum is 0 only if the global pool was idle both times.
    m_globalActivity = m_globalPool->activeThreadCount() > 0 ? 1 : 0;
    m_imageIndex = -1;
    const int b = m_globalPool->maxThreadCount() / 2;
    m_batches.clear();
    // A global pool of one thread gives b = 0, which would divide by zero in the last branch;
    // everything goes into one batch instead.
    if (b <= 0) {
        m_batches.append(m_images);
    } else if (!m_fewCores && n >= 7 && 10 * b < n) {
        // Long lists: ten batches of b, then the whole rest as one. With b = 4 and 50 images that
        // is ten batches of 4 and one of 10.
        for (int k = 0; k < 10; ++k)
            m_batches.append(m_images.mid(k * b, b));
        m_batches.append(m_images.mid(10 * b));
    } else if (!m_fewCores && n < 7) {
        m_batches.append(m_images);
    } else {
        // n - 1 keeps the last batch from being empty: with b = 4, 8 images give 4 and 4, and 9
        // give 4, 4 and 1.
        const int full = (n - 1) / b;
        for (int k = 0; k < full; ++k)
            m_batches.append(m_images.mid(k * b, b));
        m_batches.append(m_images.mid(full * b));
    }
    m_globalActivity += m_globalPool->activeThreadCount();
    startNextBatch(!m_fewCores && m_globalActivity == 0);
}

void SaveFilesTask::startNextBatch(bool rampUpDone)
{
    // The end of the chain, reached also by a stopped task, since stop leaves the batches running
    // through.
    if (m_nextBatch >= m_batches.size()) {
        emit saveFinished(m_savedImages, m_savedPaths, m_failedCount.loadAcquire());
        return;
    }
    QList<SharedVxmImage> batch = m_batches.at(m_nextBatch++);
    if (rampUpDone) {
        qDebug() << "threads rampUpDone";
        // Joins all remaining batches to this one, so the next call finds none left and finishes
        // the job.
        while (m_nextBatch < m_batches.size())
            batch.append(m_batches.at(m_nextBatch++));
    }
    m_startedBatchSizes.append(batch.size());

    // Needs a task that is already owned by a QSharedPointer, so start can't be called from a
    // constructor.
    const QWeakPointer<SaveFilesTask> weak = sharedFromThis().toWeakRef();
    QList<QFuture<void>> futures;
    for (const SharedVxmImage& image : batch) {
        // Counted before any check can skip the image, so the index stays equal to the position in
        // the list even after refusals.
        const int i = ++m_imageIndex;
        // Its settings were made for the picture read, not for another file
        // put in its place since.
        QString changed = image->fileChangedSinceRead();
        // A pipe or device at the name is never opened, not even for a backup.
        std::string refused;
        if (changed.isEmpty() && !SourceFile::check(QFile::encodeName(image->filePath()).toStdString(), &refused)
            && refused == SourceFile::kNotRegular)
            changed = QCoreApplication::translate("SaveFilesTask", "not a regular file");
        // Not asked for a refused image, because the call can have side effects such as making a
        // backup copy.
        const QString destination = changed.isEmpty() ? getDestinationPath(image, i) : QString();
        // Written over: the bytes read are kept for later saves first.
        if (changed.isEmpty() && image->isItsFile(destination))
            changed = image->prepareWrite(destination);
        if (!changed.isEmpty()) {
            refuse(image->filePath(), destination, changed);
            continue;
        }
        if (destination.isEmpty()) {
            m_failedCount.fetchAndAddOrdered(1);
            continue;
        }
        auto step = QSharedPointer<Step>::create();
        step->image = image.toWeakRef();
        step->index = i;
        step->source = image->filePath();
        step->readFrom = image->sourcePath();
        step->destination = destination;
        // Shared between the write check, which gets it here, and runStep, which passes the
        // content to the document after a successful save.
        step->written = std::make_shared<FileUtils::Content>();
        step->check = image->writeCheck(destination, step->written);
        step->isLast = i == m_filesCount - 1;
        if (const QSharedPointer<VXMRAWParams> raw = getRawParams(image))
            step->raw = QSharedPointer<VXMRAWParams>::create(*raw);
        step->crop = image->cropSettings();
        // Starts from default values when the document has no preset of its own.
        step->jobPreset = QSharedPointer<Preset>::create();
        if (const QSharedPointer<Preset> own = image->preset())
            step->jobPreset->copyValues(own);
        step->faces = image->sfbFaces();
        step->needsCategoryPreset = image->needsCategoryPreset();
        const VXMParams* layer0 = step->jobPreset->params(0);
        // Read now to decide whether detection is needed; a category preset may change the layer
        // later, so runStep reads the colour flags again.
        step->autoSkintone = layer0->bGroupSkintone && layer0->bSkintone && layer0->bSkintoneAuto;
        step->autoAiColor = layer0->dp2_bEnable && layer0->dp2_bAuto;
        step->hasCatalogue = image->presetManager() != nullptr;
        futures.append(Executor::run(m_pool, m_priority, [weak, step] { runStep(weak, step); }));
    }
    // Every image of the batch was refused or had no destination, so there is nothing to wait for
    // and the next batch starts directly.
    if (futures.isEmpty()) {
        afterBatch();
        return;
    }
    // Both outcomes lead to afterBatch: a cancelled or failed future must not break the chain, or
    // saveFinished would never come.
    AsyncFuture::allSettled(futures, this).subscribe(this, [this] { afterBatch(); }, [this] { afterBatch(); });
}

// Called on the task's thread before queuing and on pool threads after a failed write. The lock is
// released before the signal, so a directly connected slot may call failures without a deadlock.
void SaveFilesTask::refuse(const QString& file, const QString& destination, const QString& reason)
{
    qWarning().noquote() << QStringLiteral("not saved: %1: %2").arg(file, reason);
    {
        QMutexLocker lock(&m_failuresMutex);
        m_failures.append(qMakePair(file, reason));
    }
    m_failedCount.fetchAndAddOrdered(1);
    emit fileProcessed(-1, file, destination);
}

QList<QPair<QString, QString>> SaveFilesTask::failures() const
{
    QMutexLocker lock(&m_failuresMutex);
    return m_failures;
}

void SaveFilesTask::afterBatch()
{
    qDebug() << "threads AFTER batch" << m_globalPool->activeThreadCount();
    const int current = m_globalPool->activeThreadCount();
    // Adds the sample of the previous decision to the current one. With samples 2, 0, 0 the second
    // decision still starts a normal batch and the third merges the rest.
    const bool rampUpDone = !m_fewCores && m_globalActivity + current == 0;
    m_globalActivity = current;
    startNextBatch(rampUpDone);
}

// A missing folder counts as unwritable. The probe takes its name from path plus a random suffix,
// so an existing file at path is left alone, and it is removed when the function returns.
bool SaveFilesTask::checkFolderPermissions(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isWritable()) {
        qDebug() << "Failed to save to unwritable folder" << folder;
        return false;
    }
    QTemporaryFile probe(path);
    if (!probe.open()) {
        qDebug() << "Failed to save to unwritable" << folder;
        return false;
    }
    qDebug() << "OPENED" << probe.fileName();
    qDebug() << "saving" << path << "and" << QFileInfo(path).absoluteFilePath();
    if (path.isEmpty()) {
        qDebug() << "Failed to save to empty path";
        return false;
    }
    return true;
}

bool SaveFilesTask::readTaskParams(QWeakPointer<SaveFilesTask> task, VXMImageTransfer*& watermark,
    VXMSaveSettings& settings)
{
    // If this turns out to be the last reference, the deleter only posts a deleteLater. Deleting
    // the task on a pool thread would make its destructor wait for the very step that runs it.
    const QSharedPointer<SaveFilesTask> strong = task.toStrongRef();
    if (!strong || strong->m_stopped.loadAcquire())
        return false;
    // Runs on the pool thread of the step, so overrides of these two operations must allow calls
    // from several threads at once.
    watermark = strong->getWatermark();
    settings = strong->getVxmSaveSettings();
    return true;
}

bool SaveFilesTask::isStopped(const QWeakPointer<SaveFilesTask>& task)
{
    const QSharedPointer<SaveFilesTask> strong = task.toStrongRef();
    return !strong || strong->m_stopped.loadAcquire();
}

// Must run on the task's thread, as it changes the document. With the document or the catalogue
// gone it leaves the destination as it was.
QString SaveFilesTask::applyCategoryPreset(const Step& step, const VXMAIDetection& detection)
{
    const SharedVxmImage image = step.image.toStrongRef();
    if (!image)
        return step.destination;
    PresetManager* catalogue = image->presetManager();
    if (!catalogue)
        return step.destination;
    const QSharedPointer<Preset> category = catalogue->presetForCategory(detection.sceneClass);
    if (category)
        step.jobPreset->copyValues(category);
    // Recorded even when the catalogue has no preset for the class; the step then keeps the
    // document's own correction.
    image->setDetectedClass(detection);
    if (category)
        image->setPreset(category, QString(), NO_PUSH);
    // Asked a second time with the same job index, after the document has taken its new preset.
    return getDestinationPath(image, step.index);
}

void SaveFilesTask::runStep(QWeakPointer<SaveFilesTask> weak, QSharedPointer<Step> step)
{
    VXMImageTransfer* watermark = nullptr;
    VXMSaveSettings settings;
    std::memset(&settings, 0, sizeof(settings));
    if (!readTaskParams(weak, watermark, settings)) {
        qDebug() << "Task interrupted for " << step->destination;
        return;
    }
    // Tested before the costly work, so an unwritable folder fails without loading the picture.
    if (!checkFolderPermissions(step->destination)) {
        if (const QSharedPointer<SaveFilesTask> task = weak.toStrongRef()) {
            task->m_failedCount.fetchAndAddOrdered(1);
            emit task->fileProcessed(-1, step->source, step->destination);
        }
        return;
    }

    VXMCropSettings crop = step->crop.toVXMSettings();
    // The head crop is worked out from the picture itself and replaces the whole stored crop
    // except the angle, which is put back afterwards.
    if (step->crop.headCrop) {
        const float ownAngle = crop.crop_alpha;
        crop = getHeadCropSettings(step->readFrom, step->crop.headCropProperties).toVXMSettings();
        crop.crop_alpha = ownAngle;
    }
    const QString comment = QCoreApplication::applicationName() + QLatin1Char(' ') + QLatin1String(kVersionText);

    if (isStopped(weak)) {
        qDebug() << "Task interrupted for " << step->destination;
        return;
    }

    QString destination = step->destination;
    if (step->needsCategoryPreset || step->autoSkintone || step->autoAiColor) {
        QVXMPlatform detector(QVXMPlatform::NO_PRECALC, nullptr);
        const int loaded = detector.loadImageFromFile(QDir::toNativeSeparators(step->readFrom), nullptr, 2400,
            nullptr, Environment::rawLibHandle(), step->raw.data(), step->faces);
        // A picture that can't be loaded for detection gives a null task here, which skips the
        // block; the save then goes on with the step's own settings.
        const QSharedPointer<SaveFilesTask> task = loaded == 0 ? weak.toStrongRef() : QSharedPointer<SaveFilesTask>();
        if (task) {
            // Lets one step of the task detect at a time. It stays held during the blocking call
            // below, so code that call runs on the task's thread must not take m_mutex.
            QMutexLocker lock(&task->m_mutex);
            const VXMAIDetection found = detector.detectClass();
            QVXMAIDetection detection;
            detection.sceneClass = found.sceneClass;
            detection.skinValue = found.skinValue;
            detection.doneFlag = found.done;
            detection.darkSkin = found.darkSkin;
            if (step->hasCatalogue && step->needsCategoryPreset) {
                // The document, its undo stack and the catalogue belong to
                // the task's thread.
                QString recomputed = destination;
                // Capturing locals by reference is sound only because both ways of calling it
                // return after it has run.
                auto onTaskThread = [&] {
                    if (!task->m_stopped.loadAcquire())
                        recomputed = task->applyCategoryPreset(*step, found);
                };
                // A blocking queued call to the current thread would deadlock, so there the
                // function is called directly.
                if (QThread::currentThread() == task->thread())
                    onTaskThread();
                else
                    QMetaObject::invokeMethod(task.data(), onTaskThread, Qt::BlockingQueuedConnection);
                // Counted without fileProcessed, as startNextBatch does for an image without a
                // destination.
                if (recomputed.isEmpty()) {
                    task->m_failedCount.fetchAndAddOrdered(1);
                    return;
                }
                destination = recomputed;
            }
            // Read after the category preset was copied in, so the colour detection follows the
            // flags that will be saved.
            VXMParams* layer0 = step->jobPreset->params(0);
            if (layer0->dp2_bEnable && layer0->dp2_bAuto) {
                const VXMParams colour = detector.detectAicolorParams();
                detection.aiColorValid = colour.dp2_bEnable;
                detection.aiColorDeltaR = colour.dp2_bEnable ? colour.dp2_iDeltaR : 0;
                detection.aiColorDeltaB = colour.dp2_bEnable ? colour.dp2_iDeltaB : 0;
            }
            detector.updateVxmParamsForApply(layer0, detection);
        }
    }

    VXMDetector sceneDetector;
    std::memset(&sceneDetector, 0, sizeof(sceneDetector));
    // Holding the task keeps its documents alive, so the image reference taken inside is not the
    // last one when it goes on this thread. If either is gone, the detector stays zeroed.
    if (const QSharedPointer<SaveFilesTask> task = weak.toStrongRef()) {
        if (const SharedVxmImage image = step->image.toStrongRef()) {
            const QVXMAIDetection d = image->detectedClass();
            sceneDetector.isDarkSkin = d.darkSkin != 0;
            sceneDetector.sceneLabel = d.sceneClass;
        }
    }
    int status = -1;
    {
        // The block destroys the engine host before the result is reported.
        QVXMPlatform platform;
        platform.setReplaceCheck(step->check);
        status = platform.processImageFromPath(QDir::toNativeSeparators(step->readFrom),
            QDir::toNativeSeparators(destination), step->jobPreset->paramsStack(), true, &settings, &crop,
            !Environment::isDeskLine(), comment, watermark, 0, 0, Environment::rawLibHandle(), step->raw.data(),
            step->faces, &sceneDetector);
    }

    // With the task gone, the result is dropped without a signal, even if the file was written.
    const QSharedPointer<SaveFilesTask> task = weak.toStrongRef();
    if (!task)
        return;
    if (status != 0) {
        // Changed before or while it was written: listed with the reason.
        const SharedVxmImage image = step->image.toStrongRef();
        const QString changed = image ? image->fileChangedSinceRead() : QString();
        if (!changed.isEmpty()) {
            task->refuse(step->source, destination, changed);
            return;
        }
        emit task->fileProcessed(status, step->source, destination);
        task->m_failedCount.fetchAndAddOrdered(1);
        return;
    }
    // Done before the report and only for status 0, so the document knows its new content when
    // fileProcessed is sent.
    if (const SharedVxmImage image = step->image.toStrongRef())
        image->rememberWrite(destination, *step->written);
    {
        // Reported under the lock, so the reports come in the order in
        // which the saved lists grow.
        QMutexLocker lock(&task->m_mutex);
        emit task->fileProcessed(status, step->source, destination);
        if (const SharedVxmImage image = step->image.toStrongRef())
            task->m_savedImages.append(image);
        task->m_savedPaths.append(destination);
    }
    emit task->presetGenerated(step->jobPreset, true);
    // Last by job index, not by finishing time, so the remembered folder does not depend on which
    // thread ends last.
    if (step->isLast && task->m_rememberLastFolder)
        Environment::saveLastSaveFolder(QDir::toNativeSeparators(QFileInfo(destination).absolutePath()));
}
