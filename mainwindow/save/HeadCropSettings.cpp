/*
 * Loads a file into a temporary image and engine object, gives the image the size and face models
 * its crop calculation works with, and takes the crop rectangle from it. The steps run in a fixed
 * order: engine and detector, load, sizes and status, models, crop, teardown. A failed load skips
 * to the teardown and returns the default CropSettings.
 */
#include "HeadCropSettings.h"

#include <memory>
#include <string>

#include <QDir>
#include <QSize>

#include "Environment.h"
#include "ImageModel.h"
#include "QVXMPlatform.h"
#include "SFBFacesModel.h"
#include "VxmImage.h"

CropSettings getHeadCropSettings(QString path, HeadCropProperties properties)
{
    // Everything below is released before the return, in the order models,
    // document, engine host: a pool thread has no event loop for
    // deleteLater, and the document's images point into the engine host.
    SharedVxmImage image(new VxmImage(path, nullptr));
    std::unique_ptr<QVXMPlatform> platform(new QVXMPlatform(QVXMPlatform::LOWRES_ONLY, nullptr));
    if (!image->platform())
        image->setPlatform(platform.get());
    if (!image->detector())
        image->setDetector(QVXMPlatform::defaultDetector(), image->needsPostprocessBGinDetector());

    CropSettings result;
    const QSharedPointer<VXMRAWParams> raw = image->rawParams();
    const int loaded = image->platform()->loadImageFromFile(QDir::toNativeSeparators(path), nullptr, 2400, nullptr,
        Environment::rawLibHandle(), raw.data(), image->sfbFaces());
    std::unique_ptr<ImageModel> imageModel;
    std::unique_ptr<SFBFacesModel> facesModel;
    // A negative result means the load failed; zero and above count as success.
    if (loaded >= 0) {
        bool isRaw = false;
        std::string make;
        std::string model;
        int width = 0;
        int height = 0;
        image->platform()->getImageProperties(&isRaw, &make, &model, &width, &height);
        const QSize full(width, height);
        const QSize low = image->platform()->lowResImageSize();
        image->setImageSizes(full, low);
        image->setLoadStatus(VxmImage::LOADED);
        image->setAvailableImages(VxmImage::ORIGINAL_LOWRES);
        image->setImages(VxmImage::ORIGINAL_LOWRES);
        imageModel.reset(new ImageModel());
        // The argument order is the reverse of setImageSizes above: low resolution first here,
        // full size first there.
        imageModel->setSize(low, full);
        image->setImageModel(imageModel.get());
        facesModel.reset(new SFBFacesModel(image));
        facesModel->setImageModel(imageModel.get());
        image->setSFBFacesModel(facesModel.get());

        result.rect = image->getHeadCropRect(properties, false);
        result.flipH = false;
        result.flipV = false;
        result.angle = 0;
    }

    // Each model is detached before it is destroyed, so the image never holds a pointer to a dead
    // one.
    image->setSFBFacesModel(nullptr);
    facesModel.reset();
    image->setImageModel(nullptr);
    imageModel.reset();
    // Scope exit alone would destroy platform before image, since locals go in reverse order of
    // declaration.
    image.reset();
    platform.reset();
    return result;
}
