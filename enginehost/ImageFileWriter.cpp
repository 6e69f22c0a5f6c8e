/*
 * Encodes a bitmap as a JPEG, TIFF, PNG or BMP file; the format can be picked from the path's
 * extension. The TIFF, PNG and BMP encoders pull pixels one row at a time through converters that
 * adapt sample depth and count, while JPEG uses them only for bitmaps that are not 8-bit. Large
 * JPEGs are cut into segments that are compressed separately and joined by restart markers; when
 * that route declines, it has written nothing, and a single compressor fills the same file. Errors
 * inside libjpeg and libpng come back by longjmp to a setjmp in the function driving the library,
 * so the objects there that own memory are declared before it.
 */
#include "ImageFileWriter.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "RowBands.h"

namespace {

std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: in "/scans.v2/page" the dot is at 6 and
    // the slash at 9, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot + 1);
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

void setError(std::string* error, const std::string& text)
{
    // Callers may pass null when they do not want the text.
    if (error)
        *error = text;
}

// One row of b as 8-bit samples, three or four a pixel.
void row8(const Bitmap& b, int y, bool alpha, uint8_t* out)
{
    const int spp = b.samplesPerPixel();
    const int n = alpha ? 4 : 3;
    if (b.bitsPerSample() == 8) {
        const uint8_t* in = b.row(y);
        // With equal sample counts the row is already in the output layout and is copied whole.
        if (spp == n) {
            std::memcpy(out, in, size_t(b.width()) * size_t(n));
            return;
        }
        for (int x = 0; x < b.width(); ++x, in += spp, out += n) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            // A bitmap without a fourth sample yields opaque pixels.
            if (n == 4)
                out[3] = spp == 4 ? in[3] : 255;
        }
        return;
    }
    const auto* in = reinterpret_cast<const uint16_t*>(b.row(y));
    // Scales 0..65535 to 0..255 with rounding to nearest: 128 gives 0, 129 gives 1 and 32768 gives
    // 128. The largest product, 65535 * 255 + 32767, still fits 32 bits.
    for (int x = 0; x < b.width(); ++x, in += spp, out += n)
        for (int c = 0; c < n; ++c)
            out[c] = uint8_t(((c < spp ? in[c] : 65535) * 255u + 32767u) / 65535u);
}

// One row of b as 16-bit samples in native order.
void row16(const Bitmap& b, int y, bool alpha, uint16_t* out)
{
    const int spp = b.samplesPerPixel();
    const int n = alpha ? 4 : 3;
    if (b.bitsPerSample() == 16) {
        const auto* in = reinterpret_cast<const uint16_t*>(b.row(y));
        for (int x = 0; x < b.width(); ++x, in += spp, out += n)
            for (int c = 0; c < n; ++c)
                out[c] = c < spp ? in[c] : 65535;
        return;
    }
    const uint8_t* in = b.row(y);
    // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and 128 becomes
    // 32896 (0x8080); row8 turns these back into the same bytes.
    for (int x = 0; x < b.width(); ++x, in += spp, out += n)
        for (int c = 0; c < n; ++c)
            out[c] = uint16_t((c < spp ? in[c] : 255) * 257);
}

// The manager has to stay the first member: libjpeg knows only its address, and jpegErrorExit
// casts that back to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which exits the process. It must not return to the library,
// so it keeps the message and jumps to the setjmp of the function that owns the compressor; that
// function must still be running.
void jpegErrorExit(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    longjmp(e->jump, 1);
}

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};

