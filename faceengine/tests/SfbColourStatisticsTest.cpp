/*
 * Tests colour covariance, the 3 x 3 eigen solver, percentile bounds along a colour axis, face and
 * mouth boxes, and the scaling and blending of planes. The statistics tests paint synthetic
 * colours into an image, hand it over as the core's work image, and compare fixed-point results
 * with a reference worked out in doubles or by hand. The colour function is the shared source: the
 * painter and the reference both call it, so neither depends on reading back an image. The blend
 * tests use flat images, where the expected pixel follows from one weight.
 */
#include "SfbColourStatistics.h"
#include "SfbEngine.h"
#include "SfbPlaneBlend.h"
#include "SfbSkinBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <functional>
#include <random>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"

namespace {

using Colour = std::function<void(int x, int y, int& Y, int& Cb, int& Cr)>;

// Writes Y of every pixel and the chroma of its 2 x 2 block (the colour
// function is asked at the block's top-left pixel for chroma).
void paint(GuardedImage& img, const Colour& colour)
{
    // Formats that store more chroma than one sample per 2 x 2 block get the block's value
    // repeated. That gives every layout handled here the same statistics, so one reference result
    // serves them all.
    const uint32_t f = img.image.format;
    for (int y = 0; y < int(img.image.height); ++y) {
        for (int x = 0; x < int(img.image.width); ++x) {
            int Y, Cb, Cr, dummy;
            colour(x, y, Y, dummy, dummy);
            colour(x & ~1, y & ~1, dummy, Cb, Cr);
            // Even column of the pair, used to place shared chroma. In the first packed layout x =
            // 5 gives k = 4: Y goes to byte 10, Cb to byte 9 and Cr to byte 11.
            const int k = x & ~1;
            switch (f) {
            case 0x30100001u:
                img.at(0, x, y) = uint8_t(Y);
                img.at(1, k, y / 2) = uint8_t(Cb);
                img.at(1, k + 1, y / 2) = uint8_t(Cr);
                break;
            case 0x20000001u:
                img.at(0, 2 * x, y) = uint8_t(Y), img.at(0, 2 * k + 1, y) = uint8_t(Cb),
                                 img.at(0, 2 * k + 3, y) = uint8_t(Cr);
                break;
            case 0x20000002u:
                img.at(0, 2 * x + 1, y) = uint8_t(Y), img.at(0, 2 * k, y) = uint8_t(Cb),
                                     img.at(0, 2 * k + 2, y) = uint8_t(Cr);
                break;
            case 0x20000003u:
                img.at(0, 2 * x, y) = uint8_t(Y), img.at(0, 2 * k + 3, y) = uint8_t(Cb),
                                 img.at(0, 2 * k + 1, y) = uint8_t(Cr);
                break;
            case 0x10000001u:
                img.at(0, 3 * x, y) = uint8_t(Y), img.at(0, 3 * x + 1, y) = uint8_t(Cb),
                                 img.at(0, 3 * x + 2, y) = uint8_t(Cr);
                break;
            case 0x10200001u:
                img.at(0, x, y) = uint8_t(Y), img.at(1, x, y) = uint8_t(Cb), img.at(2, x, y) = uint8_t(Cr);
                break;
            case 0x20200001u:
                img.at(0, x, y) = uint8_t(Y), img.at(1, x / 2, y) = uint8_t(Cb), img.at(2, x / 2, y) = uint8_t(Cr);
                break;
            case 0x30200001u:
                img.at(0, x, y) = uint8_t(Y), img.at(1, x / 2, y / 2) = uint8_t(Cb),
                                 img.at(2, x / 2, y / 2) = uint8_t(Cr);
                break;
            }
        }
    }
}

// 128 x the means and covariance of the box's samples in doubles: every
// luma sample, chroma once per 2 x 2 block.
void reference(const Colour& colour, const SfbBox& b, double cov[9], double mean[3])
{
    std::vector<double> ys, cbs, crs, ycb, ycr;
    double sy = 0, scb = 0, scr = 0;
    int blocks = 0;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x) {
            int Y, d;
            colour(x, y, Y, d, d);
            sy += Y;
        }
    // Steps by whole blocks from the box corner, so the box needs an even position and size to
    // line up with the painted blocks. Both boxes used here have that.
    for (int y = b.y; y < b.y + b.height; y += 2)
        for (int x = b.x; x < b.x + b.width; x += 2) {
            int d, Cb, Cr;
            colour(x, y, d, Cb, Cr);
            scb += Cb, scr += Cr, ++blocks;
        }
    // Luma is averaged over pixels and chroma over blocks. With whole blocks each chroma value
    // covers four pixels, so the block mean equals the pixel mean.
    const double n = double(b.width) * b.height;
    mean[0] = sy / n, mean[1] = scb / blocks, mean[2] = scr / blocks;
    double s[9] = {};
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x) {
            int Y, Cb, Cr, d;
            colour(x, y, Y, d, d);
            // Every pixel is paired with the chroma of its block, exactly as painted, so the mixed
            // Y and chroma terms are summed over all pixels.
            colour(x & ~1, y & ~1, d, Cb, Cr);
            const double v[3] = { Y - mean[0], Cb - mean[1], Cr - mean[2] };
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    s[i * 3 + j] += v[i] * v[j];
        }
    for (int i = 0; i < 9; ++i)
        cov[i] = 128 * s[i] / n;
    // The means are scaled last because the deviations above need them in plain units. A mean of
    // 120 is returned as 15360.
    for (int i = 0; i < 3; ++i)
        mean[i] *= 128;
}

