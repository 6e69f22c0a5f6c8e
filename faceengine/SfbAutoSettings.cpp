/*
 * Gives every face the same fixed retouching configuration and converts it to the caller's
 * settings layout. The engine-level call checks its arguments, refreshes the faces' landmark
 * buffers, has faces without points analysed and turns all of them into core faces in scratch
 * memory. The core-level call then writes the configurations and checks the face boxes against the
 * image; its result decides whether the caller's settings are written at all. A separate lookup
 * returns the feature mask that an earlier analysis stored for a face id.
 */
#include "SfbAutoSettings.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "SfbEngine.h"
#include "SfbFaceAnalysis.h"
#include "SfbImage.h"

namespace {

// Smallest width and height SfbGetAutoSettings accepts; a side of exactly 64 passes.
constexpr uint32_t kMinimumSide = 64;

// Copies three groups of points, two int32_t values per point, and leaves all other entries of the
// target alone. Both buffers must reach point 67, that is 136 values, and must not overlap because
// memcpy is used.
void copyGroups(int32_t* to, const int32_t* from)
{
    // The bounds are inclusive, hence the + 1: group 12 to 23 is 12 points, so 24 values are
    // copied starting at index 24.
    for (const auto& g : { std::pair<int, int>{ 12, 23 }, { 32, 43 }, { 62, 67 } })
        std::memcpy(to + 2 * g.first, from + 2 * g.first, sizeof(int32_t) * 2 * size_t(g.second - g.first + 1));
}

} // namespace

SfbCoreConfig SfbAutoCoreConfig()
{
    SfbCoreConfig c;
    // Everything not set below stays 0 through this, for example the strengths of catchlight,
    // mascara, eyeshadow and lipstick, even where a colour or mode is filled in.
    std::memset(&c, 0, sizeof(c));
    c.size = sizeof(SfbCoreConfig);
    c.runFlags = 3;
    c.smoothingLevel = 3;
    // The sub-record sizes are written as literals, so they have to be adjusted by hand if a
    // record's layout changes.
    c.smoothing.size = 16;
    c.smoothing.strength = 105;
    c.smoothing.type = 1;
    c.smoothing.mode = 1;
    c.skinToning.size = 20;
    c.skinToning.strength = 30;
    c.skinToning.type = 1;
    c.skinToning.mode = 1;
    c.skinToning.red = 254;
    c.skinToning.green = 140;
    c.skinToning.blue = 107;
    c.teeth = { 8, 50, {} };
    c.eyeEnhance = { 8, 71, {} };
    c.eyeEnlarge = { 8, 0, {} };
    c.deflash = { 8, 0, {} };
    c.faceSlim = { 8, 35, {} };
    c.catchlight.size = 12;
    c.catchlight.mode = 1;
    c.blush = { 8, 0, 254, 140, 107 };
    c.mascara.size = 8;
    c.eyeshadow.size = 16;
    for (auto& colour : c.eyeshadow.colours) {
        colour[0] = 254;
        colour[1] = 107;
        colour[2] = 140;
    }
    c.lipstick.size = 12;
    c.lipstick.red = 254;
    c.lipstick.green = 107;
    c.lipstick.blue = 140;
    c.eyeliner.size = 8;
    c.lipliner.size = 12;
    c.lipliner.red = 254;
    c.lipliner.green = 140;
    c.lipliner.blue = 107;
    c.lipSharpen.size = 8;
    c.eyeCircles = { 8, 130, {} };
    c.blemish = { 8, 146, {} };
    return c;
}

// Copies field by field. The sizes, runFlags and smoothingLevel are not carried over, and settings
// fields without an assignment here stay 0 through the memset.
_SFB_ENGINE_CFG SfbSettingsFromCoreConfig(const SfbCoreConfig& c)
{
    _SFB_ENGINE_CFG s;
    std::memset(&s, 0, sizeof(s));
    s.smoothStrength = c.smoothing.strength;
    s.smoothType = c.smoothing.type;
    s.smoothMode = c.smoothing.mode;
    s.skinToningStrength = c.skinToning.strength;
    s.skinToningType = c.skinToning.type;
    s.skinToningMode = c.skinToning.mode;
    s.skinToningColour[0] = c.skinToning.red;
    s.skinToningColour[1] = c.skinToning.green;
    s.skinToningColour[2] = c.skinToning.blue;
    s.teethWhitenStrength = c.teeth.strength;
    s.eyeEnhanceStrength = c.eyeEnhance.strength;
    s.eyeEnlargeStrength = c.eyeEnlarge.strength;
    s.deflashStrength = c.deflash.strength;
    s.faceSlimStrength = c.faceSlim.strength;
    s.catchlightStrength = c.catchlight.strength;
    s.catchlightMode = c.catchlight.mode;
    s.blushStrength = c.blush.strength;
    s.blushColour[0] = c.blush.red;
    s.blushColour[1] = c.blush.green;
    s.blushColour[2] = c.blush.blue;
    s.mascaraStrength = c.mascara.strength;
    s.mascaraStyle1 = c.mascara.style1;
    s.mascaraStyle2 = c.mascara.style2;
    s.eyeshadowStrength = c.eyeshadow.strength;
    s.eyeshadowStyle = c.eyeshadow.style;
    // The byte count is the destination's, so both colour arrays must keep the same layout.
    std::memcpy(s.eyeshadowColours, c.eyeshadow.colours, sizeof(s.eyeshadowColours));
    s.lipstickStrength = c.lipstick.strength;
    s.lipstickColour[0] = c.lipstick.red;
    s.lipstickColour[1] = c.lipstick.green;
    s.lipstickColour[2] = c.lipstick.blue;
    s.eyelinerStrength = c.eyeliner.strength;
    s.eyelinerStyle = c.eyeliner.style;
    s.liplinerStrength = c.lipliner.strength;
    s.liplinerColour[0] = c.lipliner.red;
    s.liplinerColour[1] = c.lipliner.green;
    s.liplinerColour[2] = c.lipliner.blue;
    s.lipSharpenStrength = c.lipSharpen.strength;
    s.lipSharpenType = c.lipSharpen.type;
    s.eyeCircleStrength = c.eyeCircles.strength;
    s.blemishStrength = c.blemish.strength;
    return s;
}

