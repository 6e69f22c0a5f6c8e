/*
 * Checks BitmapUtils with GoogleTest on images made in memory or written to a temporary directory,
 * so expected pixels can be computed instead of stored. The in-memory tests cover turning, scaling
 * and the records filled from a bitmap. The file tests write an image, sometimes damage or patch
 * its bytes, then decode it and compare pixels, output arguments and the logged message. Output
 * arguments are often preset to values that differ from the expected result, which shows whether a
 * call wrote them or left them alone. Helpers in the unnamed namespaces supply coordinate-coded
 * bitmaps, the expected Exif mapping and patched file headers.
 */
#include "BitmapUtils.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <unistd.h>

#include <png.h>

#include <QDir>

#include "ColorManagement.h"
#include "EngineHostTesting.h"
#include "ExifReader.h"
#include "ImageFileDecoder.h"
#include "ImageMetadata.h"
#include "SourceFile.h"
#include "TestFiles.h"
#include "WatchedPipes.h"

using namespace testing_support;
using testimages::gradient;

namespace {

// A bitmap whose pixel (x, y) holds x in sample 0 and y in sample 1.
Bitmap coordinateBitmap(int w, int h, int bps = 8)
{
    // Because a pixel carries its own coordinates, a misplaced one can be recognised after
    // turning. At 16 bits a value v is stored as v * 257, which maps 0..255 exactly onto 0..65535
    // (255 * 257 = 65535), so sample() can undo it by division. Sides must not exceed 256, or the
    // 8-bit coordinates would wrap.
    Bitmap b = Bitmap::create(w, h, bps, 4, Bitmap::DeviceRGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (bps == 8) {
                uint8_t* px = b.row(y) + 4 * x;
                px[0] = uint8_t(x);
                px[1] = uint8_t(y);
                px[2] = 7;
                px[3] = 255;
            } else {
                auto* px = reinterpret_cast<uint16_t*>(b.row(y)) + 4 * x;
                px[0] = uint16_t(x * 257);
                px[1] = uint16_t(y * 257);
                px[2] = 7 * 257;
                px[3] = 65535;
            }
        }
    return b;
}

// Where stored pixel (x, y) of a w x h image lands in the upright image.
void expectedPosition(int n, int w, int h, int x, int y, int* ux, int* uy)
{
    // Orientations 5 to 8 swap the axes, so there ux runs to h - 1 and uy to w - 1. For n = 6 with
    // a 6 x 4 image, stored (0, 0) lands at (3, 0), the top right, and stored (5, 3) lands at (0,
    // 5), the bottom left.
    switch (n) {
    case 2: *ux = w - 1 - x; *uy = y; break;
    case 3: *ux = w - 1 - x; *uy = h - 1 - y; break;
    case 4: *ux = x; *uy = h - 1 - y; break;
    case 5: *ux = y; *uy = x; break;
    case 6: *ux = h - 1 - y; *uy = x; break;
    case 7: *ux = h - 1 - y; *uy = w - 1 - x; break;
    case 8: *ux = y; *uy = w - 1 - x; break;
    default: *ux = x; *uy = y; break;
    }
}

// Reads a sample on the 8-bit scale whatever the depth, so that the same expectations serve both.
// It assumes four samples a pixel. The 16-bit division truncates: 2313 gives 9, but 2312 gives 8.
int sample(const Bitmap& b, int x, int y, int c)
{
    if (b.bitsPerSample() == 8)
        return b.row(y)[4 * x + c];
    return reinterpret_cast<const uint16_t*>(b.row(y))[4 * x + c] / 257;
}

} // namespace

