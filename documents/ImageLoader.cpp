// The loader's stages: loading a file into an engine platform, reloading,
// and keeping RAW settings and corrections in step with an image's state.
#include "ImageLoader.h"

#include <QDebug>
#include <QDir>
#include <QReadLocker>
#include <QWeakPointer>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "Environment.h"
#include "Executor.h"
#include "FileUtils.h"
#include "ImageReadProblem.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "PresetManager.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"

namespace {

// The RAW settings of a new document.
QSharedPointer<VXMRAWParams> newDocumentRawParams()
{
    auto raw = QSharedPointer<VXMRAWParams>::create();
    std::memset(raw.data(), 0, sizeof(VXMRAWParams));
    QVXMPlatform::initializeDefaultRawParams(raw);
    return raw;
}

bool hasNewDocumentRawParams(const VxmImage& image)
{
    const QSharedPointer<VXMRAWParams> raw = image.rawParams();
    return raw && std::memcmp(raw.data(), newDocumentRawParams().data(), sizeof(VXMRAWParams)) == 0;
}

// What scene detection answers with: the engines and whether skin tones
// are detected. The window may switch them while a file is being read.
struct SceneSetup {
    IVXMAIEngine* scene = nullptr;
    IVXMAIEngine* skintone = nullptr;
    bool skintoneNeeded = false;

