// Teeth whitening: the target curves, the tables and their blend, and the
// application over every format it serves at steps 1, 2 and 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"
#include "SfbCore.h"
#include "SfbTeethWhitening.h"

namespace {

// Checks teeth whitening from its lookup curves up to the whole pass. The table tests pin the
// curves, the tables built from a strength, and the blend by a mask byte. The application tests
// fill an image with known bytes, list its samples with component and luma position, apply the
// tables through a mask and compare each sample with a reference table. The last tests cover the
// sampling step, the blur window and the status the pass writes when no pixel work follows. Curve
// rows hold a curve's expected totals and its largest shifts from identity, with the input where
// each first occurs.
struct Curve {
    const char* name;
    const uint8_t* f;
    int64_t sum;
    int64_t moment;
    int minDelta;
    int minAt; // -1: not checked
    int maxDelta;
    int maxAt;
};

TEST(TeethTables, CurvesRiseWithTheirSumsMomentsAndLargestShifts)
{
    const Curve curves[] = {
        { "Y", kSfbTeethCurveY, 40453, 6802060, -11, 19, 65, 141 },
        { "U", kSfbTeethCurveU, 34065, 5685781, 0, -1, 20, -1 },
        { "V", kSfbTeethCurveV, 31651, 5384654, -15, 154, 1, -1 },
    };
    for (const Curve& c : curves) {
        SCOPED_TRACE(c.name);
        int64_t sum = 0, moment = 0;
        // The strict comparisons below keep the first k when a shift occurs more than once. For Y
        // the extremes are -11 at 19 and 65 at 141, so f[19] is 8 and f[141] is 206.
        int lo = 255, hi = -255, loAt = -1, hiAt = -1;
        for (int k = 0; k < 256; ++k) {
            sum += c.f[k];
            moment += int64_t(k) * c.f[k];
            if (k > 0) {
                EXPECT_LE(c.f[k - 1], c.f[k]) << k;
            }
            const int d = c.f[k] - k;
            if (d < lo)
                lo = d, loAt = k;
            if (d > hi)
                hi = d, hiAt = k;
        }
        // The moment adds what the sum cannot see: swapping two different entries keeps the sum
        // but changes the moment. The identity would give 32640 and 5559680.
        EXPECT_EQ(sum, c.sum);
        EXPECT_EQ(moment, c.moment);
        EXPECT_EQ(c.f[0], 0);
        EXPECT_EQ(c.f[255], 255);
        EXPECT_EQ(lo, c.minDelta);
        EXPECT_EQ(hi, c.maxDelta);
        if (c.minAt >= 0) {
            EXPECT_EQ(loAt, c.minAt);
        }
        if (c.maxAt >= 0) {
            EXPECT_EQ(hiAt, c.maxAt);
        }
    }
}

TEST(TeethTables, TablesFromStrengthAndTheBlend)
{
    uint8_t y[256], u[256], v[256];
    SfbBuildTeethTables(255, y, u, v);
    EXPECT_EQ(y[128], 188);
    EXPECT_EQ(u[128], 132);
    EXPECT_EQ(v[128], 123);
    // Strength 1 is too weak to move 100 by a whole step, and strength 0 gives the identity in all
    // three tables, checked for each input.
    SfbBuildTeethTables(1, y, u, v);
    EXPECT_EQ(y[100], 100);
    SfbBuildTeethTables(0, y, u, v);
    for (int k = 0; k < 256; ++k)
        ASSERT_TRUE(y[k] == k && u[k] == k && v[k] == k) << k;

    // The expected bytes follow v + floor((t - v) * q / 256). For 100, 143, 128 the shift is 43 *
    // 128 / 256 = 21.5, so 121; for 20, 9, 200 it is -8.59, which rounds down to -9 and gives 11.
    // Because the divisor is 256, q 255 stops one short of the target at 142, while q 0 keeps v.
    struct Blend {
        uint8_t v, t;
        int32_t q;
        uint8_t expected;
    } blends[] = {
        { 100, 143, 128, 121 },
        { 20, 9, 200, 11 },
        { 20, 17, 100, 18 },
        { 100, 143, 255, 142 },
        { 100, 143, 0, 100 },
        { 20, 9, 0, 20 },
    };
    for (const Blend& b : blends)
        EXPECT_EQ(SfbTeethBlend(b.v, b.t, b.q), b.expected) << int(b.v) << " " << int(b.t) << " " << b.q;
}

// One sample of an image: its byte, its component and the first luma pixel
// it covers.
struct Sample {
    uint8_t* p;
    int component;
    int x;
    int y;
};

// Lists the samples in an order fixed by format and size, which lets a test save values by index
// and match them after the call. A format without a case here yields an empty list.
std::vector<Sample> samplesOf(GuardedImage& g)
{
    std::vector<Sample> out;
    const GT_IMAGE& im = g.image;
    const int w = int(im.width), h = int(im.height);
    const auto plane = [&](int p, int component, int cw, int ch, int sx, int sy) {
        for (int r = 0; r < ch; ++r)
            for (int c = 0; c < cw; ++c)
                out.push_back({ &g.at(p, size_t(c), size_t(r)), component, c * sx, r * sy });
    };
    switch (im.format) {
    case GT_YUYV:
    case GT_UYVY: {
        const bool yuyv = im.format == GT_YUYV;
        // Four bytes carry two pixels: Y U Y V for GT_YUYV and U Y V Y for GT_UYVY. Both chroma
        // bytes get the x of the pair's left pixel, so k = 3 yields luma at 6 and 7 and chroma at
        // 6.
        for (int r = 0; r < h; ++r)
            for (int k = 0; k < w / 2; ++k) {
                uint8_t* q = &g.at(0, size_t(4 * k), size_t(r));
                out.push_back({ q + (yuyv ? 0 : 1), 0, 2 * k, r });
                out.push_back({ q + (yuyv ? 1 : 0), 1, 2 * k, r });
                out.push_back({ q + (yuyv ? 2 : 3), 0, 2 * k + 1, r });
                out.push_back({ q + (yuyv ? 3 : 2), 2, 2 * k, r });
            }
        break;
    }
    case GT_YUV444_P3: plane(0, 0, w, h, 1, 1), plane(1, 1, w, h, 1, 1), plane(2, 2, w, h, 1, 1); break;
    case GT_YUV422_P3: plane(0, 0, w, h, 1, 1), plane(1, 1, w / 2, h, 2, 1), plane(2, 2, w / 2, h, 2, 1); break;
    case GT_YUV420_P3:
        plane(0, 0, w, h, 1, 1), plane(1, 1, w / 2, h / 2, 2, 2), plane(2, 2, w / 2, h / 2, 2, 2);
        break;
    case GT_YUV420_P2:
        plane(0, 0, w, h, 1, 1);
        // One plane holds both chroma components in turn: even bytes are component 1, odd bytes
        // component 2, and both take the same luma position.
        for (int r = 0; r < h / 2; ++r)
            for (int c = 0; c < w / 2; ++c) {
                out.push_back({ &g.at(1, size_t(2 * c), size_t(r)), 1, 2 * c, 2 * r });
                out.push_back({ &g.at(1, size_t(2 * c + 1), size_t(r)), 2, 2 * c, 2 * r });
            }
        break;
    default: break;
    }
    return out;
}

constexpr uint32_t kServed[] = { GT_YUYV, GT_UYVY, GT_YUV444_P3, GT_YUV422_P3, GT_YUV420_P2, GT_YUV420_P3 };

// Inside the box a sample must land between its old byte and its table value, and exactly on the
// blend where it sits on a mask cell; outside the box it must not change.
TEST(TeethApplication, EveryFormatAndStepMovesSamplesTowardTheirTable)
{
    constexpr int kMaskW = 10, kMaskH = 8, kX = 8, kY = 6;
    std::vector<uint8_t> maskBytes(kMaskW * kMaskH);
    // Neighbouring cells get clearly different weights, so reading the wrong cell shows. Cell i 3,
    // j 2 holds (111 + 182 + 20) & 255 = 57.
    for (int j = 0; j < kMaskH; ++j)
        for (int i = 0; i < kMaskW; ++i)
            maskBytes[size_t(j * kMaskW + i)] = uint8_t((i * 37 + j * 91 + 20) & 255);
    GT_IMAGE mask = {};
    mask.format = GT_GREY8;
    mask.width = kMaskW;
    mask.height = kMaskH;
    mask.planes[0] = { kMaskW, maskBytes.data() };
    uint8_t reference[3][256];
    SfbBuildTeethTables(200, reference[0], reference[1], reference[2]);

    for (uint32_t format : kServed)
        for (int step : { 1, 2, 4 }) {
            SCOPED_TRACE(testing::Message() << std::hex << format << std::dec << " step " << step);
            GuardedImage g(format, 64, 48);
            std::vector<Sample> samples = samplesOf(g);
            ASSERT_FALSE(samples.empty());
            for (size_t i = 0; i < samples.size(); ++i)
                *samples[i].p = uint8_t((samples[i].x * 7 + samples[i].y * 13 + samples[i].component * 50) & 255);
            std::vector<uint8_t> before;
            for (const Sample& s : samples)
                before.push_back(*s.p);
            uint8_t t[3][256];
            std::memcpy(t, reference, sizeof(t));
            // The box covers step luma pixels per mask cell: at step 4 it is 40 by 32 pixels from
            // (8, 6), which still fits the 64 by 48 image. The even origin and size keep each
            // 4:2:0 chroma block wholly inside or wholly outside.
            const SfbBox box = { kX, kY, kMaskW * step, kMaskH * step };
            ASSERT_EQ(SfbApplyTeethTables(&g.image, box, step, &mask, t[0], t[1], t[2]), SFB_OK);
            EXPECT_TRUE(g.intact());
            int corners = 0;
            for (size_t i = 0; i < samples.size(); ++i) {
                const Sample& s = samples[i];
                const uint8_t v = before[i], target = reference[s.component][v], now = *s.p;
                const bool inside = s.x >= kX && s.x < kX + box.width && s.y >= kY && s.y < kY + box.height;
                if (!inside) {
                    ASSERT_EQ(now, v) << s.x << "," << s.y << " c" << s.component;
                    continue;
                }
                ASSERT_GE(now, std::min(v, target)) << s.x << "," << s.y;
                ASSERT_LE(now, std::max(v, target)) << s.x << "," << s.y;
                const int dx = s.x - kX, dy = s.y - kY;
                // Only samples that fall exactly on a mask cell, short of the last column and row,
                // are compared with a single mask byte. At step 4, x 16 gives dx 8 and mask column
                // 2.
                if (dx % step == 0 && dy % step == 0 && dx / step < kMaskW - 1 && dy / step < kMaskH - 1) {
                    const int q = maskBytes[size_t((dy / step) * kMaskW + dx / step)];
                    ASSERT_EQ(now, SfbTeethBlend(v, target, q)) << s.x << "," << s.y << " c" << s.component;
                    ++corners;
                }
            }
            // Keeps the exact comparison from passing by never having run.
            EXPECT_GT(corners, 0);
        }
}

TEST(TeethApplication, LastRowsRepeatAndPackedBoxesStartOnAPair)
{
    constexpr int kMaskW = 6, kMaskH = 5;
    std::vector<uint8_t> maskBytes(kMaskW * kMaskH);
    for (size_t i = 0; i < maskBytes.size(); ++i)
        maskBytes[i] = uint8_t(i * 53 & 255);
    GT_IMAGE mask = {};
    mask.format = GT_GREY8;
    mask.width = kMaskW;
    mask.height = kMaskH;
    mask.planes[0] = { kMaskW, maskBytes.data() };
    uint8_t reference[3][256];
    SfbBuildTeethTables(255, reference[0], reference[1], reference[2]);

    // Uniform luma: the last m rows of the box repeat the m rows above.
    for (uint32_t format : kServed)
        for (int step : { 2, 4 }) {
            SCOPED_TRACE(testing::Message() << std::hex << format << std::dec << " step " << step);
            GuardedImage g(format, 64, 48);
            // With one luma value everywhere, differences between rows can come only from the mask
            // weights.
            for (const Sample& s : samplesOf(g))
                *s.p = 140;
            uint8_t t[3][256];
            std::memcpy(t, reference, sizeof(t));
            const SfbBox box = { 8, 4, kMaskW * step, kMaskH * step };
            ASSERT_EQ(SfbApplyTeethTables(&g.image, box, step, &mask, t[0], t[1], t[2]), SFB_OK);
            std::vector<std::vector<uint8_t>> rows(size_t(box.height), std::vector<uint8_t>(size_t(box.width)));
            for (const Sample& s : samplesOf(g))
                if (s.component == 0 && s.x >= box.x && s.x < box.x + box.width && s.y >= box.y
                    && s.y < box.y + box.height)
                    rows[size_t(s.y - box.y)][size_t(s.x - box.x)] = *s.p;
            // At step 4 the box is 20 rows high, so row 16 must equal row 12, and so on up to rows
            // 19 and 15.
            for (int r = box.height - step; r < box.height; ++r)
                EXPECT_EQ(rows[size_t(r)], rows[size_t(r - step)]) << r;
        }

    // At step 1 a packed box with odd x starts one column left, with mask column 0.
    for (uint32_t format : { GT_YUYV, GT_UYVY }) {
        GuardedImage g(format, 32, 16);
        for (const Sample& s : samplesOf(g))
            *s.p = 100;
        uint8_t t[3][256];
        std::memcpy(t, reference, sizeof(t));
        // Mask row 0 starts 0, 53. If the box began at x 9, that pixel would get weight 0;
        // starting at x 8 gives it 53, which tells the two apart.
        const SfbBox box = { 9, 2, kMaskW, kMaskH };
        ASSERT_EQ(SfbApplyTeethTables(&g.image, box, 1, &mask, t[0], t[1], t[2]), SFB_OK);
        for (const Sample& s : samplesOf(g)) {
            if (s.component == 0 && s.y == 2 && (s.x == 8 || s.x == 9)) {
                EXPECT_EQ(*s.p, SfbTeethBlend(100, reference[0][100], maskBytes[size_t(s.x - 8)])) << s.x;
            } else if (s.component == 0 && s.y == 2 && s.x == 14) {
                EXPECT_EQ(*s.p, 100); // box width 6 covers three pairs: 8 to 13
            }
        }
    }
}

// Each box matches the 2 by 2 mask at step 2, so only the reason named in the case can cause the
// refusal. A box from 30 with width 4 ends at 34, past the image width of 32.
TEST(TeethApplication, RefusalsChangeNothing)
{
    uint8_t maskByte[4] = { 255, 255, 255, 255 };
    GT_IMAGE mask = {};
    mask.format = GT_GREY8;
    mask.width = 2;
    mask.height = 2;
    mask.planes[0] = { 2, maskByte };
    struct Case {
        const char* name;
        uint32_t format;
        SfbBox box;
        bool withMask;
        SfbResult expected;
    } cases[] = {
        { "box past the right edge", GT_YUV420_P3, { 30, 0, 4, 4 }, true, SFB_ERR_INVALID_ARGUMENT },
        { "box past the right edge, packed", GT_YUYV, { 30, 0, 4, 4 }, true, SFB_ERR_INVALID_ARGUMENT },
        { "negative y, interleaved", GT_YUV420_P2, { 0, -2, 4, 4 }, true, SFB_ERR_INVALID_ARGUMENT },
        { "no mask", GT_YUV444_P3, { 0, 0, 4, 4 }, false, SFB_ERR_INVALID_ARGUMENT },
        { "grey image", GT_GREY8, { 0, 0, 4, 4 }, true, SFB_ERR_UNSUPPORTED },
        { "semi-planar VU", GT_YVU420_P2, { 0, 0, 4, 4 }, true, SFB_ERR_UNSUPPORTED },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedImage g(c.format, 32, 16);
        for (int p = 0; p < 3; ++p)
            if (!g.planes[p].bytes.empty())
                for (size_t r = 0; r < g.planes[p].rows; ++r)
                    std::memset(g.row(p, r), 90, g.planes[p].rowBytes);
        const std::vector<uint8_t> before = g.planes[0].bytes;
        uint8_t t[3][256];
        SfbBuildTeethTables(255, t[0], t[1], t[2]);
        EXPECT_EQ(SfbApplyTeethTables(&g.image, c.box, 2, c.withMask ? &mask : nullptr, t[0], t[1], t[2]), c.expected);
        EXPECT_EQ(g.planes[0].bytes, before);
        EXPECT_TRUE(g.intact());
    }
}

TEST(TeethPass, SamplingStepAndBlurWindow)
{
    // The longer side decides, whichever way the image is turned: 1535 still gives 1 and 1536
    // gives 2. The steps listed are powers of two; 3072 stays at 2 and 6000 takes 4.
    struct Step {
        int32_t w, h, step;
    } steps[] = { { 1535, 1000, 1 }, { 1536, 1000, 2 }, { 1000, 1536, 2 }, { 6000, 4000, 4 }, { 512, 512, 1 },
        { 3072, 2000, 2 }, { 12288, 100, 8 } };
    for (const Step& s : steps)
        EXPECT_EQ(SfbTeethSamplingStep(s.w, s.h), s.step) << s.w << "x" << s.h;
    struct Window {
        int32_t size;
        uint32_t window;
    } windows[] = { { 10, 5 }, { 98, 5 }, { 99, 7 }, { 116, 7 }, { 117, 7 }, { 153, 9 } };
    for (const Window& w : windows)
        EXPECT_EQ(SfbTeethBlurWindow(w.size), w.window) << w.size;
}

// The pass over hand-made region lists: what it writes before any pixel work.
TEST(TeethPass, StatusOfRegionListsWithoutWork)
{
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
    GuardedImage image(GT_YUV420_P3, 1024, 768);
    ASSERT_EQ(SfbCorePrepareRun(core, &image.image, nullptr, nullptr), SFB_OK);
    SfbProcessReport report = {};
    core->report = &report;

    SfbFaceRegions regions[1] = {};
    regions[0].coreFace.faceId = 4;
    regions[0].coreFace.faceBox = { 300, 200, 300, 300 };
    regions[0].coreFace.eyeBox1 = { 350, 280, 60, 40 };
    regions[0].coreFace.eyeBox2 = { 490, 280, 60, 40 };
    SfbFaceAnalysis analysis = {};
    int32_t curve[8] = {};
    analysis.faceId = 4;
    analysis.mouth = { curve, curve, curve, 1, 6, 8, 300, 1 };

    struct Case {
        const char* name;
        int32_t strength;
        int regionCount;
        bool withAnalysis;
        int valid;
        // Replaces the second eye box for the case: 1000 + 60 passes the image width of 1024, all
        // zeros stands for no eyes, and a copy of the first box leaves no distance between the
        // two.
        SfbBox eye2;
        int32_t status;
    } cases[] = {
        { "strength 0 leaves the slot", 0, 1, true, 1, { 490, 280, 60, 40 }, 55 },
        { "no regions", 200, 0, true, 1, { 490, 280, 60, 40 }, SFB_NOTHING_TO_DO },
        { "no analysis record", 200, 1, false, 1, { 490, 280, 60, 40 }, SFB_NOTHING_TO_DO },
        { "inactive region", 200, 1, true, 0, { 490, 280, 60, 40 }, SFB_ERR_INVALID_ARGUMENT },
        { "eye box outside the image", 200, 1, true, 1, { 1000, 280, 60, 40 }, SFB_ERR_INVALID_ARGUMENT },
        { "eye boxes cleared", 200, 1, true, 1, { 0, 0, 0, 0 }, SFB_NOTHING_TO_DO },
        { "coincident eyes", 200, 1, true, 1, { 350, 280, 60, 40 }, SFB_NOTHING_TO_DO },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slot 2 is the one this pass writes. The 55 is a mark set before each case, so an
        // untouched slot can be told from a written status; strength 0 must leave it.
        report.statuses[2] = 55;
        core->teethWhiteningStrength = c.strength;
        regions[0].valid = c.valid;
        regions[0].coreFace.eyeBox2 = c.eye2;
        // A cleared second box clears the first as well. The else branch puts it back, as regions
        // is shared by all cases and would otherwise stay cleared.
        if (c.eye2.width == 0)
            regions[0].coreFace.eyeBox1 = {};
        else
            regions[0].coreFace.eyeBox1 = { 350, 280, 60, 40 };
        core->faceRegions = regions;
        core->faceRegionCount = c.regionCount;
        core->faceAnalyses = c.withAnalysis ? &analysis : nullptr;
        core->faceAnalysisCount = c.withAnalysis ? 1 : 0;
        // The count must return to this value: whatever the pass allocates, it gives back before
        // it returns.
        const int live = allocator.live.load();
        SfbTeethWhiteningPass(core);
        EXPECT_EQ(report.statuses[2], c.status);
        EXPECT_EQ(allocator.live.load(), live);
    }
    // The region, analysis and report records are locals that the core only borrowed, so they are
    // detached before Release. The allocator must then hold nothing.
    core->faceRegions = nullptr;
    core->faceRegionCount = 0;
    core->faceAnalyses = nullptr;
    core->faceAnalysisCount = 0;
    core->report = nullptr;
    core->ops->Release(core);
    EXPECT_EQ(allocator.live.load(), 0);
    EXPECT_TRUE(image.intact());
}

} // namespace
