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
    // As toSRGBA8 with 16 bits per sample in the result.
    static Bitmap toSRGBA16(const Bitmap& source, const std::vector<uint8_t>& icc, AlphaMode alpha);

    // Output profiles made with lcms2, as ICC data.
    static std::vector<uint8_t> sRGBProfileData();
    static std::vector<uint8_t> adobeRGBProfileData();
    static std::vector<uint8_t> proPhotoProfileData();
    // True when the data parse as an RGB profile that can be converted into.
    static bool isOutputProfile(const std::vector<uint8_t>& icc);
    // True when the profile describes sRGB (empty data included).
    static bool isSRGB(const std::vector<uint8_t>& icc);

    // Undoes premultiplied alpha of a 4-sample bitmap in place.
    static void unpremultiply(const Bitmap& bitmap);
    // Converts a bitmap of straight (not premultiplied) sRGB colours into
    // the profile, in place; alpha is kept. False when the profile cannot
    // be used.
    static bool convertFromSRGB(const Bitmap& bitmap, const std::vector<uint8_t>& icc);
};