// These are the formats that the painter has a case for. One added here without a case there would
// be tested on an unpainted image.
const uint32_t kCovarianceFormats[] = { 0x30100001u, 0x20000001u, 0x20000002u, 0x20000003u, 0x10000001u, 0x10200001u,
    0x20200001u, 0x30200001u };

} // namespace

TEST(SfbColourStatistics, CovarianceAgainstDoublesOnEveryFormat)
{
    // Smooth skin-like colours on a small box, and a hard 0 / 255 pattern on
    // a box of the whole 320 x 240 copy, whose sums pass 32 bits.
    const Colour skin = [](int x, int y, int& Y, int& Cb, int& Cr) {
        Y = 120 + (x * 3 + y * 2) % 60;
        Cb = 110 + (x / 2 + y) % 12;
        Cr = 150 + (x + 3 * y) % 20;
    };
    const Colour harsh = [](int x, int y, int& Y, int& Cb, int& Cr) {
        Y = ((x / 3 + y / 5) & 1) ? 255 : 0;
        Cb = ((x / 4 + y / 2) & 1) ? 250 : 5;
        Cr = ((x / 8) & 1) ? 240 : 16;
    };
    struct Case {
        const Colour* colour;
        int w, h;
        // The second box has 76800 pixels with luma deviations of about 127.5, so the squares add
        // up to about 1.25e9 and exceed 32 bits once scaled by 128.
        SfbBox box;
    } cases[] = { { &skin, 64, 48, { 6, 4, 40, 30 } }, { &harsh, 320, 240, { 0, 0, 320, 240 } } };
    for (const Case& c : cases) {
        double cov[9], mean[3];
        reference(*c.colour, c.box, cov, mean);
        for (uint32_t f : kCovarianceFormats) {
            GuardedImage img(f, c.w, c.h);
            paint(img, *c.colour);
            SfbCore core{};
            // The function takes its picture from the work image, so this is the one field of the
            // core the test has to set.
            core.workImage = img.image;
            int32_t out[9] = {}, m[3] = {};
            ASSERT_EQ(SfbRegionColourCovariance(&core, &c.box, out, m), SFB_OK) << std::hex << f;
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(m[i], mean[i], 1.0) << std::hex << f << std::dec << " mean " << i;
            // The allowance has a fixed part for rounding and a relative part for large sums. For
            // the hard pattern the luma variance is about 2080800, which allows roughly 210.
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(out[i], cov[i], 2.0 + std::fabs(cov[i]) * 1e-4) << std::hex << f << std::dec << " entry " << i;
            // Mirrored entries must be identical, not just close, as the eigen solver is given
            // symmetric input.
            EXPECT_EQ(out[1], out[3]);
            EXPECT_EQ(out[2], out[6]);
            EXPECT_EQ(out[5], out[7]);
            EXPECT_TRUE(img.intact());
        }
    }
    // One row of a two-plane 4:2:0 image holds no whole block: all zero.
    GuardedImage img(0x30100001u, 16, 8);
    paint(img, skin);
    SfbCore core{};
    core.workImage = img.image;
    const SfbBox row = { 2, 2, 10, 1 };
    // Left unset on purpose of the check: the zeros expected below have to be written by the
    // function.
    int32_t out[9], m[3];
    ASSERT_EQ(SfbRegionColourCovariance(&core, &row, out, m), SFB_OK);
    for (int32_t v : out)
        EXPECT_EQ(v, 0);
    for (int32_t v : m)
        EXPECT_EQ(v, 0);
    // Columns 10 to 19 run past the image width of 16, and the box is refused, not cut down.
    const SfbBox outside = { 10, 2, 10, 4 };
    EXPECT_EQ(SfbRegionColourCovariance(&core, &outside, out, m), SFB_ERR_INVALID_ARGUMENT);
    // The same size as before, so the row box still fits and the format alone causes the refusal.
    GuardedImage grey(0x40000001u, 16, 8);
    core.workImage = grey.image;
    EXPECT_EQ(SfbRegionColourCovariance(&core, &row, out, m), SFB_ERR_UNSUPPORTED);
}