// The file an encoder writes into, or null with the error set.
std::unique_ptr<FILE, FileCloser> createOutput(const std::string& path, const Bitmap& b, std::string* error)
{
    // Checked before fopen, whose "wb" mode would empty an existing file even though there is
    // nothing to write.
    if (b.isNull()) {
        setError(error, "no image");
        return nullptr;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        setError(error, "cannot create the file");
    return file;
}

// Compressed data kept in memory, in a vector that grows as needed.
struct MemoryDestination {
    // First member for the same reason as in JpegError: the callbacks cast c->dest back to this
    // struct.
    jpeg_destination_mgr manager;
    std::vector<uint8_t>* bytes;

    // Bytes written so far. While compression runs the vector is larger than its contents, so its
    // size alone says nothing about the data.
    size_t used() const { return bytes->size() - manager.free_in_buffer; }

    // Called by jpeg_start_compress; the buffer starts at 64 KiB.
    static void init(j_compress_ptr c)
    {
        auto* d = reinterpret_cast<MemoryDestination*>(c->dest);
        d->bytes->resize(size_t(1) << 16);
        d->manager.next_output_byte = d->bytes->data();
        d->manager.free_in_buffer = d->bytes->size();
    }
    // Called when the buffer is full, so all of the old size counts as data: 65536 bytes become
    // 131072 and writing goes on at offset 65536. The pointer is taken anew because resize may
    // move the storage. TRUE tells the library that there is room again.
    static boolean grow(j_compress_ptr c)
    {
        auto* d = reinterpret_cast<MemoryDestination*>(c->dest);
        const size_t full = d->bytes->size();
        d->bytes->resize(full * 2);
        d->manager.next_output_byte = d->bytes->data() + full;
        d->manager.free_in_buffer = d->bytes->size() - full;
        return TRUE;
    }
    // Called by jpeg_finish_compress; cuts the vector to the real data. A compressor destroyed
    // without finishing leaves it untrimmed.
    static void term(j_compress_ptr c)
    {
        auto* d = reinterpret_cast<MemoryDestination*>(c->dest);
        d->bytes->resize(d->used());
    }
    // Call after jpeg_create_compress, which clears the struct. This object and the vector must
    // outlive the compression, since the library keeps pointers to them.
    void attach(j_compress_ptr c, std::vector<uint8_t>* out)
    {
        bytes = out;
        manager.init_destination = init;
        manager.empty_output_buffer = grow;
        manager.term_destination = term;
        c->dest = &manager;
    }
};

// Image size, sample layout and quality of a compressor for b; the rest
// are the library's defaults.
void configureJpeg(jpeg_compress_struct* c, const Bitmap& b, int height, int quality)
{
    c->image_width = JDIMENSION(b.width());
    c->image_height = JDIMENSION(height);
    // 8-bit bitmaps are handed over as they are, 3 or 4 bytes a pixel.
    const bool direct = b.bitsPerSample() == 8;
    // 16-bit bitmaps arrive as the 3-byte rows made by row8. In 8-bit bitmaps with 4 samples,
    // JCS_EXT_RGBX makes libjpeg-turbo skip the fourth byte, so alpha is dropped without a
    // conversion.
    c->input_components = direct ? b.samplesPerPixel() : 3;
    c->in_color_space = direct && b.samplesPerPixel() == 4 ? JCS_EXT_RGBX : JCS_RGB;
    // Needs in_color_space to be set and resets most other parameters, so quality, density and
    // restart interval have to be set after it.
    jpeg_set_defaults(c);
    // Quality outside 1..100 is clamped, so 0 counts as 1. TRUE limits the quantization entries to
    // 255, as baseline JPEG requires.
    jpeg_set_quality(c, std::clamp(quality, 1, 100), TRUE);
}

// The file header of a whole-image compressor: JFIF, then the markers.
void writeJpegHeader(jpeg_compress_struct* c, const EncodeOptions& o)
{
    // APP1 markers go out first, ahead of the colour profile and the other markers. These calls
    // are valid only between jpeg_start_compress and the first row.
    for (const auto& marker : o.jpegMarkers)
        if (marker.first == 1)
            jpeg_write_marker(c, JPEG_APP0 + 1, marker.second.data(), unsigned(marker.second.size()));
    if (!o.iccProfile.empty())
        jpeg_write_icc_profile(c, o.iccProfile.data(), unsigned(o.iccProfile.size()));
    // Numbers outside 0..15 name no APPn marker and are skipped.
    for (const auto& marker : o.jpegMarkers)
        if (marker.first != 1 && marker.first >= 0 && marker.first <= 15)
            jpeg_write_marker(c, JPEG_APP0 + marker.first, marker.second.data(), unsigned(marker.second.size()));
}

// Must follow configureJpeg, whose defaults would overwrite the density. Unit 1 means dots per
// inch, and the fields are 16-bit integers: 71.6 is stored as 72, 0 as 1.
void setJfif(jpeg_compress_struct* c, const EncodeOptions& o)
{
    c->write_JFIF_header = TRUE;
    c->density_unit = 1;
    c->X_density = UINT16(std::clamp(std::lround(o.dpiX), 1L, 65535L));
    c->Y_density = UINT16(std::clamp(std::lround(o.dpiY), 1L, 65535L));
}

// Rows y0 .. y1 - 1 of b into a started compressor.
void writeJpegRows(jpeg_compress_struct* c, const Bitmap& b, int y0, int y1, std::vector<uint8_t>* converted)
{
    // Has to agree with the choice in configureJpeg, or the library would read rows with the wrong
    // pixel size.
    const bool direct = b.bitsPerSample() == 8;
    if (!direct)
        converted->resize(size_t(b.width()) * 3);
    for (int y = y0; y < y1; ++y) {
        JSAMPROW row;
        if (direct) {
            row = b.row(y);
        } else {
            row8(b, y, false, converted->data());
            row = converted->data();
        }
        jpeg_write_scanlines(c, &row, 1);
    }
}

// Offset just past the scan header of a JPEG datastream, 0 when there is
// none in the first n bytes.
size_t afterScanHeader(const uint8_t* p, size_t n)
{
    // A datastream starts with the SOI marker, FF D8, which has no length field.
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return 0;
    size_t at = 2;
    while (at + 4 <= n) {
        if (p[at] != 0xFF)
            return 0;
        const uint8_t marker = p[at + 1];
        // Extra FF bytes may pad the space before a marker; step over them one by one.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker's. For FF E0 00 10 at
        // offset 2 it is 16, so the next marker is at 2 + 2 + 16 = 20.
        const size_t length = size_t(p[at + 2]) << 8 | p[at + 3];
        if (length < 2)
            return 0;
        at += 2 + length;
        // DA starts the scan; entropy-coded data follows its header directly. The header counts
        // only if it lies wholly within the n bytes.
        if (marker == 0xDA)
            return at <= n ? at : 0;
    }
    return 0;
}

// The entropy-coded data of rows y0 .. y1 - 1 of b compressed as an image
// of their own: what a whole-image compressor writes for them between two
// restart markers, as both start with fresh predictions and end on a
// byte boundary.
bool compressSegment(const Bitmap& b, int y0, int y1, int quality, std::vector<uint8_t>* data)
{
    jpeg_compress_struct cinfo;
    JpegError jerr;
    std::vector<uint8_t> bytes, converted;
    MemoryDestination destination;
    cinfo.err = jpeg_std_error(&jerr.manager);
    jerr.manager.error_exit = jpegErrorExit;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    destination.attach(&cinfo, &bytes);
    // Same settings as in compressHeader: the segment's own tables are thrown away with its
    // header, so its data must decode with the quantization and Huffman tables of the joined file.
    configureJpeg(&cinfo, b, y1 - y0, quality);
    jpeg_start_compress(&cinfo, TRUE);
    writeJpegRows(&cinfo, b, y0, y1, &converted);
    // Flushes the last bits to a byte boundary, appends the EOI marker and trims the vector
    // through term.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const size_t start = afterScanHeader(bytes.data(), bytes.size());
    const size_t n = bytes.size();
    // Only data between a complete scan header and a closing EOI (FF D9) is accepted. Both ends
    // are cut off, as writeJpegInBands supplies the header and the markers between segments.
    if (start == 0 || n < start + 2 || bytes[n - 2] != 0xFF || bytes[n - 1] != 0xD9)
        return false;
    data->assign(bytes.begin() + std::ptrdiff_t(start), bytes.end() - 2);
    return true;
}

// The header of the whole image, through its scan header, with restarts
// every restartInterval MCUs.
bool compressHeader(const Bitmap& b, const EncodeOptions& o, unsigned restartInterval, std::vector<uint8_t>* header)
{
    jpeg_compress_struct cinfo;
    JpegError jerr;
    std::vector<uint8_t> bytes, converted;
    MemoryDestination destination;
    cinfo.err = jpeg_std_error(&jerr.manager);
    jerr.manager.error_exit = jpegErrorExit;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    destination.attach(&cinfo, &bytes);
    configureJpeg(&cinfo, b, b.height(), o.jpegQuality);
    setJfif(&cinfo, o);
    // Set after configureJpeg, which resets it, and before the start, so that the header announces
    // the interval.
    cinfo.restart_interval = restartInterval;
    jpeg_start_compress(&cinfo, TRUE);
    writeJpegHeader(&cinfo, o);
    // The frame and scan headers go out with the first row.
    writeJpegRows(&cinfo, b, 0, 1, &converted);
    // The compressor is never finished, so the vector still has its full buffer size and used()
    // gives the valid part. The coded data of the row is cut off here; compressSegment produces it
    // again.
    const size_t end = afterScanHeader(bytes.data(), destination.used());
    jpeg_destroy_compress(&cinfo);
    if (end == 0)
        return false;
    header->assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(end));
    return true;
}

