#pragma once
// Records exchanged with the face beautification engine. The caller owns
// every record and the pixel planes an image descriptor points to; landmark
// buffers of a face belong to the engine and go with FreeFaces.

#include <cstddef>
#include <cstdint>

// Result codes of the face engine. Negative values are failures; 0 and the
// positive codes are not.
enum SfbResult : int32_t {
    SFB_OK = 0,
    SFB_ERR_FAILED = -1,
    SFB_ERR_OUT_OF_MEMORY = -3,
    SFB_ERR_INVALID_ARGUMENT = -4,
    SFB_ERR_NOT_FOUND = -5,
    SFB_ERR_UNSUPPORTED = -6,
    SFB_ERR_UNSUPPORTED_FORMAT = -7,
    SFB_ERR_BAD_STATE = -9,
    // Face attribute classifier: a face too small to classify or an invalid
    // network layer record; an empty network or layers that do not fit.
    SFB_ERR_CLASSIFIER_REJECTED = -101,
    SFB_ERR_CLASSIFIER_MISMATCH = -102,
    SFB_STATUS_NOT_RUN = 96, // report value of a feature the run did not reach
    SFB_NOTHING_TO_DO = 97,
    SFB_CANCELLED = 98,
    SFB_PARTIAL = 99,
};

// Image format codes: bits 28..31 family, bit 24 16-bit samples, bits 20..21
// planes beyond plane 0, the rest the variant.
enum : uint32_t {
    GT_PACKED24 = 0x10000001u, // one plane, three bytes per pixel, full-resolution chroma
    GT_YUV444_P3 = 0x10200001u,
    GT_YUYV = 0x20000001u,
    GT_UYVY = 0x20000002u,
    GT_YUV422_P2 = 0x20100001u,
    GT_YUV422_P3 = 0x20200001u,
    GT_YUV420_P2 = 0x30100001u,
    GT_YVU420_P2 = 0x30100002u,
    GT_YUV420_P3 = 0x30200001u, // chroma planes (w + 1) / 2 by (h + 1) / 2
    GT_GREY8 = 0x40000001u,
    GT_RGB24 = 0x50000001u,
    GT_RGBX32 = 0x50000004u, // one plane, four bytes per pixel
};

struct GT_PLANE {
    int32_t stride; // bytes from one row to the next
    uint8_t* plane; // first byte of the plane
};

struct GT_IMAGE {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    GT_PLANE planes[4]; // entries beyond the format's planes are zero
};

struct SFB_FACE {
    int32_t id; // unique within one list
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t roll; // degrees, -180..180; angle of the line from eye 1 to eye 2
    int32_t detectorValue1;
    int32_t eye1X; // eye nearer the image's left edge in an upright face
    int32_t eye1Y;
    int32_t eye2X;
    int32_t eye2Y;
    int32_t mouthX;
    int32_t mouthY;
    int32_t* points; // editable landmark copy: 250 (x, y) slots, or null
    uint32_t pointCount; // 250 once landmarks were fitted, else 0
    uint32_t featureMask; // SfbFeature bits applied to this face
    int32_t detectorValue2;
    int32_t detectorValue3;
    int32_t* landmarks; // engine landmark record (2,012 bytes), or null
};

// Per-face beautification settings. Strengths use their low 8 bits
// (0 off .. 255 strongest); colours are red, green, blue bytes.
struct _SFB_ENGINE_CFG {
    int32_t smoothStrength;
    int32_t smoothMode; // 1 face, 2 body
    int32_t smoothType; // 1..3
    int32_t eyeEnhanceStrength;
    int32_t teethWhitenStrength;
    int32_t skinToningStrength;
    int32_t skinToningMode; // 1..2
    int32_t skinToningType; // 1..5
    uint8_t skinToningColour[3];
    int32_t eyeEnlargeStrength;
    int32_t deflashStrength;
    int32_t faceSlimStrength;
    int32_t catchlightStrength;
    int32_t catchlightMode; // 1..5, used whole
    int32_t blushStrength;
    uint8_t blushColour[3];
    int32_t mascaraStrength;
    int32_t mascaraStyle1;
    int32_t mascaraStyle2;
    int32_t eyeshadowStrength;
    int32_t eyeshadowStyle;
    uint8_t eyeshadowColours[3][3];
    int32_t lipstickStrength;
    uint8_t lipstickColour[3];
    int32_t eyelinerStrength;
    int32_t eyelinerStyle;
    int32_t liplinerStrength;
    uint8_t liplinerColour[3];
    int32_t lipSharpenStrength;
    int32_t lipSharpenType; // 1..3
    int32_t eyeCircleStrength;
    int32_t blemishStrength;
};

static_assert(sizeof(GT_PLANE) == 16, "GT_PLANE size");
static_assert(sizeof(GT_IMAGE) == 80, "GT_IMAGE size");
static_assert(offsetof(GT_IMAGE, planes) == 16, "GT_IMAGE::planes");
static_assert(offsetof(GT_IMAGE, planes[1].plane) == 40, "GT_IMAGE::planes[1]");

