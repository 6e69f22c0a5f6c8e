#pragma once
// The background mask of the loaded image for background balancing: the
// core's grey mask (255 = background) at full resolution and scaled to the
// preview, computed once per pair of mask inputs (bgm_iMaskParamA,
// bgm_iMaskParamB) of the parameters. One manager belongs to one analysis;
// the correction pipeline also makes short-lived ones for other buffers.
//
// Every operation may be called from several threads at once. A mask
// pointer from getBGMask stays valid until the mask is computed again;
// currentMask hands out shared ownership for use across such a change.

#include <cstdint>
#include <memory>
#include <mutex>

#include "VXMParams.h"

class PrecalcParams;
class VXMPlatformImpl;

class BGMaskManager {
public:
    BGMaskManager(VXMPlatformImpl* platform, PrecalcParams* precalc);
    ~BGMaskManager();

    BGMaskManager(const BGMaskManager&) = delete;
    BGMaskManager& operator=(const BGMaskManager&) = delete;

    // The full (or preview-sized) mask for the record's mask inputs,
    // computed first when needed; null when it cannot be computed.
    uint8_t* getBGMask(VXMParams* params, bool full);
    // The mask already computed for the record's inputs whose size is
    // width x height (the full or the preview size), or null. Never computes.
    std::shared_ptr<const uint8_t> currentMask(const VXMParams* params, int width, int height);
    bool maskParamsAreCurrent(VXMParams* params) const;
    // Computes the mask of the loaded image through the engine host.
    bool calcBGMask(VXMParams* params);
    // Computes the full mask of the given pixels (width x height bytes).
    bool calcBGMaskFull(VXMParams* params, uint8_t* pixels, int width, int height, int stride, bool sixteenBit,
        bool bgr, bool alpha);
    // Nearest-neighbour scaling (a byte copy for equal sizes).
    static void resizeGreyMask(uint8_t* destination, const uint8_t* source, int destinationWidth,
        int destinationHeight, int sourceWidth, int sourceHeight);
    // Keeps a private copy of the full-size original for when the engine
    // host drops its own; the caller releases an older copy first.
    void createCopyOfOriginal(const uint8_t* pixels, int stride, int width, int height);
    void releaseCopyOfOriginal();

private:
    using Buffer = std::shared_ptr<uint8_t>;
    // What the engine host holds of the loaded image, asked without the
    // manager's lock (the engine host takes its own locks).
    struct Sources {
        uint8_t* fullPixels = nullptr;
        int fullStride = 0;
        int fullImageWidth = 0; // width of the full-size original held, 0 for none
        bool fullAlpha = false;
        bool fullBgr = false;
        int fullWidth = 0; // size of the loaded image
        int fullHeight = 0;
        int previewWidth = 0;
        int previewHeight = 0;
    };
    Sources sources() const;
    static Buffer allocate(size_t bytes);
    bool currentLocked(const VXMParams* params) const;
    uint8_t* maskLocked(bool full) const;
    bool calcLocked(VXMParams* params, const Sources& s);
    bool calcFullLocked(VXMParams* params, uint8_t* pixels, int width, int height, int stride, bool sixteenBit,
        bool bgr, bool alpha);

    VXMPlatformImpl* m_platform;
    PrecalcParams* m_precalc;
    Buffer m_mask;
    Buffer m_scaledMask;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_scaledWidth = 0;
    int32_t m_scaledHeight = 0;
    VXMParams m_params;
    Buffer m_originalCopy;
    int32_t m_originalStride = 0;
    mutable std::mutex m_lock;
};
