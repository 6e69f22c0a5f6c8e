#include "ColorManagement.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include <QtGlobal>

#include <lcms2.h>

#include "ParallelRows.h"

namespace {

void logLcmsError(cmsContext, cmsUInt32Number, const char* text)
{
    qWarning("lcms2: %s", text);
}

void installLcmsLog()
{
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler(logLcmsError); });
}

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

template <typename T> void unpremultiplyRow(T* px, int width, uint32_t maxValue)
{
    for (int x = 0; x < width; ++x, px += 4) {
        const uint32_t a = px[3];
        if (a == maxValue)
            continue;
        for (int c = 0; c < 3; ++c)
            px[c] = a == 0 ? 0 : T(std::min<uint32_t>(maxValue, (uint32_t(px[c]) * maxValue + a / 2) / a));
    }
}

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
    Bitmap out = inPlace && eight ? source : Bitmap::createUninitialized(source.width(), source.height(), 8, 4, Bitmap::SRGB);
    if (out.isNull())
        return out;
    out.setColorSpace(Bitmap::SRGB);

    cmsHPROFILE input = openRGBProfile(icc);
    cmsHTRANSFORM transform = nullptr;
    if (input) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Without a cache the transform may be shared by the row workers.
        transform = cmsCreateTransform(input, eight ? TYPE_RGBA_8 : TYPE_RGBA_16, srgb, TYPE_RGBA_8,
            INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
        cmsCloseProfile(srgb);
        cmsCloseProfile(input);
    }

    const bool sameBuffer = out.data() == source.data();
    if (!transform && eight && sameBuffer && alpha == Opaque)
        return out;

    const int width = source.width();
    parallelRows(source.height(), [&](int y0, int y1) {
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
            if (alpha != Opaque)
                premultiplyRow(dst, width);
        }
    });
    if (transform)
        cmsDeleteTransform(transform);
    return out;
}
