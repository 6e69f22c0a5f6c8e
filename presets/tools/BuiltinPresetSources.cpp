/*
 * Builds the built-in preset groups in code and writes each one as an XML file. The preset tables
 * pair a uid, name and one-line intent with a function that changes a Preset; the small helpers
 * such as scenery() and retouch() are the vocabulary those functions use. makePreset() lays down
 * the automatic correction first, then runs the preset's own function, then adapts older format
 * versions, so a table entry states only what differs from the automatic step. groups() gathers
 * the tables, file() serialises one group to bytes and writeAll() saves them all to a folder. The
 * subtle and finish groups are derived from the scene presets by position, which ties the order of
 * three tables together.
 */
#include "BuiltinPresetSources.h"

#include "BuiltinLookIds.h"

#include "Environment.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetGroup.h"

#include <QDir>
#include <QMap>
#include <QSaveFile>
#include <QSettings>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// ---- Looks the presets name (built-in tables of the bin folder's "lut") --

const char* const kSkyCerulean = builtinLookIdOfPath("sky/Cerulean.cube");
// The looks are given by path and turned into ids here, so the tables below never spell out an id.
// Each id is later parsed by guidFromString() when a preset is built.
const char* const kSkyRoyal = builtinLookIdOfPath("sky/Royal.cube");
const char* const kSkySunset = builtinLookIdOfPath("sky/Sunset.cube");
const char* const kSkyNightEnhance = builtinLookIdOfPath("sky/NightEnhance.cube");
const char* const kGreenMax = builtinLookIdOfPath("foliage/green/MaxGreen.cube");
const char* const kGreenGoldenrod = builtinLookIdOfPath("foliage/green/Goldenrod.cube");
const char* const kGreenEvergreen = builtinLookIdOfPath("foliage/green/Evergreen.cube");
const char* const kBrownAutumn = builtinLookIdOfPath("foliage/brown/Autumn.cube");
const char* const kBrownClay = builtinLookIdOfPath("foliage/brown/Clay.cube");

// ---- Building blocks on layer 0 -----------------------------------------

// The automatic correction every preset starts from: measured exposure,
// gentle depth, tint removal, a little vibrancy, sharpening and noise
// removal, highlight preservation and face-aware exposure. The skin-aware
// exposure bias is left to the presets for people: on other subjects it
// takes skin-coloured areas (fur, wood, food) for skin. No face
// retouching, looks or local tools.
void automatic(VXMParams& p)
{
    // These four groups stay on for the scenes without people as well; the other groups start off,
    // and the helpers that need one turn it on themselves: retouch() for skin, face, eyes and
    // makeup, split() for selective colour, finishing() for the finishing layer.
    p.bGroupTone = true;
    p.bGroupColor = true;
    p.bGroupDetails = true;
    p.bGroupSkintone = true;
    p.bGroupFace = p.bGroupEyes = p.bGroupSkin = p.bGroupMakeup = false;
    p.bGroupLooks = p.bGroupPreprocess = p.bGroupQuickCorrect = p.bGroupSelectiveColor = false;
    p.redeye = 0;

    p.ASSOn = true;
    // exposure() replaces the two values below. The presets use 0 to 2 for aggressive and 35 to 95
    // for governor, with 1 and 75 as the starting point.
    p.exposureOn = true;
    p.aggressive = 1;
    // Three quarters of the measured exposure correction at most; checked
    // on under-exposed and flat photographs, without changing well-exposed
    // ones.
    p.governor = 75;
    p.MinStrength = 0;
    p.iStrength = 100;
    p.contrastOn = true;
    p.fContrast = 0.2f;
    p.contrastMode = 1;
    p.tintOn = true;
    p.tintMethod = 1;
    p.fTintScale = 0.38f;
    p.TCCOn = true;
    p.iTCC = 20;
    // Colour fidelity is off until fidelity() turns it on; the strength below is only a stored
    // value while this is false.
    p.DCFOn = false;
    p.DCF = 0;
    p.iFidelity = 15;
    p.sharpenOn = true;
    p.shrp_scal_1 = 0.4f;
    p.fSharpenRadius = 1.0f;
    p.iSharpenThreshold = 0;
    p.noiseRemovalOn = true;
    p.presetNumber = 0;
    p.noiseStrength = 0;
    p.noiseDetail = 0;
    // The depth and bias below are set even though the switch is off, so a preset that turns it on
    // without giving them still has known values.
    p.skinDepthOn = false;
    p.iSkinDepth = 40;
    p.skinDepthBias = 5;
    p.skinToneCorrectionOn = false;
    p.fSkinToneScale = 0.4f;
    p.bFAE = true;
    p.bHighlightPreservation = true;
    p.iHighlightPreservation = 40;
    p.iBlackEnhance = 12;
    p.bLocalContrast = false;
    p.iLocalContrast = 10;
    p.lightDiffusionOn = false;
    p.iLightDiffusion = 10;
    p.pcOpacity = 100;

    // Each retouching tool is switched off explicitly. tool() writes a strength only for a tool
    // that it turns on, so the strengths of the others stay at whatever the new preset came with.
    p.fbSmoothOn = p.fbBlemishOn = p.fbDeflashOn = false;
    p.fbTeethOn = p.fbFaceSlimOn = p.fbLipSharpOn = false;
    p.fbEyeEnhanceOn = p.fbEyeEnlargeOn = p.fbEyeCirclesOn = p.fbCatchlightOn = false;
    p.fbSkinToningOn = p.fbBlushOn = false;
    // sky() and foliage() turn their own switch back on, and split() does so for the split colour.
    p.bBuiltinInLutSky = p.bBuiltinInLutFoliage = p.bBuiltinOutLutVibrancy = false;
    p.bSplitColor = p.bSelectiveColor = false;
}

// Strengths of the face retouching, 0 for a tool that stays off.
struct Retouch {
    int smooth = 0;
    int blemish = 0;
    int shine = 0;
    int teeth = 0;
    int eyes = 0;
    int circles = 0;
    int catchlight = 0;
    int toning = 0;

    // The setters return the object itself, so a table entry can build its strengths in one
    // expression and name only the tools it uses: Retouch().withSmooth(15).withShine(35) leaves
    // the other six at 0, which means off.
    Retouch& withSmooth(int v) { smooth = v; return *this; }
    Retouch& withBlemish(int v) { blemish = v; return *this; }
    Retouch& withShine(int v) { shine = v; return *this; }
    Retouch& withTeeth(int v) { teeth = v; return *this; }
    Retouch& withEyes(int v) { eyes = v; return *this; }
    Retouch& withCircles(int v) { circles = v; return *this; }
    Retouch& withCatchlight(int v) { catchlight = v; return *this; }
    Retouch& withToning(int v) { toning = v; return *this; }
};

// Sets a switch and its strength together. A value of 0 or less turns the tool off and leaves the
// stored strength as it was, so an unused tool does not write a 0 over the default.
void tool(bool& on, int32_t& strength, int value)
{
    on = value > 0;
    if (on)
        strength = value;
}

