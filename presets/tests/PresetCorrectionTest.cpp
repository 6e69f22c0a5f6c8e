/*
 * Exercises how a Preset writes its first parameter record as a correction element, in the full
 * form and in the version 2 form, and how it reads both back. Tests change params(0), write it
 * through correctionOf or version2CorrectionOf and compare element texts, or feed XML through
 * readInto and readProfileInto and inspect the members. What a file leaves out matters as much as
 * what it holds: after the elements are read, the group switches and the dark-skin switch may be
 * derived from other values.
 */
#include "Preset.h"

#include "PresetTestSupport.h"
#include "VXMParamsMembers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace PresetTest;

namespace {

QByteArray correctionOf(const Preset& p)
{
    return document(QStringLiteral("profile"), [&p](QXmlStreamWriter& w) { p.writeCorrection(w); });
}

QByteArray version2CorrectionOf(const Preset& p)
{
    return document(QStringLiteral("profile"), [&p](QXmlStreamWriter& w) { p.writeCorrectionVersion2(w); });
}

// Reads <correction>content</correction> into the preset; returns whether
// the reader ended in an error.
bool readInto(Preset& p, const QString& content)
{
    // The content is inserted without escaping, so cases can pass markup with several or nested
    // elements.
    const QByteArray xml = QStringLiteral("<correction>%1</correction>").arg(content).toUtf8();
    auto reader = readerOnRoot(xml);
    // readCorrection expects the reader to stand on the start of the correction element, which
    // here is the root itself.
    p.readCorrection(*reader);
    return reader->hasError();
}

// Reads a whole document whose root is a profile holding a correction.
void readProfileInto(Preset& p, const QByteArray& xml)
{
    auto reader = readerOnRoot(xml);
    // The root is the profile, so one step is needed to reach the correction. A failed assertion
    // leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(reader->readNextStartElement());
    ASSERT_EQ(reader->name().toString(), QStringLiteral("correction"));
    p.readCorrection(*reader);
    ASSERT_FALSE(reader->hasError()) << reader->errorString().toStdString();
    // The reader must stop at the correction's own end tag, so that a caller can continue with the
    // elements that follow it.
    ASSERT_TRUE(reader->isEndElement());
    EXPECT_EQ(reader->name().toString(), QStringLiteral("correction"));
}

// A different valid value for every member type.
void perturb(bool& v) { v = !v; }
// RoundTrip relies on this exact step of 7 for a member that no element carries.
void perturb(int32_t& v) { v += 7; }
// Flips one bit in each of the four bytes, so the value always changes and cannot overflow.
void perturb(uint32_t& v) { v ^= 0x01010101u; }
void perturb(float& v) { v += 0.25f; }
void perturb(VXM_GUID& g) { g.data[5] ^= 0x5a; }
// Taken as a reference to the whole array so that the member binds to this overload and does not
// decay to a pointer.
void perturb(VXMP_SELECTIVECOLOR (&ranges)[8])
{
    for (VXMP_SELECTIVECOLOR& c : ranges)
        c.H += 3;
}

void perturbAll(VXMParams& p)
{
// Makes one call per listed member, with the overload chosen by its type. A listed member whose
// type has no overload fails to compile, so a new type cannot slip through unperturbed.
#define PERTURB(m) perturb(p.m);
    VXM_PARAMS_MEMBERS(PERTURB)
#undef PERTURB
}

// A record away from the defaults in many members.
void customise(VXMParams& p)
{
    // This value and the next carry more digits than their text forms keep, so the tests can see
    // the rounding.
    p.fTintScale = 0.4567f;
    p.shrp_scal_1 = 0.123456789f;
    p.fContrast = 0.53f;
    p.iDeltaR = -12;
    p.colorSkinToning = 0xFFF5BCA9u;
    // Index 0 is the lowest value of a one-based element and must be written as 1.
    p.fbSmoothMode = 0;
    p.fbSkinToningType = 4;
    p.fbLipSharpType = 2;
    // The first and last bytes are set so that both ends of the GUID text are checked.
    p.inLUT.data[0] = 0xAB;
    p.inLUT.data[15] = 0x01;
    p.bGroupTone = true;
    p.bGroupEyes = true;
    p.bGroupQuickCorrect = true;
    p.bDarkSkin = true; // stands although iDarkSkin is 0
    p.iDarkSkin = 0;
    p.dp2_fGamma = 2.2f;
    p.bSplitColor = true;
    p.iSplitColorWarm = -30;
    p.selectiveColor[3].S = 44;
}

class PresetCorrection : public ::testing::Test {
protected:
    void SetUp() override { useTestSettings(); }
};

} // namespace

