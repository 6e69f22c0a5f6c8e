// The exported C entry points: argument checks, then the core's own code.
// No exception leaves this file.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <opencv2/imgproc.hpp>

#include "Analysis.h"
#include "Background.h"
#include "ColourCast.h"
#include "Correction.h"
#include "Engine.h"
#include "FaceCascade.h"
#include "Filters.h"
#include "PixelFormat.h"
#include "Profile.h"
#include "ThreadPool.h"
#include "VexmoorCore.h"

namespace vxm {

// The single-thread flag wins over the cap. A positive cap is limited to the hardware count and 0
// means no cap, so with 8 hardware threads a cap of 16 gives 8, 4 gives 4 and 0 gives 8.
int Engine::threads() const
{
    if (singleThreaded.load())
        return 1;
    // Loaded once, so the test and the minimum below use the same value even if VXM_SetParam
    // changes it in between.
    const int m = maxThreads.load();
    return m > 0 ? std::min(m, hardwareThreads()) : hardwareThreads();
}

// The magic number is read through the pointer, so the handle must be null or point to readable
// memory; a different magic yields null.
Engine* engineFromHandle(void* handle)
{
    Engine* e = static_cast<Engine*>(handle);
    return (e && e->magic == Engine::kMagic) ? e : nullptr;
}

// A null or unrecognised engine is no error here: the work then runs on all hardware threads,
// which lets callers pass no engine at all.
int threadsFor(void* handle)
{
    const Engine* e = engineFromHandle(handle);
    return e ? e->threads() : hardwareThreads();
}

// VXM_Calc hands out the address of the profile's header, and this cast turns it back into a
// Profile. That holds only while the header sits at the very start of Profile.
Profile* profileFromHandle(void* handle)
{
    Profile* p = static_cast<Profile*>(handle);
    return (p && p->magic == Profile::kMagic) ? p : nullptr;
}

namespace {

constexpr int kBadArgument = 1;
constexpr int kFailed = 2;

// Describes the caller's pixels to OpenCV, e.g. CV_8UC(3) for three 8-bit channels. Channel order
// is not expressed, which is fine for copying and scaling because they treat the channels alike.
int cvType(const Format& f) { return f.is16 ? CV_16UC(f.channels) : CV_8UC(f.channels); }

} // namespace

} // namespace vxm

using namespace vxm;

