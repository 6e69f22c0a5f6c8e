// Look trees: which folders become groups, their names and the GUID texts.
#include "BuiltinLooks.h"
#include "Look.h"
#include "LookCatalogue.h"
#include "LookDirectoryLoader.h"
#include "LookFile.h"
#include "LookGroup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates missing parent folders first, since opening a file for writing does not. The function
// returns void because ASSERT_TRUE needs that; a failure leaves only this function, and the
// calling test runs on.
void touch(const QString& path, const QByteArray& content = "LUT_3D_SIZE 2\n")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The groups of one load, deleted with the loader's records.
struct Tree {
    // Loads at once, so groups and files can be read as soon as the tree exists.
    explicit Tree(const QString& root, const QString& prefix = QString())
        : loader(root)
    {
        loader.load(prefix);
    }
    // The body runs before the loader member is destroyed, so both lists are still valid here.
    ~Tree()
    {
        qDeleteAll(loader.groups());
        qDeleteAll(loader.files());
    }
    // "group name: file=guid text check, ..." with the looks by file name.
    QMap<QString, QStringList> byGroup() const
    {
        QMap<QString, QStringList> result;
        for (const LookGroup* group : loader.groups()) {
            // The lookup creates the entry even when the group holds no looks, so an unexpected
            // empty group shows up in a comparison. Groups of the same name share one entry.
            QStringList& looks = result[group->name(QStringLiteral("en"))];
            for (const Look* look : group->looks())
                looks << look->fileName();
            // Makes the result independent of load order. The sort is case-sensitive, which puts
            // "B.CUBE" before "a.cube".
            looks.sort();
        }
        return result;
    }
    // Returns the first match, or null when no group holds the file; tests look up names that
    // occur once in their tree.
    const Look* find(const QString& fileName) const
    {
        for (const LookGroup* group : loader.groups())
            for (const Look* look : group->looks())
                if (look->fileName() == fileName)
                    return look;
        return nullptr;
    }
    LookDirectoryLoader loader;
};

} // namespace

