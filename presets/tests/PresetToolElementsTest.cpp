/*
 * Sends layer values of a parameter stack through XML with Preset's static write functions and
 * back through the matching read functions, then compares both ends. A read function is offered
 * the reader on a start element and answers true once it has consumed the element, or false with
 * the reader unmoved, so several can be chained with || and an untaken element skipped. The
 * selected color range is not part of the stack but lives in QSettings, which the fixture clears
 * before each test. The remaining tests feed handwritten documents with odd values, names, indexes
 * and endings.
 */
#include "Preset.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cstring>

using namespace PresetTest;

namespace {

// Offers every start element below the root to `offer`, skipping what it
// does not take, as the tool panels and layer readers do.
void readDocument(const QByteArray& xml, const std::function<bool(QXmlStreamReader&)>& offer)
{
    auto reader = readerOnRoot(xml);
    while (reader->readNextStartElement()) {
        // The skip relies on the contract of offer: after false the reader must still stand on the
        // start element, and after true it must be at that element's end. Otherwise the loop would
        // lose its place among the root's children.
        if (!offer(*reader))
            reader->skipCurrentElement();
    }
}

bool sameBytes(const void* a, const void* b, size_t n)
{
    // Compares raw memory, so any padding bytes count as well.
    return std::memcmp(a, b, n) == 0;
}

// SetUp() runs before every test of the fixture, so a selected range stored by one test is not
// seen by the next.
class ToolElements : public ::testing::Test {
protected:
    void SetUp() override { useTestSettings(); }
};

// All ten numbers differ, so two fields swapped in writing or reading would be noticed. Tint is
// switched off but still has a value, which shows that a number is saved whatever its flag says.
void setFinishing(VXMParams& p)
{
    p.bFinishTemp = true;
    p.iFinishTemp = -40;
    p.bFinishTint = false;
    p.iFinishTint = 12;
    p.bFinishExposure = true;
    p.iFinishExposure = 33;
    p.bFinishBlacks = true;
    p.iFinishBlacks = -5;
    p.bFinishShadows = true;
    p.iFinishShadows = 21;
    p.bFinishHighlights = true;
    p.iFinishHighlights = -17;
    p.bFinishWhites = true;
    p.iFinishWhites = 9;
    p.bFinishSaturation = true;
    p.iFinishSaturation = -60;
    p.bFinishVibrancy = true;
    p.iFinishVibrancy = 70;
    p.bFinishContrast = true;
    p.iFinishContrast = 15;
}

// Goes field by field over the ten flags and ten numbers, so other differences between the two
// records do not matter.
bool sameFinishing(const VXMParams& a, const VXMParams& b)
{
    return a.bFinishTemp == b.bFinishTemp && a.iFinishTemp == b.iFinishTemp && a.bFinishTint == b.bFinishTint
        && a.iFinishTint == b.iFinishTint && a.bFinishExposure == b.bFinishExposure
        && a.iFinishExposure == b.iFinishExposure && a.bFinishBlacks == b.bFinishBlacks
        && a.iFinishBlacks == b.iFinishBlacks && a.bFinishShadows == b.bFinishShadows
        && a.iFinishShadows == b.iFinishShadows && a.bFinishHighlights == b.bFinishHighlights
        && a.iFinishHighlights == b.iFinishHighlights && a.bFinishWhites == b.bFinishWhites
        && a.iFinishWhites == b.iFinishWhites && a.bFinishSaturation == b.bFinishSaturation
        && a.iFinishSaturation == b.iFinishSaturation && a.bFinishVibrancy == b.bFinishVibrancy
        && a.iFinishVibrancy == b.iFinishVibrancy && a.bFinishContrast == b.bFinishContrast
        && a.iFinishContrast == b.iFinishContrast;
}

} // namespace

