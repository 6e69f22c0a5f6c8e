/*
 * Runs table-lookup kernels, a blurred luma patch, a barycentric map and a template renderer on
 * small synthetic inputs and compares the results with values worked out in the tests. The lookup
 * kernels share a list of adapters, so one loop can drive them over formats, tables and weights.
 * samplesOf turns a byte position into a component and a luma pixel, and from these the loop
 * decides whether a sample lies in the box and what it must hold. Where memory is requested, a
 * counting allocator checks that it is given back, also after a refused request.
 */
#include "SfbLutKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"
#include "SfbCore.h"
#include "SfbFaceRecords.h"
#include "SfbTemplates.h"

namespace {

constexpr uint32_t kYuyv = 0x20000001u, kUyvy = 0x20000002u;
const uint32_t kPlanar[] = { 0x10200001u, 0x20200001u, 0x30200001u };

// Where sample (x, y) of plane p lives, in luma pixels, and which component it is.
struct Sample {
    int p;
    // x is a byte offset within the row, not a pixel; lumaX and lumaY below give the pixel.
    size_t x, y;
    // 0 is luma, 1 and 2 are the two chroma components; the number also indexes start values and
    // tables.
    int component;
    int lumaX, lumaY;
};

// Lists the samples of an image plane by plane. A chroma sample shared by several pixels gets the
// first column and row it covers, which is enough to place it in or out of a box with even edges.
std::vector<Sample> samplesOf(GuardedImage& img)
{
    std::vector<Sample> out;
    const uint32_t f = img.image.format;
    for (int p = 0; p < 3; ++p) {
        for (size_t y = 0; y < img.planes[p].rows; ++y) {
            for (size_t x = 0; x < img.planes[p].rowBytes; ++x) {
                Sample s{ p, x, y, p, int(x), int(y) };
                if (f == kYuyv || f == kUyvy) {
                    // Four bytes hold two pixels, so the place within the group of four tells the
                    // component.
                    const int k = int(x % 4);
                    // Luma sits at even places in kYuyv and at odd ones in kUyvy: place 1 is
                    // chroma in the first and luma in the second.
                    const bool luma = (f == kYuyv) == (k % 2 == 0);
                    s.component = luma ? 0 : ((f == kYuyv ? k == 1 : k == 0) ? 1 : 2);
                    // In kYuyv byte 6 is the luma of pixel 3, while byte 7 is chroma for pixels 2
                    // and 3 and gets 7 / 4 * 2 = 2.
                    s.lumaX = luma ? int(x / 2) : int(x / 4) * 2;
                } else if (f == 0x30100001u && p == 1) {
                    // The two chroma components alternate in one plane: byte 5 is component 2 and
                    // belongs to column 4, in luma row 2y.
                    s.component = 1 + int(x % 2);
                    s.lumaX = int(x & ~size_t(1));
                    s.lumaY = int(2 * y);
                } else if (p > 0) {
                    // 0x10200001 has chroma at full size, 0x20200001 halves the columns, and
                    // 0x30200001 halves columns and rows.
                    s.lumaX = f == 0x10200001u ? int(x) : int(2 * x);
                    s.lumaY = f == 0x30200001u ? int(2 * y) : int(y);
                }
                out.push_back(s);
            }
        }
    }
    return out;
}

void fill(GuardedImage& img, const int values[3])
{
    for (const Sample& s : samplesOf(img))
        img.at(s.p, s.x, s.y) = uint8_t(values[s.component]);
}

// One lookup table per component, shifted or left as identity. Kernels may write into the tables
// they are given, so a test that needs the values afterwards keeps a second copy.
struct Tables {
    uint8_t t[3][256];
    // which 0 .. 2 shifts that one table, 3 shifts all three, and -1 leaves all as identity.
    Tables(int which = -1)
    {
        // From the start values 210, 100 and 150 these shifts lead to 160, 160 and 80, clear of
        // the clamp at 0 and 255.
        const int shift[3] = { -50, 60, -70 };
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                t[c][v] = uint8_t(c == which || which == 3 ? std::min(255, std::max(0, v + shift[c])) : v);
    }
};

// One member applied to every component it serves, under a flat weight.
struct Member {
    const char* name;
    std::vector<uint32_t> formats;
    // Takes the tables by mutable reference because SfbApplyPlaneLutMasked rewrites its table in
    // place.
    std::function<SfbResult(GT_IMAGE*, SfbBox*, Tables&, uint8_t weight)> apply;
};

std::vector<uint8_t> flat(size_t n, uint8_t w) { return std::vector<uint8_t>(n, w); }

// The interleaved format is served for luma alone by the members that take one plane. A null image
// gives 3, so the call still reaches the kernel, which has to refuse it.
int componentsOf(const GT_IMAGE* img) { return img && img->format == 0x30100001u ? 1 : 3; }

const std::vector<Member>& members()
{
    // The order matters: RefusalsAndOddBoxes picks entries 1 to 3 by index. The number of formats
    // matters too, as the first test tells the members that take three tables at once by their six
    // formats.
    static const std::vector<Member> list = {
        { "LutsMasked", { 0x10200001u, 0x20200001u, 0x30200001u, 0x30100001u, kYuyv, kUyvy },
            [](GT_IMAGE* img, SfbBox* box, Tables& t, uint8_t w) {
                const auto weight = flat(8 * 8, w);
                // The local mean equals the luma of 210 that the first test starts from, so luma
                // and mean do not differ there.
                std::vector<uint8_t> mean(size_t(box->width) * box->height, 210);
                GT_IMAGE local{ GT_GREY8, uint32_t(box->width), uint32_t(box->height), {} };
                local.planes[0] = { box->width, mean.data() };
                return SfbApplyLutsMasked(img, &local, box, t.t[0], t.t[1], t.t[2], weight.data(), 8, 8, 0);
            } },
        { "PlaneLutWeighted", { 0x10200001u, 0x20200001u, 0x30200001u, 0x30100001u },
            [](GT_IMAGE* img, SfbBox* box, Tables& t, uint8_t w) {
                const auto weight = flat(5 * 3, w);
                SfbResult r = SFB_OK;
                // The loop ends at the first refusal, so that result is returned and no later
                // plane can hide it.
                for (int c = 0; c < componentsOf(img) && r == SFB_OK; ++c)
                    r = SfbApplyPlaneLutWeighted(c, img, nullptr, box, t.t[c], weight.data(), 5, 3, 0);
                return r;
            } },
        { "PlaneLutRect", { 0x10200001u, 0x20200001u, 0x30200001u, 0x30100001u },
            [](GT_IMAGE* img, SfbBox* box, Tables& t, uint8_t w) {
                const auto weight = flat(3 * 7, w);
                SfbResult r = SFB_OK;
                for (int c = 0; c < componentsOf(img) && r == SFB_OK; ++c)
                    r = SfbApplyPlaneLutRect(c, img, box, t.t[c], weight.data(), 3, 7);
                return r;
            } },
        { "PlaneLutMasked", { 0x10200001u, 0x20200001u, 0x30200001u, 0x30100001u },
            [](GT_IMAGE* img, SfbBox* box, Tables& t, uint8_t w) {
                const auto grid = flat(4 * 4, w);
                SfbResult r = SFB_OK;
                for (int c = 0; c < componentsOf(img) && r == SFB_OK; ++c)
                    r = SfbApplyPlaneLutMasked(c, img, box, t.t[c], grid.data(), 4, 4);
                return r;
            } },
        { "PlaneLutBox", { 0x10200001u, 0x20200001u, 0x30200001u, 0x30100001u },
            [](GT_IMAGE* img, SfbBox* box, Tables& t, uint8_t w) {
                const auto grid = flat(8 * 8, w); // 32 / 8: cells of 4
                SfbResult r = SFB_OK;
                for (int c = 0; c < componentsOf(img) && r == SFB_OK; ++c) {
                    // This kernel takes signed differences instead of values. The shifts lie
                    // between -70 and 60, so they fit into int8_t.
                    int8_t delta[256];
                    for (int v = 0; v < 256; ++v)
                        delta[v] = int8_t(t.t[c][v] - v);
                    r = SfbApplyPlaneLutBox(c, img, box, delta, grid.data(), 8);
                }
                return r;
            } },
        { "LutsLumaWeighted", { 0x10200001u, 0x20200001u, 0x30200001u, 0x30100001u, kYuyv, kUyvy },
            [](GT_IMAGE* img, SfbBox* box, Tables& t, uint8_t w) {
                const auto grid = flat(8 * 8, w);
                // The tables go in from component 2 down to 0, the reverse of SfbApplyLutsMasked;
                // swapped tables would show in the runs that shift a single one.
                return SfbApplyLutsLumaWeighted(img, box, t.t[2], t.t[1], t.t[0], grid.data(), 8);
            } },
    };
    return list;
}

TEST(SfbLutFamily, EachTableMovesOnlyItsPlaneByItsWeight)
{
    const int start[3] = { 210, 100, 150 }; // luma at or above 205: full weight everywhere
    for (const Member& m : members()) {
        for (uint32_t f : m.formats) {
            for (int which : { 0, 1, 2, 3 }) {
                for (int w : { 0, 255 }) {
                    SCOPED_TRACE(testing::Message() << m.name << " format " << std::hex << f << std::dec << " table "
                                                    << which << " weight " << w);
                    // A fresh image and fresh tables for each case, as the kernels change the
                    // image and may change the tables.
                    GuardedImage img(f, 32, 32);
                    fill(img, start);
                    Tables tables(which);
                    const Tables expected(which);
                    SfbBox box{ 8, 8, 16, 16 };
                    ASSERT_EQ(m.apply(&img.image, &box, tables, uint8_t(w)), SFB_OK);
                    for (const Sample& s : samplesOf(img)) {
                        // The plane members serve only the luma of GT_YUV420_P2.
                        const bool served = s.component == 0 || f != 0x30100001u || m.formats.size() == 6;
                        // The box covers luma columns and rows 8 to 23; a sample outside it, or of
                        // a plane the member does not serve, must keep its start value.
                        const bool inside = served && s.lumaX >= 8 && s.lumaX < 24 && s.lumaY >= 8 && s.lumaY < 24;
                        const int v = start[s.component], target = expected.t[s.component][v];
                        // The shift rounds down. At weight 255 luma moves by -50 * 255 >> 8 = -50
                        // and reaches 160, while component 1 moves by 60 * 255 >> 8 = 59 and stops
                        // at 159, one short of its target.
                        const int want = inside ? v + (((target - v) * w) >> 8) : v;
                        ASSERT_EQ(img.at(s.p, s.x, s.y), want)
                            << "plane " << s.p << " sample " << s.x << "," << s.y;
                    }
                    EXPECT_TRUE(img.intact());
                }
            }
        }
    }
}

TEST(SfbLutFamily, RefusalsAndOddBoxes)
{
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        GuardedImage grey(GT_GREY8, 32, 32);
        Tables t(3);
        // The second box ends at column 20 + 16 = 36, past the image width of 32, and must be
        // refused, not cut.
        SfbBox box{ 8, 8, 16, 16 }, outside{ 20, 8, 16, 16 };
        EXPECT_EQ(m.apply(&grey.image, &box, t, 255), SFB_ERR_UNSUPPORTED);
        GuardedImage img(0x10200001u, 32, 32);
        EXPECT_EQ(m.apply(&img.image, &outside, t, 255), SFB_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(m.apply(nullptr, &box, t, 255), SFB_ERR_INVALID_ARGUMENT);
    }
    // The weight-image and grid-over-box members reduce odd sizes to even.
    for (size_t k : { 1u, 2u, 3u }) {
        const Member& m = members()[k];
        SCOPED_TRACE(m.name);
        GuardedImage img(0x10200001u, 32, 32);
        const int start[3] = { 210, 100, 150 };
        fill(img, start);
        Tables t(0);
        // A size of 17 is worked as 16, so column and row 23 are the last to change and 24 stays.
        SfbBox box{ 8, 8, 17, 17 };
        ASSERT_EQ(m.apply(&img.image, &box, t, 255), SFB_OK);
        EXPECT_NE(img.at(0, 23, 23), 210);
        EXPECT_EQ(img.at(0, 24, 20), 210);
        EXPECT_EQ(img.at(0, 20, 24), 210);
    }
}

TEST(SfbLutFamily, ContrastDeltasAndGrids)
{
    // d = 0: a plain table; d = 128: B + 128 (Y - B) before the table.
    uint8_t identity[256];
    for (int v = 0; v < 256; ++v)
        identity[v] = uint8_t(v);
    const auto weight = flat(4, 255);
    std::vector<uint8_t> mean(16 * 16, 100);
    GT_IMAGE local{ GT_GREY8, 16, 16, {} };
    local.planes[0] = { 16, mean.data() };
    // With mean 100, Y 101 at d 128 becomes 100 + 128 = 228, and the weight takes it to 101 + 126
    // = 227. Y 99 would become -28, is clamped to 0, and ends at 99 - 99 = 0.
    struct Case {
        int d, Y, expected;
    } const cases[] = { { 0, 101, 101 }, { 128, 101, 101 + (127 * 255 >> 8) }, { 128, 99, 99 + ((0 - 99) * 255 >> 8) } };
    for (const Case& c : cases) {
        GuardedImage img(0x20200001u, 16, 16);
        const int start[3] = { c.Y, 128, 128 };
        fill(img, start);
        const SfbBox box{ 0, 0, 16, 16 };
        ASSERT_EQ(SfbApplyPlaneLutWeighted(0, &img.image, &local, &box, identity, weight.data(), 2, 2, c.d), SFB_OK);
        EXPECT_EQ(img.at(0, 5, 5), c.expected) << "d " << c.d << " Y " << c.Y;
    }
    // The masked member keeps differences in the caller's table: a second
    // call takes them for values.
    {
        GuardedImage img(0x10200001u, 16, 16);
        const int start[3] = { 40, 128, 128 };
        fill(img, start);
        uint8_t table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = uint8_t(std::min(255, v + 10));
        const auto grid = flat(4, 255);
        const SfbBox box{ 0, 0, 16, 16 };
        ASSERT_EQ(SfbApplyPlaneLutMasked(0, &img.image, &box, table, grid.data(), 2, 2), SFB_OK);
        // 10 * 255 >> 8 is 9, so 40 becomes 49.
        const int once = 40 + (10 * 255 >> 8);
        EXPECT_EQ(img.at(0, 3, 3), once);
        EXPECT_EQ(table[40], 10);
        // Entry 49 now holds the difference 10. Read as a value it pulls 49 by (10 - 49) * 255 >>
        // 8 = -39, down to 10.
        ASSERT_EQ(SfbApplyPlaneLutMasked(0, &img.image, &box, table, grid.data(), 2, 2), SFB_OK);
        EXPECT_EQ(img.at(0, 3, 3), once + (((10 - once) * 255) >> 8));
    }
    // Grids: bilinear between corner values inside a cell, constant past
    // the last grid column and row.
    const uint8_t g[4] = { 0, 128, 64, 255 };
    // Weights the four corners by the opposite areas, m being the cell size. In the middle of a
    // cell of 8 this gives (0 + 128 + 64 + 255) / 4 = 111 in integers.
    auto bilinear = [&](int px, int py, int m) {
        return ((m - px) * (m - py) * g[0] + px * (m - py) * g[1] + (m - px) * py * g[2] + px * py * g[3]) / (m * m);
    };
    for (int member = 0; member < 2; ++member) {
        SCOPED_TRACE(member ? "box" : "masked");
        GuardedImage img(0x10200001u, 16, 16);
        const int start[3] = { 0, 128, 128 };
        fill(img, start);
        // The luma is 0 throughout, so entry 0 is the one looked up. A value of 127 at entry 0 and
        // a difference of 127 mean the same, which lets both kernels share one expectation.
        uint8_t table[256] = { 127 };
        const int8_t delta[256] = { 127 };
        const SfbBox box{ 0, 0, 16, 16 };
        if (member == 0) {
            ASSERT_EQ(SfbApplyPlaneLutMasked(0, &img.image, &box, table, g, 2, 2), SFB_OK);
        } else {
            ASSERT_EQ(SfbApplyPlaneLutBox(0, &img.image, &box, delta, g, 2), SFB_OK);
        }
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // 16 pixels over 2 grid columns make cells of 8; min holds the position at the
                // last grid value from 8 onwards. Weight 111 then gives 111 * 127 >> 8 = 55.
                const int w = bilinear(std::min(x, 8), std::min(y, 8), 8);
                ASSERT_EQ(img.at(0, x, y), (w * 127) >> 8) << x << "," << y;
            }
        }
    }
}

