/*
 * Turns a stack of four correction records into C# or C source text that assigns the parameters.
 * getAPIStringV10 drives it: getAPIParams copies a record and clears what its switches turn off,
 * then a Writer appends the lines to one string. The lines come from static tables in which a Row
 * pairs a text template with a function that reads the prepared copy, so table order is output
 * order. Record 0 gives the main sections; records 1 to 3 give one layer and one mask each. The
 * row functions rely on that preparation: from a raw record, values of switched-off groups would
 * reach the text.
 */
#include "ParamsApiExport.h"

#include "ParamExportLog.h"
#include "ParamHelpers.h"
#include "QVXMParams.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

using P = VXMParams;

// ---- Preparing a record -------------------------------------------------

// A member that a group switch clears: a flag or a 32-bit integer.
struct GroupMember {
    // At most one of the two pointers is set. getAPIParams tests the flag first, then the value,
    // and passes over an entry with neither.
    bool P::*flag;
    int32_t P::*value;
};

// One group switch and what goes off with it. The switch is read from the input record and is not
// itself changed.
struct Group {
    bool P::*on;
    // The Tone group fills all seven places, so an eighth member for it needs a larger array.
    // Shorter lists are filled up with null member pointers by the initialisation.
    GroupMember members[7]; // unused entries are empty
};

// f wraps a flag and i an integer, so that the table below shows the type of each member and
// leaves the other pointer null.
constexpr GroupMember f(bool P::*flag) { return { flag, nullptr }; }
constexpr GroupMember i(int32_t P::*value) { return { nullptr, value }; }

// Members by position in the record: switch, then the members it clears.
const Group kGroups[] = {
    // 93 Tone: 7, 12, 30, 21, 147, 160, 158
    { &P::bGroupTone,
      { f(&P::exposureOn), f(&P::contrastOn), f(&P::skinDepthOn), f(&P::lightDiffusionOn),
        f(&P::bFinishPositiveContrast), f(&P::bLocalContrast), f(&P::bHighlightPreservation) } },
    // 94 Color: 5, 19, 2, 109, 111, 116
    { &P::bGroupColor,
      { f(&P::TCCOn), f(&P::DCFOn), f(&P::tintOn), f(&P::bBuiltinOutLutVibrancy), f(&P::bBuiltinInLutSky),
        f(&P::bBuiltinInLutFoliage) } },
    // 95 Details: 14, 22
    { &P::bGroupDetails, { f(&P::sharpenOn), f(&P::noiseRemovalOn) } },
    // 96 Face: 38, 36, 60
    { &P::bGroupFace, { f(&P::fbFaceSlimOn), f(&P::fbTeethOn), f(&P::fbLipSharpOn) } },
    // 97 Eyes: 27, 40, 42, 44, 46
    { &P::bGroupEyes,
      { i(&P::redeye), f(&P::fbEyeEnhanceOn), f(&P::fbEyeEnlargeOn), f(&P::fbEyeCirclesOn),
        f(&P::fbCatchlightOn) } },
    // 98 Skin: 33, 48, 16, 50
    { &P::bGroupSkin, { f(&P::fbSmoothOn), f(&P::fbBlemishOn), f(&P::skinToneCorrectionOn), f(&P::fbDeflashOn) } },
    // 99 Makeup: 54, 58
    { &P::bGroupMakeup, { f(&P::fbSkinToningOn), f(&P::fbBlushOn) } },
    // 100 Looks: 68
    { &P::bGroupLooks, { f(&P::boutLUT) } },
    // 101 Preprocess: 107, 66
    { &P::bGroupPreprocess, { f(&P::bPreprocessEV), f(&P::binLUT) } },
    // 102 QuickCorrect: 123, 124, 125
    { &P::bGroupQuickCorrect, { i(&P::iDeltaR), i(&P::iDeltaG), i(&P::iDeltaB) } },
};

// The finishing values 126..135 and their switches 137..146.
struct Finishing {
    // Pairs one value with its own switch, unlike a Group, whose single switch clears several
    // members. The pairs are independent, so their order has no effect.
    int32_t P::*value;
    bool P::*on;
};
const Finishing kFinishing[] = {
    { &P::iFinishTemp, &P::bFinishTemp },
    { &P::iFinishTint, &P::bFinishTint },
    { &P::iFinishExposure, &P::bFinishExposure },
    { &P::iFinishBlacks, &P::bFinishBlacks },
    { &P::iFinishShadows, &P::bFinishShadows },
    { &P::iFinishHighlights, &P::bFinishHighlights },
    { &P::iFinishWhites, &P::bFinishWhites },
    { &P::iFinishSaturation, &P::bFinishSaturation },
    { &P::iFinishVibrancy, &P::bFinishVibrancy },
    { &P::iFinishContrast, &P::bFinishContrast },
};

// ---- The two dialects ---------------------------------------------------

enum DialectIndex { CSharp = 0, C = 1 };

// The text pieces in which the two languages differ. Layer 1 becomes "Vxm.m_Param.layer0" in C#
// and "param.layer[0]" in C.
struct Dialect {
    const char* memberPrefix;
    const char* header;
    const char* underline; // as long as the header line
    const char* layer; // after the member prefix; %1 = layer - 1
    const char* mask; // after the member prefix; %1 = mask - 1
    // The owner is an argument rather than text put in front, because in C the line starts with
    // "strcpy(" and the owner follows it. C cannot assign to a character array, hence the call.
    const char* guidLine; // %1 owner prefix, %2 look path, %3 GUID text
};