// Face retouching at the given strengths, with the skin-aware exposure
// and the skin-tone correction that portraits want.
void retouch(VXMParams& p, const Retouch& r, int skinDepth = 40)
{
    // Every tool passes through tool(), so calling retouch() replaces all earlier switches of
    // these eight tools, including any that a preset turned on before the call.
    tool(p.fbSmoothOn, p.iFlawraSmooth, r.smooth);
    p.fbSmoothType = r.smooth <= 20 ? 0 : 1; // subtle up to 20, else default
    tool(p.fbBlemishOn, p.iBlemish, r.blemish);
    tool(p.fbDeflashOn, p.iDeflash, r.shine);
    tool(p.fbTeethOn, p.iTeeth, r.teeth);
    tool(p.fbEyeEnhanceOn, p.iEyeenh, r.eyes);
    tool(p.fbEyeCirclesOn, p.iEyecirc, r.circles);
    tool(p.fbCatchlightOn, p.iCatchlight, r.catchlight);
    tool(p.fbSkinToningOn, p.iSkinToning, r.toning);
    p.fbSkinToningType = 2; // warm
    // The group switches follow from the tools just set, so these lines must come after the tool()
    // calls. Natural Catchlight, for example, has smoothing, eyes and catchlight but no teeth, so
    // the skin and eye groups come on and the face group stays off.
    p.bGroupSkin = p.fbSmoothOn || p.fbBlemishOn || p.fbDeflashOn;
    p.bGroupFace = p.fbTeethOn;
    p.bGroupEyes = p.fbEyeEnhanceOn || p.fbEyeCirclesOn || p.fbCatchlightOn;
    p.bGroupMakeup = p.fbSkinToningOn;

    // These fields are overwritten on each call. A preset that wants another bias or skin-tone
    // scale has to set it after retouch(), as the white-background preset does with a bias of 3;
    // set before, it would be back at 5.
    p.skinDepthOn = true;
    p.iSkinDepth = skinDepth;
    p.skinDepthBias = 5;
    p.bFAE = true;
    p.skinToneCorrectionOn = true;
    p.fSkinToneScale = 0.4f;
    // Skin is not made more colourful than the automatic step makes it.
    p.iTCC = std::min(p.iTCC, 15);
}

// Scenery without people: more vibrancy and local contrast, no skin bias.
void scenery(VXMParams& p, int vibrancy, int localContrast)
{
    // Vibrancy is assigned outright, replacing the automatic 20, so a value of 0 really means
    // none. Presets call this first and then adjust single fields. None of them combines it with
    // retouch(), because the two set the skin-aware exposure in opposite ways.
    p.iTCC = vibrancy;
    p.bLocalContrast = true;
    p.iLocalContrast = localContrast;
    p.skinDepthOn = false;
}

// Turns on the sky look with the given id and strength. Calling it again replaces the look, since
// a preset holds one sky look at a time.
void sky(VXMParams& p, const char* look, int strength)
{
    p.bBuiltinInLutSky = true;
    p.guidBuiltinInlutSky = guidFromString(look);
    p.iBuiltinInLutSky = strength;
}

// Sets the looks for green and brown foliage together. One switch covers both, so there is no way
// here to turn on greens alone; a preset that cares mostly about one gives the other a low
// strength, as Sunny Desert Booster does with 15 for green against 40 for brown.
void foliage(VXMParams& p, const char* green, int greenStrength, const char* brown, int brownStrength)
{
    p.bBuiltinInLutFoliage = true;
    p.guidBuiltinInlutFoliageGreen = guidFromString(green);
    p.iBuiltinInLutFoliageGreen = greenStrength;
    p.guidBuiltinInlutFoliageBrown = guidFromString(brown);
    p.iBuiltinInLutFoliageBrown = brownStrength;
}

// Richer or muted warm and cold hues (signed strengths).
void split(VXMParams& p, int warm, int cold)
{
    // The automatic step leaves the selective-colour group off, so it has to be turned on here
    // along with the split switch. A strength of 0 leaves that side unchanged, as in split(p, 30,
    // 0), which enriches warm hues only.
    p.bGroupSelectiveColor = true;
    p.bSplitColor = true;
    p.iSplitColorWarm = warm;
    p.iSplitColorCold = cold;
}

// Replaces the noise settings of the automatic step, which are all 0. The calls use three
// patterns: a preset number alone, a number with a strength (2, 5, 0), or a number with a detail
// value (1, 0, 3) where fine texture such as fur must survive.
void noise(VXMParams& p, int preset, int strength, int detail)
{
    p.noiseRemovalOn = true;
    p.presetNumber = preset;
    p.noiseStrength = strength;
    p.noiseDetail = detail;
}

// Both values are always replaced as a pair. The governor is the cap on the measured correction in
// percent, so exposure(p, 0, 35) lets a night scene take about a third of it, where the automatic
// step allows three quarters.
void exposure(VXMParams& p, int aggressive, int governor)
{
    p.aggressive = aggressive;
    p.governor = governor;
}

// The presets described as vivid pass mode 1, the one described as keeping true hues passes mode
// 0. The strength replaces the automatic step's stored 15.
void fidelity(VXMParams& p, int mode, int strength)
{
    p.DCFOn = true;
    p.DCF = mode;
    p.iFidelity = strength;
}

// Turns on the glow, which the automatic step leaves off, and replaces its stored strength of 10.
void diffusion(VXMParams& p, int strength)
{
    p.lightDiffusionOn = true;
    p.iLightDiffusion = strength;
}

// ---- The finishing layer (layer 3, whole image) ---------------------------

struct Finish {
    // All values are signed and 0 means that the control is off. Negative values are ordinary
    // settings here, for example a saturation of -100 to remove colour or a temperature of -60 for
    // a cool tone.
    int temp = 0;
    int tint = 0;
    int exposure = 0;
    int blacks = 0;
    int shadows = 0;
    int highlights = 0;
    int whites = 0;
    int saturation = 0;
    int vibrance = 0;
    int contrast = 0;

    // Same chaining as in Retouch: each setter returns the object, and the finished value is
    // copied into the table or closure that keeps it.
    Finish& withTemp(int v) { temp = v; return *this; }
    Finish& withTint(int v) { tint = v; return *this; }
    Finish& withExposure(int v) { exposure = v; return *this; }
    Finish& withBlacks(int v) { blacks = v; return *this; }
    Finish& withShadows(int v) { shadows = v; return *this; }
    Finish& withHighlights(int v) { highlights = v; return *this; }
    Finish& withWhites(int v) { whites = v; return *this; }
    Finish& withSaturation(int v) { saturation = v; return *this; }
    Finish& withVibrance(int v) { vibrance = v; return *this; }
    Finish& withContrast(int v) { contrast = v; return *this; }
};

