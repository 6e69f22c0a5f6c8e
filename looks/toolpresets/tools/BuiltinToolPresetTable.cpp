/*
 * Defines the file format of each tool and the values its built-in presets stand for. A format
 * pairs a folder and extension with two callbacks, which wrap the Preset readers and writers in
 * one root element and tie them to the tool's layer. The preset table holds closures that write
 * the same values straight into a stack, without any file, so the resource files can be checked
 * against it. Both halves share the layer constants, and both the formats and the table are built
 * on first use and then stay for the life of the program.
 */
#include "BuiltinToolPresetTable.h"

#include "BuiltinLookIds.h"

#include <initializer_list>
#include <utility>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "ParamHelpers.h"
#include "Preset.h"
#include "QVXMParams.h"
#include "VXMRecords.h"

namespace {

// The tools keep to separate layers of one stack: finishing on 3, the filter on 1, and selective
// colour on 0 in setSelective(). Formats and table have to agree on these, or a preset would be
// read into one layer and compared with another. A stack passed in therefore needs at least four
// layers.
const int kFinishLayer = 3;
const int kFilterLayer = 1;

// The values index kFinishOn and kFinishValue, so the three lists must keep the same order. A new
// entry goes into the same place in all of them, and the count of ten in setFinish() grows with
// it.
enum Finish { Temp, Tint, Exposure, Blacks, Shadows, Highlights, Whites, Saturation, Vibrancy, Contrast };

// Pointers to members let one loop handle all the pairs: p.*kFinishOn[Contrast] is
// p.bFinishContrast, and the same index in the next array gives p.iFinishContrast.
bool VXMParams::*const kFinishOn[] = { &VXMParams::bFinishTemp, &VXMParams::bFinishTint,
    &VXMParams::bFinishExposure, &VXMParams::bFinishBlacks, &VXMParams::bFinishShadows,
    &VXMParams::bFinishHighlights, &VXMParams::bFinishWhites, &VXMParams::bFinishSaturation,
    &VXMParams::bFinishVibrancy, &VXMParams::bFinishContrast };
int32_t VXMParams::*const kFinishValue[] = { &VXMParams::iFinishTemp, &VXMParams::iFinishTint,
    &VXMParams::iFinishExposure, &VXMParams::iFinishBlacks, &VXMParams::iFinishShadows,
    &VXMParams::iFinishHighlights, &VXMParams::iFinishWhites, &VXMParams::iFinishSaturation,
    &VXMParams::iFinishVibrancy, &VXMParams::iFinishContrast };

using FinishValues = std::initializer_list<std::pair<Finish, int>>;

// The listed pairs on with their values, every other pair off with 0.
void setFinish(VXMParams& p, FinishValues values)
{
    // Clearing everything first makes the result independent of what the stack held before. An
    // empty list therefore means that all ten are off, which the closures of the table rely on.
    for (int i = 0; i < 10; ++i) {
        p.*kFinishOn[i] = false;
        p.*kFinishValue[i] = 0;
    }
    for (const auto& v : values) {
        // Being listed is what switches a value on, not its size. Golden Hour lists Highlights
        // with 0, so that switch is on with value 0, while Saturation, which it leaves out, is off
        // with value 0. If a name is listed twice, the later value wins.
        p.*kFinishOn[v.first] = true;
        p.*kFinishValue[v.first] = v.second;
    }
}

// Up to three built-in looks of a filter preset, each a strength with the id of its look. A
// default object has all three off. Since -1 marks off, a strength of 0 is still a look that is
// switched on.
struct Looks {
    int sky = -1; // strength; -1 off
    const char* skyGuid = nullptr;
    int green = -1;
    const char* greenGuid = nullptr;
    int brown = -1;
    const char* brownGuid = nullptr;
};

VXM_GUID guidOf(const char* text)
{
    // A look without an id gets the zero GUID, so an id from an earlier preset does not stay in
    // the stack.
    return text ? guidFromString(text) : zeroGuid();
}

void setFilter(QVXMParams* stack, uint32_t type, float width, float height, float feather, FinishValues values,
    const Looks& looks)
{
    // All the mask fields below are written, also those that are the same for every built-in
    // filter, so no part of an earlier mask carries over. Only type, width, height and feather
    // differ between presets; the table uses type 2 for the vignettes and 3 for the gradients.
    VXMMask& mask = stack->masks[kFilterLayer];
    mask.type = type;
    mask.invert = false;
    mask.centerX = 0.5f;
    mask.centerY = 0.5f;
    mask.width = width;
    mask.height = height;
    mask.radius = 0.0f;
    mask.feather = feather;
    mask.angle = 0.0f;
    mask.transparency = 0.0f;
    VXMParams& p = stack->params[kFilterLayer];
    setFinish(p, values);
    // The test is for zero or more, not for more than zero, and a strength of -1 never reaches the
    // stack: it is stored as 0 with the switch off.
    p.bBuiltinInLutSky = looks.sky >= 0;
    p.iBuiltinInLutSky = looks.sky >= 0 ? looks.sky : 0;
    p.guidBuiltinInlutSky = guidOf(looks.skyGuid);
    // Green and brown share one switch, so either of them turns it on. Desert Landscape has green
    // -1 and brown 40: the switch is on, green gets strength 0 with the zero GUID, and brown gets
    // 40 with the id of its look.
    p.bBuiltinInLutFoliage = looks.green >= 0 || looks.brown >= 0;
    p.iBuiltinInLutFoliageGreen = looks.green >= 0 ? looks.green : 0;
    p.guidBuiltinInlutFoliageGreen = guidOf(looks.greenGuid);
    p.iBuiltinInLutFoliageBrown = looks.brown >= 0 ? looks.brown : 0;
    p.guidBuiltinInlutFoliageBrown = guidOf(looks.brownGuid);
}

using Range = VXMP_SELECTIVECOLOR;

void setSelective(QVXMParams* stack, std::initializer_list<Range> ranges)
{
    VXMParams& p = stack->params[0];
    // Both switches are set even for an empty list, and the split colour values are cleared along
    // with their switch, so that applying a preset gives the same result on any stack.
    p.bSelectiveColor = true;
    p.bGroupSelectiveColor = true;
    p.bSplitColor = false;
    p.iSplitColorCold = 0;
    p.iSplitColorWarm = 0;
    // The index runs on through both loops: the first stores the given ranges, the second blanks
    // the remaining ones. Six ranges would fill 0 to 5 and leave 6 and 7 blank; an empty list
    // blanks all eight. The list may hold eight ranges at most.
    int i = 0;
    for (const Range& r : ranges)
        p.selectiveColor[i++] = r;
    for (; i < 8; ++i)
        p.selectiveColor[i] = Range {};
}

// Reads the children of the root element through one tool's readers.
void readChildren(QVXMParams* stack, QXmlStreamReader& reader,
    const std::function<bool(QVXMParams*, QXmlStreamReader&)>& readOne)
{
    // Steps into the root element, whatever its name is. A document that is empty or has no root
    // ends here with the stack untouched.
    if (!reader.readNextStartElement())
        return;
    // Gives false at the end tag of the root, and also when the XML is broken, so the loop ends in
    // both cases.
    while (reader.readNextStartElement()) {
        // A reader that returns true must have read its element to the end tag. One that returns
        // false must have left the reader on the start tag, because the skip then passes over that
        // element with all it contains. Without the skip, the next step would go down into the
        // unknown element and take its children for those of the root.
        if (!readOne(stack, reader))
            reader.skipCurrentElement();
    }
}

void writeRoot(QXmlStreamWriter& writer, const QString& root, const std::function<void()>& children)
{
    // Only the element is written, with no XML declaration before it. The children are written
    // while the root is open, so the callback has to close each element that it opens.
    writer.writeStartElement(root);
    children();
    writer.writeEndElement();
}

} // namespace

