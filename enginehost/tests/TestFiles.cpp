/*
 * Encodes synthetic images to disk and reads or writes whole files for the tests. Each image
 * writer asks its pixel callback for a 0xRRGGBB colour, packs one row at a time into a reused
 * buffer and hands the rows to the codec from top to bottom, returning false if the file cannot be
 * opened. EXIF is a separate pass over a finished file, so writeExif has to follow the writer that
 * made it. The bytes from displayP3Profile can be passed to writeJpeg as its ICC profile.
 */
#include "TestFiles.h"

#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace testimages {

// Each channel wraps at 256. Because 7 and 5 are odd, red takes 256 different values across 256
// columns and green does so down 256 rows. Pixel (40, 10) gives 280 & 255 = 24, then 50 and 50, so
// 0x183232.
uint32_t gradient(int x, int y)
{
    return uint32_t((x * 7) & 255) << 16 | uint32_t((y * 5) & 255) << 8 | uint32_t((x + y) & 255);
}

bool writeJpeg(const std::string& path, int width, int height, const PixelFn& pixel, int components,
    const std::vector<uint8_t>& icc, int quality)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    // This must be set before jpeg_set_defaults, which picks the colour space stored in the file
    // from it. Any count other than 1 or 4 is treated as RGB.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts the profile only after jpeg_start_compress and before the first scanline,
    // since it is written as markers ahead of the image data.
    if (!icc.empty())
        jpeg_write_icc_profile(&cinfo, icc.data(), unsigned(icc.size()));
    std::vector<uint8_t> row(size_t(width) * size_t(components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            uint8_t* px = &row[size_t(x) * size_t(components)];
            if (components == 1) {
                // Gray is the green byte alone, not a weighted mix: 0x183232 becomes 0x32. The PNG
                // and TIFF writers do the same, so one callback gives the same gray input in all
                // three formats.
                px[0] = uint8_t(c >> 8);
            } else {
                px[0] = uint8_t(c >> 16);
                px[1] = uint8_t(c >> 8);
                px[2] = uint8_t(c);
                // The colour bytes go into C, M and Y unconverted, with K fixed at 0, so a CMYK
                // file does not show the callback's RGB colour.
                if (components == 4)
                    px[3] = 0;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Flushes the remaining compressed data to the file, so it has to come before fclose.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    return true;
}

bool writePng(const std::string& path, int width, int height, const PixelFn& pixel, bool gray, bool sixteenBit)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    const int depth = sixteenBit ? 16 : 8;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth,
        gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    // The header settings must be complete here, as libpng writes them out before it takes any
    // row.
    png_write_info(png, info);
    const int channels = gray ? 1 : 3;
    const int bytes = sixteenBit ? 2 : 1;
    std::vector<uint8_t> row(size_t(width) * size_t(channels * bytes));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            const uint8_t v[3] = { uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c) };
            for (int k = 0; k < channels; ++k) {
                const uint8_t value = gray ? v[1] : v[k];
                // The sample index is scaled to bytes last. In 16-bit RGB, green of pixel 2 is at
                // (2 * 3 + 1) * 2 = 14.
                uint8_t* px = &row[size_t(x * channels + k) * size_t(bytes)];
                // For 16-bit output the same byte fills both halves, so 0 stays 0 and 255 becomes
                // 65535, the full range.
                px[0] = value;
                if (sixteenBit)
                    px[1] = value; // big-endian 16-bit: value * 257
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

bool writeTiff(const std::string& path, int width, int height, const PixelFn& pixel, bool gray)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    const int channels = gray ? 1 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, gray ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // A strip holds 16 rows, so an image 40 rows high is stored as three strips, the last with 8
    // rows.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    std::vector<uint8_t> row(size_t(width) * size_t(channels));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            if (gray) {
                row[size_t(x)] = uint8_t(c >> 8);
            } else {
                row[size_t(x) * 3] = uint8_t(c >> 16);
                row[size_t(x) * 3 + 1] = uint8_t(c >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(c);
            }
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    // Closing also writes the pending strip and the directory; until then the file is not a
    // complete TIFF.
    TIFFClose(tif);
    return true;
}

// Writes two directories in order: the RGB preview with the camera tags, then the raw mosaic as
// its sub-directory. The pixel callback is defined over the raw size, and the preview samples the
// same picture at a coarser step.
bool writeDng(const std::string& path, int width, int height, int previewWidth, int previewHeight,
    const PixelFn& pixel)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    const uint8_t version[4] = { 1, 4, 0, 0 };
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(previewWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(previewHeight));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_MAKE, "Lumvane");
    TIFFSetField(tif, TIFFTAG_MODEL, "Test CFA");
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Lumvane Test CFA");
    const float matrix[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    const float neutral[3] = { 0.5f, 1.0f, 0.6f };
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, uint16_t(21));
    uint64_t subIfd[1] = { 0 };
    // Reserves one sub-directory entry. libtiff then stores the next directory written as a child
    // of this one and fills in its offset, so the zero is only a placeholder.
    TIFFSetField(tif, TIFFTAG_SUBIFD, 1, subIfd);
    std::vector<uint8_t> preview(size_t(previewWidth) * 3);
    for (int y = 0; y < previewHeight; ++y) {
        for (int x = 0; x < previewWidth; ++x) {
            // Scales preview coordinates to raw ones, multiplying first to keep precision. With a
            // raw width of 400 and a preview width of 100, x = 99 samples column 396.
            const uint32_t c = pixel(x * width / previewWidth, y * height / previewHeight);
            preview[size_t(x) * 3] = uint8_t(c >> 16);
            preview[size_t(x) * 3 + 1] = uint8_t(c >> 8);
            preview[size_t(x) * 3 + 2] = uint8_t(c);
        }
        TIFFWriteScanline(tif, preview.data(), uint32_t(y), 0);
    }
    // Ends the preview directory and starts an empty one, which is why size, depth and layout are
    // all set again below.
    if (!TIFFWriteDirectory(tif)) {
        TIFFClose(tif);
        return false;
    }
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(0));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(32803)); // colour filter array
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    const uint16_t repeat[2] = { 2, 2 };
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    // Colour indices for the 2 x 2 cell, row by row: 0 red, 1 green, 2 blue. The channel choice in
    // the loop below must match this table.
    const uint8_t pattern[4] = { 0, 1, 1, 2 };
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    const uint32_t white[1] = { 4095 };
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, white);
    std::vector<uint16_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            // Even rows alternate red and green, odd rows green and blue. Pixel (1, 0) gives
            // channel 1, and pixel (1, 1) gives channel 2.
            const int channel = (y & 1) == 0 ? ((x & 1) == 0 ? 0 : 1) : ((x & 1) == 0 ? 1 : 2);
            // The shift is 16, 8 or 0 for channels 0, 1 and 2. Scaling maps 255 to the white level
            // 4095, and 128 to 2055 after integer division.
            row[size_t(x)] = uint16_t(((c >> (16 - 8 * channel)) & 0xFF) * 4095 / 255);
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    // Writes the raw directory explicitly so that its result can be returned; TIFFClose reports
    // nothing.
    const bool ok = TIFFWriteDirectory(tif) == 1;
    TIFFClose(tif);
    return ok;
}

