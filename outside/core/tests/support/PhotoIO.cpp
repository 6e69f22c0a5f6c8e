/*
 * Decodes PNG and JPEG files into tightly packed 8-bit RGB, writes PNG, and joins or shrinks such
 * pictures in memory. Loading picks a decoder by the file name's extension; both decoders fill the
 * same structure, three bytes a pixel with no padding between rows, and the offset arithmetic of
 * the other functions relies on that layout. Failures come back as false, with a text where the
 * caller passed a string for it.
 */
#include "PhotoIO.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

namespace vxmtest {

namespace {

// Only s is lowercased, so tail must be given in lower case: "A.JPG" matches ".jpg", but nothing
// would match ".JPG".
bool endsWith(const std::string& s, const std::string& tail)
{
    if (s.size() < tail.size())
        return false;
    std::string end = s.substr(s.size() - tail.size());
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return end == tail;
}

bool loadPng(const std::string& path, Rgb8* out, std::string* error)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        if (error)
            *error = img.message;
        return false;
    }
    // The format is set between the two read calls: the first fills in the file's own format, the
    // second converts to the one found here. PNG_IMAGE_SIZE below depends on it too.
    img.format = PNG_FORMAT_RGB;
    out->width = int(img.width);
    out->height = int(img.height);
    out->pixels.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out->pixels.data(), 0, nullptr)) {
        if (error)
            *error = img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

// mgr must stay the first member: libjpeg hands back a pointer to it, and jpegFail casts that
// pointer to the whole structure to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. libjpeg does not expect this
// function to return, so it jumps back into loadJpeg.
void jpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

bool loadJpeg(const std::string& path, Rgb8* out, std::string* error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    // Every libjpeg error after this point lands here with a nonzero value, so the decoder and the
    // file are released in one place. The size and pixels in out may already be partly filled by
    // then.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        if (error)
            *error = "bad JPEG " + path;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // Must come after the header is read, which sets the default, and before decompression starts,
    // which fixes the conversion. It makes grey files yield three bytes a pixel as well.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out->width = int(info.output_width);
    out->height = int(info.output_height);
    out->pixels.resize(size_t(out->width) * out->height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->pixels.data() + size_t(info.output_scanline) * out->width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return true;
}

} // namespace

bool loadPhoto(const std::string& path, Rgb8* out, std::string* error)
{
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg"))
        return loadJpeg(path, out, error);
    return loadPng(path, out, error);
}

bool savePng(const std::string& path, const Rgb8& image)
{
    // The temporary file lies beside the target, so the rename stays within one folder, and a
    // failed write leaves an existing target as it was.
    const std::string tmp = path + ".part";
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(image.width);
    img.height = png_uint_32(image.height);
    img.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&img, tmp.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        std::remove(tmp.c_str());
        return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

Rgb8 sideBySide(const std::vector<const Rgb8*>& images)
{
    constexpr int gap = 8;
    Rgb8 out;
    for (const Rgb8* i : images) {
        // The gap is added only before later pictures: widths 100 and 50 give 100, then 100 + 8 +
        // 50 = 158, and the second picture starts at x0 = 108.
        out.width += i->width + (out.width ? gap : 0);
        out.height = std::max(out.height, i->height);
    }
    // White everywhere first, which leaves the gaps and the space below shorter pictures white.
    out.pixels.assign(size_t(out.width) * out.height * 3, 255);
    int x0 = 0;
    for (const Rgb8* i : images) {
        for (int y = 0; y < i->height; ++y)
            std::memcpy(&out.pixels[(size_t(y) * out.width + x0) * 3], &i->pixels[size_t(y) * i->width * 3],
                size_t(i->width) * 3);
        x0 += i->width + gap;
    }
    return out;
}

Rgb8 reduced(const Rgb8& image, int maxSide)
{
    // The smallest whole factor that fits; maxSide must be positive. For 1025 x 700 and 512 it is
    // 3, giving 341 x 233: the last two columns and the last row fill no whole block and are
    // dropped.
    int f = 1;
    while (std::max(image.width, image.height) > maxSide * f)
        ++f;
    if (f == 1)
        return image;
    Rgb8 out;
    out.width = image.width / f;
    out.height = image.height / f;
    out.pixels.resize(size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (int j = 0; j < f; ++j)
                    for (int i = 0; i < f; ++i)
                        sum += image.pixels[3 * (size_t(y * f + j) * image.width + size_t(x * f + i)) + c];
                // Adding half the divisor rounds to nearest: for f = 2 and a sum of 10, (10 + 2) /
                // 4 = 3.
                out.pixels[3 * (size_t(y) * out.width + x) + c] = uint8_t((sum + unsigned(f * f) / 2) / unsigned(f * f));
            }
    return out;
}

} // namespace vxmtest
