/*
 * Applies the master strength to a correction record and answers questions about what a record
 * switches on. The slider value is first shifted by its offset, then becomes an amount from -100
 * to 100 that moves each strength member towards its maximum or minimum. The face-list and group
 * tests only read the record, and they differ in what they ask: the first wants levels above zero,
 * the second mostly looks at switches. GUID text conversion and the analytics buckets stand apart
 * from these.
 */
#include "ParamHelpers.h"

#include "Environment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Clears the base record, padding included. The slider and offset take their neutral values from
// the declaration.
UberSettings::UberSettings()
{
    std::memset(&params, 0, sizeof(params));
}

namespace {

int clampAmount(int amount)
{
    return std::min(std::max(amount, -100), 100);
}

// uber() with minimum 0, written out so that the order of the single-
// precision operations is the documented one.
float scaled(float base, float maximum, int amount)
{
    return uber(base, 0.0f, maximum, amount);
}

// The cast drops the fraction: 33 with maximum 150 and amount 10 gives 44.7, stored as 44.
void scaleInt(int32_t& member, const char* key, int amount)
{
    member = int32_t(scaled(float(member), paramMax(key), amount));
}

void scaleFloat(float& member, const char* key, int amount)
{
    member = scaled(member, paramMax(key), amount);
}

bool levelOn(bool on, int32_t level)
{
    return on && level > 0;
}

} // namespace

// The comparison is case-sensitive, and a null key also gives 100. A member whose maximum is not
// 100 needs an entry here, or it is scaled to the wrong limit without notice.
float paramMax(const char* key)
{
    struct Max {
        const char* key;
        float value;
    };
    static const Max kMaxima[] = {
        { "iStrength", 150.0f },        { "iTCC", 200.0f },
        { "fTintScale", 1.5f },         { "iNoiseSensitivity", 6.0f },
        { "fSkinToneScale", 1.0f },     { "fContrast", 1.0f },
        { "shrp_scal_1", 2.0f },        { "iBlackEnhance", 25.0f },
        { "iFinishPositiveContrast", 200.0f }, { "iLocalContrast", 50.0f },
        { "iSkinDepth", 200.0f },
    };
    if (key) {
        for (const Max& m : kMaxima)
            if (std::strcmp(m.key, key) == 0)
                return m.value;
    }
    return 100.0f;
}

// With limits 0 and 100, a value of 50 becomes 60 at amount 20 and 40 at amount -20. Amount 0
// takes the lower branch, where the factor is 100 / 100. A value already above the maximum is
// pulled down by a positive amount.
float uber(float value, float minimum, float maximum, int amount)
{
    amount = clampAmount(amount);
    if (amount > 0)
        return value + (maximum - value) * float(amount) / 100.0f;
    return minimum + (value - minimum) * float(amount + 100) / 100.0f;
}

int uberWithOffset(int value, int offset)
{
    // At exactly 100 or -100 one of the divisors below would be zero, so the offset stops one
    // short.
    if (offset == 100)
        offset = 99;
    else if (offset == -100)
        offset = -99;
    // Above the neutral point the rest of the slider is stretched over 100..200. With offset 20,
    // value 150 gives 30 * 100 / 80 + 100 = 137, the fraction being dropped.
    if (value - 100 > offset)
        return (value - 100 - offset) * 100 / (100 - offset) + 100;
    // Up to and including the neutral point: with offset 20, value 60 gives 50 and value 120 gives
    // 100.
    return value * 100 / (offset + 100);
}

