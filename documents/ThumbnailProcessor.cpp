#include "ThumbnailProcessor.h"

#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QMutexLocker>
#include <QThread>

#include "Environment.h"
#include "Executor.h"
#include "QVXMAIDetection.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"

namespace {

const int kTaskPriority = 220;
const int kPreviewSize = 1200;

void deleteLaterPlatform(QVXMPlatform* platform)
{
    platform->deleteLater();
}

// The plug-in's event loop ends with its call, so nothing is deleted later.
void deletePlatform(QVXMPlatform* platform)
{
    delete platform;
}

QFuture<void> finishedFuture()
{
    QFutureInterface<void> done;
    done.reportStarted();
    done.reportFinished();
    return done.future();
}

// Calls onFinished(future) on the main thread once future has finished.
template <typename T, typename F>
void observeOnMainThread(const QFuture<T>& future, F onFinished)
{
    auto* watcher = new QFutureWatcher<T>();
    if (QCoreApplication* app = QCoreApplication::instance())
        watcher->moveToThread(app->thread());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, onFinished]() {
        onFinished(watcher->future());
        watcher->deleteLater();
    });
    watcher->setFuture(future);
}

} // namespace

QSharedPointer<ThumbnailProcessor> ThumbnailProcessor::makeThumbnailProcessor(QVXMPlatform* platform)
{
    // QSharedPointer enables sharedFromThis() on the new object.
    return QSharedPointer<ThumbnailProcessor>(new ThumbnailProcessor(platform), &QObject::deleteLater);
}

ThumbnailProcessor::ThumbnailProcessor(QVXMPlatform* platform)
    : QObject(nullptr)
    , m_platform(platform)
{
}

ThumbnailProcessor::~ThumbnailProcessor()
{
    stop(false);
}

QVXMPlatform* ThumbnailProcessor::makePlatformCopy() const
{
    const QVXMPlatform::Modes modes = QVXMPlatform::LOWRES_ONLY | QVXMPlatform::LOWRES_PRECALC;
    if (m_platform)
        return m_platform->createCopy(modes);
    return new QVXMPlatform(modes, nullptr);
}

void ThumbnailProcessor::start(const QString& path)
{
    m_thumbnailFilePath = path;
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_queue.clear();
        m_stopped = false;
        // A worker of the previous start may still finish its job in hand;
        // it ends on the new generation, and the next enqueue starts a
        // worker on the new copy.
        m_running = false;
        generation = ++m_generation;
    }

    m_platformCopy = QSharedPointer<QVXMPlatform>(
        makePlatformCopy(), Environment::isPhotoshopPlugin() ? &deletePlatform : &deleteLaterPlatform);
    m_loadFuture = loadThumbnail();

    const QWeakPointer<ThumbnailProcessor> processor = sharedFromThis();
    const QSharedPointer<QVXMPlatform> copy = m_platformCopy;
    observeOnMainThread(m_loadFuture, [processor, copy, generation](const QFuture<int>& loaded) {
        const QSharedPointer<ThumbnailProcessor> self = processor.toStrongRef();
        if (!self)
            return;
        const int status = loaded.resultCount() > 0 ? loaded.result() : -1;
        self->imageReady(copy, generation, status);
    });
}

QFuture<int> ThumbnailProcessor::loadThumbnail()
{
    const QSharedPointer<QVXMPlatform> copy = m_platformCopy;
    const QString path = m_thumbnailFilePath;
    return Executor::run(kTaskPriority, [copy, path]() -> int {
        if (path.isEmpty())
            return 0; // the copy keeps the image it took from the source platform
        return copy->loadImageFromFile(QDir::toNativeSeparators(path), nullptr, kPreviewSize, nullptr,
            Environment::rawLibHandle(), nullptr, QList<VXM_FACE>());
    });
}

void ThumbnailProcessor::imageReady(const QSharedPointer<QVXMPlatform>& copy, quint64 generation, int status)
{
    {
        QMutexLocker lock(&m_mutex);
        // A later start has its own load; this one's image is stale.
        if (m_stopped || generation != m_generation)
            return;
    }
    if (status != 0) {
        m_originalThumbnail = QImage();
        return;
    }
    if (Environment::isPhotoshopPlugin()) {
        m_originalThumbnail = QImage();
    } else {
        QImage original;
        if (copy->getImage(original, true, false) != 0 || original.isNull()) {
            m_originalThumbnail = QImage();
            return;
        }
        // The fetched image may share the engine's pixels.
        m_originalThumbnail = original.copy();
    }
    const QList<ThumbnailInfo> jobs = emit imageLoaded();
    enqueue(jobs);
}

void ThumbnailProcessor::enqueue(const QList<ThumbnailInfo>& jobs)
{
    QMutexLocker lock(&m_mutex);
    for (const ThumbnailInfo& job : jobs)
        m_queue.enqueue(job);
    if (!m_running) {
        m_running = true;
        m_correctionsFuture = applyCorrectionsThumbnails();
    }
}

QFuture<void> ThumbnailProcessor::applyCorrectionsThumbnails()
{
    if (!m_platformCopy) {
        // Nothing to render on before the first start: no worker runs, so
        // none may be marked as running.
        m_running = false;
        return finishedFuture();
    }
    const QWeakPointer<ThumbnailProcessor> processor = sharedFromThis();
    const QSharedPointer<QVXMPlatform> copy = m_platformCopy;
    const QString filePath = m_thumbnailFilePath;
    const quint64 generation = m_generation;
    return Executor::run(kTaskPriority,
        [processor, copy, filePath, generation]() { renderJobs(processor, copy, filePath, generation); });
}

void ThumbnailProcessor::renderJobs(const QWeakPointer<ThumbnailProcessor>& processor,
    const QSharedPointer<QVXMPlatform>& copy, const QString& filePath, quint64 generation)
{
    QVXMAIDetection noDetection;
    noDetection.sceneClass = 0;
    for (;;) {
        ThumbnailInfo job;
        {
            const QSharedPointer<ThumbnailProcessor> self = processor.toStrongRef();
            if (!self)
                return;
            QMutexLocker lock(&self->m_mutex);
            if (generation != self->m_generation)
                return; // the queue and the running flag belong to a later start
            if (self->m_stopped || self->m_queue.isEmpty()) {
                self->m_running = false;
                return;
            }
            job = self->m_queue.dequeue();
        }

        QImage thumbnail;
        if (job.params) {
            // The correction resolves the automatic values in the stack it
            // is given; the requester's stack stays as it is.
            QVXMParams working(job.params.data());
            std::unique_ptr<VXMDetector> detector(QVXMPlatform::defaultDetector());
            QImage corrected;
            // Without a fresh correction the engine still holds the last
            // job's image, which is not this thumbnail.
            if (copy->applyCorrection(&working, detector.get(), noDetection, false) == 0
                && copy->getImage(corrected, false, false) == 0)
                thumbnail = corrected.copy();
        }

        const QSharedPointer<ThumbnailProcessor> self = processor.toStrongRef();
        if (!self)
            return;
        emit self->setThumbnailAsync(job.uid, thumbnail, filePath, false);
    }
}

void ThumbnailProcessor::stop(bool wait)
{
    {
        QMutexLocker lock(&m_mutex);
        m_queue.clear();
        m_stopped = true;
    }
    if (wait) {
        m_loadFuture.waitForFinished();
        m_correctionsFuture.waitForFinished();
    }
}
