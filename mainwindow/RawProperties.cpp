/*
 * Asks the image's engine object for its properties and turns the result into display strings. On
 * any failure the default value is returned, with supported false and both texts empty.
 */
#include "RawProperties.h"

#include "QVXMPlatform.h"

#include <string>

RawProperties rawPropertiesOf(const SharedVxmImage& image)
{
    RawProperties properties;
    QVXMPlatform* platform = image ? image->platform() : nullptr;
    if (!platform)
        return properties;
    bool isRaw = false;
    std::string camera;
    std::string lens;
    int width = 0;
    int height = 0;
    if (platform->getImageProperties(&isRaw, &camera, &lens, &width, &height) != 0)
        return properties;
    // Camera and lens are filled for non-RAW images too, so only supported tells the two apart.
    properties.supported = isRaw;
    properties.camera = QString::fromLocal8Bit(camera.data(), int(camera.size()));
    properties.lens = QString::fromLocal8Bit(lens.data(), int(lens.size()));
    return properties;
}
