// Image files as the engine host opens them: decoded to sRGB RGBA with the
// EXIF facts (the load of a file, its thumbnail and file processing all go
// through sRGBA8imageFromFileName), turned and scaled as a preview, and
// the metadata that file processing carries over.
#include "BitmapUtils.h"
#include "FuzzSupport.h"
#include "ImageMetadata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::None);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput(data, size, "photo.jpg");
    int iso = -1;
    int orientation = 1;
    bool flashNotFired = false;
    std::string cameraModel;
    const Bitmap decoded = BitmapUtils::sRGBA8imageFromFileName(path, &iso, &orientation, &flashNotFired, &cameraModel);
    if (!decoded.isNull())
        BitmapUtils::scaledImageRep(decoded, orientation, 64, 8, Bitmap::DeviceRGB);
    ImageMetadata metadata;
    if (metadata.read(path))
        metadata.orientation();
    fuzz::expectNothingWritten();
    return 0;
}
