/*
 * Drives DoDynamic with hand-made models whose outcome can be worked out on paper, then checks
 * runDynamicStep, which offers the image to a delegate before doing the step itself. A model holds
 * fixed-point gains and offsets per tone bin and channel; the weights decide how much the local
 * model counts against the global one. Strength mixes the result with the original. The last
 * argument of DoDynamic gives plain channel results at 100 and the original colour ratios at 0.
 */
#include "DynamicTone.h"

#include <gtest/gtest.h>

#include <vector>

#include "IVXMProcessingDelegate.h"
#include "TestImages.h"

namespace {

// 1.0 in the fixed-point scale of gains, offsets and weights.
constexpr int kOne = 65025;

// Models with one gain and offset for every bin, channel and cell.
struct Models {
    std::vector<int32_t> global = std::vector<int32_t>(54);
    std::vector<int32_t> local = std::vector<int32_t>(16 * 16 * 54);
    std::vector<int32_t> weights = std::vector<int32_t>(256);

    Models(double globalGain, double localGain, double weight)
    {
        // Gains sit at even places and offsets at odd ones, so the step is 2. The cast truncates:
        // a weight of 0.37 is stored as 24059.
        for (int i = 0; i < 54; i += 2) {
            global[size_t(i)] = int32_t(globalGain * kOne);
            global[size_t(i) + 1] = 0;
        }
        for (size_t i = 0; i < local.size(); i += 2) {
            local[i] = int32_t(localGain * kOne);
            local[i + 1] = 0;
        }
        for (int32_t& w : weights)
            w = int32_t(weight * kOne);
    }

    // Gain of one channel at one bin of the global model.
    void setGlobal(int bin, int channel, double gain, double offset = 0)
    {
        // Six values per bin, two per channel: bin 8, channel 2 uses places 52 and 53, the last of
        // the 54.
        global[size_t(bin * 6 + channel * 2)] = int32_t(gain * kOne);
        global[size_t(bin * 6 + channel * 2 + 1)] = int32_t(offset * kOne);
    }

    DynamicModels view() const { return { global.data(), local.data(), weights.data() }; }
};

TEST(DoDynamic, WithoutModelsNothingChanges)
{
    TestImage img = makeTestImage(12, 7, false, 3);
    const std::vector<uint8_t> before = img.bytes;
    VexmoorImageTransfer d = img.descriptor();
    EXPECT_FALSE(DoDynamic(&d, DynamicModels(), 100, false, 100));
    EXPECT_EQ(img.bytes, before);
}

TEST(DoDynamic, IdentityModelsLeaveEveryLayoutUnchanged)
{
    // With both models at gain 1 the weight of 0.37 must not matter, and a rounding error in the
    // mixing would show as a changed byte.
    const Models id(1.0, 1.0, 0.37);
    for (bool is16 : { false, true })
        for (int samples : { 3, 4 })
            for (int strength : { 30, 100 })
                for (int preservation : { 0, 60, 100 }) {
                    TestImage img = makeTestImage(33, 21, is16, samples);
                    const std::vector<uint8_t> before = img.bytes;
                    VexmoorImageTransfer d = img.descriptor();
                    EXPECT_TRUE(DoDynamic(&d, id.view(), strength, false, preservation));
                    EXPECT_EQ(img.bytes, before) << is16 << " " << samples << " " << strength << " " << preservation;
                }
}

TEST(DoDynamic, StrengthMixesTheFusedValueWithTheOriginal)
{
    const Models m(2.0, 1.0, 0.0); // weight 0: the global model alone
    for (int strength : { 100, 150, 50 }) {
        TestImage img = makeTestImage(16, 16, false, 4);
        const TestImage orig = img;
        VexmoorImageTransfer d = img.descriptor();
        DoDynamic(&d, m.view(), strength, false, 100);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int o = orig.sample(x, y, c);
                    // At half strength the value lies midway between o and 2 * o, cut to an
                    // integer: 61 gives 91. Strength 150 counts as 100. The limit of 255 comes
                    // after the mix, so 200 gives 300 and then 255, not the 227 midway between 200
                    // and 255.
                    const int e = strength >= 100 ? 2 * o : int(o + 0.5 * o);
                    EXPECT_EQ(img.sample(x, y, c), std::min(255, e)) << strength;
                }
                EXPECT_EQ(img.sample(x, y, 3), orig.sample(x, y, 3));
            }
    }
}

TEST(DoDynamic, LocalModelCountsByTheWeightMapAndThePosition)
{
    Models m(1.0, 1.0, 1.0);
    // kOne / 2 truncates to 32512, hence the tolerance around 100. Pixel (1, 1) must land between
    // 100 and 200, because the cells blend into each other instead of switching at a border.
    for (int i = 0; i < 54; i += 2)
        m.local[size_t(i)] = kOne / 2; // cell (0, 0) halves, all others keep
    TestImage img;
    img.width = 31;
    img.height = 31;
    img.bytes.assign(size_t(img.stride()) * 31, 200);
    VexmoorImageTransfer d = img.descriptor();
    DoDynamic(&d, m.view(), 100, false, 100);
    EXPECT_NEAR(img.sample(0, 0, 0), 100, 1);
    EXPECT_EQ(img.sample(30, 30, 0), 200);
    EXPECT_EQ(img.sample(30, 0, 1), 200);
    EXPECT_GT(img.sample(1, 1, 2), 100);
    EXPECT_LT(img.sample(1, 1, 2), 200);
}