// The table pins three rules: the comparison ignores case, an extension outside the known image
// types counts as raw, and so does a name without one. In "/a.b/noext" the dot belongs to the
// folder and must not be taken for an extension.
TEST(BitmapUtils, IsRawByExtension)
{
    const struct {
        const char* path;
        bool raw;
    } cases[] = {
        { "/a/b.JPG", false }, { "b.jpeg", false }, { "c.Tiff", false }, { "d.tif", false }, { "e.png", false },
        { "f.bmp", false }, { "g.GIF", false }, { "h.dng", true }, { "i.heic", true }, { "/a.b/noext", true },
        { "name", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BitmapUtils::isRaw(c.path), c.raw) << c.path;
}

// Every orientation on both drawing paths (8-bit fast path, 16-bit drawing).
TEST(BitmapUtils, OrientationsMoveEveryPixelWhereExifSays)
{
    // Unequal sides make a missing axis swap show up in the size. The limit of 100 passed below
    // exceeds both sides, so the output must keep 6 x 4 or 4 x 6 and the pixels can be compared
    // one to one.
    const int w = 6, h = 4;
    for (int bps : { 8, 16 }) {
        const Bitmap src = coordinateBitmap(w, h, bps);
        for (int n = 1; n <= 8; ++n) {
            const Bitmap out = BitmapUtils::scaledImageRep(src, n, 100, bps, Bitmap::DeviceRGB);
            ASSERT_FALSE(out.isNull());
            // Orientations 5 to 8 include a quarter turn, which exchanges width and height.
            const bool turned = n >= 5;
            ASSERT_EQ(out.width(), turned ? h : w) << n;
            ASSERT_EQ(out.height(), turned ? w : h) << n;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int ux, uy;
                    expectedPosition(n, w, h, x, y, &ux, &uy);
                    EXPECT_EQ(sample(out, ux, uy, 0), x) << "bps " << bps << " n " << n;
                    EXPECT_EQ(sample(out, ux, uy, 1), y) << "bps " << bps << " n " << n;
                }
            // The negative orientation draws the upright image back.
            const Bitmap back = BitmapUtils::scaledImageRep(out, -n, 100, bps, Bitmap::DeviceRGB);
            ASSERT_EQ(back.width(), w);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(sample(back, x, y, 0), x) << "inverse of " << n;
        }
    }
}

// The limit applies to the longer side and the result has the turned shape. With orientation 6,
// 4000 x 3000 becomes 3000 x 4000, and 1200 / 4000 = 0.3 gives 900 x 1200; orientation -6 leads
// back to 1200 x 900. The last case also changes depth and colour space: 400 pixels of four
// two-byte samples make a row of 3200 bytes.
TEST(BitmapUtils, QuarterTurnAndScaleGiveTheTurnedSize)
{
    const Bitmap src = Bitmap::create(4000, 3000, 8, 4, Bitmap::DeviceRGB);
    const Bitmap turned = BitmapUtils::scaledImageRep(src, 6, 1200, 8, Bitmap::DeviceRGB);
    EXPECT_EQ(turned.width(), 900);
    EXPECT_EQ(turned.height(), 1200);
    EXPECT_EQ(turned.bytesPerRow(), 900 * 4);
    const Bitmap back = BitmapUtils::scaledImageRep(turned, -6, 1200, 8, Bitmap::DeviceRGB);
    EXPECT_EQ(back.width(), 1200);
    EXPECT_EQ(back.height(), 900);
    const Bitmap sixteen = BitmapUtils::scaledImageRep(src, 1, 400, 16, Bitmap::SRGB);
    EXPECT_EQ(sixteen.width(), 400);
    EXPECT_EQ(sixteen.height(), 300);
    EXPECT_EQ(sixteen.bytesPerRow(), 400 * 8);
    EXPECT_EQ(sixteen.colorSpace(), Bitmap::SRGB);
}

// Even when there is nothing to turn or scale, scaledImageRep returns pixels in storage of their
// own. bitmapExifCompensated works in place instead: with orientation 1 the bitmap still points at
// the pixels it shares with src, and with orientation 6 it is replaced by one of 5 x 10.
TEST(BitmapUtils, UnscaledUprightIsASameSizeCopy)
{
    const Bitmap src = coordinateBitmap(10, 5);
    const Bitmap copy = BitmapUtils::scaledImageRep(src, 1, 50, 8, Bitmap::DeviceRGB);
    ASSERT_EQ(copy.width(), 10);
    EXPECT_NE(copy.data(), src.data());
    EXPECT_EQ(std::memcmp(copy.data(), src.data(), src.byteCount()), 0);

    Bitmap same = src;
    BitmapUtils::bitmapExifCompensated(&same, 1, false);
    EXPECT_EQ(same.data(), src.data());
    BitmapUtils::bitmapExifCompensated(&same, 6, false);
    EXPECT_EQ(same.width(), 5);
    EXPECT_EQ(same.height(), 10);
}

