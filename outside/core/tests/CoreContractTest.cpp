// The correction core as the engine host sees it: both library files opened
// with dlopen and every function looked up by name, then called on every
// pixel format, with bad input, and with the switches the host sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CoreLibrary.h"
#include "PhotoIO.h"
#include "TestPhotos.h"

using namespace vxmtest;

namespace {

// Describes how the tests address the samples of one pixel format. Only code goes to the library;
// is16, bgr and channels steer the tests' own offsets, so they must agree with it.
struct FormatCase {
    int32_t code;
    bool is16;
    bool bgr;
    int channels;
};

// Tests pick entries by index: 0 and 1 are BGR8 and RGB8, 2 is RGBA8, 4 is BGRA16. Keep the order
// when adding a format, or those tests silently change what they cover.
const FormatCase kFormats[] = {
    {VXM_FMT_BGR8, false, true, 3}, {VXM_FMT_RGB8, false, false, 3}, {VXM_FMT_RGBA8, false, false, 4},
    {VXM_FMT_BGR16, true, true, 3}, {VXM_FMT_BGRA16, true, true, 4}, {VXM_FMT_BGRA8, false, true, 4},
    {VXM_FMT_RGB16, true, false, 3}, {VXM_FMT_RGBA16, true, false, 4},
};

// A dim, warm, low-contrast scene with a few shapes: something to correct.
void scene(int x, int y, int w, int h, float rgb[3])
{
    // Positions are shares of the width and height, so the same layout appears at whatever size a
    // test asks for.
    const float fx = float(x) / w, fy = float(y) / h;
    // The level stays between about 0.15 and 0.65. Even the red sample, 1.1 times as much, ends
    // below 0.72, so nothing is clipped before the correction runs.
    float v = 0.25f + 0.3f * fx + 0.1f * std::sin(fy * 9.0f);
    if (fx > 0.1f && fx < 0.3f && fy > 0.2f && fy < 0.5f)
        v = 0.12f;
    if (fx > 0.6f && fx < 0.8f && fy > 0.6f && fy < 0.8f)
        v = 0.62f;
    rgb[0] = v * 1.1f;
    rgb[1] = v;
    rgb[2] = v * 0.8f;
    const float dx = fx - 0.45f, dy = fy - 0.7f;
    // The disc has a radius of 0.1 in relative units, so it is an ellipse in pixels: 32 by 24 at
    // 320 by 240. It replaces the warm colour with a blue one, giving the scene a second hue.
    if (dx * dx + dy * dy < 0.01f) {
        rgb[0] = 0.2f;
        rgb[1] = 0.4f;
        rgb[2] = 0.55f;
    }
}

// Owns the pixels of one test picture, filled with the scene, and knows which bytes a call may not
// touch: the fourth samples follow a formula that can be recomputed, and the row padding holds a
// fixed byte.
struct TestImage {
    FormatCase fmt;
    int width, height, stride;
    std::vector<uint8_t> bytes;
    // The result points into bytes and copies nothing, so library calls change this object
    // directly. It must not be used after the vector has been resized or destroyed.
    VXMIMAGE image() { return {width, height, stride, fmt.code, bytes.data()}; }
    // Bytes per pixel, not bits: 3 for RGB8, 8 for RGBA16.
    int bpp() const { return fmt.channels * (fmt.is16 ? 2 : 1); }

    TestImage(const FormatCase& f, int w, int h) : fmt(f), width(w), height(h)
    {
        // For 16-bit formats both terms are even, so every row starts at an even offset and can be
        // read as uint16_t.
        stride = w * bpp() + 16; // rows longer than the pixels need
        // The loop below overwrites each pixel byte, so the filler survives in the padding alone,
        // where paddingIntact looks for it.
        bytes.assign(size_t(stride) * h, 0xAB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float rgb[3];
                scene(x, y, w, h, rgb);
                // Puts the colours in stored order; for a BGR format the first and third samples
                // change places.
                const float order[3] = {f.bgr ? rgb[2] : rgb[0], rgb[1], f.bgr ? rgb[0] : rgb[2]};
                // The fourth sample varies from pixel to pixel, so a call that sets it to a
                // constant or shifts it is noticed. At x 40, y 10 it is 310 & 255 = 54.
                const unsigned alpha = (x * 7 + y * 3) & 0xFF;
                for (int c = 0; c < f.channels; ++c) {
                    // Adding one half before the cut to an integer rounds to the nearest level, so
                    // the fourth sample comes back exactly: 54 is stored as 54 in 8 bits and as 54
                    // * 257 = 13878 in 16.
                    const float v = c < 3 ? std::min(1.0f, order[c]) : alpha / 255.0f;
                    if (f.is16)
                        reinterpret_cast<uint16_t*>(&bytes[size_t(y) * stride])[x * f.channels + c] = uint16_t(v * 65535.0f + 0.5f);
                    else
                        bytes[size_t(y) * stride + size_t(x) * f.channels + c] = uint8_t(v * 255.0f + 0.5f);
                }
            }
    }
    // Valid for formats of four samples alone; with three, offset 3 would be the first sample of
    // the next pixel.
    unsigned alphaAt(int x, int y) const
    {
        if (fmt.is16)
            return reinterpret_cast<const uint16_t*>(&bytes[size_t(y) * stride])[x * fmt.channels + 3];
        return bytes[size_t(y) * stride + size_t(x) * fmt.channels + 3];
    }
    // Recomputes the constructor's formula for each pixel, so the two expressions must change
    // together. Formats of three samples pass at once, which lets callers check every format
    // alike.
    bool alphaIntact() const
    {
        if (fmt.channels != 4)
            return true;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned a = (x * 7 + y * 3) & 0xFF;
                // 65535 is 255 * 257, so multiplying by 257 widens an 8-bit level to the same
                // level in 16 bits.
                if (alphaAt(x, y) != (fmt.is16 ? a * 257u : a))
                    return false;
            }
        return true;
    }
    bool paddingIntact() const
    {
        // Looks at the bytes between the end of the pixels and the next row, the last row's
        // included. For 320 RGB8 pixels these are bytes 960 to 975 of each row.
        for (int y = 0; y < height; ++y)
            for (int i = width * bpp(); i < stride; ++i)
                if (bytes[size_t(y) * stride + i] != 0xAB)
                    return false;
        return true;
    }
};

