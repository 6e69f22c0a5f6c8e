/*
 * Decodes image files into 8-bit sRGB bitmaps, turns and scales bitmaps, and converts between
 * bitmaps, QImage surfaces and the engine's descriptors. A path goes through openSource, the
 * decoder and the EXIF reader, and the decoded image is then converted to sRGB. Turning goes
 * through scaledImageRep, which scales while the pixels still lie as stored, then orients them,
 * then changes the depth. No state is kept between calls. Several results only point at the
 * caller's pixels, so that memory must outlive them; a resized transfer owns its block and has to
 * go back through deleteTransfer.
 */
#include "BitmapUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QString>


#include "ExifReader.h"
#include "ParallelRows.h"
#include "Resample.h"

namespace {

// A dot counts only after the last slash, so "/shots.old/IMG" has no extension, while
// "/shots/IMG.JPG" gives "jpg". The lambda takes unsigned char because tolower is undefined for
// negative char values.
std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Only the two plain quarter turns undo each other. The mirrorings 2 and 4, the half turn 3 and
// the diagonal flips 5 and 7 are their own inverses.
int inverseOrientation(int n)
{
    if (n == 6)
        return 8;
    if (n == 8)
        return 6;
    return n;
}

// A four-sample bitmap with the same samples (alpha at the maximum when
// the source has none); the source itself when it has four.
Bitmap withFourSamples(const Bitmap& b)
{
    if (b.samplesPerPixel() == 4)
        return b;
    Bitmap out = Bitmap::createUninitialized(b.width(), b.height(), b.bitsPerSample(), 4, b.colorSpace());
    if (out.isNull())
        return out;
    for (int y = 0; y < b.height(); ++y) {
        if (b.bitsPerSample() == 8) {
            const uint8_t* in = b.row(y);
            uint8_t* o = out.row(y);
            // The input pointer moves three samples per pixel, so a bitmap that reaches this loop
            // must have exactly three.
            for (int x = 0; x < b.width(); ++x, in += 3, o += 4) {
                o[0] = in[0];
                o[1] = in[1];
                o[2] = in[2];
                o[3] = 255;
            }
        } else {
            const auto* in = reinterpret_cast<const uint16_t*>(b.row(y));
            auto* o = reinterpret_cast<uint16_t*>(out.row(y));
            for (int x = 0; x < b.width(); ++x, in += 3, o += 4) {
                o[0] = in[0];
                o[1] = in[1];
                o[2] = in[2];
                o[3] = 65535;
            }
        }
    }
    return out;
}

// Expects four samples per pixel, as withFourSamples delivers, because the loops run over 4 *
// width samples. The target depth alone picks the loop, so going to 16 assumes 8-bit input and
// going to 8 assumes 16-bit input.
Bitmap withDepth(const Bitmap& b, int bps)
{
    if (b.isNull() || b.bitsPerSample() == bps)
        return b;
    Bitmap out = Bitmap::createUninitialized(b.width(), b.height(), bps, 4, b.colorSpace());
    if (out.isNull())
        return out;
    for (int y = 0; y < b.height(); ++y) {
        if (bps == 16) {
            const uint8_t* in = b.row(y);
            auto* o = reinterpret_cast<uint16_t*>(out.row(y));
            // Multiplying by 257 repeats the byte in both halves, so 0 stays 0 and 255 becomes
            // exactly 65535; a shift by 8 would stop at 65280.
            for (int i = 0; i < 4 * b.width(); ++i)
                o[i] = uint16_t(in[i] * 257);
        } else {
            const auto* in = reinterpret_cast<const uint16_t*>(b.row(y));
            uint8_t* o = out.row(y);
            // Adding half the divisor rounds to nearest: 65535 gives 255, and 32768 gives 8388607
            // / 65535 = 128. An 8-bit value widened by 257 comes back unchanged.
            for (int i = 0; i < 4 * b.width(); ++i)
                o[i] = uint8_t((uint32_t(in[i]) * 255 + 32767) / 65535);
        }
    }
    return out;
}

// Carries one 16-bit, four-sample pixel as a unit of 8 bytes, the counterpart of uint32_t for
// 8-bit pixels.
struct Pixel64 {
    uint16_t s[4];
};

// Writes the upright image of src (orientation n) into dst. Each upright
// pixel is fetched from its stored position; the work goes in 64 x 64
// tiles so that quarter turns stay within the caches, in bands of upright
// rows on several threads.
template <typename Pixel> void orientTiled(const Bitmap& src, const Bitmap& dst, int n)
{
    // These are the stored sizes, which the mirrored cases count back from. For 5 to 8 the caller
    // must have made dst h wide and w high, or the computed positions leave src.
    const int w = src.width();
    const int h = src.height();
    constexpr int kTile = 64;
    // A band writes only its own rows of dst and src is only read, so the threads need no locking.
    parallelRows(dst.height(), [&](int y0, int y1) {
        for (int ty = y0; ty < y1; ty += kTile) {
            const int tyEnd = std::min(y1, ty + kTile);
            for (int tx = 0; tx < dst.width(); tx += kTile) {
                const int txEnd = std::min(dst.width(), tx + kTile);
                for (int uy = ty; uy < tyEnd; ++uy) {
                    auto* out = reinterpret_cast<Pixel*>(dst.row(uy));
                    for (int ux = tx; ux < txEnd; ++ux) {
                        int x = ux, y = uy;
                        // Maps an upright position back to the stored one. With n = 6 and a stored
                        // image 4 wide and 3 high, upright (0, 0) reads x = 0, y = 2, the stored
                        // bottom-left pixel. Other codes, 1 among them, copy straight across.
                        switch (n) {
                        case 2: x = w - 1 - ux; break;
                        case 3: x = w - 1 - ux; y = h - 1 - uy; break;
                        case 4: y = h - 1 - uy; break;
                        case 5: x = uy; y = ux; break;
                        case 6: x = uy; y = h - 1 - ux; break;
                        case 7: x = w - 1 - uy; y = h - 1 - ux; break;
                        case 8: x = w - 1 - uy; y = ux; break;
                        default: break;
                        }
                        out[ux] = reinterpret_cast<const Pixel*>(src.row(y))[x];
                    }
                }
            }
        }
    }, kTile);
}

// Picks a pixel type as large as four samples, so both bitmaps need four samples and the same
// depth.
bool orientInto(const Bitmap& src, const Bitmap& dst, int n)
{
    if (src.bitsPerSample() == 16)
        orientTiled<Pixel64>(src, dst, n);
    else
        orientTiled<uint32_t>(src, dst, n);
    return true;
}

bool scaleInto(const Bitmap& src, const Bitmap& dst)
{
    return resampleArea(src, dst);
}

} // namespace

