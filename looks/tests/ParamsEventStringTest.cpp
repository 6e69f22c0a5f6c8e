/*
 * Checks the text that getEventStringForParams builds from a preset: a line of bar-closed fields
 * telling which corrections are on and how strong they are. The tests fill a parameter record, put
 * it into layer 0 of a new preset, and compare either the whole text with a golden file or single
 * fields by number. Settings outside layer 0 are changed on the preset afterwards. What a null
 * preset must lead to depends on the build type.
 */
#include "ParamsEventString.h"

#include "ParamExportTestSupport.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "PresetGroup.h"

#include <gtest/gtest.h>

#include <QSharedPointer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ParamExportTest;

namespace {

// The record is copied into layer 0; the other layers stay as Preset creates them. The preset is
// in no group yet, so its preset field reads 0 until a test appends it to one.
QSharedPointer<Preset> presetWith(const VXMParams& layer0)
{
    auto preset = QSharedPointer<Preset>::create();
    *preset->params(0) = layer0;
    return preset;
}

// The text split at the "|": "file", the preset field, fields 1 to
// 48 and the empty rest after the last "|".
std::vector<std::string> splitFields(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // The search result is stored inside the condition, then start moves past the bar. For
    // "file|60|" the bars are at 4 and 7, which gives "file" and "60"; start ends at 8, the length
    // of the text, where substr is still valid and adds the empty rest.
    for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        out.push_back(text.substr(start, bar - start));
    out.push_back(text.substr(start));
    return out;
}

// "file" and the preset field take indexes 0 and 1, so field 1 is at 2 and field 48 at 49. A text
// that is too short yields "<missing>", which fails the comparison instead of reading past the
// vector.
std::string field(const std::string& text, int n)
{
    const std::vector<std::string> p = splitFields(text);
    return n + 1 < int(p.size()) ? p[size_t(n + 1)] : std::string("<missing>");
}

void expectWellFormed(const std::string& text)
{
    // One bar closes "file", one the preset field and one each of the 48 fields: 1 + 1 + 48 = 50.
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 50) << text;
    // back() needs a non-empty text. A failed ASSERT leaves this helper but not the calling test.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '|');
    EXPECT_EQ(text.rfind("file|", 0), 0u) << text;
}

} // namespace

// The golden line: regenerate with LUMVANE_UPDATE_GOLDEN=1 (see
// ParamExportTestSupport.h) and review the diff.
TEST(ParamsEventString, EveryCorrectionOnMatchesGoldenLine)
{
    PresetGroup group(QStringLiteral("Group"));
    auto preset = presetWith(everyCorrectionOn());
    preset->setUid(60);
    group.appendPreset(preset);
    preset->params(3)->bGroupFinishing = true;
    preset->paramsStack()->setGradFiltersEnabled(true);

    const std::string text = getEventStringForParams(preset, false);
    expectWellFormed(text);
    // An update run writes the file first, so the comparison below reads back what was just
    // written.
    if (updatingGolden())
        writeGolden("event_string_every_correction.txt", QByteArray::fromStdString(text + "\n"));
    EXPECT_EQ(text + "\n", readGolden("event_string_every_correction.txt").toStdString());

    // The same preset must give the same bytes under a locale that writes a decimal comma.
    GermanLocale german;
    EXPECT_EQ(getEventStringForParams(preset, false), text) << "German locale";
}

// The uid is written only for a preset that is in a group: uid 60 outside one gives 0. Inside a
// group uid 0 is written as 1, so 0 stays the mark of an unstored preset.
TEST(ParamsEventString, PresetField)
{
    PresetGroup group(QStringLiteral("Group"));
    struct Case {
        bool stored;
        int uid;
        const char* expected;
    };
    const Case cases[] = {
        { false, 0, "file|0|" },
        { false, 60, "file|0|" },
        { true, 60, "file|60|" },
        { true, 0, "file|1|" },
        { true, 2005, "file|2005|" },
    };
    for (const Case& c : cases) {
        auto preset = presetWith(zeroRecord());
        preset->setUid(c.uid);
        if (c.stored)
            group.appendPreset(preset);
        const std::string text = getEventStringForParams(preset, false);
        EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
        expectWellFormed(text);
    }
}