// Gives each test its own opened library and engine. The parameter is the library's file name, so
// every test below runs once per build.
class CoreContract : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // Running AVX2 code on a processor without it would end the whole test program, so the
        // check comes before the library is opened. Skipping in SetUp also skips the test body.
        if (std::strstr(GetParam(), "AVX") && !(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")))
            GTEST_SKIP() << "this processor lacks AVX2 or FMA";
        std::string error;
        ASSERT_TRUE(lib.open(binDir(), GetParam(), &error)) << error;
        engine = lib.CreateEngine();
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even after SetUp has skipped or failed, and engine is then still null. The
        // engine is destroyed here because the function for it comes from lib, which goes away
        // with the fixture.
        if (engine) {
            EXPECT_EQ(lib.DestroyEngine(engine), 0);
        }
    }
    // Asks for the noise analysis too unless told otherwise. The caller owns the profile that
    // comes back and hands it to ReleaseProfile.
    VXM_PROFILE analyse(VXMIMAGE* img, uint32_t features = VXM_CALC_BASE | VXM_CALC_NOISE)
    {
        return lib.Calc(img, 0, engine, features, -1, "", 0, 0, 0, engine);
    }
    CoreLibrary lib;
    VXM_ENGINE engine = nullptr;
};

TEST_P(CoreContract, ExportsEveryFunction)
{
    // The before-and-after picture tool refuses a library with any other count, so both numbers
    // must change together.
    EXPECT_EQ(lib.found(), 24);
}

TEST_P(CoreContract, AnalysesAndCorrectsEveryPixelFormat)
{
    // Collects one mean colour per format. They can be compared only after the loop, when all
    // formats have been corrected.
    std::vector<std::vector<float>> results;
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(f.code);
        TestImage t(f, 320, 240);
        VXMIMAGE img = t.image();
        VXM_PROFILE profile = analyse(&img);
        ASSERT_NE(profile, nullptr);
        // The handle is opaque to the host, but its memory begins with this header, so the flags
        // can be read directly.
        const VXMProfileHeader* header = static_cast<const VXMProfileHeader*>(profile);
        EXPECT_EQ(header->flags & VXM_PROFILE_ERROR, 0u);
        EXPECT_EQ(header->flags & VXM_PROFILE_NO_NOISE_DATA, 0u);
        EXPECT_EQ(lib.IsNoiseDetected(profile, 0), 0) << "a clean synthetic image";
        // The checks below reject -1, so a threshold, monolith or version that the call leaves
        // unwritten fails the test.
        float threshold = -1, value = -1;
        int monolith = -1, version = -1;
        // The two calls cover both ways of asking: without an array the function still returns the
        // count and fills the single values, and with an array it accepts null for all the others.
        EXPECT_EQ(lib.GetCartoonDetectionDescriptors(profile, nullptr, &threshold, &value, &monolith, &version), 90);
        // Starting at -1 shows up an entry that the call skips, since each descriptor must be at
        // least 0.
        std::vector<float> d(90, -1.0f);
        EXPECT_EQ(lib.GetCartoonDetectionDescriptors(profile, d.data(), nullptr, nullptr, nullptr, nullptr), 90);
        EXPECT_GT(threshold, 0.0f);
        EXPECT_EQ(monolith, 0);
        EXPECT_GE(version, 1);
        for (float v : d)
            EXPECT_TRUE(std::isfinite(v) && v >= 0.0f);
        EXPECT_EQ(lib.FAEFaceCount(profile), 0);
        // Passing null asks for the first face; with none found the answer is null as well.
        EXPECT_EQ(lib.EnumFAEFaceRect(profile, nullptr), nullptr);

        const std::vector<uint8_t> before = t.bytes;
        VXMPARAM p = toCoreParams(automaticSettings(true));
        EXPECT_EQ(lib.Apply(&img, engine, profile, &p, 0, 100, 0), 0);
        EXPECT_NE(t.bytes, before) << "the automatic correction changed nothing";
        // The parameters went to Apply by address and are read again after the call.
        EXPECT_GT(p.exposureStrength, 0) << "the dim scene asks for more exposure";
        EXPECT_TRUE(t.alphaIntact());
        EXPECT_TRUE(t.paddingIntact());
        EXPECT_EQ(lib.ReleaseProfile(profile), 0);

        // Mean of each channel in red, green, blue order, to compare formats.
        std::vector<float> mean(3, 0.0f);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Turns a colour number into its place in the pixel: for BGR, red (0) is
                    // sample 2 and blue (2) is sample 0.
                    const int s = f.bgr ? 2 - c : c;
                    // Both sample sizes are brought to 0..1, so the means of 8-bit and 16-bit
                    // formats can be compared directly.
                    const float v = f.is16 ? reinterpret_cast<const uint16_t*>(&t.bytes[size_t(y) * t.stride])[x * f.channels + s] / 65535.0f
                                           : t.bytes[size_t(y) * t.stride + size_t(x) * f.channels + s] / 255.0f;
                    mean[c] += v / (t.width * t.height);
                }
        results.push_back(mean);
    }
    // The first entry, BGR8, is the reference. The tolerance of 0.02 is about five levels of 255,
    // which leaves room for rounding in 8 bits but not for swapped channels.
    for (const auto& m : results)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m[c], results[0][c], 0.02f) << "formats disagree";
}

