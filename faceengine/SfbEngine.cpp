/*
 * Creates retouching engines and answers the operations in their table. Image correction and
 * processing first take over the caller's edited points, then turn the face list into temporary
 * core records, call the core through its own table and free the records again. Detection,
 * analysis, automatic settings and saved states are handed straight to their own functions. Face
 * lists and temporary records go through the engine's allocator, so a list must be freed by an
 * engine that shares the allocator it came from.
 */
#include "SfbEngine.h"

#include "SfbAutoSettings.h"
#include "SfbFaceAnalysis.h"
#include "SfbFaceDetect.h"
#include "SfbImage.h"
#include "SfbSavedState.h"
#include "SfbWholeImageCorrection.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Both sides must reach this: 64 x 64 passes, 2000 x 63 is refused.
constexpr uint32_t kMinimumSide = 64;
// Limits Process only. It also keeps the byte count of the core records there small, so that
// product goes without the 32-bit check toCoreFaces makes.
constexpr int kMaxProcessFaces = 100;

const char kVersion[] = "Zevur Oved Oriroruzizozoz Urezuv macOS Dornak v.2.5.2.27";

bool largeEnough(const GT_IMAGE* image)
{
    return SfbImageUsable(image) && image->width >= kMinimumSide && image->height >= kMinimumSide;
}

void engineRelease(SfbEngine* engine)
{
    if (!engine)
        return;
    // The allocator and the ownership flag are read out first because the engine's own memory is
    // freed before they are used. The core goes first and an owned allocator last, since the
    // engine's block has to return to it.
    SfbAllocator* allocator = engine->allocator;
    const bool owns = engine->ownsAllocator != 0;
    if (engine->core)
        engine->core->ops->Release(engine->core);
    SfbFree(allocator, engine);
    if (owns)
        allocator->ops->Release(allocator);
}