void uberParams(VXMParams* out, const UberSettings& settings)
{
    const int m = uberWithOffset(settings.value, settings.offset);
    *out = settings.params;
    VXMParams& p = *out;

    // ASSOn is cleared only when the tone group and exposure are on and the strength is off
    // neutral. Apart from this the on/off switches are left as the base record has them.
    if (p.bGroupTone && p.exposureOn && m != 100)
        p.ASSOn = false;

    // Amount relative to neutral: m = 137 gives 37, m = 100 gives 0.
    const int u = clampAmount(m - 100);

    // A positive amount also raises members that are 0, since they move towards the maximum: iTCC
    // 0 at amount 10 becomes 20.
    scaleFloat(p.fTintScale, "fTintScale", u);
    scaleInt(p.iTCC, "iTCC", u);
    scaleInt(p.iStrength, "iStrength", u);
    scaleFloat(p.fContrast, "fContrast", u);
    scaleFloat(p.shrp_scal_1, "shrp_scal_1", u);
    scaleFloat(p.fSkinToneScale, "fSkinToneScale", u);

    // Noise strength offset between -30 and 30 with the same amount.
    p.noiseStrength = int32_t(uber(float(p.noiseStrength), -30.0f, 30.0f, u));
    // Noise detail offset between -5 and 5 with the opposite amount.
    const int w = clampAmount(100 - m);
    // At m = 150, base values of 0 become strength 15 and detail -2, the latter cut from -2.5.
    p.noiseDetail = int32_t(uber(float(p.noiseDetail), -5.0f, 5.0f, w));

    // The product build keeps its face levels as the preset gives them.
    if (!Environment::isLumvane()) {
        scaleInt(p.iSkinDepth, "iSkinDepth", u);
        // The key's spelling differs from the member's. Neither form is in the table, so the
        // maximum is 100.
        scaleInt(p.iFlawraSmooth, "iFlawrasmooth", u);
        scaleInt(p.iTeeth, "iTeeth", u);
        scaleInt(p.iFaceslim, "iFaceslim", u);
        scaleInt(p.iEyeenh, "iEyeenh", u);
        scaleInt(p.iEyeenl, "iEyeenl", u);
        scaleInt(p.iEyecirc, "iEyecirc", u);
        scaleInt(p.iCatchlight, "iCatchlight", u);
        scaleInt(p.iBlemish, "iBlemish", u);
        scaleInt(p.iDeflash, "iDeflash", u);
        scaleInt(p.iSkinToning, "iSkinToning", u);
        scaleInt(p.iBlush, "iBlush", u);
        scaleInt(p.iLipSharpen, "iLipSharpen", u);
    }

    scaleInt(p.iBlackEnhance, "iBlackEnhance", u);
    scaleInt(p.iHighlightPreservation, "iHighlightPreservation", u);
    scaleInt(p.iFidelity, "iFidelity", u);
    scaleInt(p.iLightDiffusion, "iLightDiffusion", u);
    scaleInt(p.iBuiltinInLutSky, "iBuiltinInLutSky", u);
    scaleInt(p.iBuiltinInLutFoliageGreen, "iBuiltinInLutFoliageGreen", u);
    scaleInt(p.iBuiltinInLutFoliageBrown, "iBuiltinInLutFoliageBrown", u);
    scaleInt(p.iFinishPositiveContrast, "iFinishPositiveContrast", u);
    scaleInt(p.iLocalContrast, "iLocalContrast", u);
}

VXMParams uberParams(const UberSettings& settings)
{
    VXMParams out;
    std::memset(&out, 0, sizeof(out));
    uberParams(&out, settings);
    return out;
}

// Outside the make-up pairs, a correction counts only if its group switch, its own switch and a
// level above 0 all agree. One with its switch on and level 0 does not ask for faces. The pointer
// must not be null.
bool dependsOnFacelist(const VXMParams* params)
{
    const VXMParams& p = *params;
    if (p.bGroupSkin && levelOn(p.fbSmoothOn, p.iFlawraSmooth))
        return true;
    if (p.bGroupMakeup && (levelOn(p.fbSkinToningOn, p.iSkinToning) || levelOn(p.fbBlushOn, p.iBlush)))
        return true;
    if (p.bGroupFace
        && (levelOn(p.fbLipSharpOn, p.iLipSharpen) || levelOn(p.fbTeethOn, p.iTeeth)
            || levelOn(p.fbFaceSlimOn, p.iFaceslim)))
        return true;
    if (p.bGroupEyes
        && (levelOn(p.fbEyeEnhanceOn, p.iEyeenh) || levelOn(p.fbEyeEnlargeOn, p.iEyeenl)
            || levelOn(p.fbEyeCirclesOn, p.iEyecirc) || levelOn(p.fbCatchlightOn, p.iCatchlight)))
        return true;
    if (p.bGroupSkin && (levelOn(p.fbBlemishOn, p.iBlemish) || levelOn(p.fbDeflashOn, p.iDeflash)))
        return true;
    // The make-up pairs count whatever the group switches say.
    return levelOn(p.bMascara, p.iMascara) || levelOn(p.bEyeshadow, p.iEyeshadow)
        || levelOn(p.bEyeliner, p.iEyeliner) || levelOn(p.bLipstick, p.iLipstick)
        || levelOn(p.bLipliner, p.iLipliner);
}