TEST(SfbColourStatistics, SymmetricEigen3)
{
    struct Case {
        double m[9];
        int shift;
    } cases[] = {
        { { 3, 0, 0, 0, 1, 0, 0, 0, 2 }, 16 }, // diagonal
        { { 2, 1, 0, 1, 2, 0, 0, 0, 3 }, 16 }, // eigenvalue 3 twice
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 16 }, // zero
        { { 3e-5, 1e-5, 0, 1e-5, 2e-5, 1e-5, 0, 1e-5, 5e-5 }, 16 }, // every entry below one unit
        { { 2e-4, -1e-4, 5e-5, -1e-4, 3e-4, 0, 5e-5, 0, 1e-4 }, 12 },
        { { 2000, 300, -150, 300, 800, 60, -150, 60, 500 }, 12 }, // a skin covariance
        { { 90, 12, -7, 12, 14, 3, -7, 3, 11 }, 16 },
    };
    for (const Case& c : cases) {
        // Fixed-point value of 1.0: 65536 at shift 16 and 4096 at shift 12. Matrix, vectors and
        // eigenvalues all use this scale.
        const double one = double(int64_t(1) << c.shift);
        int64_t in[9], vec[9], val[3];
        // Tiny entries keep very few bits. At shift 16, 3e-5 becomes 2 and 1e-5 becomes 1; at
        // shift 12, 2e-4 becomes 1 and -1e-4 becomes 0.
        for (int i = 0; i < 9; ++i)
            in[i] = int64_t(std::llround(c.m[i] * one));
        SfbSymmetricEigen3(in, vec, val, c.shift);
        EXPECT_LE(val[0], val[1]);
        EXPECT_LE(val[1], val[2]);
        // Jacobi in doubles on the same integer matrix gives the reference.
        double a[3][3], scale = 0;
        for (int i = 0; i < 9; ++i) {
            // Starting from the rounded integers keeps the rounding of the input out of the
            // comparison, so the tolerance covers the solver's own error.
            a[i / 3][i % 3] = double(in[i]) / one;
            scale = std::max(scale, std::fabs(a[i / 3][i % 3]));
        }
        for (int sweep = 0; sweep < 50; ++sweep) {
            for (int p = 0; p < 3; ++p)
                for (int q = p + 1; q < 3; ++q) {
                    if (std::fabs(a[p][q]) < 1e-300)
                        continue;
                    // This angle makes the entry at (p, q) zero after the rotation. For the block
                    // 2, 1, 1, 2 it is atan2(2, 0) / 2, or 45 degrees, and the diagonal becomes 1
                    // and 3.
                    const double th = 0.5 * std::atan2(2 * a[p][q], a[q][q] - a[p][p]);
                    const double cs = std::cos(th), sn = std::sin(th);
                    // Columns are rotated first, then rows, which together keep the matrix
                    // symmetric and its eigenvalues unchanged. Both old values are read before
                    // either is overwritten.
                    for (int k = 0; k < 3; ++k) {
                        const double kp = a[k][p], kq = a[k][q];
                        a[k][p] = cs * kp - sn * kq, a[k][q] = sn * kp + cs * kq;
                    }
                    for (int k = 0; k < 3; ++k) {
                        const double pk = a[p][k], qk = a[q][k];
                        a[p][k] = cs * pk - sn * qk, a[q][k] = sn * pk + cs * qk;
                    }
                }
        }
        // Jacobi leaves the eigenvalues on the diagonal in no set order, so they are sorted to
        // match the ascending order the solver must return.
        double ref[3] = { a[0][0], a[1][1], a[2][2] };
        std::sort(ref, ref + 3);
        // One part in a thousand of the largest entry plus four fixed-point units. The second part
        // is what counts for the zero and near-zero matrices.
        const double tol = scale * 1e-3 + 4 / one;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(double(val[k]) / one, ref[k], tol) << c.m[0] << " value " << k;
            // The eigenvalue has been checked by now, so just the vector checks are skipped. The
            // 3e-5 matrix has a largest entry of 3 units and ends here; the diagonal one has
            // 196608 and goes on.
            if (scale * one < 64)
                continue; // too few bits for a meaningful vector
            double v[3], norm = 0;
            for (int i = 0; i < 3; ++i) {
                // Eigenvector k is column k of the result, not row k.
                v[i] = double(vec[i * 3 + k]) / one;
                norm += v[i] * v[i];
            }
            // The length check is needed because a zero vector would satisfy the equation below
            // for any eigenvalue.
            EXPECT_NEAR(norm, 1.0, 0.01) << c.m[0] << " vector " << k;
            // The defining equation is tested instead of the reference vectors, since the sign of
            // a vector is free, and with a repeated eigenvalue such as 3 here so is its direction
            // within a plane.
            for (int i = 0; i < 3; ++i) {
                double av = 0;
                for (int j = 0; j < 3; ++j)
                    av += double(in[i * 3 + j]) / one * v[j];
                EXPECT_NEAR(av, double(val[k]) / one * v[i], tol * 4) << c.m[0] << " A v = l v, " << k << "," << i;
            }
        }
    }
}

