// One file corrected into another through slot 7 of the engine host, on the
// test doubles of the outside libraries. The correction's pixels are not
// checked here; sizes, types, metadata, profiles and safe writing are.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QFile>
#include <QImage>

#include "ColorManagement.h"
#include "EngineHostTesting.h"
#include "FileTesting.h"
#include "TestFiles.h"
#include "VXMPlatformImpl.h"
#include "VXMPlatformMac.h"
#include "WatchedPipes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

using namespace testing_support;
using namespace filetesting;
using testimages::gradient;

namespace {

// Paints a red block of 8 by 8 pixels in the stored top-left corner on a dark ground. Red is 0xFF
// inside and 0x20 outside, so a threshold of 200 on the red byte still tells the two apart after
// JPEG loss, and the block's place shows how an image was turned.
uint32_t markedCorner(int x, int y)
{
    return x < 8 && y < 8 ? 0xFF0000u : 0x204060u;
}

// Each test gets its own temporary folder and its own platform. The helpers write a source into
// that folder, process() sends it through the platform, and readWritten() takes the result apart
// for the checks.
class FileProcessing : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetFakes();
        // Set before the platform is created, so that its settings land under the temporary
        // folder. They go into a subfolder, which folderEntries() leaves out because it lists
        // files only.
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        m_platform = VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), "", "", true, false, 0);
    }
    // Runs before the members are destroyed, so the platform is released while its folder still
    // exists.
    void TearDown() override { m_platform->Release(); }

    std::string path(const char* name) const { return tempPath(m_dir, name); }

    // Makes one call with the fixture's usual arguments and hands back the platform's own result:
    // 0 for success, -1 for failure. An empty output name is passed on as a null pointer, and a
    // null platform stands for the fixture's own. Settings and crop are taken by value, so nothing
    // the call writes into them reaches the next one.
    int process(const std::string& in, const std::string& out, VXMSaveSettings settings = saveSettings(),
        VXMCropSettings crop = wholeImage(), bool fixOrientation = true, VXMImageTransfer* watermark = nullptr,
        void* rawLib = nullptr, IVXMPlatform* platform = nullptr)
    {
        // The parameter stack holds pointers into this very object, so it has to stay alive and in
        // place until the call returns.
        CallerStack s;
        return (platform ? platform : m_platform)
            ->ProcessImageFromPath(in.c_str(), out.empty() ? nullptr : out.c_str(), &s.stack, true, &settings,
                &crop, fixOrientation, "Lumvane test", watermark, nullptr, nullptr, 0, 1, rawLib, nullptr, nullptr,
                nullptr);
    }

    // Writes the picture first and adds the tags to the finished file in a second step. The checks
    // are EXPECT and not ASSERT because an ASSERT macro returns without a value, which a function
    // returning a string cannot do; the path comes back even after a failed write.
    std::string jpeg(const char* name, int w, int h, const std::map<std::string, std::string>& exif = {},
        const testimages::PixelFn& pixel = gradient)
    {
        const std::string file = path(name);
        EXPECT_TRUE(testimages::writeJpeg(file, w, h, pixel));
        if (!exif.empty()) {
            EXPECT_TRUE(testimages::writeExif(file, exif));
        }
        return file;
    }

    // Removes the folder and all its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
    IVXMPlatform* m_platform = nullptr;
};

} // namespace

