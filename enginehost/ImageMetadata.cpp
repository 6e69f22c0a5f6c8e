/*
 * Carries metadata from a source image to an encoded output through exiv2. Reading fills one set
 * of EXIF, XMP and IPTC trees, plus two resolutions: one parsed here from the JPEG or PNG header
 * bytes, one taken from the EXIF tags. Output trees are then built from those on each call, either
 * as marker segments for a JPEG encoder or merged into a finished file. Both routes share the same
 * EXIF and XMP filters, so they drop the same tags. A read must come first; before it the trees
 * are empty, and a later read replaces them.
 */
#include "ImageMetadata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QtGlobal>

#include "ExifReader.h"
#include "SourceFile.h"

// exiv2 0.27 hands out its images through std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

// Defined here so that the exiv2 types stay out of the header. The pointer to it is never null:
// the constructor and each read allocate one, and the other methods dereference it unchecked.
struct ImageMetadata::Data {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
};

namespace {

// Tags of IFD0 that describe the stored pixels, not the photograph.
const char* const kImageStructureTags[] = {
    "Exif.Image.NewSubfileType", "Exif.Image.SubfileType", "Exif.Image.ImageWidth", "Exif.Image.ImageLength",
    "Exif.Image.BitsPerSample", "Exif.Image.Compression", "Exif.Image.PhotometricInterpretation",
    "Exif.Image.FillOrder", "Exif.Image.StripOffsets", "Exif.Image.SamplesPerPixel", "Exif.Image.RowsPerStrip",
    "Exif.Image.StripByteCounts", "Exif.Image.PlanarConfiguration", "Exif.Image.Predictor",
    "Exif.Image.TileWidth", "Exif.Image.TileLength", "Exif.Image.TileOffsets", "Exif.Image.TileByteCounts",
    "Exif.Image.ExtraSamples", "Exif.Image.SampleFormat", "Exif.Image.SubIFDs", "Exif.Image.InterColorProfile",
    "Exif.Image.JPEGTables", "Exif.Image.JPEGInterchangeFormat", "Exif.Image.JPEGInterchangeFormatLength",
    "Exif.Image.YCbCrCoefficients", "Exif.Image.YCbCrSubSampling", "Exif.Image.YCbCrPositioning",
    "Exif.Image.ReferenceBlackWhite", "Exif.Image.XMLPacket", "Exif.Image.IPTCNAA", "Exif.Image.ImageResources",
    "Exif.Image.Orientation", "Exif.Image.XResolution", "Exif.Image.YResolution", "Exif.Image.ResolutionUnit",
    "Exif.Image.Software", "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension", "Exif.Photo.ColorSpace",
};

// XMP paths that describe the old pixels.
const char* const kRemovedXmp[] = {
    "Xmp.tiff.XResolution", "Xmp.tiff.YResolution", "Xmp.exif.PixelYDimension", "Xmp.exif.PixelXDimension",
    "Xmp.tiff.Orientation", "Xmp.tiff.ResolutionUnit", "Xmp.exif.ColorSpace", "Xmp.xmp.CreatorTool",
};

// Exact match on the full key, so a tag of the same name in another group is not caught here.
bool isStructureTag(const std::string& key)
{
    for (const char* k : kImageStructureTags)
        if (key == k)
            return true;
    return false;
}

// Decides by group name, before any key is looked at. The two prefix tests catch numbered groups,
// so SubImage1 and SubImage2 are both dropped, while Image, Photo and GPSInfo pass.
bool keepExifGroup(const std::string& group)
{
    // IFD1 holds the old thumbnail; further IFDs hold other images.
    return group != "Thumbnail" && group.compare(0, 8, "SubImage") != 0 && group.compare(0, 8, "SubThumb") != 0
        && group != "Image2" && group != "Image3";
}

// Big-endian reads, as JPEG and PNG store numbers: bytes 01 2C give 300. Neither checks bounds, so
// the caller must have tested the offset against the buffer size.
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The density of a JPEG's JFIF segment or a PNG's pHYs chunk, in dpi.
bool containerDpi(const std::string& path, double* x, double* y)
{
    FILE* f = SourceFile::openStream(path);
    if (!f)
        return false;
    std::vector<uint8_t> head(1 << 16);
    // Shrinks to what was read, so the size tests below hold for short files; an empty file
    // matches neither signature and yields false.
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    const uint8_t* d = head.data();
    const size_t n = head.size();
    if (n > 20 && d[0] == 0xFF && d[1] == 0xD8) {
        size_t i = 2;
        // Offset i stands on a marker: FF, its code, then a two-byte length. Within JFIF the unit
        // is at i + 11 and the densities at i + 12 and i + 14, which the test for 16 bytes covers.
        while (i + 4 <= n && d[i] == 0xFF) {
            const uint8_t marker = d[i + 1];
            const size_t length = be16(d + i + 2);
            if (marker == 0xE0 && i + 4 + 12 <= n && std::memcmp(d + i + 4, "JFIF\0", 5) == 0) {
                const int unit = d[i + 11];
                const double dx = be16(d + i + 12), dy = be16(d + i + 14);
                // Unit 0 gives only the pixel aspect ratio, not a density. Unit 2 is dots per
                // centimetre: 118 becomes 118 x 2.54 = 299.72 dpi.
                if (unit == 0 || dx == 0 || dy == 0)
                    return false;
                *x = unit == 2 ? dx * 2.54 : dx;
                *y = unit == 2 ? dy * 2.54 : dy;
                return true;
            }
            // After the start of scan come coded data, not segments. A length below 2 is invalid,
            // since the length counts its own two bytes; that is also why the step is 2 + length.
            if (marker == 0xDA || length < 2)
                break;
            i += 2 + length;
        }
        return false;
    }
    if (n > 16 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) {
        size_t i = 8;
        // A chunk is length, type, data and checksum, so it takes 12 bytes more than its data. The
        // pHYs data start at i + 8: two 32-bit densities, then the unit byte at i + 16.
        while (i + 12 <= n) {
            const uint32_t length = be32(d + i);
            if (std::memcmp(d + i + 4, "pHYs", 4) == 0 && length == 9 && i + 8 + 9 <= n) {
                // Unit 1 means pixels per metre; otherwise only the aspect ratio is known. 11811
                // per metre x 0.0254 is about 300 dpi.
                if (d[i + 16] != 1)
                    return false;
                *x = be32(d + i + 8) * 0.0254;
                *y = be32(d + i + 12) * 0.0254;
                return true;
            }
            // pHYs has to precede the image data, so there is nothing to find beyond it.
            if (std::memcmp(d + i + 4, "IDAT", 4) == 0)
                break;
            i += 12 + size_t(length);
        }
    }
    return false;
}

// Turns a resolution into an EXIF fraction with four decimals: 72.5 becomes 725000/10000. Zero and
// negative values become 72/1.
Exiv2::URational rational(double v)
{
    if (v <= 0)
        return Exiv2::URational(72, 1);
    const double scaled = v * 10000;
    // The numerator has 32 bits, so the limit lies just under 2^32. 500000 would scale to 5e9 and
    // is written as 500000/1 instead, rounded to a whole number.
    if (scaled < 4e9)
        return Exiv2::URational(uint32_t(scaled + 0.5), 10000);
    return Exiv2::URational(uint32_t(v + 0.5), 1);
}

} // namespace

