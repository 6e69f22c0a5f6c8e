// Eyeliner and eyelashes over hand-placed eyes: the styles' entries, the
// levels each eye is drawn at, the image edges, the mirrored templates and
// the failures of one eye or template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "EyeFaceScene.h"
#include "SfbEyeLines.h"
#include "SfbLutKernels.h"
#include "SfbMaskKernels.h"
#include "SfbTemplates.h"

namespace {

using Face = EyeFaceScene::Face;

// Forwards to another allocator, logging each request's size; refuses the
// request numbered refuse (from 0).
struct RecordingAllocator {
    // Must stay the first member: self() turns the SfbAllocator pointer that the engine passes
    // back into the recorder by its address alone.
    SfbAllocator base{ &kOps };
    SfbAllocator* inner = nullptr;
    std::vector<uint32_t> sizes;
    // Request numbers start at 0, so the default of -1 matches none and the recorder then only
    // logs.
    int refuse = -1;

    static RecordingAllocator* self(SfbAllocator* a) { return reinterpret_cast<RecordingAllocator*>(a); }
    // Does nothing because the recorder lives on a test's stack and is not the engine's to
    // destroy.
    static void release(SfbAllocator*) {}
    static void* alloc(SfbAllocator* a, uint32_t size)
    {
        RecordingAllocator* r = self(a);
        const int n = int(r->sizes.size());
        // The size is logged before the decision to refuse, so a request's number is its index in
        // sizes, whether it was served or not. That lets a dry run's indexes be used as refuse in
        // a later run.
        r->sizes.push_back(size);
        return n == r->refuse ? nullptr : SfbAlloc(r->inner, size);
    }
    // Blocks come straight from inner without a header of the recorder's, so they go back there
    // unchanged.
    static void free(SfbAllocator* a, void* block) { SfbFree(self(a)->inner, block); }
    static constexpr SfbAllocatorOps kOps = { release, alloc, free };
};

enum Step { Eyeliner, Eyelashes };

// One face of two level eyes (first eye 42..140, second 220..318 in x).
struct Scene : EyeFaceScene {
    explicit Scene(uint32_t format = GT_YUV420_P3, uint32_t width = 400, uint32_t height = 200, int32_t x = 60,
        int32_t y = 110)
        : EyeFaceScene(format, width, height, 200)
    {
        addFace(x, y);
        makeRegions();
    }
    // Sets the strength and style of one step and calls its pass directly on the scene's core. The
    // eyeliner has a single style and ignores styleB; for the lashes styleA is the upper and
    // styleB the lower style.
    SfbResult run(Step step, int32_t strength, uint8_t styleA, uint8_t styleB, RecordingAllocator* rec = nullptr)
    {
        if (step == Eyeliner) {
            core->feature1000Strength = strength;
            core->settings.eyelinerStyle = styleA;
        } else {
            core->feature0200Strength = strength;
            core->settings.mascaraStyle1 = styleA;
            core->settings.mascaraStyle2 = styleB;
        }
        // The recorder stands in for the core's allocator during the pass alone. What the scene
        // allocated earlier is not logged, and the scene's teardown finds its own allocator again.
        SfbAllocator* own = core->allocator;
        if (rec) {
            rec->inner = own;
            core->allocator = &rec->base;
        }
        const SfbResult r = step == Eyeliner ? SfbEyelinerPass(core) : SfbEyelashesPass(core);
        core->allocator = own;
        return r;
    }
    // Luma 100 .. 179 in a fine pattern, so that every eye has dark ends.
    void texture()
    {
        // YUYV stores luma in the even bytes of a row, so pixel x is at byte 2 * x; the planar
        // formats have one luma byte per pixel.
        const bool packed = image.image.format == GT_YUYV;
        for (size_t y = 0; y < image.image.height; ++y)
            for (size_t x = 0; x < image.image.width; ++x)
                (packed ? image.at(0, 2 * x, y) : image.at(0, x, y)) = uint8_t(100 + (x * 7 + y) % 80);
    }
    std::vector<uint8_t> lumaCopy() const { return image.planes[0].bytes; }
    // Counts the luma samples in columns x0 up to but not including x1 that differ from a
    // lumaCopy(). The copy is the raw plane with its leading guard bytes, hence the offset, and it
    // is indexed with one byte per pixel, so this suits planar formats and not YUYV.
    int changed(const std::vector<uint8_t>& before, int32_t x0, int32_t x1)
    {
        int n = 0;
        for (int32_t y = 0; y < int32_t(image.image.height); ++y)
            for (int32_t x = x0; x < x1; ++x)
                n += luma(x, y) != before[GuardedImage::kGuardBytes + size_t(y) * image.planes[0].stride + size_t(x)];
        return n;
    }
};

// The frame points of a face's landmarks, on a copy.
Face framed(SfbCore* core, const Face& f)
{
    Face g = f;
    SfbEyeFramePoints(core, g.points.data());
    return g;
}

} // namespace

