// The sixteen skin blend kernels against a per-sample reference written
// straight from the blend's formulas (no incremental sums), on random maps
// with every span and band height from 1 to 25, and a few hand-made cases.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "SfbSkinBlendKernels.h"

namespace {

struct Entry {
    const char* name;
    SfbSkinBlendKernel kernel;
    bool packed;
    bool tone;
    int variant; // 1, 2, 3 or 4 (last row)
};

const Entry kEntries[] = {
    { "TonePackedL1", SfbSkinBlendTonePackedL1, true, true, 1 },
    { "TonePackedL2", SfbSkinBlendTonePackedL2, true, true, 2 },
    { "TonePackedL3", SfbSkinBlendTonePackedL3, true, true, 3 },
    { "TonePackedLast", SfbSkinBlendTonePackedLast, true, true, 4 },
    { "PlainPackedL1", SfbSkinBlendPlainPackedL1, true, false, 1 },
    { "PlainPackedL2", SfbSkinBlendPlainPackedL2, true, false, 2 },
    { "PlainPackedL3", SfbSkinBlendPlainPackedL3, true, false, 3 },
    { "PlainPackedLast", SfbSkinBlendPlainPackedLast, true, false, 4 },
    { "TonePlaneL1", SfbSkinBlendTonePlaneL1, false, true, 1 },
    { "TonePlaneL2", SfbSkinBlendTonePlaneL2, false, true, 2 },
    { "TonePlaneL3", SfbSkinBlendTonePlaneL3, false, true, 3 },
    { "TonePlaneLast", SfbSkinBlendTonePlaneLast, false, true, 4 },
    { "PlainPlaneL1", SfbSkinBlendPlainPlaneL1, false, false, 1 },
    { "PlainPlaneL2", SfbSkinBlendPlainPlaneL2, false, false, 2 },
    { "PlainPlaneL3", SfbSkinBlendPlainPlaneL3, false, false, 3 },
    { "PlainPlaneLast", SfbSkinBlendPlainPlaneLast, false, false, 4 },
};

// Adding 64 before a truncating division rounds to nearest: 64 gives 1 and 63 gives 0. Negative
// values are mirrored first, so -64 gives -1, where a plain (v + 64) / 128 would give 0.
int roundDiv128(int v)
{
    // Halves away from zero.
    return v >= 0 ? (v + 64) / 128 : -((-v + 64) / 128);
}

// The result is 1024 times the interpolated value, so callers shift it by 10. rr and rc are 1024 /
// (size + 1), and the corner term needs its own shift because it holds their product. With 0 on
// the left, 100 on the right, span 3 (rc = 256) and c = 2, it is 2 * 100 * 256 = 51200, or 50
// after the shift.
int bilinear(int v00, int v01, int v10, int v11, int r, int c, int rr, int rc)
{
    const int x = (rr * rc * (v00 + v11 - v10 - v01)) >> 10;
    return 1024 * v00 + r * (v10 - v00) * rr + c * ((v01 - v00) * rc + r * x);
}

// The band as the formulas give it.
void reference(const Entry& e, const uint8_t* w0, const uint8_t* m0, uint8_t* image, int n, int R, const int* spans,
    int stride, int mapStride, int hi, const SfbSkinToneFloors& t)
{
    const int step = e.packed ? 2 : 1;
    const int rr = 1024 / (R + 1);
    int x = 0;
    for (int i = 0; i < n; ++i) {
        const int s = spans[i];
        const int W00 = w0[i], M00 = m0[i];
        // A skipped block still moves x on, or the blocks to its right would land in the wrong
        // columns. Only the weight at the block's own corner counts, not that of its neighbours.
        if (W00 == 0 || s <= 0) {
            x += s;
            continue;
        }
        // The last column has no right neighbour at i + 1, so it is drawn flat from its own
        // corner.
        const bool last = i == n - 1;
        bool interp = false, interpW = false;
        // Variant 3 interpolates target and weight from weight 46 on. Variants 1 and 2 start above
        // 64 and above 45, and keep the weight flat in the tone blend. Variant 4 never
        // interpolates and so never reads the map row below.
        if (e.variant == 3)
            interp = interpW = !last && W00 >= 46;
        else if (e.variant != 4)
            interp = !last && W00 > (e.variant == 1 ? 64 : 45), interpW = interp && !e.tone;
        const int rc = 1024 / (s + 1);
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < s; ++c) {
                uint8_t& px = image[r * stride + (x + c) * step];
                const int p = px;
                int W = W00, M = M00, Mc = M00, W10 = 0;
                if (interp) {
                    M = bilinear(M00, m0[i + 1], m0[mapStride + i], m0[mapStride + i + 1], r, c, rr, rc) >> 10;
                    // Mc is the target at the left edge of the row. It sets the limit for counting
                    // a sample as darker than the target, so that limit is constant along the row,
                    // while the blend itself goes towards M.
                    Mc = bilinear(M00, m0[i + 1], m0[mapStride + i], m0[mapStride + i + 1], r, 0, rr, rc) >> 10;
                }
                if (interpW) {
                    W10 = bilinear(W00, w0[i + 1], w0[mapStride + i], w0[mapStride + i + 1], r, c, rr, rc);
                    W = W10 >> 10;
                }
                int out = p;
                if (e.tone) {
                    const int A = t.floorA[M00], B = t.floorB[M00];
                    // J is the weight really used. Samples above floor B and below the target lose
                    // 26, 13 or nothing as they get brighter. The others get W - 38 but at most
                    // 38; the two forms meet at W = 76.
                    int J;
                    if (B < p && p < Mc)
                        J = p < A ? W - 26 : p < hi ? W - 13 : W;
                    else
                        J = W >= 76 ? 38 : W - 38;
                    // From 125 on the sample takes the target outright. With weights up to 128
                    // only the branch without a deduction gets there, as 128 - 13 = 115. A J of 0
                    // or less keeps the sample.
                    if (interp && J >= 125)
                        out = M;
                    else if (J > 0)
                        out = p + roundDiv128(J * (M - p));
                } else {
                    // 128000 is 125 * 1024, the same limit as in the tone blend, tested before the
                    // fraction is shifted off.
                    if (interpW && W10 >= 128000)
                        out = M;
                    else if (W > 0)
                        out = p + roundDiv128(W * (M - p));
                }
                px = uint8_t(out);
            }
        x += s;
    }
}

