/*
 * Computes the background mask through the platform's VXM_FillBGMask and keeps it with the
 * parameter record it was made for, so that getBGMask can answer later calls from memory. On a
 * miss, sources() asks the engine host for pixels and sizes, calcLocked picks the pixels to use,
 * calcFullLocked fills the full mask, and resizeGreyMask derives the preview mask from it. Methods
 * whose names end in Locked expect m_lock to be held already, because the mutex is not recursive.
 * sources() has to run before the lock is taken.
 */
#include "BGMaskManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "PrecalcParams.h"
#include "VXMPlatformImpl.h"

BGMaskManager::BGMaskManager(VXMPlatformImpl* platform, PrecalcParams* precalc)
    : m_platform(platform)
    , m_precalc(precalc)
{
    std::memset(&m_params, 0, sizeof(m_params));
}

BGMaskManager::~BGMaskManager() = default;

// Returns shared storage that std::free releases, or an empty pointer when memory runs out. At
// least one byte is requested, since malloc(0) may return null and would look like a failure.
BGMaskManager::Buffer BGMaskManager::allocate(size_t bytes)
{
    auto* block = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes, 1)));
    return block ? Buffer(block, std::free) : Buffer();
}

// Compares the two mask inputs only; other fields of the record may differ without making the mask
// stale. Whether a mask exists at all is a separate question, which getBGMask and currentMask
// answer by testing m_mask first.
bool BGMaskManager::currentLocked(const VXMParams* params) const
{
    return params && params->bgm_iMaskParamA == m_params.bgm_iMaskParamA
        && params->bgm_iMaskParamB == m_params.bgm_iMaskParamB;
}

uint8_t* BGMaskManager::maskLocked(bool full) const
{
    return full ? m_mask.get() : m_scaledMask.get();
}

uint8_t* BGMaskManager::getBGMask(VXMParams* params, bool full)
{
    if (!params)
        return nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_mask && currentLocked(params))
            return maskLocked(full);
    }
    const Sources s = sources();
    std::lock_guard<std::mutex> guard(m_lock);
    // The lock was free while sources() ran, so another thread may have computed the same mask
    // meanwhile; this second test avoids doing the work twice.
    if (m_mask && currentLocked(params))
        return maskLocked(full);
    if (!calcLocked(params, s))
        return nullptr;
    return maskLocked(full);
}

std::shared_ptr<const uint8_t> BGMaskManager::currentMask(const VXMParams* params, int width, int height)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_mask || !currentLocked(params))
        return nullptr;
    // The full size is tested first, so when the preview is as large as the image the full mask is
    // the one handed out. Returning the shared pointer raises its use count, which makes
    // calcLocked leave a scaled mask alone while a reader has it.
    if (width == m_width && height == m_height)
        return m_mask;
    if (m_scaledMask && width == m_scaledWidth && height == m_scaledHeight)
        return m_scaledMask;
    return nullptr;
}

bool BGMaskManager::maskParamsAreCurrent(VXMParams* params) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return currentLocked(params);
}

BGMaskManager::Sources BGMaskManager::sources() const
{
    Sources s;
    if (!m_platform)
        return s;
    VXMImageTransfer full;
    std::memset(&full, 0, sizeof(full));
    // GetImage reports success with 0. On failure, or without data, fullPixels stays null and
    // calcLocked falls back to the private copy.
    if (m_platform->GetImage(&full, true, true) == 0 && full.data) {
        s.fullPixels = full.data;
        s.fullStride = full.stride;
        s.fullImageWidth = full.width;
        s.fullAlpha = full.hasAlpha;
        s.fullBgr = full.isBGR;
    }
    m_platform->GetImageProperties(nullptr, nullptr, nullptr, &s.fullWidth, &s.fullHeight);
    VXMImageTransfer preview;
    std::memset(&preview, 0, sizeof(preview));
    if (m_platform->GetImage(&preview, true, false) == 0 && preview.data) {
        s.previewWidth = preview.width;
        s.previewHeight = preview.height;
    }
    return s;
}