// Writes the ten finishing controls to layer 3 and makes its mask cover the whole image. Layer 3
// is separate from the automatic correction on layer 0, so nothing set there is changed. A preset
// that never calls this keeps the finishing layer as a new Preset has it.
void finishing(Preset& preset, const Finish& f)
{
    VXMParams& p = *preset.params(3);
    preset.paramsStack()->masks[3].type = 1; // the whole image
    p.bGroupFinishing = true;
    // Unlike tool(), this tests for non-zero, because negative strengths count, and it also stores
    // the value when it is 0. A second call therefore leaves nothing behind from the first.
    const auto set = [](bool& on, int32_t& value, int v) {
        on = v != 0;
        value = v;
    };
    set(p.bFinishTemp, p.iFinishTemp, f.temp);
    set(p.bFinishTint, p.iFinishTint, f.tint);
    set(p.bFinishExposure, p.iFinishExposure, f.exposure);
    set(p.bFinishBlacks, p.iFinishBlacks, f.blacks);
    set(p.bFinishShadows, p.iFinishShadows, f.shadows);
    set(p.bFinishHighlights, p.iFinishHighlights, f.highlights);
    set(p.bFinishWhites, p.iFinishWhites, f.whites);
    set(p.bFinishSaturation, p.iFinishSaturation, f.saturation);
    set(p.bFinishVibrancy, p.iFinishVibrancy, f.vibrance);
    set(p.bFinishContrast, p.iFinishContrast, f.contrast);
}

// ---- Presets and groups -----------------------------------------------------

struct PresetSource {
    // The uid need not be unique in an ordinary group: Boost Color and Rich Color share 2. In the
    // scene groups each preset has its own, since the labels written by writeGroup() lead from a
    // scene to a preset.
    int uid;
    const char* name;
    const char* intent; // one line: what the preset is for and how it gets there
    // Runs on a Preset that already holds the automatic correction and the prepared layers, and
    // changes it in place. It may be run many times, once for each preset made, so it must not
    // keep state between runs.
    std::function<void(Preset&)> build;
};

struct GroupSource {
    // Base name of the file, without extension. file() looks a group up by it and writeAll() adds
    // the extension, so it has to be unique among the groups and plain Latin-1.
    const char* file;
    QMap<QString, QString> names;
    QString uuid; // scene groups only
    int defaultUid; // -1: none
    // Format version given to every preset in the group. At 5 or below makePreset() also converts
    // the skin switches and marks the presets read-only; the scene groups use 6 and skip both.
    int version;
    std::vector<PresetSource> presets;
    QMap<int32_t, int32_t> extraLabels; // scene labels beyond the presets' own uids
};

using Build = std::function<void(VXMParams&)>;

// A preset made from the automatic correction and a change of layer 0.
std::function<void(Preset&)> layer0(const Build& change)
{
    // The change is captured by value, because the returned function is stored in a table and runs
    // long after the argument is gone.
    return [change](Preset& preset) { change(*preset.params(0)); };
}

std::function<void(Preset&)> withFinishing(const Build& change, const Finish& f)
{
    // Both the change and the finish are copied into the closure for the same reason as in
    // layer0(). The two steps write to different layers, 0 and 3, so neither overrides the other.
    return [change, f](Preset& preset) {
        change(*preset.params(0));
        finishing(preset, f);
    };
}

// ---- The sixteen scene presets (full strength) --------------------------

std::vector<PresetSource> scenePresets()
{
    // The order of these sixteen entries is a rule. subtlePresets() and finishPresets() attach
    // their texts and finishing values by index, so an entry added, removed or moved here needs
    // the same change in both of their tables, otherwise a preset gets the text or finish of its
    // neighbour.
    return {
        { 60, "Auto Lumvane", "Any scene: the automatic correction on its own, nothing added", layer0([](VXMParams&) { }) },
        { 51, "Landscape", "Daylight landscape: more vibrancy and local contrast, bluer sky, livelier foliage",
          layer0([](VXMParams& p) {
              scenery(p, 55, 12);
              p.fContrast = 0.3f;
              sky(p, kSkyCerulean, 30);
              foliage(p, kGreenMax, 15, kBrownAutumn, 10);
          }) },
        { 53, "Landscape - Night", "Night scene: keep it dark, protect lights, remove more noise, leave light colours warm",
          layer0([](VXMParams& p) {
              scenery(p, 25, 10);
              // With the lower cap the measured exposure cannot pull a dark scene up to daylight
              // brightness.
              exposure(p, 0, 35);
              p.fContrast = 0.15f;
              // Tint removal is lowered from the automatic 0.38 so that the warm colour of lamps
              // and windows is not corrected away.
              p.fTintScale = 0.2f;
              p.iHighlightPreservation = 70;
              p.iBlackEnhance = 10;
              noise(p, 2, 5, 0);
              p.shrp_scal_1 = 0.3f;
              sky(p, kSkyNightEnhance, 25);
          }) },
        { 52, "Landscape - Winter", "Snow scene: neutral white snow without a blue cast, kept bright, crisp detail",
          layer0([](VXMParams& p) {
              scenery(p, 30, 12);
              exposure(p, 2, 85);
              p.tintMethod = 0;
              p.fTintScale = 0.6f;
              p.iHighlightPreservation = 60;
              p.shrp_scal_1 = 0.5f;
              sky(p, kSkyCerulean, 20);
          }) },
        { 1, "People", "People: skin-aware exposure, gentle smoothing, blemish, shine, teeth and eye retouching",
          layer0([](VXMParams& p) {
              // Contrast and sharpening may be set before retouch(), which does not touch either.
              // Smoothing at 20 is the highest value that still gets the subtle type.
              p.fContrast = 0.15f;
              p.shrp_scal_1 = 0.3f;
              retouch(p, Retouch().withSmooth(20).withBlemish(20).withShine(20).withTeeth(15).withEyes(20).withCircles(20));
          }) },
        { 9, "People - Night", "People at night or with flash: brighter faces, flash shine removed, more noise removal",
          layer0([](VXMParams& p) {
              exposure(p, 2, 85);
              p.fTintScale = 0.3f;
              p.iHighlightPreservation = 60;
              noise(p, 2, 5, 0);
              p.shrp_scal_1 = 0.25f;
              // Smoothing of 25 is above the limit of 20, so retouch() picks type 1 here. The last
              // argument raises the skin depth from the default 40 to 50 for darker faces.
              retouch(p, Retouch().withSmooth(25).withBlemish(20).withShine(35).withTeeth(15).withEyes(15), 50);
          }) },
        { 8, "People - White Background", "People on white: a clean high-key background, faces not darkened, soft depth",
          layer0([](VXMParams& p) {
              exposure(p, 1, 85);
              p.fContrast = 0.1f;
              p.iHighlightPreservation = 25;
              p.fTintScale = 0.6f;
              retouch(p, Retouch().withSmooth(20).withBlemish(20).withShine(20).withTeeth(15).withEyes(20));
              // Set after retouch(), which writes 5 on each call.
              p.skinDepthBias = 3; // brighter skin
          }) },
        { 4, "People - Dark Background", "People on dark: faces exposed by the skin, the dark background left dark",
          layer0([](VXMParams& p) {
              exposure(p, 0, 45);
              p.iBlackEnhance = 16;
              p.iHighlightPreservation = 60;
              retouch(p, Retouch().withSmooth(20).withBlemish(20).withShine(25).withTeeth(15).withEyes(20), 60);
          }) },
        { 5, "People - Light Background", "Backlit people: faces lifted out of the shadow, the bright background held back",
          layer0([](VXMParams& p) {
              exposure(p, 2, 90);
              p.iHighlightPreservation = 75;
              retouch(p, Retouch().withSmooth(20).withBlemish(20).withShine(15).withTeeth(15).withEyes(20), 60);
              p.skinDepthBias = 3; // brighter skin
          }) },
        { 7, "People - Groups", "Groups: even exposure for many faces, only the lightest skin retouching",
          layer0([](VXMParams& p) {
              p.shrp_scal_1 = 0.4f;
              retouch(p, Retouch().withSmooth(15).withBlemish(15).withShine(15), 30);
          }) },
        { 2, "Newborn & Baby", "Babies: soft and warm, very light smoothing, no eye or teeth work, a faint glow",
          layer0([](VXMParams& p) {
              p.fContrast = 0.1f;
              p.shrp_scal_1 = 0.2f;
              // Set before retouch(), which is fine for a value below its ceiling: the smaller of
              // 5 and 15 is kept.
              p.iTCC = 5;
              p.fTintScale = 0.45f;
              retouch(p, Retouch().withSmooth(15).withBlemish(25), 30);
              // Set after retouch(), which would put it back to 0.4.
              p.fSkinToneScale = 0.5f;
              diffusion(p, 15);
          }) },
        { 57, "Animals", "Animals: fur and feather detail, a little more colour, no skin or face tools",
          layer0([](VXMParams& p) {
              scenery(p, 25, 12);
              p.shrp_scal_1 = 0.6f;
              noise(p, 1, 0, 3);
          }) },
        { 58, "Food & Drink", "Food: indoor casts removed, appetising colour, crisp texture",
          layer0([](VXMParams& p) {
              scenery(p, 55, 10);
              p.fTintScale = 0.5f;
              p.fContrast = 0.25f;
              p.shrp_scal_1 = 0.5f;
              fidelity(p, 1, 30);
              p.iHighlightPreservation = 50;
          }) },
        { 59, "Flowers & Plants", "Flowers and plants: richer greens and petals without clipping, fine detail",
          layer0([](VXMParams& p) {
              scenery(p, 45, 10);
              p.shrp_scal_1 = 0.5f;
              p.iHighlightPreservation = 60;
              foliage(p, kGreenMax, 25, kBrownAutumn, 10);
          }) },
        { 91, "Underwater", "Underwater: strong blue-green cast removal, haze cut with contrast, colour restored",
          layer0([](VXMParams& p) {
              scenery(p, 45, 14);
              exposure(p, 2, 85);
              p.iHighlightPreservation = 60;
              // Together with a scale of 1.2, the highest in these tables, this replaces the
              // gentle tint removal of the automatic step, which would leave much of the water's
              // cast.
              p.tintMethod = 3;
              p.fTintScale = 1.2f;
              p.fContrast = 0.35f;
              noise(p, 2, 0, 0);
          }) },
        { 100, "Black & White Image", "A black-and-white original: tone and detail only, no colour added or removed",
          layer0([](VXMParams& p) {
              // scenery() is called with no vibrancy but still supplies the local contrast. The
              // switches for vibrancy and tint removal are turned off as well, so that neither
              // adds a colour tone to a grey image.
              scenery(p, 0, 12);
              p.TCCOn = false;
              p.tintOn = false;
              p.fContrast = 0.3f;
              p.shrp_scal_1 = 0.5f;
          }) },
    };
}

