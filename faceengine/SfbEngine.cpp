#include "SfbEngine.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr uint32_t kMinimumSide = 64;
constexpr int kMaxProcessFaces = 100;
constexpr uint32_t kCoreUsedProcess = 0x20;
constexpr uint32_t kCoreUsedConfigure = 0x100;

const char kVersion[] = "Zevur Oved Oriroruzizozoz Urezuv macOS Dornak v.2.5.2.27";

bool usable(const GT_IMAGE* image)
{
    if (!image || image->format == 0 || image->width == 0 || image->height == 0)
        return false;
    for (const GT_PLANE& p : image->planes)
        if (p.plane && p.stride != 0)
            return true;
    return false;
}

bool largeEnough(const GT_IMAGE* image)
{
    return usable(image) && image->width >= kMinimumSide && image->height >= kMinimumSide;
}

SfbResult configureCore(SfbCore* core, const SfbCoreConfig* config)
{
    if (!core || !config)
        return SFB_ERR_INVALID_ARGUMENT;
    core->usage |= kCoreUsedConfigure;
    return SfbConfigureSettings(&core->settings, config);
}

void engineRelease(SfbEngine* engine)
{
    if (!engine)
        return;
    SfbAllocator* allocator = engine->allocator;
    const bool owns = engine->ownsAllocator != 0;
    SfbFree(allocator, engine->core);
    SfbFree(allocator, engine);
    if (owns)
        allocator->ops->Release(allocator);
}

void freeFaces(SfbEngine* engine, SFB_FACE* faces, int count)
{
    if (!engine || !faces)
        return;
    for (int i = 0; i < count; ++i) {
        SfbFree(engine->allocator, faces[i].landmarks);
        SfbFree(engine->allocator, faces[i].points);
        faces[i].landmarks = nullptr;
        faces[i].points = nullptr;
        faces[i].pointCount = 0;
    }
    SfbFree(engine->allocator, faces);
    engine->usage |= SFB_USED_FREE_FACES;
}

// No detector is built in: every usable image yields no face, and the out
// list and count stay as the caller set them.
SfbResult detectFaces(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE** faces, int* count)
{
    if (!engine || !largeEnough(image) || !faces || !count)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_DETECT_FACES;
    return SFB_NOTHING_TO_DO;
}

SfbResult applyImageCorrection(SfbEngine* engine, GT_IMAGE* image, SFB_FACE* faces, int, const int32_t* strengths)
{
    if (!engine || !largeEnough(image) || !faces || !strengths)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_APPLY_IMAGE_CORRECTION;
    return SFB_ERR_UNSUPPORTED;
}