TEST(SfbBlurredLumaPatch, CopiesTheBoxLumaAndClearsOnFailure)
{
    for (uint32_t f : { 0x10200001u, 0x30100001u, kYuyv, kUyvy, 0x10000001u }) {
        SCOPED_TRACE(testing::Message() << std::hex << f);
        CountingAllocator alloc;
        SfbCore core{};
        core.allocator = alloc.get();
        GuardedImage img(f, 20, 12);
        // Distance in bytes from one luma sample to the next; the offset below finds the first
        // one, which is byte 1 in kUyvy.
        const size_t step = f == 0x10000001u ? 3 : (f == kYuyv || f == kUyvy ? 2 : 1);
        const size_t luma = f == kUyvy ? 1 : 0;
        for (size_t y = 0; y < 12; ++y)
            for (size_t x = 0; x < 20; ++x)
                img.at(0, x * step + luma, y) = uint8_t(x * 11 + y * 3);
        core.image = img.image;
        const SfbBox box{ 4, 2, 10, 6 };
        GT_IMAGE out;
        // Filled with a pattern, so fields that the function fails to set do not pass by chance as
        // zero.
        std::memset(&out, 0x33, sizeof(out));
        // A blur size of 1 leaves the values alone, so the patch must equal the ramp moved by the
        // box origin (4, 2).
        ASSERT_EQ(SfbBlurredLumaPatch(&core, &box, 1, &out), SFB_OK);
        ASSERT_EQ(out.format, GT_GREY8);
        ASSERT_EQ(out.planes[0].stride, 10);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(out.planes[0].plane[y * 10 + x], uint8_t((x + 4) * 11 + (y + 2) * 3));
        // The patch belongs to the caller, who frees it with the core's allocator before out is
        // used again.
        SfbImageFree(alloc.get(), &out);
        // A blur lifts the ramp's low corner and lowers its high one.
        ASSERT_EQ(SfbBlurredLumaPatch(&core, &box, 3, &out), SFB_OK);
        // The low corner of the ramp is 4 * 11 + 2 * 3 = 50 and the high one below is 13 * 11 + 7
        // * 3 = 164.
        EXPECT_GT(out.planes[0].plane[0], uint8_t(4 * 11 + 2 * 3));
        EXPECT_LT(out.planes[0].plane[5 * 10 + 9], uint8_t(13 * 11 + 7 * 3));
        SfbImageFree(alloc.get(), &out);
        // Makes the next request fail. The patch must then come back with a null plane and with
        // nothing left allocated.
        alloc.refuseAt = alloc.requests + 1;
        std::memset(&out, 0x33, sizeof(out));
        EXPECT_EQ(SfbBlurredLumaPatch(&core, &box, 3, &out), SFB_ERR_OUT_OF_MEMORY);
        EXPECT_EQ(out.planes[0].plane, nullptr);
        EXPECT_EQ(alloc.live.load(), 0);
    }
    CountingAllocator alloc;
    SfbCore core{};
    core.allocator = alloc.get();
    GuardedImage grey(GT_GREY8, 8, 8);
    core.image = grey.image;
    GT_IMAGE out;
    const SfbBox box{ 0, 0, 4, 4 }, empty{ 0, 0, 0, 4 };
    EXPECT_EQ(SfbBlurredLumaPatch(&core, &box, 3, &out), SFB_ERR_UNSUPPORTED);
    EXPECT_EQ(out.width, 0u);
    // The core still holds the grey image, so this result also shows that the empty box is judged
    // before the format.
    EXPECT_EQ(SfbBlurredLumaPatch(&core, &empty, 3, &out), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(alloc.live.load(), 0);
}

TEST(SfbBarycentricMap, VerticesCoincidentAndCollinear)
{
    const SfbPoint p[3] = { { 3, 4 }, { 40, 9 }, { 17, 30 } };
    const SfbPoint tris[][3] = { { { 10, 10 }, { 50, 12 }, { 20, 40 } }, { { -5, 100 }, { 300, 90 }, { 7, -40 } },
        { { 0, 0 }, { 1, 0 }, { 0, 1 } } };
    for (const auto& v : tris) {
        for (int k = 0; k < 3; ++k) {
            int32_t x, y;
            SfbBarycentricMap(v[0], v[1], v[2], p[0], p[1], p[2], v[k], &x, &y);
            // Results are fixed point with 16 fraction bits: 3 is returned as 3 * 65536 = 196608.
            EXPECT_EQ(x, p[k].x * 65536);
            EXPECT_EQ(y, p[k].y * 65536);
        }
    }
    int32_t x, y;
    const SfbPoint same{ 7, 7 };
    // Three equal source points span no area, so the query does not matter and the first target
    // point is returned.
    SfbBarycentricMap(same, same, same, p[0], p[1], p[2], { 50, 60 }, &x, &y);
    EXPECT_EQ(x, p[0].x * 65536);
    EXPECT_EQ(y, p[0].y * 65536);
    // On a line: v0 and v1 are farthest apart; the query projects halfway.
    const SfbPoint line[3] = { { 0, 0 }, { 10, 0 }, { 4, 0 } };
    const SfbPoint tp[3] = { { 0, 0 }, { 100, 50 }, { 40, 20 } };
    // The query (5, 3) projects to 5 of 10 along the line, which is half of the way from (0, 0) to
    // (100, 50).
    SfbBarycentricMap(line[0], line[1], line[2], tp[0], tp[1], tp[2], { 5, 3 }, &x, &y);
    EXPECT_EQ(x, 50 * 65536);
    EXPECT_EQ(y, 25 * 65536);
    // The query lies at 30 of 10, a fraction of 3, which is held at 1 and gives the end point.
    SfbBarycentricMap(line[0], line[1], line[2], tp[0], tp[1], tp[2], { 30, -2 }, &x, &y);
    EXPECT_EQ(x, 100 * 65536); // clamped to the segment
}

// Landmarks that place each template point at offset + scale x its template position.
std::vector<int32_t> placedLandmarks(const SfbTemplate& t, int scale, int ox, int oy)
{
    // x and y alternate, two entries per point. The loop fills points 0 .. 249 and the last pair
    // stays 0.
    std::vector<int32_t> lm(2 * 251, 0);
    for (int n = 0; n < 250; ++n) {
        lm[2 * n] = ox + scale * t.points[n].x;
        lm[2 * n + 1] = oy + scale * t.points[n].y;
    }
    return lm;
}

TEST(SfbApplyTemplateLayer, RendersTheMaskThroughItsMesh)
{
    using Loader = SfbResult (*)(SfbCore*, SfbTemplate*, uint32_t);
    const Loader loaders[] = { SfbLoadTemplateA, SfbLoadTemplateAMirrored, SfbLoadTemplateB, SfbLoadTemplateBMirrored };
    for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        CountingAllocator alloc;
        SfbCore core{};
        core.allocator = alloc.get();
        SfbTemplate t{};
        ASSERT_EQ(loaders[l](&core, &t, 2), SFB_OK);
        const int Tw = int(t.mask.width), Th = int(t.mask.height);
        // Rows are stepped by stride, which need not equal the mask's width.
        auto mask = [&](int x, int y) { return int(t.mask.planes[0].plane[y * t.mask.planes[0].stride + x]); };
        for (int scale : { 1, 2 }) {
            SCOPED_TRACE(scale);
            const int ox = 20, oy = 10;
            // Leaves a margin of 20 columns and 10 rows on each side, so paint outside the mesh
            // would show.
            GuardedImage img(GT_GREY8, uint32_t(2 * ox + scale * Tw), uint32_t(2 * oy + scale * Th));
            auto lm = placedLandmarks(t, scale, ox, oy);
            SfbFaceRegions region{};
            // The region only points at the landmarks, so lm has to outlive the call.
            region.coreFace.landmarks = lm.data();
            SfbApplyTemplateLayer(&core, &img.image, &t, &region, 255, 256);
            int far = 0, lastLine = 0;
            for (int y = 0; y < int(img.image.height); ++y) {
                for (int x = 0; x < int(img.image.width); ++x) {
                    const int v = img.at(0, x, y);
                    const int tx = x - ox, ty = y - oy;
                    // The mesh ends at the last mask pixel, scale * (Tw - 1), not at scale * Tw.
                    if (tx < 0 || ty < 0 || tx > scale * (Tw - 1) || ty > scale * (Th - 1)) {
                        ASSERT_EQ(v, 0) << "outside the mesh at " << x << "," << y;
                        continue;
                    }
                    // At scale 1 the last column and row lie right on the mesh's edge; painted
                    // pixels there are counted apart and up to 2 are accepted.
                    if (scale == 1 && (tx == Tw - 1 || ty == Th - 1)) {
                        lastLine += v != 0;
                        continue;
                    }
                    // At scale 2 every other image pixel falls between mask pixels and has no
                    // single mask value to compare with.
                    if (tx % scale || ty % scale)
                        continue;
                    // Strength 255 over 256 rounds down: a mask value of 200 is expected as 199.
                    // The tolerance below is 1 at scale 1 and 2 at scale 2.
                    const int want = 255 * mask(tx / scale, ty / scale) / 256;
                    far += std::abs(v - want) > scale;
                }
            }
            EXPECT_EQ(far, 0);
            EXPECT_LE(lastLine, 2);
            EXPECT_TRUE(img.intact());
        }
        // A damaged record paints nothing: a point number past the point
        // slots, or a triangle naming a position past the point list.
        auto lm = placedLandmarks(t, 1, 0, 0);
        SfbFaceRegions region{};
        region.coreFace.landmarks = lm.data();
        for (int damage = 0; damage < 2; ++damage) {
            GuardedImage img(GT_GREY8, uint32_t(Tw), uint32_t(Th));
            // Both values are saved and put back after the call, so each round has one damage
            // alone and the record is whole again when it is released.
            const uint8_t number = t.pointNumbers[3];
            const int32_t vertex = t.triangles[4];
            if (damage == 0)
                t.pointNumbers[3] = 250;
            else
                t.triangles[4] = t.pointNumberCount;
            SfbApplyTemplateLayer(&core, &img.image, &t, &region, 255, 256);
            t.pointNumbers[3] = number;
            t.triangles[4] = vertex;
            int painted = 0;
            for (int y = 0; y < Th; ++y)
                for (int x = 0; x < Tw; ++x)
                    painted += img.at(0, x, y) != 0;
            EXPECT_EQ(painted, 0) << "damage " << damage;
        }
        SfbTemplateRelease(&core, &t);
        EXPECT_EQ(alloc.live.load(), 0);
    }
}

} // namespace

