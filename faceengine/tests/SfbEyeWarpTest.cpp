// The eye enlargement warps on a drawn eye (a dark iris disc with a bright
// dot on lighter skin) in every layout, and their tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CountingAllocator.h"
#include "EyeTestImage.h"
#include "SfbEyeJobs.h"

namespace {

// The eye sits at the image's centre because its window must fit: at strength 255 the radius is 12
// * 122716 / 40960 = 35.95, made 36, so the window spans rows 60 to 132 of 192.
constexpr int32_t kW = 256, kH = 192, kCx = 128, kCy = 96, kIris = 12;

// The arc starts at the origin, so its radius equals the distance from there to its centre, whose
// coordinates are columns 1 and 2.
double hypotOf(const int64_t* row)
{
    return std::hypot(double(row[1]), double(row[2]));
}

TEST(EyeWarpTables, RadiusRowsExactIncreasingAndConcave)
{
    // Pairs of strength and scale, where 40960 stands for the iris radius itself; strength s is
    // stored at index s - 1.
    const int32_t rows[][2] = { { 1, 40960 }, { 2, 41370 }, { 32, 53125 }, { 64, 65495 }, { 96, 77373 },
        { 128, 88678 }, { 160, 99082 }, { 192, 108380 }, { 224, 116408 }, { 255, 122716 } };
    for (const auto& r : rows)
        EXPECT_EQ(SfbEyeWarpRadiusTable[r[0] - 1], r[1]) << r[0];
    // Index 255 lies one past strength 255 and holds exactly three times 40960. The loop below
    // leaves it out of both checks.
    EXPECT_EQ(SfbEyeWarpRadiusTable[255], 122880);
    for (int i = 1; i < 255; ++i) {
        EXPECT_GT(SfbEyeWarpRadiusTable[i], SfbEyeWarpRadiusTable[i - 1]) << i;
        if (i < 254) { // concave within the rounding down
            // Each entry may have lost just under 1 to rounding, so twice the middle one less its
            // neighbours can fall below zero, but stays above -2.
            EXPECT_GE(2 * SfbEyeWarpRadiusTable[i] - SfbEyeWarpRadiusTable[i - 1] - SfbEyeWarpRadiusTable[i + 1], -1) << i;
        }
    }
    // Large enough that the first slope, 41370 - 40960 = 410, passes; from then on no slope may
    // exceed the one before it.
    double previous = 1e9;
    for (size_t r = 0; r + 1 < sizeof(rows) / sizeof(rows[0]); ++r) {
        const double slope = double(rows[r + 1][1] - rows[r][1]) / (rows[r + 1][0] - rows[r][0]);
        EXPECT_LE(slope, previous);
        previous = slope;
    }
    // Strength 1 keeps the eye size, rounded up to even; 255 about triples it.
    EXPECT_EQ(SfbEyeWarpRadius(11, 1), 12);
    EXPECT_EQ(SfbEyeWarpRadius(12, 1), 12);
    EXPECT_NEAR(SfbEyeWarpRadius(100, 255), 300, 2);
}

TEST(EyeWarpTables, ArcRowsPassThroughBothEndsAndMagnifyMoreEachRow)
{
    // Columns are the first strength of a run of five sharing one row, then the arc's radius M and
    // its centre's coordinates O and T, in 1/4096 of the window radius. A destination distance r
    // reads from O - sqrt(M^2 - (r - T)^2).
    const int64_t given[][4] = { { 1, 3999293, 2829967, -2825871 }, { 61, 42557, 32084, -27987 },
        { 126, 26255, 20496, -16400 }, { 191, 20808, 16630, -12533 }, { 251, 16998, 13894, -9797 } };
    for (const auto& g : given)
        for (int s = int(g[0]); s < g[0] + 5; ++s)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(SfbEyeWarpArcTable[s - 1][c], g[c + 1]) << s;
    double previous = 1.0;
    for (int s = 1; s <= 255; ++s) {
        const int64_t* row = SfbEyeWarpArcTable[s - 1];
        // O + T = 1 puts the arc through (1, 1), so the rim stays in place: 2829967 - 2825871 =
        // 4096.
        EXPECT_NEAR(double(row[1] + row[2]), 4096.0, 1.0) << s;
        EXPECT_NEAR(double(row[0]), hypotOf(row), 1e-3 * hypotOf(row)) << s;
        // The arc's slope at the origin is -T / O, so its inverse is the magnification at the
        // eye's centre.
        const double m = double(row[1]) / double(-row[2]);
        // Strengths 1, 6, 11 and so on begin a new row. Strength 1 takes this branch, which keeps
        // the s - 2 index below from going negative.
        if ((s - 1) % 5 == 0)
            EXPECT_GT(m, previous) << s;
        else
            EXPECT_EQ(row[0], SfbEyeWarpArcTable[s - 2][0]) << s;
        previous = m;
    }
    EXPECT_NEAR(previous, 1.418, 0.001);
}

// A drawn eye with its measurement. Building two with the same arguments gives identical pixels,
// so the tests warp one and keep the other as the reference.
struct Eye {
    uint32_t format;
    EyeTestImage img;
    SfbEyeMeasure eye{};
    explicit Eye(uint32_t f, int32_t cx = kCx, int32_t cy = kCy)
        : format(f)
        , img(f, kW, kH)
    {
        eye.irisX = cx;
        eye.irisY = cy;
        eye.irisRadius = kIris;
        // Dot, iris and skin differ clearly in luma and Cr, which lets discRadius find the edge in
        // either. The skin's luma runs from 160 to 179 in a pattern, so that displaced skin
        // samples can show up in comparisons.
        img.paint([&](int32_t x, int32_t y, uint8_t* v) {
            const double d = std::hypot(x + 0.5 - (cx + 0.5), y + 0.5 - (cy + 0.5));
            if (d <= 2.5)
                v[0] = 240, v[1] = 128, v[2] = 128;
            else if (d <= kIris)
                v[0] = 40, v[1] = 160, v[2] = 100;
            else
                v[0] = uint8_t(160 + (x * 7 + y * 3) % 20), v[1] = 118, v[2] = 140;
        });
    }
    SfbResult enlarge(SfbAllocator* a, int32_t strength)
    {
        switch (format) {
        case 0x20000001u: case 0x20000002u: return SfbEnlargeEyesPacked(a, &img.image, &eye, strength);
        case 0x30100001u: return SfbEnlargeEyesTwoPlane(a, &img.image, &eye, strength);
        default: return SfbEnlargeEyesThreePlane(a, &img.image, &eye, strength);
        }
    }
    // Radius of the dark disc: mean over four directions of the distance
    // from the centre at which luma (or Cr) crosses the midpoint.
    double discRadius(bool chroma)
    {
        double sum = 0;
        const int dirs[4][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };
        for (const auto& d : dirs) {
            // Starting at 6 steps over the bright dot, which would otherwise end the search at
            // once; even at strength 255 the dot reaches only about 3.4 pixels.
            int r = 6;
            while (r < 60) {
                const int x = kCx + d[0] * r, y = kCy + d[1] * r;
                // The thresholds are midpoints between iris and skin: luma (40 + 160) / 2 = 100
                // and Cr (100 + 140) / 2 = 120. An unwarped eye stops at r = 13 and measures 12.5.
                const int v = chroma ? img.chroma(2, x, y) : img.luma(x, y);
                if (chroma ? v > 120 : v > 100)
                    break;
                ++r;
            }
            sum += r - 0.5; // the edge lies between the last dark sample and r
        }
        return sum / 4;
    }
    // Reads through the image's accessor rather than raw bytes, so planes from different layouts
    // can be compared directly.
    std::vector<uint8_t> lumaPlane()
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                out.push_back(img.luma(x, y));
        return out;
    }
};