void freeFaces(SfbEngine* engine, SFB_FACE* faces, int count)
{
    if (!engine || !faces)
        return;
    // Each face's two buffers go before the list that holds their pointers. A count of 0 still
    // frees the list itself.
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

SfbResult detectFaces(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE** faces, int* count)
{
    // Nothing is checked here; the arguments go on exactly as the caller gave them.
    return SfbDetectFaces(engine, image, faces, count);
}

SfbResult analyzeFaces(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count)
{
    return SfbAnalyzeFaces(engine, image, faces, count);
}

SfbResult getAutoSettings(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count,
    _SFB_ENGINE_CFG* settings)
{
    return SfbGetAutoSettings(engine, image, faces, count, settings);
}

// Point groups the caller may edit: the eye contours, the outer lips and
// the derived inner-lip points.
void copyEditedPoints(SFB_FACE& face)
{
    if (!face.points || !face.landmarks)
        return;
    // Copies an inclusive range of points, two int32 values each: copy(12, 23) moves 24 values
    // starting at index 24. Points outside the three ranges keep their fitted landmarks, whatever
    // the caller wrote into them.
    const auto copy = [&](int first, int last) {
        std::memcpy(face.landmarks + 2 * first, face.points + 2 * first, sizeof(int32_t) * 2 * (last - first + 1));
    };
    copy(12, 23);
    copy(32, 43);
    copy(62, 67);
}

// Core records of a face list (null for count 0). -3 without memory.
SfbResult toCoreFaces(SfbEngine* engine, const GT_IMAGE* image, const SFB_FACE* faces, int count, SfbCoreFace** out)
{
    *out = nullptr;
    if (count <= 0)
        return SFB_OK;
    // Multiplied in 64 bits because the allocator takes a 32-bit size; a wrapped product would
    // give a short block that the loop below overruns.
    const uint64_t bytes = uint64_t(sizeof(SfbCoreFace)) * uint64_t(count);
    if (bytes > UINT32_MAX)
        return SFB_ERR_OUT_OF_MEMORY;
    *out = static_cast<SfbCoreFace*>(SfbAlloc(engine->allocator, uint32_t(bytes)));
    if (!*out)
        return SFB_ERR_OUT_OF_MEMORY;
    for (int i = 0; i < count; ++i)
        SfbFaceToCoreFace(&faces[i], &(*out)[i], image);
    return SFB_OK;
}

SfbResult applyImageCorrection(
    SfbEngine* engine, GT_IMAGE* image, SFB_FACE* faces, int count, const int32_t* strengths)
{
    if (!engine || !largeEnough(image) || !faces || !strengths)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_APPLY_IMAGE_CORRECTION;
    // Edits must reach the landmarks before the conversion, so that the core records are built
    // from faces that already hold them. The caller's buffers stay changed afterwards.
    for (int i = 0; i < count; ++i)
        copyEditedPoints(faces[i]);
    SfbCoreFace* coreFaces = nullptr;
    SfbResult result = toCoreFaces(engine, image, faces, count, &coreFaces);
    if (result != SFB_OK)
        return result;
    // Two strengths are read, so the caller's array needs at least two entries.
    const SfbImageCorrectionParams params{ 12, strengths[0], strengths[1] };
    result = engine->core->ops->ApplyImageCorrection(engine->core, image, coreFaces, count, &params);
    SfbFree(engine->allocator, coreFaces);
    return result;
}

SfbResult process(
    SfbEngine* engine, GT_IMAGE* image, const SFB_FACE* faces, int count, const _SFB_ENGINE_CFG* settings)
{
    if (!engine || count < 0 || count > kMaxProcessFaces || !largeEnough(image) || !settings
        || (!faces && count > 0))
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_PROCESS;
    SfbCoreFace* coreFaces = nullptr;
    if (count > 0) {
        // The const list is still written through: the records keep their values, but the landmark
        // buffers they point to receive the edited points.
        for (int i = 0; i < count; ++i)
            copyEditedPoints(const_cast<SFB_FACE&>(faces[i]));
        coreFaces = static_cast<SfbCoreFace*>(SfbAlloc(engine->allocator, uint32_t(sizeof(SfbCoreFace) * count)));
        if (!coreFaces)
            return SFB_ERR_OUT_OF_MEMORY;
        for (int i = 0; i < count; ++i)
            SfbFaceToCoreFace(&faces[i], &coreFaces[i], image);
    }
    SfbCore* core = engine->core;
    const SfbCoreConfig config = SfbCoreConfigFromSettings(*settings);
    // The settings are applied on every call, before any pixel work. If they are refused the image
    // is not processed, yet the records below are freed either way.
    SfbResult result = core->ops->Configure(core, &config);
    if (result == SFB_OK)
        result = core->ops->Process(core, image, coreFaces, count, nullptr, nullptr, nullptr);
    SfbFree(engine->allocator, coreFaces);
    return result;
}

SfbResult setRotation(SfbEngine* engine, int degrees)
{
    if (!engine)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_SET_ROTATION;
    // The range holds each whole degree of a turn once, so -180 is refused while 180, the same
    // direction, is accepted.
    if (degrees < -179 || degrees > 180)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->rotation = degrees;
    return SFB_OK;
}

SfbResult estimateImageCorrection(SfbEngine* engine, const GT_IMAGE* image, const SFB_FACE* faces, int count,
    int32_t* toneScore, int32_t* colourScore)
{
    // The scores are stored unconditionally: null outputs are refused first.
    if (!engine || !largeEnough(image) || !faces || !toneScore || !colourScore)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_ESTIMATE_IMAGE_CORRECTION;
    SfbCoreFace* coreFaces = nullptr;
    SfbResult result = toCoreFaces(engine, image, faces, count, &coreFaces);
    if (result != SFB_OK)
        return result;
    // The core writes bytes, so the widened scores lie in 0 .. 255. They start at 0 and are stored
    // even when the core reports an error; a failed conversion above leaves the caller's outputs
    // untouched.
    uint8_t tone = 0, colour = 0;
    // The chroma order of a GT_YVU420_P2 image is restored before return.
    result = engine->core->ops->EstimateImageCorrection(
        engine->core, const_cast<GT_IMAGE*>(image), coreFaces, count, &tone, &colour);
    SfbFree(engine->allocator, coreFaces);
    *toneScore = tone;
    *colourScore = colour;
    return result;
}

SfbResult applyColourEffect(SfbEngine* engine, GT_IMAGE* image, int effect)
{
    if (!engine || !largeEnough(image))
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_APPLY_COLOUR_EFFECT;
    return engine->core->ops->ApplyColourEffect(engine->core, image, uint32_t(effect));
}

int getFaceAttribute(SfbEngine*, const SFB_FACE* face)
{
    if (!face || !face->landmarks || face->pointCount > uint32_t(kSfbPointSlots))
        return 0;
    // Points take two values each, so the attribute is the second value of the pair right after
    // the last point: index 137 for 68 points. A result of 0 can also mean that there was no face
    // or no landmark buffer.
    return face->landmarks[2 * face->pointCount + 1];
}

SfbResult saveState(
    SfbEngine* engine, int referenceSize, const SFB_FACE* faces, int count, void* block, uint32_t* blockSize)
{
    return SfbEngineSaveState(engine, referenceSize, faces, count, block, blockSize);
}

SfbResult loadState(
    SfbEngine* engine, const void* block, uint32_t blockSize, int referenceSize, SFB_FACE** faces, int* count)
{
    return SfbEngineLoadState(engine, block, blockSize, referenceSize, faces, count);
}

SfbResult copyFace(SfbEngine* engine, const SFB_FACE* face, SFB_FACE* faces, int count)
{
    if (!face || !faces || count == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    for (int i = 0; i < count; ++i) {
        if (faces[i].id == face->id) {
            // The entry's own buffers go back unless the face shares them.
            if (engine) {
                if (faces[i].landmarks != face->landmarks && faces[i].landmarks != face->points)
                    SfbFree(engine->allocator, faces[i].landmarks);
                if (faces[i].points != face->points && faces[i].points != face->landmarks)
                    SfbFree(engine->allocator, faces[i].points);
            }
            // A shallow copy: the entry and *face now point to the same buffers, so only one of
            // them may free these. Copying an entry onto itself frees nothing, because its
            // pointers match.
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
    // A null list or a count of 0 or below counts as empty, whatever the other one says.
    const int old = (*faces && *count > 0) ? *count : 0;
    if (old > INT_MAX - addCount)
        return SFB_ERR_INVALID_ARGUMENT;
    const uint64_t bytes = uint64_t(old + addCount) * sizeof(SFB_FACE);
    if (bytes > UINT32_MAX)
        return SFB_ERR_OUT_OF_MEMORY;
    auto* list = static_cast<SFB_FACE*>(SfbAlloc(engine->allocator, uint32_t(bytes)));
    if (!list)
        return SFB_ERR_OUT_OF_MEMORY;
    // New ids continue after the largest old one, which keeps them distinct: with ids 3 and 7
    // present, two added faces get 8 and 9. An empty list starts at 1.
    int32_t largest = 0;
    for (int i = 0; i < old; ++i)
        largest = std::max(largest, (*faces)[i].id);
    if (old > 0)
        std::memcpy(list, *faces, sizeof(SFB_FACE) * size_t(old));
    // The added records are copied with their buffer pointers, not their buffers. This happens
    // before the old list is freed, so add may point into that list.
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

// Filled by position, so the order must follow SfbEngineOps. The signatures all differ, hence two
// swapped entries fail to compile. One constant table serves every engine.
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
    // Needed on both failure paths, and only after the engine's block has been freed; an allocator
    // passed in by the caller is never released.
    const auto releaseOwned = [&] {
        if (owns)
            allocator->ops->Release(allocator);
    };

    auto* engine = static_cast<SfbEngine*>(SfbAlloc(allocator, sizeof(SfbEngine)));
    if (!engine) {
        releaseOwned();
        return SFB_ERR_OUT_OF_MEMORY;
    }
    // Zeroing gives rotation 0 and no usage bits, and has to precede the assignments below.
    std::memset(engine, 0, sizeof(*engine));
    engine->ops = &kEngineOps;
    engine->allocator = allocator;
    engine->ownsAllocator = owns ? 1 : 0;
    engine->defaultConfig = SfbDefaultCoreConfig();

    SfbCore* core = nullptr;
    const SfbResult created = SfbCoreCreate(allocator, &core);
    if (created != SFB_OK) {
        SfbFree(allocator, engine);
        releaseOwned();
        return created;
    }
    // The engine is handed out only once it has its core, so a failed creation leaves *out null.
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
    // Points to static storage; the caller must not free it.
    return kVersion;
}
