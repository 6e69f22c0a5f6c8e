/*
 * Converts bitmaps from embedded ICC profiles to sRGB and back with lcms2, and builds the ICC data
 * of three output profiles. Both inbound conversions take the same path: open the profile, build a
 * transform, then for each row divide out premultiplied alpha, convert, and multiply alpha in
 * again, because profile curves are not linear and need straight colours. A profile that cannot be
 * used leaves the transform null, and the samples are taken as sRGB. On the way out, a
 * premultiplied bitmap goes through unpremultiply first and convertFromSRGB second.
 */
#include "ColorManagement.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include <QtGlobal>

#include <lcms2.h>

#include "ParallelRows.h"

namespace {

// The message is passed as an argument of %s, so percent signs in it are printed and not read as
// format codes.
void logLcmsError(cmsContext, cmsUInt32Number, const char* text)
{
    qWarning("lcms2: %s", text);
}

// The handler belongs to lcms2's default context, so it is set once per process, whichever thread
// opens a profile first.
void installLcmsLog()
{
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler(logLcmsError); });
}

// Returns a handle the caller must close, or null for empty data, data lcms2 cannot parse and
// profiles of another colour space. The last case matters because the transforms below use RGB
// sample formats, which a CMYK or grey profile would not match.
cmsHPROFILE openRGBProfile(const std::vector<uint8_t>& icc)
{
    if (icc.empty())
        return nullptr;
    installLcmsLog();
    cmsHPROFILE p = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    if (!p)
        return nullptr;
    if (cmsGetColorSpace(p) != cmsSigRgbData) {
        cmsCloseProfile(p);
        return nullptr;
    }
    return p;
}

// Divides colours by alpha with rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. A
// colour above its alpha is clamped: 200 at alpha 100 gives 510, stored as 255. The sum fits 32
// bits for 16-bit samples too, as 65535 * 65535 + 32767 is below 2^32.
template <typename T> void unpremultiplyRow(T* px, int width, uint32_t maxValue)
{
    for (int x = 0; x < width; ++x, px += 4) {
        const uint32_t a = px[3];
        if (a == maxValue)
            continue;
        // Zero alpha cannot be divided by, so such pixels get zero in all three colours.
        for (int c = 0; c < 3; ++c)
            px[c] = a == 0 ? 0 : T(std::min<uint32_t>(maxValue, (uint32_t(px[c]) * maxValue + a / 2) / a));
    }
}

// The opposite step, also rounded: 128 at alpha 128 gives (16384 + 127) / 255 = 64.
void premultiplyRow(uint8_t* px, int width)
{
    for (int x = 0; x < width; ++x, px += 4) {
        const uint32_t a = px[3];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            px[c] = uint8_t((uint32_t(px[c]) * a + 127) / 255);
    }
}

// Rounds to nearest instead of dropping the low byte. 65535 is 255 * 257, so a sample widened by
// 257 comes back exactly: 32896 gives 128.
void row16to8(const uint16_t* in, uint8_t* out, int width)
{
    for (int i = 0; i < width * 4; ++i)
        out[i] = uint8_t((uint32_t(in[i]) * 255 + 32767) / 65535);
}

} // namespace

bool ColorManagement::isRGBProfile(const std::vector<uint8_t>& icc)
{
    cmsHPROFILE p = openRGBProfile(icc);
    if (!p)
        return false;
    cmsCloseProfile(p);
    return true;
}