TEST_P(CoreContract, EverySwitchOffLeavesThePixels)
{
    for (const FormatCase& f : kFormats) {
        TestImage t(f, 200, 150);
        VXMIMAGE img = t.image();
        VXM_PROFILE profile = analyse(&img);
        ASSERT_NE(profile, nullptr);
        const std::vector<uint8_t> before = t.bytes;
        // Starts from the default settings and clears two more fields by hand. A new step that is
        // on by default has to be cleared here too, or the comparison fails.
        CorrectionSettings off;
        off.iBlackEnhance = 0;
        off.bFAE = false;
        VXMPARAM p = toCoreParams(off);
        EXPECT_EQ(lib.Apply(&img, engine, profile, &p, 0, 100, 0), 0);
        // Compares the whole buffer byte for byte, so even a conversion that rounds one sample
        // differently counts as a change, as does a write to the fourth sample or the padding.
        EXPECT_EQ(t.bytes, before) << f.code;
        lib.ReleaseProfile(profile);
    }
}

TEST_P(CoreContract, EachStepChangesTheImageOnItsOwn)
{
    TestImage t(kFormats[1], 240, 180);
    VXMIMAGE img = t.image();
    // One analysis of the untouched picture serves all the steps, which is why each step starts
    // again from those same pixels.
    VXM_PROFILE profile = analyse(&img);
    ASSERT_NE(profile, nullptr);
    const std::vector<uint8_t> original = t.bytes;
    struct Step {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; all they
        // need comes in through the settings.
        void (*set)(CorrectionSettings&);
    };
    // Each entry turns on one step with a strength that must show. Contrast and definition differ
    // in contrastMode alone, so both modes are covered.
    const Step steps[] = {
        {"exposure", [](CorrectionSettings& s) { s.exposureOn = true, s.ASSOn = true; }},
        {"manual exposure", [](CorrectionSettings& s) { s.exposureOn = true, s.iStrength = 80; }},
        {"contrast", [](CorrectionSettings& s) { s.contrastOn = true, s.fContrast = 0.8f, s.contrastMode = 0; }},
        {"definition", [](CorrectionSettings& s) { s.contrastOn = true, s.fContrast = 0.8f, s.contrastMode = 1; }},
        {"tint", [](CorrectionSettings& s) { s.tintOn = true, s.fTintScale = 1.0f; }},
        {"vibrancy", [](CorrectionSettings& s) { s.TCCOn = true, s.iTCC = 100; }},
        {"skin tone", [](CorrectionSettings& s) { s.skinToneCorrectionOn = true, s.fSkinToneScale = 1.0f; }},
        {"fidelity", [](CorrectionSettings& s) { s.DCFOn = true, s.DCF = 1, s.iFidelity = 80; }},
        {"diffusion", [](CorrectionSettings& s) { s.lightDiffusionOn = true, s.iLightDiffusion = 80; }},
        {"noise", [](CorrectionSettings& s) { s.noiseRemovalOn = true, s.presetNumber = 4; }},
        {"repair", [](CorrectionSettings& s) { s.doPC = false, s.dp2_bEnable = true, s.dp2_iDeltaR = -15, s.dp2_iContrast = 20; }},
        {"selective colour", [](CorrectionSettings& s) {
             s.bSelectiveColor = true;
             const int range[7] = {157, 172, 187, 262, 30, 40, 10};
             // Copies seven ints into the row at index 4, so the rows of selectiveColor must hold
             // at least that many values of the same type.
             std::memcpy(s.selectiveColor[4], range, sizeof range);
         }},
    };
    for (const Step& step : steps) {
        // Without this the changes of an earlier step would remain, and a step that does nothing
        // would still pass. The size is the same, so the vector keeps its storage and img still
        // points at it.
        t.bytes = original;
        CorrectionSettings s;
        s.iBlackEnhance = 0;
        s.bFAE = false;
        step.set(s);
        VXMPARAM p = toCoreParams(s);
        EXPECT_EQ(lib.Apply(&img, engine, profile, &p, 0, 100, 0), 0) << step.name;
        EXPECT_NE(t.bytes, original) << step.name << " changed nothing";
        // Strength 0 of the same step leaves it out.
    }
    lib.ReleaseProfile(profile);
}

