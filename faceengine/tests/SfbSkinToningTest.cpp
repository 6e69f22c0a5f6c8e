// Skin toning: the stage's sizes, windows and boxes on prepared cores, the
// application of tone tables under a skin mask in every served format,
// and the stage's statuses and buffers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"
#include "SfbCore.h"
#include "SfbSkinToning.h"
#include "SfbTables.h"
#include "SkinPlanes.h"

namespace {

using skintest::Grey;
using skintest::sample;

// A prepared core over a guarded image, with a report and region records.
struct Prepared {
    // The core takes its blocks from this allocator, so it has to stay alive until the destructor
    // has released the core and read the counters.
    CountingAllocator allocator;
    std::unique_ptr<GuardedImage> image;
    SfbCore* core = nullptr;
    SfbProcessReport report = {};
    // Backing store for core->faceRegions; the core holds a bare pointer into this vector, so the
    // records must not be added past face(), which refreshes that pointer.
    std::vector<SfbFaceRegions> regions;
    int baseline = 0;

    // Brings a core to the state in which the planner and the stage can be called directly:
    // created, prepared on the image, and given a report and toning settings. The defaults are
    // mode 2 on the full body; tests overwrite single settings afterwards.
    Prepared(uint32_t format, uint32_t width, uint32_t height)
        : image(new GuardedImage(format, width, height))
    {
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        EXPECT_EQ(SfbCorePrepareRun(core, &image->image, nullptr, nullptr), SFB_OK);
        // The report belongs to this object, not to the core; the destructor takes the pointer
        // back before the core is released.
        core->report = &report;
        core->settings.runFlags = 3;
        core->skinToningStrength = 200;
        core->settings.skinToningType = 2; // mode
        core->settings.skinToningMode = SFB_TONING_AREA_FULL_BODY;
        // Blocks still held after preparation. Stage tests compare the live count with this
        // number, not with zero, because the prepared core keeps blocks of its own.
        baseline = allocator.live.load();
    }
    // The order matters: first the pointers to this object's own records are cleared, then work
    // images and core are released, and only then are the counters read. Every test that uses
    // Prepared therefore also checks for leaked blocks, damaged blocks and writes into the image's
    // guard bytes.
    ~Prepared()
    {
        core->faceRegions = nullptr;
        core->faceRegionCount = 0;
        core->report = nullptr;
        SfbCoreReleaseWorkImages(core);
        core->ops->Release(core);
        EXPECT_EQ(allocator.live.load(), 0);
        EXPECT_EQ(allocator.damaged.load(), 0);
        EXPECT_TRUE(image->intact());
    }
    // Adds one valid face record. Ids count from 1 in the order of the calls, and rollAngle and
    // secondAngle carry the two head angles in degrees.
    void face(const SfbBox& box, int32_t roll = 0, int32_t turn = 0)
    {
        SfbFaceRegions r = {};
        r.valid = 1;
        r.coreFace.faceId = int32_t(regions.size()) + 1;
        r.coreFace.faceBox = box;
        r.coreFace.rollAngle = roll;
        r.coreFace.secondAngle = turn;
        regions.push_back(r);
        // push_back may move the vector's storage, so pointer and count are set again after each
        // added face.
        core->faceRegions = regions.data();
        core->faceRegionCount = int32_t(regions.size());
    }
};

// Mask sides are the image sides divided by 8 and cut: 800 x 600 gives 100 x 75. With a face,
// faceScale is its longer side and faceInMask that side in mask cells, so 200 x 260 gives 260 and
// 260 / 8 = 32. The rows with 307 and 308 pin the size at which mode 2 turns a faces-only request
// into whole body.
TEST(SkinToningPlan, MaskSizesAndBlurWindowsByImageAndFaceSize)
{
    struct Case {
        const char* name;
        uint32_t format, width, height;
        int32_t mode, area;
        SfbBox face; // width 0: none
        uint32_t runFlags;
        SfbResult result;
        int32_t maskW, maskH, planArea;
        // The defaults let a row end after planArea. F == 0 then means that the row checks only
        // status, mask size and area, not the windows.
        uint32_t G = 0, F = 0, blur0 = 0, blur1 = 0, weightBlur = 0;
        int32_t P = 0, ringRows = 0, ringWidth = 0, pad = 0;
    } cases[] = {
        { "800 x 600, face 200 x 260", GT_YUV420_P3, 800, 600, 2, 2, { 300, 150, 200, 260 }, 3, SFB_OK, 100, 75, 2,
            260, 32, 3, 2, 4, 5, 6, 101, 12 },
        { "no face, run flag set", GT_YUV420_P3, 800, 600, 2, 2, {}, 3, SFB_OK, 100, 75, 2, 160, 20, 3, 1, 3, 3, 4,
            101, 7 },
        { "no face, run flag clear", GT_YUV420_P3, 800, 600, 2, 2, {}, 2, SFB_NOTHING_TO_DO, 100, 75, 2 },
        { "7 px wide", GT_YUV444_P3, 7, 64, 2, 2, {}, 3, SFB_ERR_INVALID_ARGUMENT, 0, 8, 2 },
        { "mode 5, face 200: faces only", GT_YUV420_P3, 800, 600, 5, 2, { 100, 100, 200, 200 }, 3, SFB_OK, 100, 75,
            1, 200, 25, 3, 1, 6, 3, 4, 101, 9 },
        { "mode 5, face 320: whole body", GT_YUV420_P3, 800, 600, 5, 1, { 100, 100, 320, 200 }, 3, SFB_OK, 100, 75,
            2 },
        { "mode 2, face 300 keeps faces only", GT_YUV420_P3, 800, 600, 2, 1, { 100, 100, 200, 300 }, 3, SFB_OK, 100,
            75, 1 },
        { "mode 2, face 307 keeps faces only", GT_YUV420_P3, 800, 600, 2, 1, { 100, 100, 200, 307 }, 3, SFB_OK, 100,
            75, 1 },
        { "mode 2, face 308 wide: whole body", GT_YUV420_P3, 800, 600, 2, 1, { 100, 100, 308, 200 }, 3, SFB_OK, 100,
            75, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared p(c.format, c.width, c.height);
        p.core->settings.skinToningType = c.mode;
        p.core->settings.skinToningMode = c.area;
        p.core->settings.runFlags = c.runFlags;
        // A zero width stands for no face: no record is added and the core's face count stays 0.
        if (c.face.width)
            p.face(c.face);
        SfbSkinToningPlan plan;
        ASSERT_EQ(SfbPlanSkinToning(p.core, &plan), c.result);
        // The mask size is checked before the status is looked at, so the planner has to fill it
        // in on refusals too: the 7 px image is refused with a mask of 0 x 8.
        EXPECT_EQ(plan.maskWidth, c.maskW);
        EXPECT_EQ(plan.maskHeight, c.maskH);
        if (c.result != SFB_OK)
            continue;
        EXPECT_EQ(plan.area, c.planArea);
        if (c.F == 0)
            continue;
        EXPECT_EQ(plan.faceScale, c.G);
        EXPECT_EQ(plan.faceInMask, c.F);
        EXPECT_EQ(plan.maskBlur[0], c.blur0);
        EXPECT_EQ(plan.maskBlur[1], c.blur1);
        EXPECT_EQ(plan.weightBlur, c.weightBlur);
        EXPECT_EQ(plan.window, c.P);
        EXPECT_EQ(plan.ringRows, c.ringRows);
        EXPECT_EQ(plan.ringWidth, c.ringWidth);
        EXPECT_EQ(plan.pad, c.pad);
    }
}

TEST(SkinToningPlan, MaskSizeHoldsForLargeSides)
{
    // Sides of 32768 and more: plain quotients, no 16.16 overflow.
    SfbCore core = {};
    // The low bit alone lets a plan succeed without a face. In the table above flags of 3 pass and
    // flags of 2 give SFB_NOTHING_TO_DO.
    core.settings.runFlags = 1;
    core.workWidth = 1024;
    core.workHeight = 2;
    for (uint32_t w : { 32768u, 40000u, 65535u, 100000u }) {
        // 32768 shifted left by 16 is 2^31, one more than a signed 32-bit integer holds, so the
        // list starts at the first width that would overflow. The other widths give cut quotients
        // such as 65535 / 8 = 8191.
        core.image.width = w;
        core.image.height = 16;
        SfbSkinToningPlan plan;
        ASSERT_EQ(SfbPlanSkinToning(&core, &plan), SFB_OK);
        EXPECT_EQ(plan.maskWidth, int32_t(w / 8));
        EXPECT_EQ(plan.maskHeight, 2);
    }
}

// Rectangles are in mask cells. In 4:4:4 the face 200 x 260 at 300, 150 becomes 25 x 33 at 38, 19;
// upright, a quarter of the height (8) is added above and below, giving y 11 and height 49. Roll
// 90 moves the widening to the sides instead: 25 / 4 = 6 gives x 32 and width 37. In 4:2:0 each
// number is then lowered to an even one, so 38, 11, 25, 49 reads 38, 10, 24, 48.
TEST(SkinToningPlan, FaceRectanglesAndTheirToningBox)
{
    struct Case {
        const char* name;
        uint32_t format;
        SfbBox face;
        int32_t roll, turn;
        // Expected rectangle in mask cells, while face is in image pixels. For example, a turn of
        // 90 moves x from 38 to 41, which is 25 / 8 = 3 cells, and the last row ends exactly at
        // the mask's 100 x 75 corner.
        SfbBox rect;
    } cases[] = {
        { "4:2:0, upright", GT_YUV420_P3, { 300, 150, 200, 260 }, 0, 0, { 38, 10, 24, 48 } },
        { "4:4:4, upright", GT_YUV444_P3, { 300, 150, 200, 260 }, 0, 0, { 38, 11, 25, 49 } },
        { "small face: 3-pixel margin", GT_YUV420_P3, { 400, 400, 80, 80 }, 0, 0, { 46, 44, 16, 20 } },
        { "small face, 4:4:4", GT_YUV444_P3, { 400, 400, 80, 80 }, 0, 0, { 47, 45, 16, 20 } },
        // Roll 90: widened by W / 4 each side, no heightening.
        { "rolled 90", GT_YUV444_P3, { 300, 150, 200, 260 }, 90, 0, { 32, 19, 37, 33 } },
        // Turned: shifted by W / 8 toward the turn.
        { "turned 90", GT_YUV444_P3, { 300, 150, 200, 260 }, 0, 90, { 41, 11, 25, 49 } },
        { "turned -45", GT_YUV444_P3, { 300, 150, 200, 260 }, 0, -45, { 35, 11, 25, 49 } },
        // Past the frame: cut at the mask's edge.
        { "at the bottom right", GT_YUV444_P3, { 700, 500, 100, 100 }, 0, 0, { 88, 60, 12, 15 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared p(c.format, 800, 600);
        // Faces-only is requested so that the plan is the one under which face rectangles are
        // used.
        p.core->settings.skinToningMode = SFB_TONING_AREA_FACE;
        p.face(c.face, c.roll, c.turn);
        SfbSkinToningPlan plan;
        ASSERT_EQ(SfbPlanSkinToning(p.core, &plan), SFB_OK);
        const SfbBox r = SfbSkinToningFaceRect(p.core, plan, p.regions[0]);
        EXPECT_EQ(r.x, c.rect.x);
        EXPECT_EQ(r.y, c.rect.y);
        EXPECT_EQ(r.width, c.rect.width);
        EXPECT_EQ(r.height, c.rect.height);
        // These extra checks hang on the row's name; renaming the row without changing this string
        // would skip them silently.
        if (std::strcmp(c.name, "4:2:0, upright") == 0) {
            EXPECT_EQ(plan.pad, 12);
            // The box is the union grown by pad on each side and cut to the mask: x = 38 - 12 =
            // 26, y = 10 - 12 is cut to 0, width = 24 + 2 * 12 = 48, and the lower edge is 10 + 48
            // + 12 = 70.
            const SfbBox box = SfbSkinToningBoxOfUnion(plan, r.x, r.y, r.x + r.width, r.y + r.height);
            EXPECT_EQ(box.x, 26);
            EXPECT_EQ(box.y, 0);
            EXPECT_EQ(box.width, 48);
            EXPECT_EQ(box.height, 70);
            // An inverted union, with its start at the mask's far corner and its end at 0, is what
            // remains when no rectangle was merged. It yields the whole mask, not an empty box.
            const SfbBox empty = SfbSkinToningBoxOfUnion(plan, 100, 75, 0, 0);
            EXPECT_EQ(empty.width, 100);
            EXPECT_EQ(empty.height, 75);
        }
    }
}

// The index counts steps of 5 degrees, rounded up, and negative angles are first brought into one
// full turn. So 0 gives 0, 1 to 5 give 1, 359 gives 363 / 5 = 72, and -5 gives 359 / 5 = 71, the
// same as 355.
TEST(SkinToningPlan, AnyRollReadsInsideTheAngleTables)
{
    for (int32_t a = -359; a <= 359; ++a) {
        const int32_t expected = a < 0 ? (a + 364) / 5 : (a + 4) / 5;
        ASSERT_EQ(SfbSkinToningAngleIndex(a), expected) << a;
    }
    // Angles of a full turn or more must be reduced before indexing, since the tables end at 72.
    // INT32_MIN is included because it has no positive counterpart, so negating it would overflow.
    for (int32_t a : { 1000, -1000, 360, -360, 100000, -100000, INT32_MAX, INT32_MIN }) {
        const int32_t i = SfbSkinToningAngleIndex(a);
        EXPECT_TRUE(i >= 0 && i <= 72) << a;
    }
    // Reduction keeps the sign, as the C++ remainder does: 1000 becomes 280 and -1000 becomes
    // -280, which are different table entries.
    EXPECT_EQ(SfbSkinToningAngleIndex(1000), SfbSkinToningAngleIndex(280));
    EXPECT_EQ(SfbSkinToningAngleIndex(-1000), SfbSkinToningAngleIndex(-280));
}

// The layouts with a toning path. The 4:4:4 layout stays first because
// FormatsAgreeUnderAVaryingMask uses the first entry as its reference, and there each luma
// position has chroma of its own.
const uint32_t kServed[] = { GT_YUV444_P3, GT_YUV422_P3, GT_YUV420_P3, GT_YUV420_P2, GT_YUYV, GT_UYVY };

// Builds tables that add a constant to each component. The sum is clamped before it is narrowed to
// a byte; otherwise 255 + 10 = 265 would wrap to 9. Shifts of zero give the identity tables.
SfbSkinToneTables shifted(int dy, int dcb, int dcr)
{
    SfbSkinToneTables t;
    for (int i = 0; i < 256; ++i) {
        t.luma[i] = uint8_t(std::min(std::max(i + dy, 0), 255));
        t.cb[i] = uint8_t(std::min(std::max(i + dcb, 0), 255));
        t.cr[i] = uint8_t(std::min(std::max(i + dcr, 0), 255));
    }
    return t;
}

// Gives every pixel the same colour, so any later difference comes from the toning alone. The
// callback ignores its position and writes Y, Cb and Cr in that order.
void fill(GuardedImage& g, uint8_t y, uint8_t cb, uint8_t cr)
{
    skintest::paint(g, [&](int32_t, int32_t, uint8_t* v) {
        v[0] = y;
        v[1] = cb;
        v[2] = cr;
    });
}

TEST(SkinToneApplication, ShiftsUnderFullMaskAndIdentity)
{
    struct Case {
        const char* name;
        int dy, dcb, dcr;
        uint8_t mask;
        // The expected changes equal delta * mask / 256 rounded down, not toward zero. Under 255,
        // +10 gives 2550 / 256 = 9.96 and so 9, while -10 gives -9.96 and so -10. Under 128, +20
        // gives exactly 10.
        int expectY, expectCb, expectCr; // change of a 100 / 120 / 140 sample
    } cases[] = {
        { "identity", 0, 0, 0, 255, 0, 0, 0 },
        { "plus 10 under 255", 10, 10, 10, 255, 9, 9, 9 },
        { "minus 10 under 255", -10, -10, -10, 255, -10, -10, -10 },
        { "mixed under 128", 20, -20, 8, 128, 10, -10, 4 },
        { "nothing under 0", 20, -20, 8, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        for (uint32_t format : kServed) {
            SCOPED_TRACE(::testing::Message() << c.name << " format " << std::hex << format);
            GuardedImage g(format, 64, 48);
            fill(g, 100, 120, 140);
            Grey mask(8, 6, c.mask);
            // The tables are handed over by writable address, so each call gets newly built ones
            // and nothing can carry over from one format to the next.
            SfbSkinToneTables t = shifted(c.dy, c.dcb, c.dcr);
            ASSERT_EQ(SfbApplySkinToneTables(nullptr, &g.image, &t, &mask.image, { 0, 0, 8, 6 }), SFB_OK);
            for (int32_t y = 0; y < 48; ++y)
                for (int32_t x = 0; x < 64; ++x) {
                    ASSERT_EQ(sample(g, 0, x, y) - 100, c.expectY) << x << "," << y;
                    ASSERT_EQ(sample(g, 1, x, y) - 120, c.expectCb) << x << "," << y;
                    ASSERT_EQ(sample(g, 2, x, y) - 140, c.expectCr) << x << "," << y;
                }
            EXPECT_TRUE(g.intact());
        }
    }
    // An identity table changes nothing whatever the mask.
    for (uint32_t format : kServed) {
        GuardedImage g(format, 64, 48);
        skintest::paintSkin(g, { 10, 10, 30, 30 });
        // A second image painted in the same way serves as the state before the call, so the whole
        // plane buffers can be compared byte by byte.
        GuardedImage before(format, 64, 48);
        skintest::paintSkin(before, { 10, 10, 30, 30 });
        Grey mask(8, 6, 0);
        for (size_t i = 0; i < mask.bytes.size(); ++i)
            mask.bytes[i] = uint8_t(i * 37);
        // With table[v] == v the delta is zero, so the result must not depend on the mask, here
        // filled with widely scattered weights.
        SfbSkinToneTables t = shifted(0, 0, 0);
        ASSERT_EQ(SfbApplySkinToneTables(nullptr, &g.image, &t, &mask.image, { 0, 0, 8, 6 }), SFB_OK);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(g.planes[p].bytes, before.planes[p].bytes) << std::hex << format;
    }
}

TEST(SkinToneApplication, FormatsAgreeUnderAVaryingMask)
{
    // The same mask ramp and tables: every format moves the sample at a
    // luma position by the same amount, within one level.
    Grey mask(12, 9, 0);
    // The remainder makes the ramp fall steeply in places: in column 11 the mask goes from 253 in
    // row 0 to 270 - 256 = 14 in row 1. Interpolation that differed between layouts would show
    // there.
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 12; ++x)
            mask.at(x, y) = uint8_t((x * 23 + y * 17) % 256);
    std::vector<int> reference[3];
    for (uint32_t format : kServed) {
        SCOPED_TRACE(::testing::Message() << std::hex << format);
        GuardedImage g(format, 96, 72);
        fill(g, 100, 120, 140);
        // The shifts are large so that differences between layouts exceed rounding, yet none
        // reaches the clamp: 100, 120 and 140 move toward 160, 70 and 180.
        SfbSkinToneTables t = shifted(60, -50, 40);
        ASSERT_EQ(SfbApplySkinToneTables(nullptr, &g.image, &t, &mask.image, { 0, 0, 12, 9 }), SFB_OK);
        std::vector<int> changes[3];
        // Steps of two visit each chroma sample of a 4:2:0 image once, at the luma position of its
        // top left pixel.
        for (int32_t y = 0; y < 72; y += 2)
            for (int32_t x = 0; x < 96; x += 2) {
                changes[0].push_back(sample(g, 0, x, y) - 100);
                changes[1].push_back(sample(g, 1, x, y) - 120);
                changes[2].push_back(sample(g, 2, x, y) - 140);
            }
        // The first format only fills the reference; the ones after it are compared with it.
        if (reference[0].empty()) {
            for (int c = 0; c < 3; ++c)
                reference[c] = changes[c];
            continue;
        }
        for (int c = 0; c < 3; ++c)
            for (size_t i = 0; i < changes[c].size(); ++i)
                ASSERT_LE(std::abs(changes[c][i] - reference[c][i]), 1) << "component " << c << " at " << i;
        EXPECT_TRUE(g.intact());
    }
}

TEST(SkinToneApplication, BoxesFormatsAndEdges)
{
    SfbSkinToneTables plus = shifted(10, 10, 10);
    // A packed box narrower than half a pixel: -4, nothing changed.
    for (uint32_t format : { GT_YUYV, GT_UYVY }) {
        GuardedImage g(format, 64, 48);
        fill(g, 100, 120, 140);
        Grey mask(8, 6, 255);
        SfbSkinToneTables t = plus;
        EXPECT_EQ(SfbApplySkinToneTables(nullptr, &g.image, &t, &mask.image, { 2, 2, 0, 3 }), SFB_ERR_INVALID_ARGUMENT);
        t = plus;
        // Columns 2 to 8 are asked of a mask that ends at column 7, so the box is refused as a
        // whole and not cut. The pixel checked below at 20, 20 lies inside that box, so it shows
        // that nothing was written before the refusal.
        EXPECT_EQ(SfbApplySkinToneTables(nullptr, &g.image, &t, &mask.image, { 2, 2, 7, 3 }), SFB_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(sample(g, 0, 20, 20), 100);
    }
    // Planar work box: from the multiple of 8 at or left of 13 to the one at
    // or below 13 + 20 + 1 (a mask as wide as the image, cells of one).
    {
        GuardedImage g(GT_YUV444_P3, 64, 64);
        fill(g, 100, 120, 140);
        Grey mask(64, 64, 255);
        SfbSkinToneTables t = plus;
        // The start 13 goes down to 8, and 13 + 20 + 1 = 34 goes down to 32. Pixels 8 to 31
        // therefore change in both directions, by 9 of the requested 10 under a mask of 255.
        ASSERT_EQ(SfbApplySkinToneTables(nullptr, &g.image, &t, &mask.image, { 13, 13, 20, 20 }), SFB_OK);
        for (int32_t x = 0; x < 64; ++x)
            EXPECT_EQ(sample(g, 0, x, 20), x >= 8 && x < 32 ? 109 : 100) << x;
        for (int32_t y = 0; y < 64; ++y)
            EXPECT_EQ(sample(g, 0, 20, y), y >= 8 && y < 32 ? 109 : 100) << y;
    }
    // Formats without a toning path.
    for (uint32_t format : { GT_GREY8, GT_RGB24, GT_PACKED24, GT_RGBX32 }) {
        GuardedImage g(format, 64, 48);
        Grey mask(8, 6, 255);
        SfbSkinToneTables t = plus;
        EXPECT_EQ(SfbApplySkinToneTables(nullptr, &g.image, &t, &mask.image, { 0, 0, 8, 6 }), SFB_ERR_UNSUPPORTED)
            << std::hex << format;
    }
    // Pixels right of the last whole cell stay: 100 px is 12 cells and 4.
    for (uint32_t format : kServed) {
        GuardedImage g(format, 100, 48);
        fill(g, 100, 120, 140);
        Grey mask(12, 6, 255);
        SfbSkinToneTables t = plus;
        ASSERT_EQ(SfbApplySkinToneTables(nullptr, &g.image, &t, &mask.image, { 0, 0, 12, 6 }), SFB_OK) << std::hex << format;
        // Pixel 95 is the last one of cell 11 and is still toned; 96 to 99 belong to no whole
        // cell.
        EXPECT_EQ(sample(g, 0, 95, 10), 109) << std::hex << format;
        for (int32_t x = 96; x < 100; ++x)
            EXPECT_EQ(sample(g, 0, x, 10), 100) << std::hex << format << " at " << x;
        EXPECT_TRUE(g.intact());
    }
}

TEST(SkinToneApplication, NarrowPackedImagesStayBetweenValueAndTable)
{
    // Under 64 px the quotient image / mask width is not 8; the cells stay 8.
    for (uint32_t width : { 60u, 40u, 30u, 20u, 16u }) {
        for (uint32_t format : { GT_YUYV, GT_UYVY }) {
            SCOPED_TRACE(::testing::Message() << width << " px, " << std::hex << format);
            GuardedImage g(format, width, 32);
            // The tables below change direction at 128: 127 goes to 227 but 128 goes to 28. The
            // painted ranges keep clear of that jump, with luma at 200 to 239, Cb at 20 to 49 and
            // Cr at 220 to 239.
            skintest::paint(g, [](int32_t x, int32_t y, uint8_t* v) {
                v[0] = uint8_t(200 + (x + y) % 40);
                v[1] = uint8_t(20 + x % 30);
                v[2] = uint8_t(220 + y % 20);
            });
            GuardedImage before(format, width, 32);
            // Packed layouts hold luma and chroma together in plane 0, so copying that plane saves
            // the whole picture.
            std::memcpy(before.planes[0].bytes.data(), g.planes[0].bytes.data(), g.planes[0].bytes.size());
            SfbSkinToneTables t;
            for (int i = 0; i < 256; ++i)
                t.luma[i] = t.cb[i] = t.cr[i] = uint8_t(i < 128 ? i + 100 : i - 100); // deltas fit a signed byte
            // The call receives t by writable address, so the targets are looked up in a copy
            // taken beforehand.
            const SfbSkinToneTables original = t;
            Grey mask(int32_t(width / 8), 4, 255);
            ASSERT_EQ(SfbApplySkinToneTables(nullptr, &g.image, &t, &mask.image, { 0, 0, int32_t(width / 8), 4 }), SFB_OK);
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < int32_t(width); ++x)
                    for (int c = 0; c < 3; ++c) {
                        const int v = sample(before, c, x, y), after = sample(g, c, x, y);
                        const int target = (c == 0 ? original.luma : (c == 1 ? original.cb : original.cr))[v];
                        // Blending may stop anywhere between the old value and the table's value,
                        // whichever is larger. A result outside that span would mean an overflowed
                        // delta or a weight out of range.
                        ASSERT_TRUE(after >= std::min(v, target) && after <= std::max(v, target))
                            << "component " << c << " at " << x << "," << y << ": " << v << " -> " << after;
                    }
        }
    }
}

TEST(SkinToneApplication, BandsOnThreadsGiveTheSerialResult)
{
    // Large boxes go to four threads in bands of rows; the seams must not show.
    for (uint32_t format : kServed) {
        SCOPED_TRACE(::testing::Message() << std::hex << format);
        const int32_t W = 1280, H = 1032;
        GuardedImage serial(format, W, H), banded(format, W, H);
        for (GuardedImage* g : { &serial, &banded })
            skintest::paint(*g, [](int32_t x, int32_t y, uint8_t* v) {
                v[0] = uint8_t(40 + (x * 7 + y * 3) % 180);
                v[1] = uint8_t(60 + (x + 2 * y) % 120);
                v[2] = uint8_t(80 + (3 * x + y) % 100);
            });
        Grey mask(W / 8, H / 8, 0);
        for (int32_t y = 0; y < H / 8; ++y)
            for (int32_t x = 0; x < W / 8; ++x)
                mask.at(x, y) = uint8_t((x * 5 + y * 11) % 256);
        // Row H / 8 lies just below the mask's last row. Repeating the last row there gives a read
        // one row past the end the same weights again.
        std::memcpy(&mask.at(0, H / 8), &mask.at(0, H / 8 - 1), size_t(W / 8)); // the spare row
        CountingAllocator allocator;
        // Two copies of the tables, so that the serial call cannot influence the banded one.
        SfbSkinToneTables a = shifted(30, -25, 20), b = a;
        // The mask is 160 x 129 cells; the box starts at 3, 5 and covers 153 x 120 of them, so
        // neither its start nor its end coincides with the mask's edges.
        const SfbBox box = { 3, 5, W / 8 - 7, H / 8 - 9 };
        ASSERT_EQ(SfbApplySkinToneTables(nullptr, &serial.image, &a, &mask.image, box), SFB_OK);
        // The allocator is the only difference between the two calls: without one the work runs
        // serially, with one a thread pool is made. The live count below shows that the pool is
        // gone again on return.
        ASSERT_EQ(SfbApplySkinToneTables(allocator.get(), &banded.image, &b, &mask.image, box), SFB_OK);
        EXPECT_GT(allocator.requests.load(), 0); // the pool was made
        EXPECT_EQ(allocator.live.load(), 0);
        for (int p = 0; p < 3; ++p)
            EXPECT_TRUE(serial.planes[p].bytes == banded.planes[p].bytes) << "plane " << p;
        EXPECT_TRUE(banded.intact());
    }
}

TEST(SkinToningStage, StatusesAndBuffers)
{
    struct Case {
        const char* name;
        uint32_t format, width, height;
        uint32_t runFlags;
        int32_t mode, area;
        // Decides only whether a face record is given to the core; the skin-coloured face is
        // painted in every row.
        bool face;
        SfbResult status;
        bool changes;
    } cases[] = {
        { "7 px wide", GT_YUV444_P3, 7, 64, 3, 2, 2, false, SFB_ERR_INVALID_ARGUMENT, false },
        { "no face, run flag clear", GT_YUV420_P3, 256, 192, 2, 2, 2, false, SFB_NOTHING_TO_DO, false },
        { "no face, run flag set", GT_YUV420_P3, 256, 192, 3, 2, 2, false, SFB_OK, true },
        { "no face, faces area", GT_YUV420_P3, 256, 192, 3, 1, 1, false, SFB_OK, true },
        { "face, whole body", GT_YUV420_P3, 256, 192, 3, 1, 2, true, SFB_OK, true },
        { "face, faces only", GT_YUYV, 256, 192, 3, 2, 1, true, SFB_OK, true },
        { "face, two-plane", GT_YUV420_P2, 256, 192, 3, 3, 1, true, SFB_OK, true },
        { "mode outside 1..5", GT_YUV420_P3, 256, 192, 3, 9, 2, true, SFB_NOTHING_TO_DO, false },
        { "grey colour in mode 5", GT_YUV422_P3, 256, 192, 3, 5, 1, true, SFB_OK, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared p(c.format, c.width, c.height);
        const SfbBox face = { 80, 40, 96, 112 };
        skintest::paintSkin(*p.image, face);
        // Only plane 0 is compared. That is luma alone in the planar and two-plane layouts, but
        // luma and chroma together in the YUYV row.
        const std::vector<uint8_t> before = p.image->planes[0].bytes;
        p.core->settings.runFlags = c.runFlags;
        p.core->settings.skinToningType = c.mode;
        p.core->settings.skinToningMode = c.area;
        p.core->settings.skinToningCb = 128;
        p.core->settings.skinToningCr = 128;
        if (c.face) // the working frame is the image here
            p.face(face);
        EXPECT_EQ(SfbSkinToningStage(p.core), c.status);
        // Checked for each status, so the refusals and the early exits have to give back their
        // blocks just like the successful runs.
        EXPECT_EQ(p.allocator.live.load(), p.baseline);
        EXPECT_EQ(p.core->workImage.planes[0].plane, nullptr);
        EXPECT_EQ(p.core->analysisGrey.planes[0].plane, nullptr);
        EXPECT_EQ(p.image->planes[0].bytes != before, c.changes);
    }
}

// The analysis size is set above the image size beforehand. The stage must not enlarge the picture
// to it, but has to bring it down to 200 x 150. The mask sides are cut quotients again: 150 / 8 =
// 18.
TEST(SkinToningStage, SmallImageCopiesAtFullSize)
{
    Prepared p(GT_YUV420_P3, 200, 150);
    skintest::paintSkin(*p.image, { 60, 40, 60, 70 });
    p.core->analysisWidth = 320;
    p.core->analysisHeight = 240;
    SfbSkinToningPlan plan;
    ASSERT_EQ(SfbPlanSkinToning(p.core, &plan), SFB_OK);
    EXPECT_EQ(plan.maskWidth, 25);
    EXPECT_EQ(plan.maskHeight, 18);
    EXPECT_EQ(SfbSkinToningStage(p.core), SFB_OK);
    EXPECT_EQ(p.core->analysisWidth, 200);
    EXPECT_EQ(p.core->analysisHeight, 150);
}

TEST(SkinToningStage, RefusedBlocksLeaveNothingBehind)
{
    for (uint32_t area : { 1u, 2u }) {
        // Each round refuses one later request, so a failure is tried after every number of blocks
        // from none to ten already taken.
        for (int refuse = 1; refuse < 12; ++refuse) {
            SCOPED_TRACE(::testing::Message() << "area " << area << ", refusal " << refuse);
            Prepared p(GT_YUV420_P3, 256, 192);
            skintest::paintSkin(*p.image, { 80, 40, 96, 112 });
            p.core->settings.skinToningMode = int32_t(area);
            p.face({ 80, 40, 96, 112 });
            // The count is taken after the preparation, so refusal 1 hits the stage's own first
            // request and not one made by the setup.
            p.allocator.refuseAt = p.allocator.requests.load() + refuse;
            const SfbResult r = SfbSkinToningStage(p.core);
            // SFB_OK is accepted as well, because a run may finish without ever reaching the
            // refused request. What must hold in both cases is the return to the baseline.
            EXPECT_TRUE(r == SFB_OK || r == SFB_ERR_OUT_OF_MEMORY) << r;
            EXPECT_EQ(p.allocator.live.load(), p.baseline);
        }
    }
}

} // namespace
