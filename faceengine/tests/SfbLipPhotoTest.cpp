// Lip colour, lip liner and lip sharpening on the astronaut photograph
// through the core's run: the lips (between the outer and the inner lip
// contour) move as each feature means, the teeth and everything outside
// the mouth's work box stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AstronautTest.h"
#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbCore.h"
#include "TestPhotos.h"

namespace {

// One case of the tests: the pixel format handed to the core and the whole factor by which
// photograph and landmarks are enlarged together.
struct Rendition {
    uint32_t format;
    int scale;
};

// GT_YUV420_P3 runs at three sizes, since the liner's mask is reduced by 1, 2 and 4 there; the
// other formats vary the sample layout at 1x.
const Rendition kRenditions[] = { { GT_YUV420_P3, 1 }, { GT_YUV420_P3, 3 }, { GT_YUV420_P3, 6 },
    { GT_YUV420_P2, 1 }, { GT_YVU420_P2, 1 }, { GT_YUYV, 1 }, { GT_UYVY, 1 }, { GT_YUV422_P3, 1 },
    { GT_YUV444_P3, 1 } };

struct Ycc {
    double y, cb, cr;
};

// The photographs' own conversion (BT.601, limited range).
Ycc yccAt(const vxmtest::Rgb8& rgb, int x, int y)
{
    // Three bytes a pixel in rows without padding; the casts come before the products, so the
    // offset is not computed in int.
    const uint8_t* p = &rgb.pixels[size_t(3) * (size_t(y) * size_t(rgb.width) + size_t(x))];
    const double r = p[0], g = p[1], b = p[2];
    // White (255, 255, 255) gives Y = 220 * 255 / 256 + 16 = 235.1; a grey gives Cb = Cr = 128,
    // because each row of chroma weights sums to 0.
    return { (66 * r + 129 * g + 25 * b) / 256 + 16, (-38 * r - 74 * g + 112 * b) / 256 + 128,
        (112 * r - 94 * g - 18 * b) / 256 + 128 };
}

struct Pt {
    double x, y;
};

// Even-odd rule: counts the edges that a ray from (x, y) towards larger x crosses. The two > tests
// count a vertex at the ray's height once, and they drop horizontal edges before the division by
// the height difference. In the square 0 .. 4, the point (2, 2) crosses the edge at x = 4 but not
// the one at x = 0, so it is inside.
bool inside(const std::vector<Pt>& poly, double x, double y)
{
    bool in = false;
    // j starts at the last point, so the closing edge is tested too; with no points the loop does
    // not run and the answer is false.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > y) != (poly[j].y > y)
            && x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

// Distance to the nearest edge, the closing one included. It has no sign, so points inside and
// outside the outline are measured alike.
double distanceToOutline(const std::vector<Pt>& poly, double x, double y)
{
    double best = 1e30;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double dx = poly[i].x - poly[j].x, dy = poly[i].y - poly[j].y;
        const double len = dx * dx + dy * dy;
        // Position of the nearest point along the edge, 0 at point j and 1 at point i after the
        // clamp; an edge of zero length counts as its single point instead of dividing by 0.
        double t = len > 0 ? ((x - poly[j].x) * dx + (y - poly[j].y) * dy) / len : 0;
        t = std::min(std::max(t, 0.0), 1.0);
        best = std::min(best, std::hypot(x - poly[j].x - t * dx, y - poly[j].y - t * dy));
    }
    return best;
}

// The mouth of a measured face: its contours and the pixels of its parts.
struct Mouth {
    std::vector<Pt> outer, opening;
    int x0, y0, x1, y1; // landmark box of 32 .. 43
    int mx0, my0, mx1, my1; // the work box and a little more: outside it nothing may change

