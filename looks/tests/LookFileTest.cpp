// localize.xml files: reading, writing, refused file names and the GUID
// step.
#include "Look.h"
#include "LookDirectoryLoader.h"
#include "LookFile.h"
#include "LookGroup.h"

#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Parent folders are made first because QFile::open does not create them. The file is closed when
// the local QFile goes out of scope, so the content is written before the caller reads it.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Owns a read LookFile together with its groups. The destructor body runs before the unique_ptr
// member is destroyed, so the groups are deleted while the file that lists them still exists; file
// must not be null. With a declared destructor and a unique_ptr member the struct can be neither
// moved nor copied, so it is returned only as a braced temporary built straight into the caller's
// object.
struct Loaded {
    std::unique_ptr<LookFile> file;
    ~Loaded() { qDeleteAll(file->groups()); }
    QList<LookGroup*> groups() const { return file->groups(); }
};

// Base folder B holds Output/localize.xml and Output/a.cube.
class LookFileTest : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body. a.cube is the one look file
    // that exists in Output, so a look naming it can get a GUID and one naming missing.cube
    // cannot.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        writeFile(base() + "/Output/a.cube", "LUT_3D_SIZE 2\n");
    }
    QString base() const { return m_dir.path(); }
    Loaded read(const QByteArray& xml, const QString& prefix = QString())
    {
        const QString path = base() + "/Output/localize.xml";
        writeFile(path, xml);
        return Loaded { std::unique_ptr<LookFile>(LookFile::fromFile(path, base(), prefix)) };
    }
    // GoogleTest builds a new fixture for each test, so each gets its own folder, and
    // QTemporaryDir deletes it at the end.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LookFileTest, SaveReadsBack)
{
    auto* warm = new LookGroup;
    warm->setNames({ { "de", "Warm de" }, { "en", "Warm" } });
    auto* first = new Look;
    first->setFileName("a.cube");
    // The ampersand and angle brackets come back unchanged only if the writer escapes them for
    // XML.
    first->setNames({ { "en", "First & <one>" }, { "fr", "Premier" } });
    first->setOrder(3);
    auto* second = new Look;
    // The order is left unset here, so this look has -1, which is what the raw text check below
    // finds; the first look has 3.
    second->setFileName("missing.cube");
    warm->appendLook(first);
    warm->appendLook(second);
    // A group without looks must survive the round trip too.
    auto* cold = new LookGroup(QStringLiteral("Cold"), nullptr);

    LookFile written;
    written.setGroups({ warm, cold });
    const QString path = base() + "/Output/localize.xml";
    ASSERT_TRUE(written.save(path));
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains("<order>-1</order>"));

    Loaded back { std::unique_ptr<LookFile>(LookFile::fromFile(path, base(), QString())) };
    EXPECT_EQ(back.file->filePath(), path);
    ASSERT_EQ(back.groups().size(), 2);
    EXPECT_EQ(back.groups()[0]->names(), warm->names());
    EXPECT_EQ(back.groups()[1]->names(), cold->names());
    const QList<Look*> looks = back.groups()[0]->looks();
    ASSERT_EQ(looks.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const Look* original = warm->looks()[i];
        EXPECT_EQ(looks[i]->names(), original->names());
        EXPECT_EQ(looks[i]->fileName(), original->fileName());
        EXPECT_EQ(looks[i]->order(), original->order());
        // The parent has to be the newly read group, not warm, which the originals belong to.
        EXPECT_EQ(looks[i]->group(), back.groups()[0]);
    }
    EXPECT_EQ(looks[0]->guid(), LookDirectoryLoader::calculateGuid("Output/a.cube"));
    EXPECT_TRUE(looks[1]->guid().isEmpty()); // its file is missing
    EXPECT_TRUE(back.groups()[1]->looks().isEmpty());

    // Saving reports false for a missing folder instead of creating it.
    EXPECT_FALSE(written.save(base() + "/no/such/folder/localize.xml"));
    qDeleteAll(written.groups());
}

