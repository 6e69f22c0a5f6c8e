#pragma once
// The beautification core's configuration: the size-tagged record that
// switches retouching features on, the feature bits, the settings the core
// keeps, and the check that takes a record into those settings.
//
// A record starts with its size (80, 88, 96 or 200 bytes); every
// sub-record starts with its own size, 0 meaning the feature is off. The
// 80- and 88-byte versions carry the sub-records from smoothing to
// deflash, the 96-byte version adds face slimming, the 200-byte version
// carries them all. Strengths are 0..255, 0 switching the feature off.
// Colours arrive as red, green, blue bytes and are kept as Y, Cb, Cr.

#include <cstddef>
#include <cstdint>

#include "SfbRecords.h"

enum SfbFeature : uint32_t {
    SFB_FEATURE_SMOOTH = 0x1,
    SFB_FEATURE_EYE_ENHANCE = 0x2,
    SFB_FEATURE_TEETH = 0x4,
    SFB_FEATURE_SKIN_TONING = 0x8,
    SFB_FEATURE_EYE_ENLARGE = 0x10,
    SFB_FEATURE_DEFLASH = 0x20,
    SFB_FEATURE_FACE_SLIM = 0x40,
    SFB_FEATURE_CATCHLIGHT = 0x80,
    SFB_FEATURE_BLUSH = 0x100,
    SFB_FEATURE_MASCARA = 0x200,
    SFB_FEATURE_EYESHADOW = 0x400,
    SFB_FEATURE_LIPSTICK = 0x800,
    SFB_FEATURE_EYELINER = 0x1000,
    SFB_FEATURE_LIPLINER = 0x2000,
    SFB_FEATURE_LIP_SHARPEN = 0x4000,
    SFB_FEATURE_EYE_CIRCLES = 0x8000,
    SFB_FEATURE_BLEMISH = 0x10000,
};

struct SfbStrengthRecord {
    uint32_t size; // 8
    uint8_t strength;
    uint8_t pad[3];
};

struct SfbCoreConfig {
    uint32_t size; // 80, 88, 96 or 200
    uint32_t runFlags; // bit 0: run without faces; bit 1: keep small faces
    int32_t smoothingLevel; // 1..3, anything else stands for 3
    struct {
        uint32_t size; // 16
        uint8_t strength;
        uint8_t pad[3];
        int32_t type; // 1..3 in the low byte
        int32_t mode; // 1..2
    } smoothing;
    struct {
        uint32_t size; // 20
        uint8_t strength;
        uint8_t pad[3];
        int32_t type; // 1..5
        int32_t mode; // 1..2
        uint8_t red, green, blue, pad1;
    } skinToning;
    SfbStrengthRecord teeth;
    SfbStrengthRecord eyeEnhance;
    SfbStrengthRecord eyeEnlarge;
    SfbStrengthRecord deflash;
    SfbStrengthRecord faceSlim; // 96- and 200-byte versions
    struct {
        uint32_t size; // 12
        uint8_t strength;
        uint8_t pad[3];
        int32_t mode; // 1..5
    } catchlight;
    struct {
        uint32_t size; // 8
        uint8_t strength, red, green, blue;
    } blush;
    struct {
        uint32_t size; // 8
        uint8_t strength, style1, style2, pad;
    } mascara;
    struct {
        uint32_t size; // 16
        uint8_t strength, style;
        uint8_t colours[3][3];
        uint8_t pad;
    } eyeshadow;
    struct {
        uint32_t size; // 12
        uint8_t strength, variant, red, green, blue;
        uint8_t pad[3];
    } lipstick;
    struct {
        uint32_t size; // 8
        uint8_t strength, style;
        uint8_t pad[2];
    } eyeliner;
    decltype(lipstick) lipliner;
    struct {
        uint32_t size; // 8
        uint8_t strength, type;
        uint8_t pad[2];
    } lipSharpen;
    SfbStrengthRecord eyeCircles;
    SfbStrengthRecord blemish;
    uint8_t reserved[12];
};

