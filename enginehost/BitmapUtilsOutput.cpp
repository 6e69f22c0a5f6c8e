// Correction of a full-size bitmap and the drawing of the output bitmap:
// crop, quarter turns, mirroring, scaling, colour conversion, watermark,
// resizing and sharpening through the core.
#include "BitmapUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ColorManagement.h"
#include "CoreCalls.h"
#include "HostCropSettings.h"
#include "ParametersPCStack.h"
#include "Pipeline.h"
#include "PrecalcParams.h"
#include "Resample.h"
#include "SaveSettings.h"

namespace {

// Describes b without copying, so the engine reads and writes b's own pixels through it. Fields
// not set below stay zero.
VexmoorImageTransfer describeBitmap(const Bitmap& b)
{
    VexmoorImageTransfer t;
    std::memset(&t, 0, sizeof(t));
    const int bytesPerSample = b.bitsPerSample() / 8;
    t.depth = b.bitsPerSample() >= 8 && b.bitsPerSample() <= 15 ? 0 : 1;
    t.width = b.width();
    t.height = b.height();
    t.stride = b.bytesPerRow();
    t.bytesPerPixel = b.samplesPerPixel() * bytesPerSample;
    t.data = b.data();
    // The three pointers address the first, second and third sample of the first pixel, one sample
    // apart.
    t.data2 = t.data + bytesPerSample;
    t.data3 = t.data + 2 * bytesPerSample;
    return t;
}

// The EXIF orientation code that turns by quarter turns (clockwise) and
// then mirrors.
int orientationFor(int quarterTurns, bool flipX, bool flipY)
{
    // Rows are clockwise quarter turns, columns the mirrorings applied afterwards. One turn with
    // flipX gives 5: code 6 reads stored y = h - 1 - ux, and mirroring ux turns that into y = ux,
    // which is code 5.
    static const int table[4][4] = {
        // none, flipX, flipY, both
        { 1, 2, 4, 3 },
        { 6, 5, 7, 8 },
        { 3, 4, 2, 1 },
        { 8, 7, 5, 6 },
    };
    // Masking with 3 wraps the turn count, so 4 acts as 0 and -1 as 3.
    return table[quarterTurns & 3][(flipX ? 1 : 0) + (flipY ? 2 : 0)];
}

} // namespace

int BitmapUtils::processFullScaleImage(Bitmap* b, ParametersPCStack* stack, int iso, const std::string& cameraModel,
    bool flashNotFired, PrecalcParams* precalc, VXMPlatformImpl* platform, IVXMAIEngine* aiEngineDynamic)
{
    if (!stack || !b || b->isNull())
        return -1;
    // An ISO of 0 means unknown and leaves the stack's value alone. Otherwise the first parameter
    // set is changed in the caller's stack and stays changed after the call.
    if (iso != 0 && stack->count > 0)
        stack->params[0].iIso = iso;
    std::string camera;
    // One non-ASCII byte anywhere discards the whole name, even beyond the 255 characters that are
    // kept, because the loop goes on scanning.
    for (unsigned char c : cameraModel) {
        if (c >= 0x80) {
            camera.clear();
            break;
        }
        if (camera.size() < 255)
            camera.push_back(char(c));
    }
    // A 6000 x 4000 bitmap is analysed at 1200 x 800. A smaller one is still copied, so the
    // analysis image never shares memory with the pixels being corrected.
    Bitmap low = scaledImageRep(*b, 1, 1200, b->bitsPerSample(), Bitmap::DeviceRGB);
    if (low.isNull())
        return -1;
    VexmoorImageTransfer full = describeBitmap(*b);
    VexmoorImageTransfer small = describeBitmap(low);

    // A given analysis serves 8-bit images; it is brought up to date here.
    std::unique_ptr<PrecalcParams> own;
    // For 16-bit bitmaps precalc is ignored and a local analysis is made; own keeps it alive until
    // the correction below has used it.
    PrecalcParams* analysis = b->bitsPerSample() <= 15 ? precalc : nullptr;
    if (!analysis) {
        own = std::make_unique<PrecalcParams>(platform);
        analysis = own.get();
    }
    const int result = analysis->precalculateParams(&full, &small, nullptr, iso, camera.c_str(), flashNotFired,
        nullptr, stack->doPC(), stack->doNoise(), stack->doRedEye(), stack->doFB(), false, false, false,
        stack->saveExtra, stack->facesData(), stack->faceCount, "", aiEngineDynamic);
    // The correction works through full, which points at b's pixels. With any other result b is
    // left uncorrected.
    if (result == 0)
        applyCorrectionToBufferStacked(
            full, nullptr, stack, analysis, nullptr, iso, camera.c_str(), nullptr, 0, 1, nullptr, nullptr);
    return result;
}

