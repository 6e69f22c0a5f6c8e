// Eye shadow, eyeliner and eyelashes on the astronaut photograph through
// the core's run: where each one changes the picture and where it must not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "AstronautTest.h"
#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbCore.h"
#include "SfbEyeLines.h"
#include "SfbEyeShadow.h"
#include "TestPhotos.h"

namespace {

// The luma of every pixel and every other byte of an engine image.
struct Split {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> luma, rest;
    int at(int32_t x, int32_t y) const { return luma[size_t(y) * size_t(width) + size_t(x)]; }
};

Split split(const GT_IMAGE& image)
{
    Split s;
    s.width = int32_t(image.width);
    s.height = int32_t(image.height);
    // Top digit 2 marks the 4:2:2 formats, and bits 20 and 21 hold the number of planes less one.
    // Both together single out YUYV and UYVY, with everything in one plane.
    const bool packed = (image.format >> 28) == 2 && ((image.format >> 20) & 3) == 0;
    // UYVY starts with a chroma byte, so its luma is in the odd bytes; in YUYV it is in the even
    // ones.
    const int offset = image.format == GT_UYVY ? 1 : 0;
    const int planes = int((image.format >> 20) & 3) + 1;
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* row = image.planes[0].plane + size_t(y) * size_t(image.planes[0].stride);
        for (int32_t x = 0; x < (packed ? 2 * s.width : s.width); ++x) {
            if (!packed || x % 2 == offset)
                s.luma.push_back(row[x]);
            else
                s.rest.push_back(row[x]);
        }
    }
    for (int p = 1; p < planes; ++p) {
        // The formats with top digit 3 are 4:2:0, with one chroma row for two luma rows; the
        // others have a chroma row for each.
        const int32_t rows = (image.format >> 28) == 3 ? s.height / 2 : s.height;
        // Chroma rows are taken at full stride, so a write into the padding between them also
        // shows up as a difference.
        const size_t bytes = size_t(std::abs(image.planes[p].stride)) * size_t(rows);
        s.rest.insert(s.rest.end(), image.planes[p].plane, image.planes[p].plane + bytes);
    }
    return s;
}

// An inclusive bounding box that starts inside out, so the first point added becomes both corners
// and an empty box contains nothing.
struct Box {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    void add(int32_t x, int32_t y)
    {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // A margin of m widens the box by m pixels on each side, and points on its border count as
    // inside.
    bool contains(int32_t x, int32_t y, int32_t margin) const
    {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
};

double yOf(const uint8_t* p)
{
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}
// The weights of red, green and blue add up to zero, so a grey pixel gives exactly neutral chroma,
// 128, whatever its brightness; crOf has the same property.
double cbOf(const uint8_t* p)
{
    return 128 - 0.168736 * p[0] - 0.331264 * p[1] + 0.5 * p[2];
}
double crOf(const uint8_t* p)
{
    return 128 + 0.5 * p[0] - 0.418688 * p[1] - 0.081312 * p[2];
}

class AstronautEyes : public sfbtest::AstronautTest {
protected:
    enum Step { Shadow, Liner, Lashes };

    // One run of a fresh core with one step at strength 255; its status.
    int32_t run(GT_IMAGE* image, sfbtest::MeasuredFace face, Step step, int32_t style, int32_t lower = 1)
    {
        SfbCore* core = nullptr;
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        core->settings.runFlags = 3;
        // Place of the step's status in the report. It matches the number in the strength's field
        // name read as hexadecimal: 1 << 10 is 0x0400, 1 << 12 is 0x1000 and 1 << 9 is 0x0200.
        int bit = 0;
        if (step == Shadow) {
            core->feature0400Strength = 255;
            core->settings.eyeshadowStyle = style;
            // Each colour is luma, Cb, Cr. The lid tint test aims at the first one and measures
            // its distance to Cb 170 and Cr 110, so the two places have to change together.
            const uint8_t colours[3][3] = { { 80, 170, 110 }, { 60, 100, 175 }, { 110, 150, 150 } };
            std::memcpy(core->settings.eyeshadowColours, colours, sizeof(colours));
            bit = 10;
        } else if (step == Liner) {
            core->feature1000Strength = 255;
            core->settings.eyelinerStyle = uint8_t(style);
            bit = 12;
        } else {
            core->feature0200Strength = 255;
            core->settings.mascaraStyle1 = uint8_t(style);
            core->settings.mascaraStyle2 = uint8_t(lower);
            bit = 9;
        }
        SfbCoreFace f = face.coreFace();
        SfbProcessReport* report = nullptr;
        EXPECT_EQ(core->ops->Process(core, image, &f, 1, &report, nullptr, nullptr), SFB_OK);
        // The status is copied out before the report is released. Without a report the result is
        // -1000, which makes the caller's comparison fail instead of reading through a null
        // pointer.
        const int32_t status = report ? report->statuses[bit] : -1000;
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
        return status;
    }