TEST(SfbColourStatistics, AxisPercentile)
{
    const int32_t yAxis[9] = { 128, 0, 0, 0, 128, 0, 0, 0, 128 }; // axis 0 along Y
    GuardedImage img(0x10200001u, 64, 32);
    // Luma a ramp over 0 .. 255, chroma grey.
    paint(img, [](int x, int y, int& Y, int& Cb, int& Cr) {
        // The pixel number runs from 0 to 2047 over the 64 x 32 image, so luma climbs evenly to
        // 255 and a share of the pixels matches the same share of the range.
        Y = (y * 64 + x) * 255 / 2047;
        Cb = Cr = 128;
    });
    // Means carry the factor 128. Luma has mean 0 so that projections start at 0, and the chroma
    // means equal the painted grey, so chroma adds nothing.
    const int32_t mean[3] = { 0, 128 * 128, 128 * 128 };
    const SfbBox box = { 0, 0, 64, 32 };
    CountingAllocator alloc;
    SfbCore core{};
    core.allocator = alloc.get();
    core.workImage = img.image;
    struct Mode {
        int mode;
        double fraction; // p / 1024 of the values lie below the bound
    } modes[] = { { 0, 998 / 1024.0 }, { 1, 947 / 1024.0 }, { 2, 922 / 1024.0 } };
    const double range = 255 * 128;
    for (const Mode& m : modes) {
        core.skinCoverageMode = m.mode;
        int32_t bound = -1;
        ASSERT_EQ(SfbColourAxisPercentile(&core, &box, &bound, yAxis, mean, 0), SFB_OK);
        // The bound may fall short by up to 3 % of the range but may not exceed the exact share.
        // In mode 0 that allows about 30832 to 31811 out of 32640.
        EXPECT_LE(bound, m.fraction * range) << m.mode;
        EXPECT_GE(bound, (m.fraction - 0.03) * range) << m.mode;
    }
    // Constant projections give 0.
    GuardedImage flat(0x30100001u, 16, 16);
    paint(flat, [](int, int, int& Y, int& Cb, int& Cr) { Y = 90, Cb = 100, Cr = 160; });
    core.workImage = flat.image;
    // Set to -1 again so that the 0 expected below cannot be left over from before the call.
    int32_t bound = -1;
    const SfbBox small = { 0, 0, 16, 16 };
    ASSERT_EQ(SfbColourAxisPercentile(&core, &small, &bound, yAxis, mean, 1), SFB_OK);
    EXPECT_EQ(bound, 0);
    // Makes the next request fail, whatever number were served before, and so shows that the call
    // reports a failed allocation.
    alloc.refuseAt = alloc.requests + 1;
    EXPECT_EQ(SfbColourAxisPercentile(&core, &small, &bound, yAxis, mean, 1), SFB_ERR_OUT_OF_MEMORY);
    // Refusals are switched off again, so the next error can be put down to the packed format.
    alloc.refuseAt = 0;
    GuardedImage packed(0x10000001u, 16, 16);
    core.workImage = packed.image;
    EXPECT_EQ(SfbColourAxisPercentile(&core, &small, &bound, yAxis, mean, 1), SFB_ERR_UNSUPPORTED);
    // Checked after the successful, the out-of-memory and the unsupported calls, so a block kept
    // on any of those paths would show.
    EXPECT_EQ(alloc.live, 0);
    EXPECT_EQ(alloc.damaged, 0);
}

