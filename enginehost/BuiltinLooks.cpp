/*
 * Turns a fixed list of colour looks into .cube files and a manifest that maps identifiers to
 * them. Each look is a function that changes one RGB triple in place, and most of them are a
 * single call of adjust, saturate, gains or vibrance with their own numbers. The list is built
 * once; writeBuiltinLooks walks it, lets buildBuiltinLook run the function over a grid of colours,
 * and writes the grid as text. The manifest comes last, after every look has been written.
 */
#include "BuiltinLooks.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "BuiltinLookIds.h"
#include "Lut3D.h"
#include "MD5.h"

const char* const kBuiltinLookManifest = "manifest.txt";

namespace {

// Nodes along each axis, so neighbouring nodes lie 1/15 apart and a table has 4096 entries. The
// identity setup, the loops and the size line in the file all have to use this same number.
constexpr int kTableSize = 16;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Rec. 709 weights. They add up to 1, so a grey has its own value as luminance.
float luma(const float c[3]) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

// Needs e0 below e1, since the difference is the divisor. With edges 0.04 and 0.2, x = 0.12 lies
// halfway and gives 0.5.
float smoothstep(float e0, float e1, float x)
{
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Hue in degrees 0..360, saturation and value 0..1.
void toHsv(const float c[3], float& h, float& s, float& v)
{
    const float mx = std::max({ c[0], c[1], c[2] });
    const float mn = std::min({ c[0], c[1], c[2] });
    const float d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    // A grey has no hue; 0 is a placeholder that also avoids dividing by zero. Users of the hue
    // must therefore look at the saturation too, as adjust does.
    if (d <= 0) {
        h = 0;
        return;
    }
    // Adding 6 before fmod keeps reds that lean to blue positive: (1, 0, 0.5) gives -0.5 + 6 =
    // 5.5, hence 330 degrees.
    if (mx == c[0])
        h = 60.0f * std::fmod((c[1] - c[2]) / d + 6.0f, 6.0f);
    else if (mx == c[1])
        h = 60.0f * ((c[2] - c[0]) / d + 2.0f);
    else
        h = 60.0f * ((c[0] - c[1]) / d + 4.0f);
}

void fromHsv(float h, float s, float v, float c[3])
{
    // Accepts hues outside the circle, which adjust can produce: -30 becomes 330 and 370 becomes
    // 10.
    h = std::fmod(std::fmod(h, 360.0f) + 360.0f, 360.0f);
    const float k = h / 60.0f;
    // The remainder keeps the index inside the table even if the division rounds up to 6.
    const int i = int(k) % 6;
    const float f = k - std::floor(k);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // One row for each 60 degrees of hue. Hue 90 at full saturation and value falls in row 1 with
    // f = 0.5 and gives (0.5, 1, 0).
    const float table[6][3] = { { v, t, p }, { q, v, p }, { p, v, t }, { p, q, v }, { t, p, v }, { v, p, q } };
    c[0] = table[i][0];
    c[1] = table[i][1];
    c[2] = table[i][2];
}

// Signed shortest turn from a to b, degrees.
float hueTurn(float a, float b)
{
    // Holds for hues of 0 to 360, where the sum stays positive. From 350 to 10: -340 + 540 = 200,
    // less 180 is +20. Exactly opposite hues give -180.
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return d;
}

// 1 at the centre hue, falling smoothly to 0 at halfWidth degrees away.
float hueWeight(float h, float centre, float halfWidth)
{
    const float d = std::fabs(hueTurn(centre, h));
    if (d >= halfWidth)
        return 0;
    // Half a cosine wave: weight 0.5 at half the width, and no visible step at the edge.
    return 0.5f * (1.0f + std::cos(3.14159265f * d / halfWidth));
}

// A change of the colours near one hue: the hue moves toward a target,
// saturation and value scale. Greys never move.
struct HueAdjust {
    // The looks below fill these fields by position, so a changed order would silently alter them.
    float centre;
    float halfWidth;
    float target;
    float hueAmount; // 0..1 of the way to the target
    float satGain; // relative change of saturation
    float valGain; // relative change of value
    float toneLow = 0; // value below which the weight falls to 0 (0: none)
    float toneHigh = 2; // value above which it falls (2: none)
};

// One weight w, the product of hue, saturation and tone factors, scales all three changes, so the
// effect fades out evenly toward the borders of the chosen range.
void adjust(float c[3], const HueAdjust& a)
{
    float h, s, v;
    toHsv(c, h, s, v);
    // Below a saturation of 0.04 the weight is 0, which keeps greys, whose hue of 0 means nothing,
    // out of the red and skin ranges; from 0.2 it counts in full.
    float w = hueWeight(h, a.centre, a.halfWidth) * smoothstep(0.04f, 0.2f, s);
    // With toneLow 0.3 the weight is 0 up to value 0.15 and full from 0.3.
    if (a.toneLow > 0)
        w *= smoothstep(a.toneLow * 0.5f, a.toneLow, v);
    // With toneHigh 0.55 the weight is full up to value 0.55 and gone at 0.8. With 0.8 the fade
    // ends at 1, because the upper edge is capped there.
    if (a.toneHigh < 1.5f)
        w *= 1.0f - smoothstep(a.toneHigh, std::min(1.0f, a.toneHigh + 0.25f), v);
    // Leaves untouched colours exactly as they were, without the rounding of a trip through HSV.
    if (w <= 0)
        return;
    // Moves along the shorter way round. At full weight, hue 210 with target 225 and amount 0.5
    // becomes 217.5.
    h += w * a.hueAmount * hueTurn(h, a.target);
    s = clamp01(s * (1.0f + w * a.satGain));
    v = clamp01(v * (1.0f + w * a.valGain));
    fromHsv(h, s, v, c);
}

// Saturation around the luminance by a factor.
void saturate(float c[3], float k)
{
    // Moving the channels about their own luminance keeps it, as long as no channel is clamped.
    // Factor 0 gives grey, 1 no change, 2 twice the distance from grey.
    const float y = luma(c);
    for (int i = 0; i < 3; ++i)
        c[i] = clamp01(y + (c[i] - y) * k);
}

float hsvSaturation(const float c[3])
{
    const float mx = std::max({ c[0], c[1], c[2] });
    const float mn = std::min({ c[0], c[1], c[2] });
    return mx > 0 ? (mx - mn) / mx : 0;
}

// Channel gains with the luminance kept.
void gains(float c[3], float r, float g, float b)
{
    const float y0 = luma(c);
    float o[3] = { c[0] * r, c[1] * g, c[2] * b };
    const float y1 = luma(o);
    // Black has no luminance to restore and would divide by zero, so it keeps factor 1.
    const float k = y1 > 0 ? y0 / y1 : 1.0f;
    for (int i = 0; i < 3; ++i)
        c[i] = clamp01(o[i] * k);
}

void vibrance(float c[3], float amount, float skinProtection)
{
    float h, s, v;
    toHsv(c, h, s, v);
    // The square makes the boost fade quickly with saturation: amount 0.6 gives 0.6 for a near
    // grey, 0.15 at saturation 0.5 and 0 for a pure colour.
    float k = amount * (1.0f - s) * (1.0f - s);
    // At the centre hue a protection of 0.5 halves the boost. The numbers 25 and 30 equal kSkinHue
    // and kSkinHalfWidth below and should change along with them.
    k *= 1.0f - skinProtection * hueWeight(h, 25.0f, 30.0f);
    saturate(c, 1.0f + k);
}

constexpr float kSkinHue = 25.0f;
constexpr float kSkinHalfWidth = 30.0f;

// Looks by name ---------------------------------------------------------

void vibrancy(float c[3]) { vibrance(c, 0.6f, 0.5f); }

// Leaves luminance up to 0.5 alone and compresses what lies above, where y cannot be zero as a
// divisor. One factor for all channels keeps their ratios.
void neutralDensity(float c[3])
{
    const float y = luma(c);
    if (y <= 0.5f)
        return;
    const float t = (y - 0.5f) / 0.5f;
    // The curve leaves mid grey with slope 1, so there is no kink: 0.75 becomes 0.7125 and white
    // becomes 0.85.
    const float target = 0.5f + 0.5f * (t - 0.3f * t * t);
    const float k = target / y;
    for (int i = 0; i < 3; ++i)
        c[i] = clamp01(c[i] * k);
}

// The last number limits it to darker tones: the effect weakens above value 0.55 and ends at 0.8.
void darkSkin(float c[3]) { adjust(c, { kSkinHue, kSkinHalfWidth, 22.0f, 0.2f, 0.08f, 0.18f, 0, 0.55f }); }

void saturationMinus(float c[3]) { saturate(c, 0.0f); }
void saturationPlus(float c[3]) { saturate(c, 2.0f); }
// In this and the next three looks only the ratio between the gains counts, because gains restores
// the luminance.
void temperatureMinus(float c[3]) { gains(c, 0.84f, 0.98f, 1.18f); }
// A grey of 0.5 becomes about (0.56, 0.49, 0.39).
void temperaturePlus(float c[3]) { gains(c, 1.14f, 1.0f, 0.80f); }
void tintMinus(float c[3]) { gains(c, 0.93f, 1.10f, 0.93f); }
void tintPlus(float c[3]) { gains(c, 1.07f, 0.88f, 1.07f); }
void vibranceMinus(float c[3])
{
    // Factor 0.2 for near greys, 0.6 at saturation 0.5 and 1 for pure colours, which therefore
    // stay as they are.
    const float s = hsvSaturation(c);
    saturate(c, 1.0f - 0.8f * (1.0f - s));
}
void vibrancePlus(float c[3]) { vibrance(c, 1.0f, 0.3f); }

// The range reaches 55 degrees to each side of 35, so it runs from 340 through red to 90.
void splitWarmPlus(float c[3]) { adjust(c, { 35.0f, 55.0f, 30.0f, 0.15f, 0.35f, 0.0f }); }
// With a hue amount of 0 the target has no effect; only the saturation falls, by 35 percent at the
// centre.
void splitWarmMinus(float c[3]) { adjust(c, { 35.0f, 55.0f, 35.0f, 0.0f, -0.35f, 0.0f }); }
void splitColdPlus(float c[3]) { adjust(c, { 210.0f, 50.0f, 215.0f, 0.15f, 0.35f, 0.0f }); }
void splitColdMinus(float c[3]) { adjust(c, { 210.0f, 50.0f, 210.0f, 0.0f, -0.35f, 0.0f }); }

constexpr float kSkyHue = 210.0f;
constexpr float kSkyHalfWidth = 45.0f;
// The final 0.3 spares dark blues: nothing changes up to value 0.15.
void skyRoyal(float c[3]) { adjust(c, { kSkyHue, kSkyHalfWidth, 225.0f, 0.5f, 0.45f, -0.08f, 0.3f }); }
void skyCerulean(float c[3]) { adjust(c, { kSkyHue, kSkyHalfWidth, 200.0f, 0.5f, 0.35f, 0.04f, 0.3f }); }
void skyAquamarine(float c[3]) { adjust(c, { kSkyHue, kSkyHalfWidth, 180.0f, 0.6f, 0.25f, 0.02f, 0.3f }); }
// The night looks pass no lower tone limit, so dark blues are changed as well.
void skyNightEnhance(float c[3]) { adjust(c, { kSkyHue, kSkyHalfWidth, 220.0f, 0.3f, 0.2f, -0.15f }); }
void skyNightSky(float c[3]) { adjust(c, { kSkyHue, kSkyHalfWidth, 232.0f, 0.5f, 0.3f, -0.28f }); }
// The two ranges, 340 to 70 and 165 to 255 degrees, do not overlap, and the first call keeps its
// colours inside its own range, so no colour is changed twice.
void skySunset(float c[3])
{
    adjust(c, { 25.0f, 45.0f, 20.0f, 0.3f, 0.4f, 0.0f, 0.35f });
    adjust(c, { kSkyHue, kSkyHalfWidth, 250.0f, 0.25f, 0.1f, 0.0f, 0.3f });
}

constexpr float kGreenHue = 100.0f;
// Together with the centre this covers hues 45 to 155, from yellow to bluish green.
constexpr float kGreenHalfWidth = 55.0f;
void greenMax(float c[3]) { adjust(c, { kGreenHue, kGreenHalfWidth, 110.0f, 0.3f, 0.5f, 0.0f }); }
// A green right at hue 100 goes half of the way to 70 and ends at 85.
void greenGoldenrod(float c[3]) { adjust(c, { kGreenHue, kGreenHalfWidth, 70.0f, 0.5f, 0.2f, 0.03f }); }
void greenEvergreen(float c[3]) { adjust(c, { kGreenHue, kGreenHalfWidth, 140.0f, 0.4f, 0.3f, -0.1f }); }
void greenTropical(float c[3]) { adjust(c, { kGreenHue, kGreenHalfWidth, 105.0f, 0.3f, 0.6f, 0.05f }); }
void greenForest(float c[3]) { adjust(c, { kGreenHue, kGreenHalfWidth, 125.0f, 0.4f, 0.15f, -0.15f }); }

constexpr float kBrownHue = 30.0f;
constexpr float kBrownHalfWidth = 28.0f;
// The brown looks share the tone limits 0.15 and 0.8: no effect up to value 0.075, full effect
// between the limits, then a fade that ends at 1.
void brownMahogany(float c[3]) { adjust(c, { kBrownHue, kBrownHalfWidth, 10.0f, 0.5f, 0.3f, -0.1f, 0.15f, 0.8f }); }
void brownBurntSienna(float c[3]) { adjust(c, { kBrownHue, kBrownHalfWidth, 18.0f, 0.4f, 0.4f, 0.0f, 0.15f, 0.8f }); }
void brownSepia(float c[3]) { adjust(c, { kBrownHue, kBrownHalfWidth, 35.0f, 0.6f, -0.4f, 0.02f, 0.15f, 0.8f }); }
void brownClay(float c[3]) { adjust(c, { kBrownHue, kBrownHalfWidth, 22.0f, 0.4f, 0.2f, 0.06f, 0.15f, 0.8f }); }
void brownAutumn(float c[3]) { adjust(c, { kBrownHue, kBrownHalfWidth, 28.0f, 0.3f, 0.45f, 0.02f, 0.15f, 0.8f }); }

// Skin-tone looks: pale types gain a little colour, dark types gain light
// and richness; every type is nudged toward a warm skin hue.
template <int Type>
void skinTone(float c[3])
{
    // Runs from 0 for the first type to 1 for the last. At the centre hue the saturation gain thus
    // goes from 0.12 to 0.06 and the value change from -0.04 to +0.10.
    const float t = float(Type) / float(kSkinToneTypes - 1);
    adjust(c, { kSkinHue, kSkinHalfWidth, 22.0f, 0.15f, 0.12f - 0.06f * t, -0.04f + 0.14f * t });
}

// Indexed by type, like kSkinToneMaps; both orders have to agree or a look gets the wrong name.
const char* const kSkinToneNames[kSkinToneTypes] = { "Pale 2", "Pale", "Pale (Light)", "Light (Pale)", "Light",
    "Light (Medium)", "Medium (Light)", "Medium", "Medium (Dark)", "Dark (Medium)", "Dark", "Dark 2" };

// The type is a template argument and must be known when compiling, so this table lets the loop in
// makeLooks pick the function by a running number.
void (*const kSkinToneMaps[kSkinToneTypes])(float*) = { skinTone<0>, skinTone<1>, skinTone<2>, skinTone<3>,
    skinTone<4>, skinTone<5>, skinTone<6>, skinTone<7>, skinTone<8>, skinTone<9>, skinTone<10>, skinTone<11> };

std::vector<BuiltinLook> makeLooks()
{
    // Each entry holds the path, the intent, the aliases and the function. The path also supplies
    // the file's title and, for skin tones, the identifier, so renaming a file changes more than
    // its place.
    std::vector<BuiltinLook> looks = {
        { "adjust/vibrancy.cube", "vibrancy: more saturation for muted colours, skin tones half protected",
            { "a6a3452137ae3e0e5bb2bbf6baacce92" }, vibrancy },
        { "adjust/neutral_density.cube", "neutral density: soft highlight roll-off above mid grey, colours kept",
            { "9797fcf45953921075dfb2d373c1e8fd" }, neutralDensity },
        { "adjust/dark_skin.cube", "dark skin: lifts and enriches dark skin tones",
            { "64ee352e66c75c1cc76fdd4a17c54db4" }, darkSkin },
        { "finishing/saturation_minus.cube", "finishing saturation -: toward grey (grey at full strength)",
            { "ce27d4546def1065c939f91a3f50f939" }, saturationMinus },
        { "finishing/saturation_plus.cube", "finishing saturation +: twice the saturation at full strength",
            { "c9349a16c36319d67d3e379f87b1bd75" }, saturationPlus },
        { "finishing/temperature_minus.cube", "finishing temperature -: cooler (blue), luminance kept",
            { "8e3a0b3100c52d0fd831ecc197cc1d31" }, temperatureMinus },
        { "finishing/temperature_plus.cube", "finishing temperature +: warmer (amber), luminance kept",
            { "a41b6ff52b78417c80598886fb483013" }, temperaturePlus },
        { "finishing/tint_minus.cube", "finishing tint -: toward green, luminance kept",
            { "dfc07639510386f5efe7d0820184f2ab" }, tintMinus },
        { "finishing/tint_plus.cube", "finishing tint +: toward magenta, luminance kept",
            { "aad5d9869cf2ad59c079e375cc4f8231" }, tintPlus },
        { "finishing/vibrance_minus.cube", "finishing vibrance -: mutes the least saturated colours most",
            { "ef0f6b5a6499e293fd67902dff4ccbd0" }, vibranceMinus },
        { "finishing/vibrance_plus.cube", "finishing vibrance +: boosts muted colours, skin partly protected",
            { "184b5ad4e50a0ef7fcbe7b0de53a1905" }, vibrancePlus },
        { "split/cold_minus.cube", "split colour cold -: mutes cyan and blue hues",
            { "85eaba65db43927fe36c2f8738025564" }, splitColdMinus },
        { "split/cold_plus.cube", "split colour cold +: richer, bluer cyan and blue hues",
            { "0b0ad70beb9a981c0904925b7054203e" }, splitColdPlus },
        { "split/warm_minus.cube", "split colour warm -: mutes red, orange and yellow hues",
            { "fad5875b958e9128f5428970bbb23ac7" }, splitWarmMinus },
        { "split/warm_plus.cube", "split colour warm +: richer, more orange warm hues",
            { "0d767528652b0cc648f7a37a8cd24238" }, splitWarmPlus },
        { "sky/Royal.cube", "sky: deep royal blue", {}, skyRoyal },
        { "sky/Cerulean.cube", "sky: bright cerulean blue", {}, skyCerulean },
        { "sky/Aquamarine.cube", "sky: blues toward aquamarine", {}, skyAquamarine },
        { "sky/NightEnhance.cube", "sky: darker, denser night blues", {}, skyNightEnhance },
        { "sky/NightSky.cube", "sky: deep navy night sky", {}, skyNightSky },
        { "sky/Sunset.cube", "sky: warmer, richer sunset light and violet-leaning blues", {}, skySunset },
        { "foliage/green/MaxGreen.cube", "green foliage: strongly saturated greens",
            {}, greenMax },
        { "foliage/green/Goldenrod.cube", "green foliage: greens toward golden yellow",
            {}, greenGoldenrod },
        { "foliage/green/Evergreen.cube", "green foliage: deep, cool evergreen",
            {}, greenEvergreen },
        { "foliage/green/TropicalJungle.cube", "green foliage: lush, bright jungle greens", {}, greenTropical },
        { "foliage/green/ForestGreen.cube", "green foliage: darker, muted forest green", {}, greenForest },
        { "foliage/brown/Mahogany.cube", "brown foliage: reddish mahogany browns", {}, brownMahogany },
        { "foliage/brown/BurntSienna.cube", "brown foliage: saturated burnt sienna", {}, brownBurntSienna },
        { "foliage/brown/Sepia.cube", "brown foliage: muted sepia browns", {}, brownSepia },
        { "foliage/brown/Clay.cube", "brown foliage: light clay and desert browns",
            {}, brownClay },
        { "foliage/brown/Autumn.cube", "brown foliage: rich orange autumn browns",
            {}, brownAutumn },
    };
    // The sky and foliage looks that go by a fixed identifier of their own.
    for (BuiltinLook& look : looks)
        if (const char* id = builtinLookIdOfPath(look.relativePath.c_str()))
            if (id != md5(look.relativePath))
                look.aliases.push_back(id);
    // Added after the alias loop, so these entries have no aliases; writeBuiltinLooks derives
    // their identifiers from the path.
    for (int type = 0; type < kSkinToneTypes; ++type)
        looks.push_back({ skinToneLookPath(type),
            std::string("skin tone, type ") + std::to_string(type) + " (" + kSkinToneNames[type] + ")", {},
            kSkinToneMaps[type] });
    return looks;
}

// std::to_chars ignores the locale, so the decimal separator is a point on every system, as the
// .cube format needs. The buffer is ample for values of 0 to 1, such as 0.066667.
void appendNumber(std::string& out, float v)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, 6);
    // to_chars adds no terminating zero; res.ptr marks the end of the digits.
    out.append(buf, res.ptr);
}

} // namespace

