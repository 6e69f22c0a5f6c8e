// The dark-circle job under one eye: its tone curve, what it may change,
// the image border, the formats it reads and refused memory.
#include <gtest/gtest.h>

#include <vector>

#include "CountingAllocator.h"
#include "EyeTestImage.h"
#include "SfbCore.h"
#include "SfbEyeJobs.h"
#include "SfbTemplates.h"

namespace {

// The lower knot lies at half of J and lifts it to three quarters; the upper one, at J, returns to
// the identity. Level 100 gives J = 117, so curve[58] is 87 and curve[117] is 117.
TEST(EyeCircleCurve, IdentityBelowTwoKnotsAboveAndTwoSegmentsAtTheTop)
{
    uint8_t curve[256];
    for (int32_t level : { 0, 1 }) {
        SfbEyeCircleToneCurve(level, curve);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(curve[i], i) << level;
    }
    // 216 and 217 stand on both sides of the cap: they give 254 and 255, and for level 255 the
    // product of 300 is cut to 255.
    for (int32_t level : { 2, 60, 100, 200, 216, 217, 255 }) {
        SfbEyeCircleToneCurve(level, curve);
        const int32_t J = std::min((level * 77143) >> 16, 255);
        EXPECT_EQ(curve[J >> 1], (3 * J) >> 2) << level;
        EXPECT_EQ(curve[J], J) << level;
        EXPECT_EQ(curve[255], 255) << level;
        for (int i = 1; i < 256; ++i) {
            // The curve must not fall. The check after it allows one level below the identity,
            // because the segment after a knot starts one position later on the knot's level, as
            // in curve[J + 1] = J.
            EXPECT_GE(curve[i], curve[i - 1]) << level << " " << i;
            // A lift only; each segment starts on the previous knot's level.
            EXPECT_GE(curve[i], i - 1) << level << " " << i;
        }
    }
    // J = 255: the segment to (255, 255) is the last one drawn.
    SfbEyeCircleToneCurve(255, curve);
    // J = 255 puts the lower knot at (127, 191). The next segment runs from 128 to 255 and rises
    // 64 over 127 steps, so curve[191] is 191 + 31 = 222.
    EXPECT_EQ(curve[127], 191);
    EXPECT_EQ(curve[128], 191);
    EXPECT_EQ(curve[191], 191 + 63 * 64 / 127);
}

constexpr int32_t kW = 240, kH = 160;

// Owns the core and the decoded template mask for one test. The allocator is the first member and
// so outlives both, and the destructor returns mask and core before it reads the counts.
struct Scene {
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    GT_IMAGE mask{};
    Scene()
    {
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        EXPECT_EQ(SfbDecodeTemplate(core, 1, SfbEyeCircleTemplateSet, 0, nullptr, &mask), SFB_OK);
        core->eyeCircleStrength = 255;
    }
    ~Scene()
    {
        SfbImageFree(allocator.get(), &mask);
        core->ops->Release(core);
        EXPECT_EQ(allocator.live.load(), 0);
        EXPECT_EQ(allocator.damaged.load(), 0);
    }
    int32_t run(EyeTestImage& img, SfbBox eye, int32_t angle = 0)
    {
        // The core only borrows the image for the job. Resetting it afterwards keeps the later
        // release of the core away from planes that the test image owns.
        core->image = img.image;
        SfbEyeCircleJob job{ 96, 0, core, angle, &mask, &eye };
        SfbReduceEyeCirclesJob(&job);
        core->image = GT_IMAGE{};
        return job.status;
    }
};

// Skin 150 with a darker band (110) below the eye, some texture.
void paintFace(EyeTestImage& img, const SfbBox& eye)
{
    img.paint([&](int32_t x, int32_t y, uint8_t* v) {
        // For the eye at (100, 50), 40 x 24, the band covers columns 91 to 149 and rows 75 to 97.
        const bool band = y > eye.y + eye.height && y < eye.y + 2 * eye.height && x > eye.x - eye.width / 4
            && x < eye.x + eye.width + eye.width / 4;
        // The texture adds 0 to 8, so the band stays at 110 to 118 and the skin at 150 to 158.
        v[0] = uint8_t((band ? 110 : 150) + (x * 5 + y * 3) % 9);
        v[1] = 115;
        v[2] = 145;
    });
}

struct Change {
    int lowered = 0, chroma = 0, outside = 0, changed = 0;
    double lift = 0; // mean luma change in the band
};

// Here a is the image after the job and b the one before, so a positive difference is a lift.
Change compare(EyeTestImage& a, EyeTestImage& b, const SfbBox& eye)
{
    Change c;
    int n = 0;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const int d = a.luma(x, y) - b.luma(x, y);
            c.lowered += d < 0;
            c.changed += d != 0;
            if (a.chroma(1, x, y) != b.chroma(1, x, y) || a.chroma(2, x, y) != b.chroma(2, x, y))
                ++c.chroma;
            // The permitted area reaches one eye width to each side and one eye height above and
            // below: columns 60 to 179 and rows 26 to 97 for an eye at (100, 50), 40 x 24.
            if (d && (x < eye.x - eye.width || x >= eye.x + 2 * eye.width || y < eye.y - eye.height
                         || y >= eye.y + 2 * eye.height))
                ++c.outside;
            if (y >= eye.y + eye.height && y < eye.y + eye.height + eye.height / 2 && x > eye.x
                && x < eye.x + eye.width) {
                c.lift += d;
                ++n;
            }
        }
    c.lift /= n ? n : 1;
    return c;
}

