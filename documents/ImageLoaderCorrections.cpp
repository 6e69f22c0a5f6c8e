// Preview and full-resolution corrections of loaded images: at most one of
// each per image in flight; requests made meanwhile are answered by one
// re-run when the image's stack has changed by the time it ends.
#include "ImageLoader.h"

#include <QDebug>

#include <memory>

#include "Executor.h"
#include "Preset.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"

namespace {

bool isLoaded(const SharedVxmImage& image)
{
    return image->loadStatus() == VxmImage::LOADED || image->loadStatus() == VxmImage::READY;
}

void logDetection(const SharedVxmImage& image)
{
    const VXMDetector* detector = image->detector();
    const QVXMAIDetection detection = image->detectedClass();
    qInfo().noquote() << QStringLiteral("Image '%1' detected as: %2 %3 %4")
                             .arg(image->filePath())
                             .arg(detector && detector->CartoonDetected ? QStringLiteral("clipart")
                                                                        : QStringLiteral("photo"))
                             .arg(detection.sceneClass)
                             .arg(detection.skinValue);
}

} // namespace

QFuture<void> ImageLoader::applyLowResCorrections(SharedVxmImage image)
{
    if (m_lowResApplications.contains(image))
        return AsyncFuture::finished();
    const QSharedPointer<Preset> preset = image->preset();
    if (!preset)
        return AsyncFuture::finished();

    CorrectionsApplication record;
    record.params = new QVXMParams(preset->paramsStack());
    m_lowResApplications.insert(image, record);

    if (VXMDetector* detector = image->detector())
        QVXMPlatform::resetDetector(detector, image->needsPostprocessBGinDetector());
    const int priority = image->visibilityStatus() == VxmImage::PRELOADED ? image->loadPriority() : 2000;
    // The task works on a copy of its own, so that it never reads the
    // record after the loader has let it go.
    const auto params = std::make_shared<QVXMParams>(static_cast<const QVXMParams*>(record.params));
    const QFuture<void> task = Executor::run(priority, [image, params] {
        QVXMPlatform* platform = image->platform();
        if (!platform)
            return;
        QVXMParams copy(params.get());
        platform->applyCorrection(&copy, image->detector(), image->detectedClass(), false);
    });
    // The record's own deferred tells it apart from a later record of the
    // image, should this one be dropped while its task runs.
    const AsyncFuture::Deferred<void> own = record.deferred;
    const QFuture<void> chain = AsyncFuture::observe(task)
                                    .subscribe(this, [this, image, own] { return onLowResApplied(image, own); })
                                    .future();
    m_lowResApplications[image].future = chain;
    return chain;
}

QFuture<void> ImageLoader::onLowResApplied(SharedVxmImage image, AsyncFuture::Deferred<void> own)
{
    const auto it = m_lowResApplications.constFind(image);
    if (it == m_lowResApplications.constEnd() || it->deferred.future() != own.future())
        return AsyncFuture::finished(); // dropped by an unload
    if (!isLoaded(image)) {
        qDebug() << "ImageLoader::applyLowResCorrections callback called with an unloaded image";
        // Nothing will end this record later; it would absorb every request.
        const CorrectionsApplication record = m_lowResApplications.take(image);
        delete record.params;
        emit lowResApplicationCountChanged(m_lowResApplications.size());
        return AsyncFuture::finished();
    }
    if (QVXMPlatform* platform = image->platform())
        platform->applyPhotoshopColorCorrection(false);
    image->setAvailableImages(image->availableImages() | VxmImage::CORRECTED_LOWRES);
    image->setImages(VxmImage::CORRECTED_LOWRES);
    logDetection(image);

    const CorrectionsApplication record = m_lowResApplications.take(image);
    const QSharedPointer<Preset> preset = image->preset();
    const bool current = preset && record.params && record.params->IsEqual(preset->paramsStack());
    delete record.params;
    emit lowResApplicationCountChanged(m_lowResApplications.size());
    if (current)
        return AsyncFuture::finished();
    return applyLowResCorrections(image);
}

void ImageLoader::applyFullResCorrections(SharedVxmImage image)
{
    if (!image->shouldComputeFullRes() || !image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES)) {
        image->setAvailableImages(image->availableImages() & ~VxmImage::ImageTypes(VxmImage::CORRECTED_FULLRES));
        return;
    }
    if (m_fullResApplications.contains(image))
        return;
    QVXMPlatform* platform = image->platform();
    const QSharedPointer<Preset> preset = image->preset();
    // The engine reports nothing for a platform without an image: such an
    // application would never end.
    if (!platform || !preset || !platform->hasImage()) {
        image->setAvailableImages(image->availableImages() & ~VxmImage::ImageTypes(VxmImage::CORRECTED_FULLRES));
        return;
    }

    CorrectionsApplication record;
    record.params = new QVXMParams(preset->paramsStack());
    record.future = record.deferred.future();
    m_fullResApplications.insert(image, record);

    // A connection whose platform has gone is made again for the new one.
    const auto connection = m_fullResProgressConnections.constFind(image);
    if (connection == m_fullResProgressConnections.constEnd() || !*connection) {
        const QWeakPointer<VxmImage> weak = image;
        m_fullResProgressConnections.insert(image,
            connect(
                platform, &QVXMPlatform::progress, this,
                [this, weak](int current, int total) {
                    if (const SharedVxmImage strong = weak.toStrongRef())
                        onFullResProgress(strong, current, total);
                },
                Qt::QueuedConnection));
    }

    const QVXMAIDetection detection = image->detectedClass();
    VXMDetector detector {};
    detector.isDarkSkin = detection.darkSkin != 0;
    detector.sceneLabel = detection.sceneClass;
    QVXMParams copy(record.params);
    platform->applyCorrectionFullAsync(&copy, &detector, detection);
}

void ImageLoader::onFullResProgress(SharedVxmImage image, int current, int total)
{
    if (!isLoaded(image)) {
        qDebug() << "ImageLoader::onFullResProgress  called with an unloaded image";
        // The final report of an application left behind by an unload.
        if (current >= total && m_fullResApplications.contains(image)) {
            CorrectionsApplication record = m_fullResApplications.take(image);
            delete record.params;
            record.deferred.complete();
        }
        return;
    }
    if (current < total || !m_fullResApplications.contains(image))
        return;
    if (current == total) {
        if (QVXMPlatform* platform = image->platform())
            platform->applyPhotoshopColorCorrection(true);
    }
    CorrectionsApplication record = m_fullResApplications.take(image);
    const QSharedPointer<Preset> preset = image->preset();
    const bool same = preset && record.params && record.params->IsEqual(preset->paramsStack());
    delete record.params;
    if (same) {
        disconnect(m_fullResProgressConnections.take(image));
        image->setAvailableImages(image->availableImages() | VxmImage::CORRECTED_FULLRES);
        image->setImages(VxmImage::CORRECTED_FULLRES);
    } else {
        applyFullResCorrections(image);
    }
    record.deferred.complete();
}

void ImageLoader::dropCorrections(SharedVxmImage image)
{
    if (m_lowResApplications.contains(image)) {
        const CorrectionsApplication record = m_lowResApplications.take(image);
        delete record.params;
        emit lowResApplicationCountChanged(m_lowResApplications.size());
    }
    if (m_fullResApplications.contains(image)) {
        CorrectionsApplication record = m_fullResApplications.take(image);
        delete record.params;
        record.deferred.complete();
    }
    if (m_fullResProgressConnections.contains(image))
        disconnect(m_fullResProgressConnections.take(image));
}
