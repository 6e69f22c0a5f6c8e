#include "JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "ImageFileLimits.h"
#include "RowBands.h"

namespace {

// Error manager that jumps back instead of calling exit(), and keeps the
// library's message for the caller's log.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated; // damaged or missing scan data
};

void onError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Level -1 is a warning about the data. Warnings that mean damaged or
    // missing scan data (the rest of the image comes out grey or garbled)
    // count as a damaged file; the harmless ones are common in camera files.
    if (level < 0) {
        switch (cinfo->err->msg_code) {
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            if (!err->truncated)
                (*cinfo->err->format_message)(cinfo, err->message);
            err->truncated = true;
            break;
        default:
            break;
        }
    }
    if (level < 0)
        ++cinfo->err->num_warnings;
}

void onOutputMessage(j_common_ptr) { }

class Decompressor {
public:
    Decompressor()
    {
        cinfo.err = jpeg_std_error(&err.base);
        err.base.error_exit = onError;
        err.base.emit_message = onMessage;
        err.base.output_message = onOutputMessage;
        err.message[0] = 0;
        err.truncated = false;
    }
    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }

    jpeg_decompress_struct cinfo;
    ErrorManager err;
    bool created = false;
    Bitmap bitmap; // written after setjmp, so it lives in this object
};

void fillHeader(jpeg_decompress_struct& cinfo, JpegHeader* header)
{
    if (!header)
        return;
    header->width = int(cinfo.image_width);
    header->height = int(cinfo.image_height);
    header->components = cinfo.num_components;
    header->grayscale = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    header->cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    header->iccProfile.clear();
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    if (jpeg_read_icc_profile(&cinfo, &icc, &iccLength) && icc) {
        header->iccProfile.assign(icc, icc + iccLength);
        std::free(icc);
    }
}

// Sets up the decompressor and reads the header; false on a fatal error,
// which the caller reaches through its own setjmp.
void start(Decompressor& d, const uint8_t* data, size_t size)
{
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&d.cinfo, TRUE);
}

// Rows y0 .. y1 - 1 of the image, decoded into bitmap by a decompressor of
// their own that skips the rows above (Huffman decoding only). The band
// that ends the image finishes the stream, so damage anywhere in the scan
// is seen there.
bool decodeBand(const uint8_t* data, size_t size, const Bitmap& bitmap, int y0, int y1)
{
    Decompressor d;
    if (setjmp(d.err.jump))
        return false;
    start(d, data, size);
    jpeg_decompress_struct& cinfo = d.cinfo;
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (int(cinfo.output_width) != bitmap.width() || int(cinfo.output_height) != bitmap.height()) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    if (y0 > 0 && jpeg_skip_scanlines(&cinfo, JDIMENSION(y0)) != JDIMENSION(y0)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    JSAMPROW rows[16];
    while (int(cinfo.output_scanline) < y1 && !d.err.truncated) {
        const int wanted = std::min(16, y1 - int(cinfo.output_scanline));
        for (int i = 0; i < wanted; ++i)
            rows[i] = bitmap.row(int(cinfo.output_scanline) + i);
        if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(wanted)) == 0)
            break;
    }
    const bool whole = int(cinfo.output_scanline) == y1 && !d.err.truncated;
    if (whole && y1 == bitmap.height())
        jpeg_finish_decompress(&cinfo);
    else
        jpeg_abort_decompress(&cinfo);
    return whole && !d.err.truncated;
}

constexpr long long kBandedPixels = 1 << 21;