// The MCU size of the defaults for b (luma sampled twice as densely as
// chroma in both directions).
bool mcuOf(const Bitmap& b, int quality, int* width, int* height)
{
    jpeg_compress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.manager);
    jerr.manager.error_exit = jpegErrorExit;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    configureJpeg(&cinfo, b, b.height(), quality);
    *width = *height = 8;
    // A block is 8 pixels wide, and an MCU spans as many blocks as the largest sampling factor: a
    // factor of 2 gives 16 pixels.
    for (int i = 0; i < cinfo.num_components; ++i) {
        *width = std::max(*width, 8 * cinfo.comp_info[i].h_samp_factor);
        *height = std::max(*height, 8 * cinfo.comp_info[i].v_samp_factor);
    }
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Images below 1048576 pixels, the area of 1024 by 1024, go to the one-piece compressor.
constexpr long long kParallelJpegPixels = 1 << 20;

// Large images are compressed in bands of MCU rows on several threads and
// joined by restart markers. False when the image is not compressed this
// way; *failed tells a write error from an image left to the one-piece
// compressor.
bool writeJpegInBands(FILE* file, const Bitmap& b, const EncodeOptions& o, bool* failed)
{
    *failed = false;
    const int threads = pixelThreadLimit();
    if (threads < 2 || (long long)b.width() * b.height() < kParallelJpegPixels)
        return false;
    int mcuWidth = 0, mcuHeight = 0;
    if (!mcuOf(b, o.jpegQuality, &mcuWidth, &mcuHeight))
        return false;
    // Rounded up, as partial MCUs at the right and bottom edges are coded too: 1000 pixels at 16
    // per MCU make 63.
    const long long mcusPerRow = (b.width() + mcuWidth - 1) / mcuWidth;
    const int mcuRows = (b.height() + mcuHeight - 1) / mcuHeight;
    // A restart interval counts at most 65535 MCUs.
    const long long maxSegmentRows = 65535 / mcusPerRow;
    if (maxSegmentRows < 1)
        return false;
    // Aims at about four segments per thread. With 8 threads and 16-pixel MCUs, 4000 by 3000
    // pixels have 250 MCUs per row and 188 MCU rows; (188 + 31) / 32 gives 6 rows per segment,
    // below the limit of 65535 / 250 = 262, and so 32 segments.
    const int segmentRows = int(std::clamp<long long>((mcuRows + threads * 4 - 1) / (threads * 4), 1, maxSegmentRows));
    const int segments = (mcuRows + segmentRows - 1) / segmentRows;
    if (segments < 2)
        return false;

    std::vector<uint8_t> header;
    // Up to the first fwrite, a failure returns false with the file still empty, so the caller can
    // start over with one compressor.
    if (!compressHeader(b, o, unsigned(segmentRows * mcusPerRow), &header))
        return false;
    std::vector<std::vector<uint8_t>> data(static_cast<size_t>(segments));
    // Chars rather than bools: vector<bool> packs several flags into one byte, which threads could
    // not set independently.
    std::vector<char> ok(size_t(segments), 0);
    const int rowsPerSegment = segmentRows * mcuHeight;
    // Segments take the place of rows here. Each writes only its own slots of data and ok, so the
    // threads need no lock.
    forEachRowBand(segments, threads, [&](int first, int end) {
        for (int s = first; s < end; ++s) {
            const int y0 = s * rowsPerSegment;
            // The last segment may be shorter. In the example above segments have 96 rows, and the
            // last runs from 2976 to 3000.
            ok[size_t(s)] = compressSegment(
                b, y0, std::min(b.height(), y0 + rowsPerSegment), o.jpegQuality, &data[size_t(s)]);
        }
    });
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return false;

    // From here on the file has contents, so the result stays true and a write error is reported
    // through *failed; false would make the caller append a second image.
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    for (int s = 0; written && s < segments; ++s) {
        const std::vector<uint8_t>& d = data[size_t(s)];
        written = std::fwrite(d.data(), 1, d.size(), file) == d.size();
        // Restart markers must cycle through D0..D7, so segments 0 and 8 are both followed by D0.
        // The last segment is followed by EOI (D9) instead.
        const uint8_t marker[2] = { 0xFF, uint8_t(s + 1 < segments ? 0xD0 + s % 8 : 0xD9) };
        written = written && std::fwrite(marker, 1, 2, file) == 2;
    }
    *failed = !written;
    return true;
}

