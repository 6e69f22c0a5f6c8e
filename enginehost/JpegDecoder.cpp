#include "JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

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
