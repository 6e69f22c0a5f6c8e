/*
 * Builds size-tagged configuration records and takes them into the settings the core keeps.
 * SfbDefaultCoreConfig or SfbCoreConfigFromSettings fills a record; SfbConfigureSettings checks
 * its sizes, then stores it feature by feature, turning RGB colours into YCbCr on the way. The
 * functions hold no state of their own: results land in the SfbCoreSettings passed in, and
 * settings that a shorter record does not carry stay as an earlier call left them.
 */
#include "SfbCoreConfig.h"

#include <algorithm>
#include <cstring>

namespace {

// Each constant must match the layout of its sub-record in SfbCoreConfig, since any other non-zero
// size tag makes the whole record invalid.
constexpr uint32_t kSmoothingSize = 16;
constexpr uint32_t kSkinToningSize = 20;
constexpr uint32_t kStrengthSize = 8;
constexpr uint32_t kCatchlightSize = 12;
constexpr uint32_t kLipColourSize = 12;
constexpr uint32_t kEyeshadowSize = 16;

// Values outside 0..255 wrap instead of saturating: 300 becomes 44, -1 becomes 255, and a strength
// of 256 becomes 0, which switches the feature off.
uint8_t low8(int32_t v) { return uint8_t(uint32_t(v) & 0xFFu); }

// Divides a 16.16 value by 65536, rounding to nearest with halves away from zero. The extra -1 for
// negatives makes both signs symmetric: 32768 gives 1, -32768 gives -1, and -32767 gives 0.
int32_t round16(int32_t v)
{
    return (((v < 0 ? v - 1 : v) >> 15) + 1) >> 1;
}

// The clamp is needed at the top end: pure blue gives 32768 * 255, which rounds to 128, is cut to
// 127 and ends as 255 instead of wrapping to 0.
uint8_t chroma(int32_t v) { return uint8_t(std::clamp(round16(v), -128, 127) + 128); }

// Styles count from 1, so 0 stands for the first one and large values take the last: with max 6, 0
// gives 1 and 9 gives 6.
uint8_t clampStyle(uint8_t v, uint8_t max) { return v == 0 ? 1 : std::min(v, max); }

// The sub-record sizes of one version must each be 0 or exact.
bool sizesValid(const SfbCoreConfig& c)
{
    // A size of 0 passes because it marks an absent sub-record, which present() later treats as
    // off.
    const auto fits = [](uint32_t size, uint32_t expected) { return size == 0 || size == expected; };
    bool ok = fits(c.smoothing.size, kSmoothingSize) && fits(c.skinToning.size, kSkinToningSize)
        && fits(c.teeth.size, kStrengthSize) && fits(c.eyeEnhance.size, kStrengthSize)
        && fits(c.eyeEnlarge.size, kStrengthSize) && fits(c.deflash.size, kStrengthSize);
    // Face slimming starts at offset 80, where an 80-byte record ends, so it is looked at only for
    // the versions that carry it.
    if (c.size == 96 || c.size == 200)
        ok = ok && fits(c.faceSlim.size, kStrengthSize);
    if (c.size == 200)
        ok = ok && fits(c.catchlight.size, kCatchlightSize) && fits(c.blush.size, kStrengthSize)
            && fits(c.mascara.size, kStrengthSize) && fits(c.eyeshadow.size, kEyeshadowSize)
            && fits(c.lipstick.size, kLipColourSize) && fits(c.eyeliner.size, kStrengthSize)
            && fits(c.lipliner.size, kLipColourSize) && fits(c.lipSharpen.size, kStrengthSize)
            && fits(c.eyeCircles.size, kStrengthSize) && fits(c.blemish.size, kStrengthSize);
    return ok;
}

// A feature is applied when its sub-record is present with a strength;
// otherwise its strength becomes 0 and its bit is cleared.
bool present(uint32_t size, uint8_t strength) { return size != 0 && strength != 0; }

void setBit(SfbCoreSettings* s, uint32_t bit, bool on)
{
    s->features = on ? (s->features | bit) : (s->features & ~bit);
}

// Handles features that have nothing but a strength. The strength and its feature bit are written
// together so that they cannot disagree.
void strengthOnly(SfbCoreSettings* s, const SfbStrengthRecord& r, int32_t* strength, uint32_t bit)
{
    const bool on = present(r.size, r.strength);
    *strength = on ? r.strength : 0;
    setBit(s, bit, on);
}

} // namespace