SfbSkinToneFloors tables(std::mt19937& rng)
{
    SfbSkinToneFloors t;
    for (int i = 0; i < 256; ++i) {
        t.floorB[i] = uint8_t(std::uniform_int_distribution<int>(20, 120)(rng));
        // Built on top of floorB so that floor A is never below floor B; the largest sum, 120 + 60
        // = 180, still fits a byte.
        t.floorA[i] = uint8_t(t.floorB[i] + std::uniform_int_distribution<int>(0, 60)(rng));
    }
    return t;
}

// Weights bunched around the thresholds, with zeros between.
uint8_t randomWeight(std::mt19937& rng)
{
    // The list has both sides of the blend's limits: 45 and 46, 64 and 65, 75 and 76, 124 and 125,
    // and 38, where the reduced tone weight reaches 0.
    static const uint8_t kPicks[] = { 0, 0, 1, 37, 38, 39, 45, 46, 47, 64, 65, 75, 76, 100, 124, 125, 127, 128 };
    if (rng() % 3 == 0)
        return kPicks[rng() % sizeof(kPicks)];
    return uint8_t(rng() % 129);
}

TEST(SfbSkinBlendKernels, EveryEntryMatchesTheFormulas)
{
    std::mt19937 rng(5);
    const SfbSkinToneFloors t = tables(rng);
    for (const Entry& e : kEntries) {
        for (int R = 1; R <= 25; ++R) {
            const int n = 1 + int(rng() % 7);
            std::vector<int> spans(static_cast<size_t>(n));
            int width = 0;
            for (int i = 0; i < n; ++i) {
                // As R runs from 1 to 25, the first span runs through 2 to 25 and then 1, so each
                // width is met for every kernel whatever the random draws.
                spans[size_t(i)] = 1 + (R + 3 * i) % 25;
                width += spans[size_t(i)];
            }
            // Three spare random entries separate the two map rows, so stepping by n instead of
            // mapStride would pick up wrong values.
            const int mapStride = n + 3;
            std::vector<uint8_t> w(size_t(2 * mapStride)), m(w.size());
            for (size_t k = 0; k < w.size(); ++k)
                w[k] = randomWeight(rng), m[k] = uint8_t(rng());
            const int step = e.packed ? 2 : 1;
            const int stride = width * step + 5;
            // The row padding and the 16 bytes at the end are random too. The whole buffer is
            // compared, so a stray write there or to the other bytes of a packed row fails the
            // test.
            std::vector<uint8_t> image(size_t(stride * R + 16));
            for (uint8_t& v : image)
                v = uint8_t(rng());
            std::vector<uint8_t> expected = image;
            const int hi = 60 + int(rng() % 120);
            reference(e, w.data(), m.data(), expected.data() + (e.packed ? 1 : 0), n, R, spans.data(), stride,
                mapStride, hi, t);
            e.kernel(w.data(), m.data(), image.data() + (e.packed ? 1 : 0), n, R, spans.data(), stride, mapStride, hi,
                &t);
            ASSERT_EQ(image, expected) << e.name << " rows " << R << " columns " << n;
        }
    }
}