// Indexed by DialectIndex, C# first and C second. Enumeration::qualifier has the same order, so
// the two must change together.
const Dialect kDialects[] = {
    { "Vxm.m_Param.",
      "//BEGIN C# and .NET code for Image Correction Parameters\n",
      "//vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\n",
      "layer%1",
      "mask%1",
      "%1%2.guid = \"%3\";\n" },
    { "param.",
      "//BEGIN C and C++ code for Image Correction Parameters\n",
      "//vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\n",
      "layer[%1]",
      "mask[%1]",
      "strcpy(%1%2.guid,\"%3\");\n" },
};

// An enumeration: the name of a value is the dialect's qualifier followed
// by names[value], or by other where the value has no name. Every name is
// followed by ";\n".
struct Enumeration {
    // The same name serves both languages and only this part differs: 1 in kAggressiveness gives
    // "AGGRESSIVENESS.MODERATE" in C# and "AGGRESSIVENESS_MODERATE" in C.
    const char* qualifier[2]; // C#, C
    // The position is the numeric value. Places not filled are null and count as values without a
    // name; enumerationName has the size 6 written into its range test.
    const char* names[6];
    const char* other; // null: a value without a name writes no line
};

// 3 gives TINTCORRECT_STRONGEST, while 9 or -1 falls back to TINTCORRECT_DEFAULT.
const Enumeration kTintMode = { { "TINTCORRECTION.", "" },
    { "TINTCORRECT_AGGRESSIVE", "TINTCORRECT_DEFAULT", "TINTCORRECT_CONSERVATIVE", "TINTCORRECT_STRONGEST" },
    "TINTCORRECT_DEFAULT" };
const Enumeration kAggressiveness = { { "AGGRESSIVENESS.", "AGGRESSIVENESS_" },
    { "CONSERVATIVE", "MODERATE", "AGGRESSIVE" }, "MODERATE" };
// Just 0 has a name of its own; every other value gives HIGH_DEFINITION. kDcfMode and kSkinMode
// work the same way.
const Enumeration kContrastMode = { { "CONTRASTMODE.", "" }, { "HIGH_CONTRAST" }, "HIGH_DEFINITION" };
const Enumeration kDcfMode = { { "DCFMODE.FIDELITY_", "DCF_" }, { "STANDARD" }, "VIVID" };
// The null keeps BIAS_AUTO at position 5. The value 4 therefore has no name and is written as
// BIAS_NONE.
const Enumeration kBiasMode = { { "BIASMODE.", "" },
    { "BIAS_NONE", "BIAS_ASIAN_PREFERENCE", "BIAS_AVERAGE_PREFERENCE", "BIAS_BRIGHTER_PREFERENCE", nullptr,
      "BIAS_AUTO" },
    "BIAS_NONE" };
const Enumeration kSkinMode = { { "SKINMODE.", "" }, { "SKINMODE_FACE" }, "SKINMODE_BODY" };
const Enumeration kSmoothType = { { "SKINSMOOTHTYPE.", "" },
    { "SKINSMOOTHTYPE_SUBTLE", "SKINSMOOTHTYPE_DEFAULT" }, "SKINSMOOTHTYPE_SUPERSMOOTH" };
const Enumeration kSkinToningType = { { "SKINTONINGTYPE.", "" },
    { "SKINTONINGTYPE_WHITE", "SKINTONINGTYPE_PALE", "SKINTONINGTYPE_WARM", "SKINTONINGTYPE_TAN" },
    "SKINTONINGTYPE_FOUNDATION" };
const Enumeration kLipSharpenType = { { "LIPSHARPENTYPE.", "" },
    { "LIPSHARPENTYPE_FINE", "LIPSHARPENTYPE_MEDIUM" }, "LIPSHARPENTYPE_COARSE" };
// The one enumeration here without a fallback, so a mask of type 6 has no name and its type line
// is left out.
const Enumeration kMaskType = { { "VXMCORE_MASK_TYPE.VXMCORE_", "" },
    { "MASK_NONE", "MASK_ALL", "MASK_RADIAL", "MASK_TOP", "MASK_BOTTOM", "MASK_ROUNDRECT" }, nullptr };

// The name of value without its qualifier; null when it has none.
const char* enumerationName(const Enumeration& e, int64_t value)
{
    // The range is tested before the array is read, so negative or large values from a record go
    // to the fallback instead of outside the table.
    if (value >= 0 && value < 6 && e.names[value])
        return e.names[value];
    return e.other;
}

// ---- Looks --------------------------------------------------------------

struct Look {
    // Member name in the exported text. The lines are built from it by Writer::look, which puts
    // the owner and path in front and ".guid" or ".strength" behind.
    const char* name;
    // Several looks may share a switch: both foliage looks hang on bBuiltinInLutFoliage, so they
    // go on and off together but keep their own GUID and strength.
    bool P::*on;
    VXM_GUID P::*guid;
    int32_t P::*strength;
};

// switch, GUID, strength by position: 66, 65, 70; 111, 112, 113; 116, 117,
// 118; 116, 119, 120; 68, 67, 69.
const Look kLooks[] = {
    { "lutInputCorrective", &P::binLUT, &P::inLUT, &P::iInLUTstrength },
    { "lutInputSky", &P::bBuiltinInLutSky, &P::guidBuiltinInlutSky, &P::iBuiltinInLutSky },
    { "lutInputFoliageGreen", &P::bBuiltinInLutFoliage, &P::guidBuiltinInlutFoliageGreen,
      &P::iBuiltinInLutFoliageGreen },
    { "lutInputFoliageBrown", &P::bBuiltinInLutFoliage, &P::guidBuiltinInlutFoliageBrown,
      &P::iBuiltinInLutFoliageBrown },
    { "lutOutput", &P::boutLUT, &P::outLUT, &P::iOutLUTstrength },
};
// Positions in kLooks, which must keep this order; a look inserted in one place only would make
// rows write the wrong look.
enum LookIndex { Corrective, Sky, FoliageGreen, FoliageBrown, Output };