const ToolPresetFormat& toolPresetFormat(Tool tool)
{
    // All three formats are set up on the first call, whichever tool is asked for, because control
    // passes each of them before the switch. The returned reference stays valid, so callers may
    // keep it.
    static const ToolPresetFormat finishing {
        QStringLiteral("FinishingTools"), QStringLiteral("finishingtools"),
        [](const QVXMParams* stack, QXmlStreamWriter& writer) {
            // Capturing by reference is enough here: writeRoot() runs the callback before it
            // returns and does not keep it.
            writeRoot(writer, QStringLiteral("FinishingToolsPreset"),
                [&] { Preset::writeFinishingTools(stack, writer, kFinishLayer); });
        },
        [](QVXMParams* stack, QXmlStreamReader& reader) {
            readChildren(stack, reader, [](QVXMParams* s, QXmlStreamReader& r) {
                return Preset::readFinishingTools(s, r, kFinishLayer);
            });
        }
    };
    static const ToolPresetFormat filter {
        QStringLiteral("GraduatedFilter"), QStringLiteral("graduatedfilter"),
        [](const QVXMParams* stack, QXmlStreamWriter& writer) {
            writeRoot(writer, QStringLiteral("GraduatedFilterPreset"), [&] {
                // Writes the three parts one after the other as children of one root. Reading does
                // not depend on this order, since each element is offered to all the readers until
                // one takes it.
                Preset::writeMask(stack, writer, kFilterLayer);
                Preset::writeFinishingTools(stack, writer, kFilterLayer);
                Preset::writeLut(stack, writer, kFilterLayer);
            });
        },
        [](QVXMParams* stack, QXmlStreamReader& reader) {
            readChildren(stack, reader, [](QVXMParams* s, QXmlStreamReader& r) {
                // The chain stops at the first reader that takes the element, so it is not read
                // twice. Only when all three refuse it does readChildren() skip it.
                return Preset::readMask(s, r, kFilterLayer) || Preset::readFinishingTools(s, r, kFilterLayer)
                    || Preset::readLut(s, r, kFilterLayer);
            });
        }
    };
    static const ToolPresetFormat selective {
        QStringLiteral("SelectiveColor"), QStringLiteral("selectivecolor"),
        [](const QVXMParams* stack, QXmlStreamWriter& writer) {
            writeRoot(writer, QStringLiteral("SelectiveColorPreset"),
                [&] { Preset::writeSelectiveColor(stack, writer); });
        },
        [](QVXMParams* stack, QXmlStreamReader& reader) {
            readChildren(stack, reader, [](QVXMParams* s, QXmlStreamReader& r) {
                // No layer is passed, unlike in the other two formats.
                return Preset::readSelectiveColor(s, r);
            });
        }
    };
    // Selective colour leaves the switch and is returned below it, so the function has a return on
    // every path.
    switch (tool) {
    case Tool::FinishingTools:
        return finishing;
    case Tool::GraduatedFilter:
        return filter;
    case Tool::SelectiveColor:
        break;
    }
    return selective;
}