Bitmap BitmapUtils::createCropRotatedBitmapImageRep(
    const Bitmap& b, HostCropSettings* crop, const SaveSettings* save, const std::vector<uint8_t>& outputProfile)
{
    if (b.isNull() || b.samplesPerPixel() != 4)
        return Bitmap();
    int bits = 8;
    if (save && save->depth == 1)
        bits = 16;
    else if (save && save->depth != 0)
        bits = b.bitsPerSample();
    // Without a crop the depth of b wins over the save settings, and the resize setting has no
    // effect because the branch below needs a crop.
    if (!crop)
        bits = b.bitsPerSample();

    Bitmap out;
    const bool resize = save && save->bResize;
    if (crop && (crop->needCropRotate() || resize)) {
        const QSizeF imageSize(b.width(), b.height());
        const QSizeF turned = crop->getCropRotateSizeForImageSize(imageSize);
        QSizeF target = save ? save->getScaledSize(turned) : turned;
        const int tw = int(std::trunc(target.width()));
        const int th = int(std::trunc(target.height()));
        const int n = crop->getNumber90Rotations() & 3;
        const bool odd = n & 1;
        // The pixels to cut: the crop rectangle at its unscaled size.
        int uw = std::max(1, int(std::trunc(turned.width())));
        int uh = std::max(1, int(std::trunc(turned.height())));
        // The crop size is measured after turning, so an odd number of quarter turns swaps it back
        // for cutting: 1500 x 2000 after one turn is cut as 2000 x 1500 from the stored pixels.
        const int cw = std::min(b.width(), odd ? uh : uw);
        const int ch = std::min(b.height(), odd ? uw : uh);
        const QRectF r = crop->getCropRectInImageSize(imageSize);
        // Rounding may push the corner past the edge. With x = 1000.6, a bitmap 3000 wide and a
        // cut of 2000, 1001 is pulled back to 1000. Since cw never exceeds the width, the upper
        // bound cannot fall below 0.
        const int x0 = std::clamp(int(std::lround(r.x())), 0, b.width() - cw);
        const int y0 = std::clamp(int(std::lround(r.y())), 0, b.height() - ch);
        if (tw < 1 || th < 1)
            return Bitmap();
        // A window into b: it starts at the corner and keeps b's row stride, so nothing is copied
        // until the turn below.
        const Bitmap part = Bitmap::wrap(b.row(y0) + size_t(x0) * size_t(b.bytesPerPixel()), cw, ch,
            b.bitsPerSample(), 4, b.bytesPerRow(), b.colorSpace());
        const int orientation = orientationFor(n, crop->bFlipX(), crop->bFlipY());
        // With the longer side as limit this turns and mirrors at full size and yields separate
        // pixels.
        Bitmap oriented = scaledImageRep(part, orientation, std::max(cw, ch), b.bitsPerSample(), Bitmap::SRGB);
        if (oriented.isNull())
            return Bitmap();
        // scaledImageRep never enlarges, so the exact target size is reached by resampling
        // directly, and the sides may change independently.
        if (oriented.width() != tw || oriented.height() != th) {
            Bitmap scaled = Bitmap::createUninitialized(tw, th, oriented.bitsPerSample(), 4, Bitmap::SRGB);
            if (scaled.isNull() || !resampleArea(oriented, scaled))
                return Bitmap();
            oriented = scaled;
        }
        out = oriented.bitsPerSample() == bits ? oriented : scaledImageRep(oriented, 1, std::max(tw, th), bits, Bitmap::SRGB);
    } else {
        out = scaledImageRep(b, 1, std::max(b.width(), b.height()), bits, Bitmap::SRGB);
    }
    if (out.isNull())
        return out;
    // Colour conversion is not linear and needs straight colour, so alpha is divided out first.
    // Both steps may change out in place because it never shares pixels with b.
    ColorManagement::unpremultiply(out);
    if (!ColorManagement::convertFromSRGB(out, outputProfile))
        return Bitmap();
    return out;
}

Bitmap BitmapUtils::createCropRotatedBitmapImageRepWithCurrentSettings(const Bitmap& b, HostCropSettings* crop)
{
    // A default crop stands in for null. Passing null on would keep b's depth, whereas with a crop
    // and no save settings the result has 8 bits per sample.
    HostCropSettings whole;
    return createCropRotatedBitmapImageRep(b, crop ? crop : &whole, nullptr, std::vector<uint8_t>());
}