// ---- Lines --------------------------------------------------------------

enum class Kind {
    Flag, // "true" or "false"
    Integer, // signed decimal
    Fixed, // two decimals; "0.0" where the value is off
    Enum, // a name of an enumeration
    Look, // a look's GUID line and strength line
    SelectiveColor, // the seven lines of each of the eight ranges
    Blank, // an empty line
};

// One output step of a table. The kind decides which of the other fields are used, and the builder
// functions below set those and leave the rest null.
struct Row {
    const char* text; // a template: ends with "=", or holds %1
    Kind kind;
    // Plain function pointers: the lambdas in the tables capture nothing and convert to them, so
    // the tables need no allocation per row.
    bool (*flag)(const P&);
    int64_t (*integer)(const P&);
    // An empty result means the value is switched off, which is printed differently from a value
    // that is zero.
    std::optional<double> (*fixed)(const P&);
    const Enumeration* enumeration; // with integer
    // Index into kLooks, read for Kind::Look alone; the other builders store 0, which has no
    // meaning there.
    int look;
};

// These builders tie each kind to its field. Writer::write calls the pointer that belongs to the
// kind without a null test, so a row made by hand with the wrong kind would call a null pointer.
Row flagRow(const char* text, bool (*value)(const P&)) { return { text, Kind::Flag, value, nullptr, nullptr, nullptr, 0 }; }
Row intRow(const char* text, int64_t (*value)(const P&)) { return { text, Kind::Integer, nullptr, value, nullptr, nullptr, 0 }; }
Row fixedRow(const char* text, std::optional<double> (*value)(const P&))
{
    return { text, Kind::Fixed, nullptr, nullptr, value, nullptr, 0 };
}
Row enumRow(const char* text, const Enumeration& e, int64_t (*value)(const P&))
{
    return { text, Kind::Enum, nullptr, value, nullptr, &e, 0 };
}
// Needs no template, because Writer::look composes both lines from the dialect and kLooks.
Row lookRow(int look) { return { nullptr, Kind::Look, nullptr, nullptr, nullptr, nullptr, look }; }
Row specialRow(Kind kind) { return { nullptr, kind, nullptr, nullptr, nullptr, nullptr, 0 }; }