// Computes even when the stored mask already matches the record, unlike getBGMask.
bool BGMaskManager::calcBGMask(VXMParams* params)
{
    const Sources s = sources();
    std::lock_guard<std::mutex> guard(m_lock);
    return calcLocked(params, s);
}

bool BGMaskManager::calcLocked(VXMParams* params, const Sources& s)
{
    if (!params || !m_platform)
        return false;
    m_params = *params;
    m_width = s.fullWidth;
    m_height = s.fullHeight;

    uint8_t* pixels = nullptr;
    int stride = 0;
    bool alpha = false;
    bool bgr = false;
    // The held image serves only if it is as wide as the loaded image. With a loaded width of 6000
    // and a held image 1500 wide, this branch is passed over and the private copy is used, if
    // there is one.
    if (s.fullPixels && s.fullImageWidth == s.fullWidth) {
        pixels = s.fullPixels;
        stride = s.fullStride;
        alpha = s.fullAlpha;
        bgr = s.fullBgr;
        // The engine host holds the full-size original again.
        m_originalCopy.reset();
        m_originalStride = 0;
    } else if (m_originalCopy) {
        pixels = m_originalCopy.get();
        stride = m_originalStride;
        // The copy carries no format of its own, so the alpha channel is read from the row length:
        // at width 6000 a stride of 24000 counts as four bytes a pixel and one of 18000 as three.
        // The samples are taken as 8-bit in RGB order.
        alpha = stride >= 4 * s.fullWidth;
    }
    // Keeps a private copy alive while the core reads it.
    const Buffer keep = m_originalCopy;
    if (!pixels || !calcFullLocked(params, pixels, s.fullWidth, s.fullHeight, stride, false, bgr, alpha))
        return false;

    if (s.previewWidth <= 0 || s.previewHeight <= 0)
        return false;
    // A scaled mask still read elsewhere is left to its readers.
    if (!m_scaledMask || s.previewWidth != m_scaledWidth || s.previewHeight != m_scaledHeight
        || m_scaledMask.use_count() > 1) {
        m_scaledMask = allocate(size_t(s.previewWidth) * size_t(s.previewHeight));
        // The sizes drop to 0 together with a failed allocation, so they never describe a buffer
        // that is not there.
        m_scaledWidth = m_scaledMask ? s.previewWidth : 0;
        m_scaledHeight = m_scaledMask ? s.previewHeight : 0;
        if (!m_scaledMask)
            return false;
    }
    // m_width and m_height are the size calcFullLocked has just filled m_mask with, so the source
    // rows are read with the right length.
    resizeGreyMask(m_scaledMask.get(), m_mask.get(), m_scaledWidth, m_scaledHeight, m_width, m_height);
    return true;
}

bool BGMaskManager::calcBGMaskFull(VXMParams* params, uint8_t* pixels, int width, int height, int stride,
    bool sixteenBit, bool bgr, bool alpha)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return calcFullLocked(params, pixels, width, height, stride, sixteenBit, bgr, alpha);
}

