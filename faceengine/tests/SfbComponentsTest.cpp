/*
 * Runs labelling, bright-spot search, window sums, transposed sampling and value dilation on small
 * hand-made inputs and compares them with results worked out by hand. Labelling has a fixed order:
 * SfbLabelComponents fills an SfbLabelling, SfbFinishComponents adds the member lists and masks
 * that the tests read, and SfbFreeComponents gives the memory back so the same state can be used
 * again. Where an allocator is involved, it counts requests and live blocks and can refuse a
 * chosen request, so failure paths are held to the same no-leak rule as successes. Guard checks on
 * images and blocks catch writes outside them.
 */
#include "SfbComponents.h"
#include "SfbEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"

namespace {

// Everything in the core except the allocator stays zero, so the functions under test have to
// manage with that alone. Each CoreOn has its own request counter, which lets a test number the
// requests from 1 again by making a new one.
struct CoreOn {
    CountingAllocator alloc;
    SfbCore core{};
    CoreOn() { core.allocator = alloc.get(); }
};

// A grey image from rows of text: '#' is 1, '.' is 0, digits their value.
void draw(GuardedImage& img, const std::vector<std::string>& rows)
{
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            // Only plane 0 is written, and the rows must fit inside the image. A digit becomes its
            // own value, so '5' is stored as 5 and belongs to no component when value 1 is
            // labelled.
            const char ch = rows[y][x];
            img.at(0, x, y) = uint8_t(ch == '#' ? 1 : ch == '.' ? 0 : ch - '0');
        }
}

} // namespace

TEST(SfbComponents, LabelMergeAndFinish)
{
    // A U whose arms start as two components and meet at the bottom, a lone
    // diagonal pair (8-connected) and a pixel of another value.
    const std::vector<std::string> rows = {
        "#...#..#",
        "#...#...",
        "#...#.#.",
        "#####..#",
        "........",
        "..5....."
    };
    CoreOn k;
    GuardedImage img(GT_GREY8, 8, 6);
    draw(img, rows);
    SfbLabelling state{};
    ASSERT_EQ(SfbLabelComponents(&k.core, &img.image, &state, nullptr, 1), SFB_OK);
    // The three are the U, the single pixel at (7, 0) and the pair (6, 2) and (7, 3). The two arms
    // of the U must already be counted as one here, before finishing. The 5 is not counted.
    EXPECT_EQ(state.count, 3);
    ASSERT_EQ(SfbFinishComponents(&state, -1), SFB_OK);
    std::vector<const SfbComponent*> comps;
    for (const SfbComponent* c = state.head; c; c = c->next)
        comps.push_back(c);
    ASSERT_EQ(comps.size(), 3u);
    const SfbComponent* u = comps[0];
    // Two arms of three pixels plus the bottom row of five give 3 + 3 + 5 = 11.
    EXPECT_EQ(u->pixelCount, 11);
    EXPECT_EQ(u->minX, 0);
    EXPECT_EQ(u->maxX, 4);
    EXPECT_EQ(u->maxY, 3);
    // Every member once, each a 1 pixel of the image.
    std::set<std::pair<int, int>> members;
    for (int i = 0; i < u->pixelCount; ++i) {
        members.insert({ u->members[i].x, u->members[i].y });
        EXPECT_EQ(img.at(0, size_t(u->members[i].x), size_t(u->members[i].y)), 1);
    }
    // A set drops duplicates, so 11 distinct positions out of pixelCount entries prove that no
    // pixel is listed twice after the merge of the arms.
    EXPECT_EQ(members.size(), 11u);
    // The mask: 3 members, 2 background touching them, 0 elsewhere.
    const int bw = u->maxX - u->minX + 1;
    // The mask covers just the component's bounds, here 5 wide, and is indexed by row * bw +
    // column. In the top row, column 0 is a member, column 1 touches the left arm, and column 2 is
    // two steps from both arms and so stays 0.
    EXPECT_EQ(u->mask[0], 3);
    EXPECT_EQ(u->mask[1], 2);
    EXPECT_EQ(u->mask[2], 0);
    EXPECT_EQ(u->mask[1 * bw + 1], 2);
    EXPECT_EQ(u->mask[1 * bw + 2], 0);
    const SfbComponent* diagonal = comps[2];
    EXPECT_EQ(diagonal->pixelCount, 2);
    EXPECT_EQ(comps[1]->pixelCount, 1);
    SfbFreeComponents(&state);

    // A component of the same value inside another's bounds shows as 1.
    GuardedImage ring(GT_GREY8, 7, 7);
    draw(ring, { "#######", "#.....#", "#.....#", "#..#..#", "#.....#", "#.....#", "#######" });
    ASSERT_EQ(SfbLabelComponents(&k.core, &ring.image, &state, nullptr, 1), SFB_OK);
    ASSERT_EQ(SfbFinishComponents(&state, -1), SFB_OK);
    ASSERT_EQ(state.count, 2);
    // The ring's bounds are the whole 7 x 7 image, so index 3 * 7 + 3 is the single pixel in the
    // centre. Pixel (2, 2) touches that centre pixel diagonally but not the ring, and its 0 shows
    // that only contact with the mask's own component gives 2.
    EXPECT_EQ(state.head->mask[3 * 7 + 3], 1);
    EXPECT_EQ(state.head->mask[2 * 7 + 2], 0);
    SfbFreeComponents(&state);

    // A box: bounds and members in image coordinates.
    const SfbBox box = { 3, 0, 5, 4 };
    ASSERT_EQ(SfbLabelComponents(&k.core, &img.image, &state, &box, 1), SFB_OK);
    ASSERT_EQ(SfbFinishComponents(&state, -1), SFB_OK);
    // Columns 3 to 7 cut the U apart. What remains of it is the right arm in column 4 and the
    // bottom pixel (3, 3), hence minX 3. The value is not relative to the box, which would give 0.
    EXPECT_EQ(state.head->minX, 3);
    for (int i = 0; i < state.head->pixelCount; ++i)
        EXPECT_GE(state.head->members[i].x, 3);
    SfbFreeComponents(&state);

    // The first box has width 0. The second ends at column 5 + 4 = 9 in an image 8 wide, so a box
    // that sticks out is refused, not clipped.
    const SfbBox empty = { 0, 0, 0, 3 }, outside = { 5, 0, 4, 3 };
    EXPECT_EQ(SfbLabelComponents(&k.core, &img.image, &state, &empty, 1), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbLabelComponents(&k.core, &img.image, &state, &outside, 1), SFB_ERR_INVALID_ARGUMENT);
    // No pixel has the value 9, which is a result of its own and not an error. The live count
    // below shows that none of these three calls leaves a block behind, although nothing is freed
    // after them.
    EXPECT_EQ(SfbLabelComponents(&k.core, &img.image, &state, nullptr, 9), SFB_NOTHING_TO_DO);
    EXPECT_EQ(k.alloc.live, 0);
    EXPECT_EQ(k.alloc.damaged, 0);
    EXPECT_TRUE(img.intact());
}

