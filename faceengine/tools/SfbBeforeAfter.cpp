// sfb-before-after <photos> <out>: pictures of the face pipeline's features
// on the astronaut photograph of the photo folder, with its hand-measured
// face: per built feature at strength 200 the face before and after, side
// by side and enlarged 3x (nearest), with the whole photograph too for
// whole-body skin toning; every built feature at once, also on the
// photograph enlarged 3x; skin smoothing in face and full-body mode for
// each type (before, after, luma difference x8); the measured landmarks
// drawn on the face; shine and red spots painted on the 2x photograph and
// removed. Prints each run's feature statuses.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbAllocator.h"
#include "SfbCore.h"
#include "ShineSpotPaint.h"

namespace {

struct Feature {
    const char* name;
    int32_t SfbCore::*strength;
    void (*setup)(SfbCore* core) = nullptr; // the feature's other settings
    bool whole = false; // also the whole photograph before and after
};

template <int Style>
void eyeShadowStyle(SfbCore* core)
{
    const uint8_t colours[3][3] = { { 90, 150, 170 }, { 70, 165, 120 }, { 120, 110, 160 } }; // Y, Cb, Cr
    core->settings.eyeshadowStyle = Style;
    std::memcpy(core->settings.eyeshadowColours, colours, sizeof(colours));
}
void eyelinerStyle(SfbCore* core)
{
    core->settings.eyelinerStyle = 3;
}
void lashStyles(SfbCore* core)
{
    core->settings.mascaraStyle1 = 2;
    core->settings.mascaraStyle2 = 2;
}


// Skin toning in mode m over area a (1 faces, 2 whole body), a warm tan
// for mode 5; blush in a pink.
template <int m, int a>
void toning(SfbCore* core)
{
    core->settings.skinToningType = m;
    core->settings.skinToningMode = a;
    uint8_t ycc[3];
    SfbRgbToYCbCr(198, 134, 66, ycc);
    core->settings.skinToningCb = ycc[1];
    core->settings.skinToningCr = ycc[2];
}
void pinkBlush(SfbCore* core)
{
    SfbRgbToYCbCr(255, 105, 180, core->settings.blushColour);
}

const Feature kBuilt[] = {
    { "teeth-whitening", &SfbCore::teethWhiteningStrength },
    { "lip-colour", &SfbCore::feature0800Strength },
    { "lip-liner", &SfbCore::feature2000Strength },
    { "lip-sharpening", &SfbCore::lipSharpenStrength },
    { "deflash", &SfbCore::deflashStrength },
    { "blemish-removal", &SfbCore::blemishStrength },
    { "eye-enhancement", &SfbCore::eyeEnhancementStrength },
    { "eye-circles", &SfbCore::eyeCircleStrength },
    { "eye-enlargement", &SfbCore::eyeEnlargementStrength },
    { "catchlight", &SfbCore::catchlightStrength },
    { "face-slimming", &SfbCore::faceSlimmingStrength },
    { "skin-smoothing", &SfbCore::smoothingStrength },
    { "eye-shadow-1", &SfbCore::feature0400Strength, eyeShadowStyle<1> },
    { "eye-shadow-2", &SfbCore::feature0400Strength, eyeShadowStyle<2> },
    { "eye-shadow-3", &SfbCore::feature0400Strength, eyeShadowStyle<3> },
    { "eye-shadow-4", &SfbCore::feature0400Strength, eyeShadowStyle<4> },
    { "eyeliner", &SfbCore::feature1000Strength, eyelinerStyle },
    { "eyelashes", &SfbCore::feature0200Strength, lashStyles },
    { "skin-toning-1-face", &SfbCore::skinToningStrength, toning<1, 1> },
    { "skin-toning-2-face", &SfbCore::skinToningStrength, toning<2, 1> },
    { "skin-toning-3-face", &SfbCore::skinToningStrength, toning<3, 1> },
    { "skin-toning-4-face", &SfbCore::skinToningStrength, toning<4, 1> },
    { "skin-toning-5-face", &SfbCore::skinToningStrength, toning<5, 1> },
    { "skin-toning-1-body", &SfbCore::skinToningStrength, toning<1, 2>, true },
    { "skin-toning-2-body", &SfbCore::skinToningStrength, toning<2, 2>, true },
    { "skin-toning-3-body", &SfbCore::skinToningStrength, toning<3, 2>, true },
    { "skin-toning-4-body", &SfbCore::skinToningStrength, toning<4, 2>, true },
    { "blush-pink", &SfbCore::blushStrength, pinkBlush },
};

// The built feature of that name (the table holds every name it is asked for).
const Feature* builtNamed(const char* name)
{
    for (const Feature& f : kBuilt)
        if (std::strcmp(f.name, name) == 0)
            return &f;
    std::fprintf(stderr, "no feature %s\n", name);
    std::abort();
}

vxmtest::Rgb8 faceCrop(const vxmtest::Rgb8& rgb, const SfbBox& face, int scale)
{
    const int m = face.width / 4;
    const int x0 = std::max(face.x - m, 0), y0 = std::max(face.y - m, 0);
    const int x1 = std::min(face.x + face.width + m, rgb.width), y1 = std::min(face.y + face.height + m, rgb.height);
    vxmtest::Rgb8 out;
    out.width = (x1 - x0) * scale;
    out.height = (y1 - y0) * scale;
    out.pixels.resize(size_t(3) * out.width * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            std::memcpy(&out.pixels[size_t(3) * (size_t(y) * out.width + x)],
                &rgb.pixels[size_t(3) * (size_t(y0 + y / scale) * rgb.width + x0 + x / scale)], 3);
    return out;
}

// One run with the given strengths; prints the statuses.
bool run(const vxmtest::Rgb8& photo, sfbtest::MeasuredFace face, const std::vector<const Feature*>& on,
    const char* label, vxmtest::Rgb8* out)
{
    sfbtest::OwnedImage image = sfbtest::toEngine(photo, GT_YUV420_P3);
    SfbCore* core = nullptr;
    if (SfbCoreCreate(SfbDefaultAllocator(), &core) != SFB_OK)
        return false;
    core->settings.runFlags = 3;
    core->settings.catchlightMode = 1;
    // Lips in a rose red outlined in a darker berry; medium sharpening.
    SfbRgbToYCbCr(200, 40, 80, core->settings.lipstickColour);
    SfbRgbToYCbCr(120, 20, 60, core->settings.liplinerColour);
    core->settings.lipSharpenType = 2;
    for (const Feature* f : on) {
        core->*(f->strength) = 200;
        if (f->setup)
            f->setup(core);
    }
    SfbCoreFace c = face.coreFace();
    SfbProcessReport* report = nullptr;
    const SfbResult r = core->ops->Process(core, &image.image, &c, 1, &report, nullptr, nullptr);
    std::printf("%s: run %d, statuses", label, int(r));
    if (report) {
        for (int32_t s : report->statuses)
            std::printf(" %d", int(s));
        report->ops->Release(report);
    }
    std::printf("\n");
    core->ops->Release(core);
    *out = sfbtest::toRgb(image.image);
    return true;
}

// Skin smoothing at strength 255 in one mode (1 face, 2 full body) and
// type: before, after and the luma difference (x8, grey), of the face in
// face mode and of the whole photograph in full-body mode.
bool smoothingPicture(const vxmtest::Rgb8& photo, const sfbtest::MeasuredFace& face, int32_t mode, int32_t type,
    const std::string& path)
{
    sfbtest::OwnedImage image = sfbtest::toEngine(photo, GT_YUV420_P3);
    const std::vector<uint8_t> lumaBefore = image.planes[0];
    SfbCore* core = nullptr;
    if (SfbCoreCreate(SfbDefaultAllocator(), &core) != SFB_OK)
        return false;
    core->settings.runFlags = 3;
    core->settings.smoothMode = mode;
    core->settings.smoothType = type;
    core->settings.smoothLevel = 3;
    core->smoothingStrength = 255;
    sfbtest::MeasuredFace local = face;
    SfbCoreFace c = local.coreFace();
    SfbProcessReport* report = nullptr;
    const SfbResult r = core->ops->Process(core, &image.image, &c, 1, &report, nullptr, nullptr);
    std::printf("skin smoothing mode %d type %d: run %d, status %d\n", int(mode), int(type), int(r),
        report ? int(report->statuses[0]) : -1000);
    if (report)
        report->ops->Release(report);
    core->ops->Release(core);
    vxmtest::Rgb8 difference;
    difference.width = int(image.image.width);
    difference.height = int(image.image.height);
    difference.pixels.resize(size_t(3) * difference.width * difference.height);
    for (size_t i = 0; i < lumaBefore.size(); ++i) {
        const int d = std::min(255, 8 * std::abs(int(image.planes[0][i]) - int(lumaBefore[i])));
        std::memset(&difference.pixels[3 * i], d, 3);
    }
    // Face mode: the face at 2x; full-body mode: the whole photograph.
    const auto view = [&](const vxmtest::Rgb8& rgb) { return mode == 1 ? faceCrop(rgb, face.face, 2) : rgb; };
    const vxmtest::Rgb8 before = view(sfbtest::toRgb(sfbtest::toEngine(photo, GT_YUV420_P3).image));
    const vxmtest::Rgb8 after = view(sfbtest::toRgb(image.image));
    const vxmtest::Rgb8 diff = view(difference);
    return vxmtest::savePng(path, vxmtest::sideBySide({ &before, &after, &diff }));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <photo folder> <output folder>\n", argv[0]);
        return 2;
    }
    const std::string photos = argv[1], out = argv[2];
    vxmtest::Rgb8 photo;
    std::string why;
    if (!vxmtest::loadPhoto(photos + "/astronaut.png", &photo, &why)) {
        std::fprintf(stderr, "cannot read %s/astronaut.png: %s\n", photos.c_str(), why.c_str());
        return 1;
    }
    sfbtest::MeasuredFace face;
    if (!sfbtest::astronautFace(&face, &why)) {
        std::fprintf(stderr, "no measured face: %s\n", why.c_str());
        return 1;
    }
    const vxmtest::Rgb8 before = sfbtest::toRgb(sfbtest::toEngine(photo, GT_YUV420_P3).image);
    const vxmtest::Rgb8 beforeCrop = faceCrop(before, face.face, 3);
    std::vector<const Feature*> all;
    for (const Feature& f : kBuilt) {
        all.push_back(&f);
        vxmtest::Rgb8 after;
        if (!run(photo, face, { &f }, f.name, &after))
            return 1;
        const vxmtest::Rgb8 afterCrop = faceCrop(after, face.face, 3);
        if (!vxmtest::savePng(out + "/" + f.name + ".png", vxmtest::sideBySide({ &beforeCrop, &afterCrop })))
            return 1;
        if (f.whole && !vxmtest::savePng(out + "/" + f.name + "-whole.png", vxmtest::sideBySide({ &before, &after })))
            return 1;
    }
    // The same on the photograph enlarged 3x, where the face is larger.
    {
        const vxmtest::Rgb8 big = sfbtest::enlarged(photo, 3);
        const sfbtest::MeasuredFace bigFace = sfbtest::enlarged(face, 3);
        const vxmtest::Rgb8 bigBefore = faceCrop(sfbtest::toRgb(sfbtest::toEngine(big, GT_YUV420_P3).image), bigFace.face, 1);
        vxmtest::Rgb8 bigAfter;
        if (!run(big, bigFace, all, "all, photograph 3x", &bigAfter))
            return 1;
        const vxmtest::Rgb8 bigAfterCrop = faceCrop(bigAfter, bigFace.face, 1);
        if (!vxmtest::savePng(out + "/all-features-3x.png", vxmtest::sideBySide({ &bigBefore, &bigAfterCrop })))
            return 1;
    }
    vxmtest::Rgb8 after;
    if (!run(photo, face, all, "all", &after))
        return 1;
    const vxmtest::Rgb8 afterCrop = faceCrop(after, face.face, 3);
    if (!vxmtest::savePng(out + "/all-features.png", vxmtest::sideBySide({ &beforeCrop, &afterCrop })))
        return 1;

    // Skin smoothing in face and full-body mode, each type.
    for (int32_t mode : { 1, 2 })
        for (int32_t type : { 1, 2, 3 })
            if (!smoothingPicture(photo, face, mode, type,
                    out + "/skin-smoothing-" + (mode == 1 ? "face" : "body") + "-type" + std::to_string(type) + ".png"))
                return 1;

    // The landmarks, each a green cross on the 6x face.
    constexpr int kScale = 6;
    vxmtest::Rgb8 marks = faceCrop(before, face.face, kScale);
    const int m = face.face.width / 4;
    const int x0 = std::max(face.face.x - m, 0), y0 = std::max(face.face.y - m, 0);
    for (int i = 0; i < 68; ++i) {
        if (!face.x(i) && !face.y(i))
            continue;
        const int cx = (face.x(i) - x0) * kScale + kScale / 2, cy = (face.y(i) - y0) * kScale + kScale / 2;
        for (int d = -3; d <= 3; ++d)
            for (const auto& p : { std::make_pair(cx + d, cy), std::make_pair(cx, cy + d) })
                if (p.first >= 0 && p.first < marks.width && p.second >= 0 && p.second < marks.height) {
                    uint8_t* q = &marks.pixels[size_t(3) * (size_t(p.second) * marks.width + p.first)];
                    q[0] = 0, q[1] = 255, q[2] = 0;
                }
    }
    if (!vxmtest::savePng(out + "/landmarks.png", marks))
        return 1;
    // Shine and red spots painted on the photograph enlarged 2x, then both
    // removed at full strength.
    {
        vxmtest::Rgb8 painted = sfbtest::enlarged(photo, 2);
        const sfbtest::MeasuredFace bigFace = sfbtest::enlarged(face, 2);
        const double fw = bigFace.face.width;
        for (const sfbtest::Spot& b : sfbtest::kShine)
            sfbtest::paintShine(&painted, 2 * b.x, 2 * b.y, sfbtest::shineSigma(fw), sfbtest::kShineAmount);
        for (const sfbtest::Spot& p : sfbtest::kSpots)
            sfbtest::paintSpot(&painted, 2 * p.x, 2 * p.y, sfbtest::spotRadius(fw));
        const Feature both[] = { *builtNamed("deflash"), *builtNamed("blemish-removal") };
        vxmtest::Rgb8 fixed;
        if (!run(painted, bigFace, { &both[0], &both[1] }, "shine and spots, photograph 2x", &fixed))
            return 1;
        // The left side is the same run with nothing on, so that only the
        // two features tell the sides apart.
        vxmtest::Rgb8 unchanged;
        if (!run(painted, bigFace, {}, "shine and spots, nothing on", &unchanged))
            return 1;
        const vxmtest::Rgb8 a = faceCrop(unchanged, bigFace.face, 2);
        const vxmtest::Rgb8 b = faceCrop(fixed, bigFace.face, 2);
        if (!vxmtest::savePng(out + "/shine-and-spots.png", vxmtest::sideBySide({ &a, &b })))
            return 1;
    }
    std::printf("pictures in %s\n", out.c_str());
    return 0;
}
