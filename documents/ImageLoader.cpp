// The loader's stages: loading a file into an engine platform, reloading,
// and keeping RAW settings and corrections in step with an image's state.
#include "ImageLoader.h"

#include <QDebug>
#include <QDir>
#include <QWeakPointer>

#include <memory>
#include <optional>
#include <string>

#include "Environment.h"
#include "Executor.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "PresetManager.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"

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

ImageLoader::ImageLoader(bool lowResOnly, QObject* parent)
    : QObject(parent)
    , m_lowResOnly(lowResOnly)
{
}

ImageLoader::~ImageLoader()
{
    for (const CorrectionsApplication& a : qAsConst(m_lowResApplications))
        delete a.params;
    for (const CorrectionsApplication& a : qAsConst(m_fullResApplications))
        delete a.params;
}

// ---- Load ---------------------------------------------------------------------

QFuture<void> ImageLoader::load(SharedVxmImage image)
{
    qDebug().noquote() << QStringLiteral("load: ") + lastComponent(image->filePath());
    if (image->loadStatus() == VxmImage::LOADED || image->loadStatus() == VxmImage::READY)
        return AsyncFuture::finished();

    if (!image->platform()) {
        const QVXMPlatform::Modes modes = m_lowResOnly ? QVXMPlatform::Modes(QVXMPlatform::LOWRES_ONLY)
                                                       : QVXMPlatform::Modes();
        image->setPlatform(new QVXMPlatform(modes, image.data()));
    }
    if (!image->detector())
        image->setDetector(QVXMPlatform::defaultDetector(), image->needsPostprocessBGinDetector());

    // The task reports the scene class here; the catalogue is asked on the
    // loader's thread, where the catalogue lives.
    auto sceneClass = std::make_shared<std::optional<int>>();
    QVXMPlatform* platform = image->platform();
    const bool wantsCategory = m_presetManager && image->needsCategoryPreset();
    // The task reads the document's state as it is now, never the live one.
    const QSharedPointer<VXMRAWParams> raw = image->rawParams();
    const auto rawCopy = raw ? std::make_shared<VXMRAWParams>(*raw) : std::shared_ptr<VXMRAWParams>();
    const QList<VXM_FACE> faces = image->sfbFaces();
    const auto task = [image, platform, sceneClass, wantsCategory, rawCopy, faces]() -> int {
        const QString path = QDir::toNativeSeparators(image->filePath());
        // No record: the engine analyses with its default stack.
        const int result
            = platform->loadImageFromFile(path, nullptr, 2400, nullptr, Environment::rawLibHandle(), rawCopy.get(), faces);
        if (result != 0)
            return result;
        image->setDetectedClass(platform->detectClass());
        image->setDetectedAicolorParams(platform->detectAicolorParams());
        if (wantsCategory)
            *sceneClass = image->detectedClass().sceneClass;
        return 0;
    };
    const auto started = m_taskManager.startTask(image->loadPriority(), task);
    m_pendingLoads.insert(image, started.second);

    return AsyncFuture::observe(started.first)
        .subscribe(
            this, [this, image, sceneClass](int result) { onLoadFinished(image, result, *sceneClass); },
            [this, image] { onLoadCanceled(image); })
        .future();
}

void ImageLoader::onLoadFinished(SharedVxmImage image, int result, std::optional<int> sceneClass)
{
    m_pendingLoads.remove(image);
    QVXMPlatform* platform = image->platform();
    if (result != 0 || !platform) {
        qWarning().noquote() << QStringLiteral("vxmplatform can't load image from ")
                + QDir::toNativeSeparators(image->filePath()) + QStringLiteral(" with ret code ")
                + QString::number(result);
        cleanImagePlatform(image);
        image->setLoadStatus(VxmImage::LOAD_FAILED);
        return;
    }

    if (sceneClass && m_presetManager && image->needsCategoryPreset()) {
        const QSharedPointer<Preset> category = m_presetManager->presetForCategory(*sceneClass);
        if (category)
            image->setPreset(category, QString(), NO_PUSH);
    }

    bool isRaw = false;
    std::string make, model;
    int width = 0, height = 0;
    platform->getImageProperties(&isRaw, &make, &model, &width, &height);
    image->setImageSizes(QSize(width, height), platform->lowResImageSize());
    image->setLoadStatus(VxmImage::LOADED);
    const VxmImage::ImageTypes kinds = m_lowResOnly
        ? VxmImage::ImageTypes(VxmImage::ORIGINAL_LOWRES)
        : VxmImage::ImageTypes(VxmImage::ORIGINAL_LOWRES | VxmImage::ORIGINAL_FULLRES);
    image->setAvailableImages(kinds);
    image->setImages(kinds);
}