TEST(ParamsEventString, Fields)
{
    using Set = std::function<void(VXMParams&)>;
    struct Case {
        const char* what;
        Set set; // applied to a layer with every group on and nothing else
        int field;
        const char* expected;
    };
    const auto exposure = [](int strength) {
        // strength is captured by value because the returned lambda outlives this call.
        return [strength](VXMParams& p) { p.exposureOn = true; p.iStrength = strength; };
    };
    // Named so that it outlives the table, which keeps only its c_str() pointer.
    const std::string skyGuid = stringFromGuid(guidOf(0x03));
    // The exposure bands fit a whole percent of 150, rounded down: 49 gives 32, 50 gives 33, 100
    // gives 66, 101 gives 67 and 149 gives 99. Zero is off, but -5 still lands in the lowest band.
    const Case cases[] = {
        { "exposure 49", exposure(49), 1, "1-32" },
        { "exposure 50", exposure(50), 1, "33-66" },
        { "exposure 100", exposure(100), 1, "33-66" },
        { "exposure 101", exposure(101), 1, "67-99" },
        { "exposure 149", exposure(149), 1, "67-99" },
        { "exposure 150", exposure(150), 1, "100" },
        { "exposure 400", exposure(400), 1, "100" },
        { "exposure -5", exposure(-5), 1, "1-32" },
        { "exposure 0", exposure(0), 1, "off" },
        { "exposure switch clear", [](VXMParams& p) { p.iStrength = 120; }, 1, "off" },
        { "exposure with Tone clear",
          [](VXMParams& p) { p.exposureOn = true; p.iStrength = 120; p.bGroupTone = false; }, 1, "off" },
        { "tint scale 0.75 of 1.5", [](VXMParams& p) { p.tintOn = true; p.fTintScale = 0.75f; }, 3, "33-66" },
        { "noise sensitivity unset",
          [](VXMParams& p) { p.noiseRemovalOn = true; p.iNoiseSensitivity = -1; }, 4, "off" },
        { "noise sensitivity 0", [](VXMParams& p) { p.noiseRemovalOn = true; p.iNoiseSensitivity = 0; }, 4, "1-32" },
        { "noise sensitivity 5", [](VXMParams& p) { p.noiseRemovalOn = true; p.iNoiseSensitivity = 5; }, 4, "100" },
        { "noise with Details clear",
          [](VXMParams& p) { p.noiseRemovalOn = true; p.iNoiseSensitivity = 5; p.bGroupDetails = false; }, 4, "off" },
        { "red eye 1", [](VXMParams& p) { p.redeye = 1; }, 12, "100" },
        { "red eye 2", [](VXMParams& p) { p.redeye = 2; }, 12, "100" },
        { "red eye 70", [](VXMParams& p) { p.redeye = 70; }, 12, "100" },
        { "red eye 0", [](VXMParams& p) { p.redeye = 0; }, 12, "off" },
        { "red eye -1", [](VXMParams& p) { p.redeye = -1; }, 12, "off" },
        { "red eye with Eyes clear", [](VXMParams& p) { p.redeye = 1; p.bGroupEyes = false; }, 12, "off" },
        { "contrast mode", [](VXMParams& p) { p.contrastMode = -3; }, 14, "-3" },
        { "fidelity clear", [](VXMParams& p) { p.DCF = 3; }, 18, "0" },
        { "fidelity mode 0", [](VXMParams& p) { p.DCFOn = true; p.DCF = 0; }, 18, "1" },
        { "fidelity mode 3", [](VXMParams& p) { p.DCFOn = true; p.DCF = 3; }, 18, "4" },
        { "sharpening 2.0 of 2", [](VXMParams& p) { p.sharpenOn = true; p.shrp_scal_1 = 2.0f; }, 25, "100" },
        { "sky look", [](VXMParams& p) { p.bBuiltinInLutSky = true; p.guidBuiltinInlutSky = guidOf(0x03); }, 33,
          skyGuid.c_str() },
        { "sky look switched on without a look", [](VXMParams& p) { p.bBuiltinInLutSky = true; }, 33,
          "00000000000000000000000000000000" },
        { "sky look with Color clear",
          [](VXMParams& p) { p.bBuiltinInLutSky = true; p.guidBuiltinInlutSky = guidOf(0x03); p.bGroupColor = false; },
          33, "off" },
        { "output look with Looks clear",
          [](VXMParams& p) { p.boutLUT = true; p.outLUT = guidOf(0x02); p.bGroupLooks = false; }, 39, "off" },
        { "local contrast 25 of 50", [](VXMParams& p) { p.bLocalContrast = true; p.iLocalContrast = 25; }, 48, "33-66" },
    };
    for (const Case& c : cases) {
        VXMParams p = zeroRecord();
        // The groups go on before the case runs, because some cases clear one of them again.
        groupsOn(p);
        c.set(p);
        EXPECT_EQ(field(getEventStringForParams(presetWith(p), false), c.field), c.expected) << c.what;
    }
}