const std::vector<BuiltinToolPreset>& builtinToolPresets()
{
    using T = Tool;
    // Turns a list of values into a closure that sets the finishing layer of any stack it is
    // given. The table stores the closure, and it runs later, each time a caller applies the
    // preset.
    auto finish = [](FinishValues values) {
        // An initializer_list only refers to a temporary array that is gone once the table has
        // been built. The closure needs the values after that, so it owns a copy of them.
        const std::vector<std::pair<Finish, int>> copy(values);
        return [copy](QVXMParams* s) {
            // The empty list switches all ten off; the loop then sets the copied pairs itself,
            // because setFinish() takes an initializer_list and one cannot be made from a vector.
            // For Boost Contrast this leaves Exposure 5, Shadows 15, Highlights -35 and Contrast
            // 20 on, and the other six off with 0.
            setFinish(s->params[kFinishLayer], {});
            for (const auto& v : copy) {
                s->params[kFinishLayer].*kFinishOn[v.first] = true;
                s->params[kFinishLayer].*kFinishValue[v.first] = v.second;
            }
        };
    };
    // Works like finish, for the filter layer with its mask and looks. The looks are copied with
    // their pointers and not with the text, so the id strings have to outlive the table.
    auto filter = [](uint32_t type, float w, float h, float feather, FinishValues values, Looks looks) {
        const std::vector<std::pair<Finish, int>> copy(values);
        return [=](QVXMParams* s) {
            // Sets the mask and the looks and clears the finishing values; the pairs are added
            // afterwards from the copy. An empty list, as in the two reset presets, gives a mask
            // that changes nothing.
            setFilter(s, type, w, h, feather, {}, looks);
            for (const auto& v : copy) {
                s->params[kFilterLayer].*kFinishOn[v.first] = true;
                s->params[kFilterLayer].*kFinishValue[v.first] = v.second;
            }
        };
    };
    // Works like finish, for the colour ranges. Hue runs in a circle, so a range may start at a
    // larger number than it goes on with: the first range of each preset rises from 301 through 0
    // to 5, which is 64 degrees.
    auto selective = [](std::initializer_list<Range> ranges) {
        const std::vector<Range> copy(ranges);
        return [copy](QVXMParams* s) {
            // Blanks all eight ranges and sets the switches; the copied ranges then go in from
            // index 0. The presets below give six each, so the last two stay blank.
            setSelective(s, {});
            for (size_t i = 0; i < copy.size(); ++i)
                s->params[0].selectiveColor[i] = copy[i];
        };
    };
    const Looks none;
    // Each row gives the tool, the path of its file, a description, the closure and, for selective
    // colour, the index expected in the settings. The number in a file name sets its place in the
    // list, and the text after the underscore is the name that activates it. The test applies
    // every file and compares it with its row, so a value changed here has to be changed in the
    // file too, and a new row also raises the count the test expects.
    static const std::vector<BuiltinToolPreset> table {
        { T::FinishingTools, "FinishingTools/1_Boost Contrast.finishingtools", "More contrast, highlights held back",
            finish({ { Exposure, 5 }, { Shadows, 15 }, { Highlights, -35 }, { Contrast, 20 } }) },
        { T::FinishingTools, "FinishingTools/2_Cooler.finishingtools", "A cooler colour balance with opened shadows",
            finish({ { Temp, -15 }, { Exposure, -2 }, { Blacks, -10 }, { Shadows, 20 }, { Highlights, -10 },
                { Vibrancy, 15 }, { Contrast, -5 } }) },
        { T::FinishingTools, "FinishingTools/3_Exposure Recovery.finishingtools",
            "Recovers an overexposed photo: darker highlights and whites, more contrast",
            finish({ { Exposure, -10 }, { Blacks, -25 }, { Shadows, 10 }, { Highlights, -30 }, { Whites, -10 },
                { Vibrancy, -20 }, { Contrast, 40 } }) },
        { T::FinishingTools, "FinishingTools/4_Golden Hour.finishingtools", "The warm light of a low sun",
            finish({ { Temp, 15 }, { Exposure, -5 }, { Blacks, -10 }, { Shadows, 15 }, { Highlights, 0 },
                { Whites, 10 }, { Vibrancy, 15 }, { Contrast, 10 } }) },
        { T::FinishingTools, "FinishingTools/5_Landscape Pop.finishingtools", "Vivid landscape colours",
            finish({ { Exposure, 0 }, { Shadows, 20 }, { Highlights, -20 }, { Saturation, -5 }, { Vibrancy, 40 },
                { Contrast, 13 } }) },
        { T::FinishingTools, "FinishingTools/6_Landscape Softener.finishingtools", "A softer, flatter landscape",
            finish({ { Blacks, -12 }, { Shadows, 25 }, { Highlights, -15 }, { Saturation, 20 }, { Vibrancy, -10 },
                { Contrast, -25 } }) },
        { T::FinishingTools, "FinishingTools/7_Portrait Pop.finishingtools", "A livelier portrait",
            finish({ { Exposure, 0 }, { Shadows, 20 }, { Highlights, -20 }, { Whites, 0 }, { Vibrancy, 15 },
                { Contrast, 10 } }) },
        { T::FinishingTools, "FinishingTools/8_Portrait Softener.finishingtools", "A gentler portrait",
            finish({ { Blacks, -15 }, { Shadows, 15 }, { Highlights, -15 }, { Whites, -5 }, { Saturation, 10 },
                { Vibrancy, -15 }, { Contrast, -25 } }) },
        { T::FinishingTools, "FinishingTools/9_Warmer.finishingtools", "A warmer colour balance with opened shadows",
            finish({ { Temp, 30 }, { Exposure, -2 }, { Blacks, -5 }, { Shadows, 20 }, { Highlights, -10 },
                { Vibrancy, 15 }, { Contrast, -25 } }) },

        { T::GraduatedFilter, "GraduatedFilter/1_Vignettes/1_Heavy Portrait Vignette.graduatedfilter",
            "A strong dark vignette around a portrait",
            filter(2, 1.1791f, 1.1791f, 0.8f,
                { { Exposure, -50 }, { Shadows, -50 }, { Highlights, 25 }, { Saturation, -40 }, { Contrast, -50 } },
                none) },
        { T::GraduatedFilter, "GraduatedFilter/1_Vignettes/2_Light Portrait Vignette.graduatedfilter",
            "A light dark vignette around a portrait",
            filter(2, 1.1791f, 1.1791f, 0.8f,
                { { Exposure, -25 }, { Shadows, 0 }, { Highlights, 15 }, { Whites, 0 }, { Saturation, -20 },
                    { Contrast, -25 } },
                none) },
        { T::GraduatedFilter, "GraduatedFilter/1_Vignettes/3_Brighten Edges Vignette.graduatedfilter",
            "Brighter, paler edges",
            filter(2, 0.992366f, 1.28047f, 0.75f,
                { { Exposure, 30 }, { Blacks, -30 }, { Shadows, -60 }, { Highlights, 70 }, { Whites, 70 },
                    { Saturation, -25 }, { Vibrancy, -30 }, { Contrast, -40 } },
                none) },
        { T::GraduatedFilter, "GraduatedFilter/1_Vignettes/4_Edge Depth Vignette.graduatedfilter",
            "Darker, deeper edges",
            filter(2, 1.12321f, 1.53864f, 0.7f,
                { { Exposure, -100 }, { Shadows, 50 }, { Whites, -40 }, { Saturation, -20 }, { Vibrancy, -100 },
                    { Contrast, 100 } },
                none) },
        { T::GraduatedFilter, "GraduatedFilter/1_Vignettes/5_Center Boost Vignette.graduatedfilter",
            "An elliptical mask around the centre, no change yet", filter(2, 1.01116f, 1.01116f, 0.6f, {}, none) },
        { T::GraduatedFilter, "GraduatedFilter/1_Vignettes/6_Reset Vignette.graduatedfilter",
            "A neutral elliptical mask", filter(2, 1.07834f, 1.07834f, 0.3f, {}, none) },
        { T::GraduatedFilter, "GraduatedFilter/2_Gradients/1_Blue Sky Field Gradient.graduatedfilter",
            "Green fields under a blue sky",
            filter(3, 0.0f, 0.25f, 0.75f, { { Exposure, -5 }, { Highlights, -10 }, { Vibrancy, 20 } },
                Looks { -1, nullptr, 100, builtinLookIdOfPath("foliage/green/Evergreen.cube"), -1, nullptr }) },
        { T::GraduatedFilter, "GraduatedFilter/2_Gradients/2_Desert Landscape Gradient.graduatedfilter",
            "Brown desert ground",
            filter(3, 0.0f, 0.25f, 1.0f, { { Saturation, 5 }, { Vibrancy, -25 }, { Contrast, 30 } },
                Looks { -1, nullptr, -1, nullptr, 40, builtinLookIdOfPath("foliage/brown/Clay.cube") }) },
        { T::GraduatedFilter, "GraduatedFilter/2_Gradients/3_Amber Field Gradient.graduatedfilter",
            "Amber fields, green and brown foliage",
            filter(3, 0.0f, 0.5f, 0.5f, { { Highlights, 10 }, { Saturation, -15 }, { Contrast, 25 } },
                Looks { -1, nullptr, 30, builtinLookIdOfPath("foliage/green/Goldenrod.cube"), 60,
                    builtinLookIdOfPath("foliage/brown/Autumn.cube") }) },
        { T::GraduatedFilter, "GraduatedFilter/2_Gradients/4_Waterfront Gradient.graduatedfilter",
            "Water and sky over a shore",
            filter(3, 0.0f, 0.25f, 0.8f, { { Exposure, -5 }, { Highlights, -30 }, { Whites, 30 } },
                Looks { 75, builtinLookIdOfPath("sky/Cerulean.cube"), -1, nullptr, -1, nullptr }) },
        { T::GraduatedFilter, "GraduatedFilter/2_Gradients/5_Shadow Floor Gradient.graduatedfilter",
            "A darker, harder floor",
            filter(3, 0.0f, 0.075f, 1.0f,
                { { Exposure, -20 }, { Blacks, -30 }, { Shadows, -10 }, { Highlights, 35 }, { Whites, 30 },
                    { Vibrancy, -60 }, { Contrast, 40 } },
                none) },
        { T::GraduatedFilter, "GraduatedFilter/2_Gradients/6_Reset Linear Gradient.graduatedfilter",
            "A neutral linear gradient", filter(3, 0.0f, 0.5f, 0.4f, {}, none) },

        // Ranges: rise start, full from, full to, fall end (degrees of hue),
        // then hue, saturation and lightness moves.
        { T::SelectiveColor, "SelectiveColor/1_Beach.selectivecolor", "Warm sand, clear water and sky",
            selective({ { 301, 5, 35, 84, 0, 10, 5 }, { 352, 30, 60, 136, 0, 5, -10 }, { 73, 135, 165, 202, 0, 5, 5 },
                { 134, 175, 205, 245, 0, 5, -5 }, { 155, 205, 235, 287, 0, 10, 5 },
                { 205, 235, 265, 336, 0, 5, -5 } }),
            2 },
        { T::SelectiveColor, "SelectiveColor/2_Bright Sky.selectivecolor", "Deeper, cleaner blues in a daylight sky",
            selective({ { 301, 5, 35, 84, 0, 0, 0 }, { 352, 30, 60, 136, 0, 0, 5 }, { 73, 135, 165, 202, 0, 0, 0 },
                { 134, 175, 205, 245, 0, 10, -5 }, { 155, 205, 235, 287, 0, 10, -10 },
                { 205, 235, 265, 336, 0, 5, -5 } }),
            5 },
        { T::SelectiveColor, "SelectiveColor/3_Desert.selectivecolor", "Richer sand and rock tones under a pale sky",
            selective({ { 301, 5, 35, 84, 0, 10, 0 }, { 352, 30, 60, 136, 5, 10, 5 }, { 73, 135, 165, 202, 0, -5, 0 },
                { 134, 175, 205, 245, 0, 0, 5 }, { 155, 205, 235, 287, 0, 5, 5 },
                { 205, 235, 265, 336, 0, -5, 0 } }),
            5 },
        { T::SelectiveColor, "SelectiveColor/4_Forest.selectivecolor", "Lush, slightly darker greens and foliage",
            selective({ { 301, 5, 35, 84, 0, 0, 0 }, { 352, 30, 60, 136, -5, 5, 0 }, { 73, 135, 165, 202, 0, 10, -5 },
                { 134, 175, 205, 245, 0, 5, -5 }, { 155, 205, 235, 287, 0, 0, 0 },
                { 205, 235, 265, 336, 0, -5, 0 } }),
            1 },
        { T::SelectiveColor, "SelectiveColor/5_Night Sky.selectivecolor", "Darker, denser blues and violets at night",
            selective({ { 301, 5, 35, 84, 0, -5, 0 }, { 352, 30, 60, 136, 0, -5, 0 }, { 73, 135, 165, 202, 0, 0, 0 },
                { 134, 175, 205, 245, 0, 5, -5 }, { 155, 205, 235, 287, 0, 5, -10 },
                { 205, 235, 265, 336, 0, 5, -5 } }),
            5 },
        { T::SelectiveColor, "SelectiveColor/6_Ocean.selectivecolor", "Clearer cyans and blues of open water",
            selective({ { 301, 5, 35, 84, 0, 0, 0 }, { 352, 30, 60, 136, 0, 0, 0 }, { 73, 135, 165, 202, 5, 5, 0 },
                { 134, 175, 205, 245, 0, 10, -5 }, { 155, 205, 235, 287, 0, 10, -5 },
                { 205, 235, 265, 336, 0, 0, 0 } }),
            0 },
        { T::SelectiveColor, "SelectiveColor/7_Sunset.selectivecolor", "Glowing reds, oranges and purples of a sunset",
            selective({ { 301, 5, 35, 84, 0, 10, 0 }, { 352, 30, 60, 136, 0, 10, 5 }, { 73, 135, 165, 202, 0, -5, 0 },
                { 134, 175, 205, 245, 0, 0, 0 }, { 155, 205, 235, 287, 0, 5, -5 },
                { 205, 235, 265, 336, 0, 10, 0 } }),
            5 },
        { T::SelectiveColor, "SelectiveColor/8_Urban.selectivecolor", "Muted, cooler colours for streets and buildings",
            selective({ { 301, 5, 35, 84, 0, -5, 0 }, { 352, 30, 60, 136, 0, -10, 0 }, { 73, 135, 165, 202, 0, -10, 0 },
                { 134, 175, 205, 245, 0, 0, 0 }, { 155, 205, 235, 287, 0, 5, -5 },
                { 205, 235, 265, 336, 0, -5, 0 } }),
            5 },
    };
    return table;
}