ImageMetadata::ImageMetadata()
    : m_data(std::make_unique<Data>())
{
}

// Defaulted here, where Data is complete; unique_ptr could not delete it from the header.
ImageMetadata::~ImageMetadata() = default;

bool ImageMetadata::read(const std::string& path)
{
    // Everything is reset before the first possible return, so a failed read leaves nothing of an
    // earlier file behind.
    m_data = std::make_unique<Data>();
    m_image = ResolutionInfo();
    m_tiff = ResolutionInfo();
    if (!SourceFile::check(path))
        return false;
    ExifReader::initialise();
    try {
        auto image = Exiv2::ImageFactory::open(path);
        if (!image.get())
            return false;
        image->readMetadata();
        m_data->exif = image->exifData();
        m_data->xmp = image->xmpData();
        m_data->iptc = image->iptcData();
    } catch (const std::exception& e) {
        qDebug("metadata: %s", e.what());
        // The exception may come after some trees were copied; a new object drops them.
        m_data = std::make_unique<Data>();
        return false;
    }
    const Exiv2::ExifData& exif = m_data->exif;
    // Yields false for a missing or empty tag and when the conversion fails, so the matching flag
    // stays unset.
    const auto number = [&](const char* key, double* value) {
        auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it == exif.end() || it->count() == 0)
            return false;
        *value = double(it->toFloat(0));
        return it->value().ok();
    };
    double v = 0;
    m_tiff.hasXResolution = number("Exif.Image.XResolution", &m_tiff.xResolution);
    m_tiff.hasYResolution = number("Exif.Image.YResolution", &m_tiff.yResolution);
    if (number("Exif.Image.ResolutionUnit", &v)) {
        m_tiff.hasResolutionUnit = true;
        m_tiff.resolutionUnit = int(v);
    }
    double x = 0, y = 0;
    // A file without a density still counts as read; only hasDpi stays false.
    if (containerDpi(path, &x, &y)) {
        m_image.hasDpi = true;
        m_image.dpiWidth = x;
        m_image.dpiHeight = y;
    }
    return true;
}