    // The frames of both eyes as the step places them, at full scale.
    Box frames(const sfbtest::MeasuredFace& face, Step step, int32_t width, int32_t height)
    {
        SfbCore* core = nullptr;
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        // A copy, because SfbEyeFramePoints writes the frame points into the array it is given and
        // the measured face is used again.
        std::vector<int32_t> lm(face.points.begin(), face.points.end());
        Box b;
        if (step == Shadow) {
            // Eye shadow works on landmarks reduced by F. The frame points are computed at that
            // size and multiplied by F again, so the resulting box has corners on multiples of F.
            const uint32_t F = SfbEyeShadowReduction(uint32_t(width), uint32_t(height), lm.data());
            std::vector<int32_t> work(lm.size());
            SfbEyeShadowWorkLandmarks(lm.data(), F, work.data());
            SfbEyeShadowFrames(core, work.data());
            // Points 100 to 116 belong to the first eye and 150 to 166 to the second. Those
            // between are skipped, as they are not frame points of this step and would distort the
            // box.
            for (int n = 100; n <= 166; ++n)
                if (n <= 116 || n >= 150)
                    b.add(work[size_t(2 * n)] * int32_t(F), work[size_t(2 * n + 1)] * int32_t(F));
        } else {
            SfbEyeFramePoints(core, lm.data());
            // The line steps have longer frames than the shadow, up to 128 and 178, but the second
            // eye again starts at 150.
            for (int n = 100; n <= 178; ++n)
                if (n <= 128 || n >= 150)
                    b.add(lm[size_t(2 * n)], lm[size_t(2 * n + 1)]);
        }
        core->ops->Release(core);
        return b;
    }
};

const uint32_t kFormats[] = { GT_YUV420_P3, GT_YUV420_P2, GT_YVU420_P2, GT_YUYV, GT_UYVY, GT_YUV422_P3,
    GT_YUV444_P3 };

struct Case {
    uint32_t format;
    int scale;
};

// Nine runs: planar 4:2:0 at three and six times the size, then each of the seven formats at the
// photograph's own size. Layout and scale are varied separately to keep the number of runs down.
std::vector<Case> runs()
{
    std::vector<Case> r = { { GT_YUV420_P3, 3 }, { GT_YUV420_P3, 6 } };
    for (uint32_t f : kFormats)
        r.push_back({ f, 1 });
    return r;
}

} // namespace

TEST_F(AstronautEyes, EyeShadowTintsTheLidsAndLeavesTheEyesOpen)
{
    for (const Case& c : runs()) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format << std::dec << " x" << c.scale);
        const vxmtest::Rgb8 source = c.scale == 1 ? photo : sfbtest::enlarged(photo, c.scale);
        const sfbtest::MeasuredFace face = c.scale == 1 ? measured : sfbtest::enlarged(measured, c.scale);
        sfbtest::OwnedImage image = sfbtest::toEngine(source, c.format);
        // The reference is the engine image converted back and not the source photograph, so
        // losses from the conversion are in both pictures and cancel out.
        const vxmtest::Rgb8 before = sfbtest::toRgb(image.image);
        EXPECT_EQ(run(&image.image, face, Shadow, 1), SFB_OK);
        const vxmtest::Rgb8 after = sfbtest::toRgb(image.image);
        const int s = c.scale;
        const Box frame = frames(face, Shadow, source.width, source.height);

