#pragma once
// Encoding bitmaps into image files: JPEG (libjpeg-turbo), TIFF (libtiff),
// PNG (libpng) and BMP. Every writer takes a bitmap of 3 or 4 samples with
// straight (not premultiplied) alpha; alpha is written only when asked.
// The file at path is created or replaced; on failure a partial file may
// remain, so callers write into a temporary file and rename it into place
// (see AtomicFile). Nothing here ends the process on a library error.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Bitmap.h"

struct EncodeOptions {
    std::vector<uint8_t> iccProfile; // embedded when not empty
    double dpiX = 72;
    double dpiY = 72;
    bool withAlpha = false; // write the fourth sample (TIFF, PNG)
    int bitsPerSample = 8; // TIFF and PNG: 8 or 16; JPEG and BMP always 8
    int jpegQuality = 93; // 1 .. 100
    int orientation = 1; // TIFF Orientation tag
    // TIFF resolution tags as given (unit 2 inch, 3 centimetre); dpi when unset.
    bool tiffResolutionSet = false;
    double tiffXResolution = 72;
    double tiffYResolution = 72;
    int tiffResolutionUnit = 2;
    std::string software; // TIFF Software tag, when not empty
    // JPEG only: marker segments written after the header, APPn payloads.
    std::vector<std::pair<int, std::vector<uint8_t>>> jpegMarkers;
};

class ImageFileWriter {
public:
    enum Type {
        None,
        JPEG,
        TIFF,
        PNG,
        BMP,
    };

    // The output type of a path by its lower-cased extension.
    static Type typeForPath(const std::string& path);

    static bool writeJpeg(const std::string& path, const Bitmap& b, const EncodeOptions& o, std::string* error);
    // LZW for 8 bits, no compression for 16 bits.
    static bool writeTiff(const std::string& path, const Bitmap& b, const EncodeOptions& o, std::string* error);
    static bool writePng(const std::string& path, const Bitmap& b, const EncodeOptions& o, std::string* error);
    // 24-bit, rows bottom-up.
    static bool writeBmp(const std::string& path, const Bitmap& b, const EncodeOptions& o, std::string* error);
    static bool write(Type type, const std::string& path, const Bitmap& b, const EncodeOptions& o, std::string* error);
};