bool ImageMetadata::hasTree() const
{
    return !m_data->exif.empty() || !m_data->xmp.empty() || !m_data->iptc.empty();
}

int ImageMetadata::orientation() const
{
    auto it = m_data->exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == m_data->exif.end() || it->count() == 0)
        return 1;
    const long v = it->toLong(0);
    // Values outside 1 to 8, such as 0 or 9, are treated as upright.
    return v >= 1 && v <= 8 ? int(v) : 1;
}

namespace {

// The EXIF written into an output whose encoder wrote base (a TIFF's
// structure tags; empty for other types).
Exiv2::ExifData outputExif(const Exiv2::ExifData& base, const Exiv2::ExifData& source, int sourceOrientation,
    const OutputMetadata& c)
{
    // Starting from the encoder's tags makes them win: a source tag is added only if its key is
    // not there yet. Of a key repeated in the source, the first is kept.
    Exiv2::ExifData exif = base;
    for (const Exiv2::Exifdatum& d : source) {
        const std::string key = d.key();
        if (!keepExifGroup(d.groupName()) || isStructureTag(key))
            continue;
        if (exif.findKey(Exiv2::ExifKey(key)) != exif.end())
            continue;
        exif.add(d);
    }
    // From here on, assignments replace a tag or create it, so they must follow the copy loop.
    if (!c.software.empty()) {
        exif["Exif.Image.Software"] = c.software;
    } else {
        auto it = source.findKey(Exiv2::ExifKey("Exif.Image.Software"));
        if (it != source.end())
            exif["Exif.Image.Software"] = it->value();
    }
    // Without a requested value the tag is written only if the source had one, and then in its
    // range-checked form.
    if (c.orientation > 0)
        exif["Exif.Image.Orientation"] = uint16_t(c.orientation);
    else if (source.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != source.end())
        exif["Exif.Image.Orientation"] = uint16_t(sourceOrientation);
    if (c.tiff.hasXResolution)
        exif["Exif.Image.XResolution"] = rational(c.tiff.xResolution);
    if (c.tiff.hasYResolution)
        exif["Exif.Image.YResolution"] = rational(c.tiff.yResolution);
    // Only inch and centimetre are written; unit 1 (none) ends up as 2.
    if (c.tiff.hasResolutionUnit)
        exif["Exif.Image.ResolutionUnit"] = uint16_t(c.tiff.resolutionUnit == 3 ? 3 : 2);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(c.width);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(c.height);
    // 1 is sRGB in EXIF, 0xFFFF uncalibrated.
    exif["Exif.Photo.ColorSpace"] = uint16_t(c.sRGB ? 1 : 0xFFFF);
    return exif;
}

Exiv2::XmpData outputXmp(const Exiv2::XmpData& source)
{
    Exiv2::XmpData xmp = source;
    for (const char* key : kRemovedXmp) {
        auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end())
            xmp.erase(it);
    }
    return xmp;
}