// Owns libpng's structs and frees them on every way out of writePng, including the return after a
// jump.
struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = { 0 };
    ~PngWriteState()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// The error pointer is the PngWriteState given to png_create_write_struct. libpng does not expect
// this handler to return; the message is copied, shortened if need be, before the jump.
void pngError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof(state->message), "%s", message);
    png_longjmp(png, 1);
}

// Keeps libpng from printing warnings to stderr, its default.
void pngWarning(png_structp, png_const_charp) { }

// Stores the low byte first whatever the byte order of the machine: 0x1234 becomes 34 12.
void putLE16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void putLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

ImageFileWriter::Type ImageFileWriter::typeForPath(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    if (ext == "tif" || ext == "tiff")
        return TIFF;
    if (ext == "jpg" || ext == "jpeg")
        return JPEG;
    if (ext == "png")
        return PNG;
    if (ext == "bmp")
        return BMP;
    // Also the result for a path without an extension; write then reports an unknown output type.
    return None;
}

bool ImageFileWriter::write(Type type, const std::string& path, const Bitmap& b, const EncodeOptions& o,
    std::string* error)
{
    switch (type) {
    case JPEG: return writeJpeg(path, b, o, error);
    case TIFF: return writeTiff(path, b, o, error);
    case PNG: return writePng(path, b, o, error);
    case BMP: return writeBmp(path, b, o, error);
    default: setError(error, "unknown output type"); return false;
    }
}

