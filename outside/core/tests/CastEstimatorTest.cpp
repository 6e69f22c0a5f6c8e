// The learned estimate of a cast, on photographs it was not fitted on
// (lomiri-wallpapers-16.04's photographs and skimage's five): casts of
// real lights, from open shade to tungsten and fluorescent green, are put
// on each photograph in linear light; the estimate must find them and the
// automatic correction remove them, while scenes whose colour is their
// own keep it. Also: the reader of the shipped model refuses damaged data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CastModel.h"
#include "ColouredScenes.h"
#include "ColourCast.h"
#include "CoreLibrary.h"
#include "ImageQuality.h"
#include "QualityPhotos.h"
#include "TestPhotos.h"

using namespace vxmtest;

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer's exit check of these long photograph runs now and then
// crashes in its own tracer after every test has passed; the core's leaks
// are checked by its contract tests.
extern "C" int __lsan_is_turned_off() { return 1; }
#endif

namespace {

double toLinear(double v) { return srgbToLinear(v); }

// Angle in degrees between two colours of light.
double angle(const double a[3], const double b[3])
{
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    return std::acos(std::clamp(dot / (na * nb), -1.0, 1.0)) * 180.0 / M_PI;
}

// The cast a picture carries against its original: the angle of the
// ratios of their linear channel sums to grey.
double castAngle(const Rgb8& original, const Rgb8& picture)
{
    double a[3] = {}, b[3] = {};
    for (size_t i = 0; i < original.pixels.size(); ++i) {
        a[i % 3] += toLinear(original.pixels[i] / 255.0);
        b[i % 3] += toLinear(picture.pixels[i] / 255.0);
    }
    const double ratio[3] = {b[0] / a[0], b[1] / a[1], b[2] / a[2]}, grey[3] = {1, 1, 1};
    return angle(ratio, grey);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

double mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0 : s / v.size();
}

// A light's linear gains and what must become of it: the median error of
// the estimate (degrees), and the mean cast left by the automatic
// correction as a share of the cast put on.
struct Light {
    const char* name;
    double gain[3];
    double estimateError;
    double leftShare;
};

const Light kLights[] = {
    {"tungsten", {1.45, 1.0, 0.58}, 6.5, 0.45},
    {"shade", {0.66, 1.0, 1.65}, 8.0, 0.58},
    {"fluorescent", {0.78, 1.1, 0.8}, 5.0, 0.57},
    {"warm", {1.18, 1.0, 0.78}, 5.0, 0.55},
    {"cool", {0.84, 1.0, 1.24}, 6.5, 0.56},
    {"green", {0.88, 1.14, 0.86}, 4.5, 0.53},
};

// The share of a warm cast that may stay on a dark photograph once corrected.
constexpr double kDarkWarmLeftShare = 0.32;

class CastEstimator : public ::testing::TestWithParam<Light> {
protected:
    void SetUp() override
    {
        VXM_NEED_TEST_PHOTOS(CheckPhotos::get().photos, CheckPhotos::get().why);
        std::string error;
        ASSERT_TRUE(lib.open(binDir(), "libVexmoorPro_x64.so", &error)) << error;
        ASSERT_NE(vxm::shippedCastModel(&error), nullptr) << error;
    }
    CoreLibrary lib;
};

TEST_P(CastEstimator, FindsAndRemovesTheCast)
{
    const Light& light = GetParam();
    std::vector<double> before, estimate, left;
    // Estimate error and removed share, where the three estimates meet
    // (within 0.1 log-chroma) and where they do not.
    std::vector<double> error[2], removed[2];
    for (const auto& [name, original] : CheckPhotos::get().photos) {
        const Rgb8 cast = underLight(original, light.gain);
        const vxm::CastEstimate e = vxm::estimateCast(cast.pixels.data(), cast.width, cast.height);
        const double found[3] = {std::exp(e.light[0]), 1.0, std::exp(e.light[1])};
        const Rgb8 fixed = correct(lib, cast, automaticSettings(false));
        ASSERT_FALSE(fixed.empty()) << name;
        before.push_back(castAngle(original, cast));
        estimate.push_back(angle(found, light.gain));
        left.push_back(castAngle(original, fixed));
        // What the correction takes of the estimate: its share, by the
        // size and uncertainty of the cast, times the trust in its light.
        const float share = vxm::castShare(e.magnitude, e.uncertainty, vxm::castPrior(1)) * e.usable;
        auto off = [&](const float* l) {
            const double g[3] = {std::exp(l[0]), 1.0, std::exp(l[1])};
            return angle(g, light.gain);
        };
        std::printf("  %-40s %-12s cast %5.2f, estimate off by %5.2f, left after correction %5.2f degrees | "
                    "removed %.2f (share %.2f, confidence %.2f, uncertainty %.3f, plausibility %.2f) | off grey %.2f "
                    "edge %.2f learned %.2f, apart %.3f\n",
            name.c_str(), light.name, before.back(), estimate.back(), left.back(), share * e.confidence, share,
            e.confidence, e.uncertainty, e.plausibility, off(e.greyLight), off(e.edgeLight), off(e.learnedLight),
            e.disagreement);
        error[e.disagreement >= 0.1f].push_back(estimate.back());
        removed[e.disagreement >= 0.1f].push_back(share * e.confidence);
    }
    for (int i = 0; i < 2; ++i)
        std::printf("%s, estimates %s: %zu photographs, estimate off by median %.2f, removed mean %.2f\n", light.name,
            i ? "apart" : "meeting", error[i].size(), median(error[i]), mean(removed[i]));
    std::printf("%s: cast %.2f degrees; estimate off by median %.2f, mean %.2f; left after correction mean %.2f, "
                "median %.2f\n",
        light.name, mean(before), median(estimate), mean(estimate), mean(left), median(left));
    EXPECT_LE(median(estimate), light.estimateError);
    EXPECT_LE(mean(left), mean(before) * light.leftShare);
}

INSTANTIATE_TEST_SUITE_P(RealLights, CastEstimator, ::testing::ValuesIn(kLights),
    [](const ::testing::TestParamInfo<Light>& info) { return std::string(info.param.name); });

// A dark photograph under a warm light: lifting its exposure must not
// lift its cast with it; it ends less warm than it went in, photograph by
// photograph and by more than half on the whole.
TEST(CastEstimatorUnderExposed, LeavesADarkPhotographUnderAWarmLightLessWarm)
{
    const CheckPhotos& check = CheckPhotos::get();
    VXM_NEED_TEST_PHOTOS(check.photos, check.why);
    CoreLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.open(binDir(), "libVexmoorPro_x64.so", &error)) << error;
    std::vector<double> before, left;
    for (const auto& [name, original] : check.photos) {
        const Rgb8 dark = degrade(original, Degradation::UnderWarm);
        const Rgb8 fixed = correct(lib, dark, automaticSettings(false));
        ASSERT_FALSE(fixed.empty()) << name;
        before.push_back(castAngle(original, dark));
        left.push_back(castAngle(original, fixed));
        std::printf("  %-40s cast %5.2f, left after correction %5.2f degrees\n", name.c_str(), before.back(), left.back());
        EXPECT_LT(left.back(), before.back()) << name;
    }
    std::printf("under-exposed warm: cast %.2f degrees; left after correction mean %.2f, median %.2f\n", mean(before),
        mean(left), median(left));
    EXPECT_LE(mean(left), mean(before) * kDarkWarmLeftShare);
}

