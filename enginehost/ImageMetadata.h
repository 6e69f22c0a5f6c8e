#pragma once
// The metadata an output file carries over from its source, through exiv2:
// EXIF, XMP and IPTC of image 0, and the source's resolution. Reading and
// writing never throw.
//
// Written into an encoded file: the source's EXIF without its thumbnail,
// its image-structure tags and its embedded profile; Software, Orientation,
// pixel size, colour space and resolution as the output has them; the
// source's XMP without the paths that describe the old pixels; its IPTC.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SaveSettings.h"

struct OutputMetadata {
    std::string software; // empty: left as the source has it
    int orientation = 0; // 0: the source's, else the value written
    int width = 0;
    int height = 0;
    bool sRGB = true;
    ResolutionInfo tiff; // the resolution tags written
};

// A JPEG marker segment: APPn number and payload.
struct JpegSegment {
    int app;
    std::vector<uint8_t> payload;
};

class ImageMetadata {
public:
    ImageMetadata();
    ~ImageMetadata();
    ImageMetadata(const ImageMetadata&) = delete;
    ImageMetadata& operator=(const ImageMetadata&) = delete;

    // False when exiv2 cannot read the file; the object is then empty.
    bool read(const std::string& path);
    // True when the source holds EXIF, XMP or IPTC data.
    bool hasTree() const;
    // Orientation 1..8 (1 when absent).
    int orientation() const;
    // dpi from the file's own container (JFIF density, PNG pHYs, TIFF tags)
    // and the TIFF resolution tags of its EXIF.
    const ResolutionInfo& imageResolution() const { return m_image; }
    const ResolutionInfo& tiffResolution() const { return m_tiff; }

    // Writes the metadata into the encoded file at path; false, with the
    // error text, when exiv2 refuses.
    bool writeInto(const std::string& path, const OutputMetadata& changes, std::string* error) const;

    // The same metadata as marker segments for a JPEG encoder to write
    // (EXIF and XMP in APP1, IPTC in APP13); false when they do not fit into
    // segments, so that writeInto must be used after encoding.
    bool jpegSegments(const OutputMetadata& changes, std::vector<JpegSegment>* segments, std::string* error) const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
    ResolutionInfo m_image;
    ResolutionInfo m_tiff;
};