// Judges by the name alone and never opens the file, so any extension outside the list, such as
// "heic", counts as RAW too.
bool BitmapUtils::isRaw(const std::string& path)
{
    static const char* const kNotRaw[] = { "jpg", "jpeg", "tif", "tiff", "bmp", "png", "gif" };
    const std::string ext = lowerExtension(path);
    for (const char* e : kNotRaw)
        if (ext == e)
            return false;
    return true;
}

DecodedImage BitmapUtils::CreateCGImageFromPath(const std::string& path)
{
    std::string type;
    if (!ImageFileDecoder::openSource(path, &type))
        return DecodedImage();
    DecodedImage image = ImageFileDecoder::decode(path);
    // Only JPEG files are checked for RGB below. Other types are returned as decoded, possibly
    // null or in another colour model, so a caller that needs RGB must test the model itself, as
    // sRGBA8imageFromFileName does.
    if (type != "public.jpeg")
        return image;
    if (image.isNull() || image.model != DecodedImage::RGB) {
        qWarning("invalid or non-RGB source image, unsupported");
        return DecodedImage();
    }
    return image;
}

Bitmap BitmapUtils::sRGBA8FromCGImageRef(DecodedImage&& image)
{
    if (image.isNull())
        return Bitmap();
    // Pixels, profile and alpha mode are all taken out before image is reset, since the reset
    // would wipe them.
    Bitmap pixels = std::move(image.pixels);
    const std::vector<uint8_t> icc = std::move(image.iccProfile);
    const ColorManagement::AlphaMode alpha = image.alpha;
    image = DecodedImage();
    // The decoded buffer is ours alone, so an 8-bit image converts in place.
    return ColorManagement::toSRGBA8(pixels, icc, alpha, true);
}