// A room lit by daylight: a pale, finely textured wall over most of it,
// near the top as a well-exposed photograph has it, a mid-grey floor, and
// a blue chair and a red rug. A warm or a cool light pushes one channel
// of the wall into the top.
Rgb8 paleRoom(int width, int height)
{
    return fromLinear(width, height, [&](int x, int y, double lin[3]) {
        const double grain = 0.5 + 0.5 * std::sin(x * 0.7 + 2.0 * std::sin(y * 0.3));
        const double v = y < height * 0.6 ? 0.78 + 0.12 * grain + 0.06 * double(x) / width : 0.18 + 0.05 * grain;
        lin[0] = lin[1] = lin[2] = v;
        if (x > width * 0.1 && x < width * 0.3 && y > height * 0.4 && y < height * 0.8) {
            lin[0] = 0.05 + 0.02 * grain;
            lin[1] = 0.1 + 0.03 * grain;
            lin[2] = 0.4 + 0.1 * grain;
        } else if (x > width * 0.55 && x < width * 0.9 && y > height * 0.75) {
            lin[0] = 0.4 + 0.1 * grain;
            lin[1] = 0.06 + 0.02 * grain;
            lin[2] = 0.05 + 0.02 * grain;
        }
    });
}

// The wall's clipped channel must not hide the light: leaving the clipped
// wall out leaves only its least lifted parts, and the estimate misses most
// of the cast (by 18 degrees for the cool light). Lights strong enough to
// take the wall's other channels far down leave it out still.
TEST(CastEstimatorClipping, FindsALightThatPushesAPaleWallIntoTheTop)
{
    const Rgb8 room = paleRoom(480, 320);
    const double lights[][3] = {{1.18, 1.0, 0.78}, {0.84, 1.0, 1.24}};
    for (const auto& gain : lights) {
        const Rgb8 lit = underLight(room, gain);
        const vxm::CastEstimate e = vxm::estimateCast(lit.pixels.data(), lit.width, lit.height);
        const double found[3] = {std::exp(e.light[0]), 1.0, std::exp(e.light[1])};
        std::printf("  light %.2f %.2f %.2f: estimate off by %.2f degrees\n", gain[0], gain[1], gain[2], angle(found, gain));
        EXPECT_LT(angle(found, gain), 7.5) << gain[0] << " " << gain[2];
    }
}