TEST_F(PresetCorrection, ElementNamesInWrittenOrder)
{
    const QStringList golden = readLines(QStringLiteral(PRESETS_TEST_DATA "/correction-elements.txt"));
    // Checking the length of the golden list first tells a file that was not read in full from a
    // real difference in the names.
    ASSERT_EQ(golden.size(), 142 + 14);
    Preset p;
    // The lists are compared in order, so moving an element in the writer fails here just as
    // adding or removing one does.
    EXPECT_EQ(childNames(correctionOf(p), QStringLiteral("correction")), golden);

    const QStringList golden2 = readLines(QStringLiteral(PRESETS_TEST_DATA "/correction-v2-elements.txt"));
    ASSERT_EQ(golden2.size(), 66);
    EXPECT_EQ(childNames(version2CorrectionOf(p), QStringLiteral("correction")), golden2);
}

TEST_F(PresetCorrection, WrittenValues)
{
    Preset p;
    customise(*p.params(0));
    const QByteArray xml = correctionOf(p);
    struct Case {
        const char* element;
        const char* text;
    };
    // Most texts follow from customise(): 0xFFF5BCA9 is 4294294697 in decimal, and the saturation
    // of 44 is the sixth field of SelectiveColor3. Entries that customise() does not touch, such
    // as skinToneScale, outLUT and bGroupColor, show the defaults.
    const Case cases[] = {
        { "tintScale", "46" }, // 45.67 hundredths, to the nearest
        { "contrast", "53" },
        { "shrp_scal_1", "0.123457" },
        { "skinToneScale", "1" },
        { "iDeltaR", "-12" },
        { "colorSkinToning", "4294294697" },
        { "fbSmoothMode", "1" }, // one-based
        { "fbSkinToningType", "5" },
        { "inLUT", "ab000000000000000000000000000001" },
        { "outLUT", "00000000000000000000000000000000" },
        { "bGroupTone", "true" },
        { "bGroupColor", "false" },
        { "bGroupGradfilter", "false" },
        { "dp2_fGamma", "2.2" },
        { "iSplitColorWarm", "-30" },
        { "SelectiveColor3", "97|112|127|142|0|44|0" },
        { "iSelectiveColorIndex", "0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(elementText(xml, QString::fromLatin1(c.element)), QString::fromLatin1(c.text)) << c.element;
}

// Read into a record that differs in every member, then written again: the
// same text, so every element is read back and no value drifts.
TEST_F(PresetCorrection, RoundTrip)
{
    Preset source;
    customise(*source.params(0));
    // Kept on the stack and not in the parameter record, so perturbAll does not reach it; the
    // check after reading covers it on its own.
    source.paramsStack()->setGradFiltersEnabled(true);
    const QByteArray first = correctionOf(source);

    Preset target;
    *target.params(0) = *source.params(0);
    // Starting from a copy and then changing each listed member makes sure that none agrees with
    // the source by chance. An element the reader missed would leave the changed value and alter
    // the text.
    perturbAll(*target.params(0));
    readProfileInto(target, first);
    // Compares the texts and not the records, since writing rounds some values: 0.4567 is stored
    // as 46 and comes back as 0.46.
    EXPECT_EQ(QString::fromUtf8(correctionOf(target)), QString::fromUtf8(first));
    EXPECT_TRUE(target.paramsStack()->gradFiltersEnabled());

    const VXMParams& r = *target.params(0);
    EXPECT_FLOAT_EQ(r.fTintScale, 0.46f);
    EXPECT_FLOAT_EQ(r.shrp_scal_1, 0.123457f);
    EXPECT_EQ(r.fbSmoothMode, 0);
    EXPECT_EQ(r.iDeltaR, -12);
    // The file says true explicitly, and that holds although iDarkSkin is 0.
    EXPECT_TRUE(r.bDarkSkin);
    // Not carried by any element: keeps what it was.
    EXPECT_EQ(r.iSkinToneAux, source.params(0)->iSkinToneAux + 7);
}

// Reading and writing again keeps a hundredths value instead of losing a
// hundredth on each save.
TEST_F(PresetCorrection, HundredthsDoNotDrift)
{
    // 53 is read as 0.53f, and multiplying that float by 100 gives slightly less than 53. Rounding
    // writes 53 again, where cutting off the fraction would write 52. The list also covers zero, a
    // negative value and one above 100.
    for (const char* text : { "53", "29", "57", "58", "99", "1", "0", "-7", "150" }) {
        Preset p;
        readInto(p, QStringLiteral("<tintScale>%1</tintScale><contrast>%1</contrast>").arg(QLatin1String(text)));
        const QByteArray xml = correctionOf(p);
        EXPECT_EQ(elementText(xml, QStringLiteral("tintScale")), QLatin1String(text));
        EXPECT_EQ(elementText(xml, QStringLiteral("contrast")), QLatin1String(text));
    }
}

TEST_F(PresetCorrection, ReadValues)
{
    struct Case {
        const char* content;
        std::function<bool(const VXMParams&)> holds;
        const char* what;
    };
    // Beyond plain values, the table fixes these rules. Text that does not parse gives a fallback,
    // which for fbSmooth is 1 and not 0. Of two equal elements the later one wins, but noiseDetail
    // beats noiseDetails and tintMethod beats whiteBalanceType in either order. A positive
    // iDarkSkin turns the dark-skin switch on and other values turn it off, unless bDarkSkin is
    // given.
    const Case cases[] = {
        { "<tintOn>TRUE</tintOn>", [](const VXMParams& p) { return p.tintOn; }, "upper-case true" },
        { "<tintOn>True</tintOn>", [](const VXMParams& p) { return p.tintOn; }, "mixed-case true" },
        { "<ASSOn>1</ASSOn>", [](const VXMParams& p) { return !p.ASSOn; }, "the digit one" },
        { "<ASSOn>yes</ASSOn>", [](const VXMParams& p) { return !p.ASSOn; }, "yes" },
        { "<ASSOn></ASSOn>", [](const VXMParams& p) { return !p.ASSOn; }, "empty switch" },
        { "<fbSmooth></fbSmooth>", [](const VXMParams& p) { return p.iFlawraSmooth == 1; }, "empty fbSmooth" },
        { "<fbSmooth>x</fbSmooth>", [](const VXMParams& p) { return p.iFlawraSmooth == 1; }, "bad fbSmooth" },
        { "<fbSmooth>0</fbSmooth>", [](const VXMParams& p) { return p.iFlawraSmooth == 0; }, "fbSmooth 0" },
        { "<strength></strength>", [](const VXMParams& p) { return p.iStrength == 0; }, "empty strength" },
        { "<fbSmoothMode></fbSmoothMode>", [](const VXMParams& p) { return p.fbSmoothMode == -1; },
          "empty E value" },
        { "<fbSmoothType>3</fbSmoothType>", [](const VXMParams& p) { return p.fbSmoothType == 2; }, "E value" },
        { "<colorBlush>4294294697</colorBlush>", [](const VXMParams& p) { return p.colorBlush == 0xFFF5BCA9u; },
          "colour" },
        { "<colorBlush>-1</colorBlush>", [](const VXMParams& p) { return p.colorBlush == 0; }, "bad colour" },
        { "<iDeltaR>-12</iDeltaR>", [](const VXMParams& p) { return p.iDeltaR == -12; }, "negative" },
        { "<shrp_scal_1>abc</shrp_scal_1>", [](const VXMParams& p) { return p.shrp_scal_1 == 0.0f; },
          "bad float" },
        { "<tintScale>45</tintScale>", [](const VXMParams& p) { return p.fTintScale == 45.0f / 100.0f; },
          "hundredths" },
        { "<inLUT>zz</inLUT>", [](const VXMParams& p) { return p.inLUT == VXM_GUID {}; }, "bad GUID" },
        { "<inLUT>AB000000000000000000000000000C01</inLUT>",
          [](const VXMParams& p) { return p.inLUT.data[0] == 0xAB && p.inLUT.data[14] == 0x0C; },
          "upper-case GUID" },
        { "<Strength>5</Strength>", [](const VXMParams& p) { return p.iStrength == 100; }, "case differs" },
        { "<unknown><strength>5</strength><deeper/></unknown><TCC>9</TCC>",
          [](const VXMParams& p) { return p.iStrength == 100 && p.iTCC == 9; }, "unknown element skipped" },
        { "<noiseDetails>4</noiseDetails>", [](const VXMParams& p) { return p.noiseDetail == 4; },
          "noiseDetails alone" },
        { "<noiseDetail>2</noiseDetail><noiseDetails>4</noiseDetails>",
          [](const VXMParams& p) { return p.noiseDetail == 2; }, "noiseDetail first" },
        { "<noiseDetails>4</noiseDetails><noiseDetail>2</noiseDetail>",
          [](const VXMParams& p) { return p.noiseDetail == 2; }, "noiseDetails first" },
        { "<whiteBalanceType>3</whiteBalanceType>", [](const VXMParams& p) { return p.tintMethod == 3; },
          "whiteBalanceType alone" },
        { "<tintMethod>2</tintMethod><whiteBalanceType>3</whiteBalanceType>",
          [](const VXMParams& p) { return p.tintMethod == 2; }, "tintMethod first" },
        { "<whiteBalanceType>3</whiteBalanceType><tintMethod>2</tintMethod>",
          [](const VXMParams& p) { return p.tintMethod == 2; }, "whiteBalanceType first" },
        { "<TCC>1</TCC><TCC>2</TCC>", [](const VXMParams& p) { return p.iTCC == 2; }, "later one wins" },
        { "<bGroupGradfilter>true</bGroupGradfilter>",
          [](const VXMParams& p) { return p.bGroupTone && p.bGroupEyes && !p.bGroupColor; },
          "only the graduated-filter element keeps the switches" },
        { "<iDarkSkin>30</iDarkSkin>", [](const VXMParams& p) { return p.bDarkSkin; }, "dark skin derived on" },
        { "<iDarkSkin>-5</iDarkSkin><bGroupTone>true</bGroupTone>", [](const VXMParams& p) { return !p.bDarkSkin; },
          "dark skin derived off" },
        { "<iDarkSkin>0</iDarkSkin>", [](const VXMParams& p) { return !p.bDarkSkin; }, "dark skin 0" },
        { "<iDarkSkin>30</iDarkSkin><bDarkSkin>false</bDarkSkin>", [](const VXMParams& p) { return !p.bDarkSkin; },
          "explicit dark skin stands" },
    };
    for (const Case& c : cases) {
        // A new preset for each case, so that no value read by an earlier case can satisfy a later
        // one.
        Preset p;
        // Switches that no record of these cases derives from its values.
        p.params(0)->bGroupTone = true;
        p.params(0)->bGroupEyes = true;
        p.params(0)->exposureOn = true;
        // Starts on, so the cases that expect it off show that the reader really cleared it.
        p.params(0)->bDarkSkin = true;
        // Values that do not parse and unknown elements are not reader errors; only broken XML is.
        EXPECT_FALSE(readInto(p, QString::fromLatin1(c.content))) << c.what;
        EXPECT_TRUE(c.holds(*p.params(0))) << c.what;
    }
}

TEST_F(PresetCorrection, GroupSwitchesDerivedWithoutGroupElements)
{
    // The selective-color switch does not count as a group element here: with it alone in the
    // file, the other group switches are still derived.
    for (const char* content : { "", "<bGroupSelectiveColor>true</bGroupSelectiveColor>" }) {
        Preset p;
        // Reading changes the record in place, so this reference shows the results afterwards.
        VXMParams& r = *p.params(0);
        r.bGroupTone = true; // not on by any switch below
        // Off at the start, so that finding it on later can only come from tintOn.
        r.bGroupColor = false;
        r.redeye = 0;
        readInto(p, QStringLiteral("<tintOn>true</tintOn><fbTeethOn>true</fbTeethOn>%1").arg(QLatin1String(content)));
        EXPECT_TRUE(r.bGroupColor) << content;
        EXPECT_TRUE(r.bGroupFace) << content;
        EXPECT_TRUE(r.bGroupTone) << content; // exposure and contrast are on by default
        EXPECT_FALSE(r.bGroupEyes) << content;
        EXPECT_FALSE(r.bGroupQuickCorrect) << content;
        EXPECT_TRUE(r.bGroupSkintone) << content; // automatic skin tone is off
    }

    Preset p;
    p.params(0)->bGroupColor = false;
    // With bGroupSkintone present nothing is derived, and bGroupColor stays off although tintOn is
    // on.
    readInto(p, QStringLiteral("<tintOn>true</tintOn><bGroupSkintone>false</bGroupSkintone>"));
    EXPECT_FALSE(p.params(0)->bGroupColor);
}

TEST_F(PresetCorrection, MalformedContentKeepsWhatWasRead)
{
    // A child inside a value, a premature end (the value read so far is
    // kept), a stray end tag.
    struct Broken {
        const char* xml;
        // The expected iTeeth. 50 is the value of a new preset, untouched because the error came
        // before fbTeeth. 0 means the element was entered but gave no text, and empty text parses
        // as 0.
        int teeth;
    };
    const Broken broken[] = {
        { "<correction><strength>5</strength><iDarkSkin>9</iDarkSkin><TCC>7<bad/></TCC><fbTeeth>3</fbTeeth>"
          "</correction>",
          50 },
        // The stream cannot tell that the last text has ended: none is read.
        { "<correction><strength>5</strength><iDarkSkin>9</iDarkSkin><TCC>7</TCC><fbTeeth>3", 0 },
        { "<correction><strength>5</strength><iDarkSkin>9</iDarkSkin><TCC>7</TCC></wrong><fbTeeth>3</fbTeeth>",
          50 },
    };
    for (const Broken& b : broken) {
        // Created before the read so that it catches the messages the read logs.
        CapturedLog log;
        Preset p;
        auto reader = readerOnRoot(QByteArray(b.xml));
        p.readCorrection(*reader);
        EXPECT_TRUE(reader->hasError()) << b.xml;
        // Elements read before the error keep their values; nothing is rolled back.
        EXPECT_EQ(p.params(0)->iStrength, 5) << b.xml;
        EXPECT_EQ(p.params(0)->iTCC, 7) << b.xml;
        EXPECT_EQ(p.params(0)->iTeeth, b.teeth) << b.xml;
        EXPECT_TRUE(p.params(0)->bDarkSkin) << b.xml; // derived all the same
        EXPECT_FALSE(log.lines().isEmpty()) << b.xml;
    }

    CapturedLog log;
    Preset p;
    // An unknown element is no error: it is logged once by name, and reading goes on with the next
    // element.
    EXPECT_FALSE(readInto(p, QStringLiteral("<surprise>1</surprise><TCC>4</TCC>")));
    EXPECT_EQ(p.params(0)->iTCC, 4);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("surprise")));
}

