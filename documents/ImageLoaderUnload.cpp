// Unloading: an image gives up its pixels once its corrections in flight
// have settled.
#include "ImageLoader.h"

#include <QDebug>

#include <memory>

namespace {

QString lastComponent(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// Finishes once the future has ended, finished or cancelled.
QFuture<void> settled(const QFuture<void>& future, QObject* context)
{
    AsyncFuture::Deferred<void> done;
    AsyncFuture::observe(future).subscribe(
        context, [done]() mutable { done.complete(); }, [done]() mutable { done.complete(); });
    return done.future();
}

} // namespace

QFuture<void> ImageLoader::unload(SharedVxmImage image, bool cleanPlatform)
{
    qDebug().noquote() << QStringLiteral("Unloading: ") + lastComponent(image->filePath());
    // No new correction is asked for an image on its way out, whatever
    // stage its display load has reached.
    disconnectCorrectionsSync(image);
    if (image->loadStatus() == VxmImage::READY)
        image->setLoadStatus(VxmImage::LOADED);
    if (image->loadStatus() != VxmImage::LOADED)
        return AsyncFuture::finished();

    QList<QFuture<void>> inFlight { AsyncFuture::finished() };
    if (m_lowResApplications.contains(image))
        inFlight << m_lowResApplications.value(image).future;
    if (m_fullResApplications.contains(image))
        inFlight << m_fullResApplications.value(image).future;
    return AsyncFuture::observe(settled(AsyncFuture::allSettled(inFlight, this).future(), this))
        // A preview correction started while waiting may still use the
        // platform and the detector record.
        .subscribe(this, [this, image] { return lowResSettled(image); })
        .subscribe(this,
            [this, image, cleanPlatform] {
                // What started while waiting is not waited for: nothing
                // would end its records once the image is unloaded.
                dropCorrections(image);
                image->setAvailableImages(VxmImage::ImageTypes());
                image->setLoadStatus(VxmImage::UNLOADED);
                if (cleanPlatform)
                    cleanImagePlatform(image);
                else
                    image->cacheImages();
                qDebug().noquote() << QStringLiteral("UNLOADED: ") + lastComponent(image->filePath());
            })
        .future();
}

QFuture<void> ImageLoader::lowResSettled(SharedVxmImage image)
{
    if (!m_lowResApplications.contains(image))
        return AsyncFuture::finished();
    return AsyncFuture::observe(settled(m_lowResApplications.value(image).future, this))
        .subscribe(this, [this, image] { return lowResSettled(image); })
        .future();
}

QFuture<void> ImageLoader::unloadForDisplay(SharedVxmImage image)
{
    m_unloadQueue.removeAll(image);
    if (m_pendingLoads.contains(image)) {
        m_taskManager.stopTask(m_pendingLoads.take(image));
        if (m_pendingLoads.isEmpty())
            emit pendingLoadsEnded();
    }
    if (m_rawSyncConnections.contains(image))
        disconnect(m_rawSyncConnections.take(image));
    if (m_displayUnloads.contains(image))
        return m_displayUnloads.value(image).future();

    const QFuture<void> reloading
        = m_displayReloads.contains(image) ? m_displayReloads.take(image).future() : AsyncFuture::finished();
    const QFuture<void> loading
        = m_displayLoads.contains(image) ? m_displayLoads.take(image).future() : AsyncFuture::finished();

    // Goes on once both have ended, whether they finished or were cancelled
    // (a load stopped before it ran ends cancelled).
    const QFuture<void> ended = settled(AsyncFuture::allSettled({ loading, reloading }, this).future(), this);
    // The chain's own future, for telling its entry apart from a later one.
    const auto self = std::make_shared<QFuture<void>>();
    const AsyncFuture::Observable<void> chain
        = AsyncFuture::observe(ended)
              .subscribe(this,
                  [this, image] {
                      removeModels(image);
                      return unload(image, true);
                  })
              .subscribe(this, [this, image, self] {
                  if (m_displayUnloads.contains(image) && m_displayUnloads.value(image).future() == *self)
                      m_displayUnloads.remove(image);
                  m_displayedImages.remove(image);
              });
    const QFuture<void> future = chain.future();
    *self = future;
    if (!future.isFinished()) {
        m_displayUnloads.insert(image, chain);
        // A chain cut short is not left for the next display load to wait on.
        AsyncFuture::observe(future).subscribe(
            this, [] {},
            [this, image, future] {
                if (m_displayUnloads.contains(image) && m_displayUnloads.value(image).future() == future)
                    m_displayUnloads.remove(image);
            });
    }
    return future;
}

void ImageLoader::unloadLater(SharedVxmImage image)
{
    qDebug().noquote() << QStringLiteral("Queued for unload: ") + image->filePath();
    m_unloadQueue.append(image);
    // unloadForDisplay takes every entry of the image out of the queue.
    while (uint(m_unloadQueue.size()) > m_maxPendingUnloads)
        unloadForDisplay(m_unloadQueue.first());
}