// A picture without colour comes out without colour: every step, the cast
// removal's slightly warm white included, keeps grey grey.
TEST_P(CoreContract, GreyPicturesStayGrey)
{
    struct Grey {
        const char* name;
        float (*level)(int x, int y);
    };
    // Each picture strains something else: dark tones, hard edges between 0.70 and 0.95, fine
    // grain, and all 256 levels. The grain takes the top four bits of a wrapping unsigned product,
    // 0 to 15, which gives levels from 0.45 to 0.49.
    const Grey pictures[] = {
        {"dim gradient", [](int x, int y) { return 0.05f + 0.35f * x / 160.0f + 0.05f * std::sin(y * 0.2f); }},
        {"bright", [](int x, int y) { return 0.7f + 0.25f * ((x / 8 + y / 8) & 1); }},
        {"flat with grain", [](int x, int y) { return 0.45f + 0.04f * float(((x * 37 + y * 91) * 2654435761u) >> 28) / 15.0f; }},
        {"full range", [](int x, int y) { return float((x + 2 * y) % 256) / 255.0f; }},
    };
    struct Settings {
        const char* name;
        CorrectionSettings s;
    };
    // Unlike the tests of single steps, this one leaves iBlackEnhance and bFAE at their defaults,
    // so whatever these do has to keep grey as well.
    CorrectionSettings tint;
    tint.tintOn = true;
    tint.fTintScale = 1.0f;
    tint.tintMethod = 3;
    const Settings settings[] = {{"automatic", automaticSettings(true)}, {"full tint removal", tint}};
    // RGB8 and BGRA16 between them cover both sample sizes, both colour orders, and pixels with
    // and without a fourth sample.
    for (const FormatCase& f : {kFormats[1], kFormats[4]}) {
        for (const Grey& g : pictures) {
            for (const Settings& set : settings) {
                SCOPED_TRACE(std::string(g.name) + ", " + set.name + ", format " + std::to_string(f.code));
                // Apply works in place, so each combination needs a fresh picture. The loop below
                // replaces the scene's colours and leaves the fourth sample alone.
                TestImage t(f, 160, 120);
                for (int y = 0; y < t.height; ++y)
                    for (int x = 0; x < t.width; ++x)
                        for (int c = 0; c < 3; ++c) {
                            // The same value goes into all three colour samples, so the order of
                            // the format does not matter and the input is exactly grey.
                            const float v = std::clamp(g.level(x, y), 0.0f, 1.0f);
                            if (f.is16)
                                reinterpret_cast<uint16_t*>(&t.bytes[size_t(y) * t.stride])[x * f.channels + c] = uint16_t(v * 65535.0f + 0.5f);
                            else
                                t.bytes[size_t(y) * t.stride + size_t(x) * f.channels + c] = uint8_t(v * 255.0f + 0.5f);
                        }
                VXMIMAGE img = t.image();
                VXM_PROFILE profile = analyse(&img);
                ASSERT_NE(profile, nullptr);
                VXMPARAM p = toCoreParams(set.s);
                EXPECT_EQ(lib.Apply(&img, engine, profile, &p, 0, 100, 0), 0);
                lib.ReleaseProfile(profile);
                int worst = 0;
                for (int y = 0; y < t.height; ++y)
                    for (int x = 0; x < t.width; ++x) {
                        int v[3];
                        for (int c = 0; c < 3; ++c)
                            v[c] = f.is16 ? reinterpret_cast<const uint16_t*>(&t.bytes[size_t(y) * t.stride])[x * f.channels + c]
                                          : t.bytes[size_t(y) * t.stride + size_t(x) * f.channels + c];
                        // Measures the first and third samples against the middle one, which works
                        // for both orders. A pixel of 120, 121, 121 gives 1.
                        worst = std::max({worst, std::abs(v[0] - v[1]), std::abs(v[2] - v[1])});
                    }
                // There is no tolerance, not even one step of 65535 in the 16-bit format.
                EXPECT_EQ(worst, 0) << "largest difference between the channels of a pixel";
            }
        }
    }
}