// float * 100 in single precision, truncated toward zero; values beyond
// the 32-bit range are held at its ends, NaN gives 0.
int64_t hundredthsTruncated(float value)
{
    // 0.125 gives 12.5 and returns 12; -0.125 returns -12.
    const float scaled = value * 100.0f;
    // Comes first because NaN fails both range comparisons below and would reach the conversion,
    // which is undefined for it.
    if (std::isnan(scaled))
        return 0;
    // The constant is rounded to 2147483648 in single precision, the first value that does not
    // fit. The comparison with >= therefore catches it, and the result is 2147483647.
    if (scaled >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int64_t(scaled);
}

// 35 gives 0.35. Without the conversion to double the division would still be done in double, but
// the cast makes plain that no integer division is meant.
double percent(int32_t value) { return double(value) / 100.0; }

// The switches of the main correction that make the core run: 2, 7, 12, 5,
// 19, 14, 21, 16, 160, 30.
bool coreEnabled(const P& p)
{
    // Reads the prepared copy, so the switches of a cleared group count as off. With bGroupTone
    // clear, exposure, contrast, light diffusion, local contrast and skin depth cannot turn the
    // core on.
    return p.tintOn || p.exposureOn || p.contrastOn || p.TCCOn || p.DCFOn || p.sharpenOn || p.lightDiffusionOn
        || p.skinToneCorrectionOn || p.bLocalContrast || p.skinDepthOn;
}

// 64: 2 is off, 1 is on with exposure (7) or contrast (12), others are on.
bool dynamicRange(const P& p)
{
    if (p.iDynamicRangeMode == 2)
        return false;
    // In mode 1 the answer depends on the Tone group as well, since clearing that group clears
    // both exposure and contrast.
    if (p.iDynamicRangeMode == 1)
        return p.exposureOn || p.contrastOn;
    return true;
}

// A switch whose level is 0 or negative has no effect: (true, 0) is false and (true, 1) is true.
bool levelOn(bool on, int32_t level) { return on && level > 0; }

// The pairs of the face engine (33/34, 54/55, 58/59, 60/61, 36/37, 38/39,
// 40/41 ... 50/51, and the make-up pairs 74/75 ... 82/83).
bool faceEnabled(const P& p)
{
    // One pair with a positive level is enough. Smoothing switched on at level 0 still writes
    // "fb.bSmooth=true" but does not by itself set "fb.bEnabled".
    return levelOn(p.fbSmoothOn, p.iFlawraSmooth) || levelOn(p.fbSkinToningOn, p.iSkinToning)
        || levelOn(p.fbBlushOn, p.iBlush) || levelOn(p.fbLipSharpOn, p.iLipSharpen)
        || levelOn(p.fbTeethOn, p.iTeeth) || levelOn(p.fbFaceSlimOn, p.iFaceslim)
        || levelOn(p.fbEyeEnhanceOn, p.iEyeenh) || levelOn(p.fbEyeEnlargeOn, p.iEyeenl)
        || levelOn(p.fbEyeCirclesOn, p.iEyecirc) || levelOn(p.fbCatchlightOn, p.iCatchlight)
        || levelOn(p.fbBlemishOn, p.iBlemish) || levelOn(p.fbDeflashOn, p.iDeflash)
        || levelOn(p.bMascara, p.iMascara) || levelOn(p.bEyeshadow, p.iEyeshadow)
        || levelOn(p.bEyeliner, p.iEyeliner) || levelOn(p.bLipstick, p.iLipstick)
        || levelOn(p.bLipliner, p.iLipliner);
}

// skinDepthOn is cleared with the Tone group, so the bias needs bGroupTone too, not just the two
// switches named here.
bool biasOn(const P& p) { return p.bGroupSkintone && p.skinDepthOn; } // 104 and 30
// In the same way skinToneCorrectionOn is cleared with the Skin group, so bGroupSkin has a say in
// the infrared lines.
bool infraredOn(const P& p) { return p.bGroupSkintone && p.skinToneCorrectionOn; } // 104 and 16

// Member positions of each value are in the comments.
const Row kCoreRows[] = {
    flagRow("core.bEnabled=", coreEnabled),
    flagRow("core.bAbnormalTintRemoval=", [](const P& p) { return p.tintOn; }), // 2
    enumRow("core.eTintMode=", kTintMode, [](const P& p) -> int64_t { return p.tintMethod; }), // 3
    fixedRow("core.fTintScale=%1f;\n", [](const P& p) -> std::optional<double> { return p.fTintScale; }), // 4
    flagRow("core.bVibrancy=", [](const P& p) { return p.TCCOn; }), // 5
    intRow("core.iVibrancy=%1;\n", [](const P& p) -> int64_t { return p.iTCC; }), // 6
    flagRow("core.bUseAutomaticStrengthSelection=", [](const P& p) { return p.ASSOn && p.exposureOn; }), // 1, 7
    enumRow("core.eAggressiveness=", kAggressiveness, [](const P& p) -> int64_t { return p.aggressive; }), // 8
    intRow("core.iMaxStrength=%1;\n", [](const P& p) -> int64_t { return p.governor; }), // 9
    intRow("core.iMinStrength=%1;\n", [](const P& p) -> int64_t { return p.MinStrength; }), // 10
    intRow("core.iStrength=%1;\n", [](const P& p) -> int64_t { return p.exposureOn ? p.iStrength : 0; }), // 11 of 7
    flagRow("core.bContrast=", [](const P& p) { return p.contrastOn; }), // 12
    intRow("core.iContrast=%1;\n", [](const P& p) { return hundredthsTruncated(p.fContrast); }), // 13
    enumRow("core.eContrastMode=", kContrastMode, [](const P& p) -> int64_t { return p.contrastMode; }), // 29
    intRow("core.iBlackEnhancement=%1;\n", [](const P& p) -> int64_t { return p.iBlackEnhance; }), // 73
    flagRow("core.bHighlightPreservation=%1;\n", [](const P& p) { return p.bHighlightPreservation; }), // 158
    intRow("core.iHighlightPreservation=%1;\n", [](const P& p) -> int64_t { return p.iHighlightPreservation; }), // 157
    flagRow("core.bSharpen=", [](const P& p) { return p.sharpenOn; }), // 14
    fixedRow("core.fSharpenScale=%1f;\n", [](const P& p) -> std::optional<double> {
        // The empty result prints "0.0f", whereas a sharpening that is on with scale 0 prints
        // "0.00f".
        if (!p.sharpenOn)
            return std::nullopt;
        return p.shrp_scal_1;
    }), // 15 of 14
    flagRow("core.bDCF=", [](const P& p) { return p.DCFOn; }), // 19
    enumRow("core.eDCFMode=", kDcfMode, [](const P& p) -> int64_t { return p.DCF; }), // 20
    fixedRow("core.fDCF=%1f;\n", [](const P& p) -> std::optional<double> { return percent(p.iFidelity); }), // 122
    flagRow("core.bLightDiffusion=", [](const P& p) { return p.lightDiffusionOn; }), // 21
    fixedRow("core.fLightDiffusion=%1f;\n",
        [](const P& p) -> std::optional<double> { return percent(p.iLightDiffusion); }), // 121
    flagRow("core.bUseFAE=", [](const P& p) { return p.bFAE; }), // 106
    flagRow("core.bDynamicRange=", dynamicRange), // 64
    flagRow("core.bLocalContrast=", [](const P& p) { return p.bLocalContrast; }), // 160
    intRow("core.iLocalContrast=%1;\n", [](const P& p) -> int64_t { return p.iLocalContrast; }), // 159
    intRow("core.iSkintoneType=%1;\n",
        [](const P& p) -> int64_t { return p.bGroupSkintone ? p.iSkintoneType : 0; }), // 176 of 104
    intRow("core.iSkintoneStrengthLut=%1;\n",
        [](const P& p) -> int64_t { return p.bGroupSkintone ? p.iSkintoneStrengthLut : 0; }), // 177 of 104
    intRow("core.iSkintoneStrengthExposure=%1;\n",
        [](const P& p) -> int64_t { return p.bGroupSkintone ? p.iSkintoneStrengthExposure : 0; }), // 178 of 104
    flagRow("core.bSkintoneAuto=", [](const P& p) { return p.bGroupSkintone && p.bSkintoneAuto; }), // 179 of 104
    intRow("core.iSkintoneAutoStrength=%1;\n",
        [](const P& p) -> int64_t { return p.bGroupSkintone ? p.iSkintoneAutoStrength : 0; }), // 180 of 104
    // 0 (BIAS_NONE) unless 104 and 30 are set.
    enumRow("core.eBiasMode=", kBiasMode, [](const P& p) -> int64_t { return biasOn(p) ? p.skinDepthBias : 0; }), // 32
    fixedRow("core.fBiasScale=%1f;\n", [](const P& p) -> std::optional<double> {
        // Keeps the scale in step with eBiasMode, which falls to BIAS_NONE under the same
        // condition.
        if (!biasOn(p))
            return std::nullopt;
        return percent(p.iSkinDepth);
    }), // 31
    flagRow("core.bInfrared=", infraredOn), // 16 of 104
    fixedRow("core.fInfrared=%1f;\n", [](const P& p) -> std::optional<double> {
        // The same condition as the bInfrared line, so a scale other than 0.0 cannot stand beside
        // "bInfrared=false".
        if (!infraredOn(p))
            return std::nullopt;
        return p.fSkinToneScale;
    }), // 18
    intRow("core.iSplitColorWarm=%1;\n", [](const P& p) -> int64_t { return p.bSplitColor ? p.iSplitColorWarm : 0; }), // 192 of 191
    intRow("core.iSplitColorCold=%1;\n", [](const P& p) -> int64_t { return p.bSplitColor ? p.iSplitColorCold : 0; }), // 193 of 191
    flagRow("core.bSelectiveColor=", [](const P& p) { return p.bSelectiveColor; }), // 194
    specialRow(Kind::SelectiveColor), // 195
};

// Preset and offsets are written as they are even when noise removal is off; bEnabled alone
// carries the switch.
const Row kNoiseRows[] = {
    flagRow("nr.bEnabled=", [](const P& p) { return p.noiseRemovalOn; }), // 22
    intRow("nr.iPreset=%1;\n", [](const P& p) -> int64_t { return p.presetNumber; }), // 23
    intRow("nr.iStrengthOffset=%1;\n", [](const P& p) -> int64_t { return p.noiseStrength; }), // 24
    intRow("nr.iDetailOffset=%1;\n", [](const P& p) -> int64_t { return p.noiseDetail; }), // 25
};

// The preparation has reduced redeye to 0 or 1, so a mode of 2 in the record is already 0 here and
// gives "false".
const Row kRedEyeRows[] = {
    flagRow("re.bEnabled=", [](const P& p) { return p.redeye > 0; }), // 27
};

// Level lines write the level with its flag set, else 0.
const Row kFaceRows[] = {
    flagRow("fb.bEnabled=", faceEnabled),
    flagRow("fb.bSmooth=", [](const P& p) { return p.fbSmoothOn; }), // 33
    intRow("fb.iSmoothLevel=%1;\n", [](const P& p) -> int64_t { return p.fbSmoothOn ? p.iFlawraSmooth : 0; }), // 34
    enumRow("fb.eSmoothMode=", kSkinMode, [](const P& p) -> int64_t { return p.fbSmoothMode; }), // 35
    enumRow("fb.eSmoothType=", kSmoothType, [](const P& p) -> int64_t { return p.fbSmoothType; }), // 53
    flagRow("fb.bEnlarge=", [](const P& p) { return p.fbEyeEnlargeOn; }), // 42
    intRow("fb.iEnlargeLevel=%1;\n", [](const P& p) -> int64_t { return p.fbEyeEnlargeOn ? p.iEyeenl : 0; }), // 43
    flagRow("fb.bEnhance=", [](const P& p) { return p.fbEyeEnhanceOn; }), // 40
    intRow("fb.iEnhanceLevel=%1;\n", [](const P& p) -> int64_t { return p.fbEyeEnhanceOn ? p.iEyeenh : 0; }), // 41
    flagRow("fb.bEyeCirc=", [](const P& p) { return p.fbEyeCirclesOn; }), // 44
    intRow("fb.iEyeCirc=%1;\n", [](const P& p) -> int64_t { return p.fbEyeCirclesOn ? p.iEyecirc : 0; }), // 45
    flagRow("fb.bTeeth=", [](const P& p) { return p.fbTeethOn; }), // 36
    intRow("fb.iTeethLevel=%1;\n", [](const P& p) -> int64_t { return p.fbTeethOn ? p.iTeeth : 0; }), // 37
    flagRow("fb.bBlemish=", [](const P& p) { return p.fbBlemishOn; }), // 48
    intRow("fb.iBlemish=%1;\n", [](const P& p) -> int64_t { return p.fbBlemishOn ? p.iBlemish : 0; }), // 49
    flagRow("fb.bSlim=", [](const P& p) { return p.fbFaceSlimOn; }), // 38
    intRow("fb.iSlim=%1;\n", [](const P& p) -> int64_t { return p.fbFaceSlimOn ? p.iFaceslim : 0; }), // 39
    flagRow("fb.bDeFlash=", [](const P& p) { return p.fbDeflashOn; }), // 50
    intRow("fb.iDeFlash=%1;\n", [](const P& p) -> int64_t { return p.fbDeflashOn ? p.iDeflash : 0; }), // 51
    flagRow("fb.bCatchLight=", [](const P& p) { return p.fbCatchlightOn; }), // 46
    intRow("fb.iCatchLight=%1;\n", [](const P& p) -> int64_t { return p.fbCatchlightOn ? p.iCatchlight : 0; }), // 47
    intRow("fb.iCatchLightMode=%1;\n", [](const P& p) -> int64_t { return p.fbCatchlightMode; }), // 52
    flagRow("fb.bSkinToning=", [](const P& p) { return p.fbSkinToningOn; }), // 54
    intRow("fb.iSkinToning=%1;\n", [](const P& p) -> int64_t { return p.fbSkinToningOn ? p.iSkinToning : 0; }), // 55
    enumRow("fb.eSkinToningMode=", kSkinMode, [](const P& p) -> int64_t { return p.fbSkinToningMode; }), // 56
    enumRow("fb.eSkinToningType=", kSkinToningType, [](const P& p) -> int64_t { return p.fbSkinToningType; }), // 57
    flagRow("fb.bLipSharpen=", [](const P& p) { return p.fbLipSharpOn; }), // 60
    intRow("fb.iLipSharpen=%1;\n", [](const P& p) -> int64_t { return p.fbLipSharpOn ? p.iLipSharpen : 0; }), // 61
    enumRow("fb.eLipSharpenType=", kLipSharpenType, [](const P& p) -> int64_t { return p.fbLipSharpType; }), // 62
    flagRow("fb.bBlush=", [](const P& p) { return p.fbBlushOn; }), // 58
    intRow("fb.iBlush=%1;\n", [](const P& p) -> int64_t { return p.fbBlushOn ? p.iBlush : 0; }), // 59
};

// Some rows test their switch themselves and others do not. iDynamic, iDynamicWB and the three
// deltas have been zeroed by getAPIParams where their switch is clear, so a test here would add
// nothing.
const Row kAdditionRows[] = {
    flagRow("v3.bDynamic=%1;\n", [](const P& p) { return p.bDynamic; }), // 161
    intRow("v3.iDynamic=%1;\n", [](const P& p) -> int64_t { return p.iDynamic; }), // 162
    intRow("v3.iDynamicWB=%1;\n", [](const P& p) -> int64_t { return p.iDynamicWB; }), // 163
    flagRow("v3.bPreprocessEV=", [](const P& p) { return p.bPreprocessEV; }), // 107
    intRow("v3.iPreprocessEV=%1;\n", [](const P& p) -> int64_t { return p.bPreprocessEV ? p.iPreprocessEV : 0; }), // 108
    intRow("v3.iNeutralDensity=%1;\n",
        [](const P& p) -> int64_t { return p.bNeutralDensity ? p.iNeutralDensity : 0; }), // 115 of 114
    intRow("v3.iColorVibrancy=%1;\n",
        [](const P& p) -> int64_t { return p.bBuiltinOutLutVibrancy ? p.iBuiltinOutLutVibrancy : 0; }), // 110 of 109
    lookRow(Corrective),
    lookRow(Sky),
    lookRow(FoliageGreen),
    lookRow(FoliageBrown),
    lookRow(Output),
    specialRow(Kind::Blank),
    intRow("v3.iFinishPositiveContrast=%1;\n",
        [](const P& p) -> int64_t { return p.bFinishPositiveContrast ? p.iFinishPositiveContrast : 0; }), // 136 of 147
    intRow("v3.iDeltaR=%1;\n", [](const P& p) -> int64_t { return p.iDeltaR; }), // 123
    intRow("v3.iDeltaG=%1;\n", [](const P& p) -> int64_t { return p.iDeltaG; }), // 124
    intRow("v3.iDeltaB=%1;\n", [](const P& p) -> int64_t { return p.iDeltaB; }), // 125
    intRow("v3.iOutLUTcontrast=%1;\n", [](const P& p) -> int64_t { return p.iOutLUTcontrast; }), // 166
    intRow("v3.iOutLUTsaturation=%1;\n", [](const P& p) -> int64_t { return p.iOutLUTsaturation; }), // 167
};

// The finishing values of a layer (126..135); the preparation has cleared
// those whose switch is clear.
const Row kLayerFinishingRows[] = {
    intRow(".iFinishTemp=%1;\n", [](const P& p) -> int64_t { return p.iFinishTemp; }),
    intRow(".iFinishTint=%1;\n", [](const P& p) -> int64_t { return p.iFinishTint; }),
    intRow(".iFinishExposure=%1;\n", [](const P& p) -> int64_t { return p.iFinishExposure; }),
    intRow(".iFinishBlacks=%1;\n", [](const P& p) -> int64_t { return p.iFinishBlacks; }),
    intRow(".iFinishShadows=%1;\n", [](const P& p) -> int64_t { return p.iFinishShadows; }),
    intRow(".iFinishHighlights=%1;\n", [](const P& p) -> int64_t { return p.iFinishHighlights; }),
    intRow(".iFinishWhites=%1;\n", [](const P& p) -> int64_t { return p.iFinishWhites; }),
    intRow(".iFinishSaturation=%1;\n", [](const P& p) -> int64_t { return p.iFinishSaturation; }),
    intRow(".iFinishVibrancy=%1;\n", [](const P& p) -> int64_t { return p.iFinishVibrancy; }),
    intRow(".iFinishContrast=%1;\n", [](const P& p) -> int64_t { return p.iFinishContrast; }),
};

// The looks of the graduated-filter layers (1 and 2).
const Row kLayerLookRows[] = { lookRow(Sky), lookRow(FoliageGreen), lookRow(FoliageBrown) };

// %1 is the range and %2 the value. The order has to match the values array in
// Writer::selectiveColor, which is paired with it by index.
const char* const kSelectiveColorLines[7] = {
    "core.selectiveColor[%1].r=%2;\n", "core.selectiveColor[%1].a=%2;\n", "core.selectiveColor[%1].m=%2;\n",
    "core.selectiveColor[%1].p=%2;\n", "core.selectiveColor[%1].H=%2;\n", "core.selectiveColor[%1].S=%2;\n",
    "core.selectiveColor[%1].L=%2;\n",
};

// A half-open range over one of the static tables, with end one past the last row. It owns nothing
// and stays valid because the tables live as long as the program.
struct Rows {
    const Row* begin;
    const Row* end;
};
// The compiler takes the row count from the array type, so adding a row to a table needs no change
// elsewhere.
template <size_t N>
constexpr Rows rows(const Row (&r)[N])
{
    return { r, r + N };
}

// A titled run of rows within the main correction; all sections are written with the same member
// prefix.
struct Section {
    const char* opening; // a comment line, after a line break of its own but for the core
    Rows rows;
};

// Written from top to bottom. The first opening has no line break in front because the underline
// of the header has just ended its line.
const Section kMainSections[] = {
    { "// VXMCOREPARAM\n", rows(kCoreRows) },
    { "\n// VXMNRPARAM - Noise Removal\n", rows(kNoiseRows) },
    { "\n// VXMREPARAM - Red Eye Correction\n", rows(kRedEyeRows) },
    { "\n// VXMFBPARAM - Face Beautification\n", rows(kFaceRows) },
    { "\n//VSM V3 ADDITIONS\n", rows(kAdditionRows) },
};

// Pairs a line template with the mask member it prints, so one loop serves all the float members.
struct MaskGeometry {
    const char* text;
    float VXMMask::*value;
};
// The "f" behind %1 stays in the text as the suffix of a float literal, as in
// ".width=0.50000000f;".
const MaskGeometry kMaskGeometry[] = {
    { ".centerX=%1f;\n", &VXMMask::centerX }, { ".centerY=%1f;\n", &VXMMask::centerY },
    { ".width=%1f;\n", &VXMMask::width },     { ".height=%1f;\n", &VXMMask::height },
    { ".radius=%1f;\n", &VXMMask::radius },   { ".feather=%1f;\n", &VXMMask::feather },
    { ".angle=%1f;\n", &VXMMask::angle },     { ".transparency=%1f;\n", &VXMMask::transparency },
};

// ---- Writing ------------------------------------------------------------

QString flagText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Fixed notation with a full stop whatever the locale; -0 is written as 0.
QString fixedText(double value, int decimals)
{
    // Negative zero compares equal to zero, so this replaces it by positive zero; otherwise the
    // text would read "-0.00".
    if (value == 0.0)
        value = 0.0;
    // QString::number uses the C locale, so a decimal comma cannot get into the exported source.
    return QString::number(value, 'f', decimals);
}

// Writes the lines of the text in one dialect.
struct Writer {
    // The writer keeps references to the dialect and to the caller's string and owns neither, so
    // both must outlive it. Every method appends at the end, which makes the order of calls the
    // order of the text.
    const Dialect& dialect;
    // Picks the enumeration qualifiers and must belong to the same dialect as the reference above.
    int dialectIndex;
    QString& text;

    // A template ending in "=" is followed by the value, ";" and a line
    // break; otherwise %1 is the value.
    void assign(const QString& prefix, const char* tmpl, const QString& value)
    {
        // "core.bContrast=" with true gives "param.core.bContrast=true;" in C, and
        // "core.fDCF=%1f;" with 0.35 gives "param.core.fDCF=0.35f;". The prefix is appended
        // separately and takes no part in the replacement.
        const QLatin1String t(tmpl);
        text += prefix;
        if (t.endsWith(QLatin1Char('=')))
            text += QString(t) + value + QLatin1String(";\n");
        else
            text += QString(t).arg(value);
    }

    void look(const QString& owner, const char* pathStart, const Look& look, const P& p)
    {
        // The main correction passes "v3." and a layer passes ".", since the prefix of a layer
        // ends without a full stop: "param." with "v3.lutOutput", but "param.layer[0]" with
        // ".lutInputSky".
        const QString path = QString(QLatin1String(pathStart)) + QLatin1String(look.name);
        const bool on = p.*look.on;
        // A look that is off still gets both lines, with the zero GUID and strength 0, so the
        // receiving code has every member assigned and no leftover GUID from the record shows.
        const QString guid = QString::fromStdString(on ? stringFromGuid(p.*look.guid) : stringFromGuid(zeroGuid()));
        // The three-argument form replaces all markers in one pass, so a percent sign inside an
        // argument is not taken for a marker.
        text += QString(QLatin1String(dialect.guidLine)).arg(owner, path, guid);
        text += owner + path + QStringLiteral(".strength=%1;\n").arg(on ? p.*look.strength : 0);
    }

    void selectiveColor(const QString& prefix, const P& p)
    {
        // Gives 8 times 7, that is 56 lines, with ranges 0 to 7. They are written whether
        // bSelectiveColor is set or not.
        for (int range = 0; range < 8; ++range) {
            const VXMP_SELECTIVECOLOR& c = p.selectiveColor[range];
            // Copied into an array so that the values can be matched by index with
            // kSelectiveColorLines; a change of order in one must be made in the other.
            const int32_t values[7] = { c.r, c.a, c.m, c.p, c.H, c.S, c.L };
            for (int k = 0; k < 7; ++k)
                text += prefix
                    + QString(QLatin1String(kSelectiveColorLines[k])).arg(QString::number(range), QString::number(values[k]));
        }
    }

    // The rows with prefix before each assignment; looks reached through
    // prefix and lookPath.
    void write(const Rows& rows, const QString& prefix, const char* lookPath, const P& p)
    {
        // Each row adds its text at once, so the tables fix the layout. Looks are the one kind
        // that needs lookPath, and selective colours and looks write several lines for a single
        // row.
        for (const Row* row = rows.begin; row != rows.end; ++row) {
            switch (row->kind) {
            case Kind::Flag:
                assign(prefix, row->text, flagText(row->flag(p)));
                break;
            case Kind::Integer:
                assign(prefix, row->text, QString::number(row->integer(p)));
                break;
            case Kind::Fixed: {
                const std::optional<double> value = row->fixed(p);
                // The off text has one decimal and skips fixedText; templates ending in "%1f;"
                // turn it into "0.0f;".
                assign(prefix, row->text, value ? fixedText(*value, 2) : QStringLiteral("0.0"));
                break;
            }
            case Kind::Enum: {
                const char* name = enumerationName(*row->enumeration, row->integer(p));
                // The enumerations used in the row tables all have a fallback name, so the null
                // case does not arise for them; the test covers one without it.
                if (name)
                    assign(prefix, row->text,
                        QString(QLatin1String(row->enumeration->qualifier[dialectIndex])) + QLatin1String(name));
                break;
            }
            case Kind::Look:
                look(prefix, lookPath, kLooks[row->look], p);
                break;
            case Kind::SelectiveColor:
                selectiveColor(prefix, p);
                break;
            case Kind::Blank:
                // No prefix here, as the line must be empty.
                text += QLatin1Char('\n');
                break;
            }
        }
    }

    void layer(int layer, const P& p)
    {
        // bGroupFinishing decides the remark and, in mask(), the type line. The values are written
        // in both cases.
        text += QStringLiteral("\n//This layer is %1\n\n")
                    .arg(p.bGroupFinishing ? QStringLiteral("ENABLED")
                                           : QStringLiteral("DISABLED.  Ignore this set of params if you wish"));
        // Layers are counted from 1 in the stack and from 0 in the exported text, so layer 3 is
        // "layer[2]" in C.
        const QString prefix = QLatin1String(dialect.memberPrefix) + QString(QLatin1String(dialect.layer)).arg(layer - 1);
        write(rows(kLayerFinishingRows), prefix, ".", p);
        // Layer 3 has no look lines. For layers 1 and 2 the looks follow the finishing values
        // under the same prefix.
        if (layer != 3)
            write(rows(kLayerLookRows), prefix, ".", p);
    }

    // Mask type MASK_NONE on a disabled layer (103 clear); an unknown type
    // on an enabled layer writes no type line.
    void mask(int layer, const VXMMask& m, const P& p)
    {
        const QString prefix = QLatin1String(dialect.memberPrefix) + QString(QLatin1String(dialect.mask)).arg(layer - 1);
        // An enabled radial mask (type 2) gives "VXMCORE_MASK_TYPE.VXMCORE_MASK_RADIAL" in C# and
        // "MASK_RADIAL" in C. On a disabled layer the stored type is not looked at.
        const char* name = p.bGroupFinishing ? enumerationName(kMaskType, int64_t(m.type)) : kMaskType.names[0];
        if (name)
            text += prefix
                + QStringLiteral(".type=%1%2;\n").arg(QLatin1String(kMaskType.qualifier[dialectIndex]), QLatin1String(name));
        // Written for disabled layers too. Eight decimals are used here instead of the two of the
        // other float lines, so small differences in the geometry survive.
        for (const MaskGeometry& g : kMaskGeometry)
            text += prefix + QString(QLatin1String(g.text)).arg(fixedText(m.*g.value, 8));
        text += prefix + QStringLiteral(".invert=%1;\n").arg(flagText(m.invert));
    }
};

} // namespace