// Each 4 x 4 block of this checkerboard holds eight samples of 0 and eight of 255, a mean of
// 127.5. A scaler that picked single pixels would return 0 or 255, far outside the tolerance of 2.
TEST(BitmapUtils, DownscalingAveragesNeighbours)
{
    Bitmap src = Bitmap::create(64, 64, 8, 4, Bitmap::DeviceRGB);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* px = src.row(y) + 4 * x;
            px[0] = px[1] = px[2] = (x + y) % 2 ? 255 : 0;
            px[3] = 255;
        }
    const Bitmap small = BitmapUtils::scaledImageRep(src, 1, 16, 8, Bitmap::DeviceRGB);
    ASSERT_EQ(small.width(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_NEAR(small.row(y)[4 * x], 128, 2);
}

TEST(BitmapUtils, ScaledTransferKeepsItsSampleLayout)
{
    std::vector<uint8_t> pixels(400 * 100 * 3, 9);
    VXMImageTransfer t;
    // Clearing the struct first gives the fields not set below a defined value, data2 among them.
    std::memset(&t, 0, sizeof(t));
    t.width = 400;
    t.height = 100;
    t.stride = 1200;
    t.bytesPerPixel = 3;
    t.data = pixels.data();
    // 400 x 100 limited to 120 gives 120 x 30, and the new stride is 120 * 3 = 360 bytes. The
    // source leaves data2 null, yet the result must have it pointing at the second sample of the
    // interleaved data. The result is released with deleteTransfer, while the source pixels stay
    // with the vector.
    VXMImageTransfer* scaled = BitmapUtils::allocScaledTransfer(&t, 120);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->width, 120);
    EXPECT_EQ(scaled->height, 30);
    EXPECT_EQ(scaled->stride, 360);
    EXPECT_EQ(scaled->data2, scaled->data + 1);
    EXPECT_EQ(scaled->data[0], 9);
    BitmapUtils::deleteTransfer(scaled);
}

TEST(BitmapUtils, CoreImageRecordOfABitmap)
{
    // The record starts uninitialised, so the values checked must come from fillVXMIMAGE. The
    // stride is 3 pixels * 4 samples * 1 byte = 12, and the second call shows that the format
    // follows both depth and sample count.
    VXMIMAGE image;
    BitmapUtils::fillVXMIMAGE(&image, Bitmap::create(3, 2, 8, 4, Bitmap::SRGB));
    EXPECT_EQ(image.format, VXM_FMT_RGBA8);
    EXPECT_EQ(image.stride, 12);
    BitmapUtils::fillVXMIMAGE(&image, Bitmap::create(3, 2, 16, 3, Bitmap::SRGB));
    EXPECT_EQ(image.format, VXM_FMT_RGB16);
}

// GoogleTest builds a new fixture object for each test, so tests can reuse file names without
// meeting each other's files. The directory is removed when the object is destroyed.
class BitmapFiles : public ::testing::Test {
protected:
    std::string path(const char* name) { return tempPath(m_dir, name); }
    QTemporaryDir m_dir;
};

TEST_F(BitmapFiles, DecodesEveryReadableTypeIntoSRGBA8)
{
    const std::string jpeg = path("a.jpg");
    const std::string png = path("a.png");
    const std::string png16 = path("b.png");
    const std::string tiff = path("a.tif");
    ASSERT_TRUE(testimages::writeJpeg(jpeg, 40, 30, gradient, 3, {}, 100));
    ASSERT_TRUE(testimages::writePng(png, 40, 30, gradient));
    ASSERT_TRUE(testimages::writePng(png16, 40, 30, gradient, false, true));
    ASSERT_TRUE(testimages::writeTiff(tiff, 40, 30, gradient));
    const std::string bmp = path("a.bmp");
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, gradient(x, y));
    ASSERT_TRUE(image.save(QString::fromStdString(bmp), "BMP"));
    for (const std::string& file : { jpeg, png, png16, tiff, bmp }) {
        // Starting values differ from what is expected of a file without Exif data: orientation
        // must become 1, flash false and model empty. The ISO is the exception and keeps the
        // caller's 5.
        int iso = 5, orientation = 0;
        bool flash = true;
        std::string model = "old";
        const Bitmap b = BitmapUtils::sRGBA8imageFromFileName(file, &iso, &orientation, &flash, &model);
        ASSERT_FALSE(b.isNull()) << file;
        EXPECT_EQ(b.width(), 40);
        EXPECT_EQ(b.height(), 30);
        EXPECT_EQ(b.bitsPerSample(), 8);
        EXPECT_EQ(b.samplesPerPixel(), 4);
        EXPECT_EQ(b.colorSpace(), Bitmap::SRGB);
        EXPECT_EQ(iso, 5) << "a file without ISO leaves the caller's value";
        EXPECT_EQ(orientation, 1);
        EXPECT_FALSE(flash);
        EXPECT_TRUE(model.empty());
        // The colour is laid out as 0xRRGGBB. The red check shifts without masking, so it relies
        // on the top byte being zero.
        const uint32_t expected = gradient(13, 11);
        const uint8_t* px = b.row(11) + 4 * 13;
        // JPEG is lossy, so its samples may be off by a few steps. The other formats store samples
        // exactly and must match with no tolerance.
        const int tolerance = file == jpeg ? 6 : 0;
        EXPECT_NEAR(px[0], int(expected >> 16), tolerance) << file;
        EXPECT_NEAR(px[1], int((expected >> 8) & 255), tolerance) << file;
        EXPECT_NEAR(px[2], int(expected & 255), tolerance) << file;
        EXPECT_EQ(px[3], 255);
    }
}

