// The tool-preset elements of a preset: finishing tools, looks and mask of
// one layer, selective colour of layer 0.

#include "Preset.h"

#include "PresetXmlValues.h"

#include <QSettings>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>

using namespace PresetXml;

namespace {

// One row ties the two element names of a tool to the members they are stored in. Writing and
// reading both loop over the same table, so a new tool needs only a new row.
struct FinishingTool {
    const char* switchName;
    bool VXMParams::*on;
    const char* valueName;
    int32_t VXMParams::*value;
};

// The rows are written in this order. Reading goes by name and accepts them in any order.
const FinishingTool kFinishingTools[] = {
    { "bFinishTemp", &VXMParams::bFinishTemp, "iFinishTemp", &VXMParams::iFinishTemp },
    { "bFinishTint", &VXMParams::bFinishTint, "iFinishTint", &VXMParams::iFinishTint },
    { "bFinishExposure", &VXMParams::bFinishExposure, "iFinishExposure", &VXMParams::iFinishExposure },
    { "bFinishBlacks", &VXMParams::bFinishBlacks, "iFinishBlacks", &VXMParams::iFinishBlacks },
    { "bFinishShadows", &VXMParams::bFinishShadows, "iFinishShadows", &VXMParams::iFinishShadows },
    { "bFinishHighlights", &VXMParams::bFinishHighlights, "iFinishHighlights", &VXMParams::iFinishHighlights },
    { "bFinishWhites", &VXMParams::bFinishWhites, "iFinishWhites", &VXMParams::iFinishWhites },
    { "bFinishSaturation", &VXMParams::bFinishSaturation, "iFinishSaturation", &VXMParams::iFinishSaturation },
    { "bFinishVibrancy", &VXMParams::bFinishVibrancy, "iFinishVibrancy", &VXMParams::iFinishVibrancy },
    { "bFinishContrast", &VXMParams::bFinishContrast, "iFinishContrast", &VXMParams::iFinishContrast },
};

// The three looks of a layer; the two foliage looks share one switch.
// "Inlut" in the identifier names and "InLut" in the others are both part
// of the format.
struct LookElement {
    // Exactly one of the three member pointers is set in each row, and it decides how the text is
    // converted. writeLut and readLut test on, then strength, and otherwise use guid unchecked, so
    // a row must not leave all three null.
    const char* name;
    bool VXMParams::*on;
    int32_t VXMParams::*strength;
    VXM_GUID VXMParams::*guid;
};

const LookElement kLookElements[] = {
    { "bBuiltinInLutSky", &VXMParams::bBuiltinInLutSky, nullptr, nullptr },
    { "iBuiltinInLutSky", nullptr, &VXMParams::iBuiltinInLutSky, nullptr },
    { "guidBuiltinInlutSky", nullptr, nullptr, &VXMParams::guidBuiltinInlutSky },
    { "bBuiltinInLutFoliage", &VXMParams::bBuiltinInLutFoliage, nullptr, nullptr },
    { "iBuiltinInLutFoliageGreen", nullptr, &VXMParams::iBuiltinInLutFoliageGreen, nullptr },
    { "guidBuiltinInlutFoliageGreen", nullptr, nullptr, &VXMParams::guidBuiltinInlutFoliageGreen },
    { "iBuiltinInLutFoliageBrown", nullptr, &VXMParams::iBuiltinInLutFoliageBrown, nullptr },
    { "guidBuiltinInlutFoliageBrown", nullptr, nullptr, &VXMParams::guidBuiltinInlutFoliageBrown },
};

// Covers only the float members of a mask; type and inversion need other conversions and are
// handled by name in writeMask and readMask.
struct MaskElement {
    const char* name;
    float VXMMask::*value;
};

// Written after "mask.type" and "mask.invert".
const MaskElement kMaskFloats[] = {
    { "mask.centerX", &VXMMask::centerX },
    { "mask.centerY", &VXMMask::centerY },
    { "mask.width", &VXMMask::width },
    { "mask.height", &VXMMask::height },
    { "mask.radius", &VXMMask::radius },
    { "mask.feather", &VXMMask::feather },
    { "mask.angle", &VXMMask::angle },
    { "mask.transparency", &VXMMask::transparency },
};

// Used for reading only. writeSelectiveColor names the same switches one by one, so a new switch
// has to be added in both places.
struct SelectiveSwitch {
    const char* name;
    bool VXMParams::*on;
};

const SelectiveSwitch kSelectiveSwitches[] = {
    { "bSelectiveColor", &VXMParams::bSelectiveColor },
    { "bGroupSelectiveColor", &VXMParams::bGroupSelectiveColor },
    { "bSplitColor", &VXMParams::bSplitColor },
};

// The selected range belongs to the application's settings, not to the preset's parameters,
// although it travels in the preset file.
const char kSelectiveColorIndexKey[] = "SelectiveColorIndex";
// Bounds the loop that writes the ranges, the index accepted when reading and the stored
// selection. It must not exceed the length of selectiveColor.
const int kColorRanges = 8;

// The panel's selected colour range, within the eight ranges whatever a
// file or an older setting says.
int clampedRangeIndex(int index)
{
    // For example, -3 becomes 0 and 12 becomes 7.
    return std::min(std::max(index, 0), kColorRanges - 1);
}

bool is(const QStringRef& name, const char* expected)
{
    return name == QLatin1String(expected);
}

// Layer 0 never has a mask. The upper bound keeps the callers' access to masks in range.
bool layerHasMask(const QVXMParams* stack, int layer)
{
    return layer >= 1 && layer < stack->count();
}

} // namespace

