/*
 * Checks how 3D tables held in a LutContext are created, copied, changed, merged and applied to
 * pixels. Most tests build a table with identity or tableOf, run it over a generated image through
 * apply, and compare with the untouched image, a second route to the same result, or the table
 * entries themselves. Pixels are changed in place, so the copy to compare with is taken before the
 * call. Exact equality is asked where the result has to be exact, and a small margin where values
 * are rounded or interpolated.
 */
#include "Lut3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Lut1D.h"
#include "TestImages.h"

namespace {

struct DeleteContext {
    void operator()(LutContext* c) const { deleteLutContext(c); }
};
using Context = std::unique_ptr<LutContext, DeleteContext>;

// Starts from an empty context and fills it with n entries per axis, each holding its own
// position, so it maps colours to themselves.
Context identity(int n)
{
    Context c(createLutContext(nullptr));
    setLutContextIdentity(c.get(), n);
    return c;
}

// A smooth, clearly non-identity colour change.
template <typename Fn>
Context tableOf(int n, Fn fn)
{
    Context c = identity(n);
    // fn receives the three floats of one entry and overwrites them. They start as the entry's own
    // position, so fn can treat them as the input colour.
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b)
                fn(c->table[r][g][b]);
    return c;
}

void warm(float* e)
{
    // Read out first, because blue uses red after e[0] has been replaced. Each channel has its own
    // formula, so swapped axes would show: (1, 0, 0) becomes (1, 0, 0.05). Inputs in 0..1 give
    // outputs in 0..1.
    const float r = e[0], g = e[1], b = e[2];
    e[0] = std::min(1.0f, r * 0.9f + 0.1f);
    e[1] = g * g * 0.3f + g * 0.7f;
    e[2] = b * 0.8f + r * 0.05f;
}

void contrasty(float* e)
{
    for (int k = 0; k < 3; ++k) {
        const float x = e[k];
        // An S-curve that keeps 0, 0.5 and 1 in place and moves 0.25 to about 0.156.
        e[k] = x * x * (3 - 2 * x);
    }
}

// Takes depth, stride and sample count from the image, so that one call serves every layout; a
// fourth sample is passed on as alpha.
void apply(const LutContext* c, TestImage& img, int interpolation, int strength, bool bgr = false)
{
    apply_lut_vxm(c, img.data(), img.stride(), img.width, img.height, img.is16, bgr, img.samples == 4,
        interpolation, strength);
}

TEST(LutContext, CreateCopiesTheTableAndGivesItsOwnPath)
{
    Context a = tableOf(5, warm);
    ASSERT_TRUE(setLutContextPath(a.get(), "/tmp/a.cube"));
    Context b(createLutContext(a.get()));
    EXPECT_EQ(b->size, 5);
    // The copy has equal entries, but its path has a buffer of its own and starts empty.
    EXPECT_EQ(std::memcmp(a->table, b->table, sizeof(a->table)), 0);
    EXPECT_NE(a->path, b->path);
    EXPECT_STREQ(b->path, "");
    // A path as long as the capacity leaves no room for the closing zero and is refused.
    EXPECT_FALSE(setLutContextPath(b.get(), std::string(kLutPathCapacity, 'x').c_str()));
    deleteLutContext(nullptr);
}

// Identity tables of every size, interpolation and strength up to 200 leave
// every depth and layout as it is, the fourth sample included.
TEST(ApplyLut, IdentityLeavesPixelsUnchanged)
{
    // Interpolation 0 is left out because nearest lookup moves values that lie between lattice
    // points; the next test covers it. The first of the 144 combinations to fail ends the test.
    for (int n : { 2, 5, 16 })
        for (int interpolation : { 1, 2 })
            for (int strength : { 1, 50, 100, 150, 200, 500 })
                for (bool is16 : { false, true })
                    for (int samples : { 3, 4 }) {
                        TestImage img = makeTestImage(41, 23, is16, samples, uint32_t(n * 7 + strength));
                        const std::vector<uint8_t> before = img.bytes;
                        Context c = identity(n);
                        apply(c.get(), img, interpolation, strength);
                        ASSERT_EQ(img.bytes, before) << "n " << n << " interpolation " << interpolation
                                                     << " strength " << strength << " 16-bit " << is16
                                                     << " samples " << samples;
                    }
}