// The text behind a GUID is the prefix, the root's last folder and the path below it. Root
// bin/lut/foliage/green with prefix "foliage/" gives "foliage/green/S/Inner.cube"; nothing above
// the root enters.
TEST(LookDirectoryLoader, GuidTextsOfTheFiveTrees)
{
    struct Case {
        QString root; // under the temporary folder
        QString prefix;
        QString guidFolder;
    };
    const Case cases[] = {
        { "looks/Input", "", "Input" },
        { "looks/Output", "", "Output" },
        { "bin/lut/sky", "", "sky" },
        { "bin/lut/foliage/green", "foliage/", "foliage/green" },
        { "bin/lut/foliage/brown", "foliage/", "foliage/brown" },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        touch(dir.filePath(c.root + "/Top.cube"));
        touch(dir.filePath(c.root + "/S/Inner.cube"));
    }
    // Moving the whole tree keeps every GUID.
    QTemporaryDir moved;
    // QTemporaryDir has already created this folder, and the rename needs a target that does not
    // exist. The detour through a second place is needed because a folder cannot be moved into
    // itself.
    ASSERT_TRUE(QDir().rmdir(moved.path()));
    ASSERT_TRUE(QDir().rename(dir.filePath("looks"), moved.path()));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("looks")));
    ASSERT_TRUE(QDir().rename(moved.path(), dir.filePath("looks/moved")));

    QStringList guids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.toStdString());
        QString root = dir.filePath(c.root);
        // Changes only the two roots under looks, which now lie one folder deeper; the bin roots
        // stay as they are.
        root.replace("/looks/", "/looks/moved/");
        const Tree tree(root, c.prefix);
        const Look* top = tree.find("Top.cube");
        const Look* inner = tree.find("Inner.cube");
        ASSERT_TRUE(top && inner);
        EXPECT_EQ(top->guid(), LookDirectoryLoader::calculateGuid(c.guidFolder + "/Top.cube"));
        EXPECT_EQ(inner->guid(), LookDirectoryLoader::calculateGuid(c.guidFolder + "/S/Inner.cube"));
        EXPECT_EQ(top->name(), QStringLiteral("Top"));
        guids << top->guid() << inner->guid();
    }
    // The same file names in every tree give different GUIDs.
    guids.removeDuplicates();
    // Five trees with two files each make 10 texts, so any GUID shared between trees would lower
    // the count.
    EXPECT_EQ(guids.size(), 10);
    EXPECT_EQ(LookDirectoryLoader::calculateGuid(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

// A look picked from the sky or foliage trees is one the engine host's
// catalogue resolves by the same GUID.
TEST(LookDirectoryLoader, BuiltinLooksResolveInTheEngineCatalogue)
{
    QTemporaryDir bin;
    QString error;
    ASSERT_TRUE(writeBuiltinLooks(bin.filePath("lut"), &error)) << error.toStdString();
    LookCatalogue catalogue(bin.path(), bin.filePath("userlooks"));
    ASSERT_TRUE(catalogue.fillMapLutPaths(true));
    int resolved = 0;
    // make_pair turns the literals into plain pointers, giving the entries one type although the
    // texts differ in length. The foliage trees need their prefix here too, as it is part of the
    // GUID.
    for (const auto& tree : { std::make_pair("lut/sky", ""), std::make_pair("lut/foliage/green", "foliage/"),
             std::make_pair("lut/foliage/brown", "foliage/") }) {
        const Tree loaded(bin.filePath(tree.first), tree.second);
        // Without this an empty tree would pass, since the loops below would check nothing.
        ASSERT_FALSE(loaded.loader.groups().isEmpty()) << tree.first;
        for (const LookGroup* group : loaded.loader.groups())
            for (const Look* look : group->looks()) {
                EXPECT_NE(catalogue.getLut(look->guid().toStdString(), true), nullptr)
                    << look->fileName().toStdString();
                ++resolved;
            }
    }
    EXPECT_GT(resolved, 3);
}

// Each folder stands for one rule. Capitals has only an upper-case extension and gets no group,
// while Mixed gets one through a.cube and then lists B.CUBE as well. A holds no cube itself, so
// only "A/B" appears. The localize.xml in Described limits that folder to the listed look but
// leaves Child alone.
TEST(LookDirectoryLoader, FoldersAndGroups)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("Input");
    touch(input + "/Root.cube");
    touch(input + "/Capitals/ONLY.CUBE");
    touch(input + "/Mixed/a.cube");
    touch(input + "/Mixed/B.CUBE");
    touch(input + "/Mixed/notes.txt");
    touch(input + "/A/B/deep.cube");
    touch(input + "/Described/listed.cube");
    touch(input + "/Described/unlisted.cube");
    touch(input + "/Described/Child/child.cube");
    touch(input + "/Described/localize.xml",
        "<looks><group><names><name lang='en'>Described</name></names>"
        "<look><filename>listed.cube</filename></look></group></looks>");
    touch(dir.filePath("Elsewhere/linked.cube"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Elsewhere/Below")));
    touch(dir.filePath("Elsewhere/Below/below.cube"));
    ASSERT_TRUE(QFile::link(dir.filePath("Elsewhere"), input + "/Link"));

    const Tree tree(input);
    const QMap<QString, QStringList> expected {
        { "", { "Root.cube" } },
        { "Mixed", { "B.CUBE", "a.cube" } },
        { "A/B", { "deep.cube" } },
        { "Described", { "listed.cube" } },
        { "Described/Child", { "child.cube" } },
        { "Link", { "linked.cube" } }, // visited, not descended into
    };
    EXPECT_EQ(tree.byGroup(), expected);
    // Only the lower-case extension is dropped from a name: Top.cube is called "Top", but this one
    // keeps its full file name.
    EXPECT_EQ(tree.find("B.CUBE")->name(), QStringLiteral("B.CUBE"));
    EXPECT_EQ(tree.find("deep.cube")->guid(), LookDirectoryLoader::calculateGuid("Input/A/B/deep.cube"));
    EXPECT_EQ(tree.find("listed.cube")->guid(), LookDirectoryLoader::calculateGuid("Input/Described/listed.cube"));
    // The one record belongs to the single localize.xml in the tree.
    ASSERT_EQ(tree.loader.files().size(), 1);
    // localize.xml groups come first.
    EXPECT_EQ(tree.loader.groups().first()->name(QStringLiteral("en")), QStringLiteral("Described"));
    EXPECT_TRUE(LookDirectoryLoader::containsCubes(input + "/Mixed"));
    EXPECT_FALSE(LookDirectoryLoader::containsCubes(input + "/Capitals"));

    // A root ending with a separator is its own base folder.
    const Tree trailing(input + "/A/");
    ASSERT_NE(trailing.find("deep.cube"), nullptr);
    // The slash leaves no last folder name to put in front, so the text starts below the root with
    // "B" and not with "A".
    EXPECT_EQ(trailing.find("deep.cube")->guid(), LookDirectoryLoader::calculateGuid("B/deep.cube"));
    EXPECT_EQ(trailing.loader.groups().first()->name(QStringLiteral("en")), QString());

    // A root that does not exist loads as an empty result.
    const Tree missing(dir.filePath("none"));
    EXPECT_TRUE(missing.loader.groups().isEmpty());
}
