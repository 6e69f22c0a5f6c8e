// Unloading: an image gives up its pixels once its corrections in flight
// have settled.
#include "ImageLoader.h"

#include <QDebug>

namespace {

QString lastComponent(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

} // namespace

QFuture<void> ImageLoader::unload(SharedVxmImage image, bool cleanPlatform)
{
    qDebug().noquote() << QStringLiteral("Unloading: ") + lastComponent(image->filePath());
    if (image->loadStatus() == VxmImage::READY) {
        for (const QMetaObject::Connection& c : m_correctionsSyncConnections.values(image))
            disconnect(c);
        m_correctionsSyncConnections.remove(image);
        image->setLoadStatus(VxmImage::LOADED);
    }
    if (image->loadStatus() != VxmImage::LOADED)
        return AsyncFuture::finished();

    QList<QFuture<void>> inFlight { AsyncFuture::finished() };
    if (m_lowResApplications.contains(image))
        inFlight << m_lowResApplications.value(image).future;
    if (m_fullResApplications.contains(image))
        inFlight << m_fullResApplications.value(image).future;
    return AsyncFuture::allSettled(inFlight, this)
        .subscribe(this,
            [image, cleanPlatform] {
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

QFuture<void> ImageLoader::unloadForDisplay(SharedVxmImage image)
{
    m_unloadQueue.removeAll(image);
    if (m_pendingLoads.contains(image))
        m_taskManager.stopTask(m_pendingLoads.take(image));
    if (m_rawSyncConnections.contains(image))
        disconnect(m_rawSyncConnections.take(image));
    if (m_displayUnloads.contains(image))
        return m_displayUnloads.value(image).future();

    const QFuture<void> reloading
        = m_displayReloads.contains(image) ? m_displayReloads.take(image).future() : AsyncFuture::finished();
    const QFuture<void> loading
        = m_displayLoads.contains(image) ? m_displayLoads.take(image).future() : AsyncFuture::finished();

    // Goes on once both have ended, whether they finished or were cancelled.
    AsyncFuture::Deferred<void> settled;
    AsyncFuture::observe(AsyncFuture::allSettled({ loading, reloading }, this).future())
        .subscribe(
            this, [settled]() mutable { settled.complete(); }, [settled]() mutable { settled.complete(); });
    const AsyncFuture::Observable<void> chain = AsyncFuture::observe(settled.future())
                                                    .subscribe(this,
                                                        [this, image] {
                                                            removeModels(image);
                                                            return unload(image, true);
                                                        })
                                                    .subscribe(this, [this, image] {
                                                        m_displayUnloads.remove(image);
                                                        m_displayedImages.remove(image);
                                                    });
    if (!chain.future().isFinished())
        m_displayUnloads.insert(image, chain);
    return chain.future();
}
