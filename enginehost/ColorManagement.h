#pragma once
// Colour conversion of RGBA bitmaps through lcms2. Profiles are ICC data as
// embedded in image files; an empty profile stands for sRGB.

#include <cstdint>
#include <vector>

#include "Bitmap.h"

class ColorManagement {
public:
    // True when the data parse as an ICC profile of the RGB colour space.
    static bool isRGBProfile(const std::vector<uint8_t>& icc);

    enum AlphaMode {
        Opaque, // every alpha sample is the maximum
        Straight,
        Premultiplied,
    };

    // Converts an 8- or 16-bit, 4-sample bitmap whose colours are in the
    // profile into an 8-bit RGBA bitmap in sRGB with premultiplied alpha,
    // tagged sRGB. With inPlace an 8-bit source is converted in its own
    // buffer, which the result then shares. Null on failure. A profile that
    // does not parse, or is not an RGB profile, counts as sRGB.
    static Bitmap toSRGBA8(const Bitmap& source, const std::vector<uint8_t>& icc, AlphaMode alpha, bool inPlace);
};
