#pragma once
// Reading image files into bitmaps and moving pixels between bitmaps and
// the engine's image descriptors. Stateless; every method may be called
// from any thread that owns the objects it is given.
//
// Results: a null Bitmap or DecodedImage, or false, reports a failure, with
// a log line where a file could not be read. Bitmaps made here are 8 or 16
// bits per sample with 4 samples (alpha last, premultiplied) unless stated.
// EXIF orientation is 1..8 as the standard defines it; a negative value -n
// stands for the inverse of n (an upright image drawn back into the stored
// orientation n).

#include <memory>
#include <string>

#include <QImage>
#include <QSize>

#include "Bitmap.h"
#include "ImageFileDecoder.h"
#include "VXMRecords.h"
#include "VexmoorCore.h"

class BitmapUtils {
public:
    // True unless the extension, in lower case, is jpg, jpeg, tif, tiff,
    // bmp, png or gif; a path without extension counts as RAW.
    static bool isRaw(const std::string& path);

    // Image 0 of the file. JPEG pixels come from libjpeg-turbo with their
    // embedded profile; grayscale and CMYK JPEG files are refused with a log
    // line. Null when the file cannot be decoded.
    static DecodedImage CreateCGImageFromPath(const std::string& path);

    // An 8-bit RGBA copy of the image in sRGB (premultiplied alpha), tagged
    // sRGB. The image's pixels may be reused; it is left empty.
    static Bitmap sRGBA8FromCGImageRef(DecodedImage&& image);

    // Decodes the file into 8-bit sRGB RGBA and reports its EXIF facts. The
    // ISO is written only when the file has one. The camera model is
    // replaced (empty when the file names no camera). Non-RGB images are
    // refused with "invalid or non-RGB source image, unsupported".
    static Bitmap sRGBA8imageFromFileName(const std::string& path, int* iso, int* orientation,
        bool* flashNotFired, std::string* cameraModel);

    // Orientation (default 1) and ISO (-1 when absent) of the file; false,
    // with the outputs untouched, when the file cannot be opened.
    static bool getExifOrientation(int* orientation, int* iso, const std::string& path);

    // A new bitmap showing b as EXIF orientation o prescribes, scaled so
    // that neither side exceeds maxDim (never enlarged), with bps bits per
    // sample, 4 samples and the given colour space.
    static Bitmap scaledImageRep(const Bitmap& b, int orientation, int maxDim, int bps, Bitmap::ColorSpace space);

    // Replaces b by its upright form (or, with invert, by the stored form);
    // orientation 1 leaves it as it is.
    static void bitmapExifCompensated(Bitmap* b, int orientation, bool invert);

    // Drawing surfaces over caller memory: with alpha (premultiplied, last)
    // of the given bytes per row, or without alpha (8 bits per channel
    // only). Null, with "Memory not allocated!" or "Context not created!" on
    // standard error, when they cannot be made.
    static std::unique_ptr<QImage> CreateARGBBitmapContext(QSize size, bool hasColorSpace, uint8_t* data,
        int bitsPerChannel, int bytesPerRow);
    static std::unique_ptr<QImage> CreateRGBBitmapContext(QSize size, bool hasColorSpace, uint8_t* data,
        int bitsPerChannel);

    // A resized copy of t, newWidth wide, with its own malloc'd pixels and
    // t's sample layout; null on failure. Free it with deleteTransfer.
    static VXMImageTransfer* allocScaledTransfer(const VXMImageTransfer* t, int newWidth);
    static void deleteTransfer(VXMImageTransfer* t);

    static void fillVXMIMAGE(VXMIMAGE* image, const Bitmap& b);

    // A bitmap over a descriptor's pixels (not copied).
    static Bitmap bitmapForTransfer(const VXMImageTransfer& t, Bitmap::ColorSpace space);
};