TEST_F(BitmapFiles, DecodesGif)
{
    // One red pixel from a two-colour palette.
    const std::vector<uint8_t> gif = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, ',', 0,
        0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';' };
    const std::string file = path("red.gif");
    ASSERT_TRUE(testimages::writeAll(file, gif));
    int iso = -1, orientation = 1;
    bool flash = false;
    std::string model;
    const Bitmap b = BitmapUtils::sRGBA8imageFromFileName(file, &iso, &orientation, &flash, &model);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.width(), 1);
    EXPECT_EQ(b.row(0)[0], 255);
    // Zero green tells red apart from white, which would pass the check on sample 0 as well.
    EXPECT_EQ(b.row(0)[1], 0);
    EXPECT_EQ(b.row(0)[3], 255);
}

TEST_F(BitmapFiles, RefusesNonRGBImagesWithTheirLogLine)
{
    const std::string grayJpeg = path("g.jpg");
    const std::string cmykJpeg = path("c.jpg");
    const std::string grayPng = path("g.png");
    const std::string grayTiff = path("g.tif");
    ASSERT_TRUE(testimages::writeJpeg(grayJpeg, 32, 32, gradient, 1));
    ASSERT_TRUE(testimages::writeJpeg(cmykJpeg, 32, 32, gradient, 4));
    ASSERT_TRUE(testimages::writePng(grayPng, 32, 32, gradient, true));
    ASSERT_TRUE(testimages::writeTiff(grayTiff, 32, 32, gradient, true));
    // For JPEG the refusal must already come from CreateCGImageFromPath. The second loop repeats
    // it through sRGBA8imageFromFileName and adds the gray PNG and TIFF. A log is made inside the
    // loop for each file, so its message is looked for per file.
    for (const std::string& file : { grayJpeg, cmykJpeg }) {
        MessageLog log;
        EXPECT_TRUE(BitmapUtils::CreateCGImageFromPath(file).isNull()) << file;
        EXPECT_TRUE(log.contains("invalid or non-RGB source image, unsupported"));
    }
    for (const std::string& file : { grayJpeg, cmykJpeg, grayPng, grayTiff }) {
        MessageLog log;
        int iso = -1, orientation = 1;
        bool flash = false;
        std::string model;
        EXPECT_TRUE(BitmapUtils::sRGBA8imageFromFileName(file, &iso, &orientation, &flash, &model).isNull())
            << file;
        EXPECT_TRUE(log.contains("invalid or non-RGB source image, unsupported")) << file;
    }
}

TEST_F(BitmapFiles, DamagedFilesFailWithoutEndingTheProcess)
{
    const std::string good = path("good.jpg");
    ASSERT_TRUE(testimages::writeJpeg(good, 64, 64, gradient));
    const std::vector<uint8_t> bytes = testimages::readAll(good);
    std::vector<uint8_t> garbled = bytes;
    // Overwrites every seventh byte from a third of the way in. The start and the last two bytes,
    // JPEG's end marker, stay as they were, so the file still looks like a complete JPEG from
    // outside and the damage is met while decoding.
    for (size_t i = bytes.size() / 3; i < bytes.size() - 2; i += 7)
        garbled[i] = uint8_t(i);
    const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 40);
    const std::vector<uint8_t> half(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    std::vector<uint8_t> pngHalf = [&] {
        testimages::writePng(path("p.png"), 64, 64, gradient);
        std::vector<uint8_t> p = testimages::readAll(path("p.png"));
        p.resize(p.size() / 2);
        return p;
    }();
    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        { "empty.jpg", {} },
        { "header.jpg", header },
        { "half.jpg", half },
        { "garbled.jpg", garbled },
        { "text.jpg", { 'h', 'e', 'l', 'l', 'o' } },
        { "half.png", pngHalf },
        { "half.tif", { 'I', 'I', '*', 0, 8, 0, 0, 0, 1 } },
        { "fake.bmp", { 'B', 'M', 1, 2, 3 } },
    };
    for (const auto& c : cases) {
        const std::string file = path(c.name);
        ASSERT_TRUE(testimages::writeAll(file, c.data));
        MessageLog log;
        int iso = -1, orientation = 1;
        bool flash = false;
        std::string model;
        EXPECT_TRUE(BitmapUtils::sRGBA8imageFromFileName(file, &iso, &orientation, &flash, &model).isNull())
            << c.name;
        EXPECT_TRUE(log.contains("invalid or non-RGB source image, unsupported")) << c.name;
    }
    // A file that cannot be opened gets a different message, with its path, from one that opens
    // but cannot be decoded.
    MessageLog log;
    int iso = -1, orientation = 1;
    bool flash = false;
    std::string model;
    const std::string missing = path("missing.jpg");
    EXPECT_TRUE(BitmapUtils::sRGBA8imageFromFileName(missing, &iso, &orientation, &flash, &model).isNull());
    EXPECT_TRUE(log.contains("Plugin: file open failed create CGImage from " + missing));
}