SfbResult SfbCoreGetAutoSettings(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* faces, int count,
    SfbCoreConfig* configs)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    // Recorded before the remaining checks, so a call that fails on faces, count or configs still
    // counts as a use.
    core->usage |= SFB_CORE_USED_GET_AUTO_SETTINGS;
    if (!faces || count <= 0 || !configs)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbCoreConfig automatic = SfbAutoCoreConfig();
    SfbResult result = SFB_OK;
    for (int i = 0; i < count; ++i) {
        // Written before the box is looked at, so the configuration is filled in even for a face
        // whose check fails.
        configs[i] = automatic;
        const SfbBox& b = faces[i].faceBox;
        // The sums are taken in 64 bits so that a large position plus size cannot wrap. A box may
        // touch the edge: x 36 with width 64 passes in an image 100 wide. The image's fields are
        // read only after SfbImageUsable has accepted it.
        const bool inside = SfbImageUsable(image) && b.x >= 0 && b.y >= 0 && b.width >= 1 && b.height >= 1
            && int64_t(b.x) + b.width <= int64_t(image->width) && int64_t(b.y) + b.height <= int64_t(image->height);
        result = inside ? SFB_OK : SFB_ERR_INVALID_ARGUMENT;
    }
    return result;
}

SfbResult SfbCoreGetFaceFeatureMask(SfbCore* core, int32_t id, uint32_t* mask)
{
    // Cleared ahead of the checks, so the caller reads 0 after a null core or an unknown id.
    if (mask)
        *mask = 0;
    if (!core || !mask)
        return SFB_ERR_INVALID_ARGUMENT;
    core->usage |= SFB_CORE_USED_GET_FACE_FEATURE_MASK;
    if (!core->faceAnalyses) {
        *mask = core->settings.features;
        return SFB_ERR_INVALID_ARGUMENT;
    }
    // The first record with a matching id wins; a negative id is compared by its unsigned value.
    for (int i = 0; i < core->faceAnalysisCount; ++i)
        if (core->faceAnalyses[i].faceId == uint32_t(id)) {
            *mask = core->faceAnalyses[i].featureMask;
            return SFB_OK;
        }
    return SFB_ERR_INVALID_ARGUMENT;
}

SfbResult SfbGetAutoSettings(
    SfbEngine* engine, const GT_IMAGE* image, SFB_FACE* faces, int count, _SFB_ENGINE_CFG* settings)
{
    if (!engine || !image || !faces || !settings || image->width < kMinimumSide || image->height < kMinimumSide)
        return SFB_ERR_INVALID_ARGUMENT;
    engine->usage |= SFB_USED_GET_AUTO_SETTINGS;
    // An empty list succeeds and leaves settings untouched.
    if (count <= 0)
        return SFB_OK;
    SfbAllocator* allocator = engine->allocator;
    // Updates the caller's own landmark buffers, and has to happen before SfbFaceToCoreFace
    // converts the faces below.
    for (int i = 0; i < count; ++i)
        if (faces[i].points && faces[i].landmarks)
            copyGroups(faces[i].landmarks, faces[i].points);
    auto* records = static_cast<SfbCoreFace*>(SfbAlloc(allocator, uint32_t(sizeof(SfbCoreFace) * size_t(count))));
    auto* configs = static_cast<SfbCoreConfig*>(SfbAlloc(allocator, uint32_t(sizeof(SfbCoreConfig) * size_t(count))));
    // One of the two may have succeeded. Free ignores null, so both can be handed back without a
    // test.
    if (!records || !configs) {
        SfbFree(allocator, records);
        SfbFree(allocator, configs);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    for (int i = 0; i < count; ++i) {
        SFB_FACE& f = faces[i];
        if (f.pointCount == 0) {
            // Never analysed: buffers whose attribute entry is at the start.
            if (!f.landmarks) {
                // The buffer is stored in the caller's face and not freed here, so it outlives
                // this call.
                f.landmarks = static_cast<int32_t*>(SfbAlloc(allocator, kSfbLandmarkBytes));
                if (f.landmarks)
                    std::memset(f.landmarks, 0, kSfbLandmarkBytes);
            }
            if (!f.points) {
                f.points = static_cast<int32_t*>(SfbAlloc(allocator, kSfbPointBytes));
                if (f.points)
                    std::memset(f.points, 0, kSfbPointBytes);
            }
            // Runs before the conversion so that records[i] is built from the face as the analysis
            // left it.
            SfbClassifyFaces(engine, image, &f, 1);
        }
        SfbFaceToCoreFace(&f, &records[i], image);
    }
    // A null engine->core is answered by the callee with an error, and the scratch buffers below
    // are still given back.
    const SfbResult result = SfbCoreGetAutoSettings(engine->core, image, records, count, configs);
    if (result == SFB_OK)
        for (int i = 0; i < count; ++i)
            settings[i] = SfbSettingsFromCoreConfig(configs[i]);
    SfbFree(allocator, records);
    SfbFree(allocator, configs);
    return result;
}