TEST(ApplyLut, NearestIdentityKeepsLatticeValues)
{
    TestImage img;
    img.width = 3;
    img.height = 1;
    // A table of size 4 has lattice values 0, 85, 170 and 255, so nearest lookup finds each of
    // these samples exactly.
    img.bytes = { 0, 0, 0, 85, 170, 255, 255, 255, 255 };
    const std::vector<uint8_t> before = img.bytes;
    Context c = identity(4);
    apply(c.get(), img, 0, 100);
    EXPECT_EQ(img.bytes, before);
}

TEST(ApplyLut, NothingHappensBelowStrengthOneOrForEmptyTables)
{
    TestImage img = makeTestImage(8, 8, false, 3);
    const std::vector<uint8_t> before = img.bytes;
    Context table = tableOf(8, warm);
    // Strength 0 with a table that would change the pixels, then an empty table and a null one at
    // full strength: all three must leave the image alone.
    apply(table.get(), img, 2, 0);
    Context empty(createLutContext(nullptr));
    apply(empty.get(), img, 2, 100);
    apply(nullptr, img, 2, 100);
    EXPECT_EQ(img.bytes, before);
}

TEST(ApplyLut, StrengthMixesWithTheOriginalAndBgrSwapsTheAxes)
{
    Context c = tableOf(9, warm);
    TestImage orig = makeTestImage(16, 8, true, 3);
    // The copies are made before any table is applied, so they start from the same pixels.
    TestImage full = orig, half = orig, swapped = orig;
    apply(c.get(), full, 2, 100);
    apply(c.get(), half, 2, 50);
    // Strength 50 must land on the mean of the original and the full result. The margin of 1
    // covers rounding in 16-bit steps.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(half.sample(x, y, k), (orig.sample(x, y, k) + full.sample(x, y, k)) / 2.0, 1.0);

    // Swap the samples of a copy, apply with bgr and swap back.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Read from orig and not from swapped, since the first write has already replaced
            // sample 0.
            swapped.set(x, y, 0, orig.sample(x, y, 2));
            swapped.set(x, y, 2, orig.sample(x, y, 0));
        }
    apply(c.get(), swapped, 2, 100, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // The result stays in the swapped order, so red is compared at sample 2 and blue at
            // sample 0.
            EXPECT_EQ(swapped.sample(x, y, 2), full.sample(x, y, 0));
            EXPECT_EQ(swapped.sample(x, y, 1), full.sample(x, y, 1));
            EXPECT_EQ(swapped.sample(x, y, 0), full.sample(x, y, 2));
        }
}

TEST(ApplyLut, LatticePointsGiveTheirEntriesWithAnyInterpolation)
{
    Context c = tableOf(16, warm);
    TestImage img;
    img.width = 16;
    img.height = 1;
    img.bytes.resize(48);
    // With 16 entries per axis the lattice step is 255 / 15 = 17, so sample i * 17 falls exactly
    // on index i. As 7 and 16 share no factor, blue passes through all 16 indices once.
    for (int i = 0; i < 16; ++i) {
        img.set(i, 0, 0, i * 17);
        img.set(i, 0, 1, (15 - i) * 17);
        img.set(i, 0, 2, (i * 7 % 16) * 17);
    }
    for (int interpolation : { 0, 1, 2 }) {
        TestImage t = img;
        apply(c.get(), t, interpolation, 100);
        for (int i = 0; i < 16; ++i) {
            // Pixel 3 is (51, 204, 85) and reads entry [3][12][5]. Its red is 0.2 * 0.9 + 0.1 =
            // 0.28, and 0.28 * 255 = 71.4 rounds to 71. On a lattice point no neighbour has any
            // weight, so the three interpolations agree.
            const float* e = c->table[i][15 - i][i * 7 % 16];
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(t.sample(i, 0, k), int(e[k] * 255 + 0.5)) << "interpolation " << interpolation;
        }
    }
}