Bitmap ColorManagement::toSRGBA8(const Bitmap& source, const std::vector<uint8_t>& icc, AlphaMode alpha,
    bool inPlace)
{
    if (source.isNull() || source.samplesPerPixel() != 4)
        return Bitmap();
    const bool eight = source.bitsPerSample() == 8;
    // The buffer can only be shared when source and result have the same pixel size, so a 16-bit
    // source gets a new bitmap even with inPlace set.
    Bitmap out = inPlace && eight ? source : Bitmap::createUninitialized(source.width(), source.height(), 8, 4, Bitmap::SRGB);
    if (out.isNull())
        return out;
    out.setColorSpace(Bitmap::SRGB);

    cmsHPROFILE input = openRGBProfile(icc);
    cmsHTRANSFORM transform = nullptr;
    if (input) {
        // The copy-alpha flag below is needed because lcms2 otherwise leaves the fourth output
        // sample unwritten, and a new bitmap starts uninitialised.
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Without a cache the transform may be shared by the row workers.
        transform = cmsCreateTransform(input, eight ? TYPE_RGBA_8 : TYPE_RGBA_16, srgb, TYPE_RGBA_8,
            INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
        // A finished transform no longer needs its profiles, so both are closed here, also when
        // building it failed.
        cmsCloseProfile(srgb);
        cmsCloseProfile(input);
    }

    const bool sameBuffer = out.data() == source.data();
    // Without a transform, opaque 8-bit pixels in their own buffer are already the result.
    // Straight ones still have to be multiplied by alpha below.
    if (!transform && eight && sameBuffer && alpha == Opaque)
        return out;

    const int width = source.width();
    parallelRows(source.height(), [&](int y0, int y1) {
        // Holds one row at the source's depth, 4 or 8 bytes a pixel. Each band has its own, and
        // alpha is divided out in this copy so that a separate source stays unchanged.
        std::vector<uint8_t> scratch(size_t(width) * 4 * (eight ? 1 : 2));
        for (int y = y0; y < y1; ++y) {
            const uint8_t* in = source.row(y);
            uint8_t* dst = out.row(y);
            if (alpha == Premultiplied) {
                std::memcpy(scratch.data(), in, scratch.size());
                if (eight)
                    unpremultiplyRow(scratch.data(), width, 255);
                else
                    unpremultiplyRow(reinterpret_cast<uint16_t*>(scratch.data()), width, 65535);
                in = scratch.data();
            }
            if (transform)
                cmsDoTransform(transform, in, dst, cmsUInt32Number(width));
            else if (eight && in != dst)
                std::memcpy(dst, in, size_t(width) * 4);
            else if (!eight)
                row16to8(reinterpret_cast<const uint16_t*>(in), dst, width);
            // Premultiplying comes last, on the converted 8-bit values. Full alpha would change
            // nothing, so opaque bitmaps skip it.
            if (alpha != Opaque)
                premultiplyRow(dst, width);
        }
    });
    if (transform)
        cmsDeleteTransform(transform);
    return out;
}

namespace {

// Takes over the handle and closes it, so a newly made profile can be passed straight in. The
// result is empty when p is null or lcms2 cannot save it.
std::vector<uint8_t> saveProfile(cmsHPROFILE p, const char* description)
{
    std::vector<uint8_t> data;
    if (!p)
        return data;
    if (description) {
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(mlu, "en", "US", description);
        cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
        cmsMLU* copyright = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(copyright, "en", "US", "No copyright, use freely");
        cmsWriteTag(p, cmsSigCopyrightTag, copyright);
        cmsMLUfree(copyright);
        cmsMLUfree(mlu);
    }
    // The first call has no buffer and only reports the size; the second writes the bytes.
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(p, nullptr, &size) && size > 0) {
        data.resize(size);
        if (!cmsSaveProfileToMem(p, data.data(), &size))
            data.clear();
    }
    cmsCloseProfile(p);
    return data;
}

// One curve serves all three channels. The profile keeps its own copy, so the curve can be freed
// before the profile is used.
cmsHPROFILE matrixProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, double gamma)
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return p;
}

template <typename T> void unpremultiplyRows(const Bitmap& b, uint32_t maxValue)
{
    parallelRows(b.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            unpremultiplyRow(reinterpret_cast<T*>(b.row(y)), b.width(), maxValue);
    });
}

} // namespace

// Follows the steps of toSRGBA8 but fills a new bitmap each time, so the source is not changed.
Bitmap ColorManagement::toSRGBA16(const Bitmap& source, const std::vector<uint8_t>& icc, AlphaMode alpha)
{
    if (source.isNull() || source.samplesPerPixel() != 4)
        return Bitmap();
    const bool eight = source.bitsPerSample() == 8;
    Bitmap out = Bitmap::createUninitialized(source.width(), source.height(), 16, 4, Bitmap::SRGB);
    if (out.isNull())
        return out;
    cmsHPROFILE input = openRGBProfile(icc);
    cmsHTRANSFORM transform = nullptr;
    if (input) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        transform = cmsCreateTransform(input, eight ? TYPE_RGBA_8 : TYPE_RGBA_16, srgb, TYPE_RGBA_16,
            INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
        cmsCloseProfile(srgb);
        cmsCloseProfile(input);
    }
    const int width = source.width();
    parallelRows(source.height(), [&](int y0, int y1) {
        std::vector<uint8_t> scratch(size_t(width) * 4 * (eight ? 1 : 2));
        for (int y = y0; y < y1; ++y) {
            const uint8_t* in = source.row(y);
            auto* dst = reinterpret_cast<uint16_t*>(out.row(y));
            if (alpha == Premultiplied) {
                std::memcpy(scratch.data(), in, scratch.size());
                if (eight)
                    unpremultiplyRow(scratch.data(), width, 255);
                else
                    unpremultiplyRow(reinterpret_cast<uint16_t*>(scratch.data()), width, 65535);
                in = scratch.data();
            }
            if (transform) {
                cmsDoTransform(transform, in, dst, cmsUInt32Number(width));
            } else if (eight) {
                // Multiplying by 257 covers the full range exactly: 0 stays 0, 128 becomes 32896
                // and 255 becomes 65535.
                for (int i = 0; i < width * 4; ++i)
                    dst[i] = uint16_t(in[i] * 257);
            } else {
                std::memcpy(dst, in, size_t(width) * 8);
            }
            if (alpha != Opaque) {
                for (int x = 0; x < width; ++x) {
                    uint16_t* px = dst + 4 * x;
                    // Unsigned 32-bit arithmetic is just enough: 65535 * 65534 + 32767 stays below
                    // 2^32, while a signed int would overflow.
                    const uint32_t a = px[3];
                    if (a != 65535)
                        for (int c = 0; c < 3; ++c)
                            px[c] = uint16_t((uint32_t(px[c]) * a + 32767) / 65535);
                }
            }
        }
    });
    if (transform)
        cmsDeleteTransform(transform);
    return out;
}

