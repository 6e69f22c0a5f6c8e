/*
 * Exercises the XML form of presets, groups and whole preset files by writing them, inspecting the
 * elements and reading them back. Tests of a single element stream it into memory and check child
 * names and texts. Tests of a whole file go through save and fromFile inside a temporary folder.
 * The groups handed to a PresetFile by a test stay owned by that test, while groups that come out
 * of a read must be freed by the reader's side. The product setting decides which root element is
 * accepted, so it is set before each test and put back afterwards.
 */
#include "PresetFile.h"

#include "Environment.h"
#include "FileSizeLimit.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

using namespace PresetTest;

namespace {

using PresetPtr = QSharedPointer<Preset>;

// Gives each test a fresh folder and the default product. The helpers turn a preset file into
// bytes and bytes into a file, so that a test can compare exact output or feed in handwritten XML.
class PresetFileFormat : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to a folder that
    // could not be created.
    void SetUp() override
    {
        useTestSettings();
        useProduct(kProductBuild);
        ASSERT_TRUE(m_dir.isValid());
    }
    // Puts the default product back even when a test has switched it and then failed, because
    // gtest runs TearDown after a failed body as well.
    void TearDown() override { useProduct(kProductBuild); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Saves and returns what reached the disk. A failed save is only recorded, and the caller goes
    // on with whatever the path holds, or with empty bytes. Calls that leave out the name write
    // over the same out.lumvane.
    QByteArray write(const PresetFile& file, bool asEditable = true, const QString& name = "out.lumvane")
    {
        EXPECT_TRUE(file.save(path(name), asEditable));
        return readAll(path(name));
    }

    // Opening for writing truncates, so loops can reuse in.lumvane for each case. The local QFile
    // closes on return, which flushes the bytes before the caller hands the path to a read.
    QString put(const QByteArray& bytes, const QString& name = "in.lumvane")
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    // A file that cannot be opened gives empty bytes, the same as an empty file, so callers
    // compare against content that is not empty.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Deleted with its contents when the fixture goes, so file names need to differ only within
    // one test.
    QTemporaryDir m_dir;
};

// Owns the groups of a file that was read.
struct ReadFile {
    explicit ReadFile(PresetFile f)
        : file(std::move(f))
    {
    }
    // Wrap only the result of a read. Files built in a test point at groups on the stack or in a
    // unique_ptr, which must not be deleted here. The presets are held by shared pointers, so one
    // still held elsewhere outlives its group.
    ~ReadFile() { qDeleteAll(file.groups()); }
    PresetFile file;
};

// Builds a preset that survives a round trip unchanged. Version 6 is the highest one that gets
// written, and it is also left alone by the migration on reading.
PresetPtr makePreset(int uid, const QString& name, int version = 6)
{
    auto p = PresetPtr::create();
    p->setUid(uid);
    p->setName(name, QStringLiteral("en"));
    p->setVersion(version);
    // Files hold the tint scale in whole hundredths; the default 0.375
    // would come back as 0.38.
    p->params(0)->fTintScale = 0.38f;
    return p;
}

// One of each kind of content: several languages, a description with a
// line break, a masked layer with a look, icons, odd values.
PresetPtr richPreset()
{
    PresetPtr p = makePreset(7, QStringLiteral("Rich"));
    // The ampersand, angle brackets and umlaut make the round trip depend on correct escaping and
    // on UTF-8.
    p->setName(QStringLiteral("Reich & <schön>"), QStringLiteral("de"));
    p->setDescriptions({ { "en", "Two\nlines" }, { "fr", "Déjà" } });
    p->setPristine(true);
    p->params(0)->redeye = 1;
    p->params(0)->iStrength = 120;
    p->params(0)->fContrast = 0.35f;
    p->params(0)->selectiveColor[3].S = 25;
    // Mask 1 belongs to the same layer as params(1) below. Its type must not be 0, because a layer
    // with mask type 0 is not written and its settings would be lost in the round trip.
    VXMMask& mask = p->paramsStack()->masks[1];
    mask.type = 3;
    mask.centerY = 0.25f;
    mask.feather = 0.4f;
    p->params(1)->bFinishExposure = true;
    p->params(1)->iFinishExposure = -12;
    p->params(1)->bBuiltinInLutSky = true;
    p->params(1)->guidBuiltinInlutSky = guidFromString("9b898c586addc5d7f27a03b2790523f4");
    p->params(1)->bGroupFinishing = true;
    p->paramsStack()->setGradFiltersEnabled(true);
    // The second icon contains a zero byte, so its length of 6 is given explicitly; without it the
    // array would end after the first four bytes. It checks that icon data is carried as binary
    // and not as a C string.
    p->setIconRepresentations({ { QStringLiteral("svg"), QByteArray("<svg/>") },
                                { QStringLiteral("png"), QByteArray("\x89PNG\0\1", 6) } });
    return p;
}

// The text of the last child `name` of the first `parent` element.
QString lastChildText(const QByteArray& xml, const QString& parent, const QString& name)
{
    QXmlStreamReader reader(xml);
    // Stops on the first start tag with the parent's name. If there is none, the reader runs to
    // the end, the next loop does not start and the result is a null string.
    while (!reader.atEnd() && !(reader.readNext() == QXmlStreamReader::StartElement && reader.name() == parent)) { }
    QString text;
    // Walks direct children only and ends at the parent's end tag. Skipping the others whole
    // matters for groups, whose profiles contain elements with the same names, such as readonly.
    // Each match overwrites the text, so the last one wins.
    while (reader.readNextStartElement()) {
        if (reader.name() == name)
            text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            reader.skipCurrentElement();
    }
    return text;
}

} // namespace