// Rounds to two decimals, which keeps scaled values short: 0.38 times 0.6 gives 0.228 and is
// stored as 0.23.
float hundredths(float v)
{
    return std::round(v * 100.0f) / 100.0f;
}

// Rounds to the nearest whole number, with halves going away from zero: a strength of 15 halved is
// 7.5 and becomes 8, not 7.
int scaled(int v, float f)
{
    return int(std::lround(v * f));
}

// Every strength of a scene preset about halved: the subtle group.
void soften(Preset& preset)
{
    // Only layer 0 is changed. Switches are left alone, so a softened preset uses the same tools
    // as the full one, apart from the smoothing type chosen at the end. Highlight preservation,
    // iBlackEnhance, the skin depth bias and the noise settings also keep their full values.
    VXMParams& p = *preset.params(0);
    const float f = 0.5f;
    p.iTCC = scaled(p.iTCC, f);
    // The fractional settings are scaled by 0.6 rather than halved. The automatic contrast of 0.2
    // becomes 0.12, and the 1.2 tint scale of the underwater preset becomes 0.72.
    p.fContrast = hundredths(p.fContrast * 0.6f);
    p.fTintScale = hundredths(p.fTintScale * 0.6f);
    p.shrp_scal_1 = hundredths(p.shrp_scal_1 * 0.6f);
    p.iLocalContrast = scaled(p.iLocalContrast, f);
    // Exposure is capped instead of scaled, so presets that are already restrained stay as they
    // are: a governor of 85 drops to 50, while the 35 of the night scene is kept. In the same way
    // aggressive goes from 2 to 1 but stays at 0.
    p.governor = std::min(p.governor, 50);
    p.aggressive = std::min(p.aggressive, 1);
    p.iSkinDepth = scaled(p.iSkinDepth, 0.6f);
    p.fSkinToneScale = hundredths(p.fSkinToneScale * 0.6f);
    p.iBuiltinInLutSky = scaled(p.iBuiltinInLutSky, f);
    p.iBuiltinInLutFoliageGreen = scaled(p.iBuiltinInLutFoliageGreen, f);
    p.iBuiltinInLutFoliageBrown = scaled(p.iBuiltinInLutFoliageBrown, f);
    p.iFidelity = scaled(p.iFidelity, f);
    p.iLightDiffusion = scaled(p.iLightDiffusion, f);
    // Strengths are scaled whether or not their tool is on. That turns nothing on, because the
    // switches are separate fields.
    for (int32_t* strength : { &p.iFlawraSmooth, &p.iBlemish, &p.iDeflash, &p.iTeeth, &p.iEyeenh, &p.iEyecirc,
                               &p.iCatchlight, &p.iSkinToning })
        *strength = scaled(*strength, f);
    // The type was chosen by retouch() from the full strength and is not worked out again by
    // scaling. People - Night smooths at 25 and so has type 1; halved it is 13, which belongs to
    // the subtle type.
    if (p.fbSmoothOn)
        p.fbSmoothType = 0;
}

std::vector<PresetSource> subtlePresets()
{
    std::vector<PresetSource> presets = scenePresets();
    // One text for each scene preset, in the order of scenePresets(). The loop below runs over the
    // presets, so this table needs at least as many entries. Only the pointers are copied out of
    // it; the string literals they refer to last for the whole run.
    const char* const intents[] = {
        "Any scene, subtle: the automatic correction with gentler depth, tint and sharpening",
        "Daylight landscape, subtle: a light lift of vibrancy, local contrast, sky and foliage",
        "Night scene, subtle: dark kept dark, lights protected, light noise removal, barely any colour change",
        "Snow scene, subtle: a little of the blue cast taken off the snow, exposure only lightly raised",
        "People, subtle: skin-aware exposure and a trace of smoothing and retouching",
        "People at night, subtle: faces lifted a little, a little shine and noise removed",
        "People on white, subtle: a light high-key clean-up with barely any retouching",
        "People on dark, subtle: faces gently exposed by the skin, background untouched",
        "Backlit people, subtle: faces lifted a little, highlights held",
        "Groups, subtle: even exposure, the lightest skin clean-up",
        "Babies, subtle: softness and warmth only, almost no retouching",
        "Animals, subtle: a little fur detail and colour",
        "Food, subtle: cast removed gently, a little more colour and texture",
        "Flowers and plants, subtle: slightly richer greens and petals",
        "Underwater, subtle: half the cast removal and contrast of the full preset",
        "A black-and-white original, subtle: a light tone and detail lift",
    };
    for (size_t i = 0; i < presets.size(); ++i) {
        // The old function is copied before the entry is overwritten, and the closure owns that
        // copy. Capturing the entry itself by reference would make the new function call itself
        // and would dangle once the vector is moved or destroyed.
        const std::function<void(Preset&)> build = presets[i].build;
        presets[i].intent = intents[i];
        presets[i].build = [build](Preset& preset) {
            // Softening has to follow the full preset, since it scales the values that the preset
            // has just set.
            build(preset);
            soften(preset);
        };
    }
    return presets;
}