bool getAPIParams(VXMParams* out, const VXMParams* in)
{
    // Stops a debug build. In a release build the test below takes over: a null pointer returns
    // true and leaves out untouched.
    Q_ASSERT(out && in);
    if (!out || !in)
        return true;
    *out = *in;

    // Starts from the full copy made above, so members that no switch governs pass through
    // unchanged.
    for (const Group& g : kGroups) {
        // Switches are read from in and results written to out, so clearing one group does not
        // influence the test of another.
        if (in->*g.on)
            continue;
        for (const GroupMember& m : g.members) {
            if (m.flag)
                out->*m.flag = false;
            else if (m.value)
                out->*m.value = 0;
        }
    }
    // Only mode 1 removes red eyes; with the Eyes group clear it is 0 already.
    if (in->bGroupEyes)
        out->redeye = in->redeye == 1 ? 1 : 0;

    // Works per value: with bFinishTint clear, iFinishTint becomes 0 while iFinishTemp keeps its
    // value. This is why the layer rows can print the values without a test.
    for (const Finishing& f : kFinishing)
        if (!(in->*f.on))
            out->*f.value = 0;

    // Both dynamic values hang on this one switch.
    if (!in->bDynamic) {
        out->iDynamic = 0;
        out->iDynamicWB = 0;
    }
    // True means that the record does not use the dynamic correction; the export adds its version
    // note when this is false.
    return !in->bDynamic;
}