// Works in integers with 16.16 weights. The negative weights of each chroma row add up to 32768,
// cancelling the positive one, so any grey gives Cb = Cr = 128.
void SfbRgbToYCbCr(uint8_t r, uint8_t g, uint8_t b, uint8_t out[3])
{
    // Shifting by 15 keeps one extra bit for the rounding below: white gives t = 510, and (510 +
    // 1) / 2 is 255.
    const int32_t t = (19654 * r + 38470 * g + 7471 * b) >> 15;
    out[0] = t > 510 ? 255 : uint8_t((t + 1) / 2);
    out[1] = chroma(32768 * b - 11059 * r - 21709 * g);
    out[2] = chroma(32768 * r - 27439 * g - 5329 * b);
}

// All sub-record sizes stay 0, which passes the size check and reads as every feature off. The
// smoothing level of 0 is turned into 3 when the record is taken in.
SfbCoreConfig SfbDefaultCoreConfig()
{
    SfbCoreConfig c;
    std::memset(&c, 0, sizeof(c));
    c.size = 200;
    c.runFlags = 3;
    return c;
}

// Does no range checks itself: types and modes are copied at full width, and SfbConfigureSettings
// rejects bad ones, but only for features whose strength is not 0.
SfbCoreConfig SfbCoreConfigFromSettings(const _SFB_ENGINE_CFG& cfg)
{
    SfbCoreConfig c;
    // Clearing first gives defined values to the bytes not assigned below, such as the lipstick
    // and lipliner variants, the padding and the reserved tail.
    std::memset(&c, 0, sizeof(c));
    c.size = 200;
    c.runFlags = 3;
    c.smoothingLevel = 3;
    c.smoothing.size = kSmoothingSize;
    c.smoothing.strength = low8(cfg.smoothStrength);
    c.smoothing.type = cfg.smoothType;
    c.smoothing.mode = cfg.smoothMode;
    c.skinToning.size = kSkinToningSize;
    c.skinToning.strength = low8(cfg.skinToningStrength);
    c.skinToning.type = cfg.skinToningType;
    c.skinToning.mode = cfg.skinToningMode;
    c.skinToning.red = cfg.skinToningColour[0];
    c.skinToning.green = cfg.skinToningColour[1];
    c.skinToning.blue = cfg.skinToningColour[2];
    c.teeth = { kStrengthSize, low8(cfg.teethWhitenStrength), {} };
    c.eyeEnhance = { kStrengthSize, low8(cfg.eyeEnhanceStrength), {} };
    c.eyeEnlarge = { kStrengthSize, low8(cfg.eyeEnlargeStrength), {} };
    c.deflash = { kStrengthSize, low8(cfg.deflashStrength), {} };
    c.faceSlim = { kStrengthSize, low8(cfg.faceSlimStrength), {} };
    c.catchlight.size = kCatchlightSize;
    c.catchlight.strength = low8(cfg.catchlightStrength);
    c.catchlight.mode = cfg.catchlightMode;
    c.blush.size = kStrengthSize;
    c.blush.strength = low8(cfg.blushStrength);
    c.blush.red = cfg.blushColour[0];
    c.blush.green = cfg.blushColour[1];
    c.blush.blue = cfg.blushColour[2];
    c.mascara.size = kStrengthSize;
    c.mascara.strength = low8(cfg.mascaraStrength);
    c.mascara.style1 = low8(cfg.mascaraStyle1);
    c.mascara.style2 = low8(cfg.mascaraStyle2);
    c.eyeshadow.size = kEyeshadowSize;
    c.eyeshadow.strength = low8(cfg.eyeshadowStrength);
    c.eyeshadow.style = low8(cfg.eyeshadowStyle);
    // Copies nine bytes, three RGB triples, so the source must hold its colours in that same
    // packed order.
    std::memcpy(c.eyeshadow.colours, cfg.eyeshadowColours, sizeof(c.eyeshadow.colours));
    c.lipstick.size = kLipColourSize;
    c.lipstick.strength = low8(cfg.lipstickStrength);
    c.lipstick.red = cfg.lipstickColour[0];
    c.lipstick.green = cfg.lipstickColour[1];
    c.lipstick.blue = cfg.lipstickColour[2];
    c.eyeliner.size = kStrengthSize;
    c.eyeliner.strength = low8(cfg.eyelinerStrength);
    c.eyeliner.style = low8(cfg.eyelinerStyle);
    c.lipliner.size = kLipColourSize;
    c.lipliner.strength = low8(cfg.liplinerStrength);
    c.lipliner.red = cfg.liplinerColour[0];
    c.lipliner.green = cfg.liplinerColour[1];
    c.lipliner.blue = cfg.liplinerColour[2];
    c.lipSharpen.size = kStrengthSize;
    c.lipSharpen.strength = low8(cfg.lipSharpenStrength);
    c.lipSharpen.type = low8(cfg.lipSharpenType);
    c.eyeCircles = { kStrengthSize, low8(cfg.eyeCircleStrength), {} };
    c.blemish = { kStrengthSize, low8(cfg.blemishStrength), {} };
    return c;
}

