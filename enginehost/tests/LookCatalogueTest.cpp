/*
 * Builds look folders in a temporary directory and checks which table files the catalogue finds,
 * how it caches them and how it puts them into parameter stacks. Files under looks form one
 * catalogue and the built-in files under bin/lut the other; a boolean argument selects between
 * them, true for the built-in one. A look is identified by the MD5 of its path relative to the
 * catalogue's root, and built-in files can have further identifiers from a manifest. The tests
 * write their files first, then create a catalogue and query it, mostly comparing table pointers
 * to tell a cached table from a new one.
 */
#include "LookCatalogue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <thread>

#include "BuiltinLooks.h"
#include "Lut3D.h"
#include "MD5.h"
#include "ParametersPCStack.h"

namespace {

// The smallest cube, two points an axis, with red varying fastest as the format requires. It is
// the identity except that red is scaled by 1 - tint: a tint of 0.1 gives red values of 0 and 0.9.
// Different tints thus give different tables.
std::string cubeText(float tint)
{
    std::string s = "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                s += std::to_string(r * (1 - tint)) + " " + std::to_string(float(g)) + " " + std::to_string(float(b))
                    + "\n";
    return s;
}

VXM_GUID guidOf(const std::string& id) { return ParametersPC::guidFromString(id); }

// Each test gets a fresh fixture and so its own empty directory, which is removed afterwards.
// Neither bin nor looks exists until something is written there.
class LookCatalogueTest : public ::testing::Test {
protected:
    QString bin() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString looks() const { return m_dir.filePath(QStringLiteral("looks")); }

    void write(const QString& relative, const std::string& text)
    {
        const QString path = QDir(looks()).filePath(relative);
        // Opening a file does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // Opening for writing empties an existing file, which lets a test replace a table. A
        // failed assertion leaves only this helper, and the test itself goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }

    void writeBuiltins()
    {
        QString error;
        ASSERT_TRUE(writeBuiltinLooks(QDir(bin()).filePath(QStringLiteral("lut")), &error)) << error.toStdString();
    }

    QTemporaryDir m_dir;
};

TEST_F(LookCatalogueTest, CataloguesGroupFoldersOfInputAndOutput)
{
    // Only the first and fourth of the cube files below qualify: they lie exactly one folder
    // beneath Input or Output. A file directly in Input, one a level deeper, a text file and a
    // different root folder are passed over.
    write(QStringLiteral("Input/Warm/a.cube"), cubeText(0.1f));
    write(QStringLiteral("Input/direct.cube"), cubeText(0.1f));
    write(QStringLiteral("Input/Warm/Deep/b.cube"), cubeText(0.1f));
    write(QStringLiteral("Input/Warm/notes.txt"), "text");
    write(QStringLiteral("Output/Cool/C.CUBE"), cubeText(0.2f));
    write(QStringLiteral("Other/Group/d.cube"), cubeText(0.2f));

    LookCatalogue catalogue(bin(), looks());
    // The extension is matched in either case, but the path is hashed as spelled, so C.CUBE keeps
    // its capitals in the identifier.
    std::vector<std::string> expected = { md5("Input/Warm/a.cube"), md5("Output/Cool/C.CUBE") };
    // The list comes back ordered by identifier, not by path.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(catalogue.GetListOfLuts(), expected);
    EXPECT_FALSE(catalogue.fillMapLutPaths(true)); // no bin/lut folder
    EXPECT_EQ(catalogue.getLutFolder(true), QDir::cleanPath(looks()) + QStringLiteral("/Input"));
    EXPECT_EQ(LookCatalogue::getLutRootFolder(false), QStringLiteral("Output"));
}

TEST_F(LookCatalogueTest, TablesAreReadOnceAndKept)
{
    write(QStringLiteral("Input/Warm/a.cube"), cubeText(0.1f));
    LookCatalogue catalogue(bin(), looks());
    ASSERT_TRUE(catalogue.fillMapLutPaths(false));
    const std::string id = md5("Input/Warm/a.cube");
    LutContext* first = catalogue.getLut(id, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size, 2);
    // With the file gone, only the cached table can answer the following requests.
    ASSERT_TRUE(QFile::remove(QDir(looks()).filePath(QStringLiteral("Input/Warm/a.cube"))));
    EXPECT_EQ(catalogue.getLut(id, false), first);
    const VXM_GUID g = guidOf(id);
    EXPECT_EQ(catalogue.getLutWithGuid(&g, false), first);
    EXPECT_EQ(catalogue.getLut(id, true), first); // the cache does not tell the catalogues apart
    EXPECT_EQ(catalogue.getLut(md5("Input/Warm/none.cube"), false), nullptr);
}

TEST_F(LookCatalogueTest, UnreadableTablesAreNotCachedAndRetried)
{
    // A size of 2 needs eight rows, and this has one.
    write(QStringLiteral("Input/Bad/x.cube"), "LUT_3D_SIZE 2\n0 0 0\n");
    LookCatalogue catalogue(bin(), looks());
    catalogue.fillMapLutPaths(false);
    const std::string id = md5("Input/Bad/x.cube");
    EXPECT_EQ(catalogue.getLut(id, false), nullptr);
    // The same catalogue must pick up the repaired file without another fillMapLutPaths call: the
    // path stays known, and the failure is not remembered.
    write(QStringLiteral("Input/Bad/x.cube"), cubeText(0.3f));
    EXPECT_NE(catalogue.getLut(id, false), nullptr);
}

TEST_F(LookCatalogueTest, ConcurrentRequestsShareOneTable)
{
    for (int i = 0; i < 6; ++i)
        write(QStringLiteral("Output/G/%1.cube").arg(i), cubeText(0.05f * i));
    LookCatalogue catalogue(bin(), looks());
    const std::vector<std::string> ids = catalogue.GetListOfLuts();
    ASSERT_EQ(ids.size(), 6u);
    // One list for each thread, so the threads share nothing but the catalogue. Each collects 50 *
    // 6 = 300 pointers.
    std::vector<std::vector<LutContext*>> seen(8);
    std::vector<std::thread> threads;
    // t is captured by value, because the loop changes it while earlier threads are already
    // running.
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round)
                for (const std::string& id : ids)
                    seen[t].push_back(catalogue.getLut(id, false));
        });
    for (std::thread& t : threads)
        t.join();
    // All threads ask in the same order, so equal lists mean that each identifier led to one
    // table, even when several threads asked for it first.
    for (size_t t = 1; t < seen.size(); ++t)
        EXPECT_EQ(seen[t], seen[0]);
    // Needed because lists full of null pointers would also be equal.
    for (LutContext* c : seen[0])
        EXPECT_NE(c, nullptr);
}