// Every reader of a photograph's file refuses a name that is not a regular
// file without opening it (a pipe would hold it until a writer comes); a
// regular file passes the same gate.
TEST_F(BitmapFiles, NamesThatAreNotRegularFilesAreNeverOpened)
{
    // The names carry image extensions, so a reader that chooses its decoder by extension has no
    // reason to turn them away before looking at the file itself.
    const std::string pipe = path("pipe.jpg");
    const std::string tiffPipe = path("pipe.tif");
    ASSERT_TRUE(watchedpipes::make(pipe));
    ASSERT_TRUE(watchedpipes::make(tiffPipe));
    const std::string folder = path("folder.jpg");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string photo = path("photo.jpg");
    ASSERT_TRUE(testimages::writeJpeg(photo, 16, 16, gradient));
    // Taken after the pipes are made and before any reader runs, as the baseline for the
    // comparison after the loop.
    const int readersBefore = watchedpipes::readers();

    const struct {
        const char* what;
        std::string path;
    } names[] = {
        { "a pipe", pipe },
        { "a pipe named .tif", tiffPipe },
        { "a folder", folder },
        { "a device", "/dev/zero" },
    };
    // Runs each name through the layers in turn, from SourceFile up to BitmapUtils, since a layer
    // that opened the path by itself would bypass the gate. /dev/zero never reaches an end, so
    // reading it whole would not finish.
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        std::string reason;
        EXPECT_EQ(SourceFile::open(n.path, &reason), -1);
        EXPECT_EQ(reason, SourceFile::kNotRegular);
        EXPECT_FALSE(SourceFile::check(n.path));
        // A refused source must leave the type argument untouched.
        std::string type = "unset";
        EXPECT_FALSE(ImageFileDecoder::openSource(n.path, &type));
        EXPECT_EQ(type, "unset");
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(ImageFileDecoder::readFile(n.path, &bytes));
        EXPECT_TRUE(ImageFileDecoder::decode(n.path).isNull());
        EXPECT_TRUE(ImageFileDecoder::decodeTiff(n.path).isNull());
        EXPECT_TRUE(ImageFileDecoder::decodeWithQt(n.path, "com.microsoft.bmp").isNull());
        EXPECT_FALSE(ExifReader::read(n.path).opened);
        ImageMetadata metadata;
        EXPECT_FALSE(metadata.read(n.path));
        int iso = -1, orientation = 1;
        bool flash = false;
        std::string model;
        EXPECT_TRUE(BitmapUtils::sRGBA8imageFromFileName(n.path, &iso, &orientation, &flash, &model).isNull());
    }
    EXPECT_EQ(watchedpipes::readers(), readersBefore) << "a reader waited on a pipe";

    // The preset text shows that a successful open clears the reason. The descriptor then belongs
    // to the caller, which closes it. A missing file reports the system's own error text, not
    // kNotRegular.
    std::string reason = "unset";
    const int fd = SourceFile::open(photo, &reason);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(reason.empty());
    if (fd >= 0)
        ::close(fd);
    EXPECT_EQ(SourceFile::open(path("missing.jpg"), &reason), -1);
    EXPECT_EQ(reason, std::generic_category().message(ENOENT));
}