namespace {

// Without automatic mode this is true outright. In automatic mode at least one of the three
// strengths must be non-zero.
bool skintoneOn(const VXMParams& p)
{
    return !p.bSkintoneAuto || p.iSkintoneAutoStrength != 0 || p.iSkintoneStrengthLut != 0
        || p.iSkintoneStrengthExposure != 0;
}

} // namespace

bool groupIsOn(const char* group, const VXMParams* params)
{
    const VXMParams& p = *params;
    // Taken from the environment, not from the record's own iPCVersion. Below 6, skin depth counts
    // towards Tone and skin-tone correction towards Skin.
    const bool olderFormat = Environment::pcversion() < 6;
    // A null name matches nothing and falls through to the final rule.
    const auto is = [group](const char* name) { return group && std::strcmp(group, name) == 0; };

    if (is("Tone"))
        return p.exposureOn || p.contrastOn || p.lightDiffusionOn || p.bFinishPositiveContrast
            || p.bHighlightPreservation || p.bLocalContrast || (olderFormat && p.skinDepthOn);
    if (is("Color"))
        return p.TCCOn || p.DCFOn || p.tintOn || p.bBuiltinOutLutVibrancy || p.bBuiltinInLutSky
            || p.bBuiltinInLutFoliage;
    if (is("Details"))
        return p.sharpenOn || p.noiseRemovalOn;
    if (is("Face"))
        return p.fbFaceSlimOn || p.fbTeethOn || p.fbLipSharpOn;
    // Only the value 1 counts for redeye. Both default sets use it, so a default record reports
    // Eyes as on.
    if (is("Eyes"))
        return p.redeye == 1 || p.fbEyeEnhanceOn || p.fbEyeEnlargeOn || p.fbEyeCirclesOn || p.fbCatchlightOn;
    if (is("Skin"))
        return p.fbSmoothOn || p.fbBlemishOn || p.fbDeflashOn || (olderFormat && p.skinToneCorrectionOn);
    if (is("Makeup"))
        return p.fbSkinToningOn || p.fbBlushOn;
    if (is("Looks"))
        return p.boutLUT;
    if (is("Preprocess"))
        return p.bPreprocessEV || p.binLUT || p.bNeutralDensity;
    // This group has no switches; any non-zero delta counts.
    if (is("QuickCorrect"))
        return p.iDeltaR != 0 || p.iDeltaG != 0 || p.iDeltaB != 0;
    if (is("Skintone"))
        return skintoneOn(p);
    // Any other name: the skin-tone rule while skin tone is switched on.
    return p.bSkintone && skintoneOn(p);
}

VXM_GUID zeroGuid()
{
    VXM_GUID guid;
    std::memset(guid.data, 0, sizeof(guid.data));
    return guid;
}

std::string stringFromGuid(VXM_GUID guid)
{
    // 32 digits and a terminator. Each pass writes two digits and a zero byte that the next pass
    // overwrites.
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", unsigned(guid.data[i]));
    return std::string(text, 32);
}

VXM_GUID guidFromString(const std::string& text)
{
    unsigned int v[16];
    const int read = std::sscanf(text.c_str(), "%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x",
                                 &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                                 &v[11], &v[12], &v[13], &v[14], &v[15]);
    // Empty text makes sscanf return a negative count, which ends here as well. Text after the
    // sixteenth field is ignored.
    if (read < 16)
        return zeroGuid();
    VXM_GUID guid;
    for (int i = 0; i < 16; ++i)
        guid.data[i] = uint8_t(v[i] & 0xff);
    return guid;
}

std::string getBucketFromValue(float value, bool enabled, float maximum)
{
    if (!enabled || value == 0.0f)
        return "off";
    // The quotient is single precision; the limits are compared as doubles.
    const float ratio = value / maximum;
    // Widening decides the edges: 33 of 100 is slightly above 0.33 once rounded to single
    // precision, so it falls in "33-66".
    const double r = ratio;
    if (r < 0.33)
        return "1-32";
    if (r < 0.67)
        return "33-66";
    if (r < 1.0)
        return "67-99";
    return "100";
}