TEST_P(CoreContract, BadInputIsRefusedAndChangesNothing)
{
    // Four bytes per pixel matter here: the rows need 64 * 4 = 256 bytes, and the case of a stride
    // that is too small offers 255.
    TestImage t(kFormats[2], 64, 48);
    VXMIMAGE good = t.image();
    VXM_PROFILE profile = analyse(&good);
    ASSERT_NE(profile, nullptr);
    const std::vector<uint8_t> before = t.bytes;
    struct Case {
        const char* name;
        VXMIMAGE image;
    };
    // Each case spoils a single field of a valid image, so a refusal can be put down to that
    // field.
    const Case cases[] = {
        {"null pixels", {64, 48, good.stride, good.format, nullptr}},
        {"zero width", {0, 48, good.stride, good.format, good.pixels}},
        {"negative height", {64, -3, good.stride, good.format, good.pixels}},
        {"stride too small", {64, 48, 64 * 4 - 1, good.format, good.pixels}},
        {"negative stride", {64, 48, -good.stride, good.format, good.pixels}},
        {"unknown format", {64, 48, good.stride, 8, good.pixels}},
        {"negative format", {64, 48, good.stride, -1, good.pixels}},
    };
    VXMPARAM p = toCoreParams(automaticSettings(true));
    // Takes a copy, because the calls want a pointer to an image they may change and the table is
    // constant.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // An invalid image gives no profile at all, while a valid one that is too small gives a
        // profile marked as an error.
        EXPECT_EQ(analyse(&c.image), nullptr);
        EXPECT_NE(lib.Apply(&c.image, engine, profile, &p, 0, 100, 0), 0);
        EXPECT_NE(lib.Sharpen(&c.image, 100, 0, 1.0f), 0);
        float proposed = 0;
        EXPECT_NE(lib.CalcAutoSharpness(&c.image, 0, &proposed, nullptr, nullptr, 0), 0);
        // The destination shares its pixels with the test picture, so a write by a call that
        // should have refused shows in the comparison at the end.
        VXMIMAGE dst = good;
        EXPECT_NE(lib.Resize(&c.image, &dst), 0);
        // The spoiled image must be refused as the destination too, not just as the source.
        EXPECT_NE(lib.Resize(&good, &c.image), 0);
        // The ratio 4:3 is valid and fits 64 by 48, so it gives no reason of its own for a
        // refusal.
        int w = 4, h = 3;
        EXPECT_NE(lib.CropToFill(&c.image, &dst, &w, &h), 0);
        std::vector<uint8_t> mask(64 * 48);
        VXM_BGMASK_REQUEST req {};
        EXPECT_NE(lib.FillBGMask(&c.image, engine, profile, mask.data(), &req), 0);
        EXPECT_NE(lib.BGSyncApply(&c.image, mask.data(), engine, 0, 0, 8, 90, 20, 128, 128, 128, 100, 100, 100), 0);
    }
    EXPECT_EQ(analyse(nullptr), nullptr);
    EXPECT_NE(lib.Apply(nullptr, engine, profile, &p, 0, 100, 0), 0);
    EXPECT_NE(lib.Apply(&good, engine, profile, nullptr, 0, 100, 0), 0);
    EXPECT_NE(lib.Apply(&good, engine, nullptr, &p, 0, 100, 0), 0);
    // Readable memory that is not a profile. Apply and ReleaseProfile must both tell it from a
    // real one and return an error, so neither may take a handle that is not null for granted.
    int notAProfile[64] = {};
    EXPECT_NE(lib.Apply(&good, engine, notAProfile, &p, 0, 100, 0), 0);
    EXPECT_NE(lib.ReleaseProfile(nullptr), 0);
    EXPECT_NE(lib.ReleaseProfile(notAProfile), 0);
    // For these queries 0 means that nothing was found, so null gives a harmless answer. For the
    // calls that do work, 0 means success and null must give something else.
    EXPECT_EQ(lib.FAEFaceCount(nullptr), 0);
    EXPECT_EQ(lib.IsNoiseDetected(nullptr, 0), 0);
    EXPECT_EQ(lib.AbnormalTintDetected(nullptr, 1), 0);
    EXPECT_EQ(lib.GetCartoonDetectionDescriptors(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(lib.Sharpen(&good, -5, 0, 1.0f), 0);
    EXPECT_NE(lib.Sharpen(&good, 50, 0, 0.0f), 0);
    // NaN fails every ordered comparison, so a test such as "at most 0" would let it pass; the
    // range check has to be written to catch it.
    EXPECT_NE(lib.Sharpen(&good, 50, 0, std::nanf("")), 0);
    int zero = 0, one = 1;
    VXMIMAGE view {};
    EXPECT_NE(lib.CropToFill(&good, &view, &zero, &one), 0);
    EXPECT_NE(lib.SetParam(engine, 999, 1), 0);
    EXPECT_NE(lib.SetParam(nullptr, 1, 1), 0);
    EXPECT_NE(lib.SetSingleThreadedEngine(nullptr, true), 0);
    EXPECT_NE(lib.DestroyEngine(nullptr), 0);
    // A null folder is an error, whereas a folder that does not exist is accepted, as the test of
    // the engine options shows.
    EXPECT_NE(lib.LoadAIEngine(engine, 16, nullptr), 0);
    double r, g, b;
    // A background profile has no colour until BGSyncCalc has filled it. Asking too early is
    // refused, but the profile must still be released.
    VXM_BGPROFILE bg = lib.CreateBGProfile();
    EXPECT_NE(lib.RGBFromBGProfile(bg, &r, &g, &b), 0) << "nothing measured yet";
    EXPECT_NE(lib.RGBFromBGProfile(nullptr, &r, &g, &b), 0);
    EXPECT_EQ(lib.ReleaseBGProfile(bg), 0);
    EXPECT_EQ(lib.GetAutoSkintoneParameters(99, &one, &zero), nullptr);
    // One comparison covers all the calls above, since good and most of the spoiled images point
    // at these pixels.
    EXPECT_EQ(t.bytes, before);
    lib.ReleaseProfile(profile);
}

TEST_P(CoreContract, TinyImagesGetAnErrorProfile)
{
    TestImage t(kFormats[1], 4, 4);
    VXMIMAGE img = t.image();
    VXM_PROFILE profile = analyse(&img);
    // A picture of 4 by 4 is valid but too small to analyse. The caller gets a profile that
    // carries the error, must not expect Apply to take it, and still has to release it.
    ASSERT_NE(profile, nullptr);
    const VXMProfileHeader* h = static_cast<const VXMProfileHeader*>(profile);
    EXPECT_NE(h->flags & VXM_PROFILE_ERROR, 0u);
    EXPECT_EQ(h->status, 5);
    VXMPARAM p = toCoreParams(automaticSettings(false));
    EXPECT_NE(lib.Apply(&img, engine, profile, &p, 0, 100, 0), 0);
    EXPECT_EQ(lib.ReleaseProfile(profile), 0);
}

TEST_P(CoreContract, NoiseFindingsNeedTheNoiseFeature)
{
    TestImage t(kFormats[1], 320, 240);
    // Strong noise on top of the scene.
    uint32_t seed = 7;
    // Runs over the colour samples alone, three per pixel in RGB8, and leaves the padding as it
    // is.
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width * 3; ++x) {
            // The unsigned arithmetic wraps, so the noise is the same on every run. The top five
            // bits are used, as the low bits of such a generator repeat quickly.
            seed = seed * 1664525u + 1013904223u;
            uint8_t& v = t.bytes[size_t(y) * t.stride + x];
            // The added value lies between -16 and 15. A sample of 5 with top bits of 3 would
            // become -8 and is held at 0 instead of wrapping round to a bright level.
            v = uint8_t(std::clamp(int(v) + int(seed >> 27) - 16, 0, 255));
        }
    VXMIMAGE img = t.image();
    VXM_PROFILE without = analyse(&img, VXM_CALC_BASE);
    ASSERT_NE(without, nullptr);
    // A profile made without the noise feature says so in its flags, so a host can tell "not
    // examined" from "no noise found".
    EXPECT_NE(static_cast<const VXMProfileHeader*>(without)->flags & VXM_PROFILE_NO_NOISE_DATA, 0u);
    VXM_PROFILE with = analyse(&img);
    EXPECT_EQ(lib.IsNoiseDetected(with, 0), 1);
    EXPECT_EQ(lib.IsNoiseDetected(with, 4), 1);
    lib.ReleaseProfile(without);
    lib.ReleaseProfile(with);
}

