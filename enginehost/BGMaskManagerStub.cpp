// Stand-in until background balancing lands: no mask is ever computed.
#include "BGMaskManager.h"

#include <cstring>

// Gives mask requests a fixed answer of null or false, whatever the parameters or pixels. The
// constructor only stores its two pointers and clears the record, and no call here touches the
// engine host or takes the lock.
BGMaskManager::BGMaskManager(VXMPlatformImpl* platform, PrecalcParams* precalc)
    : m_platform(platform)
    , m_precalc(precalc)
{
    std::memset(&m_params, 0, sizeof(m_params));
}

BGMaskManager::~BGMaskManager() = default;

uint8_t* BGMaskManager::getBGMask(VXMParams*, bool) { return nullptr; }
bool BGMaskManager::maskParamsAreCurrent(VXMParams*) const { return false; }
bool BGMaskManager::calcBGMask(VXMParams*) { return false; }
bool BGMaskManager::calcBGMaskFull(VXMParams*, uint8_t*, int, int, int, bool, bool, bool) { return false; }
// The destination keeps the bytes it had.
void BGMaskManager::resizeGreyMask(uint8_t*, const uint8_t*, int, int, int, int) { }
void BGMaskManager::createCopyOfOriginal(const uint8_t*, int, int, int) { }
void BGMaskManager::releaseCopyOfOriginal() { }
