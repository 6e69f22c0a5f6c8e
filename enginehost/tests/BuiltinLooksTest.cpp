/*
 * Builds the built-in looks in memory and checks them from three sides: files written to a
 * temporary folder must read back as the same tables, paths and aliases must cover a list of fixed
 * identifiers, and selected tables must have the expected colour effect. Tables are indexed by
 * red, green and blue node, 0 to 15, then by output channel. The last test writes the files again
 * and looks them up through LookCatalogue, by identifier and by path digest.
 */
#include "BuiltinLooks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>

#include "BuiltinLookIds.h"
#include "LookCatalogue.h"
#include "Lut3D.h"
#include "MD5.h"
#include "ParametersPC.h"

namespace {

// Frees a context when its unique_ptr goes out of scope, also when a failed ASSERT returns early
// from a test.
struct DeleteContext {
    void operator()(LutContext* c) const { deleteLutContext(c); }
};
using Context = std::unique_ptr<LutContext, DeleteContext>;

// Finds a look by exact path. An unknown path records a failure but still returns the first look,
// so the caller has a valid reference and goes on; the list must not be empty.
const BuiltinLook& look(const std::string& path)
{
    for (const BuiltinLook& l : builtinLooks())
        if (l.relativePath == path)
            return l;
    ADD_FAILURE() << "no look " << path;
    return builtinLooks().front();
}

TEST(BuiltinLooks, WrittenFilesReadBackAsBuilt)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(writeBuiltinLooks(dir.path(), &error)) << error.toStdString();
    for (const BuiltinLook& l : builtinLooks()) {
        Context built(buildBuiltinLook(l));
        Context read(createLutContext(nullptr));
        ASSERT_TRUE(setLutContextPath(read.get(), QDir(dir.path()).filePath(QString::fromStdString(l.relativePath)).toUtf8().constData()));
        ASSERT_EQ(lut3d_init(read.get(), "cube"), kLutOk) << l.relativePath;
        ASSERT_EQ(read->size, 16);
        for (int r = 0; r < 16; ++r)
            for (int g = 0; g < 16; ++g)
                for (int b = 0; b < 16; ++b)
                    for (int k = 0; k < 3; ++k) {
                        const float v = built->table[r][g][b][k];
                        ASSERT_TRUE(std::isfinite(v) && v >= 0 && v <= 1) << l.relativePath;
                        // ASSERT ends the test at the first bad value, where EXPECT could report
                        // up to 12288 of them for one look (16 * 16 * 16 * 3).
                        ASSERT_NEAR(read->table[r][g][b][k], v, 1e-6) << l.relativePath;
                    }
    }
}

TEST(BuiltinLooks, ManifestResolvesEveryFixedIdentifier)
{
    std::set<std::string> named;
    std::set<std::string> paths;
    for (const BuiltinLook& l : builtinLooks()) {
        // insert().second is false for a value already present, so these insertions are what
        // proves that paths, and aliases across looks, are unique.
        EXPECT_TRUE(paths.insert(l.relativePath).second) << "duplicate " << l.relativePath;
        EXPECT_FALSE(l.intent.empty());
        for (const std::string& a : l.aliases)
            EXPECT_TRUE(named.insert(a).second) << "duplicate alias " << a;
    }
    const std::string fixed[] = { ParametersPC::GetVibrancyLutGuid(), ParametersPC::GetSkinToneLutGuid(),
        ParametersPC::GetNeutralDensityLutGuid(), ParametersPC::GetFinishingSaturationMinusLutGuid(),
        ParametersPC::GetFinishingSaturationPlusLutGuid(), ParametersPC::GetFinishingTempMinusLutGuid(),
        ParametersPC::GetFinishingTempPlusLutGuid(), ParametersPC::GetFinishingTintMinusLutGuid(),
        ParametersPC::GetFinishingTintPlusLutGuid(), ParametersPC::GetFinishingVibranceMinusLutGuid(),
        ParametersPC::GetFinishingVibrancePlusLutGuid(), ParametersPC::GetSplitColorColdMinusGuid(),
        ParametersPC::GetSplitColorColdPlusGuid(), ParametersPC::GetSplitColorWarmMinusGuid(),
        ParametersPC::GetSplitColorWarmPlusGuid(),
        // default foliage looks and the looks of the built-in graduated-filter presets
        "7215dd55be396c262099798f7d37f084", "a5dc5b180d3e730407cdf780dd7e3a8c", "acbcb87325e4eeab427daab1ddb6bda3",
        "c38430dc8256b608db843e07b649dd98", "a150dd7b4dd12da3fa540df95dde938f", "9b898c586addc5d7f27a03b2790523f4" };
    // In a set the count is 0 or 1, so this only tells that the identifier is present.
    for (const std::string& id : fixed)
        EXPECT_EQ(named.count(id), 1u) << id;

    for (int type = 0; type < kSkinToneTypes; ++type)
        EXPECT_EQ(paths.count(skinToneLookPath(type)), 1u) << type;
    // The identifier is the digest of the path with a two-digit type. The types just outside 0 to
    // kSkinToneTypes - 1 give an empty string.
    EXPECT_EQ(skinToneLookIdentifier(7), md5("skintone/type07.cube"));
    EXPECT_EQ(skinToneLookIdentifier(-1), "");
    EXPECT_EQ(skinToneLookIdentifier(kSkinToneTypes), "");

    // Looks the colour panels list by folder.
    for (const char* folder : { "sky/", "foliage/green/", "foliage/brown/" }) {
        int n = 0;
        // rfind with position 0 matches only at the start, which makes it a prefix test.
        for (const std::string& p : paths)
            n += p.rfind(folder, 0) == 0;
        EXPECT_GE(n, 5) << folder;
    }
}

