// The correction pipeline with the test double of the core: the order of
// its steps, what a stop skips, the local layers and their masks, the
// look groups and the whole-image steps.
#include "Pipeline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <QTemporaryDir>

#include "EngineHostTesting.h"
#include "Lut1D.h"
#include "Lut3D.h"
#include "ParametersPCStack.h"
#include "PrecalcParams.h"
#include "TestImages.h"
#include "VXMPlatformImpl.h"

using namespace testing_support;

namespace {

// Everything off but the overall strength.
ParametersPC blank()
{
    // The zeroed struct goes through FromVXMParams, so the fields follow the real conversion. The
    // strength has to be set by hand: left at 0, it would skip the core pass.
    VXMParams r;
    std::memset(&r, 0, sizeof(r));
    r.pcOpacity = 100;
    ParametersPC p;
    p.FromVXMParams(&r);
    return p;
}

TestImage uniform(int w, int h, int samples, int value)
{
    TestImage img = makeTestImage(w, h, false, samples);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c)
                img.set(x, y, c, value);
            if (samples == 4)
                img.set(x, y, 3, 77);
        }
    return img;
}

// Records the progress reports and asks for a stop at one chosen count. The callback returns true
// just for the report equal to stopAt, and the default -1 matches none of the counts these tests
// expect. The object travels as the context pointer, so it must outlive the run.
struct Reports {
    std::vector<int> done;
    int stopAt = -1;
    static bool callback(int done, int, void* context)
    {
        auto* r = static_cast<Reports*>(context);
        r->done.push_back(done);
        return done == r->stopAt;
    }
};

// A table of size points per axis: output = f(input) with inputs in 0..1.
template <typename F> LutContext* table(int size, F f)
{
    LutContext* c = createLutContext(nullptr);
    c->size = size;
    for (int r = 0; r < size; ++r)
        for (int g = 0; g < size; ++g)
            for (int b = 0; b < size; ++b) {
                // Dividing by size - 1 puts the last point at exactly 1: size 3 gives the inputs
                // 0, 0.5 and 1. A size of 1 would divide 0 by 0, so at least 2 points are needed.
                const float in[3] = { r / float(size - 1), g / float(size - 1), b / float(size - 1) };
                f(in, c->table[r][g][b]);
            }
    return c;
}

// Parameters take the raw pointer from get(), so a Table has to stay alive until the run that uses
// it is over.
struct LutFree {
    void operator()(LutContext* c) const { deleteLutContext(c); }
};
using Table = std::unique_ptr<LutContext, LutFree>;

// The expected result of a strength blend in fixed point. The two weights add up to 65535, and the
// added 32767 rounds to the nearest integer. At strength 50, w is 65535 - 32767 = 32768, so
// original 100 and corrected 120 give 7241607 / 65535 = 110. At strength 100, w is 0 and the
// corrected value comes back unchanged.
int blendOf(int original, int corrected, int opacity)
{
    const uint32_t w = uint32_t(65535 - opacity * 65535 / 100);
    return int((uint64_t(w) * uint32_t(original) + uint64_t(65535 - w) * uint32_t(corrected) + 32767) / 65535);
}

class Pipeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetFakes();
        platform = VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), dir.path().toUtf8().constData(),
            dir.path().toUtf8().constData(), true, false, 0);
        ASSERT_NE(platform, nullptr);
        pre = std::make_unique<PrecalcParams>(static_cast<VXMPlatformImpl*>(platform));
        TestImage analysed = makeTestImage(64, 64, false, 4);
        VexmoorImageTransfer d = analysed.descriptor();
        // This analysis already counts as a core call, so a test that checks calcCalls must note
        // the count first or reset the fakes.
        ASSERT_EQ(pre->precalculateParams(&d, &d, nullptr, -1, "", false, nullptr, true, false, false, false, false,
                      false, false, 0, nullptr, 0, nullptr, nullptr),
            0);
        ASSERT_NE(pre->getVXMProfile(), nullptr);
    }
    void TearDown() override
    {
        pre.reset();
        platform->Release();
    }

    bool run(TestImage& img, ParametersPC& p, Reports* reports = nullptr, VXMDetector* detector = nullptr)
    {
        return applyCorrectionToBuffer(img.descriptor(), nullptr, &p, pre.get(), detector, -1, "", nullptr, 2, 11,
            reports ? Reports::callback : nullptr, reports);
    }
    bool runStack(TestImage& img, ParametersPCStack& s, Reports* reports = nullptr, VXMDetector* detector = nullptr)
    {
        return applyCorrectionToBufferStacked(img.descriptor(), nullptr, &s, pre.get(), detector, -1, "", nullptr,
            2, 11 * s.numStackRuns(), reports ? Reports::callback : nullptr, reports);
    }

    QTemporaryDir dir;
    IVXMPlatform* platform = nullptr;
    std::unique_ptr<PrecalcParams> pre;
};

} // namespace

