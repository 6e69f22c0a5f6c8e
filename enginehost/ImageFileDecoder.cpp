/*
 * Turns JPEG, PNG, TIFF, BMP and GIF files into a DecodedImage with pixels, colour model, alpha
 * kind and ICC profile. The decoder is picked by the first bytes of the file, not by its name.
 * Gray and CMYK images that are recognised come back with the model set but without pixels, and
 * failures come back without pixels as well. The PNG, TIFF and Qt paths compare the size claimed
 * by the header with the size of the file before they allocate a bitmap. The stored orientation is
 * left for the caller to apply.
 */
#include "ImageFileDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include "ImageFileLimits.h"
#include "JpegDecoder.h"
#include "SourceFile.h"

namespace {

// Read position in a PNG held in memory. The bytes are borrowed and must outlive the decoding.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

// Everything that has to survive a jump out of libpng. The destructor frees the libpng structures
// on each way out of decodePng, including the early returns.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Bitmap bitmap; // written after setjmp, so it lives in this object
    std::vector<png_bytep> rows;
    char message[256] = { 0 };
    ~PngState()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void pngRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return, so a file cut short never reaches the copy.
    if (src->offset + length > src->size)
        png_error(png, "unexpected end of PNG data");
    std::memcpy(out, src->data + src->offset, length);
    src->offset += length;
}

// The text is stored before the jump because decodePng logs it after landing; longer messages are
// cut to 255 characters.
void pngError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof(state->message), "%s", message);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void pngWarning(png_structp, png_const_charp) { }

void tiffError(const char* module, const char* fmt, va_list ap)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), fmt, ap);
    qWarning("libtiff %s: %s", module ? module : "", text);
}

// The libtiff handlers belong to the whole process, so they are installed once; warnings are
// switched off.
void installTiffHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(tiffError);
        TIFFSetWarningHandler(nullptr);
    });
}

// Little-endian: bytes 34 12 (hex) give 0x1234. The caller makes sure that at + 1 is inside the
// data.
uint16_t le16(const std::vector<uint8_t>& d, size_t at)
{
    return uint16_t(d[at] | d[at + 1] << 8);
}

// The largest canvas Qt's GIF reader can make for image 0: the logical
// screen, widened to the first frame's extent (Qt uses that extent when it
// disbelieves the screen size). 0 when the header is cut short.
uint64_t gifCanvasPixels(const std::vector<uint8_t>& d)
{
    // Six bytes of signature and seven of the logical screen descriptor.
    if (d.size() < 13)
        return 0;
    uint64_t width = le16(d, 6), height = le16(d, 8);
    size_t at = 13;
    // Skips the global colour table of 3 * 2^(n + 1) bytes: the largest n, 7, gives 768.
    if (d[10] & 0x80)
        at += 3 * (size_t(2) << (d[10] & 7));
    // Extensions are a label and sub-blocks up to an empty one.
    while (at < d.size() && d[at] == 0x21) {
        at += 2;
        // Each sub-block is a length byte and that many bytes. A cut file can push the position
        // past the end, so it is tested before each read.
        while (at < d.size() && d[at] != 0)
            at += size_t(d[at]) + 1;
        ++at;
    }
    if (at + 9 <= d.size() && d[at] == 0x2C) {
        // Offset plus size: a 10 pixel wide screen with a frame 20 wide at left 5 counts as 25.
        width = std::max<uint64_t>(width, uint64_t(le16(d, at + 1)) + le16(d, at + 5));
        height = std::max<uint64_t>(height, uint64_t(le16(d, at + 3)) + le16(d, at + 7));
    }
    return width * height;
}

// Width times height of a BMP's information header (either sign of the
// height); 0 when the header is cut short.
uint64_t bmpPixels(const std::vector<uint8_t>& d)
{
    // 26 bytes reach the end of the 32-bit height at offset 22, the furthest field read here.
    if (d.size() < 26)
        return 0;
    const uint32_t headerSize = uint32_t(d[14] | d[15] << 8 | d[16] << 16 | uint32_t(d[17]) << 24);
    // The old 12-byte header stores 16-bit sizes; the longer ones store signed 32-bit sizes.
    if (headerSize == 12)
        return uint64_t(le16(d, 18)) * le16(d, 20);
    const auto s32 = [&](size_t at) {
        return int32_t(uint32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24));
    };
    // Widened to 64 bits before abs, since the lowest 32-bit value has no positive counterpart. A
    // negative height marks rows stored from the top down.
    return uint64_t(std::abs(int64_t(s32(18)))) * uint64_t(std::abs(int64_t(s32(22))));
}

} // namespace