Bitmap BitmapUtils::sRGBA8imageFromFileName(const std::string& path, int* iso, int* orientation,
    bool* flashNotFired, std::string* cameraModel)
{
    return sRGBA8imageFromFileName(path, iso, orientation, flashNotFired, cameraModel, nullptr);
}

Bitmap BitmapUtils::sRGBA8imageFromFileName(const std::string& path, int* iso, int* orientation,
    bool* flashNotFired, std::string* cameraModel, JpegSource* source)
{
    // Cleared before anything can fail, so a failed call cannot leave the bytes of an earlier file
    // in source.
    if (source)
        *source = JpegSource();
    std::string type;
    if (!ImageFileDecoder::openSource(path, &type)) {
        qWarning("Plugin: file open failed create CGImage from %s", path.c_str());
        return Bitmap();
    }
    qDebug("image type= %s", type.empty() ? "(null)" : type.c_str());
    DecodedImage image;
    std::vector<uint8_t> bytes;
    if (source && type == "public.jpeg") {
        // The bytes kept are the ones decoded.
        if (ImageFileDecoder::readFile(path, &bytes))
            image = ImageFileDecoder::decodeJpeg(bytes.data(), bytes.size());
        if (image.isNull() || image.model != DecodedImage::RGB)
            qWarning("invalid or non-RGB source image, unsupported");
    } else {
        image = CreateCGImageFromPath(path);
    }
    // Covers both branches, including a JPEG that could not be read. The EXIF outputs are written
    // only after this point, so a failure leaves them as they were.
    if (image.isNull() || image.model != DecodedImage::RGB) {
        qWarning("invalid or non-RGB source image, unsupported");
        return Bitmap();
    }
    // The bytes are filled only in the JPEG branch, so source stays empty for other types. The
    // profile is copied rather than moved because the conversion at the end still needs it.
    if (source && !bytes.empty()) {
        source->bytes = std::move(bytes);
        source->iccProfile = image.iccProfile;
        source->alpha = image.alpha;
    }
    const ExifFacts exif = ExifReader::read(path);
    if (orientation)
        *orientation = exif.orientation;
    // A file without ISO leaves the caller's value standing, whereas getExifOrientation reports -1
    // in that case.
    if (iso && exif.hasIso)
        *iso = exif.iso;
    if (flashNotFired)
        *flashNotFired = exif.flashNotFired;
    if (cameraModel)
        *cameraModel = exif.cameraModel();
    return sRGBA8FromCGImageRef(std::move(image));
}

// Reads the metadata without decoding pixels, which makes it the cheap choice when only the
// orientation or ISO is wanted.
bool BitmapUtils::getExifOrientation(int* orientation, int* iso, const std::string& path)
{
    if (!ImageFileDecoder::openSource(path, nullptr))
        return false;
    const ExifFacts exif = ExifReader::read(path);
    if (orientation)
        *orientation = exif.orientation;
    if (iso)
        *iso = exif.hasIso ? exif.iso : -1;
    return true;
}

