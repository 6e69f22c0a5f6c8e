// The "correction" element of a preset: layer 0 of its stack.

#include "Preset.h"

#include "ParamHelpers.h"
#include "PresetXmlValues.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstring>

using namespace PresetXml;

namespace {

// How a parameter element's text holds its value.
enum class Enc {
    Bool, // "true" / "false"
    Int, // signed decimal
    UInt, // colour, unsigned decimal
    Float, // six significant digits
    Hundredths, // fraction in whole hundredths
    Enum, // one-based index
    Guid, // 32 hexadecimal digits
    StackFlag, // the stack's graduated-filter flag
};

// Joins an element name to the VXMParams member that holds its value. The constructors set the one
// member pointer that fits enc: b for Bool, i for Int and Enum, u for UInt, f for Float and
// Hundredths, g for Guid. A StackFlag row leaves all five null, because its value is kept by the
// QVXMParams stack. valueText and storeValue follow the pointer without testing it, so enc and
// pointer must agree.
struct Row {
    const char* name;
    Enc enc;
    // A pointer to member names a field and not an address, so one constant table serves any
    // VXMParams object.
    bool VXMParams::*b = nullptr;
    int32_t VXMParams::*i = nullptr;
    uint32_t VXMParams::*u = nullptr;
    float VXMParams::*f = nullptr;
    VXM_GUID VXMParams::*g = nullptr;
    // Read by readCorrection to learn whether a preset stores group switches at all. It has no
    // effect on how the value is written or read.
    bool group = false; // one of the twelve group elements