// Hue-selective looks leave greys alone; colour-wide looks do what their
// names say.
TEST(BuiltinLooks, LooksKeepTheirIntent)
{
    for (const BuiltinLook& l : builtinLooks()) {
        const bool selective = l.relativePath.rfind("sky/", 0) == 0 || l.relativePath.rfind("foliage/", 0) == 0
            || l.relativePath.rfind("skintone/", 0) == 0 || l.relativePath.rfind("split/", 0) == 0
            || l.relativePath == "adjust/dark_skin.cube" || l.relativePath.find("vibran") != std::string::npos
            || l.relativePath.find("saturation") != std::string::npos;
        if (!selective)
            continue;
        // On the grey diagonal the input is i / 15, as 16 nodes have 15 steps: node 3 stands for
        // 0.2. A selective look must return it unchanged.
        Context c(buildBuiltinLook(l));
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(c->table[i][i][i][k], i / 15.0f, 1e-5) << l.relativePath;
    }

    // Node (15, 3, 7) is a strong red, so equal output channels mean that its colour is fully
    // removed.
    Context grey(buildBuiltinLook(look("finishing/saturation_minus.cube")));
    const float* e = grey->table[15][3][7];
    EXPECT_NEAR(e[0], e[1], 1e-6);
    EXPECT_NEAR(e[1], e[2], 1e-6);

    Context warm(buildBuiltinLook(look("finishing/temperature_plus.cube")));
    EXPECT_GT(warm->table[8][8][8][0], warm->table[8][8][8][2]);
    Context cool(buildBuiltinLook(look("finishing/temperature_minus.cube")));
    EXPECT_LT(cool->table[8][8][8][0], cool->table[8][8][8][2]);

    // The darker node 3 keeps its 0.2, while white must fall below 0.9.
    Context nd(buildBuiltinLook(look("adjust/neutral_density.cube")));
    EXPECT_NEAR(nd->table[3][3][3][1], 3 / 15.0f, 1e-6);
    EXPECT_LT(nd->table[15][15][15][1], 0.9f);

    Context sky(buildBuiltinLook(look("sky/Royal.cube")));
    const float* blue = sky->table[6][9][15];
    EXPECT_GT(blue[2] - blue[0], 9 / 15.0f - 6 / 15.0f); // more saturated blue
}

} // namespace

// The one identifier of every sky and foliage look resolves to its table in
// the engine host's catalogue, and so does the digest of its path that
// files written before may hold; no other built-in look goes by either.
TEST(BuiltinLooks, SharedIdentifiersOfTheSkyAndFoliageLooksResolve)
{
    std::set<std::string> listed;
    for (const BuiltinLookId& entry : kBuiltinLookIds) {
        SCOPED_TRACE(entry.path);
        // The digest is the MD5 of the path, the path leads to the id, and both digest and id
        // resolve to the id.
        EXPECT_EQ(md5(entry.path), entry.pathDigest);
        EXPECT_TRUE(listed.insert(entry.path).second);
        EXPECT_STREQ(builtinLookIdOfPath(entry.path), entry.id);
        EXPECT_STREQ(canonicalBuiltinLookId(entry.pathDigest), entry.id);
        EXPECT_STREQ(canonicalBuiltinLookId(entry.id), entry.id);
    }
    // The reverse direction: a look is in the shared table exactly when its path is under sky/ or
    // foliage/.
    for (const BuiltinLook& look : builtinLooks()) {
        const bool panelLook = look.relativePath.rfind("sky/", 0) == 0 || look.relativePath.rfind("foliage/", 0) == 0;
        EXPECT_EQ(listed.count(look.relativePath), panelLook ? 1u : 0u) << look.relativePath;
    }

    QTemporaryDir bin;
    QString error;
    // The catalogue gets the parent folder, so the files go into its lut subfolder, and the path
    // map is filled before the lookups.
    ASSERT_TRUE(writeBuiltinLooks(bin.filePath("lut"), &error)) << error.toStdString();
    LookCatalogue catalogue(bin.path(), bin.filePath("looks"));
    ASSERT_TRUE(catalogue.fillMapLutPaths(true));
    for (const BuiltinLookId& entry : kBuiltinLookIds) {
        SCOPED_TRACE(entry.path);
        LutContext* byId = catalogue.getLut(entry.id, true);
        LutContext* byDigest = catalogue.getLut(entry.pathDigest, true);
        ASSERT_NE(byId, nullptr);
        ASSERT_NE(byDigest, nullptr);
        // Contents are compared, not pointers, so the two lookups may return separate contexts.
        EXPECT_EQ(std::memcmp(byId->table, byDigest->table, sizeof(byId->table)), 0);
    }
}