TEST(SfbColourStatistics, GrowAndMouthBoxes)
{
    SfbCoreFace face{};
    // With h = 130 the integer quotients are 32 and 10. The box then starts at y = 100 - 22 = 78
    // and is 130 + 44 = 174 high, and its width is 130 - 20 = 110.
    face.faceBox = { 100, 100, 130, 130 };
    SfbBox out{};
    SfbGrowRegionBox(&face, &out, 1000, 1000);
    // Upright: grown by h/4 - h/13 = 22 above and below, shrunk by 10 at the sides.
    EXPECT_EQ(out.x, 110);
    EXPECT_EQ(out.y, 78);
    EXPECT_EQ(out.width, 110);
    EXPECT_EQ(out.height, 174);
    SfbGrowRegionBoxTight(&face, &out, 1000, 1000);
    EXPECT_EQ(out.y, 100 - (32 - 14));
    // The unlimited box would end at x = 220 and y = 252. Cutting it at 200 and 230 leaves 90 and
    // 152, while the corner stays at (110, 78).
    SfbGrowRegionBox(&face, &out, 200, 230); // limited
    EXPECT_EQ(out.width, 90);
    EXPECT_EQ(out.height, 152);

    SfbCore core{};
    core.workWidth = 1024;
    core.workHeight = 768;
    // An 11-pixel box has its centre 5 pixels in, so the eyes are at (200, 200) and (300, 200),
    // 100 apart. That distance is also the return value.
    const SfbBox eye1 = { 195, 195, 11, 11 }, eye2 = { 295, 195, 11, 11 };
    SfbBox mouth{};
    EXPECT_EQ(SfbMouthBoxFromEyes(&core, &eye1, &eye2, 0, &mouth), 100);
    EXPECT_EQ(mouth.width, 110);
    EXPECT_EQ(mouth.height, 60);
    // Half the box size is added back to test the centre: midway between the eyes in x and 111
    // below them in y, for an eye distance of 100.
    EXPECT_EQ(mouth.x + 55, 250);
    EXPECT_EQ(mouth.y + 30, 200 + 111);
    SfbMouthBoxFromEyes(&core, &eye1, &eye2, 400, &mouth);
    // A box of 110 x 60 centred on (0, 0) would begin at (-55, -30), so the zeros also show that
    // its corner is limited to the image.
    EXPECT_EQ(mouth.x, 0) << "beyond 180 degrees the centre is (0, 0)";
    EXPECT_EQ(mouth.y, 0);
}