// Pins both the order of a profile's children and the set of read-only markers, which depends on
// the preset's version.
TEST_F(PresetFileFormat, ProfileChildrenByVersion)
{
    struct Case {
        int version;
        bool readOnly5;
        bool asEditable;
        QStringList readOnlyElements; // name=text
    };
    // Version 6 has no markers, and each older version has one fewer than the next. Only the
    // newest marker of a version varies: a version-5 preset saved as editable gets readonly5=false
    // but keeps readonly=true and readonly4=true, while version 4 gets readonly4=false. For
    // version 5 the marker also needs the preset's own flag, as the row with readOnly5 false
    // shows.
    const Case cases[] = {
        { 6, true, false, {} },
        { 5, true, false, { "readonly=true", "readonly4=true", "readonly5=true" } },
        { 5, true, true, { "readonly=true", "readonly4=true", "readonly5=false" } },
        { 5, false, false, { "readonly=true", "readonly4=true", "readonly5=false" } },
        { 4, true, false, { "readonly=true", "readonly4=true" } },
        { 4, true, true, { "readonly=true", "readonly4=false" } },
        { 3, true, false, { "readonly=true" } },
        { 3, true, true, { "readonly=false" } },
    };
    for (const Case& c : cases) {
        PresetPtr p = makePreset(3, QStringLiteral("P"), c.version);
        p->setReadOnly5(c.readOnly5);
        const QByteArray xml = document("x", [&](QXmlStreamWriter& w) { p->toXml(w, c.asEditable); });

        // The lists are compared in order, so the markers must stand between pristine and
        // PCVersion. An entry such as "readonly4=true" is split at the equals sign, its first half
        // used as the element name here and its second half as the expected text below.
        QStringList expected { "names", "descriptions", "uid", "current", "redeye", "pristine" };
        for (const QString& element : c.readOnlyElements)
            expected << element.section('=', 0, 0);
        expected << "PCVersion" << "correction" << "icons";
        EXPECT_EQ(childNames(xml, "profile"), expected) << c.version;
        for (const QString& element : c.readOnlyElements)
            EXPECT_EQ(elementText(xml, element.section('=', 0, 0)), element.section('=', 1)) << c.version;
        EXPECT_EQ(elementText(xml, "PCVersion"), QString::number(c.version));
    }
}

// The oldest version that is written has one plain name and description in place of the language
// lists, a single readonly marker, and neither pristine nor icons.
TEST_F(PresetFileFormat, Version2Profile)
{
    PresetPtr p = makePreset(11, QStringLiteral("Old"), 2);
    p->setDescriptions({ { "en", "From before" } });
    p->setReadOnly(true);
    p->params(0)->redeye = 1;
    // With the eyes group off, a version-2 preset is written with redeye 0 although redeye is 1.
    // The group switch is folded into the value, and turning it on below brings the 1 back.
    p->params(0)->bGroupEyes = false;
    const QByteArray closed = document("x", [&](QXmlStreamWriter& w) { p->toXml(w, false); });
    EXPECT_EQ(childNames(closed, "profile"), QStringList({ "name", "description", "uid", "current", "redeye",
                                                           "readonly", "PCVersion", "correction" }));
    EXPECT_EQ(elementText(closed, "name"), "Old");
    EXPECT_EQ(elementText(closed, "description"), "From before");
    EXPECT_EQ(elementText(closed, "redeye"), "0");
    EXPECT_EQ(elementText(closed, "readonly"), "true");

    p->params(0)->bGroupEyes = true;
    const QByteArray editable = document("x", [&](QXmlStreamWriter& w) { p->toXml(w, true); });
    EXPECT_EQ(elementText(editable, "redeye"), "1");
    EXPECT_EQ(elementText(editable, "readonly"), "false");
}

TEST_F(PresetFileFormat, VersionsOutsideTheFormatAreNotWritten)
{
    // The values 1 and 7 lie directly outside the written range of 2 to 6. Such a preset produces
    // no element at all, not even an empty profile.
    for (int version : { 0, 1, 7, -3 }) {
        PresetPtr p = makePreset(1, QStringLiteral("P"), version);
        const QByteArray xml = document("x", [&](QXmlStreamWriter& w) { p->toXml(w, true); });
        EXPECT_TRUE(childNames(xml).isEmpty()) << version;
    }
}