// The 16-bit length field counts itself: 65535 - 2.
constexpr size_t kMaxSegment = 65533; // bytes of a JPEG marker segment's payload

// Takes the header size explicitly because the signatures contain zero bytes.
std::vector<uint8_t> segment(const char* header, size_t headerSize, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out(header, header + headerSize);
    out.insert(out.end(), data, data + size);
    return out;
}

} // namespace

bool ImageMetadata::jpegSegments(const OutputMetadata& c, std::vector<JpegSegment>* segments, std::string* error) const
{
    ExifReader::initialise();
    segments->clear();
    try {
        const Exiv2::ExifData exif = outputExif(Exiv2::ExifData(), m_data->exif, orientation(), c);
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        static const char exifHeader[] = "Exif\0";
        // The signature is "Exif" and two zero bytes, which leaves 65527 bytes for the EXIF. A
        // size refusal returns false without touching error; only an exception sets it. The
        // segments are meant for use only when true is returned.
        if (blob.size() + 6 > kMaxSegment)
            return false;
        segments->push_back({ 1, segment(exifHeader, 6, blob.data(), blob.size()) });

        const Exiv2::XmpData xmp = outputXmp(m_data->xmp);
        if (!xmp.empty()) {
            std::string packet;
            if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
                return false;
            static const char xmpHeader[] = "http://ns.adobe.com/xap/1.0/";
            // sizeof counts the terminating zero, which belongs to the signature here and in the
            // Photoshop one below.
            if (packet.size() + sizeof(xmpHeader) > kMaxSegment)
                return false;
            segments->push_back({ 1,
                segment(xmpHeader, sizeof(xmpHeader), reinterpret_cast<const uint8_t*>(packet.data()), packet.size()) });
        }
        if (!m_data->iptc.empty()) {
            // Passing no existing block builds a new one that holds just the IPTC data.
            const Exiv2::DataBuf irb = Exiv2::Photoshop::setIptcIrb(nullptr, 0, m_data->iptc);
            static const char psHeader[] = "Photoshop 3.0";
            if (size_t(irb.size_) + sizeof(psHeader) > kMaxSegment)
                return false;
            segments->push_back({ 13, segment(psHeader, sizeof(psHeader), irb.pData_, size_t(irb.size_)) });
        }
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        segments->clear();
        return false;
    }
    return true;
}

bool ImageMetadata::writeInto(const std::string& path, const OutputMetadata& c, std::string* error) const
{
    ExifReader::initialise();
    try {
        auto image = Exiv2::ImageFactory::open(path);
        if (!image.get()) {
            if (error)
                *error = "cannot open the encoded file";
            return false;
        }
        // Must run before the EXIF is set: it loads the tags the encoder wrote, which outputExif
        // takes as its base. For a TIFF these describe where and how the pixels are stored.
        image->readMetadata();
        image->setExifData(outputExif(image->exifData(), m_data->exif, orientation(), c));
        image->setXmpData(outputXmp(m_data->xmp));
        image->setIptcData(m_data->iptc);
        image->writeMetadata();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return true;
}

#pragma GCC diagnostic pop
