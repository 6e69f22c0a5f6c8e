// Environment as a process finds it before start-up code has set anything:
// no product id, no resources or work folder, no engines, no overrides.

#include "Environment.h"

#include "QtPrinters.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Without an id the product tests are all false, the shared folder and preset extension are the
// general ones, and the window title is the application name.
TEST(EnvironmentDefaults, NoProductIdGivesTheEngineBrandDefaults)
{
    QCoreApplication::setApplicationName(QStringLiteral("Some Host"));
    EXPECT_EQ(Environment::productId(), nullptr);
    EXPECT_EQ(Environment::getVXMProductID(), QStringLiteral("unsupported"));
    EXPECT_FALSE(Environment::isLumvane());
    EXPECT_FALSE(Environment::isLumvaneSHC());
    EXPECT_FALSE(Environment::isDeskLine());
    EXPECT_FALSE(Environment::isBenchline());
    EXPECT_TRUE(Environment::presetsLocation().endsWith(QStringLiteral("/Vexmoor Shared/presets-v3/")));
    EXPECT_EQ(Environment::presetExtension(), QStringLiteral(".preset"));
    EXPECT_EQ(Environment::windowTitle(), QStringLiteral("Some Host"));
    EXPECT_EQ(Environment::thumbnailSize(), QSize(172, 112));
}

TEST(EnvironmentDefaults, ResourcesFolderFollowsTheBinFolderUntilSet)
{
    // Empty at first because the bin folder is not set either; once it is, it serves as the
    // fallback until a resources folder is set.
    EXPECT_TRUE(Environment::resourcesDirectory().isEmpty());
    Environment::setBinDirectory(QStringLiteral("/opt/lumvane/bin"));
    EXPECT_EQ(Environment::resourcesDirectory(), QStringLiteral("/opt/lumvane/bin"));
    Environment::setResourcesDirectory(QStringLiteral("/opt/lumvane/share"));
    EXPECT_EQ(Environment::resourcesDirectory(), QStringLiteral("/opt/lumvane/share"));
    // An empty folder that was set is not "never set".
    Environment::setResourcesDirectory(QStringLiteral(""));
    // A null and an empty QString compare equal, but the bin folder is still set here, so falling
    // back would give /opt/lumvane/bin and fail.
    EXPECT_EQ(Environment::resourcesDirectory(), QStringLiteral(""));
}

TEST(EnvironmentDefaults, WorkFolderIsTheTemporaryFolder)
{
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // Stops the test if the temporary folder lies outside the test home, as the checks below count
    // on that redirection.
    ASSERT_TRUE(temp.startsWith(TestHome::root()));
    EXPECT_EQ(Environment::workDirectory(), temp);
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // The set value is returned as it is, even though no such folder is created here.
    Environment::setWorkDirectory(QStringLiteral("/elsewhere"));
    EXPECT_EQ(Environment::workDirectory(), QStringLiteral("/elsewhere"));
}

TEST(EnvironmentDefaults, NothingStoredYet)
{
    // With no stored language the system locale is used. This holds only while nothing has written
    // a choice to the settings.
    EXPECT_EQ(Environment::locale(), QLocale::system());
    EXPECT_TRUE(Environment::getLastSaveFolder().isEmpty());
    // configString returns its argument when there is no override for it, so a web address can
    // serve as both key and default.
    EXPECT_EQ(Environment::configString(QString()), QString());
    EXPECT_EQ(Environment::configString(QStringLiteral("https://example.org/page")),
              QStringLiteral("https://example.org/page"));
}

TEST(EnvironmentDefaults, SlotsAndSwitches)
{
    // These pointers are null until start-up code fills them, so code that uses them has to expect
    // null.
    EXPECT_EQ(Environment::aiEngine(), nullptr);
    EXPECT_EQ(Environment::aiEngineSkintone(), nullptr);
    EXPECT_EQ(Environment::aiEngineDynamic(), nullptr);
    EXPECT_EQ(Environment::processingDelegate(), nullptr);
    EXPECT_EQ(Environment::rawLibHandle(), nullptr);
    EXPECT_TRUE(Environment::hasModelForSDuid(12345)) << "without a holder every model counts as present";
    EXPECT_FALSE(Environment::loadSDEngine(20211221));
    EXPECT_TRUE(Environment::isClipartDetectionEnabled());
    EXPECT_TRUE(Environment::imagesNeedCategoryPresetOnLoad());
    EXPECT_TRUE(Environment::needSkintoneDetection());
    EXPECT_FALSE(Environment::isPhotoshopPlugin());
    EXPECT_TRUE(Environment::showBuyMore());
    EXPECT_TRUE(Environment::m_hideSubcategoryPresets);
    EXPECT_EQ(Environment::displayColorSpace(), QColorSpace(QColorSpace::SRgb));
    // The cache does not start empty: it holds one entry of 1.5 under a null string, so its size
    // is one more than the number of other aspects added.
    EXPECT_EQ(Environment::aspectsCache.size(), 1);
    EXPECT_EQ(Environment::aspectsCache.value(QString()), 1.5);
    EXPECT_EQ(Environment::logFileName(), QStringLiteral("VexmoorSummitV3"));
}

} // namespace

// The program, the plug-in library and the build tree find one folder.
TEST(EnvironmentDefaults, ResourcesFolderOfABinFolderIsTheProgramsShareFolder)
{
    // The result is the share/LumvaneLR folder beside the given bin folder, with a closing slash
    // that callers can append a file name to.
    EXPECT_EQ(Environment::resourcesDirectoryOf(QStringLiteral("/opt/lumvane/bin")),
        QStringLiteral("/opt/lumvane/share/LumvaneLR/"));
    // The path is cleaned first: /usr/lib/x/../../bin/ becomes /usr/bin, whose sibling is
    // /usr/share. The trailing slash makes no difference.
    EXPECT_EQ(Environment::resourcesDirectoryOf(QStringLiteral("/usr/lib/x/../../bin/")),
        QStringLiteral("/usr/share/LumvaneLR/"));
    // What the build writes the models and looks into.
    EXPECT_EQ(Environment::resourcesDirectoryOf(QStringLiteral(LUMVANE_BIN_DIR)),
        QDir::cleanPath(QStringLiteral(LUMVANE_BUILD_RESOURCES_DIR)) + QLatin1Char('/'));
}