TEST_F(PresetFileFormat, LayerElements)
{
    PresetPtr p = makePreset(1, QStringLiteral("Layers"));
    // Layer 1 keeps mask type 0 and must be left out, while layers 2 and 3 get other types and
    // must appear, still ahead of icons, which stays last.
    p->paramsStack()->masks[2].type = 2;
    p->paramsStack()->masks[3].type = 1;
    const QByteArray xml = document("x", [&](QXmlStreamWriter& w) { p->toXml(w, true); });
    const QStringList children = childNames(xml, "profile");
    EXPECT_FALSE(children.contains("correctionLayer1")); // mask type 0
    EXPECT_TRUE(children.contains("correctionLayer2"));
    EXPECT_TRUE(children.contains("correctionLayer3"));
    EXPECT_EQ(children.last(), "icons");
    for (const char* layer : { "correctionLayer2", "correctionLayer3" }) {
        // The first hit of the layer's name is in its start tag, so stepping back one byte puts
        // the slice at the opening bracket and makes the layer the slice's root element.
        const QStringList inside = childNames(xml.mid(xml.indexOf(layer) - 1));
        // These two layers have no look, so its elements are missing; the other children must
        // still start and end with the same names.
        EXPECT_FALSE(inside.contains("bBuiltinInLutSky")) << layer;
        EXPECT_EQ(inside.first(), "bFinishTemp");
        EXPECT_EQ(inside.last(), "bGroupFinishing");
        EXPECT_TRUE(inside.contains("mask.type"));
    }

    PresetPtr withLook = richPreset();
    const QByteArray rich = document("x", [&](QXmlStreamWriter& w) { withLook->toXml(w, true); });
    const QStringList layer1 = childNames(rich.mid(rich.indexOf("correctionLayer1") - 1));
    // Needed beside the order check that follows: indexOf gives -1 for a missing name, which would
    // count as standing before mask.type.
    EXPECT_TRUE(layer1.contains("guidBuiltinInlutSky"));
    EXPECT_LT(layer1.indexOf("guidBuiltinInlutSky"), layer1.indexOf("mask.type"));
}

// Sends the preset with the most varied content through toXml and fromXml. Equality is checked as
// a whole and then field by field, so the result does not rest on the comparison operator alone.
TEST_F(PresetFileFormat, ProfileReadsBackEqual)
{
    const PresetPtr source = richPreset();
    const QByteArray xml = document("x", [&](QXmlStreamWriter& w) { source->toXml(w, true); });
    auto reader = readerOnRoot(xml);
    // The reader stands on the wrapping root, and fromXml wants it on the profile's own start tag.
    // Tests whose XML has the profile as its root skip this step.
    ASSERT_TRUE(reader->readNextStartElement());
    const PresetPtr read = Preset::fromXml(*reader, false, 1.0);
    ASSERT_FALSE(reader->hasError()) << reader->errorString().toStdString();
    EXPECT_EQ(read->names(), source->names());
    EXPECT_EQ(read->descriptions(), source->descriptions());
    EXPECT_TRUE(read->iconRepresentations() == source->iconRepresentations());
    EXPECT_TRUE(*read == *source);
    EXPECT_TRUE(read->isPristine());
    EXPECT_EQ(read->params(0)->redeye, 1);
    EXPECT_EQ(read->paramsStack()->masks[1].type, 3u);
    EXPECT_FLOAT_EQ(read->paramsStack()->masks[1].centerY, 0.25f);
    EXPECT_EQ(read->params(1)->iFinishExposure, -12);
    EXPECT_TRUE(read->params(1)->bGroupFinishing);
    EXPECT_EQ(read->iconRepresentations().at(1).data, QByteArray("\x89PNG\0\1", 6));
    // A profile without a mapto element reads as -1, which sets it apart from one that maps its
    // uid to another.
    EXPECT_EQ(read->mapto(), -1);
    // The reader stands after the profile's end.
    EXPECT_TRUE(reader->isEndElement());
    EXPECT_EQ(reader->name(), QLatin1String("profile"));
}

TEST_F(PresetFileFormat, ProfileFlagsAndIcons)
{
    // Handwritten input with deliberately odd values: a uid that is no number, flags in mixed
    // case, unknown elements at three depths and an icon without a format. None of them may raise
    // an error, and the unknown elements must be passed over whole.
    const QByteArray xml = "<profile><name>Typed</name><description>Said</description><uid>x12</uid>"
                           "<current>True</current><readonly>true</readonly><pristine>TRUE</pristine>"
                           "<mapto>60</mapto><unknown><deep/></unknown>"
                           "<icons><icon format=\"svg\">PHN2Zy8+</icon><icon>AAAA</icon><other/></icons>"
                           "<correctionLayer2><bGroupFinishing>TRUE</bGroupFinishing><mask.type>2</mask.type>"
                           "<unknown/></correctionLayer2>"
                           "</profile>";
    // The last argument of fromXml decides whether icons are kept. With 1.0 the svg icon is read
    // and the one without a format is dropped; with 0.0 the list stays empty while all other
    // checks give the same results.
    for (double withIcons : { 1.0, 0.0 }) {
        auto reader = readerOnRoot(xml);
        const PresetPtr p = Preset::fromXml(*reader, false, withIcons);
        ASSERT_FALSE(reader->hasError()) << reader->errorString().toStdString();
        // A name given as plain text has no language, so it is stored under the key "user".
        EXPECT_EQ(p->names(), (QMap<QString, QString> { { "user", "Typed" } }));
        EXPECT_EQ(p->description(QStringLiteral("en")), "Said");
        EXPECT_EQ(p->uid(), 0); // not an integer
        EXPECT_FALSE(p->isCurrent()); // a preset's flags are lower case only
        EXPECT_FALSE(p->isPristine());
        EXPECT_TRUE(p->isReadOnly());
        EXPECT_EQ(p->mapto(), 60);
        EXPECT_TRUE(p->params(2)->bGroupFinishing); // any letter case in a layer
        EXPECT_EQ(p->paramsStack()->masks[2].type, 2u);
        if (withIcons != 0.0) {
            ASSERT_EQ(p->iconRepresentations().size(), 1);
            EXPECT_EQ(p->iconRepresentations().at(0).data, QByteArray("<svg/>"));
        } else {
            EXPECT_TRUE(p->iconRepresentations().isEmpty());
        }
    }
}

