#pragma once
// The EXIF and TIFF facts of an image file that the correction needs, read
// through exiv2. Reading never throws; a file exiv2 cannot read gives the
// defaults with opened false.

#include <string>

struct ExifFacts {
    bool opened = false;
    int orientation = 1; // EXIF/TIFF Orientation, 1 when absent
    bool hasIso = false;
    int iso = -1; // first ISO speed rating, capped at 3200
    bool flashNotFired = false; // Flash present with bit 0 clear
    bool hasMake = false;
    bool hasModel = false;
    std::string make;
    std::string model;
    bool hasResolution = false;
    double xResolution = 0;
    double yResolution = 0;
    int resolutionUnit = 2; // TIFF ResolutionUnit: 2 inch, 3 centimetre

    // "Make Model" with "(null)" for a missing part; empty when both are missing.
    std::string cameraModel() const;
};

class ExifReader {
public:
    static constexpr int kIsoCap = 3200;
    static ExifFacts read(const std::string& path);
    // Makes exiv2 ready for use on several threads; called by every reader
    // and writer of metadata before its first exiv2 call.
    static void initialise();
};