TEST_F(PresetCorrection, Version2Values)
{
    Preset p;
    VXMParams& r = *p.params(0);
    // Above the range of this form, which stops at 100 hundredths, so it is written as 100.
    r.fTintScale = 1.5f;
    // This and the light diffusion are percentages here but fractions in the text: 50 becomes 0.5
    // and 20 becomes 0.2.
    r.iFidelity = 50;
    r.iLightDiffusion = 20;
    r.fbTeethOn = true;
    // Version 2 folds the group switch into the single ones: teeth whitening is on but its group
    // is off, so it is written as false. Tint has both on and is written as true.
    r.bGroupFace = false;
    r.tintOn = true;
    r.bGroupColor = true;
    r.ASSOn = true;
    r.bComplexionAdjustment = true;
    r.bHighlightPreservation = true;
    r.bFAE = true;
    r.iBlackEnhance = 20;
    const QByteArray xml = version2CorrectionOf(p);
    struct Case {
        const char* element;
        const char* text;
    };
    // fbSmoothMode and contrast are not set above and show what a new preset gives.
    const Case cases[] = {
        { "tintScale", "100" }, { "DCFLevel", "0.5" }, { "lightDiffusionLevel", "0.2" },
        { "fbTeethOn", "false" }, { "tintOn", "true" }, { "ASSOn", "true" },
        { "bComplexionAdjustment", "true" }, { "bHighlightPreservation", "true" }, { "FAEOn", "true" },
        { "blackEnhance", "20" }, { "fbSmoothMode", "2" }, { "contrast", "50" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(elementText(xml, QString::fromLatin1(c.element)), QString::fromLatin1(c.text)) << c.element;

    // Within the range, the value is written as plain hundredths.
    r.fTintScale = 0.45f;
    EXPECT_EQ(elementText(version2CorrectionOf(p), QStringLiteral("tintScale")), QStringLiteral("45"));
    // A single-digit percentage must keep its leading zero after the point: 5 becomes 0.05 and not
    // 0.5.
    r.iFidelity = 5;
    r.iLightDiffusion = 0;
    EXPECT_EQ(elementText(version2CorrectionOf(p), QStringLiteral("DCFLevel")), QStringLiteral("0.05"));
    EXPECT_EQ(elementText(version2CorrectionOf(p), QStringLiteral("lightDiffusionLevel")), QStringLiteral("0"));
}

TEST_F(PresetCorrection, Version2ReadBack)
{
    Preset source;
    VXMParams& s = *source.params(0);
    s.fTintScale = 1.5f;
    // This value and the next five differ from a new preset on purpose. If the reader took them
    // over, the comparisons with the fresh preset below would fail.
    s.MinStrength = 9;
    s.iBlackEnhance = 3;
    s.bFAE = false;
    s.iLightDiffusion = 77;
    s.iFidelity = 66;
    s.inLUT.data[0] = 1;
    s.iTCC = 120;
    s.tintOn = true;
    s.bGroupColor = false; // tint goes off
    s.fbTeethOn = true;
    s.bGroupFace = true;
    s.bGroupTone = true; // exposure and contrast stay on

    Preset target;
    {
        CapturedLog log;
        readProfileInto(target, version2CorrectionOf(source));
        EXPECT_EQ(log.lines().size(), 4); // the four names the reader does not know
    }
    // Supplies the default values, so the test does not have to repeat them as numbers.
    const Preset fresh;
    const VXMParams& r = *target.params(0);
    const VXMParams& f = *fresh.params(0);
    // The writer had already cut 1.5 to 100 hundredths, so the excess is lost for good.
    EXPECT_FLOAT_EQ(r.fTintScale, 1.0f);
    EXPECT_EQ(r.iTCC, 120);
    // The source held 9; the target keeps its default because this value does not come back
    // through version 2.
    EXPECT_EQ(r.MinStrength, f.MinStrength);
    EXPECT_EQ(r.iBlackEnhance, f.iBlackEnhance);
    EXPECT_EQ(r.bFAE, f.bFAE);
    EXPECT_EQ(r.iLightDiffusion, f.iLightDiffusion);
    EXPECT_EQ(r.iFidelity, f.iFidelity);
    EXPECT_EQ(r.inLUT, f.inLUT);
    // Written as false because its group was off in the source, so the original setting of the
    // single switch cannot be recovered.
    EXPECT_FALSE(r.tintOn);
    EXPECT_TRUE(r.fbTeethOn);
    // Group switches recomputed from the switches that came back.
    EXPECT_TRUE(r.bGroupFace);
    EXPECT_TRUE(r.bGroupTone);
    // Follows from the tint switch that came back off, not from a stored group value.
    EXPECT_FALSE(r.bGroupColor);
    EXPECT_FALSE(r.bGroupLooks);
}