// The value is written even when its switch is off, so a tool that is switched off keeps its
// setting through saving and loading.
void Preset::writeFinishingTools(const QVXMParams* stack, QXmlStreamWriter& writer, int layer)
{
    const VXMParams& p = stack->params[layer];
    for (const FinishingTool& tool : kFinishingTools) {
        writeText(writer, QLatin1String(tool.switchName), boolText(p.*tool.on));
        writeText(writer, QLatin1String(tool.valueName), intText(p.*tool.value));
    }
}

// Returns true when the element was one of the tools and has been consumed. On false the reader
// has not moved, and the caller can offer the element to another helper. The name is no longer
// valid after readText, which is why each match returns at once.
bool Preset::readFinishingTools(QVXMParams* stack, QXmlStreamReader& reader, int layer)
{
    VXMParams& p = stack->params[layer];
    const QStringRef name = reader.name();
    for (const FinishingTool& tool : kFinishingTools) {
        if (is(name, tool.switchName)) {
            p.*tool.on = toBool(readText(reader));
            return true;
        }
        if (is(name, tool.valueName)) {
            p.*tool.value = toInt(readText(reader));
            return true;
        }
    }
    return false;
}

void Preset::writeLut(const QVXMParams* stack, QXmlStreamWriter& writer, int layer)
{
    const VXMParams& p = stack->params[layer];
    for (const LookElement& look : kLookElements) {
        QString text;
        if (look.on)
            text = boolText(p.*look.on);
        else if (look.strength)
            text = intText(p.*look.strength);
        else
            text = guidText(p.*look.guid);
        writeText(writer, QLatin1String(look.name), text);
    }
}

// Has the same contract as readFinishingTools: true means consumed, false means untouched. The
// text is fetched once, after the name has matched, and then converted by the kind of the row.
bool Preset::readLut(QVXMParams* stack, QXmlStreamReader& reader, int layer)
{
    VXMParams& p = stack->params[layer];
    const QStringRef name = reader.name();
    for (const LookElement& look : kLookElements) {
        if (!is(name, look.name))
            continue;
        const QString text = readText(reader);
        if (look.on)
            p.*look.on = toBool(text);
        else if (look.strength)
            p.*look.strength = toInt(text);
        else
            p.*look.guid = toGuid(text);
        return true;
    }
    return false;
}

// Writes nothing for layer 0 or for a mask of type 0.
void Preset::writeMask(const QVXMParams* stack, QXmlStreamWriter& writer, int layer)
{
    if (!layerHasMask(stack, layer))
        return;
    const VXMMask& mask = stack->masks[layer];
    if (mask.type == 0)
        return;
    // The type is unsigned but passes through a signed number here, and readMask casts it back. A
    // type of 4294967295 is written as -1 and returns as the same value.
    writeText(writer, QStringLiteral("mask.type"), intText(int32_t(mask.type)));
    writeText(writer, QStringLiteral("mask.invert"), boolText(mask.invert));
    for (const MaskElement& element : kMaskFloats)
        writeText(writer, QLatin1String(element.name), floatText(mask.*element.value));
}

// For a layer without a mask this returns false before reading, so mask elements found there are
// left to the caller.
bool Preset::readMask(QVXMParams* stack, QXmlStreamReader& reader, int layer)
{
    if (!layerHasMask(stack, layer))
        return false;
    VXMMask& mask = stack->masks[layer];
    const QStringRef name = reader.name();
    if (is(name, "mask.type")) {
        // Type 0 switches the layer off and leaves the other members.
        mask.type = uint32_t(toInt(readText(reader)));
        return true;
    }
    if (is(name, "mask.invert")) {
        mask.invert = toBool(readText(reader));
        return true;
    }
    for (const MaskElement& element : kMaskFloats) {
        if (is(name, element.name)) {
            mask.*element.value = toFloat(readText(reader));
            return true;
        }
    }
    return false;
}