// Oranges on a dark wooden table: a scene ruled by its own orange.
Rgb8 orangeFruit(int width, int height)
{
    const double fruit[][3] = {{0.25, 0.45, 0.2}, {0.5, 0.55, 0.22}, {0.75, 0.4, 0.21}, {0.38, 0.75, 0.19},
        {0.65, 0.78, 0.2}};
    return fromLinear(width, height, [&](int x, int y, double lin[3]) {
        const double fx = double(x) / width, fy = double(y) / height * height / width;
        const double grain = 0.5 + 0.5 * std::sin(fy * 180.0 + 4.0 * std::sin(fx * 9.0));
        lin[0] = 0.09 + 0.04 * grain;
        lin[1] = 0.045 + 0.02 * grain;
        lin[2] = 0.02 + 0.01 * grain;
        for (const auto& f : fruit) {
            const double r = std::hypot(fx - f[0], fy - f[1] * height / width) / f[2];
            if (r < 1.0) {
                const double shade = 0.35 + 0.65 * std::sqrt(1.0 - r * r) * (1.0 - 0.3 * (fx - f[0]) / f[2]);
                const double dimple = 0.92 + 0.08 * std::sin(x * 1.3) * std::sin(y * 1.7);
                lin[0] = 0.85 * shade * dimple;
                lin[1] = 0.3 * shade * dimple;
                lin[2] = 0.02 * shade;
            }
        }
    });
}

// Removing casts alone leaves scenes whose colour is their own nearly as
// they are: made-up ones, and the unseen photographs as they were taken
// (among them a sunset, a forest stream and blue skies).
TEST(CastEstimatorGuard, KeepsTheColourOfScenes)
{
    CoreLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.open(binDir(), "libVexmoorPro_x64.so", &error)) << error;
    CorrectionSettings castOnly;
    castOnly.tintOn = true;
    castOnly.tintMethod = 1;
    castOnly.fTintScale = 1.0f;
    castOnly.iBlackEnhance = 0;
    castOnly.bFAE = false;
    std::vector<std::pair<std::string, Rgb8>> scenes;
    for (const ColouredScene& scene : colouredScenes())
        scenes.emplace_back(scene.name, scene.make(480, 320));
    scenes.emplace_back("orange fruit", orangeFruit(480, 320));
    const size_t madeUp = scenes.size();
    const CheckPhotos& check = CheckPhotos::get();
    VXM_NEED_TEST_PHOTOS(check.photos, check.why);
    for (const auto& [name, photo] : check.photos)
        scenes.emplace_back(name, photo);
    double sum = 0;
    for (size_t i = 0; i < scenes.size(); ++i) {
        const auto& [name, original] = scenes[i];
        const Rgb8 fixed = correct(lib, original, castOnly);
        ASSERT_FALSE(fixed.empty()) << name;
        const double d = meanDeltaE2000(original, fixed);
        std::printf("  %-40s dE00 after cast removal %.2f\n", name.c_str(), d);
        // Warm evening light on meadows and rock is partly taken away.
        EXPECT_LT(d, i < madeUp ? 0.5 : 4.0) << name;
        if (i >= madeUp)
            sum += d;
    }
    EXPECT_LT(sum / double(scenes.size() - madeUp), 1.0);
}

// The reader takes the shipped model and refuses anything else.
TEST(CastModelData, ReadsOnlyTheShippedLayout)
{
    size_t size = 0;
    const uint8_t* data = vxm::shippedCastModelData(&size);
    const std::vector<uint8_t> shipped(data, data + size);
    vxm::CastModel model;
    std::string why;
    ASSERT_TRUE(model.load(shipped.data(), shipped.size(), &why)) << why;
    EXPECT_EQ(model.bias.size(), size_t(vxm::kCastBins * vxm::kCastBins));

    const struct {
        const char* name;
        void (*spoil)(std::vector<uint8_t>&);
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& d) { d.clear(); }},
        {"truncated", [](std::vector<uint8_t>& d) { d.resize(d.size() / 2); }},
        {"one byte more", [](std::vector<uint8_t>& d) { d.push_back(0); }},
        {"another magic", [](std::vector<uint8_t>& d) { d[0] = 'X'; }},
        {"newer version", [](std::vector<uint8_t>& d) { d[4] = uint8_t(vxm::kCastModelVersion + 1); }},
        {"other bins", [](std::vector<uint8_t>& d) { d[8] = 32; }},
        {"flipped value", [](std::vector<uint8_t>& d) { d[d.size() / 2] ^= 0x40; }},
        {"infinite value", [](std::vector<uint8_t>& d) {
             const uint32_t inf = 0x7f800000u;
             std::memcpy(&d[20], &inf, 4);
             uint32_t h = 2166136261u;
             for (size_t i = 0; i + 4 < d.size(); ++i)
                 h = (h ^ d[i]) * 16777619u;
             for (int k = 0; k < 4; ++k)
                 d[d.size() - 4 + k] = uint8_t(h >> (8 * k));
         }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> spoiled = shipped;
        c.spoil(spoiled);
        vxm::CastModel m;
        std::string reason;
        EXPECT_FALSE(m.load(spoiled.data(), spoiled.size(), &reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
    }
}

} // namespace