bool BGMaskManager::calcFullLocked(VXMParams* params, uint8_t* pixels, int width, int height, int stride,
    bool sixteenBit, bool bgr, bool alpha)
{
    if (!params || width <= 0 || height <= 0 || !pixels || !m_platform || !m_platform->VXM_FillBGMask)
        return false;

    VXMIMAGE image;
    image.width = width;
    image.height = height;
    // Declared outside the branch because image.pixels points into it until VXM_FillBGMask has
    // returned.
    Buffer reduced;
    if (sixteenBit) {
        reduced = allocate(size_t(width) * 3 * size_t(height));
        if (!reduced)
            return false;
        const int step = alpha ? 8 : 6;
        // Offsets of red, green and blue within a pixel, counted in samples. The loop keeps the
        // second byte of each two-byte sample, the high one in little-endian order: 0x1234 is
        // stored as 34 12 and gives 0x12. For BGR input red is sample 2, so it comes from byte 5.
        // Alpha is skipped by the step of 8.
        const int order[3] = { bgr ? 2 : 0, 1, bgr ? 0 : 2 };
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = pixels + size_t(y) * size_t(stride);
            uint8_t* out = reduced.get() + size_t(y) * size_t(width) * 3;
            for (int x = 0; x < width; ++x, in += step, out += 3)
                for (int c = 0; c < 3; ++c)
                    out[c] = in[2 * order[c] + 1];
        }
        // The reduced rows are packed, without the padding the input may have: 1000 pixels take
        // 3000 bytes.
        image.stride = width * 3;
        image.format = VXM_FMT_RGB8;
        image.pixels = reduced.get();
    } else {
        image.stride = stride;
        image.format = bgr ? (alpha ? VXM_FMT_BGRA8 : VXM_FMT_BGR8) : (alpha ? VXM_FMT_RGBA8 : VXM_FMT_RGB8);
        image.pixels = pixels;
    }

    m_params = *params;
    m_width = width;
    m_height = height;
    // A mask still read elsewhere is left to its readers.
    m_mask = allocate(size_t(width) * size_t(height));
    if (!m_mask)
        return false;

    VXM_BGMASK_REQUEST request;
    // Cleared first so that fields not set below reach the core as 0.
    std::memset(&request, 0, sizeof(request));
    request.kind = 7;
    request.paramA = params->bgm_iMaskParamA;
    request.scale = 100;
    request.enable = 1;
    request.smooth = 1;
    request.paramB = params->bgm_iMaskParamB;
    request.passes = 4;
    // Without a PrecalcParams the core is called with a null profile.
    const VXM_PROFILE profile = m_precalc ? m_precalc->getVXMProfile() : nullptr;
    if (m_platform->VXM_FillBGMask(&image, m_platform->getVXM_Engine(), profile, m_mask.get(), &request) != 0) {
        // An unfilled mask must not pass for the current one.
        m_mask.reset();
        return false;
    }
    return true;
}

void BGMaskManager::resizeGreyMask(uint8_t* destination, const uint8_t* source, int destinationWidth,
    int destinationHeight, int sourceWidth, int sourceHeight)
{
    if (!destination || !source || destinationWidth <= 0 || destinationHeight <= 0 || sourceWidth <= 0
        || sourceHeight <= 0)
        return;
    if (destinationWidth == sourceWidth && destinationHeight == sourceHeight) {
        std::memcpy(destination, source, size_t(sourceWidth) * size_t(sourceHeight));
        return;
    }
    // Each output row takes the source row at floor(sourceHeight * i / destinationHeight): going
    // from 4000 rows to 1000, row 999 reads row 3996. The product is formed in 64 bits because two
    // sides of 50000 would already exceed an int. Columns are chosen the same way.
    for (int i = 0; i < destinationHeight; ++i) {
        const int sy = std::min(int(int64_t(sourceHeight) * i / destinationHeight), sourceHeight - 1);
        const uint8_t* row = source + size_t(sy) * size_t(sourceWidth);
        uint8_t* out = destination + size_t(i) * size_t(destinationWidth);
        for (int j = 0; j < destinationWidth; ++j)
            out[j] = row[std::min(int(int64_t(sourceWidth) * j / destinationWidth), sourceWidth - 1)];
    }
}

void BGMaskManager::createCopyOfOriginal(const uint8_t* pixels, int stride, int width, int height)
{
    if (!pixels || stride <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_width = width;
    m_height = height;
    // Filled through a local buffer, so a failed allocation leaves the copy held before in place.
    // Whole rows are copied, padding included, which is why the stride is stored with them.
    Buffer copy = allocate(size_t(stride) * size_t(height));
    if (!copy)
        return;
    std::memcpy(copy.get(), pixels, size_t(stride) * size_t(height));
    m_originalCopy = copy;
    m_originalStride = stride;
}

// Waits for a computation in progress, which holds the same lock. Afterwards calcLocked has pixels
// only while the engine host holds the full-size original.
void BGMaskManager::releaseCopyOfOriginal()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_originalCopy.reset();
    m_originalStride = 0;
}
