// RAW development through Debian's LibRaw, opened at run time, on a small
// DNG that the test writes with libtiff.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>

#include "EngineHostTesting.h"
#include "FileTesting.h"
#include "TestFiles.h"
#include "VXMPlatformImpl.h"
#include "VXMRawEngine.h"
#include "WatchedPipes.h"

using namespace testing_support;
using namespace filetesting;

namespace {

// The preview is smaller than the image on both sides, so the width of a result alone tells
// whether the preview (32) or the development (128) was delivered.
constexpr int kRawW = 128;
constexpr int kRawH = 96;
constexpr int kPreviewW = 32;
constexpr int kPreviewH = 24;

// Fixture for everything that needs an open LibRaw. The library is opened once for the suite,
// while the folder, the DNG and the platform object are made anew for each test, so a test may
// overwrite or replace its files.
class RawEngine : public ::testing::Test {
protected:
    // Opening the library prints to stdout, which is captured here to keep the test log readable.
    // The result is not judged here: SetUp asserts it before each test.
    static void SetUpTestSuite()
    {
        testing::internal::CaptureStdout();
        s_library = VxmPlatformRawInit(LIBRAW_PATH);
        testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite() { VxmPlatformRawTerminate(s_library); }

    void SetUp() override
    {
        ASSERT_NE(s_library, nullptr) << LIBRAW_PATH;
        resetFakes();
        // Data that follows the XDG variable lands in the test's own folder instead of the user's
        // home. It is set before the platform object is created, so the object never sees the old
        // value.
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        m_dng = tempPath(m_dir, "camera.dng");
        ASSERT_TRUE(testimages::writeDng(m_dng, kRawW, kRawH, kPreviewW, kPreviewH));
        m_platform = VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), "", "", true, false, 0);
    }
    void TearDown() override { m_platform->Release(); }

    // The engine's deliverImage takes the implementation class, while the tests hold the
    // interface. The cast is unchecked and relies on VxmPlatformCreate having made a
    // VXMPlatformImpl.
    VXMPlatformImpl* impl() { return static_cast<VXMPlatformImpl*>(m_platform); }

    // Shared by all tests of the suite and closed after the last one. An engine built on it must
    // therefore not outlive its test.
    static void* s_library;
    QTemporaryDir m_dir;
    std::string m_dng;
    IVXMPlatform* m_platform = nullptr;
};

void* RawEngine::s_library = nullptr;

// A transfer with a null buffer and zero sizes, the state from which deliverImage allocates a
// buffer of its own.
VXMImageTransfer emptyTransfer()
{
    VXMImageTransfer t;
    std::memset(&t, 0, sizeof(t));
    return t;
}

// The struct starts uninitialised and gets its values from setToDefault alone. Tests then change
// single fields of the copy they receive.
VXMRAWParams defaults()
{
    VXMRAWParams p;
    VXMRawEngine::setToDefault(&p);
    return p;
}

} // namespace

TEST(RawLibrary, OpeningAndClosing)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(VxmPlatformRawInit("/nonexistent/libraw.so"), nullptr);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("FAILED libpath=/nonexistent/libraw.so"), std::string::npos);

    // A library without libraw_init is refused.
    testing::internal::CaptureStdout();
    EXPECT_EQ(VxmPlatformRawInit((fakeBin("full") + "/libPupilo.so").c_str()), nullptr);
    printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("libraw NOT LOADED"), std::string::npos);

    testing::internal::CaptureStdout();
    void* handle = VxmPlatformRawInit(LIBRAW_PATH);
    printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(printed.find("libraw LOADED"), std::string::npos);
    // A live handle closes with 0 and the same handle a second time gives -1. Null counts as
    // nothing to close and gives 0, which the suite's teardown relies on when the library could
    // not be opened.
    EXPECT_EQ(VxmPlatformRawTerminate(handle), 0);
    EXPECT_EQ(VxmPlatformRawTerminate(handle), -1); // closed already
    EXPECT_EQ(VxmPlatformRawTerminate(nullptr), 0);
}