std::vector<PresetSource> finishPresets()
{
    std::vector<PresetSource> presets = scenePresets();
    struct Touch {
        const char* intent;
        Finish finish;
    };
    // Matched to scenePresets() by index, like the texts of the subtle group, so it needs one
    // entry for each scene preset in the same order.
    const Touch touches[] = {
        { "Any scene, finished: the automatic correction with a touch more vibrance and contrast",
          Finish().withVibrance(10).withContrast(10) },
        { "Daylight landscape, finished: the full landscape plus vibrance, contrast and held-back highlights",
          Finish().withVibrance(15).withContrast(12).withHighlights(-15) },
        { "Night scene, finished: deeper blacks and a cooler night tone",
          Finish().withBlacks(-10).withTemp(-8).withContrast(8) },
        { "Snow scene, finished: brighter whites and a faint cool tone",
          Finish().withWhites(10).withTemp(-5) },
        { "People, finished: slightly warmer skin and opened shadows",
          Finish().withTemp(6).withShadows(10).withVibrance(5) },
        { "People at night, finished: warmer light and lifted shadows",
          Finish().withTemp(8).withShadows(15) },
        { "People on white, finished: whiter whites, soft contrast",
          Finish().withWhites(12).withContrast(5) },
        { "People on dark, finished: deeper blacks around well-lit faces",
          Finish().withBlacks(-12).withContrast(8) },
        { "Backlit people, finished: shadows opened further, highlights held",
          Finish().withShadows(20).withHighlights(-15) },
        { "Groups, finished: a little warmth and vibrance",
          Finish().withTemp(5).withVibrance(8) },
        { "Babies, finished: warm, soft and slightly bright",
          Finish().withTemp(8).withExposure(1).withContrast(-8) },
        { "Animals, finished: more contrast and vibrance for fur and eyes",
          Finish().withContrast(12).withVibrance(10) },
        { "Food, finished: warmer and more saturated",
          Finish().withTemp(8).withSaturation(10) },
        { "Flowers and plants, finished: more vibrance, highlights held",
          Finish().withVibrance(15).withHighlights(-10) },
        { "Underwater, finished: a warmer tone and more contrast against the remaining blue",
          Finish().withTemp(12).withContrast(10) },
        { "A black-and-white original, finished: more contrast, deeper blacks",
          Finish().withContrast(15).withBlacks(-8) },
    };
    for (size_t i = 0; i < presets.size(); ++i) {
        const std::function<void(Preset&)> build = presets[i].build;
        // Copied out, because the table is local to this function while the closure lives on in
        // the returned list.
        const Finish finish = touches[i].finish;
        presets[i].intent = touches[i].intent;
        presets[i].build = [build, finish](Preset& preset) {
            build(preset);
            finishing(preset, finish);
        };
    }
    return presets;
}

// ---- The five ordinary groups (format version 5) --------------------------

std::vector<PresetSource> basisPresets()
{
    return {
        { 1, "Balanced", "Any photo: the automatic correction on its own", layer0([](VXMParams&) { }) },
        { 2, "Boost Color", "Dull colours: much more vibrancy, a little more depth",
          layer0([](VXMParams& p) {
              p.iTCC = 60;
              p.fContrast = 0.25f;
          }) },
        { 2, "Rich Color", "Deep, saturated colour: vivid fidelity, vibrancy and deeper blacks",
          layer0([](VXMParams& p) {
              p.iTCC = 45;
              fidelity(p, 1, 40);
              p.fContrast = 0.3f;
              p.iBlackEnhance = 16;
          }) },
        { 3, "Fill Flash", "Dark foregrounds and faces: shadows and skin lifted, highlights protected",
          layer0([](VXMParams& p) {
              exposure(p, 2, 90);
              // The skin-aware exposure is set by hand instead of through retouch(), which would
              // also turn on the skin-tone correction and limit vibrancy to 15.
              p.skinDepthOn = true;
              p.iSkinDepth = 60;
              p.skinDepthBias = 3;
              p.iHighlightPreservation = 70;
          }) },
        { 4, "Increased Details", "Soft photos: strong sharpening and local contrast, noise removal that keeps detail",
          layer0([](VXMParams& p) {
              p.shrp_scal_1 = 0.7f;
              p.iSharpenThreshold = 4; // smooth areas and noise stay as they are
              p.bLocalContrast = true;
              p.iLocalContrast = 14;
              p.iHighlightPreservation = 60;
              noise(p, 1, 0, 3);
          }) },
        { 4, "Noise Buster", "High-ISO photos: strong noise removal, sharpening kept low",
          layer0([](VXMParams& p) {
              noise(p, 3, 10, 0);
              p.shrp_scal_1 = 0.2f;
          }) },
        { 5, "Smartphone", "Phone photos: casts and noise removed, highlights held, no extra sharpening",
          layer0([](VXMParams& p) {
              p.fTintScale = 0.5f;
              noise(p, 1, 0, 0);
              p.shrp_scal_1 = 0.25f;
              p.iHighlightPreservation = 60;
              p.fContrast = 0.15f;
          }) },
        { 6, "Classic B&W", "Black and white: colour removed in the finishing layer, tone and local contrast raised",
          withFinishing(
              [](VXMParams& p) {
                  // Layer 0 only drops the vibrancy step and shapes the tone. The colour itself is
                  // taken out by the saturation of -100 in the finishing layer.
                  p.TCCOn = false;
                  p.fContrast = 0.3f;
                  p.bLocalContrast = true;
                  p.iLocalContrast = 12;
              },
              Finish().withSaturation(-100).withContrast(15)) },
    };
}

