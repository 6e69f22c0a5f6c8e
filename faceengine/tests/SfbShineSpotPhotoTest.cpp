// Shine reduction and red spot removal on the astronaut photograph with
// shine and spots painted on: how much of each goes, what stays as it was,
// at 512 x 512 and on a 2048 x 2048 copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AstronautTest.h"
#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbBlemish.h"
#include "SfbDeflash.h"
#include "ShineSpotPaint.h"
#include "StageCore.h"
#include "TestPhotos.h"

namespace {

using sfbtest::kSpots;
using sfbtest::paintShine;
using sfbtest::paintSpot;
using sfbtest::Spot;

// Y, Cb, Cr of a three-plane 4:2:0 image.
struct Yuv {
    const GT_IMAGE& im;
    int Y(int x, int y) const { return im.planes[0].plane[size_t(y) * im.planes[0].stride + x]; }
    int C(int k, int x, int y) const { return im.planes[k].plane[size_t(y / 2) * im.planes[k].stride + x / 2]; }
};

struct DiscStats {
    double y = 0, cr = 0, ringY = 0, ringCr = 0;
};

DiscStats disc(const Yuv& v, double cx, double cy, double r)
{
    DiscStats s;
    int n = 0, m = 0;
    for (int y = int(cy - 3 * r - 2); y <= int(cy + 3 * r + 2); ++y)
        for (int x = int(cx - 3 * r - 2); x <= int(cx + 3 * r + 2); ++x) {
            const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= (r - 0.5) * (r - 0.5)) {
                s.y += v.Y(x, y), s.cr += v.C(2, x, y), ++n;
            } else if (d2 >= (1.5 * r + 1) * (1.5 * r + 1) && d2 <= (3 * r + 2) * (3 * r + 2)) {
                s.ringY += v.Y(x, y), s.ringCr += v.C(2, x, y), ++m;
            }
        }
    s.y /= std::max(n, 1), s.cr /= std::max(n, 1), s.ringY /= std::max(m, 1), s.ringCr /= std::max(m, 1);
    return s;
}

double meanLuma(const Yuv& v, const SfbBox& b)
{
    double s = 0;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x)
            s += v.Y(x, y);
    return s / (double(b.width) * b.height);
}

double meanAbsLumaChange(const Yuv& a, const Yuv& b, const SfbBox& box)
{
    double s = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            s += std::abs(a.Y(x, y) - b.Y(x, y));
    return s / (double(box.width) * box.height);
}

// Samples of every plane that differ outside box grown by margin.
int64_t changedFarAway(const GT_IMAGE& a, const GT_IMAGE& b, const SfbBox& box, int margin)
{
    int64_t n = 0;
    for (int k = 0; k < 3; ++k) {
        const int sub = k ? 2 : 1;
        if (!a.planes[k].plane)
            break;
        const int w = int(a.width) / sub, h = int(a.height) / sub;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int ix = x * sub, iy = y * sub;
                if (ix >= box.x - margin && ix < box.x + box.width + margin && iy >= box.y - margin
                    && iy < box.y + box.height + margin)
                    continue;
                n += a.planes[k].plane[size_t(y) * a.planes[k].stride + x]
                    != b.planes[k].plane[size_t(y) * b.planes[k].stride + x];
            }
    }
    return n;
}

SfbBox times(const SfbBox& b, int k)
{
    return { b.x * k, b.y * k, b.width * k, b.height * k };
}

class ShineSpotPhoto : public sfbtest::AstronautTest {
protected:
    // One direct stage call on image with the measured face at scale k.
    SfbResult runStage(SfbResult (*stage)(SfbCore*), GT_IMAGE* image, int k, int32_t strength, SfbBox face = {})
    {
        StageCore run(&allocator);
        EXPECT_EQ(run.prepare(image), SFB_OK);
        run.core->deflashStrength = strength;
        run.core->blemishStrength = strength;
        run.add(face.width ? face : times(measured.face, k), times(measured.eye1, k), times(measured.eye2, k),
            measured.roll);
        const SfbResult r = stage(run.core);
        EXPECT_TRUE(run.slotsEmpty());
        return r;
    }
};