// Pixels of four samples take a wider path on processors that have one:
// they must get exactly what pixels of three samples get, alpha untouched,
// for tables of every size with entries beyond 0..1, grey pixels (equal
// fractions) and rows that are no whole number of the path's width.
TEST(ApplyLut, FourSamplePixelsGetWhatThreeSamplePixelsGet)
{
    uint32_t seed = 7;
    const auto next = [&] {
        // A small linear congruential generator with a fixed seed, so each run sees the same data.
        // The low bits of such a generator repeat quickly, so they are shifted out.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int size : { 2, 5, 16 })
        for (bool bgr : { false, true }) {
            Context c(createLutContext(nullptr));
            setLutContextIdentity(c.get(), size);
            for (int r = 0; r < size; ++r)
                for (int g = 0; g < size; ++g)
                    for (int b = 0; b < size; ++b)
                        for (int k = 0; k < 3; ++k)
                            c->table[r][g][b][k] = float(next() % 1200) / 1000.0f - 0.1f;
            const int w = 37, h = 9;
            std::vector<uint8_t> four(size_t(w) * h * 4), three(size_t(w) * h * 3);
            for (size_t i = 0; i < size_t(w) * h; ++i) {
                const bool grey = i % 5 == 0;
                const uint8_t v = uint8_t(next());
                for (int k = 0; k < 3; ++k)
                    three[i * 3 + k] = four[i * 4 + k] = grey ? v : uint8_t(next());
                // Alpha gets the pixel number, which wraps at 256, so an alpha taken from a
                // neighbouring pixel would be noticed.
                four[i * 4 + 3] = uint8_t(i);
            }
            apply_lut_vxm(c.get(), four.data(), w * 4, w, h, false, bgr, true, LUT_INTERP_TETRAHEDRAL, 100);
            apply_lut_vxm(c.get(), three.data(), w * 3, w, h, false, bgr, false, LUT_INTERP_TETRAHEDRAL, 100);
            for (size_t i = 0; i < size_t(w) * h; ++i) {
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(four[i * 4 + k], three[i * 3 + k]) << "size " << size << " bgr " << bgr << " pixel " << i;
                ASSERT_EQ(four[i * 4 + 3], uint8_t(i));
            }
        }
}

// One pass of the composed table equals the tables one after another.
TEST(CombineLuts, MergedTableEqualsApplyingInTurn)
{
    Context a = tableOf(16, warm);
    Context b = tableOf(16, contrasty);
    for (int strengthB : { 100, 60, 140 }) {
        Context merged(createLutContext(nullptr));
        // The first call fills the empty context with the first table. The second composes the
        // other on top, so the calls must come in the order in which the tables would be applied.
        ASSERT_EQ(combineWithLutContext(merged.get(), a.get(), 100), 1);
        ASSERT_EQ(combineWithLutContext(merged.get(), b.get(), strengthB), 1);
        for (bool is16 : { false, true }) {
            TestImage once = makeTestImage(64, 32, is16, 4);
            TestImage twice = once;
            apply(merged.get(), once, 2, 100);
            apply(a.get(), twice, 2, 100);
            apply(b.get(), twice, 2, strengthB);
            const int max = is16 ? 65535 : 255;
            double worst = 0;
            for (int y = 0; y < once.height; ++y)
                for (int x = 0; x < once.width; ++x) {
                    for (int k = 0; k < 3; ++k)
                        worst = std::max(worst, std::abs(once.sample(x, y, k) - twice.sample(x, y, k)) / double(max));
                    EXPECT_EQ(once.sample(x, y, 3), twice.sample(x, y, 3));
                }
            // The merged table holds the composition at its 16 lattice values per axis and
            // interpolates between them, while two passes look up the second table for each pixel.
            // The results may therefore differ by up to 2 percent, about 5 steps of 255.
            EXPECT_LT(worst, 0.02) << "strength " << strengthB << " 16-bit " << is16;
        }
    }
}

TEST(CombineLuts, NothingToDoAndMismatchedSizes)
{
    Context dst(createLutContext(nullptr));
    Context a16 = tableOf(16, warm);
    Context b8 = tableOf(8, warm);
    Context empty(createLutContext(nullptr));

    // A null source or strength 0 counts as success and leaves the target empty. An empty source
    // at full strength is refused.
    EXPECT_EQ(combineWithLutContext(dst.get(), nullptr, 100), 1);
    EXPECT_EQ(combineWithLutContext(dst.get(), a16.get(), 0), 1);
    EXPECT_EQ(dst->size, 0);
    EXPECT_EQ(combineWithLutContext(dst.get(), empty.get(), 100), 0);
    EXPECT_EQ(combineWithLutContext(dst.get(), a16.get(), 100), 1);
    EXPECT_EQ(dst->size, 16);
    // Tables of different sizes are not merged. The loop at the end also shows that the refused
    // calls left the 16-entry table as it was.
    EXPECT_EQ(combineWithLutContext(dst.get(), b8.get(), 100), 0);
    EXPECT_FALSE(CombineLuts(dst.get(), b8.get(), 100));
    EXPECT_TRUE(CombineLuts(dst.get(), nullptr, 100));

    // Combined into an empty context at full strength, a table is itself.
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(dst->table[r][g][b][k], a16->table[r][g][b][k], 1e-6);
}

TEST(ModifyLutContext, SaturationMinus100GivesGrey)
{
    Context c = tableOf(16, warm);
    // A null curve means that saturation alone is changed.
    modifyLutContext(c.get(), nullptr, -100);
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) {
                const float* e = c->table[r][g][b];
                // Exact equality is asked for, because equal entries are what keeps interpolated
                // pixels exactly grey as well.
                EXPECT_EQ(e[0], e[1]);
                EXPECT_EQ(e[1], e[2]);
            }
    TestImage img = makeTestImage(32, 16, false, 3);
    apply(c.get(), img, 2, 100);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            EXPECT_EQ(img.sample(x, y, 0), img.sample(x, y, 1));
            EXPECT_EQ(img.sample(x, y, 1), img.sample(x, y, 2));
        }
}