// Runs four inputs against six extensions, 24 conversions in all, and checks the type and size of
// each result.
TEST_F(FileProcessing, EveryInputTypeBecomesEveryOutputType)
{
    // At 64 by 48 both sides stay above the 32 pixels the analysis needs, so the inputs are really
    // corrected and not just passed through.
    const std::string jpg = jpeg("in.jpg", 64, 48);
    const std::string png = path("in.png");
    ASSERT_TRUE(testimages::writePng(png, 64, 48, gradient));
    const std::string tif = path("in.tif");
    ASSERT_TRUE(testimages::writeTiff(tif, 64, 48, gradient));
    const std::string bmp = path("in.bmp");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(bmp), "BMP"));

    struct Output {
        const char* extension;
        const char* type;
    };
    // The long and upper-case spellings are there to show that the extension picks the type
    // whatever its case.
    const Output outputs[] = { { "jpg", "public.jpeg" }, { "JPEG", "public.jpeg" }, { "tif", "public.tiff" },
        { "TIFF", "public.tiff" }, { "png", "public.png" }, { "bmp", "com.microsoft.bmp" } };
    for (const std::string& in : { jpg, png, tif, bmp }) {
        for (const Output& o : outputs) {
            const std::string out = path("out.") + o.extension;
            ASSERT_EQ(process(in, out), 0) << in << " -> " << o.extension;
            const WrittenFile w = readWritten(out);
            EXPECT_EQ(w.image.type, o.type) << in << " -> " << o.extension;
            EXPECT_EQ(w.image.pixels.width(), 64) << in << " -> " << o.extension;
            EXPECT_EQ(w.image.pixels.height(), 48) << in << " -> " << o.extension;
            // The next input writes to the same names. Removing the file keeps an old result from
            // standing in for a missing new one, and leaves the folder clean for the listing at
            // the end.
            QFile::remove(QString::fromStdString(out));
        }
    }
    // Nothing but the inputs (and the settings folder) is left behind.
    EXPECT_EQ(folderEntries(m_dir.path()), (std::vector<std::string> { "in.bmp", "in.jpg", "in.png", "in.tif" }));
}

// Three kinds of tag are checked: those carried over as they are, those replaced (Software), and
// those the source lacks and the writer has to supply (Orientation, PixelXDimension, ColorSpace).
TEST_F(FileProcessing, TiffKeepsTheSourcesMetadata)
{
    const std::string in = jpeg("camera.jpg", 64, 48,
        { { "Exif.Image.Make", "Canon" }, { "Exif.Image.Model", "EOS 5D" }, { "Exif.Image.Software", "Camera 1.0" },
            { "Exif.Photo.DateTimeOriginal", "2024:05:01 10:00:00" }, { "Exif.Photo.ISOSpeedRatings", "400" },
            { "Exif.Image.XResolution", "300/1" }, { "Exif.Image.YResolution", "300/1" },
            { "Exif.Image.ResolutionUnit", "2" } });
    const std::string out = path("camera.TIFF");
    ASSERT_EQ(process(in, out), 0);
    const WrittenFile w = readWritten(out);
    EXPECT_EQ(w.tiffCompression, 5); // LZW
    EXPECT_EQ(w.bitsPerSample, 8);
    EXPECT_EQ(w.samplesPerPixel, 3); // no alpha in the source, none written
    // at() throws for a missing key, so a lost tag fails the test instead of comparing as empty
    // text.
    EXPECT_EQ(w.exif.at("Exif.Image.Make"), "Canon");
    EXPECT_EQ(w.exif.at("Exif.Image.Model"), "EOS 5D");
    // This is the program name that process() passes in; the camera's own entry must not survive,
    // since the pixels are no longer the camera's.
    EXPECT_EQ(w.exif.at("Exif.Image.Software"), "Lumvane test");
    EXPECT_EQ(w.exif.at("Exif.Photo.DateTimeOriginal"), "2024:05:01 10:00:00");
    EXPECT_EQ(w.exif.at("Exif.Image.Orientation"), "1");
    EXPECT_EQ(w.exif.at("Exif.Image.XResolution"), "300/1");
    EXPECT_EQ(w.exif.at("Exif.Photo.PixelXDimension"), "64");
    // In Exif, 1 stands for sRGB, which has to agree with the embedded profile checked next.
    EXPECT_EQ(w.exif.at("Exif.Photo.ColorSpace"), "1");
    EXPECT_EQ(w.profileDescription, "sRGB IEC61966-2.1");
}