TEST_F(RawEngine, WithoutALibraryNothingOpens)
{
    VXMRawEngine engine(VXMRAWENGINE_LIBRAW, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine.initWithFile(m_dng.c_str()));
    const std::string printed = testing::internal::GetCapturedStdout();
    // The exact text matters: the heading and the path are printed and no later step reports
    // anything, because without a library there is no open that could fail.
    EXPECT_EQ(printed, "VXMRawEngine::initWithFile:\n" + m_dng + "\n");
    VXMImageTransfer t = emptyTransfer();
    VXMRAWParams p = defaults();
    // A delivery after a failed open has to return false too, and not work on a picture that was
    // never read.
    EXPECT_FALSE(engine.deliverImage(2, 0, &t, &p, impl()));
    // This pointer is not null, so a plain null check would let it through. Its refusal shows that
    // the engine tells handles it can use from other addresses.
    int unknown = 0;
    VXMRawEngine bogus(VXMRAWENGINE_LIBRAW, &unknown); // not a handle from VxmPlatformRawInit
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bogus.initWithFile(m_dng.c_str()));
    testing::internal::GetCapturedStdout();
}

// LibRaw opens the path itself: a pipe or a folder never reaches it, and
// the engine opens the next file as before.
TEST_F(RawEngine, NamesThatAreNotRegularFilesNeverReachLibRaw)
{
    // Both names end in .dng, so the extension cannot be what rules them out; only the kind of the
    // file can.
    const std::string pipe = tempPath(m_dir, "pipe.dng"), folder = tempPath(m_dir, "folder.dng");
    ASSERT_TRUE(watchedpipes::make(pipe));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // Opening a pipe for reading waits until a writer comes, so LibRaw would hang on it. The count
    // is compared with its own earlier value, not with zero, so readers from before this test do
    // not disturb the result.
    const int readersBefore = watchedpipes::readers();
    VXMRawEngine engine(VXMRAWENGINE_LIBRAW, s_library);
    for (const std::string& name : { pipe, folder }) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(engine.initWithFile(name.c_str())) << name;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("libraw_open_file FAILS"), std::string::npos);
    }
    EXPECT_EQ(watchedpipes::readers(), readersBefore) << "LibRaw waited on the pipe";
    // The same engine object is used again on purpose: a refused open must leave nothing behind
    // that spoils the next one.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(engine.initWithFile(m_dng.c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.imageFinalW(), kRawW);
}