// Works out the upright size first, scales in the stored layout, then turns. Scaling first means a
// reduced image has fewer pixels to turn.
Bitmap BitmapUtils::scaledImageRep(const Bitmap& b, int orientation, int maxDim, int bps, Bitmap::ColorSpace space)
{
    if (b.isNull() || (bps != 8 && bps != 16))
        return Bitmap();
    const int n = std::abs(orientation);
    // Codes 5 to 8 swap the sides, and so do their inverses, so the sign does not matter here.
    const bool quarterTurn = n >= 5 && n <= 8;
    const int baseW = quarterTurn ? b.height() : b.width();
    const int baseH = quarterTurn ? b.width() : b.height();
    // The scale stays 1 when the image already fits. Stored 4000 x 3000 with orientation 6 and
    // maxDim 1200 has an upright base of 3000 x 4000, so s is 0.3 and the result is 900 x 1200.
    float s = 1;
    if (baseW > maxDim || baseH > maxDim)
        s = float(std::min(double(maxDim) / baseW, double(maxDim) / baseH));
    // At least one pixel remains on a very thin image: 10000 x 3 limited to 1000 would otherwise
    // get a height of int(0.3) = 0.
    const int w = std::max(1, int(double(baseW) * double(s)));
    const int h = std::max(1, int(double(baseH) * double(s)));
    // Codes outside 1 to 8 in either sign are treated as upright.
    const int effective = n >= 2 && n <= 8 ? (orientation < 0 ? inverseOrientation(n) : n) : 1;

    // Scale in the stored orientation, then turn, then set the depth.
    const Bitmap source = withFourSamples(b);
    if (source.isNull())
        return Bitmap();
    // Back to the stored layout: the 900 x 1200 result above is scaled as 1200 x 900 and gets its
    // final sides from the turn.
    const int scaledW = quarterTurn ? h : w;
    const int scaledH = quarterTurn ? w : h;
    Bitmap scaled = source;
    if (scaledW != source.width() || scaledH != source.height()) {
        scaled = Bitmap::createUninitialized(scaledW, scaledH, source.bitsPerSample(), 4, space);
        if (scaled.isNull() || !scaleInto(source, scaled))
            return Bitmap();
    }
    Bitmap turned = scaled;
    // The second condition forces a copy when neither scaling nor turning is needed. Without it
    // the result could share its pixels with b, and callers that change the result in place would
    // change b as well.
    if (effective != 1 || scaled.data() == source.data()) {
        turned = Bitmap::createUninitialized(w, h, source.bitsPerSample(), 4, space);
        if (turned.isNull() || !orientInto(scaled, turned, effective))
            return Bitmap();
    }
    if (bps == turned.bitsPerSample())
        return turned;
    Bitmap result = withDepth(turned, bps);
    result.setColorSpace(space);
    return result;
}

void BitmapUtils::bitmapExifCompensated(Bitmap* b, int orientation, bool invert)
{
    if (!b || b->isNull() || orientation == 1)
        return;
    // The longer side as limit keeps the scale at 1, with or without a quarter turn, so this only
    // turns. A three-sample bitmap comes back with four samples.
    const int maxDim = std::max(b->width(), b->height());
    Bitmap turned
        = scaledImageRep(*b, invert ? -orientation : orientation, maxDim, b->bitsPerSample(), Bitmap::DeviceRGB);
    // On failure b keeps its old pixels and orientation, and the caller is not told.
    if (!turned.isNull())
        *b = turned;
}

std::unique_ptr<QImage> BitmapUtils::CreateARGBBitmapContext(QSize size, bool hasColorSpace, uint8_t* data,
    int bitsPerChannel, int bytesPerRow)
{
    if (!hasColorSpace)
        return nullptr;
    if (!data) {
        std::fputs("Memory not allocated!", stderr);
        return nullptr;
    }
    const QImage::Format format
        = bitsPerChannel == 8 ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA64_Premultiplied;
    // The QImage neither copies nor frees data, so the caller's buffer must stay valid as long as
    // the image is used.
    auto image = std::make_unique<QImage>(data, size.width(), size.height(), bytesPerRow, format);
    if (image->isNull() || (bitsPerChannel != 8 && bitsPerChannel != 16)) {
        std::fputs("Context not created!", stderr);
        return nullptr;
    }
    return image;
}

std::unique_ptr<QImage> BitmapUtils::CreateRGBBitmapContext(QSize size, bool hasColorSpace, uint8_t* data,
    int bitsPerChannel)
{
    if (!hasColorSpace)
        return nullptr;
    if (!data) {
        std::fputs("Memory not allocated!", stderr);
        return nullptr;
    }
    // Qt 5 has no three-sample 16-bit format.
    if (bitsPerChannel != 8) {
        std::fputs("Context not created!", stderr);
        return nullptr;
    }
    // Rows are packed without padding, and the explicit stride is needed because QImage otherwise
    // assumes rows aligned to 4 bytes: 5 pixels take 15 bytes here, not 16.
    auto image
        = std::make_unique<QImage>(data, size.width(), size.height(), size.width() * 3, QImage::Format_RGB888);
    if (image->isNull()) {
        std::fputs("Context not created!", stderr);
        return nullptr;
    }
    return image;
}