bool ImageFileWriter::writeJpeg(const std::string& path, const Bitmap& b, const EncodeOptions& o, std::string* error)
{
    std::unique_ptr<FILE, FileCloser> file = createOutput(path, b, error);
    if (!file)
        return false;
    bool failed = false;
    // False means that nothing has been written yet, and the single compressor below takes over.
    if (writeJpegInBands(file.get(), b, o, &failed)) {
        // Flushing brings out errors of buffered writes, such as a full disk, while they can still
        // be reported; the result of the later fclose is ignored.
        if (failed || std::fflush(file.get()) != 0 || std::ferror(file.get())) {
            setError(error, "write error");
            return false;
        }
        return true;
    }
    jpeg_compress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.manager);
    jerr.manager.error_exit = jpegErrorExit;
    std::vector<uint8_t> converted;
    // An error in any library call below lands here, with the text that jpegErrorExit stored.
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        setError(error, jerr.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    configureJpeg(&cinfo, b, b.height(), o.jpegQuality);
    setJfif(&cinfo, o);
    jpeg_start_compress(&cinfo, TRUE);
    writeJpegHeader(&cinfo, o);
    writeJpegRows(&cinfo, b, 0, b.height(), &converted);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        setError(error, "write error");
        return false;
    }
    return true;
}