TEST(SfbComponents, RefusedRequests)
{
    GuardedImage img(GT_GREY8, 8, 4);
    draw(img, { "##..#..#", "##..#...", "........", "##.###.#" });
    CoreOn probe;
    SfbLabelling state{};
    ASSERT_EQ(SfbLabelComponents(&probe.core, &img.image, &state, nullptr, 1), SFB_OK);
    // A first run without refusals measures how many requests labelling makes and how many there
    // are in total. The loop below relies on later runs making the same requests in the same
    // order.
    const int labelRequests = probe.alloc.requests;
    ASSERT_EQ(SfbFinishComponents(&state, -1), SFB_OK);
    const int total = probe.alloc.requests;
    const int count = state.count;
    SfbFreeComponents(&state);
    for (int refuse = 1; refuse <= total; ++refuse) {
        CoreOn k;
        k.alloc.refuseAt = refuse;
        SfbResult r = SfbLabelComponents(&k.core, &img.image, &state, nullptr, 1);
        if (refuse <= labelRequests) {
            EXPECT_EQ(r, SFB_ERR_OUT_OF_MEMORY) << refuse;
            // A failed labelling cleans up after itself. The head is null and there is nothing for
            // the caller to free.
            EXPECT_EQ(state.head, nullptr);
        } else {
            ASSERT_EQ(r, SFB_OK);
            EXPECT_EQ(SfbFinishComponents(&state, -1), SFB_ERR_OUT_OF_MEMORY) << refuse;
            EXPECT_EQ(state.count, count - 1) << "the component without buffers is unlinked";
            // After a failed finish the list is still usable: the components left in it have their
            // members, and the caller must still free the state.
            for (const SfbComponent* c = state.head; c; c = c->next)
                EXPECT_NE(c->members, nullptr);
            SfbFreeComponents(&state);
        }
        EXPECT_EQ(k.alloc.live, 0) << refuse;
        EXPECT_EQ(k.alloc.damaged, 0);
    }
}