TEST(EyeCircleJob, EveryFormatLiftsTheBandOnlyAndNeverDarkens)
{
    const uint32_t formats[] = { 0x30200001u, 0x30100001u, 0x20200001u, 0x10200001u, 0x20000001u, 0x20000002u,
        0x20000003u, 0x10000001u };
    const SfbBox eye{ 100, 50, 40, 24 };
    for (uint32_t f : formats) {
        for (int32_t angle : { 0, 20 }) {
            SCOPED_TRACE(testing::Message() << std::hex << f << std::dec << " angle " << angle);
            Scene s;
            EyeTestImage img(f, kW, kH), before(f, kW, kH);
            paintFace(img, eye);
            paintFace(before, eye);
            EXPECT_EQ(s.run(img, eye, angle), 0);
            const Change c = compare(img, before, eye);
            EXPECT_TRUE(img.intact());
            EXPECT_EQ(c.lowered, 0);
            EXPECT_EQ(c.chroma, 0);
            EXPECT_EQ(c.outside, 0);
            // A mean above half a level shows that the job did work; an untouched image would pass
            // the other checks.
            EXPECT_GT(c.lift, 0.5);
        }
    }
}

TEST(EyeCircleJob, BordersFormatsAndRefusalsLeaveTheImageAsItWas)
{
    // The last field tells whether the job must alter something: an eye near the border is still
    // treated where its region meets the image, and one whose region misses it is left alone.
    struct Case {
        const char* name;
        uint32_t format;
        SfbBox eye;
        bool changes;
    } cases[] = {
        { "region past the bottom", 0x30200001u, { 100, kH - 34, 40, 24 }, true },
        { "region past the left", 0x20000001u, { -20, 50, 40, 24 }, true },
        { "region wholly below", 0x30200001u, { 100, kH - 4, 40, 24 }, false },
        { "region wholly right", 0x30200001u, { kW + 30, 50, 40, 24 }, false },
        { "no rectangle", 0x30200001u, { 100, 50, 1, 1 }, false },
        { "grey image", 0x40000001u, { 100, 50, 40, 24 }, false },
        { "Y and interleaved 4:2:2", 0x20100001u, { 100, 50, 40, 24 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // Y and interleaved 4:2:2 is laid out as two-plane 4:2:0 here: only
        // its luma plane is looked at.
        const uint32_t layout = c.format == 0x20100001u ? 0x30100001u : c.format;
        // Both images are laid out alike, and only the one handed to the job gets the format under
        // test.
        EyeTestImage img(layout, kW, kH), before(layout, kW, kH);
        img.image.format = c.format;
        if (c.format == 0x20100001u) {
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                    img.at(0, size_t(x), size_t(y)) = before.at(0, size_t(x), size_t(y)) = uint8_t(100 + x % 7);
        } else {
            paintFace(img, SfbBox{ 100, c.eye.y, 40, 24 });
            paintFace(before, SfbBox{ 100, c.eye.y, 40, 24 });
        }
        EXPECT_EQ(s.run(img, c.eye), 0);
        EXPECT_TRUE(img.intact());
        int changed = 0, lowered = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                changed += img.at(0, size_t(x), size_t(y)) != before.at(0, size_t(x), size_t(y));
                if (c.format != 0x20100001u)
                    lowered += img.luma(x, y) < before.luma(x, y);
            }
        EXPECT_EQ(changed > 0, c.changes);
        EXPECT_EQ(lowered, 0);
    }
    // Each refused request leaves the image unchanged, and the status 0.
    const SfbBox eye{ 100, 50, 40, 24 };
    int requests = 0;
    {
        Scene s;
        EyeTestImage img(0x30200001u, kW, kH);
        paintFace(img, eye);
        // The scene's own setup has already made requests; subtracting them leaves those of the
        // job.
        const int first = s.allocator.requests.load();
        s.run(img, eye);
        requests = s.allocator.requests.load() - first;
    }
    EXPECT_GE(requests, 4);
    for (int refuse = 1; refuse <= requests; ++refuse) {
        Scene s;
        EyeTestImage img(0x30200001u, kW, kH), before(0x30200001u, kW, kH);
        paintFace(img, eye);
        paintFace(before, eye);
        // refuseAt counts from the allocator's first request: after 10 for the setup, the third of
        // the job is number 13.
        s.allocator.refuseAt = s.allocator.requests.load() + refuse;
        EXPECT_EQ(s.run(img, eye), 0);
        EXPECT_EQ(img.planes[0].bytes, before.planes[0].bytes) << refuse;
    }
}

} // namespace