// Presets up to version 5 have their skin switches rewritten on reading, because a separate skin
// tone group takes over from the two groups that governed them.
TEST_F(PresetFileFormat, OlderPresetsAreMigrated)
{
    struct Case {
        int version;
        bool skinTone, groupSkin, skinDepth, groupTone;
        bool expectSkinTone, expectSkinDepth, expectGroupSkintone;
    };
    // For old versions skin tone stays on only if bGroupSkin is on, and skin depth only if
    // bGroupTone is on. The new group is on if either survives. In the third row skin tone is off,
    // but depth and its group are on, so depth and the new group come out on. In the fourth row
    // bGroupTone is off, so depth is lost and the new group stays off.
    const Case cases[] = {
        { 5, true, true, false, true, true, false, true },
        { 5, true, false, false, true, false, false, false },
        { 5, false, true, true, true, false, true, true },
        { 5, false, true, true, false, false, false, false },
        { 4, true, true, true, false, true, false, true },
        { 6, true, false, true, false, true, true, false }, // left alone
    };
    for (const Case& c : cases) {
        PresetPtr p = makePreset(1, QStringLiteral("Old"), c.version);
        VXMParams& l0 = *p->params(0);
        l0.skinToneCorrectionOn = c.skinTone;
        l0.bGroupSkin = c.groupSkin;
        l0.skinDepthOn = c.skinDepth;
        l0.bGroupTone = c.groupTone;
        // Starts off in each case, so that a true after reading can only come from the migration.
        l0.bGroupSkintone = false;
        const QByteArray xml = document("x", [&](QXmlStreamWriter& w) { p->toXml(w, true); });
        auto reader = readerOnRoot(xml);
        ASSERT_TRUE(reader->readNextStartElement());
        const PresetPtr read = Preset::fromXml(*reader, false, 1.0);
        ASSERT_FALSE(reader->hasError());
        const VXMParams& r = *read->params(0);
        EXPECT_EQ(read->version(), c.version);
        // The presets are written as editable, yet those up to version 5 come back read-only; the
        // version alone decides here.
        EXPECT_EQ(read->isReadOnly(), c.version <= 5) << c.version;
        EXPECT_EQ(r.skinToneCorrectionOn, c.expectSkinTone) << c.version;
        EXPECT_EQ(r.skinDepthOn, c.expectSkinDepth) << c.version;
        EXPECT_EQ(r.bGroupSkintone, c.expectGroupSkintone) << c.version;
    }
}

TEST_F(PresetFileFormat, ReadOnlyRulesOfAVersion5Preset)
{
    // As the built-in files carry them: all three markers on the preset and
    // on its group.
    PresetPtr p = makePreset(2, QStringLiteral("Classic"), 5);
    p->setReadOnly(true);
    p->setReadOnly4(true);
    p->setReadOnly5(true);
    PresetGroup group(QStringLiteral("Basis"));
    group.appendPreset(p);
    group.setReadOnly(true);
    PresetFile file;
    file.setGroups({ &group });

    const QByteArray closed = write(file, false, "closed.lumvane");
    for (const char* element : { "readonly", "readonly4", "readonly5" })
        EXPECT_EQ(elementText(closed.mid(closed.indexOf("<profile>")), element), "true") << element;

    // Written as editable, the preset and its group lose the last marker
    // only; a version-5 preset keeps its group marked read-only.
    const QByteArray editable = write(file, true, "editable.lumvane");
    const QByteArray profile = editable.mid(editable.indexOf("<profile>"), editable.indexOf("</profile>"));
    EXPECT_EQ(elementText(profile, "readonly5"), "false");
    EXPECT_EQ(elementText(profile, "readonly4"), "true");
    // Looks at the group's direct children, because the profile inside carries markers with the
    // same names and would be found first.
    EXPECT_EQ(lastChildText(editable, "group", "readonly"), "true");
    EXPECT_EQ(lastChildText(editable, "group", "readonly4"), "true");
    EXPECT_EQ(lastChildText(editable, "group", "readonly5"), "false");

    // Read back, the preset is read-only whatever the markers say; the group
    // only from a built-in file.
    for (bool builtIn : { true, false }) {
        ReadFile read(PresetFile::fromFile(path("closed.lumvane"), builtIn, true));
        ASSERT_EQ(read.file.groups().size(), 1);
        EXPECT_EQ(read.file.groups().at(0)->isReadOnly(), builtIn);
        EXPECT_TRUE(read.file.groups().at(0)->isBuiltIn() == builtIn);
        EXPECT_TRUE(read.file.groups().at(0)->presets().at(0)->isReadOnly());
        EXPECT_TRUE(read.file.groups().at(0)->presets().at(0)->isReadOnly5());
    }
    // Even read as built-in, this group is editable although its readonly and readonly4 say true.
    // Its readonly5 is false, and that marker settles the matter for the group, while the preset
    // is still made read-only for its version.
    ReadFile fromEditable(PresetFile::fromFile(path("editable.lumvane"), true, true));
    EXPECT_FALSE(fromEditable.file.groups().at(0)->isReadOnly());
    EXPECT_TRUE(fromEditable.file.groups().at(0)->presets().at(0)->isReadOnly());
}