extern "C" {

VXM_ENGINE VXM_CreateEngine()
{
    // The face cascades load while the caller decodes its first picture.
    facecascade::preload();
    // The nothrow form turns a failed allocation into a null handle instead of an exception
    // crossing the C boundary.
    return new (std::nothrow) Engine;
}

int VXM_DestroyEngine(VXM_ENGINE engine)
{
    Engine* e = engineFromHandle(engine);
    if (!e)
        return kBadArgument;
    e->magic = 0;
    delete e;
    return 0;
}

int VXM_SetSingleThreadedEngine(VXM_ENGINE engine, bool singleThreaded)
{
    Engine* e = engineFromHandle(engine);
    if (!e)
        return kBadArgument;
    // Seen by the next call that asks for a thread count; work that has already been given its
    // count keeps it.
    e->singleThreaded = singleThreaded;
    return 0;
}

int VXM_SetParam(VXM_ENGINE engine, int id, int value)
{
    Engine* e = engineFromHandle(engine);
    if (!e)
        return kBadArgument;
    switch (id) {
    case kParamThreads:
        // Zero is accepted and removes the cap; a negative value is refused and the old setting
        // stays.
        if (value < 0)
            return kBadArgument;
        e->maxThreads = value;
        return 0;
    case kParamFaceDetection:
        e->faceDetection = value != 0;
        return 0;
    default:
        return kBadArgument;
    }
}

int VXM_LoadAIEngine(VXM_ENGINE engine, int kind, const char* folder)
{
    // The kind is only checked for its sign and has no further effect.
    if (!folder || kind < 0)
        return kBadArgument;
    try {
        // The core ships no models of its own; the folder may hold face cascades.
        facecascade::addSearchFolder(std::string(folder) + "/haarcascades");
        // The engine is optional: the cascade folder above is registered without it, and the call
        // still returns 0 when the handle is null or not an engine.
        if (Engine* e = engineFromHandle(engine))
            e->modelFolder = folder;
    } catch (...) {
        return kFailed;
    }
    return 0;
}

// Null means an invalid image or an exception. A failed measurement instead comes back as a
// profile whose header carries the error flag, so callers must check both. A returned profile is
// freed with VXM_ReleaseProfile.
VXM_PROFILE VXM_Calc(const VXMIMAGE* image, int, VXM_ENGINE engine, uint32_t features, int iso, const char*, int, int,
    int, VXM_ENGINE)
{
    Format fmt;
    if (!validImage(image, &fmt))
        return nullptr;
    try {
        Profile* p = analyse(*image, fmt, features, iso, engineFromHandle(engine));
        return p ? &p->header : nullptr;
    } catch (...) {
        return nullptr;
    }
}

int VXM_ReleaseProfile(VXM_PROFILE profile)
{
    Profile* p = profileFromHandle(profile);
    if (!p)
        return kBadArgument;
    p->magic = 0;
    delete p;
    return 0;
}

int VXM_IsNoiseDetected(VXM_PROFILE profile, int mode)
{
    const Profile* p = profileFromHandle(profile);
    if (!p || !p->noiseMeasured)
        return 0;
    const bool strongest = mode >= 3;
    const float lumaLimit = strongest ? 1.4f : 2.2f;
    const float chromaLimit = strongest ? 2.0f : 3.0f;
    return (p->noiseSigma >= lumaLimit || p->noiseChroma >= chromaLimit) ? 1 : 0;
}

// Compares the cast, weighted by its confidence and by the share a method would remove, with that
// method's tolerance. Magnitude 0.1 and confidence 0.5 give 0.05: mode 3 takes it whole and
// exceeds 0.03, while mode 0 with a share of 0.6 gets 0.03 and stays below 0.04.
int VXM_AbnormalTintDetected(VXM_PROFILE profile, int mode)
{
    const Profile* p = profileFromHandle(profile);
    if (!p || (p->header.flags & VXM_PROFILE_ERROR))
        return 0;
    static const float tolerance[4] = {0.04f, 0.07f, 0.12f, 0.03f};
    // Clamped because it indexes the table: mode 7 acts as 3 and mode -1 as 0.
    const int m = std::clamp(mode, 0, 3);
    // The part of the measured cast the method would remove.
    const float share = m == 3 ? 1.0f : castShare(p->castMagnitude, p->castUncertainty, castPrior(m)) * p->castUsable;
    return p->castMagnitude * p->castConfidence * share > tolerance[m] ? 1 : 0;
}

// Zero stands both for no faces and for a handle that is not a profile.
int VXM_FAEFaceCount(VXM_PROFILE profile)
{
    const Profile* p = profileFromHandle(profile);
    return p ? int(p->faceRects.size()) : 0;
}

// Start with null, then pass back the last pointer until null returns; with two faces that takes
// three calls. The pointers lead into the profile's own array, so they end with the profile and
// must not be freed.
const VXM_FAE_FACE_RECT* VXM_EnumFAEFaceRect(VXM_PROFILE profile, const VXM_FAE_FACE_RECT* previous)
{
    const Profile* p = profileFromHandle(profile);
    if (!p || p->faceRects.empty())
        return nullptr;
    const VXM_FAE_FACE_RECT* first = p->faceRects.data();
    if (!previous)
        return first;
    if (previous < first || previous >= first + p->faceRects.size())
        return nullptr;
    const VXM_FAE_FACE_RECT* next = previous + 1;
    return next < first + p->faceRects.size() ? next : nullptr;
}

// Each output may be null and is then skipped. The descriptors buffer must hold the whole cartoon
// array, since its size is not passed. On a result of 0 the outputs are left untouched.
int VXM_GetCartoonDetectionDescriptors(VXM_PROFILE profile, float* descriptors, float* threshold, float* value,
    int* monolith, int* version)
{
    const Profile* p = profileFromHandle(profile);
    if (!p || (p->header.flags & VXM_PROFILE_ERROR))
        return 0;
    if (descriptors)
        std::memcpy(descriptors, p->cartoon, sizeof(p->cartoon));
    if (threshold)
        *threshold = p->cartoonThreshold;
    if (value)
        *value = p->cartoonValue;
    if (monolith)
        *monolith = p->monolith;
    if (version)
        *version = 1;
    return 90;
}

int VXM_Apply(VXMIMAGE* image, VXM_ENGINE engine, VXM_PROFILE profile, VXMPARAM* param, int, int, int)
{
    Format fmt;
    if (!validImage(image, &fmt) || !param)
        return kBadArgument;
    const Profile* p = profileFromHandle(profile);
    if (!p)
        return kBadArgument;
    // A code of its own, so the caller can tell a profile that recorded an error from a bad
    // argument (1) or an exception (2).
    if (p->header.flags & VXM_PROFILE_ERROR)
        return 3;
    try {
        return applyCorrection(*image, fmt, *p, param, threadsFor(engine));
    } catch (...) {
        return kFailed;
    }
}

int VXM_Resize(const VXMIMAGE* src, VXMIMAGE* dst)
{
    Format sf, df;
    // The formats must match because scaling converts neither depth nor channel layout.
    if (!validImage(src, &sf) || !validImage(dst, &df) || src->format != dst->format)
        return kBadArgument;
    try {
        // Both matrices wrap the callers' buffers without copying; passing the stride makes OpenCV
        // step over row padding.
        cv::Mat s(src->height, src->width, cvType(sf), src->pixels, size_t(src->stride));
        cv::Mat d(dst->height, dst->width, cvType(df), dst->pixels, size_t(dst->stride));
        // Area averaging is used only if neither side grows. 4000x3000 to 2000x1500 averages,
        // whereas 4000x3000 to 5000x1500 takes Lanczos because the width grows.
        const bool down = dst->width <= src->width && dst->height <= src->height;
        if (dst->width == src->width && dst->height == src->height) {
            s.copyTo(d);
        } else {
            cv::Mat out;
            cv::resize(s, out, d.size(), 0, 0, down ? cv::INTER_AREA : cv::INTER_LANCZOS4);
            // The size and type of d already match, so copyTo keeps its buffer and the result
            // lands in the caller's memory.
            out.copyTo(d);
        }
    } catch (...) {
        return kFailed;
    }
    return 0;
}

// Copies no pixels: dst becomes a window into src's buffer with the same stride, so it must not
// outlive that buffer, and writing to it changes src. Only the ratio of width to height counts. A
// 6000x4000 picture with a 1:1 request gives 4000x4000 starting at x 1000, y 0.
int VXM_CropToFill(const VXMIMAGE* src, VXMIMAGE* dst, int* width, int* height)
{
    Format f;
    if (!validImage(src, &f) || !dst || !width || !height || *width <= 0 || *height <= 0)
        return kBadArgument;
    const double aspect = double(*width) / double(*height);
    int cw = src->width, ch = src->height;
    // The side that is too long for the ratio is cut. The lower clamp matters for extreme ratios:
    // a 100x100 picture at 1000:1 rounds to a height of 0 and is raised to 1.
    if (double(src->width) / src->height > aspect)
        cw = std::clamp(int(std::lround(src->height * aspect)), 1, src->width);
    else
        ch = std::clamp(int(std::lround(src->width / aspect)), 1, src->height);
    const int x0 = (src->width - cw) / 2, y0 = (src->height - ch) / 2;
    dst->width = cw;
    dst->height = ch;
    dst->stride = src->stride;
    dst->format = src->format;
    dst->pixels = src->pixels + size_t(y0) * src->stride + size_t(x0) * f.bytesPerPixel();
    return 0;
}

int VXM_CalcAutoSharpness(const VXMIMAGE* image, int, float* proposed, float* edgeDensity, float* blur, int)
{
    Format f;
    if (!validImage(image, &f) || !proposed)
        return kBadArgument;
    try {
        float edges = 0;
        const float sharp = sharpnessOf(*image, f, &edges);
        // Blur falls linearly from 1 at sharpness 0 to 0 at 0.08 and beyond. Sharpness 0.04 gives
        // blur 0.5 and a proposal of 75; the ends are 125 and 25.
        const float b = std::clamp(1.0f - sharp / 0.08f, 0.0f, 1.0f);
        *proposed = std::clamp(25.0f + 100.0f * b, 0.0f, 150.0f);
        if (edgeDensity)
            *edgeDensity = edges;
        if (blur)
            *blur = b;
    } catch (...) {
        return kFailed;
    }
    return 0;
}

int VXM_Sharpen(VXMIMAGE* image, int amount, int threshold, float radius)
{
    Format f;
    // Written as a negated comparison so that a NaN radius is refused too; isfinite then stops
    // infinity.
    if (!validImage(image, &f) || amount < 0 || threshold < 0 || !(radius > 0.0f) || !std::isfinite(radius))
        return kBadArgument;
    if (amount == 0)
        return 0;
    try {
        // There is no engine handle here, so an engine's thread cap and single-thread setting do
        // not apply.
        unsharpMask(*image, f, float(std::min(amount, 1000)), float(threshold), radius, hardwareThreads());
    } catch (...) {
        return kFailed;
    }
    return 0;
}

VXM_BGPROFILE VXM_CreateBGProfile()
{
    return new (std::nothrow) BGProfile;
}

int VXM_ReleaseBGProfile(VXM_BGPROFILE profile)
{
    BGProfile* p = bgProfileFromHandle(profile);
    if (!p)
        return kBadArgument;
    p->magic = 0;
    delete p;
    return 0;
}

int VXM_BGSyncCalc(const VXMIMAGE* image, VXM_ENGINE, VXM_BGPROFILE profile, int)
{
    Format f;
    BGProfile* p = bgProfileFromHandle(profile);
    if (!validImage(image, &f) || !p)
        return kBadArgument;
    try {
        p->measured = measureBackground(*image, f, p->rgb);
    } catch (...) {
        // A failed measurement also withdraws an earlier result, so VXM_RGBFromBGProfile refuses
        // the profile until a later one succeeds. An invalid image returns before this and leaves
        // the old result in place.
        p->measured = false;
    }
    return p->measured ? 0 : kFailed;
}

int VXM_RGBFromBGProfile(VXM_BGPROFILE profile, double* r, double* g, double* b)
{
    const BGProfile* p = bgProfileFromHandle(profile);
    if (!p || !r || !g || !b || !p->measured)
        return kBadArgument;
    *r = p->rgb[0];
    *g = p->rgb[1];
    *b = p->rgb[2];
    return 0;
}

// The mask needs width times height bytes, one per pixel, with no padding between rows. A
// tolerance of zero or less is replaced by 32.
int VXM_FillBGMask(const VXMIMAGE* image, VXM_ENGINE engine, VXM_PROFILE, uint8_t* mask,
    const VXM_BGMASK_REQUEST* request)
{
    Format f;
    if (!validImage(image, &f) || !mask || !request)
        return kBadArgument;
    try {
        const bool ok = backgroundMask(*image, f, request->paramA > 0 ? request->paramA : 32, request->paramB,
            request->passes, request->smooth != 0, mask, threadsFor(engine));
        return ok ? 0 : kFailed;
    } catch (...) {
        return kFailed;
    }
}

int VXM_BGSyncApply(VXMIMAGE* image, const uint8_t* mask, VXM_ENGINE engine, int, int exposure, int tolerance,
    int background, int foreground, int targetR, int targetG, int targetB, double r, double g, double b)
{
    Format f;
    // Checked here because std::clamp passes NaN through, and it would then reach the channel
    // gains. The mask is not checked: null makes backgroundApply judge pixels by their colour.
    if (!validImage(image, &f) || !std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b))
        return kBadArgument;
    const int target[3] = {targetR, targetG, targetB};
    const double measured[3] = {r, g, b};
    try {
        backgroundApply(*image, f, mask, exposure, tolerance, background, foreground, target, measured, threadsFor(engine));
    } catch (...) {
        return kFailed;
    }
    return 0;
}