TEST_F(ToolElements, FinishingToolsDocument)
{
    QVXMParams source(4);
    setFinishing(source.params[3]);
    const QByteArray xml = document(QStringLiteral("FinishingToolsPreset"),
                                    [&](QXmlStreamWriter& w) { Preset::writeFinishingTools(&source, w, 3); });
    // Ten tools with two elements each, a flag and a number. The first and last names pin the
    // order.
    EXPECT_EQ(childNames(xml).size(), 20);
    EXPECT_EQ(childNames(xml).first(), QStringLiteral("bFinishTemp"));
    EXPECT_EQ(childNames(xml).last(), QStringLiteral("iFinishContrast"));

    QVXMParams target(4);
    readDocument(xml, [&](QXmlStreamReader& r) { return Preset::readFinishingTools(&target, r, 3); });
    EXPECT_TRUE(sameFinishing(target.params[3], source.params[3]));

    // Into another layer of another stack.
    QVXMParams other(4);
    readDocument(xml, [&](QXmlStreamReader& r) { return Preset::readFinishingTools(&other, r, 1); });
    EXPECT_TRUE(sameFinishing(other.params[1], source.params[3]));
    // Layer 3 of this stack was not the target and must not have received the values. The layer is
    // chosen by the caller, not by the document.
    EXPECT_FALSE(sameFinishing(other.params[3], source.params[3]));
}

TEST_F(ToolElements, GraduatedFilterDocument)
{
    QVXMParams source(4);
    // The finishing tools and looks use params[2] while the mask uses masks[1], so mixing up the
    // two indexes would be noticed.
    const int layer = 2;
    VXMMask& mask = source.masks[1];
    mask.type = 3;
    mask.invert = true;
    mask.centerX = 0.25f;
    mask.centerY = 0.75f;
    mask.width = 1.0f;
    // Has seven significant digits on purpose: the text form keeps six, so 1.011164 is written as
    // 1.01116 and that is also what comes back.
    mask.height = 1.011164f;
    mask.radius = 0.1f;
    mask.feather = 0.3f;
    mask.angle = -45.5f;
    mask.transparency = 0.075f;
    setFinishing(source.params[layer]);
    VXMParams& looks = source.params[layer];
    looks.bBuiltinInLutSky = true;
    looks.iBuiltinInLutSky = 35;
    looks.guidBuiltinInlutSky.data[0] = 0x7f;
    looks.bBuiltinInLutFoliage = true;
    looks.iBuiltinInLutFoliageGreen = 12;
    // The last of the 16 bytes, as data[0] above is the first, so both ends of an id are covered.
    looks.guidBuiltinInlutFoliageGreen.data[15] = 0xee;
    looks.iBuiltinInLutFoliageBrown = 13;

    // Holds source by reference, so the same lambda can write the changed stack again at the end
    // of the test.
    const auto write = [&](QXmlStreamWriter& w) {
        Preset::writeMask(&source, w, 1);
        Preset::writeFinishingTools(&source, w, layer);
        Preset::writeLut(&source, w, layer);
    };
    const QByteArray xml = document(QStringLiteral("GraduatedFilterPreset"), write);
    const QStringList names = childNames(xml);
    // Ten mask elements, twenty for the finishing tools and eight for the looks. The looks
    // therefore start at index 30, which mid(30) below relies on.
    ASSERT_EQ(names.size(), 10 + 20 + 8);
    EXPECT_EQ(names.mid(0, 2), QStringList({ "mask.type", "mask.invert" }));
    EXPECT_EQ(names.mid(30), QStringList({ "bBuiltinInLutSky", "iBuiltinInLutSky", "guidBuiltinInlutSky",
                                           "bBuiltinInLutFoliage", "iBuiltinInLutFoliageGreen",
                                           "guidBuiltinInlutFoliageGreen", "iBuiltinInLutFoliageBrown",
                                           "guidBuiltinInlutFoliageBrown" }));
    EXPECT_EQ(elementText(xml, QStringLiteral("mask.width")), QStringLiteral("1"));
    EXPECT_EQ(elementText(xml, QStringLiteral("mask.height")), QStringLiteral("1.01116"));
    EXPECT_EQ(elementText(xml, QStringLiteral("mask.transparency")), QStringLiteral("0.075"));
    // Each byte becomes two hex digits, data[0] first: 7f and then fifteen zero bytes make 32
    // digits.
    EXPECT_EQ(elementText(xml, QStringLiteral("guidBuiltinInlutSky")),
              QStringLiteral("7f000000000000000000000000000000"));

    QVXMParams target(4);
    readDocument(xml, [&](QXmlStreamReader& r) {
        // The readers are tried in another order than the parts were written. That works because
        // each one takes only its own element names.
        return Preset::readFinishingTools(&target, r, layer) || Preset::readLut(&target, r, layer)
            || Preset::readMask(&target, r, 1);
    });
    const VXMMask& m = target.masks[1];
    EXPECT_EQ(m.type, 3u);
    EXPECT_TRUE(m.invert);
    // The floats went through decimal text, so they are compared with a small tolerance instead of
    // exactly.
    EXPECT_FLOAT_EQ(m.centerX, 0.25f);
    EXPECT_FLOAT_EQ(m.centerY, 0.75f);
    EXPECT_FLOAT_EQ(m.width, 1.0f);
    EXPECT_FLOAT_EQ(m.height, 1.01116f);
    EXPECT_FLOAT_EQ(m.radius, 0.1f);
    EXPECT_FLOAT_EQ(m.feather, 0.3f);
    EXPECT_FLOAT_EQ(m.angle, -45.5f);
    EXPECT_FLOAT_EQ(m.transparency, 0.075f);
    EXPECT_TRUE(sameFinishing(target.params[layer], source.params[layer]));
    const VXMParams& t = target.params[layer];
    EXPECT_TRUE(t.bBuiltinInLutSky && t.bBuiltinInLutFoliage);
    EXPECT_EQ(t.iBuiltinInLutSky, 35);
    EXPECT_EQ(t.guidBuiltinInlutSky, looks.guidBuiltinInlutSky);
    EXPECT_EQ(t.iBuiltinInLutFoliageGreen, 12);
    EXPECT_EQ(t.guidBuiltinInlutFoliageGreen, looks.guidBuiltinInlutFoliageGreen);
    EXPECT_EQ(t.iBuiltinInLutFoliageBrown, 13);
    EXPECT_EQ(t.guidBuiltinInlutFoliageBrown, looks.guidBuiltinInlutFoliageBrown);

    // A filter that is off: only finishing tools and looks are saved.
    source.masks[1].type = 0;
    // Type 0 drops the ten mask elements and leaves 20 + 8.
    EXPECT_EQ(childNames(document(QStringLiteral("GraduatedFilterPreset"), write)).size(), 28);
}

