/*
 * Tests the conversions from image descriptors and parameter sets to the values the core takes,
 * then runs correction, sharpening and resizing on a platform backed by a fake core. The
 * conversion tests need no platform. The others use a fixture that resets the fakes, creates the
 * platform and releases it afterwards; where it matters what reached the core, they read the
 * fake's call counter or last argument.
 */
#include "CoreCalls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "EngineHostTesting.h"
#include "PrecalcParams.h"
#include "VXMPlatformImpl.h"

using namespace testing_support;

namespace {

// Zeroed one-row descriptor without pixel data, enough for code that looks at depth, width and
// stride; tests that touch pixels fill in the rest.
VexmoorImageTransfer descriptor(uint32_t depth, int width, int stride)
{
    VexmoorImageTransfer d;
    std::memset(&d, 0, sizeof(d));
    d.depth = depth;
    d.width = width;
    d.height = 1;
    d.stride = stride;
    return d;
}

} // namespace

TEST(CoreCalls, PixelFormatsOfDescriptors)
{
    // The number of samples follows from stride against width: 30 for 10 pixels is three bytes
    // each, and a padded 41 still counts as four. Depth 2 gives 8-bit three-sample formats even at
    // stride 80. For 16 bits with alpha the red-eye format is the same in both channel orders, and
    // that is the layout swapRBinBGRA16 swaps.
    const struct {
        uint32_t depth;
        int stride; // for width 10
        int core, coreBGR, re, reBGR;
    } cases[] = {
        { 0, 30, VXM_FMT_RGB8, VXM_FMT_BGR8, RE_FMT_RGB8, RE_FMT_BGR8 },
        { 0, 40, VXM_FMT_RGBA8, VXM_FMT_BGRA8, RE_FMT_RGBA8, RE_FMT_BGRA8 },
        { 0, 41, VXM_FMT_RGBA8, VXM_FMT_BGRA8, RE_FMT_RGBA8, RE_FMT_BGRA8 },
        { 1, 60, VXM_FMT_RGB16, VXM_FMT_BGR16, RE_FMT_RGB16, RE_FMT_BGR16 },
        { 1, 80, VXM_FMT_RGBA16, VXM_FMT_BGRA16, RE_FMT_RGBA16, RE_FMT_RGBA16 },
        { 2, 80, VXM_FMT_RGB8, VXM_FMT_BGR8, RE_FMT_RGB8, RE_FMT_BGR8 },
    };
    for (const auto& c : cases) {
        const VexmoorImageTransfer d = descriptor(c.depth, 10, c.stride);
        EXPECT_EQ(getPCFmt(&d, false), c.core) << c.depth << "/" << c.stride;
        EXPECT_EQ(getPCFmt(&d, true), c.coreBGR) << c.depth << "/" << c.stride;
        EXPECT_EQ(getReFmt(&d, false), c.re) << c.depth << "/" << c.stride;
        EXPECT_EQ(getReFmt(&d, true), c.reBGR) << c.depth << "/" << c.stride;
    }
    // The 9s show that the outputs are written: the known format leaves a sum of 3, the unknown
    // one a sum of 0.
    int s = 9, b = 9, a = 9;
    vxmimagePropertiesFromFormat(VXM_FMT_BGRA16, &s, &b, &a);
    EXPECT_EQ(s + b + a, 3);
    vxmimagePropertiesFromFormat(42, &s, &b, &a);
    EXPECT_EQ(s + b + a, 0);
}

TEST(CoreCalls, CoreParameterRecordFromAParameterSet)
{
    ParametersPC p;
    p.exposureOn = 1;
    p.ASSOn = 0;
    p.iStrength = 77;
    p.fContrast = 0.456f;
    p.skinDepthOn = true;
    p.iSkinDepth = 40;
    p.skinDepthBias = 3;
    p.iLightDiffusion = 25;
    p.iFidelity = 60;
    p.selectiveColor[7].L = 5;
    VXMPARAM v;
    EXPECT_EQ(setPCV7Param(p, &v), int(p.doPC()));
    EXPECT_EQ(v.doCorrection, 1);
    EXPECT_EQ(v.exposureStrength, 77);
    EXPECT_EQ(v.autoExposure, 0);
    // 0.456 * 100 is cut to 45, not rounded to 46.
    EXPECT_EQ(v.contrast, 45);
    EXPECT_EQ(v.skinDepthBias, 3);
    EXPECT_FLOAT_EQ(v.skinDepth, 0.4f);
    EXPECT_FLOAT_EQ(v.lightDiffusion, 0.25f);
    EXPECT_FLOAT_EQ(v.fidelity, 0.6f);
    EXPECT_EQ(v.selectiveColor[7][6], 5);
    EXPECT_EQ(v.noiseRemovalOn, 1);

    // Automatic exposure sends strength 0 although iStrength is still 77, and zero opacity turns
    // the correction off.
    p.ASSOn = 1;
    p.pcOpacity = 0;
    setPCV7Param(p, &v);
    EXPECT_EQ(v.exposureStrength, 0);
    EXPECT_EQ(v.autoExposure, 1);
    EXPECT_EQ(v.doCorrection, 0);

    // Mode 2 gives 0 even with both switches on, mode 1 gives 1 if exposure or contrast is on, and
    // modes 0 and 7 give 1 with both off.
    const struct {
        int mode, exposure, contrast, expected;
    } ranges[] = { { 2, 1, 1, 0 }, { 1, 1, 0, 1 }, { 1, 0, 1, 1 }, { 1, 0, 0, 0 }, { 0, 0, 0, 1 }, { 7, 0, 0, 1 } };
    for (const auto& r : ranges) {
        p.iDynamicRangeMode = r.mode;
        p.exposureOn = r.exposure;
        p.contrastOn = r.contrast;
        setPCV7Param(p, &v);
        EXPECT_EQ(v.dynamicRange, r.expected) << r.mode << r.exposure << r.contrast;
    }
}