    explicit Mouth(const sfbtest::MeasuredFace& f, int width, int height)
    {
        for (int i = 32; i <= 43; ++i)
            outer.push_back({ double(f.x(i)), double(f.y(i)) });
        // The order walks round the opening, because inside and distanceToOutline join neighbours
        // in the list. Points 32 and 38 are shared with the outer contour.
        for (int i : { 32, 62, 63, 64, 38, 67, 66, 65 })
            opening.push_back({ double(f.x(i)), double(f.y(i)) });
        x0 = x1 = f.x(32), y0 = y1 = f.y(32);
        for (int i = 32; i <= 43; ++i) {
            x0 = std::min(x0, f.x(i)), x1 = std::max(x1, f.x(i));
            y0 = std::min(y0, f.y(i)), y1 = std::max(y1, f.y(i));
        }
        // A fifth of the landmark box plus 2 pixels on each side: a mouth 50 pixels wide gets a
        // margin of 12. The clamp below keeps the box within the image.
        const int gx = (x1 - x0 + 1) / 5 + 2, gy = (y1 - y0 + 1) / 5 + 2;
        mx0 = std::max(x0 - gx, 0), my0 = std::max(y0 - gy, 0);
        mx1 = std::min(x1 + gx, width - 1), my1 = std::min(y1 + gy, height - 1);
    }
    bool lips(int x, int y) const { return inside(outer, x, y) && !inside(opening, x, y); }
    // Pixels of the opening less than 1 from its outline are neither lips nor teeth, so the border
    // between them enters neither average.
    bool teeth(int x, int y) const { return inside(opening, x, y) && distanceToOutline(opening, x, y) >= 1; }
};

// Pixels outside the mouth's work box whose RGB changed.
int64_t changedOutside(const vxmtest::Rgb8& a, const vxmtest::Rgb8& b, const Mouth& m)
{
    // Both images must have the same size, since a's width also serves to index b.
    int64_t n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (x >= m.mx0 && x <= m.mx1 && y >= m.my0 && y <= m.my1)
                continue;
            const size_t i = size_t(3) * (size_t(y) * size_t(a.width) + size_t(x));
            // The or-ed comparison adds 1 per pixel, however many of its three bytes differ.
            n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
        }
    return n;
}

// The sum of the three absolute differences: a step of 3 in Y and of 2 in Cr counts 5.
double change(const Ycc& a, const Ycc& b)
{
    return std::abs(a.y - b.y) + std::abs(a.cb - b.cb) + std::abs(a.cr - b.cr);
}

// The luma and the chroma bytes of an engine image (rows without padding).
std::vector<uint8_t> lumaOf(const sfbtest::OwnedImage& im)
{
    const GT_IMAGE& g = im.image;
    if (g.format != GT_YUYV && g.format != GT_UYVY)
        return im.planes[0];
    std::vector<uint8_t> out(size_t(g.width) * g.height);
    // Packed formats hold two bytes per pixel with luma at the even bytes in GT_YUYV and at the
    // odd ones in GT_UYVY.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = im.planes[0][2 * i + (g.format == GT_YUYV ? 0 : 1)];
    return out;
}
std::vector<uint8_t> chromaOf(const sfbtest::OwnedImage& im)
{
    // The chroma bytes come in storage order, without telling Cb from Cr; that is enough to
    // compare one image before and after a run.
    const GT_IMAGE& g = im.image;
    std::vector<uint8_t> out;
    if (g.format == GT_YUYV || g.format == GT_UYVY) {
        for (size_t i = 0; i < im.planes[0].size() / 2; ++i)
            out.push_back(im.planes[0][2 * i + (g.format == GT_YUYV ? 1 : 0)]);
        return out;
    }
    out = im.planes[1];
    out.insert(out.end(), im.planes[2].begin(), im.planes[2].end());
    return out;
}

// Mean |Y - its 3 x 3 mean| over the lips.
double lipDetail(const std::vector<uint8_t>& luma, int width, const Mouth& m)
{
    // The neighbours are read without clamping, so the lips must keep at least one pixel from the
    // image border. A pixel of 100 among eight of 91 has the mean 828 / 9 = 92 and adds 8.
    double sum = 0;
    int n = 0;
    for (int y = m.y0; y <= m.y1; ++y)
        for (int x = m.x0; x <= m.x1; ++x) {
            if (!m.lips(x, y))
                continue;
            double mean = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    mean += luma[size_t(y + dy) * size_t(width) + size_t(x + dx)];
            sum += std::abs(luma[size_t(y) * size_t(width) + size_t(x)] - mean / 9);
            ++n;
        }
    return n ? sum / n : 0;
}

enum class Lip { Colour, Liner, Sharpen };

