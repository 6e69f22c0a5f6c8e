#pragma once
// Fixed binary records of the engine host interface. They cross the
// boundary to the host-side plug-in, so their layouts never change: natural
// alignment, bool one byte, pointers eight bytes. The caller owns every
// record and every buffer a record points to.

#include <cstddef>
#include <cstdint>

#include "SfbRecords.h"
#include "VXMParams.h"

// RAW development settings followed by the correction applied afterwards.
// Each switch gates the value behind it.
struct VXMRAWParams {
    bool bUseRawParams; // off: the RAW back end takes its own defaults
    bool bLensCorrection;
    double dBlacks;
    bool bExposure;
    float fExposure; // EV, -3 .. 3
    bool bHighlights;
    int32_t iHighlights;
    int32_t iHighlightRange; // default 25
    bool bFillLight;
    double dFillLight;
    double dFillRange; // default 0.25
    int32_t iRawContrast;
    int32_t iRawSharpen; // default 3
    bool bWhiteBalance;
    int32_t iWhiteBalance; // 128 custom (iCustomWB1/2), 129 tint and temperature
    int32_t iRawProfile; // default 1
    int32_t iCustomWB1;
    int32_t iCustomWB2;
    int32_t iTint; // default 0
    int32_t iTemperature; // kelvin, default 6500
    int32_t iOutputDepth; // 0 = 8 bits, 1 = 16 bits per channel
    bool bPreviewQuality; // full developments take the preview path
    VXMParams params;
};

// Output settings of one processed file.
struct VXMSaveSettings {
    bool bResize;
    int32_t iResizeMode;
    float JPEGQuality; // 0.0 .. 1.0
    int32_t iColorSpace;
    int32_t iCustomW;
    int32_t iCustomH;
    bool bSharpen;
    bool bAutoShapren;
    int32_t iSharpen;
    int32_t iSaveExtra; // handed to the analysis as its extra argument
    int32_t depth; // output bits per channel
    int32_t iDefaultDPI;
};

// Crop of one image: flips, rotation in degrees, and the crop rectangle's
// centre and size as fractions of the image. Neutral: no flips, angle 0,
// centre (0.5, 0.5), size 1 by 1.
struct VXMCropSettings {
    bool bFlipX;
    bool bFlipY;
    float crop_alpha;
    float crop_center_x;
    float crop_center_y;
    float crop_w;
    float crop_h;
};

// Local-adjustment mask of one layer; type 0 means the layer is not run.
struct VXMMask {
    uint32_t type;
    float centerX;
    float centerY;
    float width;
    float height;
    float radius;
    float feather;
    float angle;
    float transparency;
    bool invert;
};

// The face record of the engine interface is the face engine's own.
typedef SFB_FACE VXM_FACE;

// Parameter layers with their masks, one crop and the user's faces.
// Layer 0 is the main correction, 1 and 2 the graduated filters, 3 the
// finishing tools.
struct VXMParamsStack {
    int32_t count; // 1 to 4
    VXMParams* params;
    VXMMask* masks;
    VXMCropSettings* crop;
    VXM_FACE* faces; // may be null; faceCount is ignored then
    int32_t faceCount;
};

// What the analysis and the last correction found. isDarkSkin and
// sceneLabel belong to the caller and survive a refresh.
struct VXMDetector {
    bool bDone;
    bool bNoiseDetected;
    bool bTintDetected;
    bool bAutoExposureDone;
    int32_t iAutoexposure;
    bool bDoBGDetection;
    bool bDoneBGDetection;
    uint32_t rgbBG; // 0x00RRGGBB
    float CartoonDetectors[90];
    float CartoonThreshold;
    float CartoonValue;
    bool CartoonDetected; // CartoonValue > CartoonThreshold
    int32_t CartoonVersion;
    bool MonolithDetected;
    bool isDarkSkin;
    int32_t sceneLabel;
};

// A face of the core's face-aware exposure analysis in pixels of the
// analysed image: the face box first, then two eye boxes (x, y, w, h).
struct VXM_FACE_FD {
    int32_t coords[12];
    bool flag1; // first reported value above 50
    bool flag2; // second reported value above 50
};

// Descriptor of an interleaved pixel buffer; it never owns the pixels.
// Four samples a pixel when the stride holds four (8-bit) or eight (16-bit)
// bytes per pixel of the width, else three.
struct VexmoorImageTransfer {
    uint32_t depth; // 0 = 8 bits, 1 = 16 bits per channel
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t bytesPerPixel;
    bool hasAlpha;
    bool isBGR;
    uint8_t* data;
    uint8_t* data2; // 16-bit buffers: data + 2
    uint8_t* data3; // 16-bit buffers: data + 4
};
typedef VexmoorImageTransfer VXMImageTransfer;

// Scaled 256-bin histograms of the first, second and third sample and of
// luminance.
struct VXM_HISTOGRAM {
    uint8_t histRed[256];
    uint8_t histGreen[256];
    uint8_t histBlue[256];
    uint8_t histLuma[256];
};

struct VXM_POINT_F {
    float x;
    float y;
};