// Covers the group's fixed children, the rules for its read-only markers, and the attributes and
// mapping entries of a scene group.
TEST_F(PresetFileFormat, GroupElement)
{
    // A group with nothing set still writes its names element and all three markers, but neither a
    // uuid attribute nor a default_uid.
    PresetGroup empty;
    const QByteArray plain = document("x", [&](QXmlStreamWriter& w) { empty.toXml(w, true); });
    EXPECT_EQ(childNames(plain, "group"), QStringList({ "names", "readonly", "readonly4", "readonly5" }));
    EXPECT_FALSE(plain.contains("uuid="));

    struct Rule {
        bool groupReadOnly, savedAsReadOnly, presetReadOnly;
        int version;
        bool asEditable;
        const char* readOnly; // readonly and readonly4
        const char* readOnly5;
    };
    // Either of the group's own two flags sets all three markers, unless the group is saved as
    // editable, which cancels both as in the fourth row. What the presets demand is not cancelled:
    // a read-only preset or one of version 5 still sets readonly and readonly4, but not readonly5.
    // A version-4 preset demands nothing.
    const Rule rules[] = {
        { false, false, false, 6, false, "false", "false" },
        { true, false, false, 6, false, "true", "true" },
        { false, true, false, 6, false, "true", "true" },
        { true, true, false, 6, true, "false", "false" },
        { false, false, true, 6, true, "true", "false" },
        { false, false, false, 5, true, "true", "false" },
        { false, false, false, 4, true, "false", "false" },
    };
    for (const Rule& r : rules) {
        PresetGroup group(QStringLiteral("G"));
        group.setReadOnly(r.groupReadOnly);
        group.setSavedAsReadOnly(r.savedAsReadOnly);
        PresetPtr p = makePreset(1, QStringLiteral("P"), r.version);
        p->setReadOnly(r.presetReadOnly);
        group.appendPreset(p);
        const QByteArray xml = document("x", [&](QXmlStreamWriter& w) { group.toXml(w, r.asEditable); });
        EXPECT_EQ(lastChildText(xml, "group", "readonly"), r.readOnly) << r.version;
        EXPECT_EQ(lastChildText(xml, "group", "readonly4"), r.readOnly) << r.version;
        EXPECT_EQ(lastChildText(xml, "group", "readonly5"), r.readOnly5) << r.version;
    }

    PresetGroup scenes(QStringLiteral("Scenes"));
    scenes.setUuid(QStringLiteral("20211221"));
    scenes.setDefaultUid(60);
    scenes.appendPreset(makePreset(60, QStringLiteral("Auto")));
    // Version 1 is below the written range, so this preset must vanish from the output without
    // disturbing the rest of the group.
    scenes.appendPreset(makePreset(2, QStringLiteral("Unknown version"), 1));
    // The map is ordered by key, so the entries come out as 3, 54 and 60 whatever their order
    // here. Each becomes a short profile with only uid and mapto, after the real presets and
    // before the markers. The target 1 belongs to no preset in the group and is written all the
    // same.
    scenes.setLabelsToUid({ { 60, 60 }, { 54, 60 }, { 3, 1 } });
    const QByteArray xml = document("x", [&](QXmlStreamWriter& w) { scenes.toXml(w, true); });
    EXPECT_TRUE(xml.contains("<group uuid=\"20211221\"><default_uid>60</default_uid><names>"));
    EXPECT_FALSE(xml.contains("Unknown version"));
    EXPECT_TRUE(xml.contains("<profile><uid>3</uid><mapto>1</mapto></profile>"
                             "<profile><uid>54</uid><mapto>60</mapto></profile>"
                             "<profile><uid>60</uid><mapto>60</mapto></profile><readonly>"));
}

TEST_F(PresetFileFormat, RoundTripOfAFile)
{
    // The test keeps ownership of both groups and the file only borrows them, so they are declared
    // first and outlive it.
    auto scenes = std::make_unique<PresetGroup>();
    scenes->setNames({ { "en", "Scenes" }, { "de", "Szenen" } });
    scenes->setUuid(QStringLiteral("20211221"));
    scenes->setDefaultUid(60);
    scenes->appendPreset(makePreset(60, QStringLiteral("Auto")));
    scenes->appendPreset(richPreset());
    scenes->appendPreset(makePreset(1007, QStringLiteral("Variant")));
    // Lists each preset's own uid beside the extra label 54. Reading gives every preset an entry
    // for itself, so without these the maps would differ after the round trip.
    scenes->setLabelsToUid({ { 54, 60 }, { 60, 60 }, { 7, 7 }, { 1007, 1007 } });
    auto mine = std::make_unique<PresetGroup>(QStringLiteral("Mine"));
    mine->appendPreset(makePreset(5, QStringLiteral("Classic"), 5));
    // Shares uid 5 with the preset before it. Both must survive the round trip as separate
    // presets, while the map holds the uid once.
    mine->appendPreset(makePreset(5, QStringLiteral("Same uid")));
    mine->resetMap(5);
    PresetFile file;
    file.setGroups({ scenes.get(), mine.get() });
    file.appendUngroupedPreset(makePreset(12, QStringLiteral("Loose")));

    // Must exist before the read: without an engine the group with a uuid is dropped, and only one
    // group would come back.
    const SceneEngineInstalled engine;
    const QByteArray first = write(file, true, "first.lumvane");
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><lumvaneProfiles><group"));
    // One line: the only line breaks are the description's and the end's.
    EXPECT_EQ(first.count('\n'), 2);
    EXPECT_TRUE(first.endsWith("</lumvaneProfiles>\n"));

    ReadFile read(PresetFile::fromFile(path("first.lumvane"), false, true));
    EXPECT_FALSE(read.file.hasError());
    ASSERT_EQ(read.file.groups().size(), 2);
    EXPECT_TRUE(*read.file.groups().at(0) == *scenes);
    EXPECT_EQ(read.file.groups().at(0)->labelsToUid(), scenes->labelsToUid());
    EXPECT_EQ(read.file.groups().at(0)->defaultUid(), 60);
    EXPECT_EQ(read.file.groups().at(0)->uuid(), "20211221");
    // The version-5 preset comes back read-only (migrated); otherwise equal.
    const PresetGroup& mineRead = *read.file.groups().at(1);
    ASSERT_EQ(mineRead.presets().size(), 2);
    EXPECT_TRUE(mineRead.presets().at(0)->isReadOnly());
    // Applies to the source what the migration did to the copy, so that the comparison below
    // covers all the remaining content.
    mine->presets().at(0)->setReadOnly(true);
    EXPECT_TRUE(mineRead == *mine);
    EXPECT_EQ(mineRead.labelsToUid(), (QMap<int32_t, int32_t> { { 5, 5 } }));
    ASSERT_EQ(read.file.ungroupedPresets().size(), 1);
    EXPECT_EQ(read.file.ungroupedPresets().at(0)->name(), "Loose");

    // Writing the copy must give the same bytes. The read-only flag it gained does not show,
    // because the version-5 preset already forces readonly and readonly4 to true and saving as
    // editable forces readonly5 to false.
    const QByteArray second = write(read.file, true, "second.lumvane");
    EXPECT_EQ(second, first);
}

