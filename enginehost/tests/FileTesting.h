#pragma once
// Helpers of the file-processing tests: a caller-side parameter stack, the
// save and crop records, an engine host object on the test doubles with its
// own data folder, and readers of what a written file holds.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "EngineHostTesting.h"
#include "IVXMPlatform.h"
#include "ImageFileDecoder.h"
#include "VXMRecords.h"

namespace filetesting {

using CallerStack = testing_support::CallerStack;

inline VXMSaveSettings saveSettings(int colorSpace = 0, int depth = 0)
{
    VXMSaveSettings s;
    std::memset(&s, 0, sizeof(s));
    s.JPEGQuality = 0.93f;
    s.iColorSpace = colorSpace;
    s.depth = depth;
    s.iDefaultDPI = 300;
    return s;
}

inline VXMCropSettings wholeImage()
{
    return VXMCropSettings { false, false, 0, 0.5f, 0.5f, 1, 1 };
}

// Everything a test reads back from a written file.
struct WrittenFile {
    DecodedImage image;
    std::map<std::string, std::string> exif; // key -> text
    std::map<std::string, std::string> xmp;
    std::map<std::string, std::string> iptc;
    std::string profileDescription;
    int bitsPerSample = 0; // TIFF and PNG
    int samplesPerPixel = 0;
    int tiffCompression = 0;
};

WrittenFile readWritten(const std::string& path);

// Names in the folder, hidden ones included.
std::vector<std::string> folderEntries(const QString& folder);

} // namespace filetesting
