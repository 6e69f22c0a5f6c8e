/*
 * Checks how preset groups get to and from a folder of files, using real files in a temporary
 * directory. Groups are built in memory and saved, and then the folder listing, the raw bytes, the
 * captured log or a fresh load is compared with what is expected. The file name stored in a group
 * ties the steps together: saving sets it, later saves and deletions go by it, and loading fills
 * it in. Expected names depend on the product selected beforehand, which decides the extension and
 * the fallback name.
 */
#include "PresetDirectoryLoader.h"
#include "PresetDirectorySaver.h"
#include "PresetFileNameSanitizer.h"
#include "PresetGroupDeleter.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using namespace PresetTest;

namespace {

using PresetPtr = QSharedPointer<Preset>;

// Each test gets its own fixture object, and so an empty folder. Groups are held here for the
// whole test, so the raw pointers that the helpers return stay valid until it ends.
class PresetDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        useTestSettings();
        useProduct(kProductBuild);
        ASSERT_TRUE(m_dir.isValid());
    }

    QString folder() const { return m_dir.path(); }
    // Cleaned so that the result can be compared as a string with the file name stored in a group.
    QString path(const QString& name) const { return QDir::cleanPath(m_dir.filePath(name)); }

    // Sorted by name, so "Lookalike 2.lumvane" comes before "Lookalike.lumvane": a space sorts
    // before a dot. Hidden files are left out, as QDir lists them only on request.
    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    // A group with one preset, owned by the fixture.
    PresetGroup* group(const QString& name, int uid = 1)
    {
        m_groups.push_back(std::make_unique<PresetGroup>(name));
        auto p = PresetPtr::create();
        p->setUid(uid);
        p->setName(QStringLiteral("Preset %1").arg(uid), QStringLiteral("en"));
        p->params(0)->fTintScale = 0.38f; // files hold whole hundredths
        m_groups.back()->appendPreset(p);
        return m_groups.back().get();
    }

    // Writes raw bytes past the saver, for files that the saver would not produce. The ASSERT
    // leaves only this helper on failure; the calling test runs on.
    void put(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that can't be opened reads as empty, so a missing file and an empty one look alike
    // here.
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The groups in a folder (owned by the fixture), by name.
    QStringList loadedNames(const QString& dir = QString())
    {
        PresetDirectoryLoader loader(dir.isNull() ? folder() : dir);
        loader.load();
        QStringList names;
        for (PresetGroup* g : loader.groups()) {
            names << g->name(QString());
            // The loader hands out raw pointers and the caller has to take them over; without this
            // the groups would leak.
            m_groups.emplace_back(g);
        }
        names.sort();
        return names;
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<PresetGroup>> m_groups;
};

} // namespace

TEST(PresetFileNameSanitizer, Examples)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // The rows also fix the order of the steps. Whitespace is collapsed before forbidden
    // characters go, so "a : b" keeps two spaces. One leading dot is dropped after that, so "?.x"
    // gives "x", and "../../etc/passwd" first becomes "....etcpasswd" and then loses one dot.
    const Case cases[] = {
        { "My: Preset?", "My Preset" },
        { "  a   b  ", "a b" },
        { "a : b", "a  b" },
        { ".hidden", "hidden" },
        { "..x", ".x" },
        { "?.x", "x" },
        { "Tab\tand\nline", "Tab and line" },
        { "'!*,?|\u00a1\u00bf<>\\/:;^Kept", "Kept" },
        { "Case & (other) #chars", "Case & (other) #chars" },
        { "../../etc/passwd", "...etcpasswd" },
        { "Neighbor\u2019s Cat", "Neighbor\u2019s Cat" },
    };
    useProduct(kProductBuild);
    for (const Case& c : cases)
        EXPECT_EQ(PresetFileNameSanitizer::sanitizeFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected))
            << c.name;

    // When no character is left, the product supplies the name, so a file name is never empty.
    EXPECT_EQ(PresetFileNameSanitizer::sanitizeFileName("///"), "lumvane");
    EXPECT_EQ(PresetFileNameSanitizer::sanitizeFileName(""), "lumvane");
    useProduct(kEngineBrand);
    EXPECT_EQ(PresetFileNameSanitizer::sanitizeFileName("///"), "preset");
    // The product outlives this test, so it is set back. The EXPECT checks above don't return
    // early, so this line is reached even when one fails.
    useProduct(kProductBuild);
}

