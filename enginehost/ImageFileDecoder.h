#pragma once
// The platform decoder of image files: JPEG (libjpeg-turbo), PNG (libpng),
// TIFF (libtiff), BMP and GIF (Qt). It delivers image 0 of a file in its
// stored orientation with its embedded colour profile, or reports the colour
// model it could not deliver. Damaged files return an empty image; nothing
// here ends the process.

#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ColorManagement.h"

struct DecodedImage {
    enum Model {
        Unknown,
        RGB,
        Gray,
        CMYK,
    };

    Bitmap pixels; // 8- or 16-bit, 4 samples; null when nothing was decoded
    ColorManagement::AlphaMode alpha = ColorManagement::Opaque;
    std::vector<uint8_t> iccProfile; // embedded profile; empty means sRGB
    Model model = Unknown;
    std::string type; // "public.jpeg", "public.png", "public.tiff", "com.microsoft.bmp", "com.compuserve.gif"

    bool isNull() const { return pixels.isNull(); }
};

class ImageFileDecoder {
public:
    // Reads the whole file; false when it cannot be opened or read.
    static bool readFile(const std::string& path, std::vector<uint8_t>* data);
    // The type identifier from the first bytes, empty when unknown.
    static std::string typeFromSignature(const uint8_t* data, size_t size);
    // True when the file can be opened for reading; its type is then set.
    static bool openSource(const std::string& path, std::string* type);
    // Decodes image 0. Grayscale and CMYK images come back with their model
    // and no pixels.
    static DecodedImage decode(const std::string& path);
    static DecodedImage decodeJpeg(const uint8_t* data, size_t size);
    static DecodedImage decodePng(const uint8_t* data, size_t size);
    static DecodedImage decodeTiff(const std::string& path);
    static DecodedImage decodeWithQt(const std::string& path, const std::string& type);
};