bool ImageFileWriter::writeTiff(const std::string& path, const Bitmap& b, const EncodeOptions& o, std::string* error)
{
    // Checked before TIFFOpen, whose "w" mode empties an existing file.
    if (b.isNull()) {
        setError(error, "no image");
        return false;
    }
    ::TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) {
        setError(error, "cannot create the file");
        return false;
    }
    const bool alpha = o.withAlpha && b.samplesPerPixel() == 4;
    const int spp = alpha ? 4 : 3;
    // Any depth other than 16 is written as 8.
    const int bits = o.bitsPerSample == 16 ? 16 : 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(b.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(b.height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Only the tag records the orientation; the rows are written as stored. Values outside 1..8
    // become 1, the normal orientation.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(o.orientation >= 1 && o.orientation <= 8 ? o.orientation : 1));
    if (alpha) {
        // Declares the fourth sample as alpha that has not been multiplied into the colours.
        const uint16_t extra[1] = { EXTRASAMPLE_UNASSALPHA };
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    if (bits == 8) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // The predictor tag belongs to the LZW codec and is known to libtiff only once that
        // compression is set, so the order matters.
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    }
    const size_t rowBytes = size_t(b.width()) * size_t(spp) * size_t(bits / 8);
    // Strips of about 64 KiB: 4000 RGB pixels at 8 bits take 12000 bytes, so a strip has 5 rows. A
    // row longer than that gives 0, raised to 1 because libtiff would replace 0 with its own
    // default.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, uint32_t(std::max<size_t>(1, (64 << 10) / rowBytes))));
    // An explicit TIFF resolution with its unit takes precedence over the dpi values; unit 3 is
    // centimetres, anything else counts as inches.
    if (o.tiffResolutionSet) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(o.tiffXResolution));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(o.tiffYResolution));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(o.tiffResolutionUnit == 3 ? RESUNIT_CENTIMETER : RESUNIT_INCH));
    } else {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(o.dpiX));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(o.dpiY));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    }
    if (!o.software.empty())
        TIFFSetField(tif, TIFFTAG_SOFTWARE, o.software.c_str());
    if (!o.iccProfile.empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(o.iccProfile.size()), o.iccProfile.data());
    std::vector<uint8_t> row(rowBytes);
    bool ok = true;
    for (int y = 0; ok && y < b.height(); ++y) {
        if (bits == 8)
            row8(b, y, alpha, row.data());
        else
            row16(b, y, alpha, reinterpret_cast<uint16_t*>(row.data()));
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    // Writes out the pending strip data and the tags. It is called explicitly because TIFFClose
    // returns nothing and could not report a failure.
    ok = ok && TIFFWriteDirectory(tif) == 1;
    TIFFClose(tif);
    if (!ok)
        setError(error, "write error");
    return ok;
}

