#pragma once
// JPEG decoding through libjpeg-turbo. A damaged stream never ends the
// process: libjpeg's fatal errors return here with the library's message,
// and a stream whose scan data is damaged or ends early counts as damaged.

#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    bool grayscale = false; // JCS_GRAYSCALE
    bool cmyk = false; // JCS_CMYK or JCS_YCCK
    std::vector<uint8_t> iccProfile; // embedded profile, empty when none
};

class JpegDecoder {
public:
    // Reads the header (and the embedded ICC profile) of a JPEG stream.
    static bool readHeader(const uint8_t* data, size_t size, JpegHeader* header, std::string* error);
    // Decodes a three-component stream into an 8-bit RGBA bitmap (alpha 255)
    // in stored orientation; grayscale and CMYK streams are refused. The
    // header is filled when given.
    static Bitmap decodeRGBA(const uint8_t* data, size_t size, JpegHeader* header, std::string* error);
};
