/*
 * Builds mouth masks from a synthetic 68-point face and checks which pixels end up filled.
 * mouthFace and transform place the landmarks, the fixture's build hands them to
 * SfbBuildMouthMask, and line reads the full-strength positions back for comparison with what
 * bands predicts. The mask is shared through the fixture, so it can be read only after a build.
 * PaintedMouth adds pixels for the teeth pass, which edits an existing mask in place. TearDown
 * ends each test with the allocator's damage and leak counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "FaceLandmarkFixture.h"
#include "SfbCore.h"
#include "SfbImage.h"
#include "SfbMouthMask.h"

namespace {

// The fixture's mouth with inner lips: open (158 / 157 / 158 over
// 166 / 168 / 166) or closed (both lines at 162).
FaceLandmarkFixture mouthFace(bool open)
{
    FaceLandmarkFixture f;
    // Both inner lines use the same x positions in the same order, which puts points 63 and 66 on
    // column 130, the one scanned later.
    const int32_t xs[3] = { 120, 130, 140 };
    for (int j = 0; j < 3; ++j) {
        f.set(62 + j, xs[j], open ? (j == 1 ? 157 : 158) : 162);
        f.set(65 + j, xs[j], open ? (j == 1 ? 168 : 166) : 162);
    }
    f.set(0, 2, 2); // the blur's region, well away from the mouth
    f.set(1, 9, 9);
    return f;
}

// Turns every point with a function of (x, y).
void transform(FaceLandmarkFixture& f, const std::function<SfbPoint(int32_t, int32_t)>& t)
{
    // Moves the blur points 0 and 1 too, so tests that need them away from the mouth set them
    // again afterwards.
    for (int i = 0; i < 68; ++i) {
        const SfbPoint p = t(f.x(i), f.y(i));
        f.set(i, p.x, p.y);
    }
}

class SfbMouthMask : public ::testing::Test {
protected:
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    GT_IMAGE mask{};
    // With the blur confined to the far corner, the lips keep a hard edge at 255 and line can
    // expect exact positions.
    const uint8_t blurPoints[2] = { 0, 1 };

    void SetUp() override
    {
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        size(320, 240);
    }
    void TearDown() override
    {
        // The mask belongs to the test, not to the core, so it must be freed here before the live
        // count can reach zero.
        SfbImageFree(allocator.get(), &mask);
        core->ops->Release(core);
        EXPECT_EQ(allocator.damaged.load(), 0) << "a write outside an allocated block";
        EXPECT_EQ(allocator.live.load(), 0);
    }
    void size(int32_t w, int32_t h)
    {
        // Sets no pixel planes: the mask is drawn from landmarks alone. Source and image sizes are
        // equal, so expected positions are plain landmark coordinates.
        core->image.format = GT_YUV420_P3;
        core->image.width = uint32_t(w);
        core->image.height = uint32_t(h);
        core->sourceWidth = w;
        core->sourceHeight = h;
    }
    SfbResult build(FaceLandmarkFixture& f, const uint8_t* points, uint8_t count)
    {
        // Frees the previous mask so that a loop over cases leaves no block live.
        SfbImageFree(allocator.get(), &mask);
        SfbFaceRegions record{};
        record.coreFace = f.face;
        return SfbBuildMouthMask(core, &record, points, count, &mask);
    }
    // The filled positions along one scan line (a column, or a row).
    std::vector<int32_t> line(int32_t at, bool column) const
    {
        std::vector<int32_t> filled;
        const int32_t n = int32_t(column ? mask.height : mask.width);
        for (int32_t q = 0; q < n; ++q) {
            // The mask's rows are packed, so its width is the stride. Column 130 at q = 150 in a
            // 320-wide mask is index 150 * 320 + 130 = 48130.
            const size_t i = column ? size_t(q) * mask.width + size_t(at) : size_t(at) * mask.width + size_t(q);
            if (mask.planes[0].plane[i] == 255)
                filled.push_back(q);
        }
        return filled;
    }
};

std::vector<int32_t> range(int32_t from, int32_t to)
{
    std::vector<int32_t> v;
    for (int32_t q = from; q <= to; ++q)
        v.push_back(q);
    return v;
}

// Outer lines a < d and inner lines b <= c across one scan line: a closed
// mouth fills a .. d - 1; an open one a .. b - 2 and c + 1 .. d - 1.
std::vector<int32_t> bands(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // For 150, 157, 168, 175 the open result is 150 .. 155 and 169 .. 174; the closed 150, 162,
    // 162, 175 gives 150 .. 174 without a gap.
    if (b == c)
        return range(a, d - 1);
    std::vector<int32_t> v = range(a, b - 2);
    const std::vector<int32_t> second = range(c + 1, d - 1);
    v.insert(v.end(), second.begin(), second.end());
    return v;
}

TEST(SfbMouthMaskFactor, LargerOfImageAndMouthReductions)
{
    // 6000 x 4000 takes 4 from the image: halved, it still has 6,000,000 pixels against the
    // 4,194,304 of 2048 x 2048. 30 x 200 takes 4 from the longer side of the mouth, in an image
    // that alone needs no reduction.
    struct Case {
        uint32_t w, h;
        int32_t bw, bh, f;
    } cases[] = { { 6000, 4000, 180, 40, 4 }, { 2048, 2048, 60, 20, 1 }, { 2049, 2048, 60, 20, 2 },
        { 800, 600, 99, 10, 1 }, { 800, 600, 100, 10, 2 }, { 800, 600, 30, 200, 4 } };
    for (const Case& c : cases)
        EXPECT_EQ(SfbMouthMaskFactor(c.w, c.h, c.bw, c.bh), c.f) << c.w << " x " << c.h << ", " << c.bw;
}

TEST_F(SfbMouthMask, FillsTheLipBandsAcrossEveryOrientation)
{
    // The limits a to d are the upright rows passed through turn, then sorted. Upside down, y
    // becomes 320 - y, so 150, 157, 168, 175 turn into 170, 163, 152, 145. On its side, x becomes
    // 300 - y, giving 150, 143, 132, 125 along row 130.
    struct Case {
        const char* what;
        bool open;
        std::function<SfbPoint(int32_t, int32_t)> turn;
        int32_t at; // the scan line through points 35, 41, 63 and 66
        bool column;
        int32_t a, b, c, d;
    } cases[] = {
        { "upright closed", false, [](int32_t x, int32_t y) { return SfbPoint{ x, y }; }, 130, true, 150, 162, 162,
            175 },
        { "upright open", true, [](int32_t x, int32_t y) { return SfbPoint{ x, y }; }, 130, true, 150, 157, 168, 175 },
        { "upside down open", true, [](int32_t x, int32_t y) { return SfbPoint{ 260 - x, 320 - y }; }, 130, true, 145,
            152, 163, 170 },
        { "upside down closed", false, [](int32_t x, int32_t y) { return SfbPoint{ 260 - x, 320 - y }; }, 130, true,
            145, 158, 158, 170 },
        { "on its side open", true, [](int32_t x, int32_t y) { return SfbPoint{ 300 - y, x }; }, 130, false, 125, 132,
            143, 150 },
    };
    for (const Case& c : cases) {
        FaceLandmarkFixture f = mouthFace(c.open);
        transform(f, c.turn);
        // The turn moved the blur points as well; upside down, (2, 2) went to (258, 318), below
        // the 240 rows of the mask.
        f.set(0, 2, 2);
        f.set(1, 9, 9);
        ASSERT_EQ(build(f, blurPoints, 2), SFB_OK) << c.what;
        EXPECT_EQ(mask.format, GT_GREY8);
        EXPECT_EQ(mask.width, 320u);
        EXPECT_EQ(mask.height, 240u);
        EXPECT_EQ(line(c.at, c.column), bands(c.a, c.b, c.c, c.d)) << c.what;
        // Nothing beyond the corners, and never the first or last position.
        const bool column = c.column;
        EXPECT_TRUE(line(column ? 60 : 60, column).empty()) << c.what;
        for (int32_t l = 0; l < int32_t(column ? mask.width : mask.height); ++l) {
            const std::vector<int32_t> v = line(l, column);
            const int32_t size = int32_t(column ? mask.height : mask.width);
            // line returns ascending positions, so checking the first and last covers them all; a
            // line without filled pixels passes.
            EXPECT_TRUE(v.empty() || (v.front() >= 1 && v.back() <= size - 2)) << c.what << " line " << l;
        }
    }
}

TEST_F(SfbMouthMask, EqualExtentsAreDrawnAsAVerticalMouth)
{
    FaceLandmarkFixture f = mouthFace(true);
    transform(f, [](int32_t x, int32_t y) { return SfbPoint{ 300 - y, x }; });
    f.set(35, 200, 130); // the outer line's x extent now equals its y extent, 60
    f.set(0, 2, 2);
    f.set(1, 9, 9);
    ASSERT_EQ(build(f, blurPoints, 2), SFB_OK);
    // Only d differs from the sideways case: moving point 35 from 150 to 200 stretches the second
    // band to 144 .. 199. Matching along a row shows how the tie between the extents is resolved.
    EXPECT_EQ(line(130, false), bands(125, 132, 143, 200));
}

TEST_F(SfbMouthMask, LipsAtTheImageBorderStayInsideTheMask)
{
    size(200, 150);
    // Each shift pushes landmarks over an edge of the 200 x 150 mask. The first sends the
    // inner-lip point at x = 140 to row 150, one past the last row; the third sends x = 120 to
    // column 200.
    const std::function<SfbPoint(int32_t, int32_t)> shifts[] = {
        [](int32_t x, int32_t y) { return SfbPoint{ 300 - y - 60, x + 10 }; }, // past the bottom
        [](int32_t x, int32_t y) { return SfbPoint{ 300 - y - 60, x - 120 }; }, // past the top
        [](int32_t x, int32_t y) { return SfbPoint{ x + 80, y - 10 }; }, // past the right and bottom
        [](int32_t x, int32_t y) { return SfbPoint{ x - 120, y - 150 }; }, // past the left and top
    };
    const uint8_t mouthPoints[12] = { 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43 };
    for (const auto& shift : shifts) {
        FaceLandmarkFixture f = mouthFace(true);
        transform(f, shift);
        const SfbResult r = build(f, mouthPoints, 12);
        // Either result is accepted, because the blur region built from these points may leave the
        // image. What counts is that a mask exists and nothing was written outside a block.
        EXPECT_TRUE(r == SFB_OK || r == SFB_ERR_INVALID_ARGUMENT) << r;
        ASSERT_NE(mask.planes[0].plane, nullptr);
        SfbImageFree(allocator.get(), &mask);
        EXPECT_EQ(allocator.damaged.load(), 0);
    }
}

TEST_F(SfbMouthMask, BlurSoftensOnlyAroundTheMouth)
{
    FaceLandmarkFixture f = mouthFace(true);
    const uint8_t mouthPoints[12] = { 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43 };
    ASSERT_EQ(build(f, mouthPoints, 12), SFB_OK);
    const auto at = [&](int32_t x, int32_t y) { return mask.planes[0].plane[size_t(y) * mask.width + size_t(x)]; };
    // Two passes of the fixed-point box mean leave 253 on a flat 255.
    EXPECT_GE(at(130, 153), 253) << "well inside the upper lip";
    // Before the blur, column 130 is filled on rows 150 .. 155 and 169 .. 174. Row 162 is seven
    // rows from either band, so its 0 also bounds how far the blur may spread.
    EXPECT_GE(at(130, 172), 253) << "well inside the lower lip";
    EXPECT_EQ(at(130, 162), 0) << "the opening";
    EXPECT_GT(at(130, 150), 0) << "the lip's edge is softened";
    EXPECT_LT(at(130, 150), 255);
    EXPECT_EQ(at(130, 100), 0);
}

TEST_F(SfbMouthMask, Refusals)
{
    FaceLandmarkFixture f = mouthFace(true);
    SfbFaceRegions record{};
    record.coreFace = f.face;
    // Called directly because build always passes a mask.
    EXPECT_EQ(SfbBuildMouthMask(core, &record, blurPoints, 2, nullptr), SFB_ERR_INVALID_ARGUMENT);
    const uint8_t beyond[2] = { 0, 250 };
    EXPECT_EQ(build(f, beyond, 2), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(mask.planes[0].plane, nullptr);

    size(320, 240);
    // refuseAt is an absolute request number, so requests + 1 refuses the very next one, here the
    // mask's own plane. The descriptor must then stay empty.
    allocator.refuseAt = allocator.requests + 1;
    EXPECT_EQ(build(f, blurPoints, 2), SFB_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(mask.format, 0u);
    EXPECT_EQ(mask.planes[0].plane, nullptr);

    allocator.refuseAt = allocator.requests + 3; // the second spline set-up
    EXPECT_EQ(build(f, blurPoints, 2), SFB_ERR_OUT_OF_MEMORY);
    // A failure after the mask was allocated leaves it with the caller, cleared to zero, and the
    // caller still has to free it.
    ASSERT_NE(mask.planes[0].plane, nullptr);
    EXPECT_TRUE(std::all_of(mask.planes[0].plane, mask.planes[0].plane + 320 * 240, [](uint8_t v) { return v == 0; }));
    allocator.refuseAt = 0;

    size(320, 240);
    core->sourceWidth = 0;
    EXPECT_EQ(build(f, blurPoints, 2), SFB_ERR_INVALID_ARGUMENT);
}


// A mouth painted in a 4:4:4 image: red lips, teeth in the opening that
// reach a row past each inner-lip line (as fitted lines often sit), dark
// mouth beside them, and a bright shine on the lower lip two lip rows below
// the teeth.
struct PaintedMouth {
    // image points into these vectors, so a PaintedMouth must stay alive while a core reads a copy
    // of its image.
    std::vector<uint8_t> planes[3];
    GT_IMAGE image{};
    explicit PaintedMouth(bool teeth)
    {
        for (auto& p : planes)
            p.assign(320 * 240, 0);
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                // Later conditions overwrite earlier ones, so the order is skin, lips, inside of
                // the mouth, teeth, shine.
                int v[3] = { 170, 110, 150 }; // skin
                const bool mouth = x >= 100 && x <= 160 && y >= 149 && y <= 176;
                if (mouth)
                    v[0] = 130, v[1] = 112, v[2] = 165; // lips
                if (mouth && x >= 105 && x <= 155 && y >= 156 && y <= 168)
                    v[0] = 40, v[1] = 128, v[2] = 135; // inside the mouth
                // Narrower than the opening, which leaves dark columns 105 .. 111 and 149 .. 155;
                // column 108 is checked at the end of the teeth test.
                if (teeth && x >= 112 && x <= 148 && y >= 156 && y <= 168)
                    v[0] = 220, v[1] = 125, v[2] = 130;
                // Nearly as bright as the teeth, 215 against 220, but separated from them by lip
                // rows 169 and 170, so brightness alone must not fade it.
                if (x >= 124 && x <= 136 && y >= 171 && y <= 172)
                    v[0] = 215, v[1] = 118, v[2] = 140; // shine
                for (int c = 0; c < 3; ++c)
                    planes[c][size_t(y) * 320 + size_t(x)] = uint8_t(v[c]);
            }
        image.format = GT_YUV444_P3;
        image.width = 320;
        image.height = 240;
        for (int c = 0; c < 3; ++c)
            image.planes[c] = { 320, planes[c].data() };
    }
};

TEST_F(SfbMouthMask, LipColourMaskKeepsOffTheTeeth)
{
    struct Case {
        const char* what;
        bool open, teeth;
        // Whether the teeth pass may change the mask. The closed case paints teeth right under the
        // filled lips and still expects no change.
        bool fades;
    } cases[] = { { "teeth in an open mouth", true, true, true }, { "a dark open mouth", true, false, false },
        { "a closed mouth", false, true, false } };
    const uint8_t mouthPoints[12] = { 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaintedMouth painted(c.teeth);
        core->image = painted.image;
        FaceLandmarkFixture f = mouthFace(c.open);
        ASSERT_EQ(build(f, mouthPoints, 12), SFB_OK);
        // The teeth pass works in place, so the comparison needs a copy taken first.
        const std::vector<uint8_t> before(mask.planes[0].plane, mask.planes[0].plane + 320 * 240);
        SfbFaceRegions record{};
        record.coreFace = f.face;
        ASSERT_EQ(SfbKeepMouthMaskOffTeeth(core, &record, &mask), SFB_OK);
        const auto at = [&](int32_t x, int32_t y) { return mask.planes[0].plane[size_t(y) * 320 + size_t(x)]; };
        const auto was = [&](int32_t x, int32_t y) { return before[size_t(y) * 320 + size_t(x)]; };
        if (!c.fades) {
            EXPECT_TRUE(std::equal(before.begin(), before.end(), mask.planes[0].plane));
            continue;
        }
        // The softened edge reaches the teeth on the inner-lip lines: faded
        // there, kept on the lips and the shine.
        const int32_t lines[3][3] = { { 120, 158, 166 }, { 130, 157, 168 }, { 140, 158, 166 } };
        for (const auto& l : lines) {
            const int32_t x = l[0];
            SCOPED_TRACE(x);
            // Without this the zero below would prove nothing, since the mask might have been
            // empty there before.
            EXPECT_GT(was(x, l[1]), 0);
            EXPECT_EQ(at(x, l[1]), 0) << "teeth under the upper lip's edge";
            EXPECT_GT(was(x, l[2]), 0);
            EXPECT_EQ(at(x, l[2]), 0) << "teeth over the lower lip's edge";
            // Row 156 is painted as teeth but lies on the lip side of the inner line at 157 or
            // 158, so it keeps its value.
            for (int32_t y : { 150, 153, 155, 156, 169, 170, 171, 172, 174 })
                EXPECT_EQ(at(x, y), was(x, y)) << "lips at row " << y;
        }
        // Beside the teeth the dark mouth keeps what the edge gave it.
        EXPECT_EQ(at(108, 158), was(108, 158));
    }
}

} // namespace