TEST(CoreCalls, SwapRedAndBlueOnlyFor16BitWithAlpha)
{
    std::vector<uint16_t> px = { 1, 2, 3, 4, 5, 6, 7, 8 };
    VexmoorImageTransfer d = descriptor(1, 2, 16);
    d.data = reinterpret_cast<uint8_t*>(px.data());
    swapRBinBGRA16(&d, false);
    EXPECT_EQ(px[0], 1);
    // Samples 0 and 2 of both pixels change places: 1 2 3 4 5 6 7 8 becomes 3 2 1 4 7 6 5 8.
    swapRBinBGRA16(&d, true);
    EXPECT_EQ(px[0], 3);
    EXPECT_EQ(px[6], 5);
    d.stride = 12; // no alpha
    swapRBinBGRA16(&d, true);
    EXPECT_EQ(px[0], 3);
}

class CoreCallsWithCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetFakes();
        m_platform = static_cast<VXMPlatformImpl*>(
            VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), "", "", true, false, 0));
    }
    void TearDown() override { m_platform->Release(); }
    VXMPlatformImpl* m_platform = nullptr;
};

TEST_F(CoreCallsWithCore, DoVexmoorNeedsAProfile)
{
    std::vector<uint8_t> pixels(64 * 64 * 4, 100);
    VexmoorImageTransfer d = descriptor(0, 64, 256);
    d.height = 64;
    d.data = pixels.data();
    PrecalcParams pre(m_platform);
    ParametersPC p;
    // -5 is a marker that shows whether the function wrote the value.
    int exposure = -5;
    EXPECT_FALSE(DoVexmoor(p, &d, &pre, nullptr, true, &exposure, false, false));
    EXPECT_EQ(fakeCore()->applyCalls, 0);
    EXPECT_EQ(exposure, -5);
    // A return of 0 means the parameters were computed; from here on DoVexmoor has its profile and
    // reaches the core.
    ASSERT_EQ(pre.precalculateParams(&d, &d, nullptr, -1, "", false, nullptr, true, false, false, false, false,
                  false, false, 0, nullptr, 0, nullptr, nullptr),
        0);
    EXPECT_TRUE(DoVexmoor(p, &d, &pre, nullptr, false, &exposure, false, false));
    EXPECT_EQ(exposure, -5) << "written only when asked";
    EXPECT_TRUE(DoVexmoor(p, &d, &pre, nullptr, true, &exposure, false, false));
    EXPECT_EQ(fakeCore()->applyCalls, 2);
    // No red eyes detected: nothing to correct.
    EXPECT_FALSE(DoRedEye(&pre, &d, false));
}

TEST_F(CoreCallsWithCore, SharpenAmounts)
{
    VXMIMAGE image { 10, 10, 40, VXM_FMT_RGBA8, nullptr };
    EXPECT_TRUE(vxmSharpen(&image, false, true, 0, nullptr, 1, 0));
    // Automatic mode adds 50 to the amount and stops at 0, where -100 would give -50. A manual
    // amount passes through unchanged.
    const struct {
        bool automatic;
        int amount, expected;
    } cases[] = { { true, 0, 50 }, { true, 100, 150 }, { true, -100, 0 }, { true, 50, 100 }, { false, 70, 70 } };
    for (const auto& c : cases) {
        EXPECT_TRUE(vxmSharpen(&image, true, c.automatic, c.amount, m_platform, 1, 0));
        EXPECT_EQ(fakeCore()->lastSharpenAmount, c.expected) << c.amount;
    }
}

TEST_F(CoreCallsWithCore, ResizedCopiesKeepTheAspect)
{
    std::vector<uint8_t> pixels(size_t(4000) * 3000 * 3, 1);
    VXMIMAGE src { 4000, 3000, 12000, VXM_FMT_RGB8, pixels.data() };
    // Without crop one requested side is met and the other follows the 4:3 source: 1000 by 1000
    // gives a height of 750, while 800 by 1200 is led by its height and becomes 1600 wide, more
    // than asked. With crop the size is exact.
    const struct {
        int w, h;
        bool crop;
        int ew, eh;
    } cases[] = { { 1000, 1000, false, 1000, 750 }, { 800, 1200, false, 1600, 1200 }, { 500, 500, true, 500, 500 } };
    for (const auto& c : cases) {
        VXMIMAGE dst;
        std::memset(&dst, 0, sizeof(dst));
        ASSERT_TRUE(allocVxmResized(&src, &dst, c.w, c.h, c.crop, m_platform));
        EXPECT_EQ(dst.width, c.ew);
        EXPECT_EQ(dst.height, c.eh);
        EXPECT_EQ(dst.stride, c.ew * 3);
        EXPECT_EQ(dst.format, VXM_FMT_RGB8);
        // The resized pixels belong to the caller and are released with free.
        std::free(dst.pixels);
    }
}