// Measures the file by seeking to its end and then reads it in one go. An empty file succeeds with
// empty data, while a short read fails. After a failure the contents of data are not to be used.
bool ImageFileDecoder::readFile(const std::string& path, std::vector<uint8_t>* data)
{
    FILE* f = SourceFile::openStream(path);
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        data->resize(size_t(size));
        ok = size == 0 || std::fread(data->data(), 1, size_t(size), f) == size_t(size);
    }
    std::fclose(f);
    return ok;
}

// Each test checks the length before it touches the bytes, so any n works, including 0. TIFF is
// matched with the marker 42 in both byte orders; BigTIFF uses 43 and gives the empty string like
// other unknown data.
std::string ImageFileDecoder::typeFromSignature(const uint8_t* d, size_t n)
{
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return "public.jpeg";
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0)
        return "public.png";
    if (n >= 4 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0))
        return "public.tiff";
    if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        return "com.microsoft.bmp";
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
        return "com.compuserve.gif";
    return std::string();
}

// True means that the file could be opened, not that its type is known: unknown or empty contents
// give true with an empty type.
bool ImageFileDecoder::openSource(const std::string& path, std::string* type)
{
    FILE* f = SourceFile::openStream(path);
    if (!f)
        return false;
    // Sixteen bytes cover the longest signature tested, the eight bytes of PNG.
    uint8_t head[16];
    const size_t n = std::fread(head, 1, sizeof(head), f);
    std::fclose(f);
    if (type)
        *type = typeFromSignature(head, n);
    return true;
}

DecodedImage ImageFileDecoder::decode(const std::string& path)
{
    std::string type;
    // An unreadable file and an unknown type both give a default DecodedImage with no type.
    if (!openSource(path, &type) || type.empty())
        return DecodedImage();
    if (type == "public.tiff")
        return decodeTiff(path);
    if (type == "com.microsoft.bmp" || type == "com.compuserve.gif")
        return decodeWithQt(path, type);
    std::vector<uint8_t> data;
    if (!readFile(path, &data))
        return DecodedImage();
    if (type == "public.jpeg")
        return decodeJpeg(data.data(), data.size());
    // PNG is the one type left at this point.
    return decodePng(data.data(), data.size());
}

DecodedImage ImageFileDecoder::decodeJpeg(const uint8_t* data, size_t size)
{
    DecodedImage image;
    image.type = "public.jpeg";
    JpegHeader header;
    std::string error;
    if (!JpegDecoder::readHeader(data, size, &header, &error)) {
        qWarning("JPEG: %s", error.c_str());
        return image;
    }
    // Copied before the model is examined, so gray and CMYK results carry their profile too.
    image.iccProfile = header.iccProfile;
    if (header.grayscale || header.components == 1) {
        image.model = DecodedImage::Gray;
        return image;
    }
    if (header.cmyk || header.components == 4) {
        image.model = DecodedImage::CMYK;
        return image;
    }
    image.pixels = JpegDecoder::decodeRGBA(data, size, nullptr, &error);
    if (image.pixels.isNull()) {
        qWarning("JPEG: %s", error.c_str());
        return image;
    }
    image.model = DecodedImage::RGB;
    return image;
}