TEST_F(ToolElements, MaskLayers)
{
    QVXMParams stack(4);
    stack.masks[0].type = 1;
    stack.masks[1].type = 2;
    stack.masks[1].radius = 0.4f;
    const auto names = [&](int layer) {
        return childNames(
            document(QStringLiteral("m"), [&](QXmlStreamWriter& w) { Preset::writeMask(&stack, w, layer); }));
    };
    // Empty although masks[0] has type 1, so it is the index that rules this layer out, not the
    // type.
    EXPECT_TRUE(names(0).isEmpty());
    EXPECT_EQ(names(1).size(), 10);
    EXPECT_TRUE(names(2).isEmpty()); // type 0
    // The stack has indexes 0 to 3. One past the end and a negative index write nothing.
    EXPECT_TRUE(names(4).isEmpty());
    EXPECT_TRUE(names(-1).isEmpty());

    auto reader = readerOnRoot("<m><mask.type>2</mask.type></m>");
    ASSERT_TRUE(reader->readNextStartElement());
    // Reading refuses the same indexes, 0 and 4. It must answer false without moving, so that the
    // caller can offer the element to another reader or skip it.
    EXPECT_FALSE(Preset::readMask(&stack, *reader, 0));
    EXPECT_FALSE(Preset::readMask(&stack, *reader, 4));
    EXPECT_EQ(reader->name().toString(), QStringLiteral("mask.type")); // left where it was

    // Type 0 switches the layer off and keeps the other members.
    readDocument("<m><mask.type>0</mask.type></m>", [&](QXmlStreamReader& r) { return Preset::readMask(&stack, r, 1); });
    EXPECT_EQ(stack.masks[1].type, 0u);
    EXPECT_FLOAT_EQ(stack.masks[1].radius, 0.4f);
}