const uint32_t kFormats[] = { 0x20000001u, 0x20000002u, 0x30100001u, 0x30200001u, 0x20200001u, 0x10200001u };

// The radius whose source distance on the strength's arc is the iris radius.
double expectedRadius(int32_t strength)
{
    // Solves the arc equation for r, given the source distance s. At strength 255, R = 36 and s =
    // 12 / 36, which gives r = 0.413 and an iris of about 14.9 pixels.
    const int64_t* row = SfbEyeWarpArcTable[strength - 1];
    const double R = SfbEyeWarpRadius(kIris, strength);
    const double M = double(row[0]) / 4096, O = double(row[1]) / 4096, T = double(row[2]) / 4096;
    const double s = kIris / R;
    return R * (T + std::sqrt(M * M - (O - s) * (O - s)));
}

TEST(EyeWarp, EveryLayoutGrowsTheIrisByItsArcAndLeavesTheRestAlone)
{
    std::vector<uint8_t> firstLuma;
    for (uint32_t f : kFormats) {
        SCOPED_TRACE(testing::Message() << std::hex << f);
        CountingAllocator allocator;
        double grown[2] = {};
        const int32_t strengths[2] = { 128, 255 };
        for (int k = 0; k < 2; ++k) {
            Eye e(f);
            Eye before(f);
            ASSERT_EQ(e.enlarge(allocator.get(), strengths[k]), SFB_OK);
            EXPECT_TRUE(e.img.intact());
            grown[k] = e.discRadius(false);
            EXPECT_NEAR(grown[k], expectedRadius(strengths[k]), 1.0);
            // The chroma disc stays on the luma disc.
            EXPECT_NEAR(e.discRadius(true), grown[k], f == 0x10200001u ? 1.0 : 2.0);
            // 37.2 pixels, just beyond the largest window radius of 36. The window's corners lie
            // farther out than this, so they must stay untouched too: the warp is a disc, not a
            // square.
            const double outside = 3.1 * kIris;
            int changedOutside = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (std::hypot(x - kCx, y - kCy) > outside
                        && (e.img.luma(x, y) != before.img.luma(x, y)
                            || e.img.chroma(1, x, y) != before.img.chroma(1, x, y)
                            || e.img.chroma(2, x, y) != before.img.chroma(2, x, y)))
                        ++changedOutside;
            EXPECT_EQ(changedOutside, 0);
            // The centre dot is sampled at the copy's centre.
            EXPECT_EQ(e.img.luma(kCx, kCy), 240);
            // The first layout's result becomes the reference, and the later ones must match it
            // sample for sample.
            if (k == 1) {
                if (firstLuma.empty())
                    firstLuma = e.lumaPlane();
                else
                    EXPECT_EQ(e.lumaPlane(), firstLuma);
            }
        }
        EXPECT_GT(grown[0], kIris + 1.0);
        EXPECT_GT(grown[1], grown[0]);
        EXPECT_EQ(allocator.live.load(), 0);
        EXPECT_EQ(allocator.damaged.load(), 0);

        // Strengths 1 to 5 hardly change anything.
        for (int32_t s = 1; s <= 5; ++s) {
            // These five strengths share the flattest arc, with a centre magnification of 2829967
            // / 2825871, about 1.0014.
            Eye e(f), before(f);
            ASSERT_EQ(e.enlarge(allocator.get(), s), SFB_OK);
            const int32_t R = SfbEyeWarpRadius(kIris, s);
            double sum = 0;
            int n = 0;
            for (int y = kCy - R; y <= kCy + R; ++y)
                for (int x = kCx - R; x <= kCx + R; ++x)
                    if ((x - kCx) * (x - kCx) + (y - kCy) * (y - kCy) <= R * R) {
                        sum += std::abs(e.img.luma(x, y) - before.img.luma(x, y));
                        ++n;
                    }
            EXPECT_LT(sum / n, 1.0) << s;
        }
    }
}