void ImageLoader::onLoadCanceled(SharedVxmImage image)
{
    m_pendingLoads.remove(image);
    cleanImagePlatform(image);
    image->setLoadStatus(VxmImage::LOAD_FAILED);
}

// ---- Reload -------------------------------------------------------------------

QFuture<void> ImageLoader::reload(SharedVxmImage image)
{
    // Reloads of one image run one after the other; a cancelled one does
    // not hold the next back.
    const QFuture<void> start = m_displayReloads.contains(image)
        ? settled(m_displayReloads.value(image).future(), this)
        : AsyncFuture::finished();
    const AsyncFuture::Observable<void> chain = AsyncFuture::observe(start)
                                                    .subscribe(this, [this, image] { return unload(image, false); })
                                                    .subscribe(this, [this, image] {
                                                        removeModels(image);
                                                        image->setCropSettings(CropSettings(), PUSH);
                                                        return loadForDisplay(image);
                                                    });
    m_displayReloads.insert(image, chain);
    return chain.future();
}

void ImageLoader::reloadRaw(SharedVxmImage image)
{
    const QFuture<void> start = m_displayReloads.contains(image)
        ? settled(m_displayReloads.value(image).future(), this)
        : AsyncFuture::finished();
    const AsyncFuture::Observable<void> chain = AsyncFuture::observe(start)
                                                    .subscribe(this, [this, image] { return unload(image, false); })
                                                    .subscribe(this, [this, image] { return loadForDisplay(image); });
    m_displayReloads.insert(image, chain);
}

// ---- Synchronisation ------------------------------------------------------------

void ImageLoader::startRawSync(SharedVxmImage image)
{
    if (m_rawSyncConnections.contains(image))
        return;
    // A weak reference: a closed image is not kept alive by its own signal.
    const QWeakPointer<VxmImage> weak = image;
    const QMetaObject::Connection c = connect(
        image.data(), &VxmImage::requestStateChange, this,
        [this, weak](SharedVxmImageState, VxmImage::StateProperties props) {
            const SharedVxmImage strong = weak.toStrongRef();
            if (strong && props.testFlag(VxmImage::RAW))
                reloadRaw(strong);
        },
        Qt::QueuedConnection);
    m_rawSyncConnections.insert(image, c);
}

QFuture<void> ImageLoader::startCorrectionsSync(SharedVxmImage image)
{
    const QWeakPointer<VxmImage> weak = image;
    m_correctionsSyncConnections.insert(image,
        connect(
            image.data(), &VxmImage::requestStateChange, this,
            [this, weak](SharedVxmImageState, VxmImage::StateProperties props) {
                const SharedVxmImage strong = weak.toStrongRef();
                if (!strong || !props.testFlag(VxmImage::CORRECTIONS))
                    return;
                AsyncFuture::observe(applyLowResCorrections(strong)).subscribe(this, [this, strong] {
                    applyFullResCorrections(strong);
                });
            },
            Qt::QueuedConnection));
    m_correctionsSyncConnections.insert(image,
        connect(
            image.data(), &VxmImage::requestSfbFacesChange, this,
            [this, weak](QList<VXM_FACE>) {
                const SharedVxmImage strong = weak.toStrongRef();
                if (!strong)
                    return;
                const QSharedPointer<Preset> preset = strong->preset();
                if (!preset || !dependsOnFacelist(preset->params(0)))
                    return;
                applyLowResCorrections(strong);
                applyFullResCorrections(strong);
            },
            Qt::QueuedConnection));
    m_correctionsSyncConnections.insert(image,
        connect(
            image.data(), &VxmImage::requestShouldComputeFullResChange, this,
            [this, weak](bool shouldCompute) {
                if (const SharedVxmImage strong = weak.toStrongRef())
                    onShouldComputeFullResChanged(strong, shouldCompute);
            },
            Qt::QueuedConnection));

    applyFullResCorrections(image);
    return AsyncFuture::observe(applyLowResCorrections(image))
        .subscribe(this, [image] { image->setLoadStatus(VxmImage::READY); })
        .future();
}

void ImageLoader::onShouldComputeFullResChanged(SharedVxmImage image, bool shouldCompute)
{
    if (Environment::isPhotoshopPlugin() || image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES)) {
        applyLowResCorrections(image);
        if (shouldCompute)
            applyFullResCorrections(image);
        return;
    }
    if (shouldCompute && m_lowResOnly)
        upgradePlatformToFullRes(image);
}