const char* skinToneOf(int type, int* lut, int* exposure)
{
    // Static storage keeps the returned pointer valid after the call, until the same type is
    // requested again.
    static std::string ids[kSkinToneTypes];
    *lut = 40;
    *exposure = 10;
    if (type < 0 || type >= kSkinToneTypes)
        return nullptr;
    ids[type] = skinToneLookIdentifier(type);
    return ids[type].c_str();
}

TEST_F(LookCatalogueTest, FillsEverySlotFromItsSwitches)
{
    writeBuiltins();
    write(QStringLiteral("Input/Warm/a.cube"), cubeText(0.1f));
    write(QStringLiteral("Output/Cool/b.cube"), cubeText(0.2f));
    LookCatalogue catalogue(bin(), looks());
    ASSERT_TRUE(catalogue.fillMapLutPaths(true));
    ASSERT_TRUE(catalogue.fillMapLutPaths(false));

    ParametersPCStack stack(4);
    // The stack has room for four entries but only indices 0 and 1 are in use. Entry 0 keeps its
    // defaults and must end with empty slots, entry 1 gets all switches, and entry 3 lies past the
    // count.
    stack.count = 2;
    ParametersPC& p = stack.params[1];
    p.inLUT = guidOf(md5("Input/Warm/a.cube"));
    p.outLUT = guidOf(md5("Output/Cool/b.cube"));
    p.bBuiltinInLutSky = true;
    p.guidBuiltinInlutSky = guidOf("9b898c586addc5d7f27a03b2790523f4");
    p.bBuiltinInLutFoliage = true;
    p.guidBuiltinInlutFoliageGreen = guidOf("7215dd55be396c262099798f7d37f084");
    p.guidBuiltinInlutFoliageBrown = guidOf("a5dc5b180d3e730407cdf780dd7e3a8c");
    p.bBuiltinOutLutVibrancy = true;
    p.bNeutralDensity = true;
    p.bDarkSkin = true;
    p.iSkintoneStrengthLut = 1;
    p.iSkintoneType = 7;
    p.bSplitColor = true;
    p.iSplitColorWarm = 20;
    p.iSplitColorCold = -20;
    p.bFinishSaturation = p.bFinishTemp = p.bFinishTint = p.bFinishVibrancy = true;
    stack.params[3] = p; // beyond the stack's count: left alone
    catalogue.fillLutContextsInParams(&stack, skinToneOf);

// The slot list macro applies these checks to every slot name, so a slot added to the list is
// tested as well and fails until the switches above fill it.
#define VXM_TEST_SLOT_SET(name) EXPECT_NE(p.name, nullptr) << #name;
#define VXM_TEST_SLOT_NULL(name) EXPECT_EQ(stack.params[0].name, nullptr) << #name;
    VXM_PC_LUT_SLOTS(VXM_TEST_SLOT_SET)
    VXM_PC_LUT_SLOTS(VXM_TEST_SLOT_NULL)
#undef VXM_TEST_SLOT_SET
#undef VXM_TEST_SLOT_NULL
    EXPECT_EQ(stack.params[3].lutSky, nullptr);

    EXPECT_EQ(p.lutSkintone, catalogue.getLut(skinToneLookIdentifier(7), true));
    // The sign selects the table: warm at 20 takes the plus table, cold at -20 the minus one.
    EXPECT_EQ(p.lutSplitWarm, catalogue.getLut(ParametersPC::GetSplitColorWarmPlusGuid(), true));
    EXPECT_EQ(p.lutSplitCold, catalogue.getLut(ParametersPC::GetSplitColorColdMinusGuid(), true));
    EXPECT_EQ(p.lutFoliageGreen, catalogue.getLut("7215dd55be396c262099798f7d37f084", true));
    // The same file is reached by its path hash and by the fixed identifier used above. Contents
    // are compared, as each identifier may have its own cached copy.
    LutContext* natural = catalogue.getLut(md5("foliage/green/MaxGreen.cube"), true);
    ASSERT_NE(natural, nullptr);
    EXPECT_EQ(std::memcmp(natural->table, p.lutFoliageGreen->table, sizeof(natural->table)), 0);

    // Switches off, zero values, no skin-tone helper: nothing.
    p.bBuiltinInLutSky = p.bBuiltinInLutFoliage = p.bBuiltinOutLutVibrancy = false;
    p.bNeutralDensity = p.bDarkSkin = false;
    // Split colour itself stays on, so the warm slot must empty because of its zero value, while
    // the cold one at -20 stays filled.
    p.iSplitColorWarm = 0;
    p.bFinishSaturation = p.bFinishTemp = p.bFinishTint = p.bFinishVibrancy = false;
    p.inLUT = ParametersPC::zeroGuid();
    // The second call works on slots that are already filled, so it has to clear those whose
    // switch is now off. The output look was not touched and must remain.
    catalogue.fillLutContextsInParams(&stack, nullptr);
    EXPECT_EQ(p.lutIn, nullptr);
    EXPECT_NE(p.lutOut, nullptr);
    EXPECT_EQ(p.lutSky, nullptr);
    EXPECT_EQ(p.lutFoliageBrown, nullptr);
    EXPECT_EQ(p.lutSkintone, nullptr);
    EXPECT_EQ(p.lutSplitWarm, nullptr);
    EXPECT_NE(p.lutSplitCold, nullptr);
    EXPECT_EQ(p.lutFinishTintPlus, nullptr);
}