TEST_F(Pipeline, StepsAndWhatAStopSkips)
{
    // Pre-processing exposure (all samples), the core pass (red + 20) and
    // its half-strength blend, then an offset of the blue samples.
    TestImage probe = uniform(1, 1, 4, 100);
    // Applying the step to a single pixel yields the expected value, so the table below does not
    // depend on the shape of the exposure curve.
    applyEV(probe.data(), probe.stride(), 1, 1, false, 0, true, -40);
    const int ev = probe.sample(0, 0, 0);
    ASSERT_GT(ev, 100);

    // Each row holds the image left by a stop at that report. Report 4 comes before the core pass,
    // 5 between the core pass and the blend, 6 after the blend, and even at 8 the blue offset is
    // still skipped. The blend mixes with 100, the value before the exposure step, not with ev.
    struct Case {
        int stopAt;
        bool result;
        int red, green, blue;
    } cases[] = {
        { -1, true, blendOf(100, ev + 20, 50), blendOf(100, ev, 50), blendOf(100, ev, 50) + 7 },
        { 4, false, ev, ev, ev },
        { 5, false, ev + 20, ev, ev },
        { 6, false, blendOf(100, ev + 20, 50), blendOf(100, ev, 50), blendOf(100, ev, 50) },
        { 8, false, blendOf(100, ev + 20, 50), blendOf(100, ev, 50), blendOf(100, ev, 50) },
    };
    for (const Case& c : cases) {
        fakeCore()->applyAddRed = 20;
        TestImage img = uniform(16, 8, 4, 100);
        ParametersPC p = blank();
        p.exposureOn = 1;
        p.pcOpacity = 50;
        p.bPreprocessEV = true;
        p.iPreprocessEV = -40;
        p.iDeltaB = 7;
        Reports reports;
        // The callback asks for the stop once and returns false afterwards, so the pipeline has to
        // remember it: with stopAt 4, reports 5 to 8 no longer ask, yet the blend and the offset
        // must stay out.
        reports.stopAt = c.stopAt;
        EXPECT_EQ(run(img, p, &reports), c.result) << c.stopAt;
        EXPECT_EQ(reports.done, (std::vector<int> { 4, 5, 6, 7, 8 })) << "every report is made";
        EXPECT_EQ(img.sample(3, 5, 0), c.red) << c.stopAt;
        EXPECT_EQ(img.sample(3, 5, 1), c.green) << c.stopAt;
        EXPECT_EQ(img.sample(3, 5, 2), c.blue) << c.stopAt;
        EXPECT_EQ(img.sample(3, 5, 3), 77) << "the fourth sample never changes";
    }
}

TEST_F(Pipeline, OverallStrengthGatesTheCorePass)
{
    fakeCore()->applyAddRed = 20;
    fakeCore()->applyExposure = 77;
    ParametersPC p = blank();
    p.exposureOn = 1;
    p.ASSOn = 1;
    p.iDeltaG = 5;
    p.pcOpacity = 0;
    TestImage img = uniform(8, 8, 3, 100);
    VXMDetector detector;
    std::memset(&detector, 0, sizeof(detector));
    EXPECT_TRUE(run(img, p, nullptr, &detector));
    EXPECT_EQ(fakeCore()->applyCalls, 0) << "no core pass at strength 0";
    EXPECT_EQ(img.sample(0, 0, 0), 100);
    EXPECT_EQ(img.sample(0, 0, 1), 105) << "the later steps still run";
    EXPECT_FALSE(detector.bAutoExposureDone);

    p.pcOpacity = 100;
    // A new image is needed because the run at strength 0 raised green to 105. The detector is
    // kept, as its flag is still false.
    img = uniform(8, 8, 3, 100);
    EXPECT_TRUE(run(img, p, nullptr, &detector));
    EXPECT_EQ(fakeCore()->applyCalls, 1);
    EXPECT_EQ(img.sample(0, 0, 0), 120) << "full strength: no blend";
    EXPECT_TRUE(detector.bAutoExposureDone);
    EXPECT_EQ(detector.iAutoexposure, 77);
}

