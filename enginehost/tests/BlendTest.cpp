/*
 * Checks DoBlend, which mixes a source image into a target in place, against an integer formula
 * kept here. The share of the source is a weight w out of 65535, set by the strength when there is
 * no mask and by the mask in the masked cases, which run at strength 100. As the blend overwrites
 * the target, tests keep a copy of it and then compare sample by sample. A fourth sample is
 * expected to stay as it was in the target.
 */
#include "Blend.h"

#include <gtest/gtest.h>

#include "TestImages.h"

namespace {

// Rounded weighted mean of two samples. Adding 32767 before the division rounds to nearest; 64
// bits are used because a product can reach 65535 * 65535, beyond int. For w = 32768, source 200
// and target 100 the sum is 9830300 + 32767, which divides to 150.
int expected(int w, int source, int target)
{
    return int((uint64_t(w) * source + uint64_t(65535 - w) * target + 32767) / 65535);
}

TEST(DoBlend, ThreadCountFollowsTheHeight)
{
    // One thread per full 256 rows, held between 1 and 8: 1000 rows give 3, 2047 give 7, and
    // 100000 still give 8.
    const struct {
        int height;
        int threads;
    } cases[] = { { 0, 1 }, { 1, 1 }, { 300, 1 }, { 511, 1 }, { 512, 2 }, { 1000, 3 }, { 2047, 7 }, { 2048, 8 },
        { 4000, 8 }, { 100000, 8 } };
    for (const auto& c : cases)
        EXPECT_EQ(blendThreadCount(c.height), c.threads) << c.height;
}

TEST(DoBlend, FullStrengthWithoutMaskLeavesTheTarget)
{
    TestImage source = makeTestImage(9, 9, false, 3, 1);
    TestImage target = makeTestImage(9, 9, false, 3, 2);
    const std::vector<uint8_t> before = target.bytes;
    VexmoorImageTransfer s = source.descriptor(), t = target.descriptor();
    EXPECT_EQ(DoBlend(&s, &t, 100, nullptr, false), 0);
    EXPECT_EQ(target.bytes, before);
}

// Every row of every band, both depths and layouts, by strength.
TEST(DoBlend, StrengthWeightsTheSource)
{
    // Heights 5, 600 and 4000 make one, two and eight threads by the rule above, so rows on both
    // sides of a band border are compared.
    for (bool is16 : { false, true })
        for (int samples : { 3, 4 })
            for (int strength : { 0, 37, 99 })
                for (int height : { 5, 600, 4000 }) {
                    TestImage source = makeTestImage(3, height, is16, samples, 3);
                    TestImage target = makeTestImage(3, height, is16, samples, 4);
                    const TestImage orig = target;
                    VexmoorImageTransfer s = source.descriptor(), t = target.descriptor();
                    DoBlend(&s, &t, strength, nullptr, false);
                    // Strength is the share of the target that stays. For 37 the division
                    // truncates to 24247, leaving w = 41288 for the source.
                    const int w = 65535 - strength * 65535 / 100;
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < 3; ++x) {
                            for (int c = 0; c < 3; ++c)
                                ASSERT_EQ(target.sample(x, y, c),
                                    expected(w, source.sample(x, y, c), orig.sample(x, y, c)))
                                    << is16 << " " << samples << " " << strength << " row " << y;
                            if (samples == 4) {
                                ASSERT_EQ(target.sample(x, y, 3), orig.sample(x, y, 3));
                            }
                        }
                }
}

// The ends of the weight range are exact: strength 0 or a full mask takes
// the source, an empty mask keeps the target.
TEST(DoBlend, EndsOfTheWeightAreExact)
{
    for (bool is16 : { false, true }) {
        TestImage source = makeTestImage(16, 16, is16, 3, 5);
        TestImage target = makeTestImage(16, 16, is16, 3, 6);
        const TestImage orig = target;
        VexmoorImageTransfer s = source.descriptor(), t = target.descriptor();
        DoBlend(&s, &t, 0, nullptr, false);
        EXPECT_EQ(target.bytes, source.bytes) << is16;

        std::vector<uint8_t> m8(16 * 16, 0);
        // 128 entries are rows 0 to 7 of the 16-wide mask, so the upper half takes the source and
        // the lower half keeps the target.
        for (size_t i = 0; i < 128; ++i)
            m8[i] = 255;
        VexmoorImageTransfer mask;
        std::memset(&mask, 0, sizeof(mask));
        mask.width = mask.height = mask.stride = 16;
        mask.bytesPerPixel = 1;
        mask.data = m8.data();
        // The first blend overwrote the target, so it is restored before the masked run.
        target = orig;
        t = target.descriptor();
        DoBlend(&s, &t, 100, &mask, false);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(target.sample(x, y, c), (y < 8 ? source : orig).sample(x, y, c)) << is16 << " " << y;
    }
}

TEST(DoBlend, MasksOfBothDepthsAndTheirComplement)
{
    const int W = 7, H = 5;
    std::vector<uint8_t> m8(size_t(W) * H);
    std::vector<uint16_t> m16(size_t(W) * H);
    for (size_t i = 0; i < m8.size(); ++i) {
        m8[i] = uint8_t(i * 37 % 256);
        m16[i] = uint16_t(i * 9973 % 65536);
    }
    for (bool wide : { false, true })
        for (bool invert : { false, true }) {
            TestImage source = makeTestImage(W, H, false, 4, 7);
            TestImage target = makeTestImage(W, H, false, 4, 8);
            const TestImage orig = target;
            VexmoorImageTransfer mask;
            std::memset(&mask, 0, sizeof(mask));
            mask.depth = wide ? 1 : 0;
            mask.width = W;
            mask.height = H;
            mask.bytesPerPixel = wide ? 2 : 1;
            mask.stride = W * mask.bytesPerPixel;
            mask.data = wide ? reinterpret_cast<uint8_t*>(m16.data()) : m8.data();
            VexmoorImageTransfer s = source.descriptor(), t = target.descriptor();
            DoBlend(&s, &t, 100, &mask, invert);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const size_t i = size_t(y) * W + size_t(x);
                    // Multiplying by 257 spreads 8 bits over the full range: 255 becomes 65535
                    // exactly.
                    int w = wide ? m16[i] : m8[i] * 257;
                    // For 16-bit values XOR with 65535 equals 65535 - w, so both branches form the
                    // same complement.
                    if (invert)
                        w = wide ? (w ^ 65535) : 65535 - w;
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(target.sample(x, y, c), expected(w, source.sample(x, y, c), orig.sample(x, y, c)));
                    EXPECT_EQ(target.sample(x, y, 3), orig.sample(x, y, 3));
                }
        }
}

} // namespace