TEST_F(ToolElements, ValueFallbacks)
{
    QVXMParams stack(4);
    // Starts from values other than zero, so that the fallbacks checked below are visible as
    // changes.
    stack.params[1].iBuiltinInLutSky = 50;
    stack.params[1].guidBuiltinInlutSky.data[3] = 1;
    readDocument("<r><bFinishTemp>TRUE</bFinishTemp><bFinishTint>yes</bFinishTint>"
                 "<iBuiltinInLutSky>lots</iBuiltinInLutSky><guidBuiltinInlutSky></guidBuiltinInlutSky>"
                 "<guidBuiltinInLutSky>ff</guidBuiltinInLutSky></r>",
                 [&](QXmlStreamReader& r) {
                     return Preset::readFinishingTools(&stack, r, 1) || Preset::readLut(&stack, r, 1);
                 });
    // Flags are read without regard to case, and a word that is not a known form, such as "yes",
    // counts as false. A number that cannot be read becomes 0, replacing the 50 from before.
    EXPECT_TRUE(stack.params[1].bFinishTemp);
    EXPECT_FALSE(stack.params[1].bFinishTint);
    EXPECT_EQ(stack.params[1].iBuiltinInLutSky, 0);
    EXPECT_EQ(stack.params[1].guidBuiltinInlutSky, VXM_GUID {});
}

TEST_F(ToolElements, SelectiveColorDocument)
{
    // The writer takes the selected range from the settings, as the stack has no place for it.
    QSettings().setValue(QStringLiteral("SelectiveColorIndex"), 5);
    QVXMParams source(4);
    VXMParams& p = source.params[0];
    p.bSelectiveColor = true;
    p.bGroupSelectiveColor = true;
    p.bSplitColor = true;
    p.iSplitColorCold = -20;
    p.iSplitColorWarm = 35;
    // Gives each range its own numbers. For i = 6 they are 60, 61, 62, 63, -6, 6 and 12, the text
    // expected for SelectiveColor6 below.
    for (int i = 0; i < 8; ++i)
        p.selectiveColor[i] = { 10 * i, 10 * i + 1, 10 * i + 2, 10 * i + 3, -i, i, 2 * i };

    const QByteArray xml = document(QStringLiteral("SelectiveColorPreset"),
                                    [&](QXmlStreamWriter& w) { Preset::writeSelectiveColor(&source, w); });
    const QStringList names = childNames(xml);
    // Six single values and one element for each of the eight ranges.
    ASSERT_EQ(names.size(), 14);
    EXPECT_EQ(names.mid(0, 6), QStringList({ "bSelectiveColor", "bGroupSelectiveColor", "bSplitColor",
                                             "iSplitColorCold", "iSelectiveColorIndex", "iSplitColorWarm" }));
    EXPECT_EQ(names.last(), QStringLiteral("SelectiveColor7"));
    EXPECT_EQ(elementText(xml, QStringLiteral("iSelectiveColorIndex")), QStringLiteral("5"));
    EXPECT_EQ(elementText(xml, QStringLiteral("SelectiveColor6")), QStringLiteral("60|61|62|63|-6|6|12"));

    // Moves the setting away from 5, so that finding 5 at the end proves the read stored it.
    QSettings().setValue(QStringLiteral("SelectiveColorIndex"), 0);
    QVXMParams target(4);
    readDocument(xml, [&](QXmlStreamReader& r) { return Preset::readSelectiveColor(&target, r); });
    EXPECT_TRUE(sameBytes(target.params[0].selectiveColor, p.selectiveColor, sizeof(p.selectiveColor)));
    EXPECT_TRUE(target.params[0].bSelectiveColor && target.params[0].bGroupSelectiveColor
                && target.params[0].bSplitColor);
    EXPECT_EQ(target.params[0].iSplitColorCold, -20);
    EXPECT_EQ(target.params[0].iSplitColorWarm, 35);
    EXPECT_EQ(QSettings().value(QStringLiteral("SelectiveColorIndex")).toInt(), 5);
}

