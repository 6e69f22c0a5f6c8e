#pragma once
// An interleaved bitmap: 8 or 16 bits per sample, 3 or 4 samples a pixel
// (a fourth sample is alpha), rows of bytesPerRow bytes and a colour-space
// tag. Copies share the pixel buffer; deepCopy() makes an independent one.
// A bitmap either owns its buffer (a malloc block, released with the last
// copy) or wraps memory that stays the caller's. Large released buffers are
// kept for a moment so that the next image of a similar size can take them
// instead of paging in fresh memory; what is not taken again is freed on a
// background thread.

#include <cstddef>
#include <cstdint>
#include <memory>

class Bitmap {
public:
    enum ColorSpace {
        DeviceRGB,
        SRGB,
    };

    Bitmap() = default;

    // A new bitmap with zeroed pixels; bytesPerRow 0 packs the rows. Null
    // when the size is not positive or memory runs out.
    static Bitmap create(int width, int height, int bitsPerSample, int samplesPerPixel, ColorSpace space,
        int bytesPerRow = 0);
    // As create, with pixels left uninitialised: for bitmaps that are
    // written completely right away.
    static Bitmap createUninitialized(int width, int height, int bitsPerSample, int samplesPerPixel,
        ColorSpace space, int bytesPerRow = 0);
    // An uninitialised block for a large image, freed with std::free: on
    // huge pages where the system offers them, so that its first writes take
    // one page fault per 2 MB instead of one per 4 KB. Null on failure.
    static uint8_t* allocateLargeBlock(size_t bytes);
    // A bitmap that takes ownership of a malloc block.
    static Bitmap adopt(uint8_t* pixels, int width, int height, int bitsPerSample, int samplesPerPixel,
        int bytesPerRow, ColorSpace space);
    // A bitmap over memory the caller keeps alive.
    static Bitmap wrap(uint8_t* pixels, int width, int height, int bitsPerSample, int samplesPerPixel,
        int bytesPerRow, ColorSpace space);

    bool isNull() const { return m_pixels == nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int bitsPerSample() const { return m_bitsPerSample; }
    int samplesPerPixel() const { return m_samplesPerPixel; }
    bool hasAlpha() const { return m_samplesPerPixel == 4; }
    int bitsPerPixel() const { return m_bitsPerSample * m_samplesPerPixel; }
    int bytesPerPixel() const { return bitsPerPixel() / 8; }
    int bytesPerRow() const { return m_bytesPerRow; }
    size_t byteCount() const { return size_t(m_bytesPerRow) * size_t(m_height); }
    uint8_t* data() const { return m_pixels; }
    uint8_t* row(int y) const { return m_pixels + size_t(y) * size_t(m_bytesPerRow); }
    ColorSpace colorSpace() const { return m_colorSpace; }
    void setColorSpace(ColorSpace space) { m_colorSpace = space; }

    // An owned copy of the pixels with the same geometry; null on failure.
    Bitmap deepCopy() const;

private:
    static Bitmap adoptBlock(uint8_t* pixels, size_t capacity, int width, int height, int bitsPerSample,
        int samplesPerPixel, int bytesPerRow, ColorSpace space);

    std::shared_ptr<uint8_t> m_owner;
    uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerSample = 8;
    int m_samplesPerPixel = 4;
    int m_bytesPerRow = 0;
    ColorSpace m_colorSpace = DeviceRGB;
};