// Hand-made bands of one grid row over two rows of eight samples.
struct Band {
    std::vector<uint8_t> w, m, image;
    std::vector<int> spans;
    static constexpr int kStride = 32;
    Band(std::vector<uint8_t> weights, std::vector<uint8_t> targets, std::vector<int> s, uint8_t fill)
        : w(std::move(weights))
        , m(std::move(targets))
        , image(size_t(kStride * 4), fill)
        , spans(std::move(s))
    {
    }
    int columns() const { return int(spans.size()); }
    // The maps hold two rows one after the other, so the stride is half their length. It can
    // exceed columns(), leaving entries that belong to no block.
    int mapStride() const { return int(w.size() / 2); }
};

TEST(SfbSkinBlendKernels, BlockRules)
{
    SfbSkinToneFloors t;
    std::memset(t.floorA, 140, 256);
    std::memset(t.floorB, 100, 256);
    const int hi = 145;
    struct Case {
        const char* what;
        SfbSkinBlendKernel kernel;
        uint8_t weight, target, sample;
        // Sample 160 at weight 76 uses 38: 38 * -10 / 128 = -2.97, so -3. Sample 120 lies between
        // the floors and uses 80 - 26 = 54: 54 * 30 / 128 = 12.7, so 13. Sample 90 is under floor
        // B, uses 38 and moves by 18. The plain weight 64 case meets a half, -50.5, which rounds
        // to -51 and gives 150.
        int expected;
    } cases[] = {
        // Tone blend, flat blocks (last row): at or above the target.
        { "tone, above target, weight 38", SfbSkinBlendTonePlaneLast, 38, 150, 160, 160 },
        { "tone, at target, weight 20", SfbSkinBlendTonePlaneLast, 20, 150, 150, 150 },
        { "tone, above target, weight 76", SfbSkinBlendTonePlaneLast, 76, 150, 160, 160 - 3 },
        { "tone, above target, weight 128", SfbSkinBlendTonePackedLast, 128, 150, 200, 200 - 15 },
        // Between the floors: weight - 26; between floor A and hi: - 13.
        { "tone, between floors", SfbSkinBlendTonePlaneLast, 80, 150, 120, 120 + 13 },
        { "tone, above floor A", SfbSkinBlendTonePlaneLast, 80, 150, 142, 142 + 4 },
        { "tone, very dark", SfbSkinBlendTonePlaneLast, 100, 150, 90, 90 + 18 },
        // Plain blend.
        { "plain, weight 128", SfbSkinBlendPlainPlaneLast, 128, 77, 200, 77 },
        { "plain packed, weight 128", SfbSkinBlendPlainPackedLast, 128, 77, 3, 77 },
        { "plain, weight 64", SfbSkinBlendPlainPlaneLast, 64, 100, 201, 150 },
    };
    for (const Case& c : cases) {
        const bool packed = c.kernel == SfbSkinBlendTonePackedLast || c.kernel == SfbSkinBlendPlainPackedLast;
        const int step = packed ? 2 : 1;
        Band b({ c.weight, 0, 0, 0 }, { c.target, 0, 0, 0 }, { 8, 8 }, c.sample);
        c.kernel(b.w.data(), b.m.data(), b.image.data(), b.columns(), 2, b.spans.data(), Band::kStride, b.mapStride(),
            hi, &t);
        for (int r = 0; r < 2; ++r)
            for (int x = 0; x < 16 * step; ++x) {
                // The second block has weight 0, and the odd bytes of packed rows are not the
                // kernel's to write, so both keep the fill.
                const int want = x < 8 * step && x % step == 0 ? c.expected : c.sample;
                ASSERT_EQ(b.image[size_t(r * Band::kStride + x)], want) << c.what << " at " << x;
            }
    }
}