std::vector<uint8_t> ColorManagement::sRGBProfileData()
{
    // Built once and kept. A profile header holds its creation time, so a second build could
    // differ in its bytes and no longer equal this one in isSRGB.
    static const std::vector<uint8_t> data = saveProfile(cmsCreate_sRGBProfile(), "sRGB IEC61966-2.1");
    return data;
}

std::vector<uint8_t> ColorManagement::adobeRGBProfileData()
{
    static const std::vector<uint8_t> data = [] {
        const cmsCIExyY d65 = { 0.3127, 0.3290, 1.0 };
        const cmsCIExyYTRIPLE primaries = { { 0.64, 0.33, 1.0 }, { 0.21, 0.71, 1.0 }, { 0.15, 0.06, 1.0 } };
        // 563 / 256 is exactly 2.19921875, which a fixed-point gamma with 8 fraction bits can hold
        // without rounding.
        return saveProfile(matrixProfile(d65, primaries, 563.0 / 256.0), "Adobe RGB (1998)");
    }();
    return data;
}

std::vector<uint8_t> ColorManagement::proPhotoProfileData()
{
    const cmsCIExyY d50 = { 0.3457, 0.3585, 1.0 };
    const cmsCIExyYTRIPLE primaries
        = { { 0.7347, 0.2653, 1.0 }, { 0.1596, 0.8404, 1.0 }, { 0.0366, 0.0001, 1.0 } };
    return saveProfile(matrixProfile(d50, primaries, 1.8), "ProPhoto RGB");
}

bool ColorManagement::isOutputProfile(const std::vector<uint8_t>& icc)
{
    cmsHPROFILE p = openRGBProfile(icc);
    if (!p)
        return false;
    // Converting into a profile needs either tables for the output direction or a matrix with
    // curves, which lcms2 can invert.
    const bool ok = cmsIsIntentSupported(p, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_OUTPUT)
        || cmsIsMatrixShaper(p);
    cmsCloseProfile(p);
    return ok;
}

// The tests go from cheap to costly: empty data, the exact bytes of sRGBProfileData, then a
// description beginning with "sRGB". Data that do not parse give false here, whereas toSRGBA8
// takes them as sRGB.
bool ColorManagement::isSRGB(const std::vector<uint8_t>& icc)
{
    if (icc.empty() || icc == sRGBProfileData())
        return true;
    cmsHPROFILE p = openRGBProfile(icc);
    if (!p)
        return false;
    char text[128] = { 0 };
    cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof(text));
    cmsCloseProfile(p);
    return std::strncmp(text, "sRGB", 4) == 0;
}

// Writes to the pixels although the reference is const. Null bitmaps and those without four
// samples are left alone.
void ColorManagement::unpremultiply(const Bitmap& b)
{
    if (b.isNull() || b.samplesPerPixel() != 4)
        return;
    if (b.bitsPerSample() == 8)
        unpremultiplyRows<uint8_t>(b, 255);
    else
        unpremultiplyRows<uint16_t>(b, 65535);
}

bool ColorManagement::convertFromSRGB(const Bitmap& b, const std::vector<uint8_t>& icc)
{
    if (b.isNull())
        return false;
    // A target that counts as sRGB is a success with no pixel touched.
    if (isSRGB(icc))
        return true;
    cmsHPROFILE output = openRGBProfile(icc);
    if (!output)
        return false;
    const bool eight = b.bitsPerSample() == 8;
    const bool four = b.samplesPerPixel() == 4;
    // Input and output share this format, so each row can be converted onto itself.
    const cmsUInt32Number format = eight ? (four ? TYPE_RGBA_8 : TYPE_RGB_8) : (four ? TYPE_RGBA_16 : TYPE_RGB_16);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(
        srgb, format, output, format, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
    cmsCloseProfile(srgb);
    cmsCloseProfile(output);
    if (!transform)
        return false;
    parallelRows(b.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            cmsDoTransform(transform, b.row(y), b.row(y), cmsUInt32Number(b.width()));
    });
    cmsDeleteTransform(transform);
    return true;
}