// Large sequential streams are decoded in bands of rows on several threads;
// null when the stream is not decoded this way or a band fails, so that
// the one-piece decoder has the last word on damaged files. Each band
// entropy-decodes every row above it again, so the bands take about three
// times the processor time of one piece: worth it for one file, not while
// other image jobs keep the processors busy.
Bitmap decodeInBands(const uint8_t* data, size_t size, jpeg_decompress_struct& cinfo)
{
    const int threads = ImageJobScope::running() > 1 ? 1 : pixelThreadLimit();
    const long long pixels = (long long)cinfo.image_width * cinfo.image_height;
    if (threads < 2 || pixels < kBandedPixels || cinfo.progressive_mode || cinfo.arith_code)
        return Bitmap();
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_calc_output_dimensions(&cinfo);
    const int width = int(cinfo.output_width), height = int(cinfo.output_height);
    // Bands of whole rows of MCUs.
    const int unit = std::max(1, cinfo.max_v_samp_factor * DCTSIZE);
    const int units = (height + unit - 1) / unit;
    const int bands = std::min(threads, units);
    if (bands < 2)
        return Bitmap();
    Bitmap bitmap = Bitmap::createUninitialized(width, height, 8, 4, Bitmap::DeviceRGB);
    if (bitmap.isNull())
        return Bitmap();
    std::vector<char> ok(size_t(bands), 0);
    forEachRowBand(bands, bands, [&](int first, int end) {
        for (int b = first; b < end; ++b) {
            const int y0 = std::min(height, int((long long)units * b / bands) * unit);
            const int y1 = std::min(height, int((long long)units * (b + 1) / bands) * unit);
            ok[size_t(b)] = y1 <= y0 || decodeBand(data, size, bitmap, y0, y1);
        }
    });
    for (char o : ok)
        if (!o)
            return Bitmap();
    return bitmap;
}

} // namespace

bool JpegDecoder::readHeader(const uint8_t* data, size_t size, JpegHeader* header, std::string* error)
{
    if (!data || size == 0) {
        if (error)
            *error = "empty JPEG stream";
        return false;
    }
    Decompressor d;
    if (setjmp(d.err.jump)) {
        if (error)
            *error = d.err.message;
        return false;
    }
    start(d, data, size);
    fillHeader(d.cinfo, header);
    return true;
}

Bitmap JpegDecoder::decodeRGBA(const uint8_t* data, size_t size, JpegHeader* header, std::string* error)
{
    if (!data || size == 0) {
        if (error)
            *error = "empty JPEG stream";
        return Bitmap();
    }
    Decompressor d;
    if (setjmp(d.err.jump)) {
        if (error)
            *error = d.err.message;
        return Bitmap();
    }
    start(d, data, size);
    fillHeader(d.cinfo, header);
    jpeg_decompress_struct& cinfo = d.cinfo;
    const bool rgbStream = cinfo.num_components == 3 && cinfo.jpeg_color_space != JCS_GRAYSCALE
        && cinfo.jpeg_color_space != JCS_CMYK && cinfo.jpeg_color_space != JCS_YCCK;
    if (!rgbStream) {
        if (error)
            *error = "not a three-component RGB stream";
        return Bitmap();
    }
    if (!ImageFileLimits::fits(uint64_t(cinfo.image_width) * cinfo.image_height, size,
            ImageFileLimits::kJpegPixelsPerByte)) {
        if (error)
            *error = "image size in the header too large for the stream";
        return Bitmap();
    }
    d.bitmap = decodeInBands(data, size, cinfo);
    if (!d.bitmap.isNull())
        return d.bitmap;
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    d.bitmap = Bitmap::createUninitialized(int(cinfo.output_width), int(cinfo.output_height), 8, 4, Bitmap::DeviceRGB);
    if (d.bitmap.isNull()) {
        if (error)
            *error = "out of memory";
        jpeg_abort_decompress(&cinfo);
        return Bitmap();
    }
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        const int wanted = int(std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline));
        for (int i = 0; i < wanted; ++i)
            rows[i] = d.bitmap.row(int(cinfo.output_scanline) + i);
        jpeg_read_scanlines(&cinfo, rows, JDIMENSION(wanted));
        if (d.err.truncated)
            break;
    }
    if (d.err.truncated) {
        if (error)
            *error = d.err.message;
        jpeg_abort_decompress(&cinfo);
        return Bitmap();
    }
    jpeg_finish_decompress(&cinfo);
    if (d.err.truncated) {
        if (error)
            *error = d.err.message;
        return Bitmap();
    }
    return d.bitmap;
}