TEST(EyeWarp, RimMapsToItselfAndTheCentreToTheCentre)
{
    CountingAllocator allocator;
    Eye e(0x30200001u);
    // Filled by the call for plane 0 and owned by the caller, which must free both.
    int32_t* cx = nullptr;
    int32_t* cy = nullptr;
    for (int32_t s : { 1, 64, 128, 255 }) {
        ASSERT_EQ(SfbEnlargeEyesPlane(0, allocator.get(), &e.img.image, &e.eye, s, &cx, &cy), SFB_OK);
        const int32_t R = SfbEyeWarpRadius(kIris, s);
        // The tables cover one quadrant in rows of R + 1 entries and hold source offsets in 1/4096
        // pixel. Index R is the rim along x, and R * (R + 1) the rim along y.
        EXPECT_EQ(cx[0], 0);
        EXPECT_EQ(cy[0], 0);
        EXPECT_NEAR(cx[R], R * 4096, 410) << s; // within a tenth of a pixel
        EXPECT_EQ(cy[size_t(R) * (R + 1)], cx[R]);
        EXPECT_LT(cx[R / 2], R / 2 * 4096) << s; // magnified inside
        SfbFree(allocator.get(), cx);
        SfbFree(allocator.get(), cy);
        cx = cy = nullptr;
    }
}