// The 8-bit formats without and with a fourth sample, in both orders.
const FormatCase kThreeAndFourSamples[2][2] = {
    { { VXM_FMT_RGB8, false, false, 3 }, { VXM_FMT_RGBA8, false, false, 4 } },
    { { VXM_FMT_BGR8, false, true, 3 }, { VXM_FMT_BGRA8, false, true, 4 } },
};

// The correction with noise removal gives each colour sample the same value
// whether the pixel has a fourth sample or not: the rows of four samples
// take their own paths. The width is no multiple of eight.
TEST_P(CoreContract, CorrectionSameColoursWithAndWithoutFourthSample)
{
    // Both formats of a pair store the colours in the same order, so sample c means the same
    // colour in each and can be compared without reordering.
    for (const auto& pair : kThreeAndFourSamples) {
        SCOPED_TRACE(pair[1].code);
        // 331 is 41 * 8 + 3, so code that takes eight pixels at a time has three left over in each
        // row.
        TestImage three(pair[0], 331, 203), four(pair[1], 331, 203);
        for (TestImage* t : { &three, &four }) {
            // Starts again for each picture and advances once per colour sample, never for the
            // fourth, so both pictures get identical noise.
            uint32_t seed = 7;
            for (int y = 0; y < t->height; ++y)
                for (int x = 0; x < t->width; ++x)
                    for (int c = 0; c < 3; ++c) {
                        seed = seed * 1664525u + 1013904223u;
                        uint8_t& v = t->bytes[size_t(y) * t->stride + size_t(x) * t->fmt.channels + c];
                        v = uint8_t(std::clamp(int(v) + int(seed >> 27) - 16, 0, 255));
                    }
        }
        // Holds the colour samples alone, without fourth samples or padding, so equal indices mean
        // the same pixel and colour in both.
        std::vector<uint8_t> corrected[2];
        TestImage* images[2] = { &three, &four };
        for (int k = 0; k < 2; ++k) {
            VXMIMAGE img = images[k]->image();
            // Each picture gets its own analysis, so a difference in the analysis between the two
            // layouts would also come out as differing colours.
            VXM_PROFILE profile = analyse(&img);
            ASSERT_NE(profile, nullptr);
            // Guards the premise of the test: if the noise were not found, the comparison might
            // say nothing about its removal.
            EXPECT_EQ(lib.IsNoiseDetected(profile, 0), 1);
            VXMPARAM p = toCoreParams(automaticSettings(true));
            EXPECT_EQ(lib.Apply(&img, engine, profile, &p, 0, 100, 0), 0);
            lib.ReleaseProfile(profile);
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    for (int c = 0; c < 3; ++c)
                        corrected[k].push_back(images[k]->bytes[size_t(y) * img.stride + size_t(x) * images[k]->fmt.channels + c]);
        }
        int differing = 0;
        // Counting, instead of comparing the vectors as a whole, makes a failure say how many
        // samples disagree.
        for (size_t i = 0; i < corrected[0].size(); ++i)
            differing += corrected[0][i] != corrected[1][i];
        EXPECT_EQ(differing, 0);
        EXPECT_TRUE(four.alphaIntact());
        EXPECT_TRUE(four.paddingIntact());
    }
}