TEST_F(FileProcessing, XmpAndIptcAreCarriedWithoutTheOldPixelsDescription)
{
    const std::string in = jpeg("tagged.jpg", 40, 30);
    {
        // The inner block closes the Exiv2 image before the platform opens the same file.
        auto image = Exiv2::ImageFactory::open(in);
        image->readMetadata();
        image->xmpData()["Xmp.dc.title"] = "lang=x-default Harbour";
        image->xmpData()["Xmp.xmp.CreatorTool"] = "Old Tool";
        // Orientation 6 and a width of 4000 are untrue for this 40 by 30 picture. If they were
        // copied, a reader that prefers XMP to Exif could turn or measure the output wrongly.
        image->xmpData()["Xmp.tiff.Orientation"] = "6";
        image->xmpData()["Xmp.exif.PixelXDimension"] = "4000";
        image->iptcData()["Iptc.Application2.Keywords"] = "boats";
        image->writeMetadata();
    }
    for (const char* name : { "tagged-out.jpg", "tagged-out.png", "tagged-out.tif" }) {
        const std::string out = path(name);
        ASSERT_EQ(process(in, out), 0) << name;
        const WrittenFile w = readWritten(out);
        // Only the presence of the title is checked, as its text form also carries the language
        // mark.
        EXPECT_EQ(w.xmp.count("Xmp.dc.title"), 1u) << name;
        EXPECT_EQ(w.xmp.count("Xmp.xmp.CreatorTool"), 0u) << name;
        EXPECT_EQ(w.xmp.count("Xmp.tiff.Orientation"), 0u) << name;
        EXPECT_EQ(w.xmp.count("Xmp.exif.PixelXDimension"), 0u) << name;
        EXPECT_EQ(w.exif.at("Exif.Image.Software"), "Lumvane test") << name;
        // The IPTC keywords are checked for JPEG and TIFF only.
        if (std::string(name).find(".png") == std::string::npos) {
            EXPECT_EQ(w.iptc.count("Iptc.Application2.Keywords"), 1u) << name;
        }
    }
}

TEST_F(FileProcessing, DepthsOfTheOutputTypes)
{
    const std::string in = path("deep.png");
    ASSERT_TRUE(testimages::writePng(in, 32, 16, gradient, false, true));
    struct Case {
        const char* name;
        int depth;
        int bits;
    };
    // Depth 0 gives 8 bits, while 1 and 2 both give 16. The expected bits also choose the TIFF
    // compression checked below.
    const Case cases[] = { { "d.png", 1, 16 }, { "d0.png", 0, 8 }, { "d2.png", 2, 16 }, { "d.tif", 1, 16 },
        { "d0.tif", 0, 8 } };
    for (const Case& k : cases) {
        const std::string out = path(k.name);
        ASSERT_EQ(process(in, out, saveSettings(0, k.depth)), 0) << k.name;
        const WrittenFile w = readWritten(out);
        EXPECT_EQ(w.bitsPerSample, k.bits) << k.name;
        if (w.image.type == "public.tiff") {
            // In TIFF's own numbering 5 is LZW and 1 is no compression, so 8-bit files are packed
            // and 16-bit files are stored plain.
            EXPECT_EQ(w.tiffCompression, k.bits == 8 ? 5 : 1) << k.name;
        }
    }
    const std::string jpg = path("d.jpg");
    // A depth of 1 must not make a JPEG fail. Its bit depth is not compared, because readWritten()
    // fills that field for TIFF and PNG only.
    ASSERT_EQ(process(in, jpg, saveSettings(0, 1)), 0);
    EXPECT_EQ(readWritten(jpg).image.type, "public.jpeg");
}

