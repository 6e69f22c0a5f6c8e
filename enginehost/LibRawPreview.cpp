#include "LibRawPreview.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <dlfcn.h>

namespace {

// The LibRaw members that say how its preview will be read: which reader,
// where in the file, and the TIFF directories of the strips it may read.
struct LibRawInside : LibRaw {
    using LibRaw::libraw_internal_data;
    using LibRaw::thumb_load_raw;
    using LibRaw::tiff_ifd;
    using LibRaw::write_thumb;
};

using Reader = void (LibRaw::*)();

// The function a pointer to a non-virtual member holds: in the Itanium C++
// ABI its address, followed by the adjustment of this. Null for none and for
// a virtual one (odd address).
const void* functionOf(Reader reader)
{
    struct {
        std::uintptr_t address;
        std::ptrdiff_t adjustment;
    } parts;
    static_assert(sizeof(reader) == sizeof(parts), "pointer to member function of the Itanium ABI");
    std::memcpy(&parts, &reader, sizeof(parts));
    if (parts.address & 1)
        return nullptr;
    return reinterpret_cast<const void*>(parts.address);
}

const void* lookUp(void* library, const char* name)
{
    return library ? dlsym(library, name) : nullptr;
}

// Larger previews are refused outright: LibRaw refuses a preview of more
// than LIBRAW_MAX_THUMBNAIL_MB itself, and below these its int arithmetic
// of pixels x colours x 2 cannot overflow.
constexpr int64_t kLargestLength = int64_t(LIBRAW_MAX_THUMBNAIL_MB) * 1024 * 1024;
constexpr int64_t kLargestPixels = INT32_MAX / 16;

} // namespace

LibRawPreviewReaders lookUpPreviewReaders(void* library)
{
    LibRawPreviewReaders r;
    r.jpeg = lookUp(library, "_ZN6LibRaw10jpeg_thumbEv");
    r.layer = lookUp(library, "_ZN6LibRaw11layer_thumbEv");
    r.rollei = lookUp(library, "_ZN6LibRaw12rollei_thumbEv");
    r.ppm = lookUp(library, "_ZN6LibRaw9ppm_thumbEv");
    r.ppm16 = lookUp(library, "_ZN6LibRaw11ppm16_thumbEv");
    r.kodakThumb = lookUp(library, "_ZN6LibRaw20kodak_thumb_load_rawEv");
    r.kodakYcbcr = lookUp(library, "_ZN6LibRaw20kodak_ycbcr_load_rawEv");
    r.kodakRgb = lookUp(library, "_ZN6LibRaw18kodak_rgb_load_rawEv");
    return r;
}

// LibRaw's classes are used here without linking the library, so without
// the type information that the sanitizer's check of dynamic types needs.
__attribute__((no_sanitize("vptr"))) bool previewReadIsBounded(
    const libraw_data_t* data, const LibRawPreviewReaders& readers)
{
#if LIBRAW_MAJOR_VERSION == 0 && LIBRAW_MINOR_VERSION == 20
    // The rules below are those of 0.20's unpack_thumb (the library loaded
    // has the headers' version, LibRawEngine::initLibRaw checks).
    if (!data || !data->parent_class)
        return false;
    const LibRaw& raw = *static_cast<const LibRaw*>(data->parent_class);
    const libraw_internal_data_t& inside = raw.*(&LibRawInside::libraw_internal_data);
    LibRaw_abstract_datastream* input = inside.internal_data.input;
    if (!input)
        return false;
    const int64_t fileSize = input->size();
    const int64_t offset = inside.internal_data.toffset;
    const libraw_thumbnail_t& t = data->thumbnail;
    const int64_t pixels = int64_t(t.twidth) * t.theight;
    const int64_t length = t.tlength; // as the file declares it
    const unsigned misc = inside.unpacker_data.thumb_misc; // bits per sample | samples << 5
    if (offset < 0 || offset >= fileSize || pixels > kLargestPixels || length > kLargestLength)
        return false;

    if (const void* loader = functionOf(raw.*(&LibRawInside::thumb_load_raw))) {
        // kodak_thumb_loader decodes the preview's width x height pixels (the
        // YCbCr reader rounds both up to even) into a buffer of the main
        // image's iwidth x iheight pixels of four samples each.
        int64_t width = t.twidth;
        int64_t height = t.theight;
        if (loader == readers.kodakYcbcr) {
            width += width & 1;
            height += height & 1;
        } else if (loader != readers.kodakThumb && loader != readers.kodakRgb) {
            return false;
        }
        if (width * height > int64_t(data->sizes.iwidth) * data->sizes.iheight)
            return false;
        // The uncompressed reader stores thumb_misc >> 5 samples per pixel
        // and makes that the colour count, which indexes a histogram of four.
        const unsigned colors = loader == readers.kodakThumb ? misc >> 5 : data->idata.colors;
        if (colors > 4)
            return false;
        return loader != readers.kodakThumb || offset + pixels * colors * 2 <= fileSize;
    }

    const void* writer = functionOf(raw.*(&LibRawInside::write_thumb));
    if (!writer || offset + length > fileSize)
        return false;
    const int64_t colors = (misc >> 5) & 7;
    int64_t extent = 0; // bytes read from the offset
    if (writer == readers.jpeg) {
        extent = length; // into a buffer of length
    } else if (writer == readers.layer) {
        // A buffer of colours x pixels, into which length items of colours
        // bytes are read.
        if (length > pixels)
            return false;
        extent = colors * length;
    } else if (writer == readers.rollei) {
        extent = 2 * pixels; // into a buffer of 2 x pixels
    } else if (writer == readers.ppm) {
        const int64_t full = pixels * colors;
        if (length != 0 && length < full) {
            // A short declared length sends LibRaw to the strips of the TIFF
            // directory at the offset: a buffer of the sum of their byte
            // counts, summed in 32 bits, into which each strip that lies in
            // the file is read in turn, a negative count moving the write
            // position back. The strips' own places LibRaw checks.
            const unsigned directories = inside.identify_data.tiff_nifds;
            const tiff_ifd_t* ifds = raw.*(&LibRawInside::tiff_ifd);
            for (unsigned i = 0; i < directories && i < LIBRAW_IFD_MAXCOUNT; ++i) {
                const tiff_ifd_t& ifd = ifds[i];
                if (ifd.offset != int(offset))
                    continue;
                if (ifd.strip_offsets_count <= 0 || ifd.strip_byte_counts_count <= 0)
                    break;
                if (!ifd.strip_byte_counts)
                    return false;
                int64_t sum = 0;
                for (int s = 0; s < ifd.strip_byte_counts_count; ++s) {
                    if (ifd.strip_byte_counts[s] < 0)
                        return false;
                    sum += ifd.strip_byte_counts[s];
                }
                return sum <= kLargestLength;
            }
        }
        extent = length != 0 ? length : full; // into a buffer of as many
    } else if (writer == readers.ppm16) {
        // 16-bit samples read into a buffer of their size, then kept as 8
        // bits (or as they are, when asked), but copied out by the declared
        // length.
        const int64_t kept = pixels * colors
            * ((data->params.raw_processing_options & LIBRAW_PROCESSING_USE_PPM16_THUMBS) ? 2 : 1);
        if (length > kept)
            return false;
        extent = pixels * colors * 2;
    } else {
        return false;
    }
    return offset + extent <= fileSize;
#else
    (void)data;
    (void)readers;
    return false;
#endif
}