std::vector<PresetSource> landscapePresets()
{
    return {
        { 11, "Outdoor Light", "Everyday outdoor light: more vibrancy and local contrast, a slightly bluer sky",
          layer0([](VXMParams& p) {
              scenery(p, 35, 12);
              sky(p, kSkyCerulean, 20);
          }) },
        { 12, "Midafternoon", "Harsh midday sun: highlights held, depth eased, more vibrancy and local contrast",
          layer0([](VXMParams& p) {
              scenery(p, 35, 12);
              p.iHighlightPreservation = 80;
              p.fContrast = 0.1f;
              p.iBlackEnhance = 10;
          }) },
        { 12, "Outdoor Sunlight", "Sunny scenes: vivid colour, strong local contrast, deeper blue sky",
          layer0([](VXMParams& p) {
              scenery(p, 40, 14);
              p.fContrast = 0.25f;
              p.iHighlightPreservation = 60;
              sky(p, kSkyCerulean, 30);
          }) },
        { 13, "Magic Hour", "Golden hour: warm light kept, warm hues enriched, sunset sky",
          layer0([](VXMParams& p) {
              scenery(p, 35, 12);
              // Tint removal is nearly off here, at 0.1 instead of 0.38, because it would treat
              // the golden light as a cast and remove what the preset is for. split() then
              // enriches the warm hues and leaves the cold ones.
              p.fTintScale = 0.1f;
              split(p, 30, 0);
              sky(p, kSkySunset, 30);
          }) },
        { 14, "Blue Sky", "Skies: a deep blue sky as with a polariser, more vibrancy and depth",
          layer0([](VXMParams& p) {
              scenery(p, 40, 12);
              p.fContrast = 0.3f;
              sky(p, kSkyRoyal, 60);
          }) },
        { 15, "Fields of Color", "Colourful fields: vivid fidelity, strong vibrancy, lush greens and browns",
          layer0([](VXMParams& p) {
              scenery(p, 80, 12);
              fidelity(p, 1, 35);
              foliage(p, kGreenMax, 35, kBrownAutumn, 25);
          }) },
        { 15, "Fields of Color (Natural)", "Colourful fields, natural: more vibrancy and greens while keeping true hues",
          layer0([](VXMParams& p) {
              scenery(p, 45, 12);
              fidelity(p, 0, 30);
              foliage(p, kGreenEvergreen, 20, kBrownAutumn, 10);
          }) },
        { 16, "Sunny Desert Booster", "Deserts and dry land: warm earth tones, blue sky, strong local contrast",
          layer0([](VXMParams& p) {
              scenery(p, 40, 14);
              p.fContrast = 0.3f;
              p.iHighlightPreservation = 60;
              p.fTintScale = 0.2f;
              split(p, 25, 10);
              foliage(p, kGreenGoldenrod, 15, kBrownClay, 40);
              sky(p, kSkyCerulean, 30);
          }) },
    };
}

std::vector<PresetSource> lifestylePresets()
{
    return {
        { 21, "Outdoor Portrait", "People outdoors: skin-aware exposure, gentle retouching, a little more sky and colour",
          layer0([](VXMParams& p) {
              retouch(p, Retouch().withSmooth(20).withBlemish(20).withShine(20).withTeeth(15).withEyes(15));
              // Has to follow retouch(), which has just lowered vibrancy from 20 to 15. Set before
              // the call, 25 would be cut to 15 as well.
              p.iTCC = 25;
              sky(p, kSkyCerulean, 15);
          }) },
        { 22, "Soft Color", "Pastel mood: colours muted, depth eased, shadows opened, a soft glow",
          withFinishing(
              [](VXMParams& p) {
                  p.iTCC = 5;
                  p.fContrast = 0.1f;
                  diffusion(p, 25);
              },
              Finish().withVibrance(-60).withSaturation(-12).withExposure(1).withContrast(-12).withShadows(10)) },
        { 23, "City at Night", "City lights at night: lights protected, blacks deepened, noise removed, colours kept",
          layer0([](VXMParams& p) {
              scenery(p, 30, 12);
              exposure(p, 0, 35);
              p.fTintScale = 0.15f;
              p.iHighlightPreservation = 70;
              p.iBlackEnhance = 14;
              noise(p, 2, 5, 0);
          }) },
        { 24, "Social Media Makeover", "Selfies to share: punchy colour and detail, gentle smoothing, brighter eyes and teeth",
          layer0([](VXMParams& p) {
              p.bLocalContrast = true;
              p.iLocalContrast = 12;
              p.fContrast = 0.25f;
              retouch(p, Retouch().withSmooth(25).withBlemish(25).withShine(25).withTeeth(20).withEyes(25));
              // Set after retouch() to get past its ceiling of 15, since this preset is meant to
              // be punchier than a portrait.
              p.iTCC = 35;
          }) },
        { 24, "Party Photos", "Indoor flash: flash shine and indoor casts removed, noise cleaned, faces kept natural",
          layer0([](VXMParams& p) {
              p.tintMethod = 0;
              p.fTintScale = 0.6f;
              noise(p, 1, 0, 0);
              retouch(p, Retouch().withSmooth(15).withShine(40).withTeeth(10));
          }) },
        { 25, "Morning Coffee", "Cosy indoor light: the warm light kept, warm hues enriched, a soft glow",
          layer0([](VXMParams& p) {
              // As with Magic Hour, a low tint scale keeps the warm room light that the automatic
              // step would partly neutralise.
              p.fTintScale = 0.15f;
              p.iTCC = 20;
              split(p, 20, 0);
              diffusion(p, 15);
          }) },
        { 26, "Picture Postcard", "Travel views: vivid colour, blue sky, strong local contrast",
          layer0([](VXMParams& p) {
              scenery(p, 60, 14);
              p.fContrast = 0.3f;
              p.iHighlightPreservation = 60;
              sky(p, kSkyCerulean, 40);
          }) },
        { 26, "Vacation Photos", "Holiday snapshots: more colour and sky, skin-aware exposure, the lightest smoothing",
          layer0([](VXMParams& p) {
              retouch(p, Retouch().withSmooth(10).withShine(15), 30);
              p.iTCC = 35;
              // Local contrast is set directly. Calling scenery() at this point would switch off
              // the skin-aware exposure that retouch() has just turned on.
              p.bLocalContrast = true;
              p.iLocalContrast = 10;
              sky(p, kSkyCerulean, 20);
              foliage(p, kGreenMax, 15, kBrownAutumn, 10);
          }) },
    };
}

std::vector<PresetSource> portraitPresets()
{
    return {
        { 31, "Light Powder", "Portraits: a matte finish, shine removed, the lightest smoothing and blemish removal",
          layer0([](VXMParams& p) { retouch(p, Retouch().withSmooth(15).withBlemish(15).withShine(35)); }) },
        { 31, "Clear Skin", "Portraits with blemishes: blemishes and dark circles removed, gentle smoothing",
          layer0([](VXMParams& p) {
              retouch(p, Retouch().withSmooth(30).withBlemish(45).withShine(20).withCircles(25));
          }) },
        { 32, "Balanced Portrait", "Portraits: skin-aware exposure with gentle smoothing, blemish, eye and teeth work",
          layer0([](VXMParams& p) {
              retouch(p, Retouch().withSmooth(20).withBlemish(20).withShine(20).withTeeth(15).withEyes(20));
          }) },
        { 32, "Balanced Portrait Plus", "Portraits, a step further: more smoothing, catchlights and a warm skin tone",
          layer0([](VXMParams& p) {
              retouch(p, Retouch()
                             .withSmooth(30)
                             .withBlemish(30)
                             .withShine(25)
                             .withTeeth(25)
                             .withEyes(30)
                             .withCatchlight(20)
                             .withToning(15));
          }) },
        { 33, "Studio", "Studio portraits: neutral colour, crisper depth and detail, eyes and catchlights",
          layer0([](VXMParams& p) {
              p.fContrast = 0.25f;
              p.shrp_scal_1 = 0.5f;
              p.fTintScale = 0.5f;
              p.iHighlightPreservation = 60;
              retouch(p, Retouch().withSmooth(25).withBlemish(25).withShine(25).withEyes(25).withCatchlight(25));
          }) },
        { 34, "Natural Catchlight", "Portraits: livelier eyes with catchlights, otherwise barely retouched",
          layer0([](VXMParams& p) {
              retouch(p, Retouch().withSmooth(10).withEyes(25).withCatchlight(35));
          }) },
        { 35, "Middle Age", "Mature skin: fine lines softened, dark circles and blemishes reduced, kept natural",
          layer0([](VXMParams& p) {
              retouch(p, Retouch().withSmooth(35).withBlemish(25).withShine(20).withTeeth(20).withCircles(40));
          }) },
        { 36, "Rugged Skin", "Character portraits: skin texture kept, only shine and blemishes touched, crisp detail",
          layer0([](VXMParams& p) {
              // No smoothing strength is given, so smoothing stays off and texture is kept. The
              // skin group still comes on through blemish and shine, which asVersion5() needs to
              // keep the skin-tone correction.
              retouch(p, Retouch().withBlemish(15).withShine(20), 30);
              p.fbSmoothType = 1;
              p.shrp_scal_1 = 0.6f;
              p.fContrast = 0.3f;
              p.bLocalContrast = true;
              p.iLocalContrast = 12;
          }) },
    };
}

