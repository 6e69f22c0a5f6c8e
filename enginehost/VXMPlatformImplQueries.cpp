// Histogram, mask overlays and the face operations of the engine host
// object. None of them takes the processing lock.
#include "VXMPlatformImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Convolve.h"
#include "Masks.h"
#include "ParametersPCStack.h"
#include "PrecalcParams.h"
#include "SFB.h"
#include "SfbEngine.h"
#include "VXMPlatformMac.h"

namespace {

// The largest sum of four neighbouring bins.
int peakOf4(const double* counts)
{
    // The windows start at bins 0 to 252, so the last one covers 252 to 255. Neighbours of 10, 20,
    // 30 and 40 give 100, and an empty histogram gives 0.
    int peak = 0;
    for (int i = 0; i + 3 < 256; ++i)
        peak = std::max(peak, int(counts[i] + counts[i + 1] + counts[i + 2] + counts[i + 3]));
    return peak;
}

uint8_t scaledHeight(double value)
{
    // std::fmin yields 255 when the product is not a number.
    return uint8_t(int(std::fmin(value, 255.0)));
}

} // namespace

// Counts the pixels of the preview, not of the full-size image, into 256 bins for each of the
// first three bytes and for their luma, then turns the counts into heights of 0 to 255. With
// smooth at 0 or below, the scale comes from the peaks of four neighbouring bins; otherwise the
// bins are smoothed first and the four tables share one maximum.
int VXMPlatformImpl::GetHistogram(VXM_HISTOGRAM* out, VXMCropSettings* crop, bool original, int smooth)
{
    if (!out || !m_mac)
        return -1;
    VXMImageTransfer preview;
    if (!m_mac->GetImage(&preview, original, false))
        return -1;

    double counts[4][256];
    std::memset(counts, 0, sizeof(counts));
    int left = 0, top = 0, right = preview.width, bottom = preview.height;
    // The bounding rectangle may reach beyond the image. Right and bottom are limited here, left
    // and top by the loops, which start at 0 when they are negative.
    if (crop) {
        const VXM_RECT rect = CropSettings_GetBoundingRect(crop, preview.width, preview.height);
        left = rect.x;
        top = rect.y;
        right = std::min(preview.width, rect.x + rect.width);
        bottom = std::min(preview.height, rect.y + rect.height);
    }
    // Whatever is not 4 bytes per pixel is read as 3.
    const int pixelBytes = preview.bytesPerPixel == 4 ? 4 : 3;
    for (int y = std::max(top, 0); y < bottom && preview.data; ++y) {
        const uint8_t* px = preview.data + size_t(y) * size_t(preview.stride) + size_t(std::max(left, 0)) * pixelBytes;
        for (int x = std::max(left, 0); x < right; ++x, px += pixelBytes) {
            counts[0][px[0]] += 1;
            counts[1][px[1]] += 1;
            counts[2][px[2]] += 1;
            // The weights add up to 1 and the result is cut to a whole number: 200, 100, 50 gives
            // 60 + 59 + 5.5, so bin 124. The limit of 255 below keeps the index inside the table.
            const int luma = int(0.3 * px[0] + 0.59 * px[1] + 0.11 * px[2]);
            counts[3][std::min(luma, 255)] += 1;
        }
    }

    uint8_t* tables[4] = { out->histRed, out->histGreen, out->histBlue, out->histLuma };
    if (smooth <= 0) {
        // The colour with the lowest peak sets the scale for the three colours, which keeps their
        // heights comparable. Peaks of 4000, 8000 and 6000 give 254 / 1000, so a bin of 600 gets
        // height 152 and a bin of 2000 is cut to 255.
        const int colourPeak = std::min({ peakOf4(counts[0]), peakOf4(counts[1]), peakOf4(counts[2]) });
        const float colourScale = 254.0f / (float(colourPeak) * 0.25f);
        const float lumaScale = 254.0f / (float(peakOf4(counts[3])) * 0.25f);
        for (int t = 0; t < 4; ++t) {
            const double scale = t == 3 ? lumaScale : colourScale;
            for (int i = 0; i < 256; ++i)
                tables[t][i] = scaledHeight(counts[t][i] * scale);
        }
        return 0;
    }

    // The weights are symmetric around 0.383 and add up to 1.001, close to a plain weighted
    // average.
    static const float kKernel[7] = { 0.006f, 0.061f, 0.242f, 0.383f, 0.242f, 0.061f, 0.006f };
    float smoothed[4][256];
    // Starting at 1 keeps the division below valid for an empty histogram, whose heights then come
    // out as 0. The maximum runs over the four tables together, so the tallest bin of them gets
    // about 254.
    float maximum = 1.0f;
    for (int t = 0; t < 4; ++t) {
        float in[256];
        for (int i = 0; i < 256; ++i)
            in[i] = float(counts[t][i]);
        convolve_naive(in, smoothed[t], 256, kKernel, 7, true);
        for (float v : smoothed[t])
            maximum = std::max(maximum, v);
    }
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 256; ++i)
            tables[t][i] = scaledHeight(double(smoothed[t][i]) * 254.0 / maximum);
    return 0;
}

