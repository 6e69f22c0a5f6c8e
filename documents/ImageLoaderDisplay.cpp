// Display loading: the chain of load, synchronisation and image models,
// the image models themselves and the release of an image's platform.
#include "ImageLoader.h"

#include <memory>

#include "ImageModel.h"
#include "QVXMPlatform.h"
#include "SFBFacesModel.h"

QFuture<void> ImageLoader::loadForDisplay(SharedVxmImage image)
{
    m_unloadQueue.removeAll(image);
    if (m_displayLoads.contains(image)) {
        const QFuture<void> running = m_displayLoads.value(image).future();
        // A chain that ended cancelled is replaced by a new one.
        if (!running.isCanceled())
            return running;
        m_displayLoads.remove(image);
    }

    QFuture<void> start = AsyncFuture::finished();
    if (m_displayUnloads.contains(image)) {
        // Loading starts once the running unload has ended, however it ended.
        AsyncFuture::Deferred<void> unloaded;
        AsyncFuture::observe(m_displayUnloads.take(image).future())
            .subscribe(
                this, [unloaded]() mutable { unloaded.complete(); }, [unloaded]() mutable { unloaded.complete(); });
        start = unloaded.future();
    }

    // The chain's own future, for telling its entry apart from a later one.
    const auto self = std::make_shared<QFuture<void>>();
    const AsyncFuture::Observable<void> chain
        = AsyncFuture::observe(start)
              .subscribe(this,
                  [this, image, self] {
                      // A display unload took the chain before its load
                      // began: the load is stopped as a waiting task is.
                      const bool taken
                          = !(m_displayLoads.contains(image) && m_displayLoads.value(image).future() == *self);
                      const VxmImage::LoadStatus status = image->loadStatus();
                      if (taken && status != VxmImage::LOADED && status != VxmImage::READY) {
                          onLoadCanceled(image);
                          return AsyncFuture::canceled();
                      }
                      return load(image);
                  })
              .subscribe(this,
                  [this, image] {
                      if (image->loadStatus() != VxmImage::LOADED)
                          return AsyncFuture::finished();
                      startRawSync(image);
                      return startCorrectionsSync(image);
                  })
              .subscribe(this,
                  [this, image] {
                      const VxmImage::LoadStatus status = image->loadStatus();
                      if (status != VxmImage::READY && status != VxmImage::LOADED)
                          return;
                      const CropSettings crop = image->cropSettings();
                      if (crop.headCrop)
                          image->setHeadCropSettings(crop.headCropProperties);
                      createImageModel(image);
                      createSfbFacesModel(image);
                      image->setImages(VxmImage::CORRECTED_LOWRES);
                  })
              .subscribe(this, [this, image, self] {
                  if (m_displayLoads.contains(image) && m_displayLoads.value(image).future() == *self)
                      m_displayLoads.remove(image);
                  m_displayedImages.insert(image);
              });
    const QFuture<void> future = chain.future();
    *self = future;
    if (!future.isFinished()) {
        m_displayLoads.insert(image, chain);
        // A chain cut short (its load stopped before it ran) is dropped, so
        // that the next display load of the image starts afresh.
        AsyncFuture::observe(future).subscribe(
            this, [] {},
            [this, image, future] {
                if (m_displayLoads.contains(image) && m_displayLoads.value(image).future() == future)
                    m_displayLoads.remove(image);
            });
    }
    return future;
}

void ImageLoader::createImageModel(SharedVxmImage image)
{
    if (image->imageModel())
        return;
    auto* model = new ImageModel(image.data());
    model->setSize(image->sizeLowRes(), image->sizeFullRes());
    image->setImageModel(model);
    startImageModelSync(image);
}

void ImageLoader::startImageModelSync(SharedVxmImage image)
{
    VxmImage* document = image.data();
    const QMetaObject::Connection c = connect(document, &VxmImage::requestStateChange, this,
        [document](SharedVxmImageState, VxmImage::StateProperties props) {
            if (props.testFlag(VxmImage::CROP) && document->imageModel())
                document->imageModel()->applyCrop(document->cropSettings());
        });
    m_imageModelSyncConnections.insert(image, c);
    image->imageModel()->applyCrop(image->cropSettings());
}

void ImageLoader::createSfbFacesModel(SharedVxmImage image)
{
    if (image->sfbFacesModel())
        return;
    auto* model = new SFBFacesModel(image, image.data());
    model->setImageModel(image->imageModel());
    image->setSFBFacesModel(model);
    connect(model, &SFBFacesModel::facesUpdated, image.data(), &VxmImage::setSFBFaces);
}

void ImageLoader::removeModels(SharedVxmImage image)
{
    if (SFBFacesModel* faces = image->sfbFacesModel()) {
        disconnect(faces, &SFBFacesModel::facesUpdated, image.data(), &VxmImage::setSFBFaces);
        faces->deleteLater();
        image->setSFBFacesModel(nullptr);
    }
    if (m_imageModelSyncConnections.contains(image))
        disconnect(m_imageModelSyncConnections.take(image));
    if (ImageModel* model = image->imageModel()) {
        model->deleteLater();
        image->setImageModel(nullptr);
    }
}

void ImageLoader::cleanImagePlatform(SharedVxmImage image)
{
    QVXMPlatform* platform = image->platform();
    image->setPlatform(nullptr);
    image->setImages(VxmImage::ImageTypes(VxmImage::ORIGINAL_LOWRES | VxmImage::ORIGINAL_FULLRES
        | VxmImage::CORRECTED_LOWRES | VxmImage::CORRECTED_FULLRES));
    if (platform)
        platform->deleteLater();
    VXMDetector* detector = image->detector();
    image->setDetector(nullptr, image->needsPostprocessBGinDetector());
    delete detector;
}