void Preset::writeSelectiveColor(const QVXMParams* stack, QXmlStreamWriter& writer)
{
    const VXMParams& p = stack->params[0];
    writeText(writer, QStringLiteral("bSelectiveColor"), boolText(p.bSelectiveColor));
    writeText(writer, QStringLiteral("bGroupSelectiveColor"), boolText(p.bGroupSelectiveColor));
    writeText(writer, QStringLiteral("bSplitColor"), boolText(p.bSplitColor));
    writeText(writer, QStringLiteral("iSplitColorCold"), intText(p.iSplitColorCold));
    // Taken from the settings, not from the stack: the same preset gives different text when
    // another range is selected. Without a stored value it is 0.
    const int index = QSettings().value(QLatin1String(kSelectiveColorIndexKey), 0).toInt();
    writeText(writer, QStringLiteral("iSelectiveColorIndex"), intText(clampedRangeIndex(index)));
    writeText(writer, QStringLiteral("iSplitColorWarm"), intText(p.iSplitColorWarm));
    for (int i = 0; i < kColorRanges; ++i)
        writeText(writer, QStringLiteral("SelectiveColor%1").arg(i), writeSelectiveColorBlock(p.selectiveColor[i]));
}

// Follows the same contract as the other readers, but has one effect beyond the stack:
// "iSelectiveColorIndex" changes the application's settings. When several presets are read, the
// last one with that element decides the selection.
bool Preset::readSelectiveColor(QVXMParams* stack, QXmlStreamReader& reader)
{
    VXMParams& p = stack->params[0];
    const QStringRef name = reader.name();
    for (const SelectiveSwitch& s : kSelectiveSwitches) {
        if (is(name, s.name)) {
            p.*s.on = toBool(readText(reader));
            return true;
        }
    }
    if (is(name, "iSplitColorCold")) {
        p.iSplitColorCold = toInt(readText(reader));
        return true;
    }
    if (is(name, "iSplitColorWarm")) {
        p.iSplitColorWarm = toInt(readText(reader));
        return true;
    }
    // The comparison is case-sensitive and starts at the first character, so
    // "iSelectiveColorIndex" and "bSelectiveColor" do not match here. A bare "SelectiveColor" ends
    // in "r", fails the digit test and returns false unread.
    if (name.startsWith(QLatin1String("SelectiveColor"))) {
        // Only the last character counts: "SelectiveColor12" is range 2.
        const QChar last = name.at(name.size() - 1);
        // isDigit also accepts digits of other scripts, whose codes lie above "9". The second test
        // leaves only "0" to "9", so the subtraction gives 0 to 9.
        if (!last.isDigit() || last.unicode() > '9')
            return false;
        const int index = last.unicode() - '0';
        const QString element = name.toString(); // name is gone once the text is read
        const QByteArray text = readText(reader).toUtf8();
        // There are eight ranges: "SelectiveColor8" and "9" name none and
        // are read and dropped.
        if (index < kColorRanges)
            readSelectiveColorBlock(p.selectiveColor[index], text);
        else
            qCDebug(lcPresetXml) << "Ignoring" << element << "beyond the eight colour ranges";
        return true;
    }
    if (is(name, "iSelectiveColorIndex")) {
        const int index = clampedRangeIndex(toInt(readText(reader)));
        // Written only when it changes: every write syncs the settings file,
        // and a catalogue reads this element once per preset.
        QSettings settings;
        // Compared as text because a settings backend may hand numbers back as strings: a stored 3
        // and a stored "3" both equal index 3 and cause no write. A missing key is written even
        // when the index is 0.
        const QVariant stored = settings.value(QLatin1String(kSelectiveColorIndexKey));
        if (!stored.isValid() || stored.toString() != QString::number(index))
            settings.setValue(QLatin1String(kSelectiveColorIndexKey), index);
        return true;
    }
    return false;
}

// The order r, a, m, p, H, S, L is part of the format and must match readSelectiveColorBlock.
// Values 5, 0, -3, 0, 10, 0, 0 give "5|0|-3|0|10|0|0".
QString Preset::writeSelectiveColorBlock(const VXMP_SELECTIVECOLOR& range)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(range.r)
        .arg(range.a)
        .arg(range.m)
        .arg(range.p)
        .arg(range.H)
        .arg(range.S)
        .arg(range.L);
}

// Returns how many numbers were parsed, 7 for a complete block and a negative value for empty
// text. The range is overwritten in every case.
int Preset::readSelectiveColorBlock(VXMP_SELECTIVECOLOR& range, const QByteArray& text)
{
    int v[7] = {};
    const int found = std::sscanf(text.constData(), "%d|%d|%d|%d|%d|%d|%d", &v[0], &v[1], &v[2], &v[3], &v[4],
                                  &v[5], &v[6]);
    // A block counts as a whole or not at all: "1|2|3" parses three numbers, and all seven members
    // become 0 instead of a mix. Text after the seventh number is ignored.
    if (found != 7)
        std::fill(v, v + 7, 0);
    range.r = v[0];
    range.a = v[1];
    range.m = v[2];
    range.p = v[3];
    range.H = v[4];
    range.S = v[5];
    range.L = v[6];
    return found;
}