TEST(ModifyLutContext, CurveAndZeroSaturation)
{
    Context c = identity(16);
    uint8_t invert[256];
    for (int i = 0; i < 256; ++i)
        invert[i] = uint8_t(255 - i);
    modifyLutContext(c.get(), invert, 0);
    // The curve is looked up at value * 255. Red 0 becomes 1 and green 1 becomes 0; blue 3 / 15 is
    // index 51, whose entry 204 gives 0.8.
    EXPECT_NEAR(c->table[0][15][3][0], 1.0f, 1e-6);
    EXPECT_NEAR(c->table[0][15][3][1], 0.0f, 1e-6);
    EXPECT_NEAR(c->table[0][15][3][2], 1.0f - 51.0f / 255.0f, 1e-6);

    // The output look's contrast wrapper does nothing at 0, 0.
    Context d = tableOf(8, warm);
    Context copy(createLutContext(d.get()));
    applyContrastSaturationToLutContext(d.get(), 0, 0);
    EXPECT_EQ(std::memcmp(d->table, copy->table, sizeof(d->table)), 0);
    applyContrastSaturationToLutContext(d.get(), 30, 0);
    // A contrast of 30 must change the table, which shows that the wrapper does act when asked to.
    EXPECT_NE(std::memcmp(d->table, copy->table, sizeof(d->table)), 0);
}

TEST(DoLUT, ReadsDepthAndAlphaFromTheDescriptor)
{
    Context c = tableOf(16, warm);
    TestImage a = makeTestImage(20, 10, true, 4);
    TestImage b = a;
    VexmoorImageTransfer d = a.descriptor();
    // Compared with a direct call at strength 80, so depth, stride and alpha must have been taken
    // from the descriptor correctly.
    EXPECT_TRUE(DoLUT(c.get(), &d, false, 80));
    apply(c.get(), b, 2, 80);
    EXPECT_EQ(a.bytes, b.bytes);
}

} // namespace