        // Patch above the first eye's outer corner; lid band between the
        // upper lid and the brow; the open eye between the lids.
        const int32_t d = face.x(12) - face.x(15);
        // The boxes scale with d, the width of the first eye. For d = 30 the patch runs from 6
        // pixels left of the outer corner to 3 right of it, and from 15 to 6 pixels above it. The
        // eye box is pulled in by d / 5 at the sides and 2 * s at the lids, to stay clear of the
        // tinted edges.
        Box patch, lid, eye;
        patch.add(face.x(15) - d / 5, face.y(15) - d / 2), patch.add(face.x(15) + d / 10, face.y(15) - d / 5);
        lid.add(face.x(16), face.y(16) - d / 2), lid.add(face.x(17), face.y(17) - 2 * s);
        eye.add(face.x(15) + d / 5, face.y(16) + 2 * s), eye.add(face.x(12) - d / 5, face.y(13) - 2 * s);
        double cb0 = 0, cr0 = 0, cb1 = 0, cr1 = 0, lidChange = 0, eyeChange = 0;
        int np = 0, nl = 0, ne = 0;
        int64_t outside = 0;
        for (int32_t y = 0; y < before.height; ++y)
            for (int32_t x = 0; x < before.width; ++x) {
                const size_t i = size_t(3) * (size_t(y) * size_t(before.width) + size_t(x));
                const uint8_t* b = &before.pixels[i];
                const uint8_t* a = &after.pixels[i];
                const double change = std::abs(yOf(a) - yOf(b)) + std::abs(cbOf(a) - cbOf(b)) + std::abs(crOf(a) - crOf(b));
                // In subsampled formats several pixels share one chroma sample, so a change at the
                // frame's border can reach pixels just past it once converted to RGB. The margin
                // allows for that and grows with the scale.
                if (change > 0 && !frame.contains(x, y, 2 * s + 2))
                    ++outside;
                if (patch.contains(x, y, 0))
                    cb0 += cbOf(b), cr0 += crOf(b), cb1 += cbOf(a), cr1 += crOf(a), ++np;
                if (lid.contains(x, y, 0))
                    lidChange += change, ++nl;
                if (eye.contains(x, y, 0))
                    eyeChange += change, ++ne;
            }
        // The averages below divide by these counts, so an empty box must stop the test first.
        ASSERT_GT(np, 0);
        ASSERT_GT(ne, 0);
        const double before1 = std::hypot(cb0 / np - 170, cr0 / np - 110);
        const double after1 = std::hypot(cb1 / np - 170, cr1 / np - 110);
        // The mean chroma of the patch must come more than 2 levels closer to the colour. From Cb
        // 120, Cr 140 the distance is hypot(50, 30) = 58.3, so it would have to end below 56.3.
        EXPECT_LT(after1, before1 - 2);
        EXPECT_GT(lidChange / nl, 2.0);
        // The limit is relative: the open eye may change by less than a third of what the lid
        // does, since soft mask edges can reach a little way in.
        EXPECT_LT(eyeChange / ne, lidChange / nl / 3);
        EXPECT_EQ(outside, 0);
    }
}

// Checks that styles 1 to 4 each succeed and alter the luma plane; where and how they tint is not
// compared.
TEST_F(AstronautEyes, EyeShadowStylesAllDraw)
{
    for (int style = 1; style <= 4; ++style) {
        SCOPED_TRACE(style);
        sfbtest::OwnedImage image = sfbtest::toEngine(photo, GT_YUV420_P3);
        const std::vector<uint8_t> y0 = image.planes[0];
        EXPECT_EQ(run(&image.image, measured, Shadow, style), SFB_OK);
        EXPECT_NE(image.planes[0], y0);
    }
}

