/*
 * Reads a written file back, so that the tests compare what is really in it. The image is decoded
 * first, because its type decides which of the later steps apply; Exiv2 then supplies the
 * metadata, and libtiff the layout of a TIFF. A part that cannot be read leaves its fields empty
 * or zero and raises no error here, so the test's own comparison has to catch it.
 */
#include "FileTesting.h"

#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace filetesting {

namespace {

// No profile gives an empty text and a broken one "(unreadable)", so a failing test shows which it
// was.
std::string describeProfile(const std::vector<uint8_t>& icc)
{
    if (icc.empty())
        return std::string();
    cmsHPROFILE p = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    if (!p)
        return "(unreadable)";
    char text[256] = { 0 };
    cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof(text));
    cmsCloseProfile(p);
    return text;
}

} // namespace

WrittenFile readWritten(const std::string& path)
{
    WrittenFile w;
    w.image = ImageFileDecoder::decode(path);
    w.profileDescription = describeProfile(w.image.iccProfile);
    try {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        for (const Exiv2::Exifdatum& d : image->exifData())
            w.exif[d.key()] = d.toString();
        for (const Exiv2::Xmpdatum& d : image->xmpData())
            w.xmp[d.key()] = d.toString();
        // A key that occurs several times, as IPTC keywords may, keeps its last value only.
        for (const Exiv2::Iptcdatum& d : image->iptcData())
            w.iptc[d.key()] = d.toString();
    } catch (const std::exception&) {
    }
    if (w.image.type == "public.tiff") {
        if (TIFF* tif = TIFFOpen(path.c_str(), "r")) {
            uint16_t bits = 0, spp = 0, compression = 0;
            // A tag missing from the file yields the TIFF standard's default instead of staying 0.
            TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
            TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
            TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
            w.bitsPerSample = bits;
            w.samplesPerPixel = spp;
            w.tiffCompression = compression;
            TIFFClose(tif);
        }
    } else if (w.image.type == "public.png") {
        w.bitsPerSample = w.image.pixels.bitsPerSample();
    }
    return w;
}

std::vector<std::string> folderEntries(const QString& folder)
{
    std::vector<std::string> names;
    // Subfolders are left out, and sorting by name lets tests compare with a fixed list.
    for (const QString& n : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(n.toStdString());
    return names;
}

} // namespace filetesting

#pragma GCC diagnostic pop