namespace {

// Writes the low bytes of v in place, lowest first: 30000 is 0x7530, so two bytes become 0x30,
// 0x75. The caller must keep at + bytes within the vector.
void putLe(std::vector<uint8_t>& d, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        d[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The same with the highest byte first: 30000 in two bytes becomes 0x75, 0x30.
void putBe(std::vector<uint8_t>& d, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        d[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

// The CRC-32 that PNG chunks carry, computed bit by bit. 0u - (c & 1) is all ones when the low bit
// is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// The file with its header's image size set to width x height, the rest
// kept.
std::vector<uint8_t> claimingSize(std::vector<uint8_t> d, const std::string& type, uint32_t w, uint32_t h)
{
    // The search starts after the two-byte start marker and stops at the first baseline frame
    // header, FF C0. Marker, length and precision take five bytes, then height comes before width.
    // The loop bound i + 9 < size keeps both writes inside the file.
    if (type == "jpg") {
        for (size_t i = 2; i + 9 < d.size(); ++i)
            if (d[i] == 0xFF && d[i + 1] == 0xC0) {
                putBe(d, i + 5, h, 2);
                putBe(d, i + 7, w, 2);
                break;
            }
    } else if (type == "png") {
        // The header chunk's type starts at byte 12 and its 13 data bytes at 16, so the checksum
        // at 29 covers 17 bytes. It must be computed after both sizes are written; with a stale
        // one, libpng would reject the file for its checksum and not for its size.
        putBe(d, 16, w, 4);
        putBe(d, 20, h, 4);
        putBe(d, 29, crc32(d.data() + 12, 17), 4);
    } else if (type == "tif") {
        // ImageWidth, ImageLength and RowsPerStrip of the first directory
        // (little-endian; values in the entries).
        const size_t ifd = d[4] | d[5] << 8 | d[6] << 16 | size_t(d[7]) << 24;
        const int entries = d[ifd] | d[ifd + 1] << 8;
        for (int e = 0; e < entries; ++e) {
            // Entries follow a two-byte count and take 12 bytes each: tag, type, count, then the
            // value at offset 8. Type 3 is a 16-bit value, which is written with two bytes. Giving
            // RowsPerStrip the full height makes the file claim a single strip for all rows.
            const size_t at = ifd + 2 + 12 * size_t(e);
            const int tag = d[at] | d[at + 1] << 8;
            const int bytes = (d[at + 2] | d[at + 3] << 8) == 3 ? 2 : 4;
            if (tag == 256)
                putLe(d, at + 8, w, bytes);
            else if (tag == 257 || tag == 278)
                putLe(d, at + 8, h, bytes);
        }
    } else if (type == "bmp") {
        putLe(d, 18, w, 4);
        putLe(d, 22, h, 4);
    } else if (type == "gif") {
        // Changes the logical screen size only; the frame keeps its own.
        putLe(d, 6, w, 2);
        putLe(d, 8, h, 2);
    }
    // The vector was passed by value, so the caller's bytes are unchanged.
    return d;
}

// A one-bit palette PNG whose pixels all have the palette's first colour,
// 0x208040.
bool writeFlatPalettePng(const std::string& file, int width, int height)
{
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero, so
    // failed setup and write errors share one exit. Testing info first means the jump buffer is
    // touched only when both structs exist.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[2] = { { 0x20, 0x80, 0x40 }, { 0xFF, 0xFF, 0xFF } };
    png_set_PLTE(png, info, colours, 2);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // At one bit a pixel the row size rounds up to whole bytes: 4000 pixels take 4007 / 8 = 500.
    // Zero bits select palette entry 0.
    std::vector<png_byte> row(size_t(width + 7) / 8, 0);
    for (int y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so its result decides whether the file was really
    // written.
    return std::fclose(f) == 0;
}

} // namespace

// A header that claims more pixels than the file can hold at its format's
// best compression is refused before anything is allocated for it.
TEST_F(BitmapFiles, HeadersClaimingMorePixelsThanTheFileCanHoldAreRefused)
{
    ASSERT_TRUE(testimages::writeJpeg(path("s.jpg"), 32, 24, gradient));
    ASSERT_TRUE(testimages::writePng(path("s.png"), 32, 24, gradient));
    ASSERT_TRUE(testimages::writeTiff(path("s.tif"), 32, 24, gradient));
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(path("s.bmp")), "BMP"));
    ASSERT_TRUE(testimages::writeAll(path("s.gif"),
        { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2,
            2, 'D', 1, 0, ';' }));

    for (const std::string type : { "jpg", "png", "tif", "bmp", "gif" }) {
        SCOPED_TRACE(type);
        const std::vector<uint8_t> small = testimages::readAll(path(("s." + type).c_str()));
        // The unpatched file must decode first, which ties the later refusal to the claimed size.
        ASSERT_FALSE(BitmapUtils::CreateCGImageFromPath(path(("s." + type).c_str())).isNull());
        const std::string claimed = path(("claimed." + type).c_str());
        // 30000 x 20000 is 600 million pixels, or 2.4 GB at four bytes each. Both numbers fit the
        // 16-bit size fields of JPEG and GIF.
        ASSERT_TRUE(testimages::writeAll(claimed, claimingSize(small, type, 30000, 20000)));
        MessageLog log;
        EXPECT_TRUE(BitmapUtils::CreateCGImageFromPath(claimed).isNull());
        EXPECT_TRUE(log.contains("image size in the header too large for the"));
    }

    // The bound counts the rows as stored: a one-bit palette image of one
    // colour, near deflate's limit, is four bytes a pixel once expanded.
    const std::string palette = path("flat.png");
    // Stored rows come to 500 * 3000 = 1.5 MB, but the decoded image is 48 MB. A bound based on
    // the decoded size would refuse this valid file, since deflate shrinks data by about 1032 to 1
    // at best.
    ASSERT_TRUE(writeFlatPalettePng(palette, 4000, 3000));
    const DecodedImage flat = BitmapUtils::CreateCGImageFromPath(palette);
    ASSERT_FALSE(flat.isNull());
    EXPECT_EQ(flat.pixels.width(), 4000);
    // Green of the last pixel in the last row, which shows that decoding reached the end.
    EXPECT_EQ(flat.pixels.row(2999)[4 * 3999 + 1], 0x80);

    // Found by fuzzing: an 83-byte GIF whose first frame lies far beyond a
    // logical screen of 19789 x 10752, which Qt would allocate twice over.
    MessageLog log;
    EXPECT_TRUE(BitmapUtils::CreateCGImageFromPath(ENGINEHOST_TEST_DATA "/gif-frame-beyond-screen.gif").isNull());
    EXPECT_TRUE(log.contains("com.compuserve.gif: image size in the header too large for the file"));
}

TEST_F(BitmapFiles, ExifFactsAsTheCorrectionNeedsThem)
{
    // An ISO of 6400 is expected back as 3200, while 400 passes unchanged. The flash flag is true
    // only when the tag is present with its lowest bit clear: 16 qualifies, 1 and 25 do not, and
    // neither does a missing tag. A make without a model still yields a name, with "(null)" in the
    // model's place.
    const struct {
        std::map<std::string, std::string> exif;
        int iso;
        bool flashNotFired;
        const char* camera;
        int orientation;
    } cases[] = {
        { { { "Exif.Photo.ISOSpeedRatings", "6400" } }, 3200, false, "", 1 },
        { { { "Exif.Photo.ISOSpeedRatings", "400" }, { "Exif.Photo.Flash", "16" } }, 400, true, "", 1 },
        { { { "Exif.Photo.Flash", "1" } }, -1, false, "", 1 },
        { { { "Exif.Photo.Flash", "25" }, { "Exif.Image.Orientation", "8" } }, -1, false, "", 8 },
        { { { "Exif.Image.Make", "Canon" } }, -1, false, "Canon (null)", 1 },
        { { { "Exif.Image.Make", "Acme" }, { "Exif.Image.Model", "Z 9" } }, -1, false, "Acme Z 9", 1 },
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string file = path(("e" + std::to_string(index++) + ".jpg").c_str());
        ASSERT_TRUE(testimages::writeJpeg(file, 32, 32, gradient));
        ASSERT_TRUE(testimages::writeExif(file, c.exif));
        int iso = -1, orientation = 0;
        bool flash = true;
        std::string model = "before";
        ASSERT_FALSE(BitmapUtils::sRGBA8imageFromFileName(file, &iso, &orientation, &flash, &model).isNull());
        EXPECT_EQ(iso, c.iso) << file;
        EXPECT_EQ(flash, c.flashNotFired) << file;
        EXPECT_EQ(model, c.camera) << file;
        EXPECT_EQ(orientation, c.orientation) << file;
        // Starting from 0 shows that getExifOrientation itself writes -1 when there is no ISO,
        // unlike sRGBA8imageFromFileName, which leaves the caller's value.
        int exifIso = 0, exifOrientation = 0;
        ASSERT_TRUE(BitmapUtils::getExifOrientation(&exifOrientation, &exifIso, file));
        EXPECT_EQ(exifIso, c.iso);
        EXPECT_EQ(exifOrientation, c.orientation);
    }
    // When the file cannot be read, both outputs keep their values.
    int iso = 3, orientation = 4;
    EXPECT_FALSE(BitmapUtils::getExifOrientation(&orientation, &iso, path("missing.jpg")));
    EXPECT_EQ(iso, 3);
    EXPECT_EQ(orientation, 4);
}

TEST_F(BitmapFiles, WideGamutJpegEndsUpInSRGB)
{
    // The same numbers go into both files, so the embedded profile is the difference that the
    // final comparison measures.
    const auto colour = [](int, int) { return 0xC04040u; };
    const std::string p3 = path("p3.jpg");
    const std::string plain = path("srgb.jpg");
    ASSERT_TRUE(testimages::writeJpeg(p3, 32, 32, colour, 3, testimages::displayP3Profile(), 100));
    ASSERT_TRUE(testimages::writeJpeg(plain, 32, 32, colour, 3, {}, 100));

    // CreateCGImageFromPath hands the embedded profile on with the pixels; sRGBA8imageFromFileName
    // is the call whose result is compared as sRGB.
    DecodedImage decoded = BitmapUtils::CreateCGImageFromPath(p3);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_FALSE(decoded.iccProfile.empty());
    EXPECT_TRUE(ColorManagement::isRGBProfile(decoded.iccProfile));

    int iso = -1, orientation = 1;
    bool flash = false;
    std::string model;
    const Bitmap converted = BitmapUtils::sRGBA8imageFromFileName(p3, &iso, &orientation, &flash, &model);
    const Bitmap untouched = BitmapUtils::sRGBA8imageFromFileName(plain, &iso, &orientation, &flash, &model);
    ASSERT_FALSE(converted.isNull());
    ASSERT_FALSE(untouched.isNull());
    // 64 bytes are 16 pixels of four samples, so this is the pixel at (16, 16), away from the
    // edges.
    const uint8_t* c = converted.row(16) + 64;
    const uint8_t* u = untouched.row(16) + 64;
    // The P3 red lies outside sRGB's primaries: more red, less green and blue.
    EXPECT_NEAR(u[0], 0xC0, 3);
    // The margin of 8 is wider than the tolerance of 3 allowed for JPEG loss above, so loss alone
    // should not pass for a conversion.
    EXPECT_GT(c[0], u[0] + 8);
    EXPECT_LT(c[1], u[1]);
    EXPECT_LT(c[2], u[2]);
}

TEST(BitmapUtils, ResamplingKeepsFlatAreasExact)
{
    for (int bps : { 8, 16 }) {
        // Each row gives the source size and then the box; the longer side of the box is passed as
        // the limit. The last row asks for 75 from a 50-pixel source, which must stay at 50
        // because images are not enlarged.
        const int sizes[3][4] = { { 400, 100, 120, 30 }, { 600, 400, 240, 160 }, { 50, 40, 75, 60 } };
        for (const auto& size : sizes) {
            Bitmap src = Bitmap::create(size[0], size[1], bps, 4, Bitmap::DeviceRGB);
            const int maximum = bps == 8 ? 255 : 65535;
            for (int y = 0; y < src.height(); ++y)
                for (int x = 0; x < src.width(); ++x)
                    for (int c = 0; c < 4; ++c) {
                        // maximum / 255 is 1 or 257, so sample 0 holds 9 or 2313. If the filter's
                        // weights added up to slightly less than one, 2313 would drop and sample()
                        // would read 8, and the samples at maximum would fall below 255.
                        const int v = c == 0 ? 9 * (maximum / 255) : maximum;
                        if (bps == 8)
                            src.row(y)[4 * x + c] = uint8_t(v);
                        else
                            reinterpret_cast<uint16_t*>(src.row(y))[4 * x + c] = uint16_t(v);
                    }
            const Bitmap out = BitmapUtils::scaledImageRep(src, 1, std::max(size[2], size[3]), bps, Bitmap::SRGB);
            ASSERT_EQ(out.width(), std::min(size[0], size[2]));
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x) {
                    ASSERT_EQ(sample(out, x, y, 0), 9) << bps;
                    ASSERT_EQ(sample(out, x, y, 1), 255) << bps;
                    ASSERT_EQ(sample(out, x, y, 3), 255) << bps;
                }
        }
    }
}