// The preview-only platform of an image is replaced by one that also keeps
// the full-size original, once the image's pending work has settled.
void ImageLoader::upgradePlatformToFullRes(SharedVxmImage image)
{
    if (m_displayUnloads.contains(image))
        return;
    const auto entry = [&](const QHash<SharedVxmImage, AsyncFuture::Observable<void>>& map) {
        return map.contains(image) ? map.value(image).future() : AsyncFuture::finished();
    };
    QList<QFuture<void>> pending { entry(m_displayLoads), entry(m_displayReloads), entry(m_displayUnloads) };
    if (m_lowResApplications.contains(image))
        pending << m_lowResApplications.value(image).future;
    if (m_fullResApplications.contains(image))
        pending << m_fullResApplications.value(image).future;

    auto fresh = std::make_shared<QVXMPlatform*>(nullptr);
    const AsyncFuture::Observable<void> chain
        = AsyncFuture::allSettled(pending, this)
              .subscribe(this,
                  [image, fresh]() -> QFuture<int> {
                      *fresh = new QVXMPlatform(QVXMPlatform::Modes(), image.data());
                      QVXMPlatform* platform = *fresh;
                      const QSharedPointer<VXMRAWParams> raw = image->rawParams();
                      const auto rawCopy = raw ? std::make_shared<VXMRAWParams>(*raw) : std::shared_ptr<VXMRAWParams>();
                      const QList<VXM_FACE> faces = image->sfbFaces();
                      const auto stack = std::make_shared<QVXMParams>(
                          static_cast<const QVXMParams*>(image->preset()->paramsStack()));
                      return Executor::run([image, platform, rawCopy, faces, stack]() -> int {
                          qDebug().noquote() << QStringLiteral("toFullRes=\"%1\"").arg(image->filePath());
                          const int code = platform->loadImageFromFile(QDir::toNativeSeparators(image->filePath()),
                              nullptr, 2400, nullptr, Environment::rawLibHandle(), rawCopy.get(), faces);
                          if (code != 0)
                              return code;
                          image->setDetectedClass(platform->detectClass());
                          image->setDetectedAicolorParams(platform->detectAicolorParams());
                          VXMDetector* detector = image->detector();
                          if (detector)
                              QVXMPlatform::resetDetector(detector, image->needsPostprocessBGinDetector());
                          const QVXMAIDetection detection = image->detectedClass();
                          QVXMParams low(stack.get());
                          platform->applyCorrection(&low, detector, detection, false);
                          QVXMParams full(stack.get());
                          platform->applyCorrection(&full, detector, detection, true);
                          return 0;
                      });
                  })
              .subscribe(this, [this, image, fresh](int code) -> QFuture<void> {
                  QVXMPlatform* platform = *fresh;
                  if (code != 0) {
                      qDebug().noquote()
                          << QStringLiteral("Could not upgrade platform to full res. Image=\"%1\"").arg(image->filePath());
                      // The image keeps the platform that holds its pixels.
                      delete platform;
                      return AsyncFuture::canceled();
                  }
                  QVXMPlatform* old = image->platform();
                  image->setPlatform(platform);
                  if (old) {
                      // A preview correction that already took the old
                      // platform finishes on it first.
                      const QFuture<void> busy = m_lowResApplications.contains(image)
                          ? m_lowResApplications.value(image).future
                          : AsyncFuture::finished();
                      AsyncFuture::observe(settled(busy, this)).subscribe(this, [old] { old->deleteLater(); });
                  }
                  if (m_presetManager && image->needsCategoryPreset()) {
                      if (const QSharedPointer<Preset> category
                          = m_presetManager->presetForCategory(image->detectedClass().sceneClass))
                          image->setPreset(category, QString(), NO_PUSH);
                  }
                  image->setAvailableImages(
                      image->availableImages() | VxmImage::ORIGINAL_FULLRES | VxmImage::CORRECTED_FULLRES);
                  image->setImages(VxmImage::ImageTypes(
                      VxmImage::ORIGINAL_FULLRES | VxmImage::CORRECTED_LOWRES | VxmImage::CORRECTED_FULLRES));
                  const VXMDetector* detector = image->detector();
                  const QVXMAIDetection detection = image->detectedClass();
                  qInfo().noquote() << QStringLiteral("Image '%1' detected as: %2 %3 %4")
                                           .arg(image->filePath())
                                           .arg(detector && detector->CartoonDetected ? QStringLiteral("clipart")
                                                                                      : QStringLiteral("photo"))
                                           .arg(detection.sceneClass)
                                           .arg(detection.skinValue);
                  return AsyncFuture::finished();
              });
    m_displayReloads.insert(image, chain);
    qDebug().noquote() << QStringLiteral("m_displayReloads.insert=\"%1\"").arg(image->filePath());
}