// Works from the front of the record to its end and returns at the first bad mode or type, so
// features after that point keep their previous settings. Switching a feature off clears its
// strength and bit but leaves its colours, styles and modes as they were.
SfbResult SfbConfigureSettings(SfbCoreSettings* s, const SfbCoreConfig* config)
{
    if (!s || !config)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbCoreConfig& c = *config;
    if (c.size != 80 && c.size != 88 && c.size != 96 && c.size != 200)
        return SFB_ERR_INVALID_ARGUMENT;
    // Runs before the first store, so a record with a wrong size tag leaves the settings
    // untouched.
    if (!sizesValid(c))
        return SFB_ERR_INVALID_ARGUMENT;

    // Level and type go back to defaults on every call, even with smoothing off, so neither
    // carries over from an earlier record.
    s->smoothLevel = 3;
    s->smoothType = 1;
    if (c.smoothingLevel >= 1 && c.smoothingLevel <= 3)
        s->smoothLevel = c.smoothingLevel;
    s->runFlags = c.runFlags;

    if (present(c.smoothing.size, c.smoothing.strength)) {
        s->smoothStrength = c.smoothing.strength;
        // Only the low byte is range-checked while the whole value is stored, so 0x102 passes as
        // type 2 and keeps its upper bits.
        const uint32_t type = uint32_t(c.smoothing.type) & 0xFFu;
        if (type < 1 || type > 3)
            return SFB_ERR_INVALID_ARGUMENT;
        s->smoothType = c.smoothing.type;
        if (c.smoothing.mode < 1 || c.smoothing.mode > 2)
            return SFB_ERR_INVALID_ARGUMENT;
        s->smoothMode = c.smoothing.mode;
        setBit(s, SFB_FEATURE_SMOOTH, true);
    } else {
        s->smoothStrength = 0;
        setBit(s, SFB_FEATURE_SMOOTH, false);
    }

    if (present(c.skinToning.size, c.skinToning.strength)) {
        // Both values are checked before anything is stored, so a rejected skin toning record
        // leaves the earlier toning settings whole.
        if (c.skinToning.mode < 1 || c.skinToning.mode > 2 || c.skinToning.type < 1 || c.skinToning.type > 5)
            return SFB_ERR_INVALID_ARGUMENT;
        s->skinToningStrength = c.skinToning.strength;
        s->skinToningType = c.skinToning.type;
        s->skinToningMode = c.skinToning.mode;
        // Only the chroma of the target colour is kept; its luma in ycc[0] is dropped.
        uint8_t ycc[3];
        SfbRgbToYCbCr(c.skinToning.red, c.skinToning.green, c.skinToning.blue, ycc);
        s->skinToningCb = ycc[1];
        s->skinToningCr = ycc[2];
        setBit(s, SFB_FEATURE_SKIN_TONING, true);
    } else {
        s->skinToningStrength = 0;
        setBit(s, SFB_FEATURE_SKIN_TONING, false);
    }

    strengthOnly(s, c.teeth, &s->teethStrength, SFB_FEATURE_TEETH);
    strengthOnly(s, c.eyeEnhance, &s->eyeEnhanceStrength, SFB_FEATURE_EYE_ENHANCE);
    strengthOnly(s, c.eyeEnlarge, &s->eyeEnlargeStrength, SFB_FEATURE_EYE_ENLARGE);
    strengthOnly(s, c.deflash, &s->deflashStrength, SFB_FEATURE_DEFLASH);
    if (c.size == 96 || c.size == 200)
        strengthOnly(s, c.faceSlim, &s->faceSlimStrength, SFB_FEATURE_FACE_SLIM);
    // Shorter records end here with success. Catchlight and everything after it keep their
    // strengths and bits from an earlier 200-byte record; they are not switched off.
    if (c.size != 200)
        return SFB_OK;

    if (present(c.catchlight.size, c.catchlight.strength)) {
        if (c.catchlight.mode < 1 || c.catchlight.mode > 5)
            return SFB_ERR_INVALID_ARGUMENT;
        s->catchlightMode = c.catchlight.mode;
        s->catchlightStrength = c.catchlight.strength;
        setBit(s, SFB_FEATURE_CATCHLIGHT, true);
    } else {
        s->catchlightStrength = 0;
        setBit(s, SFB_FEATURE_CATCHLIGHT, false);
    }

    if (present(c.blush.size, c.blush.strength)) {
        s->blushStrength = c.blush.strength;
        SfbRgbToYCbCr(c.blush.red, c.blush.green, c.blush.blue, s->blushColour);
        setBit(s, SFB_FEATURE_BLUSH, true);
    } else {
        s->blushStrength = 0;
        setBit(s, SFB_FEATURE_BLUSH, false);
    }

    if (present(c.mascara.size, c.mascara.strength)) {
        s->mascaraStrength = c.mascara.strength;
        // Out-of-range styles are pulled into 1..6 instead of failing the call, unlike the modes
        // and types checked above.
        s->mascaraStyle1 = clampStyle(c.mascara.style1, 6);
        s->mascaraStyle2 = clampStyle(c.mascara.style2, 6);
        setBit(s, SFB_FEATURE_MASCARA, true);
    } else {
        s->mascaraStrength = 0;
        setBit(s, SFB_FEATURE_MASCARA, false);
    }

    if (present(c.eyeshadow.size, c.eyeshadow.strength)) {
        s->eyeshadowStrength = c.eyeshadow.strength;
        // The three colours are converted independently and keep their order, so index i means the
        // same colour in the record and in the settings.
        for (int i = 0; i < 3; ++i)
            SfbRgbToYCbCr(c.eyeshadow.colours[i][0], c.eyeshadow.colours[i][1], c.eyeshadow.colours[i][2],
                s->eyeshadowColours[i]);
        s->eyeshadowStyle = clampStyle(c.eyeshadow.style, 4);
        setBit(s, SFB_FEATURE_EYESHADOW, true);
    } else {
        s->eyeshadowStrength = 0;
        setBit(s, SFB_FEATURE_EYESHADOW, false);
    }

    if (present(c.lipstick.size, c.lipstick.strength)) {
        s->lipstickStrength = c.lipstick.strength;
        SfbRgbToYCbCr(c.lipstick.red, c.lipstick.green, c.lipstick.blue, s->lipstickColour);
        // The variant is stored as it comes, with no range check or clamp.
        s->lipstickVariant = c.lipstick.variant;
        setBit(s, SFB_FEATURE_LIPSTICK, true);
    } else {
        s->lipstickStrength = 0;
        setBit(s, SFB_FEATURE_LIPSTICK, false);
    }

    if (present(c.eyeliner.size, c.eyeliner.strength)) {
        s->eyelinerStrength = c.eyeliner.strength;
        s->eyelinerStyle = clampStyle(c.eyeliner.style, 6);
        setBit(s, SFB_FEATURE_EYELINER, true);
    } else {
        s->eyelinerStrength = 0;
        setBit(s, SFB_FEATURE_EYELINER, false);
    }

    if (present(c.lipliner.size, c.lipliner.strength)) {
        s->liplinerStrength = c.lipliner.strength;
        SfbRgbToYCbCr(c.lipliner.red, c.lipliner.green, c.lipliner.blue, s->liplinerColour);
        s->liplinerVariant = c.lipliner.variant;
        setBit(s, SFB_FEATURE_LIPLINER, true);
    } else {
        s->liplinerStrength = 0;
        setBit(s, SFB_FEATURE_LIPLINER, false);
    }

    if (present(c.lipSharpen.size, c.lipSharpen.strength)) {
        s->lipSharpenStrength = c.lipSharpen.strength;
        s->lipSharpenType = clampStyle(c.lipSharpen.type, 3);
        setBit(s, SFB_FEATURE_LIP_SHARPEN, true);
    } else {
        s->lipSharpenStrength = 0;
        setBit(s, SFB_FEATURE_LIP_SHARPEN, false);
    }

    // A record that gets this far can no longer fail, as the last two features have no mode or
    // type to check.
    strengthOnly(s, c.eyeCircles, &s->eyeCircleStrength, SFB_FEATURE_EYE_CIRCLES);
    strengthOnly(s, c.blemish, &s->blemishStrength, SFB_FEATURE_BLEMISH);
    return SFB_OK;
}