TEST(SfbEyeLines, StylesDrawTheirEntriesAtTheirLevels)
{
    // Style n takes entry n - 1, and style 9 falls back to the last eyeliner entry, 5. Lower
    // lashes sit behind the six upper ones: style 2 is 6 + 2 - 1 = 7.
    EXPECT_EQ(SfbEyelinerEntry(1), 0u);
    EXPECT_EQ(SfbEyelinerEntry(6), 5u);
    EXPECT_EQ(SfbEyelinerEntry(9), 5u);
    EXPECT_EQ(SfbUpperLashEntry(3), 2u);
    EXPECT_EQ(SfbLowerLashEntry(2), 7u);

    // Each run against its templates drawn by hand: eyeliner at half the
    // first eye's 4th percentile on both eyes, lashes at each eye's 1st.
    struct Case {
        Step step;
        uint8_t a, b;
        int entries[2];
    } const cases[] = { { Eyeliner, 6, 0, { 5, -1 } }, { Eyeliner, 1, 0, { 0, -1 } }, { Eyelashes, 3, 2, { 2, 7 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " style " << int(c.a));
        Scene s;
        // A darker second half, so that the two eyes' levels differ.
        for (size_t y = 0; y < 200; ++y)
            for (size_t x = 0; x < 400; ++x)
                s.image.at(0, x, y) = uint8_t(x < 180 ? 120 + (x + y) % 60 : 40 + (x * y) % 50);
        // This second scene gets the same luma but is drawn through the separate template calls,
        // which makes it the expected picture for the pass run on s.
        Scene hand;
        hand.image.planes[0].bytes = s.image.planes[0].bytes;
        ASSERT_EQ(s.run(c.step, 230, c.a, c.b), SFB_OK);

        Face f = framed(hand.core, hand.faces[0]);
        // SfbApplyTemplateLayer is given the region and not f, so the frame points have to be
        // written into the face from which the region was made.
        hand.faces[0] = f;
        int32_t levels[2] = { -1, -1 };
        for (int eye = 0; eye < 2; ++eye) {
            const SfbBox box = SfbEyeAreaBox(f.points.data(), eye == 1, 400, 200);
            // Both levels are taken before the hand drawing starts, so no ink of the first eye can
            // enter the second eye's percentile.
            SfbRegionDarkPercentile(hand.core, &hand.core->image, &box, c.step == Eyeliner ? 4 : 1, &levels[eye]);
        }
        // With equal levels, a pass that mixed up the two eyes would still give the expected
        // picture.
        ASSERT_NE(levels[0], levels[1]);
        // Eyeliner uses the first eye's level for both eyes, halved: a 4th percentile of 122 would
        // ink at 61. Lashes keep a level for each eye.
        if (c.step == Eyeliner)
            levels[0] = levels[1] = levels[0] >> 1;
        for (int eye = 0; eye < 2; ++eye)
            for (int entry : c.entries) {
                // An entry of -1 marks an unused place: eyeliner has one template per eye, lashes
                // an upper and a lower one.
                if (entry < 0)
                    continue;
                SfbTemplate t;
                if (c.step == Eyeliner)
                    eye ? SfbLoadEyelinerTemplateMirrored(hand.core, &t, uint32_t(entry))
                        : SfbLoadEyelinerTemplate(hand.core, &t, uint32_t(entry));
                else
                    eye ? SfbLoadTemplateBMirrored(hand.core, &t, uint32_t(entry))
                        : SfbLoadTemplateB(hand.core, &t, uint32_t(entry));
                SfbApplyTemplateLayer(hand.core, &hand.core->image, &t, &hand.regions[0], levels[eye], 230);
                SfbTemplateRelease(hand.core, &t);
            }
        EXPECT_EQ(s.image.planes[0].bytes, hand.image.planes[0].bytes);
        EXPECT_EQ(s.faces[0].points, f.points); // the frame stays in the region
        EXPECT_EQ(s.image.planes[1].bytes, hand.image.planes[1].bytes);
        // The scene holds one block for as long as it lives, so a higher count would mean that the
        // pass kept a template or a counter table.
        EXPECT_EQ(s.allocator.live.load(), 1);
    }
}

TEST(SfbEyeLines, EyelinerLevelIsHalfTheFirstEyesFourthPercentile)
{
    // Luma 200 with 4 % of the first eye's area at 39: P = 40, level 20; a
    // fully inked sample at strength 255 goes from 200 to 21.
    Scene s;
    const Face f = framed(s.core, s.faces[0]);
    const SfbBox box = SfbEyeAreaBox(f.points.data(), false, 400, 200);
    // The 4 % is rounded up, so that the dark samples do reach the percentile: an area of 4910
    // needs 196.4 samples and gets 197.
    const int64_t dark = (int64_t(box.width) * box.height * 4 + 99) / 100;
    for (int64_t i = 0; i < dark; ++i)
        s.image.at(0, size_t(box.x + i % box.width), size_t(box.y + i / box.width)) = 39;
    const std::vector<uint8_t> before = s.lumaCopy();
    ASSERT_EQ(s.run(Eyeliner, 255, 2, 0), SFB_OK);
    int lowest = 255, changed = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 400; ++x) {
            const uint8_t was = before[GuardedImage::kGuardBytes + size_t(y) * s.image.planes[0].stride + size_t(x)];
            // Samples that were 39 are left out. Ink at level 20 takes them down to 20, which
            // would hide the 21 expected from an inked 200.
            if (was == 200 && s.luma(x, y) != 200) {
                lowest = std::min<int>(lowest, s.luma(x, y));
                ++changed;
            }
        }
    // Without enough inked samples the lowest value would say little, and with none it would still
    // be its starting 255.
    EXPECT_GT(changed, 200);
    EXPECT_EQ(lowest, 21);
}