DecodedImage ImageFileDecoder::decodePng(const uint8_t* data, size_t size)
{
    DecodedImage image;
    image.type = "public.png";
    PngSource source { data, size, 0 };
    PngState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, pngError, pngWarning);
    if (!s.png)
        return image;
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return image;
    // Errors in the libpng calls below land here. The bitmap and the row pointers are members of
    // s, so its destructor still releases them on return.
    if (setjmp(png_jmpbuf(s.png))) {
        qWarning("PNG: %s", s.message);
        image.pixels = Bitmap();
        return image;
    }
    png_set_read_fn(s.png, &source, pngRead);
    png_read_info(s.png, s.info);
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    const int colorType = png_get_color_type(s.png, s.info);
    const int depth = png_get_bit_depth(s.png, s.info);

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    // The profile memory belongs to the info structure and goes away with it, hence the copy.
    if (png_get_iCCP(s.png, s.info, &name, &compression, &profile, &profileLength) && profile)
        image.iccProfile.assign(profile, profile + profileLength);

    // Palette images have the colour bit set and continue; gray ones, with or without alpha, stop
    // here.
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        image.model = DecodedImage::Gray;
        return image;
    }
    // The stored rows, a filter byte each, that the data must inflate to.
    if (!ImageFileLimits::fits(uint64_t(png_get_rowbytes(s.png, s.info) + 1) * height, size,
            ImageFileLimits::kDeflateBytesPerByte)) {
        qWarning("PNG: image size in the header too large for the file");
        return image;
    }
    // Asked before png_read_update_info, which rewrites the info to describe the converted rows.
    const bool transparency = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(s.png, s.info, PNG_INFO_tRNS);
    const bool sixteen = depth == 16;
    // From here the transformations bring the remaining colour types to four samples: palettes
    // become RGB, tRNS becomes alpha, and images with neither get an opaque filler.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(s.png);
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(s.png);
    // PNG stores 16-bit samples with the high byte first; the bitmap takes them in little-endian
    // order.
    if (sixteen)
        png_set_swap(s.png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(s.png, s.info, PNG_INFO_tRNS))
        png_set_filler(s.png, sixteen ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image run all passes of an interlaced file. Like the other transformations it
    // has to be requested before the update.
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);

    s.bitmap = Bitmap::createUninitialized(int(width), int(height), sixteen ? 16 : 8, 4, Bitmap::DeviceRGB);
    // From the update on, png_get_rowbytes gives the converted size: 10 palette pixels take 40
    // bytes. A row longer than the bitmap's would be written past its end.
    if (s.bitmap.isNull() || png_get_rowbytes(s.png, s.info) > size_t(s.bitmap.bytesPerRow())) {
        qWarning("PNG: image too large");
        return image;
    }
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = s.bitmap.row(int(y));
    png_read_image(s.png, s.rows.data());
    image.pixels = s.bitmap;
    // PNG colours are stored without being multiplied by alpha.
    image.alpha = transparency ? ColorManagement::Straight : ColorManagement::Opaque;
    image.model = DecodedImage::RGB;
    return image;
}

