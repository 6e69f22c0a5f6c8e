/*
 * Checks the 256-entry byte curves built from a kind, an amount and a range, and the calls that
 * run such curves or plain offsets over 8-bit and 16-bit pixels. Curve tests compare table entries
 * with a formula, with another table or with the identity. Pixel tests change an image in place,
 * so they keep a copy of it, or build the same image again, to compare with. Tables made by the
 * allocators are held in a Table, which frees them when it goes out of scope.
 */
#include "Lut1D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "TestImages.h"

namespace {

// The allocators' tables are released with std::free, so unique_ptr needs this deleter in place of
// its default delete.
struct FreeTable {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Table = std::unique_ptr<uint8_t, FreeTable>;

// Takes ownership of the new table. The kind is a plain int so that a test can loop over the kinds
// by number.
Table curve(int type, int amount, int range) { return Table(Alloc1DLut8(type, amount, range)); }

bool isIdentity(const uint8_t* t)
{
    for (int i = 0; i < 256; ++i)
        if (t[i] != i)
            return false;
    return true;
}

TEST(Alloc1DLut8, ZeroAmountGivesTheIdentityForEveryKind)
{
    for (int type = 0; type <= 9; ++type)
        EXPECT_TRUE(isIdentity(curve(type, 0, 50).get())) << "kind " << type;
}

TEST(Alloc1DLut8, ExposureFollowsThePowerLaw)
{
    const Table up = curve(LUT_EXPOSURE, 20, 0); // p = 2
    const Table down = curve(LUT_EXPOSURE, -20, 0);
    // At 128, x is 0.502: the raised curve holds int(255 - 255 * 0.498 * 0.498) = 191 and the
    // lowered one int(255 * 0.502 * 0.502) = 64. Both expectations cut the fraction off, so a
    // table that rounds to nearest would fail.
    for (int i : { 0, 1, 64, 128, 200, 254, 255 }) {
        const double x = i / 255.0;
        EXPECT_EQ(up.get()[i], int(255.0 - 255.0 * (1 - x) * (1 - x))) << i;
        EXPECT_EQ(down.get()[i], int(255.0 * x * x)) << i;
    }
}

TEST(Alloc1DLut8, ContrastAmountScalesTheDistanceFromTheIdentity)
{
    const Table full = curve(LUT_CONTRAST, 100, 0);
    const Table over = curve(LUT_CONTRAST, 150, 0);
    const Table half = curve(LUT_CONTRAST, 50, 0);
    for (int i = 0; i < 256; ++i) {
        // Amounts above 100 act as 100, so the two tables match entry by entry.
        EXPECT_EQ(over.get()[i], full.get()[i]);
        // Half the amount lies midway between i and the full curve. The margin of 1 leaves room
        // for the fraction lost when entries become bytes.
        EXPECT_NEAR(half.get()[i], (i + full.get()[i]) / 2.0, 1.0) << i;
    }
    // A positive contrast curve darkens the shadows and brightens the
    // highlights, and never falls.
    EXPECT_LT(full.get()[64], 64);
    EXPECT_GT(full.get()[192], 192);
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(full.get()[i], full.get()[i - 1]) << i;
    EXPECT_EQ(full.get()[0], 0);
    EXPECT_EQ(full.get()[255], 255);
}

TEST(Alloc1DLut8, PositiveContrastIsLimitedTo200Percent)
{
    const Table twice = curve(LUT_POSITIVE_CONTRAST, 300, 0);
    // 300 is cut to 200, so the distance from the identity doubles and does not triple: a preset
    // entry 10 above its index ends 20 above it.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(twice.get()[i], int(i + 2.0 * (gPositiveContrast[i] - i))) << i;
    EXPECT_TRUE(isIdentity(curve(LUT_POSITIVE_CONTRAST, -5, 0).get()));
}

TEST(Alloc1DLut8, ToneCurvesMoveTheirOwnRange)
{
    struct Case {
        LutType type;
        int amount;
        int probe;
        int sign; // +1 brighter, -1 darker at the probe
    };
    const Case cases[] = {
        { LUT_SHADOWS, 100, 50, +1 },
        { LUT_SHADOWS, -100, 50, -1 },
        { LUT_HIGHLIGHTS, 100, 200, +1 },
        { LUT_HIGHLIGHTS, -100, 200, -1 },
        { LUT_WHITES, 100, 225, +1 },
        { LUT_BLACKS, -100, 40, -1 },
    };
    for (const Case& c : cases) {
        const Table t = curve(c.type, c.amount, 50);
        // Converted to int so that the difference is signed. Comparing just its sign at one probe
        // leaves the exact shape of the curve open.
        const int moved = int(t.get()[c.probe]) - c.probe;
        EXPECT_EQ(moved > 0 ? 1 : (moved < 0 ? -1 : 0), c.sign) << "kind " << c.type << " amount " << c.amount;
    }
}

TEST(DrawBezierCurve, StraightDiagonalIsTheIdentity)
{
    uint8_t t[256];
    // Filled with the reversed ramp, which differs from the identity in every column, so a column
    // the call fails to write makes the test fail.
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(255 - i);
    drawBezierCurve(t, 0, 0, 1, 1, 0.25f, 0.25f, 0.75f, 0.75f);
    EXPECT_TRUE(isIdentity(t));
}

TEST(DrawBezierCurve, ColumnsPastTheTopEdgeBecomeWhite)
{
    uint8_t t[256];
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(i);
    // Reaches the top at x = 0.5, then runs along it.
    drawBezierCurve(t, 0, 0, 0.5f, 1, 0.25f, 0.5f, 0.4f, 1);
    // x = 0.5 falls between columns 127 and 128; starting at 140 leaves a margin around the point
    // where the curve meets the edge.
    for (int i = 140; i < 256; ++i)
        EXPECT_EQ(t[i], 255) << i;
    // The curve leaves the origin with slope 2 (0.5 / 0.25), so column 10 holds about 20.
    EXPECT_LT(t[10], 40);
}

TEST(ApplyEV, EncodedZeroLeavesEveryDepthUnchanged)
{
    for (bool is16 : { false, true })
        for (int samples : { 3, 4 }) {
            TestImage img = makeTestImage(37, 11, is16, samples);
            const std::vector<uint8_t> before = img.bytes;
            // The last argument is the encoded exposure, in which -20 stands for no change.
            EXPECT_TRUE(applyEV(img.data(), img.stride(), img.width, img.height, is16, 0, samples == 4, -20));
            EXPECT_EQ(img.bytes, before) << "16-bit " << is16 << " samples " << samples;
        }
}

TEST(ApplyEV, OneStopEachWayUsesThePowerTwo)
{
    TestImage img = makeTestImage(16, 16, false, 3);
    TestImage dark = img;
    // -40 lies 20 beyond the neutral -20 and brightens like an exposure curve of amount 20; 40
    // darkens like amount -20.
    applyEV(img.data(), img.stride(), img.width, img.height, false, 0, false, -40);
    applyEV(dark.data(), dark.stride(), dark.width, dark.height, false, 0, false, 40);
    const TestImage orig = makeTestImage(16, 16, false, 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c) {
                const double v = orig.sample(x, y, c) / 255.0;
                EXPECT_EQ(img.sample(x, y, c), int(255.0 - 255.0 * (1 - v) * (1 - v)));
                EXPECT_EQ(dark.sample(x, y, c), int(255.0 * v * v));
            }
}

TEST(Apply1DLuts, SixteenBitSamplesFollowTheWidenedTable)
{
    Table t = curve(LUT_EXPOSURE, 20, 0);
    TestImage img = makeTestImage(64, 8, true, 4);
    const TestImage orig = img;
    VexmoorImageTransfer d = img.descriptor();
    apply1DLuts(&d, t.get(), t.get(), t.get());
    const uint8_t* lut = t.get();
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int s = orig.sample(x, y, c);
                // The high byte picks the entry and the result must lie between that entry and the
                // next, both widened by 256. Sample 0x8040 gives i = 128 with entries 191 and 192,
                // so 48896 to 49152 is accepted. The last interval ends at 257 * lut[255], which
                // lets full white reach 65535.
                const int i = s >> 8;
                const int lo = 256 * lut[i];
                const int hi = i < 255 ? 256 * lut[i + 1] : 257 * lut[255];
                EXPECT_GE(img.sample(x, y, c), std::min(lo, hi));
                EXPECT_LE(img.sample(x, y, c), std::max(lo, hi));
            }
            EXPECT_EQ(img.sample(x, y, 3), orig.sample(x, y, 3));
        }
}