TEST_F(FileProcessing, OrientationIsFixedOrKept)
{
    // Tag 6 means the picture is shown after a quarter turn clockwise, so the stored 40 by 20
    // becomes 20 by 40 upright.
    const std::string in = jpeg("turned.jpg", 40, 20, { { "Exif.Image.Orientation", "6" } }, markedCorner);
    const std::string upright = path("upright.jpg");
    ASSERT_EQ(process(in, upright, saveSettings(), wholeImage(), true), 0);
    WrittenFile w = readWritten(upright);
    EXPECT_EQ(w.image.pixels.width(), 20);
    EXPECT_EQ(w.image.pixels.height(), 40);
    // With the pixels already turned the tag has to become 1, or a viewer would turn them again. A
    // stored pixel (x, y) moves to (19 - y, x), so the red block now covers columns 12 to 19, and
    // column 17 of row 2 lies inside it.
    EXPECT_EQ(w.exif.at("Exif.Image.Orientation"), "1");
    // Turned clockwise: the stored top-left corner is now top right.
    EXPECT_GT(w.image.pixels.row(2)[4 * 17], 200);

    const std::string stored = path("stored.png");
    // Without the fix the pixels stay as stored and the tag goes along, which leaves the turning
    // to the viewer. Turned pixels with tag 6, or stored pixels with tag 1, would both show
    // wrongly.
    ASSERT_EQ(process(in, stored, saveSettings(), wholeImage(), false), 0);
    w = readWritten(stored);
    EXPECT_EQ(w.image.pixels.width(), 40);
    EXPECT_EQ(w.image.pixels.height(), 20);
    EXPECT_EQ(w.exif.at("Exif.Image.Orientation"), "6");
    EXPECT_GT(w.image.pixels.row(2)[4 * 2], 200);

    // A crop of the upright image's top half cuts the same pixels either way.
    VXMCropSettings topHalf { false, false, 0, 0.5f, 0.25f, 1, 0.5f };
    // The crop is given in upright terms: full width and half of the height, centred a quarter of
    // the way down, so 20 by 20 out of 20 by 40. In the stored picture that is the left half,
    // columns 0 to 19.
    ASSERT_EQ(process(in, stored, saveSettings(), topHalf, false), 0);
    w = readWritten(stored);
    EXPECT_EQ(w.image.pixels.width(), 20);
    EXPECT_EQ(w.image.pixels.height(), 20);
    // The square size cannot show which way the result lies, but the mark can: it is at the top
    // left when the pixels are still as stored, and would be at the top right if they had been
    // turned upright.
    EXPECT_GT(w.image.pixels.row(2)[4 * 2], 200);
}

TEST_F(FileProcessing, CropTurnAndResize)
{
    const std::string in = jpeg("wide.jpg", 400, 300);
    // The crop takes half of the width and the full height, 200 by 300 out of 400 by 300, and the
    // turn by 90 degrees swaps the sides to 300 by 200. Fractions taken from the turned picture
    // would give another size.
    VXMCropSettings turn { false, false, 90, 0.5f, 0.5f, 0.5f, 1 };
    ASSERT_EQ(process(in, path("turned.png"), saveSettings(), turn), 0);
    WrittenFile w = readWritten(path("turned.png"));
    EXPECT_EQ(w.image.pixels.width(), 300);
    EXPECT_EQ(w.image.pixels.height(), 200);

    VXMSaveSettings half = saveSettings();
    half.bResize = true;
    // Mode 8 halves both sides, from 400 by 300 to 200 by 150.
    half.iResizeMode = 8;
    ASSERT_EQ(process(in, path("half.tif"), half), 0);
    w = readWritten(path("half.tif"));
    EXPECT_EQ(w.image.pixels.width(), 200);
    EXPECT_EQ(w.image.pixels.height(), 150);

    VXMSaveSettings exact = saveSettings();
    exact.bResize = true;
    // Mode 6 takes the custom width and height. The source is 4 to 3 and the request 16 to 9, so
    // the result shows that the given numbers decide the size and not the source's proportions.
    exact.iResizeMode = 6;
    exact.iCustomW = 160;
    exact.iCustomH = 90;
    for (const char* name : { "exact.jpg", "exact.tif", "exact.png", "exact.bmp" }) {
        ASSERT_EQ(process(in, path(name), exact), 0) << name;
        w = readWritten(path(name));
        EXPECT_EQ(w.image.pixels.width(), 160) << name;
        EXPECT_EQ(w.image.pixels.height(), 90) << name;
    }
}

