#pragma once
// The background mask of the loaded image for background balancing: the
// core's grey mask (255 = background) at full resolution and scaled to the
// preview, computed once per pair of mask inputs (bgm_iMaskParamA,
// bgm_iMaskParamB) of the parameters. One manager belongs to one analysis.

#include <cstdint>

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
    bool maskParamsAreCurrent(VXMParams* params) const;
    bool calcBGMask(VXMParams* params);
    bool calcBGMaskFull(VXMParams* params, uint8_t* pixels, int width, int height, int stride, bool sixteenBit,
        bool bgr, bool alpha);
    static void resizeGreyMask(uint8_t* destination, const uint8_t* source, int destinationWidth,
        int destinationHeight, int sourceWidth, int sourceHeight);
    // Keeps a private copy of the full-size original for when the engine
    // host drops its own.
    void createCopyOfOriginal(const uint8_t* pixels, int stride, int width, int height);
    void releaseCopyOfOriginal();

private:
    VXMPlatformImpl* m_platform;
    PrecalcParams* m_precalc;
    uint8_t* m_mask = nullptr;
    uint8_t* m_scaledMask = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_scaledWidth = 0;
    int32_t m_scaledHeight = 0;
    VXMParams m_params;
    uint8_t* m_originalCopy = nullptr;
    int32_t m_originalStride = 0;
};