// Mode and number fields are written although no group is switched on here, while the switched
// corrections read "off".
TEST(ParamsEventString, EveryCorrectionOffStillWritesAllFields)
{
    VXMParams p = zeroRecord();
    p.contrastMode = 1;
    p.skinDepthBias = 5;
    p.DCF = 2; // with its switch clear: 0
    p.fbCatchlightMode = 3;
    p.iDynamicRangeMode = 2;
    p.fbSkinToningMode = 1;
    p.fbSkinToningType = 4;
    p.redeye = 1; // the Eyes group is clear

    for (bool flag : { false, true }) {
        const std::string text = getEventStringForParams(presetWith(p), flag);
        expectWellFormed(text);
        const std::vector<std::string> all = splitFields(text);
        ASSERT_EQ(all.size(), 51u);
        // Expected texts by field number; a number not listed must read "off". Field 44 follows
        // the second argument of getEventStringForParams.
        const std::pair<int, const char*> numbers[] = {
            { 14, "1" }, { 16, "5" }, { 18, "0" }, { 23, "3" }, { 24, "2" }, { 28, "1" }, { 29, "4" },
            { 44, flag ? "on" : "off" }, { 45, "off" }, { 46, "off" },
        };
        for (int n = 1; n <= 48; ++n) {
            const auto numbered = std::find_if(std::begin(numbers), std::end(numbers),
                [n](const std::pair<int, const char*>& e) { return e.first == n; });
            const std::string expected = numbered != std::end(numbers) ? numbered->second : "off";
            EXPECT_EQ(field(text, n), expected) << "field " << n;
        }
    }
}

TEST(ParamsEventString, StackSwitches)
{
    auto preset = presetWith(zeroRecord());
    preset->params(3)->bGroupFinishing = true;
    std::string text = getEventStringForParams(preset, false);
    EXPECT_EQ(field(text, 45), "on");
    EXPECT_EQ(field(text, 46), "off");

    // Only one switch is on at a time, so two swapped fields would show up here.
    preset->params(3)->bGroupFinishing = false;
    preset->paramsStack()->setGradFiltersEnabled(true);
    text = getEventStringForParams(preset, false);
    EXPECT_EQ(field(text, 45), "off");
    EXPECT_EQ(field(text, 46), "on");
}

#ifdef QT_NO_DEBUG
// A null preset is a programmer error: release builds give an empty text
// and a warning instead of reading through the null pointer.
TEST(ParamsEventString, NullPresetGivesEmptyTextAndWarning)
{
    CapturedWarnings warnings;
    EXPECT_EQ(getEventStringForParams(QSharedPointer<Preset>(), false), std::string());
    EXPECT_EQ(CapturedWarnings::lines().size(), 1);
}
#else
TEST(ParamsEventStringDeathTest, NullPresetIsAsserted)
{
    // EXPECT_DEATH runs the call in a child process and looks for the text in its error output, so
    // the abort does not end the test run.
    EXPECT_DEATH(getEventStringForParams(QSharedPointer<Preset>(), false), "null preset");
}
#endif
