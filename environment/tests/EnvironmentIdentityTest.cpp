/*
 * Checks what Environment derives from the organisation, the application name and the product id:
 * product tests, per-product constants, folder paths, help file lookup and translated names. These
 * inputs are process-wide state, so the fixture sets them again before each test and tests are
 * free to change them. Paths are compared with folders under the test home, and several tests also
 * look on disk for the folders that were or were not created.
 */
#include "Environment.h"

#include "QtPrinters.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTranslator>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Root of the expected data paths; beneath it come the organisation and then the application or
// shared folder.
QString dataHome()
{
    return TestHome::root() + QStringLiteral("/data");
}

class EnvironmentIdentity : public ::testing::Test {
protected:
    // Tests overwrite the names and the id, so all of them are reset here. The application name
    // differs from the shared folder's name on purpose of the path checks: a mix-up of the two
    // folders shows.
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo LR"),
                             QStringLiteral("1.4.1.500"));
        Environment::setProductId("Lumvane Photo");
    }
};

TEST_F(EnvironmentIdentity, InitAppSetsTheApplicationAttributes)
{
    Environment::initApp(QStringLiteral("Org"), QStringLiteral("App"), QStringLiteral("2.0"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Org"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("App"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("2.0"));
}

TEST_F(EnvironmentIdentity, ProductTestsAreExactAndCaseSensitive)
{
    // The four flags are the expected answers of the four product tests for the id in the same
    // row.
    struct Case {
        const char* id;
        bool lumvane, manager, deskLine, benchline;
    };
    // Ids are compared as whole strings: a different case, a trailing space or a mere prefix
    // matches nothing. One of the tests accepts two different ids, and no id passes more than one
    // test.
    const Case cases[] = {
        { "Lumvane Photo", true, false, false, false },
        { "Lumvane Manager", false, true, false, false },
        { "Vexmoor Deskline v3", false, false, true, false },
        { "Vexmoor Benchline v3", false, false, false, true },
        { "VexmoorPaxtelPlugin", false, false, false, true },
        { "lumvane photo", false, false, false, false },
        { "Lumvane Photo ", false, false, false, false },
        { "Lumvane", false, false, false, false },
        { "Vexmoor DeskLine v3", false, false, false, false },
        { "VEXMOORPAXTELPLUGIN", false, false, false, false },
        { "", false, false, false, false },
    };
    for (const Case& c : cases) {
        Environment::setProductId(c.id);
        EXPECT_STREQ(Environment::productId(), c.id);
        EXPECT_EQ(Environment::getVXMProductID(), QString::fromUtf8(c.id));
        EXPECT_EQ(Environment::isLumvane(), c.lumvane) << c.id;
        EXPECT_EQ(Environment::isLumvaneSHC(), c.manager) << c.id;
        EXPECT_EQ(Environment::isDeskLine(), c.deskLine) << c.id;
        EXPECT_EQ(Environment::isBenchline(), c.benchline) << c.id;
    }
}

TEST_F(EnvironmentIdentity, ProductIdIsAPrivateCopy)
{
    // A writable buffer rather than a literal, so that it can be changed after the call. Had only
    // the pointer been kept, the id would now begin with X and the product test would fail.
    char id[] = "Lumvane Photo";
    Environment::setProductId(id);
    id[0] = 'X';
    EXPECT_TRUE(Environment::isLumvane());
    Environment::setProductId("Grüße"); // UTF-8
    EXPECT_EQ(Environment::getVXMProductID(), QString::fromUtf8("Grüße"));
}

TEST_F(EnvironmentIdentity, PerProductConstants)
{
    EXPECT_EQ(Environment::thumbnailSize(), QSize(112, 112));
    EXPECT_EQ(Environment::presetExtension(), QStringLiteral(".lumvane"));
    EXPECT_EQ(Environment::windowTitle(), QStringLiteral("Lumvane Photo"));
    EXPECT_EQ(Environment::pcversion(), 6);
    EXPECT_EQ(Environment::cropPresetExtension(), QStringLiteral(".crop"));

    // This id shares the preset folder with the first one, yet its thumbnail size and preset
    // extension are those used when no id is set.
    Environment::setProductId("Lumvane Manager");
    EXPECT_EQ(Environment::windowTitle(), QStringLiteral("Lumvane Photo LR"));
    EXPECT_EQ(Environment::thumbnailSize(), QSize(172, 112));
    EXPECT_EQ(Environment::presetExtension(), QStringLiteral(".preset"));
    EXPECT_EQ(Environment::pcversion(), 6);
}

TEST_F(EnvironmentIdentity, SharedFolderIsBesideTheAppDataFolder)
{
    Environment::ensurePathsExist();
    // The application's own folder is organisation plus application name. The shared folder is its
    // sibling, so programs with different names under one organisation meet there.
    EXPECT_EQ(Environment::dataLocation(), dataHome() + QStringLiteral("/Orbeline/Lumvane Photo LR"));
    EXPECT_EQ(Environment::vexmoorSharedlocation(false), dataHome() + QStringLiteral("/Orbeline/Lumvane Photo"));
    // The preset and look folders end in a slash while the raw cache folder does not, which
    // matters when a file name is appended.
    EXPECT_EQ(Environment::presetsLocation(), dataHome() + QStringLiteral("/Orbeline/Lumvane Photo/Presets/"));
    EXPECT_EQ(Environment::looksLocation(), dataHome() + QStringLiteral("/Orbeline/Lumvane Photo/Looks/"));
    EXPECT_EQ(Environment::rawCacheLocation(), dataHome() + QStringLiteral("/Orbeline/Lumvane Photo/rawengine"));
    EXPECT_EQ(Environment::signatureBundlePath(),
              dataHome() + QStringLiteral("/Orbeline/Lumvane Photo/lumvane-signature.bundle"));
    // This path has the organisation but no application name in it, so it is the same for the
    // organisation's other programs.
    EXPECT_EQ(Environment::appTrackLocation(), TestHome::root() + QStringLiteral("/cache/Orbeline/apptrack/"));
    EXPECT_EQ(Environment::channelsLocation(), Environment::dataLocation() + QStringLiteral("/channels.xml"));
    EXPECT_EQ(Environment::getLastPresetFilePath(), Environment::dataLocation() + QStringLiteral("/lastused.lumvane"));
    EXPECT_EQ(Environment::demoChannelsFile(), QStringLiteral(":/demo_channels.xml"));

    // The plug-in library's application name equals the shared folder's.
    QCoreApplication::setApplicationName(QStringLiteral("Lumvane Photo"));
    // Both paths are now organisation plus the same name, so application data and shared data lie
    // in one folder.
    EXPECT_EQ(Environment::vexmoorSharedlocation(false), Environment::dataLocation());
}

TEST_F(EnvironmentIdentity, SharedFolderDoesNotMoveWhenTheFoldersAreCreated)
{
    // An organisation that no other test here uses, so its folders should not exist yet when the
    // first paths are read.
    Environment::initApp(QStringLiteral("NoSuchOrganisation"), QStringLiteral("Tool"), QStringLiteral("1"));
    Environment::setProductId("Vexmoor Benchline v3");
    const QString before = Environment::vexmoorSharedlocation(false);
    const QString presetsBefore = Environment::presetsLocation();
    EXPECT_EQ(before, dataHome() + QStringLiteral("/NoSuchOrganisation/Vexmoor Shared"));
    Environment::ensurePathsExist();
    // The location must depend on names alone. If it were chosen by which folders exist, files
    // written before and after ensurePathsExist could end up in different places.
    EXPECT_EQ(Environment::vexmoorSharedlocation(false), before);
    EXPECT_EQ(Environment::presetsLocation(), presetsBefore);
}

TEST_F(EnvironmentIdentity, StartUpFoldersDependOnTheProduct)
{
    // Each row has an organisation of its own, so data folders made for one row cannot satisfy the
    // checks of another.
    struct Case {
        const char* id;
        const char* organisation;
        const char* presetsTail;
        bool pendingUploads;
    };
    const Case cases[] = {
        { "Lumvane Manager", "ManagerOrg", "/Lumvane Photo/Presets/", false },
        { "Lumvane Photo", "ProductOrg", "/Lumvane Photo/Presets/", false },
        { "Vexmoor Deskline v3", "DesklineOrg", "/Vexmoor Shared/presets-v3/", true },
    };
    for (const Case& c : cases) {
        Environment::initApp(QString::fromLatin1(c.organisation), QStringLiteral("Editor"), QStringLiteral("1"));
        Environment::setProductId(c.id);
        Environment::ensurePathsExist();
        const QString presets = Environment::presetsLocation();
        EXPECT_TRUE(presets.endsWith(QLatin1String(c.presetsTail))) << c.id << " " << presets.toStdString();
        EXPECT_TRUE(presets.startsWith(dataHome() + QLatin1Char('/') + QLatin1String(c.organisation) + QLatin1Char('/')))
            << "shared folder is beside app data";
        // ensurePathsExist has to create all of these whichever product is running.
        for (const QString& folder : { Environment::cacheLocation(), Environment::dataLocation(),
                                       Environment::genericCacheLocation(), Environment::appTrackLocation(), presets,
                                       Environment::looksLocation(), Environment::rawCacheLocation() })
            EXPECT_TRUE(QFileInfo(folder).isDir()) << c.id << " " << folder.toStdString();
        // An equality, so the folder must also be absent for the products that do not use it.
        EXPECT_EQ(QFileInfo(Environment::pendingUploadsLocation()).isDir(), c.pendingUploads) << c.id;
    }
}

TEST_F(EnvironmentIdentity, CorelEditionIsToldApartByItsApplicationName)
{
    // The look folder checked below is built from the bin folder, so that has to be set first.
    Environment::setBinDirectory(QStringLiteral("/opt/vexmoor/bin"));
    EXPECT_TRUE(Environment::useSHC());
    // This exact application name switches useSHC off and moves the looks from the shared folder
    // to one beside the binaries, here without a closing slash.
    QCoreApplication::setApplicationName(QStringLiteral("Vexmoor LX for Corel PSP"));
    EXPECT_FALSE(Environment::useSHC());
    EXPECT_EQ(Environment::looksLocation(), QStringLiteral("/opt/vexmoor/bin/Looks"));
    // The comparison is case-sensitive: one lower-case letter is enough to be treated as an
    // ordinary edition again.
    QCoreApplication::setApplicationName(QStringLiteral("vexmoor LX for Corel PSP"));
    EXPECT_TRUE(Environment::useSHC());
}

TEST_F(EnvironmentIdentity, HelpAndResourceFoldersAreCreated)
{
    // Asking for the path also creates the folder, so callers can write to it at once. Like the
    // resource folder below, it is grouped by organisation and product name under the cache.
    const QString help = Environment::productHelpLocation(QStringLiteral("Lumvane"));
    EXPECT_EQ(help, TestHome::root() + QStringLiteral("/cache/Orbeline/help/Lumvane"));
    EXPECT_TRUE(QFileInfo(help).isDir());
    const QString resources = Environment::productResourceLocation(QStringLiteral("Lumvane"));
    EXPECT_EQ(resources, TestHome::root() + QStringLiteral("/cache/Orbeline/resources/Lumvane"));
    EXPECT_TRUE(QFileInfo(resources).isDir());
}

// Creates a small file with a chosen modification time. The ASSERT macros return from this helper
// only, so after a failure the calling test goes on, already marked as failed.
void writeFile(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("rcc");
    file.close();
    // The time is set in a second opening, after the data has been written out, because a later
    // write would replace it with the current time. ReadWrite keeps the content.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

TEST_F(EnvironmentIdentity, FindHelpFileTakesTheHighestPositiveNumber)
{
    // Folders of their own for every run: help files stay in the cache.
    const QString numbered = QStringLiteral("numbered") + QUuid::createUuid().toString(QUuid::Id128);
    const QString negative = QStringLiteral("negative") + QUuid::createUuid().toString(QUuid::Id128);
    const QString dir = Environment::productHelpLocation(numbered);
    // A day back, so that the offsets below stay in the past.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    // Number 12 wins over 3. The others drop out: x is no number, 0 is not positive, 99 has the
    // wrong extension and 50 is a folder. Some of them are newer than 12.rcc, so the date cannot
    // be what decides.
    writeFile(dir + QStringLiteral("/3.rcc"), base);
    writeFile(dir + QStringLiteral("/12.rcc"), base.addSecs(10));
    writeFile(dir + QStringLiteral("/x.rcc"), base.addSecs(20));
    writeFile(dir + QStringLiteral("/0.rcc"), base.addSecs(30));
    writeFile(dir + QStringLiteral("/99.txt"), base.addSecs(40));
    QDir().mkpath(dir + QStringLiteral("/50.rcc")); // a folder, not a file
    const QPair<int, QFileInfo> found = Environment::findHelpFile(numbered);
    EXPECT_EQ(found.first, 12);
    EXPECT_EQ(found.second.fileName(), QStringLiteral("12.rcc"));

    // On equal numbers the older file stays.
    writeFile(dir + QStringLiteral("/12.a.rcc"), base.addSecs(-10));
    // The number is what stands before the first dot, so 12.a.rcc also counts as 12. It is 20
    // seconds older than 12.rcc and therefore wins.
    EXPECT_EQ(Environment::findHelpFile(numbered).second.fileName(), QStringLiteral("12.a.rcc"));

    const QString lone = Environment::productHelpLocation(negative);
    // With no usable number the result is 0 with an empty file info, which is how a caller
    // recognises that nothing was found.
    writeFile(lone + QStringLiteral("/-1.rcc"), base);
    const QPair<int, QFileInfo> none = Environment::findHelpFile(negative);
    EXPECT_EQ(none.first, 0);
    EXPECT_TRUE(none.second.filePath().isEmpty());
}

TEST_F(EnvironmentIdentity, SignatureBundleMissing)
{
    // The fixture provides no bundle file: loading reports failure and no bundle counts as present
    // afterwards.
    EXPECT_FALSE(Environment::loadSignatureBundle());
    EXPECT_FALSE(Environment::hasSignatureBundle());
}

TEST_F(EnvironmentIdentity, GroupNamesAreTranslated)
{
    EXPECT_EQ(Environment::FavoritesName(), QStringLiteral("Favorites"));
    EXPECT_EQ(Environment::preclonedLumvaneGroupName(), QStringLiteral("My Smart Presets"));
    // The caller owns the translator, and installTranslator does not take it over. Hence the
    // removal and delete at the end, which also keep German out of later tests.
    QTranslator* german = Environment::loadTranslation(QLocale(QLocale::German));
    ASSERT_NE(german, nullptr);
    QCoreApplication::installTranslator(german);
    // The same call gave the English name before, so the name is looked up on every call and not
    // stored.
    EXPECT_EQ(Environment::FavoritesName(), QStringLiteral("Favoriten"));
    // Not translated yet: stays English.
    EXPECT_EQ(Environment::preclonedLumvaneGroupName(), QStringLiteral("My Smart Presets"));
    QCoreApplication::removeTranslator(german);
    delete german;
}

} // namespace