TEST(SfbPlaneBlend, UpscaleTwoByTwoToEight)
{
    GuardedImage src(GT_GREY8, 2, 2, false), dst(GT_GREY8, 8, 8, false);
    // Source samples land on every fourth output pixel, so values rise by 10 per column and 20 per
    // row. At x = 3, y = 2 that is 10 + 30 + 40 = 80. Past the last sample, from index 4 on, the
    // value is held.
    src.at(0, 0, 0) = 10, src.at(0, 1, 0) = 50, src.at(0, 0, 1) = 90, src.at(0, 1, 1) = 130;
    ASSERT_EQ(SfbUpscaleGreyBilinear(&src.image, &dst.image), SFB_OK);
    const uint8_t expected[8][8] = {
        { 10, 20, 30, 40, 50, 50, 50, 50 },
        { 30, 40, 50, 60, 70, 70, 70, 70 },
        { 50, 60, 70, 80, 90, 90, 90, 90 },
        { 70, 80, 90, 100, 110, 110, 110, 110 },
        { 90, 100, 110, 120, 130, 130, 130, 130 },
        { 90, 100, 110, 120, 130, 130, 130, 130 },
        { 90, 100, 110, 120, 130, 130, 130, 130 },
        { 90, 100, 110, 120, 130, 130, 130, 130 },
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.at(0, x, y), expected[y][x]) << x << "," << y;
    EXPECT_TRUE(dst.intact());
    GuardedImage notGrey(0x10200001u, 2, 2);
    EXPECT_EQ(SfbUpscaleGreyBilinear(&notGrey.image, &dst.image), SFB_ERR_UNSUPPORTED);
}