// The scene is shifted 90 columns to the right of the default one, which takes the second eye from
// 220..318 to 310..408, past the last column, 399. The level must then come from the part inside
// the image, and drawing must stop at the edge without touching the guard bytes.
TEST(SfbEyeLines, FramesPastTheImageEdgeStillMeasure)
{
    for (Step step : { Eyeliner, Eyelashes }) {
        for (uint32_t format : { uint32_t(GT_YUV420_P3), uint32_t(GT_YUYV) }) {
            SCOPED_TRACE(testing::Message() << "step " << step << std::hex << " format " << format);
            // The second eye's outer corner 10 pixels inside the right edge,
            // the eyes 12 rows above the bottom one.
            Scene s(format, 400, 200, 400 - 10 - 240, 200 - 12);
            s.texture();
            const std::vector<uint8_t> before = s.lumaCopy();
            const std::vector<uint8_t> chroma = format == GT_YUYV ? before : s.image.planes[1].bytes;
            EXPECT_EQ(s.run(step, 255, 4, 5), SFB_OK);
            int changed = 0;
            // The window covers the second eye at the right edge in the bottom 50 rows; the first
            // eye lies further left and cannot make up for a missing second one.
            for (int32_t y = 150; y < 200; ++y)
                for (int32_t x = 330; x < 400; ++x) {
                    const size_t at = GuardedImage::kGuardBytes + size_t(y) * s.image.planes[0].stride;
                    changed += s.luma(x, y) != before[at + size_t(format == GT_YUYV ? 2 * x : x)];
                    // The odd bytes of a YUYV row are chroma and share the plane with the luma, so
                    // they are compared one by one here. Planar formats have a chroma plane of
                    // their own, compared whole after the loop.
                    if (format == GT_YUYV) {
                        EXPECT_EQ(s.image.at(0, size_t(2 * x + 1), size_t(y)), before[at + size_t(2 * x + 1)]);
                    }
                }
            EXPECT_GT(changed, 30);
            if (format != GT_YUYV) {
                EXPECT_EQ(s.image.planes[1].bytes, chroma);
            }
            EXPECT_TRUE(s.image.intact());
        }
    }
}

