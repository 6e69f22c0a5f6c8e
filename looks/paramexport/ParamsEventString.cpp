/*
 * Builds the text by walking a constant table with one row per field. A row holds pointers to
 * members of the parameter record, and its kind tells fieldText which of them to read and how to
 * format the result. The small builder functions fill the rows and leave the pointers a kind does
 * not use null. getEventStringForParams writes the preset field itself, then runs the rows in
 * order against layer 0 of the stack and puts a bar after each result.
 */
#include "ParamsEventString.h"

#include "ParamExportLog.h"
#include "ParamHelpers.h"
#include "Preset.h"

namespace {

using P = VXMParams;

// A new kind needs a case in fieldText and a builder that sets exactly the pointers this case
// dereferences.
enum class Kind {
    Bucket, // switch, value and group switch, value / divisor
    NoiseBucket, // a bucket of the noise sensitivity plus 1 (-1 means unset)
    RedEye, // "100" for a red-eye mode of 1 or more with the group on
    Number, // the value as it is
    ModePlusOne, // the value plus 1 with its switch on, else 0
    Guid, // the look with its switch and group on, else "off"
    CallerFlag, // the caller's flag
    FinishingTools, // the stack's finishing tools switch
    GradFilters, // the stack's graduated-filter switch
};

// One field of the text. Members are named in the record's declared order
// by their position (counting from 1) in the comments of the table.
struct Field {
    // Serves only the compile-time check of the order; it is not written into the text.
    int number;
    Kind kind;
    bool P::*on;
    // A bucket row sets either intValue or floatValue and leaves the other null; fieldText tests
    // intValue to tell which one to read.
    int32_t P::*intValue;
    float P::*floatValue;
    VXM_GUID P::*guidValue;
    bool P::*group;
    // Brings strengths with different scales to one range: an iStrength of 75 over 150 and an
    // fTintScale of 0.75 over 1.5 are both 0.5. Rows that are not buckets carry 0 and never use
    // it.
    float divisor;
};

// The type of the value pointer selects between this overload and the float one, so the rows of
// the table look the same for both.
constexpr Field bucket(int n, bool P::*on, int32_t P::*value, bool P::*group, float divisor)
{
    return { n, Kind::Bucket, on, value, nullptr, nullptr, group, divisor };
}
constexpr Field bucket(int n, bool P::*on, float P::*value, bool P::*group, float divisor)
{
    return { n, Kind::Bucket, on, nullptr, value, nullptr, group, divisor };
}
// With the divisor of 6 in the table, a sensitivity of 5 becomes 6 and so 6 / 6 = 1.
constexpr Field noiseBucket(int n, bool P::*on, int32_t P::*value, bool P::*group, float divisor)
{
    return { n, Kind::NoiseBucket, on, value, nullptr, nullptr, group, divisor };
}
constexpr Field redEye(int n, int32_t P::*value, bool P::*group)
{
    return { n, Kind::RedEye, nullptr, value, nullptr, nullptr, group, 0.0f };
}
// Has neither switch nor group, so the mode is written even while its feature is off: field 14
// shows contrastMode whatever contrastOn says.
constexpr Field number(int n, int32_t P::*value)
{
    return { n, Kind::Number, nullptr, value, nullptr, nullptr, nullptr, 0.0f };
}
// Adding 1 keeps a mode of 0 apart from "off": with the switch on, 0 gives "1" and 2 gives "3",
// while a clear switch gives "0". No group is consulted.
constexpr Field modePlusOne(int n, bool P::*on, int32_t P::*value)
{
    return { n, Kind::ModePlusOne, on, value, nullptr, nullptr, nullptr, 0.0f };
}
constexpr Field guid(int n, bool P::*on, VXM_GUID P::*value, bool P::*group)
{
    return { n, Kind::Guid, on, nullptr, nullptr, value, group, 0.0f };
}
constexpr Field fact(int n, Kind kind)
{
    return { n, kind, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f };
}

// field, kind, switch, value, group, divisor
constexpr Field kFields[] = {
    bucket(1, &P::exposureOn, &P::iStrength, &P::bGroupTone, 150.0f), // 7, 11, 93
    bucket(2, &P::TCCOn, &P::iTCC, &P::bGroupColor, 200.0f), // 5, 6, 94
    bucket(3, &P::tintOn, &P::fTintScale, &P::bGroupColor, 1.5f), // 2, 4, 94
    noiseBucket(4, &P::noiseRemovalOn, &P::iNoiseSensitivity, &P::bGroupDetails, 6.0f), // 22, 26, 95
    bucket(5, &P::skinToneCorrectionOn, &P::fSkinToneScale, &P::bGroupSkin, 1.0f), // 16, 18, 98
    bucket(6, &P::fbSmoothOn, &P::iFlawraSmooth, &P::bGroupSkin, 100.0f), // 33, 34, 98
    bucket(7, &P::fbBlemishOn, &P::iBlemish, &P::bGroupSkin, 100.0f), // 48, 49, 98
    bucket(8, &P::fbFaceSlimOn, &P::iFaceslim, &P::bGroupFace, 100.0f), // 38, 39, 96
    bucket(9, &P::fbTeethOn, &P::iTeeth, &P::bGroupFace, 100.0f), // 36, 37, 96
    bucket(10, &P::fbEyeEnhanceOn, &P::iEyeenh, &P::bGroupEyes, 100.0f), // 40, 41, 97
    bucket(11, &P::fbEyeCirclesOn, &P::iEyecirc, &P::bGroupEyes, 100.0f), // 44, 45, 97
    redEye(12, &P::redeye, &P::bGroupEyes), // 27, 97
    bucket(13, &P::contrastOn, &P::fContrast, &P::bGroupTone, 1.0f), // 12, 13, 93
    number(14, &P::contrastMode), // 29
    bucket(15, &P::skinDepthOn, &P::iSkinDepth, &P::bGroupTone, 200.0f), // 30, 31, 93
    number(16, &P::skinDepthBias), // 32
    bucket(17, &P::DCFOn, &P::iFidelity, &P::bGroupColor, 100.0f), // 19, 122, 94
    modePlusOne(18, &P::DCFOn, &P::DCF), // 19, 20
    bucket(19, &P::fbDeflashOn, &P::iDeflash, &P::bGroupSkin, 100.0f), // 50, 51, 98
    bucket(20, &P::lightDiffusionOn, &P::iLightDiffusion, &P::bGroupTone, 100.0f), // 21, 121, 93
    bucket(21, &P::fbEyeEnlargeOn, &P::iEyeenl, &P::bGroupEyes, 100.0f), // 42, 43, 97
    bucket(22, &P::fbCatchlightOn, &P::iCatchlight, &P::bGroupEyes, 100.0f), // 46, 47, 97
    number(23, &P::fbCatchlightMode), // 52
    number(24, &P::iDynamicRangeMode), // 64
    bucket(25, &P::sharpenOn, &P::shrp_scal_1, &P::bGroupDetails, 2.0f), // 14, 15, 95
    bucket(26, &P::fbLipSharpOn, &P::iLipSharpen, &P::bGroupFace, 100.0f), // 60, 61, 96
    bucket(27, &P::fbSkinToningOn, &P::iSkinToning, &P::bGroupMakeup, 100.0f), // 54, 55, 99
    number(28, &P::fbSkinToningMode), // 56
    number(29, &P::fbSkinToningType), // 57
    bucket(30, &P::fbBlushOn, &P::iBlush, &P::bGroupMakeup, 100.0f), // 58, 59, 99
    bucket(31, &P::bBuiltinOutLutVibrancy, &P::iBuiltinOutLutVibrancy, &P::bGroupColor, 100.0f), // 109, 110, 94
    bucket(32, &P::bBuiltinInLutSky, &P::iBuiltinInLutSky, &P::bGroupColor, 100.0f), // 111, 113, 94
    guid(33, &P::bBuiltinInLutSky, &P::guidBuiltinInlutSky, &P::bGroupColor), // 111, 112, 94
    bucket(34, &P::bBuiltinInLutFoliage, &P::iBuiltinInLutFoliageGreen, &P::bGroupColor, 100.0f), // 116, 118, 94
    bucket(35, &P::bBuiltinInLutFoliage, &P::iBuiltinInLutFoliageBrown, &P::bGroupColor, 100.0f), // 116, 120, 94
    guid(36, &P::bBuiltinInLutFoliage, &P::guidBuiltinInlutFoliageGreen, &P::bGroupColor), // 116, 117, 94
    guid(37, &P::bBuiltinInLutFoliage, &P::guidBuiltinInlutFoliageBrown, &P::bGroupColor), // 116, 119, 94
    bucket(38, &P::boutLUT, &P::iOutLUTstrength, &P::bGroupLooks, 100.0f), // 68, 69, 100
    guid(39, &P::boutLUT, &P::outLUT, &P::bGroupLooks), // 68, 67, 100
    bucket(40, &P::binLUT, &P::iInLUTstrength, &P::bGroupPreprocess, 100.0f), // 66, 70, 101
    guid(41, &P::binLUT, &P::inLUT, &P::bGroupPreprocess), // 66, 65, 101
    bucket(42, &P::bPreprocessEV, &P::iPreprocessEV, &P::bGroupPreprocess, 100.0f), // 107, 108, 101
    bucket(43, &P::bNeutralDensity, &P::iNeutralDensity, &P::bGroupPreprocess, 100.0f), // 114, 115, 101
    fact(44, Kind::CallerFlag),
    fact(45, Kind::FinishingTools),
    fact(46, Kind::GradFilters),
    bucket(47, &P::bHighlightPreservation, &P::iHighlightPreservation, &P::bGroupTone, 100.0f), // 158, 157, 93
    bucket(48, &P::bLocalContrast, &P::iLocalContrast, &P::bGroupTone, 50.0f), // 160, 159, 93
};

// Compares each row's number with its position. Swapping rows 5 and 6 fails at the fifth row,
// where 6 meets 5; the final count catches a row missing from or added at the end, which the loop
// alone would let pass.
constexpr bool numberedInOrder()
{
    int n = 0;
    for (const Field& f : kFields)
        if (f.number != ++n)
            return false;
    return n == 48;
}
// Fields carry no name in the text, so their position is all a reader has to tell them apart. A
// table out of order must therefore not compile.
static_assert(numberedInOrder(), "the 48 fields, in order");

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

// Dereferences the row's member pointers without testing them, apart from the choice between int
// and float, and so relies on rows made by the builders above.
std::string fieldText(const Field& f, const P& p, const Preset& preset, bool flag)
{
    switch (f.kind) {
    case Kind::Bucket: {
        const float value = f.intValue ? float(p.*f.intValue) : p.*f.floatValue;
        return getBucketFromValue(value, p.*f.on && p.*f.group, f.divisor);
    }
    case Kind::NoiseBucket:
        // -1 (unset) becomes 0, which is "off". Widened so that no value
        // overflows.
        return getBucketFromValue(float(int64_t(p.*f.intValue) + 1), p.*f.on && p.*f.group, f.divisor);
    case Kind::RedEye:
        return p.*f.intValue >= 1 && p.*f.group ? "100" : "off";
    case Kind::Number:
        return std::to_string(p.*f.intValue);
    case Kind::ModePlusOne:
        // The sum is 64 bits wide, so the largest int32_t, 2147483647, gives "2147483648" instead
        // of overflowing. The zero is cast to give both branches one type.
        return std::to_string(p.*f.on ? int64_t(p.*f.intValue) + 1 : int64_t(0));
    case Kind::Guid:
        return p.*f.on && p.*f.group ? stringFromGuid(p.*f.guidValue) : "off";
    case Kind::CallerFlag:
        return onOff(flag);
    case Kind::FinishingTools:
        // This switch and the next belong to the stack as a whole, so they come from the preset
        // and not from the layer in p.
        return onOff(preset.paramsStack()->finishingToolsEnabled());
    case Kind::GradFilters:
        return onOff(preset.paramsStack()->gradFiltersEnabled());
    }
    // Each enumerator returns above, so this is reached only by a value outside the enumeration.
    // Leaving out a default label lets a compiler warn when a new kind has no case.
    return std::string();
}

} // namespace

std::string getEventStringForParams(const QSharedPointer<Preset>& preset, bool flag)
{
    Q_ASSERT_X(preset, "getEventStringForParams", "null preset");
    if (!preset) {
        qCWarning(lcParamExport) << "Analytics text of a null preset asked for; none written";
        return std::string();
    }

    std::string text = "file|";
    // A stored preset with uid 0 is written as "1", because "0" already means not stored; uid 7
    // gives "7".
    if (preset->isPersistent())
        text += preset->uid() == 0 ? std::string("1") : std::to_string(preset->uid());
    else
        text += '0';
    text += '|';

    const P& p = *preset->params(0);
    for (const Field& f : kFields) {
        text += fieldText(f, p, *preset, flag);
        // The bar follows the last field too, so a complete text holds 50 bars: one after "file",
        // one after the preset field and 48 here.
        text += '|';
    }
    return text;
}
