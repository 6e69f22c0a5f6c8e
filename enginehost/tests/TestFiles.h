#pragma once
// Test images made by the tests themselves: JPEG, PNG and TIFF files
// encoded with the libraries, EXIF written with exiv2, and a Display P3
// profile built with lcms2.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testimages {

// Colour of pixel (x, y) as 0xRRGGBB.
using PixelFn = std::function<uint32_t(int x, int y)>;

uint32_t gradient(int x, int y);

// components: 1 grayscale, 3 colour, 4 CMYK.
bool writeJpeg(const std::string& path, int width, int height, const PixelFn& pixel, int components = 3,
    const std::vector<uint8_t>& icc = {}, int quality = 92);
bool writePng(const std::string& path, int width, int height, const PixelFn& pixel, bool gray = false,
    bool sixteenBit = false);
bool writeTiff(const std::string& path, int width, int height, const PixelFn& pixel, bool gray = false);

// A small camera RAW file: a DNG whose raw image is a 16-bit RGGB colour
// filter array of width x height (12-bit values), with an 8-bit RGB preview
// of previewWidth x previewHeight in its first directory.
bool writeDng(const std::string& path, int width, int height, int previewWidth, int previewHeight,
    const PixelFn& pixel = gradient);

// Sets EXIF keys ("Exif.Image.Orientation" = "6", ...) in an existing file.
bool writeExif(const std::string& path, const std::map<std::string, std::string>& values);

std::vector<uint8_t> displayP3Profile();
std::vector<uint8_t> readAll(const std::string& path);
bool writeAll(const std::string& path, const std::vector<uint8_t>& data);

} // namespace testimages