bool writeExif(const std::string& path, const std::map<std::string, std::string>& values)
{
    try {
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        for (const auto& kv : values) {
            const Exiv2::ExifKey key(kv.first);
            // The key decides the value's type and the text is parsed as that type, so "6" for
            // Exif.Image.Orientation is stored as a number, not as a string.
            Exiv2::Value::AutoPtr value = Exiv2::Value::create(key.defaultTypeId());
            value->read(kv.second);
            exif.add(key, value.get());
        }
        image->writeMetadata();
        // Reached only when the metadata has been written back; exiv2 reports its errors as
        // exceptions, which become false below.
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

std::vector<uint8_t> makeDisplayP3Profile()
{
    // Display P3: DCI-P3 primaries, D65 white, the sRGB tone curve.
    const cmsCIExyY white = { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries = { { 0.680, 0.320, 1.0 }, { 0.265, 0.690, 1.0 }, { 0.150, 0.060, 1.0 } };
    // In order: gamma, slope and offset of the power part, slope of the linear part, and the break
    // point. Inputs below 0.04045 use x / 12.92, the others ((x + 0.055) / 1.055) ^ 2.4.
    const cmsFloat64Number params[5] = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    // With no buffer this call only reports the size needed; the second call fills the vector.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> data(size);
    cmsSaveProfileToMem(profile, data.data(), &size);
    cmsCloseProfile(profile);
    // All three channels share this one curve, so it is freed once.
    cmsFreeToneCurve(curve);
    return data;
}

} // namespace

std::vector<uint8_t> displayP3Profile()
{
    // Made once: the header carries the time it was made, so two profiles
    // made a second apart differ.
    static const std::vector<uint8_t> profile = makeDisplayP3Profile();
    return profile;
}

// Returns an empty vector both for an empty file and for one that cannot be opened.
std::vector<uint8_t> readAll(const std::string& path)
{
    std::vector<uint8_t> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    std::fclose(f);
    return data;
}

bool writeAll(const std::string& path, const std::vector<uint8_t>& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Empty data counts as success and leaves an empty file, because opening has already truncated
    // it.
    const bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    std::fclose(f);
    return ok;
}

} // namespace testimages

#pragma GCC diagnostic pop