TEST(ApplyFinishingCurves, AllZeroChangesNothing)
{
    TestImage img = makeTestImage(20, 20, false, 3);
    const std::vector<uint8_t> before = img.bytes;
    EXPECT_TRUE(applyFinishingCurves(img.data(), img.stride(), 20, 20, false, 0, false, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(img.bytes, before);
}

TEST(ApplyFinishingCurves, ComposesTheCurvesInOrder)
{
    VXMParams r;
    // Clears every flag and amount, so that the fields set below are the only ones that can act.
    std::memset(&r, 0, sizeof(r));
    r.bGroupFinishing = true;
    r.bFinishExposure = true;
    r.iFinishExposure = 30;
    r.bFinishContrast = true;
    r.iFinishContrast = 40;
    // Exposure is looked up first and its result indexes the contrast curve; the reverse order
    // would give another table. The 70 must have no effect here, as the expected table is built
    // without it.
    Table combined(allocFinishing1DLut8(&r, 0, 0, 70, 0));
    const Table exposure = curve(LUT_EXPOSURE, 30, 0);
    const Table contrast = curve(LUT_CONTRAST, 40, 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(combined.get()[i], contrast.get()[exposure.get()[i]]) << i;

    // The group flag overrides the single flags: exposure and contrast are still set, yet the
    // result is the identity.
    r.bGroupFinishing = false;
    EXPECT_TRUE(isIdentity(Table(allocFinishing1DLut8(&r, 0, 0, 70, 0)).get()));
}

TEST(DoDeltaCorrection, OffsetsAreClampedAndFollowTheChannelOrder)
{
    TestImage img;
    img.width = 1;
    img.height = 1;
    img.is16 = true;
    img.bytes.assign(6, 0);
    img.set(0, 0, 0, 65500);
    img.set(0, 0, 1, 100);
    img.set(0, 0, 2, 300);
    VexmoorImageTransfer d = img.descriptor();
    // Offsets count in 8-bit steps, so each is worth 256 here: 65500 + 256 is held at 65535, 100 +
    // 512 gives 612, and 300 - 768 is held at 0.
    DoDeltaCorrection(&d, 1, 2, -3, false);
    EXPECT_EQ(img.sample(0, 0, 0), 65535);
    EXPECT_EQ(img.sample(0, 0, 1), 612);
    EXPECT_EQ(img.sample(0, 0, 2), 0);

    TestImage px;
    px.width = 1;
    px.height = 1;
    px.bytes = { 10, 20, 250 };
    VexmoorImageTransfer d8 = px.descriptor();
    DoDeltaCorrection(&d8, 10, 0, -5, true); // dR goes to sample 2, dB to sample 0
    // In 8 bits the offsets are added unscaled: 10 - 5 = 5, and 250 + 10 is held at 255.
    EXPECT_EQ(px.sample(0, 0, 0), 5);
    EXPECT_EQ(px.sample(0, 0, 1), 20);
    EXPECT_EQ(px.sample(0, 0, 2), 255);
}

} // namespace