TEST_F(Pipeline, SeparatePassesAfterAFreshAnalysis)
{
    const int analyses = fakeCore()->calcCalls;
    ParametersPC p = blank();
    p.exposureOn = 1;
    p.noiseRemovalOn = 1;
    TestImage img = uniform(40, 40, 4, 100);
    EXPECT_TRUE(run(img, p));
    ASSERT_EQ(fakeCore()->applyCalls, 1) << "without a fresh analysis the core pass removes the noise";
    // As the checks here read the log, entry 0 of a pass tells whether exposure was on, entry 1
    // noise removal and entry 2 pre-processing. One pass does exposure and noise together here.
    EXPECT_EQ(fakeCore()->applyLog[0][1], 1);
    EXPECT_EQ(fakeCore()->calcCalls, analyses);

    // The dynamic step changes the image: noise is removed on its own, with
    // the caller's analysis, and the core pass uses a fresh one.
    pre->dynamicGlobal = static_cast<int32_t*>(std::calloc(PrecalcParams::kDynamicGlobalCount, sizeof(int32_t)));
    pre->dynamicLocal = static_cast<int32_t*>(std::calloc(PrecalcParams::kDynamicLocalCount, sizeof(int32_t)));
    pre->dynamicWeights = static_cast<int32_t*>(std::calloc(PrecalcParams::kDynamicWeightCount, sizeof(int32_t)));
    p.bDynamic = true;
    p.iDynamic = 50;
    resetFakes();
    EXPECT_TRUE(run(img, p));
    ASSERT_EQ(fakeCore()->applyCalls, 2);
    EXPECT_EQ(fakeCore()->applyLog[0][0], 0) << "noise pass";
    EXPECT_EQ(fakeCore()->applyLog[0][1], 1);
    EXPECT_EQ(fakeCore()->applyLog[1][0], 1) << "core pass";
    EXPECT_EQ(fakeCore()->applyLog[1][1], 0);
    EXPECT_EQ(fakeCore()->calcCalls, 1);
    // The core pass ran with noise removal off, but the caller's parameters must come back as they
    // were, or the next run would lose its noise step.
    EXPECT_EQ(p.noiseRemovalOn, 1) << "restored";

    // The pre-processing pass runs first and once.
    p.bDynamic = false;
    // With the dynamic step off, it is now the pre-processing that leads to a separate noise pass:
    // three core calls, in the order pre-processing, noise, core.
    p.dp2_bEnable = true;
    resetFakes();
    EXPECT_TRUE(run(img, p));
    ASSERT_EQ(fakeCore()->applyCalls, 3);
    EXPECT_EQ(fakeCore()->applyLog[0][2], 1) << "pre-processing pass";
    EXPECT_EQ(fakeCore()->applyLog[0][0], 0);
    EXPECT_EQ(fakeCore()->applyLog[1][1], 1) << "noise pass";
    EXPECT_EQ(fakeCore()->applyLog[2][2], 0) << "the core pass does not repeat it";
    EXPECT_TRUE(p.dp2_bEnable) << "restored";
}

TEST_F(Pipeline, LookGroupsKeepTheirOrderMergedOrNot)
{
    // Neutral density inverts red, then the input look halves it.
    Table invert(table(2, [](const float* in, float* out) {
        out[0] = 1 - in[0];
        out[1] = in[1];
        out[2] = in[2];
    }));
    // Size 2 equals the size of the neutral density table and size 3 does not; both pairings must
    // give the same image.
    for (int size : { 2, 3 }) {
        Table halve(table(size, [](const float* in, float* out) {
            out[0] = in[0] / 2;
            out[1] = in[1];
            out[2] = in[2];
        }));
        ParametersPC p = blank();
        p.lutNeutralDensity = invert.get();
        p.iNeutralDensity = 100;
        p.lutIn = halve.get();
        p.iInLUTstrength = 100;
        TestImage img = uniform(8, 8, 3, 100);
        EXPECT_TRUE(run(img, p));
        // Inverting turns 100 into 155, and halving that gives about 77. In the reverse order the
        // result would be 50 and then 205, far outside the tolerance, so swapped looks cannot
        // pass.
        EXPECT_NEAR(img.sample(2, 2, 0), 155 / 2, 1) << "tables of sizes 2 and " << size;
        EXPECT_NEAR(img.sample(2, 2, 1), 100, 1);
    }

    // The output look's copy takes the contrast; the caller's table stays.
    Table look(table(16, [](const float* in, float* out) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }));
    // Point 4 of 16 lies at 4 / 15, about 0.27, inside the shadows and not at an end of the range.
    // If the contrast were written into the caller's table, a second run would apply it twice.
    const float corner = look->table[4][0][0][0];
    ParametersPC p = blank();
    p.lutOut = look.get();
    p.iOutLUTstrength = 100;
    p.iOutLUTcontrast = 80;
    TestImage img = uniform(8, 8, 3, 60);
    EXPECT_TRUE(run(img, p));
    EXPECT_LT(img.sample(0, 0, 0), 60) << "more contrast darkens the shadows";
    EXPECT_EQ(look->table[4][0][0][0], corner);

    // A finishing value picks the plus table when positive, else the minus one.
    Table toBlack(table(2, [](const float*, float* out) { out[0] = out[1] = out[2] = 0; }));
    Table toWhite(table(2, [](const float*, float* out) { out[0] = out[1] = out[2] = 1; }));
    // The magnitude is the strength of the chosen table in percent. 40 mixes 100 with black: 100 *
    // 0.6 = 60. -40 mixes it with white: 60 + 255 * 0.4 = 162. At 0 the image keeps its 100.
    for (int v : { 40, -40, 0 }) {
        ParametersPC q = blank();
        q.lutFinishSaturationPlus = toBlack.get();
        q.lutFinishSaturationMinus = toWhite.get();
        q.iFinishSaturation = v;
        TestImage im = uniform(4, 4, 3, 100);
        EXPECT_TRUE(run(im, q));
        const int expected = v > 0 ? 60 : (v < 0 ? 162 : 100);
        EXPECT_NEAR(im.sample(1, 1, 0), expected, 1) << v;
    }
}