DecodedImage ImageFileDecoder::decodeTiff(const std::string& path)
{
    DecodedImage image;
    image.type = "public.tiff";
    installTiffHandlers();
    const int fd = SourceFile::open(path);
    if (fd < 0)
        return image;
    struct stat st;
    // Compared further down with the size that the header claims for the pixels.
    const uint64_t fileSize = ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    // TIFFClose closes the descriptor too.
    TIFF* tif = TIFFFdOpen(fd, path.c_str(), "r");
    // When the open fails, libtiff has not taken over the descriptor, so it is closed here.
    if (!tif) {
        ::close(fd);
        return image;
    }
    // This value stands if the tag is missing, so such a file goes on to the RGBA reader.
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    uint32_t iccLength = 0;
    void* icc = nullptr;
    // libtiff owns this memory until TIFFClose, so the bytes are copied now.
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc)
        image.iccProfile.assign(static_cast<uint8_t*>(icc), static_cast<uint8_t*>(icc) + iccLength);
    if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
        image.model = DecodedImage::Gray;
        TIFFClose(tif);
        return image;
    }
    if (photometric == PHOTOMETRIC_SEPARATED) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
        image.model = DecodedImage::CMYK;
        TIFFClose(tif);
        return image;
    }
    char message[1024] = { 0 };
    TIFFRGBAImage reader;
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&reader, tif, 0, message)) {
        qWarning("TIFF: %s", message);
        TIFFClose(tif);
        return image;
    }
    uint16_t bitsPerSample = 8;
    uint16_t samplesPerPixel = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    // Counted in bits and rounded up to bytes: 100 x 100 with three 8-bit samples gives 30000. The
    // 64-bit factor comes first so that the product is not computed in 32 bits.
    const uint64_t storedBytes
        = (uint64_t(reader.width) * reader.height * samplesPerPixel * std::max<uint16_t>(bitsPerSample, 1) + 7) / 8;
    if (!ImageFileLimits::fits(storedBytes, fileSize, ImageFileLimits::kTiffBytesPerByte)) {
        qWarning("TIFF: image size in the header too large for the file");
        TIFFRGBAImageEnd(&reader);
        TIFFClose(tif);
        return image;
    }
    // Keep the stored row order; the caller applies the orientation.
    reader.req_orientation = reader.orientation;
    // libtiff reduces deeper samples to 8 bits and writes the raster without gaps, so the bitmap's
    // rows must be exactly 4 * width bytes.
    Bitmap bitmap = Bitmap::createUninitialized(int(reader.width), int(reader.height), 8, 4, Bitmap::DeviceRGB);
    const bool ok = !bitmap.isNull()
        && TIFFRGBAImageGet(&reader, reinterpret_cast<uint32_t*>(bitmap.data()), reader.width, reader.height);
    const bool hasAlpha = reader.alpha != 0;
    const bool associated = reader.alpha == EXTRASAMPLE_ASSOCALPHA || reader.alpha == EXTRASAMPLE_UNASSALPHA;
    TIFFRGBAImageEnd(&reader);
    TIFFClose(tif);
    // After a failed read the uninitialised bitmap is dropped, and the result has no pixels.
    if (!ok)
        return image;
    // libtiff packs each pixel as A<<24 | B<<16 | G<<8 | R, which is R, G,
    // B, A in memory on little-endian machines.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "TIFF raster byte order");
    image.pixels = bitmap;
    // Unassociated alpha comes back premultiplied as well.
    image.alpha = hasAlpha && associated ? ColorManagement::Premultiplied : ColorManagement::Opaque;
    image.model = DecodedImage::RGB;
    return image;
}

DecodedImage ImageFileDecoder::decodeWithQt(const std::string& path, const std::string& type)
{
    DecodedImage image;
    image.type = type;
    std::vector<uint8_t> data;
    if (!readFile(path, &data))
        return image;
    const bool gif = type == "com.compuserve.gif";
    // Checked before Qt sees the data, because its reader allocates the canvas from the header's
    // numbers.
    if (!ImageFileLimits::fits(gif ? gifCanvasPixels(data) : bmpPixels(data), data.size(),
            gif ? ImageFileLimits::kGifPixelsPerByte : ImageFileLimits::kBmpPixelsPerByte)) {
        qWarning("%s: image size in the header too large for the file", type.c_str());
        return image;
    }
    // fromRawData does not copy: data must live as long as bytes, buffer and reader, which its
    // earlier declaration ensures.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), int(data.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, gif ? "gif" : "bmp");
    reader.setAutoTransform(false);
    // A single read, so an animated GIF gives its first frame.
    QImage decoded = reader.read();
    if (decoded.isNull()) {
        qWarning("%s: %s", type.c_str(), qPrintable(reader.errorString()));
        return image;
    }
    if (decoded.format() == QImage::Format_Grayscale8 || decoded.format() == QImage::Format_Grayscale16) {
        image.model = DecodedImage::Gray;
        return image;
    }
    // Asked before the conversion, since RGBA8888 has an alpha channel in any case.
    const bool alpha = decoded.hasAlphaChannel();
    decoded = decoded.convertToFormat(QImage::Format_RGBA8888);
    Bitmap bitmap = Bitmap::createUninitialized(decoded.width(), decoded.height(), 8, 4, Bitmap::DeviceRGB);
    if (bitmap.isNull())
        return image;
    // Copied row by row, as the two images may pad their rows differently.
    for (int y = 0; y < decoded.height(); ++y)
        std::memcpy(bitmap.row(y), decoded.constScanLine(y), size_t(decoded.width()) * 4);
    const QByteArray icc = decoded.colorSpace().iccProfile();
    image.iccProfile.assign(icc.begin(), icc.end());
    image.pixels = bitmap;
    image.alpha = alpha ? ColorManagement::Straight : ColorManagement::Opaque;
    image.model = DecodedImage::RGB;
    return image;
}