const std::vector<BuiltinLook>& builtinLooks()
{
    // Built on the first call and kept until the program ends, so the returned reference and its
    // entries stay valid.
    static const std::vector<BuiltinLook> looks = makeLooks();
    return looks;
}

// The number is padded to two digits: type 3 gives skintone/type03.cube. A type out of range gives
// an empty string.
std::string skinToneLookPath(int type)
{
    if (type < 0 || type >= kSkinToneTypes)
        return std::string();
    char name[32];
    std::snprintf(name, sizeof(name), "skintone/type%02d.cube", type);
    return name;
}

std::string skinToneLookIdentifier(int type)
{
    const std::string path = skinToneLookPath(type);
    // An empty path is passed on as it is, so a bad type does not get a hash that looks like a
    // valid identifier.
    return path.empty() ? path : md5(path);
}

// The caller owns the result and must release it with deleteLutContext; null means that no context
// could be created.
LutContext* buildBuiltinLook(const BuiltinLook& look)
{
    LutContext* ctx = createLutContext(nullptr);
    if (!ctx)
        return nullptr;
    // Must come first: the maps work in place and expect each entry to hold the colour of its own
    // grid position.
    setLutContextIdentity(ctx, kTableSize);
    for (int r = 0; r < kTableSize; ++r)
        for (int g = 0; g < kTableSize; ++g)
            for (int b = 0; b < kTableSize; ++b) {
                float* e = ctx->table[r][g][b];
                look.map(e);
                // Holds every entry within 0 to 1 whatever the map returns; the number buffer used
                // for writing counts on that.
                for (int k = 0; k < 3; ++k)
                    e[k] = clamp01(e[k]);
            }
    return ctx;
}