TEST(SfbComponents, BrightSpot)
{
    CoreOn k;
    GuardedImage img(GT_GREY8, 20, 20);
    for (int y = 0; y < 20; ++y)
        std::memset(img.row(0, size_t(y)), 120, 20);
    const SfbBox box = { 6, 3, 10, 10 };
    SfbPoint spot = { -1, -1 };
    // The pixel is at (10, 9) in image coordinates, which is (4, 6) inside the box that starts at
    // (6, 3).
    img.at(0, 6 + 4, 3 + 6) = 240;
    EXPECT_EQ(SfbFindBrightSpot(&k.core, &img.image, &box, &spot), SFB_ERR_FAILED) << "240 is not bright enough";
    img.at(0, 6 + 4, 3 + 6) = 250;
    ASSERT_EQ(SfbFindBrightSpot(&k.core, &img.image, &box, &spot), SFB_OK);
    // The reported spot lies one to the right of and one below the bright pixel: (11, 10) for the
    // pixel at (10, 9).
    EXPECT_EQ(spot.x, 6 + 5);
    EXPECT_EQ(spot.y, 3 + 7);
    // A blob covering a tenth of the box or more is no spot.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            img.at(0, size_t(6 + x), size_t(3 + y)) = 250;
    // The box has 100 pixels and the blob 3 x 4 = 12, above the limit of 10. The single pixel at
    // (10, 9) is still 250, yet it does not rescue the search.
    EXPECT_EQ(SfbFindBrightSpot(&k.core, &img.image, &box, &spot), SFB_ERR_FAILED);
    const SfbBox empty = { 0, 0, 0, 5 };
    EXPECT_EQ(SfbFindBrightSpot(&k.core, &img.image, &empty, &spot), SFB_ERR_INVALID_ARGUMENT);
    for (int refuse = 1; refuse <= 3; ++refuse) {
        img.at(0, 6, 3) = 120;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                img.at(0, size_t(6 + x), size_t(3 + y)) = 120;
        // The request counter runs on through the test, so the refusal is set relative to it. The
        // blob has been painted over again, which leaves an image that would succeed, so the
        // failure can only come from the refused request.
        k.alloc.refuseAt = k.alloc.requests + refuse;
        EXPECT_EQ(SfbFindBrightSpot(&k.core, &img.image, &box, &spot), SFB_ERR_OUT_OF_MEMORY) << refuse;
        EXPECT_EQ(k.alloc.live, 0);
    }
    EXPECT_EQ(k.alloc.damaged, 0);
    EXPECT_TRUE(img.intact());
}

TEST(SfbComponents, WindowSums)
{
    const uint8_t line[] = { 10, 20, 30, 40, 50, 60 };
    int32_t out[8] = {};
    // Five values are centred on each position, and positions outside the line take the nearest
    // end value. Position 0 gives 10 + 10 + 10 + 20 + 30 = 80 and position 5 gives 40 + 50 + 60 +
    // 60 + 60 = 270.
    ASSERT_EQ(SfbWindowSums(line, line + 6, out, 0, 5, 5), SFB_OK);
    const int32_t five[] = { 10 + 10 + 10 + 20 + 30, 10 + 10 + 20 + 30 + 40, 150, 200, 40 + 50 + 60 + 60 + 30,
        50 + 60 + 60 + 60 + 40 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], five[i]) << i;
    // An even window reaches one further to the left: position i sums i - 2 to i + 1, so position
    // 1 gives 10 + 10 + 20 + 30 = 70. Results start at out[0], not at out[first].
    ASSERT_EQ(SfbWindowSums(line, line + 6, out, 1, 4, 4), SFB_OK);
    const int32_t four[] = { 10 + 10 + 20 + 30, 100, 140, 180 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], four[i]) << i;
    struct Bad {
        const uint8_t* start;
        int32_t* out;
        int32_t first, last, n;
    } bad[] = { { nullptr, out, 0, 3, 5 }, { line, nullptr, 0, 3, 5 }, { line, out, 3, 2, 5 }, { line, out, -1, 3, 5 },
        { line, out, 0, 0, 5 }, { line, out, 0, 6, 5 }, { line, out, 0, 3, 0 } };
    // Besides null pointers and a window of 0, the range is tested: reversed, starting below 0,
    // ending past index 5, and also 0 to 0, so a range needs last above first.
    for (const Bad& b : bad)
        EXPECT_EQ(SfbWindowSums(b.start, line + 6, b.out, b.first, b.last, b.n), SFB_NOTHING_TO_DO)
            << b.first << " " << b.last;
}

