/*
 * Collects the metadata of one image file into an ExifFacts value. ExifReader::read checks the
 * path, readies exiv2 and then asks for one tag after another through small helpers that report
 * whether the tag was there. A missing tag leaves the default of its field, so callers look at the
 * has flags before using a value.
 */
#include "ExifReader.h"

#include <algorithm>
#include <mutex>

#include <QtGlobal>

#include "SourceFile.h"

// exiv2 0.27 hands out its images through std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

void initialiseExiv2()
{
    // Exiv2's parser and log level are process-wide, so they are set once however many threads
    // arrive here.
    static std::once_flag once;
    std::call_once(once, [] {
        // XMP parsing is not thread-safe until the parser is initialised.
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

// Reads the first component of a tag. The value may be written even when the result is false, so
// callers use it on true alone.
bool readLong(const Exiv2::ExifData& exif, const char* key, long* value)
{
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0)
        return false;
    *value = it->toLong(0);
    return it->value().ok();
}

// A tag holding just spaces still returns true, with an empty text.
bool readText(const Exiv2::ExifData& exif, const char* key, std::string* value)
{
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return false;
    std::string text = it->toString();
    // ASCII tags carry their terminating zero and often trailing spaces.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    *value = text;
    return true;
}

bool readRational(const Exiv2::ExifData& exif, const char* key, double* value)
{
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0)
        return false;
    *value = double(it->toFloat(0));
    return true;
}

} // namespace

void ExifReader::initialise()
{
    initialiseExiv2();
}

std::string ExifFacts::cameraModel() const
{
    if (!hasMake && !hasModel)
        return std::string();
    return (hasMake ? make : std::string("(null)")) + " " + (hasModel ? model : std::string("(null)"));
}

ExifFacts ExifReader::read(const std::string& path)
{
    ExifFacts facts;
    if (!SourceFile::check(path))
        return facts;
    initialise();
    try {
        auto image = Exiv2::ImageFactory::open(path);
        if (!image.get())
            return facts;
        image->readMetadata();
        // Set after readMetadata, so a file that fails to parse keeps opened false. An exception
        // further down keeps the facts gathered up to that point.
        facts.opened = true;
        const Exiv2::ExifData& exif = image->exifData();
        long v = 0;
        if (readLong(exif, "Exif.Image.Orientation", &v))
            facts.orientation = int(v);
        if (readLong(exif, "Exif.Photo.ISOSpeedRatings", &v)) {
            facts.hasIso = true;
            // Limits upward only: 6400 becomes 3200, while 100 stays.
            facts.iso = int(std::min<long>(v, kIsoCap));
        }
        if (readLong(exif, "Exif.Photo.Flash", &v))
            facts.flashNotFired = (v & 1) == 0;
        facts.hasMake = readText(exif, "Exif.Image.Make", &facts.make);
        facts.hasModel = readText(exif, "Exif.Image.Model", &facts.model);
        double x = 0, y = 0;
        // Both directions are needed; with just one of them the unit is not read either.
        if (readRational(exif, "Exif.Image.XResolution", &x) && readRational(exif, "Exif.Image.YResolution", &y)) {
            facts.hasResolution = true;
            facts.xResolution = x;
            facts.yResolution = y;
            if (readLong(exif, "Exif.Image.ResolutionUnit", &v))
                facts.resolutionUnit = int(v);
        }
    } catch (const std::exception& e) {
        qDebug("exif: %s", e.what());
    }
    return facts;
}

#pragma GCC diagnostic pop
