#pragma once
// How many pixels an image file can hold for its size. Each bound comes
// from the best compression of the format, so no real image exceeds it; a
// header that claims more belongs to a damaged file or one made to exhaust
// memory, and the decoders refuse it before they allocate anything.

#include <cstdint>

namespace ImageFileLimits {

// JPEG (Huffman coding): every 8 by 8 block costs at least one bit.
constexpr double kJpegPixelsPerByte = 64 * 8;
// PNG: deflate expands one byte into at most 1032 (zlib's bound).
constexpr double kDeflateBytesPerByte = 1032;
// GIF: an LZW code of at least 3 bits stands for at most 4096 pixels.
constexpr double kGifPixelsPerByte = 4096.0 * 8 / 3;
// BMP: a run-length pair of 2 bytes gives at most 255 pixels.
constexpr double kBmpPixelsPerByte = 128;
// TIFF: LZW's 9-bit codes of at most 4096 bytes, the largest expansion of
// the usual compressions (deflate 1032, PackBits 64, none 1).
constexpr double kTiffBytesPerByte = 4096.0 * 8 / 9;

// Whether count units (pixels, or decoded bytes) fit into fileBytes bytes
// at perByte units per byte.
inline bool fits(uint64_t count, uint64_t fileBytes, double perByte)
{
    return double(count) <= double(fileBytes) * perByte;
}

} // namespace ImageFileLimits
