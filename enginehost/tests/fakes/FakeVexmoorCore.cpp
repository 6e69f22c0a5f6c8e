// A test double of the correction core: records what it is given and
// answers as the test's state says. Profiles carry the header the engine
// host reads and a few face rectangles.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "FakeLibraries.h"
#include "VexmoorCore.h"

namespace {

// Static storage starts zeroed, so by default there are no faces, no delay and no noise. Tests
// change the same instance through FakeCore_State.
FakeCoreState g_state;

// What a VXM_PROFILE handle points to here. The header is the first member, so the handle's
// address is also the header's address.
struct Profile {
    VXMProfileHeader header;
    int faceCount;
    VXM_FAE_FACE_RECT faces[4];
};

// Formats not listed count as 8 bytes, that is four 16-bit samples.
int bytesPerPixel(int format)
{
    switch (format) {
    case VXM_FMT_BGR8:
    case VXM_FMT_RGB8:
        return 3;
    case VXM_FMT_RGBA8:
    case VXM_FMT_BGRA8:
        return 4;
    case VXM_FMT_BGR16:
    case VXM_FMT_RGB16:
        return 6;
    default:
        return 8;
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) FakeCoreState* FakeCore_State()
{
    return &g_state;
}

// Each engine is a separate heap integer, giving a distinct non-null handle. liveEngines returns
// to its earlier value once every created engine is destroyed.
VXM_ENGINE VXM_CreateEngine()
{
    ++g_state.liveEngines;
    return new int(7);
}

int VXM_DestroyEngine(VXM_ENGINE engine)
{
    --g_state.liveEngines;
    delete static_cast<int*>(engine);
    return 0;
}

int VXM_SetSingleThreadedEngine(VXM_ENGINE, bool singleThreaded)
{
    g_state.singleThreaded = singleThreaded ? 1 : 0;
    return 0;
}

int VXM_SetParam(VXM_ENGINE, int, int)
{
    return 1;
}

int VXM_LoadAIEngine(VXM_ENGINE, int, const char*)
{
    return 0;
}

VXM_PROFILE VXM_Calc(const VXMIMAGE* image, int, VXM_ENGINE, uint32_t features, int iso, const char* cameraModel,
    int, int, int extra, VXM_ENGINE)
{
    // The delay comes before any recording, so calcCalls rises only after the sleep.
    if (g_state.calcDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_state.calcDelayMs));
    ++g_state.calcCalls;
    g_state.lastFeatures = features;
    g_state.lastIso = iso;
    // A null model is recorded as an empty string. The copy stops one byte short of the array, and
    // that last byte keeps its initial zero as the terminator.
    std::strncpy(g_state.lastCameraModel, cameraModel ? cameraModel : "", sizeof(g_state.lastCameraModel) - 1);
    g_state.lastWidth = image ? image->width : 0;
    g_state.lastHeight = image ? image->height : 0;
    g_state.lastFormat = image ? image->format : -1;
    g_state.lastExtra = extra;
    // A call without pixels is still counted and recorded, but it creates no profile and leaves
    // liveProfiles alone.
    if (!image || !image->pixels)
        return nullptr;
    auto* p = new Profile();
    p->header.flags = g_state.calcFlags;
    p->header.status = g_state.calcStatus;
    // Capped at the four slots of the faces array.
    p->faceCount = g_state.faceCount < 4 ? g_state.faceCount : 4;
    // Faces get predictable, distinct values: coordinates run from 100 to 210 for the first and
    // from 200 to 310 for the second. Only the first has confidence 90; the others have 40, so
    // tests can tell strong from weak detections.
    for (int i = 0; i < p->faceCount; ++i) {
        VXM_FAE_FACE_RECT& f = p->faces[i];
        for (int c = 0; c < 12; ++c)
            f.coords[c] = 100 * (i + 1) + 10 * c;
        f.analysisWidth = 1000;
        f.confidence = i == 0 ? 90 : 40;
        f.eyesConfidence = 60;
    }
    ++g_state.liveProfiles;
    return p;
}

int VXM_ReleaseProfile(VXM_PROFILE profile)
{
    --g_state.liveProfiles;
    delete static_cast<Profile*>(profile);
    return 0;
}

// Mode 4 answers with noise4 and every other mode with noise0.
int VXM_IsNoiseDetected(VXM_PROFILE, int mode)
{
    return mode == 4 ? g_state.noise4 : g_state.noise0;
}

int VXM_AbnormalTintDetected(VXM_PROFILE, int)
{
    return g_state.tint;
}

int VXM_FAEFaceCount(VXM_PROFILE profile)
{
    return static_cast<Profile*>(profile)->faceCount;
}

const VXM_FAE_FACE_RECT* VXM_EnumFAEFaceRect(VXM_PROFILE profile, const VXM_FAE_FACE_RECT* previous)
{
    auto* p = static_cast<Profile*>(profile);
    // The position comes from pointer distance, so previous must be null or a pointer returned
    // earlier for this same profile. With two faces, passing the second gives index 2 and ends the
    // enumeration with null.
    const int next = previous ? int(previous - p->faces) + 1 : 0;
    return next < p->faceCount ? &p->faces[next] : nullptr;
}

int VXM_GetCartoonDetectionDescriptors(VXM_PROFILE, float* descriptors, float* threshold, float* value,
    int* monolith, int* version)
{
    // Returning 0 leaves every output untouched.
    if (!g_state.cartoon)
        return 0;
    // The caller's array needs room for 90 floats; they run from 0.00 to 0.89.
    if (descriptors)
        for (int i = 0; i < 90; ++i)
            descriptors[i] = float(i) / 100;
    if (threshold)
        *threshold = 0.5f;
    if (value)
        *value = 0.75f;
    if (monolith)
        *monolith = 0;
    if (version)
        *version = 3;
    return 90;
}

int VXM_Apply(VXMIMAGE* image, VXM_ENGINE, VXM_PROFILE, VXMPARAM* param, int, int, int)
{
    // Only the first eight calls are logged in detail; later ones still raise applyCalls, which is
    // also the log index and so is incremented afterwards.
    if (g_state.applyCalls < 8 && param) {
        g_state.applyLog[g_state.applyCalls][0] = param->doCorrection;
        g_state.applyLog[g_state.applyCalls][1] = param->noiseRemovalOn;
        g_state.applyLog[g_state.applyCalls][2] = param->repairEnable;
    }
    ++g_state.applyCalls;
    // Only the 8-bit formats with red as the first byte are changed. The visible shift lets a test
    // see that the main correction reached the pixels.
    if (param && param->doCorrection && g_state.applyAddRed && image
        && (image->format == VXM_FMT_RGB8 || image->format == VXM_FMT_RGBA8)) {
        const int bpp = bytesPerPixel(image->format);
        for (int y = 0; y < image->height; ++y) {
            // Rows are found through the stride, so padding bytes at the end of a row stay
            // unchanged.
            uint8_t* p = image->pixels + size_t(y) * size_t(image->stride);
            for (int x = 0; x < image->width; ++x, p += bpp)
                p[0] = uint8_t(std::min(255, p[0] + g_state.applyAddRed));
        }
    }
    // The strength is written back into the caller's parameters only when automatic exposure was
    // requested.
    if (param && param->autoExposure)
        param->exposureStrength = g_state.applyExposure;
    return 0;
}

// Nearest-neighbour resampling, enough for the tests.
int VXM_Resize(const VXMIMAGE* src, VXMIMAGE* dst)
{
    ++g_state.resizeCalls;
    // Rejected input returns 1 with the destination untouched, though the call has already been
    // counted.
    if (!src || !dst || !src->pixels || !dst->pixels || src->format != dst->format || dst->width <= 0
        || dst->height <= 0)
        return 1;
    const int bpp = bytesPerPixel(src->format);
    for (int y = 0; y < dst->height; ++y) {
        // Multiplying before dividing maps each row to a valid source row: from 100 rows down to
        // 40, row 39 reads row 97.
        const uint8_t* in = src->pixels + size_t(y * src->height / dst->height) * size_t(src->stride);
        uint8_t* out = dst->pixels + size_t(y) * size_t(dst->stride);
        for (int x = 0; x < dst->width; ++x)
            std::memcpy(out + size_t(x) * bpp, in + size_t(x * src->width / dst->width) * bpp, size_t(bpp));
    }
    return 0;
}

// Makes a centred view, not a copy: dst keeps the source's stride and points into its pixels, so
// it is valid only while they are. The requested width and height matter only as a ratio and are
// not modified.
int VXM_CropToFill(const VXMIMAGE* src, VXMIMAGE* dst, int* width, int* height)
{
    *dst = *src;
    const double want = double(*width) / *height;
    // A source wider than wanted loses its sides, otherwise top and bottom. For a square, 400 x
    // 200 becomes 200 x 200 starting at column 100; for 2:1, 300 x 200 becomes 300 x 150 starting
    // at row 25.
    if (double(src->width) / src->height > want)
        dst->width = int(src->height * want);
    else
        dst->height = int(src->width / want);
    dst->pixels = src->pixels + size_t((src->height - dst->height) / 2) * size_t(src->stride)
        + size_t((src->width - dst->width) / 2) * size_t(bytesPerPixel(src->format));
    return 0;
}

// Gives fixed answers whatever the image. The proposed amount must have somewhere to go, while the
// other two outputs may be null.
int VXM_CalcAutoSharpness(const VXMIMAGE*, int, float* proposed, float* edgeDensity, float* blur, int)
{
    *proposed = 50;
    if (edgeDensity)
        *edgeDensity = 0.5f;
    if (blur)
        *blur = 0.1f;
    return 0;
}

int VXM_Sharpen(VXMIMAGE*, int amount, int threshold, float radius)
{
    g_state.lastSharpenAmount = amount;
    // Details are kept for the first four calls; lastSharpenAmount and the count follow every
    // call. No pixels change.
    if (g_state.sharpenCalls < 4) {
        g_state.sharpenAmounts[g_state.sharpenCalls] = amount;
        g_state.sharpenRadii[g_state.sharpenCalls] = radius;
        g_state.sharpenThresholds[g_state.sharpenCalls] = threshold;
    }
    ++g_state.sharpenCalls;
    return 0;
}

// The array holds red, green and blue in the order VXM_RGBFromBGProfile reads them. VXM_BGSyncCalc
// does not alter it, so the measured background is 10, 20, 30 for any image.
VXM_BGPROFILE VXM_CreateBGProfile()
{
    return new double[3] { 10, 20, 30 };
}

int VXM_ReleaseBGProfile(VXM_BGPROFILE profile)
{
    // Must stay delete[] with this type, to match the array allocation in VXM_CreateBGProfile.
    delete[] static_cast<double*>(profile);
    return 0;
}

int VXM_BGSyncCalc(const VXMIMAGE*, VXM_ENGINE, VXM_BGPROFILE, int)
{
    ++g_state.bgSyncCalcCalls;
    return 0;
}

int VXM_RGBFromBGProfile(VXM_BGPROFILE profile, double* r, double* g, double* b)
{
    const auto* v = static_cast<double*>(profile);
    *r = v[0];
    *g = v[1];
    *b = v[2];
    return 0;
}

int VXM_FillBGMask(const VXMIMAGE* image, VXM_ENGINE, VXM_PROFILE, uint8_t* mask, const VXM_BGMASK_REQUEST*)
{
    ++g_state.fillBGMaskCalls;
    g_state.lastFillBGMaskFormat = image ? image->format : -1;
    // The mask is one byte per pixel with no row padding, so its size comes from width and height,
    // not from the image stride.
    if (image && mask)
        std::memset(mask, g_state.fillBGMaskValue, size_t(image->width) * size_t(image->height));
    return 0;
}

int VXM_BGSyncApply(VXMIMAGE*, const uint8_t* mask, VXM_ENGINE, int, int exposure, int tolerance, int background,
    int foreground, int r, int g, int b, double, double, double)
{
    ++g_state.bgSyncApplyCalls;
    // Only the first byte is sampled, which is enough to recognise a mask filled uniformly by
    // VXM_FillBGMask.
    g_state.lastBGMaskFirst = mask ? mask[0] : -1;
    g_state.lastBGTarget[0] = r;
    g_state.lastBGTarget[1] = g;
    g_state.lastBGTarget[2] = b;
    g_state.lastBGShares[0] = exposure;
    g_state.lastBGShares[1] = tolerance;
    g_state.lastBGShares[2] = background;
    g_state.lastBGShares[3] = foreground;
    return 0;
}

const char* VXM_GetAutoSkintoneParameters(int type, int* lutStrength, int* exposureStrength)
{
    // Only type 1 has parameters; other types return null and leave both outputs unset. The
    // returned text is a literal, so the caller must not free it.
    if (type != 1)
        return nullptr;
    *lutStrength = 40;
    *exposureStrength = 20;
    return "64ee352e66c75c1cc76fdd4a17c54db4";
}

} // extern "C"