std::vector<PresetSource> catPresets()
{
    return {
        { 41, "Spooky Cat", "Cats, spooky: dark, cool and contrasty, colour drained",
          withFinishing([](VXMParams& p) { scenery(p, 10, 14); },
                        Finish().withTemp(-60).withBlacks(-8).withExposure(-2).withSaturation(-40).withContrast(25)) },
        { 42, "Kitty Cat", "Cats, cute: soft, warm and bright with a gentle glow",
          withFinishing(
              [](VXMParams& p) {
                  scenery(p, 20, 8);
                  p.fContrast = 0.1f;
                  p.shrp_scal_1 = 0.3f;
                  diffusion(p, 30);
              },
              Finish().withTemp(15).withExposure(2).withShadows(10).withContrast(-8)) },
        { 43, "Space Cat", "Cats, otherworldly: cool and vivid, magenta cast, strong local contrast",
          withFinishing(
              [](VXMParams& p) {
                  scenery(p, 60, 15);
                  split(p, 0, 40);
              },
              Finish().withTemp(-50).withTint(30).withSaturation(15).withContrast(10)) },
        { 44, "Neighbor\u2019s Cat", "Cats, everyday: the automatic correction with fur detail",
          layer0([](VXMParams& p) {
              scenery(p, 25, 12);
              p.shrp_scal_1 = 0.5f;
              noise(p, 1, 0, 3);
          }) },
        { 45, "Alley Cat", "Cats, gritty: hard local contrast and sharpening, colours muted",
          withFinishing(
              [](VXMParams& p) {
                  // A local contrast of 20 is the strongest in these tables; the sharpening
                  // threshold below is raised from 0 to 3 to go with the stronger sharpening.
                  scenery(p, 10, 20);
                  p.shrp_scal_1 = 0.6f;
                  p.iSharpenThreshold = 3;
                  p.fContrast = 0.3f;
              },
              Finish().withSaturation(-30).withContrast(20).withBlacks(-10)) },
        { 46, "Fat Cat", "Cats, cosy: rich warm colour, opened shadows",
          withFinishing([](VXMParams& p) { scenery(p, 40, 12); }, Finish().withTemp(15).withShadows(10)) },
        { 46, "Scaredy Cat", "Cats hiding in the dark: bright exposure, shadows lifted, noise removed",
          withFinishing(
              [](VXMParams& p) {
                  scenery(p, 20, 10);
                  exposure(p, 2, 95);
                  noise(p, 2, 5, 0);
              },
              Finish().withShadows(15)) },
        { 47, "Tom Cat", "Cats, bold: punchy depth, vibrancy and detail",
          layer0([](VXMParams& p) {
              scenery(p, 50, 14);
              p.fContrast = 0.4f;
              p.shrp_scal_1 = 0.6f;
              p.iHighlightPreservation = 60;
          }) },
    };
}

QMap<QString, QString> allLanguages(const QString& en, const QString& de, const QString& es, const QString& fr,
                                    const QString& pt)
{
    // The arguments come in the order en, de, es, fr, pt while the map is sorted by its keys. All
    // five have the same type, so a swapped pair compiles without a warning.
    return { { "de", de }, { "en", en }, { "es", es }, { "fr", fr }, { "pt", pt } };
}

// Builds every table anew on each call and returns it by value. fileNames() and file() both go
// through it, so the names and the contents come from the same list and keep the same order.
std::vector<GroupSource> groups()
{
    const QString uuid = QStringLiteral("20211221");
    // Scene labels that have no preset of their own are sent to a related one: 3, 6 and 102 lead
    // to People (1), and 54, 55 and 56 to Auto Lumvane (60). The keys must not repeat a preset's
    // uid, because writeGroup() would replace the entry with the preset itself.
    const QMap<int32_t, int32_t> sceneLabels { { 3, 1 }, { 6, 1 }, { 54, 60 }, { 55, 60 }, { 56, 60 }, { 102, 1 } };
    const QString pro = QStringLiteral("Lumvane Photo - Pro");
    const QString finish = QStringLiteral("Lumvane Photo - Finish");
    return {
        { "core", allLanguages(pro, pro, pro, pro, pro), uuid, 60, 6, scenePresets(), sceneLabels },
        { "subtle",
          allLanguages(QStringLiteral("Lumvane Photo - Subtle"), QStringLiteral("Lumvane Photo - Dezent"),
                       QStringLiteral("Lumvane Photo - Sutil"), QStringLiteral("Lumvane Photo - Subtil"),
                       QStringLiteral("Lumvane Photo - Sutil")),
          uuid, 60, 6, subtlePresets(), sceneLabels },
        { "finish", allLanguages(finish, finish, finish, finish, finish), uuid, 60, 6, finishPresets(), sceneLabels },
        { "basis", { { "en", "Lumvane Basis" } }, QString(), -1, 5, basisPresets(), {} },
        { "landscape", { { "en", "Lumvane Landscape" } }, QString(), -1, 5, landscapePresets(), {} },
        { "lifestyle", { { "en", "Lumvane Lifestyle" } }, QString(), -1, 5, lifestylePresets(), {} },
        { "portrait", { { "en", "Lumvane Portrait" } }, QString(), -1, 5, portraitPresets(), {} },
        { "cats", { { "en", "Lumvane Cats" } }, QString(), -1, 5, catPresets(), {} },
    };
}

// Layers 1 and 2 carry a top and a bottom graduated filter, switched off
// with the stack's graduated-filter flag, ready for the user to turn on.
void prepareLayers(Preset& preset)
{
    // Only the mask types and the flag are set. The parameters of both layers stay as a new Preset
    // has them.
    preset.paramsStack()->masks[1].type = 3;
    preset.paramsStack()->masks[2].type = 4;
    preset.paramsStack()->setGradFiltersEnabled(false);
}