TEST_F(ToolElements, EachReadSelectedRangeIsStoredWhateverWasStoredMeanwhile)
{
    const QString key = QStringLiteral("SelectiveColorIndex");
    // Reads a document with just this element into a throwaway stack; the effect to look at is the
    // one on the settings.
    const auto readIndex = [](const char* text) {
        QVXMParams stack(4);
        readDocument(QByteArray("<r><iSelectiveColorIndex>") + text + "</iSelectiveColorIndex></r>",
                     [&](QXmlStreamReader& r) { return Preset::readSelectiveColor(&stack, r); });
    };
    QSettings().remove(key);
    readIndex("0");
    // A missing key would also read as 0, so contains() is needed to show that 0 was really
    // stored.
    EXPECT_TRUE(QSettings().contains(key));
    EXPECT_EQ(QSettings().value(key).toInt(), 0);
    readIndex("3");
    // The same index twice, then once more after a change to 1 below. A reader that remembered its
    // last value and skipped equal ones would leave the 1 in place.
    readIndex("3");
    EXPECT_EQ(QSettings().value(key).toInt(), 3);
    // Changed elsewhere (the panel): the next read that names 3 stores 3 again.
    QSettings().setValue(key, 1);
    readIndex("3");
    EXPECT_EQ(QSettings().value(key).toInt(), 3);
    QSettings().setValue(key, 0);
}

TEST_F(ToolElements, SelectiveColorNamesAndRanges)
{
    QVXMParams stack(4);
    // An independent copy taken before reading, to show which ranges and layers stay untouched.
    const QVXMParams before(&stack);
    readDocument("<r><SelectiveColor12>1|2|3|4|5|6|7</SelectiveColor12>"
                 "<SelectiveColor5>1|2|3</SelectiveColor5>"
                 "<SelectiveColorX>9|9|9|9|9|9|9</SelectiveColorX>"
                 "<SelectiveColor>9|9|9|9|9|9|9</SelectiveColor>"
                 "<SelectiveColor8>9|9|9|9|9|9|9</SelectiveColor8>"
                 "<SelectiveColor9>9|9|9|9|9|9|9</SelectiveColor9></r>",
                 [&](QXmlStreamReader& r) { return Preset::readSelectiveColor(&stack, r); });
    const VXMP_SELECTIVECOLOR two = { 1, 2, 3, 4, 5, 6, 7 };
    const VXMP_SELECTIVECOLOR zero = {};
    // SelectiveColor12 lands in range 2: the last digit of the name picks the range.
    EXPECT_TRUE(sameBytes(&stack.params[0].selectiveColor[2], &two, sizeof(two)));
    // Three numbers instead of seven clear the whole range; the 1, 2 and 3 are not kept.
    EXPECT_TRUE(sameBytes(&stack.params[0].selectiveColor[5], &zero, sizeof(zero)));
    for (int i : { 0, 1, 3, 4, 6, 7 })
        EXPECT_TRUE(sameBytes(&stack.params[0].selectiveColor[i], &before.params[0].selectiveColor[i],
                              sizeof(VXMP_SELECTIVECOLOR)))
            << i;
    // Ranges 8 and 9 would lie in the next layer's record.
    EXPECT_TRUE(sameBytes(&stack.params[1], &before.params[1], sizeof(VXMParams)));

    auto reader = readerOnRoot("<r><SelectiveColorX>1</SelectiveColorX><SelectiveColor8>1</SelectiveColor8></r>");
    ASSERT_TRUE(reader->readNextStartElement());
    // A name that does not end in a digit is not taken, so the reader stays and the test has to
    // skip the element itself.
    EXPECT_FALSE(Preset::readSelectiveColor(&stack, *reader));
    EXPECT_EQ(reader->name().toString(), QStringLiteral("SelectiveColorX"));
    reader->skipCurrentElement();
    ASSERT_TRUE(reader->readNextStartElement());
    // The index 8 is past the eight ranges, yet the element counts as taken. Its value is dropped,
    // and the reader has moved to its end, as the next line checks.
    EXPECT_TRUE(Preset::readSelectiveColor(&stack, *reader)); // taken and dropped
    EXPECT_TRUE(reader->isEndElement());

    VXMP_SELECTIVECOLOR range = { 1, 1, 1, 1, 1, 1, 1 };
    // The result is the count of numbers found. Seven fill the block, while the three in the next
    // call are reported as 3 and leave it all zero.
    EXPECT_EQ(Preset::readSelectiveColorBlock(range, "4|5|6|7|8|9|10"), 7);
    EXPECT_EQ(range.L, 10);
    EXPECT_EQ(Preset::readSelectiveColorBlock(range, "4|5|6"), 3);
    EXPECT_TRUE(sameBytes(&range, &zero, sizeof(zero)));
    EXPECT_EQ(Preset::readSelectiveColorBlock(range, ""), -1);
    EXPECT_EQ(Preset::writeSelectiveColorBlock({ 337, 352, 7, 22, -1, 0, 5 }), QStringLiteral("337|352|7|22|-1|0|5"));
}