TEST_F(Pipeline, LocalLayersStartFromTheirOwnImages)
{
    // Layers 1 and 2 both start from the result of layer 0, so where both cover the image the
    // second wins and the red offset is lost. Layer 3 starts from what the earlier layers left, so
    // its blue offset comes on top. With layer 2 off, the red of layer 1 stays.
    struct Case {
        bool on[4];
        int red, green, blue;
    } cases[] = {
        { { true, true, true, true }, 100, 110, 110 }, // layer 2 replaces layer 1, layer 3 adds to both
        { { true, false, true, false }, 100, 110, 100 },
        { { true, false, false, true }, 100, 100, 110 },
        { { true, true, false, false }, 110, 100, 100 },
    };
    for (const Case& c : cases) {
        ParametersPCStack s(4);
        for (int i = 0; i < 4; ++i) {
            s.params[size_t(i)] = blank();
            s.masks[size_t(i)].type = c.on[i] ? 1 : 0;
        }
        s.params[1].iDeltaR = 10;
        s.params[2].iDeltaG = 10;
        s.params[3].iDeltaB = 10;
        TestImage img = uniform(32, 32, 3, 100);
        EXPECT_TRUE(runStack(img, s));
        EXPECT_NEAR(img.sample(5, 5, 0), c.red, 2);
        EXPECT_NEAR(img.sample(5, 5, 1), c.green, 2);
        EXPECT_NEAR(img.sample(5, 5, 2), c.blue, 2);
    }
}

TEST_F(Pipeline, LocalLayersReportFromTheirShareOfTheTotal)
{
    ParametersPCStack s(4);
    for (ParametersPC& p : s.params)
        p = blank();
    // Layer 0 runs without its mask being set here, while layer 3, whose mask is not switched on,
    // adds no reports.
    s.masks[1].type = 1;
    s.masks[2].type = 1;
    TestImage img = uniform(16, 16, 3, 100);
    Reports reports;
    EXPECT_TRUE(runStack(img, s, &reports));
    // Layer 0 reports 4 to 8. The two local layers report the same five steps as 2 to 6 and, 11
    // further on, as 13 to 17. The counts do not rise throughout: 8 is followed by 2.
    EXPECT_EQ(reports.done, (std::vector<int> { 4, 5, 6, 7, 8, 2, 3, 4, 5, 6, 13, 14, 15, 16, 17 }));

    s.skip = true;
    reports.done.clear();
    const std::vector<uint8_t> before = img.bytes;
    s.params[0].iDeltaR = 50;
    EXPECT_TRUE(runStack(img, s, &reports)) << "a skipped stack does nothing";
    EXPECT_TRUE(reports.done.empty());
    EXPECT_EQ(img.bytes, before);
}

TEST_F(Pipeline, GraduatedLayerChangesOnlyItsArea)
{
    ParametersPCStack s(4);
    for (ParametersPC& p : s.params)
        p = blank();
    // The image is 64 rows high, so the edge lies near row 32. Rows up to 28 must take the full
    // offset and rows from 36 must keep their exact value; the rows between are left unchecked.
    s.masks[1].type = 3; // the top half, hard edge
    s.masks[1].height = 0;
    s.masks[1].feather = 0;
    s.params[1].iDeltaR = 50;
    TestImage img = uniform(64, 64, 4, 100);
    EXPECT_TRUE(runStack(img, s));
    for (int y : { 0, 10, 28 })
        EXPECT_NEAR(img.sample(20, y, 0), 150, 1) << y;
    for (int y : { 36, 50, 63 })
        EXPECT_EQ(img.sample(20, y, 0), 100) << y;
    EXPECT_EQ(img.sample(20, 5, 1), 100);
}