TEST_F(PresetDirectory, SaverWritesEditableGroupsAndKeepsTheirFiles)
{
    PresetGroup* mine = group("Mine: new?");
    PresetGroup* builtIn = group("Built in");
    builtIn->setReadOnly(true);
    PresetGroup* other = group("Other", 2);

    const CapturedLog log;
    // Skipping a read-only group is not a failure: the result is still true, and the group gets no
    // file name.
    EXPECT_TRUE(PresetDirectorySaver({ mine, builtIn, other }).save(folder()));
    EXPECT_EQ(files(), QStringList({ "Mine new.lumvane", "Other.lumvane" }));
    EXPECT_EQ(mine->fileName(), path("Mine new.lumvane"));
    EXPECT_TRUE(builtIn->fileName().isEmpty());
    EXPECT_EQ(log.lines().filter("  + saving group").size(), 2);
    EXPECT_EQ(log.lines().filter("  skipping writing for read only group Built in").size(), 1);

    // Written as editable, read back as the same group.
    loadedNames();
    // value(0) gives null when the file yields no group, which the ASSERT below catches before the
    // comparison dereferences it.
    std::unique_ptr<PresetGroup> back(PresetFile::fromFile(path("Other.lumvane"), false, true).groups().value(0));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *other);

    // A renamed group goes on living in its file.
    mine->setName(QStringLiteral("Renamed"), QStringLiteral("user"));
    EXPECT_TRUE(PresetDirectorySaver({ mine, other }).save(folder()));
    EXPECT_EQ(files(), QStringList({ "Mine new.lumvane", "Other.lumvane" }));
    EXPECT_EQ(loadedNames(), QStringList({ "Other", "Renamed" }));

    // Having nothing to write, through an empty list or only read-only groups, counts as success.
    EXPECT_TRUE(PresetDirectorySaver({}).save(folder()));
    EXPECT_TRUE(PresetDirectorySaver({ builtIn }).save(folder()));
}

TEST_F(PresetDirectory, SaverNeverTakesAnotherFile)
{
    // Names that sanitise alike, a file the folder already holds (one this
    // build cannot read) and a group that owns a file of that name.
    put("Trip.lumvane", "<profiles><group/></profiles>");
    PresetGroup* first = group("Trip?");
    PresetGroup* second = group("Trip!", 2);
    PresetGroup* owner = group("Owner", 3);
    owner->setFileName(path("Trip 3.lumvane"));

    // "Trip?" and "Trip!" both become "Trip", which is taken on disk, so the first gets "Trip 2".
    // The second finds 2 used and 3 claimed by the owner, and gets "Trip 4". The claim counts
    // although "Trip 3.lumvane" is not on disk yet and its owner comes last in the list.
    EXPECT_TRUE(PresetDirectorySaver({ first, second, owner }).save(folder()));
    EXPECT_EQ(read("Trip.lumvane"), "<profiles><group/></profiles>");
    EXPECT_EQ(first->fileName(), path("Trip 2.lumvane"));
    EXPECT_EQ(second->fileName(), path("Trip 4.lumvane"));
    EXPECT_EQ(loadedNames(), QStringList({ "Owner", "Trip!", "Trip?" }));
}

TEST_F(PresetDirectory, SaverReportsFailedWrites)
{
    PresetGroup* blocked = group("Blocked");
    PresetGroup* fine = group("Fine", 2);
    // The subfolder doesn't exist, so opening this file for writing fails.
    blocked->setFileName(path("missing/Blocked.lumvane"));
    const CapturedLog log;
    // The failing group comes first on purpose: the one after it must still be written, while the
    // overall result is false.
    EXPECT_FALSE(PresetDirectorySaver({ blocked, fine }).save(folder()));
    EXPECT_EQ(files(), QStringList({ "Fine.lumvane" }));
    // The line is logged for the failed group too, so it marks an attempt, not a success.
    EXPECT_EQ(log.lines().filter("  + saving group").size(), 2);
}

TEST_F(PresetDirectory, SaverUsesThePresetsFolderByDefault)
{
    // The shared folder settles once the app-data folder's parent exists.
    QDir().mkpath(Environment::presetsLocation());
    const QString presets = Environment::presetsLocation();
    // With the folder gone, the save below has to create it again.
    QDir(presets).removeRecursively();
    PresetGroup* g = group("Default place");
    EXPECT_TRUE(PresetDirectorySaver({ g }).save(QString()));
    EXPECT_TRUE(QFileInfo::exists(presets + "Default place.lumvane"));
    EXPECT_TRUE(PresetGroupDeleter(g).deleteGroup());
    EXPECT_FALSE(QFileInfo::exists(presets + "Default place.lumvane"));
}