TEST_F(PresetFileFormat, OtherEditionsRootReadsAsEmpty)
{
    // Holds one group and one loose profile, so a single expected number, 0 or 1, serves for both
    // counts below.
    const QByteArray body = "<group><names><name lang=\"en\">G</name></names></group><profile><uid>1</uid></profile>";
    struct Case {
        const char* product;
        const char* root;
        int groups;
    };
    const Case cases[] = {
        { kProductBuild, "profiles", 0 },
        { kProductBuild, "lumvaneProfiles", 1 },
        { kEngineBrand, "lumvaneProfiles", 0 },
        { kEngineBrand, "profiles", 1 },
    };
    for (const Case& c : cases) {
        useProduct(c.product);
        const QByteArray xml = QByteArray("<?xml version=\"1.0\"?><") + c.root + ">" + body + "</" + c.root + ">";
        const CapturedLog log;
        ReadFile read(PresetFile::fromFile(put(xml), false, true));
        EXPECT_EQ(read.file.groups().size(), c.groups) << c.product << " " << c.root;
        EXPECT_EQ(read.file.ungroupedPresets().size(), c.groups) << c.root;
        EXPECT_FALSE(read.file.hasError());
        // A foreign root is no error: the file reads as empty and leaves exactly one message,
        // while an accepted root leaves none. The capture is created before the read so that it
        // sees the message.
        EXPECT_EQ(log.lines().filter("read as empty").size(), c.groups == 0 ? 1 : 0);
    }
}

TEST_F(PresetFileFormat, TooNewPresetStopsTheRead)
{
    // The preset that is too new sits in the second of three groups. The finished first group is
    // kept, while the group being read and everything after it are dropped.
    const QByteArray xml = "<lumvaneProfiles>"
                           "<group><names><name lang=\"en\">Before</name></names>"
                           "<profile><uid>1</uid></profile></group>"
                           "<group><names><name lang=\"en\">New</name></names>"
                           "<profile><uid>2</uid><PCVersion>7</PCVersion></profile>"
                           "<profile><uid>3</uid></profile></group>"
                           "<group><names><name lang=\"en\">After</name></names></group>"
                           "</lumvaneProfiles>";
    const CapturedLog log;
    ReadFile read(PresetFile::fromFile(put(xml), false, true));
    ASSERT_EQ(read.file.groups().size(), 1);
    EXPECT_EQ(read.file.groups().at(0)->name(QString()), "Before");
    EXPECT_TRUE(read.file.hasError());
    EXPECT_EQ(read.file.errorString(), "Skipping Too New Preset");

    const QStringList lines = log.lines();
    const QStringList labels { "   Error Type:", " Error String:", "  Line Number:", "Column Number:",
                               " Char. Offset:" };
    // Finds the last error block in the log, so that other messages before it do not matter. The
    // block is five consecutive lines in the order of the labels, hence the bound of at + 4.
    int at = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(labels[0]))
            at = i;
    ASSERT_GE(at, 0) << lines.join('\n').toStdString();
    ASSERT_LT(at + 4, lines.size());
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_TRUE(lines[at + i].startsWith(labels[i])) << lines[at + i].toStdString();
    EXPECT_EQ(lines[at + 1], " Error String: Skipping Too New Preset");

    // The same preset on its own.
    auto reader = readerOnRoot("<profile><PCVersion>7</PCVersion><uid>4</uid></profile>");
    const PresetPtr p = Preset::fromXml(*reader, false, 1.0);
    EXPECT_TRUE(reader->hasError());
    EXPECT_EQ(reader->errorString(), "Skipping Too New Preset");
    // The uid stands after the version in the XML, so the profile's values are still taken
    // although the reader ends in error.
    EXPECT_EQ(p->uid(), 4);
}