static_assert(sizeof(VXMRAWParams) == 1056, "VXMRAWParams size");
static_assert(offsetof(VXMRAWParams, bLensCorrection) == 1, "VXMRAWParams::bLensCorrection");
static_assert(offsetof(VXMRAWParams, dBlacks) == 8, "VXMRAWParams::dBlacks");
static_assert(offsetof(VXMRAWParams, bExposure) == 16, "VXMRAWParams::bExposure");
static_assert(offsetof(VXMRAWParams, fExposure) == 20, "VXMRAWParams::fExposure");
static_assert(offsetof(VXMRAWParams, bHighlights) == 24, "VXMRAWParams::bHighlights");
static_assert(offsetof(VXMRAWParams, iHighlights) == 28, "VXMRAWParams::iHighlights");
static_assert(offsetof(VXMRAWParams, iHighlightRange) == 32, "VXMRAWParams::iHighlightRange");
static_assert(offsetof(VXMRAWParams, bFillLight) == 36, "VXMRAWParams::bFillLight");
static_assert(offsetof(VXMRAWParams, dFillLight) == 40, "VXMRAWParams::dFillLight");
static_assert(offsetof(VXMRAWParams, dFillRange) == 48, "VXMRAWParams::dFillRange");
static_assert(offsetof(VXMRAWParams, iRawContrast) == 56, "VXMRAWParams::iRawContrast");
static_assert(offsetof(VXMRAWParams, iRawSharpen) == 60, "VXMRAWParams::iRawSharpen");
static_assert(offsetof(VXMRAWParams, bWhiteBalance) == 64, "VXMRAWParams::bWhiteBalance");
static_assert(offsetof(VXMRAWParams, iWhiteBalance) == 68, "VXMRAWParams::iWhiteBalance");
static_assert(offsetof(VXMRAWParams, iRawProfile) == 72, "VXMRAWParams::iRawProfile");
static_assert(offsetof(VXMRAWParams, iCustomWB1) == 76, "VXMRAWParams::iCustomWB1");
static_assert(offsetof(VXMRAWParams, iCustomWB2) == 80, "VXMRAWParams::iCustomWB2");
static_assert(offsetof(VXMRAWParams, iTint) == 84, "VXMRAWParams::iTint");
static_assert(offsetof(VXMRAWParams, iTemperature) == 88, "VXMRAWParams::iTemperature");
static_assert(offsetof(VXMRAWParams, iOutputDepth) == 92, "VXMRAWParams::iOutputDepth");
static_assert(offsetof(VXMRAWParams, bPreviewQuality) == 96, "VXMRAWParams::bPreviewQuality");
static_assert(offsetof(VXMRAWParams, params) == 100, "VXMRAWParams::params");

static_assert(sizeof(VXMSaveSettings) == 44, "VXMSaveSettings size");
static_assert(offsetof(VXMSaveSettings, iResizeMode) == 4, "VXMSaveSettings::iResizeMode");
static_assert(offsetof(VXMSaveSettings, JPEGQuality) == 8, "VXMSaveSettings::JPEGQuality");
static_assert(offsetof(VXMSaveSettings, iColorSpace) == 12, "VXMSaveSettings::iColorSpace");
static_assert(offsetof(VXMSaveSettings, iCustomW) == 16, "VXMSaveSettings::iCustomW");
static_assert(offsetof(VXMSaveSettings, iCustomH) == 20, "VXMSaveSettings::iCustomH");
static_assert(offsetof(VXMSaveSettings, bSharpen) == 24, "VXMSaveSettings::bSharpen");
static_assert(offsetof(VXMSaveSettings, bAutoShapren) == 25, "VXMSaveSettings::bAutoShapren");
static_assert(offsetof(VXMSaveSettings, iSharpen) == 28, "VXMSaveSettings::iSharpen");
static_assert(offsetof(VXMSaveSettings, iSaveExtra) == 32, "VXMSaveSettings::iSaveExtra");
static_assert(offsetof(VXMSaveSettings, depth) == 36, "VXMSaveSettings::depth");
static_assert(offsetof(VXMSaveSettings, iDefaultDPI) == 40, "VXMSaveSettings::iDefaultDPI");

static_assert(sizeof(VXMCropSettings) == 24, "VXMCropSettings size");
static_assert(offsetof(VXMCropSettings, bFlipY) == 1, "VXMCropSettings::bFlipY");
static_assert(offsetof(VXMCropSettings, crop_alpha) == 4, "VXMCropSettings::crop_alpha");
static_assert(offsetof(VXMCropSettings, crop_center_x) == 8, "VXMCropSettings::crop_center_x");
static_assert(offsetof(VXMCropSettings, crop_center_y) == 12, "VXMCropSettings::crop_center_y");
static_assert(offsetof(VXMCropSettings, crop_w) == 16, "VXMCropSettings::crop_w");
static_assert(offsetof(VXMCropSettings, crop_h) == 20, "VXMCropSettings::crop_h");