Bitmap BitmapUtils::bitmapForTransfer(const VXMImageTransfer& t, Bitmap::ColorSpace space)
{
    const int bps = t.depth ? 16 : 8;
    const int bytesPerSample = bps / 8;
    // The sample count follows from the stride, not from hasAlpha. At a width of 100 and 8 bits,
    // 400 bytes per row mean four samples and 300 mean three.
    const bool alpha = t.stride >= t.width * 4 * bytesPerSample;
    return Bitmap::wrap(t.data, t.width, t.height, bps, alpha ? 4 : 3, t.stride, space);
}

VXMImageTransfer* BitmapUtils::allocScaledTransfer(const VXMImageTransfer* t, int newWidth)
{
    if (!t || !t->data || t->width <= 0 || t->height <= 0 || newWidth <= 0)
        return nullptr;
    const int bps = t->depth ? 16 : 8;
    const int spp = t->hasAlpha ? 4 : 3;
    const Bitmap src = Bitmap::wrap(t->data, t->width, t->height, bps, spp, t->stride, Bitmap::DeviceRGB);
    if (src.isNull())
        return nullptr;
    // Keeps the proportions, rounding down but never below one row: 400 x 300 at a new width of
    // 100 gives 75.
    const int newHeight = std::max(1, int(double(newWidth) / t->width * t->height));
    // Draw into a four-sample bitmap, then keep the source's sample layout.
    const Bitmap four = withFourSamples(src);
    Bitmap drawn = Bitmap::createUninitialized(newWidth, newHeight, bps, 4, Bitmap::DeviceRGB);
    if (four.isNull() || drawn.isNull() || !scaleInto(four, drawn))
        return nullptr;
    const int bytesPerRow = newWidth * bps * spp / 8;
    auto* pixels = static_cast<uint8_t*>(std::malloc(size_t(bytesPerRow) * size_t(newHeight)));
    if (!pixels)
        return nullptr;
    const int bytesPerSample = bps / 8;
    for (int y = 0; y < newHeight; ++y) {
        const uint8_t* in = drawn.row(y);
        uint8_t* out = pixels + size_t(y) * size_t(bytesPerRow);
        if (spp == 4) {
            std::memcpy(out, in, size_t(bytesPerRow));
            continue;
        }
        // Drops the fourth sample that was added only for scaling, so the rows match the
        // three-sample layout of the source.
        for (int x = 0; x < newWidth; ++x)
            std::memcpy(out + size_t(x) * 3 * bytesPerSample, in + size_t(x) * 4 * bytesPerSample,
                size_t(3 * bytesPerSample));
    }
    // Copying t first carries over depth, hasAlpha and the other fields; size, stride and the data
    // pointers are then replaced so that none refers to t's pixels.
    auto* result = new VXMImageTransfer(*t);
    result->width = newWidth;
    result->height = newHeight;
    result->stride = bytesPerRow;
    result->data = pixels;
    // The second and third pointers lie inside the same block, so a single free of data releases
    // everything.
    result->data2 = pixels + bytesPerSample;
    result->data3 = pixels + 2 * bytesPerSample;
    return result;
}

// Pairs free with the malloc and delete with the new in allocScaledTransfer. A descriptor whose
// pixels came from elsewhere must not be passed here.
void BitmapUtils::deleteTransfer(VXMImageTransfer* t)
{
    if (!t)
        return;
    std::free(t->data);
    delete t;
}

void BitmapUtils::fillVXMIMAGE(VXMIMAGE* image, const Bitmap& b)
{
    if (!image)
        return;
    image->width = b.width();
    image->height = b.height();
    image->stride = b.bytesPerRow();
    // The descriptor borrows b's pixels, so b must outlive its use, and writes through it change
    // b.
    image->pixels = b.data();
    // Eight-bit pixels have 24 or 32 bits and sixteen-bit ones 48 or 64, so 32 separates the two
    // depths.
    if (b.bitsPerPixel() <= 32)
        image->format = b.hasAlpha() ? VXM_FMT_RGBA8 : VXM_FMT_RGB8;
    else
        image->format = b.hasAlpha() ? VXM_FMT_RGBA16 : VXM_FMT_RGB16;
}