// A preset older than the format is read into its group; only writing the
// group leaves it out.
TEST_F(PresetFileFormat, AnOldPresetIsReadAndLeftOutWhenWritten)
{
    // Version 1 stands in a group and version 0 outside of one, each followed by a profile that
    // must still be read. This differs from a version that is too new, which stops the whole read.
    const QByteArray xml = "<lumvaneProfiles>"
                           "<group><names><name lang=\"en\">Before</name></names>"
                           "<profile><uid>1</uid></profile></group>"
                           "<group><names><name lang=\"en\">Mixed</name></names>"
                           "<profile><uid>2</uid><PCVersion>1</PCVersion></profile>"
                           "<profile><uid>3</uid><PCVersion>6</PCVersion></profile></group>"
                           "<group><names><name lang=\"en\">After</name></names>"
                           "<profile><uid>4</uid></profile></group>"
                           "<profile><uid>5</uid><PCVersion>0</PCVersion></profile>"
                           "<profile><uid>6</uid></profile>"
                           "</lumvaneProfiles>";
    ReadFile read(PresetFile::fromFile(put(xml), false, true));
    EXPECT_FALSE(read.file.hasError()) << read.file.errorString().toStdString();
    ASSERT_EQ(read.file.groups().size(), 3);
    EXPECT_EQ(read.file.groups().at(2)->name(QString()), "After");
    ASSERT_EQ(read.file.ungroupedPresets().size(), 2);
    EXPECT_EQ(read.file.ungroupedPresets().at(0)->version(), 0);

    // Belongs to the file that was read, which frees it. The second PresetFile below only borrows
    // the pointer.
    PresetGroup* mixed = read.file.groups().at(1);
    ASSERT_EQ(mixed->presets().size(), 2);
    EXPECT_EQ(mixed->presets().at(0)->version(), 1);
    EXPECT_FALSE(mixed->presets().at(0)->isWritable());
    EXPECT_TRUE(mixed->holdsUnwritablePresets());
    EXPECT_FALSE(read.file.groups().at(0)->holdsUnwritablePresets());

    PresetFile one;
    one.setGroups({ mixed });
    // Writes the mixed group, stores the bytes under another name and reads them again. Of uids 2
    // and 3 only 3 remains, because version 1 is left out when writing.
    ReadFile back(PresetFile::fromFile(put(write(one), "back.lumvane"), false, true));
    ASSERT_EQ(back.file.groups().size(), 1);
    ASSERT_EQ(back.file.groups().at(0)->presets().size(), 1);
    EXPECT_EQ(back.file.groups().at(0)->presets().at(0)->uid(), 3);
}

TEST_F(PresetFileFormat, DamagedFilesKeepWhatCameBefore)
{
    // One complete group with the root left open, so that each case can put its damage into a
    // second group.
    const QByteArray good = "<lumvaneProfiles><group><names><name lang=\"en\">Good</name></names>"
                            "<profile><uid>1</uid></profile></group>";
    struct Case {
        const char* what;
        QByteArray xml;
        int groups;
    };
    // The damaged second group is never kept, not even in part. The third case is well-formed XML
    // and fails only because an element stands where plain text is expected. The last needs its
    // explicit length of 9, since it begins with a zero byte.
    const Case cases[] = {
        { "truncated", good + "<group><names><name lang=\"en\">Cut</name></names><profile><uid>2", 1 },
        { "malformed", good + "<group><profile><uid>2</uid></profle></group></lumvaneProfiles>", 1 },
        { "text where a value belongs", good + "<group><profile><uid><b>2</b></uid></profile></group>"
                                               "</lumvaneProfiles>", 1 },
        { "empty", QByteArray(), 0 },
        { "not XML", QByteArray("\x00\x01 binary", 9), 0 },
    };
    for (const Case& c : cases) {
        const CapturedLog log;
        ReadFile read(PresetFile::fromFile(put(c.xml), false, true));
        EXPECT_TRUE(read.file.hasError()) << c.what;
        EXPECT_EQ(read.file.groups().size(), c.groups) << c.what;
        EXPECT_EQ(log.lines().filter("stops at line").size(), 1) << c.what;
    }

    // A missing file differs from an empty one: it reads as no groups and no error, whereas the
    // empty file above counts as damaged.
    ReadFile missing(PresetFile::fromFile(path("missing.lumvane"), false, true));
    EXPECT_FALSE(missing.file.hasError());
    EXPECT_TRUE(missing.file.groups().isEmpty());
}

TEST_F(PresetFileFormat, SceneGroupsNeedAnEngine)
{
    const QByteArray xml = "<lumvaneProfiles>"
                           "<group uuid=\"20211221\"><names><name lang=\"en\">Scenes</name></names></group>"
                           "<group><names><name lang=\"en\">Plain</name></names></group>"
                           "</lumvaneProfiles>";
    // The same file is read twice, first without an engine and then with one, so only the engine
    // can explain the different result.
    const QString file = put(xml);
    {
        const CapturedLog log;
        ReadFile read(PresetFile::fromFile(file, true, true));
        ASSERT_EQ(read.file.groups().size(), 1);
        EXPECT_EQ(read.file.groups().at(0)->name(QString()), "Plain");
        // Dropping the scene group writes an error block to the log but does not mark the file as
        // failed, and the group after it is still read.
        EXPECT_FALSE(read.file.hasError());
        EXPECT_EQ(log.lines().filter("   Error Type:").size(), 1);
    }
    const SceneEngineInstalled engine;
    ReadFile read(PresetFile::fromFile(file, true, true));
    ASSERT_EQ(read.file.groups().size(), 2);
    EXPECT_EQ(read.file.groups().at(0)->uuid(), "20211221");
}