// Draws the masks of two different layers as half-transparent overlays in malloc blocks and enters
// them in the list of images handed out. On -1 neither output has been touched.
int VXMPlatformImpl::CreateMask(VXMImageTransfer* firstMask, VXMImageTransfer* secondMask, VXMParamsStack* stack,
    int firstLayer, int secondLayer, float imageAspect, int maskSize, int maskMode)
{
    if (!firstMask || !secondMask || !stack || !stack->masks || !stack->crop)
        return -1;
    if (firstLayer < 0 || secondLayer < 0 || firstLayer >= stack->count || secondLayer >= stack->count
        || firstLayer == secondLayer)
        return -1;
    VXMCropSettings* crop = stack->crop;
    // The aspect of the cropped picture: a crop 0.5 wide and 0.8 high in an image of aspect 1.5
    // gives 0.5 / 0.8 * 1.5 = 0.9375. When needSwapWH says so it is inverted, to about 1.067. A
    // crop height of 0 stands for the image's own aspect.
    float aspect = crop->crop_h != 0 ? crop->crop_w / crop->crop_h * imageAspect : imageAspect;
    if (needSwapWH(crop->crop_alpha) && aspect != 0)
        aspect = 1 / aspect;

    struct Overlay {
        int layer;
        VXMImageTransfer* out;
        bool redFirst; // the first output is drawn in blue, the second in red
    };
    Overlay overlays[2] = { { firstLayer, firstMask, false }, { secondLayer, secondMask, true } };
    // The masks are made in ascending layer order. Colour and destination travel with the layer in
    // Overlay, so the swap does not mix up the outputs.
    if (secondLayer < firstLayer)
        std::swap(overlays[0], overlays[1]);

    uint8_t* made[2] = { nullptr, nullptr };
    VXMImageTransfer results[2];
    for (int k = 0; k < 2; ++k) {
        // A copy, so the helpers that take it by pointer do not write into the caller's VXMMask.
        VXMMask mask = stack->masks[overlays[k].layer];
        float scale = 1;
        uint8_t* primitive = allocPrimitiveMask(&mask, aspect, &scale, maskSize);
        // allocUnitMask may change both sizes, so the pixel buffer is measured with the values it
        // leaves.
        int w = maskSize;
        int h = maskSize;
        uint8_t* unit = primitive ? allocUnitMask(&mask, primitive, aspect, scale, crop, &w, &h, maskSize, maskMode)
                                  : nullptr;
        std::free(primitive);
        uint8_t* pixels = unit ? static_cast<uint8_t*>(std::malloc(size_t(w) * size_t(h) * 4)) : nullptr;
        // A failure in any of the three allocations ends here with pixels null. In the second
        // round made[0] is the finished first overlay, in the first it is still null.
        if (!pixels) {
            std::free(unit);
            std::free(made[0]);
            return -1;
        }
        // For masks of type 2 the invert flag counts the other way round.
        const bool invert = mask.type == 2 ? !mask.invert : mask.invert;
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
            // Halving keeps the alpha at 127 or below: 255 becomes 127, and an inverted 100
            // becomes 155 / 2 = 77. The colour byte gets the same value, so the colour is
            // premultiplied.
            const uint8_t a = uint8_t((invert ? 255 - unit[i] : unit[i]) / 2);
            uint8_t* px = pixels + 4 * i;
            px[0] = overlays[k].redFirst ? a : 0;
            px[1] = 0;
            px[2] = overlays[k].redFirst ? 0 : a;
            px[3] = a;
        }
        std::free(unit);
        made[k] = pixels;
        VXMImageTransfer& r = results[k];
        std::memset(&r, 0, sizeof(r));
        r.depth = 0;
        r.width = w;
        r.height = h;
        r.stride = 4 * w;
        r.bytesPerPixel = 4;
        r.hasAlpha = true;
        r.isBGR = false;
        r.data = pixels;
        // data2 and data3 point into the same block, so data is the one pointer to free.
        r.data2 = pixels + 1;
        r.data3 = pixels + 2;
    }
    // Both overlays exist by now, so the caller gets two images or none.
    for (int k = 0; k < 2; ++k) {
        *overlays[k].out = results[k];
        addRemoveThumbnail(overlays[k].out, true);
    }
    return 0;
}