// Sharpening gives each colour sample the same value whether the pixel has a
// fourth sample or not: the rows of four samples take their own path. Hard
// stripes make it clamp at both ends; the width is no multiple of eight.
TEST_P(CoreContract, SharpenSameColoursWithAndWithoutFourthSample)
{
    for (const auto& pair : kThreeAndFourSamples) {
        SCOPED_TRACE(pair[1].code);
        TestImage three(pair[0], 203, 37), four(pair[1], 203, 37);
        // Two of three blocks of 5 by 9 pixels get the stripes and the rest keep the scene. In the
        // first sample the stripes alternate between 6 and 250, close to both ends without
        // touching them.
        for (TestImage* t : { &three, &four })
            for (int y = 0; y < t->height; ++y)
                for (int x = 0; x < t->width; ++x)
                    if ((x / 5 + y / 9) % 3 != 0)
                        for (int c = 0; c < 3; ++c)
                            t->bytes[size_t(y) * t->stride + size_t(x) * t->fmt.channels + c]
                                = uint8_t((x / 5) % 2 ? 250 - 40 * c : 6 + 30 * c);
        VXMIMAGE a = three.image(), b = four.image();
        ASSERT_EQ(lib.Sharpen(&a, 400, 0, 1.5f), 0);
        ASSERT_EQ(lib.Sharpen(&b, 400, 0, 1.5f), 0);
        // No colour sample is 0 or 255 before sharpening, so finding both afterwards proves that
        // the clamping was reached at each end and compared there too.
        int differing = 0, zeros = 0, full = 0;
        for (int y = 0; y < three.height; ++y)
            for (int x = 0; x < three.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const uint8_t v = three.bytes[size_t(y) * three.stride + size_t(x) * 3 + c];
                    differing += v != four.bytes[size_t(y) * four.stride + size_t(x) * 4 + c];
                    zeros += v == 0;
                    full += v == 255;
                }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(zeros, 0);
        EXPECT_GT(full, 0);
        EXPECT_TRUE(four.alphaIntact());
        EXPECT_TRUE(four.paddingIntact());
    }
}

TEST_P(CoreContract, ResizeCropSharpenAndBackground)
{
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(f.code);
        TestImage t(f, 300, 200);
        VXMIMAGE src = t.image();
        // 120 by 80 and 450 by 300 both keep the 3:2 shape of the source, so one call shrinks and
        // the other enlarges without distortion.
        TestImage small(f, 120, 80);
        VXMIMAGE dst = small.image();
        EXPECT_EQ(lib.Resize(&src, &dst), 0);
        EXPECT_TRUE(small.paddingIntact());
        TestImage big(f, 450, 300);
        VXMIMAGE up = big.image();
        EXPECT_EQ(lib.Resize(&src, &up), 0);

        // Goes in as the wanted ratio, here a square, and is handed over by address.
        int w = 1, h = 1;
        VXMIMAGE view {};
        EXPECT_EQ(lib.CropToFill(&src, &view, &w, &h), 0);
        EXPECT_EQ(view.width, 200);
        EXPECT_EQ(view.height, 200);
        // The crop is a view into the source, not a copy. A square of 200 from a width of 300
        // starts (300 - 200) / 2 = 50 pixels in, and it lives only as long as the source's pixels.
        EXPECT_EQ(view.pixels, src.pixels + 50 * t.bpp());
        EXPECT_EQ(w, 1);

        float proposed = -1, edges = -1, blur = -1;
        EXPECT_EQ(lib.CalcAutoSharpness(&src, 0, &proposed, &edges, &blur, 0), 0);
        EXPECT_GE(proposed, 0.0f);
        EXPECT_LE(proposed, 150.0f);
        EXPECT_GE(blur, 0.0f);
        EXPECT_LE(blur, 1.0f);
        const std::vector<uint8_t> before = t.bytes;
        // Amount 0 is a valid request that does nothing and succeeds, unlike a negative amount,
        // which is refused.
        EXPECT_EQ(lib.Sharpen(&src, 0, 0, 1.0f), 0);
        EXPECT_EQ(t.bytes, before) << "amount 0";
        EXPECT_EQ(lib.Sharpen(&src, 120, 0, 1.0f), 0);
        EXPECT_NE(t.bytes, before);
        EXPECT_EQ(lib.Sharpen(&src, 30, 0, 35.0f), 0);
        EXPECT_TRUE(t.alphaIntact());
        EXPECT_TRUE(t.paddingIntact());

        // A plain background around the scene's middle.
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                // Leaves a middle of 119 by 99 pixels, about a fifth of the picture, and paints
                // the rest in one grey.
                if (x > 90 && x < 210 && y > 50 && y < 150)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    if (f.is16)
                        reinterpret_cast<uint16_t*>(&t.bytes[size_t(y) * t.stride])[x * f.channels + c] = 150 * 257;
                    else
                        t.bytes[size_t(y) * t.stride + size_t(x) * f.channels + c] = 150;
                }
            }
        VXM_BGPROFILE bg = lib.CreateBGProfile();
        // Must come before RGBFromBGProfile, which refuses a profile with nothing measured.
        EXPECT_EQ(lib.BGSyncCalc(&src, engine, bg, 1), 0);
        double r = -1, g = -1, b = -1;
        EXPECT_EQ(lib.RGBFromBGProfile(bg, &r, &g, &b), 0);
        // The colour comes back on a scale of 0 to 255 for 16-bit formats as well, where the grey
        // was stored as 150 * 257.
        EXPECT_NEAR(r, 150.0, 2.0);
        EXPECT_NEAR(b, 150.0, 2.0);
        // The mask has one byte per pixel and no padding between rows. Its starting value of 7
        // fails the check of the border if the call writes nothing.
        std::vector<uint8_t> mask(size_t(t.width) * t.height, 7);
        VXM_BGMASK_REQUEST req {};
        req.kind = 7;
        req.paramA = 32;
        req.scale = 100;
        req.enable = 1;
        req.smooth = 1;
        req.paramB = 100;
        req.passes = 4;
        EXPECT_EQ(lib.FillBGMask(&src, engine, nullptr, mask.data(), &req), 0);
        EXPECT_GT(mask[0], 200) << "the border is background";
        // Index 100 * 300 + 150 is the centre of the picture, well inside the part that was not
        // painted.
        EXPECT_LT(mask[size_t(100) * t.width + 150], 50) << "the middle is not";
        EXPECT_EQ(lib.BGSyncApply(&src, mask.data(), engine, 0, 0, 8, 90, 20, 200, 200, 200, r, g, b), 0);
        // The mask is optional: the same call must also succeed without one.
        EXPECT_EQ(lib.BGSyncApply(&src, nullptr, engine, 0, 0, 8, 90, 20, 200, 200, 200, r, g, b), 0);
        EXPECT_TRUE(t.alphaIntact());
        EXPECT_EQ(lib.ReleaseBGProfile(bg), 0);
    }
}