void BitmapUtils::applyWatermark(const VXMImageTransfer* t, Bitmap* b)
{
    if (!t || !t->hasAlpha || !t->data || t->width <= 0 || t->height <= 0 || !b || b->isNull())
        return;
    const int W = b->width(), H = b->height();
    const float stampAspect = float(t->width) / float(t->height);
    const float imageAspect = float(W) / float(H);
    // The stamp fills a third of whichever side limits it. On 3000 x 2000, a 400 x 100 stamp
    // becomes 1000 wide and 250 high; a square one gets a width of 666, a third of the height.
    const int width = stampAspect > imageAspect ? W / 3 : int(double(H) * t->width / (3.0 * t->height));
    if (width <= 0)
        return;
    VXMImageTransfer* stamp = allocScaledTransfer(t, width);
    if (!stamp)
        return;
    if (stamp->width <= W && stamp->height <= H) {
        const bool sixteen = b->bitsPerSample() == 16;
        // A row too short for four samples per pixel means three; this sets the step from pixel to
        // pixel below.
        const int spp = b->bytesPerRow() < W * (sixteen ? 8 : 4) ? 3 : 4;
        const int top = H - stamp->height, left = W - stamp->width;
        for (int y = 0; y < stamp->height; ++y) {
            const uint8_t* s = stamp->data + size_t(y) * size_t(stamp->stride);
            uint8_t* row = b->row(top + y);
            for (int x = 0; x < stamp->width; ++x, s += 4) {
                // Opacity as a whole percentage: alpha 128 gives 50, so a stamp value of 100 over
                // 200 becomes 150. Only the three colour samples are blended; the bitmap's own
                // alpha stays as it is.
                const int d = s[3] * 100 / 255;
                if (sixteen) {
                    auto* px = reinterpret_cast<uint16_t*>(row) + size_t(left + x) * spp;
                    for (int c = 0; c < 3; ++c)
                        px[c] = uint16_t(std::min(65535, (d * 256 * s[c] + (100 - d) * px[c]) / 100));
                } else {
                    uint8_t* px = row + size_t(left + x) * spp;
                    for (int c = 0; c < 3; ++c)
                        px[c] = uint8_t((d * s[c] + (100 - d) * px[c]) / 100);
                }
            }
        }
    }
    deleteTransfer(stamp);
}

void BitmapUtils::applyVXMResizeAndSharp(Bitmap* b, const SaveSettings& v, VXMPlatformImpl* platform)
{
    if (!b || b->isNull())
        return;
    // Resizing comes first so that sharpening acts on the final pixels. Other resize modes pass
    // through here unscaled.
    if (v.bResize && (v.iResizeMode == 6 || v.iResizeMode == 7)) {
        *b = createVXMResizedBitmap(*b, v.iCustomW, v.iCustomH, v.iResizeMode == 6, platform);
        if (b->isNull())
            return;
    }
    // A failed sharpening is only logged and b is kept, unlike a failed resize, which leaves b
    // null.
    if (v.bSharpen && !applyVXMSharpen(*b, v.iSharpen, v.bAutoShapren, platform))
        qWarning("Failed VXM_Sharpen");
}

Bitmap BitmapUtils::createVXMResizedBitmap(const Bitmap& b, int width, int height, bool fill, VXMPlatformImpl* platform)
{
    VXMIMAGE source;
    fillVXMIMAGE(&source, b);
    VXMIMAGE resized;
    std::memset(&resized, 0, sizeof(resized));
    if (!allocVxmResized(&source, &resized, width, height, fill, platform))
        return Bitmap();
    // Uses the size the core reports, which need not be the one asked for.
    Bitmap out = Bitmap::createUninitialized(resized.width, resized.height, b.bitsPerSample(), b.samplesPerPixel(),
        b.colorSpace());
    if (!out.isNull()) {
        // The two strides may differ in padding, so only the bytes that both rows have are copied.
        const size_t rowBytes = std::min<size_t>(size_t(resized.stride), size_t(out.bytesPerRow()));
        for (int y = 0; y < resized.height; ++y)
            std::memcpy(out.row(y), resized.pixels + size_t(y) * size_t(resized.stride), rowBytes);
    }
    // The core's buffer is released here even when out could not be made.
    std::free(resized.pixels);
    return out;
}

bool BitmapUtils::applyVXMSharpen(const Bitmap& b, int sharpen, bool autoSharp, VXMPlatformImpl* platform)
{
    VXMIMAGE image;
    // The descriptor points at b's own pixels, so what the core writes through it lands in b
    // despite the const reference.
    fillVXMIMAGE(&image, b);
    return vxmSharpen(&image, true, autoSharp, sharpen, platform, 1.0f, 0);
}
