// JPEG writing of large images, which are compressed in bands on several
// threads: the file must decode to exactly the pixels of one compressed in
// one piece, with the same markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <jpeglib.h>

#include "ImageFileDecoder.h"
#include "ImageFileWriter.h"
#include "TestFiles.h"

namespace {

// A photograph-like bitmap: gradients with noise of a few levels.
Bitmap makeBitmap(int width, int height, int bits)
{
    Bitmap b = Bitmap::create(width, height, bits, 4, Bitmap::SRGB);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int noise = int(random() % 7);
            // The mask wraps each gradient at 256, which adds hard edges to the smooth areas. The
            // fourth sample is opaque alpha.
            const int v[4] = { (x / 7 + noise) & 255, (y / 5 + 2 * noise) & 255, ((x + y) / 11 + noise) & 255, 255 };
            for (int c = 0; c < 4; ++c) {
                // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 * 257 = 65535.
                if (bits == 8)
                    b.row(y)[4 * x + c] = uint8_t(v[c]);
                else
                    reinterpret_cast<uint16_t*>(b.row(y))[4 * x + c] = uint16_t(v[c] * 257);
            }
        }
    return b;
}

// The manager has to stay the first member, because the error handler casts libjpeg's pointer to
// it back to the whole structure.
struct ReferenceError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg does not expect this handler to return, and its default one ends the process. The jump
// lands in the setjmp branch of the caller, which cleans up and reports failure.
void referenceErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<ReferenceError*>(cinfo->err)->jump, 1); }

// The same pixels compressed by libjpeg in one piece, with its defaults.
bool writeReference(const std::string& path, const Bitmap& b, int quality)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo;
    ReferenceError jerr;
    // Declared before setjmp, so a jump back does not skip its destructor.
    std::vector<uint8_t> row(size_t(b.width()) * 3);
    cinfo.err = jpeg_std_error(&jerr.manager);
    // This must follow jpeg_std_error, which fills in all the handlers and would overwrite it.
    jerr.manager.error_exit = referenceErrorExit;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(file);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(b.width());
    cinfo.image_height = JDIMENSION(b.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality comes after
    // because this call also sets one of its own.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < b.height(); ++y) {
        // Alpha is dropped, as JPEG has no room for it here. 16-bit samples are rounded to the
        // nearest 8-bit value, which undoes the factor of 257 exactly: 200 is stored as 51400, and
        // (51400 * 255 + 32767) / 65535 gives 200 again.
        for (int x = 0; x < b.width(); ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(3 * x + c)] = b.bitsPerSample() == 8
                    ? b.row(y)[4 * x + c]
                    : uint8_t((reinterpret_cast<const uint16_t*>(b.row(y))[4 * x + c] * 255u + 32767u) / 65535u);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Closing flushes the last buffered bytes, so a failed write can first show up here.
    return std::fclose(file) == 0;
}

bool samePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height() || a.bytesPerPixel() != b.bytesPerPixel())
        return false;
    // Rows are compared one by one and only over their visible bytes, so any padding after a row
    // has no say.
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.width()) * size_t(a.bytesPerPixel())) != 0)
            return false;
    return true;
}

} // namespace

TEST(ImageFileWriter, LargeJpegsDecodeAsOnesCompressedInOnePiece)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<uint8_t> icc = testimages::displayP3Profile();
    // A minimal EXIF block: the identifier, a big-endian TIFF header pointing to offset 8, and a
    // directory there with zero entries.
    const std::vector<uint8_t> exif = { 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0 };
    // Whole and partial MCU rows at the bottom and the right; 8 and 16 bits.
    const struct {
        // In 16 x 16 MCUs, 1600 x 1200 is exactly 100 x 75, while 1601 x 1203 leaves one column
        // and three rows over. 1250 x 1000 is partial both ways.
        int width, height, bits;
    } cases[] = { { 1600, 1200, 8 }, { 1601, 1203, 8 }, { 1250, 1000, 16 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.bits));
        const Bitmap b = makeBitmap(c.width, c.height, c.bits);
        EncodeOptions o;
        o.jpegQuality = 93;
        o.iccProfile = icc;
        o.jpegMarkers.emplace_back(1, exif);
        const std::string written = dir.filePath("written.jpg").toStdString();
        const std::string reference = dir.filePath("reference.jpg").toStdString();
        std::string error;
        ASSERT_TRUE(ImageFileWriter::writeJpeg(written, b, o, &error)) << error;
        ASSERT_TRUE(writeReference(reference, b, o.jpegQuality));

        const DecodedImage fromWritten = ImageFileDecoder::decode(written);
        const DecodedImage fromReference = ImageFileDecoder::decode(reference);
        ASSERT_FALSE(fromWritten.isNull());
        ASSERT_FALSE(fromReference.isNull());
        // The reference file carries no colour profile, so equality also requires that decoding
        // returns the stored values without applying the profile.
        EXPECT_TRUE(samePixels(fromWritten.pixels, fromReference.pixels));
        EXPECT_EQ(fromWritten.iccProfile, icc);
        const std::vector<uint8_t> bytes = testimages::readAll(written);
        const auto at = std::search(bytes.begin(), bytes.end(), exif.begin(), exif.end());
        EXPECT_NE(at, bytes.end()) << "the EXIF segment is kept";
        // This is the marker that defines a restart interval, followed by its length of four. The
        // interval itself comes next and is left open, so the band height may change without
        // breaking the test.
        const uint8_t restartInterval[] = { 0xFF, 0xDD, 0x00, 0x04 };
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(restartInterval), std::end(restartInterval)),
            bytes.end())
            << "compressed in bands joined by restart markers";
        // Guards the two reads below, since size() - 2 would wrap around on a shorter file.
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
        EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
    }
}