// Stops at the first failure and returns false with a message if error is given. Looks written
// before that stay on disk, but the manifest is not replaced.
bool writeBuiltinLooks(const QString& lutRoot, QString* error)
{
    const auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    std::string manifest = "# Built-in looks: identifier, file under this folder, intent.\n"
                           "# Generated by the build; identifiers of the correction's fixed looks map to\n"
                           "# the files that stand for them.\n";
    for (const BuiltinLook& look : builtinLooks()) {
        LutContext* ctx = buildBuiltinLook(look);
        if (!ctx)
            return fail(QStringLiteral("out of memory"));
        // The title is the file name without folder and extension, such as Royal for
        // sky/Royal.cube.
        std::string text = "# " + look.intent + "\nTITLE \""
            + QFileInfo(QString::fromStdString(look.relativePath)).completeBaseName().toStdString()
            + "\"\nLUT_3D_SIZE " + std::to_string(kTableSize) + "\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n";
        // The .cube format lets red run fastest and blue slowest, so the loops are nested the
        // other way round than in buildBuiltinLook. Swapping them would exchange red and blue in
        // the look.
        for (int b = 0; b < kTableSize; ++b)
            for (int g = 0; g < kTableSize; ++g)
                for (int r = 0; r < kTableSize; ++r) {
                    const float* e = ctx->table[r][g][b];
                    appendNumber(text, e[0]);
                    text += ' ';
                    appendNumber(text, e[1]);
                    text += ' ';
                    appendNumber(text, e[2]);
                    text += '\n';
                }
        // Released as soon as the text is complete, so the failure returns below leak nothing.
        deleteLutContext(ctx);

        const QString path = QDir(lutRoot).filePath(QString::fromStdString(look.relativePath));
        // Creates nested folders such as foliage/green in one step; one that already exists is no
        // error.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return fail(QStringLiteral("cannot create the folder of %1").arg(path));
        QSaveFile file(path);
        // QSaveFile puts the data in place only on commit, so a short or failed write leaves an
        // earlier file intact.
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
            || !file.commit())
            return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));

        std::vector<std::string> ids = look.aliases;
        // Gives the same identifier as skinToneLookIdentifier for that type.
        if (look.relativePath.rfind("skintone/", 0) == 0)
            ids.push_back(md5(look.relativePath));
        // One line for each identifier: a look with two gets two lines, and one without any is
        // written as a file but not listed.
        for (const std::string& id : ids)
            manifest += id + " " + look.relativePath + "  # " + look.intent + "\n";
    }
    // Written after the loop, so a new manifest names only files that are already in place.
    QSaveFile file(QDir(lutRoot).filePath(QString::fromLatin1(kBuiltinLookManifest)));
    if (!file.open(QIODevice::WriteOnly) || file.write(manifest.data(), qint64(manifest.size())) != qint64(manifest.size())
        || !file.commit())
        return fail(QStringLiteral("cannot write the manifest: %1").arg(file.errorString()));
    return true;
}