TEST_F(PresetFileFormat, GroupChildrenIgnoreCase)
{
    // A profile with a mapto is no preset but an entry in the label map, so one preset remains and
    // 8 points to 4. Unlike a profile's plain name, a group name without a language is ignored.
    const QByteArray xml = "<lumvaneProfiles><group><NAMES><name lang=\"en\">G</name><name>no lang</name></NAMES>"
                           "<Profile><uid>4</uid></Profile><PROFILE><uid>8</uid><mapto>4</mapto></PROFILE>"
                           "<Default_UID>4</Default_UID><ReadOnly5>TRUE</ReadOnly5><readonly>true</readonly>"
                           "</group></lumvaneProfiles>";
    // Read as built-in, because the group's marker is honoured only then and the last check
    // expects it to be read-only.
    ReadFile read(PresetFile::fromFile(put(xml), true, true));
    ASSERT_EQ(read.file.groups().size(), 1);
    const PresetGroup& g = *read.file.groups().at(0);
    EXPECT_EQ(g.names(), (QMap<QString, QString> { { "en", "G" } }));
    ASSERT_EQ(g.presets().size(), 1);
    EXPECT_EQ(g.labelsToUid(), (QMap<int32_t, int32_t> { { 4, 4 }, { 8, 4 } }));
    EXPECT_EQ(g.defaultUid(), 4);
    EXPECT_TRUE(g.isReadOnly());
}

TEST_F(PresetFileFormat, SaveFailureLeavesTheFileAlone)
{
    PresetGroup group(QStringLiteral("G"));
    PresetFile file;
    file.setGroups({ &group });
    // Saving does not create missing folders.
    EXPECT_FALSE(file.save(path("no/such/folder/x.lumvane"), true));

    // A folder in the file's place cannot be replaced.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("taken.lumvane"));
    EXPECT_FALSE(file.save(path("taken.lumvane"), true));
    EXPECT_TRUE(QFileInfo(path("taken.lumvane")).isDir());

    const QString existing = put("keep me");
    // A full disk, which binds the superuser too.
    {
        // Sixteen bytes are fewer than the XML declaration alone needs, so the write fails part
        // way. The limit ends with this block, before the later steps of the test.
        const FileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(file.save(existing, true));
    }
    EXPECT_EQ(readAll(existing), "keep me");
    // A failed save must not leave a partial file beside the old one. The folder made above does
    // not appear because only files are listed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({ "in.lumvane" }));

    // A folder the user may not write to; permissions do not bind the
    // superuser.
    if (::geteuid() != 0) {
        // The existing file itself stays writable; only new entries in the folder are forbidden.
        // The save must therefore fail rather than overwrite the file in place.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(file.save(existing, true));
        // Write access has to come back, or the temporary folder could not be emptied at the end.
        // The check before it is not fatal, so this line is reached even if that check fails.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(readAll(existing), "keep me");
    }
}

TEST_F(PresetFileFormat, UngroupedPresetsAndLookups)
{
    PresetGroup a(QStringLiteral("A"));
    a.appendPreset(makePreset(1, QStringLiteral("Shared")));
    a.appendPreset(makePreset(2, QStringLiteral("Only in A")));
    PresetGroup b(QStringLiteral("B"));
    b.appendPreset(makePreset(3, QStringLiteral("Shared")));
    PresetFile file;
    file.setGroups({ &a, &b });
    // The name Shared now exists three times: uid 1 in A, uid 3 in B and uid 5 outside the groups.
    // The lookups and removals below depend on this.
    file.setUngroupedPresets({ makePreset(4, QStringLiteral("Loose")), makePreset(5, QStringLiteral("Shared")) });

    // Loose presets are searched before the groups, so uid 5 hides the other two.
    EXPECT_EQ(file.preset(QStringLiteral("Shared"))->uid(), 5);
    EXPECT_EQ(file.preset(QStringLiteral("Only in A"))->uid(), 2);
    EXPECT_TRUE(file.preset(QStringLiteral("None")).isNull());

    // The caller owns the new group, but it holds the very same preset objects as the file, which
    // the pointer comparison below confirms. The file keeps its loose presets.
    std::unique_ptr<PresetGroup> loose(file.ungroupedAsGroup(QStringLiteral("Imported")));
    EXPECT_EQ(loose->names(), (QMap<QString, QString> { { "user", "Imported" } }));
    ASSERT_EQ(loose->presets().size(), 2);
    EXPECT_EQ(loose->presets().at(0), file.ungroupedPresets().at(0));

    // The first call takes away only the loose preset and leaves the groups alone. Once no loose
    // one has the name, the second call removes it from every group, so A goes from 2 to 1 and B
    // from 1 to 0.
    file.removePreset(QStringLiteral("Shared"));
    EXPECT_EQ(file.ungroupedPresets().size(), 1);
    EXPECT_EQ(a.presets().size(), 2);
    file.removePreset(QStringLiteral("Shared"));
    EXPECT_EQ(a.presets().size(), 1);
    EXPECT_TRUE(b.presets().isEmpty());
    // This variant never reaches into groups: the name exists only in A, so nothing changes.
    file.removeUngroupedPreset(QStringLiteral("Only in A"));
    EXPECT_EQ(a.presets().size(), 1);
    file.removeUngroupedPreset(QStringLiteral("Loose"));
    EXPECT_TRUE(file.ungroupedPresets().isEmpty());
}