// The 512 photograph's face is 90 pixels wide: there the eighth-scale luma
// is not blurred and the weight's 3 x 3 blur thins single marks, so the
// shine is judged on the 1024 and 2048 copies.
TEST_F(ShineSpotPhoto, ShineOnForeheadAndNoseIsToneddDown)
{
    for (int k : { 2, 4 }) {
        SCOPED_TRACE(testing::Message() << "x" << k);
        const vxmtest::Rgb8 plain = sfbtest::enlarged(photo, k);
        vxmtest::Rgb8 shiny = plain;
        const double fw = measured.face.width * k, r = sfbtest::shineSigma(fw);
        const Spot blobs[] = { { sfbtest::kShine[0].x * k, sfbtest::kShine[0].y * k },
            { sfbtest::kShine[1].x * k, sfbtest::kShine[1].y * k } };
        for (const Spot& b : blobs)
            paintShine(&shiny, b.x, b.y, r, sfbtest::kShineAmount);
        const sfbtest::OwnedImage before = sfbtest::toEngine(shiny, GT_YUV420_P3);
        const sfbtest::OwnedImage base = sfbtest::toEngine(plain, GT_YUV420_P3);
        sfbtest::OwnedImage after = before, plainAfter = base;
        for (int p = 0; p < 3; ++p) {
            after.image.planes[p].plane = after.planes[p].data();
            plainAfter.image.planes[p].plane = plainAfter.planes[p].data();
        }
        ASSERT_EQ(runStage(SfbDeflashStage, &after.image, k, 255), SFB_OK);
        ASSERT_EQ(runStage(SfbDeflashStage, &plainAfter.image, k, 255), SFB_OK);
        const Yuv vb{ before.image }, va{ after.image }, v0{ base.image }, v0a{ plainAfter.image };

        for (const Spot& b : blobs) {
            // The face's own skin colour: the photograph without the blob.
            double added = 0, removed = 0, chromaBefore = 0, chromaAfter = 0, plainChange = 0, change = 0;
            int n = 0;
            for (int y = int(b.y - r); y <= int(b.y + r); ++y)
                for (int x = int(b.x - r); x <= int(b.x + r); ++x) {
                    added += vb.Y(x, y) - v0.Y(x, y);
                    removed += vb.Y(x, y) - va.Y(x, y);
                    change += std::abs(vb.Y(x, y) - va.Y(x, y));
                    plainChange += std::abs(v0.Y(x, y) - v0a.Y(x, y));
                    const auto dist = [&](const Yuv& v) {
                        return std::hypot(v.C(1, x, y) - v0.C(1, x, y), v.C(2, x, y) - v0.C(2, x, y));
                    };
                    chromaBefore += dist(vb);
                    chromaAfter += dist(va);
                    ++n;
                }
            std::printf("x%d blob (%.0f,%.0f): luma added %.2f removed %.2f; chroma distance %.2f -> %.2f; "
                        "change %.2f, without the blob %.2f\n",
                k, b.x, b.y, added / n, removed / n, chromaBefore / n, chromaAfter / n, change / n, plainChange / n);
            // Measured: removed 29 to 57 per cent of the added luma, chroma
            // distance down by 30 to 36 per cent, the unpainted photograph
            // changing there by a third or less of the painted one's change.
            EXPECT_GE(removed, 0.25 * added);
            EXPECT_LE(chromaAfter, 0.75 * chromaBefore);
            EXPECT_LT(plainChange, 0.5 * change);
        }
        EXPECT_EQ(changedFarAway(before.image, after.image, times(measured.face, k), int(fw)), 0);
        for (const SfbBox& e : { measured.eye1, measured.eye2 }) {
            const double moved = meanLuma(va, times(e, k)) - meanLuma(vb, times(e, k));
            std::printf("x%d eye box luma moved %.2f\n", k, moved);
            EXPECT_LE(std::abs(moved), 2.0); // measured at most 1.7
        }
        // Luma is only ever lowered.
        int64_t raised = 0;
        for (uint32_t y = 0; y < before.image.height; ++y)
            for (uint32_t x = 0; x < before.image.width; ++x)
                raised += va.Y(int(x), int(y)) > vb.Y(int(x), int(y));
        EXPECT_EQ(raised, 0);
    }
}