TEST_F(LookCatalogueTest, ManifestAliasesOnlyCataloguedFiles)
{
    writeBuiltins();
    const QString manifest = QDir(bin()).filePath(QStringLiteral("lut/manifest.txt"));
    QFile f(manifest);
    // Appending keeps the entries already in the manifest, and the new lines follow them.
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The entries name a file that does not exist, carry a surplus word, or have an identifier
    // that is not hexadecimal. The last line is well formed: text after the hash sign is a comment
    // and does not count as a surplus word.
    f.write("0123456789abcdef0123456789abcdef adjust/missing.cube\n"
            "fedcba9876543210fedcba9876543210 adjust/vibrancy.cube extra\n"
            "nothex adjust/vibrancy.cube\n"
            "00000000000000000000000000000000 adjust/vibrancy.cube\n"
            "ABCDEF0123456789ABCDEF0123456789 adjust/vibrancy.cube # upper case is read\n");
    // Closing writes out the buffered lines before the catalogue reads the manifest.
    f.close();
    LookCatalogue catalogue(bin(), looks());
    ASSERT_TRUE(catalogue.fillMapLutPaths(true));
    EXPECT_EQ(catalogue.getLut("0123456789abcdef0123456789abcdef", true), nullptr);
    EXPECT_EQ(catalogue.getLut("fedcba9876543210fedcba9876543210", true), nullptr);
    EXPECT_EQ(catalogue.getLut("00000000000000000000000000000000", true), nullptr);
    LutContext* vibrancy = catalogue.getLut(ParametersPC::GetVibrancyLutGuid(), true);
    ASSERT_NE(vibrancy, nullptr);
    // The manifest spells this identifier in capitals and the lookup uses small letters, so case
    // must be evened out when the line is read.
    LutContext* alias = catalogue.getLut("abcdef0123456789abcdef0123456789", true);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(std::memcmp(alias->table, vibrancy->table, sizeof(alias->table)), 0);
    // The natural identifier of a built-in file works too.
    EXPECT_NE(catalogue.getLut(md5("adjust/vibrancy.cube"), true), nullptr);
}

} // namespace