TEST_F(AstronautEyes, EyelinerAndLashesDarkenAlongTheLidsOnly)
{
    for (const Case& c : runs()) {
        for (Step step : { Liner, Lashes }) {
            SCOPED_TRACE(testing::Message() << std::hex << c.format << std::dec << " x" << c.scale << " step " << step);
            const vxmtest::Rgb8 source = c.scale == 1 ? photo : sfbtest::enlarged(photo, c.scale);
            const sfbtest::MeasuredFace face = c.scale == 1 ? measured : sfbtest::enlarged(measured, c.scale);
            sfbtest::OwnedImage image = sfbtest::toEngine(source, c.format);
            const Split before = split(image.image);
            // Style 2 goes to both steps, while the lower style 3 has an effect for the lashes
            // alone.
            EXPECT_EQ(run(&image.image, face, step, 2, 3), SFB_OK);
            const Split after = split(image.image);
            EXPECT_EQ(after.rest, before.rest); // chroma untouched
            const Box frame = frames(face, step, source.width, source.height);

            // The lid curves as the step placed them.
            std::vector<int32_t> lm(face.points.begin(), face.points.end());
            // This core serves just to place the frame points. It can be released at once because
            // the results are in lm.
            SfbCore* core = nullptr;
            ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
            SfbEyeFramePoints(core, lm.data());
            core->ops->Release(core);
            // Largest drop in luma within r pixels of a point, in a square of 2r + 1 by 2r + 1.
            // Starting from 0 it ignores brightening. It does not check bounds, so the point must
            // lie at least r pixels inside the picture.
            const auto darkest = [&](int32_t x, int32_t y, int32_t r) {
                int most = 0;
                for (int32_t dy = -r; dy <= r; ++dy)
                    for (int32_t dx = -r; dx <= r; ++dx)
                        most = std::max(most, before.at(x + dx, y + dy) - after.at(x + dx, y + dy));
                return most;
            };
            // y of the polyline through the given landmarks at column x (the
            // first point's y left of it, the last's right of it).
            const auto lineY = [&](std::initializer_list<int> points, int32_t x) {
                std::vector<SfbPoint> p;
                for (int n : points)
                    p.push_back({ lm[size_t(2 * n)], lm[size_t(2 * n + 1)] });
                // The interpolation needs x to rise from front to back, so a curve listed from
                // right to left is turned round.
                if (p.front().x > p.back().x)
                    std::reverse(p.begin(), p.end());
                if (x <= p.front().x)
                    return double(p.front().y);
                // Finds the first segment that reaches column x and interpolates on it: from (10,
                // 20) to (20, 24), x = 15 gives 22. Segments that do not advance in x are passed
                // over, which also keeps the divisor above zero.
                for (size_t k = 1; k < p.size(); ++k)
                    if (x <= p[k].x && p[k].x > p[k - 1].x)
                        return p[k - 1].y + double(p[k].y - p[k - 1].y) * (x - p[k - 1].x) / (p[k].x - p[k - 1].x);
                return double(p.back().y);
            };
            int64_t outside = 0, brighter = 0, darkened = 0, above = 0, below = 0, wing = 0;
            const int32_t s = c.scale;
            for (int32_t y = 0; y < before.height; ++y)
                for (int32_t x = 0; x < before.width; ++x) {
                    const int change = after.at(x, y) - before.at(x, y);
                    if (change == 0)
                        continue;
                    // Counted before the threshold below, so even a change of one level must lie
                    // inside the frame and counts as brightening if it goes up.
                    brighter += change > 0;
                    outside += !frame.contains(x, y, 1);
                    // Changes weaker than 3 levels, and brighter pixels, take no part in the
                    // position counts, which keeps the faint edge of the ink from deciding them.
                    if (change > -3)
                        continue;
                    ++darkened;
                    // The middle between the inner corners, points 12 and 18, decides which eye's
                    // lid curves a pixel is compared with.
                    const bool first = x < (face.x(12) + face.x(18)) / 2;
                    const double upper = first ? lineY({ 15, 100, 101, 102, 103, 104, 105, 12 }, x)
                                               : lineY({ 18, 150, 151, 152, 153, 154, 155, 21 }, x);
                    const double lower = first ? lineY({ 15, 106, 107, 108, 109, 110, 111, 12 }, x)
                                               : lineY({ 18, 156, 157, 158, 159, 160, 161, 21 }, x);
                    above += y < upper - s;
                    below += y > lower + s;
                    // Ink past the outer corner, 15 for the first eye and 21 for the second, is
                    // the wing of the liner.
                    wing += first ? x < face.x(15) : x > face.x(21);
                }
            EXPECT_EQ(outside, 0);
            // Ink pulls the luma towards a fixed level, so pixels that were already darker than
            // that level get brighter. A tenth of the darkened count is accepted for them.
            EXPECT_LE(brighter, darkened / 10);
            if (step == Liner) {
                // Along the upper lids (at 1x the line is about a pixel wide
                // and may pass a point by), and the wings.
                int sum = 0;
                // Four inner points of each upper lid. Enlarged pictures must be at least 15
                // levels darker near every one of them; at the original size the average of the
                // eight has to reach 15.
                for (int n : { 101, 102, 103, 104, 151, 152, 153, 154 }) {
                    const int d = darkest(lm[size_t(2 * n)], lm[size_t(2 * n + 1)], s);
                    sum += d;
                    if (s > 1)
                        EXPECT_GE(d, 15) << "lid point " << n;
                }
                EXPECT_GE(sum / 8, 15);
                EXPECT_GE(wing, s * s);
            } else {
                // Lashes must extend more than s pixels beyond both lids. The counts are areas and
                // so grow with the square of the scale; the lower limit is half the upper one,
                // rounded up: 1, 5 and 18 pixels at scales 1, 3 and 6.
                EXPECT_GT(above, s * s);
                EXPECT_GE(below, (s * s + 1) / 2);
            }
        }
    }
}