namespace {

// A weight grid of (W / 2) x (H / 2) values, as the lip and eye features
// allocate it, ending at a page that cannot be read: the kernel must read
// no row past the last, also for odd heights, and the last image rows take
// the last grid row's weight.
TEST(SfbLutFamily, LumaWeightedReadsNoGridRowPastTheLastForOddHeights)
{
    const int start[3] = { 210, 100, 150 };
    for (uint32_t f : { 0x10200001u, 0x20200001u, 0x30200001u, 0x30100001u, kYuyv, kUyvy })
        for (uint32_t H : { 301u, 303u, 302u }) {
            SCOPED_TRACE(testing::Message() << "format " << std::hex << f << std::dec << " height " << H);
            // For height 301 the grid has 150 rows, 0 .. 149, yet image row 300 halves to 150; the
            // kernel has to hold it at row 149.
            const uint32_t W = 400, F = 2, gw = W / F, gh = H / F;
            CountingAllocator allocator;
            // Must be set before the grid is allocated, as it decides where that block is placed.
            allocator.endAtProtectedPage = true;
            auto* grid = static_cast<uint8_t*>(SfbAlloc(allocator.get(), gw * gh));
            ASSERT_NE(grid, nullptr);
            std::memset(grid, 255, gw * gh);
            GuardedImage img(f, W, H);
            fill(img, start);
            Tables tables(3);
            SfbBox box{ 0, int32_t(H) - 24, int32_t(W), 24 };
            ASSERT_EQ(SfbApplyLutsLumaWeighted(&img.image, &box, tables.t[2], tables.t[1], tables.t[0], grid, int32_t(gw)),
                SFB_OK);
            EXPECT_TRUE(img.intact());
            // Planar boxes end at the last whole block of 8 rows.
            const uint32_t lastRow = (f == kYuyv || f == kUyvy) ? H - 1 : (H & ~7u) - 1;
            for (const Sample& s : samplesOf(img))
                if (s.component == 0 && s.lumaY == int32_t(lastRow) && s.lumaX < 392) {
                    // Weight 255 on a fall of 50 rounds down to the full 50, so 160 is exact here.
                    ASSERT_EQ(img.at(s.p, s.x, s.y), start[0] - 50) << "sample " << s.x;
                }
            // The grid is freed first, so that the count of live blocks can be 0.
            SfbFree(allocator.get(), grid);
            EXPECT_EQ(allocator.live.load(), 0);
            EXPECT_EQ(allocator.damaged.load(), 0);
        }
}

} // namespace