TEST_F(LookFileTest, ReadingCases)
{
    struct Case {
        const char* what;
        QByteArray xml;
        // One text per group: "name:file/order/guid-set,file/order/guid-set".
        QStringList expected;
    };
    // In the first case 7 is taken as it is, while x7 and a missing order both give -1. In the
    // case with a child element inside filename, the second look already has order 2 but gets no
    // file name, hence /2/0, and the Lost group after it is never reached.
    const Case cases[] = {
        { "orders",
            "<looks><group><names><name lang='en'>G</name></names>"
            "<look><filename>a.cube</filename><order>7</order></look>"
            "<look><filename>a.cube</filename><order>x7</order></look>"
            "<look><filename>a.cube</filename></look></group></looks>",
            { "G:a.cube/7/1,a.cube/-1/1,a.cube/-1/1" } },
        { "second filename: name replaced, GUID only when its file exists",
            "<looks><group><names><name lang='en'>G</name></names>"
            "<look><filename>a.cube</filename><filename>gone.cube</filename></look></group></looks>",
            { "G:gone.cube/-1/1" } },
        { "second filename that exists replaces the GUID",
            "<looks><group><look><filename>gone.cube</filename><filename>a.cube</filename></look>"
            "</group></looks>",
            { ":a.cube/-1/1" } },
        { "child element inside filename stops the reading, keeps what was read",
            "<looks><group><names><name lang='en'>G</name></names>"
            "<look><filename>a.cube</filename></look>"
            "<look><order>2</order><filename>b<x/>.cube</filename></look></group>"
            "<group><names><name lang='en'>Lost</name></names></group></looks>",
            { "G:a.cube/-1/1,/2/0" } },
        { "name without lang is skipped, the rest of the file read",
            "<looks><group><names><name>No code</name><name lang='en'>G</name></names>"
            "<look><names><name>x</name></names><filename>a.cube</filename></look></group>"
            "<group><names><name lang='en'>H</name></names></group></looks>",
            { "G:a.cube/-1/1", "H:" } },
        { "root is group",
            "<group><names><name lang='en'>Only</name></names><look><filename>a.cube</filename></look></group>",
            { "Only:a.cube/-1/1" } },
        { "unknown elements skipped with their content",
            "<looks><extra><group><names><name lang='en'>Hidden</name></names></group></extra>"
            "<group><names><name lang='en'>G</name></names><look><thumb><filename>b.cube</filename></thumb>"
            "<filename>a.cube</filename></look></group></looks>",
            { "G:a.cube/-1/1" } },
        { "other root", "<catalogue><group/></catalogue>", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded loaded = read(c.xml);
        QStringList actual;
        for (const LookGroup* group : loaded.groups()) {
            QStringList looks;
            for (const Look* look : group->looks())
                looks << QStringLiteral("%1/%2/%3").arg(look->fileName()).arg(look->order()).arg(
                    look->guid().isEmpty() ? 0 : 1);
            // A group without a name starts with the bare colon, and one without looks ends with
            // it, as in H:.
            actual << group->name(QStringLiteral("en")) + ":" + looks.join(",");
        }
        EXPECT_EQ(actual, c.expected) << actual.join(" | ").toStdString();
    }

    // A file that cannot be opened still gives a LookFile, only with no groups, so a plain
    // unique_ptr is enough here.
    const std::unique_ptr<LookFile> unreadable(LookFile::fromFile(base() + "/none/localize.xml", base(), {}));
    EXPECT_TRUE(unreadable->groups().isEmpty());
}

// A localize.xml is outside input: its file names must stay inside the
// folder, and nothing outside the tree is ever probed.
TEST_F(LookFileTest, FileNamesMustBeBare)
{
    // A decoy beside the tree that an unchecked join would find.
    writeFile(base() + "/a.cube", "decoy");
    struct Case {
        QByteArray fileName;
        bool kept;
    };
    const Case cases[] = {
        { "a.cube", true },
        { "../a.cube", false },
        { "/etc/passwd", false },
        { "sub/a.cube", false },
        { "..\\\\a.cube", false },
        { "..", false },
        { ".", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.constData());
        // The tested name comes first and a good look follows, so a refused name must drop just
        // its own look and let the reading go on.
        const Loaded loaded = read("<looks><group><look><filename>" + c.fileName
            + "</filename></look><look><filename>a.cube</filename></look></group></looks>");
        ASSERT_EQ(loaded.groups().size(), 1);
        const QList<Look*> looks = loaded.groups()[0]->looks();
        ASSERT_EQ(looks.size(), c.kept ? 2 : 1);
        for (const Look* look : looks) {
            // With a kept name both looks are a.cube; with a refused one only the second look is
            // left.
            EXPECT_EQ(look->fileName(), QStringLiteral("a.cube"));
            EXPECT_EQ(look->guid(), LookDirectoryLoader::calculateGuid("Output/a.cube"));
        }
    }
}