    static SceneSetup current()
    {
        QReadLocker lock(&Environment::m_sdEngineReloadLock);
        return { Environment::aiEngine(), Environment::aiEngineSkintone(), Environment::needSkintoneDetection() };
    }
    bool operator==(const SceneSetup& o) const
    {
        return scene == o.scene && skintone == o.skintone && skintoneNeeded == o.skintoneNeeded;
    }
};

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

QVXMPlatform* ImageLoader::makePlatform(QVXMPlatform::Modes modes, QObject* parent) const
{
    if (m_platformFactory)
        return m_platformFactory(modes, parent);
    return new QVXMPlatform(modes, parent);
}

int ImageLoader::maxPendingPriority() const
{
    int highest = 0;
    for (auto it = m_pendingLoads.constBegin(); it != m_pendingLoads.constEnd(); ++it)
        highest = std::max(highest, it.key()->loadPriority());
    return highest;
}

QList<SharedVxmImage> ImageLoader::imagesInCache() const
{
    QSet<SharedVxmImage> cached = m_displayedImages;
    for (auto it = m_displayLoads.constBegin(); it != m_displayLoads.constEnd(); ++it)
        cached.insert(it.key());
    for (auto it = m_displayReloads.constBegin(); it != m_displayReloads.constEnd(); ++it)
        cached.insert(it.key());
    for (const SharedVxmImage& queued : m_unloadQueue)
        cached.remove(queued);
    return cached.values();
}

// A file read started before its document: the platform it loads into
// (owned until a load takes it) and what the read found.
struct ImageLoader::Prefetch {
    QVXMPlatform* platform = nullptr;
    QFuture<int> future;
    QString id;
    SceneSetup setup;
    VXMAIDetection detected {};
    VXMParams aicolor {};
    QString problem;
    // The bytes the read found.
    FileUtils::Content content;
};

ImageLoader::~ImageLoader()
{
    // A read nobody took: stopped when it has not begun, else waited for,
    // since it works on the platform.
    for (const std::shared_ptr<Prefetch>& prefetch : qAsConst(m_prefetches)) {
        m_taskManager.stopTask(prefetch->id);
        prefetch->future.waitForFinished();
        delete prefetch->platform;
    }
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

    // A read of the file started before the document existed is taken over
    // by a new document; any other document reads the file itself.
    std::shared_ptr<Prefetch> prefetched = m_prefetches.take(image->filePath());
    if (prefetched && (image->platform() || !hasNewDocumentRawParams(*image) || !image->sfbFaces().isEmpty())) {
        m_taskManager.stopTask(prefetched->id);
        const std::shared_ptr<Prefetch> dropped = prefetched;
        AsyncFuture::observe(dropped->future)
            .subscribe(
                this, [dropped](int) { delete dropped->platform; }, [dropped] { delete dropped->platform; });
        prefetched.reset();
    }
    if (prefetched) {
        prefetched->platform->setParent(image.data());
        image->setPlatform(prefetched->platform);
        prefetched->platform = nullptr;
    }
    if (!image->platform()) {
        const QVXMPlatform::Modes modes = m_lowResOnly ? QVXMPlatform::Modes(QVXMPlatform::LOWRES_ONLY)
                                                       : QVXMPlatform::Modes();
        image->setPlatform(makePlatform(modes, image.data()));
    }
    if (!image->detector())
        image->setDetector(QVXMPlatform::defaultDetector(), image->needsPostprocessBGinDetector());

    // The task reports the scene class here; the catalogue is asked on the
    // loader's thread, where the catalogue lives.
    auto sceneClass = std::make_shared<std::optional<int>>();
    // Why the file could not be read, found on the pool after a refusal.
    auto problem = std::make_shared<QString>();
    QVXMPlatform* platform = image->platform();
    const bool wantsCategory = m_presetManager && image->needsCategoryPreset();
    // The task reads the document's state as it is now, never the live one.
    const QSharedPointer<VXMRAWParams> raw = image->rawParams();
    const auto rawCopy = raw ? std::make_shared<VXMRAWParams>(*raw) : std::shared_ptr<VXMRAWParams>();
    const QList<VXM_FACE> faces = image->sfbFaces();
    const int generation = image->readGeneration();
    const auto task = [image, platform, sceneClass, problem, wantsCategory, rawCopy, faces, prefetched,
                          generation]() -> int {
        if (prefetched) {
            // The early read's result; its scene is found again when the
            // scene setup changed after it was found.
            prefetched->future.waitForFinished();
            const int result = prefetched->future.isCanceled() ? -1 : prefetched->future.result();
            if (result != 0) {
                *problem = prefetched->problem.isEmpty() ? ImageReadProblem::describeFailedLoad(image->filePath())
                                                         : prefetched->problem;
                return result;
            }
            image->noteSourceRead(prefetched->content, generation);
            const bool same = prefetched->setup == SceneSetup::current();
            image->setDetectedClass(same ? prefetched->detected : platform->detectClass());
            image->setDetectedAicolorParams(same ? prefetched->aicolor : platform->detectAicolorParams());
            if (wantsCategory)
                *sceneClass = image->detectedClass().sceneClass;
            return 0;
        }
        const QString source = image->sourcePath();
        // No record: the engine analyses with its default stack.
        const int result = platform->loadImageFromFile(
            QDir::toNativeSeparators(source), nullptr, 2400, nullptr, Environment::rawLibHandle(), rawCopy.get(), faces);
        if (result != 0) {
            *problem = ImageReadProblem::describeFailedLoad(image->filePath());
            return result;
        }
        image->noteSourceRead(source, generation);
        image->setDetectedClass(platform->detectClass());
        image->setDetectedAicolorParams(platform->detectAicolorParams());
        if (wantsCategory)
            *sceneClass = image->detectedClass().sceneClass;
        return 0;
    };
    const auto started = m_taskManager.startTask(image->loadPriority(), task);
    const QString id = started.second;
    m_pendingLoads.insert(image, id);
    // Only this task's own entry is removed: a later load of the image has
    // an id of its own.
    const auto forget = [this, image, id] {
        if (m_pendingLoads.value(image) == id)
            m_pendingLoads.remove(image);
    };

    return AsyncFuture::observe(started.first)
        .subscribe(
            this,
            [this, image, sceneClass, problem, forget](int result) {
                forget();
                if (result != 0)
                    image->setLoadError(*problem);
                onLoadFinished(image, result, *sceneClass);
                if (m_pendingLoads.isEmpty())
                    emit pendingLoadsEnded();
            },
            [this, image, forget, prefetched] {
                forget();
                // The early read works on the platform released below.
                if (prefetched)
                    prefetched->future.waitForFinished();
                onLoadCanceled(image);
                if (m_pendingLoads.isEmpty())
                    emit pendingLoadsEnded();
            })
        .future();
}

void ImageLoader::prefetch(const QString& path, int priority)
{
    if (path.isEmpty() || m_prefetches.contains(path))
        return;
    const QVXMPlatform::Modes modes = m_lowResOnly ? QVXMPlatform::Modes(QVXMPlatform::LOWRES_ONLY)
                                                   : QVXMPlatform::Modes();
    auto prefetch = std::make_shared<Prefetch>();
    prefetch->platform = makePlatform(modes, nullptr);
    QVXMPlatform* platform = prefetch->platform;
    // The same work as a load's task; what it finds goes to the document
    // on the loader's thread once a load has taken it. The task keeps the
    // record alive until it has run.
    const auto task = [platform, found = prefetch, path]() -> int {
        const QSharedPointer<VXMRAWParams> raw = newDocumentRawParams();
        const int result = platform->loadImageFromFile(
            QDir::toNativeSeparators(path), nullptr, 2400, nullptr, Environment::rawLibHandle(), raw.data(), {});
        if (result != 0) {
            found->problem = ImageReadProblem::describeFailedLoad(path);
            return result;
        }
        found->content = FileUtils::contentOf(path);
        found->setup = SceneSetup::current();
        found->detected = platform->detectClass();
        found->aicolor = platform->detectAicolorParams();
        return 0;
    };
    const auto started = m_taskManager.startTask(priority, task);
    prefetch->future = started.first;
    prefetch->id = started.second;
    m_prefetches.insert(path, prefetch);
}

void ImageLoader::onLoadFinished(SharedVxmImage image, int result, std::optional<int> sceneClass)
{
    QVXMPlatform* platform = image->platform();
    if (result != 0 || !platform) {
        qWarning().noquote() << QStringLiteral("vxmplatform can't load image from ")
                + QDir::toNativeSeparators(image->filePath()) + QStringLiteral(" with ret code ")
                + QString::number(result);
        cleanImagePlatform(image);
        if (image->loadError().isEmpty())
            image->setLoadError(ImageReadProblem::describeFailedLoad(image->filePath()));
        image->setLoadStatus(VxmImage::LOAD_FAILED);
        return;
    }
    image->setLoadError(QString());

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
    cleanImagePlatform(image);
    image->setLoadError(QString());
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
                                                        // The file is read anew: what is saved is what this read shows.
                                                        image->rememberFileAsRead();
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
                                                    .subscribe(this, [this, image] {
                                                        image->rememberSourceAsRead();
                                                        return loadForDisplay(image);
                                                    });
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
    // One set of handlers per image: a second set would run every request
    // twice (and upgrade a platform twice).
    if (!m_correctionsSyncConnections.contains(image)) {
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
    }

    applyFullResCorrections(image);
    return AsyncFuture::observe(applyLowResCorrections(image))
        .subscribe(this,
            [image] {
                // An unload that began meanwhile has the last word.
                if (image->loadStatus() == VxmImage::LOADED)
                    image->setLoadStatus(VxmImage::READY);
            })
        .future();
}

void ImageLoader::disconnectCorrectionsSync(SharedVxmImage image)
{
    for (const QMetaObject::Connection& c : m_correctionsSyncConnections.values(image))
        disconnect(c);
    m_correctionsSyncConnections.remove(image);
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
// the full-size original, once the image's pending work has settled. The
// new platform is installed on the loader's thread and only after a
// successful load; the old one is deleted once the preview correction that
// may still use it has ended.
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

    struct Upgrade {
        QVXMPlatform* platform = nullptr;
        std::shared_ptr<QVXMParams> stack;
    };
    auto upgrade = std::make_shared<Upgrade>();
    const QFuture<void> ready = settled(AsyncFuture::allSettled(pending, this).future(), this);
    const AsyncFuture::Observable<void> upgraded
        = AsyncFuture::observe(ready)
              .subscribe(this,
                  [this, image, upgrade]() -> QFuture<int> {
                      const VxmImage::LoadStatus status = image->loadStatus();
                      const QSharedPointer<Preset> preset = image->preset();
                      // An earlier upgrade may have done the work; an image
                      // that went away meanwhile is not raised.
                      if (image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES)
                          || (status != VxmImage::LOADED && status != VxmImage::READY) || !preset
                          || m_displayUnloads.contains(image))
                          return AsyncFuture::finished(0);
                      upgrade->platform = makePlatform(QVXMPlatform::Modes(), image.data());
                      upgrade->stack = std::make_shared<QVXMParams>(
                          static_cast<const QVXMParams*>(preset->paramsStack()));
                      QVXMPlatform* platform = upgrade->platform;
                      const QSharedPointer<VXMRAWParams> raw = image->rawParams();
                      const auto rawCopy
                          = raw ? std::make_shared<VXMRAWParams>(*raw) : std::shared_ptr<VXMRAWParams>();
                      const QList<VXM_FACE> faces = image->sfbFaces();
                      const std::shared_ptr<QVXMParams> stack = upgrade->stack;
                      const int generation = image->readGeneration();
                      return Executor::run([image, platform, rawCopy, faces, stack, generation]() -> int {
                          qDebug().noquote() << QStringLiteral("toFullRes=\"%1\"").arg(image->filePath());
                          const QString source = image->sourcePath();
                          const int code = platform->loadImageFromFile(QDir::toNativeSeparators(source),
                              nullptr, 2400, nullptr, Environment::rawLibHandle(), rawCopy.get(), faces);
                          if (code != 0)
                              return code;
                          image->noteSourceRead(source, generation);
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
              .subscribe(this, [this, image, upgrade](int code) -> QFuture<void> {
                  QVXMPlatform* platform = upgrade->platform;
                  if (!platform) {
                      // Nothing was raised: done already, or not wanted any more.
                      return image->availableImages().testFlag(VxmImage::ORIGINAL_FULLRES) ? AsyncFuture::finished()
                                                                                            : AsyncFuture::canceled();
                  }
                  const VxmImage::LoadStatus status = image->loadStatus();
                  if (code != 0 || (status != VxmImage::LOADED && status != VxmImage::READY)) {
                      if (code != 0)
                          qDebug().noquote() << QStringLiteral("Could not upgrade platform to full res. Image=\"%1\"")
                                                    .arg(image->filePath());
                      // The image keeps the platform that holds its pixels.
                      delete platform;
                      return AsyncFuture::canceled();
                  }
                  QVXMPlatform* old = image->platform();
                  image->setPlatform(platform);
                  // A preview correction that already took the old platform
                  // finishes on it first; then edits made since the upgrade
                  // began reach the new platform.
                  const QFuture<void> busy = m_lowResApplications.contains(image)
                      ? m_lowResApplications.value(image).future
                      : AsyncFuture::finished();
                  AsyncFuture::observe(settled(busy, this)).subscribe(this, [this, image, old, upgrade] {
                      if (old)
                          old->deleteLater();
                      const VxmImage::LoadStatus now = image->loadStatus();
                      const QSharedPointer<Preset> current = image->preset();
                      if ((now == VxmImage::LOADED || now == VxmImage::READY) && current
                          && !upgrade->stack->IsEqual(current->paramsStack())) {
                          applyLowResCorrections(image);
                          applyFullResCorrections(image);
                      }
                  });
                  image->setAvailableImages(
                      image->availableImages() | VxmImage::ORIGINAL_FULLRES | VxmImage::CORRECTED_FULLRES);
                  // The preview original too: without a display profile it
                  // shares the old platform's pixels.
                  image->setImages(VxmImage::ImageTypes(VxmImage::ORIGINAL_LOWRES | VxmImage::ORIGINAL_FULLRES
                      | VxmImage::CORRECTED_LOWRES | VxmImage::CORRECTED_FULLRES));
                  const VXMDetector* detector = image->detector();
                  const QVXMAIDetection detection = image->detectedClass();
                  qInfo().noquote() << QStringLiteral("Image '%1' detected as: %2 %3 %4")
                                           .arg(image->filePath())
                                           .arg(detector && detector->CartoonDetected ? QStringLiteral("clipart")
                                                                                      : QStringLiteral("photo"))
                                           .arg(detection.sceneClass)
                                           .arg(detection.skinValue);
                  if (m_presetManager && image->needsCategoryPreset()) {
                      if (const QSharedPointer<Preset> category
                          = m_presetManager->presetForCategory(image->detectedClass().sceneClass))
                          image->setPreset(category, QString(), NO_PUSH);
                  }
                  return AsyncFuture::finished();
              });
    m_displayReloads.insert(image, upgraded);
    qDebug().noquote() << QStringLiteral("m_displayReloads.insert=\"%1\"").arg(image->filePath());
}
