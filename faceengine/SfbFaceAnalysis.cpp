/*
 * Fills the landmark, attribute and feature fields of faces that were already detected.
 * SfbAnalyzeFaces gives each face with usable eyes two zeroed buffers, lets landmarkStep fit
 * points on a grey copy, mirrors some of them into the editable points, then runs SfbClassifyFaces
 * and the core's own analysis. The stages share the SFB_FACE array: a face whose buffers are null
 * is passed over wherever points would be written. The order matters, because the classifier
 * stores its answer behind the points and the core's run comes before the last copy of the inner
 * lips.
 */
#include "SfbFaceAnalysis.h"

#include <algorithm>
#include <cstring>

#include "SfbAutoSettings.h"
#include "SfbClassifier.h"
#include "SfbEngine.h"
#include "SfbFaceDetect.h"
#include "SfbFaceKit.h"
#include "SfbImage.h"
#include "SfbRegionAnalysis.h"
#include "SfbRegionMeasure.h"

namespace {

constexpr uint32_t kMinimumSide = 64;
constexpr uint32_t kGreyLongSide = 1280;
constexpr uint32_t kClassifyLongSide = 640;
// The locator's points: 62, or 68 with the inner lips of the kit's fit
// (points 62-67, otherwise derived by the region measurement).
constexpr int32_t kLocatedPoints = 62;
constexpr int32_t kKitPoints = 68;

// Two eyes at the same spot count as not found, and both must lie inside the image. The sign is
// tested before the cast to unsigned, or a negative coordinate would turn into a huge one. In an
// image 640 wide, x = 639 passes and x = 640 fails.
bool eyesUsable(const SFB_FACE& f, const GT_IMAGE* image)
{
    const auto inside = [image](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && uint32_t(x) < image->width && uint32_t(y) < image->height;
    };
    return (f.eye1X != f.eye2X || f.eye1Y != f.eye2Y) && inside(f.eye1X, f.eye1Y) && inside(f.eye2X, f.eye2Y);
}

// The pointers and the count are reset along with the memory, since later stages recognise a face
// without a record by its null pointers.
void freeBuffers(SfbAllocator* allocator, SFB_FACE& f)
{
    SfbFree(allocator, f.landmarks);
    SfbFree(allocator, f.points);
    f.landmarks = nullptr;
    f.points = nullptr;
    f.pointCount = 0;
}

// The ranges are inclusive point numbers with two values per point: 12 to 23 is 12 points, so 24
// values from index 24 on. Points outside the three ranges keep what the target already holds.
void copyGroups(int32_t* to, const int32_t* from)
{
    for (const auto& g : { std::pair<int, int>{ 12, 23 }, { 32, 43 }, { 62, 67 } })
        std::memcpy(to + 2 * g.first, from + 2 * g.first, sizeof(int32_t) * 2 * size_t(g.second - g.first + 1));
}

// The luma plane of image scaled to at most longSide pixels on its long
// side, into *grey (the caller frees it); nothing is left allocated on
// failure.
SfbResult greyCopy(SfbAllocator* allocator, const GT_IMAGE* image, uint32_t longSide, GT_IMAGE* grey)
{
    // Success and real errors both end here; an unsupported format alone goes on to the slower
    // way, a scaled copy in the image's own format whose first component is then extracted.
    if (const SfbResult luma = SfbImageScaledLuma(allocator, image, longSide, grey); luma != SFB_ERR_UNSUPPORTED)
        return luma;
    GT_IMAGE copy{};
    const SfbResult copied = SfbImageScaledCopy(allocator, image, longSide, &copy);
    if (copied != SFB_OK)
        return copied;
    if (copy.width == 0 || copy.height == 0) {
        SfbImageFree(allocator, &copy);
        return SFB_ERR_INVALID_ARGUMENT;
    }
    if (SfbImageAlloc(allocator, grey, copy.width, copy.height, GT_GREY8) != SFB_OK) {
        SfbImageFree(allocator, &copy);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    SfbExtractComponent(&copy, 0, nullptr, grey);
    SfbImageFree(allocator, &copy);
    return SFB_OK;
}

// A face that is too small or lies outside counts as success, so SfbAnalyzeFaces keeps the
// buffers. A missing face becomes "nothing to do", which drops the landmarks but lets the later
// stages run. Codes without a case pass through unchanged.
SfbResult mapAnswer(int32_t code)
{
    switch (code) {
    case 0:
    case LF_LANDMARKS_TOO_SMALL:
    case LF_LANDMARKS_OUTSIDE: return SFB_OK;
    case -101: return SFB_ERR_FAILED;
    case LF_LANDMARKS_NO_FACE: return SFB_NOTHING_TO_DO;
    default: return SfbResult(code);
    }
}

// The grey copy and the locator's fit of every face.
SfbResult landmarkStep(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count)
{
    if (!SfbImageUsable(image))
        return SFB_ERR_INVALID_ARGUMENT;
    // The kit's entries are null when its library is missing, so each one used below is tested
    // before anything is allocated.
    const LfKit* kit = SfbFaceKit();
    if (!kit || !kit->LocatorCreate || !kit->LocatorAddFace || !kit->LocatorRun || !kit->LocatorGetLandmarks
        || !kit->LocatorRelease)
        return SFB_ERR_FAILED;
    SfbAllocator* allocator = engine->allocator;
    GT_IMAGE grey{};
    if (const SfbResult made = greyCopy(allocator, image, kGreyLongSide, &grey); made != SFB_OK)
        return made;

    // Two 10-bit factors: t takes image pixels to the grey copy and u takes them back. For long
    // sides 4000 and 1280, t = 327 and u = 3200; x = 1000 becomes 319 in the copy and 997 on
    // return, so a round trip may be a few pixels off.
    const int32_t L = int32_t(std::max(image->width, image->height));
    const int32_t l = int32_t(std::max(grey.width, grey.height));
    const int32_t t = l * 1024 / L;
    const int32_t u = L * 1024 / l;

    LfLocatorParams params{};
    params.size = sizeof(params);
    LfLocator* locator = nullptr;
    int32_t answer = kit->LocatorCreate(allocator, &params, &locator);
    // A zero answer without a locator is a failure too, because everything below uses the pointer.
    if (answer != 0 || !locator) {
        SfbImageFree(allocator, &grey);
        return answer != 0 ? mapAnswer(answer) : SFB_ERR_FAILED;
    }
    // Every face is added, even one with unusable eyes, so that the locator's index i stays equal
    // to the index in faces when the points are fetched below.
    for (int i = 0; i < count && answer == 0; ++i) {
        const SFB_FACE& f = faces[i];
        LfLocatorFace lf{};
        lf.size = sizeof(lf);
        lf.x = SfbScaleBack(f.x, t);
        lf.y = SfbScaleBack(f.y, t);
        lf.width = SfbScaleBack(f.width, t);
        lf.height = SfbScaleBack(f.height, t);
        lf.eye1X = SfbScaleBack(f.eye1X, t);
        lf.eye1Y = SfbScaleBack(f.eye1Y, t);
        lf.eye2X = SfbScaleBack(f.eye2X, t);
        lf.eye2Y = SfbScaleBack(f.eye2Y, t);
        lf.id = f.id;
        lf.mouthX = SfbScaleBack(f.mouthX, t);
        lf.mouthY = SfbScaleBack(f.mouthY, t);
        lf.detectorValue1 = f.detectorValue1;
        answer = kit->LocatorAddFace(locator, &lf);
    }
    if (answer == 0)
        answer = kit->LocatorRun(locator, &grey);
    for (int i = 0; i < count && answer == 0; ++i) {
        SFB_FACE& f = faces[i];
        // A record already marked as fitted keeps its points when the same faces are analysed
        // again.
        if ((f.landmarks && f.landmarks[kSfbFittedSlot] == 1) || !eyesUsable(f, image))
            continue;
        const int32_t* points = nullptr;
        int32_t n = 0;
        answer = kit->LocatorGetLandmarks(locator, i, &points, &n);
        if (answer != 0)
            break;
        if (!f.landmarks)
            continue;
        // Never more than the located points and the kit's inner lips (the
        // slots behind them are derived), so a foreign count cannot write
        // past the record. Inner lips from the kit count as measured.
        const int32_t take = !points ? 0 : n == kKitPoints ? kKitPoints : std::min(std::max(n, 0), kLocatedPoints);
        for (int32_t k = 0; k < 2 * take; ++k)
            f.landmarks[k] = SfbScaleBack(points[k], u);
        // The snapping gets the full image, so it has to follow the loop that brings the points
        // back to image pixels.
        if (take == kKitPoints)
            SfbSnapInnerLips(allocator, image, f.landmarks);
        f.landmarks[kSfbFittedSlot] = 1;
    }
    // The loops leave by condition or break and never return, so the locator and the grey copy are
    // released after any answer.
    kit->LocatorRelease(locator);
    SfbImageFree(allocator, &grey);
    return mapAnswer(answer);
}

int32_t attributeOf(const SfbClassifierResult& r)
{
    if (r.class1 == 0 || r.class1 == 1)
        return 4;
    if (r.class1 == 2)
        return r.class2 == 0 ? 1 : 2;
    return 0;
}

} // namespace

// Runs one classifier over all faces on a grey copy of at most 640 pixels. Faces without landmarks
// are classified as well, but their answer is not stored.
SfbResult SfbClassifyFaces(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count)
{
    if (!engine || !SfbImageUsable(image) || count <= 0 || !faces)
        return SFB_ERR_INVALID_ARGUMENT;
    SfbAllocator* allocator = engine->allocator;
    GT_IMAGE grey{};
    if (const SfbResult made = greyCopy(allocator, image, kClassifyLongSide, &grey); made != SFB_OK)
        return made;

    // The product is formed in 64 bits because the allocator takes a 32-bit size; a larger product
    // is treated as out of memory.
    const uint64_t bytes = uint64_t(sizeof(SfbClassifierFace)) * uint64_t(count);
    auto* records = bytes <= UINT32_MAX ? static_cast<SfbClassifierFace*>(SfbAlloc(allocator, uint32_t(bytes))) : nullptr;
    if (!records) {
        SfbImageFree(allocator, &grey);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    const SfbClassifierModule* module = SfbClassifierGetModule();
    const SfbClassifierConfig config = { 12, 3, 0 };
    SfbClassifier* classifier = nullptr;
    SfbResult result = module->ops->Create(module, allocator, &config, &classifier);
    if (result != SFB_OK) {
        SfbFree(allocator, records);
        SfbImageFree(allocator, &grey);
        return result;
    }
    const int32_t L = int32_t(std::max(image->width, image->height));
    // The same 10-bit scale as in landmarkStep: for long sides 4000 and 640 it is 163.
    const int32_t t = int32_t(std::max(grey.width, grey.height)) * 1024 / L;
    for (int i = 0; i < count; ++i) {
        SFB_FACE& f = faces[i];
        SfbClassifierFace& r = records[i];
        std::memset(&r, 0, sizeof(r));
        r.size = sizeof(SfbClassifierFace);
        r.x = SfbScaleBack(f.x, t);
        r.y = SfbScaleBack(f.y, t);
        r.width = SfbScaleBack(f.width, t);
        r.height = SfbScaleBack(f.height, t);
        r.eye1X = SfbScaleBack(f.eye1X, t);
        r.eye1Y = SfbScaleBack(f.eye1Y, t);
        r.eye2X = SfbScaleBack(f.eye2X, t);
        r.eye2Y = SfbScaleBack(f.eye2Y, t);
        r.faceId = f.id;
        r.roll = f.roll;
        const SfbClassifierResult* out = nullptr;
        result = classifier->ops->Classify(classifier, &r, &grey, &out);
        // The entry behind the points, only inside the record's slots.
        if (result == SFB_OK && out && f.landmarks && f.pointCount <= uint32_t(kSfbPointSlots)) {
            // With 250 points the answer lands in values 500 and 501, just before kSfbFittedSlot
            // at 502, the last of the record's 503 values.
            f.landmarks[2 * f.pointCount] = 0;
            f.landmarks[2 * f.pointCount + 1] = attributeOf(*out);
        }
    }
    classifier->ops->Release(classifier);
    SfbFree(allocator, records);
    SfbImageFree(allocator, &grey);
    return result;
}

SfbResult SfbAnalyzeFaces(SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count)
{
    if (!engine || !image || !faces || count <= 0 || image->width < kMinimumSide || image->height < kMinimumSide
        || !engine->core)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_ANALYZE_FACES;
    SfbAllocator* allocator = engine->allocator;

    for (int i = 0; i < count; ++i) {
        SFB_FACE& f = faces[i];
        if (!eyesUsable(f, image))
            continue;
        // Buffers from an earlier call are kept with their contents; new ones start as zeros, so
        // the fitted mark is clear.
        if (!f.landmarks) {
            f.landmarks = static_cast<int32_t*>(SfbAlloc(allocator, kSfbLandmarkBytes));
            if (f.landmarks) {
                std::memset(f.landmarks, 0, kSfbLandmarkBytes);
                f.pointCount = kSfbPointSlots;
            }
        }
        if (f.landmarks && !f.points) {
            f.points = static_cast<int32_t*>(SfbAlloc(allocator, kSfbPointBytes));
            if (f.points)
                std::memset(f.points, 0, kSfbPointBytes);
        }
        if (!f.landmarks || !f.points) {
            // The buffers of this face and of those before it are released together, which leaves
            // none of them with half a record.
            for (int j = 0; j <= i; ++j)
                freeBuffers(allocator, faces[j]);
            return SFB_ERR_OUT_OF_MEMORY;
        }
    }

    const SfbResult landmarks = landmarkStep(engine, image, faces, count);
    if (landmarks == SFB_OK) {
        for (int i = 0; i < count; ++i)
            if (faces[i].landmarks && faces[i].points && faces[i].pointCount <= uint32_t(kSfbPointSlots))
                copyGroups(faces[i].points, faces[i].landmarks);
    } else {
        // Without a fit no face keeps a record, but "nothing to do" still goes on to the
        // classifier and the core, which then work from the boxes.
        for (int i = 0; i < count; ++i)
            freeBuffers(allocator, faces[i]);
        if (landmarks != SFB_NOTHING_TO_DO)
            return landmarks;
    }
    const SfbResult classified = SfbClassifyFaces(engine, image, faces, count);
    if (classified != SFB_OK && classified != SFB_NOTHING_TO_DO)
        return classified;

    SfbResult result = SFB_OK;
    auto* records = static_cast<SfbCoreFace*>(SfbAlloc(allocator, uint32_t(sizeof(SfbCoreFace) * size_t(count))));
    if (!records) {
        result = SFB_ERR_OUT_OF_MEMORY;
    } else {
        for (int i = 0; i < count; ++i)
            SfbFaceToCoreFace(&faces[i], &records[i], image);
        // The core gets its own copy of the image descriptor, so the caller's const one stays as
        // it is; the pixels are not duplicated.
        GT_IMAGE run = *image;
        const SfbResult core = SfbCoreAnalyzeFaces(engine->core, &run, records, count, nullptr);
        if (core == SFB_OK || core == SFB_NOTHING_TO_DO) {
            // Points 62 to 67 are copied a second time because the region measurement may have
            // derived them during the core's run; 12 values are six points.
            for (int i = 0; i < count; ++i)
                if (faces[i].landmarks && faces[i].points && faces[i].pointCount <= uint32_t(kSfbPointSlots))
                    std::memcpy(faces[i].points + 2 * 62, faces[i].landmarks + 2 * 62, sizeof(int32_t) * 12);
            // "Nothing to do" is reported when all three stages said so; one success among them
            // makes the call a success.
            result = landmarks == SFB_NOTHING_TO_DO && classified == SFB_NOTHING_TO_DO && core == SFB_NOTHING_TO_DO
                ? SFB_NOTHING_TO_DO
                : SFB_OK;
        } else {
            result = core;
        }
        SfbFree(allocator, records);
    }
    // This also runs after a failure of the core. The mask starts at 0 for each face, so the field
    // has a defined value even if nothing is written to it.
    for (int i = 0; i < count; ++i) {
        uint32_t mask = 0;
        SfbCoreGetFaceFeatureMask(engine->core, faces[i].id, &mask);
        faces[i].featureMask = mask;
    }
    return result;
}