// Runs one lip feature at a time on the measured face of the base fixture; source and face must be
// asked for the same scale, or landmarks and pixels part.
class AstronautLips : public sfbtest::AstronautTest {
protected:
    // One run of a fresh core with one lip feature at strength 255 in a
    // strong red (Y 82, Cb 90, Cr 240); its status.
    int32_t run(GT_IMAGE* image, sfbtest::MeasuredFace face, Lip lip)
    {
        SfbCore* core = nullptr;
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        core->settings.runFlags = 3;
        const uint8_t red[3] = { 82, 90, 240 };
        std::copy(red, red + 3, core->settings.lipstickColour);
        std::copy(red, red + 3, core->settings.liplinerColour);
        core->settings.lipSharpenType = 2;
        // Index of the feature's status in the report. For the first two it is the bit of the
        // number in the strength's name: 0x0800 is 1 << 11 and 0x2000 is 1 << 13.
        int bit = 0;
        switch (lip) {
        case Lip::Colour:
            core->feature0800Strength = 255, bit = 11;
            break;
        case Lip::Liner:
            core->feature2000Strength = 255, bit = 13;
            break;
        case Lip::Sharpen:
            core->lipSharpenStrength = 255, bit = 14;
            break;
        }
        SfbCoreFace f = face.coreFace();
        SfbProcessReport* report = nullptr;
        EXPECT_EQ(core->ops->Process(core, image, &f, 1, &report, nullptr, nullptr), SFB_OK);
        // The status is copied out before the report is released; -1000 stands for a missing
        // report, so that the callers' comparison with SFB_OK fails.
        const int32_t status = report ? report->statuses[bit] : -1000;
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
        return status;
    }
    vxmtest::Rgb8 source(int scale) const { return scale == 1 ? photo : sfbtest::enlarged(photo, scale); }
    sfbtest::MeasuredFace face(int scale) const { return scale == 1 ? measured : sfbtest::enlarged(measured, scale); }
};

TEST_F(AstronautLips, ColourMovesTheLipsTowardTheColourAndLeavesTheTeeth)
{
    for (const Rendition& r : kRenditions) {
        SCOPED_TRACE(testing::Message() << std::hex << r.format << std::dec << " x" << r.scale);
        const sfbtest::MeasuredFace f = face(r.scale);
        sfbtest::OwnedImage image = sfbtest::toEngine(source(r.scale), r.format);
        // Taken back from the engine image and not from the photograph, so the loss of the format
        // conversion is in both pictures and does not count as change.
        const vxmtest::Rgb8 before = sfbtest::toRgb(image.image);
        EXPECT_EQ(run(&image.image, f, Lip::Colour), SFB_OK);
        const vxmtest::Rgb8 after = sfbtest::toRgb(image.image);
        const Mouth m(f, before.width, before.height);
        double distBefore = 0, distAfter = 0, satBefore = 0, satAfter = 0, lipChange = 0, teethChange = 0;
        int lips = 0, teeth = 0;
        for (int y = m.y0; y <= m.y1; ++y)
            for (int x = m.x0; x <= m.x1; ++x) {
                const Ycc b = yccAt(before, x, y), a = yccAt(after, x, y);
                if (m.lips(x, y)) {
                    // Distance to the run's colour in the Cb, Cr plane. Both sums cover the same
                    // pixels, so they compare without dividing by the count.
                    distBefore += std::hypot(b.cb - 90, b.cr - 240);
                    distAfter += std::hypot(a.cb - 90, a.cr - 240);
                    satBefore += std::hypot(b.cb - 128, b.cr - 128);
                    satAfter += std::hypot(a.cb - 128, a.cr - 128);
                    lipChange += change(a, b);
                    ++lips;
                } else if (m.teeth(x, y)) {
                    teethChange += change(a, b);
                    ++teeth;
                }
            }
        // Without enough pixels of both kinds the sums below would prove nothing, and the averages
        // could divide by 0.
        ASSERT_GT(lips, 20);
        ASSERT_GT(teeth, 5);
        // The chroma distance must fall by at least 30 percent: a sum of 1000 may leave 700.
        EXPECT_LE(distAfter, 0.7 * distBefore);
        EXPECT_GT(satAfter, satBefore);
        // Compares averages per pixel, as the two areas differ in size; with a mean lip change of
        // 60 the teeth must stay under 20.
        EXPECT_LT(teethChange / teeth, lipChange / lips / 3);
        EXPECT_EQ(changedOutside(before, after, m), 0);
    }
}