QString getAPIStringV10(const QVXMParams* stack, bool csharp)
{
    // Records 0 to 3 and masks 1 to 3 are read below without further tests, so a count of 3 or a
    // null array must end here. The caller gets a null string.
    if (!stack || stack->count() < 4 || !stack->params || !stack->masks) {
        qCWarning(lcParamExport) << "SDK export of a stack without four layers and masks; none written";
        return QString();
    }

    const int index = csharp ? CSharp : C;
    QString text;
    // Holds a reference to text, so what is added directly below and what the writer adds go into
    // the same string in turn.
    Writer w { kDialects[index], index, text };

    // One record is enough for all four passes, because getAPIParams overwrites it completely
    // before it changes anything.
    VXMParams working;
    // Prepared before the header, since the note has to stand above it. The result for record 0
    // alone decides on the note; for the layers it is ignored.
    if (!getAPIParams(&working, &stack->params[0]))
        text += QLatin1String("//NOTE: exported parameters contains parameters not available in VXM SDK prior to v10\n\n");
    text += QLatin1String(w.dialect.header);
    text += QLatin1String(w.dialect.underline);

    const QString memberPrefix = QLatin1String(w.dialect.memberPrefix);
    for (const Section& s : kMainSections) {
        text += QLatin1String(s.opening);
        // Uses the prepared record 0. The path "v3." matters just for the look rows of the
        // additions section.
        w.write(s.rows, memberPrefix, "v3.", working);
    }

    // Record and mask with the same index belong together. Mask 0 would belong to the main
    // correction and is not exported.
    for (int layer = 1; layer <= 3; ++layer) {
        getAPIParams(&working, &stack->params[layer]);
        // Layer and mask lines share the prepared copy, so both see the same bGroupFinishing and
        // the remark agrees with the mask type.
        w.layer(layer, working);
        w.mask(layer, stack->masks[layer], working);
    }

    // The closing line is made of 13 characters U+2227, which are outside Latin-1 and so are given
    // by code; the returned text is therefore not plain ASCII.
    text += QLatin1String("\n//") + QString(13, QChar(0x2227)) + QLatin1Char('\n');
    text += QLatin1String("//END OF PARAMS\n");
    return text;
}
