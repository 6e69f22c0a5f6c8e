/*
 * Tests the template decoder, the built-in masks it unpacks and the loaders that add points and
 * triangles to them. Streams are packed by hand, code by code, or made by the encoder, then
 * decoded through a one-entry set; built-in entries are compared with freshly drawn ones and
 * measured as pixels. A Fixture supplies a core that carries only a counting allocator, so tests
 * can also check that buffers are returned undamaged and can make a chosen request fail. Images
 * and templates filled by a call belong to the test, which frees them before it reads the live
 * count.
 */
#include "SfbTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "CountingAllocator.h"
#include "SfbCore.h"
#include "SfbCurves.h"
#include "SfbLzwEncode.h"
#include "SfbTemplateShapes.h"

namespace {

using namespace sfbtemplates;

// The core is zeroed apart from its allocator, which is enough for decoding and loading. It refers
// to the allocator beside it, so both must live together and one Fixture must not be copied into
// another.
struct Fixture {
    CountingAllocator alloc;
    SfbCore core{};
    Fixture() { core.allocator = alloc.get(); }
};

// Builds a 16-byte header, then overwrites the flags at bytes 8 and 12 that say which images
// follow. The pixel count is given apart from size and flags, so a payload can promise more than
// it holds. Pixel i is (i * 37 + 11) & 255: the first is 11, pixel 5 is 196.
std::vector<uint8_t> payloadOf(uint32_t w, uint32_t h, int hasFirst, int hasSecond, size_t pixels)
{
    Drawn d;
    d.width = int(w);
    d.height = int(h);
    std::vector<uint8_t> p = Payload(d);
    p[8] = uint8_t(hasFirst);
    p[12] = uint8_t(hasSecond);
    for (size_t i = 0; i < pixels; ++i)
        p.push_back(uint8_t(i * 37 + 11));
    return p;
}

// A blob of raw codes (each given with its width).
std::vector<uint8_t> rawBlob(const std::vector<std::pair<uint32_t, int>>& codes)
{
    LzwWriter w;
    for (const auto& c : codes)
        w.put(c.first, c.second);
    return TemplateBlob(w.finish());
}

std::vector<std::pair<uint32_t, int>> literals(const std::vector<uint8_t>& bytes)
{
    // A code below 256 stands for its own byte. Nine bits suffice for the short payloads used
    // here: 20 codes add about 20 entries above 257, well below 512.
    std::vector<std::pair<uint32_t, int>> codes;
    for (uint8_t b : bytes)
        codes.push_back({ b, 9 });
    return codes;
}

SfbResult decodeBlob(Fixture& f, const std::vector<uint8_t>& blob, GT_IMAGE* first, GT_IMAGE* second)
{
    const SfbTemplateEntry set[1] = { blob.data() };
    return SfbDecodeTemplate(&f.core, 1, set, 0, first, second);
}

bool sameRecord(const GT_IMAGE& a, const GT_IMAGE& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

std::vector<uint8_t> pixelsOf(const GT_IMAGE& img)
{
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < img.height; ++y)
        out.insert(out.end(), img.planes[0].plane + size_t(y) * img.planes[0].stride,
            img.planes[0].plane + size_t(y) * img.planes[0].stride + img.width);
    return out;
}

TEST(SfbTemplateDecode, StreamsThatFailLeaveOutputsUntouched)
{
    const auto good = payloadOf(2, 2, 0, 1, 4); // 20 bytes
    const auto shortOne = payloadOf(2, 2, 1, 1, 4); // promises 8 pixels, holds 4
    auto withEnd = [](std::vector<std::pair<uint32_t, int>> c) {
        c.push_back({ 257, 9 });
        return c;
    };
    auto withCode = [](std::vector<std::pair<uint32_t, int>> c, uint32_t code) {
        c.push_back({ code, 9 });
        return c;
    };
    // Each broken stream is reported as SFB_ERR_OUT_OF_MEMORY, whatever is wrong with it. Codes
    // 278 and 400 both fit in 9 bits, so they are read whole and refused for their value. In the
    // short payload the header asks for 2 * 2 * 2 = 8 pixels while 4 follow.
    struct Case {
        const char* name;
        std::vector<uint8_t> blob;
        SfbResult expected;
    } cases[] = {
        { "literals and end", rawBlob(withEnd(literals(good))), SFB_OK },
        { "no end code", rawBlob(literals(good)), SFB_ERR_OUT_OF_MEMORY },
        { "clear as last code", rawBlob(withCode(literals(good), 256)), SFB_ERR_OUT_OF_MEMORY },
        { "code at the next entry", rawBlob(withEnd(withCode(literals(good), 258 + 20))), SFB_ERR_OUT_OF_MEMORY },
        { "code above the next entry", rawBlob(withEnd(withCode(literals(good), 400))), SFB_ERR_OUT_OF_MEMORY },
        { "payload shorter than its header", rawBlob(withEnd(literals(shortOne))), SFB_ERR_OUT_OF_MEMORY },
        { "header only half there", rawBlob(withEnd(literals({ 2, 0, 0, 0, 2, 0 }))), SFB_ERR_OUT_OF_MEMORY },
        { "no code bytes", TemplateBlob({}), SFB_ERR_OUT_OF_MEMORY },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        GT_IMAGE first{}, second{};
        first.width = second.height = 9; // empty slots with a mark
        const GT_IMAGE firstBefore = first, secondBefore = second;
        const SfbResult r = decodeBlob(f, c.blob, &first, &second);
        EXPECT_EQ(r, c.expected);
        if (r != SFB_OK) {
            EXPECT_TRUE(sameRecord(first, firstBefore));
            EXPECT_TRUE(sameRecord(second, secondBefore));
        } else {
            EXPECT_EQ(first.width, 0u); // cleared: the payload has no first image
            EXPECT_EQ(pixelsOf(second), std::vector<uint8_t>(good.begin() + 16, good.end()));
            SfbImageFree(f.alloc.get(), &second);
        }
        // Holds for failures too, without any free by the test: the decoder returns its working
        // buffers itself.
        EXPECT_EQ(f.alloc.live.load(), 0);
        EXPECT_EQ(f.alloc.damaged.load(), 0);
    }
    Fixture f;
    GT_IMAGE out{};
    const auto blob = rawBlob(withEnd(literals(good)));
    const SfbTemplateEntry set[1] = { blob.data() };
    EXPECT_EQ(SfbDecodeTemplate(&f.core, 1, set, 1, nullptr, &out), SFB_ERR_INVALID_ARGUMENT);
}

TEST(SfbTemplateDecode, SlotRules)
{
    const auto both = TemplateBlob(LzwEncode(payloadOf(3, 2, 1, 1, 12)));
    const auto secondOnly = TemplateBlob(LzwEncode(payloadOf(3, 2, 0, 1, 6)));
    const auto zeroSize = TemplateBlob(LzwEncode(payloadOf(0, 2, 1, 1, 0)));
    uint8_t held = 77;
    // A filled slot backed by a local byte. The decoder must neither replace the record nor touch
    // the byte, and the test must not free it.
    GT_IMAGE holding{};
    holding.format = GT_GREY8;
    holding.width = holding.height = 1;
    holding.planes[0] = { 1, &held };
    enum Slot { Null, Empty, Holding };
    // The result is SFB_OK as soon as one slot is filled, and SFB_NOTHING_TO_DO when each slot is
    // null, already holds an image, or has no image in the payload. A zero width is an error even
    // with both slots free.
    struct Case {
        const char* name;
        const std::vector<uint8_t>* blob;
        Slot first, second;
        SfbResult expected;
        bool firstFilled, secondFilled;
    } cases[] = {
        { "first holds, second null", &both, Holding, Null, SFB_NOTHING_TO_DO, false, false },
        { "first holds, second empty", &both, Holding, Empty, SFB_OK, false, true },
        { "first null, second empty", &both, Null, Empty, SFB_OK, false, true },
        { "both empty", &both, Empty, Empty, SFB_OK, true, true },
        { "second holds keeps the first's 0", &both, Empty, Holding, SFB_OK, true, false },
        { "second holds keeps 97", &both, Holding, Holding, SFB_NOTHING_TO_DO, false, false },
        { "payload without a first image", &secondOnly, Empty, Null, SFB_NOTHING_TO_DO, false, false },
        { "zero size", &zeroSize, Empty, Empty, SFB_ERR_INVALID_ARGUMENT, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        GT_IMAGE first{}, second{};
        auto prepare = [&](Slot s, GT_IMAGE* img) -> GT_IMAGE* {
            if (s == Null)
                return nullptr;
            if (s == Holding)
                *img = holding;
            return img;
        };
        EXPECT_EQ(decodeBlob(f, *c.blob, prepare(c.first, &first), prepare(c.second, &second)), c.expected);
        if (c.first == Holding) {
            EXPECT_TRUE(sameRecord(first, holding));
        }
        if (c.second == Holding) {
            EXPECT_TRUE(sameRecord(second, holding));
        }
        EXPECT_EQ(held, 77);
        if (c.firstFilled) {
            EXPECT_EQ(first.format, GT_GREY8);
            EXPECT_EQ(first.planes[0].stride, 3);
            // Pixel 5 is the last of the 3 by 2 image, with value 196. The second image follows
            // directly, so its first pixel is payload pixel 6: 6 * 37 + 11 = 233.
            EXPECT_EQ(pixelsOf(first)[5], uint8_t(5 * 37 + 11));
            SfbImageFree(f.alloc.get(), &first);
        }
        if (c.secondFilled) {
            EXPECT_EQ(second.width, 3u);
            EXPECT_EQ(pixelsOf(second)[0], uint8_t(6 * 37 + 11)); // after the first image
            SfbImageFree(f.alloc.get(), &second);
        }
        EXPECT_EQ(f.alloc.live.load(), 0);
    }
}

TEST(SfbTemplateDecode, DamagedStreamsNeverWriteOutsideTheirBuffers)
{
    std::mt19937 rng(5);
    std::vector<std::vector<uint8_t>> blobs;
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> codes(1 + rng() % 3000);
        for (auto& b : codes)
            b = uint8_t(rng());
        blobs.push_back(TemplateBlob(codes));
    }
    const uint8_t* real = SfbEyeTemplateSetA[2];
    // A blob keeps its code byte count at offset 4 and the codes from offset 8. The count is
    // copied out with memcpy because a byte array has no promised alignment for a uint32_t.
    uint32_t n;
    std::memcpy(&n, real + 4, 4);
    const std::vector<uint8_t> codes(real + 8, real + 8 + n);
    for (int i = 0; i < 40; ++i) {
        auto truncated = codes;
        truncated.resize(rng() % n);
        blobs.push_back(TemplateBlob(truncated));
        auto flipped = codes;
        for (int k = 0; k < 1 + i % 4; ++k)
            flipped[rng() % n] ^= uint8_t(1u << (rng() % 8));
        blobs.push_back(TemplateBlob(flipped));
    }
    for (const auto& blob : blobs) {
        Fixture f;
        GT_IMAGE first{}, second{};
        const SfbResult r = decodeBlob(f, blob, &first, &second);
        // Damage may still decode to something valid, so any of these four results is accepted;
        // the allocator counts are the real test. Both images are freed whatever the result, which
        // also covers slots left empty.
        EXPECT_TRUE(r == SFB_OK || r == SFB_NOTHING_TO_DO || r == SFB_ERR_OUT_OF_MEMORY
            || r == SFB_ERR_INVALID_ARGUMENT);
        SfbImageFree(f.alloc.get(), &first);
        SfbImageFree(f.alloc.get(), &second);
        EXPECT_EQ(f.alloc.damaged.load(), 0);
        EXPECT_EQ(f.alloc.live.load(), 0);
    }
}

const SfbTemplateEntry* builtInSet(int set)
{
    // The order must follow the set numbers used by EntryCount and Draw, since the same number
    // picks the template here and the drawing it is compared with.
    static const SfbTemplateEntry* sets[SetCount] = { SfbCatchlightTemplateSet, SfbEyeTemplateSetA,
        SfbEyelinerTemplateSet, SfbEyeTemplateSetB, SfbEyeCircleTemplateSet };
    return sets[set];
}

TEST(SfbTemplateDecode, RoundTripsToTheDrawnBytes)
{
    for (int set = 0; set < SetCount; ++set) {
        for (int entry = 0; entry < EntryCount(set); ++entry) {
            SCOPED_TRACE(testing::Message() << "set " << set << " entry " << entry);
            Fixture f;
            GT_IMAGE first{}, second{};
            ASSERT_EQ(SfbDecodeTemplate(&f.core, uint32_t(EntryCount(set)), builtInSet(set), uint32_t(entry),
                          &first, &second),
                SFB_OK);
            const Drawn d = Draw(set, entry);
            EXPECT_EQ(second.width, uint32_t(d.width));
            EXPECT_EQ(second.height, uint32_t(d.height));
            EXPECT_EQ(pixelsOf(second), d.second);
            EXPECT_EQ(pixelsOf(first), d.first);
            SfbImageFree(f.alloc.get(), &first);
            SfbImageFree(f.alloc.get(), &second);
            EXPECT_EQ(f.alloc.live.load(), 0);
        }
    }
    // Random bytes, and random runs over two values: wide codes and clears.
    std::mt19937 rng(9);
    // Data of two values matches long table strings, so each code covers many bytes and far more
    // input is needed before the table fills.
    std::vector<uint8_t> random(400000), twoValues(3000000);
    for (auto& b : random)
        b = uint8_t(rng());
    for (auto& b : twoValues)
        b = (rng() & 1) ? 255 : 0;
    for (const auto* data : { &random, &twoValues }) {
        LzwStats stats;
        const auto payload = [&] {
            auto p = payloadOf(uint32_t(data->size()), 1, 1, 0, 0);
            p.insert(p.end(), data->begin(), data->end());
            return p;
        }();
        const auto blob = TemplateBlob(LzwEncode(payload, &stats));
        // Shows that the data reached 16-bit codes and at least one clear; otherwise the round
        // trip could pass without testing them.
        EXPECT_EQ(stats.widest, 16);
        EXPECT_GE(stats.clears, 1);
        Fixture f;
        GT_IMAGE first{};
        ASSERT_EQ(decodeBlob(f, blob, &first, nullptr), SFB_OK);
        EXPECT_EQ(pixelsOf(first), *data);
        SfbImageFree(f.alloc.get(), &first);
    }
}

// Decodes one built-in entry and frees both images when it goes out of scope. The constructor does
// not report a failed decode: the images then stay zeroed, which a check of size or format
// reveals.
struct Decoded {
    Fixture f;
    GT_IMAGE first{}, second{};
    Decoded(int set, int entry)
    {
        SfbDecodeTemplate(&f.core, uint32_t(EntryCount(set)), builtInSet(set), uint32_t(entry), &first, &second);
    }
    ~Decoded()
    {
        SfbImageFree(f.alloc.get(), &first);
        SfbImageFree(f.alloc.get(), &second);
    }
    int at(const GT_IMAGE& img, int x, int y) const { return img.planes[0].plane[size_t(y) * img.planes[0].stride + x]; }
};

// Inside the eye opening and at least 3 pixels from its outline.
bool deepInEye(int set, int x, int y)
{
    const Pt p{ double(x), double(y) };
    if (!InsideEye(set, p))
        return false;
    const Pt* e = EyePoints(set);
    // The first point is repeated to close the outline; without it, points near the edge from e[5]
    // to e[0] would seem farther from the outline than they are.
    const std::vector<Pt> outline = { e[0], e[1], e[2], e[3], e[4], e[5], e[0] };
    return PolylineDistance(p, outline) >= 3;
}

TEST(SfbTemplateMasks, EyeMasksLeaveTheEyeOpen)
{
    for (int set : { EyeShadow, Eyeliner, Eyelashes }) {
        for (int entry = 0; entry < EntryCount(set); ++entry) {
            SCOPED_TRACE(testing::Message() << "set " << set << " entry " << entry);
            Decoded d(set, entry);
            ASSERT_EQ(d.second.format, GT_GREY8);
            int open = 0, covered = 0;
            for (int y = 0; y < int(d.second.height); ++y) {
                for (int x = 0; x < int(d.second.width); ++x) {
                    if (deepInEye(set, x, y)) {
                        ++open;
                        // The interior must be exactly 0, not just faint; the 3-pixel margin
                        // leaves room for soft edges along the lids.
                        EXPECT_EQ(d.at(d.second, x, y), 0) << x << "," << y;
                    }
                    covered += d.at(d.second, x, y) > 8;
                }
            }
            EXPECT_GT(open, 100);
            EXPECT_GT(covered, 100);
        }
    }
}

TEST(SfbTemplateMasks, EyeShadowLayersKeepTheirExtentAndPeak)
{
    // Inclusive bounds of each layer's visible pixels, then its peak. Values up to 8 are ignored
    // outside the bounds. The peak may differ by a tenth in whole numbers: 217 allows 21 either
    // way, so 196 to 238.
    struct Row {
        int x0, x1, y0, y1, peak;
    } const rows[12] = { { 18, 66, 22, 73, 217 }, { 55, 135, 21, 65, 183 }, { 34, 130, 41, 81, 255 },
        { 86, 140, 21, 82, 128 }, { 24, 93, 21, 72, 142 }, { 23, 97, 40, 89, 183 }, { 79, 137, 24, 78, 154 },
        { 24, 83, 24, 69, 211 }, { 23, 131, 38, 89, 255 }, { 99, 135, 28, 64, 120 }, { 32, 108, 20, 64, 220 },
        { 28, 132, 34, 82, 209 } };
    for (int entry = 0; entry < 12; ++entry) {
        SCOPED_TRACE(testing::Message() << "entry " << entry);
        const Row& r = rows[entry];
        Decoded d(EyeShadow, entry);
        ASSERT_EQ(d.second.width, 150u);
        ASSERT_EQ(d.second.height, 102u);
        int peak = 0, outside = 0;
        for (int y = 0; y < 102; ++y) {
            for (int x = 0; x < 150; ++x) {
                const int v = d.at(d.second, x, y);
                peak = std::max(peak, v);
                outside += v > 8 && (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1);
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_NEAR(peak, r.peak, r.peak / 10);
    }
}

TEST(SfbTemplateMasks, LashesAndLinerFollowTheLids)
{
    const std::vector<Pt> upper = UpperLid(Eyelashes), lower = LowerLid(Eyelashes);
    for (int entry = 0; entry < 12; ++entry) {
        SCOPED_TRACE(testing::Message() << "lashes " << entry);
        Decoded d(Eyelashes, entry);
        int wrongSide = 0, weight = 0;
        for (int y = 0; y < 310; ++y) {
            for (int x = 0; x < 415; ++x) {
                if (d.at(d.second, x, y) <= 8)
                    continue;
                ++weight;
                // y grows downwards. Entries 0 to 5 must stay above the upper lid and 6 to 11
                // below the lower lid, with one pixel of tolerance.
                if (entry < 6)
                    wrongSide += y > PolylineY(upper, x) + 1;
                else
                    wrongSide += y < PolylineY(lower, x) - 1;
            }
        }
        EXPECT_GT(weight, 500);
        EXPECT_EQ(wrongSide, 0);
    }
    for (int entry = 0; entry < 6; ++entry) {
        SCOPED_TRACE(testing::Message() << "liner " << entry);
        Decoded d(Eyeliner, entry);
        int far = 0, wing = 0, line = 0;
        for (int y = 0; y < 310; ++y) {
            for (int x = 0; x < 415; ++x) {
                if (d.at(d.second, x, y) <= 8)
                    continue;
                // Pixels left of the lid's first point belong to the wing, and only those more
                // than 8 pixels out are counted. The rest must lie within 14 pixels of the upper
                // lid. That lid comes from the lash set, so both sets must share one coordinate
                // frame.
                if (x < upper.front().x) {
                    wing += x < upper.front().x - 8;
                } else if (PolylineDistance({ double(x), double(y) }, upper) > 14)
                    ++far;
                else
                    ++line;
            }
        }
        EXPECT_EQ(far, 0);
        EXPECT_GT(wing, 50);
        EXPECT_GT(line, 1000);
    }
}

TEST(SfbTemplateMasks, CatchlightsAndUnderEye)
{
    const int sizes[5][2] = { { 81, 50 }, { 180, 130 }, { 206, 100 }, { 66, 97 }, { 137, 129 } };
    for (int entry = 0; entry < 5; ++entry) {
        SCOPED_TRACE(testing::Message() << "light " << entry);
        Decoded d(Catchlights, entry);
        ASSERT_EQ(d.first.width, uint32_t(sizes[entry][0]));
        ASSERT_EQ(d.second.height, uint32_t(sizes[entry][1]));
        const int w = int(d.first.width), h = int(d.first.height);
        // The patch spans the iris with its longer side: the iris is the
        // circle of radius max(w, h) / 2 about the centre.
        const double radius = std::max(w, h) / 2.0, cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
        // For the 180 by 130 patch the radius is 90 and the centre (89.5, 64.5), so a highlight
        // pixel may lie at most 54 from the centre and the highlight must cover between about 509
        // and 3817 pixels.
        int dim = 0, border = 0, opaque = 0, far = 0;
        double weight = 0, rowSum = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int light = d.at(d.first, x, y), opacity = d.at(d.second, x, y);
                dim += opacity > 128 && light < 250;
                opaque += opacity > 0;
                far += opacity > 0 && std::hypot(x - cx, y - cy) > 0.6 * radius;
                weight += opacity;
                rowSum += opacity * (y - cy);
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    border += light + opacity;
            }
        }
        const double irisArea = M_PI * radius * radius;
        EXPECT_EQ(dim, 0);
        EXPECT_EQ(border, 0);
        EXPECT_EQ(far, 0) << "a highlight well inside the iris";
        EXPECT_GT(opaque, irisArea / 50) << "something to see";
        EXPECT_LT(opaque, irisArea * 3 / 20) << "a small share of the iris";
        // Entry 1 is checked here for a clear centre; the others must have their opacity-weighted
        // mean row above the centre by a tenth of the radius. Rows count downwards, hence the
        // negative sign: 4.05 pixels up for the 81 by 50 patch.
        if (entry == 1) {
            EXPECT_EQ(d.at(d.second, w / 2, h / 2), 0);
        } else {
            EXPECT_LT(rowSum / weight, -0.1 * radius) << "in the upper part of the iris";
        }
    }
    Decoded d(UnderEye, 0);
    ASSERT_EQ(d.second.width, 150u);
    ASSERT_EQ(d.second.height, 100u);
    EXPECT_EQ(d.first.width, 0u);
    EXPECT_GE(d.at(d.second, 75, 12), 240);
    int border = 0;
    for (int x = 0; x < 150; ++x)
        border = std::max({ border, d.at(d.second, x, 0), d.at(d.second, x, 99) });
    for (int y = 0; y < 100; ++y)
        border = std::max({ border, d.at(d.second, 0, y), d.at(d.second, 149, y) });
    EXPECT_LE(border, 8);
}

using Loader = SfbResult (*)(SfbCore*, SfbTemplate*, uint32_t);

// What one loader should produce. The index fields refer to t.points, and each lid gets its
// samples in a row: for B the upper lid takes 100 to 105 and the lower 106 to 111.
struct LoaderCase {
    const char* name;
    Loader load;
    bool mirrored;
    uint8_t numbers, triangles;
    int eyeFirst; // first eye contour point
    int upperFirst, lowerFirst, samples;
};

// Plain and mirrored loaders must alternate, as the mirroring test takes entries 2 * pair and 2 *
// pair + 1 together.
const LoaderCase kLoaders[] = {
    { "A", SfbLoadTemplateA, false, 19, 25, 12, 100, 103, 3 },
    { "A mirrored", SfbLoadTemplateAMirrored, true, 19, 25, 18, 150, 153, 3 },
    { "B", SfbLoadTemplateB, false, 31, 42, 12, 100, 106, 6 },
    { "B mirrored", SfbLoadTemplateBMirrored, true, 31, 42, 18, 150, 156, 6 },
};

TEST(SfbTemplateLoaders, PointsAndMeshesTileTheTemplate)
{
    for (const LoaderCase& c : kLoaders) {
        SCOPED_TRACE(c.name);
        Fixture f;
        SfbTemplate t;
        std::memset(&t, 0x5C, sizeof(t)); // loading clears whatever was there
        ASSERT_EQ(c.load(&f.core, &t, 1), SFB_OK);
        ASSERT_TRUE(t.points && t.pointNumbers && t.triangles);
        EXPECT_EQ(t.image.width, 0u);
        EXPECT_EQ(t.pointNumberCount, c.numbers);
        EXPECT_EQ(t.triangleCount, c.triangles);
        // Mesh coordinates run from 0 to the last pixel index, so the rectangle to cover is one
        // less than the mask each way.
        const int W = int(t.mask.width) - 1, H = int(t.mask.height) - 1;
        // Lid samples as the curve helper gives them, with the eye's own points.
        const int e = c.eyeFirst;
        // Offsets from the eye's first point, corner to corner. For A the upper lid is traced
        // through points 15, 16, 17, 12 and the lower through 15, 14, 13, 12.
        const int upperOrder[4] = { 3, 4, 5, 0 }, lowerOrder[4] = { 3, 2, 1, 0 };
        const int* orders[2] = { upperOrder, lowerOrder };
        const int firsts[2] = { c.upperFirst, c.lowerFirst };
        for (int lid = 0; lid < 2; ++lid) {
            SfbPoint control[4];
            for (int k = 0; k < 4; ++k) {
                // Mirrored numbering runs 18 outer, 19-20 upper, 21 inner, 22-23 lower.
                const int offsetsMirrored[2][4] = { { 0, 1, 2, 3 }, { 0, 5, 4, 3 } };
                control[k] = t.points[e + (c.mirrored ? offsetsMirrored[lid][k] : orders[lid][k])];
            }
            std::vector<SfbPoint> expected(size_t(c.samples));
            SfbSampleCurve(&f.core, control, expected.data(), c.samples);
            for (int s = 0; s < c.samples; ++s) {
                EXPECT_EQ(t.points[firsts[lid] + s].x, expected[s].x);
                EXPECT_EQ(t.points[firsts[lid] + s].y, expected[s].y);
            }
        }
        int64_t area = 0;
        for (int i = 0; i < t.triangleCount; ++i) {
            SfbPoint v[3];
            for (int k = 0; k < 3; ++k) {
                // A triangle corner is a position in pointNumbers, and the entry there is an index
                // into points. The position is asserted before it is used to index.
                const int32_t pos = t.triangles[3 * i + k];
                ASSERT_GE(pos, 0);
                ASSERT_LT(pos, t.pointNumberCount);
                v[k] = t.points[t.pointNumbers[pos]];
                EXPECT_GE(v[k].x, 0);
                EXPECT_LE(v[k].x, W);
                EXPECT_GE(v[k].y, 0);
                EXPECT_LE(v[k].y, H);
            }
            // Twice the signed area, so no halves arise; the corners (0,0), (4,0), (0,3) give 12.
            // The sign depends on the winding, so the absolute value is summed.
            const int64_t twice = int64_t(v[1].x - v[0].x) * (v[2].y - v[0].y)
                - int64_t(v[2].x - v[0].x) * (v[1].y - v[0].y);
            EXPECT_NE(twice, 0) << "triangle " << i;
            area += twice < 0 ? -twice : twice;
        }
        // With all corners inside the rectangle, a total of exactly 2 * W * H means that a gap
        // could only hide behind an overlap of equal size.
        EXPECT_EQ(area, 2 * int64_t(W) * H);
        SfbTemplateRelease(&f.core, &t);
        EXPECT_EQ(t.points, nullptr);
        EXPECT_EQ(t.mask.planes[0].plane, nullptr);
        EXPECT_EQ(f.alloc.live.load(), 0);
        EXPECT_EQ(f.alloc.damaged.load(), 0);
    }
}

TEST(SfbTemplateLoaders, MirroringIndicesAndRefusals)
{
    for (int pair = 0; pair < 2; ++pair) {
        const LoaderCase& plain = kLoaders[2 * pair];
        const LoaderCase& mirrored = kLoaders[2 * pair + 1];
        SCOPED_TRACE(mirrored.name);
        Fixture f;
        SfbTemplate a{}, b{};
        ASSERT_EQ(plain.load(&f.core, &a, 4), SFB_OK);
        ASSERT_EQ(mirrored.load(&f.core, &b, 4), SFB_OK);
        const auto pa = pixelsOf(a.mask), pb = pixelsOf(b.mask);
        const size_t w = a.mask.width;
        bool reversed = pa.size() == pb.size();
        // Each row is read backwards. With w 415, i 416 is row 1, column 1 and maps to 415 + 413 =
        // 828.
        for (size_t i = 0; reversed && i < pa.size(); ++i)
            reversed = pb[i] == pa[(i / w) * w + (w - 1 - i % w)];
        EXPECT_TRUE(reversed);
        SfbTemplateRelease(&f.core, &a);
        SfbTemplateRelease(&f.core, &b);
        EXPECT_EQ(f.alloc.live.load(), 0);
    }
    {
        // The B loaders accept an index past the last entry: 12 gives the mask of 11, and 200
        // still loads. The A loader refuses 12 and leaves the template without a mask.
        Fixture f;
        SfbTemplate eleven{}, twelve{}, far{};
        ASSERT_EQ(SfbLoadTemplateB(&f.core, &eleven, 11), SFB_OK);
        ASSERT_EQ(SfbLoadTemplateB(&f.core, &twelve, 12), SFB_OK);
        ASSERT_EQ(SfbLoadTemplateBMirrored(&f.core, &far, 200), SFB_OK);
        EXPECT_EQ(pixelsOf(eleven.mask), pixelsOf(twelve.mask));
        EXPECT_EQ(far.mask.width, 415u);
        SfbTemplate none{};
        EXPECT_EQ(SfbLoadTemplateA(&f.core, &none, 12), SFB_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(none.mask.planes[0].plane, nullptr);
        for (SfbTemplate* t : { &eleven, &twelve, &far })
            SfbTemplateRelease(&f.core, t);
        EXPECT_EQ(f.alloc.live.load(), 0);
    }
    // Refusals: the decode's own requests come first, then points, the lid
    // curves, the point list and the triangles, in that order.
    for (const LoaderCase& c : kLoaders) {
        SCOPED_TRACE(c.name);
        int decodeRequests, allRequests;
        {
            // A trial run counts requests: first those of the decode alone, then those of a full
            // load. The counter runs on across both, so the first count is subtracted and
            // allRequests is the load's own total, its decode included.
            Fixture f;
            GT_IMAGE mask{};
            const bool b = c.numbers == 31;
            SfbDecodeTemplate(&f.core, 12, b ? SfbEyeTemplateSetB : SfbEyeTemplateSetA, 0, nullptr, &mask);
            decodeRequests = f.alloc.requests.load();
            SfbImageFree(f.alloc.get(), &mask);
            SfbTemplate t{};
            c.load(&f.core, &t, 0);
            allRequests = f.alloc.requests.load() - decodeRequests;
            SfbTemplateRelease(&f.core, &t);
        }
        // Each row names the request to refuse and what must survive it. The first request after
        // the decode is for the points, without which neither list is made; the last but one is
        // the point list and the last the triangles, and losing either leaves the other in place.
        struct Refusal {
            int at;
            bool points, numbers, triangles;
        } const refusals[] = {
            { decodeRequests + 1, false, false, false },
            { allRequests - 1, true, false, true },
            { allRequests, true, true, false },
        };
        for (const Refusal& r : refusals) {
            Fixture f;
            f.alloc.refuseAt = r.at;
            SfbTemplate t{};
            // A refused mesh request is not an error: the load still returns SFB_OK with the mask,
            // so callers must check each pointer. The count of a missing list is 0.
            EXPECT_EQ(c.load(&f.core, &t, 0), SFB_OK);
            EXPECT_NE(t.mask.planes[0].plane, nullptr);
            EXPECT_EQ(t.points != nullptr, r.points);
            EXPECT_EQ(t.pointNumbers != nullptr, r.numbers);
            EXPECT_EQ(t.pointNumberCount, r.numbers ? c.numbers : 0);
            EXPECT_EQ(t.triangles != nullptr, r.triangles);
            EXPECT_EQ(t.triangleCount, r.triangles ? c.triangles : 0);
            SfbTemplateRelease(&f.core, &t);
            EXPECT_EQ(f.alloc.live.load(), 0);
        }
    }
    // A null core and a null template must be accepted.
    SfbTemplateRelease(nullptr, nullptr);
}

} // namespace