TEST(EyeWarp, OutsideWindowsAndRefusalsChangeNothing)
{
    for (uint32_t f : kFormats) {
        SCOPED_TRACE(testing::Message() << std::hex << f);
        CountingAllocator allocator;
        // Centres whose window (radius 36 at strength 255) leaves the image.
        const int32_t centres[][2] = { { 30, kCy }, { kCx, 30 }, { kW - 36, kCy }, { kCx, kH - 36 } };
        for (const auto& c : centres) {
            Eye e(f, c[0], c[1]), before(f, c[0], c[1]);
            EXPECT_EQ(e.enlarge(allocator.get(), 255), SFB_ERR_INVALID_ARGUMENT);
            EXPECT_EQ(e.lumaPlane(), before.lumaPlane());
        }
        // The caches are the first two requests: refused, nothing changes.
        for (int refuse : { 1, 2, 3 }) {
            // The third request follows the two caches. Its refusal must also leave the luma
            // alone, so it has to come before the first luma write.
            Eye e(f), before(f);
            // refuseAt counts from the allocator's creation, hence the requests already made are
            // added.
            allocator.refuseAt = allocator.requests.load() + refuse;
            EXPECT_EQ(e.enlarge(allocator.get(), 255), SFB_ERR_OUT_OF_MEMORY) << refuse;
            EXPECT_EQ(e.lumaPlane(), before.lumaPlane()) << refuse;
            allocator.refuseAt = 0;
        }
        EXPECT_EQ(allocator.live.load(), 0);
    }
    // A refused chroma copy: the luma stays warped, the chroma untouched.
    CountingAllocator allocator;
    Eye e(0x30200001u), before(0x30200001u);
    // This allocator is new, so 4 is absolute: two caches, the luma copy, then the first chroma
    // copy.
    allocator.refuseAt = 4;
    EXPECT_EQ(e.enlarge(allocator.get(), 255), SFB_ERR_OUT_OF_MEMORY);
    EXPECT_NE(e.lumaPlane(), before.lumaPlane());
    EXPECT_EQ(e.img.planes[1].bytes, before.img.planes[1].bytes);
    EXPECT_EQ(e.img.planes[2].bytes, before.img.planes[2].bytes);
    EXPECT_EQ(allocator.live.load(), 0);
    // Formats each variant does not serve.
    Eye p2(0x30100001u);
    // The refusal code differs by variant: the packed one reports an invalid argument, the
    // three-plane one an unsupported format.
    EXPECT_EQ(SfbEnlargeEyesPacked(allocator.get(), &p2.img.image, &p2.eye, 255), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbEnlargeEyesThreePlane(allocator.get(), &p2.img.image, &p2.eye, 255), SFB_ERR_UNSUPPORTED);
    int32_t* cx = nullptr;
    int32_t* cy = nullptr;
    EXPECT_EQ(SfbEnlargeEyesPlane(1, allocator.get(), &p2.img.image, &p2.eye, 255, &cx, &cy), SFB_ERR_UNSUPPORTED);
    p2.eye.irisRadius = 0;
    EXPECT_EQ(SfbEnlargeEyesTwoPlane(allocator.get(), &p2.img.image, &p2.eye, 255), SFB_ERR_INVALID_ARGUMENT);
}

} // namespace

namespace {

// Large eyes at low strengths: M R and the distance to the arc's centre
// pass 63 bits when squared; the displacements still follow the arc.
TEST(EyeWarp, LargeRadiiFollowTheArc)
{
    CountingAllocator allocator;
    const int32_t size = 1700;
    GuardedImage img(0x40000001u, size, size, false);
    img.image.format = 0x30200001u; // only the luma plane is warped here
    SfbEyeMeasure eye{};
    eye.irisX = size / 2;
    eye.irisY = size / 2;
    eye.irisRadius = 800;
    int32_t* cx = nullptr;
    int32_t* cy = nullptr;
    // At strength 1, M * R is 3999293 * 800, about 3.2e9. Its square is about 1.02e19, above the
    // signed 64-bit limit of 9.22e18.
    for (int32_t s : { 1, 3, 6 }) {
        const int32_t R = SfbEyeWarpRadius(eye.irisRadius, s);
        // The window needs room on both sides of the centre; strength 1 takes 2 * 800 + 2 = 1602
        // of the 1700 samples.
        if (2 * R + 2 > size)
            continue;
        ASSERT_EQ(SfbEnlargeEyesPlane(0, allocator.get(), &img.image, &eye, s, &cx, &cy), SFB_OK) << s;
        const int64_t* row = SfbEyeWarpArcTable[s - 1];
        const double M = double(row[0]) / 4096, O = double(row[1]) / 4096, T = double(row[2]) / 4096;
        for (int32_t d : { R / 4, R / 2, 3 * R / 4 }) {
            const double r = double(d) / R;
            // The source distance is capped at the destination distance, so the expected mapping
            // never shrinks the eye.
            const double src = std::min(r, O - std::sqrt(M * M - (r - T) * (r - T)));
            // Entry d of the first row is the offset straight along x. The tolerance of 8 is 1/512
            // of a pixel.
            EXPECT_NEAR(cx[d], src * R * 4096, 8.0) << s << " " << d;
        }
        SfbFree(allocator.get(), cx);
        SfbFree(allocator.get(), cy);
        cx = cy = nullptr;
    }
    EXPECT_EQ(allocator.live.load(), 0);
}

} // namespace