// Checks that the profile embedded in the output follows the colour space chosen in the settings,
// and that the Exif tag agrees with it.
TEST_F(FileProcessing, OutputProfiles)
{
    const std::string in = jpeg("plain.jpg", 32, 32);
    const std::string png = path("plain.png");
    ASSERT_TRUE(testimages::writePng(png, 32, 32, gradient));
    struct Case {
        // Points at the path strings above, which live until the test ends.
        const std::string* input;
        int space;
        const char* description;
        const char* exifColorSpace;
    };
    // The source's own space (3 to 5) counts for JPEG and TIFF sources only.
    const Case cases[] = { { &in, 0, "sRGB IEC61966-2.1", "1" }, { &in, 2, "Adobe RGB (1998)", "65535" },
        { &in, 5, "sRGB IEC61966-2.1", "1" }, { &png, 5, "Adobe RGB (1998)", "65535" } };
    for (const Case& k : cases) {
        ASSERT_EQ(process(*k.input, path("p.jpg"), saveSettings(k.space)), 0) << *k.input << " " << k.space;
        WrittenFile w = readWritten(path("p.jpg"));
        EXPECT_EQ(w.profileDescription, k.description) << k.space;
        // Exif has a number for sRGB, 1, and marks other spaces as uncalibrated, 65535. The lookup
        // with brackets turns a missing tag into an empty text, which fails the comparison without
        // throwing; it needs a record that is not const.
        EXPECT_EQ(w.exif["Exif.Photo.ColorSpace"], k.exifColorSpace) << k.space;
        ASSERT_EQ(process(*k.input, path("p.tif"), saveSettings(k.space)), 0) << *k.input << " " << k.space;
        EXPECT_EQ(readWritten(path("p.tif")).profileDescription, k.description) << k.space;
    }

    // The source's own profile (choice 3) goes with the output.
    const std::string p3 = path("p3.jpg");
    // Display P3 is none of the profiles expected in the cases above, so finding it in the output
    // proves that it came from the source. It is compared byte for byte, not by its name.
    ASSERT_TRUE(testimages::writeJpeg(p3, 32, 32, gradient, 3, testimages::displayP3Profile()));
    ASSERT_EQ(process(p3, path("p3-out.jpg"), saveSettings(3)), 0);
    EXPECT_EQ(readWritten(path("p3-out.jpg")).image.iccProfile, testimages::displayP3Profile());

    // ProPhoto RGB comes from the file the build writes under the bin folder.
    const QString bin = m_dir.filePath("bin");
    // The platform takes one bin folder for libraries and profiles alike, so this one gets links
    // to the fake libraries next to a copy of the real profile.
    ASSERT_TRUE(QDir().mkpath(bin + "/supportfiles/Profiles"));
    for (const char* lib : { "libVexmoorPro_x64.so", "libVexmoorPro_x64_AVX.so", "libPupilo.so" })
        ASSERT_TRUE(QFile::link(QString::fromStdString(fakeBin("full") + "/" + lib), bin + "/" + lib));
    ASSERT_TRUE(QFile::copy(QString(BUILD_BIN_DIR) + "/supportfiles/Profiles/ProPhotoRGB.icm",
        bin + "/supportfiles/Profiles/ProPhotoRGB.icm"));
    // The bin folder is fixed when a platform is created, hence a second platform beside the
    // fixture's, which the last argument of process() puts to use.
    IVXMPlatform* withProfiles = VxmPlatformCreate("Lumvane", bin.toUtf8().constData(), "", "", true, false, 0);
    ASSERT_EQ(process(in, path("pro.png"), saveSettings(1), wholeImage(), true, nullptr, nullptr, withProfiles), 0);
    withProfiles->Release();
    EXPECT_EQ(readWritten(path("pro.png")).profileDescription, "ProPhoto RGB");
    // Without the file the choice falls back to sRGB.
    ASSERT_EQ(process(in, path("nopro.png"), saveSettings(1)), 0);
    EXPECT_EQ(readWritten(path("nopro.png")).profileDescription, "sRGB IEC61966-2.1");
}