TEST_F(ShineSpotPhoto, RedSpotsOnCheeksAndChinFade)
{
    for (int k : { 1, 4 }) {
        SCOPED_TRACE(testing::Message() << "x" << k);
        vxmtest::Rgb8 spotted = k == 1 ? photo : sfbtest::enlarged(photo, k);
        const double radius = sfbtest::spotRadius(measured.face.width * k);
        for (const Spot& s : kSpots)
            paintSpot(&spotted, s.x * k, s.y * k, radius);
        const sfbtest::OwnedImage before = sfbtest::toEngine(spotted, GT_YUV420_P3);
        sfbtest::OwnedImage after = before;
        for (int p = 0; p < 3; ++p)
            after.image.planes[p].plane = after.planes[p].data();
        ASSERT_EQ(runStage(SfbBlemishStage, &after.image, k, 255), SFB_OK);
        const Yuv vb{ before.image }, va{ after.image };
        // Excess over the ring, less the same measure on the unpainted photograph.
        const sfbtest::OwnedImage base = sfbtest::toEngine(k == 1 ? photo : sfbtest::enlarged(photo, k), GT_YUV420_P3);
        const Yuv v0{ base.image };
        std::vector<double> crFall, yFall;
        for (const Spot& s : kSpots) {
            const DiscStats o = disc(v0, s.x * k, s.y * k, radius);
            const DiscStats b = disc(vb, s.x * k, s.y * k, radius), a = disc(va, s.x * k, s.y * k, radius);
            const double crBefore = (b.cr - b.ringCr) - (o.cr - o.ringCr), crAfter = (a.cr - a.ringCr) - (o.cr - o.ringCr);
            const double yBefore = (b.ringY - b.y) - (o.ringY - o.y), yAfter = (a.ringY - a.y) - (o.ringY - o.y);
            std::printf("x%d spot (%.0f,%.0f): Cr excess %.2f -> %.2f, luma deficit %.2f -> %.2f\n", k, s.x, s.y,
                crBefore, crAfter, yBefore, yAfter);
            EXPECT_LE(crAfter, crBefore + 0.5);
            EXPECT_LE(yAfter, yBefore + 0.5);
            crFall.push_back(1 - crAfter / crBefore);
            yFall.push_back(1 - yAfter / yBefore);
        }
        // The weight map is stretched to the face's strongest mark, which
        // natural skin texture competes for: measured mean falls of Cr 33
        // and 32 per cent and of luma 35 and 30 per cent (x1, x4), the best
        // spot's 51 and 54 per cent and 72 and 64 per cent.
        const auto mean = [](const std::vector<double>& v) {
            double t = 0;
            for (double x : v)
                t += x;
            return t / double(v.size());
        };
        std::printf("x%d mean falls: Cr %.2f luma %.2f; best Cr %.2f luma %.2f\n", k, mean(crFall), mean(yFall),
            *std::max_element(crFall.begin(), crFall.end()), *std::max_element(yFall.begin(), yFall.end()));
        EXPECT_GE(mean(crFall), 0.25);
        EXPECT_GE(mean(yFall), 0.25);
        EXPECT_GE(*std::max_element(crFall.begin(), crFall.end()), 0.45);
        EXPECT_GE(*std::max_element(yFall.begin(), yFall.end()), 0.5);
        const SfbBox forehead = times(SfbBox{ 205, 76, 40, 12 }, k);
        const double foreheadChange = meanAbsLumaChange(vb, va, forehead);
        std::printf("x%d forehead change %.3f\n", k, foreheadChange);
        EXPECT_LE(foreheadChange, 2.0);
        EXPECT_EQ(changedFarAway(before.image, after.image, times(measured.face, k), measured.face.width * k), 0);

        // The same face in two-plane 4:2:0 gives the same image.
        sfbtest::OwnedImage two = sfbtest::toEngine(spotted, GT_YUV420_P2);
        ASSERT_EQ(runStage(SfbBlemishStage, &two.image, k, 255), SFB_OK);
        const GT_IMAGE& t = two.image;
        int64_t differ = 0;
        for (uint32_t y = 0; y < t.height; ++y)
            for (uint32_t x = 0; x < t.width; ++x) {
                differ += va.Y(int(x), int(y)) != t.planes[0].plane[size_t(y) * t.planes[0].stride + x];
                if (x % 2 == 0 && y % 2 == 0)
                    for (int c = 0; c < 2; ++c)
                        differ += va.C(1 + c, int(x), int(y))
                            != t.planes[1].plane[size_t(y / 2) * t.planes[1].stride + x + size_t(c)];
            }
        EXPECT_EQ(differ, 0);
    }
}

} // namespace