    // The type of the member selects the constructor and with it the encoding, so a plain table
    // row needs only a name and a member.
    Row(const char* n, bool VXMParams::*m, bool isGroup = false)
        : name(n), enc(Enc::Bool), b(m), group(isGroup) { }
    // e may be Int or Enum, which both go through i. Any other encoding here would make valueText
    // follow a null member pointer.
    Row(const char* n, int32_t VXMParams::*m, Enc e = Enc::Int)
        : name(n), enc(e), i(m) { }
    Row(const char* n, uint32_t VXMParams::*m)
        : name(n), enc(Enc::UInt), u(m) { }
    // e may be Float or Hundredths, which both go through f. The rows tintScale and contrast ask
    // for Hundredths.
    Row(const char* n, float VXMParams::*m, Enc e = Enc::Float)
        : name(n), enc(e), f(m) { }
    Row(const char* n, VXM_GUID VXMParams::*m)
        : name(n), enc(Enc::Guid), g(m) { }
    // For bGroupGradfilter, the one row without a VXMParams member. It still counts as a group
    // element. Being explicit, it has to be spelled out as Row(...) in the table.
    explicit Row(const char* n)
        : name(n), enc(Enc::StackFlag), group(true) { }
};

// Short names that keep the table to one line per element. Without E an int32_t member is written
// as a plain decimal, and without P a float is written as a fraction.
const Enc P = Enc::Hundredths;
const Enc E = Enc::Enum;
const bool kGroup = true;

// The parameter elements in written order.
const Row kRows[] = {
    // Core tone, colour and noise.
    { "tintOn", &VXMParams::tintOn },
    { "tintScale", &VXMParams::fTintScale, P },
    { "TCCOn", &VXMParams::TCCOn },
    { "TCC", &VXMParams::iTCC },
    { "exposureOn", &VXMParams::exposureOn },
    { "ASSOn", &VXMParams::ASSOn },
    { "aggressive", &VXMParams::aggressive },
    { "governor", &VXMParams::governor },
    { "MinStrength", &VXMParams::MinStrength },
    { "contrastOn", &VXMParams::contrastOn },
    { "strength", &VXMParams::iStrength },
    { "contrast", &VXMParams::fContrast, P },
    { "sharpenOn", &VXMParams::sharpenOn },
    { "shrp_scal_1", &VXMParams::shrp_scal_1 },
    { "skinToneCorrectionOn", &VXMParams::skinToneCorrectionOn },
    { "skinToneScale", &VXMParams::fSkinToneScale },
    { "DCFOn", &VXMParams::DCFOn },
    { "DCF", &VXMParams::DCF },
    { "noiseRemovalOn", &VXMParams::noiseRemovalOn },
    { "presetNumber", &VXMParams::presetNumber },
    { "noiseStrength", &VXMParams::noiseStrength },
    { "noiseDetail", &VXMParams::noiseDetail },
    { "tintMethod", &VXMParams::tintMethod },
    { "contrastMode", &VXMParams::contrastMode },
    { "skinDepthOn", &VXMParams::skinDepthOn },
    { "skinDepth", &VXMParams::iSkinDepth },
    { "skinDepthBias", &VXMParams::skinDepthBias },
    // Face beautification.
    { "fbSmoothOn", &VXMParams::fbSmoothOn },
    { "fbSmooth", &VXMParams::iFlawraSmooth },
    { "fbSmoothMode", &VXMParams::fbSmoothMode, E },
    { "fbEyeEnlargeOn", &VXMParams::fbEyeEnlargeOn },
    { "fbEyeEnlarge", &VXMParams::iEyeenl },
    { "fbEyeEnhanceOn", &VXMParams::fbEyeEnhanceOn },
    { "fbEyeEnhance", &VXMParams::iEyeenh },
    { "fbTeethOn", &VXMParams::fbTeethOn },
    { "fbTeeth", &VXMParams::iTeeth },
    { "bComplexionAdjustment", &VXMParams::bComplexionAdjustment },
    { "pcOpacity", &VXMParams::pcOpacity },
    { "fbEyeCirclesOn", &VXMParams::fbEyeCirclesOn },
    { "fbEyeCircles", &VXMParams::iEyecirc },
    { "fbCatchlightOn", &VXMParams::fbCatchlightOn },
    { "fbCatchlight", &VXMParams::iCatchlight },
    { "fbFaceSlimOn", &VXMParams::fbFaceSlimOn },
    { "fbFaceSlim", &VXMParams::iFaceslim },
    { "fbBlemishOn", &VXMParams::fbBlemishOn },
    { "fbBlemish", &VXMParams::iBlemish },
    { "fbDeflashOn", &VXMParams::fbDeflashOn },
    { "fbDeflash", &VXMParams::iDeflash },
    { "fbCatchlightMode", &VXMParams::fbCatchlightMode },
    { "iDynamicRangeMode", &VXMParams::iDynamicRangeMode },
    { "fbEyeCircles", &VXMParams::iEyecirc }, // written twice, as files always had it
    { "fbSkinToningOn", &VXMParams::fbSkinToningOn },
    { "fbSkinToning", &VXMParams::iSkinToning },
    { "fbSkinToningMode", &VXMParams::fbSkinToningMode, E },
    { "fbSkinToningType", &VXMParams::fbSkinToningType, E },
    { "fbSmoothType", &VXMParams::fbSmoothType, E },
    { "fbLipSharpOn", &VXMParams::fbLipSharpOn },
    { "fbLipSharp", &VXMParams::iLipSharpen },
    { "fbLipSharpType", &VXMParams::fbLipSharpType, E },
    { "fbBlushOn", &VXMParams::fbBlushOn },
    { "fbBlush", &VXMParams::iBlush },
    // Tone, looks and finishing.
    { "lightDiffusionOn", &VXMParams::lightDiffusionOn },
    { "colorSkinToning", &VXMParams::colorSkinToning },
    { "colorBlush", &VXMParams::colorBlush },
    { "iBlackEnhance", &VXMParams::iBlackEnhance },
    { "iHighlightPreservation", &VXMParams::iHighlightPreservation },
    { "bHighlightPreservation", &VXMParams::bHighlightPreservation },
    { "inLUT", &VXMParams::inLUT },
    { "binLUT", &VXMParams::binLUT },
    { "outLUT", &VXMParams::outLUT },
    { "boutLUT", &VXMParams::boutLUT },
    { "iOutLUTstrength", &VXMParams::iOutLUTstrength },
    { "iInLUTstrength", &VXMParams::iInLUTstrength },
    { "bFAE", &VXMParams::bFAE },
    { "bPreprocessEV", &VXMParams::bPreprocessEV },
    { "iPreprocessEV", &VXMParams::iPreprocessEV },
    { "bNeutralDensity", &VXMParams::bNeutralDensity },
    { "iNeutralDensity", &VXMParams::iNeutralDensity },
    { "bBuiltinOutLutVibrancy", &VXMParams::bBuiltinOutLutVibrancy },
    { "iBuiltinOutLutVibrancy", &VXMParams::iBuiltinOutLutVibrancy },
    { "bBuiltinInLutSky", &VXMParams::bBuiltinInLutSky },
    { "guidBuiltinInlutSky", &VXMParams::guidBuiltinInlutSky },
    { "iBuiltinInLutSky", &VXMParams::iBuiltinInLutSky },
    { "bBuiltinInLutFoliage", &VXMParams::bBuiltinInLutFoliage },
    { "guidBuiltinInlutFoliageGreen", &VXMParams::guidBuiltinInlutFoliageGreen },
    { "iBuiltinInLutFoliageGreen", &VXMParams::iBuiltinInLutFoliageGreen },
    { "guidBuiltinInlutFoliageBrown", &VXMParams::guidBuiltinInlutFoliageBrown },
    { "iBuiltinInLutFoliageBrown", &VXMParams::iBuiltinInLutFoliageBrown },
    { "iLightDiffusion", &VXMParams::iLightDiffusion },
    { "iFidelity", &VXMParams::iFidelity },
    { "iDeltaR", &VXMParams::iDeltaR },
    { "iDeltaG", &VXMParams::iDeltaG },
    { "iDeltaB", &VXMParams::iDeltaB },
    { "iFinishPositiveContrast", &VXMParams::iFinishPositiveContrast },
    { "bFinishPositiveContrast", &VXMParams::bFinishPositiveContrast },
    { "iLocalContrast", &VXMParams::iLocalContrast },
    { "bLocalContrast", &VXMParams::bLocalContrast },
    { "iDynamic", &VXMParams::iDynamic },
    { "bDynamic", &VXMParams::bDynamic },
    { "iDynamicWB", &VXMParams::iDynamicWB },
    { "iDarkSkin", &VXMParams::iDarkSkin },
    { "bDarkSkin", &VXMParams::bDarkSkin },
    { "iOutLUTcontrast", &VXMParams::iOutLUTcontrast },
    { "iOutLUTsaturation", &VXMParams::iOutLUTsaturation },
    { "fSharpenRadius", &VXMParams::fSharpenRadius },
    { "iSharpenThreshold", &VXMParams::iSharpenThreshold },
    { "iToneWhitePoint", &VXMParams::iToneWhitePoint },
    { "iToneBlackPoint", &VXMParams::iToneBlackPoint },
    { "bToneWhitePoint", &VXMParams::bToneWhitePoint },
    { "bToneBlackPoint", &VXMParams::bToneBlackPoint },
    // Image repair and background mask.
    { "dp2_bEnable", &VXMParams::dp2_bEnable },
    { "dp2_bAuto", &VXMParams::dp2_bAuto },
    { "dp2_iDensity", &VXMParams::dp2_iDensity },
    { "dp2_iDeltaR", &VXMParams::dp2_iDeltaR },
    { "dp2_iDeltaG", &VXMParams::dp2_iDeltaG },
    { "dp2_iDeltaB", &VXMParams::dp2_iDeltaB },
    { "dp2_iContrast", &VXMParams::dp2_iContrast },
    { "dp2_iSaturation", &VXMParams::dp2_iSaturation },
    { "dp2_mode", &VXMParams::dp2_mode },
    { "dp2_fGamma", &VXMParams::dp2_fGamma },
    { "bgm_iBG", &VXMParams::bgm_iBG },
    { "bgm_iFG", &VXMParams::bgm_iFG },
    { "bgm_iTolerance", &VXMParams::bgm_iTolerance },
    { "bgm_iExposure", &VXMParams::bgm_iExposure },
    // Group switches and skin tone.
    { "bGroupTone", &VXMParams::bGroupTone, kGroup },
    { "bGroupColor", &VXMParams::bGroupColor, kGroup },
    { "bGroupDetails", &VXMParams::bGroupDetails, kGroup },
    { "bGroupFace", &VXMParams::bGroupFace, kGroup },
    { "bGroupEyes", &VXMParams::bGroupEyes, kGroup },
    { "bGroupSkin", &VXMParams::bGroupSkin, kGroup },
    { "bGroupMakeup", &VXMParams::bGroupMakeup, kGroup },
    { "bGroupLooks", &VXMParams::bGroupLooks, kGroup },
    { "bGroupPreprocess", &VXMParams::bGroupPreprocess, kGroup },
    Row("bGroupGradfilter"),
    { "bGroupQuickCorrect", &VXMParams::bGroupQuickCorrect, kGroup },
    { "bGroupSkintone", &VXMParams::bGroupSkintone, kGroup },
    { "bSkintone", &VXMParams::bSkintone },
    { "iSkintoneType", &VXMParams::iSkintoneType },
    { "iSkintoneStrengthLut", &VXMParams::iSkintoneStrengthLut },
    { "iSkintoneStrengthExposure", &VXMParams::iSkintoneStrengthExposure },
    { "iSkintoneAutoStrength", &VXMParams::iSkintoneAutoStrength },
    { "bSkintoneAuto", &VXMParams::bSkintoneAuto },
};
// Stops the build when a row is lost or added by accident. The count includes both fbEyeCircles
// rows and has to be changed together with the table.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 142, "the correction element has 142 parameter elements");

// Turns the member a row points to into the element's text. The stack is passed beside p because
// the graduated-filter flag is not a VXMParams member. writeCorrectionVersion2 uses this function
// for its Plain rows too, so changing an encoding here changes both written formats.
QString valueText(const Row& row, const VXMParams& p, const QVXMParams& stack)
{
    switch (row.enc) {
    case Enc::Bool:
        return boolText(p.*row.b);
    case Enc::Int:
        return intText(p.*row.i);
    case Enc::UInt:
        return uintText(p.*row.u);
    case Enc::Float:
        return floatText(p.*row.f);
    case Enc::Hundredths:
        return hundredthsText(p.*row.f);
    case Enc::Enum:
        return enumText(p.*row.i);
    case Enc::Guid:
        return guidText(p.*row.g);
    case Enc::StackFlag:
        return boolText(stack.gradFiltersEnabled());
    }
    // Each encoding returns above, so this is reached only by a value outside the enumeration.
    return QString();
}

// The inverse of valueText. Each case must use the same encoding and the same member as its
// counterpart there, or a preset would not read back as it was written. The conversion's result is
// stored directly; the fallback for an unreadable smoothing level is in readCorrection, which
// still has the text.
void storeValue(const Row& row, const QString& text, VXMParams& p, QVXMParams& stack)
{
    switch (row.enc) {
    case Enc::Bool:
        p.*row.b = toBool(text);
        break;
    case Enc::Int:
        p.*row.i = toInt(text);
        break;
    case Enc::UInt:
        p.*row.u = toUInt(text);
        break;
    case Enc::Float:
        p.*row.f = toFloat(text);
        break;
    case Enc::Hundredths:
        p.*row.f = fromHundredths(text);
        break;
    case Enc::Enum:
        p.*row.i = toEnum(text);
        break;
    case Enc::Guid:
        p.*row.g = toGuid(text);
        break;
    case Enc::StackFlag:
        stack.setGradFiltersEnabled(toBool(text));
        break;
    }
}

// Matches the whole name, case included. Null means the table lacks the name, and readCorrection
// then tries it as an older name or as selective colour. For fbEyeCircles, which is listed twice,
// the first row is returned; this makes no difference, as both rows point to the same member.
const Row* findRow(const QStringRef& name)
{
    for (const Row& row : kRows)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

// For names fixed in the code, not for names from a file. The name must be non-null and present in
// kRows: the end of the function is marked unreachable, so a miss is undefined behaviour and not a
// null result. When a row of kRows is renamed, the member column of kVersion2Rows and the names
// passed in readCorrection must follow.
const Row& rowNamed(const char* name)
{
    for (const Row& row : kRows)
        if (std::strcmp(row.name, name) == 0)
            return row;
    Q_UNREACHABLE();
}

// Version-2 forms of a value.
enum class Old {
    Plain, // as the row's own encoding
    WithGroup, // switch and group switch both set
    LimitedHundredths, // at most 1.0, in hundredths
    HundredthsAsFloat, // integer percent as a fraction
};

// One element of the older format. The form decides which of the last three fields are used: Plain
// and LimitedHundredths need member, WithGroup needs member and group, and HundredthsAsFloat needs
// percent alone. Fields a form does not use are nullptr in the table, so a row whose form is
// changed needs its fields changed as well.
struct OldRow {
    // The name as written to the file. It need not exist in kRows: DCFLevel, for example, does
    // not.
    const char* name;
    Old form;
    const char* member; // the current row whose member is written
    // The switch of the group the control belongs to, such as bGroupEyes for fbEyeEnlargeOn.
    bool VXMParams::*group;
    int32_t VXMParams::*percent;
};

// The 66 elements of the version-2 correction element, in written order.
const OldRow kVersion2Rows[] = {
    { "tintOn", Old::WithGroup, "tintOn", &VXMParams::bGroupColor, nullptr },
    { "tintScale", Old::LimitedHundredths, "tintScale", nullptr, nullptr },
    { "TCCOn", Old::WithGroup, "TCCOn", &VXMParams::bGroupColor, nullptr },
    { "TCC", Old::Plain, "TCC", nullptr, nullptr },
    { "exposureOn", Old::WithGroup, "exposureOn", &VXMParams::bGroupTone, nullptr },
    { "ASSOn", Old::Plain, "ASSOn", nullptr, nullptr },
    { "aggressive", Old::Plain, "aggressive", nullptr, nullptr },
    { "governor", Old::Plain, "governor", nullptr, nullptr },
    { "contrastOn", Old::WithGroup, "contrastOn", &VXMParams::bGroupTone, nullptr },
    { "strength", Old::Plain, "strength", nullptr, nullptr },
    { "contrast", Old::Plain, "contrast", nullptr, nullptr },
    { "sharpenOn", Old::WithGroup, "sharpenOn", &VXMParams::bGroupDetails, nullptr },
    { "shrp_scal_1", Old::Plain, "shrp_scal_1", nullptr, nullptr },
    { "skinToneCorrectionOn", Old::WithGroup, "skinToneCorrectionOn", &VXMParams::bGroupSkin, nullptr },
    { "skinToneScale", Old::Plain, "skinToneScale", nullptr, nullptr },
    { "DCFOn", Old::WithGroup, "DCFOn", &VXMParams::bGroupColor, nullptr },
    { "DCF", Old::Plain, "DCF", nullptr, nullptr },
    { "DCFLevel", Old::HundredthsAsFloat, nullptr, nullptr, &VXMParams::iFidelity },
    { "noiseRemovalOn", Old::WithGroup, "noiseRemovalOn", &VXMParams::bGroupDetails, nullptr },
    { "presetNumber", Old::Plain, "presetNumber", nullptr, nullptr },
    { "noiseStrength", Old::Plain, "noiseStrength", nullptr, nullptr },
    { "noiseDetail", Old::Plain, "noiseDetail", nullptr, nullptr },
    { "tintMethod", Old::Plain, "tintMethod", nullptr, nullptr },
    { "contrastMode", Old::Plain, "contrastMode", nullptr, nullptr },
    { "skinDepthOn", Old::WithGroup, "skinDepthOn", &VXMParams::bGroupTone, nullptr },
    { "skinDepth", Old::Plain, "skinDepth", nullptr, nullptr },
    { "skinDepthBias", Old::Plain, "skinDepthBias", nullptr, nullptr },
    { "fbSmoothOn", Old::WithGroup, "fbSmoothOn", &VXMParams::bGroupSkin, nullptr },
    { "fbSmooth", Old::Plain, "fbSmooth", nullptr, nullptr },
    { "fbSmoothMode", Old::Plain, "fbSmoothMode", nullptr, nullptr },
    { "fbEyeEnlargeOn", Old::WithGroup, "fbEyeEnlargeOn", &VXMParams::bGroupEyes, nullptr },
    { "fbEyeEnlarge", Old::Plain, "fbEyeEnlarge", nullptr, nullptr },
    { "fbEyeEnhanceOn", Old::WithGroup, "fbEyeEnhanceOn", &VXMParams::bGroupEyes, nullptr },
    { "fbEyeEnhance", Old::Plain, "fbEyeEnhance", nullptr, nullptr },
    { "fbTeethOn", Old::WithGroup, "fbTeethOn", &VXMParams::bGroupFace, nullptr },
    { "fbTeeth", Old::Plain, "fbTeeth", nullptr, nullptr },
    { "bComplexionAdjustment", Old::Plain, "bComplexionAdjustment", nullptr, nullptr },
    { "pcOpacity", Old::Plain, "pcOpacity", nullptr, nullptr },
    { "fbEyeCirclesOn", Old::WithGroup, "fbEyeCirclesOn", &VXMParams::bGroupEyes, nullptr },
    { "fbEyeCircles", Old::Plain, "fbEyeCircles", nullptr, nullptr },
    { "fbCatchlightOn", Old::WithGroup, "fbCatchlightOn", &VXMParams::bGroupEyes, nullptr },
    { "fbCatchlight", Old::Plain, "fbCatchlight", nullptr, nullptr },
    { "fbCatchlightMode", Old::Plain, "fbCatchlightMode", nullptr, nullptr },
    { "fbFaceSlimOn", Old::WithGroup, "fbFaceSlimOn", &VXMParams::bGroupFace, nullptr },
    { "fbFaceSlim", Old::Plain, "fbFaceSlim", nullptr, nullptr },
    { "fbBlemishOn", Old::WithGroup, "fbBlemishOn", &VXMParams::bGroupSkin, nullptr },
    { "fbBlemish", Old::Plain, "fbBlemish", nullptr, nullptr },
    { "fbDeflashOn", Old::WithGroup, "fbDeflashOn", &VXMParams::bGroupSkin, nullptr },
    { "fbDeflash", Old::Plain, "fbDeflash", nullptr, nullptr },
    { "iDynamicRangeMode", Old::Plain, "iDynamicRangeMode", nullptr, nullptr },
    { "fbSkinToningOn", Old::WithGroup, "fbSkinToningOn", &VXMParams::bGroupMakeup, nullptr },
    { "fbSkinToning", Old::Plain, "fbSkinToning", nullptr, nullptr },
    { "fbSkinToningMode", Old::Plain, "fbSkinToningMode", nullptr, nullptr },
    { "fbSkinToningType", Old::Plain, "fbSkinToningType", nullptr, nullptr },
    { "fbSmoothType", Old::Plain, "fbSmoothType", nullptr, nullptr },
    { "fbLipSharpOn", Old::WithGroup, "fbLipSharpOn", &VXMParams::bGroupFace, nullptr },
    { "fbLipSharp", Old::Plain, "fbLipSharp", nullptr, nullptr },
    { "fbLipSharpType", Old::Plain, "fbLipSharpType", nullptr, nullptr },
    { "fbBlushOn", Old::WithGroup, "fbBlushOn", &VXMParams::bGroupMakeup, nullptr },
    { "fbBlush", Old::Plain, "fbBlush", nullptr, nullptr },
    { "lightDiffusionOn", Old::WithGroup, "lightDiffusionOn", &VXMParams::bGroupTone, nullptr },
    { "lightDiffusionLevel", Old::HundredthsAsFloat, nullptr, nullptr, &VXMParams::iLightDiffusion },
    { "blackEnhance", Old::Plain, "iBlackEnhance", nullptr, nullptr },
    { "iHighlightPreservation", Old::Plain, "iHighlightPreservation", nullptr, nullptr },
    { "bHighlightPreservation", Old::Plain, "bHighlightPreservation", nullptr, nullptr },
    { "FAEOn", Old::Plain, "bFAE", nullptr, nullptr },
};
// Counted apart from the 142 rows above, because version 2 has no elements for the group switches,
// the LUTs or the dp2 values, among others.
static_assert(sizeof(kVersion2Rows) / sizeof(kVersion2Rows[0]) == 66, "the version-2 element has 66 elements");

} // namespace

// Writes params[0] as one correction element. The order of kRows is the order in the file. The
// selective colour data follows inside the same element, which is where readCorrection looks for
// it.
void Preset::writeCorrection(QXmlStreamWriter& writer) const
{
    const VXMParams& p = m_params->params[0];
    writer.writeStartElement(QStringLiteral("correction"));
    for (const Row& row : kRows)
        writeText(writer, QLatin1String(row.name), valueText(row, p, *m_params));
    writeSelectiveColor(m_params, writer);
    writer.writeEndElement();
}

// Writes the same layer in the version-2 form. That form has no elements for the group switches,
// so the "On" element of a control has to carry its own switch and that of its group together.
// Selective colour is not written, and the parameters themselves stay unchanged.
void Preset::writeCorrectionVersion2(QXmlStreamWriter& writer) const
{
    const VXMParams& p = m_params->params[0];
    writer.writeStartElement(QStringLiteral("correction"));
    for (const OldRow& old : kVersion2Rows) {
        QString text;
        switch (old.form) {
        case Old::Plain:
            // The text is the same as in the current format; only the element name can differ.
            // blackEnhance, for example, takes its text from the iBlackEnhance row, and FAEOn from
            // the bFAE row.
            text = valueText(rowNamed(old.member), p, *m_params);
            break;
        case Old::WithGroup:
            // With tintOn true and bGroupColor false this writes false. Reading the element back
            // therefore cannot tell which of the two was off.
            text = boolText(p.*rowNamed(old.member).b && p.*old.group);
            break;
        case Old::LimitedHundredths:
            // Only the upper end is limited: 1.5 becomes 1.0 and is written as 100, while 0.4 is
            // kept and written as 40.
            text = hundredthsText(std::min(p.*rowNamed(old.member).f, 1.0f));
            break;
        case Old::HundredthsAsFloat:
            // An iFidelity of 45 is written as 0.45. Dividing as float keeps the fraction that an
            // integer division would drop.
            text = floatText(float(p.*old.percent) / 100.0f);
            break;
        }
        writeText(writer, QLatin1String(old.name), text);
    }
    writer.writeEndElement();
}

// Expects the reader on the correction start element and works up to the matching end element or
// an error. The elements may come in any order, and a repeated one overwrites the earlier value. A
// member whose element is missing keeps the value it had before the call, except for the switches
// derived after the loop.
void Preset::readCorrection(QXmlStreamReader& reader)
{
    VXMParams& p = m_params->params[0];
    // These flags record what the file contained. The members cannot tell this afterwards, because
    // a stored false looks the same as a missing element.
    bool sawGroup = false;
    bool sawDarkSkin = false;
    bool sawNoiseDetail = false;
    bool sawTintMethod = false;

    // Each pass has to consume the whole element it started on. readNextStartElement returns false
    // at an end tag, so an element left half read would end the loop at its own end tag and the
    // rest of the correction would be lost.
    while (reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        // A file may hold both noiseDetails and noiseDetail. If the older name comes first, its
        // value is stored and then overwritten. If it comes second, the flag is already set, row
        // stays null and the element is treated like an unknown one. The current name wins either
        // way, and the same goes for whiteBalanceType and tintMethod.
        const Row* row = findRow(name);
        // Older names, honoured until the current name has been read.
        if (!row && name == QLatin1String("noiseDetails") && !sawNoiseDetail)
            row = &rowNamed("noiseDetail");
        else if (!row && name == QLatin1String("whiteBalanceType") && !sawTintMethod)
            row = &rowNamed("tintMethod");
        else if (row) {
            // The flags are set before readText moves the reader on, because name only refers to
            // the text of the reader's current token. One of the twelve group elements is enough
            // to set sawGroup, bGroupGradfilter included.
            sawGroup |= row->group;
            sawDarkSkin |= name == QLatin1String("bDarkSkin");
            sawNoiseDetail |= name == QLatin1String("noiseDetail");
            sawTintMethod |= name == QLatin1String("tintMethod");
        }

        if (row) {
            // Kept in a variable because readText consumes the element, and the smoothing check
            // needs the text a second time.
            const QString text = readText(reader);
            storeValue(*row, text, p, *m_params);
            // A smoothing level that cannot be read means level 1.
            if (row->i == &VXMParams::iFlawraSmooth) {
                // Rows of other types have a null i, so only fbSmooth gets here. Empty text, "abc"
                // or "2.5" leaves ok false, and level 1 replaces what storeValue has just stored.
                // "0" is a readable number and leaves the stored value alone.
                bool ok = false;
                text.toInt(&ok, 10);
                if (!ok)
                    p.iFlawraSmooth = 1;
            }
            continue;
        }
        // Tried only after the table, so an element named in kRows never gets here.
        if (readSelectiveColor(m_params, reader))
            continue;
        qCDebug(lcPresetXml) << "Skipping unknown correction element" << name.toString() << "at line"
                             << reader.lineNumber();
        // Passes over the element with everything nested in it, so an unknown element costs only
        // itself and the ones after it are still read.
        reader.skipCurrentElement();
    }
    // An error ends the loop just as the end tag does. It is logged here and stays set in the
    // reader for the caller to see. The values read so far are kept, and the steps below still run
    // on them.
    if (reader.hasError())
        qCDebug(lcPresetXml) << "Correction element ends in an error:" << reader.errorString() << "at line"
                             << reader.lineNumber();

    // A file without group elements, such as one written by writeCorrectionVersion2, gets its
    // switches from groupIsOn. This has to wait until the loop is done and p holds all the values
    // the file gives. A single group element skips the whole block: a group the file leaves out
    // then keeps its earlier value. The graduated-filter flag is not derived here, as it belongs
    // to the stack and not to p.
    if (!sawGroup) {
        p.bGroupTone = groupIsOn("Tone", &p);
        p.bGroupColor = groupIsOn("Color", &p);
        p.bGroupDetails = groupIsOn("Details", &p);
        p.bGroupFace = groupIsOn("Face", &p);
        p.bGroupEyes = groupIsOn("Eyes", &p);
        p.bGroupSkin = groupIsOn("Skin", &p);
        p.bGroupMakeup = groupIsOn("Makeup", &p);
        p.bGroupLooks = groupIsOn("Looks", &p);
        p.bGroupPreprocess = groupIsOn("Preprocess", &p);
        p.bGroupQuickCorrect = groupIsOn("QuickCorrect", &p);
        p.bGroupSkintone = groupIsOn("Skintone", &p);
    }
    // Without a stored switch the amount decides: an iDarkSkin of 30 turns it on, 0 turns it off.
    // A stored bDarkSkin takes precedence, even a false one beside an amount above 0.
    if (!sawDarkSkin)
        p.bDarkSkin = p.iDarkSkin > 0;
}