int VXMPlatformImpl::GetFaceList(VXM_FACE** faces, int* count)
{
    PrecalcParams* pre = m_mac ? m_mac->getPrecalcParams() : nullptr;
    if (!pre)
        return -1;
    // The result 1 becomes 0 for success, and 0 becomes -1.
    return int(SFB_GetFaceList(pre, faces, count)) - 1;
}

// Hands out the analysis's own array instead of a copy. The caller must not free it or use it
// beyond the next load, which deletes the analysis.
int VXMPlatformImpl::GetFaceListFD(VXM_FACE_FD** faces, int* count)
{
    PrecalcParams* pre = m_mac ? m_mac->getPrecalcParams() : nullptr;
    if (!pre || !faces || !count)
        return -1;
    *faces = pre->faeFaces;
    *count = pre->faeFaceCount;
    return 0;
}

int VXMPlatformImpl::ReplaceFace(const VXM_FACE* face)
{
    PrecalcParams* pre = m_mac ? m_mac->getPrecalcParams() : nullptr;
    if (!pre)
        return -1;
    // Cancels the waiting full-size corrections and waits for the running one, so none of them is
    // at work in that queue while the face set changes.
    m_mac->cancelAndWaitFullProcessingQueue();
    SFB_ReplaceFace(pre, face);
    VXMImageTransfer image;
    // Asks for the original at full size. In low-resolution mode GetImage answers with the
    // preview, and the faces are analysed on that.
    m_mac->GetImage(&image, true, true);
    return int(SFB_AnalyzeFaces(pre, true, &image, false)) - 1;
}

int VXMPlatformImpl::AddFaces(const VXM_FACE* faces, int count)
{
    // Without an analysis there is nothing to add the faces to.
    PrecalcParams* pre = m_mac ? m_mac->getPrecalcParams() : nullptr;
    if (!pre)
        return -1;
    m_mac->cancelAndWaitFullProcessingQueue();
    // The same order as in ReplaceFace: corrections stopped first, then the faces changed, then
    // the set analysed on the original.
    SFB_AddFaces(pre, faces, count);
    VXMImageTransfer image;
    m_mac->GetImage(&image, true, true);
    return int(SFB_AnalyzeFaces(pre, true, &image, false)) - 1;
}

// Throws away the face set with its settings and engine, then detects and analyses the faces again
// on the original image.
int VXMPlatformImpl::ResetFaces()
{
    PrecalcParams* pre = m_mac ? m_mac->getPrecalcParams() : nullptr;
    if (!pre)
        return -1;
    m_mac->cancelAndWaitFullProcessingQueue();
    SFB_DestroyFaceSet(pre);
    {
        // Settings and engine are replaced under the analysis's lock, so code that takes the same
        // lock does not meet a freed pointer. The lock ends before the detection.
        std::lock_guard<std::mutex> lock(pre->lock);
        std::free(pre->sfbAutoSettings);
        pre->sfbAutoSettings = nullptr;
        if (pre->sfbEngine)
            SfbEngineRelease(pre->sfbEngine);
        pre->sfbEngine = nullptr;
        SfbEngineCreate(&pre->sfbEngine);
    }
    VXMImageTransfer image;
    m_mac->GetImage(&image, true, true);
    // The old faces are gone by now, so a failed detection returns -1 without bringing them back.
    if (!SFB_DetectFaces(pre, &image, false))
        return -1;
    return int(SFB_AnalyzeFaces(pre, true, &image, false)) - 1;
}
