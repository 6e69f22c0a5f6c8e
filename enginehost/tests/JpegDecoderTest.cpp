// Decoding of large JPEG streams, which are decoded in bands of rows on
// several threads: the pixels must be exactly those of a decode in one
// piece, and damage must still fail the decode.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "JpegDecoder.h"
#include "RowBands.h"

namespace {

// The error manager must remain the first member: errorExit receives a pointer to it and casts
// that to this structure.
struct Error {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// Leaves libjpeg through the jump, since returning from a fatal error is not allowed. Each caller
// must have run setjmp before an error can occur.
void errorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<Error*>(cinfo->err)->jump, 1); }

// A noisy gradient compressed with the given luma sampling and restart rows.
std::vector<uint8_t> encode(int width, int height, int hSampling, int vSampling, int restartRows)
{
    jpeg_compress_struct cinfo;
    Error jerr;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row(size_t(width) * 3);
    cinfo.err = jpeg_std_error(&jerr.manager);
    jerr.manager.error_exit = errorExit;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&cinfo);
    // Given a null buffer, libjpeg allocates one and replaces it as the data grows. The address
    // and size are final only after jpeg_finish_compress, and freeing the buffer is left to the
    // caller.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // Only luma factors are changed, after the defaults have set them. Chroma stays at 1 x 1, so 2
    // x 2 here halves chroma both ways and 1 x 1 keeps it whole.
    cinfo.comp_info[0].h_samp_factor = hSampling;
    cinfo.comp_info[0].v_samp_factor = vSampling;
    // Counted in MCU rows, with 0 for no restart markers. libjpeg turns it into an interval in
    // jpeg_start_compress, so it has to be set before that.
    cinfo.restart_in_rows = restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    uint32_t seed = 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Unsigned overflow wraps, which makes the sequence the same everywhere. The top five
            // bits give noise from 0 to 31.
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 27);
            row[size_t(3 * x)] = uint8_t(x / 7 + noise);
            row[size_t(3 * x + 1)] = uint8_t(y / 5 + noise);
            row[size_t(3 * x + 2)] = uint8_t((x ^ y) + noise / 2);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> file(out, out + size);
    std::free(out);
    return file;
}

// libjpeg's own decode in one piece, four samples a pixel.
std::vector<uint8_t> decodeInOnePiece(const std::vector<uint8_t>& file, int* width, int* height)
{
    jpeg_decompress_struct cinfo;
    Error jerr;
    std::vector<uint8_t> pixels;
    cinfo.err = jpeg_std_error(&jerr.manager);
    jerr.manager.error_exit = errorExit;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Reading the header picks a default output format, so this goes after it and before the
    // decode starts. The fourth sample is filled with 255.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    *width = int(cinfo.output_width);
    *height = int(cinfo.output_height);
    pixels.resize(size_t(*width) * size_t(*height) * 4);
    // jpeg_read_scanlines advances output_scanline, which therefore serves as both loop counter
    // and row position.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = pixels.data() + size_t(cinfo.output_scanline) * size_t(*width) * 4;
        jpeg_read_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

} // namespace

TEST(JpegDecoder, LargeStreamsDecodeAsInOnePiece)
{
    // Chroma halved both ways, across, down and not at all; sizes off the
    // MCU grid; restart markers.
    const struct {
        // h and v are luma sampling factors. For 2 x 2 the MCU is 16 x 16, so 2049 x 1031 leaves
        // one column and seven rows over. A restart of 3 splits the 100 MCU rows of a 1600-row
        // image into 34 intervals, the last with one row.
        int width, height, h, v, restart;
    } cases[] = { { 2400, 1600, 2, 2, 0 }, { 2049, 1031, 2, 2, 0 }, { 2400, 1600, 2, 1, 0 }, { 2401, 1603, 1, 2, 0 },
        { 1800, 1300, 1, 1, 0 }, { 2400, 1600, 2, 2, 3 } };
    // Alone, and beside another image job (decoded in one piece then).
    for (const int jobs : { 0, 2 }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " sampling " + std::to_string(c.h)
                + "x" + std::to_string(c.v) + " restart " + std::to_string(c.restart) + " jobs " + std::to_string(jobs));
            // The scopes count as running jobs for as long as they live, so they must outlast the
            // decode below. They end with each case, and the next one starts from zero.
            std::vector<std::unique_ptr<ImageJobScope>> running;
            for (int j = 0; j < jobs; ++j)
                running.push_back(std::make_unique<ImageJobScope>());
            ASSERT_EQ(ImageJobScope::running(), jobs);
            const std::vector<uint8_t> file = encode(c.width, c.height, c.h, c.v, c.restart);
            ASSERT_FALSE(file.empty());
            int w = 0, h = 0;
            const std::vector<uint8_t> expected = decodeInOnePiece(file, &w, &h);
            // A failed reference decode leaves w at 0 and stops the case here.
            ASSERT_EQ(w, c.width);
            JpegHeader header;
            std::string error;
            const Bitmap b = JpegDecoder::decodeRGBA(file.data(), file.size(), &header, &error);
            ASSERT_FALSE(b.isNull()) << error;
            ASSERT_EQ(b.width(), w);
            ASSERT_EQ(b.height(), h);
            // Differing rows are counted, so a broken band gives one message with its extent
            // instead of hundreds.
            int differing = 0;
            for (int y = 0; y < h; ++y)
                differing += std::memcmp(b.row(y), expected.data() + size_t(y) * size_t(w) * 4, size_t(w) * 4) != 0;
            EXPECT_EQ(differing, 0) << "rows that differ";
        }
    }
}

TEST(JpegDecoder, LargeStreamsCutShortStillFail)
{
    std::vector<uint8_t> file = encode(2400, 1600, 2, 2, 0);
    ASSERT_FALSE(file.empty());
    // Headers and tables survive the cut and only image data is lost. libjpeg merely warns about
    // an early end and fills in the remainder, so the decoder has to turn that into a failure
    // itself.
    file.resize(file.size() * 2 / 3);
    JpegHeader header;
    std::string error;
    EXPECT_TRUE(JpegDecoder::decodeRGBA(file.data(), file.size(), &header, &error).isNull());
    EXPECT_FALSE(error.empty());
}