bool ImageFileWriter::writePng(const std::string& path, const Bitmap& b, const EncodeOptions& o, std::string* error)
{
    std::unique_ptr<FILE, FileCloser> file = createOutput(path, b, error);
    if (!file)
        return false;
    const bool alpha = o.withAlpha && b.samplesPerPixel() == 4;
    const int spp = alpha ? 4 : 3;
    const int bits = o.bitsPerSample == 16 ? 16 : 8;
    PngWriteState s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, pngError, pngWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return false;
    // Allocated before setjmp, so a jump out of libpng cannot skip its construction.
    std::vector<uint8_t> row(size_t(b.width()) * size_t(spp) * size_t(bits / 8));
    if (setjmp(png_jmpbuf(s.png))) {
        setError(error, s.message);
        return false;
    }
    png_init_io(s.png, file.get());
    // Photographs compress little better at higher levels; speed wins.
    png_set_compression_level(s.png, 3);
    png_set_IHDR(s.png, s.info, png_uint_32(b.width()), png_uint_32(b.height()), bits,
        alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (!o.iccProfile.empty())
        png_set_iCCP(s.png, s.info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, o.iccProfile.data(),
            png_uint_32(o.iccProfile.size()));
    // PNG counts pixels per metre, and an inch is 0.0254 m: 300 dpi become 11811.
    png_set_pHYs(s.png, s.info, png_uint_32(std::lround(o.dpiX / 0.0254)), png_uint_32(std::lround(o.dpiY / 0.0254)),
        PNG_RESOLUTION_METER);
    png_write_info(s.png, s.info);
    // PNG stores 16-bit samples high byte first, while row16 delivers native order. The swap is
    // requested after png_write_info and applies to the rows that follow.
    if (bits == 16)
        png_set_swap(s.png);
    for (int y = 0; y < b.height(); ++y) {
        if (bits == 8)
            row8(b, y, alpha, row.data());
        else
            row16(b, y, alpha, reinterpret_cast<uint16_t*>(row.data()));
        png_write_row(s.png, row.data());
    }
    png_write_end(s.png, s.info);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        setError(error, "write error");
        return false;
    }
    return true;
}

bool ImageFileWriter::writeBmp(const std::string& path, const Bitmap& b, const EncodeOptions& o, std::string* error)
{
    std::unique_ptr<FILE, FileCloser> file = createOutput(path, b, error);
    if (!file)
        return false;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const uint32_t rowBytes = (uint32_t(b.width()) * 3 + 3) & ~3u;
    const uint64_t imageBytes = uint64_t(rowBytes) * uint64_t(b.height());
    // The size fields of the header have 32 bits, and the file size includes the 54 header bytes.
    if (imageBytes + 54 > 0xFFFFFFFFull) {
        setError(error, "image too large for BMP");
        return false;
    }
    // A 14-byte file header and a 40-byte info header. Fields not set below stay 0, among them the
    // compression, where 0 means uncompressed.
    uint8_t header[54] = { 0 };
    header[0] = 'B';
    header[1] = 'M';
    putLE32(header + 2, uint32_t(54 + imageBytes));
    putLE32(header + 10, 54);
    putLE32(header + 14, 40);
    putLE32(header + 18, uint32_t(b.width()));
    // A positive height means that the bottom row comes first, which is why the loop below runs
    // from the last row up.
    putLE32(header + 22, uint32_t(b.height()));
    putLE16(header + 26, 1);
    putLE16(header + 28, 24);
    putLE32(header + 34, uint32_t(imageBytes));
    putLE32(header + 38, uint32_t(std::lround(o.dpiX / 0.0254)));
    putLE32(header + 42, uint32_t(std::lround(o.dpiY / 0.0254)));
    bool ok = std::fwrite(header, 1, sizeof(header), file.get()) == sizeof(header);
    std::vector<uint8_t> rgb(size_t(b.width()) * 3);
    // The padding bytes at the end are zeroed here once and never touched by the loop.
    std::vector<uint8_t> row(rowBytes, 0);
    for (int y = b.height() - 1; ok && y >= 0; --y) {
        row8(b, y, false, rgb.data());
        for (int x = 0; x < b.width(); ++x) {
            // BMP stores blue, green, red, so the outer two samples change places.
            row[size_t(x) * 3] = rgb[size_t(x) * 3 + 2];
            row[size_t(x) * 3 + 1] = rgb[size_t(x) * 3 + 1];
            row[size_t(x) * 3 + 2] = rgb[size_t(x) * 3];
        }
        ok = std::fwrite(row.data(), 1, row.size(), file.get()) == row.size();
    }
    ok = ok && std::fflush(file.get()) == 0;
    if (!ok)
        setError(error, "write error");
    return ok;
}
