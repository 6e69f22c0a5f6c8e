/*
 * Checks how save settings are read, corrected and written, and what output path, size, quality,
 * colour profile and resolution follow from them. Constructing a SaveSettings already reads the
 * settings file, so the fixture points the data folder at a temporary directory first, and tests
 * write the file before creating the object. The later tests start from defaults, change public
 * fields and compare the computed results.
 */
#include "SaveSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ColorManagement.h"

namespace {

// Every test gets its own data folder, so the settings file is its own.
class SaveSettingsFile : public ::testing::Test {
protected:
    // Runs before each test body. A fatal failure here keeps the body from running, so the user's
    // own settings file is not touched when no temporary folder could be made.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        QFile::remove(SaveSettings::pathForDataFile());
    }
    // Opening for writing truncates, so repeated calls replace the text, and the file is closed on
    // return, before a SaveSettings reads it. The assertion leaves only this helper, not the test
    // that called it.
    void writeSettings(const QByteArray& text)
    {
        QFile f(SaveSettings::pathForDataFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir m_home;
};

} // namespace

TEST_F(SaveSettingsFile, TheFileLiesInTheEngineBrandsSharedFolder)
{
    EXPECT_EQ(SaveSettings::pathForDataFile(), m_home.path() + "/Dornak/Vexmoor Shared/SaveSettings.xml");
    // Asking for the path also creates the folder, so a later save finds it in place.
    EXPECT_TRUE(QDir(m_home.path() + "/Dornak/Vexmoor Shared").exists());
}

TEST_F(SaveSettingsFile, LoadingForcesTheDialogAndNumberedNames)
{
    writeSettings("<saveSettings><bShowDialog>0</bShowDialog><iOverwriteMode>2</iOverwriteMode>"
                  "<iResizeMode>20</iResizeMode><bResize>2</bResize><sPrefix>Trip</sPrefix>"
                  "<iColorSpace>2x</iColorSpace><unknown>5</unknown></saveSettings>");
    // Construction loads the file and corrects it: the dialog flag and overwrite mode are forced,
    // resize mode 20 is cut to 15, a flag of 2 does not count as true, "2x" is read up to its last
    // digit, and the unknown element is skipped.
    SaveSettings s;
    EXPECT_TRUE(s.bShowDialog);
    EXPECT_EQ(s.iOverwriteMode, 1);
    EXPECT_EQ(s.iResizeMode, 15);
    EXPECT_FALSE(s.bResize);
    EXPECT_EQ(s.sPrefix, QString("Trip"));
    EXPECT_EQ(s.iColorSpace, 2);
}

TEST_F(SaveSettingsFile, EmptyOrMalformedFilesKeepTheDefaults)
{
    for (const QByteArray& text : { QByteArray(""), QByteArray("<saveSettings/>"),
             QByteArray("<saveSettings><iOverwriteMode>2</iOverwriteMode>") }) {
        writeSettings(text);
        SaveSettings s;
        // The third text has a valid value but no closing root. It must not be taken over in part,
        // nor may the forced mode 1 appear when nothing was loaded.
        EXPECT_EQ(s.iOverwriteMode, 0) << text.constData();
        EXPECT_EQ(s.sSubfolder, QString("MIRaX"));
    }
}

TEST_F(SaveSettingsFile, SavedSettingsReadBack)
{
    SaveSettings s;
    s.iWhereMode = 1;
    s.bSubfolder = true;
    // Characters with a meaning in XML, which must be escaped on saving to come back unchanged.
    s.sSubfolder = "out & <more>";
    s.iNameTemplate = 2;
    s.sPrefix = "-edit";
    s.iColorSpace = 4;
    s.setSavedLocations({ "/a", "/b" });
    ASSERT_TRUE(s.save());
    SaveSettings t;
    EXPECT_EQ(t.iWhereMode, 1);
    EXPECT_TRUE(t.bSubfolder);
    EXPECT_EQ(t.sSubfolder, s.sSubfolder);
    EXPECT_EQ(t.iNameTemplate, 2);
    EXPECT_EQ(t.sPrefix, QString("-edit"));
    EXPECT_EQ(t.iColorSpace, 4);
    EXPECT_EQ(t.getSavedLocations(), QStringList({ "/a", "/b" }));
}

TEST_F(SaveSettingsFile, OutputNames)
{
    QTemporaryDir photos;
    const QString source = photos.filePath("IMG_1.CR2");
    SaveSettings s;
    s.iFileType = 1;
    // With the defaults the name gets a suffix; file type 1 gives .jpg, while type 0, used further
    // down, keeps the extension of the source.
    EXPECT_EQ(s.getOutPath(source, 0), photos.filePath("IMG_1_MIRaX.jpg"));
    // Opening for writing creates an empty file, enough to make the name count as taken.
    QFile(photos.filePath("IMG_1_MIRaX.jpg")).open(QIODevice::WriteOnly);
    s.iOverwriteMode = 1;
    // Mode 1 counts up to the first free number, mode 2 gives a null path when the name is taken,
    // and mode 0 returns the plain name even though the file exists.
    EXPECT_EQ(s.getOutPath(source, 0), photos.filePath("IMG_1_MIRaX [001].jpg"));
    QFile(photos.filePath("IMG_1_MIRaX [001].jpg")).open(QIODevice::WriteOnly);
    EXPECT_EQ(s.getOutPath(source, 0), photos.filePath("IMG_1_MIRaX [002].jpg"));
    s.iOverwriteMode = 2;
    EXPECT_TRUE(s.getOutPath(source, 0).isNull());
    s.iOverwriteMode = 0;
    EXPECT_EQ(s.getOutPath(source, 0), photos.filePath("IMG_1_MIRaX.jpg"));

    s.iNameTemplate = 1;
    s.sPrefix = "Trip";
    // Template 1 joins the prefix and the index padded to three digits, so the source name plays
    // no part; the example string uses index 1.
    EXPECT_EQ(s.getOutPath(source, 7), photos.filePath("Trip_007.jpg"));
    EXPECT_EQ(s.getExampleString(source), QString("Trip_001.jpg"));
    s.iNameTemplate = 2;
    s.sPrefix = "-edit";
    s.iFileType = 0;
    EXPECT_EQ(s.getOutPath(source, 0), photos.filePath("IMG_1-edit.CR2"));
    s.iNameTemplate = 3;
    EXPECT_EQ(s.getExampleString(source), QString(""));

    s.bSubfolder = true;
    s.sSubfolder = "Corrected";
    EXPECT_EQ(s.getOutPath(source, 0), photos.filePath("Corrected/IMG_1.CR2"));
    // Working out the path creates the subfolder as well, so the call is not free of side effects.
    EXPECT_TRUE(QDir(photos.filePath("Corrected")).exists());

    s.bSubfolder = false;
    s.iWhereMode = 1;
    // Mode 1 saves to the last used location. None is stored yet, so there is no path to give.
    EXPECT_TRUE(s.getOutPath(source, 0).isNull());
    // Locations are separated by colons; the empty entry before the first colon is skipped and the
    // next one is used.
    s.sLastLocations = ":" + photos.filePath("Out") + ":/tmp";
    EXPECT_EQ(s.getOutPath(source, 0), photos.filePath("Out/IMG_1.CR2"));
    EXPECT_EQ(s.saveLocation(), photos.filePath("Out"));
}

TEST_F(SaveSettingsFile, ScaledSizes)
{
    struct Case {
        int mode;
        double w, h;
        double ew, eh;
        int customW = 0, customH = 0;
    };
    // Most modes keep the aspect ratio and cut fractions: mode 4 sets the long side to 2048, and
    // 2048 * 4000 / 6000 = 1365.3 gives 1365. Modes 8 and 9 halve and quarter each side, while 13
    // halves the area: 6000 / 1.4142 gives 4242. Mode 6 returns the custom box exactly, even for
    // another ratio. A negative mode acts like 0, and 16 leaves the size alone.
    const Case cases[] = {
        { 0, 6000, 4000, 3872, 2581 },
        { 1, 6000, 4000, 2738, 1825 },
        { 4, 6000, 4000, 2048, 1365 },
        { 8, 6000, 4000, 3000, 2000 },
        { 9, 6000, 4000, 1500, 1000 },
        { 10, 6000, 4000, 1500, 1000, 0, 1000 },
        { 11, 6000, 4000, 1000, 666, 1000, 0 },
        { 12, 6000, 4000, 6000, 4000 },
        { 13, 6000, 4000, 4242, 2828 },
        { 15, 6000, 4000, 1732, 1154 },
        { 5, 3000, 4000, 768, 1024 },
        { 4, 3000, 3000, 2048, 2048 },
        { 6, 6000, 4000, 800, 600, 800, 600 },
        { 7, 4000, 3000, 800, 600, 800, 600 },
        { 16, 6000, 4000, 6000, 4000 },
        { -3, 6000, 4000, 3872, 2581 },
    };
    SaveSettings s;
    s.bResize = true;
    for (const Case& k : cases) {
        s.iResizeMode = k.mode;
        s.iCustomW = k.customW;
        s.iCustomH = k.customH;
        EXPECT_EQ(s.getScaledSize(QSizeF(k.w, k.h)), QSizeF(k.ew, k.eh)) << "mode " << k.mode;
    }
    // Mode 7 with a box of the other orientation stays within the box.
    s.iResizeMode = 7;
    s.iCustomW = 800;
    s.iCustomH = 600;
    const QSizeF portrait = s.getScaledSize(QSizeF(3000, 4000));
    // Only the limits are checked; a 3:4 portrait that keeps its ratio would be 450 by 600 here.
    EXPECT_LE(portrait.width(), 800);
    EXPECT_LE(portrait.height(), 600);
    s.bResize = false;
    EXPECT_EQ(s.getScaledSize(QSizeF(6000, 4000)), QSizeF(6000, 4000));
}

TEST_F(SaveSettingsFile, JpegQuality)
{
    SaveSettings s;
    s.iResizeMode = 5;
    // Without resizing the mode is ignored and the general default applies; once resizing is on,
    // each mode brings its own quality.
    EXPECT_FLOAT_EQ(s.getJPEGQuality(), 0.93f);
    s.bResize = true;
    EXPECT_FLOAT_EQ(s.getJPEGQuality(), 0.8f);
    s.iResizeMode = 4;
    EXPECT_FLOAT_EQ(s.getJPEGQuality(), 0.85f);
    s.setJPEGQuality(0.5f);
    EXPECT_FLOAT_EQ(s.getJPEGQuality(), 0.5f);
    // Values out of range are not clamped: they drop the explicit quality, so the default of mode
    // 4 returns.
    for (float q : { 0.05f, 1.5f, 0.0f }) {
        s.setJPEGQuality(q);
        EXPECT_FLOAT_EQ(s.getJPEGQuality(), 0.85f) << q;
    }
    SaveSettings copy;
    s.setJPEGQuality(0.7f);
    copy.makeEqualTo(s);
    // Resetting the source afterwards shows that the copy holds its own value.
    s.setJPEGQuality(0);
    EXPECT_FLOAT_EQ(copy.getJPEGQuality(), 0.7f);
}

TEST_F(SaveSettingsFile, OutputColourSpaces)
{
    const std::vector<uint8_t> srgb = ColorManagement::sRGBProfileData();
    const std::vector<uint8_t> adobe = ColorManagement::adobeRGBProfileData();
    const std::vector<uint8_t> source = ColorManagement::proPhotoProfileData();
    EXPECT_TRUE(ColorManagement::isOutputProfile(adobe));
    EXPECT_FALSE(ColorManagement::isSRGB(adobe));
    SaveSettings s;
    struct Case {
        int space;
        const std::vector<uint8_t>* given;
        const std::vector<uint8_t>* expected;
    };
    // Unknown numbers fall back to sRGB, as do choices whose profile is not available: 3 without a
    // source profile and 4 without its file. Choice 5 falls back to Adobe RGB instead.
    const Case cases[] = {
        { 0, &source, &srgb },
        { 2, &source, &adobe },
        { 5, nullptr, &adobe },
        { 3, &source, &source },
        { 3, nullptr, &srgb },
        { 4, nullptr, &srgb }, // no ProPhoto file at the path
        { 9, &source, &srgb },
        { -1, nullptr, &srgb },
    };
    for (const Case& k : cases) {
        s.iColorSpace = k.space;
        EXPECT_EQ(s.createOutputColorSpace(k.given, "/nonexistent/ProPhotoRGB.icm"), *k.expected) << k.space;
    }
    s.iColorSpace = 5;
    s.disableOriginalColorSpace();
    // With the original profile ruled out, choice 5 turns into its own fallback, 2.
    EXPECT_EQ(s.iColorSpace, 2);
}

TEST_F(SaveSettingsFile, Resolution)
{
    SaveSettings s;
    ResolutionInfo image, tiff;
    tiff.hasXResolution = tiff.hasYResolution = tiff.hasResolutionUnit = true;
    tiff.xResolution = tiff.yResolution = 300;
    // Unit 3 is the centimetre in TIFF, so 300 per centimetre become 300 * 2.54 = 762 dpi.
    tiff.resolutionUnit = 3;
    s.updateResolution(&image, &tiff);
    EXPECT_EQ(image.dpiWidth, 762);
    EXPECT_EQ(image.dpiHeight, 762);
    EXPECT_EQ(tiff.xResolution, 300);

    ResolutionInfo none, noTiff;
    s.updateResolution(&none, &noTiff);
    EXPECT_EQ(none.dpiWidth, 72);
    EXPECT_TRUE(noTiff.hasResolutionUnit);
    // Unit 2 is the inch. With no resolution on either side, the default of 72 is written to both.
    EXPECT_EQ(noTiff.resolutionUnit, 2);
    EXPECT_EQ(noTiff.xResolution, 72);

    s.iDefaultDPI = 300;
    ResolutionInfo dpi, emptyTiff;
    dpi.hasDpi = true;
    dpi.dpiWidth = 96;
    dpi.dpiHeight = 96;
    s.updateResolution(&dpi, &emptyTiff);
    // A resolution the image already has wins over the default of 300 and is copied to the empty
    // TIFF fields.
    EXPECT_EQ(dpi.dpiWidth, 96);
    EXPECT_EQ(emptyTiff.yResolution, 96);
}