static_assert(sizeof(SFB_FACE) == 88, "SFB_FACE size");
static_assert(offsetof(SFB_FACE, x) == 4, "SFB_FACE::x");
static_assert(offsetof(SFB_FACE, height) == 16, "SFB_FACE::height");
static_assert(offsetof(SFB_FACE, roll) == 20, "SFB_FACE::roll");
static_assert(offsetof(SFB_FACE, detectorValue1) == 24, "SFB_FACE::detectorValue1");
static_assert(offsetof(SFB_FACE, eye1X) == 28, "SFB_FACE::eye1X");
static_assert(offsetof(SFB_FACE, eye2Y) == 40, "SFB_FACE::eye2Y");
static_assert(offsetof(SFB_FACE, mouthX) == 44, "SFB_FACE::mouthX");
static_assert(offsetof(SFB_FACE, mouthY) == 48, "SFB_FACE::mouthY");
static_assert(offsetof(SFB_FACE, points) == 56, "SFB_FACE::points");
static_assert(offsetof(SFB_FACE, pointCount) == 64, "SFB_FACE::pointCount");
static_assert(offsetof(SFB_FACE, featureMask) == 68, "SFB_FACE::featureMask");
static_assert(offsetof(SFB_FACE, detectorValue2) == 72, "SFB_FACE::detectorValue2");
static_assert(offsetof(SFB_FACE, detectorValue3) == 76, "SFB_FACE::detectorValue3");
static_assert(offsetof(SFB_FACE, landmarks) == 80, "SFB_FACE::landmarks");

static_assert(sizeof(_SFB_ENGINE_CFG) == 136, "_SFB_ENGINE_CFG size");
static_assert(offsetof(_SFB_ENGINE_CFG, smoothMode) == 4, "cfg smoothMode");
static_assert(offsetof(_SFB_ENGINE_CFG, smoothType) == 8, "cfg smoothType");
static_assert(offsetof(_SFB_ENGINE_CFG, eyeEnhanceStrength) == 12, "cfg eyeEnhance");
static_assert(offsetof(_SFB_ENGINE_CFG, teethWhitenStrength) == 16, "cfg teeth");
static_assert(offsetof(_SFB_ENGINE_CFG, skinToningStrength) == 20, "cfg skinToning");
static_assert(offsetof(_SFB_ENGINE_CFG, skinToningMode) == 24, "cfg skinToningMode");
static_assert(offsetof(_SFB_ENGINE_CFG, skinToningType) == 28, "cfg skinToningType");
static_assert(offsetof(_SFB_ENGINE_CFG, skinToningColour) == 32, "cfg skinToningColour");
static_assert(offsetof(_SFB_ENGINE_CFG, eyeEnlargeStrength) == 36, "cfg eyeEnlarge");
static_assert(offsetof(_SFB_ENGINE_CFG, deflashStrength) == 40, "cfg deflash");
static_assert(offsetof(_SFB_ENGINE_CFG, faceSlimStrength) == 44, "cfg faceSlim");
static_assert(offsetof(_SFB_ENGINE_CFG, catchlightStrength) == 48, "cfg catchlight");
static_assert(offsetof(_SFB_ENGINE_CFG, catchlightMode) == 52, "cfg catchlightMode");
static_assert(offsetof(_SFB_ENGINE_CFG, blushStrength) == 56, "cfg blush");
static_assert(offsetof(_SFB_ENGINE_CFG, blushColour) == 60, "cfg blushColour");
static_assert(offsetof(_SFB_ENGINE_CFG, mascaraStrength) == 64, "cfg mascara");
static_assert(offsetof(_SFB_ENGINE_CFG, mascaraStyle1) == 68, "cfg mascaraStyle1");
static_assert(offsetof(_SFB_ENGINE_CFG, mascaraStyle2) == 72, "cfg mascaraStyle2");
static_assert(offsetof(_SFB_ENGINE_CFG, eyeshadowStrength) == 76, "cfg eyeshadow");
static_assert(offsetof(_SFB_ENGINE_CFG, eyeshadowStyle) == 80, "cfg eyeshadowStyle");
static_assert(offsetof(_SFB_ENGINE_CFG, eyeshadowColours) == 84, "cfg eyeshadowColours");
static_assert(offsetof(_SFB_ENGINE_CFG, lipstickStrength) == 96, "cfg lipstick");
static_assert(offsetof(_SFB_ENGINE_CFG, lipstickColour) == 100, "cfg lipstickColour");
static_assert(offsetof(_SFB_ENGINE_CFG, eyelinerStrength) == 104, "cfg eyeliner");
static_assert(offsetof(_SFB_ENGINE_CFG, eyelinerStyle) == 108, "cfg eyelinerStyle");
static_assert(offsetof(_SFB_ENGINE_CFG, liplinerStrength) == 112, "cfg lipliner");
static_assert(offsetof(_SFB_ENGINE_CFG, liplinerColour) == 116, "cfg liplinerColour");
static_assert(offsetof(_SFB_ENGINE_CFG, lipSharpenStrength) == 120, "cfg lipSharpen");
static_assert(offsetof(_SFB_ENGINE_CFG, lipSharpenType) == 124, "cfg lipSharpenType");
static_assert(offsetof(_SFB_ENGINE_CFG, eyeCircleStrength) == 128, "cfg eyeCircles");
static_assert(offsetof(_SFB_ENGINE_CFG, blemishStrength) == 132, "cfg blemish");