TEST_F(PresetDirectory, LoaderReadsPresetFilesOnly)
{
    PresetGroup* a = group("A");
    PresetGroup* b = group("B", 2);
    ASSERT_TRUE(PresetDirectorySaver({ a, b }).save(folder()));
    ASSERT_TRUE(QDir(folder()).mkdir("sub"));
    ASSERT_TRUE(PresetDirectorySaver({ group("In a subfolder") }).save(path("sub")));
    put("notes.txt", "not a preset file");
    put("other-edition.preset", "<?xml version=\"1.0\"?><profiles><group><names><name lang=\"en\">P</name></names>"
                                "</group></profiles>");
    // A complete copy of A under a hidden name: if its group were loaded, A would appear twice in
    // the names below.
    put(".hidden.lumvane", read("A.lumvane"));
    put("damaged.lumvane", read("B.lumvane").left(300));

    const CapturedLog log;
    PresetDirectoryLoader loader(folder());
    loader.load();
    const QList<PresetGroup*> groups = loader.groups();
    QStringList names;
    for (PresetGroup* g : groups) {
        names << g->name(QString());
        // A loaded group carries the path it came from, so a later save returns to the same file.
        EXPECT_EQ(g->fileName(), path(g->name(QString()) + ".lumvane"));
        EXPECT_FALSE(g->isReadOnly());
        m_groups.emplace_back(g);
    }
    names.sort();
    EXPECT_EQ(names, QStringList({ "A", "B" }));
    EXPECT_EQ(loader.preset(QStringLiteral("Preset 2"))->uid(), 2);
    EXPECT_TRUE(loader.preset(QStringLiteral("Preset 9")).isNull());
    EXPECT_EQ(log.lines().filter("damaged.lumvane is damaged").size(), 1);

    // One file per entry read, with its path, bad ones empty.
    EXPECT_EQ(loader.files().size(), 6);
    for (const PresetFile& file : loader.files())
        EXPECT_FALSE(file.loadedPath().isEmpty());
}

TEST_F(PresetDirectory, DamagedFilesSurviveSaves)
{
    put("Broken.lumvane", "<?xml version=\"1.0\"?><lumvaneProfiles><group><names><name lang=\"en\">Broken</name>");
    PresetGroup* g = group("Broken");
    EXPECT_TRUE(loadedNames().isEmpty());
    // This group was never loaded from the broken file and has no file name, so the saver must
    // find a free one and settles on "Broken 2.lumvane".
    EXPECT_TRUE(PresetDirectorySaver({ g }).save(folder()));
    EXPECT_TRUE(read("Broken.lumvane").endsWith("Broken</name>"));
    EXPECT_EQ(g->fileName(), path("Broken 2.lumvane"));
}

TEST_F(PresetDirectory, DeleterRemovesTheGroupsOwnFile)
{
    PresetGroup* renamed = group("Old");
    PresetGroup* lookalike = group("Look?alike", 2);
    PresetGroup* twin = group("Lookalike", 3);
    ASSERT_TRUE(PresetDirectorySaver({ renamed, lookalike, twin }).save(folder()));
    ASSERT_EQ(files(), QStringList({ "Lookalike 2.lumvane", "Lookalike.lumvane", "Old.lumvane" }));

    // Renamed after saving, so deletion can only find "Old.lumvane" through the stored file name,
    // not through the current name.
    renamed->setName(QStringLiteral("New"), QStringLiteral("user"));
    EXPECT_TRUE(PresetGroupDeleter(renamed).deleteGroup(folder()));
    EXPECT_FALSE(PresetGroupDeleter(renamed).deleteGroup(folder())); // gone already
    // The twin's name matches "Lookalike.lumvane", but that file belongs to the other group; its
    // own is "Lookalike 2.lumvane", and only that one may go.
    EXPECT_TRUE(PresetGroupDeleter(twin).deleteGroup(folder()));
    EXPECT_EQ(files(), QStringList({ "Lookalike.lumvane" }));
    EXPECT_EQ(loadedNames(), QStringList({ "Look?alike" }));

    // A group that never had a file removes nothing, even when a file of
    // its name exists; nor does one whose file lies outside the folder.
    PresetGroup* stranger = group("Look?alike", 4);
    EXPECT_FALSE(PresetGroupDeleter(stranger).deleteGroup(folder()));
    QTemporaryDir elsewhere;
    // Saving elsewhere gives the group a file name outside the folder, so the deletion below has a
    // real file to refuse.
    ASSERT_TRUE(PresetDirectorySaver({ stranger }).save(elsewhere.path()));
    EXPECT_FALSE(PresetGroupDeleter(stranger).deleteGroup(folder()));
    EXPECT_TRUE(QFileInfo::exists(stranger->fileName()));
    EXPECT_EQ(files(), QStringList({ "Lookalike.lumvane" }));
    EXPECT_FALSE(PresetGroupDeleter(nullptr).deleteGroup(folder()));
}