static_assert(sizeof(VXMMask) == 40, "VXMMask size");
static_assert(offsetof(VXMMask, centerX) == 4, "VXMMask::centerX");
static_assert(offsetof(VXMMask, centerY) == 8, "VXMMask::centerY");
static_assert(offsetof(VXMMask, width) == 12, "VXMMask::width");
static_assert(offsetof(VXMMask, height) == 16, "VXMMask::height");
static_assert(offsetof(VXMMask, radius) == 20, "VXMMask::radius");
static_assert(offsetof(VXMMask, feather) == 24, "VXMMask::feather");
static_assert(offsetof(VXMMask, angle) == 28, "VXMMask::angle");
static_assert(offsetof(VXMMask, transparency) == 32, "VXMMask::transparency");
static_assert(offsetof(VXMMask, invert) == 36, "VXMMask::invert");

static_assert(sizeof(VXMParamsStack) == 48, "VXMParamsStack size");
static_assert(offsetof(VXMParamsStack, params) == 8, "VXMParamsStack::params");
static_assert(offsetof(VXMParamsStack, masks) == 16, "VXMParamsStack::masks");
static_assert(offsetof(VXMParamsStack, crop) == 24, "VXMParamsStack::crop");
static_assert(offsetof(VXMParamsStack, faces) == 32, "VXMParamsStack::faces");
static_assert(offsetof(VXMParamsStack, faceCount) == 40, "VXMParamsStack::faceCount");

static_assert(sizeof(VXMDetector) == 400, "VXMDetector size");
static_assert(offsetof(VXMDetector, bNoiseDetected) == 1, "VXMDetector::bNoiseDetected");
static_assert(offsetof(VXMDetector, bTintDetected) == 2, "VXMDetector::bTintDetected");
static_assert(offsetof(VXMDetector, bAutoExposureDone) == 3, "VXMDetector::bAutoExposureDone");
static_assert(offsetof(VXMDetector, iAutoexposure) == 4, "VXMDetector::iAutoexposure");
static_assert(offsetof(VXMDetector, bDoBGDetection) == 8, "VXMDetector::bDoBGDetection");
static_assert(offsetof(VXMDetector, bDoneBGDetection) == 9, "VXMDetector::bDoneBGDetection");
static_assert(offsetof(VXMDetector, rgbBG) == 12, "VXMDetector::rgbBG");
static_assert(offsetof(VXMDetector, CartoonDetectors) == 16, "VXMDetector::CartoonDetectors");
static_assert(offsetof(VXMDetector, CartoonThreshold) == 376, "VXMDetector::CartoonThreshold");
static_assert(offsetof(VXMDetector, CartoonValue) == 380, "VXMDetector::CartoonValue");
static_assert(offsetof(VXMDetector, CartoonDetected) == 384, "VXMDetector::CartoonDetected");
static_assert(offsetof(VXMDetector, CartoonVersion) == 388, "VXMDetector::CartoonVersion");
static_assert(offsetof(VXMDetector, MonolithDetected) == 392, "VXMDetector::MonolithDetected");
static_assert(offsetof(VXMDetector, isDarkSkin) == 393, "VXMDetector::isDarkSkin");
static_assert(offsetof(VXMDetector, sceneLabel) == 396, "VXMDetector::sceneLabel");

static_assert(sizeof(VXM_FACE) == 88, "VXM_FACE size");

static_assert(sizeof(VXM_FACE_FD) == 52, "VXM_FACE_FD size");
static_assert(offsetof(VXM_FACE_FD, flag1) == 48, "VXM_FACE_FD::flag1");
static_assert(offsetof(VXM_FACE_FD, flag2) == 49, "VXM_FACE_FD::flag2");

static_assert(sizeof(VexmoorImageTransfer) == 48, "VexmoorImageTransfer size");
static_assert(offsetof(VexmoorImageTransfer, width) == 4, "VexmoorImageTransfer::width");
static_assert(offsetof(VexmoorImageTransfer, height) == 8, "VexmoorImageTransfer::height");
static_assert(offsetof(VexmoorImageTransfer, stride) == 12, "VexmoorImageTransfer::stride");
static_assert(offsetof(VexmoorImageTransfer, bytesPerPixel) == 16, "VexmoorImageTransfer::bytesPerPixel");
static_assert(offsetof(VexmoorImageTransfer, hasAlpha) == 20, "VexmoorImageTransfer::hasAlpha");
static_assert(offsetof(VexmoorImageTransfer, isBGR) == 21, "VexmoorImageTransfer::isBGR");
static_assert(offsetof(VexmoorImageTransfer, data) == 24, "VexmoorImageTransfer::data");
static_assert(offsetof(VexmoorImageTransfer, data2) == 32, "VexmoorImageTransfer::data2");
static_assert(offsetof(VexmoorImageTransfer, data3) == 40, "VexmoorImageTransfer::data3");

static_assert(sizeof(VXM_HISTOGRAM) == 1024, "VXM_HISTOGRAM size");
static_assert(offsetof(VXM_HISTOGRAM, histLuma) == 768, "VXM_HISTOGRAM::histLuma");

static_assert(sizeof(VXM_POINT_F) == 8, "VXM_POINT_F size");
