/*
 * Exercises the warp filter from creation, through its linked list of elements, to the
 * displacement field built over its grid. A CountingAllocator stands under the filters, so a
 * refusal can be placed at a chosen request and a leaked block shows as a live count above 0. The
 * extent tests add elements, build the field, widen the extents and then read them, in that order.
 * The field tests build from a WarpScene and compare the nodes with warpModel or with the
 * undisplaced grid. Node positions and extents are in 1/256 pixel.
 */
#include "SfbWarpFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CountingAllocator.h"
#include "SfbRegionGeometry.h"
#include "SfbWarpKernels.h"
#include "WarpScene.h"

namespace {

// Releases through the filter's own ops table. A FilterPtr must be destroyed before the
// CountingAllocator behind it, so the tests declare the allocator first; locals are destroyed in
// reverse order.
struct FilterDeleter {
    void operator()(SfbWarpFilter* f) const
    {
        if (f)
            f->ops->Release(f);
    }
};
using FilterPtr = std::unique_ptr<SfbWarpFilter, FilterDeleter>;

SfbWarpElementDesc circle(int32_t x, int32_t y, int32_t r, int32_t amount = 0)
{
    return SfbWarpElementDesc{ SFB_WARP_CIRCULAR, x, y, r, 0, 0, amount, -45 };
}

// Collects the ids in list order and checks on the way that each successor points back to its
// predecessor, so a broken back link fails even where a test compares ids only.
std::vector<int32_t> ids(const SfbWarpFilter* f)
{
    std::vector<int32_t> out;
    for (const SfbWarpElement* e = f->firstElement; e; e = e->next) {
        out.push_back(e->id);
        if (e->next) {
            EXPECT_EQ(e->next->previous, e);
        }
    }
    return out;
}

TEST(SfbWarpFilter, CreationRefusesUnusableGridsAndLeavesNothingOnFailure)
{
    // Columns and rows pass from 4 to 4096 and fail one step outside, at 3 and 4097; the width
    // passes at (1 << 21) - 1 and fails one above. A grid of 1 << 30 by 4 would have 2^32 nodes, a
    // product that wraps to 0 in 32 bits, so this case catches a size check made on the wrapped
    // product.
    struct Case {
        int32_t width, height, columns, rows;
        bool made;
    } cases[] = {
        { 640, 480, 4, 4, true }, { 640, 480, 4096, 4, true }, { 640, 480, 20, 4096, true },
        { 640, 480, 3, 20, false }, { 640, 480, 20, 3, false }, { 640, 480, 4097, 20, false },
        { 640, 480, 20, 4097, false }, { 640, 480, 1 << 30, 4, false }, { 640, 480, -5, 20, false },
        { 0, 480, 20, 20, false }, { 640, -1, 20, 20, false }, { 1 << 21, 480, 20, 20, false }, { (1 << 21) - 1, 480, 4, 4, true },
    };
    for (const Case& c : cases) {
        CountingAllocator alloc;
        SfbWarpFilter* f = SfbWarpFilterCreate(alloc.get(), c.width, c.height, c.columns, c.rows);
        EXPECT_EQ(f != nullptr, c.made) << c.width << "x" << c.height << " " << c.columns << "x" << c.rows;
        if (f) {
            EXPECT_EQ(f->nextId, 1);
            EXPECT_EQ(f->fieldValid, 0);
            f->ops->Release(f);
        }
        EXPECT_EQ(alloc.live, 0);
    }
    // Each of the three allocations refused in turn.
    for (int refuse = 1; refuse <= 3; ++refuse) {
        // A fresh allocator restarts the request count. With refuse = 2 the first block is granted
        // and the second refused, and creation must then give the first one back.
        CountingAllocator alloc;
        alloc.refuseAt = refuse;
        EXPECT_EQ(SfbWarpFilterCreate(alloc.get(), 640, 480, 20, 16), nullptr) << refuse;
        EXPECT_EQ(alloc.live, 0) << refuse;
    }
}

TEST(SfbWarpFilter, ElementBookkeeping)
{
    CountingAllocator alloc;
    FilterPtr f(SfbWarpFilterCreate(alloc.get(), 400, 300, 20, 16));
    ASSERT_TRUE(f);
    const SfbWarpFilterOps* ops = f->ops;
    SfbWarpElementDesc out{};

    // Empty list: nothing to select.
    EXPECT_EQ(ops->UpdateElement(f.get(), -1, &out), SFB_NOTHING_TO_DO);
    EXPECT_EQ(ops->RemoveElement(f.get(), 1, &out), SFB_NOTHING_TO_DO);
    EXPECT_EQ(ops->AddElement(f.get(), nullptr, nullptr), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ops->AddElement(nullptr, &out, nullptr), SFB_ERR_INVALID_ARGUMENT);

    int32_t id = 0;
    for (int i = 1; i <= 3; ++i) {
        // Assigning to out yields an lvalue whose address can be taken, which the temporary
        // returned by circle would not allow. After the loop out holds the third element, with
        // centreX 30.
        ASSERT_EQ(ops->AddElement(f.get(), &(out = circle(10 * i, 20 * i, 5 * i, 100)), &id), SFB_OK);
        EXPECT_EQ(id, i);
    }
    EXPECT_EQ(ids(f.get()), (std::vector<int32_t>{ 1, 2, 3 }));

    // Removing the first of three: the second becomes first.
    ASSERT_EQ(ops->RemoveElement(f.get(), 1, &out), SFB_OK);
    // out still held 30 from the last addition, so 10 proves that RemoveElement wrote back the
    // removed element's description.
    EXPECT_EQ(out.centreX, 10);
    EXPECT_EQ(ids(f.get()), (std::vector<int32_t>{ 2, 3 }));
    EXPECT_EQ(f->firstElement->previous, nullptr);

    // Selection: -1 first, -2 last, an unknown id the last.
    struct Sel {
        int32_t id;
        int32_t updated; // the id whose radius becomes 77
    } sels[] = { { -1, 2 }, { -2, 3 }, { 42, 3 }, { 2, 2 } };
    for (const Sel& s : sels) {
        // Set by hand, without a built field, so that the update's reset to 0 can be seen.
        f->fieldValid = 1;
        ASSERT_EQ(ops->UpdateElement(f.get(), s.id, &(out = circle(1, 1, 77, 7))), SFB_OK);
        EXPECT_EQ(f->fieldValid, 0);
        for (SfbWarpElement* e = f->firstElement; e; e = e->next) {
            if (e->id == s.updated) {
                EXPECT_EQ(e->desc.radius, 77) << s.id;
                // For radius 77 the extent is 77 * 256 = 19712 in 1/256 pixel, the reach 5929 in
                // whole square pixels, and the amount per radius 7 * 256 / 77 = 23 after
                // truncation.
                EXPECT_EQ(e->extentLeft, 77 * 256);
                EXPECT_EQ(e->reachRightBottom, 77 * 77);
                EXPECT_EQ(e->amountPerRadius, 7 * 256 / 77);
            }
            // Puts the radii back to 7 and 8, each element addressed by its own id. An element
            // left at 77 would let the next selection pass without having been updated.
            ASSERT_EQ(ops->UpdateElement(f.get(), e->id, &(out = circle(1, 1, 5 + e->id, 7))), SFB_OK);
        }
    }
    EXPECT_EQ(ops->RemoveElement(f.get(), 99, nullptr), SFB_OK); // the last
    EXPECT_EQ(ids(f.get()), (std::vector<int32_t>{ 2 }));

    // Ids keep counting across ClearElements; radius 0 divides to 0.
    ops->ClearElements(f.get());
    EXPECT_EQ(f->firstElement, nullptr);
    ASSERT_EQ(ops->AddElement(f.get(), &(out = circle(5, 5, 0, 300)), &id), SFB_OK);
    EXPECT_EQ(id, 4);
    // A radius of 0 cannot be a divisor, so the amount of 300 must yield 0 here.
    EXPECT_EQ(f->firstElement->amountPerRadius, 0);
    EXPECT_EQ(f->firstElement->radiusSquared, 0);

    // A refused element leaves the list as it was.
    alloc.refuseAt = alloc.requests + 1;
    EXPECT_EQ(ops->AddElement(f.get(), &out, &id), SFB_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(ids(f.get()), (std::vector<int32_t>{ 4 }));
    alloc.refuseAt = 0;
    // Released before the counts are read, as the live count would otherwise still include the
    // filter and its element.
    f.reset();
    EXPECT_EQ(alloc.live, 0);
    EXPECT_EQ(alloc.damaged, 0);
}

TEST(SfbWarpFilter, DirectionalElementsReachOneCellFurtherTowardTheirPush)
{
    CountingAllocator alloc;
    // Two of the columns and two of the rows lie outside the image, so the cells measure (401 - 1)
    // / (23 - 3) = 20 across and (301 - 1) / (18 - 3) = 20 down.
    FilterPtr f(SfbWarpFilterCreate(alloc.get(), 401, 301, 23, 18)); // cells of 20 px
    ASSERT_TRUE(f);
    const int32_t cell = 20 * 256;
    struct Case {
        // An offset of 11 px, just over half a cell, widens the side it points to by one cell,
        // while 10 px, exactly half, widens nothing; 30 px still adds a single cell.
        int32_t offsetX, offsetY;
        int32_t left, right, top, bottom; // extents in cells beyond the radius
    } cases[] = {
        { 0, 0, 0, 0, 0, 0 }, { 11, 0, 0, 1, 0, 0 }, { -11, 0, 1, 0, 0, 0 }, { 0, 11, 0, 0, 0, 1 },
        { 0, -11, 0, 0, 1, 0 }, { 10, -10, 0, 0, 0, 0 }, { 30, 30, 0, 1, 0, 1 },
    };
    for (const Case& c : cases) {
        SfbWarpElementDesc d{ SFB_WARP_DIRECTIONAL, 100, 100, 20, c.offsetX, c.offsetY, 0, 0 };
        ASSERT_EQ(f->ops->AddElement(f.get(), &d, nullptr), SFB_OK);
    }
    SfbWarpElementDesc round = circle(50, 50, 20);
    round.offsetX = 30;
    ASSERT_EQ(f->ops->AddElement(f.get(), &round, nullptr), SFB_OK);
    SfbWarpBuildField(nullptr, f.get(), 401, 301);
    SfbWarpWidenExtents(f.get());
    const SfbWarpElement* e = f->firstElement;
    for (const Case& c : cases) {
        ASSERT_TRUE(e);
        const int32_t r = 20 * 256;
        EXPECT_EQ(e->extentLeft, r + c.left * cell) << c.offsetX << "," << c.offsetY;
        EXPECT_EQ(e->extentRight, r + c.right * cell);
        EXPECT_EQ(e->extentTop, r + c.top * cell);
        EXPECT_EQ(e->extentBottom, r + c.bottom * cell);
        // The reach of a corner is the product of its two extents. With offset 11,0 the right
        // extent is 10240 and the bottom one 5120, which gives 204800, twice the 102400 of an
        // unwidened corner.
        EXPECT_EQ(e->reachLeftTop, int32_t(int64_t(e->extentLeft) * e->extentTop >> 8));
        EXPECT_EQ(e->reachRightBottom, int32_t(int64_t(e->extentRight) * e->extentBottom >> 8));
        e = e->next;
    }
    ASSERT_TRUE(e); // circular: not widened
    EXPECT_EQ(e->extentRight, 20 * 256);
    // Still 20 * 20 in whole square pixels: a circular element keeps that unit, while the reach of
    // a directional one is in 1/256 square pixel after widening.
    EXPECT_EQ(e->reachRightTop, 400);
}

// Every 1/256 pixel of the segment against the element's area.
bool insideArea(const SfbWarpElement& e, int64_t px, int64_t py)
{
    // Offsets from the centre in 1/256 pixel. Each square is shifted down by 8 before adding, so
    // dist is in 1/256 square pixel: a point 3 px to the right has dx 768 and dist 2304, which is
    // 9 * 256.
    const int64_t dx = px - int64_t(e.desc.centreX) * 256, dy = py - int64_t(e.desc.centreY) * 256;
    const int64_t dist = (dx * dx >> 8) + (dy * dy >> 8);
    if (e.desc.type != SFB_WARP_DIRECTIONAL)
        return dist < int64_t(e.radiusSquared) * 256;
    if (!(-e.extentLeft < dx && dx < e.extentRight && -e.extentTop < dy && dy < e.extentBottom))
        return false;
    // On the vertical axis through the centre the box alone decides. With extents of 15 px left
    // and 30 px up the reach is 450 square pixels, so a point 25 px straight up, at 625, would
    // fail the comparison below but counts as inside.
    if (dx == 0)
        return true;
    const int64_t reach = dx < 0 ? (dy < 0 ? e.reachLeftTop : e.reachLeftBottom)
                                 : (dy < 0 ? e.reachRightTop : e.reachRightBottom);
    return dist < reach;
}

TEST(SfbWarpFilter, SegmentTestsAgreeWithSamplingTheSegment)
{
    CountingAllocator alloc;
    const SfbWarpElementDesc elements[] = {
        circle(60, 50, 17),
        { SFB_WARP_DIRECTIONAL, 60, 50, 15, 12, -9, 0, 0 },
        { SFB_WARP_DIRECTIONAL, 60, 50, 12, -9, 10, 0, 0 },
    };
    for (const SfbWarpElementDesc& d : elements) {
        FilterPtr f(SfbWarpFilterCreate(alloc.get(), 161, 121, 11, 9)); // cells of 20 and 15 px
        ASSERT_TRUE(f);
        ASSERT_EQ(f->ops->AddElement(f.get(), &d, nullptr), SFB_OK);
        SfbWarpBuildField(nullptr, f.get(), 161, 121);
        SfbWarpWidenExtents(f.get());
        const SfbWarpElement& e = *f->firstElement;
        int touched = 0, missed = 0;
        for (int32_t across = 10; across <= 95; across += 3) {
            for (int32_t a = 0; a < 120; a += 7) {
                for (int32_t len : { 0, 4, 13, 40 }) {
                    const int32_t b = a + len;
                    bool rowHit = false, columnHit = false;
                    // Walks the row and the column segment together, ends included, and stops once
                    // both have met the area. A length of 40 means up to 10241 samples, and a
                    // length of 0 tests a single point.
                    for (int64_t p = int64_t(a) * 256; p <= int64_t(b) * 256 && !(rowHit && columnHit); ++p) {
                        rowHit = rowHit || insideArea(e, p, int64_t(across) * 256);
                        columnHit = columnHit || insideArea(e, int64_t(across) * 256, p);
                    }
                    ASSERT_EQ(SfbWarpRowTouched(f.get(), a, b, across), int(rowHit))
                        << "type " << d.type << " row y " << across << " x " << a << ".." << b;
                    ASSERT_EQ(SfbWarpColumnTouched(f.get(), across, a, b), int(columnHit))
                        << "type " << d.type << " column x " << across << " y " << a << ".." << b;
                    (rowHit ? touched : missed) += 1;
                }
            }
        }
        // Requires both outcomes in number, so a function that gave one answer for all rows could
        // not pass.
        EXPECT_GT(touched, 50);
        EXPECT_GT(missed, 50);
    }
    FilterPtr empty(SfbWarpFilterCreate(alloc.get(), 161, 121, 11, 9));
    SfbWarpBuildField(nullptr, empty.get(), 161, 121);
    EXPECT_EQ(SfbWarpRowTouched(empty.get(), 0, 160, 60), 0);
}

TEST(SfbWarpFilter, ProfileAndEase)
{
    CountingAllocator alloc;
    struct Case {
        int32_t n, peak;
    } cases[] = { { 16, 4000 }, { 96, 10000 }, { 96, 100000 }, { 300, 50000 }, { 7, 3000 }, { 1, 500 } };
    for (const Case& c : cases) {
        int32_t* p = SfbWarpProfile(alloc.get(), c.n, c.peak);
        ASSERT_TRUE(p);
        // The peak is capped at a third of the length times 1024: a length of 96 gives 32768, so
        // the request for 100000 is cut to that, while 10000 stays as asked.
        const int32_t g = std::min(c.peak, c.n * 1024 / 3);
        EXPECT_EQ(p[0], 0) << c.n;
        int32_t top = 0, at = 0;
        for (int32_t i = 0; i < c.n; ++i) {
            EXPECT_GE(p[i], 0);
            EXPECT_LE(p[i], c.n * 1024 / 3) << "a third of the length";
            if (p[i] > top)
                top = p[i], at = i;
        }
        // Lengths 7 and 1 are checked for range only, as so few entries cannot place the top
        // closely. For 96 entries the top belongs at index 60, give or take 2.5.
        if (c.n >= 16) {
            EXPECT_NEAR(top, g, g / 64.0) << c.n;
            EXPECT_NEAR(at, c.n * 10.0 / 16, 1.0 + c.n / 64.0) << c.n;
        }
        SfbFree(alloc.get(), p);
    }
    EXPECT_EQ(SfbWarpProfile(alloc.get(), 0, 1000), nullptr);
    alloc.refuseAt = alloc.requests + 1;
    EXPECT_EQ(SfbWarpProfile(alloc.get(), 20, 1000), nullptr);
    EXPECT_EQ(alloc.live, 0);

    const int32_t ease[16] = { 0, 61, 123, 184, 246, 358, 492, 645, 768, 840, 891, 942, 983, 1004, 1014, 1024 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(SfbWarpEaseCurve[i], ease[i]);
}

// Faces of the field and Apply tests, in a 400 x 480 image whose grid
// columns fall on every 19th pixel (axis x = 190 on a node).
const int32_t kW = 400, kH = 480, kCols = 24, kRows = 24;

// Symmetric about x = 190: the face box spans 90 to 290, the eye centres lie at 145 and 235 on one
// height, and the reach is 90 to each side.
WarpFace uprightFace() { return WarpFace{ { 90, 80, 200, 260 }, { 130, 150, 30, 20 }, { 220, 150, 30, 20 }, -90, 90 }; }

TEST(SfbWarpFilter, FieldFollowsTheSlimmingFormulas)
{
    struct Case {
        const char* name;
        WarpFace face;
        int32_t strength;
        bool pulls = true;
        int32_t w = kW, h = kH, cols = kCols, rows = kRows;
    } cases[] = {
        { "upright", uprightFace(), 255 },
        { "upright, strength 0", uprightFace(), 0, false },
        { "turned", { { 90, 80, 200, 260 }, { 130, 140, 30, 20 }, { 220, 158, 30, 20 }, -90, 90 }, 200 },
        { "turned the other way", { { 90, 80, 200, 260 }, { 130, 162, 30, 20 }, { 220, 130, 30, 20 }, -90, 90 }, 255 },
        // Right reach twice the left: br 1024, bl 512.
        { "unbalanced", { { 90, 80, 200, 260 }, { 160, 150, 20, 20 }, { 220, 150, 20, 20 }, -59, 119 }, 255 },
        // Both eyes in one place: no upright distance, no pull.
        { "no eye distance", { { 90, 80, 200, 260 }, { 175, 150, 30, 20 }, { 175, 150, 30, 20 }, -90, 90 }, 255, false },
        // Turned by 5 degrees in an image far wider than 32767 pixels: the
        // rotations' products need more than 32 bits. Sides this long get
        // a flat profile.
        { "wide", { { 5000, 2000, 80000, 36000 }, { 25000, 11900, 4000, 200 }, { 61000, 15050, 4000, 200 }, -40000, 40000 },
            255, false, 90000, 40000, 50, 24 },
    };
    CountingAllocator alloc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterPtr f(SfbWarpFilterCreate(alloc.get(), c.w, c.h, c.cols, c.rows));
        ASSERT_TRUE(f);
        WarpScene scene(c.w, c.h, c.strength);
        scene.add(c.face);
        SfbWarpBuildField(scene.core.get(), f.get(), c.w, c.h);
        int32_t angle = 0, dist = 0;
        SfbBoxAngle(&c.face.eye1, &c.face.eye2, 0, &angle, &dist);
        const int64_t cellX = SfbWarpCellX(f.get()), cellY = SfbWarpCellY(f.get());
        int pulled = 0, inside = 0;
        double maxPull = 0;
        for (int32_t j = 1; j < c.rows - 1; ++j) {
            for (int32_t k = 1; k < c.cols - 1; ++k) {
                const int32_t gx = f->gridX[j * c.cols + k], gy = f->gridY[j * c.cols + k];
                // Node 1 sits on pixel 0, which leaves column 0 and row 0 outside the image. ix
                // and iy are the undisplaced position; n and m are that position rounded to whole
                // pixels.
                const int64_t ix = (k - 1) * cellX, iy = (j - 1) * cellY;
                const double n = std::round(ix / 256.0), m = std::round(iy / 256.0);
                const WarpModel model = warpModel(c.face, c.strength, angle, n, m);
                if (model.margin < 1.5)
                    continue; // too near a boundary for the model to decide
                // Outside the face a node keeps its exact grid position, fraction included. Inside
                // it is a whole pixel, even where the pull is zero.
                if (!model.inside) {
                    EXPECT_EQ(gx, ix) << k << "," << j;
                    EXPECT_EQ(gy, iy) << k << "," << j;
                    continue;
                }
                ++inside;
                EXPECT_EQ(gx % 256, 0) << "whole pixels " << k << "," << j;
                EXPECT_EQ(gy % 256, 0) << "whole pixels " << k << "," << j;
                EXPECT_NEAR(gx / 256.0, model.x, 1.0) << k << "," << j;
                EXPECT_NEAR(gy / 256.0, model.y, 1.0) << k << "," << j;
                const double pull = std::hypot(gx / 256.0 - n, gy / 256.0 - m);
                maxPull = std::max(maxPull, pull);
                // The threshold lies above 1.41, the distance a node could seem to move if both
                // axes were off by the allowed one pixel.
                pulled += pull > 1.5;
            }
        }
        EXPECT_GT(inside, 20);
        if (!c.pulls) {
            EXPECT_LT(maxPull, 1.5);
        } else {
            EXPECT_GT(pulled, 5);
        }

        // The outer ring extrapolates the two nodes inside it.
        for (const int32_t* g : { f->gridX, f->gridY }) {
            // The edge rows are checked without their corners; the columns then cover all rows, so
            // a corner follows from two nodes of its edge row that are themselves extrapolated. On
            // an undisturbed grid the rule gives 2 * 0 - cell = -cell, the identity again.
            for (int32_t k = 1; k < c.cols - 1; ++k) {
                EXPECT_EQ(g[k], 2 * g[c.cols + k] - g[2 * c.cols + k]);
                EXPECT_EQ(g[(c.rows - 1) * c.cols + k], 2 * g[(c.rows - 2) * c.cols + k] - g[(c.rows - 3) * c.cols + k]);
            }
            for (int32_t j = 0; j < c.rows; ++j) {
                EXPECT_EQ(g[j * c.cols], 2 * g[j * c.cols + 1] - g[j * c.cols + 2]);
                EXPECT_EQ(g[j * c.cols + c.cols - 1], 2 * g[j * c.cols + c.cols - 2] - g[j * c.cols + c.cols - 3]);
            }
        }

        // The band margin: the face's peak in pixels times |sin| of its turn.
        const uint32_t D = uint32_t(SfbIsqrt64(int64_t(c.face.eye2.x - c.face.eye1.x) * (c.face.eye2.x - c.face.eye1.x)
            + int64_t(c.face.eye2.y - c.face.eye1.y) * (c.face.eye2.y - c.face.eye1.y)));
        // For the face turned the other way the eye distance is 95, so P = 95 * 255 * 5 = 121125,
        // P >> 12 is 29 and m is 15. A sine of about 33 percent leaves 4; the final mask lowers an
        // odd result to the even number below.
        const uint32_t P = D * uint32_t(c.strength) * 5;
        const uint32_t m = (((P >> 12) & 0x7FFF) + 1) >> 1;
        const uint32_t expected = (m * uint32_t(std::abs(SfbSinPercent[SfbAngleIndex(angle)])) / 100) & ~1u;
        EXPECT_NEAR(scene.core->warpMargin, int32_t(expected), 2);
        EXPECT_EQ(scene.core->warpMargin % 2, 0);
        if (angle == 0) {
            EXPECT_EQ(scene.core->warpMargin, 0);
        }
        EXPECT_EQ(f->fieldValid, 1);
        // The reciprocal of the cell width in fixed point: a cell of 19 px is 4864 wide, which
        // gives 55188.
        EXPECT_EQ(f->stepX, (1 << 28) / int32_t(cellX));
    }
    EXPECT_EQ(alloc.live, 0);
}

TEST(SfbWarpFilter, FacesThatFailTheirChecksLeaveTheIdentity)
{
    struct Case {
        const char* name;
        void (*spoil)(WarpScene&);
    } cases[] = {
        { "no quad", [](WarpScene& s) { s.analyses[0].slimQuad.valid = 0; } },
        { "quad flag not 1", [](WarpScene& s) { s.analyses[0].slimQuad.valid = 2; } },
        { "no analysis record", [](WarpScene& s) { s.analyses[0].faceId = 77; } },
        { "region not valid", [](WarpScene& s) { s.regions[0].valid = 0; } },
        { "first eye empty", [](WarpScene& s) { s.regions[0].coreFace.eyeBox1.width = 0; } },
        { "eye outside the face", [](WarpScene& s) { s.regions[0].coreFace.eyeBox2.x = 330; } },
        { "face outside the image", [](WarpScene& s) { s.regions[0].coreFace.faceBox.x = 300; } },
    };
    CountingAllocator alloc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterPtr f(SfbWarpFilterCreate(alloc.get(), kW, kH, kCols, kRows));
        WarpScene scene(kW, kH, 255);
        scene.add(uprightFace());
        // The spoiled eye at 330 lies beyond the face's right edge at 290 but still inside the
        // image; the spoiled face would end at 500 in an image 400 wide.
        c.spoil(scene);
        SfbWarpBuildField(scene.core.get(), f.get(), kW, kH);
        const int64_t cellX = SfbWarpCellX(f.get()), cellY = SfbWarpCellY(f.get());
        for (int32_t j = 0; j < kRows; ++j) {
            for (int32_t k = 0; k < kCols; ++k) {
                ASSERT_EQ(f->gridX[j * kCols + k], (k - 1) * cellX);
                ASSERT_EQ(f->gridY[j * kCols + k], (j - 1) * cellY);
            }
        }
    }
    // A refused profile stops the faces: the grid keeps the identity.
    FilterPtr f(SfbWarpFilterCreate(alloc.get(), kW, kH, kCols, kRows));
    WarpScene scene(kW, kH, 255);
    scene.add(uprightFace());
    // Lets one more request through and refuses the one after it. Set once the filter exists, so
    // that its own allocations are not counted.
    alloc.refuseAt = alloc.requests + 2;
    SfbWarpBuildField(scene.core.get(), f.get(), kW, kH);
    alloc.refuseAt = 0;
    for (int32_t j = 0; j < kRows; ++j) {
        for (int32_t k = 0; k < kCols; ++k)
            ASSERT_EQ(f->gridX[j * kCols + k], (k - 1) * SfbWarpCellX(f.get()));
    }
    f.reset();
    EXPECT_EQ(alloc.live, 0);
}

} // namespace