TEST(SfbComponents, TransposedPatch)
{
    uint8_t source[8 * 6];
    for (int i = 0; i < 48; ++i)
        source[i] = uint8_t(i);
    // Row r reads source column 1 + r; its pixels walk down that column.
    const SfbTransposedPatchParams p = { 5, 4, 8, 5, 1 << 16, 0, 1 << 16, 1 << 16 };
    uint8_t out[20];
    // Start and steps are 16.16 fixed point, so 1 << 16 is 1.0. Each source byte equals its index,
    // which makes a wrong value name the place it was read from: row 2, pixel 3 must be 3 * 8 + 1
    // + 2 = 27.
    SfbSampleTransposedPatch(&p, source, out);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(out[r * 5 + k], source[k * 8 + 1 + r]);
    // Going left and up, with half steps rounded away from zero.
    const SfbTransposedPatchParams back = { 3, 2, 8, 3, 7 << 16, 5 << 16, -(1 << 16), -(3 << 15) };
    // The start (7, 5) is the last pixel of the source. The column drops by 1 per output row and
    // the source row by 1.5 per pixel, so row 1, pixel 1 reads 4 * 8 + 6 = 38.
    SfbSampleTransposedPatch(&back, source, out);
    const int rowsOf[3] = { 5, 4, 2 }; // 5, 3.5 -> 4 (half away from zero), 2
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(out[r * 3 + k], source[rowsOf[k] * 8 + 7 - r]) << r << "," << k;
}

TEST(SfbComponents, DilateAndErodeValue)
{
    CountingAllocator alloc;
    const int w = 9, h = 7;
    std::vector<uint8_t> src(size_t(w * h), 0), out(size_t(w * h), 7);
    src[size_t(3 * w + 4)] = 254;
    src[size_t(0 * w + 8)] = 254;
    // The output was filled with 7, a value the call must not leave anywhere, so a pixel that is
    // skipped shows up.
    ASSERT_EQ(SfbDilateValue(alloc.get(), src.data(), w, h, out.data(), 1, 254, 0), SFB_OK);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Radius 1 gives a 3 x 3 square. The second one is centred on the corner (8, 0) and
            // must be cut at the border without wrapping into the next row.
            const bool near = (std::abs(x - 4) <= 1 && std::abs(y - 3) <= 1) || (x >= 7 && y <= 1);
            EXPECT_EQ(out[size_t(y * w + x)], near ? 254 : 0) << x << "," << y;
        }
    // Eroding 254 with (0 over 254): a 0 pixel spreads, every other pixel becomes 254.
    std::vector<uint8_t> skin(size_t(w * h), 254);
    skin[size_t(3 * w + 4)] = 0;
    skin[size_t(5 * w + 1)] = 9; // not 0: it becomes 254 too
    // Source and output are the same buffer. The result must come from the old values, since zeros
    // already written would otherwise spread further than radius 2. The 9 at (1, 5) is three
    // columns from the 0 and lies outside the square.
    ASSERT_EQ(SfbDilateValue(alloc.get(), skin.data(), w, h, skin.data(), 2, 0, 254), SFB_OK);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool near = std::abs(x - 4) <= 2 && std::abs(y - 3) <= 2;
            EXPECT_EQ(skin[size_t(y * w + x)], near ? 0 : 254) << x << "," << y;
        }
    EXPECT_EQ(SfbDilateValue(alloc.get(), nullptr, w, h, out.data(), 1, 254, 0), SFB_ERR_INVALID_ARGUMENT);
    alloc.refuseAt = alloc.requests + 1;
    // The earlier result is kept for comparison, because a refused request must leave the output
    // as it was.
    std::vector<uint8_t> before = out;
    EXPECT_EQ(SfbDilateValue(alloc.get(), src.data(), w, h, out.data(), 1, 254, 0), SFB_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(out, before);
    EXPECT_EQ(alloc.live, 0);
    EXPECT_EQ(alloc.damaged, 0);
}