TEST_F(AstronautLips, LinerDrawsAlongTheOuterContour)
{
    for (const Rendition& r : kRenditions) {
        SCOPED_TRACE(testing::Message() << std::hex << r.format << std::dec << " x" << r.scale);
        const sfbtest::MeasuredFace f = face(r.scale);
        sfbtest::OwnedImage image = sfbtest::toEngine(source(r.scale), r.format);
        const vxmtest::Rgb8 before = sfbtest::toRgb(image.image);
        EXPECT_EQ(run(&image.image, f, Lip::Liner), SFB_OK);
        const vxmtest::Rgb8 after = sfbtest::toRgb(image.image);
        const Mouth m(f, before.width, before.height);
        // The band's thickness: a twelfth of the lips' opening over the
        // mask's reduction (1 at 1x, 2 at 3x, 4 at 6x), at least 1.
        const int F = r.scale == 1 ? 1 : r.scale == 3 ? 2 : 4;
        // The landmarks are integers, so the division by 3 drops the fraction before the value
        // becomes a double: 100, 101 and 103 give 101.
        const double mux = (f.x(34) + f.x(35) + f.x(36)) / 3, muy = (f.y(34) + f.y(35) + f.y(36)) / 3;
        const double mlx = (f.x(40) + f.x(41) + f.x(42)) / 3, mly = (f.y(40) + f.y(41) + f.y(42)) / 3;
        // With the middles 50 pixels apart at 3x, 50 / 12 gives 4, 4 / 2 gives t = 2, and the band
        // is 2 * 2 * 2 = 8 image pixels.
        const int t = std::max(1, int(std::hypot(mux - mlx, muy - mly)) / 12 / F);
        const double band = 2.0 * t * F; // in image pixels
        double nearChange = 0, middleChange = 0;
        int nearCount = 0, middleCount = 0;
        for (int y = m.y0; y <= m.y1; ++y)
            for (int x = m.x0; x <= m.x1; ++x) {
                if (!m.lips(x, y))
                    continue;
                const double c = change(yccAt(after, x, y), yccAt(before, x, y));
                // The outer contour is tested first, so a pixel near both outlines counts as near.
                // Pixels close to the opening alone are left out of both groups.
                if (distanceToOutline(m.outer, x, y) <= band)
                    nearChange += c, ++nearCount;
                else if (distanceToOutline(m.opening, x, y) > band)
                    middleChange += c, ++middleCount;
            }
        ASSERT_GT(nearCount, 10);
        EXPECT_GT(nearChange / nearCount, 1.0);
        // Thin lips can lie wholly within the bands; then there is no middle to compare with, and
        // its average would divide by 0.
        if (middleCount > 0) {
            EXPECT_GE(nearChange / nearCount, 2 * middleChange / middleCount);
        }
        EXPECT_EQ(changedOutside(before, after, m), 0);
    }
}

TEST_F(AstronautLips, SharpeningRaisesLipDetailAndKeepsChroma)
{
    // At 1x the mouth's work box is too small for the medium blur window:
    // the image stays as it was.
    const Rendition renditions[] = { { GT_YUV420_P3, 1 }, { GT_YUYV, 1 }, { GT_YUV420_P3, 3 }, { GT_YUV420_P3, 6 },
        { GT_YUV420_P2, 3 }, { GT_YVU420_P2, 3 }, { GT_YUYV, 3 }, { GT_UYVY, 3 }, { GT_YUV422_P3, 3 },
        { GT_YUV444_P3, 3 } };
    for (const Rendition& r : renditions) {
        SCOPED_TRACE(testing::Message() << std::hex << r.format << std::dec << " x" << r.scale);
        const sfbtest::MeasuredFace f = face(r.scale);
        sfbtest::OwnedImage image = sfbtest::toEngine(source(r.scale), r.format);
        const vxmtest::Rgb8 before = sfbtest::toRgb(image.image);
        // Compared as stored bytes, since a way through RGB would mix luma into the chroma.
        const std::vector<uint8_t> lumaBefore = lumaOf(image), chromaBefore = chromaOf(image);
        EXPECT_EQ(run(&image.image, f, Lip::Sharpen), SFB_OK);
        const std::vector<uint8_t> lumaAfter = lumaOf(image);
        EXPECT_EQ(chromaOf(image), chromaBefore);
        const Mouth m(f, before.width, before.height);
        // The run still reports SFB_OK here, and the luma of the whole image must match byte for
        // byte.
        if (r.scale == 1) {
            EXPECT_EQ(lumaAfter, lumaBefore);
            continue;
        }
        const int w = int(image.image.width);
        // Detail must grow by a fifth at least, measured over the same lip pixels before and
        // after: 5.0 has to reach 6.0.
        EXPECT_GE(lipDetail(lumaAfter, w, m), 1.2 * lipDetail(lumaBefore, w, m));
        EXPECT_EQ(changedOutside(before, sfbtest::toRgb(image.image), m), 0);
    }
}

} // namespace