TEST(SfbPlaneBlend, BlendByQuarterResolutionWeights)
{
    // 16 x 16 luma in cells of 4 x 4: weights and map at 5 x 5 cells.
    auto grey = [](int w, int h, uint8_t v) {
        auto g = std::make_unique<GuardedImage>(GT_GREY8, w, h, false);
        for (int y = 0; y < h; ++y)
            std::memset(g->row(0, y), v, size_t(w));
        return g;
    };
    // Counted in cells, not pixels. Four cells need five samples a side, because a cell is
    // interpolated between its corners.
    const SfbBox cells = { 0, 0, 4, 4 };
    struct Case {
        uint8_t map, weight;
        bool lower;
    } cases[] = { { 255, 255, false }, { 0, 255, true }, { 0, 0, false } };
    for (const Case& c : cases) {
        GuardedImage img(0x10200001u, 16, 16);
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < 16; ++y)
                std::memset(img.row(p, y), 200, 16);
        auto map = grey(5, 5, c.map), weights = grey(5, 5, c.weight);
        ASSERT_EQ(SfbBlendPlaneByMask4x(0, &img.image, &map->image, &weights->image, 0, 0, &cells, &cells, 0), SFB_OK);
        // Flat inputs make the outcome a yes or no: pixels drop where a low map meets a high
        // weight, and no case may brighten them.
        bool changed = false, raised = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                changed = changed || img.at(0, x, y) != 200;
                raised = raised || img.at(0, x, y) > 200;
            }
        EXPECT_EQ(changed, c.lower) << int(c.map) << " " << int(c.weight);
        EXPECT_FALSE(raised);
        EXPECT_TRUE(img.intact());
    }
    { // weights rising from 0 to 1 across a cell stay below 16 / 16: unchanged
        GuardedImage img(0x10200001u, 16, 16);
        for (int y = 0; y < 16; ++y)
            std::memset(img.row(0, y), 200, 16);
        auto map = grey(5, 5, 0), weights = grey(5, 5, 0);
        // Inside the first cell the weight grows by 4 / 16 a pixel and reaches 12 / 16 at x = 3,
        // which still counts as 0 in whole numbers.
        for (int y = 0; y < 5; ++y)
            weights->at(0, 1, y) = 1;
        const SfbBox one = { 0, 0, 2, 2 };
        ASSERT_EQ(SfbBlendPlaneByMask4x(0, &img.image, &map->image, &weights->image, 0, 0, &cells, &one, 0), SFB_OK);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(img.at(0, x, 0), 200) << x;
    }
    { // vertical weight step: 1/4 of the cell's rise per luma row, 1/8 per chroma row
        GuardedImage img(0x30200001u, 32, 32);
        for (int p = 0; p < 3; ++p)
            for (size_t y = 0; y < img.planes[p].rows; ++y)
                std::memset(img.row(p, y), 200, img.planes[p].rowBytes);
        auto map = grey(9, 9, 0), weights = grey(9, 9, 0);
        // Weight row 0 stays 0 and the rows below are 160, so the first row of cells ramps
        // downwards. Luma row 1 has weight 160 / 4 = 40 and becomes (200 * 215) >> 8 = 167.
        for (int x = 0; x < 9; ++x)
            for (int y = 1; y < 9; ++y)
                weights->at(0, x, y) = 160;
        const SfbBox luma = { 0, 0, 4, 2 };
        ASSERT_EQ(SfbBlendPlaneByMask4x(0, &img.image, &map->image, &weights->image, 0, 0, &cells, &luma, 0), SFB_OK);
        // Weight 0 must leave the pixel alone. Running it through the formula would give (200 *
        // 255) >> 8 = 199.
        EXPECT_EQ(img.at(0, 0, 0), 200);
        EXPECT_EQ(img.at(0, 0, 1), (200 * (255 - 40)) >> 8);
        for (int x = 0; x < 9; ++x)
            weights->at(0, x, 1) = 0; // chroma cells step two weight rows
        // With weight row 1 cleared, the rise can come just from row 2. Chroma row 1 gets 160 / 8
        // = 20 and becomes (200 * 235) >> 8 = 183; reading row 1 instead would leave it at 200.
        const SfbBox chroma = { 0, 0, 4, 4 };
        ASSERT_EQ(SfbBlendPlaneByMask4x(1, &img.image, &map->image, &weights->image, 0, 0, &cells, &chroma, 0), SFB_OK);
        EXPECT_EQ(img.at(1, 0, 0), 200);
        EXPECT_EQ(img.at(1, 0, 1), (200 * (255 - 20)) >> 8);
        EXPECT_TRUE(img.intact());

        // One box has no width. The other reaches cell 10 in both directions, while 32 luma pixels
        // hold 8 cells.
        const SfbBox emptyBox = { 0, 0, 0, 4 }, tooFar = { 6, 6, 4, 4 };
        EXPECT_EQ(SfbBlendPlaneByMask4x(0, &img.image, &map->image, &weights->image, 0, 0, &emptyBox, &luma, 0),
            SFB_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(SfbBlendPlaneByMask4x(0, &img.image, &map->image, &weights->image, 0, 0, &cells, &tooFar, 0),
            SFB_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(SfbBlendPlaneByMask4x(0, nullptr, &map->image, &weights->image, 0, 0, &cells, &luma, 0),
            SFB_ERR_INVALID_ARGUMENT);
        // A plane index past the last one counts as unsupported, not as an invalid argument.
        EXPECT_EQ(SfbBlendPlaneByMask4x(3, &img.image, &map->image, &weights->image, 0, 0, &cells, &luma, 0),
            SFB_ERR_UNSUPPORTED);
        // Here Cb and Cr alternate in plane 1, as the painter lays them out, and the blend refuses
        // that plane.
        GuardedImage semi(0x30100001u, 32, 32);
        EXPECT_EQ(SfbBlendPlaneByMask4x(1, &semi.image, &map->image, &weights->image, 0, 0, &cells, &luma, 0),
            SFB_ERR_UNSUPPORTED);
    }
}
