/*
 * Checks the source text that getAPIStringV10 generates from a four-layer parameter stack, in a C#
 * and a C/C++ dialect, and the record that getAPIParams prepares. The text tests build a stack,
 * render it and either compare the whole text with golden files or split it into lines and look
 * for some of them. The record tests start with every byte set to 1, so that a wrongly cleared
 * member stands out. GermanLocale and CapturedWarnings change process-wide state while they live,
 * so where they are declared decides which calls they affect.
 */
#include "ParamsApiExport.h"

#include "ParamExportTestSupport.h"
#include "ParamHelpers.h"
#include "VXMParamsMembers.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

using namespace ParamExportTest;

namespace {

const char* const kCSharpHeader = "//BEGIN C# and .NET code for Image Correction Parameters";
const char* const kCHeader = "//BEGIN C and C++ code for Image Correction Parameters";
const char* const kNote = "//NOTE: exported parameters contains parameters not available in VXM SDK prior to v10";
const char* const kZeroGuid = "00000000000000000000000000000000";

// A four-layer stack with every group on, nothing else set, masks off.
struct Stack {
    QVXMParams stack { 4 };
    // The groups are on because a clear group switches off the corrections under it, which would
    // hide what a case sets. groupsOn leaves bGroupFinishing false, so layers 1 to 3 start out
    // disabled and a case that needs an enabled one has to set it.
    Stack()
    {
        for (int i = 0; i < 4; ++i) {
            stack.params[i] = zeroRecord();
            groupsOn(stack.params[i]);
            stack.masks[i] = maskRecord(0, 0.0f, false);
        }
    }
};

// Only the empty piece after the final newline is dropped. Empty lines inside the text stay,
// because section() takes them as the end of a section.
QStringList lines(const QString& text)
{
    QStringList out = text.split(QLatin1Char('\n'));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// An empty holding string turns the second condition off, so just the start of the line counts.
int countStarting(const QStringList& all, const QString& start, const QString& holding = QString())
{
    int n = 0;
    for (const QString& line : all)
        if (line.startsWith(start) && (holding.isEmpty() || line.contains(holding)))
            ++n;
    return n;
}

// The lines of the section opened by the comment line, up to its empty
// line (or the end).
QStringList section(const QStringList& all, const QString& opening)
{
    // The opening must match a whole line. A missing one gives an empty list, so the size checks
    // of the callers fail instead of an index going out of range.
    QStringList out;
    int i = all.indexOf(opening);
    if (i < 0)
        return out;
    for (++i; i < all.size() && !all[i].isEmpty(); ++i)
        out.append(all[i]);
    return out;
}

} // namespace

// The golden texts: regenerate with LUMVANE_UPDATE_GOLDEN=1 (see
// ParamExportTestSupport.h) and review the diff.
TEST(ParamsApiExport, EverySectionMatchesGoldenTexts)
{
    Stack s;
    fillEverySection(s.stack);
    struct Dialect {
        bool csharp;
        const char* golden;
    };
    for (const Dialect d : { Dialect { true, "api_export_csharp.txt" }, Dialect { false, "api_export_c.txt" } }) {
        const QByteArray text = getAPIStringV10(&s.stack, d.csharp).toUtf8();
        // When updating, the file is written first and then read back by the comparison below. A
        // golden file that cannot be opened reads as empty and so fails the comparison.
        if (updatingGolden())
            writeGolden(d.golden, text);
        EXPECT_EQ(text.toStdString(), readGolden(d.golden).toStdString()) << d.golden;

        // Declared after the first rendering, so text holds the output under the normal locale,
        // and destroyed at the end of each pass, so the next dialect starts from that locale
        // again. A decimal comma or grouped digits in the second rendering would break the
        // generated code and show up here.
        GermanLocale german;
        EXPECT_EQ(getAPIStringV10(&s.stack, d.csharp).toUtf8().toStdString(), text.toStdString())
            << d.golden << " under the German locale";
    }
}

TEST(ParamsApiExport, Lines)
{
    using Set = std::function<void(QVXMParams&)>;
    struct Case {
        const char* what;
        Set set;
        bool csharp;
        std::vector<const char*> present; // whole lines
        // Beginnings of lines, unlike the whole lines above, so that a line is found whatever
        // value it carries.
        std::vector<const char*> absent;
    };
    // Turns a change to one record into a change to the stack. f is captured by value because the
    // returned lambda outlives this call.
    const auto layer0 = [](std::function<void(VXMParams&)> f) { return [f](QVXMParams& s) { f(s.params[0]); }; };
    // Numbers are checked as text. Sharpening gives 0.0f when switched off but 0.00f when on at 0.
    // Contrast is multiplied by 100 and cut towards zero: 0.555 becomes 55.5 and then 55, and
    // -0.555 becomes -55. Unknown modes fall back to a named default, except for the mask type,
    // which loses its line.
    const Case cases[] = {
        { "vibrancy and looks with Color clear",
          layer0([](VXMParams& p) {
              // The sky and foliage switches stay set here, so the zero GUIDs and strengths
              // expected below can only come from the clear Color group.
              p.bGroupColor = false;
              p.TCCOn = true;
              p.bBuiltinInLutSky = true;
              p.guidBuiltinInlutSky = guidOf(0x03);
              p.iBuiltinInLutSky = 50;
              p.bBuiltinInLutFoliage = true;
              p.guidBuiltinInlutFoliageGreen = guidOf(0x04);
              p.iBuiltinInLutFoliageGreen = 60;
              p.guidBuiltinInlutFoliageBrown = guidOf(0x05);
              p.iBuiltinInLutFoliageBrown = 70;
          }),
          false,
          { "param.core.bVibrancy=false;", "strcpy(param.v3.lutInputSky.guid,\"00000000000000000000000000000000\");",
            "param.v3.lutInputSky.strength=0;",
            "strcpy(param.v3.lutInputFoliageGreen.guid,\"00000000000000000000000000000000\");",
            "param.v3.lutInputFoliageGreen.strength=0;",
            "strcpy(param.v3.lutInputFoliageBrown.guid,\"00000000000000000000000000000000\");",
            "param.v3.lutInputFoliageBrown.strength=0;" },
          {} },
        { "sky look in C#", layer0([](VXMParams& p) {
              // guidOf(0x03) fills byte i with 3 + 16 * i, which gives 03, 13, 23 and so on up to
              // f3, the hex digits expected below.
              p.bBuiltinInLutSky = true;
              p.guidBuiltinInlutSky = guidOf(0x03);
              p.iBuiltinInLutSky = 50;
          }),
          true,
          { "Vxm.m_Param.v3.lutInputSky.guid = \"03132333435363738393a3b3c3d3e3f3\";",
            "Vxm.m_Param.v3.lutInputSky.strength=50;" },
          {} },
        { "output look off", layer0([](VXMParams& p) { p.outLUT = guidOf(0x02); p.iOutLUTstrength = 80; }), false,
          { "strcpy(param.v3.lutOutput.guid,\"00000000000000000000000000000000\");",
            "param.v3.lutOutput.strength=0;" },
          {} },
        { "sharpening off", layer0([](VXMParams& p) { p.shrp_scal_1 = 1.5f; }), false,
          { "param.core.bSharpen=false;", "param.core.fSharpenScale=0.0f;" }, {} },
        { "sharpening on at 0", layer0([](VXMParams& p) { p.sharpenOn = true; }), false,
          { "param.core.fSharpenScale=0.00f;" }, {} },
        { "sharpening 1.5", layer0([](VXMParams& p) { p.sharpenOn = true; p.shrp_scal_1 = 1.5f; }), true,
          { "Vxm.m_Param.core.fSharpenScale=1.50f;" }, {} },
        { "contrast 0.555", layer0([](VXMParams& p) { p.fContrast = 0.555f; }), false,
          { "param.core.iContrast=55;" }, {} },
        { "contrast -0.555", layer0([](VXMParams& p) { p.fContrast = -0.555f; }), false,
          { "param.core.iContrast=-55;" }, {} },
        // 0.29f * 100 is 28.99999... widened, 29 in single precision.
        { "contrast 0.29", layer0([](VXMParams& p) { p.fContrast = 0.29f; }), false,
          { "param.core.iContrast=29;" }, {} },
        { "fidelity 25", layer0([](VXMParams& p) { p.iFidelity = 25; }), false, { "param.core.fDCF=0.25f;" }, {} },
        { "strength without exposure", layer0([](VXMParams& p) { p.iStrength = 90; }), false,
          { "param.core.iStrength=0;", "param.core.bEnabled=false;" }, {} },
        { "unknown tint mode", layer0([](VXMParams& p) { p.tintMethod = 7; }), false,
          { "param.core.eTintMode=TINTCORRECT_DEFAULT;" }, {} },
        { "unknown tint mode in C#", layer0([](VXMParams& p) { p.tintMethod = -1; }), true,
          { "Vxm.m_Param.core.eTintMode=TINTCORRECTION.TINTCORRECT_DEFAULT;" }, {} },
        { "unknown aggressiveness", layer0([](VXMParams& p) { p.aggressive = 3; }), false,
          { "param.core.eAggressiveness=AGGRESSIVENESS_MODERATE;" }, {} },
        { "unknown aggressiveness in C#", layer0([](VXMParams& p) { p.aggressive = -1; }), true,
          { "Vxm.m_Param.core.eAggressiveness=AGGRESSIVENESS.MODERATE;" }, {} },
        { "bias mode 4", layer0([](VXMParams& p) { p.skinDepthOn = true; p.skinDepthBias = 4; p.iSkinDepth = 30; }),
          true, { "Vxm.m_Param.core.eBiasMode=BIASMODE.BIAS_NONE;", "Vxm.m_Param.core.fBiasScale=0.30f;" }, {} },
        { "bias mode 9", layer0([](VXMParams& p) { p.skinDepthOn = true; p.skinDepthBias = 9; }), false,
          { "param.core.eBiasMode=BIAS_NONE;" }, {} },
        { "bias mode 5", layer0([](VXMParams& p) { p.skinDepthOn = true; p.skinDepthBias = 5; }), false,
          { "param.core.eBiasMode=BIAS_AUTO;" }, {} },
        { "bias without Skintone", layer0([](VXMParams& p) {
              // Mode 5 gives BIAS_AUTO in the case above. Tone is still on here, so the clear
              // Skintone group alone has to bring the mode back to BIAS_NONE and the scale to
              // 0.0f.
              p.skinDepthOn = true;
              p.skinDepthBias = 5;
              p.bGroupSkintone = false;
          }),
          false, { "param.core.eBiasMode=BIAS_NONE;", "param.core.fBiasScale=0.0f;" }, {} },
        { "DCF vivid in both dialects", layer0([](VXMParams& p) { p.DCF = 2; }), true,
          { "Vxm.m_Param.core.eDCFMode=DCFMODE.FIDELITY_VIVID;" }, {} },
        { "negative skin toning type", layer0([](VXMParams& p) { p.fbSkinToningType = -2; }), false,
          { "param.fb.eSkinToningType=SKINTONINGTYPE_FOUNDATION;" }, {} },
        { "mascara counts for the face engine",
          layer0([](VXMParams& p) { p.bMascara = true; p.iMascara = 10; }), false, { "param.fb.bEnabled=true;" },
          {} },
        { "disabled layer", [](QVXMParams& s) { s.masks[2] = maskRecord(2, 0.0f, true); }, true,
          { "//This layer is DISABLED.  Ignore this set of params if you wish",
            "Vxm.m_Param.mask1.type=VXMCORE_MASK_TYPE.VXMCORE_MASK_NONE;", "Vxm.m_Param.mask1.invert=true;" },
          {} },
        { "radial mask on layer 1", [](QVXMParams& s) {
              // Without this switch the layer counts as disabled and its mask type is written as
              // none, as in the disabled layer case. Layer 1 of the stack is index 0 in the
              // export, since layer 0 has no entry among the exported masks.
              s.params[1].bGroupFinishing = true;
              s.masks[1] = maskRecord(2, 0.0f, false);
          },
          false, { "//This layer is ENABLED", "param.mask[0].type=MASK_RADIAL;", "param.mask[0].centerX=0.30000001f;" },
          {} },
        { "radial mask on layer 1 in C#", [](QVXMParams& s) {
              s.params[1].bGroupFinishing = true;
              s.masks[1] = maskRecord(2, 0.0f, false);
          },
          true, { "Vxm.m_Param.mask0.type=VXMCORE_MASK_TYPE.VXMCORE_MASK_RADIAL;" }, {} },
        { "unknown mask type on an enabled layer", [](QVXMParams& s) {
              // Type 6 has no name in the export, so the type line is left out while the geometry
              // lines are still written.
              s.params[3].bGroupFinishing = true;
              s.masks[3] = maskRecord(6, 0.0f, false);
          },
          false, { "param.mask[2].centerX=0.30000001f;" }, { "param.mask[2].type=" } },
        { "finishing value without its switch", [](QVXMParams& s) {
              // The value 30 has no switch and is written as 0, while -20 has one and is kept. The
              // layer itself stays disabled, which does not suppress its finishing values.
              s.params[2].iFinishTemp = 30;
              s.params[2].iFinishTint = -20;
              s.params[2].bFinishTint = true;
          },
          false, { "param.layer[1].iFinishTemp=0;", "param.layer[1].iFinishTint=-20;" }, {} },
    };
    for (const Case& c : cases) {
        Stack s;
        c.set(s.stack);
        const QStringList all = lines(getAPIStringV10(&s.stack, c.csharp));
        for (const char* line : c.present)
            EXPECT_TRUE(all.contains(QLatin1String(line))) << c.what << ": " << line;
        for (const char* start : c.absent)
            EXPECT_EQ(countStarting(all, QLatin1String(start)), 0) << c.what << ": " << start;
    }
}

TEST(ParamsApiExport, HeaderAndNote)
{
    for (bool csharp : { true, false }) {
        const QString header = QLatin1String(csharp ? kCSharpHeader : kCHeader);
        Stack s;
        QStringList all = lines(getAPIStringV10(&s.stack, csharp));
        ASSERT_GE(all.size(), 2);
        EXPECT_EQ(all[0], header);
        // The underline is as long as the header line.
        EXPECT_EQ(all[1], QStringLiteral("//") + QString(header.size() - 2, QLatin1Char('v')));
        // The fixed lengths are 2 slashes plus 54 or 52 letters.
        EXPECT_EQ(all[1].size(), csharp ? 56 : 54);
        EXPECT_TRUE(all.contains(csharp ? "Vxm.m_Param.v3.bDynamic=false;" : "param.v3.bDynamic=false;"));

        // The dynamic switch of layers 1 to 3 adds no note.
        for (int layer = 1; layer <= 3; ++layer)
            s.stack.params[layer].bDynamic = true;
        // The note would come before the header, so finding the header first shows that there is
        // none.
        EXPECT_EQ(lines(getAPIStringV10(&s.stack, csharp)).first(), header);

        s.stack.params[0].bDynamic = true;
        s.stack.params[0].iDynamic = 30;
        all = lines(getAPIStringV10(&s.stack, csharp));
        ASSERT_GE(all.size(), 4);
        EXPECT_EQ(all[0], QLatin1String(kNote));
        EXPECT_EQ(all[1], QString());
        EXPECT_EQ(all[2], header);
        EXPECT_TRUE(all.contains(csharp ? "Vxm.m_Param.v3.bDynamic=true;" : "param.v3.bDynamic=true;"));
        EXPECT_TRUE(all.contains(csharp ? "Vxm.m_Param.v3.iDynamic=30;" : "param.v3.iDynamic=30;"));
    }
}

TEST(ParamsApiExport, SectionShapes)
{
    for (bool selective : { false, true }) {
        for (bool csharp : { true, false }) {
            Stack s;
            fillEverySection(s.stack);
            // fillEverySection switches this on, so it has to be overridden afterwards. The counts
            // below are the same for both settings: the selective colour lines are written even
            // when the switch is off.
            s.stack.params[0].bSelectiveColor = selective;
            const QString text = getAPIStringV10(&s.stack, csharp);
            const QStringList all = lines(text);
            const QString prefix = csharp ? QStringLiteral("Vxm.m_Param.") : QStringLiteral("param.");

            const QStringList core = section(all, QStringLiteral("// VXMCOREPARAM"));
            // The 96 lines are 40 others followed by 56 selective colour lines, 8 colours with 7
            // members each, at indexes 40 to 95. The last one is -7 because everyCorrectionOn sets
            // the seventh member to -i and i ends at 7.
            EXPECT_EQ(core.size(), 96);
            EXPECT_EQ(countStarting(core, prefix + QStringLiteral("core.selectiveColor[")), 56);
            EXPECT_EQ(core.value(40), prefix + QStringLiteral("core.selectiveColor[0].r=0;"));
            EXPECT_EQ(core.value(95), prefix + QStringLiteral("core.selectiveColor[7].L=-7;"));

            const QString layer[3] = { csharp ? "layer0." : "layer[0].", csharp ? "layer1." : "layer[1].",
                csharp ? "layer2." : "layer[2]." };
            const QString mask[3] = { csharp ? "mask0." : "mask[0].", csharp ? "mask1." : "mask[1].",
                csharp ? "mask2." : "mask[2]." };
            for (int l = 0; l < 3; ++l) {
                EXPECT_EQ(countStarting(all, prefix + layer[l], QStringLiteral(".iFinish")), 10);
                // Three looks with a GUID and a strength each make 6 lines. filter() searches the
                // whole line because the GUID lines of the C dialect start with strcpy. Index 2 is
                // layer 3 of the stack, whose record has looks set but whose section must not
                // contain them.
                EXPECT_EQ(all.filter(prefix + layer[l] + QStringLiteral("lutInput")).size(), l == 2 ? 0 : 6);
                EXPECT_EQ(countStarting(all, QStringLiteral("strcpy(") + prefix + layer[l]), csharp || l == 2 ? 0 : 3);
                EXPECT_EQ(countStarting(all, prefix + mask[l]), 10) << "type, eight geometry lines, invert";
            }

            ASSERT_GE(all.size(), 2);
            // Thirteen copies of the character U+2227 close the text, as the row of v letters
            // opens it. The endsWith check adds what lines() cannot show: the final newline.
            EXPECT_EQ(all[all.size() - 2], QStringLiteral("//") + QString(13, QChar(0x2227)));
            EXPECT_EQ(all.last(), QStringLiteral("//END OF PARAMS"));
            EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n//") + QString(13, QChar(0x2227)) + QStringLiteral("\n//END OF PARAMS\n")));
        }
    }
}

TEST(ParamsApiExport, StacksWithoutFourLayersGiveNothing)
{
    // Must be created before the first call, since it installs the message handler and clears
    // lines left by an earlier capture. Each of the three refused stacks then adds exactly one
    // warning, and the valid one adds none.
    CapturedWarnings warnings;
    EXPECT_TRUE(getAPIStringV10(nullptr, true).isEmpty());
    QVXMParams three(3);
    EXPECT_TRUE(getAPIStringV10(&three, false).isEmpty());
    QVXMParams one(1);
    EXPECT_TRUE(getAPIStringV10(&one, true).isEmpty());
    EXPECT_EQ(CapturedWarnings::lines().size(), 3);

    QVXMParams four(4);
    EXPECT_FALSE(getAPIStringV10(&four, true).isEmpty());
    EXPECT_EQ(CapturedWarnings::lines().size(), 3);
}

namespace {

// A record with every byte 1: every flag set, every integer non-zero (the
// red-eye mode 0x01010101, not 1).
VXMParams everyByteOne()
{
    VXMParams p;
    std::memset(&p, 1, sizeof(p));
    return p;
}

} // namespace

TEST(ParamsApiExport, PreparedRecordClearsExactlyTheGroupsMembers)
{
    using P = VXMParams;
    // Exactly one of the two pointers is set, which tells the loop below whether to expect false
    // or 0.
    struct Cleared {
        bool P::*flag;
        int32_t P::*value;
    };
    const auto f = [](bool P::*m) { return Cleared { m, nullptr }; };
    const auto i = [](int32_t P::*m) { return Cleared { nullptr, m }; };
    struct Case {
        const char* group;
        bool P::*on;
        std::vector<Cleared> cleared;
    };
    const Case cases[] = {
        { "Tone", &P::bGroupTone,
          { f(&P::exposureOn), f(&P::contrastOn), f(&P::skinDepthOn), f(&P::lightDiffusionOn),
            f(&P::bFinishPositiveContrast), f(&P::bLocalContrast), f(&P::bHighlightPreservation) } },
        { "Color", &P::bGroupColor,
          { f(&P::TCCOn), f(&P::DCFOn), f(&P::tintOn), f(&P::bBuiltinOutLutVibrancy), f(&P::bBuiltinInLutSky),
            f(&P::bBuiltinInLutFoliage) } },
        { "Details", &P::bGroupDetails, { f(&P::sharpenOn), f(&P::noiseRemovalOn) } },
        { "Face", &P::bGroupFace, { f(&P::fbFaceSlimOn), f(&P::fbTeethOn), f(&P::fbLipSharpOn) } },
        { "Eyes", &P::bGroupEyes,
          { i(&P::redeye), f(&P::fbEyeEnhanceOn), f(&P::fbEyeEnlargeOn), f(&P::fbEyeCirclesOn), f(&P::fbCatchlightOn) } },
        { "Skin", &P::bGroupSkin, { f(&P::fbSmoothOn), f(&P::fbBlemishOn), f(&P::skinToneCorrectionOn), f(&P::fbDeflashOn) } },
        { "Makeup", &P::bGroupMakeup, { f(&P::fbSkinToningOn), f(&P::fbBlushOn) } },
        { "Looks", &P::bGroupLooks, { f(&P::boutLUT) } },
        { "Preprocess", &P::bGroupPreprocess, { f(&P::bPreprocessEV), f(&P::binLUT) } },
        { "QuickCorrect", &P::bGroupQuickCorrect, { i(&P::iDeltaR), i(&P::iDeltaG), i(&P::iDeltaB) } },
    };
    for (const Case& c : cases) {
        VXMParams in = everyByteOne();
        // The all-ones value 0x01010101 would become 0 whatever the group, as only an exact 1 is
        // kept, and then each case other than Eyes would fail.
        in.redeye = 1;
        // Done before expected is copied, so the cleared group flag itself is expected to come
        // through. Every member not listed in the case must equal its input.
        in.*c.on = false;
        VXMParams expected = in;
        for (const Cleared& m : c.cleared) {
            if (m.flag)
                expected.*m.flag = false;
            else
                expected.*m.value = 0;
        }
        // Starting from zeros makes a member that is never copied differ from the ones in
        // expected.
        VXMParams out = zeroRecord();
        EXPECT_FALSE(getAPIParams(&out, &in)) << "the dynamic switch is set";
// Compares bytes member by member, which also works for arrays and structs without an equality
// operator and leaves padding between members out of it.
#define VXM_EXPECT_MEMBER(name) \
    EXPECT_EQ(std::memcmp(&out.name, &expected.name, sizeof(out.name)), 0) << c.group << ": " #name;
        VXM_PARAMS_MEMBERS(VXM_EXPECT_MEMBER)
#undef VXM_EXPECT_MEMBER
    }
}

TEST(ParamsApiExport, PreparedRecordRules)
{
    // The red-eye mode: 1 only when it was exactly 1, with the Eyes group on.
    const std::tuple<int32_t, bool, int32_t> redEye[] = {
        { 1, true, 1 }, { 2, true, 0 }, { 0, true, 0 }, { -1, true, 0 }, { 0x01010101, true, 0 }, { 1, false, 0 },
    };
    for (const auto& [mode, eyes, expected] : redEye) {
        VXMParams in = everyByteOne();
        in.redeye = mode;
        in.bGroupEyes = eyes;
        VXMParams out;
        getAPIParams(&out, &in);
        EXPECT_EQ(out.redeye, expected) << mode << (eyes ? " with" : " without") << " the Eyes group";
    }

    // Each finishing value only with its own switch.
    for (int k = 0; k < 10; ++k) {
        // The ten switches and ten values are reached by index from the first of each, so both
        // runs must lie together in VXMParams and in the same order. With k = 3 only the fourth
        // value may become 0.
        VXMParams in = everyByteOne();
        (&in.bFinishTemp)[k] = false;
        VXMParams out;
        getAPIParams(&out, &in);
        for (int j = 0; j < 10; ++j)
            EXPECT_EQ((&out.iFinishTemp)[j], j == k ? 0 : 0x01010101) << "switch " << k << ", value " << j;
        // Despite its name this value belongs to bFinishPositiveContrast, a Tone switch, so none
        // of the ten layer switches may clear it.
        EXPECT_EQ(out.iFinishPositiveContrast, 0x01010101) << "not a finishing value of the layer";
    }

    // The dynamic strength and white balance only with the dynamic switch,
    // and the result false exactly when it is set.
    for (bool dynamic : { false, true }) {
        VXMParams in = everyByteOne();
        in.bDynamic = dynamic;
        VXMParams out;
        EXPECT_EQ(getAPIParams(&out, &in), !dynamic);
        EXPECT_EQ(out.bDynamic, dynamic);
        EXPECT_EQ(out.iDynamic, dynamic ? 0x01010101 : 0);
        EXPECT_EQ(out.iDynamicWB, dynamic ? 0x01010101 : 0);
    }

    // Looks, levels and the Skintone and layer switches stay even when
    // their groups are clear.
    VXMParams in = everyByteOne();
    // A clear group takes away switches, not the data behind them: the sky look loses its flag
    // under Color but its GUID has to stay. Skintone clears nothing in the record at all.
    in.bGroupColor = in.bGroupLooks = in.bGroupSkintone = false;
    VXMParams out;
    getAPIParams(&out, &in);
    EXPECT_TRUE(out.guidBuiltinInlutSky == in.guidBuiltinInlutSky);
    EXPECT_TRUE(out.outLUT == in.outLUT);
    EXPECT_EQ(out.iTCC, in.iTCC);
    EXPECT_EQ(out.iOutLUTstrength, in.iOutLUTstrength);
    EXPECT_EQ(out.bGroupFinishing, in.bGroupFinishing);
    EXPECT_EQ(out.bSkintoneAuto, in.bSkintoneAuto);
}