TEST_F(Pipeline, LocalContrastThenSharpening)
{
    // The local contrast radius depends on the image size and not on fSharpenRadius, which belongs
    // to the second step.
    struct Case {
        int w, h;
        float radius;
    } cases[] = { { 100, 80, 25 }, { 1000, 700, 29 }, { 1500, 1400, 50 } };
    for (const Case& c : cases) {
        resetFakes();
        ParametersPCStack s(1);
        s.params[0] = blank();
        s.params[0].bLocalContrast = true;
        s.params[0].iLocalContrast = 30;
        s.params[0].sharpenOn = 1;
        s.params[0].shrp_scal_1 = 0.5f;
        s.params[0].iSharpenThreshold = 3;
        s.params[0].fSharpenRadius = 1.5f;
        TestImage img = makeTestImage(c.w, c.h, false, 3);
        EXPECT_TRUE(runStack(img, s));
        ASSERT_EQ(fakeCore()->sharpenCalls, 2) << c.w;
        // Both steps use the core's sharpening, so the call order is the step order: index 0 is
        // local contrast, index 1 the sharpening proper, whose scale of 0.5 becomes an amount of
        // 50.
        EXPECT_EQ(fakeCore()->sharpenAmounts[0], 30);
        EXPECT_EQ(fakeCore()->sharpenRadii[0], c.radius) << c.w;
        EXPECT_EQ(fakeCore()->sharpenThresholds[0], 0);
        EXPECT_EQ(fakeCore()->sharpenAmounts[1], 50);
        EXPECT_EQ(fakeCore()->sharpenRadii[1], 1.5f);
        EXPECT_EQ(fakeCore()->sharpenThresholds[1], 3);
    }
}

TEST_F(Pipeline, BackgroundDetectionAndBalancing)
{
    ParametersPCStack s(1);
    s.params[0] = blank();
    TestImage img = uniform(40, 30, 4, 100);
    VXMDetector detector;
    std::memset(&detector, 0, sizeof(detector));
    EXPECT_TRUE(runStack(img, s, nullptr, &detector));
    EXPECT_EQ(fakeCore()->bgSyncCalcCalls, 0) << "nothing asked";

    detector.bDoBGDetection = true;
    EXPECT_TRUE(runStack(img, s, nullptr, &detector));
    EXPECT_TRUE(detector.bDoneBGDetection);
    EXPECT_EQ(detector.rgbBG, 0x0A141Eu);
    EXPECT_EQ(fakeCore()->bgSyncApplyCalls, 0);

    // A buffer that is not the engine host's image gets a mask of its own.
    fakeCore()->fillBGMaskValue = 200;
    s.params[0].bgm_bApply = true;
    s.params[0].bgm_rgbTarget = 0x406080;
    // The four shares all differ, so arguments passed in the wrong order would show in the
    // lastBGShares checks.
    s.params[0].bgm_iExposure = 10;
    s.params[0].bgm_iTolerance = 8;
    s.params[0].bgm_iBG = 90;
    s.params[0].bgm_iFG = 20;
    detector.bDoBGDetection = false;
    EXPECT_TRUE(runStack(img, s, nullptr, &detector));
    EXPECT_EQ(fakeCore()->fillBGMaskCalls, 1);
    EXPECT_EQ(fakeCore()->lastFillBGMaskFormat, VXM_FMT_RGBA8);
    EXPECT_EQ(fakeCore()->bgSyncApplyCalls, 1);
    // The fake filled the mask with 200, so finding it here shows that the balancing received that
    // very mask.
    EXPECT_EQ(fakeCore()->lastBGMaskFirst, 200);
    EXPECT_EQ(fakeCore()->lastBGTarget[0], 0x40);
    EXPECT_EQ(fakeCore()->lastBGTarget[1], 0x60);
    EXPECT_EQ(fakeCore()->lastBGTarget[2], 0x80);
    EXPECT_EQ(fakeCore()->lastBGShares[0], 10);
    EXPECT_EQ(fakeCore()->lastBGShares[1], 8);
    EXPECT_EQ(fakeCore()->lastBGShares[2], 90);
    EXPECT_EQ(fakeCore()->lastBGShares[3], 20);
}