namespace {

// Uniform weights give one result whatever the template's size, also for a
// template far larger than 32768 pixels (its 16.16 position needs 64 bits).
TEST(EyeCircleJob, LargeTemplatesAreAddressedLikeSmallOnes)
{
    const SfbBox eye{ 100, 50, 40, 24 };
    std::vector<uint8_t> results[2];
    // 600 and 120000 pixels: with 16 fraction bits a position of 32768 is already 2^31, beyond a
    // signed 32-bit number.
    const int32_t sizes[2][2] = { { 30, 20 }, { 400, 300 } };
    for (int k = 0; k < 2; ++k) {
        CountingAllocator allocator;
        SfbCore* core = nullptr;
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        core->eyeCircleStrength = 255;
        // The vector owns the weights and the mask only points to them, so the mask needs no
        // SfbImageFree.
        std::vector<uint8_t> weights(size_t(sizes[k][0]) * sizes[k][1], 255);
        GT_IMAGE mask{};
        mask.format = 0x40000001u;
        mask.width = uint32_t(sizes[k][0]);
        mask.height = uint32_t(sizes[k][1]);
        mask.planes[0] = { sizes[k][0], weights.data() };
        EyeTestImage img(0x30200001u, kW, kH);
        paintFace(img, eye);
        core->image = img.image;
        SfbEyeCircleJob job{ 96, 0, core, 0, &mask, &eye };
        SfbReduceEyeCirclesJob(&job);
        core->image = GT_IMAGE{};
        core->ops->Release(core);
        results[k] = img.planes[0].bytes;
        EXPECT_EQ(allocator.live.load(), 0);
    }
    EXPECT_EQ(results[0], results[1]);
}

} // namespace