// Aims every failing input at a file that already exists and then compares that file's bytes, so
// an output that was opened or cut short too early would show.
TEST_F(FileProcessing, BadInputLosesNothing)
{
    MessageLog log;
    const std::string existing = path("keep.jpg");
    ASSERT_TRUE(testimages::writeJpeg(existing, 10, 10, gradient));
    const std::vector<uint8_t> before = testimages::readAll(existing);

    const std::string corrupt = path("corrupt.jpg");
    // The file breaks off within its header, so it starts like a JPEG but holds no picture.
    ASSERT_TRUE(testimages::writeAll(corrupt, { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F' }));
    EXPECT_EQ(process(corrupt, existing), -1);
    // The message comes from the attempt to open the file as RAW, which is made even though the
    // name ends in .jpg.
    EXPECT_TRUE(log.contains("processImageFromPath: file open as raw failed from " + corrupt));

    const std::string gray = path("gray.jpg");
    // The last argument asks for a single channel. Such a file is a valid JPEG, so it has to be
    // turned down for its channels and not for a decoding error.
    ASSERT_TRUE(testimages::writeJpeg(gray, 40, 40, gradient, 1));
    EXPECT_EQ(process(gray, existing), -1);
    EXPECT_TRUE(log.contains("invalid or non-RGB source image, unsupported"));
    // One comparison covers both failures above, as each of them was given this file as its
    // output.
    EXPECT_EQ(testimages::readAll(existing), before);

    // A pipe, also under a RAW file's name, is never opened.
    const int readersBefore = watchedpipes::readers();
    for (const char* name : { "pipe.jpg", "pipe.nef" }) {
        const std::string pipe = path(name);
        // Opening a pipe for reading blocks until a writer comes, and none comes here. The type
        // must be checked before the open, or the call would never return.
        ASSERT_TRUE(watchedpipes::make(pipe));
        EXPECT_EQ(process(pipe, existing), -1) << name;
        EXPECT_TRUE(log.contains("processImageFromPath: " + pipe + " not read: not a regular file")) << name;
        ::unlink(pipe.c_str());
    }
    EXPECT_EQ(watchedpipes::readers(), readersBefore) << "a reader waited on the pipe";
    EXPECT_EQ(testimages::readAll(existing), before);

    const std::string good = jpeg("good.jpg", 40, 40);
    // Nobody can create files in /proc, not even root, so these writes fail whichever user runs
    // the tests. One path for each output type covers each writer.
    for (const char* out : { "/proc/out.jpg", "/proc/out.tif", "/proc/out.png", "/proc/out.bmp" }) {
        EXPECT_EQ(process(good, out), -1) << out;
        EXPECT_TRUE(log.contains(std::string("Write file ") + out + " failed: ")) << out;
        EXPECT_FALSE(log.contains("insufficient rights")) << out << ": only the true reason";
    }
    // A missing output folder is an error; it is not created on the way.
    EXPECT_EQ(process(good, path("missing/folder/out.jpg")), -1);

    // No type for the extension: nothing written, and not an error.
    EXPECT_EQ(process(good, path("out.gif")), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("out.gif"))));
    // The empty name reaches the platform as a null pointer. That is an error, unlike the unknown
    // extension above, which returns 0.
    EXPECT_EQ(process(good, std::string()), -1);

    // A successful write replaces the old file whole; no temporary file stays.
    ASSERT_EQ(process(good, existing), 0);
    // The old picture was 10 pixels wide, so 40 proves that the new one took its place.
    EXPECT_EQ(readWritten(existing).image.pixels.width(), 40);
    EXPECT_EQ(folderEntries(m_dir.path()),
        (std::vector<std::string> { "corrupt.jpg", "good.jpg", "gray.jpg", "keep.jpg" }));
}

TEST_F(FileProcessing, WrittenFilesGetTheUsualMode)
{
    const std::string in = jpeg("m.jpg", 16, 16);
    // With this mask a newly created file should get 0666 less 022, which is 0644. A file made by
    // mkstemp() and renamed into place would keep 0600 unless its mode were changed.
    const mode_t old = umask(022);
    ASSERT_EQ(process(in, path("m-out.jpg")), 0);
    // The mask belongs to the whole process, so the old one is put back as soon as the file is
    // written.
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(path("m-out.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(FileProcessing, FilesWrittenOverKeepTheirModeAndLinksStay)
{
    // Every output type, metadata written after the image included.
    const std::string in = jpeg("source.jpg", 48, 32);
    // The real files get a folder of their own, so that the listing at the end shows them without
    // the links, which lie one level up.
    ASSERT_EQ(::mkdir(path("kept").c_str(), 0755), 0);
    for (const char* type : { "jpg", "tif", "png", "bmp" }) {
        for (const bool link : { false, true }) {
            const std::string name = std::string(link ? "link." : "file.") + type;
            const std::string file = path(("kept/" + name).c_str());
            const std::string given = link ? path(name.c_str()) : file;
            ASSERT_TRUE(testimages::writeAll(file, { 'o', 'l', 'd' }));
            // Neither mode is the 0644 a new file would usually get, so a file replaced without
            // carrying its mode over is noticed.
            ASSERT_EQ(::chmod(file.c_str(), link ? 0600 : 0640), 0);
            if (link) {
                // The target is relative and is resolved from the folder the link lies in, not
                // from the working directory.
                ASSERT_EQ(::symlink(("kept/" + name).c_str(), given.c_str()), 0);
            }

            ASSERT_EQ(process(in, given), 0) << name;
            struct stat st;
            // lstat() does not follow links, so this sees the target itself, which has to remain a
            // regular file with its own mode.
            ASSERT_EQ(::lstat(file.c_str(), &st), 0) << name;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
            EXPECT_EQ(st.st_mode & 07777, link ? 0600u : 0640u) << name;
            EXPECT_EQ(readWritten(file).image.pixels.width(), 48) << name;
            ASSERT_EQ(::lstat(given.c_str(), &st), 0) << name;
            // Renaming a finished file onto the given path would replace the link and leave the
            // old target untouched. The path must still be a link, while the new picture is in the
            // file it points to.
            EXPECT_EQ(S_ISLNK(st.st_mode), link) << name;
        }
    }
    // A temporary file forgotten beside a link's target would turn up here as an extra name.
    EXPECT_EQ(folderEntries(path("kept").c_str()),
        (std::vector<std::string> { "file.bmp", "file.jpg", "file.png", "file.tif", "link.bmp", "link.jpg",
            "link.png", "link.tif" }));
}

TEST_F(FileProcessing, SmallImagesAreWrittenUncorrected)
{
    // The analysis refuses images under 32 pixels a side; the file is still written.
    const std::string in = jpeg("tiny.jpg", 20, 10);
    ASSERT_EQ(process(in, path("tiny-out.jpg")), 0);
    EXPECT_EQ(readWritten(path("tiny-out.jpg")).image.pixels.width(), 20);
}

TEST_F(FileProcessing, MetadataTooLargeForAJpegStillGivesTheImage)
{
    MessageLog log;
    const std::string in = path("big-exif.tif");
    ASSERT_TRUE(testimages::writeTiff(in, 48, 32, gradient));
    // A JPEG segment states its length in 16 bits and so ends at 65535 bytes, less than this
    // description of 70000. A TIFF has no such limit and can carry it as a source.
    ASSERT_TRUE(testimages::writeExif(in, { { "Exif.Image.Make", "Canon" },
        { "Exif.Image.ImageDescription", std::string(70000, 'x') } }));
    ASSERT_EQ(process(in, path("big-exif.jpg")), 0);
    const WrittenFile w = readWritten(path("big-exif.jpg"));
    EXPECT_EQ(w.image.pixels.width(), 48);
    // The tags that fit are kept.
    EXPECT_EQ(w.exif.at("Exif.Image.Make"), "Canon");
    EXPECT_EQ(folderEntries(m_dir.path()), (std::vector<std::string> { "big-exif.jpg", "big-exif.tif" }));
}

namespace {

// Red falls from left to right and green rises by 3 a row, from 0xFF0040 at the origin. Within 90
// by 60 neither wraps: red ends at 166 and green at 177.
uint32_t otherGradient(int x, int y)
{
    return uint32_t((255 - x) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | 0x40u;
}

// Compares row by row and only the bytes that hold pixels, as rows may be padded at their end.
// Missing bitmaps never count as equal, so two failed reads cannot pass for a match.
bool samePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.isNull() || b.isNull() || a.width() != b.width() || a.height() != b.height()
        || a.bytesPerPixel() != b.bytesPerPixel())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.width()) * size_t(a.bytesPerPixel())) != 0)
            return false;
    return true;
}

// Both files the same length (bytes after the end marker are ignored) and
// the same modification time.
void makeLookAlike(const std::string& first, const std::string& second)
{
    std::vector<uint8_t> a = testimages::readAll(first), b = testimages::readAll(second);
    // The shorter file is filled up with zeros to the length of the longer one.
    const size_t size = std::max(a.size(), b.size());
    a.resize(size, 0);
    b.resize(size, 0);
    ASSERT_TRUE(testimages::writeAll(first, a));
    ASSERT_TRUE(testimages::writeAll(second, b));
    struct stat st;
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    utimbuf times { st.st_atime, st.st_mtime };
    // Set after both files are written, since writing would renew the time.
    ASSERT_EQ(::utime(second.c_str(), &times), 0);
}

} // namespace