// Without a landmark locator the faces keep no landmarks and no feature.
SfbResult analyzeFaces(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count)
{
    if (!engine || !largeEnough(image) || !faces || count <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_ANALYZE_FACES;
    for (int i = 0; i < count; ++i)
        faces[i].featureMask = 0;
    return SFB_OK;
}

SfbResult getAutoSettings(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count,
    _SFB_ENGINE_CFG* settings)
{
    if (!engine || !largeEnough(image) || !faces || count <= 0 || !settings)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_GET_AUTO_SETTINGS;
    std::memset(settings, 0, sizeof(_SFB_ENGINE_CFG) * size_t(count));
    return SFB_OK;
}

SfbResult process(
    SfbEngine* engine, GT_IMAGE* image, const SFB_FACE* faces, int count, const _SFB_ENGINE_CFG* settings)
{
    if (!engine || count < 0 || count > kMaxProcessFaces || !largeEnough(image) || !settings
        || (!faces && count > 0))
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_PROCESS;
    const SfbCoreConfig config = SfbCoreConfigFromSettings(*settings);
    const SfbResult configured = configureCore(engine->core, &config);
    if (configured != SFB_OK)
        return configured;
    engine->core->usage |= kCoreUsedProcess;
    return SFB_NOTHING_TO_DO;
}

SfbResult setRotation(SfbEngine* engine, int degrees)
{
    if (!engine)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_SET_ROTATION;
    if (degrees < -179 || degrees > 180)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->rotation = degrees;
    return SFB_OK;
}

SfbResult estimateImageCorrection(
    SfbEngine* engine, const GT_IMAGE* image, const SFB_FACE* faces, int, int32_t*, int32_t*)
{
    if (!engine || !largeEnough(image) || !faces)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_ESTIMATE_IMAGE_CORRECTION;
    return SFB_ERR_UNSUPPORTED;
}

SfbResult applyColourEffect(SfbEngine* engine, GT_IMAGE* image, int)
{
    if (!engine || !largeEnough(image))
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_APPLY_COLOUR_EFFECT;
    return SFB_ERR_UNSUPPORTED;
}

int getFaceAttribute(SfbEngine*, const SFB_FACE* face)
{
    if (!face || !face->landmarks || face->pointCount > uint32_t(kSfbPointSlots))
        return 0;
    return face->landmarks[2 * face->pointCount + 1];
}

SfbResult saveState(SfbEngine* engine, int, const SFB_FACE*, int, void*, uint32_t* blockSize)
{
    if (!engine || !blockSize)
        return SFB_ERR_INVALID_ARGUMENT;
    return SFB_ERR_UNSUPPORTED;
}

SfbResult loadState(SfbEngine* engine, const void*, uint32_t, int, SFB_FACE**, int*)
{
    if (!engine)
        return SFB_ERR_INVALID_ARGUMENT;
    return SFB_ERR_UNSUPPORTED;
}

SfbResult copyFace(SfbEngine*, const SFB_FACE* face, SFB_FACE* faces, int count)
{
    if (!face || !faces || count == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    for (int i = 0; i < count; ++i) {
        if (faces[i].id == face->id) {
            faces[i] = *face;
            return SFB_OK;
        }
    }
    return SFB_ERR_NOT_FOUND;
}

SfbResult addFaces(SfbEngine* engine, const SFB_FACE* add, int addCount, SFB_FACE** faces, int* count)
{
    if (!engine || !add || addCount <= 0 || !faces || !count)
        return SFB_ERR_INVALID_ARGUMENT;
    const int old = (*faces && *count > 0) ? *count : 0;
    if (old > INT_MAX - addCount)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint64_t bytes = uint64_t(old + addCount) * sizeof(SFB_FACE);
    if (bytes > UINT32_MAX)
        return SFB_ERR_OUT_OF_MEMORY;
    auto* list = static_cast<SFB_FACE*>(SfbAlloc(engine->allocator, uint32_t(bytes)));
    if (!list)
        return SFB_ERR_OUT_OF_MEMORY;
    int32_t largest = 0;
    for (int i = 0; i < old; ++i)
        largest = std::max(largest, (*faces)[i].id);
    if (old > 0)
        std::memcpy(list, *faces, sizeof(SFB_FACE) * size_t(old));
    for (int i = 0; i < addCount; ++i) {
        list[old + i] = add[i];
        list[old + i].id = largest + 1 + i;
    }
    // The old records' landmark buffers now belong to the copies.
    SfbFree(engine->allocator, *faces);
    *faces = list;
    *count = old + addCount;
    return SFB_OK;
}

const SfbEngineOps kEngineOps = {
    engineRelease,
    freeFaces,
    detectFaces,
    applyImageCorrection,
    analyzeFaces,
    getAutoSettings,
    process,
    setRotation,
    estimateImageCorrection,
    applyColourEffect,
    getFaceAttribute,
    saveState,
    loadState,
    copyFace,
    addFaces,
};

} // namespace

SfbResult SfbEngineCreate2(SfbAllocator* allocator, SfbEngine** out)
{
    if (!out)
        return SFB_ERR_INVALID_ARGUMENT;
    *out = nullptr;
    const bool owns = allocator == nullptr;
    if (owns)
        allocator = SfbDefaultAllocator();
    const auto releaseOwned = [&] {
        if (owns)
            allocator->ops->Release(allocator);
    };

    auto* engine = static_cast<SfbEngine*>(SfbAlloc(allocator, sizeof(SfbEngine)));
    if (!engine) {
        releaseOwned();
        return SFB_ERR_OUT_OF_MEMORY;
    }
    std::memset(engine, 0, sizeof(*engine));
    engine->ops = &kEngineOps;
    engine->allocator = allocator;
    engine->ownsAllocator = owns ? 1 : 0;
    engine->defaultConfig = SfbDefaultCoreConfig();

    auto* core = static_cast<SfbCore*>(SfbAlloc(allocator, sizeof(SfbCore)));
    if (!core) {
        SfbFree(allocator, engine);
        releaseOwned();
        return SFB_ERR_OUT_OF_MEMORY;
    }
    std::memset(core, 0, sizeof(*core));
    const SfbResult configured = configureCore(core, &engine->defaultConfig);
    if (configured != SFB_OK) {
        SfbFree(allocator, core);
        SfbFree(allocator, engine);
        releaseOwned();
        return configured;
    }
    core->allocator = allocator;
    engine->core = core;
    *out = engine;
    return SFB_OK;
}

SfbResult SfbEngineCreate(SfbEngine** out)
{
    if (!out)
        return SFB_ERR_INVALID_ARGUMENT;
    *out = nullptr;
    return SfbEngineCreate2(nullptr, out);
}

const char* SfbGetVersion()
{
    return kVersion;
}
