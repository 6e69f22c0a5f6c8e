#include "Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool validGeometry(int width, int height, int bitsPerSample, int samplesPerPixel, int bytesPerRow)
{
    if (width <= 0 || height <= 0)
        return false;
    if (bitsPerSample != 8 && bitsPerSample != 16)
        return false;
    if (samplesPerPixel != 3 && samplesPerPixel != 4)
        return false;
    const int64_t minRow = int64_t(width) * bitsPerSample / 8 * samplesPerPixel;
    return bytesPerRow >= minRow && int64_t(bytesPerRow) * height < (int64_t(1) << 40);
}

} // namespace

Bitmap Bitmap::create(int width, int height, int bitsPerSample, int samplesPerPixel, ColorSpace space,
    int bytesPerRow)
{
    if (bytesPerRow == 0 && width > 0)
        bytesPerRow = int(std::min<int64_t>(int64_t(width) * bitsPerSample / 8 * samplesPerPixel, INT32_MAX));
    if (!validGeometry(width, height, bitsPerSample, samplesPerPixel, bytesPerRow))
        return Bitmap();
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(bytesPerRow) * size_t(height), 1));
    if (!pixels)
        return Bitmap();
    return adopt(pixels, width, height, bitsPerSample, samplesPerPixel, bytesPerRow, space);
}

Bitmap Bitmap::adopt(uint8_t* pixels, int width, int height, int bitsPerSample, int samplesPerPixel,
    int bytesPerRow, ColorSpace space)
{
    Bitmap b = wrap(pixels, width, height, bitsPerSample, samplesPerPixel, bytesPerRow, space);
    if (b.isNull()) {
        std::free(pixels);
        return b;
    }
    b.m_owner = std::shared_ptr<uint8_t>(pixels, [](uint8_t* p) { std::free(p); });
    return b;
}

Bitmap Bitmap::wrap(uint8_t* pixels, int width, int height, int bitsPerSample, int samplesPerPixel,
    int bytesPerRow, ColorSpace space)
{
    Bitmap b;
    if (!pixels || !validGeometry(width, height, bitsPerSample, samplesPerPixel, bytesPerRow))
        return b;
    b.m_pixels = pixels;
    b.m_width = width;
    b.m_height = height;
    b.m_bitsPerSample = bitsPerSample;
    b.m_samplesPerPixel = samplesPerPixel;
    b.m_bytesPerRow = bytesPerRow;
    b.m_colorSpace = space;
    return b;
}

Bitmap Bitmap::deepCopy() const
{
    if (isNull())
        return Bitmap();
    auto* pixels = static_cast<uint8_t*>(std::malloc(byteCount()));
    if (!pixels)
        return Bitmap();
    std::memcpy(pixels, m_pixels, byteCount());
    return adopt(pixels, m_width, m_height, m_bitsPerSample, m_samplesPerPixel, m_bytesPerRow, m_colorSpace);
}