const char* VXM_GetAutoSkintoneParameters(int type, int* lutStrength, int* exposureStrength)
{
    struct Entry {
        const char* look;
        int lut;
        int exposure;
    };
    // Looks "skintone/typeNN.cube" of the built-in look folder, identified by
    // the MD5 of that relative path. Types run from the palest (0) to the
    // darkest (11): pale skin gets a gentler look and less brightening, dark
    // skin a stronger look and more lift in the exposure.
    static const Entry entries[12] = {
        {"b779bbf3caac1a5028b4e65376520bb8", 30, -10},
        {"5f07dfe0e941a67ac850a6d887c00cfd", 32, -8},
        {"0461bcb38b2af46a28910252667da624", 35, -6},
        {"9e6f96662fa02f38d4e057ea647601f9", 38, -4},
        {"e00da9a6c88a2c8d1897f5fd0a582eaa", 40, -2},
        {"de60b4356431d6c46941e301ef63d47f", 42, 0},
        {"42e0b2a7f46d3672ecea7b54f753a108", 45, 2},
        {"b92899c58d43bd515a9a978b08f9bfc3", 48, 5},
        {"dae5987f840599389c78382e07805e0f", 50, 8},
        {"5487c8ee7d2da8db5dabe08cfc3beaac", 52, 10},
        {"5095a0def740bd51fb5b93c41f00fec9", 55, 12},
        {"4bf28ee7a4495b18fd72589f19f17f6f", 58, 15},
    };
    // Types outside the table return null and leave both strengths unwritten. Otherwise the text
    // is static and must not be freed; type 5, for example, yields strengths 42 and 0.
    if (type < 0 || type > 11)
        return nullptr;
    if (lutStrength)
        *lutStrength = entries[type].lut;
    if (exposureStrength)
        *exposureStrength = entries[type].exposure;
    return entries[type].look;
}

} // extern "C"