// A file corrected after it was loaded starts from the loaded decode only
// when the file holds the very bytes decoded; the output is the same as
// from a platform that never loaded it.
TEST_F(FileProcessing, TheLoadedDecodeServesOnlyTheSameBytes)
{
    enum Change { Unchanged, CopiedElsewhere, RewrittenLookAlike, Turned, WithProfile, DroppedToLowRes };
    // The last field is the answer expected from decodedCopyOf(). The output must match the fresh
    // one in every case, whether the decode is reused or not.
    const struct {
        const char* name;
        Change change;
        bool reused;
    } cases[] = {
        { "unchanged", Unchanged, true },
        { "same bytes under another name", CopiedElsewhere, true },
        { "other picture, same name, size and time", RewrittenLookAlike, false },
        { "stored turned", Turned, false },
        { "own colour profile", WithProfile, true },
        { "full-size images dropped", DroppedToLowRes, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string loaded = path("loaded.jpg");
        if (c.change == Turned) {
            jpeg("loaded.jpg", 90, 60, { { "Exif.Image.Orientation", "6" } });
        } else if (c.change == WithProfile) {
            ASSERT_TRUE(testimages::writeJpeg(loaded, 90, 60, gradient, 3, testimages::displayP3Profile()));
        } else {
            jpeg("loaded.jpg", 90, 60);
        }
        // Each case has its own host, so a decode kept from an earlier case cannot answer for this
        // one.
        IVXMPlatform* host = VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), "", "", true, false, 0);
        CallerStack s;
        ASSERT_EQ(host->LoadImageFromPath(loaded.c_str(), &s.stack, 40, nullptr, nullptr, nullptr, nullptr), 0);
        std::string fingerprint;
        host->GetImageFingerprint(&fingerprint);
        // The interface does not show the loaded image's state, so the test goes through the
        // implementation class.
        VXMPlatformMac* state = static_cast<VXMPlatformImpl*>(host)->imageState();

        std::string source = loaded;
        if (c.change == CopiedElsewhere) {
            source = path("copy.jpg");
            ASSERT_TRUE(testimages::writeAll(source, testimages::readAll(loaded)));
        } else if (c.change == RewrittenLookAlike) {
            const std::string other = path("other.jpg");
            ASSERT_TRUE(testimages::writeJpeg(other, 90, 60, otherGradient));
            makeLookAlike(loaded, other);
            // Renaming keeps content and time, so the loaded path now has the old name, size and
            // time but another picture. Only a look at the bytes can tell.
            ASSERT_EQ(std::rename(other.c_str(), loaded.c_str()), 0);
        } else if (c.change == DroppedToLowRes) {
            // Drops the full-size images, after which there is no decode left to hand out although
            // the file is unchanged.
            state->toLowRes();
        }

        BitmapUtils::DecodedJpeg decoded;
        EXPECT_EQ(state->decodedCopyOf(source, &decoded), c.reused);
        const std::string afterLoad = path("after-load.png");
        const std::string fresh = path("fresh.png");
        // PNG loses nothing, so any difference between the two ways of processing reaches the
        // comparison.
        ASSERT_EQ(process(source, afterLoad, saveSettings(), wholeImage(), true, nullptr, nullptr, host), 0);
        // The fixture's platform never loads an image in this test, so it has to decode the file
        // anew. A stale decode in the other host would differ from this result.
        ASSERT_EQ(process(source, fresh), 0);
        EXPECT_TRUE(samePixels(readWritten(afterLoad).image.pixels, readWritten(fresh).image.pixels));
        host->Release();
    }
}
