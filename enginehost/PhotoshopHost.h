#pragma once
// The records of the Photoshop filter plug-in interface that the engine host
// touches when it processes the host's document, reduced to the fields it
// uses. The host is not on this platform: these are our own minimal forms,
// laid out for a host (or a test's fake host) built with the same header.
//
// Rectangles and points are given twice: the classic 16-bit fields, and
// 32-bit ones in the big-document record, which are used when the record
// is present and its flag is set. The host owns the record and every
// buffer it points to; advanceState() makes inData/outData point at the
// requested rectangles.

#include <cstdint>

struct Rect16 {
    int16_t top, left, bottom, right;
};

struct Point16 {
    int16_t v, h;
};

struct VRect {
    int32_t top, left, bottom, right;
};

struct VPoint {
    int32_t v, h;
};

struct BigDocumentStruct {
    int32_t PluginUsing32BitCoordinates;
    VPoint imageSize32;
    VRect filterRect32;
    VRect inRect32;
    VRect outRect32;
    VRect maskRect32;
    VPoint floatCoord32;
    VPoint wholeSize32;
};

// A planar pixel buffer handed to displayPixels.
struct PSPixelMap {
    int32_t version; // 1
    VRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    void* mat; // unused
    void* masks; // unused
};

// Where displayPixels draws: an interleaved target bitmap (the "port") and
// the rectangle within it.
struct PSPlatformContext {
    uint8_t* pixels;
    int32_t rowBytes;
    int32_t bitsPerSample;
    int32_t samplesPerPixel;
    VRect rect;
};

typedef void (*ProgressProc)(int32_t done, int32_t total);
typedef int16_t (*AdvanceStateProc)();
typedef int16_t (*DisplayPixelsProc)(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow,
    int32_t dstCol, void* platformContext);

enum {
    plugInModeRGBColor = 3,
    plugInModeCMYKColor = 4,
    plugInModeRGB48 = 11,
};

// The host's suite broker and the one suite the engine acquires from it.
struct SPBasicSuite {
    int32_t (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    int32_t (*ReleaseSuite)(const char* name, int32_t version);
};

#define kPSColorSpaceSuite "Photoshop ColorSpace Suite for Plug-ins"
constexpr int32_t kPSColorSpaceSuiteVersion1 = 1;

enum {
    kColorSpaceRGB = 0,
    kColorSpaceMonitorRGB = 11,
};

struct PSColorSpaceSuite1 {
    // Converts count 4-byte entries (colour in bytes 1 to 3) in place.
    int32_t (*Convert8)(int32_t sourceSpace, int32_t resultSpace, uint8_t* colors, int16_t count);
};

struct FilterRecord {
    Point16 imageSize;
    Rect16 filterRect;
    Rect16 inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    Rect16 outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    Rect16 maskRect;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    Point16 floatCoord;
    Point16 wholeSize;
    int16_t imageMode;
    int32_t depth; // bits per sample
    int32_t inputRate; // 16.16 fixed point; the engine writes the raw value 1
    int32_t maskRate;
    ProgressProc progressProc;
    AdvanceStateProc advanceState;
    DisplayPixelsProc displayPixels;
    SPBasicSuite* sSPBasic;
    BigDocumentStruct* bigDocumentData;
};

VPoint GetImageSize(const FilterRecord* r);
VRect GetFilterRect(const FilterRecord* r);
VRect GetInRect(const FilterRecord* r);
VRect GetOutRect(const FilterRecord* r);
VRect GetMaskRect(const FilterRecord* r);
VPoint GetFloatCoord(const FilterRecord* r);
VPoint GetWholeSize(const FilterRecord* r);
void SetInRect(FilterRecord* r, VRect rect);
void SetOutRect(FilterRecord* r, VRect rect);
void SetMaskRect(FilterRecord* r, VRect rect);

class Bitmap;
// Converts an 8-bit bitmap of 4 samples to monitor RGB, row by row, through
// the host's colour-space suite; false when the suite is missing or a call
// fails (the rows before it stay converted).
bool ConvertToDeviceColorSpace32bitHost8(FilterRecord* r, const Bitmap& bitmap);
