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

#include "IVXMPlatform.h"
#include "ImageFileDecoder.h"
#include "VXMRecords.h"

namespace filetesting {

struct CallerStack {
    CallerStack()
    {
        std::memset(params, 0, sizeof(params));
        std::memset(masks, 0, sizeof(masks));
        for (VXMParams& p : params) {
            p.bGroupTone = p.bGroupColor = p.bGroupDetails = p.bGroupEyes = p.bGroupSkin = true;
            p.iPCVersion = 6;
            p.pcOpacity = 100;
        }
        masks[0].type = 1;
        std::memset(&crop, 0, sizeof(crop));
        crop.crop_center_x = crop.crop_center_y = 0.5f;
        crop.crop_w = crop.crop_h = 1;
        stack.count = 4;
        stack.params = params;
        stack.masks = masks;
        stack.crop = &crop;
        stack.faces = nullptr;
        stack.faceCount = 0;
    }
    VXMParams params[4];
    VXMMask masks[4];
    VXMCropSettings crop;
    VXMParamsStack stack;
};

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
