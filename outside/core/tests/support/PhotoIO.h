#pragma once
// Reading and writing 8-bit red, green, blue photographs for the tests,
// the before/after tool and the benchmarks (libpng, libjpeg).

#include <cstdint>
#include <string>
#include <vector>

namespace vxmtest {

struct Rgb8 {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 3
    bool empty() const { return pixels.empty(); }
};

// PNG (8 or 16 bits, grey or colour, alpha dropped) or JPEG by extension.
bool loadPhoto(const std::string& path, Rgb8* out, std::string* error = nullptr);

// The photograph reduced by area (a whole factor) until no side is longer
// than maxSide.
Rgb8 reduced(const Rgb8& image, int maxSide);

// Writes a PNG atomically (a temporary file renamed over the target).
bool savePng(const std::string& path, const Rgb8& image);

// Side by side with a small gap, for looking at results.
Rgb8 sideBySide(const std::vector<const Rgb8*>& images);

} // namespace vxmtest