// One engine is led through a chain of deliveries. Each step depends on the development and the
// parameters that the step before it left in the engine, so the blocks cannot be reordered freely.
TEST_F(RawEngine, DevelopsTheDng)
{
    VXMRawEngine engine(VXMRAWENGINE_LIBRAW, s_library);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(engine.initWithFile(m_dng.c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.imageW(), kRawW);
    EXPECT_EQ(engine.imageFinalW(), kRawW);
    EXPECT_EQ(engine.imageFinalH(), kRawH);
    // The call is given no length, so both buffers take the size that the class itself declares
    // for these texts.
    char camera[VXMRawEngine::kTextBufferSize] = { 0 };
    char lens[VXMRawEngine::kTextBufferSize] = { 0 };
    ASSERT_TRUE(engine.getRawProperties(camera, lens));
    EXPECT_STREQ(camera, "Lumvane Test CFA");
    int iso = 0;
    EXPECT_FALSE(engine.getExif(&iso, nullptr, nullptr));

    VXMRAWParams p = defaults();
    // Nothing has been developed yet, so a conversion is needed whatever the parameters say.
    EXPECT_TRUE(engine.needsRawConversion(&p));
    VXMImageTransfer t = emptyTransfer();
    // A first argument of 2 asks for the full development. With 0, as in the thumbnail tests, the
    // embedded preview is asked for and the second argument is the size wanted.
    ASSERT_TRUE(engine.deliverImage(2, 0, &t, &p, impl()));
    EXPECT_EQ(t.width, kRawW);
    EXPECT_EQ(t.height, kRawH);
    EXPECT_EQ(t.bytesPerPixel, 3);
    EXPECT_EQ(t.depth, 0u);
    // Rows follow each other without padding: 128 pixels of 3 bytes make a stride of 384.
    EXPECT_EQ(t.stride, kRawW * 3);

    // Same exposure, profile and depth: the development is reused, and the
    // transfer's buffer, large enough, is kept.
    p.iTint = 20;
    EXPECT_FALSE(engine.needsRawConversion(&p));
    // Equal addresses before and after the next delivery prove that the buffer was filled again
    // and not replaced. The transfer holds a single buffer throughout, which is freed once at the
    // end of the test.
    uint8_t* buffer = t.data;
    ASSERT_TRUE(engine.deliverImage(1, 0, &t, &p, impl()));
    EXPECT_EQ(t.data, buffer);

    p.iOutputDepth = 1;
    EXPECT_TRUE(engine.needsRawConversion(&p));
    // With 16 bits per channel the picture needs 128 * 96 * 6 = 73728 bytes instead of 36864, so
    // this delivery may replace t.data. The address kept in buffer must not be used from here on.
    ASSERT_TRUE(engine.deliverImage(2, 0, &t, &p, impl()));
    EXPECT_EQ(t.bytesPerPixel, 6);
    EXPECT_EQ(t.depth, 1u);

    // An exposure beyond LibRaw's range is held to it, never switched off.
    p.bExposure = true;
    // The limit applies to the factor that LibRaw gets, which for 10 EV is 8, the same as for 3
    // EV. The caller's own value must still read 10 afterwards.
    p.fExposure = 10;
    ASSERT_TRUE(engine.deliverImage(2, 0, &t, &p, impl()));
    EXPECT_TRUE(p.bExposure);
    EXPECT_EQ(p.fExposure, 10.0f);
    // Exposure 0 keeps the switch (and, differing, develops again with no shift).
    p.bExposure = true;
    p.fExposure = 0;
    // Both needsRawConversion and deliverImage get p by address, so the switch is checked after
    // each of them.
    EXPECT_TRUE(engine.needsRawConversion(&p));
    EXPECT_TRUE(p.bExposure);
    ASSERT_TRUE(engine.deliverImage(2, 0, &t, &p, impl()));
    EXPECT_TRUE(p.bExposure);

    // Without RAW parameters the defaults apply, except the depth.
    VXMRAWParams off = defaults();
    // The earlier delivery with plain defaults gave 3 bytes per pixel. Getting 6 here shows that
    // the depth is still taken from the caller's parameters while the rest of them is ignored.
    off.bUseRawParams = false;
    off.iOutputDepth = 1;
    // A fresh engine has no development from the steps above that it could reuse.
    VXMRawEngine second(VXMRAWENGINE_LIBRAW, s_library);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(second.initWithFile(m_dng.c_str()));
    testing::internal::GetCapturedStdout();
    VXMImageTransfer t2 = emptyTransfer();
    ASSERT_TRUE(second.deliverImage(2, 0, &t2, &off, impl()));
    EXPECT_EQ(t2.bytesPerPixel, 6);
    // Buffers that the engine allocates belong to the caller and are released with std::free,
    // unlike the platform's thumbnails, which go back through ReleaseThumbnail.
    std::free(t.data);
    std::free(t2.data);
}

// The factor is 2 to the power of the EV value, with the EV held to -2 to 3. So 0.5 gives the
// square root of 2, -3 is treated like -2 and gives 0.25, and 10 is treated like 3 and gives 8. A
// value that is not a number counts as no shift.
TEST(RawExposure, EvBecomesLibRawsLinearFactor)
{
    const struct {
        float ev;
        float factor;
    } cases[] = {
        { 0.0f, 1.0f }, { 1.0f, 2.0f }, { -1.0f, 0.5f }, { 0.5f, 1.41421356f }, { 3.0f, 8.0f }, { -2.0f, 0.25f },
        { -3.0f, 0.25f }, { 10.0f, 8.0f }, { std::numeric_limits<float>::quiet_NaN(), 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(VXMRawEngine::exposureFactor(c.ev), c.factor, 1e-5f) << c.ev;
}

// Mean linear light of a 16-bit sRGB development.
static double meanLinearLight(const VXMImageTransfer& t)
{
    double sum = 0;
    for (int y = 0; y < t.height; ++y) {
        // The stride counts bytes, so the start of the row is found on the byte pointer before the
        // cast to 16-bit samples.
        const auto* row = reinterpret_cast<const uint16_t*>(t.data + size_t(y) * size_t(t.stride));
        for (int i = 0; i < t.width * 3; ++i) {
            const double v = row[i] / 65535.0;
            // This undoes the sRGB curve, because doubled light is not a doubled stored value. A
            // stored 0.5 is 0.214 of linear light, and twice that light is stored as about 0.686,
            // not as 1.0.
            sum += v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
    }
    return sum / (double(t.width) * t.height * 3);
}

TEST_F(RawEngine, ExposureInEvScalesTheLight)
{
    // A dim scene, so one stop up clips nothing.
    const std::string dim = tempPath(m_dir, "dim.dng");
    ASSERT_TRUE(testimages::writeDng(dim, kRawW, kRawH, kPreviewW, kPreviewH, [](int x, int y) {
        // The values run from 24 to 47 and fill the three channels equally, so the scene is grey.
        // One stop up makes the brightest 94, far below 255.
        const uint32_t v = 24 + uint32_t((x + 2 * y) % 24);
        return v << 16 | v << 8 | v;
    }));
    // The lookups below use the same float literals as the loop, so the keys match exactly.
    // Reading an exposure that the loop did not run would insert a 0 instead of failing.
    std::map<float, double> light;
    for (const float ev : { -3.0f, -1.0f, 0.0f, 1.0f, 3.0f }) {
        // A new engine for each exposure, so that no run can profit from a development kept by the
        // one before.
        VXMRawEngine engine(VXMRAWENGINE_LIBRAW, s_library);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(engine.initWithFile(dim.c_str()));
        testing::internal::GetCapturedStdout();
        VXMRAWParams p = defaults();
        // With this switch off the defaults would replace the exposure set below, and all runs
        // would come out alike.
        p.bUseRawParams = true;
        p.bExposure = true;
        p.fExposure = ev;
        // meanLinearLight reads 16-bit samples, so the depth must not stay at the 8-bit default.
        p.iOutputDepth = 1;
        VXMImageTransfer t = emptyTransfer();
        ASSERT_TRUE(engine.deliverImage(2, 0, &t, &p, impl())) << ev;
        EXPECT_TRUE(p.bExposure) << ev;
        light[ev] = meanLinearLight(t);
        std::free(t.data);
    }
    // The outermost exposures are compared by order only. -3 EV is held to a factor of 0.25, which
    // is still below the 0.5 of -1 EV, and at 3 EV bright parts may clip, so neither has to keep
    // an exact ratio.
    EXPECT_LT(light[-3.0f], light[-1.0f]);
    EXPECT_LT(light[-1.0f], light[0.0f]);
    EXPECT_LT(light[0.0f], light[1.0f]);
    EXPECT_LT(light[1.0f], light[3.0f]);
    // One stop doubles the linear light, within 15 %.
    EXPECT_NEAR(light[1.0f] / light[0.0f], 2.0, 0.3);
    EXPECT_NEAR(light[0.0f] / light[-1.0f], 2.0, 0.3);
}

TEST_F(RawEngine, EmbeddedPreviewAsThumbnail)
{
    VXMRawEngine engine(VXMRAWENGINE_LIBRAW, s_library);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(engine.initWithFile(m_dng.c_str()));
    testing::internal::GetCapturedStdout();
    VXMRAWParams p = defaults();
    VXMImageTransfer t = emptyTransfer();
    // Both sides must be smaller than the size asked for.
    EXPECT_FALSE(engine.deliverImage(0, kPreviewW, &t, &p, impl()));
    // The refused size 32 equals the preview's width and so is not larger than it. 160 exceeds
    // both 32 and 24, and the preview then comes in its own size, not enlarged.
    ASSERT_TRUE(engine.deliverImage(0, 160, &t, &p, impl()));
    EXPECT_EQ(t.width, kPreviewW);
    EXPECT_EQ(t.height, kPreviewH);
    EXPECT_EQ(t.bytesPerPixel, 3);
    std::free(t.data);

    // The engine host's thumbnail uses the preview for small sizes.
    VXMImageTransfer thumb = emptyTransfer();
    int orientation = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(m_platform->CreateThumbnail(m_dng.c_str(), 100, &thumb, &orientation, s_library), 0);
    testing::internal::GetCapturedStdout();
    // The developed image is 128 wide, so a width of 32 can only come from the preview.
    EXPECT_EQ(thumb.width, kPreviewW);
    m_platform->ReleaseThumbnail(&thumb);
}

TEST_F(RawEngine, DngToCorrectedFiles)
{
    CallerStack s;
    VXMSaveSettings settings = saveSettings();
    // The crop takes in the whole image, so the written size can be compared directly with the
    // size of the RAW image.
    VXMCropSettings crop = wholeImage();
    for (const char* name : { "camera.jpg", "camera.tif", "camera.png" }) {
        const std::string out = tempPath(m_dir, name);
        testing::internal::CaptureStdout();
        const int result = m_platform->ProcessImageFromPath(m_dng.c_str(), out.c_str(), &s.stack, true, &settings,
            &crop, false, "Lumvane test", nullptr, nullptr, nullptr, 0, 1, s_library, nullptr, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        // Fatal, because the lines after it read the written file back.
        ASSERT_EQ(result, 0) << name;
        const WrittenFile w = readWritten(out);
        EXPECT_EQ(w.image.pixels.width(), kRawW) << name;
        EXPECT_EQ(w.image.pixels.height(), kRawH) << name;
        EXPECT_EQ(w.exif.at("Exif.Image.Make"), "Lumvane") << name;
        EXPECT_EQ(w.exif.at("Exif.Image.Orientation"), "1") << name;
    }
    // Without LibRaw the file is read by the platform decoder: the preview.
    const std::string out = tempPath(m_dir, "preview.jpg");
    // The same call with null where s_library stood. It still has to succeed, and only the width
    // of the result tells that the preview was read instead of the development.
    testing::internal::CaptureStdout();
    ASSERT_EQ(m_platform->ProcessImageFromPath(m_dng.c_str(), out.c_str(), &s.stack, true, &settings, &crop, false,
                  "", nullptr, nullptr, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr),
        0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readWritten(out).image.pixels.width(), kPreviewW);
}

// Files the raw_file fuzz harness made, whose embedded previews LibRaw 0.20
// reads past the end of its buffers: every path that hands such a file to
// LibRaw refuses the preview and falls back cleanly, to the development
// where the size asks for one, else to the system decoder (which refuses
// these files). The address sanitizer build is what sees a write past a
// buffer.
TEST_F(RawEngine, PreviewsLibRawWouldOverrunAreRefused)
{
    const struct {
        const char* file;
        const char* why;
        bool develops; // LibRaw develops the image itself
    } cases[] = {
        { "raw-thumbnail-length-overflow.tif", "bitmap preview of 8 x 70 declaring 1936 bytes", false },
        { "raw-thumbnail-overflow.tif", "Kodak thumbnail of 8 x 144 read into the 32 x 24 image's buffer", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.why);
        const QString source = QStringLiteral(ENGINEHOST_TEST_DATA "/") + c.file;
        ASSERT_TRUE(QFile::exists(source));

        VXMRawEngine engine(VXMRAWENGINE_LIBRAW, s_library);
        testing::internal::CaptureStdout();
        const bool opened = engine.initWithFile(source.toUtf8().constData());
        testing::internal::GetCapturedStdout();
        // Opening has to succeed even for these files. The refusal concerns the preview alone and
        // comes when it is delivered.
        ASSERT_TRUE(opened);
        VXMRAWParams p = defaults();
        VXMImageTransfer t = emptyTransfer();
        EXPECT_FALSE(engine.deliverImage(0, 160, &t, &p, impl()));
        // A refused delivery leaves the empty transfer untouched, so there is no buffer to free
        // here.
        EXPECT_EQ(t.data, nullptr);

        // The film strip's sizes take the preview, larger ones the
        // development. Under a RAW name the editor's open goes to LibRaw too.
        for (const bool rawName : { false, true }) {
            const std::string copy = tempPath(m_dir, rawName ? "camera.dng" : "camera.tif");
            // QFile::copy does not overwrite. camera.dng already exists from SetUp, and from the
            // second case on both names exist from the case before.
            QFile::remove(QString::fromStdString(copy));
            ASSERT_TRUE(QFile::copy(source, QString::fromStdString(copy)));
            for (const int size : { 100, 160, 600 }) {
                // The first file gives -1 at each size. The second gives -1 at 100 and 160, where
                // the preview is wanted, and 0 at 600, where the development is.
                const int expected = size > 500 && c.develops ? 0 : -1;
                VXMImageTransfer thumb = emptyTransfer();
                int orientation = 0;
                testing::internal::CaptureStdout();
                const int status = m_platform->CreateThumbnail(copy.c_str(), size, &thumb, &orientation, s_library);
                testing::internal::GetCapturedStdout();
                EXPECT_EQ(status, expected) << copy << " at " << size;
                EXPECT_EQ(thumb.data != nullptr, status == 0) << copy << " at " << size;
                // Called after failures as well, when the transfer is still empty.
                m_platform->ReleaseThumbnail(&thumb);
            }
            testing::internal::CaptureStdout();
            const int loaded = m_platform->LoadImageFromPath(copy.c_str(), nullptr, 160, nullptr, s_library, nullptr,
                nullptr);
            testing::internal::GetCapturedStdout();
            // Only the second file under the name camera.dng loads. As camera.tif it goes to the
            // system decoder, which refuses it.
            EXPECT_EQ(loaded, rawName && c.develops ? 0 : -1) << copy;
        }
    }
}