// Format version 5 keeps the skin-tone switches in the skin and tone
// groups; the file holds the skin-tone group switch that readers derive.
void asVersion5(VXMParams& p)
{
    // Without the skin group, version 5 has no place to keep this correction on, so it is switched
    // off. The portrait presets all use smoothing, blemish or shine removal, so theirs stays on.
    p.skinToneCorrectionOn = p.skinToneCorrectionOn && p.bGroupSkin;
    // The original switch is remembered, because the next step may clear it and the group switch
    // below is worked out from the original together with the tone group.
    const bool skinDepth = p.skinDepthOn;
    if (skinDepth)
        p.skinDepthOn = p.bGroupTone;
    // For Balanced both switches are off, so the group that automatic() had turned on goes off.
    // For Fill Flash the skin-aware exposure is on within the tone group, so the group stays on
    // without any skin-tone correction.
    p.bGroupSkintone = p.skinToneCorrectionOn || (skinDepth && p.bGroupTone);
}

// Turns a table entry into a finished Preset. The order of the steps matters: each one builds on
// or overwrites what the one before has set.
QSharedPointer<Preset> makePreset(const PresetSource& source, int version)
{
    auto preset = QSharedPointer<Preset>::create();
    preset->setUid(source.uid);
    // Read as UTF-8 because names may hold characters outside ASCII, such as the typographic
    // apostrophe in the name of uid 44.
    preset->setName(QString::fromUtf8(source.name), QStringLiteral("en"));
    preset->setDescriptions({ { QStringLiteral("en"), QString::fromUtf8(source.intent) } });
    preset->setVersion(version);
    preset->setIconRepresentations({});
    // Must run before the preset's own function. It writes nearly every field that the presets
    // adjust, so running it later would wipe out their changes.
    automatic(*preset->params(0));
    prepareLayers(*preset);
    source.build(*preset);
    if (version <= 5) {
        // Must run last, since it derives its switches from the values the preset ended up with.
        // Only layer 0 is converted.
        asVersion5(*preset->params(0));
        preset->setReadOnly(true);
        preset->setReadOnly4(true);
        preset->setReadOnly5(true);
    }
    return preset;
}

// The group element as PresetGroup::toXml writes it, with each preset's
// intent as a comment line before it.
void writeGroup(QXmlStreamWriter& writer, const GroupSource& source)
{
    PresetGroup group;
    group.setNames(source.names);
    group.setUuid(source.uuid);
    group.setDefaultUid(source.defaultUid);
    group.setReadOnly(true);

    writer.writeStartElement(QStringLiteral("group"));
    // The attribute has to be written directly after the start element; once a child element or
    // text follows, the stream writer can no longer add one.
    if (!source.uuid.isEmpty())
        writer.writeAttribute(QStringLiteral("uuid"), source.uuid);
    if (source.defaultUid != -1)
        writer.writeTextElement(QStringLiteral("default_uid"), QString::number(source.defaultUid));
    group.writeNames(writer);
    // Starts from the extra labels and gains an entry for each preset in the loop. It is a copy,
    // so the source stays unchanged.
    QMap<int32_t, int32_t> labels = source.extraLabels;
    for (const PresetSource& p : source.presets) {
        // XML forbids a double hyphen inside a comment, so no intent text may contain one; single
        // hyphens are fine. The added space at the end also keeps a text from closing the comment
        // with a hyphen.
        writer.writeComment(QLatin1Char(' ') + QString::fromUtf8(p.intent) + QLatin1Char(' '));
        makePreset(p, source.version)->toXml(writer, false);
        // Every preset is the target of its own uid. Presets that share a uid share one label: the
        // eight of the basis group use 1, 2, 2, 3, 4, 4, 5 and 6, which gives six labels.
        labels[p.uid] = p.uid;
    }
    // The map iterates in ascending key order, so the output does not depend on the order of the
    // presets. The core group gets 22 entries, sixteen for its presets and six extra ones, with
    // the label 3 between 2 and 4.
    for (auto it = labels.constBegin(); it != labels.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("profile"));
        writer.writeTextElement(QStringLiteral("uid"), QString::number(it.key()));
        writer.writeTextElement(QStringLiteral("mapto"), QString::number(it.value()));
        writer.writeEndElement();
    }
    for (const char* element : { "readonly", "readonly4", "readonly5" })
        writer.writeTextElement(QLatin1String(element), QStringLiteral("true"));
    writer.writeEndElement();
}

} // namespace

namespace BuiltinPresetSources {

// Returns the base names in the order of groups(); each can be passed to file().
QStringList fileNames()
{
    QStringList names;
    for (const GroupSource& g : groups())
        names << QString::fromLatin1(g.file);
    return names;
}

// Returns the complete XML document for one group, or an empty array if no group has that name. It
// temporarily changes the application's settings while writing.
QByteArray file(const QString& name)
{
    for (const GroupSource& g : groups()) {
        if (name != QLatin1String(g.file))
            continue;
        // The correction element carries the selective-colour panel's
        // selected range; built-in files always say the first.
        QSettings settings;
        // Kept as a QVariant so that a missing key can be told apart from a stored 0 when the
        // setting is put back.
        const QVariant selected = settings.value(QStringLiteral("SelectiveColorIndex"));
        // Must be set before writeGroup() runs, or the file would depend on what was last selected
        // in the panel. Any return added between here and the restore below would leave the user's
        // selection at 0.
        settings.setValue(QStringLiteral("SelectiveColorIndex"), 0);

        QByteArray bytes;
        QXmlStreamWriter writer(&bytes);
        writer.setAutoFormatting(true);
        writer.setAutoFormattingIndent(4);
        writer.writeStartDocument();
        writer.writeStartElement(PresetFile::profilesElementName());
        writeGroup(writer, g);
        writer.writeEndElement();
        writer.writeEndDocument();

        // A key that did not exist before is removed again, so writing the presets leaves no new
        // entry in the settings.
        if (selected.isValid())
            settings.setValue(QStringLiteral("SelectiveColorIndex"), selected);
        else
            settings.remove(QStringLiteral("SelectiveColorIndex"));
        return bytes;
    }
    return QByteArray();
}

// Writes every group to the folder, creating it if needed, and stops at the first failure. On
// failure error receives the reason and must point to a string; on success it is left alone. Files
// written before a failure remain in the folder.
bool writeAll(const QString& folder, QString* error)
{
    if (!Environment::isLumvane()) {
        *error = QStringLiteral("the built-in presets are written in the product build only");
        return false;
    }
    // This also succeeds when the folder already exists, so repeated runs into the same place are
    // fine.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    for (const QString& name : fileNames()) {
        // QSaveFile writes to a temporary file and replaces the target only on commit(), so a
        // failed write leaves an existing preset file as it was.
        QSaveFile out(QDir(folder).filePath(name + QStringLiteral(".lumvane")));
        // The steps are joined so that each runs only if the one before succeeded. commit() has to
        // be the last, and its result counts too, since the data reaches the final file name only
        // there.
        if (!out.open(QIODevice::WriteOnly) || out.write(file(name)) < 0 || !out.commit()) {
            *error = QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString());
            return false;
        }
    }
    return true;
}

} // namespace BuiltinPresetSources