TEST(DoDynamic, WhiteReadsOnlyTheTopBin)
{
    Models m(1.0, 1.0, 0.0);
    for (int c = 0; c < 3; ++c) {
        // The two top bins differ widely, so a small share of bin 7 would show: 1% of it lifts
        // 8-bit white from 127.5 to about 134, outside the tolerance.
        m.setGlobal(7, c, 3.0);
        m.setGlobal(8, c, 0.5);
    }
    for (bool is16 : { false, true }) {
        TestImage img;
        img.width = 2;
        img.height = 2;
        img.is16 = is16;
        const int max = is16 ? 65535 : 255;
        img.bytes.assign(size_t(img.stride()) * 2, 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                for (int c = 0; c < 3; ++c)
                    img.set(x, y, c, max);
        VexmoorImageTransfer d = img.descriptor();
        DoDynamic(&d, m.view(), 100, false, 100);
        EXPECT_NEAR(img.sample(1, 1, 0), 0.5 * max, 2.0);
    }
}

TEST(DoDynamic, ColourPreservationKeepsTheOriginalRatios)
{
    Models m(1.0, 1.0, 0.0);
    for (int bin = 0; bin < 9; ++bin)
        m.setGlobal(bin, 0, 2.0); // red doubles, green and blue keep
    TestImage img;
    img.width = 1;
    img.height = 1;
    img.bytes = { 60, 90, 30 };
    TestImage swapped = img;
    VexmoorImageTransfer d = img.descriptor();
    DoDynamic(&d, m.view(), 100, false, 0);
    // The red gain turns 60, 90, 30 into 120, 90, 30. The preserved result scales the original by
    // the ratio of the sums, 241 / 181, giving 79, 119 and 39. The added 1 keeps a black pixel
    // from dividing by zero.
    const float ratio = float(120 + 90 + 30 + 1) / float(60 + 90 + 30 + 1);
    EXPECT_EQ(img.sample(0, 0, 0), int(ratio * 60));
    EXPECT_EQ(img.sample(0, 0, 1), int(ratio * 90));
    EXPECT_EQ(img.sample(0, 0, 2), int(ratio * 30));

    // With the channel swap the red model acts on the third sample.
    VexmoorImageTransfer s = swapped.descriptor();
    DoDynamic(&s, m.view(), 100, true, 100);
    EXPECT_EQ(swapped.bytes, (std::vector<uint8_t> { 60, 90, 60 }));
}

// Records the arguments it gets and leaves the pixels alone; the constructor flag decides whether
// it claims to have done the step. It reads global[0], so that pointer must not be null.
class FakeDelegate : public IVXMProcessingDelegate {
public:
    explicit FakeDelegate(bool accept)
        : m_accept(accept)
    {
    }
    bool processDynamic(unsigned char*, int depth16, int bgr, int alpha, int width, int height, int stride,
        const int* global, const int*, const int*, int strength, int wb) override
    {
        ++calls;
        seen = { depth16, bgr, alpha, width, height, stride, strength, wb };
        firstGlobal = global[0];
        return m_accept;
    }
    int calls = 0;
    std::vector<int> seen;
    int firstGlobal = 0;

private:
    bool m_accept;
};

TEST(RunDynamicStep, DelegateFirstAndTheBuiltInStepWhenItDeclines)
{
    const Models m(2.0, 2.0, 0.5);
    for (bool accept : { true, false }) {
        FakeDelegate delegate(accept);
        TestImage img = makeTestImage(10, 6, true, 4);
        const std::vector<uint8_t> before = img.bytes;
        VexmoorImageTransfer d = img.descriptor();
        EXPECT_TRUE(runDynamicStep(&d, m.view(), &delegate, 70, 40));
        EXPECT_EQ(delegate.calls, 1);
        // The stride of 80 is 10 pixels * 4 samples * 2 bytes; 70 and 40 are the strength and the
        // last argument, passed on unchanged.
        EXPECT_EQ(delegate.seen, (std::vector<int> { 1, 0, 1, 10, 6, 80, 70, 40 }));
        EXPECT_EQ(delegate.firstGlobal, 2 * kOne);
        // An accepted image stays as it was because the fake changes nothing; after a refusal the
        // built-in step must have changed it.
        EXPECT_EQ(img.bytes == before, accept);
    }
    FakeDelegate unused(true);
    TestImage img = makeTestImage(4, 4, false, 3);
    VexmoorImageTransfer d = img.descriptor();
    // Without models the step ends before the delegate is asked.
    EXPECT_FALSE(runDynamicStep(&d, DynamicModels(), &unused, 100, 100));
    EXPECT_EQ(unused.calls, 0);
}

} // namespace