static_assert(sizeof(SfbCoreConfig) == 200, "SfbCoreConfig size");
static_assert(offsetof(SfbCoreConfig, smoothing) == 12, "SfbCoreConfig::smoothing");
static_assert(offsetof(SfbCoreConfig, skinToning) == 28, "SfbCoreConfig::skinToning");
static_assert(offsetof(SfbCoreConfig, teeth) == 48, "SfbCoreConfig::teeth");
static_assert(offsetof(SfbCoreConfig, faceSlim) == 80, "SfbCoreConfig::faceSlim");
static_assert(offsetof(SfbCoreConfig, catchlight) == 88, "SfbCoreConfig::catchlight");
static_assert(offsetof(SfbCoreConfig, blush) == 100, "SfbCoreConfig::blush");
static_assert(offsetof(SfbCoreConfig, mascara) == 108, "SfbCoreConfig::mascara");
static_assert(offsetof(SfbCoreConfig, eyeshadow) == 116, "SfbCoreConfig::eyeshadow");
static_assert(offsetof(SfbCoreConfig, lipstick) == 132, "SfbCoreConfig::lipstick");
static_assert(offsetof(SfbCoreConfig, eyeliner) == 144, "SfbCoreConfig::eyeliner");
static_assert(offsetof(SfbCoreConfig, lipliner) == 152, "SfbCoreConfig::lipliner");
static_assert(offsetof(SfbCoreConfig, lipSharpen) == 164, "SfbCoreConfig::lipSharpen");
static_assert(offsetof(SfbCoreConfig, eyeCircles) == 172, "SfbCoreConfig::eyeCircles");
static_assert(offsetof(SfbCoreConfig, blemish) == 180, "SfbCoreConfig::blemish");

// What the core keeps of a configuration. Colours are Y, Cb, Cr bytes.
struct SfbCoreSettings {
    uint32_t runFlags;
    int32_t smoothStrength;
    int32_t smoothLevel;
    int32_t smoothType;
    int32_t deflashStrength;
    int32_t faceSlimStrength;
    int32_t catchlightStrength;
    int32_t catchlightMode;
    int32_t blushStrength;
    uint8_t blushColour[3];
    int32_t mascaraStrength;
    uint8_t mascaraStyle1;
    uint8_t mascaraStyle2;
    int32_t eyeshadowStrength;
    int32_t eyeshadowStyle;
    uint8_t eyeshadowColours[3][3];
    int32_t lipstickStrength;
    uint8_t lipstickColour[3];
    uint8_t lipstickVariant;
    int32_t eyelinerStrength;
    uint8_t eyelinerStyle;
    int32_t liplinerStrength;
    uint8_t liplinerVariant;
    uint8_t liplinerColour[3];
    int32_t lipSharpenStrength;
    int32_t lipSharpenType;
    uint32_t features; // SfbFeature bits
    int32_t smoothMode;
    int32_t skinToningMode;
    int32_t skinToningStrength;
    int32_t skinToningType;
    uint8_t skinToningCb;
    uint8_t skinToningCr;
    int32_t eyeEnlargeStrength;
    int32_t teethStrength;
    int32_t eyeEnhanceStrength;
    int32_t eyeCircleStrength;
    int32_t blemishStrength;
};

// The configuration an engine starts with: header {200, 3}, everything
// else zero, so every feature is off.
SfbCoreConfig SfbDefaultCoreConfig();

// The full 200-byte record for one face's settings: every sub-record
// present; 32-bit values land in byte fields by their low 8 bits.
SfbCoreConfig SfbCoreConfigFromSettings(const _SFB_ENGINE_CFG& cfg);

// Checks the record and takes it into the settings: 0, or -4 for an unknown
// size, a sub-record of the wrong size (nothing stored) or an out-of-range
// mode or type (features applied before it stay applied).
SfbResult SfbConfigureSettings(SfbCoreSettings* settings, const SfbCoreConfig* config);

// Red, green, blue to the core's Y, Cb, Cr bytes.
void SfbRgbToYCbCr(uint8_t r, uint8_t g, uint8_t b, uint8_t out[3]);