TEST(SfbEyeLines, SecondEyeTemplatesAreTheFirstMirrored)
{
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
    // Set 0 runs through the six eyeliner entries and set 1 through the twelve lash entries,
    // loading each one plain and mirrored.
    for (int set = 0; set < 2; ++set)
        for (uint32_t entry = 0; entry < (set ? 12u : 6u); ++entry) {
            SCOPED_TRACE(testing::Message() << "set " << set << " entry " << entry);
            SfbTemplate a, b;
            ASSERT_EQ(set ? SfbLoadTemplateB(core, &a, entry) : SfbLoadEyelinerTemplate(core, &a, entry), SFB_OK);
            ASSERT_EQ(set ? SfbLoadTemplateBMirrored(core, &b, entry) : SfbLoadEyelinerTemplateMirrored(core, &b, entry),
                SFB_OK);
            // The row loop below reads 415 bytes of 310 rows, so a mask of another size has to end
            // the test here.
            ASSERT_EQ(a.mask.width, 415u);
            ASSERT_EQ(a.mask.height, 310u);
            EXPECT_EQ(a.pointNumberCount, 31);
            EXPECT_EQ(b.triangleCount, 42);
            bool mirrored = true;
            for (uint32_t y = 0; y < 310 && mirrored; ++y) {
                const uint8_t* ra = a.mask.planes[0].plane + size_t(y) * a.mask.planes[0].stride;
                const uint8_t* rb = b.mask.planes[0].plane + size_t(y) * b.mask.planes[0].stride;
                // Byte x of the plain row must equal byte 414 - x of the mirrored one. The stride
                // is used just to find the rows; padding after column 414 is not compared.
                mirrored = std::equal(ra, ra + 415, std::reverse_iterator<const uint8_t*>(rb + 415));
            }
            EXPECT_TRUE(mirrored);
            SfbTemplateRelease(core, &a);
            SfbTemplateRelease(core, &b);
        }
    SfbTemplate none;
    EXPECT_EQ(SfbLoadEyelinerTemplate(core, &none, 6), SFB_ERR_INVALID_ARGUMENT);
    // The template was not initialised by the test, so even a load refused for its entry number
    // has to leave it in a state that can be released.
    SfbTemplateRelease(core, &none);
    core->ops->Release(core);
    EXPECT_EQ(allocator.live.load(), 0);
}

