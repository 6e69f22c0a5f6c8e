/*
 * Builds an image that is ready to show without reading a file: solid pictures go into a fake
 * engine host, and a platform over that host is given to the image. The pictures, platform, sizes
 * and geometry model are in place before the images are set. The host is a plain member while the
 * image is shared, so the destructor detaches the platform before the host goes.
 */
#pragma once
// An image document over the engine host's test double, with solid
// pictures of known colours and its geometry model, for the image view
// tests.

#include <QSize>
#include <QTest>

#include <memory>

#include "FakeEngineHost.h"
#include "ImageModel.h"
#include "Preset.h"
#include "QVXMPlatform.h"
#include "VxmImage.h"

namespace areatest {

// Rows are packed without padding: 16 pixels take 48 bytes, or 64 with alpha. The alpha of the
// colour is dropped unless asked for.
inline FakeEngineHost::Picture solid(int width, int height, QRgb colour, bool alpha = false)
{
    FakeEngineHost::Picture p;
    const int channels = alpha ? 4 : 3;
    p.width = width;
    p.height = height;
    p.stride = width * channels;
    p.alpha = alpha;
    // Widened before multiplying, so that a large picture does not overflow int.
    p.pixels.resize(size_t(p.stride) * height);
    for (int i = 0; i < width * height; ++i) {
        p.pixels[size_t(i) * channels + 0] = uint8_t(qRed(colour));
        p.pixels[size_t(i) * channels + 1] = uint8_t(qGreen(colour));
        p.pixels[size_t(i) * channels + 2] = uint8_t(qBlue(colour));
        if (alpha)
            p.pixels[size_t(i) * channels + 3] = uint8_t(qAlpha(colour));
    }
    return p;
}

// The document owns its platform and its model.
struct Document {
    FakeEngineHost host;
    SharedVxmImage image;
    ImageModel* model = nullptr;

    Document(QSize full, QSize low, QRgb original = qRgb(255, 0, 0), QRgb edited = qRgb(0, 0, 255))
    {
        host.original = solid(low.width(), low.height(), original);
        host.corrected = solid(low.width(), low.height(), edited);
        // Huge documents keep preview-sized pixels: the items stretch them.
        const QSize pixels = qint64(full.width()) * full.height() > 4000000 ? low : full;
        // The limit is 4,000,000 pixels: 1600 x 1200 gets real full-size pictures, 4000 x 3000
        // gets the low size. The declared sizes below stay as asked for.
        host.originalFull = solid(pixels.width(), pixels.height(), original);
        host.correctedFull = solid(pixels.width(), pixels.height(), edited);
        image = SharedVxmImage::create(QStringLiteral("/nowhere/area.jpg"));
        image->setPlatform(new QVXMPlatform(&host, true, image.data()));
        image->setImageSizes(full, low);
        model = new ImageModel(image.data());
        model->setSize(low, full);
        image->setImageModel(model);
        const VxmImage::ImageTypes all = VxmImage::ORIGINAL_LOWRES | VxmImage::CORRECTED_LOWRES
            | VxmImage::ORIGINAL_FULLRES | VxmImage::CORRECTED_FULLRES;
        image->setAvailableImages(all);
        image->setImages(all);
        image->setPreset(QSharedPointer<Preset>::create(), QStringLiteral("preset"), NO_PUSH);
    }
    ~Document()
    {
        // Someone else may still hold the image, and its platform points at the host that is about
        // to be destroyed.
        image->setPlatform(nullptr);
    }
};

} // namespace areatest