TEST(SfbSkinBlendKernels, ZeroWeightAndLastColumnAreKeptFlat)
{
    // Block 0 has weight 0 beside a fully weighted block 1 (the last column,
    // so flat even though its row below differs); level 3 would interpolate.
    for (SfbSkinBlendKernel k : { SfbSkinBlendPlainPlaneL3, SfbSkinBlendTonePlaneL3, SfbSkinBlendPlainPlaneL1 }) {
        SfbSkinToneFloors t;
        std::memset(t.floorA, 0, 256);
        std::memset(t.floorB, 0, 256);
        // The stride of 3 leaves a third map column with target 200 past the two spans, which
        // would show if block 1 interpolated towards it. Drawn flat, the plain kernels give 90 and
        // the tone kernel, with weight 38, gives 120 - 9 = 111.
        Band b({ 0, 128, 9, 9, 0, 0 }, { 10, 90, 200, 40, 40, 40 }, { 5, 6 }, 120);
        k(b.w.data(), b.m.data(), b.image.data(), b.columns(), 3, b.spans.data(), Band::kStride, 3, 0, &t);
        for (int r = 0; r < 3; ++r) {
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(b.image[size_t(r * Band::kStride + x)], 120) << "weight 0 block";
            const uint8_t first = b.image[size_t(r * Band::kStride + 5)];
            EXPECT_NE(first, 120);
            for (int x = 5; x < 11; ++x)
                EXPECT_EQ(b.image[size_t(r * Band::kStride + x)], first) << "last column flat";
            EXPECT_EQ(b.image[size_t(r * Band::kStride + 11)], 120);
        }
    }
}

TEST(SfbSkinBlendKernels, LevelsAndLayoutsAgree)
{
    std::mt19937 rng(11);
    const SfbSkinToneFloors t = tables(rng);
    // Plain level 2 interpolates above 45 and level 3 from 46, which is the same for whole
    // numbers, so they must match. In the tone blend level 3 also interpolates the weight, so
    // there only the layouts are paired.
    struct Pair {
        SfbSkinBlendKernel a, b;
        bool packedB;
    } pairs[] = {
        { SfbSkinBlendPlainPlaneL2, SfbSkinBlendPlainPlaneL3, false },
        { SfbSkinBlendPlainPackedL2, SfbSkinBlendPlainPackedL3, true },
        { SfbSkinBlendTonePlaneL1, SfbSkinBlendTonePackedL1, true },
        { SfbSkinBlendTonePlaneL3, SfbSkinBlendTonePackedL3, true },
        { SfbSkinBlendPlainPlaneL3, SfbSkinBlendPlainPackedL3, true },
        { SfbSkinBlendPlainPlaneLast, SfbSkinBlendPlainPackedLast, true },
    };
    for (const Pair& p : pairs) {
        const bool packedA = p.a == SfbSkinBlendPlainPackedL2;
        for (int R = 1; R <= 25; R += 3) {
            const int n = 40;
            std::vector<int> spans(n);
            int width = 0;
            for (int& s : spans)
                width += s = 1 + int(rng() % 25);
            std::vector<uint8_t> w(2 * n), m(2 * n);
            for (size_t k = 0; k < w.size(); ++k)
                w[k] = randomWeight(rng), m[k] = uint8_t(rng());
            std::vector<uint8_t> luma(size_t(width * R));
            for (uint8_t& v : luma)
                v = uint8_t(rng());
            // Spreads the same luma into either layout, runs the kernel and gathers the luma
            // again, so that packed and plane results compare sample by sample.
            const auto run = [&](SfbSkinBlendKernel k, bool packed) {
                const int step = packed ? 2 : 1;
                std::vector<uint8_t> img(size_t(width * step * R), 7);
                for (int i = 0; i < width * R; ++i)
                    img[size_t(i * step)] = luma[size_t(i)];
                k(w.data(), m.data(), img.data(), n, R, spans.data(), width * step, n, 120, &t);
                std::vector<uint8_t> out(luma.size());
                for (int i = 0; i < width * R; ++i)
                    out[size_t(i)] = img[size_t(i * step)];
                return out;
            };
            ASSERT_EQ(run(p.a, packedA), run(p.b, p.packedB)) << "rows " << R;
        }
    }
}

TEST(SfbSkinBlendKernels, SpanReciprocals)
{
    // The entries are 1024 / (s + 1) rounded down: 1024 / 3 = 341 for span 2 and 1024 / 20 = 51
    // for span 19.
    const int32_t table[20] = { 1024, 512, 341, 256, 204, 170, 146, 128, 113, 102, 93, 85, 78, 73, 68, 64, 60, 56, 53,
        51 };
    for (int s = 0; s < 20; ++s)
        EXPECT_EQ(SfbSpanReciprocal(s), table[s]);
    // Spans past the table, as an image 20 or more times the frame gives.
    for (int s : { 20, 21, 25, 63, 1000 })
        EXPECT_EQ(SfbSpanReciprocal(s), 1024 / (s + 1)) << s;
}

} // namespace
