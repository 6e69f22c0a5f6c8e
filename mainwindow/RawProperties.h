#pragma once
// What the RAW panels show of an image: whether its RAW development is
// supported, and its camera and lens.

#include "VxmImage.h"

#include <QString>

struct RawProperties {
    bool supported = false;
    QString camera;
    QString lens;
};

// Nothing supported when the image has no engine host object or its
// properties cannot be read.
RawProperties rawPropertiesOf(const SharedVxmImage& image);