// A failure in one eye must not stop the other, yet the pass still returns the error. Eyeliner
// without its level draws neither eye, because both share it, while lashes lose just the eye whose
// level failed.
TEST(SfbEyeLines, AnEyeWithoutLevelOrTemplateIsNotDrawnAndReported)
{
    enum Refuse { FirstTemplate, FirstLevel, SecondLevel };
    struct Case {
        const char* name;
        Step step;
        Refuse refuse;
        bool firstDrawn, secondDrawn;
    } const cases[] = {
        { "eyeliner, first-eye template", Eyeliner, FirstTemplate, false, true },
        { "eyeliner, the level", Eyeliner, FirstLevel, false, false },
        { "eyelashes, first-eye level", Eyelashes, FirstLevel, false, true },
        { "eyelashes, second-eye level", Eyelashes, SecondLevel, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Where the requests fall: the level's 256 counters are the only
        // 1024-byte requests of the face.
        RecordingAllocator dry;
        {
            // The probe has the same texture, styles and strength as the scene tested below, so
            // its requests come in the same order up to the refused one.
            Scene probe;
            probe.texture();
            ASSERT_EQ(probe.run(c.step, 255, 1, 1, &dry), SFB_OK);
        }
        std::vector<int> levels;
        for (size_t i = 0; i < dry.sizes.size(); ++i)
            if (dry.sizes[i] == 1024)
                levels.push_back(int(i));
        // Eyeliner measures one level for both eyes and lashes one per eye. The count is asserted
        // because the next lines index into this list.
        ASSERT_EQ(levels.size(), c.step == Eyeliner ? 1u : 2u);
        RecordingAllocator rec;
        // Request 0 is the first eye's template. The second level exists for lashes alone, so
        // SecondLevel may not be paired with Eyeliner in the table.
        rec.refuse = c.refuse == FirstTemplate ? 0 : levels[c.refuse == FirstLevel ? 0 : 1];
        Scene s;
        s.texture();
        const std::vector<uint8_t> before = s.lumaCopy();
        EXPECT_EQ(s.run(c.step, 255, 1, 1, &rec), SFB_ERR_OUT_OF_MEMORY);
        // Column 180 lies between the eyes, which span 42..140 and 220..318, so each half counts
        // the ink of one eye.
        EXPECT_EQ(s.changed(before, 0, 180) > 0, c.firstDrawn);
        EXPECT_EQ(s.changed(before, 180, 400) > 0, c.secondDrawn);
        EXPECT_EQ(s.allocator.live.load(), 1);
    }
    // Eyes wholly left of the image, or an image without a luma plane.
    for (Step step : { Eyeliner, Eyelashes }) {
        Scene off(GT_YUV420_P3, 400, 200, -600);
        const std::vector<uint8_t> before = off.lumaCopy();
        EXPECT_EQ(off.run(step, 255, 1, 1), SFB_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(off.lumaCopy(), before);
        Scene rgb(0x10000001u, 400, 200);
        EXPECT_EQ(rgb.run(step, 255, 1, 1), SFB_ERR_UNSUPPORTED);
        EXPECT_TRUE(rgb.image.intact());
    }
    // No eligible face: 97, and nothing drawn.
    Scene s;
    // A face whose first eye box has no width is not eligible, and as the only face it leaves the
    // pass nothing to do. The next check reaches the same result with no faces at all.
    s.regions[0].coreFace.eyeBox1.width = 0;
    EXPECT_EQ(s.run(Eyelashes, 255, 1, 1), SFB_NOTHING_TO_DO);
    s.core->faceRegionCount = 0;
    EXPECT_EQ(s.run(Eyeliner, 255, 1, 1), SFB_NOTHING_TO_DO);
}

TEST(SfbEyeLines, InkWeightIsMaskTimesStrength)
{
    // The results fit a weight of mask * strength / 65536, rounded down. 128 * 128 is a quarter,
    // so 200 moves by 180 / 4 = 45 to 155. 255 * 255 falls just short of 1 and moves 178.6 of 180:
    // 200 ends at 21, and 20 under a level of 200 at 198, so the full level is not quite reached
    // and ink can also brighten.
    struct Case {
        uint8_t mask;
        int32_t strength, level, luma, result;
    } const cases[] = { { 255, 255, 20, 200, 21 }, { 128, 128, 20, 200, 155 }, { 255, 255, 200, 20, 198 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << int(c.mask) << " strength " << c.strength);
        CountingAllocator allocator;
        SfbCore* core = nullptr;
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        SfbTemplate t;
        ASSERT_EQ(SfbLoadEyelinerTemplate(core, &t, 0), SFB_OK);
        // A flat mask gives the inked pixels one weight wherever the triangles fall. It is filled
        // row by row because the stride may be wider than the mask.
        for (uint32_t y = 0; y < t.mask.height; ++y)
            std::memset(t.mask.planes[0].plane + size_t(y) * t.mask.planes[0].stride, c.mask, t.mask.width);
        // The face frame is the template's own, 10 pixels in.
        std::vector<int32_t> lm(2 * 251, 0);
        // A pure shift by 10 maps the template onto the image without scaling. Its 415 by 310 mask
        // covers columns 10..424 and rows 10..319, so pixel (200, 150) is inked and (5, 5) lies
        // outside.
        for (int n = 0; n < 250; ++n)
            lm[size_t(2 * n)] = 10 + t.points[n].x, lm[size_t(2 * n + 1)] = 10 + t.points[n].y;
        // The region borrows the landmark array, so lm has to outlive the drawing call.
        SfbFaceRegions region{};
        region.coreFace.landmarks = lm.data();
        GuardedImage image(GT_YUV420_P3, 440, 330);
        for (size_t y = 0; y < 330; ++y)
            std::memset(image.row(0, y), c.luma, 440);
        SfbApplyTemplateLayer(core, &image.image, &t, &region, c.level, c.strength);
        EXPECT_EQ(image.at(0, 200, 150), c.result);
        EXPECT_EQ(image.at(0, 5, 5), c.luma);
        SfbTemplateRelease(core, &t);
        core->ops->Release(core);
        EXPECT_EQ(allocator.live.load(), 0);
    }
}