TEST_F(ToolElements, SelectedRangeStaysWithinTheEightRanges)
{
    struct Case {
        const char* text;
        int stored;
    };
    // Numbers past the end are pulled back to 7, negative ones and text that is no number become
    // 0.
    const Case cases[] = { { "3", 3 }, { "7", 7 }, { "8", 7 }, { "12", 7 }, { "-3", 0 }, { "x", 0 } };
    for (const Case& c : cases) {
        QVXMParams stack(4);
        // None of the cases expects 4, so a read that stored nothing would fail.
        QSettings().setValue(QStringLiteral("SelectiveColorIndex"), 4);
        readDocument(QStringLiteral("<r><iSelectiveColorIndex>%1</iSelectiveColorIndex></r>")
                         .arg(QLatin1String(c.text))
                         .toUtf8(),
                     [&](QXmlStreamReader& r) { return Preset::readSelectiveColor(&stack, r); });
        EXPECT_EQ(QSettings().value(QStringLiteral("SelectiveColorIndex")).toInt(), c.stored) << c.text;
    }

    // A setting out of range from elsewhere is written within range.
    QSettings().setValue(QStringLiteral("SelectiveColorIndex"), 11);
    QVXMParams stack(4);
    const QByteArray xml = document(QStringLiteral("SelectiveColorPreset"),
                                    [&](QXmlStreamWriter& w) { Preset::writeSelectiveColor(&stack, w); });
    EXPECT_EQ(elementText(xml, QStringLiteral("iSelectiveColorIndex")), QStringLiteral("7"));
}

TEST_F(ToolElements, MalformedDocumentsStopWithoutHarm)
{
    // Covers input that ends inside an element, a child element in the middle of a range's
    // numbers, an end tag that does not match, and no content at all. In the second row the stray
    // <x/> must stop the reading before bSplitColor, in the third </Other> must stop it before
    // iFinishTint.
    const char* broken[] = {
        "<SelectiveColorPreset><bSelectiveColor>true</bSelectiveColor><SelectiveColor2>1|2|3|4|5|6|7",
        "<SelectiveColorPreset><SelectiveColor1>1|2<x/>|3</SelectiveColor1><bSplitColor>true</bSplitColor>",
        "<FinishingToolsPreset><iFinishTemp>5</iFinishTemp></Other><iFinishTint>6</iFinishTint>",
        "<GraduatedFilterPreset><mask.type>2",
        "",
    };
    for (const char* xml : broken) {
        QVXMParams stack(4);
        const QVXMParams before(&stack);
        auto reader = readerOnRoot(QByteArray(xml));
        // This loop stops in the same way at a normal end and at an error, so hasError()
        // afterwards is what tells them apart.
        while (reader->readNextStartElement()) {
            if (!Preset::readSelectiveColor(&stack, *reader) && !Preset::readFinishingTools(&stack, *reader, 3)
                && !Preset::readMask(&stack, *reader, 1))
                reader->skipCurrentElement();
        }
        EXPECT_TRUE(reader->hasError()) << xml;
        EXPECT_FALSE(stack.params[0].bSplitColor) << xml; // nothing read after the error
        EXPECT_EQ(stack.params[3].iFinishTint, before.params[3].iFinishTint) << xml;
        // Layer 1 is the index handed to readMask(), which may change masks[1] but not params[1].
        EXPECT_TRUE(sameBytes(&stack.params[1], &before.params[1], sizeof(VXMParams))) << xml;
    }
}