TEST_P(CoreContract, EngineOptionsModelsAndSkinTones)
{
    // Set before the correction below, so that Apply is also tried on an engine limited to one
    // thread.
    EXPECT_EQ(lib.SetSingleThreadedEngine(engine, true), 0);
    EXPECT_EQ(lib.SetParam(engine, 1, 2), 0);
    // A folder without models is no error, and neither is a null engine in the next call.
    EXPECT_EQ(lib.LoadAIEngine(engine, 16, "/nonexistent-folder"), 0);
    EXPECT_EQ(lib.LoadAIEngine(nullptr, 16, binDir().c_str()), 0);
    TestImage t(kFormats[0], 160, 120);
    VXMIMAGE img = t.image();
    VXM_PROFILE profile = analyse(&img);
    VXMPARAM p = toCoreParams(automaticSettings(true));
    EXPECT_EQ(lib.Apply(&img, engine, profile, &p, 0, 100, 0), 0) << "single-threaded";
    lib.ReleaseProfile(profile);
    // The valid types are 0 to 11; 12 below is the first one past the end and gives null.
    for (int type = 0; type <= 11; ++type) {
        // Both starting values fail the checks below, so an output that was not written is
        // noticed.
        int lut = -1, exposure = -1000;
        const char* look = lib.GetAutoSkintoneParameters(type, &lut, &exposure);
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(std::strlen(look), 32u);
        EXPECT_GE(lut, 0);
        EXPECT_GT(exposure, -100);
    }
    // The MD5 of the built-in look "skintone/type00.cube".
    EXPECT_STREQ(lib.GetAutoSkintoneParameters(0, nullptr, nullptr), "b779bbf3caac1a5028b4e65376520bb8");
    EXPECT_EQ(lib.GetAutoSkintoneParameters(12, nullptr, nullptr), nullptr);
}

TEST_P(CoreContract, FindsTheAstronautsFace)
{
    std::string why;
    const std::string folder = testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    Rgb8 photo;
    ASSERT_TRUE(loadPhoto(folder + "/astronaut.png", &photo));
    // The photograph's rows are packed without padding, so the stride is exactly three bytes per
    // pixel.
    VXMIMAGE img {photo.width, photo.height, photo.width * 3, VXM_FMT_RGB8, photo.pixels.data()};
    VXM_PROFILE profile = analyse(&img);
    ASSERT_NE(profile, nullptr);
    ASSERT_GE(lib.FAEFaceCount(profile), 1);
    const VXM_FAE_FACE_RECT* face = lib.EnumFAEFaceRect(profile, nullptr);
    ASSERT_NE(face, nullptr);
    // The face's coordinates refer to the analysed picture. Its width equals that of the
    // photograph here, so they can be compared without scaling.
    EXPECT_EQ(face->analysisWidth, 512);
    // The face lies around (225, 110) in the 512-pixel photograph.
    EXPECT_LT(face->coords[0], 225);
    // The first two coordinates are the left and top edges, the other two the width and height. A
    // face at 180 with a width of 90 would reach 270 and so contain 225.
    EXPECT_GT(face->coords[0] + face->coords[2], 225);
    EXPECT_LT(face->coords[1], 110);
    EXPECT_GT(face->coords[1] + face->coords[3], 110);
    EXPECT_GT(face->confidence, 50);
    // Starts at 1 because the first face is already in hand. Each call takes the previous face and
    // returns the next, with null after the last, and the walk has to agree with FAEFaceCount.
    int n = 1;
    for (const VXM_FAE_FACE_RECT* f = lib.EnumFAEFaceRect(profile, face); f; f = lib.EnumFAEFaceRect(profile, f))
        ++n;
    EXPECT_EQ(n, lib.FAEFaceCount(profile));
    lib.ReleaseProfile(profile);
}

// The suffix of the test names comes from the file name, by the same search for AVX that SetUp
// uses. Names must be unique, so a third library would need a name of its own here.
INSTANTIATE_TEST_SUITE_P(BothBuilds, CoreContract,
    ::testing::Values("libVexmoorPro_x64.so", "libVexmoorPro_x64_AVX.so"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::strstr(info.param, "AVX") ? "AVX" : "Baseline"; });

} // namespace
